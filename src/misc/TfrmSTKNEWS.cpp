#include "misc/TfrmSTKNEWS.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "forms/ShellLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "stores/Idea.h"
#include "stores/StockBase.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace {

std::string setting(const char* key) { return MyGVar::instance()->get(key); }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
std::string root() {
    const std::string r = setting("WEB_ROOT");
    return r.empty() ? "VozOzar" : r;
}
bool listed(const NameValue* stock) {
    if (!stock) return false;
    const std::string mt = stock->get("MT");
    return mt == "1" || mt == "2" || mt == "7";
}
// "yyyymmdd" of an edit's text, "" when not eight digits once "/" goes.
std::string eight_digits(const std::string& text) {
    std::string t;
    for (char c : trim_blanks(text))
        if (c != '/') t += c;
    return t.size() == 8 && is_digit_text(t) ? t : std::string();
}
std::string slashed(const std::string& d) { return d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2); }
std::string compact(const std::string& d) {
    std::string t;
    for (char c : d)
        if (c != '/') t += c;
    return t;
}
TDateTime date_of(const std::string& d) {
    const std::string c = compact(d);
    if (c.size() != 8 || !is_digit_text(c)) return 0;
    return EncodeDate(std::stoi(c.substr(0, 4)), std::stoi(c.substr(4, 2)), std::stoi(c.substr(6, 2)));
}

}  // namespace

namespace misc {

bool parse_news_line(const std::string& line, NewsTitle& out) {
    std::vector<std::string> f;
    std::size_t from = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string::npos) return false;
        f.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    // The title is the rest: a title with an ASCII comma stays whole.
    out = {f[0], f[1], trim_blanks(f[2]), trim_blanks(f[3]), f[4], line.substr(from)};
    return true;
}

}  // namespace misc

TfrmSTKNEWS::TfrmSTKNEWS(TComponent* owner, TPanel* host) : TfrmPrGrid(owner, host) {
    static int forms_made = 0;
    debug_number_ = ++forms_made;
    ForceDirectories(platform::path_under_base("log"));
    debug_log_.open(platform::path_under_base("log/debug_stknews.log"), std::ios::app | std::ios::binary);
    debug("\n" + debug_stamp("yyyy/mm/dd") + " ========= begin ============= \n");
    setName("frmSTKNEWS");
    setCaption("新聞");
    setColor(clBlack);
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(29);
    Panel1->setBevelOuter(bvNone);
    Panel1->setCaption("  新聞");
    // Left-justified on the panel's own face: blue on the form's black
    // could hardly be read.
    Panel1->setAlignment(taLeftJustify);
    Panel1->setParentColor(false);
    Panel1->setColor(clBtnFace);
    Panel1->Font()->Name = "新細明體";
    Panel1->Font()->Height = -13;
    Panel1->Font()->Color = clBlue;
    Panel1->Font()->Style = TFontStyles() << fsBold;
    labstock_name = new TLabel(this);
    labstock_name->setParent(Panel1);
    labstock_name->SetBounds(60, 6, 100, 18);
    btnQuery = new TButton(this);
    btnQuery->setName("btnQuery");
    btnQuery->setParent(Panel1);
    btnQuery->setCaption("查詢");
    btnQuery->SetBounds(200, 2, 60, 25);
    btnQuery->OnClick = [this](TObject* s) { btnQueryClick(s); };
    auto edit = [this](const char* name) {
        auto* e = new TEdit(this);
        e->setName(name);
        e->setParent(Panel1);
        e->setVisible(false);
        return e;
    };
    edtdates = edit("edtdates");
    edtdatee = edit("edtdatee");
    edtstock_id = edit("edtstock_id");
    edtKeyWord = edit("edtKeyWord");
    edtstock_id->OnChange = [this](TObject* s) { edtstock_idChange(s); };
    cbxIdea = new TComboBox(this);
    cbxIdea->setName("cbxIdea");
    cbxIdea->setStyle(csDropDownList);
    cbxIdea->setVisible(false);
    cbxIdea->OnSelect = [this](TObject* s) { cbxClick(s); };
    cbxIdea->OnCloseUp = [this](TObject*) { cbxIdea->setVisible(false); };
    OnResize = [this](TObject*) {
        btnQuery->setLeft(std::min(gidData ? gidData->Width() : Width(), Width()) - btnQuery->Width() - 5);
    };
}

