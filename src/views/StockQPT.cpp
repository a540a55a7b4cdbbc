// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/StockQPT.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <QWidget>
#include <cstdio>
#include <ctime>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormFactory.h"
#include "forms/RtTickLink.h"
#include "forms/SyncManager.h"
#include "misc/TfrmDrag.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "trade/TDay.h"
#include "views/FormCreator.h"
#include "views/IntradayPlot.h"

namespace views {

// An explicitly set tick wins over the shared instance. The choice is made again at every call, so
// a change of tick takes effect at the next use and callers should not keep the pointer.
RtTick* StockPageRt::get() const { return tick ? tick : MyRtTick::instance(); }

// One object for the whole process, built at the first call; C++ makes that first construction
// thread-safe, though not later writes to its fields.
StockPageRt& stock_page_rt() {
    static StockPageRt rt;
    return rt;
}

// A negative digits counts as 0. The buffer holds 63 characters, and snprintf cuts longer text
// instead of overrunning it.
std::string fixed_text(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 0 : digits, value);
    std::string s = buf;
    // Drops the sign of a value that rounds to zero: -0.004 with 2 digits prints as "-0.00" and
    // returns "0.00", while "-0.01" keeps its sign because of the 1. Text comparisons with "0.00",
    // as in SG1's change column, depend on there being one spelling of zero.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// 99999 is the marker for a market-price order. The test is made on the finished text, so it
// matches with two digits only: with digits 0 the same value comes back as "99999".
std::string price_cell(double value, int digits) {
    std::string s = fixed_text(value, digits);
    return s == "99999.00" ? "市價" : s;
}

void register_stock_page() {
    MyFormFactory::instance()->register_form(1007, creator<TfrmStockQPT>(), "分時價量表", "StockQPT");
}

}  // namespace views

namespace {

const TColor kBidColour = RGB(204, 130, 142);
const TColor kAskColour = RGB(130, 155, 191);

// The microseconds are divided down, not rounded, so 999999 gives 999 and the field stays three
// digits wide. localtime_r fills the caller's own tm, so threads that log at the same time do not
// share a buffer.
std::string local_hms(bool with_ms) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    char buf[32];
    if (with_ms)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                      static_cast<int>(tv.tv_usec / 1000));
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string local_date() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

GVar* g() { return MyGVar::instance(); }

// The owner frees the grid and the parent shows it, as with other VCL components. Scroll bars
// start switched off; callers that want them turn them on afterwards.
TAdvStringGrid* new_grid(TWinControl* parent, TComponent* owner, const char* name, int cols, int rows, int fixed_rows) {
    auto* grid = new TAdvStringGrid(owner);
    grid->setParent(parent);
    grid->setName(name);
    grid->setColCount(cols);
    grid->setRowCount(rows);
    grid->setFixedCols(0);
    grid->setFixedRows(fixed_rows);
    grid->setColor(clBlack);
    grid->setFixedColor(clBlack);
    grid->Font()->Color = clWhite;
    grid->FixedFont()->Color = clWhite;
    grid->setGridLineColor(RGB(48, 48, 48));
    grid->setScrollBars(ssNone);
    return grid;
}

// Left-docked in the order made: each placed right of the one before.
TLabel* new_label(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int width) {
    auto* l = new TLabel(owner);
    l->setParent(parent);
    l->setName(name);
    l->setCaption(caption);
    // Finds the right edge of the widest-reaching sibling. The new label is already among the
    // parent's controls and must be skipped. With labels of 30 and 45 in place, the third starts
    // at 75.
    int left = 0;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c != l) left = std::max(left, c->Left() + c->Width());
    l->SetBounds(left, 0, width, 20);
    // The bounds are set before the docking because controls docked to the same side are ordered
    // by their position. The width is given again once automatic sizing is off, so that the
    // caption cannot decide it.
    l->setAlign(alLeft);
    l->setAutoSize(false);
    l->setWidth(width);
    l->setLayout(tlCenter);
    l->Font()->Color = clWhite;
    return l;
}

}  // namespace

TfrmStockQPT::TfrmStockQPT(TComponent* owner, TPanel* host) : RtForm(owner, host) {
    setCaption("分價量表");
    setName("frmStockQPT");
    setColor(clBlack);
    out_msg = std::make_unique<NameValue>();
    // open with O_CREAT makes the file but not its directory, so the directory has to exist first.
    ForceDirectories(platform::path_under_base("log"));
    const std::string path = platform::path_under_base("log/" + MyDiffDT::instance()->format_time(2) + "_StockQPT.log");
    // Several pages can have this file open at once. O_APPEND puts each write at the current end,
    // so they do not overwrite one another, and O_CLOEXEC keeps the descriptor out of programs the
    // process starts.
    log_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        // Any negative value means "no log": the log functions and both closing paths test for it,
        // so the page works on without a file.
        log_fd = -11;
    } else {
        const std::string line = "\n " + local_hms(false) + " [" + std::to_string(log_fd) +
                                 "] ========= begin ============= " + local_date() + "\n";
        (void)!::write(log_fd, line.data(), line.size());
    }
    // Read once per page; set_session_slots searches this text for the first three characters of a
    // futures id.
    ext_future = read_file_text(platform::path_under_base("ini/ext_future.ini"));
    build_controls();
    FormCreate(this);
    // Hooked last, because FormResize touches nearly every control and they must all exist before
    // a resize event can reach it.
    OnResize = [this](TObject* s) { FormResize(s); };
}

TfrmStockQPT::~TfrmStockQPT() {
    // The pager reports the removal of its pages while the base class frees
    // the controls: nothing may run the tab handler on a half-freed page.
    pcFunc->OnChange = nullptr;
    // The callback holds a pointer to this page, so the timer is stopped and unhooked before the
    // page's members go.
    tmrStorage->setEnabled(false);
    tmrStorage->OnTimer = nullptr;
    // FormClose closes the log as well and leaves -1 behind, so the descriptor is closed once
    // whichever of the two runs first.
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
}

// Writes the time, then " [" and the descriptor number, then text. The text must therefore start
// with "]" to close the bracket and bring its own line end: "] set_Data, id= 1234\n" on descriptor
// 7 reads "09:00:01 [7] set_Data, id= 1234". The line goes out in a single write, so lines from
// different pages do not mix halfway.
void TfrmStockQPT::log_line(const std::string& text, bool with_ms) const {
    if (log_fd < 0) return;
    const std::string line = local_hms(with_ms) + " [" + std::to_string(log_fd) + text;
    (void)!::write(log_fd, line.data(), line.size());
}

// Without the descriptor and its bracket, so text starts with its own space. log_raw goes one step
// further and leaves out the time too.
void TfrmStockQPT::log_line_plain(const std::string& text) const {
    if (log_fd < 0) return;
    const std::string line = local_hms(false) + text;
    (void)!::write(log_fd, line.data(), line.size());
}

