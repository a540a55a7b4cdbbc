// Today's settlement estimate against the fake account service: the
// holder making its lower half first, the non-day-trade total reported
// down and added to the day-trade profit, the lower half asking the
// service only when the upper one did, the 64-bit decimal sums, the
// panels, colours and sizes; rendered to PNG.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include <fstream>

#include "account/BCInfo.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "order/GridHolder.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "report/BillDetail.h"
#include "report/SettleGrids.h"
#include "report_fixture.h"

using namespace reporttest;

namespace {

class Settle : public ReportTest {
protected:
    void TearDown() override {
        if (holder) holder->Free();
        ReportTest::TearDown();
    }
    TfrmPayH* open(int height = 500) {
        holder = NewForm<TfrmPayH>(Application, nullptr);
        holder->SetBounds(0, 0, 1200, height);
        holder->set_Data("");
        holder->show_Data();
        return holder;
    }
    TfrmPayNAG* upper() { return dynamic_cast<TfrmPayNAG*>(holder->upper_form); }
    TfrmPayAG* lower() { return dynamic_cast<TfrmPayAG*>(holder->lower_form); }
    static std::string last(TfrmBGrid* g, const std::string& col) {
        return g->gidData->Cells(g->grid_col->get_col_idx(col), g->gidData->RowCount() - 1);
    }
    TfrmPayH* holder = nullptr;
};

// A non-day-trade line of the service with its net amount (field 19).
std::string nag_line(const std::string& stock, const std::string& net) {
    return "<l>X,2024/05/06,現股,S,2330," + stock + ",1000,50,50000,71,0,0,0,0,0,0,0,0," + net +
           ",52,1929,T1,0,0,整股,W,0,0,,0</l>";
}

}  // namespace

TEST(SettlementSum, SixtyFourBitsAndDecimalsRoundedOnce) {
    struct Case {
        std::vector<std::string> cells;
        int64_t sum;
    } cases[] = {
            {{"2,000,000,000", "2,000,000,000"}, 4000000000LL},  // beyond 32 bits
            {{"12.5"}, 13},                                      // a decimal counts
            {{"0.4", "0.4"}, 1},                                 // rounded once, not per cell
            {{"-12.5"}, -13},
            {{"", "abc", "-50,071"}, -50071},
    };
    for (const auto& c : cases) EXPECT_EQ(report::settlement_sum(c.cells), c.sum);
}

TEST_F(Settle, HolderMakesItsHalvesAndAddsTheDayTradeProfit) {
    open(300);
    ASSERT_NE(upper(), nullptr);
    ASSERT_NE(lower(), nullptr);
    EXPECT_FALSE(lower()->is_up);
    EXPECT_EQ(holder->PanelMB->Height(), (300 - 68) / 2);
    // The lower half was made first, the upper one's query then asked both.
    EXPECT_FALSE(calls("pbms1003").empty());
    EXPECT_FALSE(calls("pbms4001").empty());
    // The fixture: five trades (the day trade left out); the pairs' profit 4,102 + 646.
    EXPECT_EQ(upper()->gidData->RowCount(), 1 + 5 + 1);
    EXPECT_EQ(last(upper(), "stock_name"), "合計");
    const std::string net = last(upper(), "net_amt");
    EXPECT_EQ(net, "-202,668");
    EXPECT_EQ(lower()->panel(2), net);
    EXPECT_EQ(lower()->panel(4), "4,748");
    EXPECT_EQ(lower()->panel(6), "-197,920");
    EXPECT_EQ(last(lower(), "mb_sum"), "");  // no false "0" for what the service never sends
    EXPECT_EQ(upper()->gidData->FontColors(upper()->grid_col->get_col_idx("net_amt"), upper()->gidData->RowCount() - 1),
              RGB(0, 255, 0));
    holder->setHeight(700);
    holder->FormResize(holder);
    holder->Show();
    EXPECT_TRUE(shot(holder, "report_PayH"));
}

// The blue caption 非當沖 reads on the black of its panel: its brightest
// pixel stands well above the background (clBlue's 0,0,255 barely did).
TEST_F(Settle, TheBlueCaptionReadsOnItsBlackPanel) {
    open(500);
    holder->Show();
    testsupport::process_events();
    const QImage image = upper()->Panel1->widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 50 && x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.blue() > p.red() + 60) lightest = std::max(lightest, qGray(p.rgb()));
        }
    EXPECT_GT(lightest, 110) << "the caption is too dark on black";
}

TEST_F(Settle, LowerHalfAsksOnlyWhenTheUpperOneDid) {
    open();
    std::ofstream(service_log, std::ios::trunc).close();
    upper()->btnHideQryClick(upper()->btnHideQry);  // nothing stale: both refill
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(lower()->panel(4), "4,748");
    at("10:01:00");
    upper()->btnQueryClick(upper()->btnQry);
    EXPECT_EQ(calls("pbms1003").size(), 1u);
    EXPECT_EQ(calls("pbms4001").size(), 1u);
    // Detail and summary give the same totals.
    const std::string detail = last(upper(), "net_amt");
    upper()->rbSummary->setChecked(true);
    upper()->rbDetailClick(upper()->rbSummary);
    EXPECT_EQ(last(upper(), "net_amt"), detail);
    EXPECT_LT(upper()->gidData->RowCount(), 7);
}

