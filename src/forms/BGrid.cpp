#include "forms/BGrid.h"

#include "account/AccInfo.h"
#include "account/BCInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/GridShared.h"
#include "forms/RtReplyLink.h"
#include "platform/Files.h"

namespace forms {
std::string bracc_of(const std::string& acc_mix) {
    if (acc_mix.size() < 13) return {};
    return acc_mix.substr(0, 4) + acc_mix.substr(5, 6) + acc_mix.substr(12, 1);
}
}  // namespace forms

namespace {
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TButton* new_button(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int width,
                    bool visible) {
    auto* b = new TButton(owner);
    b->setName(name);
    b->setParent(parent);
    b->setCaption(caption);
    b->SetBounds(0, 3, width, 24);
    b->setVisible(visible);
    return b;
}

TLabel* new_label(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int left) {
    auto* l = new TLabel(owner);
    l->setName(name);
    l->setParent(parent);
    l->setCaption(caption);
    l->SetBounds(left, 8, 30, 16);
    l->Font()->Color = clWhite;
    return l;
}
}  // namespace

TfrmBGrid::TfrmBGrid(TComponent* owner, TPanel* host, int kind) : LumoraForm(owner, host, false), grid_kind(kind) {
    isUp = true;
    holder = forms::holder_of(host);
    relay_msg = std::make_unique<NameValue>();
    req_font_size = shown_font_size = 9;
    sort_col = 0;
    build_controls();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
}

TfrmBGrid::~TfrmBGrid() = default;

