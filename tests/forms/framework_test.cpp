// The content-form base, the form factory and the form manager: creating
// forms by id, docking and numbering them, broadcasting, page switches,
// closing, and that no registry is left holding a destroyed form.
#include <gtest/gtest.h>

#include <memory>

#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/PickerLink.h"
#include "forms_fixture.h"
#include "stores/RtMsg.h"
#include "support/gui_driver.h"

using namespace formtest;

namespace {

// Gives each test its own page with two hosts, while the form manager and factory are shared by
// the whole process. Forms a test leaves registered would therefore show up in the next test's
// counts and sequence numbers unless TearDown took them out.
class FormsFramework : public ::testing::Test {
protected:
    void SetUp() override {
        register_probe_forms();
        page = new TfrmPanel(Application);
        // The tests compare exact numbers of log lines, so text from an earlier test must not
        // remain.
        write_file_text("log/reg_formM.log", "", 0);
    }
    void TearDown() override {
        // Whatever a test left open goes, so the next test starts numbering at 0.
        for (int id : {kProbe, kProbe2, kChart}) {
            // Starting at -1 makes number 0 eligible. find_form writes the number it found back
            // into seq, so each round goes on behind the form just unregistered.
            int seq = -1;
            while (LumoraForm* f = manager()->find_form(id, seq, true)) manager()->un_reg(f);
        }
        // The page goes last, after its forms have left the manager.
        delete page;
    }
    static FormManager* manager() { return MyFormManager::instance(); }
    // The cast holds because the ids opened through here are registered with the probe creator. A
    // null from reg stays null.
    TfrmProbe* open(int id, TPanel* host) { return static_cast<TfrmProbe*>(manager()->reg(id, host)); }
    TfrmPanel* page = nullptr;
};

}  // namespace

