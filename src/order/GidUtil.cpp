/*
 * Answers by a run of early returns: the trading date is weighed against the clock's date first,
 * and only when both are the same day does the time of day count. The item type then picks its
 * rules, one refusing while the time lies inside a window, the other refusing once a session end
 * has passed.
 */
#include "order/GidUtil.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "trade/TDay.h"

namespace {

// Strictly after a and strictly before b: both ends belong to the open side.
bool inside(const std::string& now, const std::string& a, const std::string& b) { return now > a && now < b; }

}  // namespace

bool GidUtil::can_modify(const std::string& item_type, const std::string& code, const std::string& mt) const {
    const std::string t_date = trading_date ? trading_date() : MyTDay::instance()->get_value("t_date");
    const std::string stamp = now_text ? now_text() : MyDiffDT::instance()->format_time(0);
    const std::string today = stamp.substr(0, 10);
    const std::string now = stamp.size() >= 19 ? stamp.substr(11, 8) : std::string();
    GVar* vars = MyGVar::instance();
    const std::string n_st = vars->get("N_ST"), n_et = vars->get("N_ET"), c_et = vars->get("C_ET");
    const std::string b_st = vars->get("B_ST"), b_et = vars->get("B_ET");

    if (t_date != today) {
        if (t_date < today) return false;
        return code == "S1";  // a reservation for a later trading day
    }
    const bool emerging = mt == "7";
    const bool s1 = code == "S1", s0 = code == "00";
    if (item_type == "整股") {
        // On the emerging board 09:00:30 still passes, 09:00:31 is refused and 14:59:30 passes
        // again.
        if (s1) return emerging ? !inside(now, "09:00:30", "14:59:30") : !inside(now, n_st, c_et);
        if (s0) return emerging ? !(now > "15:00:30") : !(now > n_et);
    } else if (item_type == "盤中零股") {
        if (s1) return !inside(now, "09:00:30", c_et);
        if (s0) return !(now > n_et);
    } else if (item_type == "盤後零股") {
        if (s1) return !inside(now, b_st, b_et);
        if (s0) return !(now > b_et);
    } else if (item_type == "定價") {
        if (s0) return !(now > c_et);
    } else if (item_type == "零股") {
        if (s1) return !(emerging && inside(now, "09:00:30", "14:59:30"));
        if (s0) return !(emerging && now > "15:00:30");
    }
    // Reached by item types and response codes without a rule above, such as S1 on 定價: the order
    // stays changeable.
    return true;
}
