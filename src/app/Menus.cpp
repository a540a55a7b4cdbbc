// The main window's menu bar: its fixed items from one table, the form items
// of the form table, the permissions after login, and the form, chart-page
// and link clicks.
#include "app/Menus.h"

#include "account/AccInfo.h"
#include "app/MainForm.h"
#include "app/PagePanel.h"
#include "app/PanelManager.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "quote/RtTick.h"

namespace app {

std::string new_uuid();

MenuServices& menu_services() {
    static MenuServices s = [] {
        MenuServices m;
        m.open_document = [](const std::string& url) { return platform::open_document(url, tell_no_browser); };
        m.run_browser = [](const std::vector<std::string>& argv) { return platform::start_tool(argv).started; };
        return m;
    }();
    return s;
}

void tell_no_browser() {
    // The address is not shown: some carry the customer's identity number.
    ::MessageBox(nullptr, "無法開啟瀏覽器, 請確認電腦已安裝網頁瀏覽器 !", "錯誤視窗",
                 MB_OK | MB_ICONERROR | MB_TOPMOST);
}

std::vector<std::string> add_menu_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string link_with_fields(const std::string& address,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
    if (UpperCase(address.substr(0, 8)) != "HTTPS://" || address.size() <= 8) return {};
    std::string out = address;
    char sep = address.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : fields) {
        out += sep + key + "=" + WINURL::url_encode(value);
        sep = '&';
    }
    return out;
}

}  // namespace app

