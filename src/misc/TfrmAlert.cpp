/*
 * Runs the price and volume alert window: it fetches the user's rules from the alert service into
 * a grid, lets them be added, changed or deleted there, and uploads the grid as a whole. An edit
 * changes the grid, calls set_alert, and then btnQrySetupClick(nullptr) to read back what the
 * service now holds. rules_known_ guards that path, because a grid left by a failed query must not
 * be uploaded. The second tab lists today's triggered alerts, first fetched when it is opened.
 * Both kinds of query share one minimum interval.
 */
#include "misc/TfrmAlert.h"

#include <algorithm>
#include <cmath>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "stores/RtMsg.h"
#include "stores/StockBase.h"
#include "trade/TDay.h"

namespace {

constexpr const char* kPage = "/RIAExch/setAlert.aspx";
// The refusal text in btnAddClick spells out 30 itself, so the two have to change together.
constexpr int kMaxRules = 30;

std::string setting(const char* key) { return MyGVar::instance()->get(key); }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
std::string today() { return MyDiffDT::instance()->format_time(1); }
std::string hms() { return MyDiffDT::instance()->format_time(3); }

void info(TCustomForm* owner, const std::string& text) {
    MessageBox(owner, text, "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

TRadioGroup* radio_group(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                         std::initializer_list<const char*> items, int chosen, int columns, TRect at) {
    auto* g = new TRadioGroup(owner);
    g->setName(name);
    g->setParent(parent);
    g->setCaption(caption);
    for (const char* item : items) g->Items()->Add(item);
    g->setColumns(columns);
    g->setItemIndex(chosen);
    g->SetBounds(at.Left, at.Top, at.Width(), at.Height());
    return g;
}

TButton* button(TComponent* owner, TWinControl* parent, const char* name, const char* caption, TRect at) {
    auto* b = new TButton(owner);
    b->setName(name);
    b->setParent(parent);
    b->setCaption(caption);
    b->SetBounds(at.Left, at.Top, at.Width(), at.Height());
    return b;
}

// Starts with the fixed header row alone. Data rows therefore begin at 1, which rule_count,
// log_count and the row loops below count on.
TAdvStringGrid* alert_grid(TComponent* owner, TWinControl* parent, const char* name) {
    auto* g = new TAdvStringGrid(owner);
    g->setName(name);
    g->setParent(parent);
    g->setAlign(alClient);
    g->setFlat(true);
    g->setFixedColor(clMoneyGreen);
    g->setGridLineColor(RGB(96, 96, 96));
    g->setOptions(TGridOptions() << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goRowSelect
                                 << goColSizing);
    g->setFixedRowAlways(true);
    g->setRowCount(1);
    g->setFixedRows(1);
    return g;
}

// A price: digits with an optional leading "-" and at most one ".", and
// (checked apart) above 0.
bool is_price_text(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int dots = 0, digits = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (++dots > 1) return false;
        } else if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    // Without this test "." or "-." would pass as a number; "5." and ".5" do pass, as each has a
    // digit.
    return digits > 0;
}

}  // namespace

namespace misc {

// Holds the callback that set_alert runs after a successful upload. It starts empty and is
// assigned through the returned reference, so set_alert tests it before calling; its result
// decides whether ALERT_UPDATE is logged.
std::function<bool()>& alert_update_sender() {
    static std::function<bool()> sender;
    return sender;
}

// Gives the wording shown before a rule's threshold: "100BL" with 50 becomes "價格(買價) <= 50" in
// complete_rows. condition_from_controls builds the same wording by hand for new rules, so the two
// must stay alike. An unlisted code gives an empty prefix, leaving the value alone.
std::string alert_prefix(const std::string& code) {
    static const std::pair<const char*, const char*> table[] = {
            {"100H", "價格(成交價) >= "}, {"100L", "價格(成交價) <= "}, {"100BH", "價格(買價) >= "},
            {"100BL", "價格(買價) <= "},  {"100SH", "價格(賣價) >= "},  {"100SL", "價格(賣價) <= "},
            {"200H", "量能(總量) >= "},   {"200A", "量能(單量) >= "},
    };
    for (const auto& [c, prefix] : table)
        if (code == c) return prefix;
    return {};
}

// Decodes in one pass and never looks again at what it has written, so "&amp;lt;" becomes "&lt;"
// and not "<". An "&" that starts none of the listed entities is copied as it is.
std::string xml_unescape(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {{"&lt;", '<'},    {"&gt;", '>'},   {"&quot;", '"'},
                                                            {"&apos;", '\''}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : entities) {
                if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += c;
                    i += std::char_traits<char>::length(entity);
                    done = true;
                    break;
                }
            }
        }
        if (!done) out += text[i++];
    }
    return out;
}

TForm* make_alert_form(TComponent* owner) { return new TfrmAlert(owner); }

void alert_set_stock(TCustomForm* form, const std::string& code) {
    if (auto* alert = dynamic_cast<TfrmAlert*>(form)) alert->set_stock(code);
}

}  // namespace misc

// ---------------------------------------------------------------- building

