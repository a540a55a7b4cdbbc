/*
 * Builds the state the reply-view tests share and reads their grids back. SetUp fixes the clock
 * and trading date, blanks the settings and adds a stock with its own lot size; book_order and
 * book_fill then feed rows into the shared order book, and column and row_of turn grid cells into
 * values to compare. The book, the settings and the clock are process-wide instances, so TearDown
 * empties the book and removes the clock functions.
 */
#include "replies_fixture.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "forms/BGrid.h"
#include "order/GidUtil.h"
#include "stores/StockBase.h"
#include "stores/T32.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace replytest {

void ReplyTest::SetUp() {
    DialogTest::SetUp();
    trade::install_reply_hooks();
    // Also stamped on booked orders as place_date, so they always match the faked trading date.
    today = MyDiffDT::instance()->format_time(1);
    GidUtil* util = MyGidUtil::instance();
    const std::string day = today;
    // The date is captured by copy, so the function does not depend on the fixture object.
    util->now_text = [day] { return day + " 10:00:00"; };
    util->trading_date = [day] { return day; };
    GVar* g = MyGVar::instance();
    // Tests switch these on one by one; blanking them stops a value leaking into the next test.
    for (const char* k : {"EMG_ORDER", "TEST_EV", "OK_CODE", "CAN_CANCEL_CODE", "TSE_ERR_CODE", "ENC", "B_ST"})
        g->set(k, "");
    // A stock traded in lots of 500.
    auto* half = new NameValue;
    half->set("stock_id", "2888");
    half->set("stock_name", "新光金");
    half->set("MT", "1");
    MyStockBase::instance()->insert_data(half, 0);
    auto* unit = new NameValue;
    unit->set("stock_id", "2888");
    unit->set("trade_unit", "500");
    MyT32::instance()->set(unit);
}

void ReplyTest::TearDown() {
    MyRtReply::instance()->clear_data("ALL");
    MyGidUtil::instance()->now_text = nullptr;
    MyGidUtil::instance()->trading_date = nullptr;
    DialogTest::TearDown();
}

// Calling again with the same number files the same unique_no, which is how tests send an update.
NameValue* ReplyTest::book_order(const std::string& number, const Pairs& pairs) {
    auto row = std::make_unique<NameValue>();
    // The minute is the last digit of number, which must not be empty: "0012" and "0002" both give
    // 09:02:00.
    const Pairs defaults = {{"bracc", "9A951234567"},
                            {"acc_mix", dialogtest::kMix},
                            {"order_number", number},
                            {"unique_no", "9A951234567" + number},
                            {"stock_id", "2330"},
                            {"item_type", "整股"},
                            {"trade_type", "現"},
                            {"buy_sell", "B"},
                            {"quoted_price", "20.00"},
                            {"quantity", "3000"},
                            {"deal_quantity", "0"},
                            {"delete_quantity", "0"},
                            {"trade_price", "0"},
                            {"response_code", "00"},
                            {"response_msg", "委託成功"},
                            {"trade_tid_no", "X" + number},
                            {"tid_no", "T" + number},
                            {"source", "3"},
                            {"MT", "1"},
                            {"place_date", today},
                            {"place_time", "09:0" + number.substr(number.size() - 1) + ":00"},
                            {"price_strategy", "限價"},
                            {"odr_cond", "ROD"},
                            {"from", "Test"}};
    for (const auto& [k, v] : defaults) row->set(k, v);
    // Applied last so the caller wins. Replacing bracc alone leaves unique_no built from the
    // default account.
    for (const auto& [k, v] : pairs) row->set(k, v);
    // Read before the row is handed over, as add_order receives the pointer itself.
    const std::string uno = row->get("unique_no");
    MyRtReply::instance()->add_order(row);
    return MyRtReply::instance()->get_record("ORDER", uno);
}

void ReplyTest::book_fill(const std::string& uno, const Pairs& pairs) {
    auto row = std::make_unique<NameValue>();
    row->set("uno", uno);
    for (const auto& [k, v] : pairs) row->set(k, v);
    MyRtReply::instance()->add_trade(row);
}

std::vector<std::string> ReplyTest::column(TfrmBGrid* form, const std::string& key) {
    std::vector<std::string> out;
    const int c = form->grid_col->get_col_idx(key);
    // Row 0 is the header. An unknown key yields one empty text per data row.
    for (int r = 1; r < form->gidData->RowCount(); ++r) out.push_back(c < 0 ? "" : form->gidData->Cells(c, r));
    return out;
}

int ReplyTest::row_of(TfrmBGrid* form, const std::string& unique_no) {
    const std::vector<std::string> keys = column(form, "unique_no");
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == unique_no) return static_cast<int>(i) + 1;
    return -1;
}

}  // namespace replytest
