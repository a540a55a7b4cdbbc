/*
 * Edits the user's groups of instruments on a private copy and hands the whole set to the store on
 * OK. show_Data fills selfList from the store; curGroup points to the record of the group chosen
 * in cbxSelf, and gidSelect shows its instruments. Candidates come from cbxTseOtc through gidInd
 * into gidStock, or from a text search straight into gidStock, and are added to gidSelect from
 * there. An edit of gidSelect is written back by update_Self_nV, and stkCnt, the total over the
 * groups, has to follow it. show_Data must run before the user can edit.
 */
#include "misc/TfrmMainTain.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "misc/PickerParts.h"
#include "misc/StockSearch.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "stores/FexVar.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

namespace {

using misc::parts::has;
using misc::parts::product_name;
using misc::parts::put;

const char* kInfo = "訊息視窗";
const char* kAsk = "詢問視窗";

TButton* button(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y, int w = 60,
                int h = 26) {
    return misc::parts::button(owner, parent, name, caption, x, y, w, h);
}

// No fixed rows or columns, so a grid row number is also the index in the list it was filled from,
// and an empty list is a grid of 0 rows.
void plain_grid(TAdvStringGrid* g, int cols) {
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setColCount(cols);
    g->setRowCount(0);
    g->setOptions(TGridOptions() << goVertLine << goHorzLine << goRowSelect);
    g->setDefaultRowHeight(20);
    g->setScrollBars(ssVertical);
}

// The last column fills what the others leave of the grid's width.
void fill_last_column(TAdvStringGrid* g) {
    // Sums every column but the last and keeps 22 pixels free, with 20 as the least width. A grid
    // 252 wide with a first column of 78 gives 252 - 78 - 22 = 152. Call it again whenever another
    // column's width changes.
    int used = 0;
    for (int c = 0; c + 1 < g->ColCount(); ++c) used += g->ColWidths(c);
    g->setColWidths(g->ColCount() - 1, std::max(20, g->Width() - used - 22));
}

// Counts commas plus one: "2330,2317" has 1 comma and gives 2. A trailing comma would count as one
// more instrument, so lists must pass through without_trailing_comma first.
int field_count(const std::string& list) {
    if (list.empty()) return 0;
    return static_cast<int>(std::count(list.begin(), list.end(), ',')) + 1;
}

std::string without_trailing_comma(std::string list) {
    if (!list.empty() && list.back() == ',') list.pop_back();
    return list;
}

// A grid here can have no rows at all, so the current row is checked against the row count before
// its cells are read.
bool valid_row(const TAdvStringGrid* g) { return g->RowCount() > 0 && g->Row() >= 0 && g->Row() < g->RowCount(); }

// One row of the market selector's table.
struct Market {
    // The caption in the selector and also the key by which cbxTseOtcChange and gidIndClick
    // recognise the market; a changed text must be changed in gidIndClick too.
    const char* text;
    // The group under which the store lists this market's categories.
    const char* category_key;
    // Pixels for the id column of gidStock while this market is chosen.
    int id_width;
};

// The order counts: cbxTseOtcChange takes a row's index here as the kind that decides how category
// codes are cut, named and sorted. A row inserted in the middle would shift the kinds after it.
const Market kMarkets[] = {{"上市", "#IC-TSE#", 50},        {"上櫃", "#IC-OTC#", 50},
                           {"興櫃", "#IC-EMG#", 50},        {"期貨-指數", "^FUR-MAIN^", 55},
                           {"期貨-個股", "^FUR-STK^", 55},  {"選擇權-指數", "^OPT-MAIN^", 80},
                           {"選擇權-個股", "^OPT-STK^", 80}};

}  // namespace

namespace misc {

// Returns the message to show, or an empty string for a usable name. The forbidden marks come
// first so that each gets its own message; whatever else is not allowed falls to the general one.
std::string self_group_name_problem(const std::string& name, bool renaming) {
    if (name.empty()) return renaming ? "自選股群組, 不得更名為空白 !" : "請輸入自選股群組 !";
    // Searched as characters: a byte of a multi-byte character never counts
    // as one of these ASCII marks.
    static const std::pair<char, const char*> marks[] = {
            {'\t', "自選股群組名稱不可含有 tab !"}, {'#', "自選股群組名稱不可含有 '#' !"},
            {';', "自選股群組名稱不可含有 ';' !"},  {',', "自選股群組名稱不可含有 ',' !"},
            {':', "自選股群組名稱不可含有 ':' !"},  {'/', "自選股群組名稱不可含有 '/' !"},
            {'[', "自選股群組名稱不可含有 '[' !"},  {']', "自選股群組名稱不可含有 ']' "},
            {'&', "自選股群組名稱不可含有 '&' "},   {'\\', "自選股群組名稱不可含有 '\\' "}};
    for (const auto& m : marks)
        if (name.find(m.first) != std::string::npos) return m.second;
    // The character classes are judged on the name's Big5 form, which the
    // web service keeps; a character without one cannot be saved.
    const char* only = "自選股群組名稱只能輸入中文、英文、數字";
    // Receives the number of characters that have no Big5 form; one is enough to refuse the name.
    std::size_t bad = 0;
    const std::string big5 = platform::utf8_to_big5(name, &bad);
    if (bad) return only;
    // Walks the bytes by character. A lead byte from 0xA1 to 0xF9 takes its second byte with it,
    // since that byte can look like an ASCII mark: "功" is A5 5C, and 5C alone would be a backslash
    // and be refused.
    for (std::size_t i = 0; i < big5.size(); ++i) {
        const auto c = static_cast<unsigned char>(big5[i]);
        if (c >= 0xA1 && c <= 0xF9) {
            ++i;
            continue;
        }
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
        return only;
    }
    return {};
}

// The form is not deleted here: FormClose asks for it to be freed when it closes. The groups are
// loaded before the modal loop starts, so the first view is already filled.
void run_main_tain() {
    auto* form = new TfrmMainTain(Application);
    form->show_Data();
    form->ShowModal();
}

}  // namespace misc