void TfrmBGrid::build_controls() {
    setColor(clBlack);
    pnlCond = new TPanel(this);
    pnlCond->setName("pnlCond");
    pnlCond->setParent(this);
    pnlCond->setAlign(alTop);
    pnlCond->setHeight(30);
    pnlCond->setColor(clBlack);
    pnlCond->setCaption("");
    lblAccCap = new_label(pnlCond, this, "lblAccCap", "帳號", 4);
    cbxacc_mix = new TComboBox(this);
    cbxacc_mix->setName("cbxacc_mix");
    cbxacc_mix->setParent(pnlCond);
    cbxacc_mix->setStyle(csDropDownList);
    cbxacc_mix->SetBounds(36, 4, 180, 22);
    lblSidCap = new_label(pnlCond, this, "lblSidCap", "股號", 222);
    edtstock_id = new TEdit(this);
    edtstock_id->setName("edtstock_id");
    edtstock_id->setParent(pnlCond);
    edtstock_id->SetBounds(254, 4, 60, 22);
    btnIDQry = new_button(pnlCond, this, "btnIDQry", "碼", 24, true);
    btnIDQry->setLeft(316);
    labstock_name = new_label(pnlCond, this, "labstock_name", "", 344);
    labstock_name->setWidth(70);
    labItem = new_label(pnlCond, this, "labItem", "型態", 418);
    cbxitem_type = new TComboBox(this);
    cbxitem_type->setName("cbxitem_type");
    cbxitem_type->setParent(pnlCond);
    cbxitem_type->setStyle(csDropDownList);
    cbxitem_type->SetBounds(450, 4, 80, 22);
    for (const char* t : {"全部", "整股", "定價", "盤後零股", "盤中零股", "零股"}) cbxitem_type->Items()->Add(t);
    labTType = new_label(pnlCond, this, "labTType", "類別", 536);
    cbxtrade_type = new TComboBox(this);
    cbxtrade_type->setName("cbxtrade_type");
    cbxtrade_type->setParent(pnlCond);
    cbxtrade_type->setStyle(csDropDownList);
    cbxtrade_type->SetBounds(568, 4, 64, 22);
    for (const char* t : {"全部", "現股", "融資", "融券"}) cbxtrade_type->Items()->Add(t);
    cbxtrade_type->setItemIndex(0);
    for (TControl* c : std::initializer_list<TControl*>{labstock_name, labItem, cbxitem_type, labTType, cbxtrade_type})
        type_filters.emplace_back(c, c->Left());
    btnCalNote = new_button(pnlCond, this, "btnCalNote", "計算說明", 70, false);
    btnCal = new_button(pnlCond, this, "btnCal", "試算", 50, false);
    btnReset = new_button(pnlCond, this, "btnReset", "全部還原", 70, false);
    btnSetup = new_button(pnlCond, this, "btnSetup", "設定", 50, false);
    btnQry = new_button(pnlCond, this, "btnQry", "重新查詢", 70, true);
    btnXls = new TBitBtn(this);
    btnXls->setName("btnXls");
    btnXls->setParent(pnlCond);
    btnXls->SetBounds(0, 3, 60, 24);
    btnXls->setCaption("Excel");
    btnXls->setHint("另存 Execl");
    btnXls->setShowHint(true);
    btnHideQry = new_button(pnlCond, this, "btnHideQry", "btnHideQry", 20, false);
    chkAllAcc = new TCheckBox(this);
    chkAllAcc->setName("chkAllAcc");
    chkAllAcc->setParent(pnlCond);
    chkAllAcc->setCaption("所有帳號");
    chkAllAcc->setVisible(false);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(this);
    StatusBar1->setSimplePanel(true);

    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setColor(clBlack);
    gidData->Font()->Color = clWhite;
    gidData->setGridLineColor(static_cast<TColor>(6316128));
    gidData->setFixedCols(0);
    gidData->setFixedRowAlways(true);
    gidData->setDefaultRowHeight(21);
    gidData->setShowSelection(false);
    gidData->setFloatFormat("%.2f");

    cbxacc_mix->OnSelect = [this](TObject* s) { cbxacc_mixSelect(s); };
    chkAllAcc->OnClick = [this](TObject* s) { chkAllAccClick(s); };
    cbxitem_type->OnSelect = [this](TObject* s) { cbxitem_typeSelect(s); };
    cbxtrade_type->OnSelect = [this](TObject* s) { cbxtrade_typeSelect(s); };
    btnQry->OnClick = [this](TObject* s) { btnQryClick(s); };
    edtstock_id->OnChange = [this](TObject* s) { edtstock_idChange(s); };
    btnIDQry->OnClick = [this](TObject* s) { btnIDQryClick(s); };
    btnXls->OnClick = [this](TObject* s) { btnXlsClick(s); };
    btnCalNote->OnClick = [this](TObject* s) { btnCalNoteClick(s); };
    gidData->OnClickSort = [this](TObject* s, int c) { gidDataClickSort(s, c); };
    gidData->OnCanSort = [this](TObject* s, int c, bool& d) { gidDataCanSort(s, c, d); };
    gidData->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    gidData->OnCheckBoxClick = [this](TObject* s, int c, int r, bool st) { gidDataCheckBoxClick(s, c, r, st); };
    gidData->OnRightClickCell = [this](TObject* s, int r, int c) { gidDataRightClickCell(s, r, c); };
    gidData->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidDataMouseDown(s, b, sh, x, y);
    };
}

void TfrmBGrid::FormCreate(TObject*) {
    grid_col = std::make_unique<GridCol>(&grid_lock, gidData);
    gidData->setOptions(gidData->Options()
                        << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goColSizing);
    MyAccInfo::instance()->reg_form(this);
    MyAccInfo::instance()->set_combo(cbxacc_mix, "acc_mix", 0);
    gidData->setWordWrap(false);
    last_trade_type.clear();
    last_item_type.clear();
    last_acc.clear();
    pSid.clear();
    reg_filter.clear();
    in_init = true;
    pm_id_col = aux_col1 = aux_col2 = aux_col3 = check_col = -1;
    btnHideQry->OnClick = nullptr;
}

void TfrmBGrid::FormClose(TObject* Sender, TCloseAction& Action) {
    relay_msg.reset();
    grid_col.reset();
    MyAccInfo::instance()->un_reg_form(this);
    if (grid_kind == 0 && forms::rt_reply().un_reg) forms::rt_reply().un_reg("ORDER", this);
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void TfrmBGrid::log(const std::string& text) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/BGrid.log", forms::local_hms() + text + "\r\n", 1);
}

