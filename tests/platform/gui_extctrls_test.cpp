// Images, image lists, status bar, progress bar, labels, labelled edits,
// hint window, tray icon, Screen and Mouse.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QImage>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/test_home.h"

using namespace testsupport;

// Builds controls in code, drives them through their setters, calls and simulated input, and reads
// the outcome back from getters, pixels or logs kept by event handlers. Controls owned by a form
// go with form->Free(), while those made without an owner are deleted at the end of their test. A
// form is shown and activated before it is rendered, typed into or given mouse moves; layout and
// range rules are checked without that. Screen and Application are shared by the whole process, so
// the tests that change the cursor or the main form set them back.
TEST(Images, LoadsJpegAndPngAndRefusesBrokenFiles) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(test_home()) / "img";
    fs::create_directories(dir);
    // Width and height differ so that swapped dimensions would show. Only sizes are compared
    // later, so JPEG's lossy colours cannot matter.
    QImage src(8, 6, QImage::Format_RGB32);
    src.fill(Qt::blue);
    ASSERT_TRUE(src.save(QString::fromStdString((dir / "a.png").string())));
    ASSERT_TRUE(src.save(QString::fromStdString((dir / "a.jpg").string()), "JPG"));
    std::ofstream(dir / "broken.jpg") << "not a picture";

    auto* image = new TImage(nullptr);
    image->setAutoSize(true);
    for (const char* name : {"a.png", "a.jpg"}) {
        // Both files have the same size; without Clear() the second pass could succeed on the
        // first picture's dimensions.
        image->Picture()->Clear();
        image->Picture()->LoadFromFile((dir / name).string());
        EXPECT_EQ(image->Picture()->Width(), 8) << name;
        EXPECT_EQ(image->Picture()->Height(), 6) << name;
        EXPECT_EQ(image->Width(), 8) << name;  // AutoSize
    }
    // Unreadable content and a missing path must raise the same exception, and both must fail
    // before the loaded picture is replaced.
    EXPECT_THROW(image->Picture()->LoadFromFile((dir / "broken.jpg").string()), EInvalidGraphic);
    EXPECT_THROW(image->Picture()->LoadFromFile((dir / "missing.png").string()), EInvalidGraphic);
    EXPECT_EQ(image->Picture()->Width(), 8);  // the old picture stays
    delete image;
}

TEST(Images, ImageListScalesMasksAndDraws) {
    auto* list = new TImageList(nullptr);
    list->setWidth(4);
    list->setHeight(4);
    TBitmap bmp(8, 8);
    bmp.Canvas()->Brush()->Color = clRed;
    bmp.Canvas()->FillRect(Rect(0, 0, 8, 8));
    bmp.Canvas()->Brush()->Color = clFuchsia;
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // The 8 × 8 bitmap is scaled to the list's 4 × 4 cell, so the fuchsia 4 × 4 corner shrinks to
    // about 2 × 2: pixel (0, 0) falls in the mask and (3, 3) in the red. The returned value is the
    // new image's index.
    EXPECT_EQ(list->AddMasked(&bmp, clFuchsia), 0);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->image(0).size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(list->image(0).pixel(0, 0)), 0);    // masked corner
    EXPECT_EQ(qAlpha(list->image(0).pixel(3, 3)), 255);  // red part

    TBitmap target(10, 10);
    target.Canvas()->Brush()->Color = clWhite;
    target.Canvas()->FillRect(Rect(0, 0, 10, 10));
    // Drawn at (2, 2), image pixel (0, 0) lands on target (2, 2) and leaves the white there, and
    // image pixel (3, 3) lands on (5, 5) in red.
    list->Draw(target.Canvas(), 2, 2, 0);
    EXPECT_EQ(QColor(target.Image().pixel(2, 2)), QColor(Qt::white));  // transparent
    EXPECT_EQ(QColor(target.Image().pixel(5, 5)), QColor(Qt::red));
    list->Draw(target.Canvas(), 0, 0, 7);  // a bad index draws nothing
    // The list holds one image, so 7 and 3 are both out of range: Draw ignores that, Delete
    // throws.
    EXPECT_THROW(list->Delete(3), EListError);
    delete list;
}

