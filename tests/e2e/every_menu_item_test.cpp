// Every item of the menu bar after login, clicked as a user clicks it, on
// the terminal against the local fake broker: each one opens a form, a page
// or a window, asks or tells the user something, or switches its setting.
// None may do nothing the user can see. The items that end or restart the
// session are left to the session tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/Menus.h"
#include "app/PanelManager.h"
#include "e2e/session_fixture.h"
#include "misc/web/TfrmBrowser.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/web/WebBrowser.h"

using namespace std::chrono_literals;

#include "platform/web/SanitizerOptions.h"

namespace {

// The items that leave, log in again, switch the day or the host: each ends
// or rebuilds the session this test walks in.
const std::set<std::string> kSessionItems = {"miLogout", "miReLogin", "miCleanReset", "miReplyReConn"};

void leaves(TMenuItem* item, std::vector<TMenuItem*>& out) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* sub = item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        if (sub->Count() > 0)
            leaves(sub, out);
        else
            out.push_back(sub);
    }
}

std::string path_of(TMenuItem* item) {
    std::string path = item->Caption();
    for (TMenuItem* p = item->Parent(); p && !p->Caption().empty(); p = p->Parent()) path = p->Caption() + "/" + path;
    return path + " (" + item->Name() + ")";
}

// The windows shown while it watches (a window freed and made again at the
// same address still counts as shown).
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    std::vector<QPointer<QWidget>> shown;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (w->isWindow()) shown.emplace_back(w);
        }
        return false;
    }
};

std::vector<bool> checks(const std::vector<TMenuItem*>& items) {
    std::vector<bool> out;
    for (TMenuItem* i : items) out.push_back(i->Checked());
    return out;
}

class EveryMenuItem : public e2e::SessionTest {
protected:
    // The program registers the browser form at its start, as here.
    void SetUp() override {
        platform::prepare_web_engine();
        misc::register_browser_form();
        e2e::SessionTest::SetUp();
    }
};

TEST_F(EveryMenuItem, EachItemOfTheBarDoesWhatTheUserCanSee) {
    std::string failure;
    ASSERT_TRUE(e2e::log_in(main(), user, &failure)) << failure << "\n" << e2e::joined(boxes.texts());
    // Every box is answered with its default (Cancel/No where it asks), so
    // no item deletes files or pages.
    boxes.otherwise([](const platform::ModalRequest&) { return platform::ModalAnswer{2, ""}; });
    e2e::wait_for([] { return false; }, 300ms);

    std::vector<TMenuItem*> items;
    leaves(main()->MainMenu1->Items(), items);
    ASSERT_GT(items.size(), 20u);
    PanelManager* pages = MyPanelManager::instance();

    // A document or a second browser opened outside the program is noted,
    // not started.
    app::MenuServices& services = app::menu_services();
    const auto open_document = services.open_document;
    const auto run_browser = services.run_browser;
    int outside = 0;
    services.open_document = [&](const std::string&) {
        ++outside;
        return true;
    };
    services.run_browser = [&](const std::vector<std::string>&) {
        ++outside;
        return true;
    };

    std::vector<std::string> inert, clicked;
    for (TMenuItem* item : items) {
        if (kSessionItems.count(item->Name()) || !item->Enabled()) continue;
        ShownWindows windows;
        const int outside_before = outside;
        const int page_before = main()->PageControl1->ActivePageIndex();
        const std::size_t asked_before = boxes.asked().size();
        const std::string layout_before = pages->get_Panels_String();
        const std::vector<bool> checks_before = checks(items);
        const std::string path = path_of(item);
        item->Click();
        clicked.push_back(path);
        // Some items answer after a query of their own: wait for what the
        // user sees, not for a fixed time.
        const auto acted = [&] {
            return !windows.shown.empty() || boxes.asked().size() > asked_before || outside > outside_before ||
                   main()->PageControl1->ActivePageIndex() != page_before ||
                   pages->get_Panels_String() != layout_before || checks(items) != checks_before;
        };
        if (!e2e::wait_for(acted, 10s)) inert.push_back(path);
        e2e::wait_for([] { return false; }, 50ms);
        // What the item opened goes again, so the next item starts as the
        // user left the window.
        for (const QPointer<QWidget>& w : windows.shown)
            if (w && w != main()->widget()) w->close();
        e2e::wait_for([] { return false; }, 20ms);
    }
    services.open_document = open_document;
    services.run_browser = run_browser;
    EXPECT_TRUE(inert.empty()) << "items that did nothing the user can see:\n" << e2e::joined(inert);
    EXPECT_GT(clicked.size(), 20u) << e2e::joined(clicked);
    EXPECT_NE(main(), nullptr);
}

}  // namespace
