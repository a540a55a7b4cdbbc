// An order from the inventory as a user places it: on a page holding the
// account's inventory above a quick order box, a double-click on the price
// of 2330's row hands the stock and its price to the box, the user types
// one lot, presses 賣 and 送出 in the confirmation; the order page takes the
// order, the reply server answers it and the order-reply view shows the
// order with the broker's answer. On the demo layout's 庫存 page, the
// board's own account keeps its holdings while an order for the customer's
// other account goes from the quick box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "order/TSFastOdr.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "views/TSDepBoard.h"

using namespace std::chrono_literals;

namespace {

// The order-reply view's response message for the order ("" when the view
// shows no such order).
std::string view_message(const std::string& number) {
    TCustomForm* view = e2e::any_form("TfrmTSReplyOT");
    const std::vector<std::string> numbers = e2e::grid_column(view, "order_number");
    const std::vector<std::string> messages = e2e::grid_column(view, "response_msg");
    for (std::size_t i = 0; i < numbers.size() && i < messages.size(); ++i)
        if (numbers[i] == number) return messages[i].empty() ? "(row)" : messages[i];
    return {};
}

// The item of the combo whose text begins with the account ("" when none).
std::string item_of(TComboBox* combo, const std::string& account) {
    for (int i = 0; i < combo->Items()->Count(); ++i)
        if (combo->Items()->Strings(i).rfind(account, 0) == 0) return combo->Items()->Strings(i);
    return {};
}

class InventoryOrder : public e2e::SessionTest {
protected:
    // The broker's order page, which writes each order it accepts to
    // `accepted`.
    void serve_orders() {
        accepted = testsupport::test_home() + "/accepted.jsonl";
        testsupport::PageSpec order_page;
        order_page.handler = "order_multi";
        order_page.args_json = R"({"ticket": "TICKET-1", "accepted": ")" + accepted + "\"}";
        broker.web.set_page("POST", "/VozOzar/TSEOrder/MultiPlaceOrder.aspx", order_page);
    }
    // Presses the box's button (買 or 賣) and 送出 in the confirmation, which
    // `on_dialog` sees first; the number the broker accepted the order under
    // ("" when none).
    std::string send(TfrmTSFastOdr* box, const char* button,
                     const std::function<void(TCustomForm*)>& on_dialog = nullptr) {
        bool confirmed = false;
        boxes.on_form("委託確認畫面", [&](TCustomForm* dialog) {
            if (on_dialog) on_dialog(dialog);
            confirmed = e2e::click_on(dialog, "btnOK");
            return 0;
        });
        EXPECT_TRUE(e2e::click_on(box, button));
        EXPECT_TRUE(confirmed) << e2e::joined(boxes.texts());
        std::string number;
        EXPECT_TRUE(e2e::wait_for([&] {
            number = e2e::accepted_order_number(accepted);
            return !number.empty();
        })) << e2e::joined(boxes.texts());
        return number;
    }
    // The reply server's answer to an order of one lot of 2330 at 503 for
    // 9A01-123456-7 of that kind (現買, 現賣).
    bool answer(const std::string& number, const std::string& kind) {
        return broker.reply.reply("order",
                                  R"({"branch":"9A01","order_number":")" + number +
                                          R"(","account_no":"123456","check":"7","source":"1","market":"0",)"
                                          R"("stock_id":"2330","price":"503","quantity":"1","kind":")" +
                                          kind +
                                          R"(","can_cancel":"Y","response_code":"00","response_msg":"委託成功",)"
                                          R"("ttid1":")" +
                                          number + R"(","deal_quantity":"0"})");
    }
    std::string accepted;
};

TEST_F(InventoryOrder, ADoubleClickOnAHoldingsPriceLeadsToTheOrdersReplyInTheView) {
    serve_orders();
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    ASSERT_NE(e2e::any_form("TfrmTSReplyOT"), nullptr) << "the demo layout's order-reply view";

    // The inventory above, the quick box below.
    TfrmPanel* page =
            MyPanelManager::instance()->add_Panel("3#,,,,#0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1105:3003:1:::/#庫存下單#");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->create_panels_from_xPanel(), 1);
    TfrmTSDepBoard* inventory = nullptr;
    TfrmTSFastOdr* box = nullptr;
    for (TCustomForm* f : platform::all_forms()) {
        if (forms::find_page_of(f) != static_cast<TWinControl*>(page)) continue;
        if (!inventory) inventory = dynamic_cast<TfrmTSDepBoard*>(f);
        if (!box) box = dynamic_cast<TfrmTSFastOdr*>(f);
    }
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::board_cell(inventory, "2330", "tP") == "503.00"; }))
            << "rows: " << inventory->gidData->RowCount() - 1;

    // The double-click on the row's price.
    const int row = inventory->get_row("2330");
    const int col = inventory->grid_cols->get_col_idx("tP");
    ASSERT_GT(row, 0);
    ASSERT_GE(col, 0);
    const TRect cell = inventory->gidData->CellRect(col, row);
    testsupport::double_click(inventory->gidData, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    ASSERT_TRUE(e2e::wait_for([&] {
        return box->edtstock_id->Text() == "2330" && box->edtquoted_price->Text().find("503") != std::string::npos;
    })) << box->edtstock_id->Text()
        << " " << box->edtquoted_price->Text();
    e2e::shot(page, 1, "inventory-order-box");

    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
    const std::string number =
            send(box, "btnSell", [](TCustomForm* dialog) { e2e::shot(dialog, 2, "inventory-order-confirm"); });
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(e2e::order_posts(broker.web), 1);
    const std::string posted = e2e::file_text(accepted);
    EXPECT_NE(posted.find("2330"), std::string::npos) << posted;

    // The reply server answers the order; the view shows it.
    ASSERT_TRUE(answer(number, "現賣"));
    EXPECT_TRUE(e2e::wait_for([&] { return view_message(number) == "委託成功"; })) << view_message(number);
    e2e::shot(main(), 3, "inventory-order-reply");
}