// Builds the controls, connects the handlers, opens the log and calls FormCreate last, because
// FormCreate already runs the selector's handlers, which use the grids, the label and the log.
TfrmMainTain::TfrmMainTain(TComponent* owner) : LumoraForm(owner, nullptr) {
    setName("frmMainTain");
    setCaption("自選股設定  ");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    // Placed over the main window, never at the screen's corner under a
    // window manager's title bar.
    setPosition(poMainFormCenter);
    setClientWidth(640);
    setClientHeight(430);

    cbxTseOtc = put<TComboBox>(this, this, "cbxTseOtc", 8, 8, 140, 24);
    cbxTseOtc->setStyle(csDropDownList);
    Label1 = put<TLabel>(this, this, "Label1", 156, 12, 62, 18);
    Label1->setCaption("代碼/名稱");
    editFind = put<TEdit>(this, this, "editFind", 220, 8, 80, 24);
    labID = put<TLabel>(this, this, "labID", 8, 38, 292, 18);
    labID->setAutoSize(false);
    labID->setCaption("");
    gidInd = put<TAdvStringGrid>(this, this, "gidInd", 8, 60, 120, 326);
    gidStock = put<TAdvStringGrid>(this, this, "gidStock", 132, 60, 168, 326);

    btn0Select = button(this, this, "btn0Select", "加入", 310, 120);
    btn0SelectAll = button(this, this, "btn0SelectAll", "全選", 310, 152);
    btn0Delete = button(this, this, "btn0Delete", "刪除", 310, 184);
    btn0MoveUp = button(this, this, "btn0MoveUp", "上移", 310, 240);
    btn0MoveDown = button(this, this, "btn0MoveDown", "下移", 310, 272);
    btn0Sort = button(this, this, "btn0Sort", "排序", 310, 304);

    grpSelf = put<TGroupBox>(this, this, "grpSelf", 380, 4, 252, 104);
    grpSelf->setCaption("自選股群組");
    cbxSelf = put<TComboBox>(this, grpSelf, "cbxSelf", 8, 20, 236, 24);
    cbxSelf->setStyle(csDropDownList);
    edSelfStock = put<TEdit>(this, grpSelf, "edSelfStock", 8, 48, 112, 24);
    btn0InsertGroup = button(this, grpSelf, "btn0InsertGroup", "新增", 124, 47, 58);
    btn0ModifyGroup = button(this, grpSelf, "btn0ModifyGroup", "更名", 186, 47, 58);
    btn0DeleteGroup = button(this, grpSelf, "btn0DeleteGroup", "刪除", 8, 75, 58);
    btnGrpMvUp = button(this, grpSelf, "btnGrpMvUp", "前移", 70, 75, 58);
    btnGrpMvDn = button(this, grpSelf, "btnGrpMvDn", "後移", 132, 75, 58);
    gidSelect = put<TAdvStringGrid>(this, this, "gidSelect", 380, 112, 252, 274);

    ledCnt = new TLabeledEdit(this);
    ledCnt->setName("ledCnt");
    ledCnt->setLabelPosition(lpLeft);
    ledCnt->EditLabel()->setCaption("目前 / 總數");
    ledCnt->setParent(this);
    ledCnt->SetBounds(84, 398, 100, 24);
    ledCnt->setReadOnly(true);
    ledCnt->setText("");
    btnOK = button(this, this, "btnOK", "確認", 440, 396, 90, 28);
    btnCancel = button(this, this, "btnCancel", "取消", 542, 396, 90, 28);
    // Escape is the cancel button, as in every dialog.
    btnCancel->setCancel(true);

    cbxSelf->OnChange = [this](TObject* s) { cbxSelfChange(s); };
    edSelfStock->OnEnter = [this](TObject*) { edSelfStock->SelectAll(); };
    // Return in the name field acts as the button "新增". The key is consumed even when the field is
    // empty, so it goes no further.
    edSelfStock->OnKeyPress = [this](TObject* s, wchar_t& key) {
        if (key != L'\r') return;
        key = 0;
        if (edSelfStock->Text().empty()) return;
        log(" edSelfStockKeyPress ... press return and not empty  ... call btn0InsertGroupClick ");
        btn0InsertGroupClick(s);
    };
    btn0InsertGroup->OnClick = [this](TObject* s) { btn0InsertGroupClick(s); };
    btn0ModifyGroup->OnClick = [this](TObject* s) { btn0ModifyGroupClick(s); };
    btn0DeleteGroup->OnClick = [this](TObject* s) { btn0DeleteGroupClick(s); };
    btnGrpMvUp->OnClick = [this](TObject* s) { btnGrpMvUpClick(s); };
    // Both move buttons share one handler, which tells them apart by the caption of the sender.
    btnGrpMvDn->OnClick = [this](TObject* s) { btnGrpMvUpClick(s); };
    btn0Select->OnClick = [this](TObject* s) { btn0SelectClick(s); };
    btn0SelectAll->OnClick = [this](TObject* s) { btn0SelectAllClick(s); };
    btn0Delete->OnClick = [this](TObject* s) { btn0DeleteClick(s); };
    gidSelect->OnDblClickCell = [this](TObject* s, int, int) { btn0DeleteClick(s); };
    gidSelect->OnClickCell = [this](TObject* s, int, int) { gidStockClick(s); };
    btn0MoveUp->OnClick = [this](TObject* s) { btn0MoveUpClick(s); };
    btn0MoveDown->OnClick = [this](TObject* s) { btn0MoveDownClick(s); };
    btn0Sort->OnClick = [this](TObject* s) { btn0SortClick(s); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    cbxTseOtc->OnChange = [this](TObject* s) { cbxTseOtcChange(s); };
    gidInd->OnClickCell = [this](TObject* s, int, int) { gidIndClick(s); };
    gidStock->OnClickCell = [this](TObject* s, int, int) { gidStockClick(s); };
    gidStock->OnDblClickCell = [this](TObject* s, int r, int) {
        log(" gidStockDblClickCell ...  row= " + std::to_string(r));
        btn0SelectClick(s);
    };
    editFind->OnChange = [this](TObject* s) { editFindChange(s); };
    editFind->OnEnter = [this](TObject*) { editFind->SelectAll(); };
    editFind->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { editFindKeyDown(s, key, shift); };
    editFind->OnKeyPress = [this](TObject* s, wchar_t& key) { editFindKeyPress(s, key); };

    // The log of the day (server date) beside the other logs.
    const std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    const std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_maintain.log";
    // Appends, so several sessions of a day share one file, readable and writable by its owner
    // alone; child processes do not inherit the descriptor.
    log_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd >= 0) {
        const std::string first = "\n" + FormatDateTime("hh:nn:ss", Now()) + " ========= begin ============= \n";
        // If even the first line can't be written the log is switched off for this form; -1 makes
        // each later log call return at once.
        if (::write(log_fd, first.data(), first.size()) < 0) {
            ::close(log_fd);
            log_fd = -1;
        }
    }
    // The limit on the sum over the groups, read once here; the limits per group and on the number
    // of groups are asked of the store at each use.
    limitCnt = MySelfStock::instance()->get_max_stock();
    stkCnt = 0;
    sortAsc = true;
    FormCreate();
}

