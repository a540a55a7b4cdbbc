// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/RtSelStock.h"

#include <ace/Guard_T.h>

#include <set>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/GridShared.h"
#include "forms/RtReplyLink.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace {

constexpr int kMaxRows = 500;  // the header and 499 records
constexpr TColor kGridLines = static_cast<TColor>(96 | (96 << 8) | (96 << 16));
const char* const kStream = "DYNAMIC_STKS";

// One set for all selection forms, created at the first call. It holds addresses only as
// identities and does not own the forms; inserting a form twice still counts it once.
std::set<const TfrmRtSelStock*>& stream_forms() {
    static std::set<const TfrmRtSelStock*> forms;
    return forms;
}

}  // namespace

int TfrmRtSelStock::subscribers() { return static_cast<int>(stream_forms().size()); }

TfrmRtSelStock::TfrmRtSelStock(TComponent* owner_, TPanel* host) : TfrmPrGrid(owner_, host) {
    setCaption("即時選股");
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(26);
    Panel1->setAlignment(taLeftJustify);
    Panel1->setCaption(" 即時選股");
    cbxType = new TComboBox(this);
    cbxType->setName("cbxType");
    cbxType->setParent(Panel1);
    cbxType->setStyle(csDropDownList);
    cbxType->SetBounds(70, 2, 180, 22);
    // Fills cbxType, so it has to come after the combo box is created.
    read_conditions();
}

// A form destroyed without FormClose must not leave its address behind, or the stream would count
// as in use for good. After a normal close there is nothing left to erase.
TfrmRtSelStock::~TfrmRtSelStock() { stream_forms().erase(this); }

// Each usable line is "code,name". Both directions are kept because show_Data looks up the name of
// a saved code and cbxTypeSelect the code of a chosen name. If a code is repeated, its last name
// wins in code_to_name, while every name stays in the list.
void TfrmRtSelStock::read_conditions() {
    const std::string text = read_file_text("ini/rt_sel_stk.ini");
    if (SplitListPtr lines = split_to_list(text, "\n"))
        for (std::string line : *lines) {
            // Splitting at "\n" leaves the "\r" of a Windows line end, which would otherwise
            // become part of the name and break lookups by it.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only the first comma separates, so "A1,up, strong" gives the code "A1" and the name
            // "up, strong".
            const std::size_t comma = line.find(',');
            if (comma == std::string::npos) continue;
            const std::string code = line.substr(0, comma), name = line.substr(comma + 1);
            if (code.empty() || name.empty()) continue;
            code_to_name[code] = name;
            name_to_code[name] = code;
            cbxType->Items()->Add(name);
        }
    // The first condition of the file is the default choice; with no item selected show_Data would
    // not subscribe.
    if (cbxType->Items()->Count() > 0) cbxType->setItemIndex(0);
}

void TfrmRtSelStock::FormCreate(TObject* Sender) {
    TfrmPrGrid::FormCreate(Sender);
    gidData->setColor(clBlack);
    gidData->setFixedColor(clBlack);
    gidData->FixedFont()->Color = clWhite;
    gidData->Font()->Color = clWhite;
    gidData->setGridLineColor(kGridLines);
    gidData->setSelectionRectangle(false);
    gidData->setShowSelection(false);
    grid_col->add_col("time", " 時　間 ", 65, 1);
    grid_col->add_col("stock_id", "代 碼", 50, 1);
    grid_col->add_col("stock_name", "名　稱", 55, 1);
    grid_col->add_col("cond", "　條　　　　　件　", 130, 1);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    cbxType->OnSelect = [this](TObject* s) { cbxTypeSelect(s); };
    cbxType->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { cbxTypeKeyDown(s, k, sh); };
    // Comes after the add_col calls, because init_grid looks up the positions of the columns added
    // above.
    init_grid();
}

// The column positions are read only after order_cols, which may move columns. insert_row writes
// through these four numbers, so they must be read again whenever the order changes.
void TfrmRtSelStock::init_grid() {
    grid_col->order_cols();
    grid_col->set_grid();
    time_col = grid_col->get_col_idx("time");
    stock_id_col = grid_col->get_col_idx("stock_id");
    stock_name_col = grid_col->get_col_idx("stock_name");
    cond_col = grid_col->get_col_idx("cond");
}

void TfrmRtSelStock::cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
    // The form's own key handling has run by now; a zero key tells the VCL it is used up, so the
    // combo box does not also change its selection.
    Key = 0;
}

void TfrmRtSelStock::show_Data() {
    StatusBar1->setVisible(false);
    cur_code.clear();
    // The code is taken only when both its opening and closing tag are present; otherwise cur_code
    // stays empty at this point.
    if (setting_text.find("<code>") != std::string::npos && setting_text.find("</code>") != std::string::npos) {
        cur_code = get_tag_text(setting_text, "<code>");
        std::string name;
        if (cur_code == "全部")
            name = "全部";
        else if (auto it = code_to_name.find(cur_code); it != code_to_name.end())
            name = it->second;
        if (!cur_code.empty() && !name.empty()) {
            const int at = cbxType->Items()->IndexOf(name);
            if (at >= 0) {
                cbxType->setItemIndex(at);
            } else if (cbxType->Items()->Count() > 0) {
                // Reached when "全部" was saved but the list has no item of that name. The first
                // condition is selected and cur_code takes its code, so that the box and the
                // filter in Update_Form agree.
                cbxType->setItemIndex(0);
                auto code = name_to_code.find(cbxType->Items()->Strings(0));
                cur_code = code == name_to_code.end() ? cur_code : code->second;
            }
        }
    }
    TfrmPrGrid::show_Data();
    // The condition shown is the one a later choice is compared with, so
    // choosing it again keeps its rows.
    if (cur_code != "全部") prev_code = cur_code;
    // With nothing to choose the form does not join the stream; subscribed stays as it was and
    // FormClose then has no stream to give up on its account.
    if (cbxType->Items()->Count() == 0 || cbxType->ItemIndex() < 0) return;
    forms::rt_reg(this, "", kStream);
    forms::rt_getRankingStks(kStream);
    stream_forms().insert(this);
    subscribed = true;
    if (forms::rt_reply().reg) forms::rt_reply().reg("NEWS", this, "ALL");
}

