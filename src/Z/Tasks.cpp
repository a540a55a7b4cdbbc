/*
 * Carries feed text from message queues to the store and the listener. A decoding thread takes a
 * batch of blocks, splits them into values at NUL bytes, makes a record of each, checks its serial
 * and subscription in an InstrumentTable, then hands the notifications to the notify thread and
 * the records to the store. Values are spread over lanes by instrument, so each table serves one
 * queue. Threads start in open() and end on a stop block passed from one to the next, so
 * send_stop() goes before wait(). The history and reply tasks take one block at a time and build
 * two-part messages for the store.
 */
#include "Z/Tasks.h"

#include <ace/Log_Msg.h>
#include <ace/OS_NS_sys_time.h>

// ---- registry

InfoManager* InfoManager::instance() { return TheInfoManager::instance(); }

ACE_Task_Base* InfoManager::find(const std::string& name) const {
    std::shared_lock g(lock_);
    auto it = tasks_.find(name);
    return it == tasks_.end() ? nullptr : it->second;
}

void InfoManager::bind(const std::string& name, ACE_Task_Base* task) {
    std::unique_lock g(lock_);
    // The map holds a plain pointer and owns nothing; ~QueueTask takes the binding out again.
    tasks_[name] = task;
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void InfoManager::unbind(const std::string& name, ACE_Task_Base* task) {
    std::unique_lock g(lock_);
    auto it = tasks_.find(name);
    // If another task has since taken the name, the pointers differ and its binding stays, so
    // destroying the earlier task cannot unregister its successor.
    if (it != tasks_.end() && it->second == task) {
        tasks_.erase(it);
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
}

// ---- common task part

QueueTask::QueueTask(const std::string& n, int threads, size_t water_mark) : name(n), thread_count(threads) {
    msg_queue()->high_water_mark(water_mark);
    msg_queue()->low_water_mark(water_mark);
    InfoManager::instance()->bind(name, this);
}

QueueTask::~QueueTask() { InfoManager::instance()->unbind(name, this); }

int QueueTask::open(void*) {
    // A second open() while threads run changes nothing and reports success.
    if (thr_count() > 0) return 0;
    msg_queue()->activate();
    return activate(THR_NEW_LWP | THR_JOINABLE, thread_count);
}

int QueueTask::put(ACE_Message_Block* mb, ACE_Time_Value* timeout) { return putq(mb, timeout); }

void QueueTask::send_stop() {
    // Without a thread nobody would take the stop block, and it would end the first thread of a
    // later open() at once.
    if (thr_count() == 0) return;
    auto* stop = new ACE_Message_Block(0, ACE_Message_Block::MB_STOP);
    if (putq(stop) == -1) stop->release();
}

void QueueTask::discard_queue() {
    ACE_Message_Block* mb = nullptr;
    // getq takes an absolute time, so zero lies in the past and the call returns at once even if
    // another thread empties the queue after the is_empty() check.
    ACE_Time_Value now = ACE_Time_Value::zero;
    while (!msg_queue()->is_empty() && getq(mb, &now) != -1) {
        if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
            // A stop block must survive a discard, or its thread never ends.
            ungetq(mb);
            break;
        }
        mb->release();
    }
}

// The views point into the blocks' own memory, so they must be used or copied before mb is
// released.
std::vector<std::string_view> QueueTask::values_of(const ACE_Message_Block* mb) {
    std::vector<std::string_view> values;
    append_values_of(mb, values);
    return values;
}

void QueueTask::append_values_of(const ACE_Message_Block* mb, std::vector<std::string_view>& values) {
    for (const ACE_Message_Block* b = mb; b; b = b->cont()) {
        std::string_view all(b->rd_ptr(), b->length());
        std::size_t pos = 0;
        for (;;) {
            // "A", NUL, "B" gives two values, A and B. An empty block gives one empty value, and a
            // NUL at the end adds an empty value after it.
            std::size_t nul = all.find('\0', pos);
            if (nul == std::string_view::npos) {
                values.push_back(all.substr(pos));
                break;
            }
            values.push_back(all.substr(pos, nul - pos));
            pos = nul + 1;
        }
    }
}

bool QueueTask::next_queued_block(ACE_Message_Block*& mb) {
    if (msg_queue()->is_empty()) return false;
    ACE_Time_Value now = ACE_Time_Value::zero;
    if (getq(mb, &now) == -1) return false;
    if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
        // Back at the head, the stop block lets the caller finish the batch it has gathered; its
        // next next_block() then meets the stop.
        ungetq(mb);
        return false;
    }
    return true;
}

