// The account list, the current account, the store registrations and the
// re-query flags.
#include "account_fixture.h"

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "account/RemainInfo.h"
#include "platform/StdCtrls.h"

using namespace acctest;

namespace {

// Works on an account of its own, 9A011111111, rather than the fixture's kBracc, so the expected
// lists and counts below include only what these tests add.
class AccInfoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Must follow the base SetUp, whose reset empties the account list and would drop this
        // record.
        MyAccInfo::instance()->add_acc(record({{"bracc", "9A011111111"}, {"acc_mix", "9A01-111111-1甲"}}));
    }
    // The account store is shared and outlives the test, while f1 and f2 die with it. Both are
    // taken off the list here, whether or not the test registered them, so no pointer to a dead
    // form stays behind.
    void TearDown() override {
        for (auto* f : {&f1, &f2}) MyAccInfo::instance()->un_reg_form(f);
    }
    AccInfo* acc() { return MyAccInfo::instance(); }
    RecordingForm f1, f2;
};

// A form that leaves the list while it is told.
class LeavingForm : public IFormBase {
public:
    // The store is borrowed and must outlive the form, because Update_Form calls back into it.
    explicit LeavingForm(RemainInfo* s) : store(s) {}
    void Update_Form(NameValue*) override {
        ++calls;
        store->un_reg(this);
    }
    RemainInfo* store;
    int calls = 0;
};

}  // namespace

// A second record with the same bracc merges into the first: the list stays at one, the old
// acc_mix survives and finance_no is added. Lookup also takes the key without its last character,
// so 9A01111111 finds 9A011111111.
TEST_F(AccInfoTest, FieldsByAccountWithOrWithoutTheCheckCharacter) {
    acc()->add_acc(record({{"bracc", "9A011111111"}, {"finance_no", "F9"}}));
    EXPECT_EQ(acc()->records().size(), 1u);
    EXPECT_EQ(acc()->get_value("9A011111111", "acc_mix"), "9A01-111111-1甲");  // the union
    EXPECT_EQ(acc()->get_value("9A011111111", "finance_no"), "F9");
    EXPECT_EQ(acc()->get_value("9A01111111", "finance_no"), "F9");
    // An unknown account and an empty field name both read as an empty string.
    EXPECT_EQ(acc()->get_value("9A01999999", "finance_no"), "");
    EXPECT_EQ(acc()->get_value("9A011111111", ""), "");
    // A record without bracc has nothing to be filed under, so the list does not grow.
    acc()->add_acc(record({{"acc_mix", "no key"}}));
    EXPECT_EQ(acc()->records().size(), 1u);
    acc()->set_value("9A011111111", "cdAG", "Y");
    EXPECT_EQ(acc()->get("9A011111111")->get("cdAG"), "Y");
}

// The last argument picks the mode: 0 and 1 empty the list first, 9 appends to what is there. The
// return value is the position of the current account among the items.
TEST_F(AccInfoTest, ComboItems) {
    std::vector<std::string> items{"old"};
    // With a single account the "全部" entry is left out.
    EXPECT_EQ(acc()->fill_combo(items, "acc_mix", 0), 0);
    EXPECT_EQ(items, (std::vector<std::string>{"9A01-111111-1甲"}));

    acc()->add_acc(record({{"bracc", "9A012222222"}, {"acc_mix", "9A01-222222-2乙"}}));
    acc()->set_cur_acc(nullptr, "9A01-222222-2乙");
    items = {"old"};
    // The current account is the second item, hence 1. Two accounts also bring in the closing
    // "全部".
    EXPECT_EQ(acc()->fill_combo(items, "acc_mix", 0), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"9A01-111111-1甲", "9A01-222222-2乙", "全部"}));
    items = {"old"};
    // Appending keeps "old" in front and adds the two accounts without "全部".
    acc()->fill_combo(items, "acc_mix", 9);
    EXPECT_EQ(items, (std::vector<std::string>{"old", "9A01-111111-1甲", "9A01-222222-2乙"}));
    items = {"9A01-111111-1甲"};
    acc()->fill_combo(items, "acc_mix", 1);
    EXPECT_EQ(items.size(), 3u);  // cleared first, then both and "全部"
    // Under this style "全部" is left out even with two accounts, so two items remain instead of
    // three.
    set_setting("APP_STYLE", "AGENT");
    items.clear();
    acc()->fill_combo(items, "acc_mix", 0);
    EXPECT_EQ(items.size(), 2u);
}

