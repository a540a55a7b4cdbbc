/*
 * Points the account code's trading_day hook at the shared TDay record, read afresh on each call.
 */
#include "trade/TDay.h"

#include "account/AccountHooks.h"

namespace trade {

void install_tday_hook() {
    account::hooks().trading_day = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
}

}  // namespace trade