TEST(Bars, StatusBarPanelsAndProgressClamp) {
    auto* form = NewForm<TForm>(nullptr);
    form->setClientWidth(300);
    form->setClientHeight(100);
    auto* bar = new TStatusBar(form);
    bar->setParent(form);
    EXPECT_EQ(bar->Align(), alBottom);
    // Top plus height equals the client height, 100, whatever height the bar itself takes.
    EXPECT_EQ(bar->Top() + bar->Height(), 100);
    bar->setSimpleText("行情連線中");
    TStatusPanel* p0 = bar->Panels()->Add();
    p0->setText("帳號");
    p0->setWidth(80);
    bar->Panels()->Add()->setText("委託回報");
    EXPECT_EQ(bar->Panels()->Count(), 2);
    EXPECT_EQ((*bar->Panels())[1]->Index(), 1);
    EXPECT_THROW(bar->Panels()->Items(2), EListError);
    show_and_activate(form);
    EXPECT_FALSE(render_to_home(form, "status_bar").empty());

    auto* progress = new TProgressBar(form);
    // Position is kept between Min and Max at each change: 70 is cut to 50, 10 plus a step of 15
    // gives 25, and raising Min to 30 pulls that 25 up with it.
    progress->setMax(50);
    progress->setPosition(70);
    EXPECT_EQ(progress->Position(), 50);
    progress->setPosition(10);
    progress->setStep(15);
    progress->StepIt();
    EXPECT_EQ(progress->Position(), 25);
    progress->setMin(30);
    EXPECT_EQ(progress->Position(), 30);
    form->Free();
}

TEST(Labels, AutoSizeFollowsTheCaptionAndTheLabelFollowsItsEdit) {
    auto* form = NewForm<TForm>(nullptr);
    auto* label = new TLabel(form);
    label->setParent(form);
    label->setCaption("漲");
    int narrow = label->Width();
    label->setCaption("漲跌幅百分比");
    // Six characters against one should be about six times as wide; asking for more than three
    // times leaves room for font differences and padding.
    EXPECT_GT(label->Width(), narrow * 3);
    label->setAutoSize(false);
    label->setCaption("漲");
    EXPECT_GT(label->Width(), narrow * 3);  // keeps its size

    auto* edit = new TLabeledEdit(form);
    edit->setParent(form);
    edit->EditLabel()->setCaption("數量");
    edit->SetBounds(100, 50, 80, 21);
    // The label is a child of the form, not of the edit, so the edit has to place and hide it
    // itself. Above, the label's bottom plus the spacing meets the edit's top at 50; on the left,
    // its right side plus the spacing meets the edit's left at 100.
    TLabel* l = edit->EditLabel();
    EXPECT_EQ(l->Parent(), form);
    EXPECT_EQ(l->Left(), 100);
    EXPECT_EQ(l->Top() + l->Height() + edit->LabelSpacing(), 50);
    edit->setLabelPosition(lpLeft);
    EXPECT_EQ(l->Left() + l->Width() + edit->LabelSpacing(), 100);
    edit->Hide();
    EXPECT_FALSE(l->Visible());

    auto* adv = new TAdvEdit(form);
    adv->setParent(form);
    adv->setEditType(etNumeric);
    adv->setLabelCaption("短期天數: ");
    adv->setText("12");
    EXPECT_EQ(adv->IntValue(), 12);
    EXPECT_EQ(adv->LabelCaption(), "短期天數: ");
    EXPECT_EQ(adv->ClassName(), "TAdvEdit");
    show_and_activate(form);
    type_text(adv, "a3");  // numbers only
    EXPECT_EQ(adv->Text(), "123");
    form->Free();  // the labels go with their form, their edits first or not
}

TEST(HintWindow, ShowsTextAtARectangle) {
    auto* hint = new THintWindow(nullptr);
    TRect need = hint->CalcHintRect(200, "開 100.5\n高 101\n低 99.5");
    EXPECT_GT(need.Height(), need.Width() / 10);
    // Bounds takes left, top, width and height, so this reaches from (300, 200) to (420, 300);
    // Rect takes the four edges instead.
    TRect at = Bounds(300, 200, 120, 100);
    hint->ActivateHint(at, "開 100.5");
    EXPECT_TRUE(hint->Showing());
    EXPECT_EQ(hint->BoundsRect(), at);
    EXPECT_EQ(hint->Caption(), "開 100.5");
    hint->ReleaseHandle();
    EXPECT_FALSE(hint->Showing());
    delete hint;
}

