// The page form's panel tree: its entry text, splitting and collapsing, and
// the page manager's pages (the 30-page limit, show_form, load_Panel).
#include "app/FormTable.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "chart/TfrmSuperSk.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/SelfStock.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Buttons.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A light content form that keeps its settings text.
class TfrmPageProbe : public LumoraForm {
    VCL_CLASS(TfrmPageProbe, LumoraForm)
public:
    TfrmPageProbe(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) { setColor(clNavy); }
    void Update_Form(NameValue* msg) override { types.push_back(msg->get("data_type")); }
    void set_Data(const std::string& text) override { setting = text; }
    void show_Data() override {}
    std::string get_setting() override { return setting; }
    std::string setting;
    std::vector<std::string> types;
};

// The tab containers of the bills and the inventory, which hear of account
// changes through the page manager.
class TfrmTabBills : public TfrmPageProbe {
    VCL_CLASS(TfrmTabBills, TfrmPageProbe)
public:
    using TfrmPageProbe::TfrmPageProbe;
};
class TfrmTabDeps : public TfrmPageProbe {
    VCL_CLASS(TfrmTabDeps, TfrmPageProbe)
public:
    using TfrmPageProbe::TfrmPageProbe;
};

constexpr int kA = 1101;
constexpr int kB = 1102;
constexpr int kC = 1103;

// Registered again before every test: a test that loads the program's form
// table into the same factory gives these ids the table's names and
// captions, which the next test would otherwise look for its forms under
// (the creators registered first stay).
void register_forms() {
    auto make = [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new TfrmPageProbe(owner, host); };
    FormFactory* f = MyFormFactory::instance();
    f->register_form(kA, make, "看盤 A", "PageA");
    f->register_form(kB, make, "MACD", "PageB");
    f->register_form(kC, make, "ABCD", "PageC");
    f->register_form(3001, make, "新", "Merged");
    // The account tab forms under the ids the program's form table gives
    // them, so that a test which loads that table into the same factory
    // leaves them where the pages look for them.
    f->register_form(
            1903, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmTabBills(o, h); }, "帳務",
            "TabBills");
    f->register_form(
            1902, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmTabDeps(o, h); }, "庫存",
            "TabDeps");
    f->register_form(1201, make, "新2", "Merged2");
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_forms();
        MyGVar::instance()->set("create_panels_sk", "1");  // no subscriptions in these tests
        pager = new TAdvOfficePager(nullptr);
        pager->SetBounds(0, 0, 801, 601);
    }
    void TearDown() override {
        pages.clear();
        delete pager;
        MyGVar::instance()->set("create_panels_sk", "");
    }
    TfrmPanel* new_page(const std::string& text, bool build = true) {
        auto* p = NewForm<TfrmPanel>(nullptr, -1, "page", false, pager);
        pages.emplace_back(p);
        p->insert_xPanel_from_String(text);
        pager->setActivePageIndex(pager->AdvPageCount() - 1);
        p->Show();
        if (build) p->create_panels_from_xPanel();
        return p;
    }
    TAdvOfficePager* pager = nullptr;
    struct Closer {
        void operator()(TfrmPanel* p) const {
            p->clear_xPanel();
            delete p;
        }
    };
    std::vector<std::unique_ptr<TfrmPanel, Closer>> pages;
};

// Until the page has fitted its splits to what was done to it (the fit
// runs from the event loop after a resize) and nothing more is pending.
void settle(TfrmPanel* page) {
    ASSERT_TRUE(testsupport::wait_until([&] {
        testsupport::process_until_idle();
        return !page->fit_pending();
    })) << "the page's fit never ran";
    testsupport::process_until_idle();
}

// The tree as text with the live forms' ids, for comparing two pages.
std::string shape_of(TfrmPanel* page) {
    std::string out;
    for (auto& [seq, e] : page->xPanel) {
        auto id_on = [page](TWinControl* p) {
            LumoraForm* f = page->find_form_on_panel(p);
            return f ? MyFormManager::instance()->get_form_id(f) : -1;
        };
        out += std::to_string(seq) + "<" + std::to_string(e.P_seq) + "," + std::to_string(e.P_loc) + " HV" +
               std::to_string(e.HV) + " [" + std::to_string(id_on(e.me)) + "|" +
               (seq ? std::to_string(id_on(e.brother)) : "") + "] ";
    }
    return out;
}

}  // namespace

TEST_F(PageTest, EntryTextReadsAndWritesAsStored) {
    struct Case {
        const char* text;
        const char* written;  // the page not built, written back
    } cases[] = {
            {"0:-1:-1:-1:1021:-1:-1:SK1SK2SK3SK4::/", "0:-1:-1:-1:1021:-1:-1:SK1SK2SK3SK4::/"},
            // Ids of merged forms are read as their new ids.
            {"0:-1:-1:-1:3007:-1:-1:::/", "0:-1:-1:-1:3001:-1:-1:::/"},
            {"0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1022:3007:1:a:b:/",
             "0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1201:3001:1:a:b:/"},
            // Eight fields: no second settings text.
            {"0:-1:-1:-1:1021:-1:-1:abc/", "0:-1:-1:-1:1021:-1:-1:abc::/"},
            // Seven or ten fields: skipped; the root from FormCreate stays.
            {"0:-1:-1:-1:1021:-1:-1/", "0:-1:-1:-1:-1:-1:-1:::/"},
            {"0:-1:-1:-1:1021:-1:-1:a:b:c:/", "0:-1:-1:-1:-1:-1:-1:::/"},
            // Numbers read as far as their digits go, in plain decimal after.
            {"0: -1:x:007:12ab:-1:-1:::/", "0:-1:0:7:12:-1:-1:::/"},
            {"", "0:-1:-1:-1:-1:-1:-1:::/"},
    };
    for (const Case& c : cases) {
        TfrmPanel* p = new_page(c.text, false);
        EXPECT_EQ(p->get_xPanel_String(), c.written) << c.text;
    }
    TfrmPanel* empty = new_page("", false);
    empty->xPanel.clear();
    EXPECT_EQ(empty->get_xPanel_String(), "");
}

TEST_F(PageTest, SettingsThatWouldBreakTheTextAreNotWritten) {
    TfrmPanel* p = new_page("0:-1:-1:-1:1101:-1:-1:ok::/");
    auto* form = dynamic_cast<TfrmPageProbe*>(p->find_form_on_panel(p->Panel1));
    ASSERT_NE(form, nullptr);
    for (const char* bad : {"</fsz>", "a:b", "x#y"}) {
        form->setting = bad;
        EXPECT_EQ(p->get_xPanel_String(), "0:-1:-1:-1:1101:-1:-1:::/") << bad;
    }
    form->setting = "QUJD";
    EXPECT_EQ(p->get_xPanel_String(), "0:-1:-1:-1:1101:-1:-1:QUJD::/");
}

TEST_F(PageTest, FirstSplitMovesTheFormAndWritesTheDocumentedText) {
    TfrmPanel* p = new_page("0:-1:-1:-1:1002:-1:-1:::/");
    (void)p;
    TfrmPanel* q = new_page("0:-1:-1:-1:1102:-1:-1:::/");
    q->Panel1->SetBounds(0, 0, 801, 601);
    q->split_panel(0, q->Panel1, kA, "");
    ASSERT_EQ(q->xPanel.count(1), 1u);
    const Panel_Base& e = q->xPanel[1];
    EXPECT_EQ(e.P_seq, 0);
    EXPECT_EQ(e.P_loc, 1);
    EXPECT_EQ(e.me->Width(), 400);
    EXPECT_EQ(q->xPanel[0].me_id, -1);
    EXPECT_EQ(q->get_xPanel_String(), "0:-1:-1:-1:-1:-1:-1:::/1:0:0:400:1101:1102:1:::/");
}