void TfrmStockQPT::log_raw(const std::string& text) const {
    if (log_fd >= 0) (void)!::write(log_fd, text.data(), text.size());
}

// Turns an odd-lot id into the id of the same stock's board lots: "1234.BT" gives "1234". The
// marker is searched anywhere in the id but the cut is made at the end, so it relies on ".BT"
// being the suffix. Other ids come back unchanged.
std::string TfrmStockQPT::board_lot_id(const std::string& id) {
    return id.find(".BT") != std::string::npos && id.size() >= 3 ? id.substr(0, id.size() - 3) : id;
}

std::string TfrmStockQPT::plain_label() const { return stock_id + "  " + stock_name; }

// Controls docked to the same edge stack in the order they are made here, so moving a block moves
// the control on screen. SG1, SG2 and ListView1 all fill what is left of Panel1 and only SG1
// starts visible; code that shows one has to hide the others. Most event handlers are attached
// later, in FormCreate.
void TfrmStockQPT::build_controls() {
    labIdName1 = new TLabel(this);
    labIdName1->setParent(this);
    labIdName1->setName("labIdName1");
    labIdName1->setAlign(alTop);
    labIdName1->setAutoSize(false);
    labIdName1->setHeight(20);
    labIdName1->setLayout(tlCenter);
    labIdName1->setColor(clBlack);
    labIdName1->setTransparent(false);
    labIdName1->Font()->Color = RGB(166, 202, 240);
    // With manual mode a drag starts from code, not from any mouse press, so clicks and double
    // clicks on the title still work.
    labIdName1->setDragMode(dmManual);

    pcFunc = new TAdvOfficePager(this);
    pcFunc->setParent(this);
    pcFunc->setName("pcFunc");
    pcFunc->setAlign(alTop);
    pcFunc->setHeight(26);

    Edit1 = new TEdit(this);
    Edit1->setParent(this);
    Edit1->setName("Edit1");
    // One pixel in size: it can hold the keyboard focus and receive typing, through the handlers
    // set in FormCreate, without taking visible room.
    Edit1->SetBounds(0, 0, 1, 1);

    Panel1 = new TPanel(this);
    Panel1->setParent(this);
    Panel1->setName("Panel1");
    Panel1->setAlign(alClient);
    Panel1->setColor(clBlack);
    Panel1->setBevelOuter(bvNone);
    Panel1->setCaption("");

    SG1a = new_grid(Panel1, this, "SG1a", 4, 2, 0);
    SG1a->setAlign(alTop);
    SG3a = new_grid(Panel1, this, "SG3a", 6, 7, 1);
    SG3a->setAlign(alTop);
    Label2 = new TLabel(this);
    Label2->setParent(Panel1);
    Label2->setName("Label2");
    Label2->setAlign(alTop);
    Label2->setAutoSize(false);
    Label2->setHeight(2);
    SG3b = new_grid(Panel1, this, "SG3b", 6, 4, 0);
    SG3b->setAlign(alTop);
    for (TAdvStringGrid* grid : {SG1a, SG3a, SG3b}) grid->setShowSelection(false);
    BtSG = new_grid(Panel1, this, "BtSG", 5, 1, 0);
    BtSG->setAlign(alBottom);
    BtSG->setShowSelection(false);
    btnShowDetail = new TButton(this);
    btnShowDetail->setParent(Panel1);
    btnShowDetail->setName("btnShowDetail");
    btnShowDetail->setCaption("全部");
    btnShowDetail->setAlign(alBottom);
    btnShowDetail->setHeight(22);
    btnShowDetail->setVisible(false);
    btnShowDetail->OnClick = [this](TObject* s) { btnShowDetailClick(s); };
    ListView1 = new TListView(this);
    ListView1->setParent(Panel1);
    ListView1->setName("ListView1");
    ListView1->setAlign(alClient);
    ListView1->setColor(clBlack);
    ListView1->setVisible(false);
    SG1 = new_grid(Panel1, this, "SG1", 5, 1, 1);
    SG1->setAlign(alClient);
    SG1->setScrollBars(ssVertical);
    SG1->setFlatScrollBars(true);  // drawn again at every trade
    SG1->setOptions(SG1->Options() | goRowSelect);
    SG2 = new_grid(Panel1, this, "SG2", 5, 1, 1);
    SG2->setAlign(alClient);
    SG2->setScrollBars(ssVertical);
    SG2->setOptions(SG2->Options() | goRowSelect);
    SG2->setVisible(false);

    // A child of the form, not of Panel1, like pnlNews and pnlTally below. Each of these fills the
    // same area as the whole of Panel1 and starts hidden, so a tab swaps complete areas and not
    // single grids.
    gidHode = new_grid(this, this, "gidHode", 5, 7, 1);
    gidHode->setShowSelection(false);
    gidHode->setAlign(alClient);
    gidHode->setScrollBars(ssBoth);
    gidHode->setVisible(false);

    pnlNews = new TPanel(this);
    pnlNews->setParent(this);
    pnlNews->setName("pnlNews");
    pnlNews->setAlign(alClient);
    pnlNews->setColor(clBlack);
    pnlNews->setBevelOuter(bvNone);
    pnlNews->setCaption("");
    pnlNews->setVisible(false);

    build_tally_panel();

    tmrStorage = new TTimer(this);
    tmrStorage->setEnabled(false);
    tmrStorage->setInterval(300);
    tmrStorage->OnTimer = [this](TObject*) {
        // Switched off first, so a start gives one tick, and a restart made during show_Data is
        // not undone afterwards. The retry runs only while a record is selected, its series is
        // still missing and 1 to 4 requests have been counted; set_Data puts the count back to 0,
        // which makes a late tick for the former stock harmless.
        tmrStorage->setEnabled(false);
        if (sbase && !time_tick && storage_count > 0 && storage_count < 5) show_Data();
    };
}

