#pragma once
// The order-reply connection: the receiver that reads the server's
// messages on the reactor thread, the keep-alive task, the handler task
// that turns REPLY data into records, the notify thread that hands records
// and notices to the GUI thread, and the daemon that holds them together.
#include "OrderClient/ReplyLog.h"
#include "OrderClient/ReplyRecords.h"
#include "Z/Net.h"
#include "Z/Threads.h"

#include <ace/Service_Object.h>
#include <ace/Task.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the reply connection calls (RtReply implements it); both operations
// run on the GUI thread only.
class IReplyForm {
public:
    virtual ~IReplyForm() = default;
    // 0 connection lost, 1 connect failed, 3 logged out, 4 put out.
    virtual void handleErrMsg(uint8_t code, const std::string& text) = 0;
    // One record; the listener must not keep or free it.
    virtual bool Notify(ReplyInfo* record) = 0;
    // Around the items handed over together. Each item's log lines are
    // written before the item is handed on; what the listener may group
    // over a batch is its forms' work, never its log lines.
    virtual void batch_begins() {}
    virtual void batch_ends() {}
    // A link let go at a reconnect has delivered everything it ever will
    // (the server ended it, or it was given up at its limit). Called from
    // that link's own delivery: its daemon is not to be finished from here.
    virtual void link_let_go_ended() {}
};

// Opens once everything one link carried has been delivered, or once
// nothing more of it ever will be: the link that replaces it delivers
// nothing before, so the records of two links reach the book in the order
// the server sent them.
class ReplyGate {
public:
    void open() { open_.store(true); }
    bool is_open() const { return open_.load(); }

private:
    std::atomic<bool> open_{false};
};

// Hands records (and the server's notices, kept in their place among them)
// to the GUI thread in arrival order, what is queued at once (up to
// kBatch items) in one hand-over, and frees them after. Given the gate of
// the link before, it delivers nothing until that gate is open.
class ReplyNotifyThread {
public:
    explicit ReplyNotifyThread(IReplyForm* listener, std::shared_ptr<ReplyGate> after = nullptr);
    ~ReplyNotifyThread();
    ReplyNotifyThread(const ReplyNotifyThread&) = delete;
    ReplyNotifyThread& operator=(const ReplyNotifyThread&) = delete;

    // Queues a record (null records are logged by nobody and skipped).
    bool put(std::unique_ptr<ReplyInfo> record);
    // Queues a NOTIF or MESSA text for the real-time messages (type 1).
    void put_notice(const std::string& text);
    // Queues a warning of the connection for the listener's handleErrMsg.
    // Warnings keep their place among the records and none replaces
    // another (a put-out followed by the server's close reports both).
    void put_warning(uint8_t code, const std::string& text);
    // Queued behind the last item of a link that was let go: once it is
    // reached, everything of that link was delivered and the gate opens.
    void put_end();
    // The link is let go: its warnings are stale and no longer told (a new
    // link is up or on its way); when its end has not come within `limit`,
    // give_up runs (on this thread) to end it.
    void retire(std::chrono::milliseconds limit, std::function<void()> give_up);
    // Open once everything of this link was delivered, or never will be.
    std::shared_ptr<ReplyGate> drained_gate() const { return done_; }
    // Delivers every item queued so far (serving the GUI thread's events
    // meanwhile when called there), then ends the thread; what cannot be
    // delivered any more (the program is shutting down) is logged and
    // counted as dropped. Nothing is taken afterwards.
    void finish();
    // Ends the thread; undelivered items are logged and counted as dropped.
    // The listener is never called after stop() returns.
    void stop();
    std::size_t pending() const;
    // The most items one hand-over to the GUI thread delivers.
    static constexpr std::size_t kBatch = 256;
    // Items that were queued but never delivered.
    long dropped() const { return dropped_.load(); }

private:
    struct Item {
        enum Kind { record, notice, warning, end };
        Kind kind = record;
        std::unique_ptr<ReplyInfo> reply;
        std::string text;
        uint8_t code = 0;
    };
    void push(Item item);
    void deliver_rest();
    void drop_rest();
    void Execute();
    // On the GUI thread: the items in order until a stop begins; how many.
    std::size_t deliver_batch(std::vector<Item>& batch, bool* stopping);
    void do_notify(Item& item);
    void notify_unguarded(Item& item);
    bool behind_done() const { return !after_ || after_->is_open(); }

