// Every content form of the form table, opened the way the page menu opens
// it, on a page of the logged-in terminal against the local fake broker:
// each id gives its form, the form takes its stock (2330 for the forms that
// show one) or the session's demo account, shows what the peers answer, is
// kept as a picture (shots/forms/<id>-<class>.png) and goes again, leaving
// nothing behind on the page.
//
// The forms that draw only once their data has come are shot when it has:
// the technical chart (1520) once its charts are computed for 2330's bars;
// each indicator and statistics chart placed below the K-line of such a
// chart, as the chart's popup places it, once it is computed; the notice
// box once a notice of the reply server is in it; the live selection and
// the ranking board once the quote service's records for the condition and
// the ranking the user chose are listed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/FormTable.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/IndicatorForm.h"
#include "chart/TfrmSuperSk.h"
#include "core/Helpers.h"
#include "e2e/session_fixture.h"
#include "forms/BGrid.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "misc/Notices.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/web/WebBrowser.h"
#include "support/gui_driver.h"
#include "views/RtSelStock.h"
#include "views/StkWarrant.h"
#include "views/StockMap.h"
#include "views/TSWisdomBoard.h"
#include "views/VantoriaBoard.h"
#include "views/WarrantBoard.h"

using namespace std::chrono_literals;

#include "platform/web/SanitizerOptions.h"

namespace {

// Forms that show one instrument: they are handed 2330 as the page menu
// hands them the clicked stock. The account forms take the session's account.
bool shows_a_stock(int id) {
    return id == 1002 || id == 1005 || id == 1007 || id == 1014 || id == 1021 || id == 1028 || id == 1888;
}

// Serves the event loop for a while, so the peers' answers reach the form.
void settle(std::chrono::milliseconds time) {
    e2e::wait_for([] { return false; }, time);
}

// The page as shots/forms/<name>.png under the base folder, and into
// $VANTORIA_SHOTS/forms when set, to look at after the run.
void keep_picture(TControl* page, const std::string& name) {
    const std::string path = testsupport::render_to_home(page, "forms/" + name);
    if (const char* keep = std::getenv("VANTORIA_SHOTS"); keep && *keep && !path.empty()) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(keep) / "forms";
        std::filesystem::create_directories(folder, ec);
        std::filesystem::copy_file(path, folder / (name + ".png"), std::filesystem::copy_options::overwrite_existing,
                                   ec);
    }
}

// The client size a form was laid out for, where its form gives one; the
// rest fill a whole page of the main window at its starting size (1024 x
// 738), which leaves them the page's 1024 x 688. The holders of two grids
// and the reply tabs share one size.
struct ShotSize {
    int width, height;
};
ShotSize shot_size(int id) {
    switch (id) {
        case 1021: return {800, 567};
        case 1028: return {1069, 678};
        case 1029: return {990, 485};
        case 1901:
        case 3303:
        case 3304:
        case 3306:
        case 3403:
        case 3602:
        case 3605:
        case 3607:
        case 3608: return {705, 299};
        case 1904: return {1096, 368};
        case 3001: return {1070, 81};
        case 3003: return {385, 300};
        case 9911: return {480, 410};
        case 9971: return {413, 357};
        default: return {0, 0};
    }
}

// The control's picture holds more than one colour: something is painted
// on its background.
bool painted(TControl* control) {
    QWidget* w = control ? control->widget() : nullptr;
    if (!w) return false;
    const QImage image = w->grab().toImage();
    if (image.isNull()) return false;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != background) return true;
    return false;
}

// The charts of the form table's chart range: placed inside a technical
// chart, below its K-line.
bool placed_in_a_chart(int id) { return id >= 2000 && id <= 2209; }

// The chart has been computed for the bars its host shows now.
bool computed(TfrmSuperSk* host, chart::SkForm* c) {
    if (!c || !c->bars || c->bars->empty() || !c->last_serial || !(*c->last_serial == host->get_bar_serial()))
        return false;
    if (auto* ind = dynamic_cast<chart::IndicatorFormBase*>(c)) return ind->GetResultCount() == c->bars->size();
    return true;
}