// Each sequence of splits and deletes must leave a tree that rebuilds from
// its own text into the same shape with the same forms.
TEST_F(PageTest, SplitAndDeleteSequencesRebuildFromTheirText) {
    using Step = std::function<void(TfrmPanel*)>;
    auto split = [](int type, int seq, bool me_side, int id) -> Step {
        return [=](TfrmPanel* p) {
            TPanel* host = seq < 0 ? p->Panel1 : (me_side ? p->xPanel[seq].me : p->xPanel[seq].brother);
            p->split_panel(type, host, id, "s" + std::to_string(id));
        };
    };
    auto del = [](int seq, bool me_side) -> Step {
        return [=](TfrmPanel* p) {
            p->delete_form_of_panel(seq < 0 ? p->Panel1 : (me_side ? p->xPanel[seq].me : p->xPanel[seq].brother));
        };
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* shape;
    };
    const std::vector<Case> cases = {
            {"left", {split(0, -1, true, kB)}, "0<-1,-1 HV-1 [-1|] 1<0,1 HV0 [1102|1101] "},
            {"right", {split(1, -1, true, kB)}, "0<-1,-1 HV-1 [-1|] 1<0,1 HV0 [1101|1102] "},
            {"top", {split(2, -1, true, kB)}, "0<-1,-1 HV-1 [-1|] 1<0,1 HV1 [1102|1101] "},
            {"bottom", {split(3, -1, true, kB)}, "0<-1,-1 HV-1 [-1|] 1<0,1 HV1 [1101|1102] "},
            {"three",
             {split(1, -1, true, kB), split(3, 1, false, kC)},
             "0<-1,-1 HV-1 [-1|] 1<0,1 HV0 [1101|-1] 2<1,1 HV1 [1102|1103] "},
            {"delete, sibling holds a form", {split(1, -1, true, kB), del(1, true)}, "0<-1,-1 HV-1 [1102|] "},
            {"delete, sibling holds a split",
             {split(1, -1, true, kB), split(3, 1, false, kC), del(1, true)},
             "0<-1,-1 HV-1 [-1|] 2<0,1 HV1 [1102|1103] "},
            {"delete, sibling empty", {del(-1, true), split(1, -1, true, kB), del(1, false)}, "0<-1,-1 HV-1 [-1|] "},
            {"delete the only form", {del(-1, true)}, "0<-1,-1 HV-1 [-1|] "},
    };
    for (const Case& c : cases) {
        TfrmPanel* p = new_page("0:-1:-1:-1:1101:-1:-1:::/");
        for (const Step& s : c.steps) s(p);
        const std::string text = p->get_xPanel_String();
        TfrmPanel* rebuilt = new_page(text);
        EXPECT_EQ(shape_of(p), shape_of(rebuilt)) << c.name << ": " << text;
        EXPECT_EQ(shape_of(rebuilt), c.shape) << c.name << ": " << text;
        EXPECT_EQ(rebuilt->get_xPanel_String(), text) << c.name;
    }
}

TEST_F(PageTest, AnEntryWithoutItsContainerDropsItAndEveryLaterOne) {
    TfrmPanel* p =
            new_page("0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1101:1102:1:::/2:7:1:200:1103:-1:1:::/3:1:1:100:-1:-1:1:::/");
    EXPECT_EQ(p->xPanel.size(), 2u);
    EXPECT_NE(p->find_form_on_panel(p->xPanel[1].brother), nullptr);
    EXPECT_EQ(p->create_panels_from_xPanel(), 0);
}

// One page of 400 nested splits froze the window while it was built. A page
// keeps the splits a screen can show (panels are at least 20 pixels) and
// refuses the rest, each with a log line; a split past the bounds is
// refused too, so that no page is made that cannot be read back whole.
TEST_F(PageTest, SplitsPastTheDepthAndCountBoundsAreRefused) {
    const std::string log_path = platform::path_under_base("page_bounds.log");
    ForceDirectories(platform::base_folder());
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    ASSERT_GT(fd, 0);
    auto logged = [&log_path](const std::string& part) {
        const std::string text = read_file_text(log_path);
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    struct Case {
        const char* name;
        std::function<int(int)> holder;  // the holder of split k
        int splits;
        std::size_t kept;  // splits kept
    } cases[] = {
            {"nested 400 deep", [](int k) { return k - 1; }, 400, TfrmPanel::kMaxSplitDepth},
            {"nested as deep as allowed", [](int k) { return k - 1; }, TfrmPanel::kMaxSplitDepth,
             TfrmPanel::kMaxSplitDepth},
            {"400 in a shallow tree", [](int k) { return k / 2; }, 400, TfrmPanel::kMaxSplits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        std::string text = "0:-1:-1:-1:-1:-1:-1:::/";
        for (int k = 1; k <= c.splits; ++k)
            text += std::to_string(k) + ":" + std::to_string(c.holder(k)) + ":" + std::to_string(k % 2) +
                    ":30:1101:-1:1:::/";
        auto* p = NewForm<TfrmPanel>(nullptr, fd, "page", false, pager);
        pages.emplace_back(p);
        EXPECT_EQ(p->insert_xPanel_from_String(text), c.splits - static_cast<int>(c.kept));
        EXPECT_EQ(p->xPanel.size(), c.kept + 1);
        EXPECT_EQ(logged(" refused, depth= "), c.splits - static_cast<int>(c.kept));
        pager->setActivePageIndex(pager->AdvPageCount() - 1);
        p->Show();
        EXPECT_EQ(p->create_panels_from_xPanel(), 1);
        EXPECT_EQ(p->xPanel.size(), c.kept + 1) << "every split kept is built";
    }
    // The deepest panel of the deepest page takes no further split.
    TfrmPanel* deep = pages[1].get();
    TPanel* inner = deep->xPanel[TfrmPanel::kMaxSplitDepth].brother;
    ASSERT_NE(inner, nullptr);
    deep->split_panel(1, inner, kB, "");
    EXPECT_EQ(deep->xPanel.size(), static_cast<std::size_t>(TfrmPanel::kMaxSplitDepth) + 1);
    EXPECT_EQ(logged(" split_panel:: refused"), 1);
    // One level up still splits.
    deep->split_panel(1, deep->xPanel[TfrmPanel::kMaxSplitDepth - 1].me, kB, "");
    EXPECT_EQ(deep->xPanel.size(), static_cast<std::size_t>(TfrmPanel::kMaxSplitDepth) + 2);
    pages.clear();
    ::close(fd);
}

TEST_F(PageTest, ThreeSplitPageRendersToPng) {
    TfrmPanel* p = new_page("0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1101:-1:1:::/2:1:1:250:1102:1103:1:::/");
    pager->Show();
    testsupport::process_events();
    const std::string path = testsupport::render_to_home(pager, "three_split_page");
    EXPECT_FALSE(path.empty());
    if (const char* keep = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(pager, std::string(keep) + "/three_split_page.png");
    EXPECT_EQ(p->xPanel[1].me->Width(), 300);
    EXPECT_EQ(p->xPanel[2].me->Height(), 250);
    const Panel_Base& e = p->xPanel[2];
    // The splitter between top and bottom is thin and the bottom half takes the rest.
    EXPECT_EQ(e.splitter->Height(), 3);
    EXPECT_EQ(e.brother->Top(), 253);
    EXPECT_EQ(e.brother->Top() + e.brother->Height(), e.me->Parent()->ClientHeight());
}

// While a stock is dragged, the drag window rides just above the cursor over
// the page and every panel of it, the empty ones included; other dragged
// things leave it where it is.
TEST_F(PageTest, TheDragWindowFollowsTheCursorOverThePageAndItsEmptyPanels) {
    misc::install();
    TfrmPanel* p = new_page("0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1101:-1:1:::/");
    ASSERT_NE(p->xPanel[1].brother, nullptr);
    ASSERT_EQ(p->find_form_on_panel(p->xPanel[1].brother), nullptr);
    std::unique_ptr<TForm> holder(NewForm<TForm>(nullptr));
    auto* grid = new TAdvStringGrid(holder.get());
    auto* colour = new TColorButton(holder.get());
    auto* label = new TLabel(holder.get());
    auto* button = new TButton(holder.get());
    struct Case {
        TObject* source;
        bool follows;
    } cases[] = {{grid, true}, {colour, true}, {label, true}, {button, false}};
    TControl* targets[] = {p, p->Panel1, p->xPanel[1].brother};
    for (TControl* target : targets)
        for (const Case& c : cases) {
            forms::pickers().begin_drag(nullptr, "2330", "2330", "", 7, 9, 80);
            ASSERT_NE(frmDrag, nullptr);
            Mouse->setCursorPos(TPoint(500, 400));
            bool accept = false;
            ASSERT_TRUE(target->OnDragOver) << target->Name();
            target->OnDragOver(target, c.source, 10, 10, dsDragMove, accept);
            const std::string what = target->Name() + " " + c.source->ClassName();
            EXPECT_TRUE(accept) << what;
            EXPECT_EQ(frmDrag->Left(), c.follows ? 500 - 80 / 2 : 7) << what;
            EXPECT_EQ(frmDrag->Top(), c.follows ? 400 - 25 - 2 : 9) << what;
        }
    forms::pickers().end_drag();
}

// A real drag of a grid row from the form in one half of a page across the
// empty other half.
TEST_F(PageTest, DraggingAGridRowOverAnEmptyPanelCarriesTheDragWindow) {
    misc::install();
    std::unique_ptr<TfrmPanel, Closer> p(NewForm<TfrmPanel>(nullptr, -1, "p", false, nullptr));
    p->SetBounds(0, 0, 800, 600);
    p->insert_xPanel_from_String("0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1101:-1:1:::/");
    p->Show();
    p->create_panels_from_xPanel();
    TPanel* empty = p->xPanel[1].brother;
    LumoraForm* form = p->find_form_on_panel(p->xPanel[1].me);
    ASSERT_NE(form, nullptr);
    auto* grid = new TAdvStringGrid(form);
    grid->setParent(form);
    grid->SetBounds(0, 0, 200, 200);
    grid->setDragMode(dmAutomatic);
    grid->OnStartDrag = [](TObject*, TDragObject*&) {
        forms::pickers().begin_drag(nullptr, "2330", "2330", "", 0, 0, 80);
    };
    testsupport::process_events();
    testsupport::drag(grid, TPoint(20, 20), empty, TPoint(100, 150));
    ASSERT_NE(frmDrag, nullptr);
    const TPoint cursor = empty->ClientToScreen(TPoint(100, 150));
    EXPECT_EQ(frmDrag->Left(), cursor.X - frmDrag->Width() / 2);
    EXPECT_EQ(frmDrag->Top(), cursor.Y - frmDrag->Height() - 2);
    forms::pickers().end_drag();
}

// ------------------------------------------------------------ page manager

namespace {

class ManagerTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        pm = std::make_unique<PanelManager>();
        pm->set_PageControl(pager, nullptr);
        MyStockGroup::instance()->clear_all();
        platform::set_modal_hook([this](const platform::ModalRequest& r) {
            asked.push_back(r.text);
            return platform::ModalAnswer{answer, {}, clBlack};
        });
    }
    void TearDown() override {
        platform::set_modal_hook({});
        pm->delete_all_Panel(false);
        pm.reset();
        PageTest::TearDown();
    }
    void store_layout(const std::string& code, int pages_in_layout) {
        std::string content;
        for (int i = 0; i < pages_in_layout; ++i)
            content += "#PANEL\r\n" + std::to_string(i + 1) + "#,,,,#0:-1:-1:-1:1101:-1:-1:::/#" +
                       WINURL::encode64("頁" + std::to_string(i)) + "#\r\n";
        MyStockGroup::instance()->set_stock("PANEL-" + code, content, WINURL::encode64("版面" + code));
    }
    std::unique_ptr<PanelManager> pm;
    std::vector<std::string> asked;
    int answer = IDYES;
};

}  // namespace

TEST_F(ManagerTest, ThirtyPagesAtMost) {
    for (int i = 0; i < 30; ++i) ASSERT_NE(pm->add_Panel(""), nullptr) << i;
    EXPECT_EQ(pm->add_Panel(""), nullptr);
    EXPECT_EQ(pm->get_Panel_count(), 30);
    EXPECT_EQ(pager->AdvPageCount(), 30);
    // Empty pages are captioned from 0 and numbered from 1.
    EXPECT_EQ(pager->AdvPages(0)->Caption(), "畫面 0");
    EXPECT_EQ(pager->AdvPages(2)->Caption(), "畫面 2");
    EXPECT_EQ(pm->panels().begin()->first, 1001);

    pm->delete_all_Panel(false);
    EXPECT_EQ(pager->AdvPageCount(), 0);
    EXPECT_EQ(pm->get_Panel_count(), 0);
    EXPECT_FALSE(pm->is_deleting());
    ASSERT_NE(pm->add_Panel(""), nullptr);
    EXPECT_EQ(pm->panels().begin()->first, 1001);
}

TEST_F(ManagerTest, ALayoutOfThirtyTwoPagesStopsAtTheLimitWithOneMessage) {
    store_layout("0001", 32);
    pm->load_Panel("0001", false);
    EXPECT_EQ(pm->get_Panel_count(), 30);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "畫面數目超過 30, 請刪除不需要的畫面!");
    EXPECT_EQ(pager->AdvPages(0)->Caption(), "頁0");
    EXPECT_EQ(MyGVar::instance()->get("IS_LOAD_PANEL"), "");
}

