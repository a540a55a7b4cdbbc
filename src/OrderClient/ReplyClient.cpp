#include "OrderClient/ReplyClient.h"

#include "core/GVar.h"
#include "platform/Big5.h"
#include "platform/Threads.h"
#include "stores/RtMsg.h"

#include <ace/INET_Addr.h>
#include <ace/OS_NS_errno.h>
#include <ace/Reactor.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

using OrderClient::local_hms;
using OrderClient::ReplyLog;

namespace {

// REPLY data is refused from this length on.
constexpr std::size_t kReplyLimit = 1024;
// Longest notice accepted (the length field allows 9999).
constexpr std::size_t kHeadSize = 5, kLengthSize = 4;

void ace_log(const std::string& text) {
    ReplyLog::append("log/ace.log", OrderClient::local_ymd() + " " + local_hms() + text);
}

bool four_digits(const char* p) {
    for (std::size_t i = 0; i < kLengthSize; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

}  // namespace

// ---- notify thread

ReplyNotifyThread::ReplyNotifyThread(IReplyForm* l, std::shared_ptr<ReplyGate> after)
        : listener(l), after_(std::move(after)) {
    log.open_fixed("log/reply_thread.log", -11);
    log.write("\n" + local_hms() + " ========= begin ============= \n");
    thread_ = std::thread([this] { Execute(); });
}

ReplyNotifyThread::~ReplyNotifyThread() { stop(); }

void ReplyNotifyThread::push(Item item) {
    {
        std::lock_guard g(lock_);
        if (terminated_ || finishing_) {
            // A finished thread delivers nothing more: said so, and counted.
            ++dropped_;
            log.write(local_hms() +
                      " dropped after the end, TYPE = " + std::to_string(item.reply ? item.reply->kind : -1) + "\n");
            return;
        }
        items_.push_back(std::move(item));
    }
    wake_.notify_one();
}

bool ReplyNotifyThread::put(std::unique_ptr<ReplyInfo> record) {
    Item item;
    item.reply = std::move(record);
    push(std::move(item));
    return true;
}

void ReplyNotifyThread::put_notice(const std::string& text) {
    Item item;
    item.kind = Item::notice;
    item.text = text;
    push(std::move(item));
}

void ReplyNotifyThread::put_warning(uint8_t code, const std::string& text) {
    Item item;
    item.kind = Item::warning;
    item.code = code;
    item.text = text;
    push(std::move(item));
}

void ReplyNotifyThread::put_end() {
    {
        std::lock_guard g(lock_);
        if (terminated_ || finishing_) {
            // Nothing more is delivered from here on anyway.
            done_->open();
            return;
        }
        ended_ = true;
        Item item;
        item.kind = Item::end;
        items_.push_back(std::move(item));
    }
    wake_.notify_one();
}

void ReplyNotifyThread::retire(std::chrono::milliseconds limit, std::function<void()> give_up) {
    {
        std::lock_guard g(lock_);
        retiring_ = true;
        deadline_ = std::chrono::steady_clock::now() + limit;
        give_up_ = std::move(give_up);
    }
    wake_.notify_one();
}

std::size_t ReplyNotifyThread::pending() const {
    std::lock_guard g(lock_);
    return items_.size();
}

void ReplyNotifyThread::finish() {
    if (thread_.joinable()) {
        // The thread stops at its next item and is joined without serving
        // any event (its waiting hand-over is refused and goes back to the
        // queue); what it had not delivered is then delivered here, in order,
        // on the GUI thread, and only then is the rest dropped.
        {
            std::lock_guard g(lock_);
            terminated_ = true;
        }
        wake_.notify_one();
        Z::join_pumping(thread_, finished_);
    }
    deliver_rest();
    drop_rest();
    done_->open();
}

void ReplyNotifyThread::deliver_rest() {
    std::deque<Item> rest;
    {
        std::lock_guard g(lock_);
        finishing_ = true;  // a late push is dropped and counted
        rest.swap(items_);
    }
    if (rest.empty()) return;
    auto deliver = [&] {
        if (listener) listener->batch_begins();
        for (Item& item : rest) do_notify(item);
        if (listener) listener->batch_ends();
    };
    if (platform::is_gui_thread()) {
        deliver();
    } else if (!TThread::Synchronize(deliver)) {
        std::lock_guard g(lock_);
        for (Item& item : rest) items_.push_back(std::move(item));
        return;
    }
    log.write(local_hms() + " delivered " + std::to_string(rest.size()) + " queued item(s) at the end\n");
}

void ReplyNotifyThread::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard g(lock_);
            terminated_ = true;
        }
        wake_.notify_one();
        Z::join_pumping(thread_, finished_);
    }
    drop_rest();
    done_->open();
}