bool QueueTask::next_block(ACE_Message_Block*& mb) {
    if (getq(mb) == -1) return false;
    if (mb->msg_type() == ACE_Message_Block::MB_STOP) {
        // thr_count() includes the calling thread, so a count above 1 means others still need the
        // stop. The copy goes to the tail, behind whatever is still queued.
        if (thr_count() > 1) putq(mb->duplicate());
        mb->release();
        return false;
    }
    return true;
}

// ---- instruments of a decoding task

std::size_t InstrumentTable::slot_of(std::string_view key, uint64_t code) const {
    // The mask replaces a modulo and works only because the size is a power of two: 1024, then
    // doubled. The probe ends at the key or at a free slot, so the table must be neither empty nor
    // full. A non-zero code settles the match alone; keys with code 0 are compared as text.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(Z::key_hash(key, code)) & mask;
    while (used_[i] && (slots_[i].code != code || (!code && slots_[i].key != key))) i = (i + 1) & mask;
    return i;
}

void InstrumentTable::grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    std::vector<uint8_t> old_used;
    old_used.swap(used_);
    // The first call, also after clear(), makes 1024 slots. A new size changes the mask, so each
    // used entry has to be placed again by its hash.
    slots_.resize(old.empty() ? 1024 : old.size() * 2);
    used_.assign(slots_.size(), 0);
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!old_used[i]) continue;
        // The slot is found before the move, since the search reads the key that the move takes
        // away.
        std::size_t j = slot_of(old[i].key, old[i].code);
        slots_[j] = std::move(old[i]);
        used_[j] = 1;
    }
}

InstrumentTable::Seen InstrumentTable::see(std::string_view key, int32_t serial, const Z::StrBoolMap& subscribed) {
    std::lock_guard g(lock_);
    // Kept at most half full, so that a probe ends soon.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const uint64_t code = Z::pack_key(key);
    std::size_t i = slot_of(key, code);
    // Growing comes before this reference is taken, because grow() moves the entries. With 1024
    // slots the table doubles on the call that finds 512 keys in it, even if the key is already
    // known.
    Entry& e = slots_[i];
    if (!used_[i]) {
        e = Entry{};
        e.key.assign(key);
        e.code = code;
        used_[i] = 1;
        ++count_;
    }
    // A key without an earlier serial reports its own serial as the last one, so the caller sees
    // neither a step back nor a gap.
    Seen seen{serial, false};
    if (serial != 0) {
        if (e.has_serial) {
            seen.last = e.last;
            // With 10 stored, serial 12 returns 10 and stores 12, while serial 8 returns 10 and
            // leaves 10 in place. Serial 0 skips this step altogether.
            if (serial >= e.last) e.last = serial;
        } else {
            e.last = serial;
            e.has_serial = true;
        }
    }
    // The generation is read before the look-up: if the map changes in between, the older number
    // is kept here and the next call looks again. A new entry starts with the highest number,
    // which forces its first look-up.
    if (uint64_t now = subscribed.generation(); e.generation != now) {
        e.subscribed = subscribed.contains(e.key);
        e.generation = now;
    }
    seen.subscribed = e.subscribed;
    return seen;
}

long InstrumentTable::last_serial(std::string_view key) const {
    std::lock_guard g(lock_);
    // slot_of() cannot probe a table without slots, which is its state before the first see() and
    // after clear().
    if (slots_.empty()) return 0;
    std::size_t i = slot_of(key, Z::pack_key(key));
    return used_[i] && slots_[i].has_serial ? slots_[i].last : 0;
}

void InstrumentTable::clear() {
    std::lock_guard g(lock_);
    slots_.clear();
    used_.clear();
    count_ = 0;
}

// ---- decoding task

std::string_view stock_instrument_of(std::string_view value) {
    Z::FieldCutter cut(value, ',');
    std::string_view f0 = cut.next_view();
    std::string_view f1 = cut.next_view();
    // "NewIndex,a,b" gives b and "X,a,b" gives a. The result is a view into value, empty when the
    // field is missing.
    return f0 == "NewIndex" || f0 == "SuspendInfo" ? cut.next_view() : f1;
}