// Closes the log of a form destroyed without FormClose; after FormClose the descriptor is -1 and
// is not closed a second time.
TfrmMainTain::~TfrmMainTain() {
    if (log_fd >= 0) ::close(log_fd);
}

void TfrmMainTain::FormCreate() {
    SelfStock* store = MySelfStock::instance();
    setCaption("自選股設定 -- [最多" + std::to_string(store->get_max_group()) + "組, 每組最多" +
               std::to_string(store->get_max_group_stock()) + "檔股票, 總數最多" +
               std::to_string(store->get_max_stock()) + "檔股票]");
    plain_grid(gidInd, 2);
    // The category code is kept in a column one pixel wide: the user sees the name only, while
    // gidIndClick reads the code from the cell.
    gidInd->setColWidths(0, 1);
    fill_last_column(gidInd);
    plain_grid(gidStock, 2);
    gidStock->setColWidths(0, 85);
    fill_last_column(gidStock);
    plain_grid(gidSelect, 2);
    gidSelect->setColWidths(0, 78);
    fill_last_column(gidSelect);

    StockGroup* groups = MyStockGroup::instance();
    for (const Market& m : kMarkets) cbxTseOtc->Items()->Add(m.text);
    SplitListPtr industries = split_to_list(groups->get_group_data("#INDY#"), ",");
    if (industries) {
        // Industry entries follow the fixed markets. A key such as "Indy24" gives the two
        // characters "24" and the entry "24-" plus its name; cbxTseOtcChange cuts the first two
        // characters off again to rebuild the key.
        for (const std::string& k : *industries) {
            if (k.empty()) continue;
            const std::string two = k.size() >= 6 ? k.substr(4, 2) : (k.size() > 4 ? k.substr(4) : std::string());
            cbxTseOtc->Items()->Add(two + "-" + groups->get_group_name(k));
        }
    }
    cbxTseOtc->setItemIndex(0);
    // Called directly to fill gidInd and, through it, gidStock for the first market.
    cbxTseOtcChange(cbxTseOtc);
}

void TfrmMainTain::FormClose(TObject*, TCloseAction& Action) {
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
    Action = caFree;
}

void TfrmMainTain::log(const std::string& entry) {
    if (log_fd < 0) return;
    // The entry follows the time without a separator, which is why the callers start their texts
    // with a blank.
    const std::string line = FormatDateTime("hh:nn:ss", Now()) + entry + "\n";
    // A failed write loses this line only; editing goes on and the next entry tries again.
    if (::write(log_fd, line.data(), line.size()) < 0) return;
}

void TfrmMainTain::refuse(const std::string& text) { MessageBox(this, text, kInfo, MB_OK | MB_ICONERROR | MB_TOPMOST); }