TEST(TrayIcon, KeepsItsStateHeadlessAndForgetsADeletedMenu) {
    auto* owner = new TComponent(nullptr);
    auto* tray = new TRzTrayIcon(owner);
    auto* menu = new TPopupMenu(owner);
    tray->setHint("翔禾 - 鼎弈AP下單系統");
    tray->setPopupMenu(menu);
    tray->setVisible(true);
    tray->ShowBalloonHint("成交回報", "2330 買進 1 張");
    EXPECT_TRUE(tray->Visible());
    EXPECT_EQ(tray->BalloonHint(), "2330 買進 1 張");
    // The menu dies before its owner, so it must leave the owner's list as well as the tray's
    // pointer; otherwise deleting the owner would free it a second time.
    delete menu;
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    delete owner;
}

// The self-update disables the icon; the tray menu's 顯示 restores the program.
TEST(TrayIcon, DisabledLeavesTheTrayAndRestoreAppBringsTheMainFormBack) {
    auto* tray = new TRzTrayIcon(nullptr);
    tray->setVisible(true);
    EXPECT_TRUE(tray->Enabled());
    EXPECT_TRUE(tray->Shown());
    // Shown needs both Visible and Enabled. Visible keeps its value while the icon is disabled, so
    // enabling it again is enough to bring it back.
    tray->setEnabled(false);
    EXPECT_FALSE(tray->Shown());
    EXPECT_TRUE(tray->Visible());
    tray->setEnabled(true);
    EXPECT_TRUE(tray->Shown());

    std::vector<std::string> clicks;
    tray->OnClick = [&](TObject* s) { clicks.push_back(s == tray ? "click" : "?"); };
    tray->OnDblClick = [&](TObject*) { clicks.push_back("double"); };
    tray->Click();
    tray->DblClick();
    EXPECT_EQ(clicks, (std::vector<std::string>{"click", "double"}));

    auto* main_form = NewForm<TForm>(nullptr);
    Application->setMainForm(main_form);
    main_form->Show();
    // Minimized and hidden are separate states, and RestoreApp has to undo both on the form
    // registered as the main one.
    main_form->setWindowState(wsMinimized);
    main_form->Hide();
    tray->RestoreApp();
    EXPECT_TRUE(main_form->Visible());
    EXPECT_EQ(main_form->WindowState(), wsNormal);
    Application->setMainForm(nullptr);
    main_form->Free();
    delete tray;
}

TEST(ScreenAndMouse, CursorWorkAreaAndPointer) {
    Screen->setCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->setCursor(crDefault);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->WorkAreaHeight(), 0);

    auto* form = NewForm<TForm>(nullptr);
    form->SetBounds(50, 60, 200, 100);
    auto* panel = new TPanel(form);
    panel->setParent(form);
    panel->SetBounds(10, 10, 50, 50);
    show_and_activate(form);
    EXPECT_GE(Screen->FormCount(), 1);
    mouse_move(panel, 5, 7);
    // The driver takes panel coordinates and the cursor is kept in screen coordinates, so the
    // point must survive the conversion both ways.
    EXPECT_EQ(Mouse->CursorPos(), panel->ClientToScreen(Point(5, 7)));
    EXPECT_EQ(panel->ScreenToClient(Mouse->CursorPos()), Point(5, 7));
    form->Free();
}

TEST(Bars, UpDownStepsItsEditWithinItsRange) {
    auto* form = NewForm<TForm>(nullptr);
    auto* qty = new TEdit(form);
    qty->setParent(form);
    auto* ud = new TUpDown(form);
    ud->setParent(form);
    ud->setMin(1);
    ud->setMax(499);
    ud->setPosition(1);
    ud->setAssociate(qty);
    EXPECT_EQ(qty->Text(), "1");
    std::vector<std::string> log;
    // Bound after setAssociate, which already wrote "1" into the edit, so the log starts with the
    // first click.
    qty->OnChange = [&](TObject*) { log.push_back("change " + qty->Text()); };
    ud->OnClick = [&](TObject*, TUDBtnType b) { log.push_back(b == btNext ? "next" : "prev"); };

    ud->Click(btNext);
    EXPECT_EQ(log, (std::vector<std::string>{"change 2", "next"}));  // the edit first
    qty->setText("498");                                             // typed by the user
    // The step starts from the edit's text, not from the stored position of 2: 498 becomes 499,
    // and the second click changes nothing.
    ud->Click(btNext);
    ud->Click(btNext);  // stops at Max
    EXPECT_EQ(qty->Text(), "499");
    EXPECT_EQ(ud->Position(), 499);
    qty->setText("abc");  // not a number: from the last position
    // With no number to read, the step falls back on the stored 499 and gives 498.
    ud->Click(btPrev);
    EXPECT_EQ(qty->Text(), "498");
    ud->setWrap(true);
    ud->setPosition(1);
    // With Wrap on, a step down from 1 goes round to 499, and the next step up returns to 1.
    ud->Click(btPrev);
    EXPECT_EQ(ud->Position(), 499);
    ud->nextButton()->click();  // the arrow itself
    EXPECT_EQ(ud->Position(), 1);
    delete qty;  // a deleted edit is forgotten
    EXPECT_EQ(ud->Associate(), nullptr);
    ud->Click(btNext);
    form->Free();
}