TfrmAlert::TfrmAlert(TComponent* owner) : TForm(owner) {
    setName("frmAlert");
    setCaption("警示");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    SetBounds(200, 100, 448, 576);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setAlign(alBottom);
    pcAlert = new TPageControl(this);
    pcAlert->setName("pcAlert");
    pcAlert->setParent(this);
    pcAlert->setAlign(alClient);
    tsSetup = new TTabSheet(this);
    tsSetup->setName("tsSetup");
    tsSetup->setCaption("  設    定  ");
    tsSetup->setPageControl(pcAlert);
    tsLog = new TTabSheet(this);
    tsLog->setName("tsLog");
    tsLog->setCaption("  記    錄  ");
    tsLog->setPageControl(pcAlert);
    build_setup_page();
    build_log_page();
    pcAlert->OnChange = [this](TObject* s) { pcAlertChange(s); };
    // Closing frees the window, so a pointer to it kept elsewhere is invalid afterwards.
    OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    // Has to come last: it sets up the grids made by the two build calls and already sends the
    // first query.
    FormCreate();
}

TfrmAlert::~TfrmAlert() = default;

void TfrmAlert::build_setup_page() {
    pnlSetup = new TPanel(this);
    pnlSetup->setName("pnlSetup");
    pnlSetup->setParent(tsSetup);
    pnlSetup->setAlign(alTop);
    pnlSetup->setHeight(262);
    pnlSetup->setBevelOuter(bvNone);

    ledstock_id = new TLabeledEdit(this);
    ledstock_id->setName("ledstock_id");
    ledstock_id->setLabelPosition(lpLeft);
    ledstock_id->EditLabel()->setCaption("股票代碼");
    ledstock_id->setParent(pnlSetup);
    ledstock_id->SetBounds(70, 8, 90, 24);
    ledstock_id->setImeMode(imDisable);
    ledstock_id->OnChange = [this](TObject* s) { ledstock_idChange(s); };
    labstock_name = new TLabel(this);
    labstock_name->setName("labstock_name");
    labstock_name->setParent(pnlSetup);
    labstock_name->setAutoSize(false);
    labstock_name->setTransparent(false);
    labstock_name->setColor(clCream);
    labstock_name->SetBounds(170, 8, 120, 24);
    labstock_name->setLayout(tlCenter);
    labstock_name->setCaption("");

    pcPriQty = new TPageControl(this);
    pcPriQty->setName("pcPriQty");
    pcPriQty->setParent(pnlSetup);
    pcPriQty->SetBounds(4, 40, 222, 172);
    tsPri = new TTabSheet(this);
    tsPri->setName("tsPri");
    tsPri->setCaption("    價    格    ");
    tsPri->setPageControl(pcPriQty);
    tsQty = new TTabSheet(this);
    tsQty->setName("tsQty");
    tsQty->setCaption("    量    能    ");
    tsQty->setPageControl(pcPriQty);
    pcPriQty->OnChange = [this](TObject* s) { pcPriQtyChange(s); };
    // The order of the choices matters: condition_from_controls and gidSetupButtonClick translate
    // the indexes 0, 1 and 2 to and from the codes 100, 100B and 100S.
    rdgPri = radio_group(this, tsPri, "rdgPri", "", {"成交價", "買價", "賣價"}, 0, 1, TRect(4, 4, 90, 90));
    rdgPriOpr = radio_group(this, tsPri, "rdgPriOpr", "   運算值  ", {">=", "<="}, 0, 1, TRect(96, 4, 190, 90));
    ledPri = new TLabeledEdit(this);
    ledPri->setName("ledPri");
    ledPri->setParent(tsPri);
    ledPri->setLabelPosition(lpLeft);
    ledPri->EditLabel()->setCaption(" ");
    ledPri->SetBounds(30, 98, 120, 24);
    rdgQty = radio_group(this, tsQty, "rdgQty", "", {"單量", "總量"}, 0, 1, TRect(4, 4, 90, 90));
    labQtyOpr = new TLabel(this);
    labQtyOpr->setName("labQtyOpr");
    labQtyOpr->setParent(tsQty);
    labQtyOpr->setCaption(">=");
    labQtyOpr->SetBounds(8, 102, 20, 20);
    ledQty = new TLabeledEdit(this);
    ledQty->setName("ledQty");
    ledQty->setParent(tsQty);
    ledQty->setLabelPosition(lpRight);
    ledQty->EditLabel()->setCaption("(張)");
    ledQty->SetBounds(30, 98, 110, 24);

    gbOther = new TGroupBox(this);
    gbOther->setName("gbOther");
    gbOther->setParent(pnlSetup);
    gbOther->setCaption("  其他設定  ");
    gbOther->SetBounds(230, 36, 212, 180);
    rdgExpDate = radio_group(this, gbOther, "rdgExpDate", "  有效日  ", {"當天", "2 週"}, 0, 2, TRect(6, 16, 120, 64));
    rdgExpDate->OnClick = [this](TObject* s) { rdgExpDateClick(s); };
    labexp_date = new TLabel(this);
    labexp_date->setName("labexp_date");
    labexp_date->setParent(gbOther);
    labexp_date->setAutoSize(false);
    labexp_date->setTransparent(false);
    labexp_date->setColor(clCream);
    labexp_date->setLayout(tlCenter);
    labexp_date->SetBounds(124, 36, 84, 22);
    rdgNtfKind = radio_group(this, gbOther, "rdgNtfKind", "  通知方式  ", {"離線", "線上", "全部"}, 1, 3,
                             TRect(6, 68, 206, 116));
    rdgNtfKind->setEnabled(false);
    rdgAltType =
            radio_group(this, gbOther, "rdgAltType", "  通知頻率  ", {"一次", "多次"}, 1, 2, TRect(6, 120, 206, 172));

    btnAdd = button(this, pnlSetup, "btnAdd", "新增", TRect(8, 226, 88, 254));
    btnMod = button(this, pnlSetup, "btnMod", "修改確定", TRect(96, 226, 176, 254));
    btnModCancel = button(this, pnlSetup, "btnModCancel", "修改取消", TRect(184, 226, 264, 254));
    btnQrySetup = button(this, pnlSetup, "btnQrySetup", "重新查詢", TRect(355, 226, 435, 254));
    // The visibility of btnMod doubles as the sign that a rule is being modified:
    // set_edit_enabled, gidSetupButtonClick and pcPriQtyChange all test it.
    btnMod->setVisible(false);
    btnModCancel->setVisible(false);
    btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };
    btnMod->OnClick = [this](TObject* s) { btnModClick(s); };
    btnModCancel->OnClick = [this](TObject* s) { btnModCancelClick(s); };
    btnQrySetup->OnClick = [this](TObject* s) { btnQrySetupClick(s); };

    gidSetup = alert_grid(this, tsSetup, "gidSetup");
    gidSetup->OnButtonClick = [this](TObject* s, int col, int row) { gidSetupButtonClick(s, col, row); };
}