void TfrmSTKNEWS::FormCreate(TObject* Sender) {
    TfrmPrGrid::FormCreate(Sender);
    gidData->setGridLineColor(RGB(64, 64, 64));
    gidData->setColor(clBlack);
    gidData->setFixedColor(clBlack);
    gidData->Font()->Color = clWhite;
    gidData->FixedFont()->Color = clWhite;
    gidData->setSelectionRectangle(false);
    gidData->setAutoNumAlign(true);
    GridCol& g = *grid_col;
    g.clear_cols();
    g.add_col("date", "日期", 70, 1);
    g.add_col("time", "時  間", 60, 1);
    g.add_col("seqno", "序號", 60, 0);
    g.add_col("stock_id", "代碼", 50, 0);
    g.add_col("stock_name", "名稱", 60, 0);
    g.add_col_type("idea", "概念股", 50, 1, 1);
    g.add_col("title", "  主               旨  ", 500, 1);
    g.add_col("key", "key", 50, 0);
    init_grid();
    gidData->OnDblClickCell = [this](TObject* s, int r, int c) { gidDataDblClickCell(s, r, c); };
    gidData->OnClickCell = [this](TObject*, int r, int c) { gidDataGetEditorType(c, r); };
    gidData->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    cbxIdea->setParent(gidData);
    max_count = to_int_trim(setting("MAX_NEWS_COUNT"));
    if (max_count == 0) max_count = 200;
}

std::string TfrmSTKNEWS::debug_stamp(const char* date_format) const {
    const TDateTime now = Now();
    return FormatDateTime(date_format, now) + " " + FormatDateTime("hh:nn:ss", now) + "[" +
           std::to_string(debug_number_) + "]";
}

void TfrmSTKNEWS::debug(const std::string& text) {
    if (!debug_log_.is_open()) return;
    debug_log_ << text;
    debug_log_.flush();
}

void TfrmSTKNEWS::init_grid() {
    grid_col->order_cols();
    grid_col->set_grid();
    grid_col->set_key("key");
}

int TfrmSTKNEWS::news_count() const { return std::max(0, gidData->RowCount() - 1); }

std::string TfrmSTKNEWS::cell(const std::string& col, int row) const {
    const int c = grid_col->get_col_idx(col);
    return c < 0 ? std::string() : gidData->Cells(c, row);
}

void TfrmSTKNEWS::edtstock_idChange(TObject*) {
    const std::string id = UpperCase(trim_blanks(edtstock_id->Text()));
    if (id != edtstock_id->Text()) {
        edtstock_id->setText(id);
        return;
    }
    if (const NameValue* stock = MyStockBase::instance()->get(id)) {
        labstock_name->setCaption(stock->get("stock_name"));
        grid_col->set_filter("stock_id", "=" + id);
    } else {
        labstock_name->setCaption("");
        grid_col->set_filter("stock_id", "NULL");
    }
}

void TfrmSTKNEWS::set_Data(const std::string& text) {
    debug(debug_stamp("yyyy/mm/dd") + " set_Data , str= " + text + "\n ");
    if (text == "ALL") {
        all_news_ = true;
        settings_changed = true;
        setting_text = "<sid>ALL</sid>";
        return;
    }
    TfrmPrGrid::set_Data(text);
}

std::string TfrmSTKNEWS::get_setting() {
    MyGVar::instance()->set("ENC", "N");
    std::string s = TfrmPrGrid::get_setting();
    MyGVar::instance()->set("ENC", "");
    s += all_news_ ? "<sid>ALL</sid>" : "<sid>" + edtstock_id->Text() + "</sid>";
    return WINURL::encode64(s);
}

