// The host's history loaders against the web peer's chart pages: when the
// service is asked and with which last_day, how the lines become day bars,
// what every bad reply leaves, and what the cache files hold afterwards.
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"
#include "support/web_peer_suite.h"

using namespace sktest;
namespace cs = testsupport::chart_series;

namespace {

testsupport::PageSpec body_page(const std::string& body) {
    testsupport::PageSpec p;
    p.body = body;
    return p;
}

// The generator's lines of a series that ends on t-1 (the peer's pages).
const std::vector<std::string>& peer_lines(const std::string& id, const std::string& kind = "tick") {
    return cs::lines(id, kind, t1_date, true);
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t n = from; n < from + count && n < lines.size(); ++n) out += lines[n] + "\r\n";
    return out;
}

// The local clock held still, at one moment, while it lives: the server
// clock shows the time last set on it until the next is set. The system's
// clock again afterwards, at the time the fixture sets.
class HeldClock {
public:
    HeldClock() {
        MyDiffDT::instance()->set_local_clock([] { return TDateTime(46000.5); });
    }
    ~HeldClock() {
        MyDiffDT::instance()->set_local_clock(nullptr);
        set_server_time("2026/06/30 10:00:00");
    }
};

class History : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        file_instruments();
        use_peer(*peer);
        set_chart_pages(*peer, page_args());
        peer->clear_requests();
        remove_caches();
        set_trading_days(t2_date, t1_date, t_date);
        set_server_time("2026/06/30 10:00:00");
        GVar* g = MyGVar::instance();
        for (const char* key :
             {"INFO_STOP_TIME", "HOLD_TRANS_TIME", "MBS_TRANS_TIME", "FILE_SK", "ROTATE_TIME", "HTTP_TIMEOUT"})
            g->set(key, "");
        g->set("INFO_STOP_TIME", "08:30:00");
        host = new_host();
    }
    void TearDown() override {
        close_host(host);
        platform::set_modal_hook(nullptr);
    }

    // The stock on the host without loading bars (set_Data alone).
    void pick(const std::string& id) { host->set_Data(id); }

    std::vector<testsupport::WebRequest> requests_to(const std::string& page) {
        std::vector<testsupport::WebRequest> out;
        for (auto& r : peer->requests())
            if (r.path.find(page) != std::string::npos) out.push_back(r);
        return out;
    }
    // The last_day a request carried ("none" without a request).
    std::string last_day_sent(const std::string& page) {
        auto rs = requests_to(page);
        if (rs.empty()) return "none";
        const std::string text = rs.back().body.empty() ? rs.back().query : rs.back().body;
        std::size_t at = text.find("last_day=");
        if (at == std::string::npos) return "?";
        return text.substr(at + 9, text.find('&', at) - at - 9);
    }

    TfrmSuperSk* host = nullptr;
};

TEST_F(History, LoadDecisionByTimeKindAndCache) {
    struct Row {
        const char* name;
        const char* now;
        const char* stop;
        const char* kind;
        const char* cache_first;  // newest cached date, "" for no cache
        const char* file_sk;
        const char* info_date;
        const char* last_day;  // sent, or "none"
    };
    const Row rows[] = {
            {"before the stop time the day before counts", "2026/06/30 08:00:00", "08:30:00", "tick", "2026/06/26", "",
             "2026/06/29", "2026/06/26"},
            {"before the stop time a cache of t-1 is current", "2026/06/30 08:00:00", "08:30:00", "tick", "2026/06/29",
             "", "2026/06/29", "none"},
            {"stop time itself is not before it", "2026/06/30 08:30:00", "08:30:00", "tick", "2026/06/29", "",
             "2026/06/30", "none"},
            {"after the stop a cache of t-1 is current", "2026/06/30 10:00:00", "08:30:00", "tick", "2026/06/29", "",
             "2026/06/30", "none"},
            {"after the stop an older cache asks", "2026/06/30 10:00:00", "08:30:00", "tick", "2026/06/26", "",
             "2026/06/30", "2026/06/26"},
            {"no stop time set: no time counts as earlier", "2026/06/30 07:00:00", "", "tick", "2026/06/26", "",
             "2026/06/30", "2026/06/26"},
            {"no cache asks for everything", "2026/06/30 10:00:00", "08:30:00", "tick", "", "", "2026/06/30",
             "1911/01/01"},
            {"FILE_SK asks for the full history", "2026/06/30 10:00:00", "08:30:00", "tick", "2026/06/26", "Y",
             "2026/06/30", "0000/00/00"},
            {"hold before its publish time: t-1 is enough", "2026/06/30 16:30:00", "08:30:00", "hold", "2026/06/29", "",
             "2026/06/30", "none"},
            {"hold after its publish time asks for t", "2026/06/30 16:30:01", "08:30:00", "hold", "2026/06/29", "",
             "2026/06/30", "2026/06/29"},
            {"mbs before its publish time", "2026/06/30 21:40:00", "08:30:00", "mbs", "2026/06/29", "", "2026/06/30",
             "none"},
            {"mbs after its publish time", "2026/06/30 21:40:01", "08:30:00", "mbs", "2026/06/29", "", "2026/06/30",
             "2026/06/29"},
            {"a Sunday before the trading day: t-1", "2026/06/28 12:00:00", "08:30:00", "tick", "2026/06/26", "",
             "2026/06/29", "2026/06/26"},
    };
    const char* const pages[] = {"getKData", "getStkLegalBS", "getStkTopMBS"};
    // Each row decides at the second it sets: the server clock stands still
    // while it loads, however long the load takes.
    HeldClock held;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string kind = row.kind;
        remove_caches();
        peer->clear_requests();
        MyGVar::instance()->set("INFO_STOP_TIME", row.stop);
        MyGVar::instance()->set("FILE_SK", row.file_sk);
        pick("2330");
        host->info_date.clear();
        if (*row.cache_first) {
            const auto& lines = peer_lines("2330", kind);
            std::size_t first = 0;
            while (lines[first].substr(0, 10) > row.cache_first) ++first;
            write_cache("KD/2330." + kind, joined(lines, first, 30));
        }
        set_server_time(row.now);
        host->insert_KMap_tick(kind);
        ASSERT_EQ(MyDiffDT::instance()->format_time(0), row.now) << "the clock moved";
        EXPECT_EQ(host->info_date, row.info_date);
        const char* page = kind == "tick" ? pages[0] : kind == "hold" ? pages[1] : pages[2];
        EXPECT_EQ(last_day_sent(page), row.last_day);
        if (std::string(row.last_day) != "none") {
            auto rs = requests_to(page);
            ASSERT_FALSE(rs.empty());
            const std::string text = rs.back().body.empty() ? rs.back().query : rs.back().body;
            EXPECT_NE(text.find("&tcode="), std::string::npos);
            EXPECT_NE(text.find("&ticket=TICKET-1"), std::string::npos);
            if (kind == "tick") {
                EXPECT_EQ(text.rfind("=scvType=AP&last_day=", 0), 0u) << text;
            }
        }
    }
    MyGVar::instance()->set("FILE_SK", "");
}

TEST_F(History, CalendarNotLoadedLoadsNothing) {
    set_trading_days("", "", "");
    pick("2330");
    host->info_date.clear();
    host->insert_KMap_tick("tick");
    EXPECT_TRUE(host->info_date.empty());
    EXPECT_TRUE(requests_to("getKData").empty());
    EXPECT_FALSE(FileExists(platform::base_folder() + "/KD/2330.tick"));
}

TEST_F(History, ForeignIndexTargetsTheDayBeforeItsTradingDate) {
    write_cache("KD/DOWI.tick", joined(peer_lines("DOWI"), 3, 20));  // newest 2026/06/25
    pick("DOWI");
    host->insert_KMap_tick("tick");
    EXPECT_EQ(host->info_date, "2026/06/29");
    EXPECT_EQ(last_day_sent("getKData"), "2026/06/25");
    // Its bars have no volume and are kept all the same.
    ASSERT_FALSE(host->m_day_bars.empty());
    EXPECT_EQ(host->m_day_bars.find(0)->Date, "2026/06/29");
    EXPECT_EQ(host->m_day_bars.find(1)->tQ, 0);
    // The day before 2024/03/01 is 2024/02/31: still between February's
    // last day and March the first.
    set_field("DOWI", "xact_date", "20240301");
    peer->clear_requests();
    host->insert_KMap_tick("tick");
    EXPECT_EQ(host->info_date, "2024/03/01");
}

TEST_F(History, PriceLinesBecomeBarsKeyedFromTodayAndAreCachedWithoutIt) {
    open_stock(host, "2330");  // after the stop: info_date is t, the reply carries t's partial bar
    const auto& lines = peer_lines("2330");
    ASSERT_EQ(host->info_date, t_date);
    const chart::BarMap& bars = host->m_day_bars;
    ASSERT_EQ(static_cast<int>(bars.size()), cs::day_count + 1);
    EXPECT_EQ(bars.find(0)->Date, t_date) << "a line dated info_date comes first and takes key 0";
    EXPECT_EQ(bars.find(1)->Date, t1_date);
    EXPECT_EQ(bars.find(cs::day_count)->seq, cs::day_count);
    // Every completed bar but the oldest has its change from the closes;
    // key 0 and the oldest keep their own.
    for (int key = 1; key < cs::day_count; ++key)
        ASSERT_NEAR(bars.find(key)->Change, bars.find(key)->Close - bars.find(key + 1)->Close, 1e-9) << key;
    EXPECT_NEAR(bars.find(0)->Change, to_float(split_to_list(lines[0], ",")->at(6)), 1e-9);
    EXPECT_EQ(host->asp_st_date, t1_date) << "the newest completed bar";
    // The cache holds the finished days only: the day in progress never
    // stands in the file as if it were complete.
    const std::string cached = cache_text("KD/2330.tick");
    EXPECT_EQ(cached.substr(0, 10), t1_date);
    EXPECT_EQ(cached.find(std::string(t_date) + ","), std::string::npos);
    EXPECT_EQ(cached, joined(lines, 1, lines.size() - 1));
    // Next load the same day: the cache is current, nothing is asked, and
    // the file is left alone.
    peer->clear_requests();
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_TRUE(requests_to("getKData").empty());
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count);
    EXPECT_EQ(host->m_day_bars.find(0), nullptr) << "no line of info_date: the newest cached day is key 1";
    EXPECT_EQ(host->m_day_bars.find(1)->Date, t1_date);
}

