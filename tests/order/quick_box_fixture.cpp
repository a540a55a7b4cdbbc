// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockMargin.h"
#include "stores/StockOther.h"
#include "stores/T32.h"

#include "quick_box_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "platform/StdCtrls.h"
#include "trade/TDay.h"

namespace boxtest {

// Fills the process-wide stores, settings and server clock that a quick order box reads, and gives
// the tests short ways to drive a box. Those singletons outlive a test, so SetUp overwrites what
// an earlier one may have left, after the base fixture has done its part. TearDown goes the other
// way: boxes first, then the link and the clock, the base fixture last.
void add_stock(const Pairs& pairs, const char* ud) {
    MyStockBase::instance()->insert_data(dialogtest::record(pairs).release(), 0);
    // Looks the record up by the value of the first pair, so callers must list stock_id first.
    MyStockBase::instance()->get(pairs.front().second)->set("UD", ud);
}

void trade_at(const std::string& id, float price, const std::string& time) {
    Dealed_Tick t;
    t.tP = price;
    t.time = time;
    MyStockOther::instance()->set(id, &t);
}

void server_at(const std::string& hhmmss, const std::string& date) {
    // The fields are cut by position: "2000/01/03" gives 2000, 1 and 3, and a string too short for
    // its offsets throws. Without a date, t_date must already be set.
    const std::string d = date.empty() ? MyTDay::instance()->get_value("t_date") : date;
    const TDateTime day = EncodeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)), std::stoi(d.substr(8, 2)));
    const TDateTime at = EncodeTime(std::stoi(hhmmss.substr(0, 2)), std::stoi(hhmmss.substr(3, 2)),
                                    std::stoi(hhmmss.substr(6, 2)), 0);
    // A TDateTime counts days, with the time as the fraction: 10:00:00 adds about 0.4167 to the
    // day.
    MyDiffDT::instance()->set_server_time(day + at);
}

void QuickBoxTest::SetUp() {
    DialogTest::SetUp();
    add_stock({{"stock_id", "2330.BT"}, {"stock_name", "台積電"}, {"MT", "1"}, {"Up", "22.00"}, {"Dn", "18.00"}}, "1");
    add_stock({{"stock_id", "2317"},
               {"stock_name", "鴻海"},
               {"MT", "1"},
               {"Up", "110.00"},
               {"Dn", "90.00"},
               {"yClose", "100.00"},
               {"mark_w", "2"},
               {"mark_u", "1"}});
    // These limits mark a stock without limits: the send test has 9995 under 漲 refused as such.
    add_stock({{"stock_id", "9999"}, {"stock_name", "無限"}, {"MT", "1"}, {"Up", "9995.00"}, {"Dn", "0.01"}});
    add_stock({{"stock_id", "5555"}, {"stock_name", "五百股"}, {"MT", "2"}, {"Up", "55.00"}, {"Dn", "45.00"}});
    add_stock({{"stock_id", "AU9999"}, {"stock_name", "黃金"}, {"MT", "1"}, {"Up", "2200.00"}, {"Dn", "1800.00"}});
    add_stock({{"stock_id", "6488"},
               {"stock_name", "創新板"},
               {"MT", "1"},
               {"Up", "55.00"},
               {"Dn", "45.00"},
               {"mark_CN", "Y"}});
    auto unit = std::make_unique<NameValue>();
    unit->set("stock_id", "5555");
    unit->set("trade_unit", "500");
    // Emptied before the set, so that 5555 is the one stock given a unit here.
    MyT32::instance()->clear_data();
    MyT32::instance()->set(unit.release());
    MyStockOther::instance()->clear_data("");
    MyStockMargin::instance()->clear_data();

    testsupport::PageSpec bc;
    bc.handler = "account_bc";
    peer->set_page("POST", "/PBMService/svcPortal.aspx", bc);
    // margin_requests counts from this point.
    peer->clear_requests();
    GVar* g = MyGVar::instance();
    for (const char* k : {"TEST_EV", "MAX_UPDN_PER", "BILL_IP", "WEB_ROOT_POST", "BC_SHARED_TEXT", "BITTY_FEE_NOTE",
                          "ASK_INNOVATION_STOCK", "BASIC_FILE", "TRADE_SOUND", "RT_MSG", "HAPPY_STOCK", "C_ST"})
        g->set(k, "");
    g->set("ROTATE_TIME", "08:20:00");
    g->set("N_ST", "09:00:00");
    g->set("N_ET", "13:30:00");
    g->set("C_ST", "14:00:00");
    g->set("C_ET", "14:30:00");
    // Past the 08:20 switch and inside the 09:00 to 13:30 session set above.
    server_at("10:00:00");
    auto& link = forms::rt_tick();
    link.reg = [this](IFormBase*, const std::string& list, const std::string&) { regs.push_back("reg " + list); };
    link.un_reg = [this](IFormBase*, int) { regs.push_back("un_reg"); };
    link.subscribe = [](int, const std::string&, const std::string&) {};
}

void QuickBoxTest::TearDown() {
    while (!opened.empty()) close(opened.back());
    // The handlers capture this fixture, so they must go before it does, but after the boxes,
    // whose closing may still call them.
    forms::rt_tick() = {};
    MyDiffDT::instance()->set_server_time(Now());
    DialogTest::TearDown();
}

void QuickBoxTest::close(TfrmTSFastOdr* box) {
    // Taken off the list before the delete, so TearDown neither meets a freed box nor loops
    // forever.
    auto it = std::find(opened.begin(), opened.end(), box);
    if (it != opened.end()) opened.erase(it);
    TCloseAction action = caHide;
    box->FormClose(box, action);
    delete box;
}

void QuickBoxTest::fill(TfrmTSFastOdr* box, const std::string& stock, const std::string& price,
                        const std::string& quantity) {
    box->edtstock_id->setText(stock);
    box->edtquoted_price->setText(price);
    box->edtquantity->setText(quantity);
}

int QuickBoxTest::margin_requests() {
    int n = 0;
    for (auto& r : peer->requests())
        if (r.body.find("pbms6001") != std::string::npos) ++n;
    return n;
}

// Calls the box directly, without the link or a subscription, so the update has been handled on
// return.
void QuickBoxTest::tick(TfrmTSFastOdr* box, const std::string& id, float price) {
    Dealed_Tick t;
    t.tP = price;
    NameValue msg;
    msg.set("data_type", "RtTick");
    msg.id = id;
    msg.set_data(&t);
    box->Update_Form(&msg);
}

}  // namespace boxtest