bool TfrmMainTain::ask(const std::string& text) {
    return MessageBox(this, text, kAsk, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

// Used when the search led to no usable instrument: after the message the focus returns to the
// search text, all of it selected, so that typing replaces it.
void TfrmMainTain::refuse_search(const std::string& text) {
    refuse(text);
    if (editFind->CanFocus()) editFind->SetFocus();
    editFind->SelectAll();
}

// --- building and showing ------------------------------------------------------------------

void TfrmMainTain::show_Data() {
    // Starts again from nothing, so a second call reloads the groups instead of doubling them.
    // curGroup must be cleared with the list, since it points into the records just freed.
    stkCnt = 0;
    selfList.clear();
    curGroup = nullptr;
    SelfStock* store = MySelfStock::instance();
    // The selector is filled by the store and selfList by the loop below. Group positions in the
    // two have to agree, as renaming rebuilds the selector from selfList and keeps the index.
    store->set_combo_by_name(cbxSelf);
    for (const auto& g : store->get_groups()) {
        // A new record per group keeps the edits away from the store until OK.
        auto record = std::make_unique<NameValue>();
        record->set("id", g->get("id"));
        record->set("name", g->get("name"));
        // Copied only when it has a value, so a group without it does not gain an empty field.
        if (!g->get("oriGpStkCnt").empty()) record->set("oriGpStkCnt", g->get("oriGpStkCnt"));
        const std::string list = without_trailing_comma(g->get("list"));
        record->set("list", list);
        if (!list.empty()) {
            const int n = field_count(list);
            // An instrument that stands in two groups counts twice, here and against the overall
            // limit.
            stkCnt += n;
            log(" gName= " + g->get("name") + "(" + std::to_string(n) + ") + ");
        }
        selfList.push_back(std::move(record));
    }
    // Opens on the group the setting names; when it is empty or no longer among the groups, the
    // first one is taken. With no groups at all nothing is selected.
    const std::string wanted = MyGVar::instance()->get("cur_self_name");
    int index = wanted.empty() ? -1 : cbxSelf->Items()->IndexOf(wanted);
    if (index < 0) index = 0;
    if (index < cbxSelf->Items()->Count()) {
        cbxSelf->setItemIndex(index);
        cbxSelfChange(cbxSelf);
    }
    log(" show_Data ... stkCnt(total)= " + std::to_string(stkCnt));
}

std::string TfrmMainTain::selected_name() const {
    const int i = cbxSelf->ItemIndex();
    return i >= 0 && i < cbxSelf->Items()->Count() ? cbxSelf->Items()->Strings(i) : std::string();
}

// Makes the selected group current and shows its instruments. Handlers that select another group
// call it after setting the index; renaming and moving need not, as the same record stays current.
void TfrmMainTain::cbxSelfChange(TObject*) {
    const std::string name = selected_name();
    curGroup = nullptr;
    // Looks the record up by name and stops at the first match, so group names have to be unique.
    for (auto& g : selfList)
        if (g->get("name") == name) {
            curGroup = g.get();
            break;
        }
    log(" gp_name= " + name);
    if (!curGroup) return;
    const std::string list = curGroup->get("list");
    log(" list= " + list);
    // Cleared before the split, so that a group with an empty list leaves an empty grid and not
    // the rows of the group shown before.
    gidSelect->setRowCount(0);
    SplitListPtr ids = split_to_list(list, ",");
    if (ids) {
        StockBase* base = MyStockBase::instance();
        gidSelect->setRowCount(static_cast<int>(ids->size()));
        for (int r = 0; r < static_cast<int>(ids->size()); ++r) {
            const std::string& id = (*ids)[static_cast<std::size_t>(r)];
            gidSelect->setCells(0, r, id);
            // Names are not stored in the group; they are looked up by id each time it is shown.
            gidSelect->setCells(1, r, base->get_value(id, "stock_name"));
        }
        gidSelect->setRow(0);
    }
    show_counter();
    log(ledCnt->Text());
}

int TfrmMainTain::group_count(const NameValue* group) const { return group ? field_count(group->get("list")) : 0; }

// Taken from the grid and not from the record's list, so the count is already right while rows are
// being added and update_Self_nV has not yet run.
int TfrmMainTain::shown_count() const { return curGroup ? gidSelect->RowCount() : 0; }

void TfrmMainTain::show_counter() {
    if (selfList.empty()) {
        ledCnt->setText(" 0 / 0");
        return;
    }
    // The shown group's count before the total: 3 instruments here and 12 over the groups read " 3
    // / 12".
    ledCnt->setText(" " + std::to_string(shown_count()) + " / " + std::to_string(stkCnt));
}

// Rebuilds the current record's list from the grid, in row order, with commas between ids and none
// at the end. Until it runs, a change in the grid would be lost on switching groups or on OK.
void TfrmMainTain::update_Self_nV() {
    if (!curGroup) return;
    std::string list;
    for (int r = 0; r < gidSelect->RowCount(); ++r) {
        if (r) list += ",";
        list += trim_blanks(gidSelect->Cells(0, r));
    }
    curGroup->set("list", list);
    log(" update_Self_nV ... list= " + list + ", cnt= " + std::to_string(gidSelect->RowCount()));
}

// Compares the text with the id column and also looks for it inside the names. A hit has a side
// effect: its row becomes the current one, which shows the user where the instrument already is.
bool TfrmMainTain::findSelfStock(const std::string& id) {
    for (int r = 0; r < gidSelect->RowCount(); ++r) {
        if (gidSelect->Cells(0, r) == id || gidSelect->Cells(1, r).find(id) != std::string::npos) {
            gidSelect->setRow(r);
            return true;
        }
    }
    return false;
}

// --- groups ------------------------------------------------------------------------------

std::string TfrmMainTain::name_problem(const std::string& name, bool renaming) const {
    return misc::self_group_name_problem(name, renaming);
}

void TfrmMainTain::btn0InsertGroupClick(TObject*) {
    log(" btn0InsertGroupClick ... ");
    const std::string name = edSelfStock->Text();
    const std::string problem = name_problem(name, false);
    if (!problem.empty()) {
        log(" " + problem + " ");
        refuse(problem);
        if (edSelfStock->CanFocus()) edSelfStock->SetFocus();
        return;
    }
    const int limit = MySelfStock::instance()->get_max_group();
    // The group limit is tested before the question, so the user does not confirm something that
    // is then refused.
    if (cbxSelf->Items()->Count() >= limit) {
        log("  over grpCnt= " + std::to_string(limit) + " ");
        refuse("自選股: 群組數已經超過 " + std::to_string(limit) + " 組 !");
        return;
    }
    if (!ask("是否新增自選股群組 : " + name + " ?")) return;
    // A name already in use creates no second group; after the message the existing one is
    // selected and shown by the common path below.
    const int existing = cbxSelf->Items()->IndexOf(name);
    if (existing >= 0) {
        log(" " + name + " 自選股群組已存在");
        refuse(name + " 自選股群組已存在");
        cbxSelf->setItemIndex(existing);
    } else {
        // The new group starts empty, so stkCnt does not change. Growing selfList moves only the
        // owning pointers, not the records they point to.
        auto record = std::make_unique<NameValue>();
        record->set("id", MySelfStock::instance()->new_group_id());
        record->set("name", name);
        record->set("list", "");
        selfList.push_back(std::move(record));
        cbxSelf->Items()->Add(name);
        cbxSelf->setItemIndex(cbxSelf->Items()->Count() - 1);
        log(" add grp= " + name);
    }
    cbxSelfChange(cbxSelf);
    edSelfStock->setText("");
    // The focus goes to the search field, ready for the first instrument of the group.
    if (editFind->CanFocus()) editFind->SetFocus();
}

void TfrmMainTain::btn0ModifyGroupClick(TObject*) {
    const std::string name = edSelfStock->Text();
    std::string problem = name_problem(name, true);
    if (!name.empty()) log(" btn0ModifyGroupClick ... msg= " + problem);
    // Another group of that name would be unreachable: every lookup by name
    // takes the first.
    const int same = cbxSelf->Items()->IndexOf(name);
    // The group's own index is let through, so renaming a group to its present name is not
    // reported as a duplicate.
    if (problem.empty() && same >= 0 && same != cbxSelf->ItemIndex()) problem = name + " 自選股群組已存在";
    if (!problem.empty()) {
        refuse(problem);
        if (edSelfStock->CanFocus()) edSelfStock->SetFocus();
        return;
    }
    if (!ask("自選股群組 : " + selected_name() + ", 是否更名為 " + name + " ?")) return;
    const int index = cbxSelf->ItemIndex();
    log(" (YES) idx= " + std::to_string(index));
    if (index < 0 || index >= cbxSelf->Items()->Count() || !curGroup) return;
    curGroup->set("name", name);
    // The selector is refilled from selfList, which clears its selection; the index is restored
    // afterwards. The instruments are the same, so gidSelect is not reloaded.
    cbxSelf->Items()->Clear();
    for (const auto& g : selfList) cbxSelf->Items()->Add(g->get("name"));
    cbxSelf->setItemIndex(index);
    edSelfStock->setText("");
}

void TfrmMainTain::btn0DeleteGroupClick(TObject*) {
    if (cbxSelf->Items()->Count() == 0) return;
    const std::string name = selected_name();
    log(" btn0DeleteGroupClick ...  gNa= " + name);
    if (!ask("是否刪除自選股群組 : " + name + " ?")) return;
    if (!curGroup) return;
    const int index = cbxSelf->ItemIndex();
    // Counted before the erase, because the list belongs to the record that the erase frees.
    stkCnt -= group_count(curGroup);
    // Found by address and not by name, so exactly the record on show is removed.
    selfList.erase(std::find_if(selfList.begin(), selfList.end(), [&](const auto& g) { return g.get() == curGroup; }));
    curGroup = nullptr;
    cbxSelf->Items()->Delete(index);
    log(" (YES) idx= " + std::to_string(index));
    edSelfStock->setText("");
    if (cbxSelf->Items()->Count() == 0) {
        log(" cbxSelf count = 0 ");
        cbxSelf->setItemIndex(-1);
        gidSelect->setRowCount(0);
        ledCnt->setText(" 0 / 0");
    } else {
        log(" cbxSelf count > 0 ");
        // The next group moves up into the freed index. Deleting index 2 of 3 leaves 2 groups, and
        // min(2, 1) selects index 1, the new last one.
        cbxSelf->setItemIndex(std::min(index, cbxSelf->Items()->Count() - 1));
        cbxSelfChange(cbxSelf);
    }
    log(" btn0DeleteGroupClick ... stkCnt= " + std::to_string(stkCnt));
}

void TfrmMainTain::btnGrpMvUpClick(TObject* Sender) {
    if (cbxSelf->Items()->Count() <= 1) return;
    auto* pressed = dynamic_cast<TButton*>(Sender);
    // The caption serves as the command as well as the word in the question. A sender that is not
    // a button counts as "前移"; a caption other than "前移" moves the group back.
    const std::string act = pressed ? pressed->Caption() : std::string("前移");
    const std::string name = selected_name();
    log(" btnGrpMvUpClick ...  gNa= " + name + ", act= " + act);
    if (!ask("是否" + act + "自選股群組 : " + name + " ?")) return;
    const int i = cbxSelf->Items()->IndexOf(name);
    const bool up = act == "前移";
    const int target = up ? i - 1 : i + 1;
    // The first group has target -1 and the last has a target equal to the count; both get a
    // message and nothing is moved.
    if (target < 0 || target >= cbxSelf->Items()->Count()) {
        const std::string msg = "自選股群組 : " + name + (up ? "已經移到最前 !" : "已經移到最後 !");
        log(" " + msg);
        refuse(msg);
        return;
    }
    // The neighbour's name is read before the selector is swapped, since swapSelfList finds both
    // records by name.
    const std::string other = cbxSelf->Items()->Strings(target);
    log(" selIdx= " + std::to_string(i) + ", " + name + ", targetIdx= " + std::to_string(target) + ", " + other + " ");
    // Selector and selfList are swapped as a pair: the selector is what the user sees, selfList is
    // the order that OK saves.
    swapSelfCombo(i, target);
    swapSelfList(name, other);
}

void TfrmMainTain::swapSelfCombo(int selected, int target) {
    TStrings* items = cbxSelf->Items();
    if (selected < 0 || target < 0 || selected >= items->Count() || target >= items->Count()) return;
    log(" swapSelfCombo, selIdx= " + std::to_string(selected) + " (" + items->Strings(selected) +
        "), targetIdx= " + std::to_string(target) + " (" + items->Strings(target) + ") ");
    items->Exchange(selected, target);
    // The selection follows the moved group, so curGroup and the grid stay right without a reload.
    cbxSelf->setItemIndex(target);
}

void TfrmMainTain::swapSelfList(const std::string& moved, const std::string& target) {
    auto find = [&](const std::string& name) {
        for (std::size_t k = 0; k < selfList.size(); ++k)
            if (selfList[k]->get("name") == name) return static_cast<int>(k);
        return -1;
    };
    const int i = find(moved);
    const int j = find(target);
    // Both records must exist and differ, otherwise the order is left as it is.
    if (i < 0 || j < 0 || i == j) return;
    log(" swapSelfList, selIdx= " + std::to_string(i) + " (" + moved + "), targetIdx= " + std::to_string(j) + " (" +
        target + ") ");
    // Exchanges the owning pointers only; curGroup still points to the same record.
    std::swap(selfList[static_cast<std::size_t>(i)], selfList[static_cast<std::size_t>(j)]);
}

// --- the shown group's instruments ---------------------------------------------------------

void TfrmMainTain::add_select_row(const std::string& id, const std::string& name) {
    // The old row count is the index of the new last row. Only the grid changes here: the caller
    // brings the record's list and stkCnt up to date.
    const int r = gidSelect->RowCount();
    gidSelect->setRowCount(r + 1);
    gidSelect->setCells(0, r, id);
    gidSelect->setCells(1, r, name);
    gidSelect->setRow(r);
}

void TfrmMainTain::btn0SelectClick(TObject*) {
    SelfStock* store = MySelfStock::instance();
    const int group_limit = store->get_max_group_stock();
    // The limits are tested with >= because one more is about to be added: at a limit of 100, a
    // total of 99 passes and 100 is refused.
    if (stkCnt >= limitCnt) {
        log(" btn0SelectClick ... over limitCnt ");
        return refuse("自選股: 股票總數已經超過 " + std::to_string(limitCnt) + " 檔 !");
    }
    if (shown_count() >= group_limit) {
        log(" btn0SelectClick ... over grpStkCnt= " + std::to_string(group_limit) + " ");
        return refuse("自選股: 單一群組股票數已經超過 " + std::to_string(group_limit) + " 檔 !");
    }
    if (!curGroup) return refuse("請先 [選擇] 或 [新增] 自選股群組 !");
    if (!valid_row(gidStock)) return refuse_search(editFind->Text() + " 此股票不存在!");
    std::string id = gidStock->Cells(0, gidStock->Row());
    // Cuts the last three characters from an id with ".BT", so "2330.BT" is added as "2330" and is
    // found as a duplicate of it.
    if (id.find(".BT") != std::string::npos && id.size() >= 3) id.resize(id.size() - 3);
    log(" btn0SelectClick ... stkno= " + id);
    if (id.empty()) return refuse_search("請輸入股票");
    // Only ids that the instrument store knows are added; this tests the id after the cut.
    if (!MyStockBase::instance()->get(id)) {
        log(" " + editFind->Text() + " 此股票不存在!");
        return refuse_search(editFind->Text() + " 此股票不存在!");
    }
    if (findSelfStock(id)) {
        log(" exist ");
    } else {
        log(" not find=> add ---> update_Self_nV ");
        // The row comes first, since update_Self_nV reads the grid, and the counter last, since it
        // shows the raised stkCnt.
        add_select_row(id, gidStock->Cells(1, gidStock->Row()));
        update_Self_nV();
        ++stkCnt;
        show_counter();
    }
    log(" btn0SelectClick ... stkCnt= " + std::to_string(stkCnt));
}

void TfrmMainTain::btn0SelectAllClick(TObject*) {
    log(" btn0SelectAllClick ... ");
    if (!curGroup) return refuse("請先 [選擇] 或 [新增] 自選股群組 !");
    // Every candidate with its id as listed (an odd-lot line keeps its
    // ".BT"); ids listed already, or twice among the candidates, count once.
    std::vector<std::pair<std::string, std::string>> adds;
    // Collects first and adds later, so that the limits can be tested against the real number of
    // new ids. Nothing has changed yet if one of them refuses.
    for (int r = 0; r < gidStock->RowCount(); ++r) {
        const std::string id = gidStock->Cells(0, r);
        if (id.empty() || findSelfStock(id)) continue;
        if (std::any_of(adds.begin(), adds.end(), [&](const auto& a) { return a.first == id; })) continue;
        adds.emplace_back(id, gidStock->Cells(1, r));
    }
    const int n = static_cast<int>(adds.size());
    if (n == 0) {
        log(" addCnt = 0 ");
        return;
    }
    const int group_limit = MySelfStock::instance()->get_max_group_stock();
    // All or nothing: with 95 held, 10 new and a limit of 100, 105 is over and none is added. Here
    // > is right because n is already in the sum; reaching 100 exactly is allowed.
    if (stkCnt + n > limitCnt) {
        const std::string msg = "自選股: 股票總數(原有: " + std::to_string(stkCnt) + ", 新增: " + std::to_string(n) +
                                "), 已經超過 " + std::to_string(limitCnt) + " 檔 !";
        log(" " + msg);
        return refuse(msg);
    }
    if (shown_count() + n > group_limit) {
        const std::string msg = "自選股: 單一群組股票數(原有: " + std::to_string(shown_count()) +
                                ", 新增: " + std::to_string(n) + "), 已經超過 " + std::to_string(group_limit) + " 檔 !";
        log(" " + msg);
        return refuse(msg);
    }
    for (const auto& a : adds) {
        add_select_row(a.first, a.second);
        ++stkCnt;
        show_counter();
    }
    // Once after the loop is enough, as it rewrites the whole list from the grid.
    update_Self_nV();
    log(" btn0SelectAllClick ... stkCnt= " + std::to_string(stkCnt));
}

// Also runs on a double click in gidSelect. With no group or no current row nothing is removed and
// only the counter is refreshed.
void TfrmMainTain::btn0DeleteClick(TObject*) {
    if (curGroup && valid_row(gidSelect)) {
        const int r = gidSelect->Row();
        log(" btn0DeleteClick ... " + gidSelect->Cells(0, r) + " " + gidSelect->Cells(1, r));
        // The row goes before the list is rebuilt; stkCnt then drops by the one instrument
        // removed.
        gidSelect->RemoveRows(r, 1);
        update_Self_nV();
        --stkCnt;
    }
    show_counter();
    log(" btn0DeleteClick ... stkCnt= " + std::to_string(stkCnt));
}

void TfrmMainTain::btn0MoveUpClick(TObject*) {
    if (gidSelect->RowCount() < 2 || !valid_row(gidSelect)) return;
    const int r = gidSelect->Row();
    log(" btn0MoveUpClick ... selRow= " + std::to_string(r));
    if (r == 0) return;
    // Id and name are exchanged together, so a row keeps its own pair.
    for (int c = 0; c < 2; ++c) {
        const std::string t = gidSelect->Cells(c, r);
        gidSelect->setCells(c, r, gidSelect->Cells(c, r - 1));
        gidSelect->setCells(c, r - 1, t);
    }
    // The current row follows the instrument, so repeated clicks carry it on. stkCnt is untouched,
    // as only the order has changed.
    gidSelect->setRow(r - 1);
    update_Self_nV();
}

void TfrmMainTain::btn0MoveDownClick(TObject*) {
    if (gidSelect->RowCount() < 2 || !valid_row(gidSelect)) return;
    const int r = gidSelect->Row();
    log(" btn0MoveDownClick ... selRow= " + std::to_string(r));
    // The last row has no neighbour below to change places with.
    if (r + 1 >= gidSelect->RowCount()) return;
    for (int c = 0; c < 2; ++c) {
        const std::string t = gidSelect->Cells(c, r);
        gidSelect->setCells(c, r, gidSelect->Cells(c, r + 1));
        gidSelect->setCells(c, r + 1, t);
    }
    gidSelect->setRow(r + 1);
    update_Self_nV();
}

void TfrmMainTain::btn0SortClick(TObject*) {
    if (gidSelect->RowCount() < 2) return;
    log(" btn0SortClick ... RowCount > 1");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < gidSelect->RowCount(); ++r) rows.emplace_back(gidSelect->Cells(0, r), gidSelect->Cells(1, r));
    // The direction changes with each sort: the first click sorts upwards, the next downwards. It
    // belongs to the form, so it carries over to the next group shown.
    const bool asc = sortAsc;
    // Ids are compared as text, not as numbers: "0050" comes before "00878" because '5' is less
    // than '8' at the third place. The names travel in the same pair.
    std::stable_sort(rows.begin(), rows.end(),
                     [asc](const auto& a, const auto& b) { return asc ? a.first < b.first : b.first < a.first; });
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        gidSelect->setCells(0, r, rows[static_cast<std::size_t>(r)].first);
        gidSelect->setCells(1, r, rows[static_cast<std::size_t>(r)].second);
    }
    sortAsc = !sortAsc;
    update_Self_nV();
}

