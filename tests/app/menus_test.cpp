// The main window's menu bar, its permissions after login, the generated
// items and their clicks, the option switches, the link items and the
// clearing of local data files, offscreen with the form table.
#include "app/Menus.h"
#include "app/FormTable.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "chart/TfrmSuperSk.h"
#include "misc/TfrmMainTain.h"

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/ShellLink.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"
#include "support/gui_driver.h"
#include "support/test_home.h"
#include "support/web_peer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives a TfrmMain offscreen through its menu bar and checks what the clicks leave behind: pages,
// message boxes, settings, files, log lines and opened addresses. The Menus fixture builds a new
// window over an emptied test home and swaps the browser launchers and the modal hook for lambdas
// that record into opened, second and boxes. A test writes its settings and ini files first, calls
// chk_menuitem_permission where those shape the menu, and then clicks items by name. The settings
// store, panel manager, account store and Application outlive a single test, so several tests
// clear what they put there before they end.
GVar* gvar() { return MyGVar::instance(); }

// A content form that the form table creates for the ids the tests open.
class TfrmProbe : public LumoraForm {
    VCL_CLASS(TfrmProbe, LumoraForm)
public:
    TfrmProbe(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) {}
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}
};

// The browser form: what the menus hand it.
class TfrmBrowser : public LumoraForm {
    VCL_CLASS(TfrmBrowser, LumoraForm)
public:
    // The counter goes up here and down in the destructor, so a test can tell a browser that was
    // freed from one that was merely hidden.
    TfrmBrowser(TComponent* owner, TPanel* host) : LumoraForm(owner, host, false) { ++alive; }
    ~TfrmBrowser() override { --alive; }
    // Joins two of the handed values with a bar so that one comparison covers both, for example
    // "E-mail 回報|H".
    void Update_Form(NameValue* m) override { caption = m->get("caption") + "|" + m->get("SH"); }
    void set_Data(const std::string& t) override { address = t; }
    void show_Data() override { ++shown; }
    std::string address, caption;
    int shown = 0;
    // Shared by the whole process. It is back at 0 for the next test because TearDown deletes the
    // browsers that Application still owns.
    static int alive;
};
int TfrmBrowser::alive = 0;

// Dialogs the service menus open by class.
#define DIALOG_PROBE(Name)                                 \
    class Name : public TForm {                            \
        VCL_CLASS(Name, TForm)                             \
    public:                                                \
        explicit Name(TComponent* owner) : TForm(owner) {} \
    };
// Every use makes a distinct empty type, so the dynamic_cast searches in the dialog test can tell
// one kind of dialog from another.
DIALOG_PROBE(TfrmRealMsg)
DIALOG_PROBE(TfrmTSQryMargin)
DIALOG_PROBE(TfrmAlert)
DIALOG_PROBE(TfrmTSCustInfo)
DIALOG_PROBE(TfrmNote)

template <class Dialog>
std::function<TCustomForm*(TComponent*)> maker(int& made) {
    // The maker keeps a reference to the caller's counter, so the counter must live as long as the
    // maker can be called. It counts dialogs made, not clicks, which is how a reused dialog shows.
    return [&made](TComponent* owner) -> TCustomForm* {
        ++made;
        return new Dialog(owner);
    };
}

// Plain functions, so that their addresses can be registered as form creators in SetUp.
LumoraForm* make_probe(TComponent* o, TPanel* h) { return new TfrmProbe(o, h); }
LumoraForm* make_browser(TComponent* o, TPanel* h) { return new TfrmBrowser(o, h); }

// Searches depth first and returns the first item of that name. The root itself is not compared,
// and a name that is absent gives nullptr, which some tests expect.
TMenuItem* find_item(TMenuItem* root, const std::string& name) {
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* it = root->Items(i);
        if (it->Name() == name) return it;
        if (TMenuItem* inner = find_item(it, name)) return inner;
    }
    return nullptr;
}

// Lists direct children only, hidden ones included. A separator shows as "-" whatever its name is.
std::vector<std::string> names_of(TMenuItem* group) {
    std::vector<std::string> out;
    for (int i = 0; i < group->Count(); ++i) out.push_back(group->Items(i)->IsLine() ? "-" : group->Items(i)->Name());
    return out;
}

// Settings that SetUp blanks because the store survives from test to test. A key that a test sets
// and that is not listed here carries its value into the tests that run after it, unless something
// else resets it.
const char* const kKeys[] = {"INFO_RECONN_TEST",
                             "REPLY_TEST",
                             "APP_STYLE",
                             "TRADE_SOUND",
                             "RT_MSG",
                             "ORDER_CONFIRM",
                             "CA_IP",
                             "WEB_IP",
                             "BRANCHID",
                             "ID_C",
                             "LOGIN_IDNO",
                             "BITTY_FEE_NOTE",
                             "ASK_CREATE_NEW_STOCK",
                             "BROKER_AD",
                             "RIGHT_POP",
                             "IS_LOAD_PANEL",
                             "SECOND_BROWSER",
                             "CERT_URL",
                             "PASSWD_ENC",
                             "ALERT_STKNO"};

// Holds one main window per test. Some table tests call TearDown and SetUp by hand between rows to
// get a fresh window, so the two must stay repeatable as a pair within one test.
class Menus : public ::testing::Test {
protected:
    // Folders, settings, form creators and hooks are in place before the window is built, so its
    // construction already runs against the replacements and not against leftovers.
    void SetUp() override {
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        ForceDirectories(platform::path_under_base("log"));
        for (const char* key : kKeys) gvar()->set(key, "");
        testsupport::set_trusted_settings({});
        // An empty CA_IP hides the certificate group A1, as the permission table shows, so the
        // fixture gives it a host and the empty value is a case of its own.
        gvar()->set("CA_IP", "ca.example");
        gvar()->set("create_panels_sk", "1");  // no subscriptions of the pages' own
        app::startup_options().start_reactor = false;
        // Drops the callbacks of an earlier test. The password test installs one that refers to
        // its own local vector.
        app::shell_windows() = {};
        init_form_factory();
        for (int id : {1001, 1021, 1904, 4101, 3801}) app::set_form_creator(id, &make_probe);
        // This is the one id registered here that yields a TfrmBrowser, so a browser found among
        // Application's components was opened through it.
        app::set_form_creator(9911, &make_browser);
        // Makers from an earlier test refer to a counter that is gone, so they must not stay
        // registered.
        app::menu_services().dialogs.clear();
        // Stands in for the desktop's handler: it records the address and reports success or
        // failure as browser_starts says at that moment.
        app::menu_services().open_document = [this](const std::string& url) {
            opened.push_back(url);
            return browser_starts;
        };
        // Stands in for starting a second browser. The recorded list is the whole command line,
        // program first and address after it.
        app::menu_services().run_browser = [this](const std::vector<std::string>& argv) {
            second.push_back(argv);
            return browser_starts;
        };
        // Answers modal requests without a user. An input box is recorded as "input:" plus its
        // caption, anything else by its text, in the order shown. The earlier hook is kept so that
        // TearDown can put it back.
        previous_hook = platform::set_modal_hook([this](const platform::ModalRequest& r) {
            boxes.push_back(r.kind == platform::ModalRequest::InputBox ? "input:" + r.caption : r.text);
            platform::ModalAnswer a;
            // Reads the member at the time of the call, so a test can change its mind between two
            // clicks by setting answer.
            if (r.kind == platform::ModalRequest::MessageBox) a.result = answer;
            // Returning the default text leaves the value as it was, the same outcome as Cancel. A
            // request of another kind gets the default answer.
            if (r.kind == platform::ModalRequest::InputBox) a.text = r.default_text;
            return a;
        });
        main = new TfrmMain(Application);
        // Set between the constructor and AfterConstruction, so the value is already in force when
        // AfterConstruction runs.
        main->pause_percent = 0;
        main->AfterConstruction();
        // Keeps timed work from running in between when a test pumps events, so what a test sees
        // comes from its own clicks.
        main->Timer1->setEnabled(false);
    }
    // The order matters: floating browsers and pages go while the window still exists, then the
    // window, and the hook is restored last because the fixture's lambda must still answer boxes
    // raised while things are being destroyed.
    void TearDown() override {
        // Runs from the end because deleting a component takes it out of Application's list and
        // would shift the indexes of those after it.
        for (int i = Application->ComponentCount() - 1; i >= 0; --i)
            if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) delete b;
        main->logged_in = false;
        MyPanelManager::instance()->delete_all_Panel(false);
        delete main;
        platform::set_modal_hook(previous_hook);
        gvar()->set("create_panels_sk", "");
    }
    // Looks in the main menu only. The tray menu's items are reached through their own members.
    TMenuItem* item(const std::string& name) { return find_item(main->MainMenu1->Items(), name); }
    void click(const std::string& name) {
        TMenuItem* it = item(name);
        // A fatal failure here ends this helper, not the test that called it, so an unknown name
        // is reported and the test goes on.
        ASSERT_NE(it, nullptr) << name;
        it->Click();
    }
    // Captions in tab order, so one comparison checks the number of pages, their order and their
    // names.
    std::vector<std::string> page_captions() {
        std::vector<std::string> out;
        for (int i = 0; i < main->PageControl1->AdvPageCount(); ++i)
            out.push_back(main->PageControl1->AdvPages(i)->Caption());
        return out;
    }

    TfrmMain* main = nullptr;
    // The hook that was installed before SetUp, owned by nobody here and handed back in TearDown.
    platform::ModalHook previous_hook;
    // Texts of the modal requests so far. Tests that care about exact contents clear it first or
    // compare against a size taken earlier.
    std::vector<std::string> boxes;
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> second;
    // The result of both launchers. Setting it to false makes a page fail to open through either
    // of them.
    bool browser_starts = true;
    int answer = IDYES;
};