TEST_F(History, BadLinesAreDroppedAndNeverCached) {
    // Before the stop time info_date is t-1: the reply's line of t is after
    // it and is dropped. The second line (t-1) has a high of 0, every 7th
    // line is short, lines 3 and 4 come swapped and line 5 twice.
    set_server_time("2026/06/30 08:00:00");
    set_chart_pages(*peer, page_args(R"({"2330": ["high0", "short", "disorder"]})"));
    pick("2330");
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    ASSERT_EQ(host->info_date, t1_date);
    const chart::BarMap& bars = host->m_day_bars;
    EXPECT_EQ(bars.find(0), nullptr) << "t-1's line had a high of 0";
    ASSERT_NE(bars.find(1), nullptr) << bars.size() << " " << (bars.empty() ? 0 : bars.newest_key());
    EXPECT_EQ(bars.find(1)->Date, t2_date);
    // Keys run on without a gap, dates strictly older with every key.
    const int n = static_cast<int>(bars.size());
    for (int key = 2; key <= n; ++key) ASSERT_LT(bars.find(key)->Date, bars.find(key - 1)->Date) << key;
    EXPECT_FALSE(bars.contains(n + 1));
    EXPECT_LT(n, cs::day_count - 300) << "the short lines are gone";
    // Short lines are no lines of a price reply: it did not come whole, and
    // a file without their days would never ask for them again.
    EXPECT_FALSE(FileExists(platform::base_folder() + "/KD/2330.tick"));
    EXPECT_FALSE(FileExists(platform::base_folder() + "/KD/2330.tick.lines"));

    // Dates out of their newest-first order (two lines swapped, one given
    // twice) are no reply a server sends: nothing is written either.
    set_chart_pages(*peer, page_args(R"({"2330": ["disorder"]})"));
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_FALSE(FileExists(platform::base_folder() + "/KD/2330.tick"));
    EXPECT_FALSE(FileExists(platform::base_folder() + "/KD/2330.tick.lines"));

    // Lines of their kind whose values the bars refuse (a high of 0, a day
    // after info_date) are dropped and the rest is cached.
    set_chart_pages(*peer, page_args(R"({"2330": ["high0"]})"));
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_EQ(host->m_day_bars.find(0), nullptr);
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count - 1) << "t and t-1 dropped";
    const std::string cached = cache_text("KD/2330.tick");
    const auto cached_lines = split_to_list(cached, "\r\n");
    ASSERT_TRUE(cached_lines);
    for (const std::string& line : *cached_lines) {
        if (line.empty()) continue;
        auto f = split_to_list(line, ",");
        ASSERT_GE(f->size(), 7u) << line;
        ASSERT_NE((*f)[2], "0") << line;
        ASSERT_LE(line.substr(0, 10), std::string(t1_date));
    }
    // Each date once, newest first.
    std::string last = "9999";
    for (const std::string& line : *cached_lines) {
        if (line.empty()) continue;
        ASSERT_LT(line.substr(0, 10), last);
        last = line.substr(0, 10);
    }
    EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(cs::day_count - 1) + "\r\n");
}

TEST_F(History, TheDownloadWinsOverACachedLineOfTheSameDate) {
    // A cache out of order: its first line is older than a later one, so
    // the download repeats a date the cache already has.
    const auto& lines = peer_lines("2330");
    std::string cache = lines[5] + "\r\n" + "2026/06/26,1,99,1,99,5,0\r\n" + joined(lines, 6, 20);
    write_cache("KD/2330.tick", cache);
    pick("2330");
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_EQ(last_day_sent("getKData"), lines[5].substr(0, 10));
    const chart::Data_Base* bar = nullptr;
    for (const auto& [key, b] : host->m_day_bars)
        if (b.Date == t2_date) bar = &b;
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->Close, 99) << "the downloaded line of 06/26";
    const std::string file = cache_text("KD/2330.tick");
    EXPECT_EQ(file.find("2026/06/26,1,99"), std::string::npos);
    EXPECT_EQ(file, joined(lines, 1, 25));
}

TEST_F(History, AFailedWriteKeepsTheOldFileAndIsLogged) {
    // The cache's place is taken by a folder: the new text cannot replace it.
    ForceDirectories(platform::base_folder() + "/KD/2330.tick/keep");
    pick("2330");
    host->insert_KMap_tick("tick");
    EXPECT_TRUE(DirectoryExists(platform::base_folder() + "/KD/2330.tick/keep"));
    std::string log;
    platform::read_file(host->log_path(), log);
    EXPECT_NE(log.find(" cache write failed, file= " + platform::base_folder() + "/KD/2330.tick"), std::string::npos);
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count + 1) << "the bars are there all the same";
    std::filesystem::remove_all(platform::base_folder() + "/KD/2330.tick");
}

TEST_F(History, WrappedLinesReadAsPlainOnes) {
    set_chart_pages(*peer, page_args(R"({"2330": ["wrap"]})"));
    open_stock(host, "2330");
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count + 1);
    const auto& lines = peer_lines("2330");
    EXPECT_EQ(cache_text("KD/2330.tick"), joined(lines, 1, lines.size() - 1)) << "cached without the tags";
}

// An index's day comes in hundredths of 億 and its minutes in 億: the day
// bar reads 億 (1,000 to 100,000 of them a day for the listed market, a
// tenth of that over the counter), and the minutes of a day add up to it.
TEST_F(History, IndexVolumesReadInOneUnitAndAHyphenDate) {
    struct Row {
        const char* id;
        double least, most;  // a day, in 億
    };
    for (const Row& row : {Row{"1000", 1000, 100000}, Row{"4000", 100, 10000}}) {
        SCOPED_TRACE(row.id);
        remove_caches();
        set_chart_pages(*peer, page_args(std::string(R"({")") + row.id + R"(": ["hyphen"]})"));
        open_stock(host, row.id);
        const auto& lines = peer_lines(row.id);
        // The first line's date has hyphens: no bar, a parse note.
        EXPECT_EQ(host->m_day_bars.find(0), nullptr);
        const chart::Data_Base* day = host->m_day_bars.find(1);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->Date, t1_date);
        EXPECT_NE(cache_text("KD/KDerr.log").find(std::string(row.id) + ":2026-06-30"), std::string::npos);
        const double field = to_float(split_to_list(lines[1], ",")->at(5));
        EXPECT_DOUBLE_EQ(day->tQ, field * 0.01);
        EXPECT_GE(day->tQ, row.least);
        EXPECT_LE(day->tQ, row.most);

        host->m_min1_bars.clear();
        host->insert_5K_tick();
        double minutes = 0;
        int count = 0;
        for (const auto& [key, bar] : host->m_min1_bars)
            if (bar.Date == day->Date) {
                minutes += bar.tQ;
                ++count;
            }
        EXPECT_EQ(count, 270);
        EXPECT_NEAR(minutes, day->tQ, day->tQ * 0.01) << "the minutes of " << day->Date;
    }
}

// A stock's volume past 2^32 is read and cached whole.
TEST_F(History, AStockVolumePast2To32IsReadWhole) {
    set_chart_pages(*peer, page_args(R"({"2330": ["huge"]})"));
    open_stock(host, "2330");
    const chart::Data_Base* day = host->m_day_bars.find(1);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->Date, t1_date);
    EXPECT_DOUBLE_EQ(day->tQ, 6000000000.0);
    EXPECT_GT(day->tQ, 4294967296.0);
    EXPECT_NE(cache_text("KD/2330.tick").find(std::string(t1_date) + ","), std::string::npos);
    EXPECT_NE(cache_text("KD/2330.tick").find(",6000000000,"), std::string::npos);
}

TEST_F(History, EveryBadReplyKeepsTheCachedBarsAndRewritesTheCache) {
    const auto& lines = peer_lines("2330");
    const std::string cache = joined(lines, 3, 40);
    struct Row {
        const char* name;
        const char* switches;
    };
    const Row rows[] = {{"exactly 0", R"({"2330": ["zero"]})"},
                        {"an html page", R"({"2330": ["html"]})"},
                        {"a refused request code", R"({"2330": ["badcode"]})"},
                        {"a hang, ended by the client's timeout", R"({"2330": ["hang"]})"}};
    MyGVar::instance()->set("HTTP_TIMEOUT", "1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set_chart_pages(*peer, page_args(row.switches));
        write_cache("KD/2330.tick", cache);
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_FALSE(requests_to("getKData").empty());
        EXPECT_EQ(host->m_day_bars.size(), 40u);
        EXPECT_EQ(host->m_day_bars.find(1)->Date, lines[3].substr(0, 10));
        EXPECT_EQ(last_day_sent("getKData"), lines[3].substr(0, 10));
        EXPECT_EQ(cache_text("KD/2330.tick"), cache) << "the cached lines, rewritten";
        peer->clear_requests();
    }
    MyGVar::instance()->set("HTTP_TIMEOUT", "");
}

TEST_F(History, ACacheThatLostDaysIsReplacedByTheWholeHistory) {
    const auto& lines = peer_lines("2330");
    const std::size_t days = lines.size() - 1;  // the finished days (t's partial bar is never cached)
    const std::string whole = joined(lines, 1, days);
    struct Row {
        const char* name;
        std::string damaged;
        std::size_t good_lines;  // the days the damaged file still holds
    };
    const Row rows[] = {
            {"cut after 40 of its lines", joined(lines, 1, 40), 40},
            {"cut inside its 41st line", joined(lines, 1, 40) + lines[41].substr(0, 14), 40},
            {"a line damaged in the middle", joined(lines, 1, 20) + "2026/0x/01,1,2\r\n" + joined(lines, 22, days - 21),
             days - 1},
            {"an empty price in the middle",
             joined(lines, 1, 20) + lines[21].substr(0, 11) + ",,1,1,1,5,0\r\n" + joined(lines, 22, days - 21),
             days - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        remove_caches();
        set_chart_pages(*peer, page_args());
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        ASSERT_TRUE(cache_text("KD/2330.tick") == whole) << "the whole history cached first";
        // The damaged file's newest day is t-1: it looks current, yet the
        // whole history is asked for and written again.
        write_cache("KD/2330.tick", row.damaged);
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
        EXPECT_EQ(host->m_day_bars.size(), days + 1);
        EXPECT_TRUE(cache_text("KD/2330.tick") == whole) << "written whole again";
        // When the whole history cannot be had, the chart shows what the
        // file holds and the file stays as it was.
        set_chart_pages(*peer, page_args(R"({"2330": ["zero"]})"));
        write_cache("KD/2330.tick", row.damaged);
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
        EXPECT_EQ(host->m_day_bars.size(), row.good_lines);
        EXPECT_TRUE(cache_text("KD/2330.tick") == row.damaged) << "left as it was";
    }
    set_chart_pages(*peer, page_args());
}

TEST_F(History, AReplyCutInsideALineLeavesTheFileAsItWas) {
    // The cache ends on lines[3]'s day; the reply brings t, t-1 and a line
    // of t-2 cut short, so the day of t-2 is missing from what came.
    const auto& lines = peer_lines("2330");
    const std::string cache = joined(lines, 3, 40);
    write_cache("KD/2330.tick", cache);
    peer->set_page("POST", "/VozOzar/Query/getKData.aspx", body_page(joined(lines, 0, 2) + lines[2].substr(0, 14)));
    pick("2330");
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_EQ(last_day_sent("getKData"), lines[3].substr(0, 10));
    EXPECT_EQ(host->m_day_bars.size(), 2u + 40u) << "t, t-1 and the cached days are shown";
    EXPECT_EQ(cache_text("KD/2330.tick"), cache) << "a file without t-2 would never ask for it again";
    // A whole reply next time fills the gap.
    set_chart_pages(*peer, page_args());
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    EXPECT_EQ(cache_text("KD/2330.tick"), joined(lines, 1, 42));
}

// A reply damaged in its middle (a line of another shape, a line cut
// short, a NUL byte inside a line, a price that is no number) is not whole however whole its last line
// is: nothing of it is written, so the days it lost are asked for again.
TEST_F(History, AReplyDamagedInItsMiddleIsNeverWritten) {
    const auto& lines = peer_lines("2330");
    const std::size_t days = lines.size() - 1;
    const std::string whole = joined(lines, 1, days);
    const std::string whole_record = std::to_string(days) + "\r\n";
    struct Row {
        const char* name;
        const char* switches;
    };
    const Row rows[] = {
            {"a line of another shape", R"({"2330": ["badline"]})"},
            {"a line cut to 14 characters", R"({"2330": ["cutline"]})"},
            {"a NUL byte inside a line", R"({"2330": ["nul"]})"},
            {"a price that is no number", R"({"2330": ["badnum"]})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole history asked for (a cache that lost days): the damaged
        // file and its record stay as they were.
        remove_caches();
        set_chart_pages(*peer, page_args());
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        ASSERT_TRUE(cache_text("KD/2330.tick") == whole);
        ASSERT_EQ(cache_text("KD/2330.tick.lines"), whole_record);
        const std::string cut = joined(lines, 1, 40);
        write_cache("KD/2330.tick", cut);
        set_chart_pages(*peer, page_args(row.switches));
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
        EXPECT_TRUE(cache_text("KD/2330.tick") == cut) << "left as it was";
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), whole_record);
        // A whole reply next time writes the whole history.
        set_chart_pages(*peer, page_args());
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
        EXPECT_EQ(host->m_day_bars.size(), days + 1);
        EXPECT_TRUE(cache_text("KD/2330.tick") == whole) << "written whole";
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), whole_record);

        // Only the newer days asked for: the reply of t and six days, one
        // of them damaged, leaves the cache as it was.
        const std::string cache = joined(lines, 7, 40);
        write_cache("KD/2330.tick", cache);
        write_cache("KD/2330.tick.lines", "40\r\n");
        set_chart_pages(*peer, page_args(row.switches));
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), lines[7].substr(0, 10));
        EXPECT_EQ(cache_text("KD/2330.tick"), cache);
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), "40\r\n");
        set_chart_pages(*peer, page_args());
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(cache_text("KD/2330.tick"), joined(lines, 1, 46));
    }
    set_chart_pages(*peer, page_args());
}