void TfrmAlert::build_log_page() {
    pnlLog = new TPanel(this);
    pnlLog->setName("pnlLog");
    pnlLog->setParent(tsLog);
    pnlLog->setAlign(alTop);
    pnlLog->setHeight(36);
    pnlLog->setBevelOuter(bvNone);
    btnQryLog = button(this, pnlLog, "btnQryLog", "重新查詢", TRect(355, 5, 435, 31));
    btnQryLog->OnClick = [this](TObject* s) { btnQryLogClick(s); };
    gidLog = alert_grid(this, tsLog, "gidLog");
}

void TfrmAlert::FormCreate() {
    pcAlert->setActivePage(tsSetup);
    new_rule_ = std::make_unique<NameValue>();
    setup_cols_ = std::make_unique<GridCol>(&setup_lock_, gidSetup);
    GridCol& s = *setup_cols_;
    // The columns also serve as storage: set_alert rebuilds its upload from the cells of stkno,
    // specinfo, code, alert_price, alert_qty, alertType and expire_date. Dropping one of them
    // would spoil the upload without an error, because row_cell answers an unknown column with an
    // empty text.
    s.add_col_type("DEL", "刪除", 40, 2, 3);
    s.add_col_type("MOD", "修改", 40, 2, 3);
    s.add_col("stkno", "股號", 55, 1);
    s.add_col("stock_name", "名稱", 80, 1);
    s.add_col("content", "警示內容", 135, 1);
    s.add_col("expire_date", "有效日", 75, 1);
    s.add_col("alertType", "通知頻率", 75, 1);
    s.add_col("seqno", "序號", 75, 1);
    s.add_col("specinfo", "資料", 150, 0);
    s.add_col("code", "警示碼", 50, 0);
    s.add_col("alert_price", "警示價", 60, 0);
    s.add_col("alert_qty", "警示量", 60, 0);
    s.add_col("smsNotify", "SMS", 55, 0);
    s.add_col("emailNotify", "EMAIL", 55, 0);
    init_grid(0);
    // Passing a sender makes this count as a user's query, so an empty list is reported in a
    // message box.
    btnQrySetupClick(this);

    log_cols_ = std::make_unique<GridCol>(&log_lock_, gidLog);
    GridCol& l = *log_cols_;
    l.add_col("date1", "日期", 60, 1);
    l.add_col("time1", "時間", 60, 1);
    l.add_col("stkno", "股號", 55, 1);
    l.add_col("stock_name", "名稱", 80, 1);
    l.add_col("content", "觸發內容", 135, 1);
    l.add_col("sno", "序號", 65, 1);
    l.add_col("code", "警示碼", 50, 1);
    l.add_col("setting_sno", "設定序號", 65, 1);
    l.add_col("value", "設定值", 60, 0);
    l.add_col("curValue", "觸發值", 60, 0);
    init_grid(1);

    rdgExpDate->setItemIndex(0);
    rdgExpDateClick(rdgExpDate);
    log_loaded_ = false;
    edit_.reset();
    remembered_page_ = 0;
}

// Lays out the columns of one grid (0 for the rules, 1 for the log) and cuts it back to its header
// row, which is also how an empty or refused reply clears old rows. The rows are keyed by seqno or
// sno.
void TfrmAlert::init_grid(int which) {
    GridCol* cols = which == 0 ? setup_cols_.get() : log_cols_.get();
    if (!cols) return;
    cols->order_cols();
    cols->set_grid();
    cols->set_key(which == 0 ? "seqno" : "sno");
    cols->grid_control()->setRowCount(1);
}

int TfrmAlert::rule_count() const { return std::max(0, gidSetup->RowCount() - 1); }
int TfrmAlert::log_count() const { return std::max(0, gidLog->RowCount() - 1); }

// An unknown column reads as an empty text here and is ignored by set_row_cell, so a misspelt name
// goes unnoticed.
std::string TfrmAlert::row_cell(int row, const char* col) const {
    const int c = setup_cols_->get_col_idx(col);
    return c < 0 ? std::string() : gidSetup->Cells(c, row);
}

void TfrmAlert::set_row_cell(int row, const char* col, const std::string& value) {
    const int c = setup_cols_->get_col_idx(col);
    if (c >= 0) gidSetup->setCells(c, row, value);
}

// ---------------------------------------------------------------- stock entry

void TfrmAlert::set_stock(const std::string& code) {
    if (code.empty()) return;
    // Setting the text the box holds already fires no change; the check
    // runs all the same.
    const bool same = ledstock_id->Text() == code;
    ledstock_id->setText(code);
    if (same) ledstock_idChange(ledstock_id);
}

