#include "Z/Net.h"
#include "Z/Daemon.h"
#include "Z/Text.h"

#include <ace/ACE.h>
#include <ace/Log_Msg.h>
#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_fcntl.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/OS_NS_sys_time.h>

#include <zlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool digits_value(const char* p, size_t n, size_t& value) {
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + static_cast<size_t>(p[i] - '0');
    }
    return true;
}

// The decimal value of the leading digits of a four-character count.
int leading_number(const char* p, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

}  // namespace

// ---- handlers

EnhancedSvcReceiver::EnhancedSvcReceiver() = default;

int EnhancedSvcReceiver::open(void*) {
    if (reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) == -1) return -1;
    watch_ = watched;
    return 0;
}

bool EnhancedSvcReceiver::leave_reactor_once(ACE_Reactor_Mask mask) {
    int expected = watched;
    if (!watch_.compare_exchange_strong(expected, leaving_it)) return false;
    reactor()->remove_handler(this, mask);
    watch_ = off;
    return true;
}

int EnhancedSvcReceiver::handle_recv_err(ACE_HANDLE) {
    // Subclasses decide about warnings and reconnection; the base only
    // leaves the reactor and closes the socket.
    if (!leave_reactor_once(ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL) && leaving()) return 0;
    peer().close();
    return 0;
}

RcvClient::RcvClient(INotifyForm* listener) : warning(true, listener) {}

RcvClient::~RcvClient() {
    drop_connection();
    wait_for_upcall();
    warning.Terminate();
}

void RcvClient::wait_for_upcall() { std::lock_guard g(upcall_lock_); }

int RcvClient::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
    left_reactor();
    std::lock_guard g(send_lock);
    if (peer().get_handle() == ACE_INVALID_HANDLE) return 0;
    if (peer().close() == -1) return -1;
    return 0;
}

void RcvClient::drop_connection() {
    const bool took = leave_reactor_once(ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    {
        std::lock_guard g(send_lock);
        // A read blocked on the socket in the reactor thread returns at once.
        if (peer().get_handle() != ACE_INVALID_HANDLE) ACE_OS::shutdown(peer().get_handle(), ACE_SHUTDOWN_BOTH);
    }
    // The reactor finds the receiver by its socket's handle: the socket is
    // closed only once the receiver is off the reactor and no read runs
    // here, so the reactor never keeps watching a number the next file
    // opened may take. A thread that is taking it off closes it itself.
    if (!took && leaving()) return;
    std::lock_guard upcall(upcall_lock_);
    std::lock_guard g(send_lock);
    peer().close();
}

void RcvClient::leave_reactor() { leave_reactor_once(ACE_Event_Handler::READ_MASK); }

int RcvClient::handle_recv_err(ACE_HANDLE) {
    int err = errno;
    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] RcvClient handle_recv_err errno:%d, %m\n"), err));
    if (err == ETIME) {
        ++recv_timeouts;
        return 0;
    }
    // Off the reactor with its close callback, which closes the socket.
    leave_reactor_once(ACE_Event_Handler::READ_MASK);
    drop_connection();
    server_lost();
    return 0;
}

void RcvClient::server_lost() {
    if (lost_reported_.exchange(true)) return;
    warning.set_warn(0, "(info Server Disconnected.)");
    warning.Resume();
}

ssize_t RcvClient::send_msg(const char* bytes, size_t length, const ACE_Time_Value* timeout) {
    std::lock_guard g(send_lock);
    size_t sent = 0;
    ssize_t r = ACE::send_n(peer().get_handle(), bytes, length, timeout, &sent);
    if (r == -1 || sent < length) {
        int err = errno ? errno : EPIPE;
        errno = err;
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Rcvclient send fail! errno: %d, %m\n"), err));
        return -1;
    }
    ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] Rcvclient sent %d byte(s). \n"), static_cast<int>(sent)));
    return static_cast<ssize_t>(sent);
}

RcvClientZ::RcvClientZ(INotifyForm* listener, Unzipper* z) : RcvClient(listener), inflater(z), in_(64 * 1024) {}