// ---------------------------------------------------------------- the bar at start

TEST_F(Menus, TheBarAtStartHasItsGroupsCaptionsAndStates) {
    struct Row {
        const char* name;
        const char* caption;
        bool visible;
    };
    // Captions are compared whole, including the wide space that ends each of them except the
    // last, 系統.
    const Row top[] = {
            {"mPanel", "版面　", true},
            {"mWindow", "畫面　", true},
            {"miQuote", "即時報價　", true},
            {"miOrder", "下單功能　", true},
            {"miTechAnaly", "技術分析　", true},
            {"mSetup", "設定　", true},
            {"miApplyStock", "申購作業　", false},
            {"miVantoria", "翔禾專區　", true},
            {"miQuery", "星河寶典　", true},
            {"miSelStk", "動態選股　", true},
            {"A1", "憑證管理　", true},
            {"miOther", "貼心功能　", true},
            {"mOther", "系統", true},
    };
    TMenuItem* bar = main->MainMenu1->Items();
    // Must be fatal: the loop below uses the bar's count to index this table of 13 rows.
    ASSERT_EQ(bar->Count(), static_cast<int>(std::size(top)));
    for (int i = 0; i < bar->Count(); ++i) {
        EXPECT_EQ(bar->Items(i)->Name(), top[i].name) << i;
        EXPECT_EQ(bar->Items(i)->Caption(), top[i].caption) << top[i].name;
        EXPECT_EQ(bar->Items(i)->Visible(), top[i].visible) << top[i].name;
    }
    // States before any permission check. miCleanReset and miReplyReConn, for instance, stay
    // hidden here and appear only once chk_menuitem_permission finds their setting at Y.
    const Row inner[] = {
            {"miQuote_Browser_emgstk", "興櫃報價", false},
            {"miAlert2", "警示設定", true},
            {"miHappyStock", "偽裝看盤", false},
            {"miEmail", "E-mail 回報", true},
            {"miMarginQuery", "個股資券配額", true},
            {"miAlert1", "個股健檢", false},
            {"miCertQuery", "憑證狀態查詢", true},
            {"miCertQA", "憑證問題說明", false},
            {"miPWDCa", "密碼變更 (憑證)", false},
            {"miCleanReset", "測試 - 換盤", false},
            {"miReplyReConn", "測試 - 連線別台主機", false},
            {"miRemoveFile_K_Min", "K 線資料 (分)", true},
            {"miNote", "關於", true},
            {"mLoadPanel", "載入版面", true},
    };
    for (const Row& r : inner) {
        TMenuItem* it = item(r.name);
        ASSERT_NE(it, nullptr) << r.name;
        EXPECT_EQ(it->Caption(), r.caption) << r.name;
        EXPECT_EQ(it->Visible(), r.visible) << r.name;
    }
    // With no items below it, 技術分析 is itself the thing to click, not a group that opens.
    EXPECT_EQ(main->miTechAnaly->Count(), 0);
}

TEST_F(Menus, TheWatchListItemOpensTheEditorModallyOverTheWindowAndItGoesWhenClosed) {
    // A value that the click must blank, so that the comparison further down cannot pass by
    // accident.
    gvar()->set("cur_self_name", "甲");
    // Counts from what is already recorded, since building the window may have raised boxes of its
    // own.
    const std::size_t asked = boxes.size();
    click("mSelfSetup");
    // Lets a delayed free run before the editors are counted.
    testsupport::process_events();
    EXPECT_EQ(boxes.size(), asked + 1) << "shown modally";
    EXPECT_EQ(gvar()->get("cur_self_name"), "");
    int editors = 0;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (dynamic_cast<TfrmMainTain*>(Application->Components(i))) ++editors;
    EXPECT_EQ(editors, 0) << "it frees itself once, when closed";
    click("mSelfSetup");  // and opens again
    testsupport::process_events();
    EXPECT_EQ(boxes.size(), asked + 2);
}

TEST_F(Menus, TheFormGroupsGiveTheirItemsWithoutTheSingleStockViews) {
    // The whole group in order. names_of ignores visibility, so miQuote_Browser_emgstk is listed
    // although it is hidden at the start.
    EXPECT_EQ(names_of(main->miQuote),
              (std::vector<std::string>{"miQuote_Browser_emgstk", "-", "miQuote_TseOtcMap", "miQuote_BSTMap",
                                        "miQuote_TypeV", "miQuote_TypeUpDn", "miQuote_StkMap", "miQuote_TseOtcTfeInfo",
                                        "miQuote_MultiSk", "miQuote_StkWarrant", "miQuote_StkBitty",
                                        "miQuote_TabBoards"}));
    EXPECT_EQ(item("miQuote_TseOtcMap")->Caption(), "大盤走勢圖");
    // The order group ends with a separator that stays visible.
    EXPECT_EQ(names_of(main->miOrder), (std::vector<std::string>{"miOrder_TabReplys", "miOrder_TabDeps",
                                                                 "miOrder_TabBills", "miOrder_TSRevOdrH", "-"}));
    EXPECT_TRUE(main->miOrder->Items(main->miOrder->Count() - 1)->Visible());
    // For this group and the next just the last entry is pinned down, so items added before it do
    // not break the test.
    EXPECT_EQ(names_of(main->miQuery).back(), "miQuery_STKNEWS");
    EXPECT_EQ(names_of(main->miSelStk).back(), "miSelStk_TSQryAlertStock");
}

// ---------------------------------------------------------------- permissions

TEST_F(Menus, PermissionsAfterLoginFollowTheSettings) {
    // One row is a set of settings laid over the fixture's defaults, then one item and the two
    // states it must have. Keys a row does not name are empty, apart from CA_IP.
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        const char* item;
        bool visible;
        bool checked;
    };
    // The rows fix how values are read. INFO_RECONN_TEST needs a capital Y, since "y" leaves the
    // item hidden. APP_STYLE is matched in lower and upper case alike. ORDER_CONFIRM is on unless
    // it is exactly "N", so both an empty value and "n" leave the item checked.
    const Case cases[] = {
            {{{"INFO_RECONN_TEST", "Y"}}, "miReplyReConn", true, false},
            {{{"INFO_RECONN_TEST", "y"}}, "miReplyReConn", false, false},
            {{{"REPLY_TEST", "Y"}}, "miCleanReset", true, false},
            {{{"APP_STYLE", "agent"}}, "A1", false, false},
            {{{"APP_STYLE", "AGENT"}, {"TRADE_SOUND", "Y"}}, "miTradeSound", false, false},
            {{{"TRADE_SOUND", "Y"}}, "miTradeSound", true, true},
            {{{"RT_MSG", "Y"}}, "miRtMsg", true, true},
            {{{"RT_MSG", "N"}}, "miRtMsg", true, false},
            {{}, "miOrderConfirm", true, true},
            {{{"ORDER_CONFIRM", "n"}}, "miOrderConfirm", true, true},
            {{{"ORDER_CONFIRM", "N"}}, "miOrderConfirm", true, false},
            {{{"CA_IP", ""}}, "A1", false, false},
            {{}, "A1", true, false},
    };
    for (const Case& c : cases) {
        // A fresh window and blanked settings for this row. Without it an item shown by one row
        // could still be visible in the next.
        TearDown();
        SetUp();
        std::string label;
        for (const auto& [k, v] : c.settings) {
            gvar()->set(k, v);
            label += std::string(k) + "=" + v + " ";
        }
        // The states follow the settings when this runs, so it has to come after the row's values
        // are stored.
        main->chk_menuitem_permission();
        EXPECT_EQ(item(c.item)->Visible(), c.visible) << label << c.item;
        EXPECT_EQ(item(c.item)->Checked(), c.checked) << label << c.item;
    }
}