TEST_F(InventoryOrder, TheBoardsOwnAccountKeepsItsHoldingsAfterAnOrderForAnotherAccount) {
    serve_orders();
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());

    // The demo layout's 庫存 page, which shows the 現, 資 and 券 columns.
    ASSERT_TRUE(e2e::click_tab(main()->PageControl1, "庫存"));
    TfrmTSDepBoard* inventory = nullptr;
    ASSERT_TRUE(e2e::wait_for([&] {
        inventory = e2e::form_of<TfrmTSDepBoard>("TfrmTSDepBoard");
        return inventory && inventory->gidData->RowCount() > 1;
    }));
    for (const char* key : {"cdYQ", "mbYQ", "msYQ"}) {
        const int col = inventory->grid_cols->get_col_idx(key);
        ASSERT_GE(col, 0) << key;
        EXPECT_GT(inventory->gidData->ColWidths(col), 0) << key << " is shown";
    }
    const std::string wang = item_of(inventory->cbxacc_mix, "9A01-123456-7");
    const std::string lee = item_of(inventory->cbxacc_mix, "9A01-654321-3");
    ASSERT_FALSE(wang.empty());
    ASSERT_FALSE(lee.empty()) << "the demo customer's second account";

    // The page's box on 李大華: his holdings, as the demo's service gives
    // them.
    ASSERT_TRUE(testsupport::pick_combo_item(inventory->cbxacc_mix, lee));
    struct Held {
        const char *id, *cash, *margin, *shorted;
    };
    const Held held[] = {{"2330", "5", "2", "0"}, {"6488", "0", "0", "1"}, {"2317", "3", "0", "0"}};
    auto shows_lee = [&] {
        if (inventory->cbxacc_mix->Text() != lee) return false;
        for (const Held& h : held)
            if (e2e::board_cell(inventory, h.id, "cdYQ") != h.cash ||
                e2e::board_cell(inventory, h.id, "mbYQ") != h.margin ||
                e2e::board_cell(inventory, h.id, "msYQ") != h.shorted)
                return false;
        return true;
    };
    auto shown = [&] {
        std::string out = inventory->cbxacc_mix->Text() + ":";
        for (const Held& h : held)
            out += std::string(" ") + h.id + " " + e2e::board_cell(inventory, h.id, "cdYQ") + "/" +
                   e2e::board_cell(inventory, h.id, "mbYQ") + "/" + e2e::board_cell(inventory, h.id, "msYQ");
        return out;
    };
    ASSERT_TRUE(e2e::wait_for(shows_lee)) << shown();

    // On the first page, a buy of one lot of 2330 for 王小明 from the quick
    // box.
    ASSERT_TRUE(e2e::click_tab(main()->PageControl1, main()->PageControl1->AdvPages(0)->Caption()));
    auto* box = e2e::form_of<TfrmTSFastOdr>("TfrmTSFastOdrRec");
    ASSERT_NE(box, nullptr) << "the demo layout's quick box";
    ASSERT_TRUE(testsupport::pick_combo_item(box->cboAccMix, wang));
    ASSERT_EQ(MyAccInfo::instance()->get_cur_acc(), wang);
    auto ordered_for_wang = [] {
        return std::stoll("0" + MyDepInfo::instance()->get("9A011234567", "2330", "cd_B_o"));
    };
    const long long ordered_before = ordered_for_wang();
    boxes.answer("處置股票", IDOK);  // the peer marks 2330 as under disposition
    ASSERT_TRUE(e2e::type_into(box, "edtstock_id", "2330"));
    ASSERT_TRUE(e2e::wait_for([&] { return box->labstock_name->Caption().find("台積電") != std::string::npos; }));
    ASSERT_TRUE(e2e::type_into(box, "edtquoted_price", "503"));
    ASSERT_TRUE(e2e::type_into(box, "edtquantity", "1"));
    const std::string number = send(box, "btnBuy");
    ASSERT_FALSE(number.empty());

    // The reply for 王小明 reloads the inventory; back on the 庫存 page the
    // rows and their holdings are still 李大華's.
    ASSERT_TRUE(answer(number, "現買"));
    // The reply is in once the inventory store counts the lot ordered for
    // him (the store tells the board to reload as it counts it).
    ASSERT_TRUE(e2e::wait_for([&] { return ordered_for_wang() > ordered_before; })) << ordered_for_wang();
    ASSERT_TRUE(e2e::click_tab(main()->PageControl1, "庫存"));
    testsupport::process_until_idle();
    EXPECT_EQ(MyAccInfo::instance()->get_cur_acc(), wang);
    EXPECT_TRUE(shows_lee()) << shown();
    e2e::shot(main(), 1, "inventory-own-account-after-order");

    // 重新查詢 asks for 李大華 again and shows his holdings.
    ASSERT_TRUE(e2e::click_on(inventory, "btnReQry"));
    testsupport::process_until_idle();
    EXPECT_TRUE(shows_lee()) << shown();
}

}  // namespace
