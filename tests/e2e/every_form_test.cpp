// Every content form of the form table, opened the way the page menu opens
// it, on a page of the logged-in terminal against the local fake broker:
// each id gives its form, the form takes its stock (2330 for the forms that
// show one) or the session's demo account, shows what the peers answer, is
// kept as a picture (shots/forms/<id>-<class>.png) and goes again, leaving
// nothing behind on the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/FormTable.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "forms/FormFactory.h"
#include "forms/LumoraForm.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/Controls.h"
#include "platform/web/WebBrowser.h"
#include "support/gui_driver.h"

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
// The embedded browser's engine frees some of its objects through another
// type than it made them with.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

// Forms that show one instrument: they are handed 2330 as the page menu
// hands them the clicked stock. The account forms take the session's account.
bool shows_a_stock(int id) {
    return id == 1002 || id == 1005 || id == 1007 || id == 1014 || id == 1021 || id == 1028 || id == 1520 ||
           id == 1888 || (id >= 2000 && id <= 2209);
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

class EveryForm : public e2e::SessionTest {
protected:
    // The program registers the browser form at its start, as here.
    void SetUp() override {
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

    std::vector<std::string> missing, wrong_class, left_over;
    int shown = 0;
    for (const app::FormEntry& entry : app::form_table()) {
        SCOPED_TRACE(std::to_string(entry.id) + " " + entry.class_name);
        page->insert_form(host, entry.id, shows_a_stock(entry.id) ? "2330" : "");
        LumoraForm* form = page->find_form_on_panel(host);
        if (!form) {
            missing.push_back(std::to_string(entry.id) + " " + entry.class_name);
            continue;
        }
        if (entry.id != 2000 && form->ClassName() != entry.class_name)
            wrong_class.push_back(std::to_string(entry.id) + " " + form->ClassName());
        settle(300ms);
        keep_picture(host, std::to_string(entry.id) + "-" + entry.class_name);
        ++shown;
        page->delete_form_on_panel(host);
        settle(20ms);
        if (page->find_form_on_panel(host)) left_over.push_back(std::to_string(entry.id));
    }
    EXPECT_TRUE(missing.empty()) << "no form for:\n" << e2e::joined(missing);
    EXPECT_TRUE(wrong_class.empty()) << e2e::joined(wrong_class);
    EXPECT_TRUE(left_over.empty()) << "still on the page after deleting: " << e2e::joined(left_over);
    EXPECT_EQ(shown + static_cast<int>(missing.size()), 140);
    // The session is alive after all of them: the main window still there.
    EXPECT_NE(main(), nullptr);
}

}  // namespace