TEST_F(ManagerTest, LoadAsksYesNoCancelAndResetReloadsWithoutAsking) {
    store_layout("0000", 2);
    store_layout("0001", 3);
    pm->set_cID("0000");
    pm->init_load_Panel();
    EXPECT_EQ(pm->get_Panel_count(), 2);
    // Only the first page is built at once.
    auto it = pm->panels().begin();
    EXPECT_TRUE(it->second->panel->isLoad);
    EXPECT_FALSE(std::next(it)->second->panel->isLoad);

    answer = IDCANCEL;
    pm->load_Panel("0001", true);
    EXPECT_EQ(pm->get_Panel_count(), 2);
    EXPECT_EQ(pm->get_cID(), "0000");
    EXPECT_EQ(MyGVar::instance()->get("IS_LOAD_PANEL"), "");

    answer = IDNO;
    pm->load_Panel("0001", true);
    EXPECT_EQ(pm->get_Panel_count(), 5);
    EXPECT_EQ(pm->get_cID(), "0000");

    answer = IDYES;
    pm->load_Panel("0001", true);
    EXPECT_EQ(pm->get_Panel_count(), 3);
    EXPECT_EQ(pm->get_cID(), "0001");
    EXPECT_EQ(pm->get_cName(), "版面0001");

    asked.clear();
    pm->load_Panel("RESET", true);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pm->get_Panel_count(), 3);
}

