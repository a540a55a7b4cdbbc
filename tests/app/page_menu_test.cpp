// The page popups: the items built from the ini files and the form registry,
// their states for the right-clicked form and stock, and the actions.
#include "app/PagePanel.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/LumoraForm.h"
#include "forms/PickerLink.h"
#include "platform/Files.h"
#include "stores/StockBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the menu sends to a form, so a test can compare whole sequences; an Update_Form
// call is kept as data_type|add_size, for example font_size|1.
class TfrmMenuProbe : public LumoraForm {
    VCL_CLASS(TfrmMenuProbe, LumoraForm)
public:
    TfrmMenuProbe(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {}
    void Update_Form(NameValue* m) override { got.push_back(m->get("data_type") + "|" + m->get("add_size")); }
    void set_Data(const std::string& t) override { data.push_back(t); }
    void show_Data() override {}
    std::vector<std::string> got;
    std::vector<std::string> data;
};

// Derives from RtForm where the other probe derives from LumoraForm directly; that difference
// decides whether the finder's pick is delivered.
class TfrmQuoteProbe : public RtForm {
    VCL_CLASS(TfrmQuoteProbe, RtForm)
public:
    TfrmQuoteProbe(TComponent* owner, TPanel* host) : RtForm(owner, host, false) {}
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string& t) override { data.push_back(t); }
    void show_Data() override {}
    std::vector<std::string> data;
};

void register_forms() {
    // SetUp runs this for each test, while the factory is one shared instance, so the forms are
    // registered only on the first call.
    static bool done = false;
    if (done) return;
    done = true;
    auto make = [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmMenuProbe(o, h); };
    FormFactory* f = MyFormFactory::instance();
    // StockMap is the name the ini lines in SetUp refer to. 1155 lies inside the agents-only range
    // of endings and 1160 just past it.
    for (int id : {1002, 1014, 3402, 1155, 1160})
        f->register_form(id, make, "F" + std::to_string(id), id == 1002 ? "StockMap" : "Menu" + std::to_string(id));
    f->register_form(4111, make, "瀏覽器", "Browser");
    f->register_form(
            1007, [](TComponent* o, TPanel* h, bool) -> LumoraForm* { return new TfrmQuoteProbe(o, h); }, "報價",
            "StockQPT");
}

void add_stock(const std::string& id, const std::string& mt) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("MT", mt);
    MyStockBase::instance()->insert_data(r, 0);
}

// Searches depth first, testing an item before its children; the root's own name is not tested,
// and null means no match at any depth.
TMenuItem* find_item(TMenuItem* root, const std::string& name) {
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* it = root->Items(i);
        if (it->Name() == name) return it;
        if (TMenuItem* inner = find_item(it, name)) return inner;
    }
    return nullptr;
}