void TfrmAlert::refuse_stock(const char* message) {
    info(this, message);
    MyIUtil::instance()->focus_select_all(ledstock_id);
    labstock_name->setCaption("");
}

// Runs on each change of the entry. A text under 4 bytes passes without a message, as one still
// being typed; 4 to 6 bytes are looked up, and the stock must have MT "1" or "2". The .BT test has
// to come before the length test: "1234.BT" is 7 wide and would otherwise get the message about a
// wrong code.
void TfrmAlert::ledstock_idChange(TObject*) {
    const std::string code = ledstock_id->Text();
    if (code.find(".BT") != std::string::npos) return refuse_stock("警示設定不支援 [盤中零股] !");
    // Lengths count the Big5 bytes, as a typed name does too.
    const std::size_t length = platform::big5_width(code);
    if (length >= 7) return refuse_stock("股票代號輸入錯誤!");
    if (length < 4) return;
    const NameValue* stock = MyStockBase::instance()->get(code);
    if (!stock) return refuse_stock("無此股票代號 !");
    const std::string market = stock->get("MT");
    if (market != "1" && market != "2") return refuse_stock("警示設定僅支援 [上市][上櫃] 股票!");
    labstock_name->setCaption(stock->get("stock_name"));
}

void TfrmAlert::rdgExpDateClick(TObject*) {
    const std::string t = MyTDay::instance()->get_value("t_date");
    const std::string t1 = MyTDay::instance()->get_value("t+1_date");
    if (rdgExpDate->ItemIndex() == 1) {
        // The length and digit checks keep std::stoi from throwing on an empty or malformed
        // t_date; the label is then left blank. Otherwise 14 days are added, so the 5th gives the
        // 19th.
        const bool ok = t.size() == 10 && is_digit_text(t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2));
        labexp_date->setCaption(
                ok ? FormatDateTime("yyyy/mm/dd", EncodeDate(std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)),
                                                             std::stoi(t.substr(8, 2))) +
                                                          14)
                   : "");
        return;
    }
    // When t_date is today, a one-day rule made before 14:30:00 expires today and one made from
    // then on expires on t+1_date. When t_date is another day, it is used whatever the hour. The
    // times compare as text, which needs hms() to keep its leading zeros.
    if (t == today())
        labexp_date->setCaption(hms() < "14:30:00" ? today() : t1);
    else
        labexp_date->setCaption(t);
}

// ---------------------------------------------------------------- exchanges

void TfrmAlert::alert_log(const std::string& text) const {
    // No separator or line end is added here: callers start their text with a blank and finish it
    // with "\r\n" themselves.
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/" + MyDiffDT::instance()->format_time(2) + "_alert.log", hms() + text, 1);
}

// Decides whether a query may go out, for the rules and the log together, since both use the same
// last_query_. A null sender marks the program's own query: it is not held back, yet it sets
// last_query_ and so delays the user's next one. A refused query leaves the time unchanged, so
// repeated clicks don't extend the wait.
bool TfrmAlert::query_allowed(TObject* sender, const char* log_text, const char* status_text) {
    const TDateTime now = clock();
    if (sender) {
        int interval = to_int_trim(setting("QUERY_INTEVAL"));
        if (interval == 0) interval = 3;
        // TDateTime counts days, hence 86400 for seconds: with an interval of 3, a click 2 seconds
        // after the last query is refused and one after 4 seconds passes.
        if (has_last_query_ && (now - last_query_) * 86400.0 < interval) {
            alert_log(log_text);
            StatusBar1->setSimpleText(std::string(status_text) + std::to_string(interval) + " 秒, 請稍後再查!");
            return false;
        }
    }
    has_last_query_ = true;
    last_query_ = now;
    return true;
}

// Sends one request and logs both directions. log_text has a second use: the word "upload" in it,
// as passed by set_alert, selects the status line for uploads, so rewording that text changes what
// the user sees.
std::string TfrmAlert::exchange(const char* log_text, const std::string& request) {
    alert_log(std::string(log_text) + WINURL::mask_log_text(request) + "\r\n");
    if (contains(log_text, "upload")) StatusBar1->setSimpleText("警示設定上傳中 ...");
    const std::string reply = MyWINURL::instance()->send_post(kPage, request, "");
    alert_log(" ret= " + reply + "\r\n");
    return reply;
}

void TfrmAlert::btnQrySetupClick(TObject* sender) {
    if (!query_allowed(sender, " QrySetup Interval < 3 second  ...return \r\n", "警示設定 : 查詢間隔 < ")) return;
    const std::string request = "<r><sno></sno><svcType>AP</svcType><svcToken>get_alert</svcToken><sid>" +
                                stores::xml_escape(setting("Ticket")) + "</sid><acctno>" +
                                stores::xml_escape(setting("ACC")) + "</acctno></r>";
    read_rules(exchange(" qrySetup postdata= ", request), sender);
}

namespace {

// The text of an "errmsg=" up to the first "/>" after it; empty when there
// is none there.
std::string error_message(const std::string& reply) {
    const std::size_t p = reply.find("errmsg=");
    const std::size_t end = reply.find("/>");
    if (p == std::string::npos || end == std::string::npos || end < p) return {};
    std::string text = trim_blanks(reply.substr(p + 7, end - p - 7));
    return text;
}

}  // namespace