// The log must stay free of TRADE_SOUND while still holding the ORDER_CONFIRM entry. That second
// check proves the log was written at all, so the missing entry means something.
TEST_F(Menus, AnAgentSessionNeitherAppliesNorLogsTheTradeSound) {
    gvar()->set("APP_STYLE", "Agent");
    main->chk_menuitem_permission();
    const std::string log = read_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log");
    EXPECT_EQ(log.find("TRADE_SOUND"), std::string::npos);
    EXPECT_NE(log.find("do_login:: ORDER_CONFIRM= \r\n"), std::string::npos) << log;
}

// An item's number is the zero-based line it came from, counting lines that give no item. 新聞快訊 on
// the third line is mAddMenu2, although the line before it made nothing and the first one went to
// another group.
TEST_F(Menus, AddMenuLinesBecomeItemsNumberedByTheirLine) {
    write_file_text("ini/add_menu.ini",
                    "貼心功能,網站,https://a.example/\r\n"      // 0
                    "即時報價,兩欄\r\n"                         // 1: two fields, nothing
                    "即時報價,新聞快訊,https://b.example/\r\n"  // 2
                    "即時報價,-,\r\n"                           // 3: a separator
                    ",空白,https://c.example/\r\n"              // 4: no group
                    "系統,工具,TOOL.EXE\r\n"                    // 5
                    "申購,隱藏群組,https://d.example/\r\n",     // 6: a hidden group gets it too
                    0);
    // Reads add_menu.ini and appends the items to their groups, so the file has to exist by now.
    main->chk_menuitem_permission();
    TMenuItem* quote = main->miQuote;
    // Guards the Count() - 2 index in the next lines.
    ASSERT_GE(quote->Count(), 2);
    EXPECT_EQ(quote->Items(quote->Count() - 2)->Name(), "mAddMenu2");
    EXPECT_EQ(quote->Items(quote->Count() - 2)->Caption(), "新聞快訊");
    EXPECT_EQ(quote->Items(quote->Count() - 1)->Name(), "mAddMenu3");
    EXPECT_TRUE(quote->Items(quote->Count() - 1)->IsLine());
    EXPECT_EQ(main->miOther->Items(main->miOther->Count() - 1)->Name(), "mAddMenu0");
    EXPECT_EQ(main->mOther->Items(main->mOther->Count() - 1)->Name(), "mAddMenu5");
    // The first field need not be the whole caption: 申購 finds the group 申購作業, which is hidden at
    // the start.
    EXPECT_EQ(main->miApplyStock->Items(main->miApplyStock->Count() - 1)->Name(), "mAddMenu6");
    // A line with two fields and a line without a group make no item, and their numbers stay
    // unused.
    EXPECT_EQ(item("mAddMenu1"), nullptr);
    EXPECT_EQ(item("mAddMenu4"), nullptr);
}

TEST_F(Menus, TheLastLinkLineOfAKeyDecidesItsItem) {
    struct Case {
        const char* file;
        bool email, apply;
    };
    // A missing key and an empty one differ for the mail item: with no line it stays visible, with
    // an empty value it is hidden. The apply item needs a value to appear. In the third row both
    // keys occur twice and the later line decides, which shows the mail item and hides the other.
    const Case cases[] = {
            {"", true, false},
            {"custinfo_mt_url=\r\napply_stock_url=/apply\r\n", false, true},
            {"custinfo_mt_url=\r\ncustinfo_mt_url=https://m.example/\r\napply_stock_url=/a\r\napply_stock_url=\r\n",
             true, false},
            {"login_url=https://x.example/\r\n", true, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Written after SetUp, which empties the test home, and before the permission check that
        // reads it.
        write_file_text("ini/link.ini", c.file, 0);
        main->chk_menuitem_permission();
        EXPECT_EQ(main->miEmail->Visible(), c.email) << c.file;
        EXPECT_EQ(main->miApplyStock->Visible(), c.apply) << c.file;
    }
}

// ---------------------------------------------------------------- form items

TEST_F(Menus, FormItemClicksOpenTheirFormOnAPageByTheRulesOfTheName) {
    struct Case {
        const char* item;
        std::vector<std::string> pages;
    };
    // An empty list means that no page at all may be made. That covers a name whose form does not
    // exist and an item that does not stand for a form.
    const Case cases[] = {
            {"miOrder_TSRevOdrH", {"暫存匣"}},      // holds "RevOdr": the form after "_"
            {"miQuote_TseOtcMap", {"大盤走勢圖"}},  // holds "miQuote_": the form after it
            {"miQuery_STKNEWS", {"新聞"}},          // any other name with "_": the form after it
            {"miSelStk_TSQryAlertStock", {"交易所警示股查詢"}},
            {"miQuote_Browser_emgstk", {}},  // no such form
            {"miMarginQuery", {}},           // not a form item
    };
    for (const Case& c : cases) {
        // Starts the row from no pages, so the captions found afterwards belong to this item
        // alone.
        MyPanelManager::instance()->delete_all_Panel(false);
        // Calls the handler directly with the item as sender, because the rows test how it reads
        // the sender's name, even for an item that normally has another handler.
        main->miFormItemClick(item(c.item));
        EXPECT_EQ(page_captions(), c.pages) << c.item;
    }
    // A sender that is not a menu item does nothing.
    main->miFormItemClick(main->StatusBar1);
    // There is nothing to compare. The two calls pass by returning without a crash.
    main->miFormItemClick(nullptr);
}

TEST_F(Menus, TheChartItemFindsOrBuildsTheChartPage) {
    PanelManager* pages = MyPanelManager::instance();
    // No chart page and no chart form: a page "技術分析" at the end, active.
    pages->add_Panel("");
    // One page existed, so the click must add a second at index 1 and make it active.
    click("miTechAnaly");
    ASSERT_EQ(page_captions().size(), 2u);
    EXPECT_EQ(page_captions()[1], "技術分析");
    EXPECT_EQ(main->PageControl1->ActivePageIndex(), 1);

    // A page captioned "技術" is taken as it is.
    pages->delete_all_Panel(false);
    // The text between the last two # signs is the page's caption. With -1 in every form place the
    // page has no form, so it can be found only by that caption.
    pages->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#技術#");
    pages->add_Panel("");
    // Puts another page in front, so the change back to index 0 can only come from the click.
    main->PageControl1->setActivePageIndex(1);
    click("miTechAnaly");
    EXPECT_EQ(page_captions().size(), 2u);
    EXPECT_EQ(main->PageControl1->ActivePageIndex(), 0);

    // A chart form on a page captioned otherwise: that page comes forward.
    pages->delete_all_Panel(false);
    // The form id, here 1021, is the fifth number after the #. add_Panel by itself does not build
    // the page, so create_panels_from_xPanel is called to give the search a real chart form to
    // find.
    pages->add_Panel("1#,,,,#0:-1:-1:-1:1021:-1:-1:::/#看盤#")->create_panels_from_xPanel();
    pages->add_Panel("");
    main->PageControl1->setActivePageIndex(1);
    click("miTechAnaly");
    ASSERT_EQ(page_captions().size(), 2u);
    EXPECT_EQ(page_captions()[0], "看盤");
    EXPECT_EQ(main->PageControl1->ActivePageIndex(), 0);
    // The flag must be 1 when the click is over, whichever page was taken.
    EXPECT_EQ(MyRtTick::instance()->canSubScribe, 1);
}

TEST_F(Menus, TheChartItemWithThirtyPagesSaysSo) {
    // Fills the page control to its limit. The assertion is fatal since the rest makes sense only
    // at exactly 30 pages.
    for (int i = 0; i < 30; ++i) ASSERT_NE(MyPanelManager::instance()->add_Panel(""), nullptr) << i;
    boxes.clear();
    click("miTechAnaly");
    // The refused click leaves the number of pages as it was.
    EXPECT_EQ(main->PageControl1->AdvPageCount(), 30);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "畫面數目超過 30, 請刪除不需要的畫面!");
}

// ---------------------------------------------------------------- links

