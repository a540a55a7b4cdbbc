#include "account/AccountHooks.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "platform/SysUtils.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace account {

Hooks& hooks() {
    static Hooks h;
    return h;
}

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

bool setting_on(const std::string& key) { return UpperCase(setting(key)) == "Y"; }

std::string trading_day(const std::string& key) {
    auto& f = hooks().trading_day;
    return f ? f(key) : std::string();
}

std::string server_now() {
    auto& f = hooks().server_now;
    if (f) return f();
    return MyDiffDT::instance()->format_time(0);
}

std::string server_ymd() {
    std::string now = server_now();
    if (now.size() < 10) return std::string();
    return now.substr(0, 4) + now.substr(5, 2) + now.substr(8, 2);
}

static std::string local_now() {
    auto& f = hooks().local_now;
    if (f) return f();
    // Formatted once a second per thread: the log lines of a busy second
    // (hundreds of replies) share the text instead of each converting the
    // clock to local time again. The text is a plain array: the singletons
    // log from their destructors at exit, after the thread's objects with
    // destructors are gone.
    thread_local time_t formatted_second = -1;
    thread_local char text[80] = {};
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    if (tv.tv_sec != formatted_second) {
        struct tm lt;
        time_t t = tv.tv_sec;
        localtime_r(&t, &lt);
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
                      lt.tm_hour, lt.tm_min, lt.tm_sec);
        formatted_second = tv.tv_sec;
    }
    return text;
}

std::string local_hms() {
    std::string now = local_now();
    return now.size() >= 19 ? now.substr(11, 8) : std::string();
}

std::string local_hms_ms() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return local_hms() + "." + std::to_string(tv.tv_usec / 1000);
}

std::string local_ymd() { return local_now().substr(0, 10); }

}  // namespace account
