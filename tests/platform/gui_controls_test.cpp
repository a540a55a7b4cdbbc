// Controls: events on programmatic changes, keys (preview, swallowing,
// dialog keys), alignment, splitters, drag and drop, hover, timers.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>

#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

using namespace testsupport;

namespace {

struct FormFixture : ::testing::Test {
    TForm* form = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        form = NewForm<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { form->Free(); }
    template <class T>
    T* add(const std::string& name = "") {
        auto* c = new T(form);
        c->setParent(form);
        if (!name.empty()) c->setName(name);
        return c;
    }
    TNotifyEvent note(const std::string& what) {
        return [this, what](TObject*) { log.push_back(what); };
    }
};

}  // namespace

// --- events on programmatic changes ------------------------------------------

using ProgrammaticEvents = FormFixture;

TEST_F(ProgrammaticEvents, EditOnChangeFiresForCodeAndTypingButNotForTheSameText) {
    auto* e = add<TEdit>();
    e->OnChange = note("change");
    e->setText("2330");
    e->setText("2330");
    EXPECT_EQ(log.size(), 1u);
    show_and_activate(form);
    type_text(e, "1");
    EXPECT_EQ(e->Text(), "23301");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ProgrammaticEvents, OnChangeReentryFromItsOwnHandler) {
    // A handler that rewrites the text re-enters OnChange once, as in the VCL.
    auto* e = add<TEdit>();
    int depth = 0, calls = 0, max_depth = 0;
    e->OnChange = [&](TObject*) {
        ++calls;
        ++depth;
        max_depth = std::max(max_depth, depth);
        std::string t = e->Text();
        if (t != "" && t.back() == ' ') e->setText(t.substr(0, t.size() - 1));
        --depth;
    };
    e->setText("2330 ");
    EXPECT_EQ(e->Text(), "2330");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(max_depth, 2);
}

TEST_F(ProgrammaticEvents, CheckBoxAndRadioClickWhenSetInCode) {
    auto* c = add<TCheckBox>();
    c->OnClick = note("check");
    c->setChecked(true);
    c->setChecked(true);  // no change, no click
    c->setChecked(false);
    EXPECT_EQ(log, (std::vector<std::string>{"check", "check"}));

    log.clear();
    auto* r1 = add<TAdvOfficeRadioButton>();
    auto* r2 = add<TRadioButton>();
    r1->OnClick = note("r1");
    r2->OnClick = note("r2");
    r1->setChecked(true);
    r2->setChecked(true);  // turns r1 off without a click for r1
    EXPECT_FALSE(r1->Checked());
    EXPECT_TRUE(r2->Checked());
    r2->setChecked(false);  // code may clear the last one
    EXPECT_FALSE(r2->Checked());
    EXPECT_EQ(log, (std::vector<std::string>{"r1", "r2"}));
    show_and_activate(form);
    click_at(r1, 6, 8);  // on the round mark
    EXPECT_TRUE(r1->Checked());
    EXPECT_EQ(log.back(), "r1");
}

// Two rows of choices on one panel (item type, trade type), one of each checked.
TEST_F(ProgrammaticEvents, RadioButtonsAreExclusiveWithinTheirParentAndGroupIndex) {
    auto* panel = add<TPanel>();
    panel->SetBounds(0, 0, 400, 100);
    auto radio = [&](int group, int x, int y) {
        auto* r = new TAdvOfficeRadioButton(form);
        r->setParent(panel);
        r->setGroupIndex(group);
        r->SetBounds(x, y, 80, 20);
        return r;
    };
    TAdvOfficeRadioButton* stock = radio(1, 0, 0);
    TAdvOfficeRadioButton* warrant = radio(1, 100, 0);
    TAdvOfficeRadioButton* cash = radio(2, 0, 40);
    TAdvOfficeRadioButton* margin = radio(2, 100, 40);
    stock->setChecked(true);
    cash->setChecked(true);
    EXPECT_TRUE(stock->Checked());
    EXPECT_TRUE(cash->Checked());

    show_and_activate(form);
    click_at(margin, 6, 8);
    EXPECT_TRUE(margin->Checked());
    EXPECT_FALSE(cash->Checked());
    EXPECT_TRUE(stock->Checked());  // the other row keeps its choice
    click_at(margin, 6, 8);         // clicking a checked one keeps it
    EXPECT_TRUE(margin->Checked());
    warrant->setChecked(true);
    EXPECT_FALSE(stock->Checked());
    EXPECT_TRUE(margin->Checked());

    // Plain radio buttons: one group per parent.
    auto* a = new TRadioButton(form);
    a->setParent(form);
    auto* b = new TRadioButton(form);
    b->setParent(form);
    a->setChecked(true);
    b->setChecked(true);
    EXPECT_FALSE(a->Checked());
}

