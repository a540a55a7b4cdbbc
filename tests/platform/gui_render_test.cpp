// Rendering: a form with Chinese captions renders to PNG with the mapped
// fonts, and a form's canvas keeps GDI-style drawing.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QWidget>

#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Fonts.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

using namespace testsupport;

// Each row is checked at two levels: the name lookup must give the expected family, and Qt must
// then resolve that family to a font that is really there.
TEST(Fonts, WindowsNamesMapToInstalledFonts) {
    struct Case {
        const char* name;
        const char* family;
    };
    // The set-up script installs the faces with the metrics the forms were
    // drawn for: a Ming face for 細明體, Arial's metrics for Arial.
    const Case cases[] = {
            {"細明體", "AR PL UMing TW"},        {"新細明體", "AR PL UMing TW"}, {"PMingLiU", "AR PL UMing TW"},
            {"微軟正黑體", "WenQuanYi Zen Hei"}, {"Arial", "Liberation Sans"},   {"Tahoma", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::installed_font_family(c.name), c.family) << c.name;
        QFont f(QString::fromUtf8(c.family));
        // QFontInfo describes the font Qt ended up with, not the one asked for. Without this check
        // a missing family would fall back to another face, and only the pixels of later tests
        // would show it.
        EXPECT_TRUE(QFontInfo(f).exactMatch()) << c.family << " is not installed";
    }
    // A Latin face draws Chinese characters with the Ming face.
    platform::install_font_mapping();
    TFont arial;
    arial.Name = "Arial";
    // Qt tries the families in order for each character, so Latin text keeps Liberation Sans and
    // only characters it lacks go on to the Ming face. Swapping the two would change the Latin
    // glyphs as well.
    EXPECT_EQ(arial.ToQFont().families(), QStringList({"Liberation Sans", "AR PL UMing TW"}));
    // A name with no mapping comes back unchanged.
    EXPECT_EQ(platform::installed_font_family("Courier New"), "Courier New");
}

namespace {

// QRect's right() and bottom() are the last pixel inside, left + width - 1, hence the <= in both
// loops; an empty rectangle gives 0. The rectangle must lie within the image, as QImage::pixel has
// no valid answer outside it. Grey runs from 0 for black to 255 for white, so mid grey at 128 does
// not count as dark.
int count_dark_pixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

}  // namespace

// Builds a form with many kinds of control, renders it to a file and loads that back. Only the
// picture's size and the first label are checked; the other controls just have to get through
// showing and rendering.
TEST(Render, AChineseLoginFormRendersReadably) {
    auto* form = NewForm<TForm>(nullptr);
    form->setCaption("鼎弈AP下單系統 - 登入");
    form->setClientWidth(360);
    form->setClientHeight(220);
    form->Font()->Name = "細明體";
    // By the VCL convention a negative Height is the character height in pixels, here 15, without
    // the extra leading a positive value would include.
    form->Font()->Height = -15;

    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->setCaption("檔案(&F)");
    menu->Items()->Add(file);
    auto* help = new TMenuItem(form);
    help->setCaption("說明(&H)");
    menu->Items()->Add(help);
    form->setMenu(menu);

    auto* title = new TPanel(form);
    title->setParent(form);
    title->setHeight(36);
    title->setAlign(alTop);
    title->setCaption("歡迎使用翔禾證券下單系統");
    title->setColor(clNavy);
    title->Font()->Color = clWhite;
    title->Font()->Style = TFontStyles() << fsBold;

    auto* status = new TStatusBar(form);
    status->setParent(form);
    status->setSimpleText("連線中，請稍候…");

    // Labels share the left edge at 20 and sit 4 pixels below the top of the field they name, such
    // as 58 beside an edit at 54, so that the text lines up with the field's text.
    auto label = [&](const std::string& caption, int top) {
        auto* l = new TLabel(form);
        l->setParent(form);
        l->setCaption(caption);
        l->setLeft(20);
        l->setTop(top);
        return l;
    };
    TLabel* user_label = label("身分證字號", 58);
    auto* user = new TEdit(form);
    user->setParent(form);
    user->SetBounds(120, 54, 200, 24);
    user->setText("A123456789");
    label("密碼", 92);
    auto* pwd = new TEdit(form);
    pwd->setParent(form);
    pwd->SetBounds(120, 88, 200, 24);
    pwd->setPasswordChar(L'*');
    pwd->setText("secret");
    label("市場", 126);
    auto* market = new TComboBox(form);
    market->setParent(form);
    market->SetBounds(120, 122, 120, 24);
    market->setStyle(csDropDownList);
    market->Items()->SetCommaText("上市,上櫃,興櫃");
    // The items have to be in the list before one can be chosen; index 0 is the first of the three
    // names split at the commas.
    market->setItemIndex(0);
    auto* remember = new TCheckBox(form);
    remember->setParent(form);
    remember->SetBounds(250, 124, 100, 20);
    remember->setCaption("記住帳號");
    remember->setChecked(true);
    auto* ok = new TColorButton(form);
    ok->setParent(form);
    ok->SetBounds(120, 156, 90, 30);
    ok->setCaption("登入");
    ok->setColor(static_cast<TColor>(12224766));
    ok->Font()->Color = clRed;
    auto* cancel = new TButton(form);
    cancel->setParent(form);
    cancel->SetBounds(230, 156, 90, 30);
    cancel->setCaption("取消");

    show_and_activate(form);
    std::string path = render_to_home(form, "login_form");
    ASSERT_FALSE(path.empty());
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // The picture is compared with Width and Height, not with the 360 by 220 given for the client
    // area. The label check below relies on this, as it uses widget coordinates as pixel
    // coordinates.
    EXPECT_EQ(img.width(), form->Width());
    EXPECT_EQ(img.height(), form->Height());

    // The label draws its Chinese caption in the mapped CJK font: glyph
    // pixels where the label sits.
    QWidget* lw = user_label->widget();
    EXPECT_EQ(QFontInfo(lw->font()).family(), "AR PL UMing TW");
    // mapTo turns the label's own origin into a position on the form's widget, so the rectangle
    // stays right if a menu or panel moves the label down.
    QRect label_rect(lw->mapTo(form->widget(), QPoint(0, 0)), lw->size());
    // More than 20 dark pixels for five characters is a low bar that leaves room for differences
    // in glyph smoothing. It shows that something was drawn, not which glyphs, and it means
    // something only while the label's background is lighter than grey 100.
    EXPECT_GT(count_dark_pixels(img, label_rect), 20);
    form->Free();
}

