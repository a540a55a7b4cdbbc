#include "quote_fixture.h"

#include "account/AccountHooks.h"
#include "core/GVar.h"
#include "platform/Threads.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include <thread>

namespace qtest {

std::set<IFormBase*> off_top;
std::string server_now = "2026/12/28 10:00:00";
std::string trading_date = "2026/12/28";

void TestForm::Update_Form(NameValue* msg) {
    Seen s;
    s.data_type = msg->get("data_type");
    s.id = msg->id;
    if (auto* d = static_cast<Dealed_Tick*>(msg->get_data()); d && s.data_type == "RtTick") {
        s.seq = d->seq;
        s.tP = d->tP;
        s.former = d->formerMark != 0;
    }
    s.has_bf = msg->get_data2() != nullptr;
    s.text = msg->to_text();
    seen.push_back(s);
    if (on_message) on_message(msg);
}

std::vector<Seen> TestForm::of(const std::string& data_type) const {
    std::vector<Seen> out;
    for (const auto& s : seen)
        if (s.data_type == data_type) out.push_back(s);
    return out;
}

void install_form_access() {
    quote::form_access().on_top = [](IFormBase* f) { return off_top.count(f) == 0; };
}

void install_clock() {
    account::hooks().server_now = [] { return server_now; };
    account::hooks().trading_day = [](const std::string& key) { return key == "t_date" ? trading_date : ""; };
}

void clean_stores() {
    MyStockBase::instance()->clear_data(0);
    MyStockQP::instance()->clear_data("");
    MyStockOther::instance()->clear_data("");
    MyMinTick::instance()->clear_data();
    off_top.clear();
    install_form_access();
    install_clock();
    server_now = "2026/12/28 10:00:00";
}

std::shared_ptr<TSE_Realtick> tse_tick(const std::string& id, int serial, float price, int vol,
                                       const std::string& time) {
    auto t = std::make_shared<TSE_Realtick>();
    t->STOCK_ID = id;
    t->SERIAL = serial;
    t->DEALED_PRICE = price;
    t->DEALED_VOL = vol;
    t->TOTAL_VOLUME = vol;
    t->TIME_STAMP = time;
    t->BUY_PRICE = price - 0.5f;
    t->SELL_PRICE = price;
    t->OPEN_PRICE = price;
    t->HIGHEST_PRICE = price;
    t->LOWEST_PRICE = price;
    return t;
}

std::shared_ptr<TFE_Realtick> tfe_tick(const std::string& id, int serial, float price, int vol,
                                       const std::string& time) {
    auto t = std::make_shared<TFE_Realtick>();
    t->COMMODITY_ID = id;
    t->SERIAL = t->FEED_SERIAL = serial;
    t->DEALED_PRICE = price;
    t->DEALED_VOL = vol;
    t->COL_8 = vol;
    t->TIME_STAMP = time;
    t->COL_10 = t->COL_11 = t->COL_12 = price;
    return t;
}

namespace {
template <class Info>
std::unique_ptr<Info> stock_info(std::shared_ptr<TSE_Realtick> tick, float bid1) {
    auto info = std::make_unique<Info>();
    auto item = std::make_shared<typename Info::item_type>();
    static_cast<StockRealtick&>(*item) = *tick;
    info->append(item);
    if (bid1 > 0) {
        for (int n = 1; n <= 5; ++n) {
            info->best_five.buy_price(n) = bid1 - 0.5f * (n - 1);
            info->best_five.buy_volume(n) = n;
            info->best_five.sell_price(n) = bid1 + 0.5f * n;
            info->best_five.sell_volume(n) = 10 + n;
        }
    }
    return info;
}
}  // namespace

std::unique_ptr<InfoTSE> tse_info(std::shared_ptr<TSE_Realtick> tick, float bid1) {
    return stock_info<InfoTSE>(std::move(tick), bid1);
}
std::unique_ptr<InfoOTC> otc_info(std::shared_ptr<TSE_Realtick> tick, float bid1) {
    return stock_info<InfoOTC>(std::move(tick), bid1);
}

std::unique_ptr<InfoTFE_Tick> tfe_info(std::shared_ptr<TFE_Realtick> tick) {
    auto info = std::make_unique<InfoTFE_Tick>();
    info->append(std::move(tick));
    return info;
}

void put_stock(const std::string& id, const std::string& mt, const std::string& yclose) {
    auto* rec = new NameValue();
    rec->set("stock_id", id);
    rec->set("MT", mt);
    rec->set("yClose", yclose);
    rec->set("Up", "110.00");
    rec->set("Dn", "90.00");
    MyStockBase::instance()->insert_data(rec, 0);
}

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void pump_for(std::chrono::milliseconds t) {
    auto end = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < end) {
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace qtest