TEST_F(ProgrammaticEvents, ComboBoxPickFiresClickThenSelectOrChange) {
    auto* cb = add<TComboBox>();
    cb->setStyle(csDropDownList);
    cb->Items()->Add("上市");
    cb->Items()->Add("上櫃");
    EXPECT_EQ(cb->ItemIndex(), -1);  // filling the list selects nothing
    cb->OnClick = note("click");
    cb->OnChange = note("change");
    cb->setItemIndex(1);  // code: no events
    EXPECT_EQ(cb->Text(), "上櫃");
    EXPECT_TRUE(log.empty());

    pick_combo_item(cb, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change"}));
    log.clear();
    cb->OnSelect = note("select");
    EXPECT_TRUE(pick_combo_item(cb, "上櫃"));
    EXPECT_EQ(log, (std::vector<std::string>{"click", "select"}));
    EXPECT_EQ(cb->ItemIndex(), 1);

    cb->Items()->Clear();
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_EQ(cb->Text(), "");
}

TEST_F(ProgrammaticEvents, EditableComboKeepsTypedTextAndReportsNoItem) {
    auto* cb = add<TComboBox>();
    cb->Items()->SetCommaText("2330,2317");
    cb->setItemIndex(0);
    cb->OnChange = note("change");
    show_and_activate(form);
    type_text(cb, "9");
    EXPECT_EQ(cb->Text(), "23309");
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_EQ(log, std::vector<std::string>{"change"});
    cb->Items()->Add("1101");  // adding keeps what was typed
    EXPECT_EQ(cb->Text(), "23309");
}

// Enter in the edit part of an editable box is the user's typed entry, for
// the form's OnKeyPress to take: it picks nothing, whether the text is an
// item, the start of one the box completes, or no item at all, and the
// text stays as the form left it, also where the form's Enter put the
// entry's item first in the list (as a box of the stocks last shown does).
// Leaving the box with an item's text picks nothing either. A pick from the
// opened list, by Enter in the list or by the mouse, fires OnClick and
// OnSelect as a pick does.
TEST_F(ProgrammaticEvents, EnterInAnEditableComboIsNoPickButAPickFromItsListIs) {
    auto* cb = add<TComboBox>();
    auto* other = add<TEdit>();
    other->SetBounds(0, 100, 80, 21);
    for (const char* item : {"03123P 台積電元大54售01", "2330 台積電", "2317 鴻海", "1101 台泥"})
        cb->Items()->Add(item);
    cb->setItemIndex(0);
    cb->OnClick = note("click");
    cb->OnSelect = note("select");
    bool put_first = false;
    cb->OnKeyPress = [&](TObject*, wchar_t& key) {
        if (key != 13) return;
        log.push_back("enter");
        const std::string text = cb->Text();
        const int at = cb->Items()->IndexOf(text);
        if (!put_first || at < 0) return;
        cb->setText(text);
        cb->Items()->Delete(at);
        cb->Items()->Insert(0, text);
        cb->setItemIndex(0);
        cb->SelectAll();
    };
    show_and_activate(form);
    struct Case {
        const char* typed;
        bool put_first;  // the form's Enter puts the entry's item first
        const char* reads;
    };
    for (const Case& c :
         {Case{"2330 台積電", false, "2330 台積電"}, Case{"2317", false, "2317 鴻海"}, Case{"1101", false, "1101 台泥"},
          Case{"9999", false, "9999"}, Case{"2330", true, "2330 台積電"}, Case{"2317", true, "2317 鴻海"},
          Case{"03123P", true, "03123P 台積電元大54售01"}, Case{"2330", true, "2330 台積電"}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.put_first ? ", put first" : ""));
        put_first = c.put_first;
        focus(cb);
        cb->SelectAll();
        type_text(cb, c.typed);
        log.clear();
        press_key(cb, VK_RETURN);
        process_until_idle();
        EXPECT_EQ(log, std::vector<std::string>{"enter"});
        EXPECT_EQ(cb->Text(), c.reads);
        if (c.put_first) {
            EXPECT_EQ(cb->Items()->Strings(0), c.reads);
        }
    }
    put_first = false;
    focus(cb);
    cb->SelectAll();
    type_text(cb, "1101 台泥");
    log.clear();
    focus(other);
    process_until_idle();
    EXPECT_EQ(log, std::vector<std::string>{}) << "leaving the box";
    EXPECT_EQ(cb->Text(), "1101 台泥");

    // The list opened, an item chosen in it and Enter pressed there.
    QComboBox* box = cb->comboBox();
    cb->setItemIndex(0);
    cb->setDroppedDown(true);
    ASSERT_TRUE(wait_until([&] { return cb->DroppedDown(); }));
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(box->model()->index(1, 0));
    log.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(list, &enter);
    process_until_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"click", "select"}));
    EXPECT_EQ(cb->ItemIndex(), 1);
    EXPECT_EQ(cb->Text(), "03123P 台積電元大54售01");
    EXPECT_FALSE(cb->DroppedDown());

    // And a click on an item of the opened list.
    cb->setDroppedDown(true);
    ASSERT_TRUE(wait_until([&] { return cb->DroppedDown(); }));
    log.clear();
    const QPoint at = list->visualRect(box->model()->index(2, 0)).center();
    // The list takes no release right after it opened (a click that opened
    // it is no pick): the user's click comes when it takes one.
    ASSERT_TRUE(wait_until([&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        process_events(20);
        return !log.empty() || !cb->DroppedDown();
    }));
    EXPECT_EQ(log, (std::vector<std::string>{"click", "select"}));
    EXPECT_EQ(cb->ItemIndex(), 2);
    EXPECT_EQ(cb->Text(), "2317 鴻海");
}

