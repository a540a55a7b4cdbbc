// The watch-list editor over the finder market and the web peer's
// watch-list page: the group-name rules, the limits, the group and stock
// operations, the commit, a failed save and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "finder_fixture.h"

#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/SelfStock.h"
#include "misc/TfrmMainTain.h"
#include "platform/Big5.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"
#include "support/web_peer_suite.h"

using testsupport::PageSpec;

namespace {

// The editor's commit posts here. saves_ok() and the failed-save test each set what this path
// answers, and that alone decides how a press of OK ends.
const char* kSavePath = "/VozOzar/Agent/setUserProperty.aspx";

// Reads one column from row 0 down and puts a comma after every cell, the last one too, so two
// rows read "2330,2317," and a grid without rows reads "".
std::string rows_of(TAdvStringGrid* grid, int col = 0) {
    std::string out;
    for (int r = 0; r < grid->RowCount(); ++r) out += grid->Cells(col, r) + ",";
    return out;
}

// "prefix" followed by n ids from first, comma-separated.
std::string ids(int first, int n) {
    // The separator goes before each id but the first, so nothing trails: ids(1100, 3) gives
    // "1100,1101,1102", ready to stand between the semicolons of a group text.
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(first + i);
    return out;
}

// Each row pairs a name with the exact text expected for it, and an empty text means the name is
// accepted. The wording is compared in full, down to the rows that end without an exclamation
// mark.
TEST(MainTainNames, TheGroupNameRules) {
    const std::string only = "自選股群組名稱只能輸入中文、英文、數字";
    struct Case {
        const char* name;
        std::string problem;
    } cases[] = {
            {"", "請輸入自選股群組 !"},
            {"a\tb", "自選股群組名稱不可含有 tab !"},
            {"a#b", "自選股群組名稱不可含有 '#' !"},
            {"a;b", "自選股群組名稱不可含有 ';' !"},
            {"a,b", "自選股群組名稱不可含有 ',' !"},
            {"a:b", "自選股群組名稱不可含有 ':' !"},
            {"a/b", "自選股群組名稱不可含有 '/' !"},
            {"a[b", "自選股群組名稱不可含有 '[' !"},
            {"a]b", "自選股群組名稱不可含有 ']' "},
            {"a&b", "自選股群組名稱不可含有 '&' "},
            {"a\\b", "自選股群組名稱不可含有 '\\' "},
            {"a b", only},
            {"a-b", only},
            {"許功", ""},  // Big5 second byte 0x5C, the code of the backslash
            {"功能股2", ""},
            {"Tech88", ""},
            {"長期持有", ""},
            {"笑\xF0\x9F\x98\x80", only},  // a character without a Big5 form
            {"é", only},
    };
    for (const Case& c : cases) EXPECT_EQ(misc::self_group_name_problem(c.name, false), c.problem) << c.name;
    // With the second argument true, the empty name gets the rename wording instead of the one for
    // a new group.
    EXPECT_EQ(misc::self_group_name_problem("", true), "自選股群組, 不得更名為空白 !");
}

// Each test starts from the same three groups in the store and a web page that accepts the save.
// Edits made through the editor show up in its working copy, which list_of() reads, while names()
// reads the store, so a test can tell an edit from a committed one.
class MainTain : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        peer->clear_requests();
        saves_ok();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("WEB_ROOT", "");
        g->set("ACC", "A123456789");
        g->set("Ticket", "TICKET1");
        // Cleared because a commit sets it to "1": the tests read it afterwards to tell whether a
        // save went through.
        g->set("do_self", "");
        g->set("cur_self_name", "");
        // The hook table is global, so TearDown empties this entry again.
        core::hooks().get_uuid = [] { return std::string("uuid-1"); };
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // market that did not open.
        ASSERT_TRUE(market.open(pickertest::GroupFile::none));
        // Each group is its name, its comma-separated list and a '#'. These hold 2, 1 and 1
        // stocks, which is where the "/ 4" in the counters comes from.
        groups("甲;2330,2317;#乙;1101;#丙;2603;#");
    }
    void TearDown() override {
        core::hooks().get_uuid = nullptr;
        // A test whose form is already gone must set editor to nullptr first, or the form would be
        // freed a second time here.
        if (editor) editor->Free();
        testsupport::process_events();
    }
    void saves_ok() {
        PageSpec ok;
        ok.body = platform::utf8_to_big5("<l>儲存成功</l>");
        peer->set_page("POST", kSavePath, ok);
    }
    void groups(const std::string& text) { MySelfStock::instance()->set_self_from_str(text, "reCreate"); }
    // Only the latest form is remembered, so a test that opens several frees each one and clears
    // the pointer before the next call.
    TfrmMainTain* open() {
        editor = new TfrmMainTain(Application);
        editor->show_Data();
        editor->Show();
        return editor;
    }
    // Setting the text is enough to run the search; the tests read the candidate grid and the
    // label right after it.
    void search(const std::string& text) { editor->editFind->setText(text); }
    std::vector<std::string> names() { return MySelfStock::instance()->group_names(); }
    // "(none)" tells a missing group from one with an empty list. If two groups had the same name,
    // the first would answer.
    std::string list_of(const std::string& name) {
        for (const auto& g : editor->working_copy())
            if (g->get("name") == name) return g->get("list");
        return "(none)";
    }

    pickertest::Market market;
    TfrmMainTain* editor = nullptr;
    testsupport::BoxAnswers boxes;
};