void TfrmSTKNEWS::show_Data() {
    DiffDT* dt = MyDiffDT::instance();
    std::string end = dt->format_time(1);
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    if (t_date > end) end = t_date;
    std::string start_all = FormatDateTime("yyyy/mm/dd", date_of(dt->format_time(1)) - 3);
    const std::string t1 = MyTDay::instance()->get_value("t-1_date");
    if (t1 > start_all) start_all = t1;

    clear_ = false;
    bool single = false;
    // The words of the path taken, for the debug log.
    std::string path;
    const std::string& tags = setting_text;
    if (contains(tags, "<sid>") && contains(tags, "</sid>")) {
        const std::string sid = get_tag_text(tags, "<sid>");
        if (sid == "ALL") {
            all_news_ = true;
            edtstock_id->setText("");
            path = " isALL ";
        } else {
            edtstock_id->setText(sid);
        }
        if (!edtstock_id->Text().empty()) {
            const NameValue* stock = MyStockBase::instance()->get(edtstock_id->Text());
            if (listed(stock)) {
                edtstock_id->setText(stock->get("stock_id"));
                single = true;
                path = " isID ";
            } else {
                clear_ = true;
                path = " isClear ";
            }
        }
    } else if (tags.size() >= 4 && tags.size() <= 6) {
        const NameValue* stock = MyStockBase::instance()->get(tags);
        if (listed(stock)) {
            edtstock_id->setText(stock->get("stock_id"));
            single = true;
            path = " isID (1) ";
        } else {
            clear_ = true;
            path = " isClear (1)";
        }
    } else if (tags.empty()) {
        clear_ = true;
        path = " isClear (2)";
    }
    debug(debug_stamp("yyyy/mm/dd") + " show_Data ... " + path + "\n");
    if (contains(tags, "<PanelHide>") && contains(tags, "</PanelHide>")) Panel1->setVisible(false);
    if (clear_) {
        gidData->setRowCount(1);
        return;
    }
    if (single) {
        edtdatee->setText(compact(end));
        edtdates->setText(FormatDateTime("yyyymmdd", date_of(end) - 60));
    } else {
        edtstock_id->setText("");
        edtdates->setText(compact(start_all));
        edtdatee->setText(compact(end));
    }
    edtKeyWord->setText("");
    settings_changed = true;
    TfrmPrGrid::show_Data();
}

std::string TfrmSTKNEWS::request_code(std::string& uuid) const {
    uuid = MyOrderInterface::instance()->get_uuid();
    return WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + setting("Ticket"));
}

void TfrmSTKNEWS::filter_data() {
    std::string uuid;
    const std::string tcode = request_code(uuid);
    const auto enc = [](const std::string& v) { return WINURL::url_encode(v); };
    std::string params = "&tcode=" + enc(tcode) + "&uuid=" + enc(uuid) + "&ticket=" + enc(setting("Ticket"));
    const std::string id = edtstock_id->Text();
    std::string caption;
    bool ask = true;
    if (!labstock_name->Caption().empty() && !id.empty()) {
        if (listed(MyStockBase::instance()->get(id))) {
            caption = "新聞 (股票 : " + id + ")";
            params += "&stkno=" + enc(id);
        } else {
            StatusBar1->setSimpleText("非上市/上櫃股票代碼 !");
            ask = false;
        }
    } else if (labstock_name->Caption().empty() && id.empty()) {
        caption = "新聞 (日期 : " + edtdates->Text() + " ~ " + edtdatee->Text() + ")";
    } else {
        if (!id.empty()) StatusBar1->setSimpleText("無此代碼 !");
        ask = false;
    }
    if (!ask) {
        grid_col->set_col_state("date", 0);
        init_grid();
        setCaption("");
        gidData->setRowCount(1);
        return;
    }
    const std::string start = eight_digits(edtdates->Text());
    if (start.empty()) {
        StatusBar1->setSimpleText("[開始日期] : 輸入錯誤 !");
        return;
    }
    const std::string end = eight_digits(edtdatee->Text());
    if (end.empty()) {
        StatusBar1->setSimpleText("[結束日期] : 輸入錯誤 !");
        return;
    }
    params += "&news_date=" + slashed(start) + "&end_date=" + slashed(end);
    grid_col->set_col_state("date", start != end ? 1 : 0);
    grid_col->set_col_state("idea", id.empty() ? 1 : 0);
    init_grid();
    setCaption(caption);
    btnQuery->setEnabled(false);
    Panel1->setEnabled(false);
    params += "&maxrec=" + std::to_string(max_count);
    StatusBar1->setSimpleText("查詢資料中 ..");
    // The titles reply goes to the web log in its short form.
    const std::string kept = setting("DEBUG_URL");
    MyGVar::instance()->set("DEBUG_URL", "");
    const std::string reply = MyWINURL::instance()->send_post("/" + root() + "/Query/getStkNews.aspx",
                                                              "=svcType=AP&action=GET_TITLE" + params, "");
    MyGVar::instance()->set("DEBUG_URL", kept);
    add_title_rows(reply);
    gidData->SortByColumns(
            {{grid_col->get_col_idx("date"), sdDescending}, {grid_col->get_col_idx("time"), sdDescending}});
    StatusBar1->setSimpleText(news_count() == 0 ? "查無資料" : "資料 : " + std::to_string(news_count()) + " 筆");
    btnQuery->setEnabled(true);
    Panel1->setEnabled(true);
    MyRtReply::instance()->reg("NEWS", this, "ALL");
    registered_ = true;
}

