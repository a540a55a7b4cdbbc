// The holdings tables: the inventory per account and stock, the open margin
// holdings, the margin finance rates and the unrealised profit and loss
// detail. Rows go to DepInfo, RemainInfo with DepInfoS, and RateInfo.
#include <cmath>

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "account/DepInfoS.h"
#include "account/RateInfo.h"
#include "account/RemainInfo.h"
#include "core/Helpers.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "trade/QueryInfo.h"
#include "trade/QueryText.h"

using namespace trade::qtext;

namespace {

std::string whole15(double value) { return fixed(value, 0, 15); }

// The service counts inventory in whole units of 1000 plus odd shares; the
// store counts shares of the stock's own trading unit.
int64_t unit_converted(int64_t q, int unit) {
    const int64_t odd = q % 1000;
    return odd + (q - odd) / 1000 * unit;
}

std::string average_text(int64_t cost, int64_t quantity) {
    const float average = static_cast<float>(static_cast<double>(cost) / static_cast<double>(quantity));
    return fixed(average, 2);
}

std::string acc_mix_of(const std::string& bracc) { return MyAccInfo::instance()->get_value(bracc, "acc_mix"); }

// Files a holding in RemainInfo; the stored holding (the row itself or the
// one it merged into), or null when the store refused it (then freed here).
NameValue* file_holding(std::unique_ptr<NameValue> row) { return MyRemainInfo::instance()->set_NV(row); }

}  // namespace

bool QueryInfo::depository_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 21);
    if (!f) return false;
    auto row = std::make_unique<NameValue>();
    const std::string bracc = account_key(field(*f, 0));
    row->set("bracc", bracc);
    row->set("acc_mix", acc_mix_of(bracc));
    const std::string& stock_id = field(*f, 1);
    row->set("stock_id", stock_id);
    const bool known = MyStockBase::instance()->get(stock_id, false, 0) != nullptr;
    const int unit = MyT32::instance()->get_trade_unit(stock_id);

    struct Kind {
        const char* prefix;  // "cd_B_", "mb_", "ms_"
        const char* base;    // "cd", "mb", "ms"
        std::size_t quantity_column, cost_column;
        bool cash;
    };
    for (const Kind& k :
         {Kind{"cd_B_", "cd", 9, 18, true}, Kind{"mb_", "mb", 10, 19, false}, Kind{"ms_", "ms", 11, 20, false}}) {
        const std::string p = k.prefix;
        const std::string b = k.base;
        const int64_t q = unit_converted(to_int_trim(field(*f, k.quantity_column)), unit);
        const std::string qt = std::to_string(q);
        row->set(p + "yQ", qt);
        row->set(p + "tQ", known ? qt : "0");
        row->set(p + "tQ_1", known ? qt : "0");
        row->set(b + "_cost", field(*f, k.cost_column));
        const int64_t cost = to_int_trim(field(*f, k.cost_column));
        if (k.cash) {
            if (q >= 1) {
                std::string avg = average_text(cost, q);
                if (to_float_trim(avg) > 0) {
                    row->set("cd_B_yAP", avg);
                    row->set("cd_aP", avg);
                }
            }
        } else if (q > 0) {
            std::string avg = average_text(cost, q);
            row->set(p + "yAP", avg);
            row->set(p + "aP", avg);
        }
    }
    row->set("un_id", bracc + stock_id);
    row->set("trans_date", field(*f, 13));
    row->set("trans_time", field(*f, 14));
    row->set("update_id", field(*f, 15));
    for (const char* counter : {"cd_B_o", "cd_S_o", "mb_B_o", "mb_S_o", "ms_B_o", "ms_S_o", "cd_B_t", "cd_S_t",
                                "mb_B_t", "mb_S_t", "ms_B_t", "ms_S_t"})
        row->set(counter, "0");
    MyDepInfo::instance()->set_NV(row);  // a refused row stays here and is freed

    std::string date = field(*f, 13);
    const std::string& time = field(*f, 14);
    if (date.size() == 10 && date[4] == '/' && date[7] == '/' && date[0] == '0') {
        const int year = to_int_trim(date.substr(0, 4));
        if (year < 1000) date = std::to_string(year + 1911) + date.substr(4);
    }
    if (date > last_dep_date) {
        last_dep_date = date;
        last_dep_time = time;
    } else if (date == last_dep_date && time > last_dep_time) {
        last_dep_time = time;
    }
    return true;
}