void TfrmStockQPT::build_tally_panel() {
    pnlTally = new TPanel(this);
    pnlTally->setParent(this);
    pnlTally->setName("pnlTally");
    pnlTally->setAlign(alClient);
    pnlTally->setColor(clBlack);
    pnlTally->setBevelOuter(bvNone);
    pnlTally->setCaption("");
    pnlTally->setVisible(false);
    // Gives each panel a top below the one before, ahead of its docking, so the order on screen is
    // the order of the calls: tops of 0, 22, 82 and 142 for heights of 22, 60, 60 and 60.
    int next_top = 0;
    auto row_panel = [this, &next_top](const char* name, TAlign align, int height) {
        auto* p = new TPanel(this);
        p->setParent(pnlTally);
        p->setName(name);
        p->SetBounds(0, next_top, 300, height);
        next_top += height;
        p->setAlign(align);
        p->setHeight(height);
        p->setColor(clBlack);
        p->setBevelOuter(bvNone);
        p->setCaption("");
        return p;
    };
    pnlTitle = row_panel("pnlTitle", alTop, 22);
    labTitle1 = new_label(pnlTitle, this, "labTitle1", "週期", 30);
    labTitle2 = new_label(pnlTitle, this, "labTitle2", "趨勢", 45);
    Label6 = new_label(pnlTitle, this, "Label6", "週期對策", 120);
    Label6->setAlign(alClient);
    // The table holds the addresses of the member pointers, so that the loop below can fill the
    // members of all three rows with the same steps.
    struct Row {
        TPanel** panel;
        const char *pname, *l1, *cap, *l2, *img, *l4;
        TLabel **lab1, **lab2, **lab4;
        TImage** image;
        TAlign align;
    } rows[3] = {
            {&pnlLong, "pnlLong", "labLong1", "長期", "labLong2", "imgLong3", "labLong4", &labLong1, &labLong2,
             &labLong4, &imgLong3, alTop},
            {&pnlMid, "pnlMid", "labMid1", "中期", "labMid2", "imgMid3", "labMid4", &labMid1, &labMid2, &labMid4,
             &imgMid3, alTop},
            {&pnlShort, "pnlShort", "labShort1", "短期", "labShort2", "imgShort3", "labShort4", &labShort1, &labShort2,
             &labShort4, &imgShort3, alClient},
    };
    // The image is placed by hand at 75, just right of the labels of 30 and 45, and is 65 wide;
    // new_label then finds 140 as the start of the last label. The third row fills the remaining
    // height and so must be made after the docked ones.
    for (Row& r : rows) {
        *r.panel = row_panel(r.pname, r.align, 60);
        *r.lab1 = new_label(*r.panel, this, r.l1, r.cap, 30);
        *r.lab2 = new_label(*r.panel, this, r.l2, "", 45);
        *r.image = new TImage(this);
        (*r.image)->setParent(*r.panel);
        (*r.image)->setName(r.img);
        (*r.image)->SetBounds(75, 0, 65, 60);
        (*r.image)->setAlign(alLeft);
        (*r.image)->setWidth(65);
        (*r.image)->setStretch(false);
        (*r.image)->setCenter(true);
        *r.lab4 = new_label(*r.panel, this, r.l4, "", 120);
        (*r.lab4)->setAlign(alClient);
        (*r.lab4)->setWordWrap(true);
    }
}