class PageMenu : public ::testing::Test {
protected:
    void SetUp() override {
        register_forms();
        GVar* g = MyGVar::instance();
        // The menu is built inside make_page from the values set at that moment, so a test that
        // needs another setting changes it before calling make_page.
        g->set("RIGHT_POP", "Y");
        g->set("create_panels_sk", "1");
        g->set("APP_STYLE", "");
        g->set("pm_id", "");
        ForceDirectories(platform::path_under_base("ini"));
        // Fields are key, level, a third one that does not enter the name, caption, then up to
        // three more. The item name joins key, level and those last three, with N for a missing or
        // empty one: b,2,1,B,StockMap gives miNb_2_StockMap_N_N.
        write_file_text(platform::path_under_base("ini/pop_content.ini"),
                        "a,1,N,A\r\nb,2,1,B,StockMap\r\nc,3,2,C\r\nd,2,1,D\r\ne,3,2,E\r\n// comment,1,N,X\r\n"
                        "k,1,N,T,StockMap,abc,\r\nm,1,N,Only,StockMap,N,1002x1014x\r\nbad,x,N,Bad\r\n",
                        0);
        add_stock("2330", "1");
        add_stock("T50", "7");
        add_stock("IDX", "3");
    }
    void TearDown() override {
        page.reset();
        MyGVar::instance()->set("RIGHT_POP", "");
        MyGVar::instance()->set("create_panels_sk", "");
    }
    TfrmPanel* make_page(const std::string& text) {
        // NewForm runs before reset drops the old page, so for a moment both exist. The text must
        // be in xPanel before the panels are created from it; its fifth field is the form id, -1
        // for an empty panel.
        page.reset(NewForm<TfrmPanel>(nullptr, -1, "p", false, nullptr));
        page->SetBounds(0, 0, 800, 600);
        page->insert_xPanel_from_String(text);
        page->create_panels_from_xPanel();
        return page.get();
    }
    TMenuItem* item(const std::string& name) { return find_item(page->pmMenu->Items(), name); }
    // Pops the menu up for the panel as a right click does.
    void popup_for(TPanel* panel, const std::string& stock) {
        MyGVar::instance()->set("pm_id", stock);
        page->pmMenu->setPopupComponent(panel);
        page->pmMenuPopup(page->pmMenu);
    }
    // As the deleter of page it runs on reset and on destruction alike, clearing the panel entries
    // while the page still exists.
    struct Closer {
        void operator()(TfrmPanel* p) const {
            p->clear_xPanel();
            delete p;
        }
    };
    std::unique_ptr<TfrmPanel, Closer> page;
};

}  // namespace

TEST_F(PageMenu, IniLinesFindTheirLevels) {
    make_page("0:-1:-1:-1:1002:-1:-1:::/");
    TMenuItem* a = item("miNa_1_N_N_N");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->OnClick);
    TMenuItem* b = item("miNb_2_StockMap_N_N");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_TRUE(b->OnClick);
    EXPECT_EQ(item("miNc_3_N_N_N")->Parent(), b);
    // After c at level 3, d returns to level 2 and so hangs under a; e then goes under d, the
    // latest level 2 item, not under b.
    TMenuItem* d = item("miNd_2_N_N_N");
    EXPECT_EQ(d->Parent(), a);
    EXPECT_EQ(item("miNe_3_N_N_N")->Parent(), d);
    EXPECT_NE(item("miNk_1_StockMap_abc_N"), nullptr);
    EXPECT_EQ(item("miNbad_x_N_N_N"), nullptr);
    EXPECT_NE(item("miA_keep_dash1"), nullptr);
    // The forms of the registry, with five placements each; ids ending 50-59
    // only for agents.
    TMenuItem* stockmap = item("pmiQuote_StockMap");
    ASSERT_NE(stockmap, nullptr);
    EXPECT_EQ(stockmap->Count(), 5);
    // The name is miSP, a placement digit and the form id: 9 replaces the form on the clicked
    // panel, 3 splits the panel and puts the new form below.
    EXPECT_NE(item("miSP91002"), nullptr);
    EXPECT_NE(item("miSP31002"), nullptr);
    EXPECT_EQ(item("pmiQuote_Menu1155"), nullptr);
    EXPECT_NE(item("pmiQuote_Menu1160"), nullptr);
}

TEST_F(PageMenu, WithoutRightPopThereIsNoPageMenuButTheChartMenuIsWhole) {
    MyGVar::instance()->set("RIGHT_POP", "N");
    make_page("0:-1:-1:-1:1002:-1:-1:::/");
    EXPECT_EQ(page->pmMenu->Items()->Count(), 0);
    page->init_sk_menu();
    EXPECT_EQ(page->pmSkMenu->Items()->Count(), 5);
    EXPECT_NE(find_item(page->pmSkMenu->Items(), "miA_DelForm"), nullptr);
}