// --- commit ------------------------------------------------------------------------------

void TfrmMainTain::btnOKClick(TObject*) {
    const std::string name = selected_name();
    log(" btnOKClick ... " + name + " ");
    // The store gets a copy: when its save fails (it shows the error
    // itself) the edits stay here, to try again or to cancel.
    auto copy = std::make_unique<SelfGroupList>();
    // Copies the records themselves and not the pointers, in the order of selfList, which is the
    // order the user gave the groups.
    for (const auto& g : selfList) copy->push_back(std::make_unique<NameValue>(*g));
    if (!MySelfStock::instance()->set_list(std::move(copy), name)) {
        log(" btnOKClick ... save failed, the editor stays open ");
        return;
    }
    // Set only after a successful save: do_self marks that the groups were changed, and
    // cur_self_name is the group show_Data selects the next time.
    GVar* g = MyGVar::instance();
    g->set("do_self", "1");
    g->set("cur_self_name", name);
    if (Modal())
        setModalResult(mrOk);
    else
        Close();
}

void TfrmMainTain::btnCancelClick(TObject*) {
    log(" btnCancelClick ... ");
    // Drops the working copy without a call to the store. curGroup is cleared with it, as its
    // record is gone.
    selfList.clear();
    curGroup = nullptr;
    if (Modal())
        setModalResult(mrCancel);
    else
        Close();
}