namespace {

// A form of a reply: a change of its lines, at line k.
using Form = std::function<void(std::vector<std::string>&, std::size_t)>;

// The fields of line k changed.
Form on_line(std::function<void(std::vector<std::string>&)> change) {
    return [=](std::vector<std::string>& ls, std::size_t k) {
        auto f = fields_of(ls[k]);
        change(f);
        ls[k] = line_of(f);
    };
}

// Line k's open, high, low and close written as given.
Form prices(const char* open, const char* high, const char* low, const char* close) {
    return on_line([=](std::vector<std::string>& f) {
        f[1] = open;
        f[2] = high;
        f[3] = low;
        f[4] = close;
    });
}

// Line k's change written as given.
Form change(const char* text) {
    return on_line([=](std::vector<std::string>& f) { f[6] = text; });
}

// Lines joined by `end` after each.
std::string ended(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const std::string& l : lines) out += l + end;
    return out;
}

}  // namespace

// The two loads a reply meets: the whole history asked for (a cache cut to
// 40 lines against a record of every day), and only the newer days (a whole
// cache of 40 days from the reply's 8th line on, record 40, and a reply of
// t and the six days after the cache).
class HistoryReplies : public History {
protected:
    struct Load {
        const char* name;
        bool full;
    };
    static constexpr Load kLoads[] = {{"whole history", true}, {"newer days", false}};

    const std::vector<std::string>& lines = peer_lines("2330");
    std::size_t days = lines.size() - 1;

    // The reply's lines as the server sends them for the load.
    std::vector<std::string> reply_lines(const Load& load) const {
        return std::vector<std::string>(lines.begin(), lines.begin() + (load.full ? lines.size() : 7));
    }
    // The file and record a whole reply leaves.
    std::string whole_file(const Load& load) const { return joined(lines, 1, load.full ? days : 46); }
    std::string whole_record(const Load& load) const { return std::to_string(load.full ? days : 46) + "\r\n"; }
    // The file and record before the load.
    void set_cache(const Load& load) {
        remove_caches();
        if (load.full) {
            write_cache("KD/2330.tick", joined(lines, 1, 40));
            write_cache("KD/2330.tick.lines", std::to_string(days) + "\r\n");
        } else {
            write_cache("KD/2330.tick", joined(lines, 7, 40));
            write_cache("KD/2330.tick.lines", "40\r\n");
        }
    }
    void load_reply(const std::string& reply, const std::string& content_type = "text/html") {
        testsupport::PageSpec page = body_page(reply);
        page.content_type = content_type;
        peer->set_page("POST", "/VozOzar/Query/getKData.aspx", page);
        peer->clear_requests();
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
    }
    // The next load, with the generator's whole reply: the days are asked
    // for again and the file written whole.
    void expect_asked_again_and_written_whole(const Load& load) {
        set_chart_pages(*peer, page_args());
        peer->clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), load.full ? std::string("1911/01/01") : lines[7].substr(0, 10));
        EXPECT_TRUE(cache_text("KD/2330.tick") == whole_file(load)) << "written whole";
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), whole_record(load));
    }
    // The first line from `from` on whose open and close lie strictly
    // between its low and its high (`from` when there is none).
    std::size_t line_with_range(const std::vector<std::string>& ls, std::size_t from) const {
        for (std::size_t n = from; n < ls.size(); ++n) {
            const auto f = fields_of(ls[n]);
            const double o = std::stod(f[1]), h = std::stod(f[2]), l = std::stod(f[3]), c = std::stod(f[4]);
            if (l < o && o < h && l < c && c < h) return n;
        }
        return from;
    }
};

// The forms a price reply comes in, each as the whole history and as the
// newer days: the bars the chart shows, whether the file is written, and
// whether the next load, meeting the same reply, asks for the same days
// again. The service's own data (fields after the seventh, dates and
// date-times among them, a change that is text, prices a tick out of their
// high-low order, line breaks before the first line or after the last, a
// byte-order mark, lines ended twice converted in CR CR LF) is shown and
// written as it came; a suspended day written "--" is the server's own
// filtered line, left out of the file like a day without volume. What a
// broken transfer makes is never written: the chart shows every bar its
// lines still give, and the days are asked for again.
TEST_F(HistoryReplies, EachFormOfAReplyIsShownWrittenOrAskedAgain) {
    const Form as_sent = [](std::vector<std::string>&, std::size_t) {};
    struct Row {
        const char* name;
        Form form;
        const char* lead = "";   // text before the first line
        const char* trail = "";  // text after the last line's CR LF
        std::size_t lost = 0;    // lines that give no bar
        bool written = true;
        bool refused = false;      // the web client refuses the reply whole: the cache alone is shown
        const char* end = "\r\n";  // after each line
        bool left_out = false;     // the changed line is the server's own filtered one: not in the file
        const char* content_type = "text/html";
    };
    auto run_on = [](std::vector<std::string>& ls, std::size_t k) {
        ls[k] += ls[k + 1];
        ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    };
    auto suspended = [&](const char* volume) {
        return on_line([=](std::vector<std::string>& f) { f = {f[0], "--", "--", "--", "--", volume, "--"}; });
    };
    const Row rows[] =
            {
                    // The service's own data.
                    {"as the generator sends it", as_sent},
                    {"an 8th field", on_line([](std::vector<std::string>& f) { f.push_back("91234567"); })},
                    {"a 9th field (an amount and a count)", on_line([](std::vector<std::string>& f) {
                         f.insert(f.end(), {"123456789", "2345"});
                     })},
                    {"every line with an amount and a count",
                     [](std::vector<std::string>& ls, std::size_t) {
                         for (std::string& l : ls) l += ",123456789,2345";
                     }},
                    {"a change of \"--\"", change("--")},
                    {"a change of \"X0.50\" (an ex-right day)", change("X0.50")},
                    {"a change of \"X-1.00\"", change("X-1.00")},
                    {"a low of 56.05 over an open of 56", prices("56", "56.5", "56.05", "56.3")},
                    {"a close above the high by 0.01", prices("56", "56.5", "55.8", "56.51")},
                    {"an open below the low by 0.01", prices("55.79", "56.5", "55.8", "56.2")},
                    {"a reply that begins with CR LF", as_sent, "\r\n"},
                    {"a reply that begins with LF", as_sent, "\n"},
                    {"two line breaks after the last line", as_sent, "", "\r\n\r\n"},
                    {"an 8th field that is a date-time",
                     on_line([](std::vector<std::string>& f) { f.push_back(f[0] + " 13:30:00"); })},
                    {"a 9th field that is an ex-right date", on_line([](std::vector<std::string>& f) {
                         f.insert(f.end(), {"X", "2026/07/15"});
                     })},
                    {"every line with a date-time in its 8th field",
                     [](std::vector<std::string>& ls, std::size_t) {
                         for (std::string& l : ls) l += "," + l.substr(0, 10) + " 13:30:00";
                     }},
                    {"a tick out of order at 0.05 (a warrant's 0.01)", prices("0.05", "0.05", "0.04", "0.06")},
                    {.name = "lines ended by CR CR LF (a text converted twice)", .form = as_sent, .end = "\r\r\n"},
                    {.name = "a UTF-8 byte-order mark before the first line",
                     .form = as_sent,
                     .lead = "\xEF\xBB\xBF",
                     .content_type = "text/plain; charset=utf-8"},
                    // The server's own filtered lines.
                    {.name = "a suspended day \"--\" with a volume of 0",
                     .form = suspended("0"),
                     .lost = 1,
                     .left_out = true},
                    {.name = "a suspended day \"--\" without a volume",
                     .form = suspended(""),
                     .lost = 1,
                     .left_out = true},
                    {.name = "a suspended day all \"--\"", .form = suspended("--"), .lost = 1, .left_out = true},
                    // What a broken transfer makes.
                    {"a line cut short (5 fields)", on_line([](std::vector<std::string>& f) { f.resize(5); }), "", "",
                     1, false},
                    {"a price that is no number", on_line([](std::vector<std::string>& f) { f[1] = "12a.5"; }), "",
                     "", 1, false},
                    {"a volume that is no number", on_line([](std::vector<std::string>& f) { f[5] = "--"; }), "", "", 1,
                     false},
                    {"month 13 (a day after info_date)",
                     on_line([](std::vector<std::string>& f) { f[0] = f[0].substr(0, 5) + "13" + f[0].substr(7); }), "",
                     "", 1, false},
                    {"an empty line between two lines",
                     [](std::vector<std::string>& ls,
                        std::size_t k) { ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::string()); },
                     "", "", 0, false},
                    {"two lines swapped (not newest first)",
                     [](std::vector<std::string>& ls, std::size_t k) { std::swap(ls[k], ls[k + 1]); }, "", "", 0,
                     false},
                    {"a date given twice", [](std::vector<std::string>& ls, std::size_t k) { ls[k + 1] = ls[k]; }, "",
                     "", 1, false},
                    {"two lines run together (a second date inside a line)", run_on, "", "", 1, false},
                    {"a line cut before its change, run into the next",
                     [](std::vector<std::string>& ls, std::size_t k) {
                         ls[k].erase(ls[k].rfind(',') + 1);
                         ls[k] += ls[k + 1];
                         ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                     },
                     "", "", 1, false},
                    {"lines of 9 fields, two run together (a date after the 9th field's number)",
                     [=](std::vector<std::string>& ls, std::size_t k) {
                         for (std::string& l : ls) l += ",123456789,2345";
                         run_on(ls, k);
                     },
                     "", "", 1, false},
                    {"a price far over the high (the close's point lost)", on_line([](std::vector<std::string>& f) {
                         const std::size_t dot = f[4].find('.');
                         f[4] = dot == std::string::npos ? f[4] + "0" : f[4].erase(dot, 1);
                     }),
                     "", "", 0, false},
                    {"a high far under the low (its leading digits lost)",
                     on_line([](std::vector<std::string>& f) { f[2] = "." + f[2].substr(f[2].size() - 1); }), "", "", 0,
                     false},
                    {"a control byte for the close's last digit",
                     on_line([](std::vector<std::string>& f) { f[4].back() = '\x11'; }), "", "", 0, false},
                    {"a control byte for the open's first digit",
                     on_line([](std::vector<std::string>& f) { f[1].front() = '\x0e'; }), "", "", 0, false},
                    {"a control byte in the change", on_line([](std::vector<std::string>& f) { f[6] += '\x1b'; }), "",
                     "", 0, false},
                    {"a NUL inside a line", [](std::vector<std::string>& ls, std::size_t k) { ls[k][13] = '\0'; }, "",
                     "", 0, false, true},
            };
    for (const Load& load : kLoads) {
        const std::size_t k = load.full ? 21 : 3;
        const std::string asked = load.full ? std::string("1911/01/01") : lines[7].substr(0, 10);
        const std::string tail = load.full ? std::string() : joined(lines, 7, 40);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(load.name) + ": " + row.name);
            std::vector<std::string> ls = reply_lines(load);
            row.form(ls, k);
            const std::string reply = row.lead + ended(ls, row.end) + row.trail;
            set_cache(load);
            const std::string file = cache_text("KD/2330.tick"), record = cache_text("KD/2330.tick.lines");
            load_reply(reply, row.content_type);
            EXPECT_EQ(last_day_sent("getKData"), asked);
            const std::size_t sent = load.full ? days + 1 : 7u + 40u;
            EXPECT_EQ(host->m_day_bars.size(), row.refused ? 40u : sent - row.lost) << "shown";
            if (row.written) {
                std::vector<std::string> kept(ls.begin() + 1, ls.end());
                if (row.left_out) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k) - 1);
                EXPECT_TRUE(cache_text("KD/2330.tick") == ended(kept) + tail) << "written as it came";
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(sent - 1 - (row.left_out ? 1 : 0)) + "\r\n");
            } else {
                EXPECT_TRUE(cache_text("KD/2330.tick") == file) << "left as it was";
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), record);
            }
            // The next load, with the same reply.
            load_reply(reply, row.content_type);
            EXPECT_EQ(last_day_sent("getKData"), row.written ? std::string("none") : asked) << "asked again";
        }
    }
    set_chart_pages(*peer, page_args());
}