TEST_F(Menus, ALinkItemOpensTheBrowserWithTheCustomersFieldsEncoded) {
    // BRANCHID and ID_C joined give the key of the customer's record: "9A00" and "1234567" make
    // "9A001234567", the bracc stored below.
    gvar()->set("BRANCHID", "9A00");
    gvar()->set("ID_C", "1234567");
    // The & has to arrive as %26, or it would split the address into one more field. The space in
    // ssn_id tests the same for %20.
    gvar()->set("LOGIN_IDNO", "A1&B");
    auto rec = std::make_unique<NameValue>();
    rec->set("bracc", "9A001234567");
    rec->set("ssn_id", "A123 456");
    MyAccInfo::instance()->add_acc(std::move(rec));
    // For the click the first line of the key is used, while the permission check goes by the
    // last. The value has an equals sign of its own, so the line may be cut only at the first one.
    write_file_text("ini/link.ini", "custinfo_mt_url=https://m.example/mail?x=1\r\ncustinfo_mt_url=https://no/\r\n", 0);
    click("miEmail");
    ASSERT_EQ(TfrmBrowser::alive, 1);
    TfrmBrowser* browser = nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) browser = b;
    ASSERT_NE(browser, nullptr);
    // rfind with position 0 compares just the beginning of the text. The check stops at tcode= and
    // leaves that field's value open. As the configured address already has a query, the fields
    // join with & and not with a question mark.
    EXPECT_EQ(
            browser->address.rfind("https://m.example/mail?x=1&idno=A123%20456&svcType=AP&LoginVtmid=A1%26B&tcode=", 0),
            0u)
            << browser->address;
    EXPECT_NE(browser->address.find("&uuid="), std::string::npos);
    EXPECT_EQ(browser->caption, "E-mail 回報|H");
    // 900 pixels wide, fitted to a smaller screen.
    EXPECT_EQ(browser->Width(), std::min(900, QGuiApplication::primaryScreen()->availableGeometry().width()));
    // A second click frees the floating browser before it opens another.
    click("miEmail");
    EXPECT_EQ(TfrmBrowser::alive, 1);
    // The account store outlives the window, and the record would otherwise still be found by
    // later tests.
    MyAccInfo::instance()->clear_data();
}

TEST_F(Menus, ALinkThatIsNoHttpsAddressOrACustomerWithoutIdentityOpensNothing) {
    gvar()->set("BRANCHID", "9A00");
    gvar()->set("ID_C", "7654321");
    gvar()->set("WEB_IP", "web.example");
    struct Case {
        const char* item;
        const char* file;
        const char* ssn;
        const char* message;
    };
    // The first three rows have a customer and fail on the address: missing, http instead of
    // https, and another scheme. The last two pass the address check and fail on the identity,
    // where both "P00123" and an empty ssn_id count as none although the record itself exists.
    const Case cases[] = {
            {"miEmail", "", "A1", "連結網址設定錯誤 !"},
            {"miEmail", "custinfo_mt_url=http://m.example/\r\n", "A1", "連結網址設定錯誤 !"},
            {"miVantoriaBindNo", "vantoria_bind_phone_url=javascript:x\r\n", "A1", "連結網址設定錯誤 !"},
            {"miEmail", "custinfo_mt_url=https://m.example/\r\n", "P00123", "無此客戶資料 (9A007654321)"},
            {"miApplyStock", "apply_stock_url=/apply\r\n", "", "無此客戶資料 (9A007654321)"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Removes the previous row's record, which has the same bracc and would otherwise compete
        // with the one added here.
        MyAccInfo::instance()->clear_data();
        auto rec = std::make_unique<NameValue>();
        rec->set("bracc", "9A007654321");
        rec->set("ssn_id", c.ssn);
        MyAccInfo::instance()->add_acc(std::move(rec));
        write_file_text("ini/link.ini", c.file, 0);
        main->miFormItemClick(item(c.item));
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_EQ(boxes[0], c.message) << c.file;
        // A browser form may exist after a refused link, but it must not be showing.
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) {
                EXPECT_FALSE(b->Visible());
            }
        }
    }
    MyAccInfo::instance()->clear_data();
}

// ---------------------------------------------------------------- generated items

TEST_F(Menus, AnAddedItemActsOnItsOwnLineOnly) {
    // 新聞 is the beginning of 新聞快訊, so a lookup by partial caption would open the wrong address.
    // The last line names a program outside the base folder.
    write_file_text("ini/add_menu.ini",
                    "貼心功能,新聞,https://news.example/\r\n"
                    "貼心功能,新聞快訊,https://flash.example/\r\n"
                    "貼心功能,網頁二,https://edge.example/\r\n"
                    "貼心功能,工具,..\\evil.exe\r\n",
                    0);
    // Captions listed in this file open in the second browser instead of the browser form.
    write_file_text("ini/edge.ini", "網頁二\r\n", 0);
    // The program comes from the trusted settings; a value in the settings
    // store (which any ini file fills) is never run.
    testsupport::set_trusted_settings({{"SECOND_BROWSER", "/opt/other/browser"}});
    gvar()->set("SECOND_BROWSER", "/opt/downloaded/browser");
    main->chk_menuitem_permission();

    click("mAddMenu1");  // 新聞快訊: its own line, not the line of 新聞
    ASSERT_EQ(TfrmBrowser::alive, 1);
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) {
            EXPECT_EQ(b->address, "https://flash.example/");
            EXPECT_EQ(b->caption, "新聞快訊|H");
        }
    }
    click("mAddMenu0");
    // Still one: the floating browser of the earlier click was freed before this one opened.
    EXPECT_EQ(TfrmBrowser::alive, 1);

    click("mAddMenu2");
    ASSERT_EQ(second.size(), 1u);
    // The program is the one from the trusted settings and the address is a separate argument
    // after it.
    EXPECT_EQ(second[0], (std::vector<std::string>{"/opt/other/browser", "https://edge.example/"}));

    click("mAddMenu3");  // a path, not a program name of the base folder
    const std::string log = read_file_text(main->daemon_log_path());
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    // Together with the refusal above, this shows that the start was not even tried.
    EXPECT_EQ(log.find("safeExec"), std::string::npos) << log;
}

// The test publisher's detached signature of a file of the base folder,
// beside it as NAME.P7S, and that publisher as the trusted one.
void sign_as_publisher(const std::string& name) {
    const std::string certs = testsupport::test_certificates().folder;
    // The certificate's path goes into the trusted settings here as well, so a caller needs no
    // further setup for the signature to be checked against this publisher.
    testsupport::set_trusted_settings({{"UPDATE_PUBLISHER_CERT", certs + "/publisher.pem"}});
    const std::string path = platform::path_under_base(name);
    // openssl leaves the content out of a cms signature by default, so the .P7S file covers the
    // program without containing it. The -binary option signs the bytes as they are on disk,
    // without converting line ends.
    const platform::RunResult signed_ok = platform::run_tool(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
             certs + "/publisher.key", "-in", path, "-out", path + ".P7S"},
            20000);
    ASSERT_TRUE(signed_ok.finished && signed_ok.exit_code == 0);
}