chart::SkForm* chart_of_class(TfrmSuperSk* host, const std::string& class_name) {
    for (const auto& [key, info] : host->sk_forms())
        if (info.form && info.form->ClassName() == class_name) return dynamic_cast<chart::SkForm*>(info.form);
    return nullptr;
}

bool all_computed(TfrmSuperSk* host) {
    const chart::BarMap* bars = host->get_KMap();
    if (!bars || bars->empty() || host->sk_forms().empty()) return false;
    for (const auto& [key, info] : host->sk_forms())
        if (!computed(host, dynamic_cast<chart::SkForm*>(info.form))) return false;
    return true;
}

std::string chart_state(TfrmSuperSk* host) {
    std::string out = "stock " + host->m_stock_id + ", " +
                      std::to_string(host->get_KMap() ? host->get_KMap()->size() : 0) + " bars; charts:";
    for (const auto& [key, info] : host->sk_forms())
        out += " " + (info.form ? info.form->ClassName() : std::string("?")) +
               (computed(host, dynamic_cast<chart::SkForm*>(info.form)) ? "(computed)" : "");
    return out;
}

TMenuItem* item_named(TMenuItem* parent, const std::string& name) {
    for (int i = 0; parent && i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Name() == name) return item;
        if (TMenuItem* found = item_named(item, name)) return found;
    }
    return nullptr;
}

// The grid holds a row under its header whose cell in that column is filled.
bool listed(TAdvStringGrid* grid, int col) {
    return grid && col >= 0 && grid->RowCount() > 1 && !grid->Cells(col, 1).empty();
}

// The selection conditions and the rankings of the broker's quote service,
// as the program's ini folder holds them.
void write_service_lists() {
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text("ini/rt_sel_stk.ini", "C01,創盤中新高\r\nC02,爆量長紅\r\nSTK_NEWS,新聞題材股\r\n", 0);
    write_file_text("ini/wisdom.ini", "VOLUME_STKS,成交量排行\r\nRAISING_STKS,漲幅排行\r\nFALLING_STKS,跌幅排行\r\n",
                    0);
    // The broker's house picks: a group name, then its lists and their ids.
    write_file_text("ini/vantoria_stock.ini",
                    "精選個股\r\n半導體;2330,6488;電子代工;2317;\r\n櫃買焦點\r\n櫃買;6488,8069;\r\n", 0);
}

class EveryForm : public e2e::SessionTest {
protected:
    // The program registers the browser form at its start, as here.
    void SetUp() override {
        // Without a GPU on the offscreen platform the engine's pages are
        // only painted, and so only grabbed, through the software scene.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
        platform::prepare_web_engine();
        misc::register_browser_form();
        e2e::SessionTest::SetUp();
    }
};