    IReplyForm* listener;
    std::shared_ptr<ReplyGate> after_;
    std::shared_ptr<ReplyGate> done_ = std::make_shared<ReplyGate>();
    std::atomic<bool> retiring_{false};
    bool ended_ = false;                              // under lock_: the end of a retired link is queued
    bool gave_up_ = false;                            // under lock_: give_up_ was run
    std::chrono::steady_clock::time_point deadline_;  // under lock_
    std::function<void()> give_up_;                   // under lock_
    OrderClient::ReplyLog log;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    bool terminated_ = false;
    bool finishing_ = false;  // take no more, deliver what is queued, then end
    std::atomic<long> dropped_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// Builds records from REPLY blocks on its own thread. The receiver's
// notices and warnings take the same queue, so that each reaches the notify
// thread behind the records received before it (a loss of the connection
// is told only after every record that came before it).
class ReplyHandler : public ACE_Task<ACE_MT_SYNCH> {
public:
    ReplyHandler(ReplyNotifyThread* notify, int thread_count = 1);
    int open(void* = nullptr) override;
    int put(ACE_Message_Block* mb, ACE_Time_Value* timeout = nullptr) override;
    // A notice (NOTIF, MESSA) or a connection warning, queued behind the
    // data received so far; -1 when the handler does not run.
    int put_notice(const std::string& text);
    int put_warning(uint8_t code, const std::string& text);
    // The end of a link that was let go, behind everything it carried.
    int put_end();
    int svc() override;
    // Ends the thread after it has handed on everything queued before.
    void end_task();
    static std::unique_ptr<ReplyInfo> make_reply(ACE_Message_Block* mb);

    int thread_count;

private:
    static constexpr ACE_Message_Block::ACE_Message_Type notice_type = ACE_Message_Block::MB_USER + 1;
    static constexpr ACE_Message_Block::ACE_Message_Type warning_type = ACE_Message_Block::MB_USER + 2;
    static constexpr ACE_Message_Block::ACE_Message_Type end_type = ACE_Message_Block::MB_USER + 3;
    int put_text(ACE_Message_Block::ACE_Message_Type type, const std::string& text);
    ReplyNotifyThread* notify;
    std::atomic<bool> running_{false};
};

class ReplyRcvClient : public EnhancedSvcReceiver {
public:
    // Notices and warnings go to the listener through the notify thread.
    ReplyRcvClient(ReplyHandler* handler, ReplyNotifyThread* notify);
    ~ReplyRcvClient() override;
    int open(void* connector = nullptr) override;
    int handle_input(ACE_HANDLE = ACE_INVALID_HANDLE) override;
    int handle_recv_err(ACE_HANDLE handle) override;
    int handle_close(ACE_HANDLE = ACE_INVALID_HANDLE, ACE_Reactor_Mask = ACE_Event_Handler::ALL_EVENTS_MASK) override;