TEST_F(PageMenu, ItemStatesFollowTheClickedFormAndStock) {
    struct Case {
        int form;  // -1: an empty panel
        const char* stock;
        // The flag only belongs to the ini line ending in 1002x1014x, whose item shows for those
        // two forms and is hidden for 3402 and an empty panel. NONE is not among the stocks SetUp
        // adds, so its row covers an unknown stock.
        bool findstock, kmap, warrant, colsh, font, only;
    } cases[] = {
            {1002, "2330", true, true, true, false, false, true},
            {1002, "T50", true, false, false, false, false, true},
            {1002, "NONE", true, true, false, false, false, true},
            {1014, "2330", true, true, false, false, false, true},
            {3402, "IDX", false, true, false, true, true, false},
            // No stock: the warrant item keeps its state (shown on a fresh menu).
            {-1, "", false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        // A fresh page for each case keeps item states from carrying over, which the last row
        // depends on.
        make_page(c.form < 0 ? "0:-1:-1:-1:-1:-1:-1:::/" : "0:-1:-1:-1:" + std::to_string(c.form) + ":-1:-1:::/");
        popup_for(page->Panel1, c.stock);
        const std::string what = std::to_string(c.form) + " " + c.stock;
        EXPECT_EQ(item("miA_findstock")->Visible(), c.findstock) << what;
        EXPECT_EQ(item("miA_findstock_dash")->Visible(), c.findstock) << what;
        EXPECT_EQ(item("miA_KMap")->Visible(), c.kmap) << what;
        EXPECT_EQ(item("miA_Warrant")->Visible(), c.warrant) << what;
        EXPECT_EQ(item("miA_GridColSH")->Visible(), c.colsh) << what;
        EXPECT_EQ(item("miA_GridFontSizeL")->Visible(), c.font) << what;
        EXPECT_EQ(item("miA_GridFontSizeS")->Enabled(), c.font) << what;
        EXPECT_EQ(item("miNm_1_StockMap_N_1002x1014x")->Visible(), c.only) << what;
        EXPECT_TRUE(item("miA_NewForm")->Visible());
        EXPECT_TRUE(item("miA_DelForm")->Visible());
    }
}

TEST_F(PageMenu, ActionsWorkOnTheClickedPanelAndForgetTheStock) {
    make_page("0:-1:-1:-1:3402:-1:-1:::/");
    page->pmMenu->setPopupComponent(page->Panel1);
    // A click empties pm_id, so the stock is set again before each one. ASSERT_NE returns from the
    // lambda only; the test goes on after a failed lookup.
    auto click = [this](const std::string& name, const std::string& stock) {
        MyGVar::instance()->set("pm_id", stock);
        TMenuItem* it = item(name);
        ASSERT_NE(it, nullptr) << name;
        it->Click();
        EXPECT_EQ(MyGVar::instance()->get("pm_id"), "") << name;
    };
    auto* form = dynamic_cast<TfrmMenuProbe*>(page->find_form_on_panel(page->Panel1));
    ASSERT_NE(form, nullptr);
    click("miA_GridFontSizeL", "2330");
    click("miA_GridFontSizeS", "");
    click("miA_GridColSH", "");
    EXPECT_EQ(form->got, (std::vector<std::string>{"font_size|1", "font_size|-1", "ColSH|-1"}));

    // The stock map placed below takes the stock as its setting.
    click("miSP31002", "2330");
    // The split adds entry 1: me holds the form that was there, still the same object, and brother
    // holds the new one.
    ASSERT_EQ(page->xPanel.count(1), 1u);
    EXPECT_EQ(page->xPanel[1].HV, 1);
    auto* placed = dynamic_cast<TfrmMenuProbe*>(page->find_form_on_panel(page->xPanel[1].brother));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->data, (std::vector<std::string>{"2330"}));
    EXPECT_EQ(page->find_form_on_panel(page->xPanel[1].me), form);

    // Replacing the form of the bottom panel records the new id.
    page->pmMenu->setPopupComponent(page->xPanel[1].brother);
    click("miSP91014", "2330");
    EXPECT_EQ(page->xPanel[1].b_id, 1014);
    // Entry 0 now reads -1 where 3402 stood, since its panel is split; entry 1 carries both ids,
    // 3402 for me and 1014 for brother.
    EXPECT_EQ(page->get_xPanel_String(), "0:-1:-1:-1:-1:-1:-1:::/1:0:1:300:3402:1014:1:::/");

    // Deleting through the menu collapses the split.
    page->pmMenu->setPopupComponent(page->xPanel[1].brother);
    item("miA_DelForm")->Click();
    // With the brother gone, 3402 returns to entry 0 and entry 1 disappears, which gives the text
    // the page started from.
    EXPECT_EQ(page->get_xPanel_String(), "0:-1:-1:-1:3402:-1:-1:::/");
}