// After login the current layout is shown; one that gives no page (cut
// short on its way from the server, or a garbled DefaultPanel.ini) falls
// back to the default layout, then to the built-in one, and the user is told
// which layout could not be read. Every page string lost is logged.
TEST_F(ManagerTest, ALayoutThatCannotBeReadFallsBackAndSaysWhich) {
    const std::string cut = "#PANEL\r\n1#,,,,#0:-1:-1:-1:11";
    const std::string good_page = "#PANEL\r\n1#,,,,#0:-1:-1:-1:1101:-1:-1:::/#" + WINURL::encode64("好") + "#\r\n";
    struct Case {
        const char* name;
        const char* current;
        std::string current_content;  // "-": not stored
        std::string default_content;  // "-": not stored
        int pages;
        const char* first_caption;
        const char* shown;  // cID afterwards
        const char* message;
    } cases[] = {
            {"readable", "1234", good_page, "-", 1, "好", "1234", nullptr},
            {"cut short, the default", "1234", cut, good_page + good_page, 2, "好", "0000",
             "版面設定 : 無法讀取版面 1234 版面1234 (載入預設版面)!"},
            {"only a page mark", "1234", "#PANEL\r\n", good_page, 1, "好", "0000",
             "版面設定 : 無法讀取版面 1234 版面1234 (載入預設版面)!"},
            {"cut short, no default", "1234", cut, "-", 1, "看盤下單", "0000",
             "版面設定 : 無法讀取版面 1234 版面1234、0000 (載入內建版面)!"},
            {"a garbled default", "0000", "-", "garbage\r\nmore garbage", 1, "看盤下單", "0000",
             "版面設定 : 無法讀取版面 0000 版面0000 (載入內建版面)!"},
            {"no layout at all", "", "-", "-", 1, "看盤下單", "0000", "版面設定 : 無法讀取版面 0000 (載入內建版面)!"},
            {"partly readable", "1234", good_page + cut, good_page, 1, "好", "1234",
             "版面設定 : 版面 1234 版面1234 有畫面無法讀取 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pm->delete_all_Panel(false);
        MyStockGroup::instance()->clear_all();
        asked.clear();
        for (const auto& [code, content] : {std::pair<std::string, std::string>{c.current, c.current_content},
                                            std::pair<std::string, std::string>{"0000", c.default_content}})
            if (!code.empty() && content != "-")
                MyStockGroup::instance()->set_stock("PANEL-" + code, content, WINURL::encode64("版面" + code));
        pm->set_cID(c.current);
        pm->init_load_Panel();
        EXPECT_EQ(pm->get_Panel_count(), c.pages);
        ASSERT_GT(pager->AdvPageCount(), 0);
        EXPECT_EQ(pager->AdvPages(0)->Caption(), c.first_caption);
        EXPECT_EQ(pm->get_cID(), c.shown);
        if (c.message)
            EXPECT_EQ(asked, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(asked.empty());
    }
    // The built-in layout takes the default's place: the daily switch shows it again.
    pm->delete_all_Panel(false);
    MyStockGroup::instance()->clear_all();
    pm->set_cID("");
    pm->init_load_Panel();
    pm->load_Panel("RESET", false);
    EXPECT_EQ(pm->get_Panel_count(), 1);
    EXPECT_EQ(pager->AdvPages(0)->Caption(), "看盤下單");
    const std::string log = read_file_text(
            platform::path_under_base("log/" + MyDiffDT::instance()->format_time(2) + "_panelManager.log"));
    EXPECT_NE(log.find(" load_Panel:: page at line 2 dropped, "), std::string::npos) << log;
    EXPECT_NE(log.find(" load_Panel:: last line 1 has no page, dropped"), std::string::npos) << log;
}

TEST_F(ManagerTest, ShowFormFindsItsPageOrOpensOne) {
    pm->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1102:1101:1:::/#x#");
    pm->show_form("PageA");  // only in a later entry: a page of its own
    EXPECT_EQ(pm->get_Panel_count(), 2);
    EXPECT_EQ(pager->ActivePageIndex(), 1);
    EXPECT_EQ(pager->AdvPages(1)->Caption(), "看盤 A");
    pager->setActivePageIndex(0);
    pm->show_form("PageA");  // the page made for it comes forward
    EXPECT_EQ(pm->get_Panel_count(), 2);
    EXPECT_EQ(pager->ActivePageIndex(), 1);
    pm->show_form("NoSuchForm");
    EXPECT_EQ(pm->get_Panel_count(), 2);

    TfrmPanel* page = pm->panels().rbegin()->second->panel;
    LumoraForm* form = page->find_form_on_panel(page->Panel1);
    ASSERT_NE(form, nullptr);
    form->setName("frmA");
    EXPECT_EQ(pm->get_form_location(form), "2,0,0;");
}

// A menu item of a form that is not built yet (the first in the table)
// opens nothing: no empty page under its caption.
TEST_F(ManagerTest, AFormNotBuiltYetOpensNoPage) {
    init_form_factory();
    std::string name;
    for (const app::FormEntry& entry : app::form_table())
        if (!app::form_can_be_made(entry.id)) {
            name = entry.name;
            break;
        }
    if (name.empty()) GTEST_SKIP() << "every form of the table is built";
    ASSERT_GE(MyFormFactory::instance()->get_id(name), 0);
    pm->show_form(name);
    EXPECT_EQ(pm->get_Panel_count(), 0);
    EXPECT_EQ(pager->AdvPageCount(), 0);
}

TEST(PanelCaption, PlainCaptionsThatLookLikeBase64AreKept) {
    for (const char* caption : {"MACD", "ABCD", "看盤"}) {
        PanelManager pm;
        const std::string stored = caption == std::string("看盤") ? WINURL::encode64(caption) : caption;
        pm.import_Panels("[]\r\n0002<," + stored + "\r\nX\r\n");
        EXPECT_EQ(pm.get_cName(), caption);
    }
}

// The technical chart's page: the K-line on top (354 pixels, as the chart's
// default layout gives it) over the volume, KD and MACD added below. Taller
// than laid out, the K-line keeps its 354 pixels and the charts below take
// the rest; shorter (an 800 x 600 screen), every chart gives way in
// proportion, the K-line keeping its share instead of shrinking alone to a
// strip over indicators of full height; grown back, each gets its height
// again. A layout of that page restored into a short window leaves room to
// every chart below the K-line.
//
// A chart draws its title in the 24 pixels above its plot and its dates in
// the 20 below it (the chart margins' defaults); its plot needs 40 pixels
// for the labels of the oscillators' fixed scales and for the legend's date
// row and two value rows, so no chart may be lower than 84.
constexpr int kChartNeeds = 24 + 40 + 20;
class ChartPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        app::install_panel_hooks();
        window = std::make_unique<TForm>(nullptr);
        window->SetBounds(0, 0, 1024, 640);
        host = new TPanel(window.get());
        host->setParent(window.get());
        host->setAlign(alClient);
        chart = NewForm<TfrmSuperSk>(nullptr, host);
        chart->setAlign(alClient);
        window->Show();
        chart->Show();
        page = dynamic_cast<TfrmPanel*>(chart->m_panel);
    }
    void TearDown() override {
        if (page) page->clear_xPanel();
        delete chart;
        window.reset();
        forms::shell() = forms::ShellLink();
        PageTest::TearDown();
    }
    // Builds the layout and takes its four charts from the top: K-line,
    // volume, KD, MACD.
    void build(const std::string& layout) {
        ASSERT_NE(page, nullptr);
        page->insert_xPanel_from_String(layout);
        page->create_panels_from_xPanel();
        settle(page);
        c = charts();
        for (TPanel* p : c) ASSERT_NE(p, nullptr);
    }
    std::vector<TPanel*> charts() {
        return {page->xPanel[1].me, page->xPanel[2].me, page->xPanel[3].me, page->xPanel[3].brother};
    }
    void resize(int height) {
        window->setHeight(height);
        settle(page);
    }
    // Every chart below the K-line at least that high and inside the page.
    void expect_charts_below_on_page(int at_least) {
        const int bottom = page->Panel1->ClientOrigin().Y + page->Panel1->ClientHeight();
        for (std::size_t i = 1; i < c.size(); ++i) {
            EXPECT_GE(c[i]->Height(), at_least) << "chart " << i;
            EXPECT_LE(c[i]->ClientOrigin().Y + c[i]->Height(), bottom) << "chart " << i << " stays on the page";
        }
    }
    static constexpr const char* kLayout =
            "0:-1:-1:-1:-1:-1:-1:::/1:0:1:354:1101:-1:1:::/2:1:1:140:1101:-1:1:::/3:2:1:140:1101:1101:1:::/";
    std::unique_ptr<TForm> window;
    TPanel* host = nullptr;
    TfrmSuperSk* chart = nullptr;
    TfrmPanel* page = nullptr;
    std::vector<TPanel*> c;
};

TEST_F(ChartPageTest, OnAShortWindowEveryChartGivesWayInProportion) {
    resize(900);
    ASSERT_NO_FATAL_FAILURE(build(kLayout));
    const int room = page->Panel1->ClientHeight();
    ASSERT_GT(room, 354 + 2 * 140 + kChartNeeds + 9) << "the test's window leaves room below the K-line";
    EXPECT_EQ(c[0]->Height(), 354);
    std::vector<int> laid_out;
    for (TPanel* p : c) laid_out.push_back(p->Height());

    resize(1100);
    EXPECT_EQ(c[0]->Height(), 354) << "a taller page keeps the K-line's height";
    EXPECT_GT(c[3]->Height(), laid_out[3]) << "the charts below take the rest";

    resize(900 - 200);
    const int short_room = page->Panel1->ClientHeight();
    const double share = 354.0 / room;
    EXPECT_NEAR(c[0]->Height(), share * short_room, 6) << "the K-line keeps its share of the page";
    for (std::size_t i = 1; i < c.size(); ++i)
        EXPECT_LT(c[i]->Height(), laid_out[i]) << "chart " << i << " gives way too";
    expect_charts_below_on_page(kChartNeeds);

    resize(900);
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i]->Height(), laid_out[i]) << "chart " << i;
    EXPECT_NE(page->get_xPanel_String().find("1:0:1:354:"), std::string::npos) << page->get_xPanel_String();
}

TEST_F(ChartPageTest, ALayoutRestoredIntoAShortWindowLeavesRoomToEveryChart) {
    resize(440);
    ASSERT_NO_FATAL_FAILURE(build(kLayout));
    const int room = page->Panel1->ClientHeight();
    ASSERT_LT(room, 354 + 3 * kChartNeeds + 9) << "too short for the K-line's height and the charts below";
    EXPECT_LT(c[0]->Height(), 354);
    for (std::size_t i = 1; i < c.size(); ++i)
        EXPECT_GT(c[0]->Height(), c[i]->Height()) << "the K-line stays the largest chart";
    expect_charts_below_on_page(kChartNeeds);
}

// Indicators added below one another on the chart (KD 下, MACD 下, RSI 下:
// each splits the lowest chart, the new one at the bottom), none lower than
// a chart's room.

class ChartSplitTest : public ChartPageTest {
protected:
    void SetUp() override {
        ChartPageTest::SetUp();
        platform::set_modal_hook([this](const platform::ModalRequest& r) {
            asked.push_back(r.text);
            return platform::ModalAnswer{IDOK, {}, clBlack};
        });
    }
    void TearDown() override {
        platform::set_modal_hook({});
        ChartPageTest::TearDown();
    }
    // K-line over volume, as the chart's own default layout has them.
    void build_two() {
        ASSERT_NE(page, nullptr);
        page->insert_xPanel_from_String("0:-1:-1:-1:-1:-1:-1:::/1:0:1:354:1101:1101:1:::/");
        page->create_panels_from_xPanel();
        settle();
    }
    void settle() { ::settle(page); }
    // The splitter pressed, moved by dy and let go, as the mouse does it.
    void drag(TSplitter* sp, int dy) {
        testsupport::mouse_down(sp, 20, 1);
        testsupport::mouse_move(sp, 20, 1 + dy);
        testsupport::mouse_up(sp, 20, 1 + dy);
        settle();
    }
    // The panel at the bottom of the chain, where the next indicator goes.
    TPanel* lowest() {
        TPanel* p = page->xPanel.rbegin()->second.brother;
        return p;
    }
    // The charts from the top: every split's first panel, then the last one.
    std::vector<TPanel*> chain() {
        std::vector<TPanel*> out;
        for (auto& [seq, e] : page->xPanel)
            if (seq != 0) out.push_back(e.me);
        out.push_back(lowest());
        return out;
    }
    std::vector<int> heights() {
        std::vector<int> out;
        for (TPanel* p : chain()) out.push_back(p->Height());
        return out;
    }
    static std::string text_of(const std::vector<int>& v) {
        std::string out;
        for (int h : v) out += std::to_string(h) + " ";
        return out;
    }
    std::vector<std::string> asked;
};