TEST(Bars, ToolBarLinesUpItsButtonsAndRadioGroupClicks) {
    auto* form = NewForm<TForm>(nullptr);
    form->setClientWidth(300);
    auto* bar = new TToolBar(form);
    bar->setParent(form);
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 0, 300, 29));
    auto* day = new TToolButton(form);
    day->setCaption("日");
    day->setParent(bar);
    auto* sep = new TToolButton(form);
    sep->setStyle(tbsSeparator);
    sep->setParent(bar);
    auto* week = new TToolButton(form);
    week->setCaption("週");
    week->setParent(bar);
    EXPECT_EQ(day->Left(), 0);
    EXPECT_EQ(sep->Left(), day->Width());
    // The separator is 8 pixels wide; once the first button is 40 wide and the bar arranged again,
    // the third starts at 40 + 8 = 48.
    EXPECT_EQ(week->Left(), day->Width() + 8);
    day->setWidth(40);
    bar->arrange();
    EXPECT_EQ(week->Left(), 48);
    EXPECT_EQ(week->ClassName(), "TToolButton");

    auto* group = new TRadioGroup(form);
    group->setParent(form);
    group->SetBounds(0, 40, 200, 80);
    group->setColumns(2);
    group->Items()->SetCommaText("成交價,買價,賣價");
    std::vector<int> clicks;
    group->OnClick = [&](TObject*) { clicks.push_back(group->ItemIndex()); };
    group->setItemIndex(0);  // in code too
    // Setting the index it already has fires no OnClick, so the log holds one 0, then the 2 from
    // the real button.
    group->setItemIndex(0);
    show_and_activate(form);
    ASSERT_NE(group->button(2), nullptr);
    group->button(2)->click();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->button(0)->isChecked());
    EXPECT_EQ(clicks, (std::vector<int>{0, 2}));
    EXPECT_FALSE(render_to_home(form, "toolbar").empty());
    form->Free();
}

TEST(Bars, DateTimePickerKeepsDateAndTimeAndTellsUserChanges) {
    struct Case {
        double value;
        const char* text;
    };
    // A TDateTime counts days from 1899-12-30, with the time as a fraction: .5 is noon. The last
    // value is about 0.09 ms short of midnight, and rounding to whole milliseconds carries it into
    // the next date.
    const Case cases[] = {
            {0.0, "1899-12-30T00:00:00.000"},
            {46377.5, "2026-12-21T12:00:00.000"},
            {46377.999999999, "2026-12-22T00:00:00.000"},  // rounds into the next day
    };
    for (const Case& c : cases) {
        QDateTime q = platform::to_qdatetime(TDateTime(c.value));
        EXPECT_EQ(q.toString(Qt::ISODateWithMs).toStdString(), c.text) << c.value;
    }
    EXPECT_DOUBLE_EQ(platform::from_qdatetime(platform::to_qdatetime(TDateTime(46377.25))).Val, 46377.25);

    auto* picker = new TDateTimePicker(nullptr);
    int changes = 0;
    picker->OnChange = [&](TObject*) { ++changes; };
    picker->setDate(TDateTime(2026, 12, 21));
    // Each setter must leave the other half alone. 9:30 has no exact binary fraction of a day,
    // hence the tolerance when it is read back.
    picker->setTime(TDateTime(9, 30, 0, 0));
    EXPECT_EQ(picker->Date(), TDateTime(2026, 12, 21));
    EXPECT_NEAR(picker->Time().Val, TDateTime(9, 30, 0, 0).Val, 1e-9);
    EXPECT_EQ(picker->dateTimeEdit()->text().toStdString(), "2026/12/21");
    // Setting the date or time in code stays silent; a change made in the Qt editor counts as the
    // user's and fires OnChange once.
    EXPECT_EQ(changes, 0);
    picker->dateTimeEdit()->setDate(QDate(2026, 12, 22));  // as the user picks
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->Date(), TDateTime(2026, 12, 22));
    delete picker;
}