TEST_F(EveryForm, EachFormOfTheTableOpensOnAPageShowsAndGoes) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    // A box a form shows (a query that found nothing, say) is answered and
    // kept in the record; no form may wait on one for ever.
    boxes.otherwise([](const platform::ModalRequest&) { return platform::ModalAnswer{1, ""}; });

    PanelManager* pages = MyPanelManager::instance();
    TfrmPanel* page = pages->add_Panel("");
    ASSERT_NE(page, nullptr);
    TPanel* host = page->Panel1;
    ASSERT_NE(host, nullptr);
    settle(200ms);

    write_service_lists();

    // The technical chart on the page with 2330, as the page's stock finder
    // gives it its stock; null when it never drew.
    auto open_chart = [&](std::string* why) -> TfrmSuperSk* {
        page->insert_form(host, 1520, "");
        auto* chart = dynamic_cast<TfrmSuperSk*>(page->find_form_on_panel(host));
        if (!chart) return nullptr;
        chart->set_Data("2330");
        chart->show_Data();
        if (!e2e::wait_for([&] { return chart->m_stock_id == "2330" && all_computed(chart); })) {
            *why = "the chart of 2330 never drew: " + chart_state(chart);
            return nullptr;
        }
        return chart;
    };
    // Its popup, 下 of the chart's form item, on the K-line.
    auto place_below = [&](TfrmSuperSk* chart, const app::FormEntry& entry, std::string* why) {
        chart::SkForm* k_line = chart_of_class(chart, "TfrmSimpleKMap_Graph");
        if (!k_line) {
            *why = "no K-line: " + chart_state(chart);
            return false;
        }
        const std::size_t before = chart->sk_forms().size();
        testsupport::context_click(k_line, k_line->Width() / 2, k_line->Height() / 2);
        // The chart's own page of charts holds the popup.
        auto* charts = dynamic_cast<TfrmPanel*>(chart->m_panel);
        TMenuItem* item = charts ? item_named(charts->pmSkMenu->Items(), "miSP3" + std::to_string(entry.id)) : nullptr;
        if (!item) {
            *why = "no 下 item in the chart's popup";
            return false;
        }
        testsupport::click_menu_item(item);
        if (!e2e::wait_for([&] {
                return chart->sk_forms().size() > before && computed(chart, chart_of_class(chart, entry.class_name)) &&
                       all_computed(chart);
            })) {
            *why = "never computed below the K-line: " + chart_state(chart);
            return false;
        }
        return true;
    };

    std::vector<std::string> missing, wrong_class, left_over, not_drawn, wrong_size;
    int shown = 0;
    for (const app::FormEntry& entry : app::form_table()) {
        SCOPED_TRACE(std::to_string(entry.id) + " " + entry.class_name);
        std::string why;
        // The page's panel takes the form's own size, the form filling it
        // as it fills any panel it is placed in.
        const ShotSize size = shot_size(entry.id);
        if (size.width > 0) {
            host->setAlign(alNone);
            host->SetBounds(0, 0, size.width, size.height);
        }
        LumoraForm* form = nullptr;
        if (entry.id == 1520 || placed_in_a_chart(entry.id)) {
            TfrmSuperSk* chart = open_chart(&why);
            form = chart;
            if (chart && placed_in_a_chart(entry.id)) {
                if (place_below(chart, entry, &why))
                    form = chart_of_class(chart, entry.class_name);
                else
                    not_drawn.push_back(std::to_string(entry.id) + ": " + why);
            }
        } else if (entry.id == 9911) {
            // A page panel holding an address: the web service's manual.
            page->insert_form(host, entry.id, "https://" + broker.web.host() + "/VozOzar/Home/Manual.aspx");
            form = page->find_form_on_panel(host);
        } else if (entry.id == 1029) {
            // The odd-lot area's settings name its stock.
            page->insert_form(host, entry.id, "<stkno>2330</stkno>");
            form = page->find_form_on_panel(host);
        } else {
            page->insert_form(host, entry.id, shows_a_stock(entry.id) ? "2330" : "");
            form = page->find_form_on_panel(host);
        }
        if (!form) {
            missing.push_back(std::to_string(entry.id) + " " + entry.class_name + (why.empty() ? "" : ": " + why));
            page->delete_form_on_panel(host);
            host->setAlign(alClient);
            continue;
        }
        if (form->ClassName() != entry.class_name)
            wrong_class.push_back(std::to_string(entry.id) + " " + form->ClassName());
        if (auto* notices = dynamic_cast<TfrmMsgNotify*>(form)) {
            // A notice of the reply server: its date and time, then its text.
            const std::string notice = FormatDateTime("yyyy/mm/ddhh:nn:ss", Now()) + "今日盤後系統維護，請提早登出";
            broker.reply.notice("NOTIF", notice);
            if (!e2e::wait_for([&] { return notices->Memo1->Text().find("系統維護") != std::string::npos; }))
                not_drawn.push_back("9906: no notice in the box");
        } else if (auto* selection = dynamic_cast<TfrmRtSelStock*>(form)) {
            // The user chooses the first condition; the service picks two
            // stocks for it.
            testsupport::pick_combo_item(selection->cbxType, 0);
            broker.quote.send("quote", {{"SimpleReply", "DYNAMIC_STKS,1,10:15:01,2330,C01,創盤中新高"},
                                        {"SimpleReply", "DYNAMIC_STKS,2,10:15:07,2317,C01,創盤中新高"}});
            if (!e2e::wait_for([&] { return listed(selection->gidData, selection->stock_id_col); }))
                not_drawn.push_back("1201: no selected stock listed");
        } else if (auto* ranking = dynamic_cast<TfrmTSWisdomBoard*>(form)) {
            broker.quote.send("quote", {{"SimpleReply", "VOLUME_STKS,1,2330,2317,6488,8069,"}});
            if (!e2e::wait_for([&] { return listed(ranking->gidData, 0); })) not_drawn.push_back("1111: no ranking");
        } else if (auto* area = dynamic_cast<TfrmStkWarrant*>(form)) {
            // The user clicks the first warrant of 2330: its chart and quotes
            // open beside the stock's.
            auto* board = dynamic_cast<TfrmWarrantBoard*>(area->frmWarrantBoard);
            auto* warrant_map = dynamic_cast<TfrmStockMap*>(area->frmWarrantMap);
            std::string warrant;
            if (board && warrant_map &&
                e2e::wait_for([&] { return board->gidData->RowCount() > 2 && !board->gidData->Cells(0, 2).empty(); })) {
                warrant = board->gidData->Cells(0, 2);
                board->gidDataClickCell(board->gidData, 2, 0);
            }
            if (warrant.empty() || !e2e::wait_for([&] {
                    // The board's quotes come again after the click subscribes the warrant.
                    return warrant_map->stock_id == warrant && warrant_map->time_tick &&
                           !warrant_map->time_tick->empty() && !board->gidData->Cells(4, 2).empty();
                }))
                not_drawn.push_back("1028: no chart of the warrant " + warrant);
        } else if (auto* picks = dynamic_cast<TfrmVantoriaBoard*>(form)) {
            if (!e2e::wait_for([&] { return listed(picks->gidData, 0); })) not_drawn.push_back("1102: no house pick");
        } else if (auto* browser = dynamic_cast<TfrmBrowser*>(form)) {
            if (!e2e::wait_for([&] {
                    return !browser->WebB->Busy() &&
                           browser->WebB->LocationURL().find("Manual.aspx") != std::string::npos;
                }))
                not_drawn.push_back("9911: the manual never loaded: " + browser->WebB->LocationURL());
            // The engine paints its page a while after the load: the shot
            // waits for the page's first picture.
            if (!e2e::wait_for([&] { return painted(browser->WebB); }))
                not_drawn.push_back("9911: the manual loaded but never painted");
        } else if (entry.id == 3909 || entry.id == 3911) {
            // Grids of a period, which the user asks for: 查詢 for this
            // month, the one the period row opens with.
            auto* grid = dynamic_cast<TfrmBGrid*>(form);
            if (grid && grid->btnQry && grid->btnQry->Enabled()) testsupport::click(grid->btnQry);
            if (!grid || !e2e::wait_for([&] {
                    const std::vector<std::string> ids = e2e::grid_column(grid, "stock_id");
                    return std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return !id.empty(); });
                }))
                not_drawn.push_back(std::to_string(entry.id) + ": nothing listed for this month");
        } else if (!dynamic_cast<TfrmSuperSk*>(form) && !placed_in_a_chart(entry.id)) {
            settle(300ms);
        }
        if (size.width > 0 && (form->Width() != size.width || form->Height() != size.height))
            wrong_size.push_back(std::to_string(entry.id) + " " + std::to_string(form->Width()) + "x" +
                                 std::to_string(form->Height()));
        keep_picture(host, std::to_string(entry.id) + "-" + entry.class_name);
        ++shown;
        page->delete_form_on_panel(host);
        if (size.width > 0) host->setAlign(alClient);
        settle(20ms);
        if (page->find_form_on_panel(host)) left_over.push_back(std::to_string(entry.id));
    }
    EXPECT_TRUE(missing.empty()) << "no form for:\n" << e2e::joined(missing);
    EXPECT_TRUE(wrong_class.empty()) << e2e::joined(wrong_class);
    EXPECT_TRUE(left_over.empty()) << "still on the page after deleting: " << e2e::joined(left_over);
    EXPECT_TRUE(not_drawn.empty()) << "shot without their data:\n" << e2e::joined(not_drawn);
    EXPECT_TRUE(wrong_size.empty()) << "not at their size:\n" << e2e::joined(wrong_size);
    EXPECT_EQ(shown + static_cast<int>(missing.size()), 140);
    // The session is alive after all of them: the main window still there.
    EXPECT_NE(main(), nullptr);
}

}  // namespace