// More forms, each as the whole history, as the newer days and, where the
// form can reach it, as the adjusted answer: the bars shown, whether the
// file is written, and whether the next load, meeting the same reply, asks
// again. Prices a tick of 0.1 out of order under one point, fields after
// the seventh that end in a name, a blank, "--" or nothing, a date that is
// a field of its own, a note ending in a date apart from the text before it
// ("X 2026/07/15"), a change of "+0.50" or "-0.50", a reply that begins
// with a byte-order mark whatever its content type says, and a Big5 reply
// with or without a mark are the service's; two lines run together after
// any 8th field (the reply cut short after the second date or not) and a
// change cut at its point are what a transfer makes.
TEST_F(HistoryReplies, MoreFormsAsAWholeHistoryAnUpdateAndTheAdjustedAnswer) {
    // Every line with `more` after its seventh field, lines k and k + 1 run
    // together when `run_on`.
    auto after_seventh = [](std::string more, bool run_on) -> Form {
        return [=](std::vector<std::string>& ls, std::size_t k) {
            for (std::string& l : ls) l += "," + more;
            if (!run_on) return;
            ls[k] += ls[k + 1];
            ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        };
    };
    // Every line with `more` after its seventh field, line k run into line
    // k + 1's date (its date glued to what ends line k) and `after` of its
    // fields after the date, where the reply stops.
    auto glued_and_cut = [](std::string more, std::size_t after) -> Form {
        return [=](std::vector<std::string>& ls, std::size_t k) {
            for (std::string& l : ls) l += "," + more;
            auto next = fields_of(ls[k + 1]);
            next.resize(1 + after);
            ls[k] += line_of(next);
            ls.resize(k + 1);
        };
    };
    const Form as_sent = [](std::vector<std::string>&, std::size_t) {};
    struct Row {
        const char* name;
        Form form;
        bool written;
        std::size_t lost = 0;  // lines that give no bar
        const char* lead = "";
        const char* content_type = "text/html";
        bool big5 = false;     // the reply's lines sent in Big5 (after the lead)
        bool adjusted = true;  // the form is met in the adjusted answer too
        bool cut = false;      // the reply stops inside line k + 1, with no line break: lines 0 to k give bars
    };
    const std::string big5_name = "中華";  // Big5 A4 A4 B5 D8: it ends in a trail byte of 0xA1 or more
    const Row rows[] = {
            // Prices a tick out of order, compared at their own decimals.
            {"an open of 0.8 over a high of 0.7", prices("0.8", "0.7", "0.6", "0.7"), true},
            {"an open of 0.7 under a low of 0.8", prices("0.7", "0.9", "0.8", "0.8"), true},
            {"a close of 0.3 under a low of 0.4", prices("0.4", "0.5", "0.4", "0.3"), true},
            {"a close of 0.30 under a low of 0.4 (decimals of their own)", prices("0.4", "0.5", "0.4", "0.30"), true},
            {"a tick of 0.01 out of order", prices("0.51", "0.5", "0.49", "0.5"), true},
            {"a tick of 0.05 out of order", prices("0.75", "0.7", "0.65", "0.7"), true},
            {"an open of 0.9 over a high of 0.7 (two ticks)", prices("0.9", "0.7", "0.6", "0.7"), false},
            {"a close of 0.2 under a low of 0.4 (two ticks)", prices("0.4", "0.5", "0.4", "0.2"), false},
            // Fields after the seventh, with and without a lost line break.
            {.name = "every line with a UTF-8 name",
             .form = after_seventh("台積電", false),
             .written = true,
             .content_type = "text/plain; charset=utf-8"},
            {.name = "every line with a Big5 name",
             .form = after_seventh(big5_name, false),
             .written = true,
             .big5 = true,
             .adjusted = false},
            {"every line with an empty 8th field", after_seventh("", false), true},
            {"every line with an 8th field of \"--\"", after_seventh("--", false), true},
            {"every line with a text ending in a blank", after_seventh("TSMC ", false), true},
            {"every line with a date-time as its last field", after_seventh("2026/07/15 13:30:00", false), true},
            {"every line with a date as its last field", after_seventh("X,2026/07/15", false), true},
            {"every line with a date as its 8th field, a field after it", after_seventh("2026/07/15,X", false), true},
            {"every line with a date as its 9th field, a field after it", after_seventh("X,2026/07/15,52.1", false),
             true},
            {"every line with dates as its 8th and 9th fields", after_seventh("2026/07/15,2026/07/16", false), true},
            // Notes ending in a date that stands apart from the text before it.
            {"every line with a note \"X 2026/07/15\"", after_seventh("X 2026/07/15", false), true},
            {"every line with a note \"13:30:00 2026/07/15\"", after_seventh("13:30:00 2026/07/15", false), true},
            {"every line with a note \"2026/07/01~2026/07/15\"", after_seventh("2026/07/01~2026/07/15", false), true},
            {"every line with a note \"X\t2026/07/15\"", after_seventh("X\t2026/07/15", false), true},
            {"every line with a note \"X-2026/07/15\"", after_seventh("X-2026/07/15", false), true},
            {"every line with a note \"X(2026/07/15\"", after_seventh("X(2026/07/15", false), true},
            {"every line with a note \"X:2026/07/15\"", after_seventh("X:2026/07/15", false), true},
            // Two lines run together, the second's date glued to the first's
            // last field, and the reply cut short after that date.
            {.name = "an 8th field of \"X\", run into the next date, the reply ending there",
             .form = glued_and_cut("X", 0),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "an 8th field of \"X\", run into the next date, the reply ending one field after it",
             .form = glued_and_cut("X", 1),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "an 8th field of \"X\", run into the next date, the reply ending two fields after it",
             .form = glued_and_cut("X", 2),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "a UTF-8 name, run into the next date, the reply ending there",
             .form = glued_and_cut("台積電", 0),
             .written = false,
             .content_type = "text/plain; charset=utf-8",
             .adjusted = false,
             .cut = true},
            {.name = "a UTF-8 name, run into the next date, the reply ending one field after it",
             .form = glued_and_cut("台積電", 1),
             .written = false,
             .content_type = "text/plain; charset=utf-8",
             .adjusted = false,
             .cut = true},
            {.name = "a UTF-8 name, run into the next date, the reply ending two fields after it",
             .form = glued_and_cut("台積電", 2),
             .written = false,
             .content_type = "text/plain; charset=utf-8",
             .adjusted = false,
             .cut = true},
            {.name = "two prices after the seventh, run into the next date, the reply ending there",
             .form = glued_and_cut("51.1,52.1", 0),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "two prices after the seventh, run into the next date, the reply ending one field after it",
             .form = glued_and_cut("51.1,52.1", 1),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "two prices after the seventh, run into the next date, the reply ending two fields after it",
             .form = glued_and_cut("51.1,52.1", 2),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "an 8th field of \"--\", run into the next date, the reply ending there",
             .form = glued_and_cut("--", 0),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "an 8th field of \"--\", run into the next date, the reply ending two fields after it",
             .form = glued_and_cut("--", 2),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "a note \"X 2026/07/15\", run into the next date, the reply ending there",
             .form = glued_and_cut("X 2026/07/15", 0),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "a note \"2026/07/01~2026/07/15\", run into the next date, the reply ending one field after it",
             .form = glued_and_cut("2026/07/01~2026/07/15", 1),
             .written = false,
             .adjusted = false,
             .cut = true},
            {.name = "a UTF-8 name, two lines run together",
             .form = after_seventh("台積電", true),
             .written = false,
             .lost = 1,
             .content_type = "text/plain; charset=utf-8"},
            {.name = "a Big5 name, two lines run together",
             .form = after_seventh(big5_name, true),
             .written = false,
             .lost = 1,
             .big5 = true,
             .adjusted = false},
            {.name = "an empty 8th field, two lines run together",
             .form = after_seventh("", true),
             .written = false,
             .lost = 1},
            {.name = "an 8th field of \"--\", two lines run together",
             .form = after_seventh("--", true),
             .written = false,
             .lost = 1},
            {.name = "a text ending in a blank, two lines run together",
             .form = after_seventh("TSMC ", true),
             .written = false,
             .lost = 1},
            {.name = "an 8th field of \"X\", two lines run together",
             .form = after_seventh("X", true),
             .written = false,
             .lost = 1},
            {.name = "a date-time as the last field, two lines run together",
             .form = after_seventh("2026/07/15 13:30:00", true),
             .written = false,
             .lost = 1},
            {.name = "a note \"X 2026/07/15\", two lines run together",
             .form = after_seventh("X 2026/07/15", true),
             .written = false,
             .lost = 1},
            {.name = "a note \"13:30:00 2026/07/15\", two lines run together",
             .form = after_seventh("13:30:00 2026/07/15", true),
             .written = false,
             .lost = 1},
            // Changes.
            {"a change cut at its point (\"-0.\")", change("-0."), false},
            {"a change cut at its point (\"52.\")", change("52."), false},
            {"a change of \"--\"", change("--"), true},
            {"a change of \"X0.50\"", change("X0.50"), true},
            {"a change of \"+0.50\"", change("+0.50"), true},
            {"a change of \"-0.50\"", change("-0.50"), true},
            // A byte-order mark, whatever the content type says.
            {.name = "a byte-order mark, no charset",
             .form = as_sent,
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .adjusted = false},
            {.name = "a byte-order mark, a Big5 charset",
             .form = as_sent,
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .content_type = "text/plain; charset=big5",
             .adjusted = false},
            {.name = "a byte-order mark and a UTF-8 name, no charset",
             .form = after_seventh("台積電", false),
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .adjusted = false},
            {.name = "a byte-order mark and a UTF-8 name, a Big5 charset",
             .form = after_seventh("台積電", false),
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .content_type = "text/plain; charset=big5",
             .adjusted = false},
            // A Big5 reply: its name is cached in UTF-8 with the mark or
            // without, declared Big5 or with no charset.
            {.name = "a Big5 name, a Big5 charset",
             .form = after_seventh(big5_name, false),
             .written = true,
             .content_type = "text/plain; charset=big5",
             .big5 = true,
             .adjusted = false},
            {.name = "a byte-order mark before a Big5 name, no charset",
             .form = after_seventh(big5_name, false),
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .big5 = true,
             .adjusted = false},
            {.name = "a byte-order mark before a Big5 name, a Big5 charset",
             .form = after_seventh(big5_name, false),
             .written = true,
             .lead = "\xEF\xBB\xBF",
             .content_type = "text/plain; charset=big5",
             .big5 = true,
             .adjusted = false},
    };
    for (const Row& row : rows) {
        for (const Load& load : kLoads) {
            SCOPED_TRACE(std::string(load.name) + ": " + row.name);
            const std::size_t k = load.full ? 21 : 3;
            const std::string asked = load.full ? std::string("1911/01/01") : lines[7].substr(0, 10);
            std::vector<std::string> ls = reply_lines(load);
            row.form(ls, k);
            std::string reply = ended(ls);
            if (row.cut) reply.resize(reply.size() - 2);
            if (row.big5) reply = platform::utf8_to_big5(reply);
            reply = row.lead + reply;
            set_cache(load);
            const std::string file = cache_text("KD/2330.tick"), record = cache_text("KD/2330.tick.lines");
            load_reply(reply, row.content_type);
            EXPECT_EQ(last_day_sent("getKData"), asked);
            const std::size_t sent = load.full ? days + 1 : 7u + 40u;
            // A cut reply gives the bars of its lines, and an update those of
            // the cache after them.
            const std::size_t shown = row.cut ? k + 1 + (load.full ? 0u : 40u) : sent - row.lost;
            EXPECT_EQ(host->m_day_bars.size(), shown) << "shown";
            if (row.written) {
                const std::string tail = load.full ? std::string() : joined(lines, 7, 40);
                EXPECT_TRUE(cache_text("KD/2330.tick") ==
                            ended(std::vector<std::string>(ls.begin() + 1, ls.end())) + tail)
                        << "written as it came";
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(sent - 1) + "\r\n");
            } else {
                EXPECT_TRUE(cache_text("KD/2330.tick") == file) << "left as it was";
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), record);
            }
            load_reply(reply, row.content_type);
            EXPECT_EQ(last_day_sent("getKData"), row.written ? std::string("none") : asked) << "asked again";
        }
        if (!row.adjusted) continue;
        SCOPED_TRACE(std::string("the adjusted answer: ") + row.name);
        std::vector<std::string> ls = lines;
        row.form(ls, 21);
        std::string inner;
        for (const std::string& l : ls) inner += "<l>" + l + "</l>";
        testsupport::PageSpec page = body_page(row.lead + ("<r><kLine>" + inner + "</kLine></r>"));
        page.content_type = row.content_type;
        peer->set_page("POST", "/MoMExch/Query/KDStockX.aspx", page);
        remove_caches();
        pick("2330");
        host->cbxKType->setItemIndex(1);
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load ? "the next load" : "the first load");
            peer->clear_requests();
            host->m_day_bars.clear();
            host->insert_KMap_tick("tick");
            const bool from_cache = load == 1 && row.written;
            EXPECT_EQ(requests_to("KDStockX").size(), from_cache ? 0u : 1u) << "asked";
            EXPECT_EQ(host->m_day_bars.size(), from_cache ? days : days + 1 - row.lost) << "shown";
            if (row.written)
                EXPECT_TRUE(cache_text("KD_O/2330.tick") == ended(std::vector<std::string>(ls.begin() + 1, ls.end())))
                        << "written as it came";
            else
                EXPECT_FALSE(FileExists(platform::base_folder() + "/KD_O/2330.tick")) << "never written";
        }
        host->cbxKType->setItemIndex(0);
    }
    set_chart_pages(*peer, page_args());
}