template <class Factory>
InfoHandler<Factory>::Lane::Lane(InfoHandler* owner, const std::string& n) : QueueTask(n, 1), owner_(owner) {
    // Reached through its task, not through the registry.
    InfoManager::instance()->unbind(n, this);
}

template <class Factory>
InfoHandler<Factory>::Lane::~Lane() {
    // The lane's thread uses this lane's table and the owner's members, so it is joined before
    // either goes away.
    QueueTask::send_stop();
    QueueTask::wait();
}

template <class Factory>
int InfoHandler<Factory>::Lane::svc() {
    Z::name_this_thread("dec " + name);
    owner_->decode(*this, serials, apply_lane);
    return 0;
}

template <class Factory>
InfoHandler<Factory>::InfoHandler(InfoACEStorage* s, INotifyForm* l, const std::string& n, int threads, int lanes)
        : QueueTask(n, threads), store(s), listener(l) {
    if (listener) notify_thread = std::make_unique<NotifyThread>(listener);
    // The task's own queue counts as the first lane: lanes = 4 makes three more, named #1 to #3,
    // and lanes of 1 or less makes none.
    for (int i = 1; i < lanes; ++i) lanes_.push_back(std::make_unique<Lane>(this, n + "#" + std::to_string(i)));
    if (store) {
        apply_lane_ = store->apply_lane();
        for (auto& lane : lanes_) lane->apply_lane = store->apply_lane();
    }
}

template <class Factory>
InfoHandler<Factory>::~InfoHandler() {
    // The decoding threads hand batches to the notify thread, so they are joined before it is
    // stopped. The joining belongs in this destructor, while the members that svc() uses still
    // exist.
    send_stop();
    wait();
    stop_notify_thread();
}

template <class Factory>
int InfoHandler<Factory>::open(void* arg) {
    int rc = QueueTask::open(arg);
    // A lane that fails to start does not keep the others from starting; the -1 only tells the
    // caller that some part failed.
    for (auto& lane : lanes_)
        if (lane->open(arg) == -1) rc = -1;
    return rc;
}

template <class Factory>
int InfoHandler<Factory>::wait() {
    int rc = QueueTask::wait();
    for (auto& lane : lanes_)
        if (lane->wait() == -1) rc = -1;
    return rc;
}

template <class Factory>
void InfoHandler<Factory>::send_stop() {
    QueueTask::send_stop();
    for (auto& lane : lanes_) lane->send_stop();
}

template <class Factory>
void InfoHandler<Factory>::discard_queue() {
    QueueTask::discard_queue();
    for (auto& lane : lanes_) lane->discard_queue();
}

template <class Factory>
std::size_t InfoHandler<Factory>::lane_index(std::string_view instrument) const {
    // Results run from 0 to lanes_.size(): 0 is the task's own queue and i stands for lanes_[i -
    // 1]. Queue choice and serial look-up both go through here, so they agree for the same
    // instrument text.
    return lanes_.empty() ? 0 : std::hash<std::string_view>()(instrument) % (lanes_.size() + 1);
}

template <class Factory>
QueueTask* InfoHandler<Factory>::lane_of(std::string_view value) {
    if (lanes_.empty()) return this;
    std::size_t i = lane_index(stock_instrument_of(value));
    return i == 0 ? static_cast<QueueTask*>(this) : lanes_[i - 1].get();
}

template <class Factory>
void InfoHandler<Factory>::stop_notify_thread() {
    if (notify_thread) notify_thread->stop();
}

template <class Factory>
long InfoHandler<Factory>::last_serial_of(const std::string& key) const {
    std::size_t i = lane_index(key);
    return i == 0 ? last_serial.last_serial(key) : lanes_[i - 1]->serials.last_serial(key);
}

template <class Factory>
void InfoHandler<Factory>::set_subscribed(const std::set<std::string>& keys) {
    std::unordered_map<std::string, int> m;
    // Only the presence of a key counts; the 1 is a filler. The new map is built first and then
    // put in place as a whole.
    for (const auto& k : keys) m.emplace(k, 1);
    subscribed.assign(std::move(m));
}