int RcvClientZ::open(void* connector) {
    lost_reported_ = false;
    {
        // A new connection starts with none of the last one's bytes.
        std::lock_guard g(upcall_lock_);
        in_at_ = in_end_ = 0;
    }
    return RcvClient::open(connector);
}

bool RcvClientZ::fill() {
    in_at_ = in_end_ = 0;
    ACE_HANDLE h = peer().get_handle();
    // The socket is mostly readable already (the reactor said so, or a burst
    // is arriving): try without the wait first, and wait only when it is empty.
    ssize_t r = ACE_OS::recv(h, in_.data(), in_.size(), MSG_DONTWAIT);
    if (r < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) r = ACE::recv(h, in_.data(), in_.size(), &frame_timeout);
    if (r > 0) {
        in_end_ = static_cast<std::size_t>(r);
        return true;
    }
    if (r == 0) errno = ECONNRESET;  // the peer closed the connection
    return false;
}

bool RcvClientZ::read_exact(char* buf, size_t n) {
    size_t got = std::min(n, in_end_ - in_at_);
    std::memcpy(buf, in_.data() + in_at_, got);
    in_at_ += got;
    if (got == n) return true;
    // The rest of this part comes straight from the socket, and no more
    // than it: the buffer then runs out at the end of a frame, and the
    // reactor (which serves the other connections too) is asked again
    // before the next receive.
    size_t more = 0;
    ssize_t r = ACE::recv_n(peer().get_handle(), buf + got, n - got, &frame_timeout, &more);
    if (r == static_cast<ssize_t>(n - got)) return true;
    if (r == 0 || (r > 0 && more < n - got)) errno = ECONNRESET;  // the peer closed the connection
    return false;
}

RcvClientZ::ReadResult RcvClientZ::read_frame() {
    char head[5];
    if (!read_exact(head, 5)) return ReadResult::error;
    // Resynchronise one byte at a time, so that garbage of any length costs
    // only itself and never the frames after it.
    long skipped = 0;
    while (std::memcmp(head, "PRCMS", 5) != 0 && std::memcmp(head, "PRCML", 5) != 0) {
        std::memmove(head, head + 1, 4);
        if (!read_exact(head + 4, 1)) return ReadResult::error;
        ++skipped;
    }
    if (skipped > 0)
        ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] skipped %d byte(s) before a frame head\n"),
                   static_cast<int>(skipped)));
    size_t digits = head[4] == 'S' ? 6 : 8;
    char len[8];
    if (!read_exact(len, digits)) return ReadResult::error;
    size_t n = 0;
    if (!digits_value(len, digits, n) || n == 0 || n > Z::max_frame_length) {
        ACE_DEBUG((LM_WARNING,
                   ACE_TEXT("-- %t -- [%T] frame refused: length \"%s\" is not a frame length (limit %d)\n"),
                   std::string(len, digits).c_str(), static_cast<int>(Z::max_frame_length)));
        ++frames_refused;
        return ReadResult::refused;
    }
    auto* block = new ACE_Message_Block(n);
    if (!read_exact(block->wr_ptr(), n)) {
        int err = errno;
        block->release();
        errno = err;
        return ReadResult::error;
    }
    block->wr_ptr(n);
    ++frames_read;
    // Bytes received behind this frame mean a burst: the frame goes to the threads.
    if (inflater->take(block, in_at_ == in_end_) == -1) block->release();
    return ReadResult::frame;
}

int RcvClientZ::handle_input(ACE_HANDLE h) {
    std::lock_guard g(upcall_lock_);
    // One receive of what the socket holds, then every frame it brought in,
    // whole or begun, is read: the reactor tells of the socket, not of the
    // bytes already taken from it.
    if (!fill()) {
        handle_recv_err(h);
        return 0;
    }
    while (in_at_ < in_end_) {
        if (read_frame() == ReadResult::error) {
            handle_recv_err(h);
            break;
        }
    }
    return 0;
}

// ---- history requests and acknowledgements

int AckCallBackZ::handle_timeout(const ACE_Time_Value&, const void*) {
    if (owner_->send_ack()) return 0;
    // The timer queue cancels a timer whose handler answers -1; open()
    // schedules a new one with the next connection.
    owner_->ack_timer = RequestClientZ::no_timer;
    return -1;
}