TEST_F(AccInfoTest, ComboBoxGetsTheAccountsAndTheSelection) {
    acc()->add_acc(record({{"bracc", "9A012222222"}, {"acc_mix", "9A01-222222-2乙"}}));
    TComboBox box(nullptr);
    box.Items()->Add("old");
    // Filled once before an account is chosen and once after. The count of 3 below shows that the
    // second fill replaced the first, and "old" with it.
    acc()->set_combo(&box, "acc_mix", 0);
    acc()->set_cur_acc(nullptr, "9A01-222222-2乙");
    acc()->set_combo(&box, "acc_mix", 0);
    ASSERT_EQ(box.Items()->Count(), 3);
    EXPECT_EQ((*box.Items())[2], "全部");
    EXPECT_EQ(box.ItemIndex(), 1);
    // Mode 9 adds the two accounts to the three items present, which makes 5.
    acc()->set_combo(&box, "acc_mix", 9);
    EXPECT_EQ(box.Items()->Count(), 5);
}

TEST_F(AccInfoTest, ChangingTheCurrentAccountTellsTheOtherForms) {
    std::vector<std::string> tabs;
    // The hook holds a reference to the local vector, so it is valid only during this test. The
    // reset in the next SetUp sets it back to null.
    account::hooks().chk_depbill_onTop = [&](const std::string& tag, IFormBase* sender) {
        tabs.push_back(tag + (sender ? "+sender" : ""));
    };
    std::vector<std::string> items;
    acc()->fill_combo(items, "acc_mix", 0);
    acc()->reg_form(&f1);
    // f1 is registered twice and is also the sender below, so neither registration may bring it a
    // message.
    acc()->reg_form(&f1);
    acc()->reg_form(&f2);
    BCInfo* bc = MyBCInfo::instance();
    // Starts from a cleared flag, so that a true reading later can only come from the change of
    // account.
    bc->clear_flag("Dep");

    acc()->set_cur_acc(&f1, "9A01-111111-1甲");
    EXPECT_EQ(acc()->get_cur_acc(), "9A01-111111-1甲");
    EXPECT_TRUE(f1.got.empty());
    ASSERT_EQ(f2.got.size(), 1u);
    EXPECT_EQ(f2.got[0].get("data_type"), "AccInfo");
    EXPECT_EQ(f2.got[0].get("acc_mix"), "9A01-111111-1甲");
    EXPECT_EQ(tabs, (std::vector<std::string>{"ALL+sender"}));
    // Nine o'clock lies outside the forced windows, where getQryFlag returns true whatever the
    // flag holds.
    test_clock().now = "2024/05/06 09:00:00";
    EXPECT_TRUE(bc->getQryFlag("Dep"));

    // The same account again, or an empty one: nothing at all.
    bc->clear_flag("Dep");
    acc()->set_cur_acc(&f1, "9A01-111111-1甲");
    acc()->set_cur_acc(&f1, "");
    EXPECT_FALSE(bc->getQryFlag("Dep"));
    EXPECT_EQ(tabs.size(), 1u);

    // Without a sender no form hears of it, the tab holders do.
    acc()->set_cur_acc(nullptr, "全部");
    EXPECT_EQ(f2.got.size(), 1u);
    EXPECT_EQ(tabs.size(), 2u);
    EXPECT_TRUE(bc->getQryFlag("Dep"));
}

TEST_F(AccInfoTest, AFormLeavingTheListWhileToldIsSafe) {
    // Registered ahead of f2, so its entry disappears while f2 has still to be told.
    struct Leaving : IFormBase {
        void Update_Form(NameValue*) override {
            ++calls;
            MyAccInfo::instance()->un_reg_form(this);
        }
        int calls = 0;
    } leaving;
    std::vector<std::string> items;
    acc()->fill_combo(items, "acc_mix", 0);
    acc()->reg_form(&leaving);
    acc()->reg_form(&f2);
    // The names ending in X and Y are in no account record. They only have to differ from the
    // current account, since an unchanged one notifies nobody.
    acc()->set_cur_acc(&f1, "9A01-111111-1甲X");
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(f2.got.size(), 1u);
    acc()->set_cur_acc(&f1, "9A01-111111-1甲Y");
    EXPECT_EQ(leaving.calls, 1);
}