namespace {

std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

using MenuClick = void (TfrmMain::*)(TObject*);

// One fixed item of the menu bar, in menu order. A parent of nullptr is a
// top-level group.
struct FixedItem {
    const char* parent;
    TMenuItem* TfrmMain::*member;  // nullptr: an item nothing refers to
    const char* name;
    const char* caption;
    bool visible;
    MenuClick click;
};

// clang-format off
const FixedItem kMenuBar[] = {
    {nullptr, &TfrmMain::mPanel, "mPanel", "版面　", true, nullptr},
    {"mPanel", &TfrmMain::mSaveCurrentPanel, "mSaveCurrentPanel", "儲存目前版面", true, &TfrmMain::mSaveCurrentPanelClick},
    {"mPanel", &TfrmMain::mLoadPanel, "mLoadPanel", "載入版面", true, nullptr},
    {nullptr, &TfrmMain::mWindow, "mWindow", "畫面　", true, nullptr},
    {"mWindow", &TfrmMain::miNewPanel, "miNewPanel", "新增", true, &TfrmMain::miNewPanelClick},
    {"mWindow", &TfrmMain::miDelPanel, "miDelPanel", "刪除", true, &TfrmMain::miDelPanelClick},
    {"mWindow", &TfrmMain::miReName, "miReName", "設定畫面名稱", true, &TfrmMain::miReNameClick},
    {nullptr, &TfrmMain::miQuote, "miQuote", "即時報價　", true, nullptr},
    {"miQuote", &TfrmMain::miQuote_Browser_emgstk, "miQuote_Browser_emgstk", "興櫃報價", false, &TfrmMain::miFormItemClick},
    {"miQuote", nullptr, "N16", "-", false, nullptr},
    {nullptr, &TfrmMain::miOrder, "miOrder", "下單功能　", true, nullptr},
    {nullptr, &TfrmMain::miTechAnaly, "miTechAnaly", "技術分析　", true, &TfrmMain::miFormItemClick},
    {nullptr, &TfrmMain::mSetup, "mSetup", "設定　", true, nullptr},
    {"mSetup", &TfrmMain::mSelfSetup, "mSelfSetup", "自選股設定", true, &TfrmMain::mSelfSetupClick},
    {"mSetup", nullptr, "N14", "-", true, nullptr},
    {"mSetup", &TfrmMain::miTradeSound, "miTradeSound", "成交回報警示聲", true, &TfrmMain::miTradeSoundClick},
    {"mSetup", &TfrmMain::miOrderConfirm, "miOrderConfirm", "下單確認", true, &TfrmMain::miTradeSoundClick},
    {"mSetup", &TfrmMain::miRtMsg, "miRtMsg", "委託成交通知", true, &TfrmMain::miTradeSoundClick},
    {"mSetup", nullptr, "N2", "-", true, nullptr},
    {"mSetup", &TfrmMain::miEmail, "miEmail", "E-mail 回報", true, &TfrmMain::miFormItemClick},
    {"mSetup", nullptr, "miorder_prot", "下單保險", false, nullptr},
    {"mSetup", &TfrmMain::miAlert2, "miAlert2", "警示設定", true, &TfrmMain::miAlert1Click},
    {"mSetup", nullptr, "N1", "-", false, nullptr},
    {"mSetup", &TfrmMain::miHappyStock, "miHappyStock", "偽裝看盤", false, &TfrmMain::miTradeSoundClick},
    {nullptr, &TfrmMain::miApplyStock, "miApplyStock", "申購作業　", false, &TfrmMain::miFormItemClick},
    {nullptr, &TfrmMain::miVantoria, "miVantoria", "翔禾專區　", true, nullptr},
    {"miVantoria", &TfrmMain::miVantoriaBindNo, "miVantoriaBindNo", "綁定門號", true, &TfrmMain::miFormItemClick},
    {"miVantoria", &TfrmMain::miVantoriaChgNo, "miVantoriaChgNo", "變更門號", true, &TfrmMain::miFormItemClick},
    {nullptr, &TfrmMain::miQuery, "miQuery", "星河寶典　", true, nullptr},
    {"miQuery", nullptr, "miQuery_Bill", "帳務", false, nullptr},
    {"miQuery_Bill", nullptr, "miBQ_7013", "證券庫存", true, nullptr},
    {"miQuery_Bill", nullptr, "miBQ_7014", "證券對帳", true, nullptr},
    {"miQuery_Bill", nullptr, "miBQ_7017", "歷史委託", true, nullptr},
    {"miQuery", nullptr, "miBankQuery", "銀行帳戶查詢", false, nullptr},
    {"miQuery", nullptr, "miBillQueryNew", "帳務", false, nullptr},
    {nullptr, &TfrmMain::miSelStk, "miSelStk", "動態選股　", true, nullptr},
    {"miSelStk", &TfrmMain::miAlert1, "miAlert1", "個股健檢", false, &TfrmMain::miAlert1Click},
    {"miSelStk", &TfrmMain::miAlert3, "miAlert3", "智慧選股", false, &TfrmMain::miAlert1Click},
    {"miSelStk", nullptr, "miCondSelStock", "條件選股", false, nullptr},
    {"miSelStk", nullptr, "N18", "-", false, nullptr},
    {"miSelStk", &TfrmMain::miMarginQuery, "miMarginQuery", "個股資券配額", true, &TfrmMain::miMarginQueryClick},
    {nullptr, &TfrmMain::A1, "A1", "憑證管理　", true, nullptr},
    {"A1", &TfrmMain::miCertQuery, "miCertQuery", "憑證狀態查詢", true, &TfrmMain::miCertQueryClick},
    {"A1", &TfrmMain::miCertApply, "miCertApply", "憑證申請步驟說明", false, &TfrmMain::miCertExpClick},
    {"A1", &TfrmMain::miCertExp, "miCertExp", "憑證匯出說明", false, &TfrmMain::miCertExpClick},
    {"A1", &TfrmMain::miCertImp, "miCertImp", "憑證匯入說明", false, &TfrmMain::miCertExpClick},
    {"A1", &TfrmMain::miCertQA, "miCertQA", "憑證問題說明", false, &TfrmMain::miCertExpClick},
    {nullptr, &TfrmMain::miOther, "miOther", "貼心功能　", true, nullptr},
    {"miOther", &TfrmMain::miCalculator, "miCalculator", "小算盤", true, &TfrmMain::miCalculatorClick},
    {"miOther", nullptr, "N19", "-", true, nullptr},
    {"miOther", &TfrmMain::miMsg, "miMsg", "即時通知訊息", true, &TfrmMain::miMsgClick},
    {"miOther", nullptr, "N5", "-", true, nullptr},
    {"miOther", &TfrmMain::miManual, "miManual", "使用教學", true, &TfrmMain::miCertExpClick},
    {nullptr, &TfrmMain::mOther, "mOther", "系統", true, nullptr},
    {"mOther", &TfrmMain::miPWD, "miPWD", "密碼變更 (登入)", true, &TfrmMain::miPWDClick},
    {"mOther", &TfrmMain::miPWDCa, "miPWDCa", "密碼變更 (憑證)", false, &TfrmMain::miPWDClick},
    {"mOther", nullptr, "N12", "-", true, nullptr},
    {"mOther", &TfrmMain::miCustInfo, "miCustInfo", "客戶基本資料", true, &TfrmMain::miCustInfoClick},
    {"mOther", nullptr, "N22", "-", true, nullptr},
    {"mOther", &TfrmMain::miLogout, "miLogout", "離開系統", true, &TfrmMain::miLogoutClick},
    {"mOther", &TfrmMain::miReLogin, "miReLogin", "重新登入", true, &TfrmMain::miReLoginClick},
    {"mOther", nullptr, "N13", "-", true, nullptr},
    {"mOther", &TfrmMain::miCleanReset, "miCleanReset", "測試 - 換盤", false, &TfrmMain::miCleanResetClick},
    {"mOther", &TfrmMain::miReplyReConn, "miReplyReConn", "測試 - 連線別台主機", false, &TfrmMain::miReplyReConnClick},
    {"mOther", &TfrmMain::miUploadLog, "miUploadLog", "上傳記錄檔", true, &TfrmMain::miUploadLogClick},
    {"mOther", &TfrmMain::miRemoveFile, "miRemoveFile", "檔案清除", true, nullptr},
    {"miRemoveFile", &TfrmMain::miRemoveFile_Basic, "miRemoveFile_Basic", "股票基本資料檔", true, &TfrmMain::miRemoveFile_BasicClick},
    {"miRemoveFile", &TfrmMain::miRemoveFile_K_Day, "miRemoveFile_K_Day", "K 線資料 (日周月)", true, &TfrmMain::miRemoveFile_BasicClick},
    {"miRemoveFile", &TfrmMain::miRemoveFile_K_Min, "miRemoveFile_K_Min", "K 線資料 (分)", true, &TfrmMain::miRemoveFile_BasicClick},
    {"mOther", nullptr, "N3", "-", true, nullptr},
    {"mOther", &TfrmMain::miBranchAD, "miBranchAD", "券商公告事項", true, &TfrmMain::miBranchADClick},
    {"mOther", nullptr, "N4", "-", true, nullptr},
    {"mOther", &TfrmMain::miMConn, "miMConn", "連線管理(訊息)", true, &TfrmMain::miMConnClick},
    {"mOther", nullptr, "N15", "-", true, nullptr},
    {"mOther", &TfrmMain::miNote, "miNote", "關於", true, &TfrmMain::miNoteClick},
};
// clang-format on

// The form groups of the form table that the create handler adds, in order.
struct FormGroup {
    int category, group;
    TMenuItem* TfrmMain::*parent;
};
const FormGroup kFormGroups[] = {
        {1, 0, &TfrmMain::miQuote}, {1, 9, &TfrmMain::miOrder}, {4, 1, &TfrmMain::miQuery},
        {0, 0, &TfrmMain::miOrder}, {3, 5, &TfrmMain::miOrder}, {3, 8, &TfrmMain::miSelStk},
};

// key=value lines of ini/link.ini, split at the first "=", in file order.
std::vector<std::pair<std::string, std::string>> link_lines() {
    std::vector<std::pair<std::string, std::string>> out;
    SplitListPtr lines = split_to_list(read_file_text("ini/link.ini"), "\r\n");
    if (!lines) return out;
    for (const std::string& line : *lines) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

// The link item's key in ini/link.ini.
const char* link_key(const std::string& item) {
    if (item == "miEmail") return "custinfo_mt_url";
    if (item == "miApplyStock") return "apply_stock_url";
    if (item == "miVantoriaBindNo") return "vantoria_bind_phone_url";
    if (item == "miVantoriaChgNo") return "vantoria_chg_phone_url";
    return nullptr;
}

// The customer's identity number for a link: that of the logged-in customer,
// or, for the phone and subscription pages, that of the account selected.
std::string identity_for_link(const std::string& item) {
    AccInfo* accounts = MyAccInfo::instance();
    std::string idno = accounts->get_value(setting("BRANCHID") + setting("ID_C"), "ssn_id");
    if (item == "miEmail") return idno;
    const std::string cur = accounts->get_cur_acc();
    if (cur.size() >= 13) idno = accounts->get_value(cur.substr(0, 4) + cur.substr(5, 6) + cur.substr(12, 1), "ssn_id");
    return idno;
}

}  // namespace

// ---------------------------------------------------------------- building

void TfrmMain::build_menus() {
    std::map<std::string, TMenuItem*> by_name;
    for (const FixedItem& f : kMenuBar) {
        auto* item = new TMenuItem(this);
        item->setName(f.name);
        item->setCaption(f.caption);
        item->setVisible(f.visible);
        if (f.click) {
            const MenuClick click = f.click;
            item->OnClick = [this, click](TObject* s) { (this->*click)(s); };
        }
        if (f.parent)
            by_name.at(f.parent)->Add(item);
        else
            MainMenu1->Items()->Add(item);
        by_name[f.name] = item;
        if (f.member) this->*f.member = item;
    }

    ppmTrayIcon = new TPopupMenu(this);
    ppmTrayIcon->setName("ppmTrayIcon");
    mmmShow = new TMenuItem(this);
    mmmShow->setName("mmmShow");
    mmmShow->setCaption("顯示");
    mmmShow->OnClick = [this](TObject* s) { mmmShowClick(s); };
    ppmTrayIcon->Items()->Add(mmmShow);
    mmmQuit = new TMenuItem(this);
    mmmQuit->setName("mmmQuit");
    mmmQuit->setCaption("離開");
    mmmQuit->OnClick = [this](TObject* s) { mmmQuitClick(s); };
    ppmTrayIcon->Items()->Add(mmmQuit);
}

void TfrmMain::build_form_menus() {
    for (const FormGroup& g : kFormGroups) add_form_menu(g.category, g.group, this->*g.parent);
}

void TfrmMain::forget_menu_items() {
    for (const FixedItem& f : kMenuBar)
        if (f.member) this->*f.member = nullptr;
}

void TfrmMain::add_form_menu(int category, int group, TMenuItem* parent) {
    if (!parent) return;
    if (category == 0 && group == 0) {
        auto* line = new TMenuItem(this);
        line->setCaption("-");
        parent->Add(line);
        return;
    }
    SplitListPtr fields = split_to_list(MyFormFactory::instance()->get_form_list(category, group), ",");
    if (!fields) return;
    for (std::size_t i = 0; i + 2 < fields->size(); i += 3) {
        const std::string& caption = (*fields)[i + 1];
        const std::string& name = (*fields)[i + 2];
        // The single-stock views are opened from the pages, never from the bar.
        if (contains(name, "StockQPT") || contains(name, "StockMap")) continue;
        auto* item = new TMenuItem(this);
        item->setCaption(caption);
        item->setName(parent->Name() + "_" + name);
        item->OnClick = [this](TObject* s) { miFormItemClick(s); };
        parent->Add(item);
    }
}

// ---------------------------------------------------------------- permissions

void TfrmMain::chk_menuitem_permission() {
    const std::string day_log = "log/" + MyDiffDT::instance()->format_time(2, local_clock()) + "_Daemon.log";
    if (setting("INFO_RECONN_TEST") == "Y" && miReplyReConn) miReplyReConn->setVisible(true);
    if (setting("REPLY_TEST") == "Y" && miCleanReset) miCleanReset->setVisible(true);
    if (UpperCase(setting("APP_STYLE")) == "AGENT") {
        if (A1) A1->setVisible(false);
        if (miTradeSound) miTradeSound->setVisible(false);
    } else {
        if (miTradeSound) miTradeSound->setChecked(setting("TRADE_SOUND") == "Y");
        write_file_text(day_log, "do_login:: TRADE_SOUND= " + setting("TRADE_SOUND") + "\r\n", 1);
    }
    if (miRtMsg) miRtMsg->setChecked(setting("RT_MSG") == "Y");
    write_file_text(day_log, "do_login:: RT_MSG= " + setting("RT_MSG") + "\r\n", 1);
    if (miOrderConfirm) miOrderConfirm->setChecked(setting("ORDER_CONFIRM") != "N");
    write_file_text(day_log, "do_login:: ORDER_CONFIRM= " + setting("ORDER_CONFIRM") + "\r\n", 1);
    if (setting("CA_IP").empty() && A1) A1->setVisible(false);

    if (SplitListPtr lines = split_to_list(read_file_text("ini/add_menu.ini"), "\r\n")) {
        for (std::size_t n = 0; n < lines->size(); ++n) {
            const std::vector<std::string> f = app::add_menu_fields((*lines)[n]);
            if (f.size() != 3 || f[0].empty()) continue;
            if (f[1] != "-" && (f[1].empty() || f[2].empty())) continue;
            TMenuItem* bar = MainMenu1->Items();
            for (int i = 0; i < bar->Count(); ++i) {
                TMenuItem* group = bar->Items(i);
                if (group->Caption().compare(0, f[0].size(), f[0]) != 0) continue;
                auto* item = new TMenuItem(this);
                item->setCaption(f[1]);
                item->setName("mAddMenu" + std::to_string(n));
                if (f[1] != "-") item->OnClick = [this](TObject* s) { miDynamicItemClick(s); };
                group->Add(item);
            }
        }
    }

    for (const auto& [key, value] : link_lines()) {
        if (key == "custinfo_mt_url" && miEmail) miEmail->setVisible(!value.empty());
        if (key == "apply_stock_url" && miApplyStock) miApplyStock->setVisible(!value.empty());
    }
}

// ---------------------------------------------------------------- form items

void TfrmMain::miFormItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || std::string(item->ClassName()) != "TMenuItem") return;
    const std::string name = item->Name();
    const std::size_t underscore = name.find('_');
    const std::string form_name = underscore == std::string::npos ? name : name.substr(underscore + 1);
    for (const char* part : {"miQuote_", "OTReplyQry", "BillQueryNew", "TabReplys", "TabDeps", "TabBills", "RevOdr"}) {
        if (contains(name, part)) {
            MyPanelManager::instance()->show_form(form_name);
            return;
        }
    }
    if (name.compare(0, 11, "miTechAnaly") == 0) {
        show_chart_page();
        return;
    }
    if (link_key(name)) {
        open_item_link(item);
        return;
    }
    if (underscore != std::string::npos) MyPanelManager::instance()->show_form(form_name);
}

