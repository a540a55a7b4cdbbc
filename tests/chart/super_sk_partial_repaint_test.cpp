// A live trade repaints only the strip of the newest bars of each chart
// (the K-line and two fixture panels of one host): the window and every
// chart's bitmap must then be, pixel for pixel, what a full repaint of the
// same bars draws. Trades move within the value range (a strip), past it (a
// full repaint), with the cursor on a bar in view and off the view, and the
// window is rendered to PNG after each (shots/super_sk_partial_*.png).
#include "stores/Dealed_Tick.h"
#include "stores/MinTick.h"
#include "stores/StockOther.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/FixtureIndicator.h"
// (the computations before Qt's keywords)
#include "chart/TfrmSimpleKMap_Graph.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "sk_host_fixture.h"
#include "super_sk_fixture.h"
#include "support/gui_driver.h"
#include "support/image_diff.h"
#include "support/web_peer_suite.h"

using namespace sktest;

namespace {

constexpr TColor kMarker = RGB(0x12, 0x34, 0x56);

class PartialRepaint : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        file_instruments();
        use_peer(*peer);
        set_chart_pages(*peer, page_args());
        remove_caches();
        set_trading_days(t2_date, t1_date, t_date);
        set_server_time("2026/06/30 08:50:00");
        MyGVar::instance()->set("INFO_STOP_TIME", "08:30:00");
        forms::rt_tick() = forms::RtTickLink();
        Dealed_Tick t;
        t.seq = 40;
        t.tP = 52.0f;
        t.open = t.high = t.low = t.tP;
        t.totQ = 900;
        t.tQ = 1;
        t.time = "08:59:59";
        MyMinTick::instance()->set("2330", &t, "1");
        MyStockOther::instance()->set("2330", &t);
        forms::rt_tick().get_seq = [](const std::string& id, int, const std::string& field) -> std::string {
            return field == "tO" && id == "2330" ? "52.00" : "";
        };
        host = new_host();
        TPanel* parent = host->Panel1;
        for (int n = 0; n < 3; ++n) {
            auto* panel = new TPanel(parent);
            panel->setParent(parent);
            panel->setAlign(n == 0 ? alTop : alBottom);
            panel->setHeight(n == 0 ? 300 : 120);
            chart::SkForm* c = nullptr;
            if (n == 0)
                c = new chart::TfrmSimpleKMap_Graph(Application, panel);
            else
                c = new chart::TfrmFixtureOSCMap_Graph(Application, panel);
            c->AfterConstruction();
            c->setAlign(alClient);
            c->Show();
            c->set_Data("");
            charts.push_back(c);
        }
        testsupport::process_events();
        open_stock(host, "2330");
        testsupport::process_events();
    }
    void TearDown() override {
        for (auto* c : charts) c->Close();
        close_host(host);
        forms::rt_tick() = forms::RtTickLink();
    }

    void trade(int seq, double price, const std::string& time) {
        NameValue msg;
        Dealed_Tick tick;
        Trade t;
        t.seq = seq;
        t.price = price;
        t.total = 1000 + seq;
        t.time = time;
        trade_message(msg, "2330", t, tick);
        host->Update_Form(&msg);
        testsupport::process_events();
    }
    // The charts' windows as rendered to PNG (the host's own controls, with
    // the stock box's blinking caret, left out); the whole host is saved
    // beside them to look at.
    std::vector<QImage> windows_png(const std::string& name) {
        testsupport::save_shot(host, name);
        std::vector<QImage> out;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            const std::string path = testsupport::save_shot(charts[i], name + "_chart" + std::to_string(i));
            EXPECT_FALSE(path.empty());
            out.push_back(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32));
        }
        return out;
    }

    TfrmSuperSk* host = nullptr;
    std::vector<chart::SkForm*> charts;
};

TEST_F(PartialRepaint, LiveTradesShowWhatAFullRepaintShows) {
    struct Row {
        const char* name;
        double price;
        const char* time;
        int cursor;  // the bar the cursor goes to first, -1: none
    };
    const Row rows[] = {
            {"up a tick", 52.05, "09:00:10", -1},
            {"down two ticks", 51.95, "09:00:11", -1},
            {"the same price", 51.95, "09:00:12", -1},
            {"a minute later", 52.10, "09:01:02", -1},
            {"cursor on the newest bar", 52.15, "09:01:03", 0},
            {"cursor further back", 52.00, "09:01:04", 5},
            {"far above the range", 75.00, "09:02:00", -1},
            {"back in the range", 52.20, "09:02:01", -1},
    };
    std::vector<int> strips(charts.size(), 0);
    int seq = 1000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.cursor >= 0) host->Move_VLine(row.cursor);
        testsupport::process_events();
        // A marker in each bitmap's top left corner, which only a full
        // repaint clears: it tells a strip from a full repaint.
        std::vector<TColor> corner;
        for (auto* c : charts) {
            corner.push_back(c->bmpMap->Canvas()->Pixels(1, 1));
            c->bmpMap->Canvas()->setPixels(1, 1, kMarker);
        }
        trade(++seq, row.price, row.time);
        std::vector<QImage> partial;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            chart::SkForm* c = charts[i];
            if (c->bmpMap->Canvas()->Pixels(1, 1) == kMarker) {
                ++strips[i];
                c->bmpMap->Canvas()->setPixels(1, 1, corner[i]);
            }
            // The cross line's whole copy took the marker to the window.
            if (c->Canvas()->Pixels(1, 1) == kMarker) c->Canvas()->setPixels(1, 1, corner[i]);
            partial.push_back(c->bmpMap->Image().copy());
        }
        const std::vector<QImage> shown = windows_png("super_sk_partial_" + std::to_string(seq));
        // The same bars repainted in full, as a refresh did before.
        for (auto* c : charts) {
            c->Paint_Map(true);
            if (c->view_start <= c->cursor_seq && c->cursor_seq < c->view_start + c->view_count)
                c->Draw_CrossLine(c->cursor_seq);
        }
        testsupport::process_events();
        const std::vector<QImage> full = windows_png("super_sk_partial_" + std::to_string(seq) + "_full");
        for (std::size_t i = 0; i < charts.size(); ++i) {
            SCOPED_TRACE(charts[i]->ClassName() + " " + std::to_string(i));
            EXPECT_EQ(testsupport::differing_box(partial[i], charts[i]->bmpMap->Image()), "")
                    << "the bitmap differs from a full repaint's";
            ASSERT_FALSE(shown[i].isNull());
            EXPECT_EQ(testsupport::differing_box(shown[i], full[i]), "") << "the window differs from a full repaint's";
        }
    }
    // Moves inside the range took the strip on every chart; the trade far
    // above it widened the K-line's range: a full repaint.
    for (std::size_t i = 0; i < charts.size(); ++i) {
        SCOPED_TRACE(charts[i]->ClassName() + " " + std::to_string(i));
        EXPECT_GE(strips[i], 4);
    }
    EXPECT_LT(strips[0], static_cast<int>(std::size(rows)));
}

}  // namespace