// The adjusted answer, its rows written with or without line breaks between
// them or inside them before their "</l>": the conversion's own breaks are
// passed over, the stock is cached, and the next load of the day reads the
// cache. An empty row between two rows (one that holds only a line break
// too) is an empty line between lines: shown, never written, asked for
// again.
TEST_F(HistoryReplies, TheAdjustedAnswerIsCachedWhateverBreaksItsRows) {
    struct Row {
        const char* name;
        const char* before;   // before the first row
        const char* between;  // between one row's "</l>" and the next "<l>"
        const char* after;    // after the last row
        bool empty_row;       // an empty "<l></l>" in the middle
        bool written;
        const char* inside = "";  // inside every row, before its "</l>"
    };
    const Row rows[] = {
            {"rows one after the other", "", "", "", false, true},
            {"CR LF between the rows", "", "\r\n", "\r\n", false, true},
            {"LF between the rows", "", "\n", "\n", false, true},
            {"CR LF before, between and after the rows", "\r\n", "\r\n", "\r\n", false, true},
            {"CR LF inside every row before its </l>", "", "", "", false, true, "\r\n"},
            {"CR LF inside every row and between the rows", "", "\r\n", "\r\n", false, true, "\r\n"},
            {"LF inside every row before its </l>", "", "", "", false, true, "\n"},
            {"an empty row between two rows", "", "", "", true, false},
            {"an empty row, CR LF between the rows", "", "\r\n", "\r\n", true, false},
            {"an empty row, CR LF inside every row", "", "", "", true, false, "\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        remove_caches();
        std::string inner = row.before;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (n) inner += row.between;
            if (row.empty_row && n == 21) inner += "<l>" + std::string(row.inside) + "</l>" + row.between;
            inner += "<l>" + lines[n] + row.inside + "</l>";
        }
        inner += row.after;
        peer->set_page("POST", "/MoMExch/Query/KDStockX.aspx", body_page("<r><kLine>" + inner + "</kLine></r>"));
        pick("2330");
        host->cbxKType->setItemIndex(1);
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load ? "the next load" : "the first load");
            peer->clear_requests();
            host->m_day_bars.clear();
            host->insert_KMap_tick("tick");
            const bool from_cache = load == 1 && row.written;
            EXPECT_EQ(host->m_day_bars.size(), from_cache ? days : days + 1) << "shown (the cache holds no today)";
            EXPECT_EQ(requests_to("KDStockX").size(), from_cache ? 0u : 1u) << "asked";
            if (row.written)
                EXPECT_TRUE(cache_text("KD_O/2330.tick") == joined(lines, 1, days)) << "written";
            else
                EXPECT_FALSE(FileExists(platform::base_folder() + "/KD_O/2330.tick")) << "never written";
        }
        host->cbxKType->setItemIndex(0);
    }
    set_chart_pages(*peer, page_args());
}

// A cache an older version wrote, holding a line of the service's own data
// (a field after the seventh, a date or date-time among them, a change that
// is text, prices out of their high-low order by a tick), is whole: only the
// newer days are asked for, and they are put in front of it.
TEST_F(HistoryReplies, ACacheHoldingTheServicesOwnDataIsBuiltOn) {
    const std::pair<const char*, std::function<void(std::vector<std::string>&)>> rows[] = {
            {"a 9th field",
             [](std::vector<std::string>& f) {
                 f.insert(f.end(), {"123456789", "2345"});
             }},
            {"a change of \"--\"", [](std::vector<std::string>& f) { f[6] = "--"; }},
            {"a change of \"X0.50\"", [](std::vector<std::string>& f) { f[6] = "X0.50"; }},
            {"an 8th field that is a date-time", [](std::vector<std::string>& f) { f.push_back(f[0] + " 13:30:00"); }},
            {"a 9th field that is an ex-right date",
             [](std::vector<std::string>& f) {
                 f.insert(f.end(), {"X", "2026/07/15"});
             }},
            {"a low of 56.05 over an open of 56",
             [](std::vector<std::string>& f) {
                 f[1] = "56";
                 f[2] = "56.5";
                 f[3] = "56.05";
                 f[4] = "56.3";
             }},
            {"an open of 0.8 over a high of 0.7",
             [](std::vector<std::string>& f) {
                 f[1] = "0.8";
                 f[2] = "0.7";
                 f[3] = "0.6";
                 f[4] = "0.7";
             }},
            {"a close of 0.3 under a low of 0.4",
             [](std::vector<std::string>& f) {
                 f[1] = "0.4";
                 f[2] = "0.5";
                 f[3] = "0.4";
                 f[4] = "0.3";
             }},
            {"an 8th field of \"--\"", [](std::vector<std::string>& f) { f.push_back("--"); }},
            {"a change of \"+0.50\"", [](std::vector<std::string>& f) { f[6] = "+0.50"; }},
    };
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        std::vector<std::string> cached(lines.begin() + 7, lines.begin() + 47);
        auto f = fields_of(cached[10]);
        change(f);
        cached[10] = line_of(f);
        remove_caches();
        write_cache("KD/2330.tick", ended(cached));  // no line record: a file of before the records
        load_reply(ended(reply_lines(kLoads[1])));
        EXPECT_EQ(last_day_sent("getKData"), lines[7].substr(0, 10));
        EXPECT_EQ(host->m_day_bars.size(), 47u);
        EXPECT_TRUE(cache_text("KD/2330.tick") == joined(lines, 1, 6) + ended(cached)) << "the newer days in front";
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), "46\r\n");
    }
    set_chart_pages(*peer, page_args());
}