void TfrmBGrid::show_status(const std::string& text) {
    if (StatusBar1->SimplePanel() || StatusBar1->Panels()->Count() == 0)
        StatusBar1->setSimpleText(text);
    else
        StatusBar1->Panels()->Items(0)->setText(text);
}

void TfrmBGrid::show_requery_status() { show_status("請重新查詢, 時間 : " + forms::local_hms()); }

void TfrmBGrid::run_button(TButton* button) {
    if (button && button->OnClick) button->OnClick(this);
}

void TfrmBGrid::clear_grid() {
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
    gidData->Repaint();
}

void TfrmBGrid::relay(const std::string& data_type, const std::string& key, const std::string& value) {
    if (!holder || !relay_msg || !isUp) return;
    relay_msg->set("data_type", data_type);
    relay_msg->set(key, value);
    holder->Update_Form(relay_msg.get());
}

void TfrmBGrid::cbxacc_mixSelect(TObject* Sender) {
    cur_acc = cbxacc_mix->Text();
    if (cur_acc == last_acc) return;
    const std::string name = ClassName();
    const std::pair<const char*, const char*> tags[] = {{"Dep", "Dep"},  {"Rst", "RstSum"},      {"Rem", "Rem"},
                                                        {"MT", "MTDet"}, {"TodayPF", "TodayPF"}, {"PayNAG", "Pay"}};
    for (const auto& [part, tag] : tags) {
        if (!contains(name, part)) continue;
        MyBCInfo::instance()->setQryFlag(tag, 0);
        break;
    }
    const bool all = cur_acc == "全部";
    const bool was = chkAllAcc->Checked();
    chkAllAcc->setChecked(all);  // a change runs chkAllAccClick
    if (was == all || !Sender) chkAllAccClick(this);
    if (Sender) MyAccInfo::instance()->set_cur_acc(this, cur_acc);
    if (Sender && !in_init) {
        if (grid_kind == 77 && isUp) {
            log(" cbxacc_mixSelect ... acc chg, call  ... btnHideQry ");
            run_button(btnHideQry);
        } else if (grid_kind == 99) {
            clear_grid();
            show_requery_status();
            log(" cbxacc_mixSelect,... acc chg, clear grid... ");
        } else if (grid_kind == 0) {
            filter_data();
        }
    } else if (grid_kind == 99) {
        clear_grid();
        show_requery_status();
        log(" cbxacc_mixSelect,... acc chg, clear grid... ");
    }
    last_acc = cur_acc;
}

void TfrmBGrid::chkAllAccClick(TObject*) {
    if (!grid_col) return;
    reg_filter.clear();
    if (chkAllAcc->Checked()) {
        grid_col->set_filter("acc_mix", "NULL");
        grid_col->set_col_state("acc_mix", 1);
        reg_filter = "ALL";
    } else if (!cur_acc.empty()) {
        reg_filter = forms::bracc_of(cur_acc);
        grid_col->set_filter("acc_mix", "=" + cur_acc);
        grid_col->set_col_state("acc_mix", 0);
    } else {
        return;
    }
    if (grid_kind == 0 && forms::rt_reply().reg) forms::rt_reply().reg("ORDER", this, reg_filter);
    if (in_init) return;
    if ((last_acc == "全部") != (cur_acc == "全部")) init_grid();
    if (grid_kind == 99 || grid_kind == 77) {
        show_requery_status();
        return;
    }
    filter_data();
    forms::fit_grid(gidData);
}

void TfrmBGrid::after_type_filter(const char* log_line) {
    if (in_init) return;
    if (grid_kind != 99 && grid_kind != 77) {
        init_grid();
        filter_data();
        return;
    }
    show_requery_status();
    if (grid_kind == 77 && isUp) {
        log(log_line);
        run_button(btnHideQry);
    }
}