    // Warning 0 "(reply Server Disconnected.)", once per connection.
    void server_lost();
    // Takes the receiver off the reactor (without the close callback) and
    // closes the socket; safe from any thread.
    void leave_and_close();
    // Lets the link go without waiting on it: the receiver says it sends
    // no more (the socket is shut down for writing), so the server ends the
    // link after what it had sent, and the reactor goes on reading it to
    // that end like any read. When the receiver leaves the reactor (the
    // end, an error, or give_up), the end goes behind what it read.
    void retire();
    // Ends a retired link the server has not ended (on the notify thread).
    void give_up();
    // Sends "ALVCK", giving up after 5 s without progress. 0 or -1 (errno set).
    int send_alive();
    // Waits until a read that the reactor thread runs on this receiver has
    // returned (after leave_and_close, before the handler task ends).
    void wait_for_upcall();
    // Counters for tests: messages handed on, over-long REPLYs skipped,
    // unknown bytes skipped while looking for a head.
    std::atomic<long> replies{0}, notices{0}, skipped_long{0}, skipped_bytes{0};
    // Retired links ended here because the server did not end them.
    std::atomic<long> given_up{0};

private:
    void raise(uint8_t code, const std::string& text);
    // Takes every complete message from the buffer; false when the
    // connection was given up.
    bool parse();
    void log_line(const std::string& text) const;
    // Queues the end of a retired link, once.
    void link_gone();

    ReplyHandler* handler;
    ReplyNotifyThread* notice_sink;
    OrderClient::ReplyLog log;
    std::string buffer_;
    std::size_t skip_ = 0;  // bytes of an over-long REPLY still to discard
    std::mutex send_lock_;
    std::recursive_mutex upcall_lock_;  // held by the reactor thread while it reads here
    std::atomic<bool> lost_reported_{false};
    std::atomic<bool> retiring_{false}, end_sent_{false};
    // The head and length lines of the message at the buffer's start were written.
    bool head_logged_ = false, length_logged_ = false;
    bool in_unknown_ = false;  // inside a run of bytes that are no head
};

class ReplyConnectDetectThread : public ACE_Task<ACE_MT_SYNCH> {
public:
    explicit ReplyConnectDetectThread(ReplyRcvClient* receiver, int interval = 60);
    int get_interval() const { return interval; }
    int alive_check();
    int svc() override;
    // Stops the loop and waits for its thread; nothing is sent afterwards.
    void halt();

    int interval;
    ReplyRcvClient* receiver;
    std::atomic<long> sent{0};
};

class ReplyClientDaemon : public ACE_Service_Object {
public:
    // Given the gate of the link it replaces, it delivers nothing before
    // everything of that link was delivered.
    explicit ReplyClientDaemon(IReplyForm* listener, std::shared_ptr<ReplyGate> after = nullptr);
    ~ReplyClientDaemon() override;
    void setProperties(const std::string& host, uint16_t port, const std::string& login_text);
    int init(int argc = 0, ACE_TCHAR* argv[] = nullptr) override;
    // Ends the link now; what it had received is delivered first.
    int fini() override;
    // Lets the link go at a reconnect without waiting on the network: it is
    // read to its end on the reactor thread (the server ends it after what
    // it had sent) and delivered in order; a server that has not ended it
    // within `limit_ms` has it ended for it (given_up). The daemon can be
    // deleted once drained().
    void retire(int limit_ms = 5000);
    bool drained() const { return notify.drained_gate()->is_open(); }
    std::shared_ptr<ReplyGate> drained_gate() const { return notify.drained_gate(); }
    long given_up() const { return receiver.given_up.load(); }
    // Ends the link at program exit: nothing more is delivered to forms that
    // are going; what was queued is logged and counted as dropped.
    int fini_at_exit();

    // Seconds between keep-alives (60; tests shorten it before init).
    int keep_alive_interval = 60;
    ReplyRcvClient& get_receiver() { return receiver; }
    ReplyConnectDetectThread& get_keep_alive() { return keep_alive; }
    // Records and notices the notify thread could not deliver.
    long dropped() const { return notify.dropped(); }

private:
    int finish(bool deliver);

    std::string host = "127.0.0.1";
    uint16_t port = 16900;
    IReplyForm* listener;
    WarningThread warning;
    ReplyNotifyThread notify;
    ReplyHandler handler;
    ReplyRcvClient receiver;
    ClientConnector connector;
    ReplyConnectDetectThread keep_alive;
    bool finished_ = false;
    bool retired_ = false;
};