TEST_F(Menus, AnAddedProgramStartsOnceWhenItsFirstStartSucceeds) {
    write_file_text("TOOL.EXE", "#!/bin/sh\nexit 0\n", 0);
    // The owner needs the execute permission, or the start would fail for a reason that has
    // nothing to do with the signature.
    ASSERT_EQ(::chmod(platform::path_under_base("TOOL.EXE").c_str(), 0700), 0);
    // Comes after the last write to the program, because the signature covers its exact bytes.
    sign_as_publisher("TOOL.EXE");
    write_file_text("ini/add_menu.ini", "系統,工具,TOOL.EXE\r\n", 0);
    main->chk_menuitem_permission();
    click("mAddMenu0");
    const std::string log = read_file_text(main->daemon_log_path());
    EXPECT_NE(log.find(" WinExec , fn = TOOL.EXE, start ... \r\n"), std::string::npos) << log;
    // Tries are counted from 0, so ret= 1 with cnt= 0 is a success at the first one. The next
    // check makes sure that no cnt= 1 follows.
    EXPECT_NE(log.find("WinExec , fn = TOOL.EXE, end ... ret= 1, cnt= 0 \r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("cnt= 1"), std::string::npos);
}

// ini/add_menu.ini is a settings file, which an update places without a
// signature: a program it names starts only as its publisher signed it,
// checked when it starts, and a refusal is logged once, never retried.
TEST_F(Menus, AnAddedProgramWithoutThePublishersSignatureNeverStarts) {
    struct Case {
        const char* what;
        bool sign_other;    // the signature is of another file
        bool change_after;  // the program changed after it was signed
    };
    const Case cases[] = {
            {"no signature", false, false},
            {"the signature of another file", true, false},
            {"changed after it was signed", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window and the test home stay the same for the three rows, so a signature or mark
        // left by one row has to go before the next.
        for (const char* name : {"TOOL.EXE", "TOOL.EXE.P7S", "OTHER", "OTHER.P7S", "tool_ran"})
            DeleteFile(platform::path_under_base(name));
        // Otherwise a refusal logged by the previous row would satisfy the checks of this one.
        DeleteFile(main->daemon_log_path());
        // The program creates this file if it runs, so its absence at the end proves that nothing
        // was started, whatever the log says.
        const std::string mark = platform::path_under_base("tool_ran");
        write_file_text("TOOL.EXE", "#!/bin/sh\necho ran > \"" + mark + "\"\n", 0);
        ASSERT_EQ(::chmod(platform::path_under_base("TOOL.EXE").c_str(), 0700), 0);
        // The signature is valid in itself and by the right publisher, but over the bytes of
        // OTHER. The rename puts it where the one for TOOL.EXE is looked for.
        if (c.sign_other) {
            write_file_text("OTHER", "other bytes", 0);
            sign_as_publisher("OTHER");
            ASSERT_EQ(::rename(platform::path_under_base("OTHER.P7S").c_str(),
                               platform::path_under_base("TOOL.EXE.P7S").c_str()),
                      0);
        }
        // Signed in its first form and then overwritten, so the signature sits in the right place
        // and no longer matches the content.
        if (c.change_after) {
            sign_as_publisher("TOOL.EXE");
            write_file_text("TOOL.EXE", "#!/bin/sh\necho changed > \"" + mark + "\"\n", 0);
        }
        // The other two rows get the publisher's certificate from sign_as_publisher. Naming it
        // here too makes the missing signature the reason for the refusal, not a missing
        // certificate.
        if (!c.sign_other && !c.change_after)
            testsupport::set_trusted_settings(
                    {{"UPDATE_PUBLISHER_CERT", testsupport::test_certificates().folder + "/publisher.pem"}});
        write_file_text("ini/add_menu.ini", "系統,工具,TOOL.EXE\r\n", 0);
        main->chk_menuitem_permission();
        click("mAddMenu0");
        const std::string log = read_file_text(main->daemon_log_path());
        EXPECT_NE(log.find(" WinExec , fn = TOOL.EXE, refused: "), std::string::npos) << log;
        EXPECT_EQ(log.find("safeExec (OK)"), std::string::npos) << log;
        // The counter appears in the log when a start is tried, as in the successful case above,
        // so a refused program must leave no trace of it.
        EXPECT_EQ(log.find("cnt= "), std::string::npos) << "tried once: " << log;
        EXPECT_FALSE(FileExists(mark));
    }
}

TEST_F(Menus, ALayoutItemLoadsItsLayoutAndIsTheOnlyOneChecked) {
    // Layout items are named mPanel plus the layout's code. The first begins checked, so the click
    // on the second has a mark to take away.
    auto* a = new TMenuItem(main);
    a->setName("mPanel0001");
    a->setCaption("0001 A");
    a->setChecked(true);
    main->mLoadPanel->Add(a);
    auto* b = new TMenuItem(main);
    b->setName("mPanel0003");
    b->setCaption("0003 B");
    main->mLoadPanel->Add(b);
    main->miDynamicItemClick(b);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
}

// ---------------------------------------------------------------- switches

TEST_F(Menus, SwitchesRewriteOnlyTheirKeysOfCommonIni) {
    // HAPPY_STOCK and ASK_INNOVATION_STOCK stand for lines that the switches do not own and must
    // leave as they are.
    write_file_text("ini/common.ini", "HAPPY_STOCK=Y\r\nORDER_CONFIRM=Y\r\nASK_INNOVATION_STOCK=N\r\n", 0);
    gvar()->set("ORDER_CONFIRM", "Y");
    gvar()->set("BITTY_FEE_NOTE", "N");
    main->chk_menuitem_permission();
    ASSERT_TRUE(main->miOrderConfirm->Checked());
    // The click flips Y to N in the store and in the file at once, and the second click brings
    // both back.
    click("miOrderConfirm");
    EXPECT_EQ(gvar()->get("ORDER_CONFIRM"), "N");
    EXPECT_NE(read_file_text("ini/common.ini").find("ORDER_CONFIRM=N\r\n"), std::string::npos);
    click("miOrderConfirm");
    EXPECT_EQ(gvar()->get("ORDER_CONFIRM"), "Y");
    const std::string file = read_file_text("ini/common.ini");
    // One switch writes its companions too: TRADE_SOUND, RT_MSG and BITTY_FEE_NOTE were not in the
    // file and are added with their current values, even empty ones.
    for (const char* line : {"HAPPY_STOCK=Y\r\n", "ORDER_CONFIRM=Y\r\n", "ASK_INNOVATION_STOCK=N\r\n",
                             "TRADE_SOUND=\r\n", "RT_MSG=\r\n", "BITTY_FEE_NOTE=N\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    EXPECT_EQ(file.find("ASK_CREATE_NEW_STOCK"), std::string::npos) << file;

    // An empty value counts as off, so the first click turns it to Y.
    click("miTradeSound");
    EXPECT_EQ(gvar()->get("TRADE_SOUND"), "Y");
    // The file's whole text is kept, so a change in any line would be noticed after the next
    // click.
    const std::string before = read_file_text("ini/common.ini");
    click("miHappyStock");  // not a switch of the file
    EXPECT_EQ(read_file_text("ini/common.ini"), before);
}

// ---------------------------------------------------------------- notices, dialogs, help

TEST_F(Menus, TheNoticePageOpensOnTopOrSaysThereIsNone) {
    click("miBranchAD");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "無券商公告事項");
    // With no menu item as sender the missing notice is not reported, so the number of boxes stays
    // at 1.
    main->miBranchADClick(nullptr);  // not from the menu: silent
    EXPECT_EQ(boxes.size(), 1u);

    gvar()->set("BROKER_AD", "https://ad.example/notice");
    click("miBranchAD");
    TfrmBrowser* browser = nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TfrmBrowser*>(Application->Components(i))) browser = b;
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->address, "https://ad.example/notice");
    EXPECT_EQ(browser->caption, "券商公告事項|H");
    EXPECT_EQ(browser->FormStyle(), fsStayOnTop);
    // The shown window's frame may take a border's width of it.
    EXPECT_NEAR(browser->Left(), 20, 2);
    EXPECT_NEAR(browser->Top(), 50, 2);
    // The client width is checked after pending events have run, so the window has settled at its
    // size.
    Application->ProcessMessages();
    EXPECT_EQ(browser->ClientWidth(), 350);
}

TEST_F(Menus, HelpItemsOpenTheirLinkInTheBrowserTheEdgeListNames) {
    main->miCertApply->setVisible(true);
    // The value holds further equals signs and must come through whole, so the line is split at
    // the first one only.
    write_file_text("ini/link.ini", "certqa_url=https://h.example/qa?a=b=c\r\nManual_url=https://h.example/manual\r\n",
                    0);
    // 使用教學 is listed for the second browser, so the manual goes there and the other help page to
    // the desktop's handler.
    write_file_text("ini/edge.ini", "使用教學\r\n", 0);
    click("miCertQA");
    click("miManual");
    click("miCertApply");  // no line: nothing
    EXPECT_EQ(opened, (std::vector<std::string>{"https://h.example/qa?a=b=c"}));
    ASSERT_EQ(second.size(), 1u);
    // No SECOND_BROWSER is in the trusted settings in this test, so the start falls back to
    // xdg-open.
    EXPECT_EQ(second[0], (std::vector<std::string>{"xdg-open", "https://h.example/manual"}));
}

// A help page that no browser can open says so, by the desktop's handler
// and by the second browser alike; one that opens says nothing.
TEST_F(Menus, AHelpPageThatNoBrowserCanOpenSaysSo) {
    // These keys are spelled in another case than in the test above, and both forms are found.
    write_file_text("ini/link.ini", "MANUAL_URL=https://h.example/manual\r\nCertQA_url=https://h.example/qa\r\n", 0);
    click("miManual");
    EXPECT_TRUE(boxes.empty());
    browser_starts = false;
    click("miManual");
    write_file_text("ini/edge.ini", "憑證問題說明\r\n", 0);
    click("miCertQA");
    // Both clicks on the manual went to the desktop's handler. Listing 憑證問題說明 in edge.ini sent the
    // last click to the second browser, so each launcher failed once and two messages were shown.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(boxes, std::vector<std::string>(2, "無法開啟瀏覽器, 請確認電腦已安裝網頁瀏覽器 !"));
}

TEST_F(Menus, TheCertificateQueryOffersTheToolThenTheWebPage) {
    struct Case {
        bool tool;
        int answer;
        const char* cert_url;
        std::vector<std::string> questions;
        bool web;
    };
    // With neither tool nor address nothing is asked. Refusing the tool leads to the question
    // about the web page, here refused as well. Accepting the tool ends the matter even though it
    // cannot start. Without a tool the web question comes at once, and yes opens the page.
    const Case cases[] = {
            {false, IDYES, "", {}, false},
            {true, IDNO, "/cert", {"是否開啟憑證程式 ?", "是否開啟憑證管理中心(網頁) ?"}, false},
            {true, IDYES, "/cert", {"是否開啟憑證程式 ?"}, false},
            {false, IDYES, "/cert", {"是否開啟憑證管理中心(網頁) ?"}, true},
    };
    for (const Case& c : cases) {
        boxes.clear();
        opened.clear();
        // The file's presence is what makes the tool available, so the one from the previous row
        // has to go.
        DeleteFile(platform::path_under_base("RAWINAPP.EXE"));
        // Exists but cannot be run, which makes an accepted start fail and go through its retries.
        if (c.tool) write_file_text("RAWINAPP.EXE", "not a program", 0);
        gvar()->set("ID_C", "1234567");
        gvar()->set("CERT_URL", c.cert_url);
        gvar()->set("LOGIN_IDNO", "");
        answer = c.answer;
        click("miCertQuery");
        EXPECT_EQ(boxes, c.questions) << c.tool << " " << c.answer;
        ASSERT_EQ(opened.size(), c.web ? 1u : 0u);
        if (c.web) {
            // The host is the fixture's CA_IP, followed by the path from CERT_URL. The value of
            // tcode is left open.
            EXPECT_EQ(opened[0].rfind("https://ca.example/cert?tcode=", 0), 0u) << opened[0];
        }
    }
    // Five tries of the tool that cannot start, then nothing more.
    const std::string log = read_file_text(main->daemon_log_path());
    EXPECT_NE(log.find("ret= 0, cnt= 4 "), std::string::npos) << log;
}

TEST_F(Menus, DialogsOfTheServiceMenusAreMadeOrReusedByClass) {
    int made = 0;
    app::MenuServices& services = app::menu_services();
    // The key is the class name as text, and a name without an entry leaves its menu item without
    // effect.
    services.dialogs["TfrmRealMsg"] = maker<TfrmRealMsg>(made);
    services.dialogs["TfrmTSQryMargin"] = maker<TfrmTSQryMargin>(made);
    services.dialogs["TfrmAlert"] = maker<TfrmAlert>(made);
    services.dialogs["TfrmTSCustInfo"] = maker<TfrmTSCustInfo>(made);
    services.dialogs["TfrmNote"] = maker<TfrmNote>(made);
    std::vector<std::string> stocks;
    app::menu_services().alert_set_stock = [&](TCustomForm*, const std::string& s) { stocks.push_back(s); };
    gvar()->set("ALERT_STKNO", "2330");

    click("miMsg");
    click("miMsg");
    EXPECT_EQ(made, 1);  // the notices window is reused
    click("miAlert2");
    // Called without a sender. The alert dialog made by the click before it is reused, so the
    // count stays at 2 while the stock from ALERT_STKNO is handed over once.
    main->miAlert1Click(nullptr);  // the alert_setup message
    EXPECT_EQ(made, 2);
    EXPECT_EQ(stocks, (std::vector<std::string>{"2330"}));
    click("miNote");
    click("miNote");
    EXPECT_EQ(made, 4);  // the about box is made at each click

    // Near the bottom right corner the profile stays on the screen.
    Mouse->setCursorPos(TPoint(Screen->Width() - 5, Screen->WorkAreaHeight() - 5));
    click("miCustInfo");
    TCustomForm* profile = nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        if (auto* f = dynamic_cast<TfrmTSCustInfo*>(Application->Components(i))) profile = f;
    }
    ASSERT_NE(profile, nullptr);
    EXPECT_LE(profile->Left() + profile->Width(), Screen->Width());
    // The lower limit is 10 pixels above the end of the work area, not the edge itself.
    EXPECT_LE(profile->Top() + profile->Height(), Screen->WorkAreaHeight() - 10);

    // Classes without a maker do nothing.
    click("miCalculator");
    click("miUploadLog");
    // These dialogs belong to Application and not to the main window, so deleting the window would
    // leave them for a later test to find and reuse. The loop runs backwards because each delete
    // shortens the list.
    for (int i = Application->ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = Application->Components(i);
        if (dynamic_cast<TfrmRealMsg*>(c) || dynamic_cast<TfrmTSQryMargin*>(c) || dynamic_cast<TfrmAlert*>(c) ||
            dynamic_cast<TfrmTSCustInfo*>(c))
            delete c;
    }
}

TEST_F(Menus, PasswordItemsAskForTheirKind) {
    std::vector<std::string> asked;
    // Records the kind, the number and the stored password setting as one text, so a single
    // comparison covers the arguments and the order of the calls.
    app::shell_windows().change_password = [&](const std::string& kind, int n, const std::string& enc) {
        asked.push_back(kind + "," + std::to_string(n) + "," + enc);
    };
    gvar()->set("PASSWD_ENC", "digest");
    click("miPWD");
    click("miPWDCa");
    // Without a sender there is no kind to ask for, so the list below has two entries and not
    // three.
    main->miPWDClick(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"LOGIN,0,digest", "CA,0,digest"}));
}