void TfrmStockQPT::FormCreate(TObject*) {
    // Zero means "not measured yet": the next FormResize sees a difference for SG1 and SG2 and
    // sizes their columns and rows from the text.
    sg1_width = sg1_height = sg2_width = sg2_height = 0;
    const char* sg1_titles[5] = {"時間", "買價", "賣價", "成交", "量"};
    for (int c = 0; c < 5; ++c) SG1->setCells(c, 0, sg1_titles[c]);
    const char* sg2_titles[5] = {"", "價位", "張數", "%", ""};
    for (int c = 0; c < 5; ++c) SG2->setCells(c, 0, sg2_titles[c]);
    const int sg2_widths[4] = {20, 60, 50, 40};
    for (int c = 0; c < 4; ++c) SG2->setColWidths(c, sg2_widths[c]);
    // The depth grid is laid out as a mirror: columns 0 to 2 hold the bid bar, volume and price,
    // columns 3 to 5 the ask price, volume and bar. Each merged title covers its three columns,
    // and the drawing handlers below rely on this layout.
    SG3a->MergeCells(0, 0, 3, 1);
    SG3a->setCells(0, 0, "委買");
    SG3a->setFontColors(0, 0, kBidColour);
    SG3a->MergeCells(3, 0, 3, 1);
    SG3a->setCells(3, 0, "委賣");
    SG3a->setFontColors(3, 0, kAskColour);
    const char* labels[12] = {"成交價", "成交量", "昨量",   "漲跌",   "開盤價", "參考價",
                              "漲跌幅", "最高價", "內盤量", "撮合量", "最低價", "外盤量"};
    // Fills row by row, with labels in columns 0, 2 and 4 and the value of each in the column to
    // its right. Label 4, the opening price, lands in column 2 of row 1, so its value belongs in
    // column 3 of row 1.
    for (int i = 0; i < 12; ++i) SG3b->setCells((i % 3) * 2, i / 3, labels[i]);
    SG1a->setCells(0, 1, "外/內");
    SG1a->setCells(1, 1, "0");
    SG1a->setCells(2, 1, "0");
    SG1->setSelectionColor(RGB(96, 96, 96));
    pcFunc->OnChange = [this](TObject* s) { pcFuncChange(s); };
    pcFunc->setLeft(-4);
    pcFunc->setTop(0);
    Last_seq = -3;
    SG1->setRowCount(1);
    SG3a->setColCount(6);
    SG3a->setRowCount(7);
    SG3b->setColCount(6);
    SG3b->setRowCount(4);
    last_price = -1.0;
    loaded_id.clear();
    SG2->setColCount(5);
    SG2->setRowCount(1);
    BtSG->setCells(0, 0, "零股");

    Edit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { RtForm::FormKeyDown(s, k, sh); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };

    // Presentation.
    SG1->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        f->Size = font_size;
        // The header row and the time column are white on black, and the return keeps them out of
        // the price rules below.
        if (r == 0 || c == 0) {
            f->Color = clWhite;
            b->Color = clBlack;
            if (r > 0) f->Style = TFontStyles() << fsBold;
            return;
        }
        f->Style = TFontStyles() << fsBold;
        // For these market types SG1 holds other columns: index, change, single amount and total
        // amount, as clear_page titles them. The comparison of a price with its reference and
        // limits then does not fit, and columns 1 and 2 take their colour from the change.
        const bool index = MT == "9" || MT == "8" || MT == "6";
        if (c <= 3) {
            if (!index) return set_price_color(SG1->Cells(c, r), b, f);
            b->Color = clBlack;
            if (c == 3) {
                f->Color = clWhite;
                return;
            }
            // Works on the cell's text, so an unchanged index has to be written as "0.00" to show
            // white. A change of "12.30" gives red and "-12.30" green, the usual colours of the
            // Taiwan market.
            const std::string change = SG1->Cells(2, r);
            f->Color = change == "0.00" ? clWhite : to_float_trim(change) > 0 ? clRed : clLime;
            return;
        }
        b->Color = clBlack;
        if (index) {
            f->Color = clWhite;
            return;
        }
        // The volume's colour tells which side the trade was struck on, worked out from bid, ask
        // and trade price. The market-price cells hold a word and not a number, so they are passed
        // as separate flags.
        f->Color = trade_side_color(to_float_trim(SG1->Cells(1, r)), to_float_trim(SG1->Cells(2, r)),
                                    to_float_trim(SG1->Cells(3, r)), SG1->Cells(1, r) == "市價",
                                    SG1->Cells(2, r) == "市價");
    };
    SG1a->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        b->Color = clBlack;
        // The tests are not exclusive: a later one overrides the colour set by an earlier one. In
        // row 1 this gives the outer count red and the inner count green beside their aqua label.
        if (r == 0 && (c == 0 || c == 2)) set_price_color(SG1a->Cells(c, r), b, f);
        if (c == 1) f->Color = clRed;
        if ((r == 0 && c == 3) || (r == 1 && c == 2)) f->Color = clLime;
        if (r == 1 && (c == 0 || c == 3)) f->Color = clAqua;
        f->Size = font_size;
        f->Style = TFontStyles() << fsBold;
    };
    SG2->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        f->Size = font_size;
        if (r == 0) return;
        if (c == 0) {
            f->Color = clWhite;
            f->Style = TFontStyles() << fsBold;
        } else if (c <= 3) {
            // The first three value columns of a row take the colour of the price in column 1, so
            // volume and percentage follow their price. Column 4 holds the bar and is left to
            // OnDrawCell.
            set_price_color(SG2->Cells(1, r), b, f);
            f->Style = TFontStyles() << fsBold;
        }
    };
    SG3a->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        f->Size = font_size;
        if (r == 0) return;
        f->Style = TFontStyles() << fsBold;
        if (c == 1 || c == 4) f->Color = clWhite;
        // Empty cells keep their plain colours, and without a record there is no reference price
        // to compare with.
        if ((c == 2 || c == 3) && sbase && !SG3a->Cells(c, r).empty()) set_price_color(SG3a->Cells(c, r), b, f);
    };
    SG3b->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        f->Size = font_size;
        f->Style = TFontStyles() << fsBold;
        if (c == 0 || c == 2 || c == 4 || c == 5 || (c == 3 && r == 0)) {
            f->Color = clWhite;
            b->Color = clBlack;
        } else if ((c == 1 && r == 0) || c == 3) {
            set_price_color(SG3b->Cells(c, r), b, f);
        } else {
            // What remains is column 1 below the first row: change, percentage and matched volume.
            // These are not prices, so they borrow the colour of the last price in the top cell.
            set_price_color(SG3b->Cells(1, 0), b, f);
        }
    };
    BtSG->OnGetCellColor = [this](TObject*, int r, int c, TGridDrawState, TBrush* b, TFont* f) {
        f->Style = TFontStyles() << fsBold;
        if (c >= 1 && c <= 3) return set_price_color(BtSG->Cells(c, r), b, f);
        f->Color = clWhite;
        b->Color = clBlack;
    };
    auto right_beyond_first = [](TObject*, int r, int c, TAlignment& a, TVAlignment&) {
        a = r > 0 && c > 0 ? taRightJustify : taCenter;
    };
    SG1->OnGetAlignment = right_beyond_first;
    BtSG->OnGetAlignment = right_beyond_first;
    SG2->OnGetAlignment = right_beyond_first;
    SG1a->OnGetAlignment = [](TObject*, int, int, TAlignment& a, TVAlignment&) { a = taCenter; };
    SG3a->OnGetAlignment = [](TObject*, int r, int, TAlignment& a, TVAlignment&) {
        a = r > 0 ? taRightJustify : taCenter;
    };
    SG3b->OnGetAlignment = [](TObject*, int, int c, TAlignment& a, TVAlignment&) {
        a = c == 0 || c == 2 || c == 4 ? taCenter : taRightJustify;
    };
    // One grid serves several tabs, so the alignment is decided at drawing time from the active
    // tab's caption: long texts to the left, short categories centred, numbers to the right. With
    // no active page the cells keep the alignment they came with.
    gidHode->OnGetAlignment = [this](TObject*, int r, int c, TAlignment& a, TVAlignment&) {
        const std::string cap = active_caption();
        if (r == 0 || c == 0) {
            a = cap == "基本資料" && r == 0 && c > 0 ? taLeftJustify : taCenter;
            return;
        }
        if (!pcFunc->ActivePage()) return;
        a = cap == "基本資料" ? taLeftJustify : cap == "類別" || cap == "權證" ? taCenter : taRightJustify;
    };
    SG2->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
        // The bar is scaled to the largest percentage, not to 100: with max_percent 20, a row of 5
        // in a cell 100 pixels wide gets 25 pixels. The test for zero guards the division, and a
        // positive share too small for a pixel still gets one.
        if (c != 4 || r < 1 || max_percent <= 0) return;
        const double v = to_float_trim(SG2->Cells(3, r)) * (rect.Right - rect.Left) / max_percent;
        int w = static_cast<int>(v);
        if (w == 0 && v > 0) w = 1;
        if (w <= 0) return;
        TCanvas* cv = SG2->Canvas();
        const TColor old = cv->Brush()->Color;
        cv->Brush()->Color = kBidColour;
        cv->FillRect(Rect(rect.Left, rect.Top, rect.Left + w, rect.Bottom));
        cv->Brush()->Color = old;
    };
    SG3a->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
        if (r < 1 || bf_max_volume <= 0) return;
        const int cw = rect.Right - rect.Left;
        TCanvas* cv = SG3a->Canvas();
        auto bar = [&](int left, int right, TColor colour) {
            if (right <= left) return;
            // The brush belongs to the grid's canvas, so its colour is put back for the cells
            // drawn afterwards.
            const TColor old = cv->Brush()->Color;
            cv->Brush()->Color = colour;
            cv->FillRect(Rect(left, rect.Top, right, rect.Bottom));
            cv->Brush()->Color = old;
        };
        auto width_of = [&](double v) {
            int w = static_cast<int>(v);
            return w == 0 && v > 0 ? 1 : w;
        };
        // Rows 1 to 5 are the price levels. Bid bars grow leftwards from the cell's right edge and
        // ask bars rightwards from the left edge, both scaled to the same largest volume so that
        // the two sides can be compared by eye.
        if (r <= 5 && c == 0) {
            const int w = width_of(to_float_trim(SG3a->Cells(1, r)) * cw / bf_max_volume);
            bar(rect.Right - w, rect.Right, kBidColour);
        } else if (r <= 5 && c == 5) {
            const int w = width_of(to_float_trim(SG3a->Cells(4, r)) * cw / bf_max_volume);
            bar(rect.Left, rect.Left + w, kAskColour);
        } else if (r == 6 && c == 2 && bf_bid_total > 0) {
            // Row 6 compares the totals: the larger side fills its cell and the other is drawn in
            // proportion. With 300 bid against 600 ask and a cell of 80 pixels, the bid bar is 40.
            // The division is reached only when the ask total is the larger, so it cannot be by
            // zero.
            const int w = bf_bid_total >= bf_ask_total ? cw : static_cast<int>(cw * bf_bid_total / bf_ask_total);
            bar(rect.Right - w, rect.Right, kBidColour);
        } else if (r == 6 && c == 3 && bf_ask_total > 0) {
            const int w = bf_ask_total >= bf_bid_total ? cw : static_cast<int>(cw * bf_ask_total / bf_bid_total);
            bar(rect.Left, rect.Left + w, kAskColour);
        }
    };

    // Mouse, drag and drop.
    for (TAdvStringGrid* grid : {SG1, SG1a, SG2, SG3a, SG3b, BtSG})
        grid->OnDblClickCell = [this](TObject* s, int r, int c) { SG3aDblClickCell(s, r, c); };
    gidHode->OnDblClickCell = [this](TObject* s, int r, int c) { gidHodeDblClickCell(s, r, c); };
    for (TAdvStringGrid* grid : {SG1, SG1a, SG2, SG3a, SG3b})
        grid->OnRightClickCell = [this](TObject* s, int r, int c) { SG1RightClickCell(s, r, c); };
    for (TControl* c :
         std::initializer_list<TControl*>{labIdName1, pnlNews, gidHode, Panel1, SG1, SG2, SG3a, SG3b, Edit1})
        c->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            SG1MouseDown(s, b, sh, x, y);
        };
    for (TControl* c : std::initializer_list<TControl*>{labIdName1, SG1, SG2, SG3a, SG3b}) {
        c->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { SG1MouseMove(s, sh, x, y); };
        c->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { SG1MouseUp(s, b, sh, x, y); };
        c->OnStartDrag = [this](TObject* s, TDragObject*& d) { SG1StartDrag(s, d); };
        c->OnEndDrag = [this](TObject* s, TObject* t, int x, int y) { SG1EndDrag(s, t, x, y); };
    }
    // Drag events go to the control under the mouse and not to the form behind it, so each area
    // that accepts a drop has to forward them itself.
    for (TControl* c : std::initializer_list<TControl*>{this, labIdName1, SG1, SG1a, SG2, SG3a, SG3b, gidHode}) {
        c->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
        c->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& acc) {
            FormDragOver(s, src, x, y, st, acc);
        };
    }
    SG1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };

    // Function tabs.
    const char* caps[13] = {"五檔",     "分價", "明細", "技術", "新聞", "法人", "信用",
                            "基本資料", "報表", "類別", "權證", "健檢", "警示"};
    // The captions also serve as keys: active_caption returns them and gidHode's alignment
    // compares them with literals, so a tab cannot be renamed here alone. The page names follow
    // the index, TabSheet0 to TabSheet12.
    for (int i = 0; i < 13; ++i) {
        const int index = pcFunc->AddAdvPage(caps[i]);
        if (TAdvOfficePage* p = pcFunc->AdvPages(index)) p->setName("TabSheet" + std::to_string(i));
    }
    pcFunc->setActivePageIndex(0);

    ListView1->Font()->Color = clWhite;
    ListView1->setViewStyle(vsReport);
    // A virtual list: it stores no rows but asks for each one through OnData when it needs it.
    // DealedDetailList is the data, and the item count has to be kept in step with it.
    ListView1->setOwnerData(true);
    ListView1->setRowSelect(true);
    ListView1->Columns()->Clear();
    const struct {
        const char* caption;
        int width;
    } columns[5] = {{"時間", 70}, {"買價", 60}, {"賣價", 60}, {"成交", 70}, {"單量", 70}};
    for (int i = 0; i < 5; ++i) {
        TListColumn* col = ListView1->Columns()->Add();
        col->setCaption(columns[i].caption);
        col->setWidth(columns[i].width);
        if (i > 0) col->setAlignment(taRightJustify);
    }
    ListView1->setRowHeight(23);
    // The day's trades always need the vertical bar and the columns share
    // the width beside it; flat bars, since every trade draws the bar again.
    ListView1->setScrollBars(ssVertical);
    ListView1->setFlatScrollBars(true);
    ListView1->OnData = [this](TObject* s, TListItem* item) { ListView1Data(s, item); };
    ListView1->OnCustomDrawSubItem = [this](TObject*, TListItem* item, int sub, TCustomDrawState, bool& def) {
        def = true;
        const std::size_t i = static_cast<std::size_t>(item->Index());
        // A repaint can still ask for a row after the list has shrunk. An index past the end gets
        // an empty row; a negative one becomes very large in the unsigned cast and ends up there
        // too.
        DealedDetail row = i < DealedDetailList.size() ? DealedDetailList[i] : DealedDetail{};
        TCanvas* cv = ListView1->Canvas();
        if (sub >= 1 && sub <= 3) {
            // Compared as the two-decimal text the row shows, so that a
            // price at the reference or a limit is coloured as in the grids.
            const float v = sub == 1 ? row.bid : sub == 2 ? row.ask : row.price;
            // Only bid and ask can carry the market-price marker; the trade price in column 3 is
            // formatted as a number whatever its value.
            std::string text = sub < 3 && v == 99999.0f ? "市價" : views::fixed_text(v, 2);
            set_price_color(text, cv->Brush(), cv->Font());
        } else if (sub == 4) {
            // In these rows the time field holds a word for odd-lot or fixed-price trading instead
            // of a time, and the volume stays white because no buying or selling side is derived
            // for them.
            if (row.time == "零股" || row.time == "定盤")
                cv->Font()->Color = clWhite;
            else
                cv->Font()->Color =
                        trade_side_color(row.bid, row.ask, row.price, row.bid == 99999.0f, row.ask == 99999.0f);
            cv->Font()->Style = TFontStyles();
        }
    };
}