bool QueryInfo::margin_remain_record(const std::string& line, bool sell) {
    SplitListPtr f = split_fields(line, sell ? 23 : 16);
    if (!f) return false;
    const std::string trade_date = trim_blanks(field(*f, 2));
    if (trade_date > last_dep_date) return true;  // after the inventory data: not yet in it

    auto row = std::make_unique<NameValue>();
    const std::string bracc = account_key(field(*f, 0));
    row->set("bracc", bracc);
    row->set("acc_mix", acc_mix_of(bracc));
    const std::string& stock_id = field(*f, 1);
    row->set("stock_id", stock_id);
    row->set("trade_date", trade_date);
    const std::string order_number = trim_blanks(field(*f, 3));
    row->set("order_number", order_number);
    const std::string tid = normalise_tid(order_number);
    row->set("trade_tid_no", tid);
    const std::string price = price_text(field(*f, 4));
    row->set("trade_price", price);
    row->set("r_key", part(bracc, 0, 4) + trade_date + stock_id + tid + price);
    const int unit = MyT32::instance()->get_trade_unit(stock_id);
    auto scaled = [&](std::size_t column, int precision) {
        return fixed(to_int_trim(field(*f, column)) * 0.001 * unit, 0, precision);
    };
    const std::size_t remain_column = sell ? 9 : 8;
    const double amount = to_float_trim(price) * to_int_trim(field(*f, remain_column)) * 0.001 * unit;

    if (!sell) {
        row->set("quantity", scaled(5, 10));
        row->set("mb_price", field(*f, 6));
        row->set("mb_item", field(*f, 7));
        row->set("quantity_remain", scaled(8, 15));
        row->set("tQr", scaled(8, 15));
        row->set("trade_amt", whole15(amount));
        row->set("mb_price_remain", field(*f, 9));
        row->set("tPr", field(*f, 9));
        const std::string own = whole15(amount - to_int_trim(field(*f, 9)));
        row->set("pro_self", own);
        row->set("tPs", own);
        const char* rest[] = {"maintain", "interest", "finance_no", "disciplinary_date", "tran_date", "value_date"};
        for (std::size_t i = 0; i < 6; ++i) row->set(rest[i], field(*f, 10 + i));
        row->set("trade_type", "資");
        row->set("buy_sell", "買");
    } else {
        row->set("quantity", scaled(5, 15));
        row->set("ms_price", field(*f, 6));
        row->set("dep_price", field(*f, 7));
        row->set("ass_price", field(*f, 8));
        row->set("quantity_remain", scaled(9, 15));
        row->set("tQr", scaled(9, 15));
        row->set("trade_amt", whole15(amount));
        row->set("ms_price_remain", field(*f, 10));
        for (const char* k : {"dep_price_remain", "tDep", "cost"}) row->set(k, field(*f, 11));
        row->set("ass_price_remain", field(*f, 12));
        row->set("tAss", field(*f, 12));
        const char* rest[] = {"dep_int",   "ass_int",   "ib_price",   "invite_borrow_interest",
                              "maintain",  "interest",  "finance_no", "disciplinary_date",
                              "tran_date", "value_date"};
        for (std::size_t i = 0; i < 10; ++i) row->set(rest[i], field(*f, 13 + i));
        row->set("trade_type", "券");
        row->set("buy_sell", "賣");
    }
    row->set("item_type", "整股");
    if (NameValue* held = file_holding(std::move(row))) MyDepInfoS::instance()->set_NV_from_detail(held, 0);
    return true;
}

bool QueryInfo::margin_rate_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 16);
    if (!f) return false;
    RateInfo* rates = MyRateInfo::instance();
    auto first = std::make_unique<NameValue>();
    const char* first_fields[] = {"f_no", "rate_date", "rate", "ratio_date", "tse_ratio", "otc_ratio"};
    for (std::size_t i = 0; i < 6; ++i) first->set(first_fields[i], field(*f, i));
    rates->set_rate(1, first);

    auto second = std::make_unique<NameValue>();
    second->set("f_no", field(*f, 0));
    const char* second_fields[] = {"rate_date",   "rate",          "ratio_date", "tse_ratio", "otc_ratio",
                                   "borrow_rate", "discount_rate", "mb_limit",   "ms_limit"};
    for (std::size_t i = 0; i < 9; ++i) second->set(second_fields[i], field(*f, 6 + i));
    second->set("bracc", account_key(field(*f, 15)));
    if (f->size() >= 17) second->set("agent_name", field(*f, 16));
    rates->set_rate(2, second);
    return true;
}

bool QueryInfo::unreal_record(const std::string& line) {
    SplitListPtr f = split_fields(line, 14);
    if (!f) return false;
    const std::string trade_date = trim_blanks(field(*f, 3));
    if (trade_date > last_dep_date) return true;  // traded after the inventory data

    auto row = std::make_unique<NameValue>();
    const std::string bracc = account_key(trim_blanks(field(*f, 0)));
    row->set("bracc", bracc);
    row->set("acc_mix", acc_mix_of(bracc));
    const std::string stock_id = trim_blanks(field(*f, 1));
    row->set("stock_id", stock_id);
    row->set("trade_date", trade_date);
    const std::string number = trim_blanks(field(*f, 4));
    row->set("trade_tid_no", number);
    row->set("order_number", number);
    row->set("water_no", trim_blanks(field(*f, 5)));
    const std::string price = fixed(to_float(field(*f, 8)), 2);
    row->set("r_key", part(bracc, 0, 4) + trade_date + stock_id + number + price);

    const std::string kind = trim_blanks(field(*f, 6));
    std::string trade_type, side;
    if (contains(kind, "現")) {
        trade_type = "現";
        side = "買";
    } else if (contains(kind, "資")) {
        trade_type = "資";
        side = "買";
    } else if (contains(kind, "券")) {
        trade_type = "券";
        side = "賣";
    }
    row->set("trade_type", trade_type);
    row->set("buy_sell", side);
    const std::string qty = whole15(to_float(field(*f, 7)));
    row->set("qty", qty);
    row->set("tQr", qty);
    row->set("trade_price", price);
    const char* amounts[] = {"trade_amt", "deal_fee", "deal_tax", "interest", "ms_fee"};
    for (std::size_t i = 0; i < 5; ++i) row->set(amounts[i], whole15(to_float(field(*f, 9 + i))));
    if (f->size() >= 15) {
        const std::string net = whole15(to_float(field(*f, 14)));
        row->set("net_amt", net);
        row->set("cost", whole15(std::fabs(to_float_trim(net))));
    }
    if (trade_type.empty()) return true;  // no kind of holding we keep

    row->set("item_type", "整股");
    if (trade_type == "現") {
        row->set("ori_deal_fee", row->get("deal_fee"));
        row->set("ori_cost", row->get("cost"));
        row->set("ori_trade_price", price);
        row->set("ori_trade_amt", row->get("trade_amt"));
        if (NameValue* held = file_holding(std::move(row))) MyDepInfoS::instance()->set_NV_from_detail(held, 0);
    } else {
        file_holding(std::move(row));
    }
    return true;
}