// ---------------------------------------------------------------- local data files

TEST_F(Menus, ClearingLocalDataDeletesTheFilesOfItsItemOnly) {
    // Creates the folder first, since some of the files lie in folders that SetUp does not make.
    auto put = [](const std::string& f) {
        ForceDirectories(ExtractFilePath(platform::path_under_base(f)));
        write_file_text(f, "x", 0);
    };
    // The two basicnew names differ in case and must both go, so the match ignores case. The
    // remaining files show what each item must leave alone.
    for (const char* f : {"ini/BASICNEW_1.DAT", "ini/basicnew_2.dat", "ini/t30_a.dat", "ini/common.ini", "KD/2330.day",
                          "KD5/2330.min", "KD_O/2330.dat"})
        put(f);
    ForceDirectories(platform::path_under_base("KD5/sub"));
    // Clearing a folder does not go down into its subfolders, so this file has to survive.
    put("KD5/sub/kept.min");

    // Refusing the question must leave the files in place.
    answer = IDNO;
    click("miRemoveFile_K_Min");
    EXPECT_TRUE(FileExists(platform::path_under_base("KD5/2330.min")));

    answer = IDYES;
    boxes.clear();
    click("miRemoveFile_K_Min");
    EXPECT_FALSE(FileExists(platform::path_under_base("KD5/2330.min")));
    EXPECT_TRUE(FileExists(platform::path_under_base("KD5/sub/kept.min")));
    EXPECT_EQ(boxes, (std::vector<std::string>{"是否刪除 : K 線資料 (分) ?", "K 線資料 (分) : 資料已清除！"}));

    boxes.clear();
    // Takes the basicnew and t30 files out of ini and nothing else there. The data folders KD and
    // KD_O belong to other items.
    click("miRemoveFile_Basic");
    EXPECT_FALSE(FileExists(platform::path_under_base("ini/BASICNEW_1.DAT")));
    EXPECT_FALSE(FileExists(platform::path_under_base("ini/basicnew_2.dat")));
    EXPECT_FALSE(FileExists(platform::path_under_base("ini/t30_a.dat")));
    EXPECT_TRUE(FileExists(platform::path_under_base("ini/common.ini")));
    EXPECT_TRUE(FileExists(platform::path_under_base("KD/2330.day")));
    EXPECT_TRUE(FileExists(platform::path_under_base("KD_O/2330.dat")));

    // Only t30 files left: they go, and no message is shown.
    put("ini/t30_b.dat");
    boxes.clear();
    click("miRemoveFile_Basic");
    EXPECT_FALSE(FileExists(platform::path_under_base("ini/t30_b.dat")));
    // The single box is the question, so the message about cleared data did not follow.
    EXPECT_EQ(boxes.size(), 1u);
}

// Makes a file that this process cannot delete: immutable where the file
// system allows (root deletes anything else), else in a read-only folder.
bool pin_file(const std::string& path, bool pin) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the current flags first, so that setting or clearing the immutable bit keeps the
    // file's other flags.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = pin ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // False where the file cannot be opened, or where the file system or the rights of the process
    // refuse the flag. The caller then skips its test.
    return ok;
}