TEST_F(ChartSplitTest, IndicatorsAddedBelowEachOtherAllKeepAChartsRoom) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    const int volume = lowest()->Height();
    ASSERT_GE(volume, 2 * kChartNeeds + 5) << "the test's window leaves the volume room for two charts";
    // A panel with room for both halves is halved, as the split has it.
    page->split_panel(3, lowest(), kA, "");
    settle();
    EXPECT_EQ(page->xPanel[2].me->Height(), volume / 2);
    EXPECT_EQ(page->xPanel[2].me->Height() + 3 + lowest()->Height(), volume);
    EXPECT_EQ(chain()[0]->Height(), 354) << "the K-line gives nothing while the halves fit";

    // The next ones no longer fit in half a chart: the K-line, the largest,
    // gives what they lack.
    for (int i = 0; i < 2; ++i) {
        page->split_panel(3, lowest(), kA, "");
        settle();
    }
    ASSERT_EQ(page->xPanel.size(), 5u) << "K-line, volume, KD, MACD and RSI";
    const std::vector<int> h = heights();
    for (std::size_t i = 1; i < h.size(); ++i) EXPECT_GE(h[i], kChartNeeds) << "chart " << i << ": " << text_of(h);
    EXPECT_LT(h[0], 354) << "the K-line gave the height";
    for (std::size_t i = 1; i < h.size(); ++i) EXPECT_GT(h[0], h[i]) << "and stays the largest: " << text_of(h);
    int sum = 0;
    for (int x : h) sum += x;
    EXPECT_EQ(sum + 3 * (static_cast<int>(h.size()) - 1), page->Panel1->ClientHeight()) << "all on the page";
    EXPECT_TRUE(asked.empty());
    testsupport::render_to_home(window.get(), "chart_indicators_below.png");
}

TEST_F(ChartSplitTest, ASplitNoChartCanPayForIsRefusedAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    // Splits until no chart can give the next one its room.
    int refused_at = -1;
    std::vector<int> before_refusal;
    for (int i = 0; i < 12 && refused_at < 0; ++i) {
        const std::size_t before = page->xPanel.size();
        before_refusal = heights();
        page->split_panel(3, lowest(), kA, "");
        settle();
        if (page->xPanel.size() == before) refused_at = i;
    }
    EXPECT_EQ(text_of(heights()), text_of(before_refusal)) << "a refused split moves no chart";
    ASSERT_GE(refused_at, 2) << "a few indicators fit first";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "畫面高度不足, 無法再分割!");
    const std::vector<int> h = heights();
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_GE(h[i], kChartNeeds) << "chart " << i << ": " << text_of(h);
}

// At 1024 x 768 the chart's page is 645 pixels high, room for seven charts
// (7 x 84 + 6 x 3 = 606). The fifth indicator under the K-line and the
// volume is split off the lowest chart, which can give no more: what it
// lacks comes from the charts that can spare it, the largest first, though
// no one of them could give it all.
TEST_F(ChartSplitTest, TheFifthIndicatorTakesItsRoomFromSeveralCharts) {
    resize(window->Height() + 645 - page->ClientHeight());
    ASSERT_EQ(page->Panel1->ClientHeight(), 645);
    ASSERT_NO_FATAL_FAILURE(build_two());
    for (int i = 0; i < 4; ++i) {
        page->split_panel(3, lowest(), kA, "");
        settle();
    }
    ASSERT_EQ(page->xPanel.size(), 6u) << "K-line, volume and four indicators";
    ASSERT_TRUE(asked.empty());
    const std::vector<int> before = heights();
    ASSERT_EQ(before.back(), kChartNeeds) << "the lowest chart has only its room: " << text_of(before);

    page->split_panel(3, lowest(), kA, "");
    settle();
    EXPECT_TRUE(asked.empty()) << asked.front();
    ASSERT_EQ(page->xPanel.size(), 7u) << "the fifth indicator is added: " << text_of(heights());
    const std::vector<int> h = heights();
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_GE(h[i], kChartNeeds) << "chart " << i << ": " << text_of(h);
    int sum = 3 * (static_cast<int>(h.size()) - 1);
    for (int x : h) sum += x;
    EXPECT_EQ(sum, page->Panel1->ClientHeight()) << "all on the page: " << text_of(h);
    // The charts that gave, from the one that was largest: each but the last
    // of them down to its room.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i + 1 < before.size(); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before[a] > before[b]; });
    int gave = 0;
    bool rest_kept = false;
    for (std::size_t i : order) {
        SCOPED_TRACE("chart " + std::to_string(i) + " " + text_of(before) + "-> " + text_of(h));
        if (rest_kept) {
            EXPECT_EQ(h[i], before[i]) << "a smaller chart gave before a larger one had given all it could";
        } else if (h[i] != kChartNeeds) {
            rest_kept = true;
        }
        gave += h[i] < before[i];
    }
    EXPECT_GE(gave, 2) << "more than one chart gave";
}

TEST_F(ChartSplitTest, ARestoredChartShowsTheHeightsItSaved) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    for (int i = 0; i < 3; ++i) {
        page->split_panel(3, lowest(), kA, "");
        settle();
    }
    const std::vector<int> saved = heights();
    const std::string layout = page->get_xPanel_String();

    // The same window after a restart: a new chart form and its page.
    page->clear_xPanel();
    delete chart;
    chart = NewForm<TfrmSuperSk>(nullptr, host);
    chart->setAlign(alClient);
    chart->Show();
    page = dynamic_cast<TfrmPanel*>(chart->m_panel);
    ASSERT_NE(page, nullptr);
    page->insert_xPanel_from_String(layout);
    page->create_panels_from_xPanel();
    settle();
    EXPECT_EQ(text_of(heights()), text_of(saved)) << layout;
    EXPECT_EQ(page->get_xPanel_String(), layout);
}

TEST_F(ChartSplitTest, ASplitterMovesOnlyThePanelsBesideIt) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    for (int i = 0; i < 2; ++i) {
        page->split_panel(3, lowest(), kA, "");
        settle();
    }
    const std::vector<int> before = heights();
    ASSERT_EQ(before.size(), 4u);
    TSplitter* below_kline = page->xPanel[1].splitter;
    ASSERT_NE(below_kline, nullptr);
    const auto drag_by = [&](TSplitter* sp, int dy) { drag(sp, dy); };

    drag_by(below_kline, -40);
    std::vector<int> want = before;
    want[0] -= 40;
    want[1] += 40;
    EXPECT_EQ(text_of(heights()), text_of(want)) << "up: the volume below takes the K-line's 40 pixels";

    drag_by(below_kline, 25);
    want[0] += 25;
    want[1] -= 25;
    EXPECT_EQ(text_of(heights()), text_of(want)) << "down: the volume gives them back, KD and MACD stay";

    // Down past the volume's room: it stops at a chart's room.
    drag_by(below_kline, 400);
    want[0] += want[1] - kChartNeeds;
    want[1] = kChartNeeds;
    EXPECT_EQ(text_of(heights()), text_of(want)) << "the volume keeps a chart's room";

    // The splitter between KD and MACD moves those two.
    TSplitter* below_kd = page->xPanel[3].splitter;
    ASSERT_NE(below_kd, nullptr);
    const std::vector<int> mid = heights();
    drag_by(below_kd, -(mid[2] - kChartNeeds) - 30);
    want = mid;
    want[3] += mid[2] - kChartNeeds;
    want[2] = kChartNeeds;
    EXPECT_EQ(text_of(heights()), text_of(want)) << "KD keeps a chart's room, MACD grows";

    // The layout keeps what was dragged.
    const std::string text = page->get_xPanel_String();
    EXPECT_NE(text.find("1:0:1:" + std::to_string(want[0]) + ":"), std::string::npos) << text;
}

