// Staged orders: numbering, groups, and the store file across restarts.
#include "account_fixture.h"

#include "account/RevInfo.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "support/source_dir.h"

using namespace acctest;

namespace {

class RevInfoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Start every test from an empty store numbered from 1: an import
        // keeps the counter, so import one order and delete it (deleting
        // the last order restarts the numbering).
        ASSERT_EQ(rev()->load_ini(import_file("seq_r=1, \r\n")), 1);
        rev()->del_order("1");
        ASSERT_TRUE(rev()->get_list().empty());
        rev()->set_grp_list("");
    }
    RevInfo* rev() { return MyRevInfo::instance(); }
    std::string import_file(const std::string& text) {
        std::string path = platform::path_under_base("import.ini");
        platform::atomic_write(path, text);
        return path;
    }
    void stage(const char* grp, const char* stock = "2330") {
        auto o = record({{"acc_mix", kAccMix}, {"stock_id", stock}});
        if (grp[0]) o->set("grp", grp);
        rev()->add_order(std::move(o));
    }
    std::string seqs() {
        std::string s;
        for (auto& o : rev()->get_list()) s += o->get("seq_r") + " ";
        return s;
    }
    // What the next start of the program finds: the file read again.
    void restart() {
        std::string copy = platform::path_under_base("restart.ini");
        std::string data;
        ASSERT_TRUE(platform::read_file(RevInfo::file_path(), data));
        platform::atomic_write(copy, data);
        ASSERT_EQ(rev()->load_ini(copy), 1);
    }
};

}  // namespace

TEST_F(RevInfoTest, NumbersOrdersAndRestartsNumberingWhenEmpty) {
    stage("");
    stage("");
    stage("");
    EXPECT_EQ(seqs(), "1 2 3 ");
    rev()->del_order("2");
    stage("");
    EXPECT_EQ(seqs(), "1 3 4 ");
    for (const char* s : {"1", "3", "4"}) rev()->del_order(s);
    stage("");
    EXPECT_EQ(seqs(), "1 ");
}

TEST_F(RevInfoTest, OldFileLoadsWithItsNumbersAndMergesRepeatedLines) {
    ASSERT_EQ(rev()->load_ini(testsupport::test_data_dir() + "/rev_order_old.ini"), 1);
    // seq_r 5 twice: one order with the later line's fields.
    EXPECT_EQ(seqs(), "5 9 10 ");
    const auto& list = rev()->get_list();
    auto it = list.begin();
    EXPECT_EQ((*it)->get("quantity"), "3");
    EXPECT_EQ((*it)->get("stock_id"), "2330");
    EXPECT_EQ((*it)->get("act"), "upd");
    ++it;
    ++it;
    // "x=1", " y = 2 " trimmed, "z" without "=" ignored.
    EXPECT_EQ((*it)->get("x"), "1");
    EXPECT_EQ((*it)->get("y"), "2");
    EXPECT_EQ((*it)->get("z"), "");
    EXPECT_EQ(rev()->get_grp_list(), "暫存,A,");
    stage("");
    EXPECT_EQ(rev()->get_list().back()->get("seq_r"), "11");
    EXPECT_EQ(rev()->load_ini("/nonexistent/import.ini"), 0);
    EXPECT_EQ(rev()->get_list().size(), 4u);
}

TEST_F(RevInfoTest, AwkwardValuesSurviveARestart) {
    auto o = record({{"acc_mix", kAccMix},
                     {"memo", "a,b, c"},
                     {"note", "  padded  "},
                     {"pct", "50%2C off 100%"},
                     {"lines", "one\r\ntwo"}});
    rev()->add_order(std::move(o));
    restart();
    ASSERT_EQ(rev()->get_list().size(), 1u);
    NameValue* back = rev()->get_list().front().get();
    EXPECT_EQ(back->get("memo"), "a,b, c");
    EXPECT_EQ(back->get("note"), "  padded  ");
    EXPECT_EQ(back->get("pct"), "50%2C off 100%");
    EXPECT_EQ(back->get("lines"), "one\r\ntwo");
    EXPECT_EQ(back->get("acc_mix"), kAccMix);
    // One line per order in the file, readable as before.
    std::string text = read_file_text(RevInfo::file_path());
    EXPECT_EQ(text.find("memo=a%2Cb%2C c, "), text.find("memo="));
    EXPECT_EQ(split_to_list(text, "\r\n")->size(), 1u);
}