void ReplyNotifyThread::drop_rest() {
    std::lock_guard g(lock_);
    finishing_ = true;
    if (items_.empty()) return;
    long records = 0;
    for (const Item& i : items_)
        if (i.kind == Item::record) ++records;
    dropped_ += static_cast<long>(items_.size());
    log.write(local_hms() + " stopped, " + std::to_string(items_.size()) + " item(s) not delivered, " +
              std::to_string(records) + " record(s)\n");
    ace_log(" ReplyNotifyThread - " + std::to_string(records) + " record(s) not delivered - \r\n");
    items_.clear();
}

void ReplyNotifyThread::Execute() {
    Z::name_this_thread("reply-notify");
    std::vector<Item> batch;
    batch.reserve(kBatch);
    for (;;) {
        batch.clear();
        std::function<void()> give_up;
        {
            std::unique_lock g(lock_);
            for (;;) {
                if (terminated_ || finishing_) break;
                // A retired link the server has not ended in time.
                if (retiring_ && !ended_ && !gave_up_ && give_up_ && std::chrono::steady_clock::now() >= deadline_) {
                    gave_up_ = true;
                    give_up = give_up_;
                    break;
                }
                // Nothing is delivered before the link this one replaces
                // has delivered everything (that gate is looked at every
                // 50 ms, only while it is shut).
                if (!items_.empty() && behind_done()) break;
                if (!behind_done())
                    wake_.wait_for(g, std::chrono::milliseconds(50));
                else if (retiring_ && !ended_ && !gave_up_ && give_up_)
                    wake_.wait_until(g, deadline_);
                else
                    wake_.wait(g);
            }
            if (!give_up) {
                if (terminated_ || items_.empty()) break;
                while (!items_.empty() && batch.size() < kBatch) {
                    batch.push_back(std::move(items_.front()));
                    items_.pop_front();
                }
            }
        }
        if (give_up) {
            // Ends the link; its end then comes through the queue.
            Z::run_guarded("ReplyNotifyThread::give_up", give_up);
            continue;
        }
        std::size_t delivered = 0;
        bool stopping = false;
        const bool ran = TThread::Synchronize([&] { delivered = deliver_batch(batch, &stopping); });
        if (!ran || stopping) {
            // What was not delivered goes back in front, in order, to be
            // counted as dropped.
            std::lock_guard g(lock_);
            for (std::size_t i = batch.size(); i > (ran ? delivered : 0); --i)
                items_.push_front(std::move(batch[i - 1]));
            break;
        }
        // The records are freed here, on this thread, after the listener returned.
        batch.clear();
    }
    finished_ = true;
}

std::size_t ReplyNotifyThread::deliver_batch(std::vector<Item>& batch, bool* stopping) {
    if (listener) listener->batch_begins();
    std::size_t n = 0;
    for (; n < batch.size(); ++n) {
        // stop() may have begun while the batch waited for the GUI, or a
        // form of this batch may have begun it.
        {
            std::lock_guard g(lock_);
            *stopping = terminated_;
        }
        if (*stopping) break;
        do_notify(batch[n]);
    }
    if (listener) listener->batch_ends();
    return n;
}

void ReplyNotifyThread::do_notify(Item& item) {
    // What the book or a form throws is logged here; the next item still goes.
    Z::run_guarded("ReplyNotifyThread::Notify", [&] { notify_unguarded(item); });
}