void TfrmSTKNEWS::add_title_rows(const std::string& reply_in) {
    std::string reply = reply_in;
    if (contains(reply, "<l>")) {
        reply = replace_text_big5(reply, "<l>", "", 0);
        reply = replace_text_big5(reply, "</l>", "", 0);
    }
    if ((contains(reply, "無資料") || contains(reply, "識別碼")) && reply.size() <= 20) return;
    SplitListPtr lines = split_to_list(replace_text_big5(reply, "\r\n", "\n", 0), "\n");
    if (!lines) return;
    for (const std::string& line : *lines) {
        misc::NewsTitle t;
        if (!misc::parse_news_line(line, t)) continue;
        NameValue row;
        row.set("type", t.type);
        row.set("seqno", t.seqno);
        row.set("date", t.date);
        row.set("time", t.time);
        row.set("stock_id", t.stock_id);
        row.set("title", t.title);
        row.set("key", t.date + t.time + trim_blanks(t.title));
        int at = -1;
        grid_col->add_row("key", &row, at, false);
        if (at > 0) mark_ideas(at);
    }
}

void TfrmSTKNEWS::mark_ideas(int row) {
    const int idea = grid_col->get_col_idx("idea");
    if (idea < 0) return;
    const std::string found = MyIdea::instance()->find(cell("title", row));
    SplitListPtr pairs = split_to_list(found, ",");
    if (!pairs || pairs->size() < 2) return;
    gidData->setCells(idea, row, (*pairs)[0]);
    gidData->setFontColors(idea, row, clRed);
}

std::vector<std::string> TfrmSTKNEWS::idea_choices(int row) const {
    std::vector<std::string> names;
    if (row < 1 || row >= gidData->RowCount()) return names;
    SplitListPtr pairs = split_to_list(MyIdea::instance()->find(cell("title", row)), ",");
    if (!pairs) return names;
    // "name,key," pairs: every other entry is a name.
    for (std::size_t i = 0; i + 1 < pairs->size(); i += 2)
        if (!(*pairs)[i].empty()) names.push_back((*pairs)[i]);
    return names;
}

bool TfrmSTKNEWS::gidDataGetEditorType(int col, int row) {
    const int idea = grid_col->get_col_idx("idea");
    if (idea < 0 || col != idea || row < 1) return false;
    const std::vector<std::string> names = idea_choices(row);
    if (names.empty()) return false;
    cbxIdea->Items()->Clear();
    for (const std::string& n : names) cbxIdea->Items()->Add(n);
    cbxIdea->setItemIndex(-1);
    const TRect r = gidData->CellRect(col, row);
    cbxIdea->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    cbxIdea->setVisible(true);
    cbxIdea->BringToFront();
    if (Visible()) cbxIdea->setDroppedDown(true);
    return true;
}

LumoraForm* TfrmSTKNEWS::find_board_pager() {
    if (TWinControl* page = forms::find_page_of(this)) return forms::page_form(page, "TabBoards");
    const int id = MyFormFactory::instance()->get_id("TabBoards");
    if (id < 0) return nullptr;
    int seq = -1;
    return MyFormManager::instance()->find_form(id, seq, true);
}

void TfrmSTKNEWS::cbxClick(TObject*) {
    const int i = cbxIdea->ItemIndex();
    cbxIdea->setVisible(false);
    if (i < 0 || i >= cbxIdea->Items()->Count()) return;
    const std::string name = cbxIdea->Items()->Strings(i);
    const std::string key = MyIdea::instance()->get(name);
    if (name.empty() || key.empty()) return;
    LumoraForm* pager = find_board_pager();
    if (!pager) return;
    out_msg_.set("data_type", "IDEA");
    out_msg_.set("item_key", key);
    out_msg_.set("item_name", name);
    pager->Update_Form(&out_msg_);
}

void TfrmSTKNEWS::FormDragDrop(TObject* Sender, TObject* Source, int, int) {
    if (!frmDrag || Sender == Source || all_news_) return;
    const std::string stock = trim_blanks(frmDrag->drag_stock);
    if (stock.empty()) return;
    LumoraForm* from = TfrmDrag::get_src_form(frmDrag);
    if (from && from != this) MySyncManager::instance()->Register(from, this);
    set_Data(stock);
    show_Data();
}

