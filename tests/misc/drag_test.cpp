// The drag window through the framework's picker link, the chart's hover
// window and the line-width chooser.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmFindStock.h"
#include "misc/TfrmHighlight.h"
#include "misc/TfrmPenSetting.h"
#include "misc/TfrmTSCalNote.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "support/gui_driver.h"

namespace {

// Checks the small helper windows by their state after each call and, for the pen chooser, by the
// pixels it draws. The drag tests go through the global picker link, which misc::install fills,
// and watch the global pointer frmDrag, which must be null whenever no drag window exists. The
// hover window, the pen chooser and the finder's placement are called directly. The note window
// uses the link too, but outside the fixture, so its test installs and resets the link itself.
class Drag : public ::testing::Test {
protected:
    void SetUp() override { misc::install(); }
    // The drag is ended through the link, so this has to come before the link is replaced by an
    // empty one. The pending events run last, before the next test starts.
    void TearDown() override {
        forms::pickers().end_drag();
        forms::pickers() = forms::PickerLink{};
        testsupport::process_events();
    }
};

TEST_F(Drag, BeginCarriesTheStockAndEndForgetsIt) {
    auto& link = forms::pickers();
    EXPECT_EQ(link.drag_window(), nullptr);
    link.end_drag();  // nothing to end: harmless

    // After the caption come the stock and price that a drop target reads, then left, top and
    // width. The height of 25 is not passed in.
    link.begin_drag(nullptr, "2330 台積電", "2330", "585.00", 120, 90, 80);
    ASSERT_NE(frmDrag, nullptr);
    EXPECT_EQ(link.drag_window(), frmDrag);
    EXPECT_EQ(frmDrag->Label1->Caption(), "2330 台積電");
    EXPECT_EQ(frmDrag->drag_stock, "2330");
    EXPECT_EQ(frmDrag->drag_price, "585.00");
    EXPECT_EQ(TfrmDrag::get_src_form(frmDrag), nullptr);
    EXPECT_EQ(frmDrag->Left(), 120);
    EXPECT_EQ(frmDrag->Top(), 90);
    EXPECT_EQ(frmDrag->Width(), 80);
    EXPECT_EQ(frmDrag->Height(), 25);
    EXPECT_EQ(frmDrag->Color(), clYellow);
    EXPECT_EQ(frmDrag->Label1->Alignment(), taCenter);
    // It never takes the focus nor the mouse: the drop target stays the
    // control under the cursor.
    ASSERT_NE(frmDrag->widget(), nullptr);
    EXPECT_TRUE(frmDrag->widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(frmDrag->widget()->testAttribute(Qt::WA_ShowWithoutActivating));
    testsupport::render_to_home(frmDrag, "drag");

    // Ending the drag destroys the window and clears the pointer, so frmDrag must not be used
    // after this line without a check.
    link.end_drag();
    EXPECT_EQ(frmDrag, nullptr);
    EXPECT_EQ(link.drag_window(), nullptr);
}

// The window goes by the real cursor, not by the coordinates passed in, which are 0 here. With the
// cursor at 320, 310 its top becomes 283, and 25 pixels of height end at 308, two above the
// cursor, so the control below is the one hit next.
TEST_F(Drag, ACursorOnTheWindowMovesItClearAndADropOnItDoesNothing) {
    forms::pickers().begin_drag(nullptr, "A", "1101", "", 300, 300, 80);
    Mouse->setCursorPos(TPoint(320, 310));
    // Starts as true so that the refusal can be seen.
    bool accept = true;
    frmDrag->FormDragOver(frmDrag, nullptr, 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(frmDrag->Left(), 320 - 28);
    EXPECT_EQ(frmDrag->Top(), 310 - 27);
}

TEST_F(Drag, ASecondBeginReplacesTheFirstAndTheOwnerFreesIt) {
    auto& link = forms::pickers();
    link.begin_drag(nullptr, "A", "1101", "40.1", 0, 0, 80);
    link.begin_drag(nullptr, "B", "2317", "101", 10, 10, 100);
    ASSERT_NE(frmDrag, nullptr);
    EXPECT_EQ(frmDrag->drag_stock, "2317");
    EXPECT_EQ(frmDrag->Width(), 100);
    // Application owns the drag windows, so a first one left behind would still be among its
    // components and make the count 2.
    int drags = 0;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (dynamic_cast<TfrmDrag*>(Application->Components(i))) ++drags;
    EXPECT_EQ(drags, 1);
    // Freeing the window directly, past the link, must clear the pointer as well; the link then
    // reports no window.
    frmDrag->Free();
    EXPECT_EQ(frmDrag, nullptr);
    EXPECT_EQ(link.drag_window(), nullptr);
}

TEST(Hover, ShowsOnlyWithATextAndHidesWithoutTakingTheFocus) {
    TfrmHighlight hover(Application);
    hover.show_hint(10, 10);
    EXPECT_FALSE(hover.is_showing()) << "an empty text shows nothing";
    hover.hide_hint();
    EXPECT_FALSE(hover.is_showing());
    // The size comes from here and the position from show_hint: the window ends up 120 wide at
    // left 200, although the rectangle given here starts at 0.
    hover.set_content(0, 0, 120, 40, clBlack, clBtnHighlight, "收: 585.00\n量: 1200");
    hover.set_armed(true);
    EXPECT_TRUE(hover.is_armed());
    hover.show_hint(200, 150);
    EXPECT_TRUE(hover.is_showing());
    EXPECT_TRUE(hover.hint_window()->Showing());
    EXPECT_EQ(hover.hint_window()->Left(), 200);
    EXPECT_EQ(hover.hint_window()->Width(), 120);
    EXPECT_TRUE(hover.hint_window()->widget()->testAttribute(Qt::WA_ShowWithoutActivating));
    testsupport::render_to_home(hover.hint_window(), "hover");
    hover.hide_hint();
    EXPECT_FALSE(hover.is_showing());
    EXPECT_FALSE(hover.hint_window()->Showing());
}

TEST(PenSetting, WidthsOneToFiveAndTheModalResults) {
    // The list index is the width less one, so 3 selects item 2. Widths outside 1 to 5, such as 0,
    // 7 and -2, fall back to item 0, width 1.
    struct Case {
        int set;
        int selected;
        int width;
    } cases[] = {{0, 0, 1}, {7, 0, 1}, {3, 2, 3}, {5, 4, 5}, {-2, 0, 1}};
    for (const Case& c : cases) {
        auto* d = new TfrmPenSetting(Application);
        d->set_pen_style(c.set);
        EXPECT_EQ(d->cbxWatchPenWidth1->ItemIndex(), c.selected) << c.set;
        EXPECT_EQ(d->get_pen_style(), c.width) << c.set;
        d->Free();
    }
    testsupport::BoxAnswers boxes;
    for (bool ok : {true, false}) {
        auto* d = new TfrmPenSetting(Application);
        d->set_pen_style(2);
        // Registered before ShowModal, which does not return until the form closes. Returning 0
        // leaves the modal result to the button just clicked.
        boxes.on_form("畫線寬度", [&](TCustomForm*) {
            d->cbxWatchPenWidth1->setItemIndex(3);
            (ok ? d->btnOK : d->btnCancel)->Click();
            return 0;
        });
        EXPECT_EQ(d->ShowModal(), ok ? mrOk : mrCancel);
        // OK takes item 3, width 4. Cancel gives back the 2 set before, although the list was
        // moved in the same way.
        EXPECT_EQ(d->get_pen_style(), ok ? 4 : 2);
        d->Free();
    }
    // Each item is its sample line, i + 1 pixels thick, never its text.
    auto* d = new TfrmPenSetting(Application);
    // Five rows of 16 pixels on grey. Grey is neither dark nor white, so a pixel the item did not
    // paint stays recognisable.
    QImage image(100, 16 * 5, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter painter(&image);
        for (int i = 0; i < 5; ++i)
            d->cbxWatchPenWidth1->drawItem(&painter, i, Rect(0, 16 * i, 100, 16 * i + 16), TOwnerDrawState());
    }
    image.save(QString::fromStdString(platform::path_under_base("shots/pen_setting_lines.png")));
    for (int i = 0; i < 5; ++i) {
        int dark = 0;
        // Walks down column 50, the middle of the item, and counts the dark pixels: 1 for item 0,
        // up to 5 for item 4.
        for (int y = 16 * i; y < 16 * i + 16; ++y) {
            if (qGray(image.pixel(50, y)) < 128) ++dark;
            EXPECT_NE(image.pixel(50, y), QColor(Qt::gray).rgb()) << "filled white";
        }
        EXPECT_EQ(dark, i + 1) << "item " << i;
    }
    testsupport::render_to_home(d, "pen_setting");
    d->Free();
}

TEST(FinderPlace, KeptOnTheScreenUnderTheCursorAndAboveTheWorkAreasBottom) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    // Puts the cursor on the primary screen, so that the edges expected below are the ones that
    // apply.
    Mouse->setCursorPos(TPoint(whole.x() + 20, whole.y() + 20));
    // QRect's right and bottom are the last pixel inside, hence the + 1. On a screen 1920 wide
    // starting at 0, a window of 382 placed too far right moves to 1538. Downwards the work area
    // counts, with 10 pixels left free: a work area 1040 high gives 1040 - 240 - 10 = 790.
    struct Case {
        int left, top;
        int want_left, want_top;
    } cases[] = {
            {whole.x() + 30, whole.y() + 30, whole.x() + 30, whole.y() + 30},
            {whole.right() - 50, whole.y() + 30, whole.right() + 1 - 382, whole.y() + 30},
            {whole.x() + 30, work.bottom() - 20, whole.x() + 30, work.bottom() + 1 - 240 - 10},
    };
    for (const Case& c : cases) {
        const TPoint at = misc::place_near_cursor(c.left, c.top, 382, 240);
        EXPECT_EQ(at.X, c.want_left) << c.left << "," << c.top;
        EXPECT_EQ(at.Y, c.want_top) << c.left << "," << c.top;
    }
}

TEST(CalNote, WithoutItsPictureItIsAnEmptyWindowAndOneAtATime) {
    misc::install();
    forms::pickers().show_calc_note(50, 60);
    ASSERT_NE(frmTSCalNote, nullptr);
    TfrmTSCalNote* first = frmTSCalNote;
    EXPECT_FALSE(first->has_picture());
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->Caption(), "計算說明");
    // A second request while the note is up must keep the same window, which the comparison with
    // the first pointer shows.
    forms::pickers().show_calc_note(70, 80);
    EXPECT_EQ(frmTSCalNote, first);
    first->Close();
    // The pointer is looked at after the events have run, and first must not be used from here on.
    testsupport::process_events();
    EXPECT_EQ(frmTSCalNote, nullptr);
    forms::pickers() = forms::PickerLink{};
}

}  // namespace