// A chart deleted from under the K-line: the chart below it takes its place
// in the panel both shared, which the delete gives a raised bevel. Brought
// down from 300 pixels to where the splitter stops, or by a window too short
// for both charts (the page scrolls), that chart itself keeps a chart's room
// inside the bevel.
TEST_F(ChartSplitTest, AChartMovedUpByADeleteKeepsItsRoomInsideTheBevel) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    page->split_panel(3, lowest(), kA, "");
    settle();
    ASSERT_EQ(page->xPanel.size(), 3u) << "K-line, volume and an indicator";
    TPanel* shared = page->xPanel[1].brother;
    LumoraForm* indicator = page->find_form_on_panel(page->xPanel[2].brother);
    ASSERT_NE(indicator, nullptr);
    page->delete_form_of_panel(page->xPanel[2].me);
    settle();
    ASSERT_EQ(page->xPanel.size(), 2u);
    ASSERT_EQ(page->find_form_on_panel(shared), indicator) << "the indicator took the volume's place";
    ASSERT_EQ(shared->BevelOuter(), bvRaised);

    TSplitter* below_kline = page->xPanel[1].splitter;
    ASSERT_NE(below_kline, nullptr);
    const auto drag_by = [&](int dy) { drag(below_kline, dy); };
    const auto all_kept = [&] {
        const std::vector<int> h = heights();
        for (std::size_t i = 0; i < h.size(); ++i) EXPECT_GE(h[i], kChartNeeds) << "chart " << i << ": " << text_of(h);
    };
    drag_by(indicator->Height() - 300);
    ASSERT_EQ(indicator->Height(), 300) << "the indicator brought to 300 pixels first";
    drag_by(600);
    EXPECT_EQ(indicator->Height(), kChartNeeds)
            << "dragged until the splitter stops, in a panel of " << shared->Height();
    all_kept();

    drag_by(indicator->Height() - 300);
    ASSERT_EQ(indicator->Height(), 300);
    const int frame = window->Height() - page->Panel1->ClientHeight();
    resize(frame + 2 * kChartNeeds + 3 - 20);
    EXPECT_EQ(indicator->Height(), kChartNeeds) << "in a window too short for both, in a panel of " << shared->Height();
    all_kept();
}

// The volume split 右 and each column split 下: the splitter under the
// K-line, dragged down, shrinks the bottom chart of each column to its
// room, then the chart above it, and stops where both have their room.
TEST_F(ChartSplitTest, ASplitterAboveTwoColumnsKeepsEveryChartOfThemItsRoom) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    TPanel* volume = page->xPanel[1].brother;
    page->split_panel(1, volume, kA, "");
    settle();
    ASSERT_EQ(page->xPanel.size(), 3u);
    TPanel* left = page->xPanel[2].me;
    TPanel* right = page->xPanel[2].brother;
    page->split_panel(3, left, kA, "");
    settle();
    page->split_panel(3, right, kA, "");
    settle();
    ASSERT_EQ(page->xPanel.size(), 5u) << "two columns of two charts under the K-line";
    ASSERT_TRUE(asked.empty());
    const std::vector<TPanel*> column_charts = {page->xPanel[3].me, page->xPanel[3].brother, page->xPanel[4].me,
                                                page->xPanel[4].brother};
    const auto heights_of_columns = [&] {
        std::vector<int> out;
        for (TPanel* p : column_charts) out.push_back(p->Height());
        return out;
    };
    const std::vector<int> before = heights_of_columns();
    ASSERT_GE(before[1], kChartNeeds + 10) << "the bottom charts have room to give";
    TPanel* kline = page->xPanel[1].me;
    TSplitter* below_kline = page->xPanel[1].splitter;
    ASSERT_NE(below_kline, nullptr);
    const auto drag_by = [&](int dy) { drag(below_kline, dy); };

    // A little: the bottom charts give it, the charts above keep theirs.
    const int kline_before = kline->Height();
    drag_by(10);
    std::vector<int> h = heights_of_columns();
    EXPECT_EQ(kline->Height(), kline_before + 10);
    EXPECT_EQ(text_of(h), text_of({before[0], before[1] - 10, before[2], before[3] - 10}));

    // Far past their room: every chart of both columns keeps its room.
    drag_by(600);
    h = heights_of_columns();
    EXPECT_EQ(text_of(h), text_of({kChartNeeds, kChartNeeds, kChartNeeds, kChartNeeds}));
    EXPECT_EQ(kline->Height() + 3 + 2 * kChartNeeds + 3, page->Panel1->ClientHeight()) << "the K-line stopped there";
    testsupport::render_to_home(window.get(), "chart_columns_dragged.png");

    // Back up: the columns grow again.
    drag_by(-100);
    for (int x : {heights_of_columns()[1], heights_of_columns()[3]}) EXPECT_EQ(x, kChartNeeds + 100);
}

// A window too short for every chart's room: each chart keeps its room and
// the page scrolls; a window with some room to spare shrinks only the
// charts above their room; grown back, every chart has its height again.
// The user scrolls the page to its end with the bar's arrow, its trough, its
// thumb, the wheel over the bar or over the charts, and back to the top.
TEST_F(ChartSplitTest, AShortWindowKeepsEveryChartsRoomAndScrollsThePage) {
    ASSERT_NO_FATAL_FAILURE(build_two());
    for (int i = 0; i < 3; ++i) {
        page->split_panel(3, lowest(), kA, "");
        settle();
    }
    ASSERT_EQ(page->xPanel.size(), 5u) << "K-line, volume, KD, MACD and RSI";
    const std::vector<int> laid_out = heights();
    const int all_rooms = 5 * kChartNeeds + 4 * 3;
    const int page_height = page->ClientHeight();
    const int frame = window->Height() - page_height;  // what the window holds besides the page
    ASSERT_GT(page_height, all_rooms + 40);

    // Some room to spare: no chart below its room, all on the page.
    resize(frame + all_rooms + 20);
    std::vector<int> h = heights();
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_GE(h[i], kChartNeeds) << "chart " << i << ": " << text_of(h);
    int sum = 3 * 4;
    for (int x : h) sum += x;
    EXPECT_EQ(sum, page->ClientHeight()) << text_of(h);
    EXPECT_TRUE(!page->page_scroll || !page->page_scroll->Visible()) << "the page fits";

    // Too short: every chart keeps its room and the page scrolls. The bar
    // stands for all the charts and its thumb for the part shown.
    resize(frame + all_rooms - 120);
    h = heights();
    EXPECT_EQ(text_of(h), text_of({kChartNeeds, kChartNeeds, kChartNeeds, kChartNeeds, kChartNeeds}));
    ASSERT_NE(page->page_scroll, nullptr);
    TScrollBar* bar = page->page_scroll;
    ASSERT_TRUE(testsupport::wait_until([&] { return bar->Visible() && bar->PageSize() == page->ClientHeight(); }));
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), all_rooms - 1);
    testsupport::render_to_home(window.get(), "chart_short_window_top.png");

    const std::vector<TPanel*> charts = chain();
    // Whole inside the page's visible height.
    const auto whole = [&](TPanel* p) {
        const int top = p->ClientOrigin().Y - page->ClientOrigin().Y;
        return top >= 0 && top + p->Height() <= page->ClientHeight();
    };
    const auto shown = [&] {
        std::string out;
        for (TPanel* p : charts) out += whole(p) ? "+" : "-";
        return out;
    };
    const auto at_end = [&] {
        return charts.back()->ClientOrigin().Y + charts.back()->Height() ==
               page->ClientOrigin().Y + page->ClientHeight();
    };
    const auto at_top = [&] { return charts.front()->ClientOrigin().Y == page->ClientOrigin().Y; };
    ASSERT_TRUE(at_top());
    ASSERT_FALSE(whole(charts[3]) && whole(charts[4])) << "MACD and RSI are not both in view yet: " << shown();

    const int bar_x = bar->Width() / 2, bar_y = bar->Height() / 2;
    const int over_x = page->ClientWidth() / 3, over_y = page->ClientHeight() / 2;
    struct Means {
        const char* name;
        std::function<void()> down, up;
    };
    const std::vector<Means> means = {
            {"the arrow", [&] { testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::ArrowAfter); },
             [&] { testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::ArrowBefore); }},
            {"the trough", [&] { testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::TroughAfter); },
             [&] { testsupport::click_scroll_bar(bar, testsupport::ScrollBarPart::TroughBefore); }},
            {"the thumb", [&] { testsupport::drag_scroll_thumb(bar, 40); },
             [&] { testsupport::drag_scroll_thumb(bar, -40); }},
            {"the wheel over the bar", [&] { testsupport::turn_wheel(bar, bar_x, bar_y, -1); },
             [&] { testsupport::turn_wheel(bar, bar_x, bar_y, 1); }},
            {"the wheel over the charts", [&] { testsupport::turn_wheel(page, over_x, over_y, -1); },
             [&] { testsupport::turn_wheel(page, over_x, over_y, 1); }},
    };
    for (const Means& m : means) {
        SCOPED_TRACE(m.name);
        const int top_before = page->Panel1->Top();
        m.down();
        EXPECT_LT(page->Panel1->Top(), top_before) << "one move scrolls the page";
        for (int i = 0; i < 60 && !at_end(); ++i) m.down();
        EXPECT_TRUE(at_end()) << "the last chart ends at the page's bottom: " << shown();
        EXPECT_TRUE(whole(charts[3]) && whole(charts[4])) << "MACD and RSI in view: " << shown();
        EXPECT_EQ(bar->Position(), all_rooms - page->ClientHeight());
        m.down();
        EXPECT_TRUE(at_end()) << "and no further";
        if (&m == &means.back()) testsupport::render_to_home(window.get(), "chart_short_window_end.png");
        for (int i = 0; i < 60 && !at_top(); ++i) m.up();
        EXPECT_TRUE(at_top()) << shown();
        EXPECT_TRUE(whole(charts[0])) << shown();
    }

    resize(frame + page_height);
    EXPECT_EQ(text_of(heights()), text_of(laid_out));
    EXPECT_FALSE(page->page_scroll->Visible());
    EXPECT_EQ(page->Panel1->Top(), 0);
}