void TfrmSTKNEWS::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtReply_NEWS") {
        if (!gidData->Visible()) return;
        NameValue row(*msg);
        int at = -1;
        const bool added = grid_col->add_row("key", &row, at, false);
        debug(debug_stamp("yyyymmdd") + " row= " + std::to_string(at) +
              ", key= " + platform::big5_cut(row.get("key"), 20) + (added ? ", add = True" : ", add = False") + "\n");
        if (at > 0) {
            gidData->setRow(at);
            StatusBar1->setSimpleText("新增 : " + std::to_string(at) + ", 總共" + std::to_string(news_count()) + " 筆");
            mark_ideas(at);
        }
        return;
    }
    if (type == "KMap_NEWS") {
        for (int r = 1; r < gidData->RowCount(); ++r)
            if (cell("date", r) == msg->get("value")) {
                gidData->setRow(r);
                break;
            }
        return;
    }
    if (type == "input_id") return;
    TfrmPrGrid::Update_Form(msg);
}

void TfrmSTKNEWS::btnQueryClick(TObject*) {
    const TDateTime now = clock();
    const std::string time = FormatDateTime("hh:nn:ss", now);
    debug(time + " STKNEWS::btnQueryClick  ... \n");
    if (has_last_query_ && (now - last_query_) * 86400.0 < 5) {
        debug(time + " STKNEWS::qry Interval < 5 second  ...return \n");
        MessageBox(this, "請稍後再查 (查詢間隔 < 5 秒), 時間 : " + time, "訊息視窗",
                   MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    const NameValue* stock = MyStockBase::instance()->get(edtstock_id->Text());
    labstock_name->setCaption(stock ? stock->get("stock_name") : "");
    settings_changed = true;
    show_Data();
    has_last_query_ = true;
    last_query_ = now;
}

void TfrmSTKNEWS::gidDataDblClickCell(TObject*, int row, int col) {
    if (row < 1 || col == grid_col->get_col_idx("idea")) return;
    cbxIdea->setVisible(false);
    LumoraForm* browser = find_browser();
    if (!browser) return;
    const bool docked = browser->Parent() != nullptr;
    std::string host = setting("PDC_IP");
    if (host.empty()) host = setting("WEB_IP");
    std::string uuid;
    const std::string tcode = request_code(uuid);
    // The row's values come from the server: percent-encoded, they can add
    // no parameter to the address.
    const auto enc = [](const std::string& v) { return WINURL::url_encode(v); };
    const std::string address =
            "https://" + host + "/" + root() +
            "/Query/getStkNews.aspx?svcType=AP&action=GET_CONTENT&news_date=" + enc(cell("date", row)) +
            "&news_seq=" + enc(cell("seqno", row)) + "&tcode=" + enc(tcode) + "&uuid=" + enc(uuid) +
            "&ticket=" + enc(setting("Ticket"));
    // A browser docked on the page keeps its panel's place.
    if (!docked) browser->SetBounds(60, 60, 900, 600);
    browser->set_Data(address);
    // Articles are shown without their scripts.
    NameValue scripts;
    scripts.set("data_type", "setting");
    scripts.set("Scripts", "F");
    browser->Update_Form(&scripts);
    browser->show_Data();
    if (!docked) browser->setFormStyle(fsStayOnTop);
    browser->Show();
    browser->BringToFront();
    const std::string sid = cell("stock_id", row);
    browser->setCaption(sid.empty() ? "新聞" : "[ " + sid + " " + cell("stock_name", row) + " ] 新聞");
}

LumoraForm* TfrmSTKNEWS::find_browser() {
    if (TWinControl* page = forms::find_page_of(this))
        if (LumoraForm* docked = forms::page_form(page, "Browser")) return docked;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<LumoraForm*>(Application->Components(i));
        // One closed a moment ago waits for its release: it is no longer there.
        if (form && !form->Parent() && !form->Releasing() && form->ClassName() == "TfrmBrowser") return form;
    }
    const int id = MyFormFactory::instance()->get_id("Browser");
    return id < 0 ? nullptr : MyFormManager::instance()->reg(id, nullptr);
}

void TfrmSTKNEWS::FormClose(TObject* Sender, TCloseAction& Action) {
    debug_log_.close();
    if (registered_) MyRtReply::instance()->un_reg("NEWS", this);
    Action = caFree;
    TfrmPrGrid::FormClose(Sender, Action);
}
