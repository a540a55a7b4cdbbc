// The five market overviews against the fake quote server: a full day of
// both markets' index records (every 5 seconds, with one record out of
// order and one with a malformed time) reaches them through RtTick's stored
// records, and the record of 13:30 redraws them all. Rendered to PNG.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include "boards_fixture.h"
#include "core/GVar.h"
#include "forms/RtTickLink.h"
#include "overview_fixture.h"
#include "platform/Grids.h"
#include "support/gui_driver.h"
#include "support/process.h"
#include "support/test_home.h"
#include "views/BSTMap.h"
#include "views/TseOtcMap.h"
#include "views/TseOtcTfeInfo.h"
#include "views/TypeUpDn.h"
#include "views/TypeV.h"

using namespace boardtest;
using namespace std::chrono_literals;

namespace {

// The day is 4 MB of JSON: written here, at test time.
std::string write_scenario() {
    const std::string out = testsupport::test_home() + "/overview.json";
    testsupport::ChildProcess p;
    if (!p.start({"python3", testsupport::source_path("tests/peers/quote/make_overview.py"), out})) return {};
    auto status = p.wait(120s);
    return status && *status == 0 ? out : std::string();
}

template <class T>
T* open(int w, int h, const std::string& settings = "999999") {
    auto* f = NewForm<T>(Application, new_host(w, h));
    f->setAlign(alClient);
    f->isOnTop = true;
    f->Show();
    f->set_Data(settings);
    f->show_Data();
    return f;
}

TEST(OverviewsOnTheQuotePeer, ADayOfIndexRecordsAndTheCloseRedrawAllFive) {
    const std::string scenario = write_scenario();
    ASSERT_FALSE(scenario.empty());
    Road road;
    std::string names = "加權指數", sort = "1";
    for (int i = 1; i < 30; ++i) {
        names += ",類" + std::to_string(i);
        sort += "," + std::to_string(i + 1);
    }
    overviewtest::set_index_lists(names, sort, "櫃買指數,櫃電子,櫃生技", "1,2,3");
    MyGVar::instance()->set("N_ET", "13:30");
    ASSERT_TRUE(road.open(scenario, "2330"));
    ASSERT_TRUE(wait_until(
            [] {
                const forms::StoredRecords* s = forms::rt_get_Storage("999999");
                return s && s->size() > 200;
            },
            60s));
    const forms::StoredRecords* stored = forms::rt_get_Storage("999999");
    EXPECT_LE(stored->size(), 280u) << "RtTick keeps one record a minute";

    auto* chart = open<TfrmTseOtcMap>(800, 420);
    auto* wave = open<TfrmBSTMap>(900, 650);
    auto* list = open<TfrmTypeV>(320, 760);
    auto* gains = open<TfrmTypeUpDn>(900, 360);
    auto* summary = open<TfrmTseOtcTfeInfo>(640, 200);
    pump_for(300ms);
    EXPECT_GT(chart->series.size(), 200u);
    EXPECT_GT(wave->positions.size(), 200u);
    EXPECT_FALSE(list->gidData->Cells(1, 1).empty());
    EXPECT_GT(gains->max_change, 0);
    EXPECT_FALSE(summary->gidInfo->Cells(1, 1).empty());

    ASSERT_TRUE(road.play("close"));
    ASSERT_TRUE(wait_until([&] { return chart->last_minute == 13 * 60 + 30; }, 30s)) << chart->last_minute;
    EXPECT_TRUE(wait_until([&] { return summary->gidInfo->Cells(2, 5).find("筆") != std::string::npos; }, 10s));
    EXPECT_EQ(wave->last_minute, 13 * 60 + 30);
    const NameValue* newest = stored->rbegin()->second.get();
    EXPECT_EQ(list->gidData->Cells(1, 1), newest->get("tP0"));
    pump_for(300ms);
    shot(chart, "peer_index_chart");
    shot(wave, "peer_wave_chart");
    shot(list, "peer_sector_list");
    shot(gains, "peer_sector_gains");
    shot(summary, "peer_market_summary");
}

}  // namespace