// A blank current name and one that no group has both fall back to the first group. The counter is
// the shown group's stocks over all stocks, so 乙 with its single stock reads " 1 / 4".
TEST_F(MainTain, OpensOnTheCurrentGroupWithItsCaptionAndCounter) {
    struct Case {
        const char* current;
        const char* shown;
        const char* rows;
        const char* counter;
    } cases[] = {{"乙", "乙", "1101,", " 1 / 4"},
                 {"", "甲", "2330,2317,", " 2 / 4"},
                 {"不存在", "甲", "2330,2317,", " 2 / 4"}};
    for (const auto& c : cases) {
        MyGVar::instance()->set("cur_self_name", c.current);
        open();
        EXPECT_EQ(editor->selected_name(), c.shown) << c.current;
        EXPECT_EQ(rows_of(editor->gidSelect), c.rows) << c.current;
        EXPECT_EQ(editor->ledCnt->Text(), c.counter) << c.current;
        EXPECT_EQ(editor->Caption(), "自選股設定 -- [最多6組, 每組最多60檔股票, 總數最多300檔股票]");
        EXPECT_EQ(editor->Position(), poMainFormCenter) << "never at the screen's corner";
        editor->Free();
        editor = nullptr;
    }
}

TEST_F(MainTain, GroupsAreAddedRenamedDeletedAndMoved) {
    open();
    // Add: asked first; an existing name is then refused and shown.
    editor->edSelfStock->setText("丁");
    editor->btn0InsertGroup->Click();
    EXPECT_EQ(boxes.texts().back(), "是否新增自選股群組 : 丁 ?");
    EXPECT_EQ(editor->selected_name(), "丁");
    // The new group is empty, and the total stays at 4.
    EXPECT_EQ(editor->ledCnt->Text(), " 0 / 4");
    editor->edSelfStock->setText("乙");
    editor->btn0InsertGroup->Click();
    EXPECT_EQ(boxes.texts().back(), "乙 自選股群組已存在");
    EXPECT_EQ(editor->selected_name(), "乙");

    // Rename to another group's name is refused: lookups take the first.
    editor->edSelfStock->setText("甲");
    editor->btn0ModifyGroup->Click();
    EXPECT_EQ(boxes.texts().back(), "甲 自選股群組已存在");
    EXPECT_EQ(list_of("乙"), "1101");
    editor->edSelfStock->setText("乙二");
    editor->btn0ModifyGroup->Click();
    EXPECT_EQ(editor->selected_name(), "乙二");
    EXPECT_EQ(list_of("乙二"), "1101");

    // Move: the first and last refuse after the question.
    editor->cbxSelf->setItemIndex(0);
    // The change handler is called by hand after the index is set, so the editor follows the new
    // choice.
    editor->cbxSelfChange(editor->cbxSelf);
    editor->btnGrpMvUp->Click();
    EXPECT_EQ(boxes.texts().back(), "自選股群組 : 甲已經移到最前 !");
    // 甲 changes places with 乙二, and the selection follows the group to index 1 instead of staying
    // at index 0.
    editor->btnGrpMvDn->Click();
    EXPECT_EQ(editor->selected_name(), "甲");
    EXPECT_EQ(editor->cbxSelf->ItemIndex(), 1);
    EXPECT_EQ(editor->working_copy()[1]->get("name"), "甲");
    EXPECT_EQ(editor->working_copy()[0]->get("name"), "乙二");

    // Delete: the counter and the total follow.
    editor->btn0DeleteGroup->Click();
    EXPECT_EQ(editor->total_count(), 2);
    EXPECT_EQ(editor->working_copy().size(), 3u);
    while (!editor->working_copy().empty()) editor->btn0DeleteGroup->Click();
    EXPECT_EQ(editor->ledCnt->Text(), " 0 / 0");
    EXPECT_EQ(editor->cbxSelf->Items()->Count(), 0);
    // With no group left there is nowhere to add a stock, so the button asks for a group first.
    editor->btn0Select->Click();
    EXPECT_EQ(boxes.texts().back(), "請先 [選擇] 或 [新增] 自選股群組 !");
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"})) << "nothing reaches the store before OK";
}

