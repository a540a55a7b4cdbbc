#pragma once
// The quote server's two connections: the login connector, the receiving
// handlers with the frame reader, the history-request sender with its
// acknowledgement timer, the inflating task and the keep-alive task.
#include "Z/Tasks.h"
#include "Z/Threads.h"

#include <ace/Connector.h>
#include <ace/Event_Handler.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Svc_Handler.h>
#include <ace/Synch.h>
#include <ace/Timer_Heap.h>
#include <ace/Timer_Queue_Adapters.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class InfoDaemonZ;
class Unzipper;
class RequestClientZ;

using SvcHandlerBase = ACE_Svc_Handler<ACE_SOCK_Stream, ACE_NULL_SYNCH>;

namespace Z {

// Largest compressed frame accepted from the server. Real frames are far
// smaller; a larger length is a corrupt stream, not an allocation to make.
constexpr std::size_t max_frame_length = 8 * 1024 * 1024;
// Redirect answers followed in one connect before giving up on them.
constexpr int max_redirects = 5;
// Longest login line sent (it travels in a 128-byte buffer with its NUL).
constexpr std::size_t max_login_line = 127;
// Longest history request frame.
constexpr std::size_t max_request_frame = 255;

}  // namespace Z

class EnhancedSvcReceiver : public SvcHandlerBase {
public:
    EnhancedSvcReceiver();
    int open(void* connector = nullptr) override;
    virtual int handle_recv_err(ACE_HANDLE handle);
    // Whether the handler is registered with the reactor.
    bool is_open() const { return watch_.load() == watched; }

protected:
    // Takes the handler off the reactor once, whichever thread asks first;
    // false when it was not on it or another thread is taking it off. The
    // reactor finds a handler by its socket's handle, so the socket must
    // still be open while this runs.
    bool leave_reactor_once(ACE_Reactor_Mask mask);
    // Another thread is taking the handler off the reactor and closes the
    // socket once it has: the caller must not close it first.
    bool leaving() const { return watch_.load() == leaving_it; }
    // The reactor no longer watches the handler (its close callback ran).
    void left_reactor() { watch_ = off; }

private:
    enum Watch { off, watched, leaving_it };
    std::atomic<int> watch_{off};
};

class RcvClient : public EnhancedSvcReceiver {
public:
    explicit RcvClient(INotifyForm* listener);
    ~RcvClient() override;
    int handle_close(ACE_HANDLE = ACE_INVALID_HANDLE, ACE_Reactor_Mask = ACE_Event_Handler::ALL_EVENTS_MASK) override;
    int handle_recv_err(ACE_HANDLE handle) override;
    virtual void leave_reactor();

    ssize_t send_msg(const char* bytes, size_t length, const ACE_Time_Value* timeout = nullptr);
    // Reports the loss once per connection (warning code 0).
    void server_lost();
    // The loss of the current connection was reported.
    bool loss_reported() const { return lost_reported_.load(); }
    // Closes the socket after taking the handler off the reactor.
    virtual void drop_connection();
    // Waits until a read that the reactor thread is running on this handler
    // has returned (call after drop_connection, before the handler goes).
    void wait_for_upcall();

    WarningThread warning;
    std::mutex send_lock;
    // Receive time-outs that kept the connection.
    std::atomic<long> recv_timeouts{0};

protected:
    std::atomic<bool> lost_reported_{false};
    // Held by the reactor thread while it reads on this handler.
    std::recursive_mutex upcall_lock_;
};

class RcvClientZ : public RcvClient {
public:
    RcvClientZ(INotifyForm* listener, Unzipper* inflater);
    int open(void* connector = nullptr) override;
    int handle_input(ACE_HANDLE = ACE_INVALID_HANDLE) override;

    Unzipper* inflater;
    // Time-out of each read of a frame part.
    ACE_Time_Value frame_timeout{10};
    std::atomic<long> frames_read{0};
    std::atomic<long> frames_refused{0};

private:
    enum class ReadResult { frame, refused, error };
    ReadResult read_frame();
    bool read_exact(char* buf, size_t n);
    // Receives what the socket holds into in_ (up to its size), waiting at
    // most frame_timeout for the first byte; false on an error, the end of
    // the stream or a time-out (errno tells which).
    bool fill();