// --- the candidates ------------------------------------------------------------------------

void TfrmMainTain::cbxTseOtcChange(TObject*) {
    // Fills gidInd with the categories of the chosen market or industry, then picks the first one,
    // which fills gidStock in turn.
    const int index = cbxTseOtc->ItemIndex();
    if (index < 0) return;
    const std::string text = cbxTseOtc->Items()->Strings(index);
    const Market* market = nullptr;
    for (const Market& m : kMarkets)
        if (text == m.text) market = &m;
    // Texts outside the market table are the industry entries from FormCreate: "24-" plus a name
    // gives the key "Indy24".
    const std::string key = market ? market->category_key : "Indy" + text.substr(0, 2);
    gidStock->setColWidths(0, market ? market->id_width : 50);
    fill_last_column(gidStock);
    log(" cbxTseOtcChange ... gid= " + key + " ");
    gidInd->setRowCount(0);
    StockGroup* groups = MyStockGroup::instance();
    SplitListPtr elements = split_to_list(groups->get_group_data(key), ",");
    if (!elements) return;
    std::vector<std::pair<std::string, std::string>> rows;
    // 0 and 1 are the markets "上市" and "上櫃", 2 is "興櫃", 3 and 4 futures, 5 and 6 options, and 7 an
    // industry entry.
    const int kind = market ? static_cast<int>(market - kMarkets) : 7;
    for (const std::string& e : *elements) {
        std::string code;
        std::string name;
        if (kind <= 1) {
            // Drops a prefix of 5 characters, the length of the "IC-1-" and "IC-2-" that
            // gidIndClick puts in front again. An element too short for it gives an empty code.
            code = e.size() > 5 ? e.substr(5) : std::string();
            name = MyStockBase::instance()->get_category(code);
        } else if (kind == 2) {
            code = e;
            name = groups->get_stock_name(e);
        } else if (kind <= 6) {
            // The same with the 4 characters of "FUR-" and "Opt-"; the letter passed on tells
            // product_name whether to name a future or an option.
            code = e.size() > 4 ? e.substr(4) : std::string();
            name = product_name(code, kind <= 4 ? 'F' : 'O');
        } else {
            code = e;
            name = groups->get_stock_name("Indy" + e);
        }
        rows.emplace_back(code, name);
    }
    // Kinds 0 to 2 are ordered by code; the others keep the order in which the store lists them.
    if (kind <= 2)
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    gidInd->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        gidInd->setCells(0, r, rows[static_cast<std::size_t>(r)].first);
        gidInd->setCells(1, r, rows[static_cast<std::size_t>(r)].second);
    }
    log(" call gidInd->OnClick ...");
    if (rows.empty()) return;
    gidInd->setRow(0);
    gidIndClick(gidInd);
}