template <class Factory>
void InfoHandler<Factory>::reset_tables() {
    // Discarding comes first, so that values still queued do not fill the tables again after they
    // are cleared.
    discard_queue();
    subscribed.clear();
    last_serial.clear();
    for (auto& lane : lanes_) lane->serials.clear();
}

namespace {

bool is_bo_kind(uint8_t k) { return k >= 33 && k <= 36; }

}  // namespace

template <class Factory>
int InfoHandler<Factory>::svc() {
    Z::name_this_thread("dec " + name);
    decode(*this, last_serial, apply_lane_);
    return 0;
}

template <class Factory>
void InfoHandler<Factory>::decode(QueueTask& queue, InstrumentTable& serials, std::size_t apply_lane) {
    // A deque keeps its elements in place when it grows at the end, so the pointers in to_store
    // stay valid while more slots are added.
    ACE_Message_Block* mb = nullptr;
    std::vector<ACE_Message_Block*> blocks;
    std::vector<sInfoBase*> to_store;
    std::vector<std::unique_ptr<InfoBase>> to_notify;
    // The records of one batch, each in a slot of its own: the slots are
    // kept from batch to batch, so a record costs no allocation, and its
    // fields are spans of the blocks' text, which is let go only after
    // the records are stored.
    std::deque<RecordSlot> slots;
    std::vector<std::string_view> values;
    InfoBin bin;
    while (queue.next_block(mb)) {
        // What queued meanwhile joins the block: the batch wakes the notify
        // thread once and takes the store's lock once.
        blocks.push_back(mb);
        while (blocks.size() < batch_blocks && queue.next_queued_block(mb)) blocks.push_back(mb);
        std::size_t used = 0;
        // A block may carry a chain of values (one or more frames' values
        // for this task); each is one message, handled in order. The
        // batch's notifications go on together (handed on one by one, each
        // record woke the notify thread again: twice its sleeps and CPU a
        // record, for a median some 10 % lower when paced).
        values.clear();
        for (ACE_Message_Block* b : blocks) append_values_of(b, values);
        for (std::string_view v : values) {
            if (used == slots.size()) slots.emplace_back();
            handle_value(v, slots[used++], serials, bin, to_store, to_notify);
        }
        if (notify_thread && !to_notify.empty()) notify_thread->put_batch(to_notify, &bin);
        to_notify.clear();
        // Stored here, not handed to the store's thread: the records are
        // still in this thread's cache, and one hop fewer lies between the
        // socket and the listener.
        if (!to_store.empty()) store->apply_records(to_store, apply_lane);
        to_store.clear();
        // Slots are reset before the blocks are released, so no record is left with spans of freed
        // text.
        for (std::size_t i = 0; i < used; ++i) slots[i].reset();
        for (ACE_Message_Block* b : blocks) b->release();
        blocks.clear();
    }
}

template <class Factory>
void InfoHandler<Factory>::handle_value(std::string_view text, RecordSlot& slot, InstrumentTable& serials, InfoBin& bin,
                                        std::vector<sInfoBase*>& to_store,
                                        std::vector<std::unique_ptr<InfoBase>>& to_notify) {
    sInfoBase* record = factory.create_in(slot, text);
    if (!record) return;
    // These two kinds skip the serial and subscription checks: they are always notified and
    // stored. Without a notify thread, decode() just drops the notification.
    if (record->kind == 23 || record->kind == 24) {
        to_notify.push_back(record->make_info());
        record->prepare_for_store();
        to_store.push_back(record);
        return;
    }
    int32_t current = record->serial();
    const std::string key = record->key();
    // A fixed-price or odd-lot trade (99999, 99998) is outside the running serial.
    bool running = current != 0 && current != 99999 && current != 99998;
    // Passing 0 for a serial outside the running count leaves the stored one alone but still
    // fetches the subscription.
    InstrumentTable::Seen seen = serials.see(key, running ? current : 0, subscribed);
    // After 10, serial 9 logs a step back and 12 logs a gap, while 10 and 11 pass silently. The
    // log is the only effect: the record goes on either way.
    if (running) {
        long last = seen.last;
        if (current < last)
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] [%s][%d < %d] serial less than the latest!!!\n"), key.c_str(),
                       current, static_cast<int>(last)));
        else if (current > last + 1)
            ACE_DEBUG((LM_INFO, ACE_TEXT(" -- %t -- [%T][InfoHandler] %s, current: %d, last: %d\n"), key.c_str(),
                       current, static_cast<int>(last)));
    }
    // Once the store has purged its trials, kinds 33 to 36 are neither shown nor stored, though
    // their serial is already noted.
    if (is_bo_kind(record->kind) && store->trial_purged.load()) return;
    if (notify_thread) {
        if (seen.subscribed) {
            to_notify.push_back(record->make_info_from(bin));
        } else {
            // Without a subscription, keys containing ".BT" and kinds 33 to 36 still reach the
            // listener.
            if (key.find(".BT") != std::string::npos) to_notify.push_back(record->make_info_from(bin));
            if (is_bo_kind(record->kind)) to_notify.push_back(record->make_info_from(bin));
        }
    }
    // Storing does not depend on the subscription, so the store also gets records the listener
    // never saw.
    record->prepare_for_store();
    to_store.push_back(record);
}