TEST_F(AccInfoTest, StoreRegistrationsFilterAndRenumber) {
    RemainInfo* store = MyRemainInfo::instance();
    RecordingForm mine, all, other;
    // A filter is a comma-separated list of accounts, or "ALL". The record's acc_mix
    // 9A01-111111-1甲 corresponds to 9A011111111, the first entry here.
    store->reg(&mine, "9A011111111,9A012222222");
    store->reg(&all, "ALL");
    store->reg(&other, "9B02");
    store->reg(&other, "9B029999999");  // filter replaced, number kept
    EXPECT_EQ(store->registrations().find(&other)->number, 3);
    EXPECT_EQ(store->registrations().find(&other)->filter, "9B029999999");

    auto h = record({{"acc_mix", "9A01-111111-1甲"}});
    store->notify(h.get());
    // Without an acc_mix there is nothing to match, so only the "ALL" form receives it. That gives
    // mine 1 message, all 2 and other 0.
    auto none = record({{"x", "1"}});
    store->notify(none.get());
    EXPECT_EQ(mine.got.size(), 1u);
    EXPECT_EQ(all.got.size(), 2u);
    EXPECT_EQ(other.got.size(), 0u);
    // notify writes the store's name into the caller's own record.
    EXPECT_EQ(h->get("data_type"), "RemainInfo");

    store->un_reg(&mine);
    store->un_reg(&all);
    store->un_reg(&other);
    // Once the last form has left, numbering starts again at 1.
    store->reg(&mine, "ALL");
    EXPECT_EQ(store->registrations().find(&mine)->number, 1);
    store->un_reg(&mine);

    // A form leaving from inside its Update_Form does not upset the walk.
    LeavingForm leaving(store);
    store->reg(&leaving, "ALL");
    store->reg(&all, "ALL");
    store->notify(h.get());
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(all.got.size(), 3u);
    // The form is a local and the store is not, so it has to leave before the test returns.
    store->un_reg(&all);
}

TEST_F(AccInfoTest, RequeryFlagsAndTheirForcedWindows) {
    BCInfo* bc = MyBCInfo::instance();
    std::vector<std::string> told;
    account::hooks().chk_depbill_onTop = [&](const std::string& tag, IFormBase*) { told.push_back(tag); };
    // Clearing uses the list's tag, so the flag read as "Pay" is cleared through "PayNAG".
    for (const char* t : {"RstSum", "RstDet", "RemMB", "RemMS", "Dep", "MTDet", "TodayPF", "PayNAG"}) bc->clear_flag(t);
    test_clock().now = "2024/05/06 10:00:00";
    EXPECT_FALSE(bc->getQryFlag("Pay"));
    // MTSum has no flag of its own, and setting it must not spill over to MTDet.
    bc->setQryFlag("MTSum", 0);
    EXPECT_FALSE(bc->getQryFlag("MTDet"));
    bc->setQryFlag("Rem", 1);  // no flag, but the tab holders are told
    EXPECT_EQ(told, (std::vector<std::string>{"Rem"}));
    bc->setQryFlag("Pay", 0);
    EXPECT_TRUE(bc->getQryFlag("Pay"));
    EXPECT_FALSE(bc->getQryFlag("PayNAG"));
    // "ALL" raises every flag, but with 0 as the second argument nobody is told, so told keeps its
    // single entry.
    bc->setQryFlag("ALL", 0);
    EXPECT_TRUE(bc->getQryFlag("TodayPF"));
    EXPECT_EQ(told.size(), 1u);

    // "ALL" has just raised this flag. It is cleared so that the Dep rows below depend on the
    // clock alone.
    bc->clear_flag("Dep");
    // The Dep window includes 13:30:00 and excludes 14:45:00, while the evening window includes
    // both 17:00:00 and 17:30:00 and applies even to a tag without a flag.
    struct {
        const char* time;
        const char* tag;
        bool expected;
    } windows[] = {
            {"13:30:00", "Dep", true},   {"14:44:59", "Dep", true}, {"14:45:00", "Dep", false},
            {"17:00:00", "Other", true}, {"17:30:00", "Dep", true}, {"17:30:01", "Dep", false},
    };
    for (auto& w : windows) {
        test_clock().now = std::string("2024/05/06 ") + w.time;
        EXPECT_EQ(bc->getQryFlag(w.tag), w.expected) << w.time << " " << w.tag;
    }
}