void ReplyNotifyThread::notify_unguarded(Item& item) {
    switch (item.kind) {
        case Item::notice: MyRtMsg::instance()->add_msg(item.text, 1); return;
        case Item::warning:
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] WarningThread : %d, %s\n"), item.code, item.text.c_str()));
            if (retiring_.load()) {
                // About a link that was let go: the one after it is what
                // the listener's state now says.
                log.write(local_hms() + " warning of a link let go, not told: " + std::to_string(item.code) + ", " +
                          item.text + "\n");
                return;
            }
            if (listener) listener->handleErrMsg(item.code, item.text);
            return;
        case Item::end:
            log.write(local_hms() + " the link let go has delivered everything it carried\n");
            done_->open();
            if (listener) listener->link_let_go_ended();
            return;
        case Item::record:
            if (!listener || !item.reply) return;
            // On the file before the record is handed over: a form that
            // brings the program down still leaves the record's line.
            log.write(local_hms() + " TYPE = " + std::to_string(item.reply->kind) + "\n");
            listener->Notify(item.reply.get());
            return;
    }
}

// ---- handler task

ReplyHandler::ReplyHandler(ReplyNotifyThread* n, int count) : thread_count(count), notify(n) {}

int ReplyHandler::open(void*) {
    if (running_.exchange(true)) return 0;
    msg_queue()->activate();
    return activate(THR_NEW_LWP | THR_JOINABLE, thread_count);
}

int ReplyHandler::put(ACE_Message_Block* mb, ACE_Time_Value* timeout) { return putq(mb, timeout); }

int ReplyHandler::put_text(ACE_Message_Block::ACE_Message_Type type, const std::string& text) {
    if (!running_.load()) return -1;
    auto* mb = new ACE_Message_Block(text.size() + 1, type);
    std::memcpy(mb->wr_ptr(), text.data(), text.size());
    mb->wr_ptr(text.size());
    if (putq(mb) == -1) {
        mb->release();
        return -1;
    }
    return 0;
}

int ReplyHandler::put_notice(const std::string& text) { return put_text(notice_type, text); }

int ReplyHandler::put_end() { return put_text(end_type, std::string()); }

int ReplyHandler::put_warning(uint8_t code, const std::string& text) {
    return put_text(warning_type, std::string(1, static_cast<char>(code)) + text);
}

std::unique_ptr<ReplyInfo> ReplyHandler::make_reply(ACE_Message_Block* mb) {
    if (!mb || mb->length() == 0) return nullptr;
    return OrderClient::make_reply(mb->rd_ptr(), mb->length());
}

int ReplyHandler::svc() {
    Z::name_this_thread("reply-handler");
    ACE_Message_Block* mb = nullptr;
    while (getq(mb) != -1) {
        const auto type = mb->msg_type();
        if (type == ACE_Message_Block::MB_STOP) {
            mb->release();
            break;
        }
        if (type == end_type) {
            mb->release();
            notify->put_end();
            continue;
        }
        if (type == notice_type || type == warning_type) {
            std::string text(mb->rd_ptr(), mb->length());
            mb->release();
            if (type == notice_type) {
                notify->put_notice(text);
            } else if (!text.empty()) {
                notify->put_warning(static_cast<uint8_t>(text[0]), text.substr(1));
            }
            continue;
        }
        auto record = make_reply(mb);
        mb->release();
        // Data of no known kind makes no record and reaches nobody.
        if (record) notify->put(std::move(record));
    }
    return 0;
}

void ReplyHandler::end_task() {
    if (!running_.exchange(false)) return;
    // The stop goes behind what is queued: every block before it is handed on.
    auto* stop = new ACE_Message_Block(0, ACE_Message_Block::MB_STOP);
    if (putq(stop) == -1) stop->release();
    wait();
    msg_queue()->close();
}

// ---- receiver

ReplyRcvClient::ReplyRcvClient(ReplyHandler* h, ReplyNotifyThread* n) : handler(h), notice_sink(n) {
    reactor(ACE_Reactor::instance());
    log.open_day("_reply_rcv.log", -11);
    log.write("\n" + local_hms() + " ========= begin ============= \n");
}

ReplyRcvClient::~ReplyRcvClient() { leave_and_close(); }

int ReplyRcvClient::open(void* connector) {
    lost_reported_ = false;
    buffer_.clear();
    skip_ = 0;
    head_logged_ = length_logged_ = in_unknown_ = false;
    return EnhancedSvcReceiver::open(connector);
}

void ReplyRcvClient::log_line(const std::string& text) const { log.write(local_hms() + text + "\n"); }

void ReplyRcvClient::raise(uint8_t code, const std::string& text) {
    // Behind the records received before it; straight on once the handler ended.
    if (handler && handler->put_warning(code, text) == 0) return;
    if (notice_sink) notice_sink->put_warning(code, text);
}