// Takes over the service's answer to a rule query. After an "exception" reply the old rows stay
// visible but locked; an errmsg or a blank reply clears them. A reply without "<item" that is no
// failure counts as an empty list: rules_known_ becomes true, so a first rule can be added, and
// the box saying so appears only for a query with a sender.
void TfrmAlert::read_rules(const std::string& reply, TObject* sender) {
    // A reply that is not the service's list (no answer, an exception, an
    // error) leaves the grid unknown: nothing may be changed or uploaded
    // from it until a query succeeds.
    const bool failed = trim_blanks(reply).empty() || contains(reply, "exception") || contains(reply, "errmsg=");
    if (failed) {
        rules_known_ = false;
        if (!contains(reply, "exception") && contains(reply, "errmsg=")) {
            if (const std::string message = error_message(reply); !message.empty()) info(this, message);
            init_grid(0);
        } else if (trim_blanks(reply).empty()) {
            init_grid(0);
        }
        StatusBar1->setSimpleText("警示設定 : 查詢失敗");
        set_edit_enabled();
        return;
    }
    if (contains(reply, "<item")) {
        setup_cols_->add_xml_rows(reply, "<item");
        complete_rows(0);
    } else {
        if (sender) info(this, "無資料");
        init_grid(0);
    }
    rules_known_ = true;
    set_edit_enabled();
    StatusBar1->setSimpleText("警示設定 : " + std::to_string(rule_count()) + " 筆");
}

// With throttled false the sender is withheld from query_allowed, which lets the query through but
// still records its time. An "exception" reply leaves the log rows as they were, while an errmsg
// clears them.
void TfrmAlert::btnQryLogClick(TObject* sender, bool throttled) {
    if (!query_allowed(throttled ? sender : nullptr, " QryLog Interval < 3 second  ...return \r\n",
                       "警示記錄 : 查詢間隔 < "))
        return;
    const std::string request = "<r><sno></sno><svcType>AP</svcType><svcToken>get_alert_log</svcToken><sid>" +
                                stores::xml_escape(setting("Ticket")) + "</sid><acctno>" +
                                stores::xml_escape(setting("ACC")) + "</acctno><adate>" + today() + "</adate></r>";
    const std::string reply = exchange(" qryLog postdata= ", request);
    if (contains(reply, "exception")) return;
    if (contains(reply, "errmsg=")) {
        if (const std::string message = error_message(reply); !message.empty()) info(this, message);
        init_grid(1);
        return;
    }
    read_log(reply);
}

void TfrmAlert::read_log(const std::string& reply) {
    if (contains(reply, "<alert><log>")) {
        log_cols_->add_xml_rows(reply, "<l");
        complete_rows(1);
    } else {
        info(this, "無資料");
        init_grid(1);
    }
    StatusBar1->setSimpleText("警示記錄 : " + std::to_string(log_count()) + " 筆");
}

// Turns the raw cells of a fresh reply into what the user reads. Entities are decoded first, since
// the later steps need stkno, code and the values in plain form. The content column is put
// together here: code 200A with alert_qty 500 gives "量能(單量) >= 500". For rules, alertType S and M
// become 一次 and 多次, which set_alert turns back for the upload.
void TfrmAlert::complete_rows(int which) {
    GridCol& cols = which == 0 ? *setup_cols_ : *log_cols_;
    TAdvStringGrid* grid = cols.grid_control();
    for (int row = 1; row < grid->RowCount(); ++row) {
        // The service writes its values as XML attribute text.
        for (const Grid_Col& c : cols.get_cols()) {
            if (c.pos < 0 || c.type == 3) continue;
            const std::string cell = grid->Cells(c.pos, row);
            if (cell.find('&') != std::string::npos) grid->setCells(c.pos, row, misc::xml_unescape(cell));
        }
        auto cell = [&](const char* name) {
            const int c = cols.get_col_idx(name);
            return c < 0 ? std::string() : grid->Cells(c, row);
        };
        auto set = [&](const char* name, const std::string& value) {
            const int c = cols.get_col_idx(name);
            if (c >= 0) grid->setCells(c, row, value);
        };
        const std::string stock = cell("stkno");
        if (!stock.empty()) set("stock_name", MyStockBase::instance()->get_value(stock, "stock_name"));
        const std::string code = cell("code");
        std::string value;
        if (which == 1)
            value = cell("value");
        else if (contains(code, "100"))
            value = cell("alert_price");
        else if (contains(code, "200"))
            value = cell("alert_qty");
        set("content", misc::alert_prefix(code) + value);
        if (which == 0) {
            const std::string kind = cell("alertType");
            if (kind == "S") set("alertType", "一次");
            if (kind == "M") set("alertType", "多次");
        }
    }
}