// Measures the text, then makes the height of row 0 the default for all rows. FormResize
// multiplies that default to get the height of whole grids, so it has to be called before those
// sums.
void TfrmStockQPT::fit_grid(TAdvStringGrid* grid) {
    grid->AutoSizeColumns(true, 4);
    grid->AutoSizeRows(true, 2);
    grid->setDefaultRowHeight(grid->RowHeights(0));
}

// For content that does not come from cell text: the bars are drawn from members such as
// bf_max_volume, and a change of those alone makes no cell redraw itself.
void TfrmStockQPT::repaint_all_rows(TAdvStringGrid* grid) {
    grid->Invalidate();
    for (int r = 0; r < grid->RowCount(); ++r) grid->RepaintRow(r);
}

void TfrmStockQPT::spread_grid(TAdvStringGrid* grid) {
    if (grid->ColCount() <= 0) return;
    // The width inside the scroll bar, so the last column stays in view.
    const QWidget* view = grid->viewportWidget();
    // The grid's own width stands in while the viewport is missing or has not been laid out yet.
    const int width = view && view->width() > 0 ? view->width() : grid->Width();
    // One pixel less per column keeps the sum inside the view: 300 pixels over 5 columns gives 59
    // each, 295 together.
    grid->setDefaultColWidth(width / grid->ColCount() - 1);
}

