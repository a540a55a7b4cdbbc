// A page layout keeps the settings of the reply views: a page holding the
// cancellable-order view at font size 12 is written to its entry text and
// built again from it whole.
#include "app/PagePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ReplyViews.h"
#include "order/TSReplyRst.h"
#include "platform/Pagers.h"

namespace {

TEST(ReplyPage, APageHoldingTheCancellableViewAtFontSize12IsSavedAndReloadedWhole) {
    // Registered before the first page is built, since the page creates its view from the entry
    // text.
    order::register_reply_views();
    MyGVar::instance()->set("create_panels_sk", "1");
    auto pager = std::make_unique<TAdvOfficePager>(nullptr);
    pager->SetBounds(0, 0, 1001, 601);
    // The views do not exist until create_panels_from_xPanel, so the new page, the last in the
    // pager, is made active and shown before that call.
    auto page_of = [&](const std::string& text) {
        auto* p = NewForm<TfrmPanel>(nullptr, -1, "page", false, pager.get());
        p->insert_xPanel_from_String(text);
        pager->setActivePageIndex(pager->AdvPageCount() - 1);
        p->Show();
        p->create_panels_from_xPanel();
        return p;
    };
    auto close = [](TfrmPanel* p) {
        p->clear_xPanel();
        delete p;
    };

    TfrmPanel* first = page_of("0:-1:-1:-1:3402:-1:-1:::/");
    auto* view = dynamic_cast<TfrmTSReplyRst*>(first->find_form_on_panel(first->Panel1));
    ASSERT_NE(view, nullptr);
    NameValue font;
    font.set("data_type", "font_size");
    font.set("size", "12");
    view->Update_Form(&font);
    // Joins the titles of the visible columns in order, so a column hidden, moved or renamed by
    // the reload changes the string.
    auto headers = [](TfrmTSReplyRst* v) {
        std::string out;
        for (int c = 0; c < v->gidData->ColCount(); ++c)
            if (!v->gidData->IsHiddenColumn(c)) out += v->gidData->Cells(c, 0) + "|";
        return out;
    };
    // Both strings are taken while the first page lives; after close, the text is all the second
    // page gets from it.
    const std::string shown = headers(view);
    const std::string text = first->get_xPanel_String();
    // If saving dropped the font size, the text would equal the one the page began with.
    EXPECT_NE(text, "0:-1:-1:-1:3402:-1:-1:::/") << "the settings were dropped";
    close(first);

    TfrmPanel* second = page_of(text);
    auto* again = dynamic_cast<TfrmTSReplyRst*>(second->find_form_on_panel(second->Panel1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->shown_font_size, 12);
    EXPECT_EQ(headers(again), shown);
    close(second);
    // Blanked again because the settings singleton outlives this test.
    MyGVar::instance()->set("create_panels_sk", "");
}

}  // namespace
