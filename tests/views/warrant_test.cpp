// The warrant board and the warrant area: the kind told by the id, the
// issuer and kind filters over an underlying's group, live quotes in the
// rows, and the area's routing of a board click, a drop and a saved layout
// to the forms it embeds (stand-ins registered under their names).
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "areas_fixture.h"
#include "boards_fixture.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "views/AreaForms.h"
#include "views/StkWarrant.h"
#include "views/WarrantBoard.h"

using namespace boardtest;
using areatest::lines_of;

namespace {

const char* const kGroup = "2330,03123P,03123C,70123Y,031234,";

void file_warrants() {
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/warrant_branch.ini", "元大\r\n凱基\r\n\r\n", 0);
    MyStockGroup::instance()->set_stock("Indyos2330", kGroup, "台積電");
}

TEST(WarrantIds, ShapeAndKind) {
    using views::WarrantKind;
    struct Case {
        const char* id;
        bool warrant;
        WarrantKind kind;
    } cases[] = {
            {"03123P", true, WarrantKind::put},    {"03123C", true, WarrantKind::bull},
            {"70123Y", true, WarrantKind::bear},   {"031234", true, WarrantKind::call},
            {"08123U", true, WarrantKind::put},    {"73123X", true, WarrantKind::bull},
            {"0312345", false, WarrantKind::call}, {"02123P", false, WarrantKind::put},
            {"09123P", false, WarrantKind::put},   {"74123B", false, WarrantKind::bear},
            {"2330", false, WarrantKind::call},    {"A3123P", false, WarrantKind::put},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(views::is_warrant_id(c.id), c.warrant) << c.id;
        if (std::string(c.id).size() >= 6) {
            EXPECT_EQ(views::warrant_kind(c.id), c.kind) << c.id;
        }
    }
}

class Warrants : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(road.open("areas.json", "03123P"));
        file_warrants();
        // The names come with the stock table at login, as the issuer test reads them.
        for (const auto& [id, name] : {std::pair<const char*, const char*>{"03123P", "台積電元大54售01"},
                                       {"03123C", "台積電凱基5A牛"},
                                       {"70123Y", "台積電元大5B熊"},
                                       {"031234", "台積電凱基54購01"}})
            MyStockBase::instance()->set_value(id, "stock_name", name);
    }
    void TearDown() override {
        if (form) form->Close();
        testsupport::process_events();
    }
    Road road;
    LumoraForm* form = nullptr;
};

TEST_F(Warrants, BoardFiltersByIssuerAndKindAndShowsLiveQuotes) {
    auto* b = open_board<TfrmWarrantBoard>();
    form = b;
    EXPECT_EQ(items(b->cbxType), (std::vector<std::string>{"全部", "元大", "凱基"}));
    b->set_Data("2330");
    b->show_Data();
    EXPECT_EQ(row_ids(b), kGroup) << "all issuers and kinds: the group as it is, the underlying too";

    TRadioButton* all = b->arbWarAll;
    struct Case {
        int issuer;
        TRadioButton* kind;
        const char* rows;
    } cases[] = {
            {0, b->arbWarB, "031234,"},    {0, b->arbWarS, "03123P,"}, {0, b->arbWarCow, "03123C,"},
            {0, b->arbWarBear, "70123Y,"}, {1, all, "03123P,70123Y,"}, {2, b->arbWarB, "031234,"},
            {1, b->arbWarCow, ""},         {2, all, "03123C,031234,"},
    };
    for (const Case& c : cases) {
        testsupport::pick_combo_item(b->cbxType, c.issuer);
        c.kind->setChecked(true);
        b->arbWarAllClick(c.kind);
        EXPECT_EQ(row_ids(b), c.rows) << b->cbxType->Text() << " / " << c.kind->Caption();
    }
    // The issuer shown chosen again reloads nothing; a kind button always does.
    const auto filtered = [] {
        const std::string log = read_file_text("log/warrant_board.log");
        int n = 0;
        for (std::size_t at = log.find("filter_data: "); at != std::string::npos;
             at = log.find("filter_data: ", at + 1))
            ++n;
        return n;
    };
    const int before = filtered();
    b->cbxTypeSelect(b->cbxType);
    EXPECT_EQ(filtered(), before);
    b->arbWarAllClick(all);
    EXPECT_EQ(filtered(), before + 1);

    testsupport::pick_combo_item(b->cbxType, 0);
    all->setChecked(true);
    b->arbWarAllClick(all);
    ASSERT_TRUE(road.subscribed("03123P"));
    road.peer.command("trade TSE 03123P 2 1.60 5");
    road.peer.command("trade TSE 70123Y 2 1.35 8");
    // Two instruments: the feed keeps each one's order, not the order
    // between them.
    ASSERT_TRUE(wait_until([&] { return cell(b, "70123Y", "tP") == "1.35" && cell(b, "03123P", "tP") == "1.60"; }));
    EXPECT_EQ(cell(b, "70123Y", "tP"), "1.35");
    EXPECT_EQ(cell(b, "03123P", "tP"), "1.60");
    shot(b, "board-WarrantBoard");
}