void TfrmBGrid::cbxitem_typeSelect(TObject*) {
    const std::string text = cbxitem_type->Text();
    if (text == last_item_type) return;
    const bool all = text.empty() || text == "全部";
    if (grid_col) {
        grid_col->set_col_state("item_type", all ? 1 : 0);
        grid_col->set_filter("item_type", all ? "NULL" : "=" + text);
    }
    after_type_filter(" Update_Form, cbxitem_typeSelect  ... st");
    relay("FROM_UP_ITEMTYPESel", "item_type_idx", std::to_string(cbxitem_type->ItemIndex()));
    last_item_type = text;
}

void TfrmBGrid::cbxtrade_typeSelect(TObject*) {
    const std::string text = cbxtrade_type->Text();
    if (text == last_trade_type) return;
    std::string filter = "NULL";
    if (text == "現股") filter = "=現";
    if (text == "融資") filter = "=資";
    if (text == "融券") filter = "=券";
    if (grid_col) grid_col->set_filter("trade_type", filter);
    after_type_filter(" Update_Form, cbxtrade_typeSelect  ... st");
    relay("FROM_UP_TTYPESel", "trade_type_idx", std::to_string(cbxtrade_type->ItemIndex()));
    last_trade_type = text;
}

void TfrmBGrid::btnQryClick(TObject*) {
    show_status("查詢中 ... ");
    filter_data();
}

void TfrmBGrid::take_account(const std::string& acc) {
    cur_acc = acc;
    if (acc.empty() || acc == last_acc) return;
    chkAllAcc->setChecked(acc == "全部");
    if (MyIUtil::instance()->select_combo_text(cbxacc_mix, acc)) cbxacc_mixSelect(nullptr);
}

void TfrmBGrid::click_to_show(NameValue* msg) {
    const std::string now = forms::local_hms();
    const std::string tag = msg->get("tag");
    const std::string name = ClassName();
    log(" Update_Form, data_type= click_to_show, tag= " + tag + ", cName= " + name);
    bool run = true;
    if (!tag.empty() && tag != "ALL") {
        if (contains(name, "Dep") && tag != "Dep")
            run = false;
        else if (contains(name, "Pay") && tag != "Pay")
            run = false;
        else if (contains(name, "TodayPF") && tag != "TodayPF")
            run = false;
        else if (contains(name, "Rst") && !contains(tag, "Rst"))
            run = false;
    }
    if (contains(name, "HistPF") || contains(name, "BillDet")) {
        show_status("請重新查詢, 時間 : " + now);
        return;
    }
    if (!run || !isUp) return;
    const std::string silent = " Update_Form, data_type= click_to_show, chk = true, call btnHideQry->OnClick (異動查)";
    if (contains(name, "Dep") || contains(name, "Pay") || contains(name, "TodayPF")) {
        run_button(btnHideQry);
        log(silent);
        return;
    }
    const std::string t = MyDiffDT::instance()->format_time(3);
    std::string start = MyGVar::instance()->get("AUTOBILL_ST");
    std::string end = MyGVar::instance()->get("AUTOBILL_ET");
    if (start.empty()) start = "08:59:30";
    if (end.empty()) end = "13:35:00";
    if (t < start || t > end) {
        log(silent);
        run_button(btnHideQry);
    } else {
        log(" Update_Form, data_type= click_to_show, chk = true, call btnQry->OnClick (強迫查)");
        run_button(btnQry);
    }
}