// Values no server sends, in a line of the right form, make the reply not
// whole: the file and its record stay as they were, and the next load asks
// for the same days again. The server's own filtered lines (a high of 0, a
// day without volume) are dropped and the rest is written; the service's
// own data (a change that is text, prices out of their high-low order, a
// line of ten fields without a second date) is written as it came; line
// ends of CR or LF alone read as line ends.
TEST_F(HistoryReplies, ValuesNoServerSendsLeaveTheFileAndItsDaysAreAskedAgain) {
    using Damage = std::function<std::string(std::vector<std::string>, std::size_t)>;
    auto with_field = [](std::size_t field, std::function<std::string(const std::string&)> change) {
        return [=](std::vector<std::string> ls, std::size_t k) {
            auto f = fields_of(ls[k]);
            f[field] = change(f[field]);
            ls[k] = line_of(f);
            return ended(ls);
        };
    };
    // The fields of the first line from k on whose open and close lie
    // strictly between its low and its high, changed.
    auto in_ranged_line = [this](std::function<void(std::vector<std::string>&)> change) {
        return [=, this](std::vector<std::string> ls, std::size_t k) {
            k = line_with_range(ls, k);
            auto f = fields_of(ls[k]);
            change(f);
            ls[k] = line_of(f);
            return ended(ls);
        };
    };
    enum Outcome { kept, without_line, as_sent };
    struct Row {
        const char* name;
        Damage damage;
        Outcome outcome;  // the file left as it was, written without the line, or written as it came
    };
    const Row rows[] = {
            {"a negative price", with_field(1, [](const std::string& v) { return "-" + v; }), kept},
            {"a price of 1e999", with_field(3, [](const std::string&) { return std::string("1e999"); }), kept},
            {"month 13", with_field(0, [](const std::string& d) { return d.substr(0, 5) + "13" + d.substr(7); }), kept},
            {"a date older than the next line's",
             [](std::vector<std::string> ls, std::size_t k) {
                 auto f = fields_of(ls[k]);
                 f[0] = ls[std::min(k + 4, ls.size() - 1)].substr(0, 10);
                 ls[k] = line_of(f);
                 return ended(ls);
             },
             kept},
            {"the next line twice (a date duplicated)",
             [](std::vector<std::string> ls, std::size_t k) {
                 ls[k] = ls[k + 1];
                 return ended(ls);
             },
             kept},
            {"an empty line in place of a line",
             [](std::vector<std::string> ls, std::size_t k) {
                 ls[k].clear();
                 return ended(ls);
             },
             kept},
            {"two lines run together (13 fields)",
             [](std::vector<std::string> ls, std::size_t k) {
                 ls[k] += ls[k + 1];
                 ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                 return ended(ls);
             },
             kept},
            {"two lines run together inside their fields (10 fields)",
             [](std::vector<std::string> ls, std::size_t k) {
                 const auto f = fields_of(ls[k]), g = fields_of(ls[k + 1]);
                 ls[k] = line_of({f[0], f[1], f[2], f[3], f[4], f[5], g[3], g[4], g[5], g[6]});
                 ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                 return ended(ls);
             },
             as_sent},
            {"a change that is no number", with_field(6, [](const std::string&) { return std::string("-0.x"); }),
             as_sent},
            {"an empty change", with_field(6, [](const std::string&) { return std::string(); }), kept},
            {"a low above the high", in_ranged_line([](std::vector<std::string>& f) { std::swap(f[2], f[3]); }),
             as_sent},
            {"a low above the open", in_ranged_line([](std::vector<std::string>& f) {
                 f[3] = std::stod(f[4]) > std::stod(f[1]) ? f[4] : f[2];  // the close or the high
             }),
             as_sent},
            {"a close above the high",
             in_ranged_line([](std::vector<std::string>& f) { f[4] = std::to_string(std::stod(f[2]) + 1); }), as_sent},
            {"a high of 0 (the server's own)", with_field(2, [](const std::string&) { return std::string("0"); }),
             without_line},
            {"a day without volume (the server's own)",
             with_field(5, [](const std::string&) { return std::string("0"); }), without_line},
    };
    for (const Load& load : kLoads) {
        const std::size_t k = load.full ? 21 : 3;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(load.name) + ": " + row.name);
            set_cache(load);
            const std::string file = cache_text("KD/2330.tick"), record = cache_text("KD/2330.tick.lines");
            const std::string reply = row.damage(reply_lines(load), k);
            load_reply(reply);
            EXPECT_EQ(last_day_sent("getKData"), load.full ? std::string("1911/01/01") : lines[7].substr(0, 10));
            if (row.outcome == as_sent) {
                // Every line but today's, as the reply gave it.
                const std::string kept_lines = reply.substr(reply.find("\r\n") + 2);
                const std::string tail = load.full ? std::string() : joined(lines, 7, 40);
                EXPECT_TRUE(cache_text("KD/2330.tick") == kept_lines + tail) << "written as it came";
                std::size_t count = 0;
                for (std::size_t at = 0; (at = (kept_lines + tail).find("\r\n", at)) != std::string::npos; at += 2)
                    ++count;
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(count) + "\r\n");
                continue;
            }
            if (row.outcome == without_line) {
                std::vector<std::string> kept(lines.begin() + 1, lines.begin() + 1 + (load.full ? days : 46));
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k) - 1);
                EXPECT_TRUE(cache_text("KD/2330.tick") == ended(kept)) << "written without the line";
                EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(kept.size()) + "\r\n");
                continue;
            }
            EXPECT_TRUE(cache_text("KD/2330.tick") == file) << "left as it was";
            EXPECT_EQ(cache_text("KD/2330.tick.lines"), record);
            EXPECT_GE(host->m_day_bars.size(), load.full ? days - 2 : 40u + 5u) << "the reply's bars are shown";
            expect_asked_again_and_written_whole(load);
        }
        // Line ends of CR alone, LF alone, or of all three kinds mixed.
        for (const char* end : {"\r", "\n", "mixed"}) {
            SCOPED_TRACE(std::string(load.name) + ": lines ended by " +
                         (std::string(end) == "\r"   ? "CR"
                          : std::string(end) == "\n" ? "LF"
                                                     : "CR, LF and CR LF"));
            set_cache(load);
            std::string reply;
            if (std::string(end) == "mixed") {
                const char* ends[] = {"\r", "\n", "\r\n"};
                const auto ls = reply_lines(load);
                for (std::size_t n = 0; n < ls.size(); ++n) reply += ls[n] + ends[n % 3];
            } else {
                reply = ended(reply_lines(load), end);
            }
            load_reply(reply);
            EXPECT_EQ(host->m_day_bars.size(), load.full ? days + 1 : 47u) << "every line a bar";
            EXPECT_TRUE(cache_text("KD/2330.tick") == whole_file(load)) << "written whole, in CR LF";
            EXPECT_EQ(cache_text("KD/2330.tick.lines"), whole_record(load));
        }
    }
    set_chart_pages(*peer, page_args());
}

// Random damage of the kinds the lines' shape tells (fixed seeds, so every
// run damages the same way): a line cut before its change, a byte turned
// into a letter, a line end, an empty line or a NUL put inside a line, two
// lines run together, a line given again elsewhere, a sign put before a
// price, month 13; one to three of them in a reply, and whole replies with
// CR or LF alone between them. Among them fall changes that are the
// service's own data: a letter in a line's change (a change that is text)
// and a low and a high swapped. No load ever writes a file shorter than the
// whole history: a damaged reply leaves the file and its record as they
// were, a whole one writes every day, as it came.
TEST_F(HistoryReplies, RandomDamageNeverWritesAShorterFile) {
    const std::string letters = "xQ#";
    int loads = 0, kept = 0, written = 0;
    for (const unsigned seed : {11u, 4242u, 90210u}) {
        std::mt19937 rnd(seed);
        auto pick_in = [&](std::size_t lo, std::size_t hi) {  // [lo, hi]
            return std::uniform_int_distribution<std::size_t>(lo, hi)(rnd);
        };
        for (int round = 0; round < 24; ++round) {
            const Load& load = kLoads[round % 2];
            std::vector<std::string> ls = reply_lines(load);
            const int damages = static_cast<int>(pick_in(0, 3));
            std::string kinds;
            bool damaged = false;  // a change the service's data never shows
            // Each damage falls on a line as the server sent it (never on
            // one an earlier damage made), so no two of them undo each other.
            const std::set<std::string> sent(ls.begin(), ls.end());
            auto sent_line = [&](std::size_t lo, bool with_next) -> std::optional<std::size_t> {
                for (int tries = 0; tries < 100 && ls.size() >= lo + 2; ++tries) {
                    const std::size_t k = pick_in(lo, ls.size() - 2);
                    if (sent.count(ls[k]) && (!with_next || sent.count(ls[k + 1]))) return k;
                }
                return std::nullopt;
            };
            for (int d = 0; d < damages; ++d) {
                const int kind = static_cast<int>(pick_in(0, 9));
                const auto at = sent_line(0, kind == 3);
                if (!at) continue;
                const std::size_t k = *at;
                std::string& line = ls[k];
                std::vector<std::size_t> commas;
                for (std::size_t n = 0; n < line.size(); ++n)
                    if (line[n] == ',') commas.push_back(n);
                kinds += std::to_string(kind) + "@" + std::to_string(k) + " ";
                bool cut = false;
                damaged = damaged || (kind != 1 && kind != 8);
                switch (kind) {
                    case 0:  // cut inside a line before its change: the rest of the reply is gone
                        line = line.substr(0, pick_in(1, commas[5] + 1));
                        ls.resize(k + 1);
                        cut = true;
                        break;
                    case 1: {
                        const std::size_t at = pick_in(0, line.size() - 1);
                        line[at] = letters[pick_in(0, 2)];
                        damaged = damaged || at <= commas.back();  // the change is text; anywhere else damage
                        break;
                    }
                    case 2: {
                        const std::string breaks[] = {"\r", "\n", "\r\n", "\r\n\r\n", std::string(1, '\0')};
                        line.insert(pick_in(1, line.size() - 1), breaks[pick_in(0, 4)]);
                        break;
                    }
                    case 3:
                        line += ls[k + 1];
                        ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                        break;
                    case 4: {
                        const std::string copy = line;
                        ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(pick_in(0, ls.size())), copy);
                        break;
                    }
                    case 5: ls.insert(ls.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::string()); break;
                    case 6: line.insert(commas[pick_in(0, 3)] + 1, "-"); break;
                    case 7: line.replace(5, 2, "13"); break;
                    case 8: {
                        auto f = fields_of(line);
                        if (std::stod(f[3]) >= std::stod(f[2])) {
                            line.replace(5, 2, "00");  // no range to swap: month 0 instead
                            damaged = true;
                            break;
                        }
                        std::swap(f[2], f[3]);
                        line = line_of(f);
                        break;
                    }
                    case 9: ls[k + 1] = ls[k]; break;  // a line given again in place of the next
                }
                if (cut) break;
            }
            const bool cr = round % 5 == 4;
            const std::string reply = ended(ls, cr ? "\r" : "\r\n");
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", " + load.name +
                         ", damage " + kinds);
            set_cache(load);
            const std::string file = cache_text("KD/2330.tick"), record = cache_text("KD/2330.tick.lines");
            load_reply(reply);
            ++loads;
            const std::string now = cache_text("KD/2330.tick"), now_record = cache_text("KD/2330.tick.lines");
            if (kinds.empty()) {
                EXPECT_TRUE(now == whole_file(load)) << "a whole reply is written whole";
                EXPECT_EQ(now_record, whole_record(load));
                ++written;
            } else if (!damaged) {
                const std::string as_sent = ended(std::vector<std::string>(ls.begin() + 1, ls.end())) +
                                            (load.full ? std::string() : joined(lines, 7, 40));
                EXPECT_TRUE(now == as_sent) << "the service's own data is written as it came";
                EXPECT_EQ(now_record, whole_record(load));
                ++written;
            } else {
                EXPECT_TRUE(now == file) << "a damaged reply leaves the file";
                EXPECT_EQ(now_record, record);
                if (now == file) ++kept;
            }
        }
    }
    EXPECT_EQ(loads, 72);
    EXPECT_GT(written, 0);
    EXPECT_GT(kept, 0);
    set_chart_pages(*peer, page_args());
}