void ReplyRcvClient::wait_for_upcall() { std::lock_guard g(upcall_lock_); }

void ReplyRcvClient::server_lost() {
    if (lost_reported_.exchange(true)) return;
    raise(0, "(reply Server Disconnected.)");
}

void ReplyRcvClient::leave_and_close() {
    const bool took = reactor() && leave_reactor_once(ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    // The reactor finds the receiver by its socket's handle: the socket is
    // closed only once the receiver is off the reactor and no read runs
    // here, so the reactor never keeps watching a number the next file
    // opened may take. A thread that is taking it off closes it itself.
    if (!took && leaving()) {
        std::lock_guard g(send_lock_);
        if (peer().get_handle() != ACE_INVALID_HANDLE) ::shutdown(peer().get_handle(), SHUT_RDWR);
        return;
    }
    {
        std::lock_guard upcall(upcall_lock_);
        std::lock_guard g(send_lock_);
        peer().close();
    }
    // Everything read before is queued: a retired link's end goes behind it.
    if (retiring_.load()) link_gone();
}

void ReplyRcvClient::link_gone() {
    if (end_sent_.exchange(true)) return;
    if (handler && handler->put_end() == 0) return;
    if (notice_sink) notice_sink->put_end();
}

void ReplyRcvClient::retire() {
    retiring_ = true;
    {
        std::lock_guard g(send_lock_);
        const ACE_HANDLE fd = peer().get_handle();
        if (fd != ACE_INVALID_HANDLE) ::shutdown(fd, SHUT_WR);
    }
    log_line(" link let go: read to the end the server gives it ");
    // Already off the reactor (ended, or never connected): nothing more comes.
    if (!is_open() && !leaving()) link_gone();
}

void ReplyRcvClient::give_up() {
    if (end_sent_.load()) return;
    ++given_up;
    log_line(" link let go was not ended by the server in time: closed ");
    ace_log(" ReplyRcvClient::give_up  - the server did not end the link - \r\n\r\n");
    // Off the reactor first (it may be reading here), then closed once its
    // read has returned; a thread already taking it off closes it itself.
    const bool took = reactor() && leave_reactor_once(ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    if (!took && leaving()) return;
    {
        std::lock_guard upcall(upcall_lock_);
        std::lock_guard g(send_lock_);
        peer().close();
    }
    link_gone();
}

int ReplyRcvClient::send_alive() {
    std::lock_guard g(send_lock_);
    if (peer().get_handle() == ACE_INVALID_HANDLE) {
        errno = ENOTCONN;
        return -1;
    }
    ACE_Time_Value timeout(5);
    size_t sent = 0;
    ssize_t r = ACE::send_n(peer().get_handle(), "ALVCK", 5, &timeout, &sent);
    if (r == -1 || sent < 5) {
        if (errno == 0) errno = EPIPE;
        return -1;
    }
    return 0;
}

int ReplyRcvClient::handle_input(ACE_HANDLE) {
    std::lock_guard upcall(upcall_lock_);
    char chunk[8192];
    ssize_t n = peer().recv(chunk, sizeof chunk);
    if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
        parse();
        return 0;
    }
    const int err = errno;
    log_line(" recv_ret = " + std::to_string(n) + ", errno = " + std::to_string(n == 0 ? 0 : err) + " , head = " + " ");
    if (n == 0) {
        // The server closed the connection: noticed now, not only when the
        // next keep-alive fails, and the reactor stops watching the socket.
        ace_log(" ReplyRcvClient::handle_input - peer closed - \r\n\r\n");
        leave_and_close();
        server_lost();
        return 0;
    }
    if (err == EWOULDBLOCK || err == EAGAIN || err == EINTR) return 0;
    return handle_recv_err(peer().get_handle());
}

int ReplyRcvClient::handle_recv_err(ACE_HANDLE) {
    const int err = errno;
    ACE_DEBUG((LM_INFO, ACE_TEXT("errno : %m\n")));
    if (err == ETIME) {
        ace_log(" ReplyRcvClient::handle_recv_err  - ETIME - \r\n\r\n");
        return 0;
    }
    ace_log(" ReplyRcvClient::handle_recv_err  - NOT ETIME - \r\n\r\n");
    leave_and_close();
    if (!lost_reported_.exchange(true)) raise(0, "Sorry, error when receiving data!");
    return 0;
}

int ReplyRcvClient::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
    ReplyLog::append("log/ace.log",
                     OrderClient::local_ymd() + "  " + local_hms() + " ReplyRcvClient::handle_close() \r\n");
    left_reactor();
    std::lock_guard g(send_lock_);
    return peer().close();
}