TEST_F(PageMenu, BrowserLinesOpenTheirAddressAndKeepTheirKey) {
    // Split at ||, the first line gives the key news, the caption, an empty field and the address.
    // Browser plus the key names the MyGVar value, and pmi before that names the menu line.
    write_file_text(platform::path_under_base("ini/browser.ini"),
                    "news||新聞||https://news.example.test/\r\nbad||x\r\n", 0);
    make_page("0:-1:-1:-1:1002:-1:-1:::/");
    // The menu is already built, and SetUp does not rewrite this file, so it is emptied here to
    // keep its lines out of later tests.
    write_file_text(platform::path_under_base("ini/browser.ini"), "", 0);
    EXPECT_EQ(MyGVar::instance()->get("Browsernews"), "https://news.example.test/");
    TMenuItem* line = item("pmiBrowsernews");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Caption(), "新聞");
    EXPECT_EQ(line->Count(), 5);
    ASSERT_NE(item("pmiBrowser4111"), nullptr);

    page->pmMenu->setPopupComponent(page->Panel1);
    MyGVar::instance()->set("pm_id", "2330");
    item("miSP94111Browsernews")->Click();
    auto* browser = dynamic_cast<TfrmMenuProbe*>(page->find_form_on_panel(page->Panel1));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->data, (std::vector<std::string>{"https://news.example.test/"}));
    // The entry keeps the line key, not the address; the stock stays.
    EXPECT_EQ(page->xPanel[0].me_id, 4111);
    EXPECT_EQ(page->xPanel[0].me_str, "Browsernews");
    EXPECT_EQ(MyGVar::instance()->get("pm_id"), "2330");
}

TEST_F(PageMenu, TheFindersPickGoesToAQuoteFormOnly) {
    std::string pick;
    // Takes the place of the finder and answers with pick. The lambda holds pick by reference, so
    // assigning it between clicks changes the next answer.
    forms::pickers().find_stock_at = [&pick](int, int, int) {
        MyGVar::instance()->set("stock_id", pick);
        MyGVar::instance()->set("stock_name", pick.empty() ? "" : "name");
    };
    for (const char* layout : {"0:-1:-1:-1:1007:-1:-1:::/", "0:-1:-1:-1:1002:-1:-1:::/"}) {
        make_page(layout);
        page->pmMenu->setPopupComponent(page->Panel1);
        pick = "";
        item("miA_findstock")->Click();  // cancelled: nothing changes
        pick = "2317";
        item("miA_findstock")->Click();
        LumoraForm* form = page->find_form_on_panel(page->Panel1);
        if (auto* quote = dynamic_cast<TfrmQuoteProbe*>(form)) {
            // The empty entry comes from setting up the page; the cancelled click adds none.
            // Delivering the pick also empties stock_id.
            EXPECT_EQ(quote->data, (std::vector<std::string>{"", "2317"}));
            EXPECT_EQ(MyGVar::instance()->get("stock_id"), "");
        } else {
            // Not a quote form: the pick stays for whoever asked.
            EXPECT_EQ(dynamic_cast<TfrmMenuProbe*>(form)->data, (std::vector<std::string>{""}));
            EXPECT_EQ(MyGVar::instance()->get("stock_id"), "2317");
        }
    }
    // The link refers to pick, a local of this test, so it must be dropped before pick goes out of
    // scope.
    forms::pickers().find_stock_at = nullptr;
}