TEST_F(Settle, DayOverTwoBillionAndDecimalAmounts) {
    set_service("\"replace\": {\"pbms1003\": \"" + nag_line("台積電", "2000000000") + nag_line("台積電", "2000000000") +
                nag_line("台積電", "12.5") + "\", \"pbms4001\": \"\"}");
    open();
    EXPECT_EQ(last(upper(), "net_amt"), "4,000,000,013");
    EXPECT_EQ(lower()->panel(2), "4,000,000,013");
    EXPECT_EQ(lower()->panel(6), "4,000,000,013");
    EXPECT_EQ(status(upper()).rfind("資料 : 3 筆", 0), 0u) << status(upper());
}

TEST_F(Settle, FailureStopsTheWalkAndTheLowerHalfStillAsks) {
    set_service("\"fail\": {\"1234567\": {\"pbms1003\": \"exception\"}}");
    open();
    EXPECT_EQ(upper()->gidData->RowCount(), 1);
    EXPECT_EQ(status(upper()).rfind("查詢結果: 無法取得資料, 伺服器回傳錯誤 !", 0), 0u) << status(upper());
    EXPECT_FALSE(calls("pbms4001").empty());
    EXPECT_TRUE(MyBCInfo::instance()->getQryFlag("Pay"));  // asked again next time
}

// ------------------------------------------------------------ holders

TEST_F(Settle, HolderTable) {
    struct Case {
        const char* name;
        std::function<LumoraForm*()> make;
        int upper_height_at_300;
        const char* upper_class;
        const char* lower_class;
    } cases[] = {
            {"PayH", [] { return NewForm<TfrmPayH>(Application, nullptr); }, 116, "TfrmPayNAG", "TfrmPayAG"},
            {"BillH", [] { return NewForm<TfrmBillH>(Application, nullptr); }, 200, "TfrmBillDetail", "TfrmBillDay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LumoraForm* f = c.make();
        f->SetBounds(0, 0, 1000, 300);
        // Only a lower part: the upper grid keeps its defaults.
        f->set_Data("<MS><fsz>12</fsz></MS>");
        f->show_Data();
        f->setHeight(300);
        f->OnResize(f);
        auto* pay = dynamic_cast<TfrmPayH*>(f);
        auto* bill = dynamic_cast<TfrmBillH*>(f);
        order::GridHolder& h = pay ? pay->holder : bill->holder;
        EXPECT_EQ(h.PanelMB->Height(), c.upper_height_at_300);
        ASSERT_NE(h.upper_form, nullptr);
        ASSERT_NE(h.lower_form, nullptr);
        EXPECT_EQ(h.upper_form->ClassName(), c.upper_class);
        EXPECT_EQ(h.lower_form->ClassName(), c.lower_class);
        auto* upper = dynamic_cast<TfrmBGrid*>(h.upper_form);
        auto* lower = dynamic_cast<TfrmBGrid*>(h.lower_form);
        EXPECT_EQ(upper->req_font_size, 9);
        EXPECT_EQ(lower->req_font_size, 12);
        // font_size before a right click changes nothing; after one on the lower grid, only it.
        NameValue font;
        font.set("data_type", "font_size");
        font.set("add_size", "1");
        f->Update_Form(&font);
        EXPECT_EQ(upper->req_font_size, 9);
        NameValue right;
        right.set("data_type", "right_click_form");
        right.set("tag", pay ? "PayAG" : "BillDay");
        f->Update_Form(&right);
        f->Update_Form(&font);
        EXPECT_EQ(lower->req_font_size, 13);
        EXPECT_EQ(upper->req_font_size, 9);
        // Bill detail's encoded settings string is taken as it is: settings round trip.
        const std::string saved = f->get_setting();
        EXPECT_NE(saved.find("<MS>"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("<MB>"), std::string::npos) << saved;
        f->Free();
        serve_queue();
    }
}

TEST_F(Settle, BillDetailAlignmentAndColours) {
    auto* d = NewForm<TfrmBillDetail>(Application, nullptr);
    d->SetBounds(0, 0, 1200, 300);
    d->set_Data("");
    d->show_Data();
    ASSERT_GE(d->c_buy_sell, 0);
    d->gidData->setRowCount(4);
    d->gidData->setCells(d->c_buy_sell, 1, "買");
    d->gidData->setCells(d->c_buy_sell, 2, "賣");
    d->gidData->setCells(d->c_buy_sell, 3, "");
    struct Case {
        int row;
        TColor back, text;
    } cases[] = {{1, RGB(255, 181, 181), clBlack}, {2, RGB(181, 255, 181), clBlack}, {3, clBlack, clWhite}};
    for (const auto& c : cases) {
        TBrush b;
        TFont f;
        d->gidDataGetCellColor(d->gidData, c.row, d->c_buy_sell, TGridDrawState(), &b, &f);
        EXPECT_EQ(b.Color, c.back) << c.row;
        EXPECT_EQ(f.Color, c.text) << c.row;
    }
    TAlignment a = taLeftJustify;
    TVAlignment v = vtaTop;
    d->gidDataGetAlignment(d->gidData, 0, d->c_stock_id, a, v);
    EXPECT_EQ(a, taCenter);
    d->gidDataGetAlignment(d->gidData, 1, d->c_stock_id, a, v);
    EXPECT_EQ(a, taLeftJustify);
    d->gidDataGetAlignment(d->gidData, 1, d->c_buy_sell, a, v);
    EXPECT_EQ(a, taCenter);
    d->gidDataGetAlignment(d->gidData, 1, d->grid_col->get_col_idx("net_pay"), a, v);
    EXPECT_EQ(a, taRightJustify);
    // After the columns move, init_grid finds them again.
    d->grid_col->move_col("buy_sell", 0);
    d->init_grid();
    EXPECT_EQ(d->c_buy_sell, 0);
    d->Free();
}