void TfrmMain::show_chart_page() {
    RtTick* tick = MyRtTick::instance();
    PanelManager* pages = MyPanelManager::instance();
    tick->canSubScribe = 0;
    bool marked = pages->find_Panel("技術") || pages->find_Panel("技術分析");
    if (!marked) {
        FormFactory* factory = MyFormFactory::instance();
        int id = factory->get_id("MultiSk");
        if (id == -1) id = factory->get_id("SuperSk");
        if (id != -1) {
            int seq = -1;
            if (LumoraForm* chart = MyFormManager::instance()->find_form(id, seq, true)) {
                activate_page_of(chart);
            } else if (pages->add_Panel("4#,,,,#0:-1:-1:-1:1021:-1:-1:SK1SK2SK3SK4::/#技術分析#")) {
                if (PageControl1->AdvPageCount() > 0)
                    PageControl1->setActivePageIndex(PageControl1->AdvPageCount() - 1);
                marked = true;
            } else if (pages->get_Panel_count() > 29) {
                ::MessageBox(this, "畫面數目超過 30, 請刪除不需要的畫面!", "訊息視窗",
                             MB_OK | MB_ICONERROR | MB_TOPMOST);
            }
        }
    }
    tick->canSubScribe = 1;
    if (marked) tick->subscribe(0, "", "");
}