RequestClientZ::RequestClientZ(INotifyForm* listener, Unzipper* z, RcvClientZ* peer, int interval)
        : RcvClientZ(listener, z), ack(this), ack_interval(interval), quote_peer(peer) {
    requests_.high_water_mark(20975120);
    requests_.low_water_mark(20975120);
}

RequestClientZ::~RequestClientZ() {
    stop_timer();
    stop_requests();
}

int RequestClientZ::open(void* connector) {
    if (RcvClientZ::open(connector) == -1) return -1;
    cancel_ack_timer();
    ACE_Time_Value every(ack_interval);
    ack_timer = timer_queue.schedule(&ack, nullptr, timer_queue.timer_queue()->gettimeofday() + every, every);
    if (!timer_running_.exchange(true)) timer_queue.activate();
    return 0;
}

void RequestClientZ::cancel_ack_timer() {
    // The adapter fires timers under its own lock, which cancel takes too:
    // once cancel returns, no acknowledgement is being sent or will be.
    // The timer queue's lock is taken before the socket locks, never after.
    if (long id = ack_timer.exchange(no_timer); id != no_timer) timer_queue.cancel(id);
}

void RequestClientZ::stop_timer() {
    cancel_ack_timer();
    if (timer_running_.exchange(false)) {
        timer_queue.deactivate();
        timer_queue.wait();
    }
    // A timer scheduled while a failed send was clearing ack_timer has no id
    // left to cancel it by. The heap must hold none of ack's timers when it
    // goes, for it calls back into ack, which is destroyed before it.
    timer_queue.timer_queue()->cancel(&ack, 1);
}

void RequestClientZ::drop_connection() {
    cancel_ack_timer();
    RcvClientZ::drop_connection();
}

bool RequestClientZ::send_ack() {
    std::lock_guard g(request_lock);
    // The socket closes under send_lock: the send holds it too.
    std::lock_guard s(send_lock);
    if (peer().get_handle() == ACE_INVALID_HANDLE) return false;
    size_t sent = 0;
    return ACE::send_n(peer().get_handle(), "ACKNO", 5, nullptr, &sent) == 5 && sent == 5;
}

int RequestClientZ::put(ACE_Message_Block* mb, ACE_Time_Value* timeout) { return requests_.enqueue_tail(mb, timeout); }

void RequestClientZ::start_requests() {
    if (request_thread_.joinable()) return;
    requests_.activate();
    request_thread_ = std::thread([this] { svc(); });
}

void RequestClientZ::stop_requests() {
    requests_.deactivate();
    if (request_thread_.joinable()) request_thread_.join();
    discard_requests();
}

void RequestClientZ::discard_requests() {
    ACE_Message_Block* mb = nullptr;
    ACE_Time_Value now = ACE_Time_Value::zero;
    bool was_active = !requests_.deactivated();
    requests_.activate();
    while (!requests_.is_empty() && requests_.dequeue_head(mb, &now) != -1) mb->release();
    if (!was_active) requests_.deactivate();
}

std::string RequestClientZ::request_frame(const std::string& type, const std::string& id, const std::string& s) {
    std::string begin = s, end;
    if (auto colon = s.find(':'); colon != std::string::npos) {
        begin = s.substr(0, colon);
        end = s.substr(colon + 1);
    }
    std::string frame;
    if (!begin.empty() && !end.empty())
        frame = "REQSN" + Z::tagged("TYPE", type) + Z::tagged("ID", id) + Z::tagged("BEGIN_SERIAL", begin) +
                Z::tagged("END_SERIAL", end);
    else if (!begin.empty())
        frame = "REQSV" + Z::tagged("TYPE", type) + Z::tagged("ID", id) + Z::tagged("SERIAL", begin);
    else
        frame = "REQST" + Z::tagged("TYPE", type) + Z::tagged("ID", id);
    return frame;
}