TEST_F(ProgrammaticEvents, MemoLinesAndTrackBarAndScrollBar) {
    auto* m = add<TMemo>();
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    m->Lines()->Add("第一行");
    m->Lines()->Add("second");
    EXPECT_EQ(m->Text(), "第一行\r\nsecond");
    EXPECT_EQ(changes, 2);
    m->setText("a\r\nb\r\nc");
    EXPECT_EQ(m->Lines()->Count(), 3);
    EXPECT_EQ((*m->Lines())[2], "c");

    // A log of entries reads as the same text set at once, grows at its end,
    // and scrolls over every line before any is drawn.
    auto* log = add<TMemo>();
    log->setWordWrap(false);
    log->setScrollBars(ssVertical);
    log->SetBounds(0, 0, 200, 100);
    std::vector<std::string> entries;
    std::string joined;
    for (int i = 0; i < 300; ++i) {
        entries.push_back("通知 " + std::to_string(i) + "\r\n" + (i % 3 ? "" : "第二行\r\n") + "\r\n");
        joined += entries.back();
    }
    entries.push_back("");
    int log_changes = 0;
    log->OnChange = [&](TObject*) { ++log_changes; };
    log->SetEntries(entries);
    EXPECT_EQ(log->Text(), joined);
    EXPECT_EQ(log_changes, 1);
    auto* same = add<TMemo>();
    same->setText(joined);
    EXPECT_EQ(log->Lines()->Count(), same->Lines()->Count());
    log->AppendEntry("末筆\r\n\r\n");
    EXPECT_EQ(log->Text(), joined + "末筆\r\n\r\n");
    EXPECT_EQ((*log->Lines())[log->Lines()->Count() - 2], "末筆");
    QPlainTextEdit* edit = log->textEdit();
    EXPECT_EQ(edit->document()->lineCount(), 300 * 2 + 100 + 2 + 1) << "every entry's lines counted";
    EXPECT_LT(edit->document()->blockCount(), 30) << "entries share paragraphs";
    // With wrapping, one paragraph an entry.
    auto* wrapped = add<TMemo>();
    wrapped->setWordWrap(true);
    wrapped->SetEntries(entries);
    EXPECT_EQ(wrapped->Text(), joined);
    EXPECT_EQ(wrapped->textEdit()->document()->blockCount(), 301);
    log->setText("a");
    log->AppendEntry("b\r\n");
    EXPECT_EQ(log->Text(), "a\r\nb\r\n");
    // An entry without its last line break still ends its lines.
    log->SetEntries({"x", "y\r\n"});
    EXPECT_EQ(log->Text(), "x\r\ny\r\n");
    EXPECT_EQ(log->Lines()->Count(), 2);

    auto* t = add<TTrackBar>();
    std::vector<int> seen;
    t->setMax(20);
    t->OnChange = [&](TObject*) { seen.push_back(t->Position()); };
    t->setPosition(5);
    t->setPosition(50);  // clamped
    t->setPosition(20);  // same as clamped: nothing
    EXPECT_EQ(seen, (std::vector<int>{5, 20}));

    auto* sb = add<TScrollBar>();
    int sb_changes = 0;
    sb->OnChange = [&](TObject*) { ++sb_changes; };
    sb->SetParams(30, 0, 50);
    sb->setPosition(30);
    sb->setMax(10);  // pulls the position in
    EXPECT_EQ(sb->Position(), 10);
    EXPECT_EQ(sb_changes, 2);
}

// A bar for 400 pixels of which 100 are shown (Min 0, Max 399, PageSize
// 100): the thumb is a quarter of the trough and travels 300 positions, so
// Position runs 0..300 whichever part of the bar the user works.
TEST_F(ProgrammaticEvents, AScrollBarsThumbStandsForItsPageAndTravelsMaxLessPageSize) {
    auto* sb = add<TScrollBar>();
    sb->setKind(sbVertical);
    sb->SetBounds(0, 0, 17, 260);
    sb->setSmallChange(20);
    sb->setLargeChange(80);
    sb->SetParams(0, 0, 399);
    sb->setPageSize(100);
    std::vector<TScrollCode> codes;
    sb->OnScroll = [&](TObject*, TScrollCode c, int&) { codes.push_back(c); };
    form->Show();
    process_events();
    const auto length = [](TRect r) { return r.Bottom - r.Top; };
    const int trough = length(scroll_bar_part(sb, ScrollBarPart::TroughBefore)) +
                       length(scroll_bar_part(sb, ScrollBarPart::Thumb)) +
                       length(scroll_bar_part(sb, ScrollBarPart::TroughAfter));
    ASSERT_GT(trough, 150);
    EXPECT_NEAR(length(scroll_bar_part(sb, ScrollBarPart::Thumb)), trough / 4.0, 2) << "100 of 400";

    click_scroll_bar(sb, ScrollBarPart::ArrowAfter);
    EXPECT_EQ(sb->Position(), 20) << "an arrow moves SmallChange";
    EXPECT_EQ(codes, std::vector<TScrollCode>{scLineDown});
    for (int i = 0; i < 30; ++i) click_scroll_bar(sb, ScrollBarPart::ArrowAfter);
    EXPECT_EQ(sb->Position(), 300) << "the arrow stops at Max - PageSize + 1";
    const TRect thumb = scroll_bar_part(sb, ScrollBarPart::Thumb);
    EXPECT_EQ(thumb.Bottom, scroll_bar_part(sb, ScrollBarPart::ArrowAfter).Top) << "the thumb at the trough's end";
    codes.clear();
    click_scroll_bar(sb, ScrollBarPart::TroughBefore);
    EXPECT_EQ(sb->Position(), 220) << "the trough moves LargeChange";
    EXPECT_EQ(codes, std::vector<TScrollCode>{scPageUp});

    sb->setPosition(399);
    EXPECT_EQ(sb->Position(), 300) << "nor can code take it past the thumb's end";

    // The wheel over the bar, and the same turn handed to it from elsewhere.
    sb->setPosition(0);
    turn_wheel(sb, 8, 130, -1);
    const int one_turn = sb->Position();
    EXPECT_GT(one_turn, 0) << "the wheel toward the user scrolls down";
    sb->setPosition(0);
    EXPECT_TRUE(sb->DoMouseWheel(TShiftState(), -120, TPoint()));
    EXPECT_EQ(sb->Position(), one_turn);
    for (int i = 0; i < 20; ++i) turn_wheel(sb, 8, 130, -1);
    EXPECT_EQ(sb->Position(), 300);
    EXPECT_FALSE(sb->DoMouseWheel(TShiftState(), -120, TPoint())) << "at its end the bar takes no more";
}