// Messages are taken from the bytes received so far; one cut short waits
// in the buffer for the rest, however long the server pauses, so the rest
// is never read as the next head.
bool ReplyRcvClient::parse() {
    std::size_t pos = 0;
    auto finish = [&](bool keep) {
        buffer_.erase(0, pos);
        return keep;
    };
    for (;;) {
        if (skip_ > 0) {
            std::size_t n = std::min(skip_, buffer_.size() - pos);
            pos += n;
            skip_ -= n;
            if (skip_ > 0) return finish(true);
        }
        if (buffer_.size() - pos < kHeadSize) return finish(true);
        const std::string head = buffer_.substr(pos, kHeadSize);
        const bool known = head == "LOGOU" || head == "PUTOU" || head == "MT40V" || head == "ALVCK" ||
                           head == "NOTIF" || head == "MESSA" || head == "REPLY";
        if (known) in_unknown_ = false;
        if (head == "LOGOU") {
            log_line(" recv_ret = 5, head = LOGOU ");
            leave_and_close();
            lost_reported_ = true;  // this loss is reported as the logout
            raise(3, "Sorry, error when receiving data!");
            log_line(" **** LOGOU ***** ");
            buffer_.clear();
            return false;
        }
        if (head == "PUTOU" || head == "MT40V" || head == "ALVCK") {
            log_line(" recv_ret = 5, head = " + head + " ");
            pos += kHeadSize;
            if (head == "PUTOU") {
                raise(4, "(Reply Stocket PUTOUT.)");
            } else if (head == "MT40V") {
                MyGVar::instance()->set("DO_ROTATE", "1");
            }
            log_line(" **** " + head + " ***** ");
            continue;
        }
        if (head != "NOTIF" && head != "MESSA" && head != "REPLY") {
            // Not a head: look for one from the next byte on. One line for
            // each run of such bytes, however many reads it spans.
            if (!in_unknown_) log_line(" recv unknow  ");
            in_unknown_ = true;
            ++skipped_bytes;
            ++pos;
            continue;
        }
        // A message cut short is looked at again when the rest has come:
        // its head line is written once.
        if (!head_logged_) log_line(" recv_ret = 5, head = " + head + " ");
        head_logged_ = true;
        if (buffer_.size() - pos < kHeadSize + kLengthSize) return finish(true);
        const char* digits = buffer_.data() + pos + kHeadSize;
        const std::string length_text(digits, kLengthSize);
        if (!length_logged_) log_line(" recv data length = " + length_text + ", recv_ret = 4 ");
        length_logged_ = true;
        if (!four_digits(digits)) {
            // Without a length the stream cannot be followed: give the
            // connection up rather than read data as heads.
            log_line(" recv data length not numeric, connection closed ");
            leave_and_close();
            if (!lost_reported_.exchange(true)) raise(0, "Sorry, error when receiving data!");
            buffer_.clear();
            return false;
        }
        const std::size_t length = static_cast<std::size_t>(std::stoi(length_text));
        if (head == "REPLY" && length >= kReplyLimit) {
            log_line(" recv data length > 1023 \n ");
            ++skipped_long;
            pos += kHeadSize + kLengthSize;
            skip_ = length;  // the data is discarded, exactly its announced bytes
            head_logged_ = length_logged_ = false;
            continue;
        }
        if (buffer_.size() - pos < kHeadSize + kLengthSize + length) return finish(true);
        const char* data = digits + kLengthSize;
        log_line(" recv data = " + platform::big5_to_utf8(std::string(data, length)) +
                 ", recv_ret = " + std::to_string(length) + " ");
        if (head == "REPLY") {
            auto* mb = new ACE_Message_Block(length + 1);
            std::memcpy(mb->wr_ptr(), data, length);
            mb->wr_ptr()[length] = '\0';
            mb->wr_ptr(length);
            ++replies;
            if (handler->put(mb) == -1) mb->release();
        } else {
            std::string text(data, length);
            text = text.substr(0, text.find('\0'));
            ++notices;
            const std::string utf8 = platform::big5_to_utf8(text);
            if (!handler || handler->put_notice(utf8) == -1) {
                if (notice_sink) notice_sink->put_notice(utf8);
            }
        }
        pos += kHeadSize + kLengthSize + length;
        head_logged_ = length_logged_ = false;
    }
}