// The steps build on one another: gidHode is measured first because the title takes its row
// height, and SG3a and SG1a get their heights before Panel1's remaining room is used. The lock is
// recursive, so a thread that already holds it may trigger a resize.
void TfrmStockQPT::FormResize(TObject*) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(page_lock);
    fit_grid(gidHode);
    labIdName1->setHeight(gidHode->DefaultRowHeight());
    // A change of up to 15 pixels is ignored, so 300 to 310 does nothing, which saves the costly
    // resizing while a border is dragged. Selecting the last row first brings it back into view,
    // and the text is measured only the first time.
    if (std::abs(sg1_width - SG1->Width()) > 15) {
        if (SG1->RowCount() > 1) SG1->setRow(SG1->RowCount() - 1);
        if (sg1_width == 0) SG1->AutoSizeColumns(true, 4);
        spread_grid(SG1);
        sg1_width = SG1->Width();
        if (log_fd >= 0) log_line_plain(" FormResize, SG1, cWW= " + std::to_string(sg1_width) + "\n");
    }
    if (SG1->Height() != sg1_height) {
        if (sg1_height == 0) SG1->AutoSizeRows(true, 2);
        SG1->setDefaultRowHeight(SG1->RowHeights(0));
        sg1_height = SG1->Height();
        if (log_fd >= 0) log_line_plain(" FormResize, SG1, cHH= " + std::to_string(sg1_height) + "\n");
    }
    fit_grid(SG1a);
    // The factor is the number of rows the grid has, here 2, and below 7 for SG3a and 4 for SG3b,
    // plus 2 pixels. Adding a row to one of them needs its factor changed too, or the row is cut
    // off.
    SG1a->setHeight(2 * SG1a->DefaultRowHeight() + 2);
    spread_grid(SG1a);
    fit_grid(BtSG);
    BtSG->setHeight(BtSG->DefaultRowHeight() + 2);
    spread_grid(BtSG);
    fit_grid(SG3a);
    SG3a->setHeight(7 * SG3a->DefaultRowHeight() + 2);
    fit_grid(SG3b);
    SG3b->setHeight(4 * SG3b->DefaultRowHeight() + 2);
    spread_grid(SG3a);
    // Leaves 13 pixels unused when the four rows of SG3b fit under SG3a. A width of 373 then gives
    // columns of 360 / 6 - 1 = 59 instead of 61.
    const int m = 4 * SG3b->DefaultRowHeight() < Panel1->Height() - SG3a->Height() ? 13 : 0;
    SG3b->setDefaultColWidth((SG3b->Width() - m) / SG3b->ColCount() - 1);
    if (SG2->Width() != sg2_width) {
        SG2->AutoSizeColumns(true, 4);
        // Outside market types 1 and 2 the percentage and its bar are hidden by giving them no
        // width. An empty type, before the first instrument, keeps them.
        if (MT != "1" && MT != "2" && !MT.empty()) {
            SG2->setColWidths(3, 0);
            SG2->setColWidths(4, 0);
        } else if (SG2->Width() > 200) {
            // The bar column takes what the others leave, less 20 pixels and at least 20: with
            // columns of 20, 60, 50 and 40 in a grid of 300, it gets 110.
            SG2->setColWidths(4, std::max(20, SG2->Width() - 20 - SG2->ColWidths(0) - SG2->ColWidths(1) -
                                                      SG2->ColWidths(2) - SG2->ColWidths(3)));
        }
        sg2_width = SG2->Width();
        if (log_fd >= 0) log_line_plain(" FormResize, SG2, cWW= " + std::to_string(sg2_width) + "\n");
    }
    if (SG2->Height() != sg2_height) {
        SG2->AutoSizeRows(true, 2);
        SG2->setDefaultRowHeight(SG2->RowHeights(0));
        sg2_height = SG2->Height();
        if (log_fd >= 0) log_line_plain(" FormResize, SG2, cHH= " + std::to_string(sg2_height) + "\n");
    }
    // Only two of the three rows are given a height, since pnlShort fills the rest. With 322 in
    // total and a title of 22, the first two get 99 and the last 102.
    const int h = (pnlTally->Height() - pnlTitle->Height()) / 3 - 1;
    pnlLong->setHeight(h);
    pnlMid->setHeight(h);
}

// Most colour handlers set the size from font_size at drawing time, but BtSG's does not and the
// title has none, so they get their size here. It also gives the grids the font that their
// automatic sizing measures.
void TfrmStockQPT::set_grid_fonts(int size) {
    labIdName1->Font()->Size = size;
    for (TAdvStringGrid* grid : {gidHode, BtSG, SG1, SG1a, SG2, SG3a, SG3b}) {
        grid->Font()->Size = size;
        grid->FixedFont()->Size = size;
    }
}

// Clears values and keeps labels: the titles in row 0 of SG3a and the names in the even columns of
// SG3b stay. The inner and outer counts go back to "0" and not to an empty cell, as after
// FormCreate.
void TfrmStockQPT::blank_quote_cells() {
    for (int r = 1; r <= 6; ++r)
        for (int c = 0; c < 6; ++c) SG3a->setCells(c, r, "");
    for (int r = 0; r < 4; ++r)
        for (int c : {1, 3, 5}) SG3b->setCells(c, r, "");
    for (int c = 0; c < 4; ++c) SG1a->setCells(c, 0, "");
    SG1a->setCells(1, 1, "0");
    SG1a->setCells(2, 1, "0");
    SG1a->setCells(3, 1, "");
}