// Uploads all rows of the grid, not just the changed one, so the grid has to come from a
// successful query, which rules_known_ stands for. A code containing 100 sends its price with an
// empty quantity, one containing 200 the reverse, and any other code, such as the 0000 of a
// deletion, neither attribute.
void TfrmAlert::set_alert() {
    if (!rules_known_) return;
    std::string items;
    for (int row = 1; row < gidSetup->RowCount(); ++row) {
        // Values are escaped again because complete_rows decoded them; a raw quote or "&" would
        // break the request.
        auto attr = [](const char* name, const std::string& value) {
            return std::string(" ") + name + "=\"" + stores::xml_escape(value) + "\"";
        };
        const std::string code = row_cell(row, "code");
        std::string item = "<item" + attr("stkno", row_cell(row, "stkno")) +
                           attr("specinfo", row_cell(row, "specinfo")) + attr("code", code);
        if (contains(code, "100"))
            item += attr("alert_price", row_cell(row, "alert_price")) + attr("alert_qty", "");
        else if (contains(code, "200"))
            item += attr("alert_price", "") + attr("alert_qty", row_cell(row, "alert_qty"));
        item += attr("priority", "normal") + attr("smsNotify", "true") + attr("emailNotify", "true") +
                attr("enabled", "true") + attr("alertType", row_cell(row, "alertType") == "多次" ? "M" : "S") +
                attr("expire_date", row_cell(row, "expire_date")) + " />";
        items += item;
    }
    const std::string request = "<r><sno></sno><svcType>AP</svcType><svcToken>set_alert</svcToken><sid>" +
                                stores::xml_escape(setting("Ticket")) + "</sid><acctno>" +
                                stores::xml_escape(setting("ACC")) + "</acctno><alert><rule><date1>" + today() +
                                "</date1><time1>" + hms() + "</time1>" + items + "</rule></alert></r>";
    const std::string reply = exchange(" upload setup postdata= ", request);
    if (contains(reply, "exception")) return;
    if (contains(reply, "errmsg=")) {
        if (const std::string message = error_message(reply); !message.empty()) info(this, message);
        return;
    }
    if (trim_blanks(get_tag_text(reply, "<status>")) == "1") {
        info(this, "設定成功!");
        StatusBar1->setSimpleText("警示設定上傳 : 成功!");
        if (misc::alert_update_sender() && misc::alert_update_sender()()) alert_log(" ALERT_UPDATE\r\n");
    } else {
        info(this, "設定失敗");
        StatusBar1->setSimpleText("警示設定上傳 : 失敗");
    }
}

// ---------------------------------------------------------------- editing

void TfrmAlert::set_edit_enabled() {
    // Both states follow from rules_known_ and from whether btnMod shows, so this has to be called
    // after either has changed.
    const bool modifying = btnMod->Visible();
    btnAdd->setEnabled(rules_known_ && !modifying);
    gidSetup->setEnabled(rules_known_ && !modifying);
}

// Gives for example "ap;U1;WEEK" for source "ap;" and UID U1. gidSetupButtonClick later finds the
// expiry choice by looking for WEEK in this text.
std::string TfrmAlert::specinfo(const char* source) const {
    return std::string(source) + setting("UID") + ";" + (rdgExpDate->ItemIndex() == 1 ? "WEEK" : "DAY");
}

// Reads the rule from whichever page is in front and checks its number. Code and the start of the
// wording are filled in even when error is set, so callers must test error before using the rest.
// At most one of price and qty is set, which btnModClick relies on to pick the value. With 買價,
// "<=" and 50 the result is code 100BL and text "價格(買價) <= 50".
TfrmAlert::Condition TfrmAlert::condition_from_controls() const {
    Condition c;
    if (pcPriQty->ActivePage() == tsPri) {
        static const char* labels[] = {"成交價", "買價", "賣價"};
        static const char* codes[] = {"100", "100B", "100S"};
        // ItemIndex is -1 when nothing is chosen; the clamp makes that the first choice and keeps
        // the array index in range.
        const int kind = std::clamp(rdgPri->ItemIndex(), 0, 2);
        const bool at_most = rdgPriOpr->ItemIndex() == 1;
        c.code = std::string(codes[kind]) + (at_most ? "L" : "H");
        c.text = std::string("價格(") + labels[kind] + ") " + (at_most ? "<= " : ">= ");
        const std::string price = trim_blanks(ledPri->Text());
        // A threshold of 0 or below can never be a price of a trade.
        if (!is_price_text(price) || to_float_trim(price) <= 0) {
            c.error = "價格輸入錯誤!";
            return c;
        }
        c.price = price;
        c.text += price;
        return c;
    }
    const bool total = rdgQty->ItemIndex() == 1;
    c.code = total ? "200H" : "200A";
    c.text = std::string("量能(") + (total ? "總量" : "單量") + ") >= ";
    const std::string qty = trim_blanks(ledQty->Text());
    // At most 9 digits, so that the largest, 999999999, still fits an int in the test below.
    if (qty.empty() || !is_digit_text(qty) || qty.size() > 9) {
        c.error = "數量輸入錯誤 !";
        return c;
    }
    if (to_int_trim(qty) <= 10) {
        c.error = "數量輸入必須 > 10 ";
        return c;
    }
    c.qty = qty;
    c.text += qty;
    return c;
}

// A stock may have one price rule of any 100 code, but one volume rule for each code: with 100H
// present 100BL is refused, while 200A and 200H can stand side by side. skip_row leaves out the
// rule being modified, which would otherwise clash with itself; -1 leaves out none. When a clash
// is found, its row is selected.
std::string TfrmAlert::duplicate_error(const std::string& stock, const std::string& code, int skip_row) {
    for (int row = 1; row < gidSetup->RowCount(); ++row) {
        if (row == skip_row || row_cell(row, "stkno") != stock) continue;
        const std::string existing = row_cell(row, "code");
        std::string error;
        if (existing.rfind("100", 0) == 0) {
            if (code.rfind("100", 0) == 0) error = "該股票已有設定警示(價格) !";
        } else if (existing == code) {
            error = "該股票已有設定警示(成交量) !";
        }
        if (error.empty()) continue;
        gidSetup->setRow(row);
        return error;
    }
    return {};
}