TEST(FormFactoryTest, SecondRegistrationKeepsCreatorButTakesCaptionAndName) {
    FormFactory factory;
    // The first creator adds 1 and the second would add 100, so a final 1 proves that the first
    // one ran, and ran once.
    int made = 0;
    EXPECT_TRUE(factory.register_form(
            1002,
            [&](TComponent*, TPanel*, bool) -> LumoraForm* {
                ++made;
                return nullptr;
            },
            "個股走勢圖", "StockMap"));
    // The return value tells a new id (true) from a known one (false), although the known one
    // still has its texts replaced.
    EXPECT_FALSE(factory.register_form(
            1002,
            [&](TComponent*, TPanel*, bool) -> LumoraForm* {
                made += 100;
                return nullptr;
            },
            "新", "New"));
    factory.create_form(1002, nullptr, nullptr, false);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(factory.get_caption(1002), "新");
    EXPECT_EQ(factory.get_name(1002), "New");
    // An id nobody registered is an ordinary miss, not an error: no form and no caption.
    EXPECT_EQ(factory.create_form(7, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(factory.get_caption(7), "");
}

TEST(FormFactoryTest, ListsOneGroupAndFindsNamesExactly) {
    FormFactory factory;
    auto none = [](TComponent*, TPanel*, bool) -> LumoraForm* { return nullptr; };
    factory.register_form(1002, none, "個股走勢圖", "StockMap");
    factory.register_form(1099, none, "尾", "Last");
    factory.register_form(1101, none, "看板", "Board");
    factory.register_form(1100, none, "首", "Board");
    factory.register_form(999, none, "前", "Before");
    // The two arguments are the thousands and hundreds digits, so (1, 0) covers 1000 to 1099 and
    // leaves out 1100. Entries come in id order, whatever the order of registration, and each ends
    // with a comma.
    EXPECT_EQ(factory.get_form_list(1, 0), "1002,個股走勢圖,StockMap,1099,尾,Last,");
    EXPECT_EQ(factory.get_form_list(1, 1), "1100,首,Board,1101,看板,Board,");
    EXPECT_EQ(factory.get_form_list(3, 3), "");
    // Ids are padded to four digits, which is why 999 is listed as 0999 in group 0, 9.
    EXPECT_EQ(factory.get_form_list(0, 9), "0999,前,Before,");
    EXPECT_EQ(factory.get_id("Board"), 1100);  // the lower of two ids
    EXPECT_EQ(factory.get_id("board"), -1);    // letter case counts
    EXPECT_EQ(factory.get_id(""), -1);
}

TEST_F(FormsFramework, DockedFormsAreNumberedAndNumberingRestartsWhenAllClose) {
    TfrmProbe* a = open(kProbe, page->host1);
    TfrmProbe* b = open(kProbe, page->host2);
    TfrmProbe* c = open(kProbe2, page->new_host());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(manager()->get_seq(a), 0);
    EXPECT_EQ(manager()->get_seq(b), 1);
    // One counter serves all ids: c is the first kProbe2 form but gets 2, after the two kProbe
    // forms.
    EXPECT_EQ(manager()->get_seq(c), 2);
    EXPECT_EQ(manager()->get_form_id(c), kProbe2);
    EXPECT_TRUE(a->isOnTop);
    EXPECT_EQ(a->Parent(), page->host1);
    EXPECT_EQ(a->Align(), alClient);
    // The host's parent, not the host itself, is recorded as the page. Page switches compare
    // against this panel.
    EXPECT_EQ(a->pagePanel, page->Panel1);

    // Closing a docked form through its close handler unregisters and destroys it.
    for (TfrmProbe* f : {a, b, c}) {
        bool gone = false;
        f->destroyed = &gone;
        // Starts at a value other than the expected one, so caFree can only come from the handler.
        // The form is already destroyed when FormClose returns, so f must not be used afterwards.
        TCloseAction action = caHide;
        f->FormClose(f, action);
        EXPECT_TRUE(gone);
        EXPECT_EQ(action, caFree);
    }
    EXPECT_EQ(manager()->count(), 0);
    const std::string log = home_file("log/reg_formM.log");
    EXPECT_EQ(count_of(log, " ___reg, form_id= "), 3) << log;
    // Written once, when the last of the three forms goes, not at each close.
    EXPECT_EQ(count_of(log, " 0000000 empty 000000"), 1) << log;
    TfrmProbe* d = open(kProbe, page->host1);
    EXPECT_EQ(manager()->get_seq(d), 0);
}

TEST_F(FormsFramework, RegRefusalsAreLoggedAndLeaveTheRegistryAlone) {
    EXPECT_EQ(manager()->reg(4242, page->host1), nullptr);
    EXPECT_EQ(manager()->reg(kNull, page->host1), nullptr);
    std::string log = home_file("log/reg_formM.log");
    // A null from the factory is retried: each refused reg makes three attempts and logs each of
    // them.
    EXPECT_EQ(count_of(log, "form_id= 4242, tForm is null "), 3) << log;
    EXPECT_EQ(count_of(log, "form_id= 1198, tForm is null "), 3) << log;

    // Without a host the form is still created and handed back, but it gets no number and the
    // manager does not list it, so the caller has to look after it.
    auto* loose = static_cast<TfrmProbe*>(manager()->reg(kProbe, nullptr));
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->isOnTop);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(manager()->get_form_id(loose), -1);
    EXPECT_EQ(manager()->count(), 0);
    log = home_file("log/reg_formM.log");
    EXPECT_EQ(count_of(log, "form_id= 1101, P is null "), 1) << log;
    // An undocked form closes the ordinary way: the manager is not involved.
    TCloseAction action = caHide;
    loose->FormClose(loose, action);
    EXPECT_EQ(action, caFree);
    // Calling the handler directly only sets the action here, so the test destroys the form
    // itself.
    loose->Free();
}

TEST_F(FormsFramework, CreatorThatThrowsIsTriedThreeTimes) {
    // The exception must not leave reg. Each attempt catches its own, and after the third the
    // caller gets null, as with a creator that returns nothing.
    EXPECT_EQ(manager()->reg(kThrowing, page->host1), nullptr);
    const std::string log = home_file("log/reg_formM.log");
    EXPECT_EQ(count_of(log, " try ... catch, form_id= 1199, cnt= "), 3) << log;
}

TEST_F(FormsFramework, FindFormWalksOneIdInOpeningOrder) {
    std::vector<TfrmProbe*> probes;
    // Seven forms get numbers 0 to 6, and number 3 goes to the other id. kProbe thus owns 0, 1, 2,
    // 4, 5 and 6.
    for (int i = 0; i < 7; ++i) probes.push_back(open(i == 3 ? kProbe2 : kProbe, page->new_host()));
    // The search looks strictly behind the given number, so 5 leads to the form numbered 6 and not
    // to number 5 itself.
    int seq = 5;
    EXPECT_EQ(manager()->find_form(kProbe, seq, true), probes[6]);
    EXPECT_EQ(seq, 6);
    std::vector<LumoraForm*> seen;
    seq = -1;
    while (LumoraForm* f = manager()->find_form(kProbe, seq, true)) seen.push_back(f);
    EXPECT_EQ(seen.size(), 6u);
    seq = -1;
    EXPECT_EQ(manager()->find_form(kProbe, seq, false), nullptr);  // docked forms only count with the flag
    // An id of -1 is no wildcard; it matches no form.
    EXPECT_EQ(manager()->find_form(-1, seq, true), nullptr);
}

TEST_F(FormsFramework, BroadcastGoesOnPastAThrowingFormAndAClosedOne) {
    TfrmProbe* a = open(kProbe, page->new_host());
    TfrmProbe* b = open(kProbe2, page->new_host());
    TfrmProbe* c = open(kProbe, page->new_host());
    TfrmProbe* d = open(kProbe, page->new_host());
    // The forms are told in opening order, so a throws first and b, c and d are still to come.
    a->on_update = [&](NameValue*) { throw std::runtime_error("bad form"); };
    // b closes c while the broadcast is on its way to c.
    b->on_update = [&](NameValue*) {
        TCloseAction action;
        // This destroys c in the middle of the loop. The manager must neither call c afterwards
        // nor skip d because the list became shorter; d's single message below checks both.
        c->FormClose(c, action);
    };
    NameValue msg;
    msg.set("data_type", "clear_data");
    manager()->notify_all_form(&msg);
    EXPECT_EQ(b->got.size(), 1u);
    ASSERT_EQ(d->got.size(), 1u);
    EXPECT_EQ(d->got[0].get("data_type"), "clear_data");
    EXPECT_EQ(count_of(home_file("log/Exception.log"), " notify_all_form : 1101 try ..catch .. \r\n"), 1);
}

TEST_F(FormsFramework, PageSwitchTellsOnlyTheFormsThatLeaveTheTop) {
    TfrmPanel* other = new TfrmPanel(Application);
    TfrmProbe* here = open(kProbe, page->host1);
    TfrmProbe* there = open(kProbe, other->host1);
    TfrmProbe* already_off = open(kProbe2, other->host2);
    // Set by hand so that the first switch finds a form that is off already and must not be told a
    // second time.
    already_off->isOnTop = false;

    manager()->set_current_panel(page->Panel1);
    EXPECT_TRUE(here->isOnTop);
    EXPECT_FALSE(there->isOnTop);
    EXPECT_TRUE(here->got.empty());
    ASSERT_EQ(there->got.size(), 1u);
    EXPECT_EQ(there->got[0].get("data_type"), "is_ontop_false");
    EXPECT_TRUE(already_off->got.empty());

    // A form that throws on leaving the top does not stop the switch.
    here->on_update = [](NameValue*) { throw std::runtime_error("bad form"); };
    // Here the throwing form leaves the top. Its flag still changes, and its message is counted
    // because the probe keeps the copy before the hook throws.
    manager()->set_current_panel(other->Panel1);
    EXPECT_TRUE(there->isOnTop);
    EXPECT_FALSE(here->isOnTop);
    EXPECT_EQ(there->got.size(), 1u);  // coming back on top sends nothing
    EXPECT_EQ(here->got.size(), 1u);
    EXPECT_TRUE(already_off->isOnTop);
    const std::string log = home_file("log/reg_formM.log");
    EXPECT_NE(log.find(" set_current_panel, cnt= 2"), std::string::npos) << log;
    // The forms whose page came back are told so (no message); a form that
    // was on top already is not, nor one that throws stops the others.
    EXPECT_EQ(there->came_back, 1);
    EXPECT_EQ(already_off->came_back, 1);
    EXPECT_EQ(here->came_back, 0);
    // The probe counts the call before it runs this hook, so there reaches 2 although it throws,
    // and already_off, opened later, must still be told.
    there->on_back = [] { throw std::runtime_error("bad form"); };
    manager()->set_current_panel(page->Panel1);
    manager()->set_current_panel(other->Panel1);
    EXPECT_EQ(there->came_back, 2);
    EXPECT_EQ(already_off->came_back, 2);
    manager()->set_current_panel(other->Panel1);
    EXPECT_EQ(there->came_back, 2) << "shown while shown";
    // This one comes from the switch back to page a few lines up.
    EXPECT_EQ(here->came_back, 1);
    // TearDown deletes only page, so this test unregisters the forms on the second page and then
    // deletes that page itself.
    for (LumoraForm* f : {static_cast<LumoraForm*>(there), static_cast<LumoraForm*>(already_off)}) manager()->un_reg(f);
    delete other;
}

TEST_F(FormsFramework, RightClickedFormIsForgottenWhenTakenOrClosed) {
    TfrmProbe* a = open(kProbe, page->host1);
    TfrmProbe* b = open(kProbe, page->host2);
    manager()->set_rclick_form(a);
    EXPECT_EQ(manager()->take_rclick_form(), a);
    // Taking the form also clears it, so one right click is used at most once.
    EXPECT_EQ(manager()->take_rclick_form(), nullptr);
    manager()->set_rclick_form(b);
    // Unregistering must drop the remembered pointer too, or a later take could return a form that
    // is no longer open.
    manager()->un_reg(b);
    EXPECT_EQ(manager()->take_rclick_form(), nullptr);
}

// A registry of the kind the services above the forms keep.
class TestRegistry {
public:
    void reg(IFormBase* form) {
        forms.push_back(form);
        // The form keeps this callback and runs it when it is destroyed. It captures the
        // registry's address, so the registry has to outlive the forms that joined it.
        form->add_registry_record(this, [this](IFormBase* gone) { std::erase(forms, gone); });
    }
    std::vector<IFormBase*> forms;
};

TEST_F(FormsFramework, DestroyedFormLeavesEveryRegistryItJoined) {
    TestRegistry service;
    TfrmProbe* docked = open(kProbe, page->host1);
    service.reg(docked);
    MyRtMsg::instance()->reg_form(docked);
    // Taken after joining, so the form's departure must lower it by exactly one.
    const std::size_t notices = MyRtMsg::instance()->form_count();

    // Freed without FormClose (the page went away, or the form forgot).
    docked->Free();
    EXPECT_TRUE(service.forms.empty());
    EXPECT_EQ(manager()->count(), 0);
    EXPECT_EQ(manager()->get_form_id(docked), -1);
    EXPECT_EQ(MyRtMsg::instance()->form_count(), notices - 1);
    NameValue msg;
    msg.set("data_type", "clear_data");
    manager()->notify_all_form(&msg);  // reaches nothing, touches nothing

    // A page deleted with its forms still docked in it.
    TfrmProbe* on_page = open(kProbe, page->host2);
    service.reg(on_page);
    // The docked form goes down with the page, without FormClose or un_reg, and still has to leave
    // both registries.
    delete page;
    // TearDown deletes page, so the member must point to a live page again.
    page = new TfrmPanel(Application);
    EXPECT_TRUE(service.forms.empty());
    EXPECT_EQ(manager()->count(), 0);
}

TEST_F(FormsFramework, KeysOpenTheStockFinderAndAreSwallowed) {
    std::vector<std::string> asked;
    // The hook is process-wide and captures a local, so it is reset at the end of the test.
    // Returning null stands for a finder that opened no window.
    forms::pickers().find_stock = [&](const std::string& text, TControl*) -> TControl* {
        asked.push_back(text);
        return nullptr;
    };
    TfrmProbe* form = open(kProbe, page->host1);
    struct Case {
        WORD key;
        // Digits from either keypad or main row and letters reach the finder as text. The other
        // keys must not call it, yet are swallowed as well.
        const char* opens;
    } cases[] = {{VK_NUMPAD7, "7"}, {'7', "7"}, {'A', "A"}, {'Z', "Z"}, {VK_RETURN, ""}, {VK_LEFT, ""}, {VK_F5, ""}};
    for (const Case& c : cases) {
        asked.clear();
        WORD key = c.key;
        form->FormKeyDown(form, key, TShiftState() << ssShift);
        // In a VCL key handler, setting the key to 0 stops further processing.
        EXPECT_EQ(key, 0) << c.key;
        EXPECT_EQ(asked.empty() ? "" : asked[0], std::string(c.opens)) << c.key;
    }
    forms::pickers().find_stock = nullptr;
}

TEST_F(FormsFramework, DragOverAcceptsAndPutsTheDragWindowAboveTheCursor) {
    TForm* drag = new TForm(Application);
    drag->SetBounds(0, 0, 101, 30);
    forms::pickers().drag_window = [&] { return drag; };
    TfrmProbe* form = open(kProbe, page->host1);
    TComboBox* combo = new TComboBox(form);
    Mouse->setCursorPos(Point(500, 400));
    bool accept = false;
    // Called through the event rather than by method name, so it also shows that the form hooks up
    // its own handler.
    form->OnDragOver(form, combo, 1, 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    // The window is centred on the cursor: 101 / 2 is 50 in whole numbers, so its left edge is
    // 450. Its top is 400 less its height of 30 and a gap of 2, so 368.
    EXPECT_EQ(drag->Left(), 500 - 50);
    EXPECT_EQ(drag->Top(), 400 - 30 - 2);
    accept = false;
    form->OnDragOver(form, form, 1, 1, dsDragMove, accept);  // any source is accepted
    EXPECT_TRUE(accept);
    // The hook refers to the local drag, so it is cleared before the window is deleted.
    forms::pickers().drag_window = nullptr;
    delete drag;
}
