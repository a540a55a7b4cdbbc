#pragma once
// Services of higher folders that the account stores call, and the clock
// and settings they read. Each hook is installed once at start-up by the
// folder that offers the service; while a hook is unset the store goes on
// without it (empty texts, no orders, nobody told).
#include <functional>
#include <string>
#include <vector>

class IFormBase;
class NameValue;

namespace account {

struct Hooks {
    // TDay::get_value of the table query service ("t_date", "t-1_date",
    // "t+2_date"); empty text when unset.
    std::function<std::string(const std::string& key)> trading_day;
    // PanelManager::chk_depbill_onTop(tag, sender) of the pages.
    std::function<void(const std::string& tag, IFormBase* sender)> chk_depbill_onTop;
    // RtReply::get_list("ORDER", "ALL", ""): every order record of the
    // day's book, still owned by the book.
    std::function<std::vector<NameValue*>()> all_orders;
    // Server clock as "yyyy/mm/dd hh:mm:ss"; unset: DiffDT's format_time(0).
    std::function<std::string()> server_now;
    // Local clock as "yyyy/mm/dd hh:mm:ss"; unset: the system clock.
    std::function<std::string()> local_now;
};

// The one set of hooks of the process.
Hooks& hooks();

// GVar::get of a setting.
std::string setting(const std::string& key);
// The setting upper-cased equals "Y".
bool setting_on(const std::string& key);
// TDay value through the hook.
std::string trading_day(const std::string& key);
// Server date-time "yyyy/mm/dd hh:mm:ss", and its parts.
std::string server_now();
std::string server_ymd();  // "yyyymmdd", for day log names
std::string local_hms();   // "hh:mm:ss"
// "hh:mm:ss" + "." + the milliseconds of the current time, no leading zeros.
std::string local_hms_ms();
std::string local_ymd();  // "yyyy/mm/dd"

}  // namespace account