int RequestClientZ::svc() {
    for (;;) {
        ACE_Message_Block* mb = nullptr;
        if (requests_.dequeue_head(mb) == -1) break;
        auto text = [](ACE_Message_Block* b) { return b ? std::string(b->rd_ptr(), b->length()) : std::string(); };
        std::string type = text(mb);
        std::string id = text(mb->cont());
        std::string serial = mb->cont() ? text(mb->cont()->cont()) : std::string();
        mb->release();
        std::string frame = request_frame(type, id, serial);
        if (frame.size() > Z::max_request_frame) {
            ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] RequestClientZ request refused: %d bytes over the limit\n"),
                       static_cast<int>(frame.size())));
            continue;
        }
        ssize_t r;
        {
            std::lock_guard g(request_lock);
            if (one_connection.load()) {
                r = quote_peer->send_msg(frame.data(), frame.size());
            } else {
                std::lock_guard s(send_lock);
                size_t sent = 0;
                r = ACE::send_n(peer().get_handle(), frame.data(), frame.size(), nullptr, &sent);
                if (r != -1 && sent < frame.size()) r = -1;
            }
        }
        if (r < 0)
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] RequestClientZ send fail! errno: %d, %m\n"), errno));
        else
            ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] RequestClientZ sent %d byte(s). [RequestClient.svc]\n"),
                       static_cast<int>(r)));
    }
    return 0;
}

// ---- inflater

Unzipper::Unzipper(int threads, size_t size) : QueueTask("Unzipper", threads), buffer_size(size) {
    // The inflater is reached directly by the handlers, not through the registry.
    InfoManager::instance()->unbind("Unzipper", this);
}

Unzipper::~Unzipper() {
    send_stop();
    wait();
}

int Unzipper::open(void* arg) {
    if (thr_count() > 0) return 0;
    live_threads_ = thread_count;
    int rc = QueueTask::open(arg);
    accepting_ = rc == 0;
    return rc;
}

void Unzipper::send_stop() {
    accepting_ = false;
    QueueTask::send_stop();
}

bool Unzipper::idle_locked() {
    if (!accepting_.load() || !msg_queue()->is_empty()) return false;
    std::lock_guard o(order_lock_);
    return next_handed_ == next_taken_ && !handing_;
}

bool Unzipper::idle() {
    std::lock_guard g(take_lock_);
    return idle_locked();
}

int Unzipper::take(ACE_Message_Block* block, bool last) {
    // A frame of a burst takes no lock of the threads' here.
    if (!last || block->length() > max_inline_frame || !accepting_.load() || !msg_queue()->is_empty() || !idle())
        return put(block);
    // Inflated here only while its text stays small: a frame that packs
    // well can be short and still carry megabytes, which the threads take.
    // Nobody else queues frames (the reader is the only caller), so the
    // frame can be inflated before it is numbered (the threads may still be
    // handing an earlier one on: the frame is then queued after all).
    Parcel parcel;
    const Unpacked got = unpack(block->rd_ptr(), block->length(), parcel, max_inline_text);
    if (got == Unpacked::too_large) return put(block);
    uint64_t seq = 0;
    bool idle = false;
    {
        std::lock_guard g(take_lock_);
        // Every frame taken so far is handed on (the threads number a frame
        // under take_lock_ as they take it): this one is next, and no thread
        // can take a later one before it is numbered.
        idle = idle_locked();
        if (idle) seq = next_taken_++;
    }
    // Queued outside the lock: a full queue waits for the threads, which
    // take the lock to empty it.
    if (!idle) {
        parcel.release_all();
        return put(block);
    }
    ++frames_inline;
    if (got == Unpacked::bad) ++frames_dropped;
    block->release();
    hand_on_in_order(seq, std::move(parcel));
    return 0;
}

void Unzipper::Parcel::release_all() {
    for (auto& [task, block] : blocks) block->release();
    blocks.clear();
}