// Must run after MT has been set to the new instrument's type, because the titles of SG1 and the
// columns of SG2 depend on it; that is why set_Data calls it after select_record. It drops the
// borrowed series but leaves the record and the registrations alone.
void TfrmStockQPT::clear_page() {
    stokSeq = 0;
    isStorage = false;
    time_tick = nullptr;
    Last_seq = -3;
    sg1_rows = 1;
    fixed_rows = 0;
    last_price = -1.0;
    SG2->setRowCount(1);
    SG3a->setRowCount(7);
    blank_quote_cells();
    // The depth bars stand in cells without text, which the blanking leaves
    // as they are: the old stock's volumes go and every row is drawn again.
    bf_bid_total = bf_ask_total = bf_max_volume = 0;
    repaint_all_rows(SG3a);
    const bool index = MT == "9" || MT == "8" || MT == "6";
    const char* idx_titles[5] = {"時間", "指數", "漲跌", "單量(億)", "總量(億)"};
    const char* titles[5] = {"時間", "買價", "賣價", "成交", "量"};
    SG1->ClearNormalCells();
    SG1->setRowCount(1);
    for (int c = 0; c < 5; ++c) SG1->setCells(c, 0, index ? idx_titles[c] : titles[c]);
    SG2->ClearNormalCells();
    SG2->setRowCount(1);
    const char* sg2_titles[5] = {"", "價位", "張數", "%", ""};
    for (int c = 0; c < 5; ++c) SG2->setCells(c, 0, sg2_titles[c]);
    // With the percentage and bar columns for types 1 and 2; otherwise price and volume share the
    // width evenly beside the narrow first column.
    if (MT == "1" || MT == "2") {
        const int widths[4] = {20, 60, 50, 40};
        for (int c = 0; c < 4; ++c) SG2->setColWidths(c, widths[c]);
    } else {
        SG2->setColWidths(0, 20);
        SG2->setColWidths(1, (SG2->Width() - 20) / 2);
        SG2->setColWidths(2, (SG2->Width() - 20) / 2);
        SG2->setColWidths(3, 0);
        SG2->setColWidths(4, 0);
    }
    // Makes the next FormResize size SG2 again even if the width has not changed.
    sg2_width = 0;
    gidHode->UnHideColumnsAll();
    gidHode->Clear();
    gidHode->setRowCount(0);
    pnlNews->setVisible(false);
}

// The text is an id, or an id and a font size as in "1234,12". The order is fixed: note the old
// index codes, find the record, take its fields over, clear the page, then register for live
// messages. The first three fields are reset even when the guard below turns the call away.
// Filling the page with data is left to show_Data.
void TfrmStockQPT::set_Data(const std::string& text) {
    storage_count = 0;
    isbfOpen = false;
    isReRegForBT = false;
    const std::string id_part = text.substr(0, text.find(','));
    const std::string key = "QPT_SET_DATA" + id_part;
    // A mark per id, shared by all pages through GVar, stops the same id from being set again
    // while it stands. The call that is turned away removes the mark if this page has a record, so
    // the one after it can pass.
    if (!g()->get(key).empty()) {
        log_line("] set_Data, id= " + id_part + "... return \n");
        if (sbase)
            g()->set(key, "");
        else
            labIdName1->setCaption("");
        return;
    }
    g()->set(key, id_part);
    log_line("] set_Data, id= " + id_part + "\n");
    reGetStoForBT = false;
    log_line("] set_Data, reGetStoForBT = false \n");
    isChg = isChgIdx = cross_midnight = false;
    BtSG->setRowCount(1);
    BtSG->setCells(0, 0, "零股");
    // Slots are quarter hours counted from midnight: 36 is 09:00 and 54 is 13:30. select_record
    // replaces these defaults with the instrument's own session.
    session_start = 36;
    session_end = 54;
    // Stands for "no index before", so that the comparison with a real index code fails and the
    // new index gets registered.
    std::string old_ind_code = "xxx";
    const std::string old_stk_code = stk_code;
    bool clear = true;
    if (!text.empty()) {
        std::string id = id_part;
        if (text.find(',') != std::string::npos) {
            // "1234,12" gives 12. Sizes up to 9 become 9 without touching the grids' fonts, and a
            // text without a comma leaves the size as it was.
            font_size = to_int_trim(text.substr(text.find(',') + 1));
            if (font_size > 9)
                set_grid_fonts(font_size);
            else
                font_size = 9;
        }
        if (id != loaded_id) {
            isChg = true;
            log_line("] set_Data, isChg = true \n");
        }
        // Has to come before sbase is replaced below: the type and index code of the former
        // instrument can be read only from its record.
        if (sbase) {
            pre_MT = sbase->get("MT");
            if (pre_MT == "9") old_ind_code = sbase->get("ind_code");
        }
        if (isChg) {
            isWarrant = isStorage = false;
            time_tick = nullptr;
            stokSeq = 0;
            sbase = MyStockBase::instance()->get(id, false, 0);
            if (sbase) {
                select_record(sbase, old_ind_code, old_stk_code, clear);
            }
        } else {
            // The same id again: what is on the page stays, but the registration at the end still
            // runs.
            clear = false;
            log_line("] set_Data, isChg = false, set isClear = false \n");
        }
        loaded_id = id;
        if (!sbase) {
            // Nothing will load this id: neither its guard nor the id
            // itself may refuse it once the basic data know it.
            g()->set(key, "");
            loaded_id.clear();
        }
    } else {
        sbase = nullptr;
        loaded_id.clear();
        isWarrant = false;
    }
    if (clear) {
        log_line("] set_Data, do isClear \n");
        clear_page();
    }
    register_with_rttick(old_ind_code);
}

// Expects rec to be the record in sbase. It takes the fields the page works with out of the
// record, and for indices it may also take back isChg and set clear to false, so set_Data must not
// decide on clearing before this returns.
void TfrmStockQPT::select_record(NameValue* rec, const std::string& old_ind_code, const std::string& old_stk_code,
                                 bool& clear) {
    btnShowDetail->setCaption("全部");
    btnShowDetail->setVisible(false);
    ListView1->setVisible(false);
    folded_detail = false;
    const std::string id = rec->get("stock_id");
    TColor name_colour = RGB(166, 202, 240);
    isWarrant = false;
    // Warrants are told by their number alone: six characters starting with 03 to 08 or 70 to 79.
    // "030001" is one and gets the orange title, "03001P" gets the pale blue one for a final B, P
    // or Q, and "1234" fails on its length.
    if (id.size() == 6 && is_digit_text(id.substr(0, 2))) {
        const int head = to_int(id.substr(0, 2));
        if ((head >= 3 && head <= 8) || (head >= 70 && head <= 79)) {
            isWarrant = true;
            const char last = id[5];
            name_colour = last == 'B' || last == 'P' || last == 'Q' ? RGB(187, 206, 238) : RGB(255, 128, 64);
        }
    }
    isBT = !isWarrant && id.find(".BT") != std::string::npos;
    const std::string mt = rec->get("MT");
    isbfOpen = views::stock_page_rt().get()->get_market_state(mt) == 1;
    if (!isWarrant) {
        name_colour = mt == "1"   ? RGB(0, 255, 255)
                      : mt == "2" ? RGB(255, 255, 0)
                      : mt == "7" ? RGB(255, 128, 80)
                                  : RGB(166, 202, 240);
    }
    std::string label = id + "  " + rec->get("stock_name");
    if (isBT) {
        labIdName1->Font()->Color = RGB(255, 0, 0);
        labIdName1->setColor(RGB(255, 255, 0));
        label += " (盤中零股)";
    } else {
        labIdName1->Font()->Color = name_colour;
        labIdName1->setColor(clBlack);
    }
    // Built afresh from id and name, so before the opening this note replaces the odd-lot one; the
    // red on yellow of an odd-lot id stays.
    if (isbfOpen) label = id + "  " + rec->get("stock_name") + "  (盤前試撮)";
    labIdName1->setCaption(label);
    // Index records are tied to an index by ind_code and can differ in stk_code. With the same
    // index as before it does not count as a change: a different stk_code sets isChgIdx and still
    // clears the page, while the same stk_code keeps the page as it is.
    if (mt == "9") {
        stk_code = rec->get("stk_code");
        if (rec->get("ind_code") == old_ind_code) {
            isChg = false;
            if (stk_code != old_stk_code)
                isChgIdx = true;
            else
                clear = false;
        }
    } else {
        stk_code.clear();
        isStorage = false;
    }
    up_text = rec->get("Up");
    dn_text = rec->get("Dn");
    MT = mt;
    stock_id = id;
    stock_name = rec->get("stock_name");
    sup_state = rec->get("sup_state");
    yclose_text = rec->get("yClose");
    yclose_value = static_cast<float>(to_float_trim(yclose_text));
    // Comes last because it reads MT and stock_id, which are set just above.
    set_session_slots();
}

