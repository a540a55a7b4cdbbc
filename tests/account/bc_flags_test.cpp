// Re-query flags with their forced time windows on an injected server clock,
// and the result lists' clearing rules (flags, summaries, lists by tag).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "account/BCInfo.h"
#include "account_fixture.h"
#include "support/test_home.h"

using namespace acctest;

namespace {

// The names under which flags are read and set. Tags such as MTSum and Rem are absent because they
// have no flag.
const char* const kFlagTags[] = {"RstSum", "RstDet", "RemMB", "RemMS", "Dep", "MTDet", "TodayPF", "Pay"};

// The clearing tag of each flag: the settlement estimate is read and set as
// "Pay" but cleared with its list, "PayNAG".
const char* list_tag(const std::string& flag) { return flag == "Pay" ? "PayNAG" : flag.c_str(); }

}  // namespace

// Each test has its own BCInfo instead of the shared instance, so it begins with every flag stale.
// The object is constructed before SetUp runs.
class BCFlags : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The shared reset does not touch these two settings, so a window left by another test is
        // blanked here.
        set_setting("BILL_ST", "");
        set_setting("BILL_ET", "");
    }
    void all_clear() {
        // For most tags list_tag returns a pointer into a temporary string made from t. It lives
        // until the end of this statement, so the result is used in place and must not be stored.
        for (const char* t : kFlagTags) bc.clear_list(list_tag(t));
    }
    BCInfo bc;
};

TEST_F(BCFlags, EveryFlagStartsStaleAndClearsWithItsList) {
    // Ten o'clock is outside both forced windows, so the readings show the flags themselves.
    test_clock().now = "2024/05/06 10:00:00";
    for (const char* t : kFlagTags) EXPECT_TRUE(bc.getQryFlag(t)) << t;
    all_clear();
    for (const char* t : kFlagTags) EXPECT_FALSE(bc.getQryFlag(t)) << t;
    bc.setQryFlag("ALL", 0);
    for (const char* t : kFlagTags) EXPECT_TRUE(bc.getQryFlag(t)) << t;
}

TEST_F(BCFlags, SettlementFlagIsSetAsPayAndClearedAsPayNAG) {
    test_clock().now = "2024/05/06 10:00:00";
    bc.clear_list("Pay");  // names no list and no flag
    EXPECT_TRUE(bc.getQryFlag("Pay"));
    bc.clear_list("PayNAG");
    EXPECT_FALSE(bc.getQryFlag("Pay"));
    // Setting under the list's name changes nothing: the flag cleared just above still reads false
    // as "Pay".
    bc.setQryFlag("PayNAG", 0);
    EXPECT_FALSE(bc.getQryFlag("Pay"));
    bc.setQryFlag("Pay", 0);
    EXPECT_TRUE(bc.getQryFlag("Pay"));
    EXPECT_FALSE(bc.getQryFlag("PayNAG"));  // no flag of that name
}

TEST_F(BCFlags, ForcedWindowsOnTheServerClock) {
    // An empty st or et falls back to the default evening window, 17:00:00 to 17:30:00 with both
    // ends included. Times compare as text, so an end of "17:30" shuts out "17:30:00", the longer
    // string, but still admits "17:29:59". With 18:00:00 to 17:00:00 no time can satisfy both
    // bounds.
    struct Case {
        const char* time;
        const char* st;
        const char* et;
        const char* tag;
        bool stale;
    } cases[] = {
            {"16:59:59", "", "", "RstSum", false},
            {"17:00:00", "", "", "RstSum", true},
            {"17:30:00", "", "", "MTDet", true},
            {"17:30:01", "", "", "MTDet", false},
            {"17:10:00", "", "", "MTSum", true},  // in the evening even a tag without a flag
            {"10:00:00", "", "", "MTSum", false},
            {"17:29:59", "", "17:30", "Pay", true},  // "17:30:00" sorts after "17:30"
            {"17:30:00", "", "17:30", "Pay", false},
            {"17:15:00", "18:00:00", "17:00:00", "RstDet", false},  // a window that never opens
            {"16:00:00", "15:30:00", "16:30:00", "RstDet", true},
            {"13:29:59", "", "", "Dep", false},
            {"13:30:00", "", "", "Dep", true},
            {"14:44:59", "", "", "Dep", true},
            {"14:45:00", "", "", "Dep", false},
            {"13:40:00", "", "", "RemMB", false},  // the inventory window is the inventory's only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + c.time + " window " + c.st + "-" + c.et);
        // Every row starts with all flags cleared, so a true result can come only from the window.
        all_clear();
        set_setting("BILL_ST", c.st);
        set_setting("BILL_ET", c.et);
        test_clock().now = std::string("2024/05/06 ") + c.time;
        EXPECT_EQ(bc.getQryFlag(c.tag), c.stale);
    }
    // Reading inside a window leaves the flags alone.
    set_setting("BILL_ST", "");
    set_setting("BILL_ET", "");
    test_clock().now = "2024/05/06 10:00:00";
    for (const char* t : kFlagTags) EXPECT_FALSE(bc.getQryFlag(t)) << t;
}