// A turn of the wheel over a form on a panel that nothing on the form takes
// goes on to the panel, once; a form that takes it keeps it.
TEST_F(ProgrammaticEvents, TheWheelOverAFormGoesOnToTheControlHoldingIt) {
    auto* holder = add<TPanel>();
    holder->setAlign(alClient);
    std::vector<int> turns;
    holder->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        turns.push_back(delta);
        handled = true;
    };
    auto* inner = NewForm<TForm>(nullptr);
    inner->setBorderStyle(bsNone);
    inner->setParent(holder);
    inner->setAlign(alClient);
    form->Show();
    inner->Show();
    process_events();
    turn_wheel(inner, 100, 100, -1);
    EXPECT_EQ(turns, std::vector<int>{-120});
    inner->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    turn_wheel(inner, 100, 100, 1);
    EXPECT_EQ(turns, std::vector<int>{-120}) << "taken by the form";
    inner->Free();
}

// --- keys --------------------------------------------------------------------

// A check box or radio button with a white caption on a black form, as the
// query strips have them: the caption is white and the mark of a checked one
// stands dark on its white box, so the user sees which is chosen.
TEST_F(ProgrammaticEvents, AWhiteCaptionLeavesTheCheckMarkDark) {
    form->setColor(clBlack);
    auto* check = add<TCheckBox>();
    auto* radio = add<TRadioButton>();
    check->SetBounds(10, 10, 120, 20);
    radio->SetBounds(10, 40, 120, 20);
    for (TWinControl* c : std::initializer_list<TWinControl*>{check, radio}) {
        c->setCaption("月委託");
        c->Font()->Color = clWhite;
    }
    check->setChecked(true);
    radio->setChecked(true);
    form->Show();
    process_events();
    for (TWinControl* c : std::initializer_list<TWinControl*>{check, radio}) {
        SCOPED_TRACE(c->ClassName());
        EXPECT_EQ(c->widget()->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The indicator is the white box at the left; its mark is at the box's
        // centre.
        const QImage image = c->widget()->grab().toImage();
        int left = 99, right = -1, top = 99, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < std::min(image.width(), 16); ++x)
                if (qGray(image.pixel(x, y)) > 200) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GT(right, left) << "no white box";
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        int darkest = 255;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        EXPECT_LT(darkest, 110) << "the mark is hardly seen on its box";
    }
}

using Keys = FormFixture;

TEST_F(Keys, KeyPreviewGivesTheFormTheKeyFirstAndZeroSwallowsIt) {
    auto* e = add<TEdit>();
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        log.push_back("form:" + std::to_string(key));
        if (key == VK_F2) key = 0;
    };
    e->OnKeyDown = [&](TObject* s, WORD& key, TShiftState shift) {
        EXPECT_EQ(s, e);
        log.push_back("edit:" + std::to_string(key) + (shift.Contains(ssCtrl) ? "+ctrl" : ""));
    };
    show_and_activate(form);

    press_key(e, VK_F1);  // no preview: only the edit
    EXPECT_EQ(log, std::vector<std::string>{"edit:112"});
    log.clear();
    form->setKeyPreview(true);
    press_key(e, VK_F1);
    press_key(e, VK_F2);  // swallowed by the form
    press_key(e, 'C', TShiftState() << ssCtrl);
    EXPECT_EQ(log, (std::vector<std::string>{"form:112", "edit:112", "form:113", "form:67", "edit:67+ctrl"}));
}

TEST_F(Keys, AFormWithoutAFocusedControlTakesTheKeyItself) {
    // Chart forms have no edit: their own OnKeyDown sees the digits.
    std::vector<WORD> keys;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        keys.push_back(key);
        key = 0;
    };
    show_and_activate(form);
    press_key(form, VK_NUMPAD7);
    press_key(form, 'A', TShiftState() << ssShift);
    EXPECT_EQ(keys, (std::vector<WORD>{VK_NUMPAD7, 'A'}));
}

// The login dialog's Caps Lock hint reads the toggle bit.
TEST(KeyState, LockKeysReportTheirToggleInTheLowBit) {
    for (int vk : {VK_CAPITAL, VK_NUMLOCK}) {
        platform::set_lock_key_for_tests(vk, true);
        EXPECT_EQ(GetKeyState(vk) & 1, 1) << vk;
        platform::set_lock_key_for_tests(vk, false);
        EXPECT_EQ(GetKeyState(vk) & 1, 0) << vk;
        platform::set_lock_key_for_tests(vk, std::nullopt);
    }
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);  // offscreen: no keyboard to ask
}

TEST_F(Keys, KeyPressCanSwallowOrReplaceTheCharacter) {
    auto* e = add<TEdit>();
    form->setKeyPreview(true);
    form->OnKeyPress = [&](TObject*, wchar_t& k) {
        if (k == L'x') k = 0;  // the form refuses x
    };
    e->OnKeyPress = [&](TObject*, wchar_t& k) {
        if (k >= L'a' && k <= L'z') k = static_cast<wchar_t>(k - 32);
    };
    show_and_activate(form);
    type_text(e, "axb");
    EXPECT_EQ(e->Text(), "AB");
    // A keypad digit reaches OnKeyDown as VK_NUMPADn and types the digit.
    WORD seen = 0;
    e->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { seen = k; };
    press_key(e, VK_NUMPAD7);
    EXPECT_EQ(seen, VK_NUMPAD7);
    EXPECT_EQ(e->Text(), "AB7");
}