// On an ordinary page the splitter between a watch list and what is below
// it moves those two only, too.
TEST_F(PageTest, ASplitterOfANestedPageMovesOnlyItsTwoPanels) {
    TForm window(nullptr);
    window.SetBounds(0, 0, 801, 601);
    auto* host = new TPanel(&window);
    host->setParent(&window);
    host->setAlign(alClient);
    auto* page = NewForm<TfrmPanel>(nullptr, -1, host);
    page->insert_xPanel_from_String("0:-1:-1:-1:-1:-1:-1:::/1:0:1:200:1101:-1:1:::/2:1:1:150:1102:1103:1:::/");
    window.Show();
    page->Show();
    page->create_panels_from_xPanel();
    settle(page);
    TPanel* top = page->xPanel[1].me;
    TPanel* middle = page->xPanel[2].me;
    TPanel* bottom = page->xPanel[2].brother;
    const int bottom_height = bottom->Height();
    ASSERT_EQ(top->Height(), 200);
    ASSERT_EQ(middle->Height(), 150);
    TSplitter* sp = page->xPanel[1].splitter;
    auto drag_by = [&](int dy) {
        testsupport::mouse_down(sp, 20, 1);
        testsupport::mouse_move(sp, 20, 1 + dy);
        testsupport::mouse_up(sp, 20, 1 + dy);
        settle(page);
    };
    drag_by(-60);
    EXPECT_EQ(top->Height(), 140);
    EXPECT_EQ(middle->Height(), 210) << "up: the panel below the splitter takes the height";
    EXPECT_EQ(bottom->Height(), bottom_height) << "the last panel keeps its height";
    drag_by(100);
    EXPECT_EQ(top->Height(), 240);
    EXPECT_EQ(middle->Height(), 110) << "down: it gives it back";
    EXPECT_EQ(bottom->Height(), bottom_height) << "the last panel keeps its height";
    EXPECT_NE(page->get_xPanel_String().find("1:0:1:240:1101:-1:1:::/2:1:1:110:"), std::string::npos)
            << page->get_xPanel_String();
    page->clear_xPanel();
    delete page;
}

// A chart host below app embeds its page through the shell link.
TEST_F(PageTest, EmbeddedPageThroughTheShellLink) {
    app::install_panel_hooks();
    forms::ShellLink& link = forms::shell();
    ASSERT_TRUE(link.new_embedded_page);
    TPanel host(nullptr);
    host.SetBounds(0, 0, 600, 400);
    TWinControl* page = link.new_embedded_page(nullptr, &host);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ClassName(), "TfrmPanel");
    EXPECT_EQ(page->Parent(), &host);
    link.insert_xPanel_from_String(page, "0:-1:-1:-1:-1:-1:-1:::/1:0:1:200:1101:1102:1:::/");
    EXPECT_EQ(link.create_panels_from_xPanel(page), 1);
    EXPECT_EQ(link.create_panels_from_xPanel(page), 0);
    EXPECT_EQ(link.get_xPanel_String(page), "0:-1:-1:-1:-1:-1:-1:::/1:0:1:200:1101:1102:1:::/");
    link.clear_xPanel(page);
    EXPECT_EQ(link.get_xPanel_String(page), "");
    delete page;
}

TEST_F(ManagerTest, AccountChangesReachTheTabFormsByTag) {
    TfrmPanel* page = pm->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/1:0:0:300:1903:1902:1:::/#x#");
    ASSERT_NE(page, nullptr);
    page->create_panels_from_xPanel();
    auto* bills = dynamic_cast<TfrmTabBills*>(page->find_form_on_panel(page->xPanel[1].me));
    auto* deps = dynamic_cast<TfrmTabDeps*>(page->find_form_on_panel(page->xPanel[1].brother));
    ASSERT_TRUE(bills && deps);
    pm->set_curPanel(page);
    struct Case {
        const char* tag;
        IFormBase* sender;
        std::size_t bills, deps;
    } cases[] = {
            {"RstSum", nullptr, 1, 0},
            {"Dep", nullptr, 2, 1},
            {"ALL", nullptr, 3, 2},
            // The sending tab form is not told again.
            {"ALL", bills, 3, 3},
    };
    for (const Case& c : cases) {
        pm->chk_depbill_onTop(c.tag, c.sender);
        EXPECT_EQ(bills->types.size(), c.bills) << c.tag;
        EXPECT_EQ(deps->types.size(), c.deps) << c.tag;
    }
    EXPECT_EQ(bills->types.back(), "click_to_show");
    pm->set_curPanel(nullptr);
    pm->chk_depbill_onTop("ALL", nullptr);
    EXPECT_EQ(deps->types.size(), 3u);
}

// A change of the watch groups rebuilds the add-to-watch-list submenu of
// every open page.
TEST_F(ManagerTest, WatchGroupChangesReachTheMenusOfEveryOpenPage) {
    MyGVar::instance()->set("RIGHT_POP", "Y");
    core::hooks().refresh_self_menu = [this] { pm->refresh_self_menu(); };
    SelfStock* self = MySelfStock::instance();
    self->set_self_from_str("自選一;2330,;#", "reCreate");
    TfrmPanel* first = pm->add_Panel("");
    TfrmPanel* second = pm->add_Panel("");
    ASSERT_TRUE(first && second);
    auto captions = [](TfrmPanel* page) {
        std::vector<std::string> out;
        if (!page->miSelfMenu) return out;
        for (int i = 0; i < page->miSelfMenu->Count(); ++i)
            out.push_back(page->miSelfMenu->Items(i)->Caption() + "|" + page->miSelfMenu->Items(i)->Name());
        return out;
    };
    ASSERT_EQ(captions(first).size(), 1u);

    self->set_self_from_str("自選一;2330,;#自選二;2317,;#", "reCreate");
    std::vector<std::string> expected;
    for (const auto& g : self->get_groups()) expected.push_back(g->get("name") + "|miSelf_" + g->get("id"));
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(captions(first), expected);
    EXPECT_EQ(captions(second), expected);

    self->set_self_from_str("", "reCreate");
    EXPECT_TRUE(captions(first).empty());
    core::hooks().refresh_self_menu = nullptr;
    MyGVar::instance()->set("RIGHT_POP", "");
}

// Start-up files the default layouts; the login's first load shows the one
// marked current, built page by page as the user reaches them.
TEST_F(ManagerTest, DefaultLayoutsFromTheIniFileLoadAfterLogin) {
    ForceDirectories(platform::path_under_base("ini"));
    write_file_text(platform::path_under_base("ini/DefaultPanel.ini"),
                    "[]\r\n0000," + WINURL::encode64("預設一") +
                            ",\r\n#PANEL\r\n1#,,,,#0:-1:-1:-1:1101:-1:-1:::/#QQ#\r\n[]\r\n0001<," +
                            WINURL::encode64("預設二") +
                            ",\r\n#PANEL\r\n1#,,,,#0:-1:-1:-1:1102:-1:-1:::/#A#\r\n"
                            "#PANEL\r\n2#,,,,#0:-1:-1:-1:1103:-1:-1:::/#B#\r\n[]\r\n",
                    0);
    app::install_panel_hooks();
    PanelManager* shared = MyPanelManager::instance();
    shared->set_cID("");
    shared->set_PageControl(pager, nullptr);
    MyGVar::instance()->load_ini_files();
    EXPECT_EQ(shared->get_cID(), "0001");
    EXPECT_EQ(shared->get_cName(), "預設二");
    EXPECT_EQ(MyStockGroup::instance()->get_group_data("#PANEL#"), "0000,0001,");
    shared->init_load_Panel();
    ASSERT_EQ(pager->AdvPageCount(), 2);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    EXPECT_EQ(pager->AdvPages(1)->Caption(), "B");
    auto* first = dynamic_cast<TfrmPanel*>(pager->AdvPages(0)->Controls(0));
    auto* second = dynamic_cast<TfrmPanel*>(pager->AdvPages(1)->Controls(0));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->find_form_on_panel(first->Panel1), nullptr);
    EXPECT_EQ(second->find_form_on_panel(second->Panel1), nullptr);
    shared->delete_all_Panel(false);
    shared->set_PageControl(nullptr, nullptr);
    write_file_text(platform::path_under_base("ini/DefaultPanel.ini"), "", 0);
}

