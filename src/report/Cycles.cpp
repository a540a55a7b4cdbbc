#include "report/Cycles.h"

#include <stdexcept>
#include <vector>

namespace report {

namespace {

const std::vector<CycleSpec>& table() {
    static const std::vector<CycleSpec> rows = {
            {.unit = "DepCD", .marks = {"Dep"}, .tag = "Dep"},
            // The margin and short grids restart their holder's lot grid
            // after every run; their button marks its lots stale too.
            {.unit = "DepMb",
             .marks = {"Dep", "RemMB"},
             .tag = "Dep",
             .extras = kPostClearedAtStart,
             .end = {.data_type = "FROM_UP_MB_QRY", .qry_post = "Y"}},
            {.unit = "DepMs",
             .marks = {"Dep", "RemMS"},
             .tag = "Dep",
             .extras = kPostClearedAtStart,
             .end = {.data_type = "FROM_UP_QRY"}},
            {.unit = "DepNoB", .marks = {"Dep"}, .tag = "Dep"},
            {.unit = "DepAll", .marks = {"Dep"}, .tag = "Dep", .accept_word = ""},
            // As an upper grid the margin lots grid also empties and restarts
            // the short lots below it.
            {.unit = "RemainMb",
             .marks = {"RemMB"},
             .tag = "RemMB",
             .stock_field = true,
             .cleared_when_up = {"RemMS"},
             .extras = kPostYAfterWalk,
             .end = {.data_type = "FROM_UP_QRY", .only_up = true, .mark_if_asked = "RemMS"}},
            {.unit = "RemainMs",
             .marks = {"RemMS"},
             .tag = "RemMS",
             .stock_field = true,
             .extras = kPostClearedAtStart | kBusyWhileAsking},
            // Today's settlement estimate: the non-day-trade half tests the
            // "Pay" flag, asks "PayNAG", and tells the day-trade half below
            // whether it went to the service; that half asks only when told.
            {.unit = "PayNAG",
             .marks = {"Pay"},
             .tag = "PayNAG",
             .flag_tag = "Pay",
             .extras = kPostClearedAtStart | kPostYAfterWalk | kStockCheck,
             .end = {.data_type = "FROM_UP_QRY"},
             .asking_log = "getQryFlag = true ... ",
             .busy_log = "btnHideQry->Enabled == false  ... return"},
            {.unit = "PayAG", .marks = {}, .tag = "PayAG", .asking_log = "getQryFlag = true ... "},
            // Unrealised profit: the button marks the lots stale too; the
            // gate runs on the server clock.
            {.unit = "RstProfit",
             .marks = {"RstSum", "RstDet"},
             .tag = "RstSum",
             .extras = kServerClock | kStampWhenAsking | kClearBelowFirst | kStockCheck,
             .asking_log = "getQryFlag = true "},
            // Day-trade positions: the lots of every account, the gate on
            // the server clock.
            {.unit = "AGRstPF",
             .marks = {"RstDet"},
             .tag = "RstDet",
             .extras = kServerClock | kStampWhenAsking | kClearBelowFirst | kStockCheck},
            // Maintenance ratios: the positions, then for one account its
            // totals; the button's first log line names the positions' tag.
            {.unit = "MT", .marks = {"MTDet"}, .tag = "MTDet", .then_tag = "MTSum", .button_unit = "MTDet"},
            // Today's realised profit: the day's trades, today's date twice.
            {.unit = "TodayPF",
             .marks = {"TodayPF"},
             .tag = "TodayPF",
             .extras = kTodayDates | kClearBelowFirst | kStockCheck},
    };
    return rows;
}

}  // namespace

const CycleSpec& cycle_of(const std::string& unit) {
    for (const CycleSpec& row : table())
        if (unit == row.unit) return row;
    throw std::out_of_range("no query cycle row " + unit);
}

}  // namespace report