TEST_F(MainTain, StocksAreAddedRemovedMovedAndSortedInTurn) {
    open();
    search("1102");
    EXPECT_EQ(editor->labID->Caption(), "1102  股1102");
    editor->btn0Select->Click();
    // A new stock goes to the end of the list. The group now has 3, and the total rises from 4 to
    // 5.
    EXPECT_EQ(list_of("甲"), "2330,2317,1102");
    EXPECT_EQ(editor->ledCnt->Text(), " 3 / 5");
    editor->btn0Select->Click();  // listed already: only selected
    EXPECT_EQ(list_of("甲"), "2330,2317,1102");

    // A name search makes its first row current, as "加入" needs.
    search("台積");
    EXPECT_EQ(editor->labID->Caption(), "2330  台積電");
    EXPECT_EQ(rows_of(editor->gidStock), "2330,2331,");
    // The arrow key, pressed in the search box, moves the current row of the candidates, and the
    // label follows to the second hit.
    testsupport::press_key(editor->editFind, VK_DOWN);
    EXPECT_EQ(editor->labID->Caption(), "2331  台積電-KY");
    editor->btn0Select->Click();
    EXPECT_EQ(list_of("甲"), "2330,2317,1102,2331");

    search("zz");
    // The search text is turned to upper case in the box itself, and the message below quotes that
    // form.
    EXPECT_EQ(editor->editFind->Text(), "ZZ");
    editor->btn0Select->Click();
    EXPECT_EQ(boxes.texts().back(), "ZZ 此股票不存在!");

    // The button alternates: the first press sorts upwards, the second downwards.
    editor->btn0Sort->Click();
    EXPECT_EQ(list_of("甲"), "1102,2317,2330,2331");
    editor->btn0Sort->Click();
    EXPECT_EQ(list_of("甲"), "2331,2330,2317,1102");
    // Row 3 holds 1102. Moving it up swaps it with 2317, and the selected row goes along to 2, so
    // a further press acts on the same stock.
    editor->gidSelect->setRow(3);
    editor->btn0MoveUp->Click();
    EXPECT_EQ(list_of("甲"), "2331,2330,1102,2317");
    EXPECT_EQ(editor->gidSelect->Row(), 2);
    editor->btn0MoveDown->Click();
    editor->btn0MoveDown->Click();  // the last row stays
    EXPECT_EQ(list_of("甲"), "2331,2330,2317,1102");
    // Row 0 is 2331. Without it the group holds 3, and with one stock each in the other two groups
    // the total is 5.
    editor->gidSelect->setRow(0);
    editor->btn0Delete->Click();
    EXPECT_EQ(list_of("甲"), "2330,2317,1102");
    EXPECT_EQ(editor->ledCnt->Text(), " 3 / 5");

    // "全選" adds every candidate as listed, an odd-lot line with its ".BT"
    // (only "加入" drops it), and an id listed twice once.
    editor->cbxSelf->setItemIndex(2);
    editor->cbxSelfChange(editor->cbxSelf);
    // The candidates are written straight into the grid, because the rows need a repeated id and
    // odd-lot lines side by side. 2330.BT and 2330 count as two different stocks; only the second
    // plain 2330 is dropped.
    editor->gidStock->setRowCount(4);
    const char* cands[][2] = {{"2330.BT", "台積電"}, {"2330", "台積電"}, {"6488.BT", "無名"}, {"2330", "台積電"}};
    for (int r = 0; r < 4; ++r) {
        editor->gidStock->setCells(0, r, cands[r][0]);
        editor->gidStock->setCells(1, r, cands[r][1]);
    }
    editor->btn0SelectAll->Click();
    EXPECT_EQ(list_of("丙"), "2603,2330.BT,2330,6488.BT");
    pickertest::shot(editor, "main_tain");
}