// Lists the instruments of the current category. The key is put together from the market text and
// the hidden code: "上市" with code "24" asks for "IC-1-24".
void TfrmMainTain::gidIndClick(TObject*) {
    log(" gidIndClick ...");
    if (!valid_row(gidInd)) return;
    const std::string code = gidInd->Cells(0, gidInd->Row());
    if (code.empty()) return;
    const int index = cbxTseOtc->ItemIndex();
    const std::string market = index >= 0 ? cbxTseOtc->Items()->Strings(index) : std::string();
    std::string key;
    if (market == "上市")
        key = "IC-1-" + code;
    else if (market == "上櫃")
        key = "IC-2-" + code;
    else if (has(market, "期貨"))
        key = "FUR-" + code;
    else if (has(market, "選擇權"))
        key = "Opt-" + code;
    else if (has(market, "興櫃"))
        key = code;
    else
        key = "Indy" + code;
    const std::string ids = MyStockGroup::instance()->get_stock_data(key);
    log(" gid= " + key + ", list= " + ids);
    gidStock->setRowCount(0);
    SplitListPtr list = split_to_list(ids, ",");
    if (!list) return;
    std::vector<std::pair<std::string, std::string>> rows;
    StockBase* base = MyStockBase::instance();
    for (const std::string& id : *list) {
        const NameValue* rec = base->get(id);
        // An id without a record is still listed, under this placeholder name; btn0SelectClick
        // refuses it.
        rows.emplace_back(id, rec ? rec->get("stock_name") : std::string("無名"));
    }
    if (market == "上市" || market == "上櫃")
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    fill_candidates(rows);
    select_first_candidate();
}