namespace {

// Picks the control to focus from words in the message, so changing a message can change the
// focus. "數量輸入必須 > 10 " lacks 錯誤 and reaches the last branch. The duplicate messages match no
// branch, leaving the row selected by duplicate_error as the pointer to the problem.
void show_error_and_focus(TfrmAlert* form, const std::string& error) {
    MessageBox(form, error, "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
    if (contains(error, "錯誤")) {
        if (contains(error, "價格"))
            MyIUtil::instance()->focus_select_all(form->ledPri);
        else if (contains(error, "數量"))
            MyIUtil::instance()->focus_select_all(form->ledQty);
    } else if (contains(error, "無此股票")) {
        MyIUtil::instance()->focus_select_all(form->ledstock_id);
    } else if (contains(error, "數量")) {
        MyIUtil::instance()->focus_select_all(form->ledQty);
    }
}

}  // namespace

// Adds a rule for the stock in the entry box. new_rule_ is reused for each addition and filled
// before the checks are finished, so its contents count only once no error is left. If an entry
// has both a bad number and a clash with an existing rule, the clash is the one reported.
void TfrmAlert::btnAddClick(TObject*) {
    if (!rules_known_) return;
    if (rule_count() >= kMaxRules) {
        info(this, "警示設定 : 最多 30 筆 !");
        return;
    }
    std::string error;
    const NameValue* stock = MyStockBase::instance()->get(trim_blanks(ledstock_id->Text()));
    if (!stock) {
        error = "無此股票代號 !";
        labstock_name->setCaption("");
    } else {
        const std::string market = stock->get("MT");
        if (market != "1" && market != "2") {
            refuse_stock("警示設定僅支援 [上市][上櫃] 股票!");
            return;
        }
        labstock_name->setCaption(stock->get("stock_name"));
        new_rule_->set("stock_name", stock->get("stock_name"));
        new_rule_->set("stkno", stock->get("stock_id"));
    }
    const Condition c = condition_from_controls();
    if (error.empty()) error = c.error;
    new_rule_->set("alert_price", c.price);
    new_rule_->set("alert_qty", c.qty);
    new_rule_->set("code", c.code);
    new_rule_->set("alertType", rdgAltType->ItemIndex() == 1 ? "多次" : "一次");
    new_rule_->set("expire_date", labexp_date->Caption());
    new_rule_->set("specinfo", specinfo("ios;"));
    if (stock) {
        if (const std::string dup = duplicate_error(stock->get("stock_id"), c.code, -1); !dup.empty()) error = dup;
    }
    if (!error.empty()) {
        show_error_and_focus(this, error);
        return;
    }
    new_rule_->set("content", c.text);
    new_rule_->set("seqno", "");
    int row = -1;
    if (!setup_cols_->add_row("", new_rule_.get(), row, false)) return;
    set_alert();
    // Reads the list back whether or not the upload succeeded, so that a rule the service did not
    // take disappears from the grid once the query succeeds. The null sender passes the interval
    // check and keeps an empty list from raising a box.
    btnQrySetupClick(nullptr);
}

// Handles the delete and modify buttons in the rows; row 0 is the header. Delete asks, uploads and
// reloads at once. Modify only loads the rule into the controls and stores its old values in
// edit_, where btnModClick finds the row and the values to compare with; nothing is sent until
// then.
void TfrmAlert::gidSetupButtonClick(TObject*, int col, int row) {
    if (row < 1 || row >= gidSetup->RowCount() || !rules_known_ || btnMod->Visible()) return;
    if (col == setup_cols_->get_col_idx("DEL")) {
        const std::string question =
                "是否刪除警示設定：" + row_cell(row, "stock_name") + " " + row_cell(row, "content") + " ?";
        if (MessageBox(this, question, "刪除警示設定", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) return;
        // The only rule is kept as a row with code 0000 rather than removed, so the upload still
        // carries one item, without price or quantity attributes.
        if (rule_count() > 1)
            gidSetup->RemoveRows(row, 1);
        else
            set_row_cell(row, "code", "0000");
        set_alert();
        btnQrySetupClick(nullptr);
        return;
    }
    if (col != setup_cols_->get_col_idx("MOD")) return;
    gidSetup->setEnabled(false);
    if (!edit_) edit_ = std::make_unique<NameValue>();
    const std::string code = row_cell(row, "code");
    edit_->set("code", code);
    if (code.rfind("100", 0) == 0) {
        pcPriQty->setActivePage(tsPri);
        // Code 100SL gives index 2 here and index 1 for the operator on the next line; 100H has no
        // B, S or L and gives 0 for both.
        rdgPri->setItemIndex(contains(code, "B") ? 1 : contains(code, "S") ? 2 : 0);
        rdgPriOpr->setItemIndex(contains(code, "L") ? 1 : 0);
        edit_->set("setValue", row_cell(row, "alert_price"));
        ledPri->setText(row_cell(row, "alert_price"));
    } else if (code.rfind("200", 0) == 0) {
        pcPriQty->setActivePage(tsQty);
        rdgQty->setItemIndex(contains(code, "H") ? 1 : 0);
        edit_->set("setValue", row_cell(row, "alert_qty"));
        ledQty->setText(row_cell(row, "alert_qty"));
    }
    // Taken before btnMod becomes visible, since from then on pcPriQtyChange forces the tab back
    // to this page.
    remembered_page_ = pcPriQty->ActivePageIndex();
    rdgExpDate->setItemIndex(contains(row_cell(row, "specinfo"), "WEEK") ? 1 : 0);
    // Set after the index above, so that the rule's stored date wins over one computed by
    // rdgExpDateClick.
    labexp_date->setCaption(row_cell(row, "expire_date"));
    edit_->set("exp_date", row_cell(row, "expire_date"));
    edit_->set("SM", row_cell(row, "alertType"));
    edit_->set("specinfo", row_cell(row, "specinfo"));
    edit_->set("row", std::to_string(row));
    rdgAltType->setItemIndex(row_cell(row, "alertType") == "一次" ? 0 : 1);
    btnMod->setVisible(true);
    btnModCancel->setVisible(true);
    btnAdd->setEnabled(false);
    // A reload during a change could move the rule away from the row number kept in edit_.
    btnQrySetup->setEnabled(false);
    ledstock_id->setEnabled(false);
    // The entry shows the rule's stock; its check would only repeat it.
    auto on_change = ledstock_id->OnChange;
    ledstock_id->OnChange = nullptr;
    ledstock_id->setText(row_cell(row, "stkno"));
    ledstock_id->OnChange = on_change;
    labstock_name->setCaption(row_cell(row, "stock_name"));
}

// A rule can't switch between price and volume while it is being modified: the tab jumps back to
// the remembered page. At other times the new page is simply remembered.
void TfrmAlert::pcPriQtyChange(TObject*) {
    if (btnMod->Visible() && pcPriQty->ActivePageIndex() != remembered_page_)
        pcPriQty->setActivePageIndex(remembered_page_);
    remembered_page_ = pcPriQty->ActivePageIndex();
}

// Also ends a confirmed change, called by btnModClick. The button is hidden before
// set_edit_enabled, which would otherwise still see a change in progress and keep the grid locked.
// edit_ is kept and only blanked, ready for the next rule.
void TfrmAlert::btnModCancelClick(TObject*) {
    if (!edit_) return;
    ledstock_id->setEnabled(true);
    btnQrySetup->setEnabled(true);
    btnMod->setVisible(false);
    btnModCancel->setVisible(false);
    set_edit_enabled();
    auto on_change = ledstock_id->OnChange;
    ledstock_id->OnChange = nullptr;
    ledstock_id->setText("");
    ledstock_id->OnChange = on_change;
    labstock_name->setCaption("");
    for (const char* key : {"code", "setValue", "exp_date", "SM", "specinfo", "row"}) edit_->set(key, "");
}

void TfrmAlert::btnModClick(TObject*) {
    if (!edit_) return;
    const int row = to_int_trim(edit_->get("row"));
    // The row was noted when the change began; if it no longer lies in the grid, or the rules are
    // unknown by now, the change is dropped.
    if (row <= 0 || row >= gidSetup->RowCount() || !rules_known_) {
        MessageBox(this, "警示修改異常, 請重新查詢之後再重試!", "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
        btnModCancelClick(btnModCancel);
        return;
    }
    // The checks of an addition hold for a change too: a price above 0, a
    // quantity above 10, and no second rule of its kind for the stock.
    const Condition c = condition_from_controls();
    std::string error = c.error;
    if (error.empty()) error = duplicate_error(row_cell(row, "stkno"), c.code, row);
    if (!error.empty()) {
        show_error_and_focus(this, error);
        return;
    }
    const std::string value = !c.price.empty() ? c.price : c.qty;
    const std::string frequency = rdgAltType->ItemIndex() == 1 ? "多次" : "一次";
    // The threshold is compared as a number, so rewriting "50" as "50.0" is no change. The expiry
    // label takes part too, so a new date alone is enough to save the rule.
    const bool unchanged = c.code == edit_->get("code") && labexp_date->Caption() == edit_->get("exp_date") &&
                           frequency == edit_->get("SM") &&
                           std::abs(to_float_trim(edit_->get("setValue")) - to_float_trim(value)) <= 0.01;
    if (unchanged) {
        info(this, "設定參數未調整");
        return;
    }
    const std::string question =
            "是否修改警示設定：" + row_cell(row, "stock_name") + " " + row_cell(row, "content") + " ?";
    if (MessageBox(this, question, "修改警示設定", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) return;
    set_row_cell(row, "specinfo", specinfo("ap;"));
    set_row_cell(row, "code", c.code);
    set_row_cell(row, "expire_date", labexp_date->Caption());
    set_row_cell(row, "alertType", frequency);
    set_row_cell(row, "alert_price", c.price);
    set_row_cell(row, "alert_qty", c.qty);
    // Leaves the edit state before the upload. This blanks edit_, so the lines below use the local
    // row instead.
    btnModCancelClick(btnModCancel);
    set_alert();
    btnQrySetupClick(nullptr);
    // The reload may have returned fewer rows, or none after a failure, so the row is tested again
    // before it is selected.
    if (row < gidSetup->RowCount()) gidSetup->setRow(row);
}

// Loads the log on the first visit to its tab; later visits just restate the count, and btnQryLog
// fetches anew. On the setup tab a failed rule query shows as such instead of as a count of 0,
// which would read as an empty list.
void TfrmAlert::pcAlertChange(TObject*) {
    if (pcAlert->ActivePage() == tsLog) {
        if (!log_loaded_) {
            // The first look at the log is always answered: a throttled
            // first load would show "0 筆" for a log that has entries.
            btnQryLogClick(this, false);
            log_loaded_ = true;
        }
        StatusBar1->setSimpleText("警示記錄 : " + std::to_string(log_count()) + " 筆");
        return;
    }
    StatusBar1->setSimpleText(rules_known_ ? "警示設定 : " + std::to_string(rule_count()) + " 筆"
                                           : std::string("警示設定 : 查詢失敗"));
}