int Unzipper::svc() {
    Z::name_this_thread("unzipper");
    for (;;) {
        ACE_Message_Block* mb = nullptr;
        uint64_t seq = 0;
        // Waits for a frame without taking it, then takes and numbers it at
        // once (without waiting), so that the numbers follow the order in
        // which the frames arrived; a thread that finds the frame taken by
        // the other waits again. No thread waits while it holds the lock.
        ACE_Message_Block* first = nullptr;
        if (msg_queue()->peek_dequeue_head(first) == -1) break;
        {
            std::lock_guard g(take_lock_);
            ACE_Time_Value now = ACE_Time_Value::zero;
            if (getq(mb, &now) == -1) {
                if (msg_queue()->deactivated()) break;
                continue;
            }
            if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
                // Each thread meets one stop block; the last one lets it go.
                if (live_threads_.fetch_sub(1) > 1) putq(mb->duplicate());
                mb->release();
                break;
            }
            seq = next_taken_++;
        }
        Parcel parcel;
        if (unpack(mb->rd_ptr(), mb->length(), parcel) != Unpacked::whole) ++frames_dropped;
        mb->release();
        hand_on_in_order(seq, std::move(parcel));
    }
    return 0;
}

void Unzipper::hand_on_in_order(uint64_t seq, Parcel parcel) {
    std::unique_lock g(order_lock_);
    if (seq >= next_handed_ + max_ahead) {
        ++waiting_;
        turn_.wait(g, [&] { return seq < next_handed_ + max_ahead; });
        --waiting_;
    }
    ready_.emplace_back(seq, std::move(parcel));
    // One thread at a time hands frames on; the others leave theirs here
    // and go back to inflating.
    if (handing_) return;
    handing_ = true;
    std::vector<Parcel> run;
    for (;;) {
        // Every frame whose turn has come goes on at once: a task gets the
        // blocks of consecutive frames chained in one put, so it is woken
        // once for the run, not once a frame.
        for (;;) {
            auto it = std::find_if(ready_.begin(), ready_.end(),
                                   [&](const auto& r) { return r.first == next_handed_ + run.size(); });
            if (it == ready_.end()) break;
            run.push_back(std::move(it->second));
            ready_.erase(it);
        }
        if (run.empty()) break;
        g.unlock();
        hand_on(run);
        g.lock();
        next_handed_ += run.size();
        run.clear();
        if (waiting_ > 0) turn_.notify_all();
    }
    handing_ = false;
}

void Unzipper::hand_on(Parcel& parcel) {
    for (auto& [task, block] : parcel.blocks)
        if (task->put(block) == -1) block->release();
    parcel.blocks.clear();
}

void Unzipper::hand_on(std::vector<Parcel>& run) {
    if (run.size() == 1) return hand_on(run.front());
    // Each task's blocks in frame order, chained behind its first block.
    std::vector<std::pair<ACE_Task_Base*, std::pair<ACE_Message_Block*, ACE_Message_Block*>>> chains;
    for (Parcel& parcel : run) {
        for (auto& [task, block] : parcel.blocks) {
            auto it = std::find_if(chains.begin(), chains.end(), [&, t = task](const auto& c) { return c.first == t; });
            if (it == chains.end()) {
                chains.push_back({task, {block, block}});
            } else {
                it->second.second->cont(block);
                it->second.second = block;
            }
        }
        parcel.blocks.clear();
    }
    for (auto& [task, chain] : chains)
        if (task->put(chain.first) == -1) chain.first->release();
}

bool Unzipper::deliver(const char* data, size_t length) {
    Parcel parcel;
    bool ok = unpack(data, length, parcel) == Unpacked::whole;
    hand_on(parcel);
    return ok;
}

namespace {

// One inflater and one output buffer per unzipping thread, kept from frame
// to frame: a frame costs a reset, not a set-up and a fresh allocation.
struct InflateState {
    z_stream zs{};
    bool ready = false;
    std::string raw;
    ~InflateState() {
        if (ready) inflateEnd(&zs);
    }
    bool begin() {
        if (ready) return inflateReset(&zs) == Z_OK;
        zs = z_stream{};
        ready = inflateInit(&zs) == Z_OK;
        return ready;
    }
};

}  // namespace