void TfrmMain::activate_page_of(LumoraForm* form) {
    TWinControl* page_form = form->Parent();
    while (page_form && std::string(page_form->ClassName()) != "TfrmPanel") page_form = page_form->Parent();
    if (!page_form) return;
    for (int i = 0; i < PageControl1->AdvPageCount(); ++i) {
        TAdvOfficePage* tab = PageControl1->AdvPages(i);
        if (!tab || tab->ControlCount() == 0 || tab->Controls(0) != page_form) continue;
        if (PageControl1->ActivePageIndex() != i) PageControl1->setActivePageIndex(i);
        return;
    }
}

// ---------------------------------------------------------------- links

void TfrmMain::open_item_link(TMenuItem* item) {
    const std::string name = item->Name();
    std::string address;
    bool found = false;
    for (const auto& [key, value] : link_lines()) {
        if (key != link_key(name)) continue;
        address = name == "miApplyStock" ? "https://" + setting("WEB_IP") + value : value;
        found = !value.empty();
        break;
    }
    // The customer's identity goes only to an encrypted address.
    if (!found || UpperCase(address.substr(0, 8)) != "HTTPS://") {
        ::MessageBox(nullptr, "連結網址設定錯誤 !", "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    Screen->setCursor(crHourGlass);
    const int browser_id = MyFormFactory::instance()->get_id("Browser");
    if (browser_id == -1) {
        Screen->setCursor(crDefault);
        return;
    }
    free_floating_browsers(item);
    LumoraForm* browser = MyFormManager::instance()->reg(browser_id, nullptr);
    if (!browser) {
        Screen->setCursor(crDefault);
        return;
    }
    const std::string idno = identity_for_link(name);
    if (idno.empty() || idno.compare(0, 3, "P00") == 0) {
        browser->Hide();
        ::MessageBox(nullptr, "無此客戶資料 (" + setting("BRANCHID") + setting("ID_C") + ")", "錯誤視窗",
                     MB_OK | MB_ICONERROR | MB_TOPMOST);
        Screen->setCursor(crDefault);
        return;
    }
    const std::string uuid = app::new_uuid();
    const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2, local_clock()) + idno);
    const std::string link = app::link_with_fields(address, {{"idno", idno},
                                                             {"svcType", "AP"},
                                                             {"LoginVtmid", setting("LOGIN_IDNO")},
                                                             {"tcode", code},
                                                             {"uuid", uuid}});
    show_browser(browser, link, item->Caption(), true);
    Screen->setCursor(crDefault);
}