// Renders the same form three times and uses the paint counter and a few probe pixels to tell what
// OnPaint drew from what was drawn directly.
TEST(Render, FormCanvasDrawingShowsAndOnPaintRedraws) {
    auto* form = NewForm<TForm>(nullptr);
    form->setClientWidth(120);
    form->setClientHeight(80);
    form->setColor(clBlack);
    int paints = 0;
    form->OnPaint = [&](TObject*) {
        ++paints;
        TCanvas* c = form->Canvas();
        c->Brush()->Color = clRed;
        c->FillRect(Rect(0, 0, 10, 10));
    };
    show_and_activate(form);
    std::string path = render_to_home(form, "canvas");
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(paints, 1);
    // (5, 5) lies well inside the 10 by 10 square and (50, 50) well outside it, so neither probe
    // depends on how the square's edges are treated.
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(50, 50)), QColor(Qt::black));

    // Drawing outside OnPaint shows as drawn, without a fresh OnPaint.
    int before = paints;
    TCanvas* c = form->Canvas();
    // clLime is green at full strength, which is what Qt::green means as well; clGreen is darker
    // and would fail the comparison below. The line runs from x 20 to 60 at y 40, so the probe at
    // (30, 40) is on it.
    c->Pen()->Color = clLime;
    c->MoveTo(20, 40);
    c->LineTo(60, 40);
    img = QImage(QString::fromStdString(render_to_home(form, "canvas2")));
    EXPECT_EQ(QColor(img.pixel(30, 40)), QColor(Qt::green));
    EXPECT_EQ(paints, before);
    // Invalidate paints afresh: the line is gone, OnPaint's square stays.
    form->Invalidate();
    img = QImage(QString::fromStdString(render_to_home(form, "canvas3")));
    // OnPaint never touches this pixel, so black here means the form's background was cleared
    // before OnPaint ran.
    EXPECT_EQ(QColor(img.pixel(30, 40)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::red));
    form->Free();
}

TEST(Render, AFormGrownAfterTextDrawnOutsideOnPaintRepaints) {
    // Text drawn outside OnPaint leaves the canvas's painter open on the
    // form's surface; growing the form then replaces that surface.
    auto* form = NewForm<TForm>(nullptr);
    form->setClientWidth(120);
    form->setClientHeight(80);
    form->setColor(clBlack);
    int paints = 0;
    form->OnPaint = [&](TObject*) {
        ++paints;
        form->Canvas()->Brush()->Color = clRed;
        form->Canvas()->FillRect(Rect(0, 0, 10, 10));
    };
    show_and_activate(form);
    form->Canvas()->Font()->Color = clWhite;
    // The text has to be drawn before the form grows, since the open painter it leaves behind is
    // the state under test.
    form->Canvas()->TextOut(20, 20, "走勢");
    form->setClientWidth(240);
    form->setClientHeight(160);
    // Counted after both size changes, so a paint made while resizing does not satisfy the check
    // below; the rendering itself has to bring a new one.
    const int before = paints;
    QImage img(QString::fromStdString(render_to_home(form, "canvas_grown")));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(paints, before) << "the grown surface is painted afresh";
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::red));
    // (200, 140) is outside the first 120 by 80 surface and inside the 240 by 160 one, so it shows
    // that the added area got the form's colour.
    EXPECT_EQ(QColor(img.pixel(200, 140)), QColor(Qt::black));
    form->Free();
}
