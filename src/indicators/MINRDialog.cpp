/*
 * Adds a profit page to the shared settings dialog and keeps its two dates and its table together.
 * The constructor builds the controls, ShowProfit stores the signal lines, and the button rebuilds
 * the table from those same lines for the dates then picked. A rebuild always clears the grid
 * before filling it with what minr_profit_rows returns. Dates move between the pickers, the
 * callers and the row builder as zero-padded, year-first texts, so comparing two texts compares
 * the dates.
 */
#include "indicators/MINRDialog.h"

#include <cstdio>
#include <cstdlib>

#include "indicators/MINRSignals.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace indicators {

namespace {

std::string date_text(TDateTime d) {
    Word y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", unsigned(y), unsigned(m), unsigned(day));
    return text;
}

// Reads only the digit positions of the first ten characters: the separators and anything after
// them are not checked, so "2024-03-05 x" parses like "2024/03/05". A well-formed text that names
// no real day, such as 2024/02/30, is turned down by TryEncodeDate.
bool parse_date(const std::string& text, TDateTime& out) {
    if (text.size() < 10) return false;
    const auto field = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            // A non-digit makes the whole field 0, which the test for positive year, month and day
            // then rejects.
            if (text[i] < '0' || text[i] > '9') return 0;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int y = field(0, 4), m = field(5, 2), d = field(8, 2);
    return y > 0 && m > 0 && d > 0 && TryEncodeDate(Word(y), Word(m), Word(d), out);
}

const char* const kHeads[] = {"序號", "交易日期", "買賣", "價格", "損益％"};
const int kWidths[] = {72, 66, 60, 60, 60};

}  // namespace

std::string minr_profit_date(const std::string& text) {
    TDateTime d;
    return date_text(parse_date(text, d) ? d : Date());
}

// The two out pointers are kept and written through only in the destructor, so the strings they
// point to must outlive the dialog. Each control is created with an owner, which frees it; nothing
// here is deleted by hand.
TfrmMINRMap_Parameter::TfrmMINRMap_Parameter(TComponent* owner, const std::string& ini_path,
                                             const chart::DialogRow& row, std::string* start, std::string* end)
        : chart::TfrmIndicatorMap_Parameter(owner, ini_path, row), start_out_(start), end_out_(end) {
    tabsheetShowProfit = new TTabSheet(pageXJCParameter);
    tabsheetShowProfit->setName("tabsheetShowProfit");
    tabsheetShowProfit->setPageControl(pageXJCParameter);
    tabsheetShowProfit->setCaption("區間損益顯示");
    panelShowProfit = new TPanel(tabsheetShowProfit);
    panelShowProfit->setName("panelShowProfit");
    panelShowProfit->setParent(tabsheetShowProfit);
    panelShowProfit->setAlign(alClient);
    panelShowProfit->setBevelOuter(bvNone);
    panelShowProfit->setCaption("");
    const auto label = [this](const char* text, int left, int top) {
        auto* l = new TLabel(panelShowProfit);
        l->setParent(panelShowProfit);
        l->setCaption(text);
        l->SetBounds(left, top, 110, 20);
    };
    const auto picker = [this](const char* name, int left, int top) {
        auto* p = new TDateTimePicker(panelShowProfit);
        p->setName(name);
        p->setParent(panelShowProfit);
        p->setKind(dtkDate);
        p->setFormat("yyyy/MM/dd");
        p->SetBounds(left, top, 110, 24);
        return p;
    };
    label("買賣損益起始日:", 10, 12);
    startDatePicker = picker("startDatePicker", 120, 8);
    label("買賣損益結束日:", 10, 44);
    endDatePicker = picker("endDatePicker", 120, 40);
    btnShowProfit = new TButton(panelShowProfit);
    btnShowProfit->setName("btnShowProfit");
    btnShowProfit->setParent(panelShowProfit);
    btnShowProfit->setCaption("損異％");
    btnShowProfit->SetBounds(250, 24, 80, 25);
    btnShowProfit->OnClick = [this](TObject* s) { btnShowProfitClick(s); };
    gridShowProfit = new TAdvStringGrid(panelShowProfit);
    gridShowProfit->setName("gridShowProfit");
    gridShowProfit->setParent(panelShowProfit);
    // The 76 taken off the height is the grid's own top; a client height of 400 gives a grid 258
    // high.
    gridShowProfit->SetBounds(0, 76, row.client_width - 8, row.client_height - 36 - 76 - 30);
    gridShowProfit->setColCount(5);
    gridShowProfit->setRowCount(5);
    gridShowProfit->setFixedRows(1);
    gridShowProfit->setFixedCols(0);
    gridShowProfit->setDefaultRowHeight(21);
    for (int c = 0; c < 5; ++c) {
        gridShowProfit->setColWidths(c, kWidths[c]);
        gridShowProfit->setCells(c, 0, kHeads[c]);
    }
    SetProfitRange("", "");
}