// A cut no line's shape tells (at a line end, or inside the last line's
// change, where what is left is still a number): with the length announced
// the transfer itself is short, and the web client refuses it.
TEST_F(HistoryReplies, ACutAtALineEndOrInTheLastChangeIsRefusedWhenTheLengthWasAnnounced) {
    const std::string whole = ended(reply_lines(kLoads[0]));
    const std::string at_line_end = joined(lines, 0, 1000);
    // The last line's change cut by one character: what is left is still a number.
    const std::string change = fields_of(lines[999]).back();
    ASSERT_GE(change.size(), 2u) << lines[999];
    const std::string in_change = at_line_end.substr(0, at_line_end.size() - 3);
    for (const std::string* cut : {&at_line_end, &in_change}) {
        SCOPED_TRACE(cut == &at_line_end ? "cut at a line end" : "cut inside the last change");
        set_cache(kLoads[0]);
        const std::string file = cache_text("KD/2330.tick"), record = cache_text("KD/2330.tick.lines");
        testsupport::PageSpec page = body_page(whole);
        page.short_by = static_cast<int>(whole.size() - cut->size());
        peer->set_page("POST", "/VozOzar/Query/getKData.aspx", page);
        peer->clear_requests();
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
        EXPECT_TRUE(cache_text("KD/2330.tick") == file) << "left as it was";
        EXPECT_EQ(cache_text("KD/2330.tick.lines"), record);
        expect_asked_again_and_written_whole(kLoads[0]);
    }
    set_chart_pages(*peer, page_args());
}

// A line record that is there but reads as no count leaves the cache in
// doubt: a file cut to 40 lines is not trusted as the whole history. A
// file without a record (one written before the records) is judged by its
// lines alone.
TEST_F(History, ALineRecordThatIsNoCountAsksForTheWholeHistory) {
    const auto& lines = peer_lines("2330");
    const std::size_t days = lines.size() - 1;
    struct Row {
        const char* name;
        const char* record;  // nullptr: no record
        bool asks;
    };
    const Row rows[] = {
            {"letters", "abc", true},
            {"an empty record", "", true},
            {"digits and a letter", "12x\r\n", true},
            {"a negative count", "-5\r\n", true},
            {"ten digits", "2200000000\r\n", true},
            {"no record", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        remove_caches();
        const std::string cut = joined(lines, 1, 40);  // its newest day is t-1: it looks current
        write_cache("KD/2330.tick", cut);
        if (row.record) write_cache("KD/2330.tick.lines", row.record);
        set_chart_pages(*peer, page_args());
        peer->clear_requests();
        pick("2330");
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        if (row.asks) {
            EXPECT_EQ(last_day_sent("getKData"), "1911/01/01");
            EXPECT_EQ(host->m_day_bars.size(), days + 1);
            EXPECT_TRUE(cache_text("KD/2330.tick") == joined(lines, 1, days)) << "written whole";
            EXPECT_EQ(cache_text("KD/2330.tick.lines"), std::to_string(days) + "\r\n");
        } else {
            EXPECT_EQ(last_day_sent("getKData"), "none");
            EXPECT_EQ(host->m_day_bars.size(), 40u);
            EXPECT_EQ(cache_text("KD/2330.tick"), cut);
        }
    }
}

TEST_F(History, FailedFullDownloadsLeaveTheFile) {
    // FILE_SK and the adjusted kind ask for everything and drop the cache:
    // a failed answer must not empty the file.
    const auto& lines = peer_lines("6488");
    const std::string cache = joined(lines, 2, 30);  // to t-2: the service is asked
    struct Row {
        const char* name;
        const char* file;
        const char* file_sk;
        int kind;
    };
    const Row rows[] = {{"FILE_SK", "KD/6488.tick", "Y", 0}, {"adjusted prices", "KD_O/6488.tick", "", 1}};
    set_chart_pages(*peer, page_args(R"({"6488": ["html"]})"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write_cache(row.file, cache);
        MyGVar::instance()->set("FILE_SK", row.file_sk);
        pick("6488");
        host->cbxKType->setItemIndex(row.kind);
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        EXPECT_FALSE(peer->requests().empty());
        EXPECT_EQ(cache_text(row.file), cache);
        host->cbxKType->setItemIndex(0);
    }
    MyGVar::instance()->set("FILE_SK", "");
    set_chart_pages(*peer, page_args());
}

TEST_F(History, FiguresBeyondThe32BitRangeAreClampedNeverNegative) {
    open_stock(host, "9901");
    const std::string day = host->m_day_bars.find(1)->Date;
    ASSERT_EQ(day, t1_date);
    // Both caches reach t-1, current before the figures of t are out: read alone.
    write_cache("KD/9901.hold", day + ",3000000000,1e12,-5,2147483647,2147483648,-3000000000,99.9,0,12\r\n");
    write_cache("KD/9901.mbs", day + ",1e300,3000000000\r\n");
    peer->clear_requests();
    host->insert_KMap_tick("hold");
    host->insert_KMap_tick("mbs");
    EXPECT_TRUE(requests_to("getStkLegalBS").empty());
    const chart::Data_Base& bar = *host->m_day_bars.find(1);
    constexpr std::int32_t most = 2147483647;
    EXPECT_EQ(bar.Hold, (std::array<std::int32_t, 9>{most, most, 0, most, most, 0, 99, 0, 12}));
    EXPECT_EQ(bar.ShortBal, most);
    EXPECT_DOUBLE_EQ(bar.MarginBal, 1e300);
}

TEST_F(History, EmptyReplyWithoutCacheEmptiesTheChart) {
    set_chart_pages(*peer, page_args(R"({"2330": ["zero"]})"));
    auto* chart = NewForm<RecordingChart>(Application);
    host->reg_form("K 線圖", chart);
    open_stock(host, "2330");
    EXPECT_EQ(host->get_KMap(), nullptr);
    EXPECT_TRUE(host->m_day_bars.empty());
    ASSERT_FALSE(chart->messages.empty());
    EXPECT_NE(std::find(chart->messages.begin(), chart->messages.end(), "KMap/empty/"), chart->messages.end());
    host->unreg_form("K 線圖", chart);
    delete chart;
}

TEST_F(History, AdjustedPricesAskTheirOwnServiceWithAnEscapedTicket) {
    MyGVar::instance()->set("Ticket", "T&1<2");
    set_chart_pages(*peer, page_args("{}", R"(, "ticket": "T&1<2")"));
    write_cache("KD_O/6488.tick", joined(peer_lines("6488"), 3, 5));
    pick("6488");
    host->cbxKType->setItemIndex(1);
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    auto rs = requests_to("KDStockX");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_NE(rs[0].body.find("%3Csid%3ET%26amp%3B1%26lt%3B2%3C%2Fsid%3E"), std::string::npos) << rs[0].body;
    EXPECT_NE(rs[0].body.find("%3Cmax%5Frec%3E2200%3C%2Fmax%5Frec%3E"), std::string::npos);
    // The answer (its 2,200 newest lines) alone makes the bars: the old
    // adjusted cache is not used, and today's line is not cached.
    const auto& adj = cs::lines("6488", "adj", t1_date, true);
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count);
    EXPECT_EQ(host->m_day_bars.find(0)->Date, t_date);
    EXPECT_EQ(cache_text("KD_O/6488.tick"), joined(adj, 1, cs::day_count - 1));
    MyGVar::instance()->set("Ticket", "TICKET-1");
}

TEST_F(History, AdjustedPricesRefusedForFuturesAndWarrants) {
    std::vector<std::string> boxes;
    platform::set_modal_hook([&](const platform::ModalRequest& r) {
        boxes.push_back(r.caption + ":" + r.text);
        return platform::ModalAnswer{};
    });
    for (const char* id : {"TXFA7", "03123P"}) {
        pick(id);
        host->cbxKType->setItemIndex(1);
        host->insert_KMap_tick("tick");
        EXPECT_EQ(host->cbxKType->ItemIndex(), 0) << id;
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"訊息視窗:無還原K線 !", "訊息視窗:無還原K線 (權證)!"}));
    EXPECT_TRUE(requests_to("KDStockX").empty());
}

TEST_F(History, FuturesAskByProductAndMonth) {
    pick("TXFA7");
    host->insert_KMap_tick("tick");
    auto rs = requests_to("getKData");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_NE(rs[0].body.find("&style=FEX&comn=TXF&stock=" + fo_code_to_month("TXFA7") + "&poc=%20&eprice=0&tcode="),
              std::string::npos)
            << rs[0].body;
    EXPECT_EQ(static_cast<int>(host->m_day_bars.size()), cs::day_count + 1);
}

TEST_F(History, HoldAndMarginFiguresFillTheDayBarsAndKeepEveryLine) {
    set_server_time("2026/06/30 22:00:00");
    open_stock(host, "9901");
    host->insert_KMap_tick("hold");
    host->insert_KMap_tick("mbs");
    const auto& hold = peer_lines("9901", "hold");
    const auto& mbs = peer_lines("9901", "mbs");
    const chart::BarMap& bars = host->m_day_bars;
    // A figure of -5 is stored as 0; the line stays in the file as received.
    bool negative_seen = false;
    for (const std::string& line : hold) {
        auto f = split_to_list(line, ",");
        if ((*f)[1] != "-5") continue;
        negative_seen = true;
        for (const auto& [key, bar] : bars)
            if (bar.Date == (*f)[0]) {
                EXPECT_EQ(bar.Hold[0], 0);
            }
        EXPECT_NE(cache_text("KD/9901.hold").find(line + "\r\n"), std::string::npos);
    }
    EXPECT_TRUE(negative_seen);
    auto f = split_to_list(hold[1], ",");
    EXPECT_EQ(bars.find(1)->Hold[8], to_int((*f)[9]));
    auto m = split_to_list(mbs[1], ",");
    EXPECT_EQ(bars.find(1)->MarginBal, to_float((*m)[1]));
    EXPECT_EQ(bars.find(1)->ShortBal, to_int((*m)[2]));
    // Today's figures (published after their times) reach key 0.
    auto today = split_to_list(hold[0], ",");
    EXPECT_EQ(bars.find(0)->Hold[2], to_int((*today)[3]));
    // Every line is kept whole, 13 fields for the margin lines; the file
    // holds the figures of every day, today's too (they are final).
    const std::string file = cache_text("KD/9901.mbs");
    EXPECT_EQ(file.substr(0, mbs[0].size()), mbs[0]);
    EXPECT_EQ(file, joined(mbs, 0, mbs.size()));
    EXPECT_EQ(cache_text("KD/9901.hold"), joined(hold, 0, hold.size()));
}

