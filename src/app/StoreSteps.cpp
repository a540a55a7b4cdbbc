#include "app/StoreSteps.h"

#include "account/AGInfo.h"
#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "account/DepInfoS.h"
#include "account/DetailInfo.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "account/RevInfo.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "trade/RtReply.h"

#include <functional>

namespace app {

void load_staged_orders() { MyRevInfo::instance()->load_ini(""); }
bool dep_done_flag(const std::string& kind) { return MyDepInfo::instance()->get_done_flag(kind) != 0; }
void set_dep_done_flag(const std::string& kind, int value) { MyDepInfo::instance()->set_done_flag(kind, value); }
void close_dep() { MyDepInfo::instance()->do_close_dep(); }
void reserve_dep(const std::string& kind) { MyDepInfo::instance()->do_Reserve_dep(kind); }

void clear_account_stores() {
    MyRtReply::instance()->clear_data("ALL");
    MyRemainInfo::instance()->clear_data();
    MyRateInfo::instance()->clear_data();
    MyAccInfo::instance()->clear_data();
    MyAGInfo::instance()->clear_data();
    MyDepInfo::instance()->clear_data();
    MyDepInfoS::instance()->clear_data();
    MyDetailInfo::instance()->clear_data();
    MyStockMargin::instance()->clear_data();
}

bool clear_market_stores(void (*log_line)(void* ctx, const std::string& line), void* ctx) {
    bool ok = true;
    auto guarded = [&](const std::string& label, const std::function<void()>& clear) {
        log_line(ctx, label + " clear_data ...  \r\n");
        try {
            clear();
        } catch (...) {
            log_line(ctx, label + " clear_data ... try..catch  \r\n");
            ok = false;
        }
    };
    guarded("5.1 MyStockBase", [] { MyStockBase::instance()->clear_data(0); });
    MyStockGroup::instance()->clear("Group", "clear_data");
    MyStockGroup::instance()->clear("Stock", "clear_data");
    guarded("5.2 MyMinTick", [] { MyMinTick::instance()->clear_data(); });
    guarded("5.3 MyStockQP", [] { MyStockQP::instance()->clear_data(""); });
    guarded("5.4 MyStockOther", [] { MyStockOther::instance()->clear_data(""); });
    return ok;
}

}  // namespace app