TEST_F(MainTain, TheLimitsOfGroupsStocksAndAll) {
    // A group of 59: one more fits, the next is refused.
    groups("甲;" + ids(1100, 59) + ";#");
    open();
    search("2330");
    editor->btn0Select->Click();
    EXPECT_EQ(editor->gidSelect->RowCount(), 60);
    search("2331");
    editor->btn0Select->Click();
    EXPECT_EQ(boxes.texts().back(), "自選股: 單一群組股票數已經超過 60 檔 !");
    EXPECT_EQ(editor->gidSelect->RowCount(), 60);
    editor->Free();
    editor = nullptr;

    // "全選" all or nothing: 10 candidates into 51 exceed by one, into 50 fit.
    for (int held : {51, 50}) {
        // The held ids start at 1200 and none contains 112, so all 10 candidates are new: 51 + 10
        // = 61 is refused as a whole, 50 + 10 = 60 is taken.
        groups("甲;" + ids(1200, held) + ";#");
        open();
        search("112");
        ASSERT_EQ(editor->gidStock->RowCount(), 10);
        editor->btn0SelectAll->Click();
        EXPECT_EQ(editor->gidSelect->RowCount(), held == 51 ? 51 : 60) << held;
        if (held == 51) {
            EXPECT_EQ(boxes.texts().back(), "自選股: 單一群組股票數(原有: 51, 新增: 10), 已經超過 60 檔 !");
        }
        editor->Free();
        editor = nullptr;
    }

    // 300 in all: nothing more anywhere; six groups: no seventh.
    std::string five;
    // The ranges follow each other without overlap, G0 from 1100 to 1159 up to G4 from 1340 to
    // 1399, which makes 300 different stocks.
    for (int g = 0; g < 5; ++g) five += "G" + std::to_string(g) + ";" + ids(1100 + 60 * g, 60) + ";#";
    // The sixth group is empty, so the refusal below can only come from the total and not from the
    // limit on one group.
    groups(five + "G5;;#");
    open();
    EXPECT_EQ(editor->total_count(), 300);
    editor->cbxSelf->setItemIndex(5);
    editor->cbxSelfChange(editor->cbxSelf);
    search("2330");
    editor->btn0Select->Click();
    EXPECT_EQ(boxes.texts().back(), "自選股: 股票總數已經超過 300 檔 !");
    // Emptied so that the count below covers only the boxes of the insert.
    boxes.clear();
    editor->edSelfStock->setText("G6");
    editor->btn0InsertGroup->Click();
    ASSERT_EQ(boxes.texts().size(), 1u) << "refused before the question";
    EXPECT_EQ(boxes.texts()[0], "自選股: 群組數已經超過 6 組 !");

    // The full set saves: 6 groups, 60 in one, 300 in all.
    editor->btnOK->Click();
    testsupport::process_events();
    EXPECT_EQ(peer->requests().size(), 1u);
    EXPECT_EQ(MySelfStock::instance()->get_total_count(), 300);
    editor = nullptr;
}