// A page grown too short for its top panel and what lay below it lets the
// top panel give way, so the lower part (the order box under the watch list)
// keeps its room; grown again it gets its size back, and the layout saves
// the size it was given all along.
TEST_F(PageTest, ATopPanelGivesWayOnAShortPageAndTheLayoutKeepsItsSize) {
    TForm window(nullptr);
    window.SetBounds(0, 0, 801, 701);
    auto* host = new TPanel(&window);
    host->setParent(&window);
    host->SetBounds(0, 0, 801, 701);
    auto* page = NewForm<TfrmPanel>(nullptr, -1, host);
    page->insert_xPanel_from_String("0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1101:-1:1:::/");
    window.Show();
    page->Show();
    page->create_panels_from_xPanel();
    settle(page);
    const Panel_Base& e = page->xPanel[1];
    ASSERT_GT(e.me->Parent()->ClientHeight(), 600);
    EXPECT_EQ(e.me->Height(), 330);
    const int lower = e.brother->Height();

    host->setHeight(501);
    settle(page);
    EXPECT_EQ(e.brother->Height(), lower) << "the lower part keeps its room";
    EXPECT_EQ(e.me->Height(), e.me->Parent()->ClientHeight() - 3 - lower);
    EXPECT_LT(e.me->Height(), 330);
    page->interface_write_back_Panel_Base();
    EXPECT_NE(page->get_xPanel_String().find("1:0:1:330:"), std::string::npos) << page->get_xPanel_String();

    host->setHeight(301);
    settle(page);
    EXPECT_EQ(e.me->Height(), TfrmPanel::kTopKeep) << "down to a few rows of the top form";

    host->setHeight(701);
    settle(page);
    EXPECT_EQ(e.me->Height(), 330);
    EXPECT_EQ(e.brother->Height(), lower);
    page->clear_xPanel();
    delete page;
}

namespace {

// A content form that needs a height to be used, as the square order box
// needs its rows down to the amount row.
constexpr int kNeedyHeight = 240;
class TfrmNeedyProbe : public TfrmPageProbe {
    VCL_CLASS(TfrmNeedyProbe, TfrmPageProbe)
public:
    using TfrmPageProbe::TfrmPageProbe;
    int least_height() const override { return kNeedyHeight; }
};

// 看盤下單 as the default layout 0000 stores it: the watch list 330 pixels
// high over a split side by side of the order box (420 pixels wide) and the
// reply views. The order box and the replies are probes under ids of their
// own, in no range of the page menus (the program's ids may hold its own
// forms in this test program).
constexpr int kNeedyBox = 5093;
constexpr int kRepliesProbe = 5094;
constexpr const char* kOrderPage = "0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1101:-1:1:::/2:1:0:420:5093:5094:1:::/";

void register_order_page_forms() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(
            kNeedyBox, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmNeedyProbe(o, h); },
            "下單匣(方)", "NeedyProbe");
    f->register_form(
            kRepliesProbe, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmPageProbe(o, h); },
            "回報", "RepliesProbe");
}

QRect rect_in(const TControl* c, const TControl* page) {
    const QWidget* w = c->widget();
    return QRect(w->mapTo(page->widget(), QPoint(0, 0)), w->size());
}

std::string text_of(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Each split's panels and splitter as a page shows them: inside the panel
// that holds them, in their order (above and below, or left and right),
// none over another, and each panel at least the 20 pixels a side a page
// panel takes; what is not, as text.
std::vector<std::string> misplaced_panels(TfrmPanel* page) {
    std::vector<std::string> out;
    for (auto& [seq, e] : page->xPanel) {
        if (seq == 0) continue;
        if (!e.me || !e.brother || !e.splitter || !e.P_panel) {
            out.push_back(std::to_string(seq) + ": not built");
            continue;
        }
        const QRect holder = rect_in(e.P_panel, page), me = rect_in(e.me, page), brother = rect_in(e.brother, page),
                    splitter = rect_in(e.splitter, page);
        const std::string where = std::to_string(seq) + ": " + text_of(me) + " | " + text_of(splitter) + " | " +
                                  text_of(brother) + " in " + text_of(holder);
        for (const QRect& r : {me, brother}) {
            if (!holder.contains(r)) out.push_back(where + ", a panel outside its holder");
            if (r.width() < 20 || r.height() < 20) out.push_back(where + ", a panel under 20 pixels");
        }
        if (me.intersects(brother) || me.intersects(splitter) || brother.intersects(splitter))
            out.push_back(where + ", one over another");
        const bool in_order = e.HV != 0 ? me.bottom() < splitter.top() && splitter.bottom() < brother.top()
                                        : me.right() < splitter.left() && splitter.right() < brother.left();
        if (!in_order) out.push_back(where + ", out of order");
    }
    return out;
}

// A page of the main window in a window of its own, the page form laid
// into a host panel of the height a window leaves it.
class OrderPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        register_order_page_forms();
    }
    void TearDown() override {
        if (page) page->clear_xPanel();
        delete page;
        window.reset();
        PageTest::TearDown();
    }
    void load(const std::string& layout, int height) {
        window = std::make_unique<TForm>(nullptr);
        window->SetBounds(0, 0, 1024, height);
        host = new TPanel(window.get());
        host->setParent(window.get());
        host->setAlign(alClient);
        page = NewForm<TfrmPanel>(nullptr, -1, host);
        page->insert_xPanel_from_String(layout);
        window->Show();
        page->Show();
        page->create_panels_from_xPanel();
        settle(page);
    }
    void resize(int height) {
        window->setHeight(height);
        settle(page);
    }
    std::unique_ptr<TForm> window;
    TPanel* host = nullptr;
    TfrmPanel* page = nullptr;
};

}  // namespace

// A layout loaded into a page too short for its stored top panel and what a
// panel below it takes (350 - 330 - 3 = 17 pixels on the page of a
// 1024 x 400 window): every panel keeps its place, the top one giving way,
// and a page too short for that scrolls; no panel lies over another.
TEST_F(OrderPageTest, ALayoutLoadedIntoAShortPageKeepsEveryPanelInItsPlace) {
    // The same tree with forms that ask for no height of their own.
    const std::string plain = "0:-1:-1:-1:-1:-1:-1:::/1:0:1:330:1101:-1:1:::/2:1:0:420:1102:1103:1:::/";
    for (int height : {350, 352, 330, 200, 100, 60}) {
        SCOPED_TRACE("a page " + std::to_string(height) + " pixels high");
        ASSERT_NO_FATAL_FAILURE(load(plain, height));
        EXPECT_EQ(misplaced_panels(page), std::vector<std::string>{});
        EXPECT_LE(page->xPanel[1].me->Height(), 330);
        EXPECT_EQ(rect_in(page->Panel1, page).top(), 0) << "the page shows its top";
        testsupport::render_to_home(window.get(), "order_page_plain_" + std::to_string(height));
        page->clear_xPanel();
        delete page;
        page = nullptr;
    }
}

// The order box below the watch list keeps the height it needs: on a short
// page the watch list gives way, and down to a few rows of it the page
// scrolls instead; on a page tall enough the layout's own sizes stand.
TEST_F(OrderPageTest, TheOrderBoxBelowTheWatchListKeepsTheHeightItNeeds) {
    struct Case {
        int height;
        int top;       // the watch list's height; -1: what is left
        bool scrolls;  // the page scrolls
    };
    for (const Case& c : {Case{718, 330, false}, Case{350, -1, false}, Case{250, TfrmPanel::kTopKeep, true}}) {
        SCOPED_TRACE("a page " + std::to_string(c.height) + " pixels high");
        ASSERT_NO_FATAL_FAILURE(load(kOrderPage, c.height));
        const Panel_Base& watch = page->xPanel[1];
        const Panel_Base& lower = page->xPanel[2];
        EXPECT_EQ(misplaced_panels(page), std::vector<std::string>{});
        ASSERT_TRUE(lower.me && lower.brother);
        EXPECT_TRUE(page->find_form_on_panel(lower.me)) << "the order box in its panel";
        if (c.top > 0) {
            EXPECT_EQ(watch.me->Height(), c.top);
        }
        const int room = page->Panel1->Height();
        EXPECT_GE(lower.me->Height(), kNeedyHeight);
        EXPECT_EQ(watch.me->Height() + 3 + lower.me->Height(), room) << "the page's height shared out";
        const bool bar = page->page_scroll && page->page_scroll->Visible();
        ASSERT_EQ(bar, c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(room, TfrmPanel::kTopKeep + 3 + kNeedyHeight) << "the page as high as its panels need";
            // Scrolled to its end, the order box's foot is at the page's.
            page->page_scroll->setPosition(page->page_scroll->Max());
            testsupport::process_until_idle();
            EXPECT_EQ(rect_in(lower.me, page).bottom() + 1, page->ClientHeight());
        }
        testsupport::render_to_home(window.get(), "order_page_" + std::to_string(c.height));
        if (c.scrolls) {
            // Grown again: the layout's own sizes and no bar.
            resize(768);
            EXPECT_FALSE(page->page_scroll->Visible());
            EXPECT_EQ(watch.me->Height(), 330);
            EXPECT_EQ(misplaced_panels(page), std::vector<std::string>{});
        }
        page->clear_xPanel();
        delete page;
        page = nullptr;
    }
}