Unzipper::Unpacked Unzipper::unpack(const char* data, size_t length, Parcel& parcel, size_t text_limit) {
    thread_local InflateState state;
    if (!state.begin()) return Unpacked::bad;
    z_stream& zs = state.zs;
    std::string& raw = state.raw;
    const size_t room = text_limit > 0 ? std::min(text_limit, buffer_size) : buffer_size;
    if (raw.size() < room) raw.resize(std::min<size_t>(room, std::max<size_t>({length * 8, 4096, raw.size()})));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(length);
    int rc = Z_OK;
    for (;;) {
        const size_t cap = std::min(raw.size(), room);
        if (zs.total_out == cap) {
            if (cap >= room) {
                // More text than the caller takes: left for another thread.
                if (text_limit > 0 && text_limit < buffer_size) return Unpacked::too_large;
                rc = Z_BUF_ERROR;
                break;
            }
            raw.resize(std::min(room, raw.size() * 2));
            continue;
        }
        zs.next_out = reinterpret_cast<Bytef*>(raw.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(cap - zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    size_t out = zs.total_out;
    if (rc != Z_STREAM_END) {
        ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] frame dropped: payload of %d bytes does not inflate (%d)\n"),
                   static_cast<int>(length), rc));
        return Unpacked::bad;
    }
    // A plain ASCII frame needs no conversion and no copy.
    std::string_view text(raw.data(), out);
    std::string converted;
    if (!Z::is_ascii(text)) {
        converted = Z::feed_text_to_utf8(text);
        text = converted;
    }
    if (ACE_LOG_MSG->log_priority_enabled(LM_DEBUG)) {
        ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] msg unzipped. zipped length: %d, unzipped length: %d.\n"),
                   static_cast<int>(length), static_cast<int>(out)));
        ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] unzipped : %s.\n"), std::string(text.substr(0, 1000)).c_str()));
    }
    // One block per task: a frame's values reach each task in one put, in
    // order, joined with NUL bytes.
    // Each task's values as views into the frame, copied once into its block.
    // The batches are kept on this thread from frame to frame (emptied,
    // their room kept): a frame costs no allocation for its views.
    struct Batch {
        ACE_Task_Base* task;
        std::vector<std::string_view> values;
        std::size_t bytes = 0;
    };
    struct Batches {
        std::vector<Batch> kept;
        std::size_t used = 0;
    };
    thread_local Batches split;
    split.used = 0;
    auto batch_of = [&](ACE_Task_Base* task) -> Batch& {
        for (std::size_t i = 0; i < split.used; ++i)
            if (split.kept[i].task == task) return split.kept[i];
        if (split.used == split.kept.size()) split.kept.emplace_back();
        Batch& b = split.kept[split.used++];
        b.task = task;
        b.values.clear();
        b.bytes = 0;
        return b;
    };
    const std::string_view all(text);
    constexpr std::string_view name_open = "<NAME>", name_close = "</NAME>";
    constexpr std::string_view value_open = "<VALUE>", value_close = "</VALUE>";
    // The feed names a dozen tasks, the markets mixed within each frame:
    // the tasks found are kept by name on this thread while the registry's
    // bindings stay as they were, so a record costs a comparison of a few
    // short names, not a locked registry lookup.
    struct Known {
        std::string name;
        ACE_Task_Base* task;
        QueueTask* queue;  // the task as a queue task (which may split its values), or null
    };
    struct KnownTasks {
        uint64_t generation = ~uint64_t(0);
        std::vector<Known> by_name;
    };
    thread_local KnownTasks known;
    if (uint64_t g = InfoManager::instance()->generation(); g != known.generation) {
        known.by_name.clear();
        known.generation = g;
    }
    // Only names that have a task are kept (as many as the registry holds);
    // an unknown name is asked for again, and logged, each time.
    auto task_of = [&](std::string_view name, std::string_view value) -> ACE_Task_Base* {
        const Known* k = nullptr;
        for (const auto& e : known.by_name)
            if (e.name == name) k = &e;
        if (!k) {
            std::string n(name);
            ACE_Task_Base* t = InfoManager::instance()->find(n);
            if (!t) return nullptr;
            k = &known.by_name.emplace_back(Known{std::move(n), t, dynamic_cast<QueueTask*>(t)});
        }
        return k->queue ? k->queue->lane_of(value) : k->task;
    };
    std::size_t pos = 0;
    for (;;) {
        std::size_t a = all.find(name_open, pos);
        if (a == std::string_view::npos) break;
        a += name_open.size();
        std::size_t b = all.find(name_close, a);
        if (b == std::string_view::npos) break;
        std::string_view name = all.substr(a, b - a);
        std::size_t c = all.find(value_open, b + name_close.size());
        std::size_t d = c == std::string_view::npos ? c : all.find(value_close, c + value_open.size());
        if (d == std::string_view::npos) {
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] <VALUE> = nil\n")));
            break;
        }
        c += value_open.size();
        std::string_view value = all.substr(c, d - c);
        ACE_Task_Base* task = task_of(name, value);
        if (task) {
            Batch& batch = batch_of(task);
            batch.bytes += value.size() + (batch.values.empty() ? 0 : 1);
            batch.values.push_back(value);
        } else {
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] no handler found for <%s>.\n"), std::string(name).c_str()));
        }
        pos = d + value_close.size();
    }
    parcel.blocks.reserve(split.used);
    for (std::size_t k = 0; k < split.used; ++k) {
        const Batch& b = split.kept[k];
        auto* block = new ACE_Message_Block(b.bytes + 1);
        char* w = block->wr_ptr();
        for (std::size_t i = 0; i < b.values.size(); ++i) {
            if (i) *w++ = '\0';
            std::memcpy(w, b.values[i].data(), b.values[i].size());
            w += b.values[i].size();
        }
        *w = '\0';
        block->wr_ptr(b.bytes);
        block->msg_priority(1);
        parcel.blocks.emplace_back(b.task, block);
    }
    return Unpacked::whole;
}