// Any result but mrOk leaves the caller's strings untouched. The pickers can still be read here
// because the base destructors, which free the owned controls, run after this body.
TfrmMINRMap_Parameter::~TfrmMINRMap_Parameter() {
    if (ModalResult() != mrOk) return;
    std::string start, end;
    GetProfitRange(start, end);
    if (start_out_) *start_out_ = start;
    if (end_out_) *end_out_ = end;
}

void TfrmMINRMap_Parameter::SetProfitRange(const std::string& start, const std::string& end) {
    std::string a = minr_profit_date(start), b = minr_profit_date(end);
    // Text order is date order here: 2024/05/01 and 2024/03/01 change places, so the start picker
    // gets March.
    if (b < a) std::swap(a, b);
    TDateTime d;
    if (parse_date(a, d)) startDatePicker->setDate(d);
    if (parse_date(b, d)) endDatePicker->setDate(d);
}

void TfrmMINRMap_Parameter::GetProfitRange(std::string& start, std::string& end) const {
    start = date_text(startDatePicker->Date());
    end = date_text(endDatePicker->Date());
}

void TfrmMINRMap_Parameter::ShowProfit(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    lines_ = lines;
    ResetProfitGrid();
    FillProfitGrid();
}

void TfrmMINRMap_Parameter::btnShowProfitClick(TObject*) {
    if (lines_.empty()) return;
    ResetProfitGrid();
    FillProfitGrid();
}

// The cells are emptied while RowCount still covers the old rows; after shrinking first, the loop
// would miss the texts below row 1. Two rows remain because a grid with one fixed row needs at
// least one ordinary row under it.
void TfrmMINRMap_Parameter::ResetProfitGrid() {
    for (int r = 0; r < gridShowProfit->RowCount(); ++r)
        for (int c = 0; c < 5; ++c) gridShowProfit->setCells(c, r, "");
    gridShowProfit->setRowCount(2);
    for (int c = 0; c < 5; ++c) gridShowProfit->setCells(c, 0, kHeads[c]);
}

// Relies on ResetProfitGrid having run just before: it writes from row 1 down and clears nothing
// itself.
void TfrmMINRMap_Parameter::FillProfitGrid() {
    std::string start, end;
    GetProfitRange(start, end);
    // The pickers may hold the end before the start: the range is the same.
    if (end < start) std::swap(start, end);
    const auto rows = minr_profit_rows(lines_, start, end);
    int r = 1;
    for (const auto& row : rows) {
        // Row r exists only once the count is r + 1, so the third result, at row 3, grows the grid
        // from 3 rows to 4.
        if (gridShowProfit->RowCount() <= r) gridShowProfit->setRowCount(r + 1);
        const std::string cells[] = {row.number, row.date, row.signal, row.price, row.profit};
        for (int c = 0; c < 5; ++c) gridShowProfit->setCells(c, r, cells[c]);
        ++r;
    }
    // The rows written and no empty one after them, the last selected; a
    // table without rows keeps its one empty row under the header.
    if (r > 1) {
        // r is one past the last row written and so equals the row count with the header: four
        // results leave r at 5 and select row 4.
        gridShowProfit->setRowCount(r);
        gridShowProfit->setRow(r - 1);
    } else {
        gridShowProfit->setRowCount(2);
    }
    gridShowProfit->Repaint();
}

}  // namespace indicators
