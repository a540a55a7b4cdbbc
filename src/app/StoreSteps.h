#pragma once
// The account and market store steps of the shell's daily events, kept in a
// file of their own.
#include <string>

namespace app {

// The staged orders of the order box (RevInfo::load_ini under home_dir).
void load_staged_orders();
bool dep_done_flag(const std::string& kind);
void set_dep_done_flag(const std::string& kind, int value);
void close_dep();
void reserve_dep(const std::string& kind);
// The order book (all accounts) and the account stores, in the switch's order.
void clear_account_stores();
// The market stores of the full switch, each under its own guard; the label
// of the first clear that threw is logged through log_line. False when one threw.
bool clear_market_stores(void (*log_line)(void* ctx, const std::string& line), void* ctx);

}  // namespace app