// ---- connector and login

ClientConnector::ClientConnector(InfoDaemonZ* d, SvcHandlerBase* h, const std::string& line)
        : handler(h), login_line(line), daemon(d) {}

ClientConnector::ClientConnector(SvcHandlerBase* h, const std::string& line)
        : handler(h), login_line(line), daemon(nullptr) {}

void ClientConnector::set_login_line(const std::string& line) {
    std::lock_guard g(line_lock_);
    login_line = line;
}

void ClientConnector::disconnect() {
    if (!handler) return;
    if (auto* rc = dynamic_cast<RcvClient*>(handler)) {
        rc->drop_connection();
        return;
    }
    handler->reactor()->remove_handler(handler, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    handler->peer().close();
}

int ClientConnector::connect_to(const ACE_INET_Addr& addr, const ACE_Time_Value& timeout) {
    ACE_Synch_Options options(ACE_Synch_Options::USE_TIMEOUT, timeout);
    SvcHandlerBase* h = handler;
    return connect(h, addr, options);
}

int ClientConnector::connect_svc_handler(SvcHandlerBase*& sh, const ACE_INET_Addr& remote, ACE_Time_Value* timeout,
                                         const ACE_INET_Addr& local, int reuse, int flags, int perms) {
    if (ACE_Connector<SvcHandlerBase, ACE_SOCK_Connector>::connect_svc_handler(sh, remote, timeout, local, reuse, flags,
                                                                               perms) == -1)
        return -1;
    // No program started from here holds the link, whoever starts it.
    ACE_OS::fcntl(sh->peer().get_handle(), F_SETFD, FD_CLOEXEC);
    return login(sh);
}

bool ClientConnector::read_block(ACE_SOCK_Stream& s, std::string& out) {
    char count[4];
    if (s.recv_n(count, 4, &block_timeout) != 4) return false;
    int n = leading_number(count, 4);
    out.clear();
    if (n < 1 || n > 127) return true;
    out.resize(static_cast<size_t>(n));
    return s.recv_n(out.data(), static_cast<size_t>(n), &block_timeout) == n;
}

int ClientConnector::login(SvcHandlerBase* sh) {
    std::string line;
    {
        std::lock_guard g(line_lock_);
        line = login_line;
    }
    if (line.size() > Z::max_login_line) {
        ACE_DEBUG((LM_ERROR, ACE_TEXT("-- %t -- [%T] login line of %d characters refused\n"),
                   static_cast<int>(line.size())));
        sh->peer().close();
        return -1;
    }
    size_t n = line.size() + (line.rfind("LOGNL", 0) == 0 ? 1 : 0);
    sh->peer().send_n(line.c_str(), n);
    char answer[6] = {0};
    if (sh->peer().recv_n(answer, 5, &answer_timeout) != 5) {
        sh->peer().close();
        return -1;
    }
    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] %s\n"), answer));
    std::string a(answer, 5);
    if (a == "NOTAV") {
        // A refused login says nothing about the day files: they stay for
        // the login that succeeds.
        if (daemon) daemon->set_instance_key("");
        sh->peer().close();
        return -1;
    }
    if (a == "LOGSU" || a == "LOGOP") {
        if (daemon) {
            daemon->set_login_ok(true);
            daemon->set_one_connection(a == "LOGOP");
            daemon->set_instance_key("");
            daemon->check_instance_key();
        }
        return 0;
    }
    if (a == "LOGCH" || a == "LOGCP") {
        if (!daemon) return 0;
        daemon->set_login_ok(true);
        daemon->set_one_connection(a == "LOGCP");
        char count[4];
        if (sh->peer().recv_n(count, 4, &block_timeout) != 4) {
            daemon->set_instance_key("");
            daemon->check_instance_key();
            sh->peer().close();
            return -1;
        }
        int len = leading_number(count, 4);
        if (len >= 1 && len <= 127) {
            std::string key(static_cast<size_t>(len), '\0');
            if (sh->peer().recv_n(key.data(), key.size(), &block_timeout) != len) {
                daemon->set_instance_key("");
                daemon->check_instance_key();
                sh->peer().close();
                return -1;
            }
            daemon->set_instance_key(key);
            daemon->check_instance_key();
        }
        return 0;
    }
    if (a == "MOREQ") {
        if (daemon) {
            std::string address;
            if (read_block(sh->peer(), address)) {
                std::size_t colon = address.find(':');
                if (colon != std::string::npos && colon > 0)
                    daemon->set_redirect(address.substr(0, colon),
                                         static_cast<uint16_t>(leading_number(address.c_str() + colon + 1,
                                                                              address.size() - colon - 1)));
                else
                    daemon->set_redirect("", 0);
                daemon->set_instance_key("");
            }
        }
        sh->peer().close();
        return -1;
    }
    if (daemon) {
        daemon->set_login_ok(false);
        daemon->set_one_connection(false);
        daemon->set_instance_key("");
        daemon->check_instance_key();
    }
    return 0;
}