// A page places the board with its stock: handed the stock before its first
// show, it lists the warrants then.
TEST_F(Warrants, ABoardHandedItsStockBeforeItFirstShowsListsItsWarrants) {
    auto* b = NewForm<TfrmWarrantBoard>(Application, new_host(1100, 700));
    form = b;
    b->setAlign(alClient);
    b->isOnTop = true;
    b->Show();
    b->set_Data("2330");
    b->show_Data();
    EXPECT_EQ(row_ids(b), kGroup);
}

class Area : public ::testing::Test {
protected:
    void SetUp() override {
        MyStockBase::instance()->clear_data(0);
        for (const char* id : {"2330", "3008", "03123P", "03123C", "70123Y", "031234"}) file_stock(id, "1");
        file_stock("IX0001", "9");
        file_warrants();
        areatest::register_probes(false);
        views::register_area_forms();
        area = NewForm<TfrmStkWarrant>(Application, new_host(1069, 678));
        area->setAlign(alClient);
        area->isOnTop = true;
        area->Show();
        testsupport::process_events();
        board = dynamic_cast<TfrmWarrantBoard*>(area->frmWarrantBoard);
        ASSERT_NE(board, nullptr);
    }
    void TearDown() override {
        if (area) area->Close();
        testsupport::process_events();
    }
    TfrmStkWarrant* area = nullptr;
    TfrmWarrantBoard* board = nullptr;
};

TEST_F(Area, RoutesTheUnderlyingAClickedWarrantAndADrop) {
    area->set_Data("2330");
    area->show_Data();
    EXPECT_EQ(row_ids(board), kGroup);
    EXPECT_EQ(lines_of("StockMap@pnlTarget"), (std::vector<std::string>{"set_Data(2330)", "show_Data"}));
    EXPECT_EQ(lines_of("StockQPT@pnlTargetBF"), (std::vector<std::string>{"set_Data(2330)", "show_Data"}));
    EXPECT_EQ(lines_of("StkMap@pnlMain"), (std::vector<std::string>{"set_Data()", "show_Data"}));

    // A click on a warrant row changes the warrant panels only.
    areatest::clear_journal();
    const int row = board->get_row("70123Y");
    board->gidDataClickCell(board->gidData, row, 0);
    board->gidDataClickCell(board->gidData, row, 1);
    EXPECT_EQ(lines_of("StockMap@pnlWarrant"), (std::vector<std::string>{"set_Data(70123Y)", "show_Data"}));
    EXPECT_EQ(lines_of("StockQPT@pnlWarrantBF"), (std::vector<std::string>{"set_Data(70123Y)", "show_Data"}));
    EXPECT_TRUE(lines_of("StockMap@pnlTarget").empty());

    // A warrant dropped on the board: its underlying (the one shown, so the
    // board is not reloaded) and itself.
    misc::install();
    forms::pickers().begin_drag(board, "03123P", "03123P", "", 0, 0, 80);
    areatest::clear_journal();
    const std::string filtered = read_file_text("log/warrant_board.log");
    board->gidDataDragDrop(board->gidData, board->gidData, 10, 10);
    EXPECT_EQ(lines_of("StockMap@pnlTarget"), (std::vector<std::string>{"set_Data(2330)", "show_Data"}));
    EXPECT_EQ(lines_of("StockMap@pnlWarrant"), (std::vector<std::string>{"set_Data(03123P)", "show_Data"}));
    EXPECT_EQ(read_file_text("log/warrant_board.log"), filtered) << "the same underlying does not reload";

    // Another stock becomes the underlying; an unknown id changes nothing
    // and forgets the underlying, so the next one reloads.
    frmDrag->drag_stock = "3008";
    board->gidDataDragDrop(board->gidData, board->gidData, 10, 10);
    EXPECT_EQ(row_ids(board), "") << "3008 has no warrants";
    EXPECT_EQ(area->last_target, "3008");
    areatest::clear_journal();
    area->set_Data("9999");
    EXPECT_TRUE(areatest::journal().empty());
    EXPECT_EQ(area->last_target, "");
    area->set_Data("IX0001");
    EXPECT_TRUE(areatest::journal().empty()) << "an index is not an underlying";
    forms::pickers().end_drag();
}