TEST_F(MainTain, OkSavesBig5NamesAndRecordsTheChosenGroup) {
    open();
    editor->edSelfStock->setText("許功");
    editor->btn0InsertGroup->Click();
    search("2330");
    editor->btn0Select->Click();
    editor->btnOK->Click();
    testsupport::process_events();
    // After an accepted save the tests drop the pointer without freeing the form, and TearDown
    // then leaves it alone.
    editor = nullptr;
    ASSERT_EQ(peer->requests().size(), 1u);
    std::string body = peer->requests()[0].body;
    // Percent escapes may be written with small or capital hex digits, so the body is raised to
    // capitals before the search. The unsigned char parameter keeps bytes above 0x7F out of
    // toupper as negative values, which would be undefined.
    std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return std::toupper(c); });
    // 許 is B3 5C and 功 A5 5C in Big5.
    EXPECT_NE(body.find("%B3%5C%A5%5C"), std::string::npos) << body;
    EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙", "許功"}));
    EXPECT_EQ(MySelfStock::instance()->get_list("許功"), "2330");
    EXPECT_EQ(MyGVar::instance()->get("cur_self_name"), "許功");
    EXPECT_EQ(MyGVar::instance()->get("do_self"), "1");
}

TEST_F(MainTain, AFailedSaveKeepsTheEditorOpenWithItsEdits) {
    PageSpec fail;
    fail.body = platform::utf8_to_big5("<l>失敗</l>");
    peer->set_page("POST", kSavePath, fail);
    open();
    testsupport::show_and_activate(editor);
    search("1101");
    editor->btn0Select->Click();
    editor->btnOK->Click();
    testsupport::process_events();
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_NE(boxes.texts().back().find("自選股儲存 : 失敗"), std::string::npos) << boxes.texts().back();
    EXPECT_TRUE(editor->Visible()) << "the edits are still there to retry";
    EXPECT_EQ(list_of("甲"), "2330,2317,1101");
    EXPECT_EQ(MySelfStock::instance()->get_list("甲"), "2330,2317") << "the store kept its groups";
    EXPECT_EQ(MyGVar::instance()->get("do_self"), "");

    // The same form is used again with its edit still in place; only the page's answer changes.
    saves_ok();
    editor->btnOK->Click();
    testsupport::process_events();
    editor = nullptr;
    EXPECT_EQ(MySelfStock::instance()->get_list("甲"), "2330,2317,1101");
    EXPECT_EQ(MyGVar::instance()->get("cur_self_name"), "甲");
}

// run_main_tain() makes its own form, so the test reaches it through the box helper by its
// caption, and the fixture's editor stays null. Both ways out, the button and the escape key, must
// throw away a deletion and a new group.
TEST_F(MainTain, CancelAndEscapeLeaveTheStoreAsItWas) {
    for (bool escape : {false, true}) {
        MyGVar::instance()->set("cur_self_name", "乙");
        // Shows that the callback really met the form; without it the checks on an unchanged store
        // would pass even if nothing had opened.
        bool up = false;
        boxes.on_form("自選股設定", [&](TCustomForm* form) {
            auto* e = dynamic_cast<TfrmMainTain*>(form);
            if (!e) return 0;
            up = true;
            e->btn0DeleteGroup->Click();
            e->edSelfStock->setText("新");
            e->btn0InsertGroup->Click();
            if (escape)
                testsupport::press_key(e->gidSelect, VK_ESCAPE);
            else
                e->btnCancel->Click();
            return 0;
        });
        misc::run_main_tain();
        testsupport::process_events();
        EXPECT_TRUE(up);
        EXPECT_TRUE(peer->requests().empty()) << escape;
        EXPECT_EQ(names(), (std::vector<std::string>{"甲", "乙", "丙"})) << escape;
        EXPECT_EQ(MyGVar::instance()->get("cur_self_name"), "乙") << escape;
    }
}

}  // namespace