TEST_F(Menus, AFileThatCannotBeDeletedIsReportedInsteadOfSuccess) {
    ForceDirectories(platform::path_under_base("KD"));
    write_file_text("KD/a.day", "x", 0);
    write_file_text("KD/b.day", "x", 0);
    const std::string pinned = platform::path_under_base("KD/b.day");
    if (!pin_file(pinned, true)) GTEST_SKIP() << "no immutable files on this file system";
    click("miRemoveFile_K_Day");
    // Must come before the checks: an immutable file left behind could not be removed when the
    // test home is next cleared.
    pin_file(pinned, false);
    // The other file is gone, so one failure does not stop the rest of the folder from being
    // cleared.
    EXPECT_FALSE(FileExists(platform::path_under_base("KD/a.day")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "K 線資料 (日周月) : 1 個檔案無法刪除 !");
}

// ---------------------------------------------------------------- pages

TEST_F(Menus, ANewPageIsAddedUpToThirtyPages) {
    // One short of the limit, so the first click is the last that may succeed and the second must
    // be refused.
    for (int i = 0; i < 29; ++i) ASSERT_NE(MyPanelManager::instance()->add_Panel(""), nullptr) << i;
    click("miNewPanel");
    EXPECT_EQ(main->PageControl1->AdvPageCount(), 30);
    EXPECT_EQ(main->PageControl1->ActivePageIndex(), 29);
    EXPECT_TRUE(boxes.empty());
    click("miNewPanel");
    EXPECT_EQ(main->PageControl1->AdvPageCount(), 30);
    EXPECT_EQ(boxes, (std::vector<std::string>{"畫面數目超過 30, 請刪除不需要的畫面!"}));
}

TEST_F(Menus, ClosingOrDeletingAPageAsksFirst) {
    PanelManager* pages = MyPanelManager::instance();
    // The first page is built with its form and the second is not, so closing is tried on both
    // kinds.
    pages->add_Panel("1#,,,,#0:-1:-1:-1:1001:-1:-1:::/#一#")->create_panels_from_xPanel();
    pages->add_Panel("1#,,,,#0:-1:-1:-1:1001:-1:-1:::/#二#");
    answer = IDNO;
    // Answering no makes ClosePage return false, and neither the page control nor the panel
    // manager may lose the page.
    EXPECT_FALSE(main->PageControl1->ClosePage(0));
    click("miDelPanel");
    EXPECT_EQ(page_captions(), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(pages->get_Panel_count(), 2);
    EXPECT_EQ(boxes, (std::vector<std::string>{"是否刪除目前頁面 ?", "是否刪除目前頁面 ?"}));

    answer = IDYES;
    // The page goes from the control and from the panel manager together. The two counts must stay
    // equal, because pages are looked up in both.
    EXPECT_TRUE(main->PageControl1->ClosePage(0));
    EXPECT_FALSE(main->closing_page);  // the closed-page event ends the close
    EXPECT_EQ(page_captions(), (std::vector<std::string>{"二"}));
    EXPECT_EQ(pages->get_Panel_count(), 1);
    click("miDelPanel");
    EXPECT_EQ(main->PageControl1->AdvPageCount(), 0);
    EXPECT_EQ(pages->get_Panel_count(), 0);
    // Both ways of removing a page must end with this flag at 1, which the two log lines below
    // confirm.
    EXPECT_EQ(MyRtTick::instance()->canSubScribe, 1);
    const std::string log = read_file_text(main->daemon_log_path());
    EXPECT_NE(log.find("PageControl1ClosePage  done ... set SUBSCRIBE = 1"), std::string::npos);
    EXPECT_NE(log.find("miDelPanelClick  done ... set SUBSCRIBE = 1"), std::string::npos);
}

TEST_F(Menus, RenamingAPageTakesTheAnswerAndCancelKeepsTheName) {
    MyPanelManager::instance()->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#舊名#");
    click("miReName");  // the hook answers with the default, as Cancel does
    EXPECT_EQ(page_captions(), (std::vector<std::string>{"舊名"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"input:更改畫面名稱"}));
    // Replaces the fixture's hook for the rest of the test, so nothing more is recorded in boxes.
    // TearDown restores the earlier hook in any case.
    platform::set_modal_hook([](const platform::ModalRequest&) {
        platform::ModalAnswer a;
        a.text = "新名";
        return a;
    });
    click("miReName");
    EXPECT_EQ(page_captions(), (std::vector<std::string>{"新名"}));
}

TEST_F(Menus, APageChangeBuildsThePageOnceAndSkipsTheCurrentPage) {
    PanelManager* pages = MyPanelManager::instance();
    TfrmPanel* first = pages->add_Panel("1#,,,,#0:-1:-1:-1:1001:-1:-1:::/#一#");
    TfrmPanel* second = pages->add_Panel("1#,,,,#0:-1:-1:-1:1904:-1:-1:::/#二#");
    // Making the second page active builds it and leaves the first unbuilt, since a page is built
    // when it is first shown.
    main->PageControl1->setActivePageIndex(1);
    EXPECT_EQ(main->last_page_index, 1);
    EXPECT_EQ(pages->get_curPanel(), second);
    EXPECT_TRUE(second->isLoad);
    EXPECT_FALSE(first->isLoad);

    // While a layout loads, the page is left alone.
    MyGVar::instance()->set("IS_LOAD_PANEL", "1");
    main->PageControl1->setActivePageIndex(0);
    EXPECT_FALSE(first->isLoad);
    // The active page is now 0 while the remembered one is still 1, because the change was ignored
    // during the load.
    EXPECT_EQ(main->last_page_index, 1);
    MyGVar::instance()->set("IS_LOAD_PANEL", "");

    // The same page again changes nothing.
    main->last_page_index = 0;
    main->PageControl1Change(main->PageControl1);
    EXPECT_FALSE(first->isLoad);
    main->last_page_index = 1;
    main->PageControl1Change(main->PageControl1);
    EXPECT_TRUE(first->isLoad);
    EXPECT_EQ(pages->get_curPanel(), first);
    EXPECT_EQ(main->last_page_index, 0);
}

TEST_F(Menus, ARightPressOnATabSelectsThatTab) {
    PanelManager* pages = MyPanelManager::instance();
    pages->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#一#");
    pages->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#二#");
    main->PageControl1->setActivePageIndex(0);
    // The tabs need a real layout before the position of one of them can be asked for.
    testsupport::show_and_activate(main);
    QTabBar* bar = main->PageControl1->tabBar();
    // The tab's rectangle is in the tab bar's coordinates, while the simulated press is given in
    // those of the page control.
    const QPoint at = bar->mapTo(main->PageControl1->widget(), bar->tabRect(1).center());
    testsupport::mouse_down(main->PageControl1, at.x(), at.y(), mbRight);
    testsupport::mouse_up(main->PageControl1, at.x(), at.y(), mbRight);
    EXPECT_EQ(main->PageControl1->ActivePageIndex(), 1);
    EXPECT_EQ(main->PageControl1->IndexOfTabAt(1, 1), -1);  // above the tabs
}

// A layout loaded from the menu shows its first page; a click on a tab
// then builds the page there, also when that tab's index was the page shown
// before the load. The chart page draws its chart at the page's size.
TEST_F(Menus, AfterALayoutLoadTheTabClickedBuildsAndDrawsItsChartPage) {
    app::install_panel_hooks();
    // Writes one page of a saved layout: the #PANEL line, then the page's description with the
    // form id in the fifth place and the caption in base64.
    auto page_text = [](int form_id, const std::string& caption) {
        return "#PANEL\r\n1#,,,,#0:-1:-1:-1:" + std::to_string(form_id) + ":-1:-1:::/#" + WINURL::encode64(caption) +
               "#\r\n";
    };
    StockGroup* groups = MyStockGroup::instance();
    groups->set_stock("PANEL-0000", page_text(1001, "看盤下單") + page_text(1001, "庫存"), WINURL::encode64("預設"));
    groups->set_stock("PANEL-7777", page_text(1001, "看盤下單") + page_text(1001, "庫存") + page_text(1520, "技術分析"),
                      WINURL::encode64("看圖"));
    // Lists the codes of the two layouts. init_panel_menu makes an item from each, mPanel0000 and
    // mPanel7777, which load looks up by name.
    groups->set_group("#PANEL#", "0000,7777", "");
    main->init_panel_menu();
    main->SetBounds(0, 0, 1024, 740);
    testsupport::show_and_activate(main);

    // The chart page's tab (the last), once the page is built: its chart
    // form shown at the page's size.
    auto shown_chart = [&]() -> TControl* {
        // Any step can come up empty: no active tab, a tab without a panel, or a panel not yet
        // built. The result is then nullptr, so the function can be polled until the page is
        // ready.
        TAdvOfficePage* tab = main->PageControl1->ActivePage();
        auto* page = tab && tab->ControlCount() > 0 ? dynamic_cast<TfrmPanel*>(tab->Controls(0)) : nullptr;
        LumoraForm* form = page ? page->find_form_on_panel(page->Panel1) : nullptr;
        return dynamic_cast<TfrmSuperSk*>(form);
    };
    auto chart_drawn = [&](const std::string& name) {
        TControl* chart = shown_chart();
        if (!chart) return ::testing::AssertionFailure() << "no chart on the page";
        TAdvOfficePage* tab = main->PageControl1->ActivePage();
        // The chart may be up to 10 pixels smaller than the page each way. More than that means
        // that it was not fitted to the page.
        if (!chart->widget()->isVisible() || chart->Width() < tab->Width() - 10 || chart->Height() < tab->Height() - 10)
            return ::testing::AssertionFailure() << "chart " << chart->Width() << "x" << chart->Height()
                                                 << " on a page of " << tab->Width() << "x" << tab->Height();
        testsupport::render_to_home(tab, name);
        // Its tool bar and chart frames are drawn; a page never built stays black.
        const QImage image = tab->widget()->grab().toImage();
        int lit = 0;
        // Looks at every fourth pixel in both directions, one in sixteen. For an image of 1000 by
        // 640 that is 40000 points, and the limit below is 640000 / 16 / 20 = 2000 of them lit, a
        // twentieth.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixelColor(x, y).lightness() > 60) ++lit;
        if (lit < image.width() * image.height() / 16 / 20)
            return ::testing::AssertionFailure() << "the page is dark: " << lit << " lit points";
        return ::testing::AssertionSuccess();
    };

    // The assertion inside ends just this lambda, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    auto load = [&](const char* code) {
        TMenuItem* layout = item(std::string("mPanel") + code);
        ASSERT_NE(layout, nullptr) << code;
        testsupport::click_menu_item(layout);
    };
    const std::vector<std::string> chart_layout{"看盤下單", "庫存", "技術分析"};
    ASSERT_NO_FATAL_FAILURE(load("7777"));
    ASSERT_EQ(page_captions(), chart_layout);
    ASSERT_TRUE(testsupport::click_tab(main->PageControl1, "技術分析"));
    // The page is built in the course of event handling, so its chart is waited for and not
    // expected at once.
    ASSERT_TRUE(testsupport::wait_until([&] { return shown_chart() != nullptr; }));
    EXPECT_TRUE(chart_drawn("layout_chart_first"));

    // 0000 and back to 7777, each answered 是 (the pages go), then the same tab.
    ASSERT_NO_FATAL_FAILURE(load("0000"));
    ASSERT_EQ(page_captions(), (std::vector<std::string>{"看盤下單", "庫存"}));
    ASSERT_NO_FATAL_FAILURE(load("7777"));
    ASSERT_EQ(page_captions(), chart_layout);
    // Three loads but two questions: the first load found no pages to delete.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "是否刪除目前所有畫面 ?"), 2);
    // The load has to leave the first page in front, or the click on the chart's tab would not be
    // a change of page.
    ASSERT_EQ(main->PageControl1->ActivePageIndex(), 0);
    ASSERT_TRUE(testsupport::click_tab(main->PageControl1, "技術分析"));
    EXPECT_TRUE(testsupport::wait_until([&] { return shown_chart() != nullptr; })) << "the page was not built";
    EXPECT_TRUE(chart_drawn("layout_chart_reloaded"));

    // The layout list, the current code and the shell hooks are shared, and are emptied so that
    // later tests start without them.
    groups->set_group("#PANEL#", "", "");
    MyPanelManager::instance()->set_cID("");
    forms::shell() = forms::ShellLink();
}

TEST_F(Menus, TheLayoutMenuListsTheSavedLayoutsAndChecksTheCurrentOne) {
    StockGroup* groups = MyStockGroup::instance();
    // The empty entry between the two commas must be skipped, which leaves two items.
    groups->set_group("#PANEL#", "0001,,0003", "");
    groups->set_stock("PANEL-0001", "", "早盤");
    groups->set_stock("PANEL-0003", "", "午盤");
    // The current code decides which item is checked when the menu is filled, so it is set before
    // that.
    MyPanelManager::instance()->set_cID("0003");
    main->init_panel_menu();
    ASSERT_EQ(main->mLoadPanel->Count(), 2);
    EXPECT_EQ(main->mLoadPanel->Items(0)->Name(), "mPanel0001");
    EXPECT_EQ(main->mLoadPanel->Items(0)->Caption(), "0001 早盤");
    EXPECT_FALSE(main->mLoadPanel->Items(0)->Checked());
    EXPECT_EQ(main->mLoadPanel->Items(1)->Caption(), "0003 午盤");
    EXPECT_TRUE(main->mLoadPanel->Items(1)->Checked());
    groups->set_group("#PANEL#", "", "");
    MyPanelManager::instance()->set_cID("");
}

TEST_F(Menus, TheTrayMenuShowsOrClosesTheWindow) {
    ASSERT_EQ(main->RzTrayIcon1->PopupMenu(), main->ppmTrayIcon);
    ASSERT_EQ(main->ppmTrayIcon->Items()->Count(), 2);
    EXPECT_EQ(main->mmmShow->Caption(), "顯示");
    EXPECT_EQ(main->mmmQuit->Caption(), "離開");
    // The window is made Application's main form for this test only, and is taken back at the end
    // because TearDown deletes it.
    Application->setMainForm(main);
    main->Hide();
    main->mmmShow->Click();
    EXPECT_TRUE(main->Visible());
    Application->setMainForm(nullptr);
}

// ---------------------------------------------------------------- rendering

// The main window with one group of the bar open (the group's menu drawn
// below its title), for looking at; VANTORIA_SHOTS names a folder to keep
// them in.
std::string shot_path(const std::string& name) {
    // An unset and an empty variable are treated alike and give the shots folder of the test home.
    const char* dir = std::getenv("VANTORIA_SHOTS");
    return (dir && *dir ? std::string(dir) : testsupport::test_home() + "/shots") + "/" + name + ".png";
}

// Grabs the window and the menu separately, since a popup is a window of its own and does not
// appear in the main window's picture, and then paints one onto the other. Without a menu the
// plain window is saved. The result is false when the picture cannot be written.
bool render_with_menu(TfrmMain* main, QMenu* menu, QRect title, const std::string& path) {
    QWidget* window = main->widget()->window();
    QPixmap shot = window->grab();
    if (menu) {
        // A menu that was never shown has no final style or size yet, so both are settled before
        // it is grabbed.
        menu->ensurePolished();
        menu->adjustSize();
        QPixmap drop = menu->grab();
        QPainter painter(&shot);
        // The bottom of a QRect is its last row, not the one after it: a title at 0 with a height
        // of 20 ends at 19, and the added 1 puts the menu at 20, directly below.
        painter.drawPixmap(title.bottomLeft() + QPoint(0, 1), drop);
    }
    ForceDirectories(ExtractFilePath(path));
    return shot.save(QString::fromStdString(path), "PNG");
}

// Saves one picture per group that can be opened. It checks that the titles have a size and that
// the files were written, and leaves the look of the menus to the person who opens them.
TEST_F(Menus, TheBarRendersWithEachGroupOpenAndTheTrayMenu) {
    write_file_text("ini/add_menu.ini", "貼心功能,網站,https://a.example/\r\n", 0);
    main->chk_menuitem_permission();
    MyPanelManager::instance()->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#自選#");
    MyPanelManager::instance()->add_Panel("1#,,,,#0:-1:-1:-1:-1:-1:-1:::/#技術#");
    testsupport::show_and_activate(main);
    testsupport::process_events(50);
    QMenuBar* bar = main->MainMenu1->menuBar();
    ASSERT_NE(bar, nullptr);
    TMenuItem* items = main->MainMenu1->Items();
    int rendered = 0;
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem* group = items->Items(i);
        // Leaves out 申購作業, which is hidden, and 技術分析, which has no items. At most 11 of the 13
        // entries remain, so the limit of 10 at the end allows for one less.
        if (!group->Visible() || group->Count() == 0) continue;
        // The geometry is relative to the menu bar and has to be moved to the window's
        // coordinates, where the menu is painted.
        const QRect title = bar->actionGeometry(group->action());
        const QRect in_window(bar->mapTo(main->widget()->window(), title.topLeft()), title.size());
        EXPECT_FALSE(title.isEmpty()) << group->Name();
        EXPECT_TRUE(render_with_menu(main, group->menu(), in_window, shot_path("menu_" + group->Name())))
                << group->Name();
        ++rendered;
    }
    EXPECT_GE(rendered, 10);
    // The tray menu has no title in the bar, so a rectangle of one pixel at the origin places it
    // in the top left corner.
    EXPECT_TRUE(render_with_menu(main, main->ppmTrayIcon->qmenu(), QRect(0, 0, 1, 1), shot_path("menu_tray")));
}

}  // namespace