TEST_F(BCFlags, NotifyingTellsTheTabHoldersWhateverTheTag) {
    std::vector<std::string> told;
    account::hooks().chk_depbill_onTop = [&](const std::string& tag, IFormBase* sender) {
        // A flag change has no form behind it, so the hook receives a null sender.
        EXPECT_EQ(sender, nullptr);
        told.push_back(tag);
    };
    test_clock().now = "2024/05/06 10:00:00";
    all_clear();
    // The second argument decides whether the tab holders are told: Dep and MTSum pass 0 and stay
    // silent, Rem and ALL pass 1 and appear in told, in call order. The closing ALL is what makes
    // every flag read stale.
    bc.setQryFlag("Dep", 0);
    bc.setQryFlag("Rem", 1);
    bc.setQryFlag("MTSum", 0);
    bc.setQryFlag("ALL", 1);
    EXPECT_EQ(told, (std::vector<std::string>{"Rem", "ALL"}));
    for (const char* t : kFlagTags) EXPECT_TRUE(bc.getQryFlag(t)) << t;
}

TEST_F(BCFlags, SummariesEmptyWithTheirMainListsOnly) {
    test_clock().now = "2024/05/06 10:00:00";
    set_setting("query_post_br", "9A01");
    set_setting("query_post_acc", "1234567");
    // The text holds 8 fields, and the loop from 8 to 29 pads the row to 30.
    std::string pay = "<l>X,2024/05/06,融資,B,2330,台積電,1000,50";
    for (int i = 8; i < 30; ++i) pay += ",0";
    // Here 9 fields are written out and the loop from 9 to 17 brings the row to 18.
    std::string det = "<l>X,2024/05/06,T1,2330,台積電,現股,B,1000,50";
    for (int i = 9; i < 18; ++i) det += ",1";
    ASSERT_EQ(bc.insertToList("PayNAG", pay + "</l>", 0), 1);
    ASSERT_EQ(bc.insertToList("RstDet", det + "</l>", 0), 1);
    // One detail row in PayNAG yields one row in PayNAGSum, and RstDet feeds AGPFSum in the same
    // way. These are assertions because the clearing checks below mean nothing on empty summaries.
    ASSERT_EQ(bc.get_qry_list("PayNAGSum")->size(), 1u);
    ASSERT_EQ(bc.get_qry_list("AGPFSum")->size(), 1u);

    bc.clear_list("PayNAGSum");  // a summary has no tag of its own to clear by
    bc.clear_list("AGPFSum");
    EXPECT_EQ(bc.get_qry_list("PayNAGSum")->size(), 1u);
    EXPECT_EQ(bc.get_qry_list("AGPFSum")->size(), 1u);
    bc.clear_list("PayNAG");
    bc.clear_list("RstDet");
    EXPECT_TRUE(bc.get_qry_list("PayNAGSum")->empty());
    EXPECT_TRUE(bc.get_qry_list("AGPFSum")->empty());

    // An unknown list name gives null, not an empty list. "Pay" is only the flag's name, since its
    // list is called PayNAG.
    EXPECT_EQ(bc.get_qry_list("BillDet"), nullptr);
    EXPECT_EQ(bc.get_qry_list("Pay"), nullptr);
}

TEST_F(BCFlags, ClearDataEmptiesEveryListAndMarksEverythingStale) {
    test_clock().now = "2024/05/06 10:00:00";
    set_setting("query_post_br", "9A01");
    set_setting("query_post_acc", "1234567");
    bc.insertToList("PayAG", "<l>2024/05/06,X,2603,長榮,1000,150,155,213,220,465,0,4102,A1,B2,現沖</l>", 0);
    // A new BCInfo is stale already, so the flags are cleared first to show that clear_data raises
    // them. PayAG is not among the tags cleared here, so emptying it is also left to clear_data.
    all_clear();
    bc.clear_data();
    EXPECT_TRUE(bc.get_qry_list("PayAG")->empty());
    for (const char* t : kFlagTags) EXPECT_TRUE(bc.getQryFlag(t)) << t;
}

TEST_F(BCFlags, DebugLogLinesOfFlagsAndLists) {
    // Set before logged is built, because its opening line is among those expected. The fixture's
    // own bc already existed by then.
    set_setting("DEBUG_BC", "y");
    test_clock().now = "2024/05/07 13:30:00";
    {
        // The inner block destroys this object before the file is read. The test never calls
        // clear_data itself, so the clear_data line it expects comes from building or destroying
        // logged.
        BCInfo logged;
        logged.getQryFlag("Dep");
        logged.clear_list("PayNAG");
        logged.get_qry_list("BillDet");
        logged.setQryFlag("Rem", 1);
    }
    // The shared reset does not blank this setting, so logging would otherwise stay on for later
    // tests.
    set_setting("DEBUG_BC", "");
    // The file name carries the date of the injected clock, 2024/05/07 written as 20240507. If the
    // file cannot be opened the text is empty and every search below fails.
    std::ifstream in(testsupport::test_home() + "/log/20240507_BILL_CENTER.log");
    std::stringstream s;
    s << in.rdbuf();
    std::string log = s.str();
    // Dep is still stale from construction, yet the line names the forced window, so at 13:30:00
    // the window is what gets reported. Lines are looked up one by one, which leaves their order
    // and number unchecked.
    for (const char* want : {
                 "\n13:30:00 ========= begin ============= 2024/05/07\n",
                 "13:30:00 getQryFlag= true (DEP - force), curRT= 13:30:00 ..., tag= Dep\n",
                 "13:30:00 clear_list, tag= PayNAG, set reQryPay = false ....\n",
                 "13:30:00 2. clear_list, lst->Count= 0\n",
                 "13:30:00 lst = 0\n",
                 "13:30:00 setQryFlag = true , tag= Rem, chk_depbill_onTop ..\n",
                 "=========== clear_data =============\n\n",
         })
        EXPECT_NE(log.find(want), std::string::npos) << want;
}