// The keys come with the text X gives them (Delete "\x7f", Ctrl+V "\x16",
// Shift+Tab none). Of the control characters only Enter, BackSpace, Escape
// and Tab (Shift+Tab too) are typed ones: Delete, the arrows, Home, End and Insert reach OnKeyDown alone, and
// Delete edits a box whose OnKeyPress lets digits alone through, as in a
// plain edit and a combo's edit. Ctrl's letters give no OnKeyPress either, so
// a paste reaches such a box too.
TEST_F(Keys, OnlyEnterBackSpaceEscapeAndTabAmongTheControlCharactersAreTyped) {
    auto* edit = add<TEdit>("edit");
    auto* combo = add<TComboBox>("combo");
    combo->setStyle(csDropDown);
    auto* digits = add<TEdit>("digits");
    combo->SetBounds(10, 40, 120, 24);
    digits->SetBounds(10, 70, 120, 24);
    show_and_activate(form);
    for (TWinControl* box : std::initializer_list<TWinControl*>{edit, combo, digits}) {
        SCOPED_TRACE(box->Name());
        std::vector<int> typed, downs;
        box->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { downs.push_back(k); };
        box->OnKeyPress = [&](TObject*, wchar_t& k) {
            typed.push_back(static_cast<int>(k));
            if (box == digits && k != 8 && k != 9 && k != 13 && !(k >= L'0' && k <= L'9')) k = 0;
        };
        box->setText("2330");
        focus(box);
        for (WORD key : {VK_HOME, VK_DELETE, VK_RIGHT, VK_DELETE, VK_INSERT, VK_END, VK_LEFT}) press_key(box, key);
        EXPECT_EQ(box->Text(), "30") << "Home, Delete, Right, Delete";
        EXPECT_EQ(typed, std::vector<int>{}) << "a key that types nothing";
        EXPECT_EQ(downs, (std::vector<int>{VK_HOME, VK_DELETE, VK_RIGHT, VK_DELETE, VK_INSERT, VK_END, VK_LEFT}));
        press_key(box, VK_BACK);
        EXPECT_EQ(box->Text(), "0");
        press_key(box, VK_RETURN);
        press_key(box, VK_ESCAPE);
        EXPECT_EQ(typed, (std::vector<int>{8, 13, 27}));
        typed.clear();
        paste_text(box, "2330");
        EXPECT_EQ(box->Text(), "2330") << "Ctrl+A, Ctrl+V";
        EXPECT_EQ(typed, std::vector<int>{});
        press_key(box, VK_TAB, TShiftState() << ssShift);
        EXPECT_EQ(typed, std::vector<int>{9}) << "Shift+Tab";
        focus(box);
        press_key(box, VK_TAB);
        EXPECT_EQ(typed, (std::vector<int>{9, 9}));
        box->OnKeyPress = nullptr;
        box->OnKeyDown = nullptr;
    }
}

TEST_F(Keys, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    auto* e = add<TEdit>();
    auto* ok = add<TButton>();
    ok->setDefault(true);
    ok->OnClick = note("ok");
    auto* cancel = add<TBitBtn>();
    cancel->setKind(bkCancel);
    cancel->OnClick = note("cancel");
    bool press_seen = false;
    e->OnKeyPress = [&](TObject*, wchar_t& k) {
        if (k == L'\r') press_seen = true;
    };
    show_and_activate(form);
    press_key(e, VK_RETURN);
    press_key(e, VK_ESCAPE);
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_FALSE(press_seen);  // the button took the Enter
}

TEST_F(Keys, EnterAndExitFollowTheFocus) {
    auto* a = add<TEdit>("a");
    auto* b = add<TEdit>("b");
    a->OnEnter = note("enter a");
    a->OnExit = note("exit a");
    b->OnEnter = note("enter b");
    show_and_activate(form);
    focus(a);
    focus(b);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(form->ActiveControl(), b);
}

TEST_F(Keys, SelectNextWalksTheTabOrderAcrossParentsAndWraps) {
    auto* stock = add<TEdit>("stock");
    auto* box = add<TPanel>("box");
    auto* price = new TEdit(form);
    price->setParent(box);
    price->setName("price");
    auto* qty = new TEdit(form);
    qty->setParent(box);
    qty->setName("qty");
    auto* label_like = add<TEdit>("noTab");
    label_like->setTabStop(false);
    auto* ok = add<TButton>("ok");
    // Tab orders: the panel's children swap places.
    stock->setTabOrder(0);
    box->setTabOrder(1);
    label_like->setTabOrder(2);
    ok->setTabOrder(3);
    qty->setTabOrder(0);
    price->setTabOrder(1);
    show_and_activate(form);
    struct Step {
        TWinControl* from;
        bool forward;
        TWinControl* to;
    };
    const Step steps[] = {
            {stock, true, qty}, {qty, true, price},  {price, true, ok}, {ok, true, stock},  // wraps
            {stock, false, ok}, {qty, false, stock},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(form->FindNextControl(s.from, s.forward, true), s.to) << s.from->Name();
    }
    EXPECT_EQ(form->FindNextControl(price, true, false), label_like);  // tab stops not checked
    form->SelectNext(stock, true, true);
    EXPECT_TRUE(qty->Focused());
    price->setEnabled(false);
    EXPECT_EQ(form->FindNextControl(qty, true, true), ok);
}

// --- alignment -----------------------------------------------------------------

TEST(Alignment, TopBottomLeftRightThenClientInTheVclOrder) {
    auto* form = new TForm(nullptr);
    form->setClientWidth(300);
    form->setClientHeight(200);
    auto make = [&](TAlign a, int size) {
        auto* p = new TPanel(form);
        p->setParent(form);
        p->SetBounds(0, 0, size, size);
        p->setAlign(a);
        return p;
    };
    // Set in this order; each new alTop panel at Top 0 goes above the others.
    TPanel* top1 = make(alTop, 20);
    TPanel* client = make(alClient, 10);
    TPanel* top2 = make(alTop, 30);
    TPanel* bottom = make(alBottom, 25);
    TPanel* left = make(alLeft, 40);
    TPanel* right = make(alRight, 50);

    struct Expect {
        TPanel* panel;
        TRect bounds;
    };
    auto check = [&](int w, int h) {
        const Expect expected[] = {
                {top2, Rect(0, 0, w, 30)},
                {top1, Rect(0, 30, w, 50)},
                {bottom, Rect(0, h - 25, w, h)},
                {left, Rect(0, 50, 40, h - 25)},
                {right, Rect(w - 50, 50, w, h - 25)},
                {client, Rect(40, 50, w - 50, h - 25)},
        };
        for (const Expect& e : expected) EXPECT_EQ(e.panel->BoundsRect(), e.bounds) << "at " << w << "x" << h;
    };
    check(300, 200);
    form->setClientWidth(500);
    form->setClientHeight(400);
    check(500, 400);
    // A hidden panel gives its room to the others.
    top2->Hide();
    EXPECT_EQ(top1->BoundsRect(), Rect(0, 0, 500, 20));
    EXPECT_EQ(client->BoundsRect(), Rect(40, 20, 450, 375));
    delete form;
}