// The member templates are defined in this source file, so a further factory needs its own line
// here or its users will not link.
template class InfoHandler<TSE_Factory>;
template class InfoHandler<OTC_Factory>;
template class InfoHandler<TFE_Factory>;
template class InfoHandler<TSE_Factory_BO>;
template class InfoHandler<OTC_Factory_BO>;
template class InfoHandler<TSE_Factory_Bitty>;
template class InfoHandler<OTC_Factory_Bitty>;

// ---- history task

FormerInfoHandler::FormerInfoHandler(IInfoStorage* s, const std::string& n, int threads)
        : QueueTask(n, threads), store(s) {}

FormerInfoHandler::~FormerInfoHandler() {
    send_stop();
    wait();
}

int FormerInfoHandler::svc() {
    ACE_Message_Block* mb = nullptr;
    while (next_block(mb)) {
        for (std::string_view v : values_of(mb)) {
            ACE_DEBUG((LM_DEBUG, ACE_TEXT(" -- %t -- handler got mb.\n")));
            // The message has two parts: the task's name in the head tells what the history is,
            // and the value follows as its continuation. The chain is not released here after
            // put_former().
            auto* head = new ACE_Message_Block(name.size());
            head->copy(name.data(), name.size());
            auto* body = new ACE_Message_Block(v.size() + 1);
            body->copy(v.data(), v.size());
            head->cont(body);
            ACE_DEBUG((LM_DEBUG, ACE_TEXT(" -- %t -- trying to save to storage.\n")));
            store->put_former(head, 1);
        }
        mb->release();
    }
    return 0;
}

// ---- simple replies

SimpleReplyHandler::SimpleReplyHandler(IInfoStorage* s, INotifyForm* l, const std::string& n)
        : QueueTask(n, 1), store(s), listener(l) {
    if (listener) notify_thread = std::make_unique<NotifyThread>(listener);
}

SimpleReplyHandler::~SimpleReplyHandler() {
    send_stop();
    wait();
    stop_notify_thread();
}

void SimpleReplyHandler::stop_notify_thread() {
    if (notify_thread) notify_thread->stop();
}

int SimpleReplyHandler::svc() {
    ACE_Message_Block* mb = nullptr;
    while (next_block(mb)) {
        std::vector<std::string> texts;
        // The texts are copied because the block is released before they are handled.
        for (std::string_view v : values_of(mb)) texts.emplace_back(v);
        mb->release();
        for (const auto& t : texts) handle_reply(t);
    }
    return 0;
}

void SimpleReplyHandler::handle_reply(const std::string& text) {
    auto reply = std::make_unique<SimpleReply>(text);
    if (reply->type != "NEW_BASIC") {
        // Without a listener there is no notify thread, and the reply is dropped here.
        if (notify_thread) notify_thread->put(std::move(reply));
        return;
    }
    // New basic data of a contract goes to the store as a futures history
    // message with basic text only.
    std::string payload =
            "<ID>" + reply->id + "</ID><TICKS></TICKS><BESTFIVE></BESTFIVE><BASIC>" + reply->data + "</BASIC>";
    // 10 is the length of the name without its closing NUL. This head takes the place that the
    // task's name has in FormerInfoHandler's messages.
    auto* head = new ACE_Message_Block(10);
    head->copy("TFE_FORMER", 10);
    auto* body = new ACE_Message_Block(payload.size() + 1);
    body->copy(payload.data(), payload.size());
    head->cont(body);
    store->put_former(head, 0);
}