void TfrmStockQPT::set_session_slots() {
    if (MT == "3") {
        // In quarter hours, futures run from 08:45 (35) to 13:45 (55), and those listed in
        // ext_future to 16:15 (65). Listed ids starting with TJF open at 08:00 (32). The test for
        // TW comes before the list, so those ids end at 14:15 (57) even when listed.
        const bool extended = !ext_future.empty() && ext_future.find(stock_id.substr(0, 3)) != std::string::npos;
        session_start = extended && stock_id.rfind("TJF", 0) == 0 ? 32 : 35;
        session_end = stock_id.rfind("TW", 0) == 0 ? 57 : extended ? 65 : 55;
    } else if (MT == "6") {
        // A foreign index's own session; an open time before "00:00" or
        // missing starts at the first quarter or keeps the default.
        views::SessionBounds b;
        views::foreign_session(sbase->get("open_time"), sbase->get("close_time"), b);
        session_start = b.start_q;
        session_end = b.end_q;
        cross_midnight = b.overD;
    } else if (MT == "7") {
        // 09:00 to 15:00.
        session_start = 36;
        session_end = 60;
    } else {
        // Settings that give no session (too many digits, an end not after
        // the start) leave the default one.
        views::SessionBounds b;
        if (!views::apply_session_settings(b))
            log_line("] set_Data : TO_TIME_ST / TO_TIME_ED give no session, default 36..54\n");
        session_start = b.start_q;
        session_end = b.end_q;
    }
    // Checks the result of all branches: a start and end of 40 and 40 would leave no slot at all,
    // so they become 36 and 54. The midnight flag goes with them, since it belonged to the
    // rejected bounds.
    if (session_start < 0 || session_end <= session_start) {
        session_start = 36;
        session_end = 54;
        cross_midnight = false;
    }
}

// Without a record it registers empty lists. An index is registered by its index code and only
// when that differs from the former one, with no best-five registration. Anything else gets
// trades, best five and a subscription under its own id.
void TfrmStockQPT::register_with_rttick(const std::string& old_ind_code) {
    if (!sbase) {
        labIdName1->setCaption("");
        forms::rt_reg(this, "", "");
        forms::rt_reg_BF(this, "");
        return;
    }
    if (MT == "9") {
        const std::string ind = sbase->get("ind_code");
        if (ind != old_ind_code) forms::rt_reg(this, ind + ",", "");
        return;
    }
    const std::string id = stock_id;
    const std::string today = MyDiffDT::instance()->format_time(1);
    const std::string now = MyDiffDT::instance()->format_time(3);
    // The times are compared as text, which works because hours, minutes and seconds have two
    // digits each. 13:30:00 is inside the window and 14:40:00 outside. In it, on the trading day,
    // an odd-lot page registers two ids, as in "1234.BT,1234,", and so also hears the board-lot
    // trades.
    if (today == MyTDay::instance()->get_value("t_date") && now >= "13:30:00" && now < "14:40:00" &&
        id.find(".BT") != std::string::npos) {
        const std::string noBTid = board_lot_id(id);
        forms::rt_reg(this, id + "," + noBTid + ",", "");
        log_line("] set_Data(isReRegForBT), noBTid= " + noBTid + "\n");
    } else {
        forms::rt_reg(this, id + ",", "");
    }
    forms::rt_reg_BF(this, id + ",");
    forms::rt_subscribe(1, id, "");
}

// The reverse of set_Data: the size is added only above 9, the same limit set_Data applies, so
// "1234,12" comes back as it was and the default size gives the bare id.
std::string TfrmStockQPT::get_setting() {
    if (!sbase) return {};
    const std::string id = sbase->get("stock_id");
    return font_size > 9 ? id + "," + std::to_string(font_size) : id;
}

void TfrmStockQPT::FormDragDrop(TObject*, TObject* Source, int, int) {
    if (!frmDrag) return;
    // A drop that began in one of the page's own grids is ignored, as it would only load the same
    // instrument again.
    for (TObject* own : std::initializer_list<TObject*>{SG1, SG1a, SG2, SG3a, SG3b})
        if (Source == own) return;
    MySyncManager::instance()->Register(TfrmDrag::get_src_form(frmDrag), this);
    // set_Data picks the record and prepares the page, show_Data then fills it, so the two belong
    // together in this order.
    set_Data(frmDrag->drag_stock);
    show_Data();
}

// Cuts the sources of events first: the tab handler, the timer, both registrations and the
// synchronisation. Only then are the grids emptied. With sbase null a pending timer tick does
// nothing, and with the log at -1 later log calls are skipped.
void TfrmStockQPT::FormClose(TObject* Sender, TCloseAction& Action) {
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
    sbase = nullptr;
    pcFunc->OnChange = nullptr;
    tmrStorage->setEnabled(false);
    forms::rt_un_reg(this, 0);
    forms::rt_un_reg_BF(this);
    MySyncManager::instance()->UnRegister(this);
    for (TAdvStringGrid* grid : {SG1, SG1a, SG2, SG3a}) {
        grid->Clear();
        grid->setRowCount(1);
    }
    Action = caFree;
    if (LumoraForm* news = news_form) {
        // Cleared before the call, so that anything the closing news page triggers here no longer
        // finds it.
        news_form = nullptr;
        news->FormClose(Sender, Action);
    }
    // The news page got Action by reference and may have changed it, so the wish to be freed is
    // stated again before the base class acts on it.
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

// Gives an empty string without a pager or an active page, so callers can compare captions without
// a null test of their own.
std::string TfrmStockQPT::active_caption() const {
    TAdvOfficePage* p = pcFunc ? pcFunc->ActivePage() : nullptr;
    return p ? p->Caption() : std::string();
}
