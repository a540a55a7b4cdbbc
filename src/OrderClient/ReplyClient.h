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
#include <condition_variable>
#include <cstdint>
#include <deque>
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
    // Around the items handed over together: the listener may gather its
    // log lines from batch_begins() and must write them out in batch_ends(),
    // before the GUI thread shows anything of the batch.
    virtual void batch_begins() {}
    virtual void batch_ends() {}
};

// Hands records (and the server's notices, kept in their place among them)
// to the GUI thread in arrival order, what is queued at once (up to
// kBatch items) in one hand-over, and frees them after.
class ReplyNotifyThread {
public:
    explicit ReplyNotifyThread(IReplyForm* listener);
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
        enum Kind { record, notice, warning };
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

    IReplyForm* listener;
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
    int svc() override;
    // Ends the thread after it has handed on everything queued before.
    void end_task();
    static std::unique_ptr<ReplyInfo> make_reply(ACE_Message_Block* mb);

    int thread_count;

private:
    static constexpr ACE_Message_Block::ACE_Message_Type notice_type = ACE_Message_Block::MB_USER + 1;
    static constexpr ACE_Message_Block::ACE_Message_Type warning_type = ACE_Message_Block::MB_USER + 2;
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
    // Takes the receiver off the reactor, then reads what the server had
    // sent and the receiver had not read yet (until the server pauses for
    // `quiet_ms`, closes, or `limit_ms` have passed) and hands it on like
    // any read, then closes the socket. A link that goes while replies are
    // in flight so loses none that had reached this end.
    void read_to_end_and_close(int quiet_ms = 20, int limit_ms = 1000);
    // Sends "ALVCK", giving up after 5 s without progress. 0 or -1 (errno set).
    int send_alive();
    // Waits until a read that the reactor thread runs on this receiver has
    // returned (after leave_and_close, before the handler task ends).
    void wait_for_upcall();
    // Counters for tests: messages handed on, over-long REPLYs skipped,
    // unknown bytes skipped while looking for a head.
    std::atomic<long> replies{0}, notices{0}, skipped_long{0}, skipped_bytes{0};

private:
    void raise(uint8_t code, const std::string& text);
    // Takes every complete message from the buffer; false when the
    // connection was given up.
    bool parse();
    void log_line(const std::string& text) const;

    ReplyHandler* handler;
    ReplyNotifyThread* notice_sink;
    OrderClient::ReplyLog log;
    std::string buffer_;
    std::size_t skip_ = 0;  // bytes of an over-long REPLY still to discard
    std::mutex send_lock_;
    std::recursive_mutex upcall_lock_;  // held by the reactor thread while it reads here
    std::atomic<bool> lost_reported_{false};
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
    explicit ReplyClientDaemon(IReplyForm* listener);
    ~ReplyClientDaemon() override;
    void setProperties(const std::string& host, uint16_t port, const std::string& login_text);
    int init(int argc = 0, ACE_TCHAR* argv[] = nullptr) override;
    // Ends the link; what it had received is delivered first (a reconnect
    // loses nothing of the old link).
    int fini() override;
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
    int finish(bool read_rest);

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
};