// ---- keep-alive

ReplyConnectDetectThread::ReplyConnectDetectThread(ReplyRcvClient* r, int i) : interval(i), receiver(r) {}

int ReplyConnectDetectThread::alive_check() {
    if (!receiver) {
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Connector Alive check.\n")));
        return 0;
    }
    if (receiver->send_alive() == -1) {
        const int err = errno;
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Connector Alive check  fail: [errno: %d].\n"), err));
        if (err == ETIME) return 0;
        receiver->server_lost();
        return -1;
    }
    ++sent;
    ACE_DEBUG((LM_DEBUG, ACE_TEXT("-- %t -- [%T] Connector Alive check.\n")));
    return 0;
}

int ReplyConnectDetectThread::svc() {
    Z::name_this_thread("reply-alive");
    ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(interval);
    for (;;) {
        ACE_Message_Block* mb = nullptr;
        if (getq(mb, &deadline) == -1) {
            if (errno != EWOULDBLOCK && errno != ETIME) return 0;  // queue closed
            if (alive_check() == -1) return 0;
            deadline = ACE_OS::gettimeofday() + ACE_Time_Value(interval);
            continue;
        }
        const bool stop = mb->msg_type() == ACE_Message_Block::MB_STOP;
        mb->release();
        if (stop) return 0;
    }
}

void ReplyConnectDetectThread::halt() {
    if (thr_count() > 0) putq(new ACE_Message_Block(0, ACE_Message_Block::MB_STOP));
    wait();
    msg_queue()->flush();
}

// ---- daemon

ReplyClientDaemon::ReplyClientDaemon(IReplyForm* l, std::shared_ptr<ReplyGate> after)
        : listener(l),
          warning(true,
                  [l](uint8_t code, const std::string& text) {
                      if (l) l->handleErrMsg(code, text);
                  }),
          notify(l, std::move(after)),
          handler(&notify, 1),
          receiver(&handler, &notify),
          connector(&receiver, "NONAME"),
          keep_alive(&receiver, 60) {}

ReplyClientDaemon::~ReplyClientDaemon() { fini(); }

void ReplyClientDaemon::setProperties(const std::string& h, uint16_t p, const std::string& login_text) {
    host = h;
    port = p;
    connector.set_login_line(login_text);
}

int ReplyClientDaemon::init(int, ACE_TCHAR*[]) {
    ACE_INET_Addr addr;
    const bool resolved = addr.set(port, host.c_str()) == 0;
    handler.open();
    if (!resolved || connector.connect_to(addr, ACE_Time_Value(3)) == -1) {
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Connector failed to connect!\n")));
        warning.set_warn(1, "Sorry, I can't connect to server!");
        warning.Resume();
        return -1;
    }
    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Successfully connected!\n")));
    keep_alive.interval = keep_alive_interval;
    keep_alive.activate(THR_NEW_LWP | THR_JOINABLE, 1);
    return 0;
}

int ReplyClientDaemon::fini_at_exit() {
    if (finished_) return 0;
    notify.stop();
    return finish(false);
}

int ReplyClientDaemon::fini() { return finish(true); }

void ReplyClientDaemon::retire(int limit_ms) {
    if (finished_ || retired_) return;
    retired_ = true;
    keep_alive.halt();
    notify.retire(std::chrono::milliseconds(limit_ms), [this] { receiver.give_up(); });
    receiver.retire();
}

int ReplyClientDaemon::finish(bool deliver) {
    if (finished_) return 0;
    finished_ = true;
    keep_alive.halt();
    // Everything received is delivered before the link is dropped (not at
    // exit: nobody would get it): the handler hands on its whole queue, then
    // the notify thread delivers its own (what it cannot deliver is logged
    // and counted). Nothing more is read from the network here.
    receiver.leave_and_close();
    receiver.wait_for_upcall();
    handler.end_task();
    if (deliver) notify.finish();
    receiver.handle_close();
    connector.disconnect();
    connector.close();
    warning.Terminate();
    return 0;
}