    // Bytes received and not yet taken by a frame: one receive takes a run
    // of frames, so a burst costs one system call instead of three polls and
    // three reads a frame. Used by the reactor thread's reads only.
    std::vector<char> in_;
    std::size_t in_at_ = 0, in_end_ = 0;
};

class AckCallBackZ : public ACE_Event_Handler {
public:
    explicit AckCallBackZ(RequestClientZ* owner) : owner_(owner) {}
    int handle_timeout(const ACE_Time_Value&, const void*) override;

private:
    RequestClientZ* owner_;
};

class RequestClientZ : public RcvClientZ {
public:
    RequestClientZ(INotifyForm* listener, Unzipper* inflater, RcvClientZ* quote_peer, int ack_interval);
    ~RequestClientZ() override;
    int open(void* connector = nullptr) override;
    // Queues one history request: three chained blocks (market, id, serial part).
    int put(ACE_Message_Block* mb, ACE_Time_Value* timeout = nullptr) override;
    int svc() override;
    void set_one_connection(bool on) { one_connection = on; }
    // Starts the request thread when it does not run.
    void start_requests();
    void stop_requests();
    void discard_requests();
    // The frame for a request (REQST, REQSV or REQSN).
    static std::string request_frame(const std::string& type, const std::string& id, const std::string& serial);
    // False when the acknowledgement could not be sent.
    bool send_ack();
    // Cancels the acknowledgement timer and ends its thread.
    void stop_timer();
    // Stops the acknowledgement timer before the socket closes, so that no
    // acknowledgement reaches a descriptor that was reused meanwhile.
    void drop_connection() override;

    std::mutex request_lock;
    // Declared before the timer queue, so that it outlives every timer.
    AckCallBackZ ack;
    ACE_Thread_Timer_Queue_Adapter<ACE_Timer_Heap> timer_queue;
    int ack_interval;
    // Identifier of the scheduled acknowledgement timer, no_timer when none
    // (ACE numbers timers from 0, so 0 is a timer like any other). Set by
    // the connecting thread, cleared by the timer thread when a send fails.
    static constexpr long no_timer = -1;
    std::atomic<long> ack_timer{no_timer};
    RcvClientZ* quote_peer;
    std::atomic<bool> one_connection{false};

private:
    void cancel_ack_timer();

    ACE_Message_Queue<ACE_MT_SYNCH> requests_;
    std::thread request_thread_;
    std::atomic<bool> timer_running_{false};
};

// Inflates the frames of both connections and hands each frame's values to
// their tasks. With two threads, two frames (each a zlib stream of its own)
// inflate at once, and their values still reach the tasks in the order the
// frames arrived: each frame is numbered when it is taken from the queue,
// and a frame inflated ahead of an earlier one waits for it.
class Unzipper : public QueueTask {
public:
    Unzipper(int thread_count, size_t buffer_size);
    ~Unzipper() override;
    int open(void* = nullptr) override;
    int svc() override;
    void send_stop() override;
    // Inflates one frame and hands its pairs to their tasks; false when the
    // payload does not inflate.
    bool deliver(const char* data, size_t length);
    // Takes a frame from a reader (and the block with it). A small frame
    // that the reader has no other bytes behind (`last`) and that finds the
    // unzipper idle (no frame queued, none being inflated or handed on) is
    // inflated and handed on by the calling thread at once: a quiet feed's
    // frame then skips the wake-up of an unzipper thread, while a burst
    // still goes to the threads (the reader inflating it would keep them
    // idle, since it alone feeds them). Any other frame is queued for the
    // threads. -1 when the queue refuses it (the block is then the
    // caller's again).
    int take(ACE_Message_Block* block, bool last = true);
    // Largest compressed frame inflated by the reader itself, and the most
    // text it may inflate to there (a frame of a few dozen quotes is a few
    // KiB; a history frame, or a short one that packs a lot of repeated
    // text, goes to the threads, so that the reader never holds up the
    // other connections for long).
    static constexpr std::size_t max_inline_frame = 16 * 1024;
    static constexpr std::size_t max_inline_text = 256 * 1024;
    // Frames the reader inflated itself.
    std::atomic<long> frames_inline{0};
    // The threads run, and every frame taken is handed on with none queued.
    bool idle();
    size_t buffer_size;
    std::atomic<long> frames_dropped{0};