void TfrmBGrid::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "AccInfo") {
        take_account(msg->get("acc_mix"));
    } else if (type == "click_to_show") {
        click_to_show(msg);
    } else if (type == "clear_data") {
        clear_grid();
    } else if (type == "ColSH") {
        do_col_setting();
    } else if (type == "font_size") {
        req_font_size = forms::requested_font_size(msg->get("size"), msg->get("add_size"), req_font_size, 9);
        if (req_font_size != shown_font_size) {
            forms::set_grid_font_size(gidData, req_font_size);
            forms::fit_grid(gidData);
        }
        shown_font_size = req_font_size;
    } else if (type == "FROM_UP_SH") {
        if (msg->get("pnlCond") == "H") pnlCond->setVisible(false);
    } else if (type == "set_DOWN") {
        isUp = false;
    } else if (isUp) {
        return;
    } else if (type == "FROM_UP_IDSel") {
        edtstock_id->setText(msg->get("stock_id"));
        log(" Update_Form, FROM_UP_IDSel, name= " + ClassName() + ", id= " + msg->get("stock_id"));
        edtstock_idChange(edtstock_id);
    } else if ((type == "FROM_UP_ITEMTYPESel" || type == "FROM_UP_TTYPESel") && grid_kind != 89) {
        const bool item = type == "FROM_UP_ITEMTYPESel";
        log(std::string(" Update_Form, ") + type + ", name= " + ClassName() + ", id= " + msg->get("stock_id"));
        TComboBox* box = item ? cbxitem_type : cbxtrade_type;
        const int index = to_int_trim(msg->get(item ? "item_type_idx" : "trade_type_idx"));
        if (index < 0 || index >= box->Items()->Count()) return;
        box->setItemIndex(index);
        if (item)
            cbxitem_typeSelect(box);
        else
            cbxtrade_typeSelect(box);
    }
}

void TfrmBGrid::set_Data(const std::string& text) { setting_text = forms::decode_settings(text); }

void TfrmBGrid::show_Data() {
    cur_acc = MyAccInfo::instance()->get_cur_acc();
    IUtil* util = MyIUtil::instance();
    bool chosen = false;
    if (cur_acc.empty()) {
        const std::string saved = get_tag_text(setting_text, "<acc>");
        if (!saved.empty()) chosen = util->select_combo_text(cbxacc_mix, saved);
    } else {
        chosen = true;
        util->select_combo_text(cbxacc_mix, cur_acc);
    }
    if (!chosen && cbxacc_mix->Items()->Count() > 0) cbxacc_mix->setItemIndex(0);
    cbxacc_mixSelect(cbxacc_mix);
    if (cur_acc == "全部") chkAllAcc->setChecked(true);
    if (cbxitem_type->Visible()) cbxitem_typeSelect(cbxitem_type);
    if (!setting_text.empty()) {
        const std::string fsz = get_tag_text(setting_text, "<fsz>");
        if (!fsz.empty()) {
            req_font_size = std::max(9, to_int_trim(fsz));
            if (req_font_size != shown_font_size) forms::set_grid_font_size(gidData, req_font_size);
            shown_font_size = req_font_size;
        }
        if (grid_col && contains(ClassName(), "Reply") && contains(setting_text, "<gcol>") &&
            contains(setting_text, "</gcol>"))
            forms::apply_gcol(grid_col.get(), get_tag_text(setting_text, "<gcol>"), false);
    }
    init_grid();
    if (pnlCond->Visible()) {
        if (grid_kind == 99 || grid_kind == 77) {
            show_requery_status();
            if (grid_kind == 77 && isUp) {
                log(" show_Data, call  ... st");
                run_button(btnHideQry);
            }
        } else if (grid_kind != 88) {
            filter_data();
        }
    } else {
        gidData->setRowCount(grid_col ? grid_col->head_rows_count() : 1);
        show_status("查無資料, 查詢時間 : " + forms::local_hms());
    }
    in_init = false;
    forms::fit_grid(gidData);
}

std::string TfrmBGrid::get_setting() {
    std::string s;
    if (req_font_size > 9) s += "<fsz>" + std::to_string(req_font_size) + "</fsz>";
    if (contains(ClassName(), "Reply")) {
        const std::string cols = forms::gcol_entries(grid_col.get(), false);
        if (!cols.empty()) s += "<gcol>" + cols + "</gcol>";
    }
    if (!s.empty() && (grid_kind == 99 || grid_kind == 89)) s = WINURL::encode64(s);
    return s;
}