void TfrmRtSelStock::cbxTypeSelect(TObject*) {
    const std::string name = cbxType->Text();
    if (name == "全部") {
        cur_code = "全部";
        // prev_code is left alone, so going from a condition to "全部" and back to the same
        // condition returns early below and keeps the rows.
        return;
    }
    auto it = name_to_code.find(name);
    if (it == name_to_code.end()) return;
    cur_code = it->second;
    if (cur_code == prev_code) return;
    prev_code = cur_code;
    // The same lock as in insert_row, so no record is inserted between clearing the cells and
    // cutting the grid to its header.
    ACE_Guard<GridLock> guard(grid_lock);
    gidData->ClearNormalCells();
    gidData->setRowCount(1);
}

void TfrmRtSelStock::filter_data() {
    if (cur_code.empty() && cbxType->Items()->Count() > 0) {
        if (cbxType->ItemIndex() == 0) {
            cur_code = "全部";
        } else if (auto it = name_to_code.find(cbxType->Text()); it != name_to_code.end()) {
            cur_code = it->second;
        }
    }
    forms::fit_grid(gidData);
    // Fitted while still empty, the columns keep at least their own widths.
    for (const Grid_Col& c : grid_col->get_cols())
        if (c.pos >= 0 && c.pos < gidData->ColCount() && gidData->ColWidths(c.pos) < c.width)
            gidData->setColWidths(c.pos, c.width);
}

// Writes the record into row 1, below the header, so the newest is on top. A grid with only its
// header first gets a second row, a blank row is filled as it is, and otherwise a new row pushes
// the older ones down.
void TfrmRtSelStock::insert_row(const std::string& time, const std::string& id, const std::string& cond) {
    ACE_Guard<GridLock> guard(grid_lock);
    // An emptied grid keeps one blank row under the header: it is the first
    // record's row.
    const bool blank = gidData->RowCount() == 2 && gidData->Cells(stock_id_col, 1).empty();
    if (gidData->RowCount() < 2)
        gidData->setRowCount(2);
    else if (!blank)
        gidData->InsertRows(1, 1);
    gidData->setCells(time_col, 1, time);
    gidData->setCells(stock_id_col, 1, id);
    gidData->setCells(stock_name_col, 1, MyStockBase::instance()->get_value(id, "stock_name"));
    gidData->setCells(cond_col, 1, cond);
    // The cut falls on the last row, the oldest record: a full grid of 500 rows grows to 501 and
    // goes back to 500.
    if (gidData->RowCount() >= kMaxRows) gidData->setRowCount(kMaxRows);
}

// Records of other conditions are dropped, not kept for later, so a newly chosen condition fills
// only from messages that arrive afterwards. The four types handled here do not reach the base
// class, not even when their record is dropped.
void TfrmRtSelStock::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        // The test for an empty cur_code keeps a message without a code from matching a form
        // without a condition.
        if (msg->get("Wis_type") == kStream && !cur_code.empty() && msg->get("code") == cur_code)
            insert_row(msg->get("time"), msg->id, msg->get("msg"));
    } else if (type == "RtReply_NEWS") {
        if (!msg->get("stock_id").empty() && cur_code == "STK_NEWS")
            insert_row(msg->get("time"), msg->get("stock_id"), "新聞題材股");
    } else if (type == "DisConnect") {
        forms::rt_getRankingStks("UN_DYNAMIC_STKS");
    } else if (type == "Connected") {
        // The stream is asked for again after a reconnection; the form stayed in the set of stream
        // forms meanwhile.
        forms::rt_getRankingStks(kStream);
    } else {
        TfrmPrGrid::Update_Form(msg);
    }
}

std::string TfrmRtSelStock::get_setting() {
    GVar* vars = MyGVar::instance();
    // "N" asks the base class for plain text, so that the code can be appended and the whole
    // encoded once. show_Data reads the code back from its tags.
    vars->set("ENC", "N");
    std::string text = TfrmPrGrid::get_setting();
    vars->set("ENC", "");
    return WINURL::encode64(text + "<code>" + cur_code + "</code>");
}

void TfrmRtSelStock::FormClose(TObject* Sender, TCloseAction& Action) {
    if (forms::rt_reply().un_reg) forms::rt_reply().un_reg("NEWS", this);
    forms::rt_un_reg(this, 0);
    // Another selection form still showing the stream keeps it.
    if (subscribed && stream_forms().erase(this) && stream_forms().empty()) forms::rt_getRankingStks("UN_DYNAMIC_STKS");
    subscribed = false;
    // caFree has the VCL free the form after closing, so it must not be used afterwards.
    Action = caFree;
    TfrmPrGrid::FormClose(Sender, Action);
}

void TfrmRtSelStock::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    // Goes by grid position, not by time_col: whichever column stands first is centred, as is the
    // header.
    HAlign = ARow == 0 || ACol == 0 ? taCenter : taLeftJustify;
}