TEST_F(History, HoldLinesStayInTheFileWhenNoBarTakesThem) {
    pick("9901");
    host->m_day_bars.clear();
    set_server_time("2026/06/30 17:00:00");
    host->insert_KMap_tick("hold");
    EXPECT_FALSE(requests_to("getStkLegalBS").empty());
    const auto& hold = peer_lines("9901", "hold");
    EXPECT_EQ(cache_text("KD/9901.hold"), joined(hold, 0, hold.size()));
}

// A listed stock of that id in the basic data, picked on the host.
void pick_listed(TfrmSuperSk* host, const std::string& id) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("MT", "1");
    r->set("stock_name", "odd");
    r->id = id;
    MyStockBase::instance()->insert_data(r, 0);
    host->set_Data(id);
}

TEST_F(History, AnUnsafeIdLoadsNothing) {
    pick_listed(host, "../x");
    ASSERT_NE(host->m_sbase, nullptr);
    host->insert_KMap_tick("tick");
    host->insert_5K_tick();
    EXPECT_TRUE(peer->requests().empty());
    EXPECT_FALSE(FileExists(platform::base_folder() + "/x.tick"));
}

TEST_F(History, AnIdCannotAddFieldsToTheRequests) {
    // A file name may hold "&", "=" and "#", a request field may not.
    pick_listed(host, "AB&last_day=0#");
    ASSERT_NE(host->m_sbase, nullptr);
    host->insert_KMap_tick("tick");
    host->insert_5K_tick();
    set_server_time("2026/06/30 17:00:00");
    host->insert_KMap_tick("hold");
    const std::string encoded = "AB%26last_day%3D0%23";
    for (const char* page : {"getKData", "K1Stock", "getStkLegalBS"}) {
        SCOPED_TRACE(page);
        auto rs = requests_to(page);
        ASSERT_EQ(rs.size(), 1u);
        const std::string text = rs[0].body.empty() ? rs[0].query : rs[0].body;
        EXPECT_NE(text.find("stockid=" + encoded + "&"), std::string::npos) << text;
        EXPECT_EQ(text.find("last_day=0#"), std::string::npos) << text;
    }
}

// ---------------------------------------------------------------- minute history

TEST_F(History, MinuteHistoryDecisionAndCache) {
    struct Row {
        const char* name;
        const char* now;
        const char* info_date;
        const char* last_day;  // sent
    };
    const Row rows[] = {
            {"before the rotate time", "2026/06/30 08:00:00", "2026/06/29", "00000000"},
            {"after the rotate time", "2026/06/30 09:00:00", "2026/06/30", "00000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        remove_caches();
        peer->clear_requests();
        set_server_time(row.now);
        pick("9901");
        host->m_min1_bars.clear();
        host->insert_5K_tick();
        EXPECT_EQ(host->info_date, row.info_date);
        EXPECT_EQ(last_day_sent("K1Stock"), row.last_day);
        auto rs = requests_to("K1Stock");
        ASSERT_EQ(rs.size(), 1u);
        EXPECT_EQ(rs[0].body.rfind("=svcTypeAP&last_day=", 0), 0u);
        EXPECT_NE(rs[0].body.find("&stockid=9901&maxRec=60&tcode="), std::string::npos);
    }
    // The file: no day after the target (t-1 here), each date once, the
    // newest 60 days; bars after 14:20 stay in it but never become bars.
    const std::string file = cache_text("KD5/9901.5k");
    EXPECT_EQ(file.substr(0, 9), "20260629;");
    EXPECT_EQ(file.find("20260630;"), std::string::npos);
    EXPECT_NE(file.find("14:25"), std::string::npos);
    int days = 0;
    for (std::size_t at = 0; (at = file.find(';', at)) != std::string::npos; ++at) ++days;
    EXPECT_EQ(days, 2 * 60);
    const chart::BarMap& bars = host->m_min1_bars;
    for (const auto& [key, bar] : bars) ASSERT_LE(bar.Time, std::string("14:20"));
    EXPECT_EQ(bars.find(0)->Date, t_date) << "the day in progress still makes bars";
    EXPECT_EQ(bars.find(0)->Time, "13:30");

    // A second load the same day: current cache, nothing asked, file kept;
    // read back from disk (CR LF) the changes still read right.
    chart::BarMap first = host->m_min1_bars;
    peer->clear_requests();
    set_server_time("2026/06/30 10:00:00");
    host->m_min1_bars.clear();
    host->insert_5K_tick();
    EXPECT_TRUE(requests_to("K1Stock").empty());
    const chart::BarMap& again = host->m_min1_bars;
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.find(0)->Date, t1_date);
    const chart::Data_Base* same = nullptr;
    for (const auto& [key, bar] : first)
        if (bar.Date == again.find(5)->Date && bar.Time == again.find(5)->Time) same = &bar;
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->Change, again.find(5)->Change);
    EXPECT_EQ(same->Close, again.find(5)->Close);
}

TEST_F(History, MinuteLinesGluedAndPlain) {
    // One day of two lines: a glued pair and a plain line, and a day whose
    // date has seven characters (passed over).
    set_chart_pages(*peer, page_args("{}"));
    pick("9901");
    write_cache("KD5/9901.5k", "");
    peer->set_page("POST", "/VozOzar/Query/K1Stock.aspx",
                   body_page("20260629;13:25,100.5,101,100,100.5,12,0.5013:30,100.5,100.5,100,"
                             "100,8,-0.5\n14:20,100,100,100,100,1,0\n14:21,100,100,100,100,1,0;"
                             "2026062;09:01,1,1,1,1,1,0;"));
    set_server_time("2026/06/30 10:00:00");
    host->m_min1_bars.clear();
    host->insert_5K_tick();
    const chart::BarMap& bars = host->m_min1_bars;
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars.find(0)->Time, "14:20");
    EXPECT_EQ(bars.find(1)->Time, "13:30");
    EXPECT_DOUBLE_EQ(bars.find(1)->Change, -0.5);
    EXPECT_EQ(bars.find(2)->Time, "13:25");
    EXPECT_DOUBLE_EQ(bars.find(2)->Change, 0.5);
    EXPECT_EQ(bars.find(2)->Date, t1_date);
    set_chart_pages(*peer, page_args());
}

TEST_F(History, MinuteReplyWithoutDataKeepsTheCacheAndJoinsWithASemicolon) {
    pick("9901");
    write_cache("KD5/9901.5k", "20260625;09:01,1,1,1,1,1,0;");
    set_chart_pages(*peer, page_args(R"({"9901": ["nodata"]})"));
    host->m_min1_bars.clear();
    host->insert_5K_tick();
    EXPECT_EQ(host->m_min1_bars.size(), 1u);
    EXPECT_EQ(cache_text("KD5/9901.5k"), "20260625;09:01,1,1,1,1,1,0;");
    // A download without its closing ";" is joined to the cache by one.
    peer->set_page("POST", "/VozOzar/Query/K1Stock.aspx", body_page("20260629;09:02,2,2,2,2,1,0"));
    host->m_min1_bars.clear();
    host->insert_5K_tick();
    EXPECT_EQ(host->m_min1_bars.size(), 2u);
    EXPECT_EQ(cache_text("KD5/9901.5k"), "20260629;09:02,2,2,2,2,1,0;20260625;09:01,1,1,1,1,1,0;");
    set_chart_pages(*peer, page_args());
}

TEST_F(History, AMinuteReplyNotInPairsLeavesTheCacheWhole) {
    const std::string cache = "20260626;09:01,1,1,1,1,1,0\n09:02,2,2,2,2,1,0;20260625;09:01,3,3,3,3,1,0;";
    const char* const replies[] = {
            "ERROR",
            "查無資料",
            "20260629;09:02,2,2,2,2,1,0;20260628",                          // a download cut after a date
            "09:01,5,5,5,5,1,0;20260629;",                                  // no date first
            "20260629;09:01,5,5,5,5,1,0;junk;20260628;09:01,6,6,6,6,1,0;",  // an element too many
            "2026062;09:01,5,5,5,5,1,0;",                                   // a date of seven digits
    };
    pick("9901");
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        write_cache("KD5/9901.5k", cache);
        peer->set_page("POST", "/VozOzar/Query/K1Stock.aspx", body_page(reply));
        peer->clear_requests();
        host->m_min1_bars.clear();
        host->insert_5K_tick();
        EXPECT_EQ(requests_to("K1Stock").size(), 1u);
        const chart::BarMap& bars = host->m_min1_bars;
        ASSERT_EQ(bars.size(), 3u) << "the cache's bars, every one";
        EXPECT_EQ(bars.find(0)->Date, t2_date);
        EXPECT_EQ(bars.find(0)->Time, "09:02");
        EXPECT_EQ(bars.find(2)->Date, "2026/06/25");
        EXPECT_EQ(cache_text("KD5/9901.5k"), cache) << "the file is left as it was";
    }
    set_chart_pages(*peer, page_args());
}

TEST_F(History, BadLinesLeaveOneParseNoteWrittenOnce) {
    // 300 lines in a date format the chart does not read, between good ones.
    const auto& lines = peer_lines("2330");
    std::string reply = joined(lines, 0, 3);
    for (int n = 0; n < 300; ++n)
        reply += "2026-05-" + std::to_string(10 + n % 20) + ",1,1,1,1,5," + std::to_string(n) + "\r\n";
    reply += joined(lines, 3, 20);
    peer->set_page("POST", "/VozOzar/Query/getKData.aspx", body_page(reply));
    const std::string folder = platform::base_folder() + "/KD";
    ForceDirectories(folder);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_CREATE too: the temporary file of each write comes between two
    // renames, so the kernel cannot fold equal rename events into one.
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    pick("2330");
    host->m_day_bars.clear();
    host->insert_KMap_tick("tick");
    int notes = 0;
    alignas(inotify_event) char buf[64 * 1024];
    for (ssize_t got; (got = read(watch, buf, sizeof buf)) > 0;)
        for (char* at = buf; at < buf + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "KDerr.log") ++notes;
            at += sizeof(inotify_event) + e->len;
        }
    close(watch);
    EXPECT_EQ(notes, 1) << "one write of the note for the whole load";
    EXPECT_EQ(cache_text("KD/KDerr.log"), "2330:2026-05-29,1,1,1,1,5,299 try .. catch \r\n") << "the last problem";
    EXPECT_EQ(host->m_day_bars.size(), 23u);
    set_chart_pages(*peer, page_args());
}

}  // namespace