    // One frame's values, one block per task, in the frame's order.
    struct Parcel {
        std::vector<std::pair<ACE_Task_Base*, ACE_Message_Block*>> blocks;
        void release_all();
    };
    // Frames inflated ahead of the one whose turn it is, at most: a thread
    // further ahead waits (so a task that holds the hand-off back holds the
    // inflating back too, and through its queue the feed reader).
    static constexpr uint64_t max_ahead = 2;

private:
    // idle(), with take_lock_ held.
    bool idle_locked();
    // Inflates and splits a frame into `parcel`: bad when it does not
    // inflate; too_large (nothing split) when its text would pass
    // `text_limit` bytes (0: buffer_size, the frame is then bad).
    enum class Unpacked { whole, bad, too_large };
    Unpacked unpack(const char* data, size_t length, Parcel& parcel, size_t text_limit = 0);
    static void hand_on(Parcel& parcel);
    // Hands consecutive frames on, one put a task.
    static void hand_on(std::vector<Parcel>& run);
    // Hands the frame numbered `seq` on in its turn, with every later frame
    // already waiting; the thread that finds the turn its own does it.
    void hand_on_in_order(uint64_t seq, Parcel parcel);

    // Held while a frame is taken and numbered.
    std::mutex take_lock_;
    uint64_t next_taken_ = 0;  // under take_lock_
    std::mutex order_lock_;
    std::condition_variable turn_;
    uint64_t next_handed_ = 0;                        // under order_lock_
    std::vector<std::pair<uint64_t, Parcel>> ready_;  // under order_lock_
    bool handing_ = false;                            // under order_lock_: a thread hands frames on
    int waiting_ = 0;                                 // under order_lock_: threads waiting for room
    std::atomic<int> live_threads_{0};
    // The threads run and no stop block is queued: a reader may inflate.
    std::atomic<bool> accepting_{false};
};

class ClientConnector : public ACE_Connector<SvcHandlerBase, ACE_SOCK_Connector> {
public:
    ClientConnector(InfoDaemonZ* daemon, SvcHandlerBase* handler, const std::string& login_line);
    ClientConnector(SvcHandlerBase* handler, const std::string& login_line);
    void set_login_line(const std::string& line);
    void disconnect();
    int handle_close(ACE_HANDLE = ACE_INVALID_HANDLE, ACE_Reactor_Mask = ACE_Event_Handler::ALL_EVENTS_MASK) override {
        return 0;
    }
    // Connects the handler to host:port with a blocking connect and a time-out.
    int connect_to(const ACE_INET_Addr& addr, const ACE_Time_Value& timeout);

    // Time-outs of the answer and of the key or address block.
    ACE_Time_Value answer_timeout{10};
    ACE_Time_Value block_timeout{2};

protected:
    int connect_svc_handler(SvcHandlerBase*& sh, const ACE_INET_Addr& remote, ACE_Time_Value* timeout,
                            const ACE_INET_Addr& local, int reuse, int flags, int perms) override;

private:
    int login(SvcHandlerBase* sh);
    bool read_block(ACE_SOCK_Stream& s, std::string& out);

    SvcHandlerBase* handler;
    std::string login_line;
    std::mutex line_lock_;
    InfoDaemonZ* daemon;
};

class ConnectDetectThread : public ACE_Task<ACE_MT_SYNCH> {
public:
    ConnectDetectThread(RcvClient* quote_handler, int interval = 60);
    ~ConnectDetectThread() override;
    int get_interval() const { return interval; }
    int alive_check();
    void set_stopping(bool on) { stopping = on; }
    int svc() override;
    int open(void* = nullptr) override;
    int close(u_long = 0) override { return 0; }
    void end_task();

    int interval;
    RcvClient* quote_handler;
    std::atomic<bool> stopping{false};
};
