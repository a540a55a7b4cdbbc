/*
 * Builds the world in which one staging box is tested and gives the tests short ways to stage
 * orders, open the box and read back the outcome. Orders go from stage into the RevInfo singleton,
 * open_box shows them in a grid, and cell and file_lines read the two ends, the grid and the
 * staging file. Store and settings are reached through singletons, so SetUp empties the one and
 * sets the others before a case begins.
 */
#include "stores/StockBase.h"

#include "staging_fixture.h"

#include "account/RevInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "support/gui_driver.h"

namespace stagingtest {

void StagingTest::SetUp() {
    DialogTest::SetUp();
    // The margin quota query is the account service's, not this box's.
    MyGVar::instance()->set("TEST_EV", "Y");
    MyGVar::instance()->set("C_ST", "00:00:00");
    // An odd-lot line of 1101 for the intraday odd-lot cases.
    auto bt = dialogtest::record({{"stock_id", "1101.BT"},
                                  {"stock_name", "台泥"},
                                  {"MT", "1"},
                                  {"UD", "1"},
                                  {"Up", "55.00"},
                                  {"Dn", "45.00"},
                                  {"yClose", "50.00"}});
    MyStockBase::instance()->insert_data(bt.release(), 3);

    // An empty store numbered from 1: deleting the last order restarts the
    // numbering, and an import replaces everything.
    RevInfo* rev = MyRevInfo::instance();
    const std::string seed = platform::path_under_base("seed.ini");
    platform::atomic_write(seed, "seq_r=1, \r\n");
    rev->load_ini(seed);
    rev->del_order("1");
    rev->set_grp_list("");
    rev->set_sel_grp("");
    // The export test counts on finding no staging file until an order is staged.
    DeleteFile(RevInfo::file_path());
}

void StagingTest::TearDown() {
    delete box;
    // restart tears down in the middle of a test and open_box deletes whatever this points to, so
    // a stale pointer would be freed twice.
    box = nullptr;
    DialogTest::TearDown();
}

TfrmTSRevOdrH* StagingTest::open_box(const std::string& setting) {
    delete box;
    box = new TfrmTSRevOdrH(nullptr, nullptr, 0);
    box->set_Data(setting);
    box->show_Data();
    return box;
}

void StagingTest::open_agent_box_over_two_orders() {
    restart();
    MyGVar::instance()->set("APP_STYLE", "agent");
    stage({{"acc_mix", dialogtest::kMix}, {"stock_id", "2317"}});
    stage({{"acc_mix", dialogtest::kMixOther}, {"stock_id", "1101"}});
    MyRevInfo::instance()->set_sel_grp("A");
    open_box();
    testsupport::show_and_activate(box);
}

void StagingTest::stage(const Pairs& pairs) {
    auto o = dialogtest::record({{"grp", "A"},
                                 {"acc_mix", dialogtest::kMix},
                                 {"item_type", "整股"},
                                 {"buy_sell", "買"},
                                 {"trade_type", "現"},
                                 {"stock_id", "2330"},
                                 {"quantity", "1"},
                                 {"quoted_price", "20.00"},
                                 {"price_strategy", "限價"},
                                 {"odr_cond", "ROD"},
                                 {"unit", "張"}});
    // The pairs come after the defaults, so a repeated key replaces one: {"quantity", "600"} turns
    // the 1 into 600. No seq_r is given here; the store numbers the order.
    for (const auto& [k, v] : pairs) o->set(k, v);
    MyRevInfo::instance()->add_order(std::move(o));
}

std::string StagingTest::cell(const std::string& key, int row) const {
    return box->gidData->Cells(box->gcol->get_col_idx(key), row);
}

std::vector<std::string> StagingTest::file_lines() const {
    std::vector<std::string> lines;
    // A null list gives an empty result, and the empty piece after a closing line break is not
    // counted as a line.
    if (auto list = split_to_list(read_file_text(RevInfo::file_path()), "\r\n"))
        for (auto& l : *list)
            if (!l.empty()) lines.push_back(l);
    return lines;
}

std::string StagingTest::last_box(const std::string& caption) const {
    std::string text;
    // There is no early exit, so a later box with the same caption overwrites an earlier one.
    for (const auto& r : boxes->asked())
        if (r.kind == platform::ModalRequest::MessageBox && r.caption == caption) text = r.text;
    return text;
}

void StagingTest::enter(const std::string& stock, const std::string& qty, const std::string& price) {
    box->btnBuyClick(box->btnBuy);
    box->edtstk_id->setText(stock);
    box->edtquantity->setText(qty);
    box->edtquoted_price->setText(price);
}

}  // namespace stagingtest
