#include "query_fixture.h"

#include <fstream>
#include <sstream>

#include "account/AccountHooks.h"
#include "account/account_fixture.h"
#include "core/GVar.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace tradetest {

const char* const kAccount1 = "000000000079A01123456";
const char* const kAccount2 = "000000000039A01654321";

void set_setting(const std::string& key, const std::string& value) { MyGVar::instance()->set(key, value); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

std::string& test_now() { return acctest::test_clock().now; }

void reset_world() {
    acctest::reset_account_world();
    account::hooks().trading_day = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
    const char* days[][2] = {{"t-3_date", "2024/04/30"}, {"t-2_date", "2024/05/02"}, {"t-1_date", "2024/05/03"},
                             {"t_date", "2024/05/06"},   {"t+1_date", "2024/05/07"}, {"t+2_date", "2024/05/08"},
                             {"t+3_date", "2024/05/09"}};
    for (auto& d : days) MyTDay::instance()->set_value(d[0], d[1]);
    for (const char* k : {"REPLY_TEST", "ALLOW_TEST_FILES", "BASIC_GET", "BASIC_FILE", "CHK_T30_DATE", "INFO_BASIC",
                          "DEP_TRANS_TIME", "BRANCHID", "WEB_ROOT", "DEBUG_QRY", "DEBUG_URL", "REQUEST_IP"})
        set_setting(k, "");
    set_setting("Ticket", "TICKET-1");
    MyRtReply::instance()->clear_data("ALL");
    MyStockBase::instance()->clear_data(0);
    MyT32::instance()->clear_data();
    MyStockMargin::instance()->clear_data();
    for (const char* g : {"ETF", "TW50", "TW51", "TW52", "MSCI"}) MyStockGroup::instance()->set_stock(g, "", "");
}

std::string home_file(const std::string& relative) {
    std::ifstream in(platform::base_folder() + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tradetest
