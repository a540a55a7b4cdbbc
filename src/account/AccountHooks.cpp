#include "account/AccountHooks.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "platform/SysUtils.h"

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
    return FormatDateTime("yyyy/mm/dd hh:nn:ss", Now());
}

std::string local_hms() {
    std::string now = local_now();
    return now.size() >= 19 ? now.substr(11, 8) : std::string();
}

std::string local_hms_ms() {
    Word h, m, s, ms;
    DecodeTime(Now(), h, m, s, ms);
    return local_hms() + "." + std::to_string(ms);
}

std::string local_ymd() { return local_now().substr(0, 10); }

}  // namespace account