TEST_F(RevInfoTest, GroupListHoldsWholeNames) {
    stage("AB");
    stage("B");
    stage("B");
    EXPECT_EQ(rev()->get_grp_list(), "AB,B,");
    stage("");
    EXPECT_EQ(rev()->get_grp_list(), "AB,B,暫存,");
    rev()->del_grp("暫存");  // the order without grp stays
    EXPECT_EQ(rev()->get_list().size(), 4u);
    rev()->ren_grp("B", "C");
    int c = 0;
    for (auto& o : rev()->get_list()) c += o->get("grp") == "C";
    EXPECT_EQ(c, 2);
    rev()->del_grp("C");
    EXPECT_EQ(rev()->get_list().size(), 2u);
}

TEST_F(RevInfoTest, FormsHearOfChangesAndGroupReloads) {
    RecordingForm all, other;
    rev()->reg(&all, "ALL");
    rev()->reg(&other, "9B029999999");
    stage("");
    rev()->upd_order("1", "quantity", "5");
    rev()->upd_order("1", "quantity", "");  // nothing for an empty value
    rev()->del_order("1");
    rev()->set_grp_list("暫存,");
    ASSERT_EQ(all.got.size(), 4u);
    EXPECT_EQ(all.got[0].get("act"), "add");
    EXPECT_EQ(all.got[1].get("act"), "upd");
    EXPECT_EQ(all.got[1].get("quantity"), "5");
    EXPECT_EQ(all.got[2].get("act"), "remove");
    EXPECT_EQ(all.got[3].get("act"), "grp_reload");
    EXPECT_EQ(all.got[0].get("data_type"), "RevInfo");
    ASSERT_EQ(other.got.size(), 1u);
    EXPECT_EQ(other.got[0].get("act"), "grp_reload");
    rev()->un_reg(&all);
    rev()->un_reg(&other);
}

// Numbers once handed out are not handed out again by an import: the
// counter becomes the higher of its own value and the imported numbers.
TEST_F(RevInfoTest, ImportKeepsTheHigherOfCounterAndLoadedNumbers) {
    struct {
        int staged_before;
        const char* file;
        const char* next;
    } cases[] = {
            {3, "seq_r=7, stock_id=2330, \r\n", "8"},
            {9, "seq_r=2, stock_id=2330, \r\n", "10"},
            {4, "", "5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        for (int i = 0; i < c.staged_before; ++i) stage("");
        ASSERT_EQ(rev()->load_ini(import_file(c.file)), 1);
        stage("");
        EXPECT_EQ(rev()->get_list().back()->get("seq_r"), c.next);
    }
}

// An import writes the staging file once, whatever the number of lines, and
// tells the forms by group reloads only (the emptied store, then the new one).
TEST_F(RevInfoTest, ImportWritesTheStagingFileOnceAndTellsTheFormsOnce) {
    stage("A");
    RecordingForm form;
    rev()->reg(&form, "ALL");
    std::string lines;
    for (int i = 1; i <= 50; ++i) lines += "seq_r=" + std::to_string(i) + ", grp=B, stock_id=2330, \r\n";
    const std::string path = import_file(lines);
    const int before = rev()->saves();
    ASSERT_EQ(rev()->load_ini(path), 1);
    EXPECT_EQ(rev()->saves() - before, 1);
    EXPECT_EQ(rev()->get_list().size(), 50u);
    std::string data;
    ASSERT_TRUE(platform::read_file(RevInfo::file_path(), data));
    EXPECT_EQ(split_to_list(data, "\r\n")->size(), 50u);
}