// ---- keep-alive

ConnectDetectThread::ConnectDetectThread(RcvClient* h, int i) : interval(i), quote_handler(h) {}

ConnectDetectThread::~ConnectDetectThread() { end_task(); }

int ConnectDetectThread::open(void*) {
    if (thr_count() > 0) return 0;
    msg_queue()->flush();
    msg_queue()->activate();
    return activate(THR_NEW_LWP | THR_JOINABLE, 1);
}

void ConnectDetectThread::end_task() {
    if (thr_count() > 0) {
        auto* stop = new ACE_Message_Block(0, ACE_Message_Block::MB_STOP);
        if (putq(stop) == -1) stop->release();
    }
    wait();
}

int ConnectDetectThread::alive_check() {
    if (stopping.load()) return -1;
    ACE_Time_Value three(3);
    if (quote_handler->send_msg("ALVCK", 5, &three) == 5) {
        ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] Connector Alive check.\n")));
        return 0;
    }
    int err = errno;
    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Connector Alive check  fail: [errno: %d].\n"), err));
    if (err == ETIME) return 0;
    quote_handler->server_lost();
    return -1;
}

int ConnectDetectThread::svc() {
    ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(interval);
    for (;;) {
        ACE_Message_Block* mb = nullptr;
        if (getq(mb, &deadline) != -1) {
            bool stop = mb->msg_type() == ACE_Message_Block::MB_STOP;
            mb->release();
            if (stop) return 0;
            continue;
        }
        if (errno == EWOULDBLOCK) {
            if (alive_check() == -1) return 0;
            deadline = ACE_OS::gettimeofday() + ACE_Time_Value(interval);
            continue;
        }
        if (msg_queue()->deactivated()) return 0;
    }
}