// A deleted aligned control leaves no hole: the others close up over its
// room, as when a page's split panel is taken away.
TEST(Alignment, TheOthersCloseUpOverADeletedAlignedControl) {
    auto* form = new TForm(nullptr);
    form->setClientWidth(300);
    form->setClientHeight(200);
    auto make = [&](TAlign a, int height) {
        auto* p = new TPanel(form);
        p->setParent(form);
        p->SetBounds(0, 0, 300, height);
        p->setAlign(a);
        return p;
    };
    TPanel* lower = make(alTop, 50);
    TPanel* upper = make(alTop, 60);
    TPanel* rest = make(alClient, 10);
    ASSERT_EQ(lower->Top(), 60);
    ASSERT_EQ(rest->Top(), 110);
    delete upper;
    EXPECT_EQ(lower->Top(), 0);
    EXPECT_EQ(rest->Top(), 50);
    EXPECT_EQ(rest->Height(), 150);
    delete lower;
    EXPECT_EQ(rest->BoundsRect(), Rect(0, 0, 300, 200));
    delete form;
}

TEST(Alignment, OnResizeSeesTheNewClientSizeAndLaidOutChildren) {
    auto* form = NewForm<TForm>(nullptr);
    auto* bottom = new TPanel(form);
    bottom->setParent(form);
    bottom->setAlign(alBottom);
    std::vector<std::pair<int, int>> seen;  // client width, panel width
    form->OnResize = [&](TObject*) { seen.push_back({form->ClientWidth(), bottom->Width()}); };
    form->setClientWidth(333);
    show_and_activate(form);
    form->SetBounds(0, 0, 420, 300);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(333, 333));
    EXPECT_EQ(seen.back(), std::make_pair(420, 420));
    delete form;
}

TEST(Alignment, PanelBordersAndBevelsNarrowTheArea) {
    auto* panel = new TPanel(nullptr);
    panel->SetBounds(0, 0, 100, 80);
    panel->setBorderWidth(3);
    panel->setBevelInner(bvLowered);  // outer bvRaised by default: 1 + 1
    auto* child = new TPanel(panel);
    child->setParent(panel);
    child->setAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), Rect(5, 5, 95, 75));
    delete panel;
}

TEST(Alignment, AFormsBorderWidthNarrowsTheArea) {
    auto* form = NewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 150);
    auto* child = new TPanel(form);
    child->setParent(form);
    child->setAlign(alClient);
    form->setBorderWidth(4);
    EXPECT_EQ(child->BoundsRect(), Rect(4, 4, form->ClientWidth() - 4, form->ClientHeight() - 4));
    form->Free();
}

// A page's panels refuse to become narrower or lower than 20 pixels, whether
// code sets the size or the parent's alignment does.
TEST(Alignment, OnCanResizeMayRefuseOrChangeANewSize) {
    auto* form = NewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(form);
    panel->setParent(form);
    panel->SetBounds(10, 10, 100, 100);
    std::vector<std::pair<int, int>> asked;
    panel->OnCanResize = [&](TObject*, int& w, int& h, bool& resize) {
        asked.emplace_back(w, h);
        if (w < 20 || h < 20) resize = false;
        if (w == 77) w = 70;
    };
    panel->SetBounds(10, 10, 15, 100);
    EXPECT_EQ(panel->BoundsRect(), Rect(10, 10, 110, 110));  // refused: nothing moves
    panel->setWidth(77);
    EXPECT_EQ(panel->Width(), 70);
    panel->setLeft(30);  // a move alone is not asked about
    EXPECT_EQ(asked.size(), 2u);
    panel->setAlign(alClient);
    const int client_w = form->ClientWidth();
    EXPECT_EQ(panel->Width(), client_w);
    form->setClientWidth(10);  // the alignment's new size is refused too
    EXPECT_EQ(panel->Width(), client_w);
    form->Free();
}

TEST(Alignment, SplitterResizesItsNeighbourWithinLimits) {
    auto* form = new TForm(nullptr);
    form->setClientWidth(400);
    form->setClientHeight(200);
    auto* left = new TPanel(form);
    left->setParent(form);
    left->setWidth(100);
    left->setAlign(alLeft);
    auto* split = new TSplitter(form);
    split->setParent(form);
    split->setLeft(100);
    split->setAlign(alLeft);
    split->setMinSize(30);
    auto* rest = new TPanel(form);
    rest->setParent(form);
    rest->setAlign(alClient);
    show_and_activate(form);
    EXPECT_EQ(split->ResizeControl(), left);

    std::vector<int> asked;
    split->OnCanResize = [&](TObject*, int& size, bool& accept) {
        asked.push_back(size);
        accept = size != 200;  // refuse exactly 200
    };
    int moved = 0;
    split->OnMoved = [&](TObject*) { ++moved; };
    auto drag_by = [&](int dx) {
        mouse_down(split, 1, 50);
        mouse_move(split, 1 + dx, 50);
        mouse_up(split, 1 + dx, 50);
    };
    drag_by(50);
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(split->Left(), 150);
    EXPECT_EQ(rest->BoundsRect(), Rect(153, 0, 400, 200));
    drag_by(-500);  // MinSize holds
    EXPECT_EQ(left->Width(), 30);
    drag_by(1000);  // leaves MinSize for the rest: 400 - 30 - 3
    EXPECT_EQ(left->Width(), 367);
    EXPECT_EQ(asked, (std::vector<int>{150, 30, 367}));
    EXPECT_EQ(moved, 3);
    delete form;
}

