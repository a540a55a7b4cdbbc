// The quote-board row writers: static cells after a list load, one quote
// record, the best bid and ask, one main-index level, and the rows that
// scroll into view. Quote values go only into rows on screen.
// Before any header that brings in Qt and its "slots" keyword macro.
#include "stores/StockOther.h"

#include <cmath>
#include <cstdio>

#include "account/AccInfo.h"
#include "account/DepInfo.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "forms/InfoGrid.h"
#include "forms/RtTickLink.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

namespace {

constexpr TColor kStateBackground = static_cast<TColor>(20560);  // RGB 80,80,0

// Cell texts are compared with freshly formatted values elsewhere, so both sides must come from
// this same format: 23.5 is always "23.50".
std::string two_dec(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The mark carries the sign, so a negative change is negated before formatting: -1.5 gives "▼1.50"
// and 1.5 gives "▲1.50". Zero gives an empty text, which clears the cell.
std::string change_text(double c) {
    if (two_dec(c) == "0.00") return {};
    return c > 0 ? "▲" + two_dec(c) : "▼" + two_dec(-c);
}

// Ids with a slash are exempt from the tests for a price above zero, so a zero or negative price
// of theirs is still written.
bool is_spread(const std::string& id) { return id.find('/') != std::string::npos; }

// Warrant ids: six characters whose first two digits are 03..08 or 70..79.
bool warrant_shape(const std::string& id) {
    if (id.size() != 6) return false;
    const int n = to_int_trim(id.substr(0, 2));
    return (n >= 3 && n <= 8) || (n >= 70 && n <= 79);
}

// Picks the font color of the name cell by MT. For MT 1 and 2 an id of warrant shape is split
// further by its sixth character: under MT 1 "03001P" gets 15650491 and "030012" gets 4227327. The
// letters U, T and Y count for MT 1 only. An MT other than 1, 2 or 7 gets the last color.
TColor name_color(const std::string& mt, const std::string& id) {
    const bool warrant = warrant_shape(id);
    const char sixth = id.size() >= 6 ? id[5] : '\0';
    if (mt == "1") {
        if (warrant) return std::string("BPUTQY").find(sixth) != std::string::npos && sixth ? 15650491 : 4227327;
        return clAqua;
    }
    if (mt == "2") {
        if (warrant) return std::string("BPQ").find(sixth) != std::string::npos && sixth ? 15650491 : 4227327;
        return clYellow;
    }
    if (mt == "7") return 5275903;
    return 15780518;
}

// A cell counts as unmarked with either of these backgrounds. A cell with another color is left as
// it is by the change marks.
bool bare(TColor c) { return c == clNone || c == clBlack; }

}  // namespace

std::string TfrmInfoGrid::inventory_account() const { return MyAccInfo::instance()->get_cur_acc(); }

void TfrmInfoGrid::write_inventory_cells(int row, const std::string& id) {
    const std::string acc = inventory_account();
    // Without one chosen account there is no key to look up, so the three cells keep what they
    // hold.
    if (acc.empty() || acc == "全部") return;
    // Cuts the account at fixed positions and drops the characters at index 4 and 11:
    // "1234-567890-1" becomes "12345678901". The length tests keep substr from throwing on a
    // shorter account.
    const std::string key =
            acc.substr(0, 4) + (acc.size() > 5 ? acc.substr(5, 6) : "") + (acc.size() > 12 ? acc.substr(12, 1) : "");
    const std::pair<int, const char*> cells[] = {{cdYQ_col, "cd_B_yQ"}, {mbYQ_col, "mb_yQ"}, {msYQ_col, "ms_yQ"}};
    for (const auto& [col, field] : cells)
        if (col >= 0) gidData->setCells(col, row, MyDepInfo::instance()->get(key, id, field));
}

void TfrmInfoGrid::init_rows() {
    write_static_cells();
    forms::fit_grid(gidData);
}

// Fills every data row, on screen or not, from the basic-data store. The ids must already stand in
// stock_id_col, and row 0 is the header. A negative column index means that the column is not
// there, which is why each write is guarded. A row whose id has no record is left untouched.
void TfrmInfoGrid::write_static_cells() {
    if (stock_id_col < 0) return;
    StockBase* base = MyStockBase::instance();
    for (int row = 1; row < gidData->RowCount(); ++row) {
        NameValue* rec = base->get(gidData->Cells(stock_id_col, row));
        if (!rec) continue;
        // From here on the record's own id is used. set_bs5 compares it with the cell again and
        // writes nothing if the two differ.
        const std::string id = rec->get("stock_id");
        const std::string mt = rec->get("MT");
        if (stock_name_col >= 0) {
            gidData->setCells(stock_name_col, row, rec->get("stock_name"));
            // White lasts only on MT 9 rows, which leave the loop before name_color is applied.
            gidData->setFontColors(stock_name_col, row, clWhite);
        }
        // These rows take their level from the last stored message of ind_code, and stk_code is
        // the number of the series in it: 3 makes set_tick_cols read tP3 and UpDn3. With another
        // ind_code only the name is written.
        if (mt == "9") {
            const std::string ind = rec->get("ind_code");
            if (ind == "999999" || ind == "999998")
                if (NameValue* last = forms::rt_last_Storage(ind))
                    set_tick_cols(row, last, to_int_trim(rec->get("stk_code")));
            continue;
        }
        if (mt == "1" || mt == "2" || mt == "7") write_inventory_cells(row, id);
        if (stock_name_col >= 0) gidData->setFontColors(stock_name_col, row, name_color(mt, id));
        const std::pair<int, const char*> refs[] = {{yClose_col, "yClose"}, {Up_col, "Up"}, {Dn_col, "Dn"}};
        for (const auto& [col, field] : refs)
            if (col >= 0 && (to_float_trim(rec->get(field)) > 0 || is_spread(id)))
                gidData->setCells(col, row, rec->get(field));
        // Filled only while empty, so a value already in the cell is not replaced.
        if (yQ_col >= 0 && gidData->Cells(yQ_col, row).empty())
            gidData->setCells(yQ_col, row, base->get_value(id, "lastQ"));
        if (BestFive_Tick* bs5 = forms::rt_get_BestFive(id)) set_bs5(row, id, bs5);
        if ((mt == "1" || mt == "2") && sup_state_col >= 0) {
            const std::string st = rec->get("sup_state");
            gidData->setCells(sup_state_col, row, st.empty() ? rec->get("t78_str") : st);
        }
    }
}

// Keeps win_top and win_bottom in step with the scroll position. set_quote_row drops most ticks
// for rows outside that window, so rows must be written from the stored ticks when they come into
// view. If the window has not moved, nothing is written.
void TfrmInfoGrid::refresh_rows() {
    const int top = gidData->TopRow();
    const int rows = gidData->VisibleRowCount();
    const int old_top = win_top;
    const int old_bottom = win_bottom;
    if (top != win_top || rows != win_rows) {
        // The bottom row is inclusive and reaches one row past the visible count, but not past the
        // last row: top 1 with 10 visible rows of 50 gives 11, and top 5 with 20 visible rows of
        // 15 gives 14.
        win_bottom = std::min(top + rows, gidData->RowCount() - 1);
        win_rows = rows;
        win_top = top;
    }
    if (win_top == old_top && win_bottom == old_bottom) return;
    for (int row = win_top; row <= win_bottom; ++row) refresh_row(row);
}

// The open is written once. While it is still zero an empty text goes in, so the cell stays empty
// and a later tick can fill it.
void TfrmInfoGrid::write_open(int row, const Dealed_Tick* tick) {
    if (tO_col >= 0 && gidData->Cells(tO_col, row).empty())
        gidData->setCells(tO_col, row, tick->open > 0 ? two_dec(tick->open) : std::string());
}

// The price text decides for the whole block: if it is unchanged, the amplitude, change, high and
// low cells are not touched either. The caller must have checked that tP_col is not negative.
void TfrmInfoGrid::write_price_block(int row, double price, double amplitude, double change_pct, double change,
                                     double high, double low) {
    const std::string text = two_dec(price);
    if (text == gidData->Cells(tP_col, row)) return;
    // Must come before the new price is set, because the mark depends on the old text still being
    // in the cell.
    if (refresh_thread) mark_changed_cell(tP_col, row, price);
    gidData->setCells(tP_col, row, text);
    if (maxD_col >= 0) gidData->setCells(maxD_col, row, two_dec(amplitude));
    if (refD_col >= 0) gidData->setCells(refD_col, row, two_dec(change_pct));
    if (UpDn_col >= 0) {
        const std::string ct = change_text(change);
        if (ct != gidData->Cells(UpDn_col, row) && refresh_thread && bare(gidData->Colors(UpDn_col, row)))
            gidData->setColors(UpDn_col, row, clGray);
        gidData->setCells(UpDn_col, row, ct);
    }
    if (tU_col >= 0) gidData->setCells(tU_col, row, two_dec(high));
    if (tD_col >= 0) gidData->setCells(tD_col, row, two_dec(low));
}

void TfrmInfoGrid::write_state_cells(int row, const std::string& id, const Dealed_Tick* tick) {
    if (sup_state_col < 0 || stock_name_col < 0) return;
    // The first flag that holds wins: markExt before supMatch, and supMatch before the two test
    // flags.
    const char* state = tick->markExt                            ? "延"
                        : tick->supMatch                         ? "暫緩"
                        : (tick->preOpenTest || tick->testMatch) ? "試撮"
                                                                 : nullptr;
    if (state) {
        gidData->setCells(sup_state_col, row, state);
        gidData->setColors(stock_name_col, row, kStateBackground);
        return;
    }
    // When no state holds, a cell that still has text goes back to t78_str, while an empty one
    // stays empty. The name background is reset either way.
    if (!gidData->Cells(sup_state_col, row).empty())
        gidData->setCells(sup_state_col, row, MyStockBase::instance()->get_value(id, "t78_str"));
    gidData->setColors(stock_name_col, row, clNone);
}

// Repaints one row from the stores rather than from an incoming message. For ids 1000 and 4000 a
// volume of 12345 is shown as "123.45", for others as "12345". With no stored tick the trade cells
// keep their text, and the bid and ask are still tried.
void TfrmInfoGrid::refresh_row(int row) {
    const std::string id = stock_id_col >= 0 ? gidData->Cells(stock_id_col, row) : std::string();
    const bool hundreds = id == "1000" || id == "4000";
    const double divisor = hundreds ? 100.0 : 1.0;
    const int decimals = hundreds ? 2 : 0;
    if (const Dealed_Tick* tick = MyStockOther::instance()->get_tick(id)) {
        write_open(row, tick);
        if ((tick->tP > 0 || is_spread(id)) && tP_col >= 0)
            write_price_block(row, tick->tP, tick->rangePct, tick->UpDnPct, tick->UpDn, tick->high, tick->low);
        write_state_cells(row, id, tick);
        if (tick->tQ > 0) {
            if (tQ_col >= 0) gidData->setCells(tQ_col, row, fixed(tick->tQ / divisor, decimals));
            if (totQ_col >= 0) gidData->setCells(totQ_col, row, fixed(tick->totQ / divisor, decimals));
        }
    }
    if (BestFive_Tick* bs5 = forms::rt_get_BestFive(id)) set_bs5(row, id, bs5);
}

void TfrmInfoGrid::set_quote_row(int row, const std::string& id, Dealed_Tick* tick, BestFive_Tick* bs5) {
    if (!tick || row < 1 || row >= gidData->RowCount()) return;
    // A row outside the window can be skipped because refresh_row writes it from the stored tick
    // once it scrolls in. Ticks with testMatch set go through all the same.
    if ((row < win_top || row > win_bottom) && !tick->testMatch) return;
    // The day store's snapshot (formerMark) is the last trade of the stock's
    // history: the only price a row gets for a stock that has not traded
    // since the board opened. One older than the record the row already
    // shows (a live trade that overtook it) changes nothing.
    if (tick->formerMark && tick->seq < get_grid_seq(id) && tP_col >= 0 && !gidData->Cells(tP_col, row).empty()) return;
    seq_map[id] = tick->seq;
    // The row number comes from the caller, so the cell must carry this id, or the values would
    // land on another stock's row.
    if (stock_id_col < 0 || gidData->Cells(stock_id_col, row) != id) return;
    if (bs5) set_bs5(row, id, bs5);
    write_open(row, tick);
    const bool priced = tick->tP > 0 || is_spread(id);
    if (priced && tP_col >= 0)
        write_price_block(row, tick->tP, tick->rangePct, tick->UpDnPct, tick->UpDn, tick->high, tick->low);
    write_state_cells(row, id, tick);
    if (tick->tQ > 0) {
        if (tQ_col >= 0) gidData->setCells(tQ_col, row, std::to_string(tick->tQ));
        if (totQ_col >= 0) gidData->setCells(totQ_col, row, std::to_string(tick->totQ));
    }
    // Without a volume, a price and a volume column there is nothing to color.
    if (tick->tQ <= 0 || !priced || tQ_col < 0) return;
    // The colour of the last trade's volume says which side it hit.
    const std::string bid = two_dec(tick->bP);
    const std::string ask = two_dec(tick->sP);
    TColor color = clRed;
    // The limit tests come before the distance test. After them the nearer side decides: bid
    // 50.00, trade 50.10 and ask 50.10 give to_ask 0 and to_bid about 100, so red. A tie gives
    // lime. With only an ask it is lime, and with only a bid the red set above stays.
    if (Up_col >= 0 && (bid == gidData->Cells(Up_col, row) || bid == "99999.00")) {
        color = clRed;
    } else if (Dn_col >= 0 && (ask == gidData->Cells(Dn_col, row) || ask == "99999.00")) {
        color = clLime;
    } else if (tick->bP != 0 && tick->sP != 0) {
        const long to_ask = static_cast<long>(std::fabs(tick->sP - tick->tP) * 1000);
        const long to_bid = static_cast<long>(std::fabs(tick->tP - tick->bP) * 1000);
        color = to_ask < to_bid ? clRed : clLime;
    } else if (tick->sP != 0) {
        color = clLime;
    }
    gidData->setFontColors(tQ_col, row, color);
}

// Series n is picked by appending the number to the field name. Price and change come from the
// message, while high, low, open and ref come through rt_get_seq. The amounts are read for series
// 0 only, so for other series the volume cells stay as they are.
void TfrmInfoGrid::set_tick_cols(int row, NameValue* msg, int n) {
    if (row < 1 || row >= gidData->RowCount() || !msg || n < 0) return;
    const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
    const std::string k = std::to_string(n);
    const double price = to_float_trim(msg->get("tP" + k));
    const double tick_amt = n == 0 ? to_float_trim(msg->get("tickAmt")) : 0;
    const double tot_amt = n == 0 ? to_float_trim(msg->get("totAmt")) : 0;
    const double high = to_float_trim(forms::rt_get_seq(id, n, "tU"));
    const double low = to_float_trim(forms::rt_get_seq(id, n, "tD"));
    const double change = to_float_trim(msg->get("UpDn" + k));
    const double ref = to_float_trim(forms::rt_get_seq(id, n, "ref"));
    const double amplitude = ref > 0 ? (high - low) / ref : 0;
    double change_pct = 0;
    if (two_dec(ref) != "0.00" && ref > 0 && yClose_col >= 0) {
        gidData->setCells(yClose_col, row, two_dec(ref));
        // A change of 50 on a ref of 20000 gives 0.25, already in percent.
        change_pct = change * 100 / ref;
    }
    if (tO_col >= 0) gidData->setCells(tO_col, row, forms::rt_get_seq(id, n, "tO"));
    if (yQ_col >= 0) gidData->setCells(yQ_col, row, MyStockBase::instance()->get_value(id, "lastQ"));
    if (price > 0 && tP_col >= 0) write_price_block(row, price, amplitude, change_pct, change, high, low);
    if (tQ_col >= 0 && tick_amt > 0) {
        // Here the color follows the sign of the change, not the side the trade hit as in
        // set_quote_row.
        gidData->setFontColors(tQ_col, row, change > 0 ? clRed : change < 0 ? clLime : clWhite);
        gidData->setCells(tQ_col, row, two_dec(tick_amt));
        if (totQ_col >= 0) gidData->setCells(totQ_col, row, two_dec(tot_amt));
    }
}

// Tests the row against the grid's live scroll position, not against win_top and win_bottom, so
// callers may pass any row. A skipped row gets its bid and ask from refresh_row when it scrolls
// in.
void TfrmInfoGrid::set_bs5(int row, const std::string& id, BestFive_Tick* bs5) {
    const int top = gidData->TopRow();
    const int visible = gidData->VisibleRowCount();
    const bool inside = row >= top && row <= top + visible;
    // Logged before the test below, so refused calls show up in the log too.
    if (log_fd >= 0)
        debug_log("[" + std::to_string(log_fd) + "]  set_bs5, row= " + std::to_string(row) +
                  ", TopRow= " + std::to_string(top) + ", vRowCnt= " + std::to_string(visible) +
                  ", rowCnt= " + std::to_string(gidData->RowCount()) + (inside ? " (do) \n" : " (return) \n"));
    if (!inside || !bs5 || stock_id_col < 0 || gidData->Cells(stock_id_col, row) != id) return;
    NameValue* rec = MyStockBase::instance()->get(id);
    if (!rec) return;
    const std::string bid = two_dec(bs5->buyPrice[0]);
    const std::string ask = two_dec(bs5->sellPrice[0]);
    const std::string bid_vol = std::to_string(bs5->buyVol[0]);
    const std::string ask_vol = std::to_string(bs5->sellVol[0]);
    auto put = [&](int col, const std::string& text) {
        if (col >= 0) gidData->setCells(col, row, text);
    };
    // The limits are matched as text: an ask of 45 is "45.00" and equals a Dn of "45.00", but not
    // one of "45". The other side is blanked so that no earlier bid stays on screen.
    if (ask == rec->get("Dn")) {  // locked at limit-down: only the ask side
        put(bP_col, "");
        put(bQ_col, "");
        put(sP_col, ask);
        put(sQ_col, ask_vol);
        return;
    }
    if (bid == rec->get("Up")) {  // locked at limit-up: only the bid side
        put(sP_col, "");
        put(sQ_col, "");
        put(bP_col, bid);
        put(bQ_col, bid_vol);
        return;
    }
    // The value 99999.00 is shown as a word instead of a number. A zero price becomes blank,
    // except for ids with a slash.
    auto price_text = [&](const std::string& p, float v) {
        if (p == "99999.00") return std::string("市價");
        return v > 0 || is_spread(id) ? p : std::string();
    };
    put(bP_col, price_text(bid, bs5->buyPrice[0]));
    put(sP_col, price_text(ask, bs5->sellPrice[0]));
    put(bQ_col, bs5->buyVol[0] > 0 ? bid_vol : std::string());
    put(sQ_col, bs5->sellVol[0] > 0 ? ask_vol : std::string());
}

void TfrmInfoGrid::mark_changed_cell(int col, int row, double value) {
    if (col < 0) return;
    if (gidData->Cells(col, row) != two_dec(value) && bare(gidData->Colors(col, row)))
        gidData->setColors(col, row, clGray);
}
