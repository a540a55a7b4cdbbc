#include "query_fixture.h"

#include <fstream>
#include <sstream>

#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/DepInfo.h"
#include "account/DepInfoS.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "core/GVar.h"
#include "platform/Files.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/T32.h"
#include "trade/OrderBookLink.h"
#include "trade/TDay.h"

namespace tradetest {

const char* const kAccount1 = "000000000079A01123456";
const char* const kAccount2 = "000000000039A01654321";

FakeBook::FakeBook() {
    auto& link = trade::order_book();
    link.add_order = [this](std::unique_ptr<NameValue>& row) {
        ++orders_added;
        if (row->get("trade_type") == "改") {
            row->set("kill", "1");
            return;
        }
        const std::string key = row->get("unique_no");
        const std::string br = row->get("acc_mix").substr(0, 4);
        const std::string ttid = row->get("trade_tid_no");
        const std::string tid = row->get("tid_no");
        if (!ttid.empty()) tid_pairs[br + ttid] = br + tid;
        auto it = orders.find(key);
        if (it != orders.end()) {
            row->copy_to(it->second.get());
            row->set("kill", "1");
            return;
        }
        row->set("kill", "0");
        orders[key] = std::move(row);
    };
    link.add_trade = [this](std::unique_ptr<NameValue> row) {
        ++trades_offered;
        const std::string key = row->get("uno");
        if (!trades.count(key)) trades[key] = std::move(row);
    };
    link.get_record = [this](const std::string& book, const std::string& key) -> NameValue* {
        if (book != "ORDER") return nullptr;
        auto it = orders.find(key);
        return it == orders.end() ? nullptr : it->second.get();
    };
    link.get_tid_pair = [this](const std::string& key, int) {
        auto it = tid_pairs.find(key);
        return it == tid_pairs.end() ? std::string() : it->second;
    };
}

FakeBook::~FakeBook() { trade::order_book() = trade::OrderBookLink(); }

const NameValue* FakeBook::order(const std::string& key) const {
    auto it = orders.find(key);
    return it == orders.end() ? nullptr : it->second.get();
}

const NameValue* FakeBook::trade(const std::string& key) const {
    auto it = trades.find(key);
    return it == trades.end() ? nullptr : it->second.get();
}

void set_setting(const std::string& key, const std::string& value) { MyGVar::instance()->set(key, value); }
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

std::string& test_now() {
    static std::string now = "2024/05/06 10:00:00";
    return now;
}

void reset_world() {
    test_now() = "2024/05/06 10:00:00";
    auto& h = account::hooks();
    h.trading_day = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
    h.server_now = [] { return test_now(); };
    h.local_now = [] { return test_now(); };
    const char* days[][2] = {{"t-3_date", "2024/04/30"}, {"t-2_date", "2024/05/02"}, {"t-1_date", "2024/05/03"},
                             {"t_date", "2024/05/06"},   {"t+1_date", "2024/05/07"}, {"t+2_date", "2024/05/08"},
                             {"t+3_date", "2024/05/09"}};
    for (auto& d : days) MyTDay::instance()->set_value(d[0], d[1]);
    for (const char* k : {"REPLY_TEST", "ALLOW_TEST_FILES", "BASIC_GET", "BASIC_FILE", "CHK_T30_DATE", "ROTATE_TIME",
                          "INFO_BASIC", "DEP_TRANS_TIME", "B_ST", "B_ET", "C_ET", "T30_date", "BRANCHID", "WEB_ROOT",
                          "DEBUG_QRY", "DEBUG_URL", "REQUEST_IP"})
        set_setting(k, "");
    set_setting("Ticket", "TICKET-1");
    MyAccInfo::instance()->clear_data();
    DepInfo* dep = MyDepInfo::instance();
    dep->reset_session();
    dep->set_clear_bracc("ALL");
    dep->clear_data();
    MyDepInfoS::instance()->clear_data();
    MyRemainInfo::instance()->clear_data();
    MyRateInfo::instance()->clear_data();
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