// --- drag and drop, hover, timers ---------------------------------------------

TEST_F(FormFixture, DragDeliversTheSourceAndEndsWithTheTarget) {
    auto* src = add<TPanel>("src");
    src->SetBounds(0, 0, 100, 100);
    src->setDragMode(dmAutomatic);
    auto* dst = add<TPanel>("dst");
    dst->SetBounds(200, 0, 100, 100);
    auto* refuse = add<TPanel>("refuse");
    refuse->SetBounds(0, 150, 100, 100);
    show_and_activate(form);

    std::vector<TDragState> states;
    TObject* over_source = nullptr;
    TObject* dropped = nullptr;
    TPoint drop_at;
    dst->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState st, bool& accept) {
        states.push_back(st);
        over_source = source;
        accept = true;
    };
    dst->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
        dropped = source;
        drop_at = {x, y};
    };
    refuse->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };
    refuse->OnDragDrop = [&](TObject*, TObject*, int, int) { log.push_back("dropped on refuse"); };
    TObject* end_target = reinterpret_cast<TObject*>(1);
    src->OnEndDrag = [&](TObject*, TObject* target, int, int) { end_target = target; };
    int clicks = 0;
    src->OnClick = [&](TObject*) { ++clicks; };

    drag(src, Point(10, 10), dst, Point(30, 40));
    EXPECT_EQ(over_source, src);
    EXPECT_EQ(dropped, src);
    EXPECT_EQ(drop_at, Point(30, 40));
    EXPECT_EQ(end_target, dst);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), dsDragEnter);
    EXPECT_EQ(clicks, 0);  // a drag is not a click

    drag(src, Point(10, 10), refuse, Point(5, 5));
    EXPECT_EQ(end_target, nullptr);
    EXPECT_TRUE(log.empty());

    // A custom drag object from OnStartDrag is what the target sees.
    TDragObject custom;
    src->OnStartDrag = [&](TObject*, TDragObject*& obj) { obj = &custom; };
    drag(src, Point(10, 10), dst, Point(5, 5));
    EXPECT_EQ(dropped, &custom);

    // A small move stays a click.
    click(src);
    EXPECT_EQ(clicks, 1);
}

// A quote board starts its drag from OnMouseMove with a flag of its own set
// around BeginDrag, and only acts in OnStartDrag while that flag is up.
TEST_F(FormFixture, StartDragFiresInsideBeginDragThenTheDragWaitsForFivePixels) {
    auto* src = add<TPanel>("src");
    src->SetBounds(0, 0, 100, 100);
    auto* dst = add<TPanel>("dst");
    dst->SetBounds(200, 0, 100, 100);
    show_and_activate(form);
    bool dragging = false;
    bool pressed = false;
    src->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { pressed = true; };
    src->OnMouseMove = [&](TObject*, TShiftState, int, int) {
        if (!pressed) return;
        pressed = false;
        dragging = true;
        src->BeginDrag(false);
        log.push_back(src->Dragging() ? "after BeginDrag: dragging" : "after BeginDrag: idle");
        dragging = false;
    };
    src->OnStartDrag = [&](TObject*, TDragObject*&) { log.push_back(dragging ? "start inside" : "start outside"); };
    int overs = 0;
    dst->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
        ++overs;
        accept = true;
    };
    TObject* end_target = reinterpret_cast<TObject*>(1);
    int ends = 0;
    src->OnEndDrag = [&](TObject*, TObject* target, int, int) {
        ++ends;
        end_target = target;
    };
    EXPECT_EQ(Mouse->DragThreshold(), 5);

    // Released before the threshold: the drag still ends, over nothing.
    mouse_down(src, 50, 50);
    mouse_move(src, 51, 50);  // the board calls BeginDrag here
    EXPECT_EQ(log, (std::vector<std::string>{"start inside", "after BeginDrag: dragging"}));
    mouse_move(src, 54, 50);  // 4 pixels from the press: still waiting
    mouse_up(src, 54, 50);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(end_target, nullptr);
    EXPECT_FALSE(src->Dragging());

    // Five pixels along one axis moves the drag; it ends on the target.
    log.clear();
    mouse_down(src, 50, 50);
    mouse_move(src, 50, 51);
    EXPECT_EQ(log.front(), "start inside");
    mouse_move(src, 50, 55);
    QPoint on_dst = dst->widget()->mapToGlobal(QPoint(20, 20));
    QPoint in_src = src->widget()->mapFromGlobal(on_dst);
    mouse_move(src, in_src.x(), in_src.y());
    mouse_up(src, in_src.x(), in_src.y());
    EXPECT_GT(overs, 0);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(end_target, dst);
}

TEST_F(FormFixture, HoverFiresAfterTheMouseRests) {
    auto* p = add<TPanel>();
    p->SetBounds(0, 0, 100, 100);
    std::vector<TPoint> hovers;
    QElapsedTimer since_move;
    qint64 rested = 0;
    p->OnMouseHover = [&](TObject*, TShiftState, int x, int y) {
        hovers.push_back({x, y});
        rested = since_move.elapsed();
    };
    int leaves = 0;
    p->OnMouseLeave = [&](TObject*) { ++leaves; };
    show_and_activate(form);
    mouse_move(p, 10, 10);
    process_events(50);
    mouse_move(p, 20, 25);  // moving again restarts the wait
    since_move.start();
    Application->ProcessMessagesUntil([&] { return !hovers.empty(); }, 3000);
    EXPECT_EQ(hovers, std::vector<TPoint>{Point(20, 25)});
    EXPECT_GE(rested, 280);
    mouse_move(p, 30, 30);
    mouse_leave(p);  // leaving cancels a pending hover
    process_events(400);
    EXPECT_EQ(hovers.size(), 1u);
    EXPECT_EQ(leaves, 1);
}

