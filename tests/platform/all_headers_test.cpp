// Every platform header in one translation unit, so that two of them can
// never again define the same name (a grid and an edit share most forms).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/Big5.h"
#include "platform/Buttons.h"
#include "platform/Classes.h"
#include "platform/ColorBox.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Grids.h"
#include "platform/Http.h"
#include "platform/IniFiles.h"
#include "platform/ListView.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/Popups.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "platform/version.h"

TEST(AllHeaders, AGridAndAnEditShareAFormAndTheScrollStyle) {
    auto* form = NewForm<TForm>(nullptr);
    auto* grid = new TAdvStringGrid(form);
    grid->setParent(form);
    grid->setScrollBars(ssVertical);
    auto* memo = new TMemo(form);
    memo->setParent(form);
    memo->setScrollBars(ssVertical);
    auto* filter = new TEdit(form);
    filter->setParent(form);
    EXPECT_EQ(grid->ScrollBars(), memo->ScrollBars());
    form->Free();
}

// A memo without a border is the window colour up to its edge.
TEST(AllHeaders, AMemoWithoutBorderDrawsNoFrame) {
    TMemo memo(nullptr);
    memo.SetBounds(0, 0, 80, 40);
    auto corner = [&] {
        QImage img(memo.widget()->size(), QImage::Format_RGB32);
        memo.widget()->render(&img);
        return platform::from_qcolor(img.pixelColor(0, 0));
    };
    memo.setColor(clWhite);
    const TColor framed = corner();
    memo.setBorderStyle(bsNone);
    EXPECT_EQ(memo.BorderStyle(), bsNone);
    EXPECT_NE(framed, clWhite);
    EXPECT_EQ(corner(), clWhite);
}
