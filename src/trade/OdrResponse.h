#pragma once
// The order response watchdog: ten seconds after the last order that the
// web service accepted, looks the pending orders up in the order book and,
// when one still waits for its exchange reply, asks the user whether to
// re-query it from the order table. GUI thread only.
//
// After the answer only the order named in the question leaves the watch;
// the others still waiting are checked again ten seconds later (so no
// unanswered order goes unmentioned).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <string>

class TTimer;
class TObject;

class OdrResponse {
public:
    OdrResponse();
    ~OdrResponse();
    OdrResponse(const OdrResponse&) = delete;
    OdrResponse& operator=(const OdrResponse&) = delete;

    // Registers an accepted order: ttid is its unique_no, the order text is
    // acc_mix, stock, kind, side, price and quantity joined by "-".
    void set_timer(const std::string& ttid, const std::string& order_text);
    // The timer's event: the check.
    void Timer1Timer(TObject* Sender);

    // For tests and views.
    bool timer_running() const;
    unsigned timer_interval() const;
    std::size_t pending_count() const { return pending.size(); }
    bool is_armed() const { return armed; }

private:
    void log(const std::string& text);  // time prefix + text + line end

    std::map<std::string, std::string> pending;
    std::unique_ptr<TTimer> timer;
    bool armed = true;
    int log_fd = -1;
};

typedef ACE_Singleton<OdrResponse, ACE_Recursive_Thread_Mutex> MyOdrResponse;