void TfrmMain::free_floating_browsers(TObject* sender) {
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < Application->ComponentCount(); ++i) {
            auto* browser = dynamic_cast<LumoraForm*>(Application->Components(i));
            if (!browser || std::string(browser->ClassName()) != "TfrmBrowser" || browser->Parent()) continue;
            TCloseAction action = caFree;
            browser->FormClose(sender, action);
            delete browser;
            found = true;
            break;
        }
    }
}

void TfrmMain::show_browser(LumoraForm* browser, const std::string& address, const std::string& caption, bool large) {
    browser->set_Data(address);
    browser->show_Data();
    main_msg->set("data_type", "setting");
    main_msg->set("caption", caption);
    main_msg->set("SH", "H");
    main_msg->set("Silent", "");
    if (large) {
        browser->setHeight(700);
        browser->setWidth(900);
        browser->setLeft((Screen->Width() - 900) / 2);
        browser->setTop((Screen->Height() - 700) / 2);
    } else {
        // The notice page: a small window at the top left, above the others.
        browser->setFormStyle(fsStayOnTop);
        browser->setClientWidth(350);
        browser->setClientHeight(400);
        browser->setLeft(20);
        browser->setTop(50);
    }
    browser->Update_Form(main_msg.get());
    browser->Show();
    browser->BringToFront();
}