// Placed in a page panel of another size than its design (1024 x 688),
// given its settings at once as a page does: the halves and quarters are
// those of the panel, so the warrant's quote page is as wide as the
// underlying's (it was squeezed to 214 pixels).
TEST_F(Area, TheFirstSizingInAPagePanelOfAnotherSize) {
    area->Close();
    testsupport::process_events();
    TPanel* page = new_host(1024, 688);
    area = NewForm<TfrmStkWarrant>(Application, page);
    area->set_Data("2330");
    area->Show();
    testsupport::process_events();
    ASSERT_LT(area->ClientWidth(), 1069);
    EXPECT_EQ(area->pnlWarrantBoard->Width(), area->ClientWidth() / 2);
    EXPECT_EQ(area->Panel1->Height(), area->ClientHeight() / 2);
    EXPECT_LE(std::abs(area->pnlWarrantBF->Width() - area->pnlTargetBF->Width()), 5);
}

TEST_F(Area, SavedUnderlyingAndWarrantAndTheFirstSizing) {
    area->set_Data("03123C");
    area->show_Data();
    EXPECT_EQ(area->pnlWarrantBoard->Width(), area->ClientWidth() / 2);
    EXPECT_EQ(area->pnlTarget->Width(), area->ClientWidth() / 4);
    EXPECT_EQ(area->Panel1->Height(), area->ClientHeight() / 2);
    area->pnlWarrantBoard->setWidth(300);
    area->set_Data("2330");
    EXPECT_EQ(area->pnlWarrantBoard->Width(), 300) << "later calls keep the user's splitters";

    area->Update_Form([] {
        static NameValue m;
        m.set("data_type", "warrant_id_click");
        m.set("stock_id", "03123C");
        return &m;
    }());
    const std::string saved = area->get_setting();
    const std::string text = WINURL::decode64(saved);
    EXPECT_NE(text.find("<tgid>2330</tgid><wrid>03123C</wrid>"), std::string::npos) << text;
    EXPECT_NE(text.find("<gcol>"), std::string::npos) << "the board's own settings lead";
    area->Close();
    testsupport::process_events();

    areatest::clear_journal();
    area = NewForm<TfrmStkWarrant>(Application, new_host(1069, 678));
    area->isOnTop = true;
    area->Show();
    board = dynamic_cast<TfrmWarrantBoard*>(area->frmWarrantBoard);
    area->set_Data(saved);
    area->show_Data();
    EXPECT_EQ(row_ids(board), kGroup) << "the board got the saved underlying, not the layout string";
    EXPECT_EQ(lines_of("StockMap@pnlTarget"), (std::vector<std::string>{"set_Data(2330)", "show_Data"}));
    EXPECT_EQ(lines_of("StockMap@pnlWarrant"), (std::vector<std::string>{"set_Data(03123C)", "show_Data"}));
    shot(area, "area-StkWarrant");

    // Any other message reaches the embedded forms in order; closing closes
    // them first.
    areatest::clear_journal();
    NameValue m;
    m.set("data_type", "font_size");
    area->Update_Form(&m);
    EXPECT_EQ(areatest::journal(),
              (std::vector<std::string>{
                      "StkMap@pnlMain.Update_Form(font_size)", "StockMap@pnlTarget.Update_Form(font_size)",
                      "StockQPT@pnlTargetBF.Update_Form(font_size)", "StockMap@pnlWarrant.Update_Form(font_size)",
                      "StockQPT@pnlWarrantBF.Update_Form(font_size)"}));
    areatest::clear_journal();
    area->Close();
    testsupport::process_events();
    area = nullptr;
    EXPECT_EQ(areatest::journal(),
              (std::vector<std::string>{"StockMap@pnlTarget.FormClose", "StockQPT@pnlTargetBF.FormClose",
                                        "StkMap@pnlMain.FormClose", "StockMap@pnlWarrant.FormClose",
                                        "StockQPT@pnlWarrantBF.FormClose"}));
}

}  // namespace