TEST(Timers, ATimerFiresWhileAModalBoxIsUp) {
    auto* timer = new TTimer(nullptr);
    timer->setInterval(20);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    BoxAnswers boxes;
    boxes.otherwise([&](const platform::ModalRequest&) {
        // The box is up: the event loop keeps running while it waits.
        Application->ProcessMessagesUntil([&] { return ticks >= 3; }, 2000);
        return platform::ModalAnswer{IDOK, "", clBlack};
    });
    EXPECT_EQ(MessageBox(nullptr, "連線中斷", "提示", MB_OK), IDOK);
    EXPECT_GE(ticks, 3);
    timer->setEnabled(false);
    int stopped_at = ticks;
    process_events(60);
    EXPECT_EQ(ticks, stopped_at);
    delete timer;
}

// --- buttons -------------------------------------------------------------------

TEST_F(FormFixture, SpeedButtonGroups) {
    auto* day = add<TSpeedButton>();
    auto* week = add<TSpeedButton>();
    auto* min1 = add<TSpeedButton>();
    auto* min5 = add<TSpeedButton>();
    for (auto* b : {day, week}) b->setGroupIndex(1);
    for (auto* b : {min1, min5}) b->setGroupIndex(2);
    min1->setAllowAllUp(true);  // spreads to the group
    int clicks = 0;
    for (auto* b : {day, week, min1, min5}) b->OnClick = [&](TObject*) { ++clicks; };
    show_and_activate(form);

    click(day);
    EXPECT_TRUE(day->Down());
    click(week);
    EXPECT_TRUE(week->Down());
    EXPECT_FALSE(day->Down());
    click(week);  // without AllowAllUp it stays down
    EXPECT_TRUE(week->Down());
    click(min5);
    click(min5);  // AllowAllUp: all up
    EXPECT_FALSE(min5->Down());
    EXPECT_EQ(clicks, 5);

    day->setDown(true);  // code: the group follows, no click
    EXPECT_FALSE(week->Down());
    EXPECT_EQ(clicks, 5);
}

TEST_F(FormFixture, ButtonModalResultAndColourButton) {
    auto* b = add<TColorButton>("btnBuy");
    b->setCaption("買");
    b->setColor(static_cast<TColor>(12224766));
    b->Font()->Color = clRed;
    b->setModalResult(mrYes);
    EXPECT_EQ(b->ClassName(), "TColorButton");
    EXPECT_EQ(b->FaceColor(), 12224766);
    EXPECT_EQ(b->TextColor(), clRed);
    BoxAnswers boxes;
    boxes.on_form("", [&](TCustomForm*) {
        click(b);
        return 0;
    });
    EXPECT_EQ(form->ShowModal(), mrYes);
}

// --- lists ---------------------------------------------------------------------

TEST_F(FormFixture, ListBoxItemsSelectionAndClicks) {
    auto* lb = add<TListBox>();
    lb->SetBounds(0, 0, 120, 200);
    lb->Items()->SetCommaText("甲,乙,丙");
    EXPECT_EQ(lb->ItemIndex(), -1);
    int clicks = 0;
    lb->OnClick = [&](TObject*) { ++clicks; };
    lb->setItemIndex(2);  // code: no click
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(lb->Selected(2));
    show_and_activate(form);
    TRect r = lb->ItemRect(1);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(lb->ItemAtPos(Point(r.Left + 2, r.Top + 2), true), 1);
    EXPECT_EQ(lb->ItemAtPos(Point(5, 190), true), -1);
    EXPECT_EQ(lb->ItemAtPos(Point(5, 190), false), 3);
    click_at(lb, r.Left + 5, r.Top + 3);
    EXPECT_EQ(lb->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    lb->Items()->Delete(2);  // the selection at 1 stays
    EXPECT_EQ(lb->ItemIndex(), 1);
    lb->Clear();
    EXPECT_EQ(lb->ItemIndex(), -1);
}

TEST_F(FormFixture, OwnerDrawnItemsPaintThroughOnDrawItem) {
    std::vector<std::pair<int, bool>> drawn;  // index, is the closed box
    TDrawItemEvent draw = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        drawn.push_back({index, state.Contains(odComboBoxEdit)});
        TCanvas* canvas = control == nullptr                  ? nullptr
                          : dynamic_cast<TComboBox*>(control) ? static_cast<TComboBox*>(control)->Canvas()
                                                              : static_cast<TListBox*>(control)->Canvas();
        ASSERT_NE(canvas, nullptr);
        canvas->Brush()->Color = index == 0 ? clRed : clBlue;
        canvas->FillRect(rect);
    };
    auto* cb = add<TComboBox>();
    cb->SetBounds(0, 0, 120, 24);
    cb->setStyle(csOwnerDrawFixed);
    cb->Items()->SetCommaText("紅,藍");
    cb->setItemIndex(0);
    cb->OnDrawItem = draw;
    auto* lb = add<TListBox>();
    lb->SetBounds(0, 40, 120, 100);
    lb->setStyle(lbOwnerDrawFixed);
    lb->setItemHeight(20);
    lb->Items()->SetCommaText("紅,藍");
    lb->OnDrawItem = draw;
    show_and_activate(form);
    QImage img(QString::fromStdString(render_to_home(form, "owner_draw")));
    ASSERT_FALSE(img.isNull());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(0, true)), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(1, false)), drawn.end());
    TRect second = lb->ItemRect(1);
    QPoint in_list = lb->widget()->mapTo(form->widget(), QPoint(second.Left + 10, second.Top + 10));
    EXPECT_EQ(QColor(img.pixel(in_list)), QColor(Qt::blue));
    EXPECT_EQ(lb->ItemRect(1).Height(), 20);
}