// Replaces the whole candidate list. The grid is filled between BeginUpdate and EndUpdate, so a
// long list is not handled cell by cell.
void TfrmMainTain::fill_candidates(const std::vector<std::pair<std::string, std::string>>& rows) {
    gidStock->BeginUpdate();
    gidStock->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        gidStock->setCells(0, r, rows[static_cast<std::size_t>(r)].first);
        gidStock->setCells(1, r, rows[static_cast<std::size_t>(r)].second);
    }
    gidStock->EndUpdate();
}

void TfrmMainTain::select_first_candidate() {
    // gidStockClick is passed along as the action for a selected row; it writes the id and name
    // into labID.
    misc::parts::select_first_row(gidStock, labID, [this] { gidStockClick(gidStock); });
}

void TfrmMainTain::gidStockClick(TObject*) {
    // The label names the candidate list's current row, whichever grid
    // was clicked.
    if (!valid_row(gidStock)) return;
    const int r = gidStock->Row();
    labID->setCaption(gidStock->Cells(0, r) + "  " + gidStock->Cells(1, r));
    log(" gidStockClick ..." + labID->Caption());
}

void TfrmMainTain::editFindChange(TObject*) {
    // The setText below changes the field again; the flag makes that nested call return, so the
    // search runs once per edit.
    if (editing_text) return;
    const std::string text = misc::search_text(editFind->Text());
    // The text is written back only when search_text altered it, so ordinary typing does not touch
    // the field.
    if (text != editFind->Text()) {
        editing_text = true;
        editFind->setText(text);
        editing_text = false;
        editFind->setSelStart(static_cast<int>(text.size()));
    }
    searchStock();
}

void TfrmMainTain::searchStock() {
    // Searches in mode 0 with warrants included. The hits replace the category's instruments in
    // gidStock, while gidInd keeps its row; a click there brings the category's list back.
    misc::StockSearchOptions options;
    options.find_mode = 0;
    options.warrants = true;
    const std::vector<misc::StockHit> hits = misc::search_stocks(editFind->Text(), options);
    static const std::string kName = "stock_name";
    gidStock->BeginUpdate();
    gidStock->setRowCount(static_cast<int>(hits.size()));
    for (int r = 0; r < static_cast<int>(hits.size()); ++r) {
        gidStock->setCells(0, r, hits[static_cast<std::size_t>(r)].id);
        gidStock->setCells(1, r, misc::record_field(*hits[static_cast<std::size_t>(r)].record, kName));
    }
    gidStock->EndUpdate();
    // A name search makes its first row current as an id search does, so
    // the label names the row "加入" takes.
    select_first_candidate();
}

// Lets the user work from the search field alone: up and down choose a candidate and Return adds
// it.
void TfrmMainTain::editFindKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        btn0SelectClick(Sender);
        if (editFind->CanFocus()) editFind->SetFocus();
        // Selecting the text lets the next id be typed over the last one at once, whether the add
        // succeeded or not.
        editFind->SelectAll();
        return;
    }
    if (Key != VK_DOWN && Key != VK_UP) return;
    const int next = gidStock->Row() + (Key == VK_DOWN ? 1 : -1);
    // The row stops at both ends of the list and does not wrap round; gidStockClick is called so
    // that the label follows.
    if (gidStock->RowCount() > 1 && next >= 0 && next < gidStock->RowCount()) {
        gidStock->setRow(next);
        gidStockClick(gidStock);
    }
    // Consumed even at the ends of the list, so the arrow keys never move the caret in the field.
    Key = 0;
}

void TfrmMainTain::editFindKeyPress(TObject*, wchar_t& Key) {
    // Return was already handled on key down; the character that follows it is dropped here so
    // that the edit field does not process it.
    if (Key == L'\r') Key = 0;
}
