// The quote page's data: the redraw from the day's stores (show_Data), the
// live messages (Update_Form) and the per-tick grid updates (add_tick,
// fill_best_five).
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/RtTickLink.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "stores/StockOther.h"
#include "stores/TseOtc_CV.h"
#include "stores/slot_labels.h"
#include "trade/TDay.h"
#include "views/StockQPT.h"

using views::fixed_text;
using views::price_cell;

namespace {

GVar* g() { return MyGVar::instance(); }

// A cell text for a value that is shown only when positive.
std::string positive(double v, int digits) { return v > 0 ? price_cell(v, digits) : std::string(); }
// The blank rule of positive(), but with plain fixed_text instead of a price cell: zero and
// negative volumes leave the cell empty.
std::string volume_cell(double v, int digits) { return v > 0 ? fixed_text(v, digits) : std::string(); }

std::string local_time_text() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Both digits are padded because other code reads the result as text: 9, 0, 5 gives "09:00:05",
// and fill_trade_details compares the first five characters with "09:00".
std::string two_digit_time(int h, int m, int s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return buf;
}

// The newest trade's row is selected. A list the user scrolled back from
// its end keeps its place while trades come; at its end it follows them.
bool shows_last_row(const TAdvStringGrid* grid) { return grid->TopRow() + grid->VisibleRowCount() >= grid->RowCount(); }

// Selecting a row can scroll the grid to bring that row into view. The top row is therefore noted
// first and put back when the user was reading further up. The caller must work out follow before
// it adds the row.
void select_newest(TAdvStringGrid* grid, int row, bool follow) {
    const int top = grid->TopRow();
    grid->setRow(row);
    if (!follow && grid->TopRow() != top) grid->setTopRow(top);
}

}  // namespace

// Fetches the cached store records again by id before a message is handled, because a reload can
// free the ones the page still points to. A pointer that is null stays null: clear_quote let it go
// on purpose, and show_Data is what takes it up again.
void TfrmStockQPT::look_up_records() {
    if (!sbase) return;
    if (time_tick) time_tick = MyMinTick::instance()->get(stock_id);
    if (deal_tick) deal_tick = MyStockOther::instance()->get_tick(stock_id);
    // qp_map points into qp_base, so the two are renewed or dropped together; a map kept from an
    // earlier record would dangle.
    if (qp_base) {
        qp_base = MyStockQP::instance()->get(stock_id);
        qp_map = qp_base ? &qp_base->qtyByPrice : nullptr;
    } else {
        qp_map = nullptr;
    }
}

// ---------------------------------------------------------------- Update_Form

void TfrmStockQPT::Update_Form(NameValue* msg) {
    // Entry point for live messages. One with a trade goes to trade_tick or board_lot_closing, one
    // with just a best five to best_five_update, and the rest are told apart by their data_type
    // text.
    if (!msg) return;
    // The mutex has to be recursive: the handlers below call show_Data, which takes page_lock
    // again on the same thread.
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(page_lock);
    if (!guard.locked()) return;
    look_up_records();
    auto* t = static_cast<Dealed_Tick*>(msg->get_data());
    auto* bf = static_cast<BestFive_Tick*>(msg->get_data2());
    // The catch-up runs before the message itself, so the rows missed meanwhile are in place and
    // Last_seq is current when the new trade is compared with it. Control messages and other ids
    // do not set it off.
    if ((t || bf) && sbase && msg->id == stock_id && missed_while_hidden) catch_up_after_hidden();
    if (t) {
        if (!sbase) return;
        // A trade's own best five is not lost by returning here, since trade_tick reads data2
        // itself at its end.
        if (msg->id == stock_id) return trade_tick(msg, t);
        // A trade of another id matters in one case: the closing odd-lot record of the board-lot
        // id that belongs to a ".BT" page. Other foreign trades are dropped.
        if (t->seq == SEQ_ODD_SHARE) board_lot_closing(msg);
        return;
    }
    if (bf && sbase) {
        if (msg->id == stock_id) best_five_update(msg, bf);
        return;
    }
    control_message(msg, msg->get("data_type"));
}

// Does the same catch-up as Update_Form, but at once, so a quiet instrument does not have to wait
// for its next message.
void TfrmStockQPT::back_on_top() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(page_lock);
    if (!guard.locked()) return;
    look_up_records();
    if (sbase && missed_while_hidden) catch_up_after_hidden();
}

// Both change flags are set false so that show_Data reads what the stores already hold, without
// resetting the page as for a new instrument.
void TfrmStockQPT::catch_up_after_hidden() {
    missed_while_hidden = false;
    log_line("] Update_Form : back on top, Last_seq= " + std::to_string(Last_seq) + " => show_Data()\n");
    // The stores hold what came meanwhile: show_Data fills the rows again
    // when they hold newer trades than the page shows.
    isChg = isChgIdx = false;
    // show_gate turns the redraw away when storage_count is 0 and this value is not the id, so it
    // is set right before the call. The other callers in this file do the same.
    g()->set("QPT_SET_DATA" + stock_id, stock_id);
    show_Data();
    if (ListView1->Visible()) refill_trade_list();
}

void TfrmStockQPT::best_five_update(NameValue*, BestFive_Tick* bf) {
    const int s = bf->seq;
    // Last_seq moves when the record is the direct successor, or when it equals the stored serial
    // SGseq. With Last_seq 120, a record 121 moves it to 121; a record 125 while SGseq is 124
    // leaves it at 120, so the gap stays visible to trade_tick.
    if (Last_seq + 1 == s)
        Last_seq = s;
    else if (s > 0 && s == to_int(forms::rt_get_seq(stock_id, 0, "SGseq")))
        Last_seq = s;
    fill_best_five(bf);
}

void TfrmStockQPT::control_message(NameValue* msg, const std::string& type) {
    if (type == "RtTick") {
        // Index messages carry no id of the page itself: the message id joined with stk_code is
        // looked up and must give stock_id. Until isStorage is set the tick is not added, as the
        // stored rows have to come first.
        if (sbase && MT == "9" && MyTseOtcCV::instance()->get(msg->id + stk_code) == stock_id && isStorage)
            add_tick(msg, 0);
    } else if (type == "bfOpen_end" || type == "clear_data") {
        clear_or_open_end(msg, type);
    } else if (type == "reset_data" || type == "DisConnect") {
        reset_message(msg, type);
    } else if (type == "font_size") {
        font_message(msg);
    } else if (type == "Connected") {
        if (MT == "9") return;
        // Starting from 0 gives the page its full number of stored-tick requests again, which
        // show_Data stops at five.
        storage_count = 0;
        // A quiet stock would stay blank until its next trade: reload now.
        if (sbase) {
            g()->set("QPT_SET_DATA" + stock_id, stock_id);
            isChg = true;
            show_Data();
        }
    } else if (type == "is_ontop_false") {
        // Nothing is redrawn here. The flag is used up by the next trade or best five of this
        // instrument, or by back_on_top, whichever comes first.
        missed_while_hidden = true;
    } else if (type == "testMatch_end") {
        log_line_plain(" testMatch_end ... \n");
        if (sbase) labIdName1->setCaption(plain_label());
    } else if (type == "bitty_mode") {
        // From here on trade_tick uses the odd-lot wording in its trial captions and may register
        // the board-lot id as well.
        isBT = true;
        labIdName1->setColor(RGB(255, 255, 0));
    }
}

// The quote grids emptied and the records they showed let go; the next
// show_Data starts the instrument afresh (isChg).
void TfrmStockQPT::clear_quote() {
    SG1->ClearNormalCells();
    SG1->setRowCount(1);
    SG2->ClearNormalCells();
    SG2->setRowCount(1);
    // Seven rows: the heading, the five price levels and the totals that fill_best_five writes
    // into row 6.
    SG3a->setRowCount(7);
    isChg = isChgIdx = true;
    last_price = -1.0;
    blank_quote_cells();
    sg1_rows = 1;
    fixed_rows = 0;
    // With these at null, look_up_records leaves them alone, so the page shows nothing of the old
    // records until show_Data looks them up.
    time_tick = nullptr;
    deal_tick = nullptr;
    qp_base = nullptr;
    qp_map = nullptr;
}

// Two messages share this path. clear_data drops the instrument and resets in any case; bfOpen_end
// keeps it and resets when the message is for the page's market. Markets "1" and "2" count as one
// here: a page of "1" resets on "2" but not on "3".
void TfrmStockQPT::clear_or_open_end(NameValue* msg, const std::string& type) {
    const std::string mmt = msg->get("MT");
    bool reset = true;
    if (type == "clear_data") {
        // Must come before the reset below, which tests sbase: with the instrument gone it takes
        // the branch that sets Last_seq back to its starting value.
        sbase = nullptr;
        labIdName1->setCaption("");
    } else {
        reset = sbase && (((MT == "1" || MT == "2") && (mmt == "1" || mmt == "2")) || (MT == "3" && mmt == "3"));
        if (reset) {
            labIdName1->setCaption(plain_label());
            isbfOpen = false;
            log_line("] Update_form, type =clear_data, set isbfOpen= false\n");
        }
    }
    if (reset) {
        clear_quote();
        // After the opening phase of markets "1" and "2" Last_seq is kept and isStorage set, so
        // trades can be appended directly by add_tick. In the other cases the page starts from
        // nothing and waits for a reload.
        if (sbase && (MT == "1" || MT == "2")) {
            isStorage = true;
            log_line("] set isStorage = true, Last_seq= " + std::to_string(Last_seq) + "\n");
        } else {
            isStorage = false;
            // A negative value means nothing is loaded. The next ordinary trade with a price then
            // counts as due in trade_tick and reloads the page.
            Last_seq = -3;
            loaded_id.clear();
            stokSeq = 0;
            log_line("] set isStorage = false, Last_seq= " + std::to_string(Last_seq) + " (init)\n");
        }
        storage_count = 0;
    }
    log_line("] Update_form, type =clear_data, MT= " + mmt + "\n");
}

void TfrmStockQPT::reset_message(NameValue* msg, const std::string& type) {
    // 1 rather than 0 lets show_gate pass whatever the QPT_SET_DATA value holds. One of the
    // requests allowed below the limit of five is given up for it.
    storage_count = 1;
    Last_seq = -3;
    clear_quote();
    loaded_id.clear();
    isStorage = false;
    stokSeq = 0;
    // The instrument stays: its id and name stay in the label.
    labIdName1->setCaption(sbase ? plain_label() : std::string());
    // A DisConnect brings new reference prices just for market "6"; a page of another market keeps
    // the ones it has at this point.
    if (type == "reset_data" || MT == "6") {
        yclose_text = msg->get("yClose");
        up_text = msg->get("Up");
        dn_text = msg->get("Dn");
        yclose_value = static_cast<float>(to_float_trim(yclose_text));
    }
    write_file_text(platform::path_under_base("log/reset_data.log"),
                    local_time_text() + " StockQPT ..., ref= " + yclose_text + "\r\n", 1);
    std::string line = "] Update_form, type= reset_data, ref= " + yclose_text;
    isChg = true;
    if (sbase) {
        line += ", set QPT_SET_DATA_" + stock_id + "= " + stock_id;
        g()->set("QPT_SET_DATA" + stock_id, stock_id);
    } else {
        line += ", not set QPT_SET_DATA";
    }
    log_line(line + "\n");
    show_Data();
}

// An absolute size wins over add_size, and add_size is a step from the current size. A result
// below 10 becomes 9: from 11, an add_size of -3 gives 8 and ends as 9. The grids are laid out
// again just when the size differs from the one last applied.
void TfrmStockQPT::font_message(NameValue* msg) {
    const std::string size = msg->get("size");
    if (!size.empty())
        font_size = to_int_trim(size);
    else if (const int add = to_int_trim(msg->get("add_size")); add != 0)
        font_size += add;
    if (font_size < 10) font_size = 9;
    if (font_size != applied_font_size) {
        set_grid_fonts(font_size);
        sg1_width = sg1_height = sg2_width = sg2_height = 0;
        FormResize(this);
    }
    applied_font_size = font_size;
    // Passed on even when this page's size did not change, because the news form keeps its own
    // state.
    if (news_form) news_form->Update_Form(msg);
}

// Handles one trade of the page's instrument in a fixed order: choose the caption, reload from the
// stores if the page is behind, append the row, then refresh the best five. A trade that got a
// special caption is not considered for the reload, and a trial match is not listed.
void TfrmStockQPT::trade_tick(NameValue* msg, Dealed_Tick* t) {
    std::string N = plain_label();
    bool trial = t->testMatch != 0;
    bool label_set = false, reloaded = false;
    const int s = t->seq;
    // The first condition that holds decides the caption, so a state text from the base record
    // hides the marks on the trade itself. In that case trial still follows testMatch.
    if (!sup_state.empty()) {
        N += "  (" + sup_state + ")";
        label_set = true;
    } else if (t->preOpenTest) {
        N += isBT ? "  (盤中零股)(盤前試撮)" : "  (盤前試撮)";
        // isbfOpen makes show_Data stop after the best five, and trial keeps this trade out of the
        // list. The first ordinary trade sets isbfOpen back to false.
        isbfOpen = isStorage = trial = true;
        label_set = true;
    } else if (t->markExt) {
        N += "  (延)";
        label_set = true;
    } else if (t->supMatch) {
        N += "  (暫緩)";
        trial = true;
        label_set = true;
    } else if (t->testMatch) {
        N += isBT ? "  (盤中零股)(試撮)" : "  (試撮)";
        label_set = true;
        // Runs once per page, guarded by isReRegForBT. Registering the board-lot id next to the
        // page's own lets that id's closing record reach Update_Form, which hands it to
        // board_lot_closing. The times compare as text because the hours and minutes are padded.
        if (isBT && !isReRegForBT && t->time.substr(0, 5) >= "13:25" && stock_id.find(".BT") != std::string::npos) {
            isReRegForBT = true;
            const std::string noBTid = board_lot_id(stock_id);
            forms::rt_reg(this, stock_id + "," + noBTid + ",", "");
            log_line("] UF(isReRegForBT), noBTid= " + noBTid + "\n");
        }
    }
    if (label_set) labIdName1->setCaption(N);

    if (!label_set && !is_special_seq(s)) {
        isbfOpen = false;
        const bool stok = t->formerMark != 0;
        // Three reasons to reload: a STOK mark, nothing loaded yet, or a gap of more than 20 while
        // the stored trades are not in. With Last_seq 100 and isStorage false, trade 120 is not
        // due and 121 is. Once isStorage is set, a gap alone no longer causes a reload.
        const bool due = stok || Last_seq < 0 || (s - Last_seq > 20 && !isStorage);
        if (due) {
            const std::string mark = stok ? "(STOK) " : "";
            // A trade without a price is just logged, except in spread mode, where zero and
            // negative prices are valid.
            if (t->tP > 0 || spread_mode) {
                // The first trade on market "6" starts a new count: Last_seq becomes 1, which
                // skips the negative countdown below, and stored ticks may be requested again.
                if (s == 1 && MT == "6") {
                    Last_seq = 1;
                    storage_count = 0;
                }
                // Below zero, Last_seq counts the reload attempts. From -3 it goes to -2, -1 and
                // 0, so unless a fill raises it sooner, three trades reload and the next one is no
                // longer due for this reason. A value under -3 is held at -4 and keeps trying.
                if (Last_seq < 0) {
                    if (Last_seq < -3) Last_seq = -5;
                    ++Last_seq;
                }
                log_line("] UF(1)," + mark + " set QPT_SET_DATA_" + stock_id + "= " + stock_id + " (SD)\n");
                // A full restart, with a new request for stored ticks, is kept for a STOK trade
                // newer than the last one handled or for a missing minute series. Otherwise the
                // redraw uses what the stores already hold.
                if ((stok && s > stokSeq) || !time_tick) {
                    std::string why;
                    if (stok && s > stokSeq)
                        why += " (STOK) and stokSeq= " + std::to_string(stokSeq) + " < seq= " + std::to_string(s);
                    if (!time_tick) why += " (time_tick = 0) ";
                    isChg = isChgIdx = true;
                    log_line("] Update_Form : " + why + " ==> isChg = true, isChgIdx = true =>show_Data()\n", true);
                } else {
                    isChg = isChgIdx = false;
                }
                g()->set("QPT_SET_DATA" + stock_id, stock_id);
                show_Data();
                // Prevents a second show_Data for the same trade further down.
                reloaded = true;
            } else {
                log_line("] UF(1), id= " + msg->id + ", tP= 0, seq= " + std::to_string(s) + mark +
                         ", Lseq= " + std::to_string(Last_seq) + " \n");
            }
        }
    }
    if (!trial) {
        // show_Data may have set isStorage just above and already listed this trade from the
        // stores. add_tick then finds its sequence no higher than Last_seq and adds no second row.
        if (isStorage) {
            add_tick(msg, 0);
        } else if ((t->tP > 0 || spread_mode) && storage_count < 5 && !reloaded) {
            // While the stored trades are not in, priced trades keep trying a redraw until
            // storage_count reaches 5.
            isChg = isChgIdx = false;
            log_line("] Update_Form(2), set QPT_SET_DATA_" + stock_id + "= " + stock_id + "\n");
            g()->set("QPT_SET_DATA" + stock_id, stock_id);
            show_Data();
        }
    }
    // Without a special caption trial is false here, so the plain label is written on the first
    // ordinary trade after a trial one and not on each trade.
    if (!label_set && trial != test_match_flag) labIdName1->setCaption(plain_label());
    test_match_flag = trial;
    // data2 may be null; fill_best_five then fetches the current record itself.
    fill_best_five(static_cast<BestFive_Tick*>(msg->get_data2()));
    // The flag is set by fill_after_hours when the board-lot id's odd-lot record was not in the
    // store yet.
    if (reGetStoForBT && stock_id.find(".BT") != std::string::npos) {
        // Looked up once: the stores fill on this thread, so waiting here
        // could not help; the flag stays and the next message tries again.
        const std::string noBTid = board_lot_id(stock_id);
        log_line("] (reGet) closeID= " + noBTid + "\n", true);
        if (Dealed_Tick* r = MyStockOther::instance()->get_tick(noBTid + "99998")) write_odd_lot_strip(r, false);
        log_line("] (reGet)  end\n");
    }
    // Recorded last, because the test above needs the previous value. With stokSeq 50, a second
    // STOK trade numbered 50 reloads without a restart, while 51 restarts the page.
    if (t->formerMark) {
        stokSeq = s;
        log_line("] stokSeq= " + std::to_string(stokSeq) + "\n");
    }
}

// With always set, the four cells are written as they are, zeros included, with two decimals for
// prices. Otherwise zeros leave blank cells and the page's own digits apply.
void TfrmStockQPT::write_odd_lot_strip(Dealed_Tick* r, bool always) {
    if (always) {
        BtSG->setCells(1, 0, fixed_text(r->bP, 2));
        BtSG->setCells(2, 0, fixed_text(r->sP, 2));
        BtSG->setCells(3, 0, fixed_text(r->tP, 2));
        BtSG->setCells(4, 0, fixed_text(r->tQ, 0));
        return;
    }
    BtSG->setCells(1, 0, positive(r->bP, price_digits));
    BtSG->setCells(2, 0, positive(r->sP, price_digits));
    BtSG->setCells(3, 0, positive(r->tP, price_digits));
    BtSG->setCells(4, 0, r->tQ >= 1 ? fixed_text(r->tQ, volume_digits) : std::string());
}

// Fills the strip of a ".BT" page from the closing record of its board-lot id. The figures are
// read from the store under that id plus "99998", not from the message, which just tells that the
// record has come.
void TfrmStockQPT::board_lot_closing(NameValue* msg) {
    if (stock_id.find(".BT") == std::string::npos) return;
    const std::string noBTid = board_lot_id(stock_id);
    log_line("] (seq == 99998) ID= " + stock_id + ", noBTID= " + noBTid + ", tickID= " + msg->id + "\n");
    if (msg->id != noBTid) return;
    if (Dealed_Tick* r = MyStockOther::instance()->get_tick(noBTid + "99998")) {
        write_odd_lot_strip(r, true);
        log_line("] (update) tP= " + BtSG->Cells(3, 0) + "\n");
    }
}

// ---------------------------------------------------------------- show_Data

void TfrmStockQPT::reset_quote_state() {
    // Lets go of what a fill derives from the records. time_tick is not touched, because show_Data
    // may be about to fill from it.
    deal_tick = nullptr;
    qp_base = nullptr;
    qp_map = nullptr;
    qp_rows.clear();
    // mark_price_levels can raise max_percent but does not lower it, so it has to start from 0 for
    // a new fill.
    max_percent = total_volume = 0;
    fixed_rows = 0;
    for (int c = 1; c <= 4; ++c) BtSG->setCells(c, 0, "");
}

// Decides whether a redraw may run. No instrument and an index page pass at once. Others need
// QPT_SET_DATA plus the id to hold that id, or a storage_count above 0. A refused call clears the
// value, so a stale one cannot let a later redraw through.
bool TfrmStockQPT::show_gate() {
    if (!sbase || sbase->get("MT") == "9") return true;
    const std::string id = sbase->get("stock_id");
    const std::string value = g()->get("QPT_SET_DATA" + id);
    if (value != id && storage_count == 0) {
        log_line("] show_Data, (retuen), id= " + id + ", QPT_SET_DATA= " + value + " \n");
        g()->set("QPT_SET_DATA" + id, "");
        return false;
    }
    log_line("] show_Data, id= " + id + ", QPT_SET_DATA= " + value + ", cnt= " + std::to_string(storage_count) + " \n");
    return true;
}

// Redraws the page in stages: pass the gate, request stored ticks after a change, stop early
// during the opening phase, then fill the grids if the stores hold newer trades than the page.
// Last_seq and storage_count carry the progress from one call to the next.
void TfrmStockQPT::show_Data() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(page_lock);
    op_date = MyDiffDT::instance()->format_time(1);
    op_time = MyDiffDT::instance()->format_time(3);
    // The returns after the gate clear this value, so one setting of it pays for one redraw.
    const std::string key = sbase ? "QPT_SET_DATA" + sbase->get("stock_id") : "QPT_SET_DATA";
    if (!show_gate()) return;
    price_digits = 2;
    volume_digits = 0;
    bool changed_instrument = false;
    // isChg also resets the quote state; isChgIdx alone just requests the stored ticks again. Both
    // are used up here, and changed_instrument remembers them for the rest of the call.
    if (isChg || isChgIdx) {
        reGetStoForBT = false;
        log_line("] show_Data, reGetStoForBT = false \n");
        if (isChg) {
            reset_quote_state();
            log_line("] show_Data, isChg = true \n");
        }
        changed_instrument = true;
        isChg = isChgIdx = false;
        if (sbase) {
            yclose_text = sbase->get("yClose");
            up_text = sbase->get("Up");
            dn_text = sbase->get("Dn");
            yclose_value = static_cast<float>(to_float_trim(yclose_text));
            if (!forms::rt_subscribeEnabled() && sbase->get("MT") != "9") {
                g()->set(key, "");
                log_line("] show_Data, id= " + stock_id + ", sub_flag == 0 (return)\n");
                return;
            }
            const std::string req = MT == "9" ? sbase->get("ind_code") : stock_id;
            // No stored trades are asked for during the opening phase. Afterwards counts 0 to 4
            // send a request, five in all. The count keeps rising beyond that, which also stops
            // the retry timer below.
            if (!isbfOpen) {
                if (storage_count < 5) {
                    forms::rt_get_Storage(req);
                    log_line("] show_Data, call rttick::get_Storage, cnt= " + std::to_string(storage_count) + " \n");
                } else {
                    log_line("] show_Data, call rttick::get_Storage, cnt= " + std::to_string(storage_count) +
                             " > 5 (not do) \n");
                }
                ++storage_count;
            }
        }
    } else {
        log_line("] show_Data, isChg = false \n");
    }
    // In the opening phase there are no trades to list, so the best five and the open tab are
    // refreshed and the minute series is left unread.
    if (isbfOpen) {
        log_line("] show_Data, retuen : bfOpen \n");
        g()->set(key, "");
        fill_best_five(nullptr);
        if (pcFunc->ActivePageIndex() > 2) last_page_index = -1;
        pcFuncChange(pcFunc);
        return;
    }
    if (!sbase) {
        log_line("] show_Data, sbase is null \n");
        g()->set(key, "");
        return;
    }
    spread_mode = false;
    up_text = sbase->get("Up");
    dn_text = sbase->get("Dn");
    MT = sbase->get("MT");
    stock_id = sbase->get("stock_id");
    stock_name = sbase->get("stock_name");
    sup_state = sbase->get("sup_state");
    yclose_text = sbase->get("yClose");
    // Picks the number formats by market. The spread test comes last, so an id with a slash on
    // markets "9", "8" or "6" is not treated as a spread. In spread mode the fills accept prices
    // of zero and below.
    if (MT == "9" || MT == "8")
        volume_digits = 2;
    else if (MT == "6")
        price_digits = to_int(sbase->get("digit"));
    else if (stock_id.find('/') != std::string::npos)
        spread_mode = true;
    yclose_value = static_cast<float>(to_float_trim(yclose_text));
    // Looked up after the stored-tick request: a reload frees the old series.
    time_tick = MyMinTick::instance()->get(stock_id);
    // An index's sequence numbers are kept under its index code.
    const std::string req = MT == "9" ? sbase->get("ind_code") : stock_id;
    if (!time_tick) {
        log_line("] show_Data, time_tick is null \n");
        // When the stored serial has reached the live one, nothing is missing between them: with
        // rt 350, an sg of 349 is not enough and 350 is. From then on trade_tick appends trades
        // instead of reloading.
        const int rt = to_int(forms::rt_get_seq(req, 0, "RTseq"));
        const int sg = to_int(forms::rt_get_seq(req, 0, "SGseq"));
        if (sg >= rt) isStorage = true;
        // After a change the request was already made above, so it is not sent twice in one call.
        if (!changed_instrument && storage_count < 5) {
            forms::rt_get_Storage(req);
            ++storage_count;
        }
        // For counts 1 to 4 the timer waits 300, 600, 1200 and 2400. The lower bound also protects
        // the shift, as a count of 0 would shift by -1, which is undefined.
        if (storage_count > 0 && storage_count < 5) {
            // A day of trades may take a while to come: wait longer each time.
            tmrStorage->setInterval(300u << (storage_count - 1));
            tmrStorage->setEnabled(true);
        }
    } else {
        const int rt = to_int(forms::rt_get_seq(req, 0, "RTseq"));
        const int sg = to_int(forms::rt_get_seq(req, 0, "SGseq"));
        if (sg >= rt) isStorage = true;
        log_line(std::string("] isStorage= ") + (isStorage ? " true " : "") + ", rt= " + std::to_string(rt) +
                         ", sg= " + std::to_string(sg) + ", Last_seq= " + std::to_string(Last_seq) + "\n",
                 true);
        // The main index has no trade serial of its own: its records are
        // filed as they come, so the stored serial is its newest.
        const int newest = MT == "9" ? std::max(rt, sg) : rt;
        // The fill raises Last_seq to the highest sequence in the series, so a repeated call with
        // no new trades leaves the grids as they are.
        if (!time_tick->empty() && Last_seq < newest) {
            log_line("] Last_seq= " + std::to_string(Last_seq) + "\n");
            reset_quote_state();
            deal_tick = MyStockOther::instance()->get_tick(stock_id);
            qp_base = MyStockQP::instance()->get(stock_id);
            // Markets "9", "8", "6" and "3" are filled without a price table record. For the
            // others the fill waits until both records are there.
            if (deal_tick && (qp_base || MT == "9" || MT == "8" || MT == "6" || MT == "3")) {
                // The order matters. The trade rows set sg1_rows, the after-hours row goes below
                // them and sets fixed_rows, and the summary reads fixed_rows and copies the
                // outside and inside volumes written here.
                fill_trade_details();
                fill_after_hours();
                if (MT == "1" || MT == "2" || MT == "3" || MT == "7") fill_price_volume();
                SG1->setRowCount(sg1_rows);
                if (sg1_rows > 1) SG1->setRow(sg1_rows - 1);
                fill_summary();
            }
        } else if (!deal_tick && !qp_base) {
            // A reload with nothing newer to show (a trade marked STOK of a
            // page that is up to date) keeps following the instrument's
            // records, which the reset above let go: without them the
            // outside and inside volumes and the price table stand still.
            deal_tick = MyStockOther::instance()->get_tick(stock_id);
            qp_base = MyStockQP::instance()->get(stock_id);
            qp_map = qp_base ? &qp_base->qtyByPrice : nullptr;
        }
    }
    refresh_tab_after_show(changed_instrument);
    g()->set(key, "");
}

void TfrmStockQPT::refresh_tab_after_show(bool) {
    fill_best_five(nullptr);
    if (pcFunc->ActivePageIndex() > 2) {
        last_page_index = -1;
        // Only a new instrument runs the tab again (and its web request);
        // a reload of the same one keeps what the tab shows.
        if (tab_id != stock_id) pCap.clear();
        pcFuncChange(pcFunc);
    } else if (folded_detail) {
        btnShowDetail->setVisible(true);
    }
}

// Collects the rows as text first and writes them to SG1 in one go at the end. On the way it
// raises Last_seq and notes in folded_detail whether minutes were shortened to one row.
void TfrmStockQPT::fill_trade_details() {
    log_line("] sg1 ... st\n");
    test_match_flag = deal_tick->testMatch != 0;
    SG1->setRowCount(1);
    sg1_rows = 1;
    fixed_rows = 0;
    const double outside = deal_tick->buyPowerQ;
    // Volume that counts for neither side is added to the inside. With 600 outside, 300 inside and
    // 100 equal the ratio is 600 / 400 = 1.50; with nothing inside the cell stays blank instead of
    // dividing by zero.
    const double inside = static_cast<double>(deal_tick->sellPowerQ) + deal_tick->eqPowerQ;
    SG1a->setCells(1, 1, fixed_text(outside, volume_digits));
    SG1a->setCells(2, 1, fixed_text(inside, volume_digits));
    SG1a->setCells(3, 1, inside != 0 ? fixed_text(outside / inside, 2) : std::string());
    folded_detail = false;
    std::vector<std::array<std::string, 5>> rows;
    rows.reserve(time_tick->size() * 4);
    double previous_total = 0;
    const bool index_like = MT == "9" || MT == "3";
    for (const auto& [minute, m] : *time_tick) {
        if (index_like) {
            price_digits = volume_digits = 2;
            if (m.tP > 0 || spread_mode) {
                const std::string tm = two_digit_time(m.hour, m.min, m.sec);
                if (MT == "9") {
                    // The minute's own volume from the cumulative ones,
                    // computed here: the store's record stays as it is.
                    const double own = m.totQ - previous_total;
                    // The amounts are shown divided by 100: totals of 125000 and then 130000 give
                    // the second minute 5000 of its own, shown as 50.00.
                    rows.push_back({tm, fixed_text(m.tP, 2), fixed_text(m.UpDn, 2), fixed_text(own * 0.01, 2),
                                    fixed_text(m.totQ * 0.01, 2)});
                } else {
                    rows.push_back(
                            {tm, positive(m.bP, 2), positive(m.sP, 2), fixed_text(m.tP, 2), fixed_text(m.tQ, 0)});
                }
            }
        } else {
            // Indexes of these kinds list price, change, volume and the
            // running total; the others bid, ask, price and volume.
            const bool index_columns = MT == "8" || MT == "6";
            // The running total starts from the previous minute's stored total. After 1000,
            // seconds of 30 and 20 show 1030 and 1050. The next minute starts from the store's
            // figure again, so a missing second does not carry forward.
            double running = previous_total;
            auto add_row = [&](const std::string& tm, double bid, double ask, double price, double volume) {
                if (!(price > 0 || spread_mode)) return;
                if (index_columns) {
                    running += volume;
                    // Without a previous close there is nothing to compare with, and the price
                    // itself stands in the change column.
                    const double change = yclose_value != 0 ? price - yclose_value : price;
                    rows.push_back({tm, fixed_text(price, price_digits), fixed_text(change, price_digits),
                                    volume_cell(volume, volume_digits), volume_cell(running, volume_digits)});
                } else {
                    rows.push_back({tm, fixed_text(bid, price_digits), fixed_text(ask, price_digits),
                                    fixed_text(price, price_digits), volume_cell(volume, volume_digits)});
                }
            };
            // totQ is the running total of the day, so once it reaches 50000 the remaining minutes
            // are folded as well. Each gets one row stamped with second 59 in place of a row per
            // second. folded_detail later brings up the detail button.
            if (m.totQ >= 50000) {
                folded_detail = true;
                add_row(two_digit_time(m.hour, m.min, 59), m.bP, m.sP, m.tP, m.tQ);
            } else if (m.secs) {
                for (const Sec_Tick* tick : *m.secs)
                    add_row(two_digit_time(m.hour, m.min, tick->sec), tick->bP, tick->sP, tick->tP, tick->tQ);
            }
        }
        // Also done for minutes that gave no row, so their sequences count as seen and add_tick
        // does not take them for new trades.
        if (m.seq > Last_seq) Last_seq = m.seq;
        previous_total = m.totQ;
    }
    if (!index_like && MT != "8" && MT != "6") {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto& r = rows[i];
            const bool first_open = i == 0 && r[0].compare(0, 5, "09:00") == 0;
            // Copies, because r[1] is overwritten before the test for r[2] needs the original bid.
            // A bid is left blank when the ask stands at the lower limit text, an ask when the bid
            // stands at the upper one, and both in an opening row at 09:00.
            const std::string bid = r[1], ask = r[2];
            r[1] = to_float(bid) == 0 || ask == dn_text || first_open ? std::string() : price_cell(to_float(bid), 2);
            r[2] = to_float(ask) == 0 || bid == up_text || first_open ? std::string() : price_cell(to_float(ask), 2);
        }
    }
    SG1->BeginUpdate();
    SG1->setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 5; ++c) SG1->setCells(c, static_cast<int>(i) + 1, rows[i][c]);
    SG1->EndUpdate();
    sg1_rows = static_cast<int>(rows.size()) + 1;
    log_line(std::string("] sg1 ... ") + (folded_detail ? " (btnShowDetail set Enabled)" : "") + "ed\n");
}

void TfrmStockQPT::fill_after_hours() {
    const std::string noBTid = board_lot_id(stock_id);
    // On the trading date nothing is added from 07:43:00 up to and including 14:29:30; on another
    // date, or outside those hours, the closing records are shown. The comparison is by text.
    if (op_date == MyTDay::instance()->get_value("t_date") && op_time <= "14:29:30" && op_time >= "07:43:00") return;
    if (Dealed_Tick* fixed = MyStockOther::instance()->get_tick(stock_id + "99999"); fixed && fixed->tQ > 0) {
        SG1->setRowCount(sg1_rows + 1);
        SG1->setCells(0, sg1_rows, "14:30:00");
        SG1->setCells(1, sg1_rows, "");
        SG1->setCells(2, sg1_rows, "");
        SG1->setCells(3, sg1_rows, fixed_text(fixed->tP, price_digits));
        SG1->setCells(4, sg1_rows, fixed_text(fixed->tQ, volume_digits));
        ++sg1_rows;
        // Tells add_tick that the last row is already the fixed-price one, so a live record
        // replaces it instead of adding another.
        fixed_rows = 1;
    }
    Dealed_Tick* odd = MyStockOther::instance()->get_tick(noBTid + "99998");
    if (!odd && stock_id.find(".BT") != std::string::npos) {
        // Asked once; the record arrives with a later message.
        forms::rt_get_Storage(noBTid);
        reGetStoForBT = true;
        log_line("] reGetStoForBT = true, id= " + noBTid + "\n");
    }
    if (odd) write_odd_lot_strip(odd, false);
    log_line("] sg1 ... 14:30  end\n");
}

// Writes the price table from the highest price down and notes each price's row in qp_rows, which
// lets add_tick change a single cell later. Levels without volume are skipped, so the row count is
// set for the largest case first and trimmed at the end.
void TfrmStockQPT::write_price_levels(const std::string&) {
    qp_rows.clear();
    SG2->setRowCount(static_cast<int>(qp_map->size()) + 1);
    int row = 1;
    // The iterator is stepped back before it is read, since end() cannot be read. An empty map
    // skips the loop and leaves just the heading row.
    for (auto it = qp_map->end(); it != qp_map->begin();) {
        --it;
        if (it->second > 0 && (it->first > 0 || spread_mode)) {
            SG2->setCells(1, row, fixed_text(it->first, price_digits));
            SG2->setCells(2, row, fixed_text(static_cast<double>(it->second), volume_digits));
            qp_rows[it->first] = row;
            ++row;
        }
    }
    SG2->setRowCount(row);
}

// Needs the quantity cells and total_volume to be up to date, as the percentages are worked out
// from the cell text: 250 of 2000 gives 12.50. Market "3" gets the marks without percentages.
void TfrmStockQPT::mark_price_levels(const std::string& price_text) {
    const std::string open = forms::rt_get_seq(stock_id, 0, "tO");
    const bool percent = MT != "3";
    // Guards the division below; with no total yet, the marks wait as well.
    if (percent && total_volume <= 0) return;
    for (int r = 1; r < SG2->RowCount(); ++r) {
        const std::string p = SG2->Cells(1, r);
        // The star for the latest price wins over the O for the opening price, and other rows are
        // blanked, which removes the previous star. Prices are compared as text, so price_text
        // must have the same digits as column 1.
        SG2->setCells(0, r, p == price_text ? "＊" : (!open.empty() && p == open) ? "O" : "");
        if (percent) {
            const double pct = to_float(SG2->Cells(2, r)) * 100.0 / total_volume;
            SG2->setCells(3, r, fixed_text(pct, 2));
            if (pct > max_percent) max_percent = pct;
        }
    }
}

void TfrmStockQPT::fill_price_volume() {
    SG2->ClearNormalCells();
    qp_map = nullptr;
    // Set before mark_price_levels, which divides by it.
    total_volume = deal_tick->totQ;
    const std::string price_text = fixed_text(deal_tick->tP, price_digits);
    if (!qp_base) return;
    log_line("] sg2 ... st\n");
    qp_map = &qp_base->qtyByPrice;
    SG2->BeginUpdate();
    write_price_levels(price_text);
    mark_price_levels(price_text);
    SG2->EndUpdate();
    log_line("] sg2 ... ed\n");
}

// Writes the summary from the last minute, the latest trade record and the SG1a cells, so
// fill_trade_details has to run first.
void TfrmStockQPT::fill_summary() {
    if (!time_tick || time_tick->empty()) return;
    const Min_Tick& last = time_tick->rbegin()->second;
    const bool quote_market = MT == "1" || MT == "2" || MT == "3" || MT == "7";
    const double price = quote_market ? deal_tick->tP : last.tP;
    SG3b->setCells(1, 0, fixed_text(price, price_digits));
    const double change = last.UpDn;
    SG3b->setCells(1, 1,
                   change > 0   ? "▲" + fixed_text(change, price_digits)
                   : change < 0 ? "▼" + fixed_text(-change, price_digits)
                                : std::string());
    // The percentage depends on the arrow cell: no change leaves both blank. A change of 2.5 on a
    // close of 100 gives 2.50%.
    SG3b->setCells(1, 2,
                   !SG3b->Cells(1, 1).empty() && yclose_value != 0
                           ? fixed_text(change * 100.0 / yclose_value, price_digits) + "%"
                           : std::string());
    if (MT == "9") {
        SG3b->setCells(1, 3, fixed_text(deal_tick->tQ * 0.01, 2));
        SG3b->setCells(3, 0, fixed_text(deal_tick->totQ * 0.01, volume_digits));
    } else {
        Dealed_Tick* fixed = MyStockOther::instance()->get_tick(stock_id + "99999");
        // The fixed-price volume replaces the last trade's volume just when its row was added to
        // the list, which keeps the summary in step with the last row shown.
        const bool after_hours = fixed_rows > 0 && fixed && fixed->tQ >= 1;
        SG3b->setCells(1, 3, fixed_text(after_hours ? fixed->tQ : deal_tick->tQ, volume_digits));
        SG3b->setCells(3, 0, fixed_text(deal_tick->totQ, volume_digits));
    }
    SG3b->setCells(3, 1, fixed_text(deal_tick->open, price_digits));
    if (MT == "6") {
        SG3b->setCells(3, 2, fixed_text(deal_tick->high, price_digits));
        SG3b->setCells(3, 3, fixed_text(deal_tick->low, price_digits));
    } else {
        SG3b->setCells(3, 2, fixed_text(MyMinTick::instance()->get_stat(stock_id, "MaxVal"), price_digits));
        SG3b->setCells(3, 3, fixed_text(MyMinTick::instance()->get_stat(stock_id, "MinVal"), price_digits));
    }
    SG3b->setCells(5, 0, sbase->get("lastQ"));
    SG3b->setCells(5, 1, yclose_text);
    SG3b->setCells(5, 2, SG1a->Cells(2, 1));
    SG3b->setCells(5, 3, SG1a->Cells(1, 1));
}

// ---------------------------------------------------------------- add_tick

void TfrmStockQPT::add_tick(NameValue* msg, int) {
    // Updates the summary cells from one live tick, then appends it as a row if it is new and
    // within the session. Ticks that do not pass that test are dropped, except the two closing
    // records handled at the end.
    if (!msg || !sbase) return;
    double price = 0, change = 0, volume = 0, bid = 0, ask = 0;
    double outside = 0, inside = 0;
    int seq = 0;
    std::string time, price_text, change_text, tick_id;
    // Index values come as text in the message, under keys that end in stk_code. The amounts are
    // read for code "0" alone; for other codes volume stays 0 and total_volume keeps its earlier
    // value.
    if (MT == "9") {
        price_digits = volume_digits = 2;
        price_text = msg->get("tP" + stk_code);
        change_text = msg->get("UpDn" + stk_code);
        price = to_float(price_text);
        change = to_float(change_text);
        if (stk_code == "0") {
            volume = to_float(msg->get("tickAmt"));
            total_volume = to_float(msg->get("totAmt"));
        }
        seq = to_int(msg->get("tick_seq"));
        time = msg->get("time");
        tick_id = MyTseOtcCV::instance()->get(msg->id + stk_code);
    } else {
        auto* t = static_cast<Dealed_Tick*>(msg->get_data());
        if (!t) return;
        price_digits = 2;
        volume_digits = 0;
        tick_id = msg->id;
        change = t->UpDn;
        change_text = fixed_text(change, 2);
        volume = t->tQ;
        bid = t->bP;
        ask = t->sP;
        price = t->tP;
        seq = t->seq;
        time = t->time;
        price_text = fixed_text(price, 2);
        outside = t->buyPowerQ;
        inside = static_cast<double>(t->sellPowerQ) + t->eqPowerQ;
        // The closing records have their own figures, so they must not replace the day's running
        // total.
        if (MT != "8" && !is_special_seq(seq)) total_volume = t->totQ;
    }
    const std::string hhmm = time.substr(0, 5);
    if (price > 0 || spread_mode) {
        SG3b->setCells(1, 0, price_text);
        SG3b->setCells(1, 1,
                       change > 0   ? "▲" + change_text
                       : change < 0 ? "▼" + fixed_text(-change, price_digits)
                                    : std::string());
        SG3b->setCells(1, 2,
                       !SG3b->Cells(1, 1).empty() && yclose_value != 0
                               ? fixed_text(change * 100.0 / yclose_value, price_digits) + "%"
                               : std::string());
        // The high and low are compared with what the cells show, so here they can only widen.
        // Market "6" overwrites them below with the values of its own record.
        if (to_float(SG3b->Cells(3, 2)) < price) SG3b->setCells(3, 2, price_text);
        if (to_float(SG3b->Cells(3, 3)) > price) SG3b->setCells(3, 3, price_text);
    }
    const int vd = MT == "9" ? 2 : volume_digits;
    if (volume > 0) SG3b->setCells(1, 3, fixed_text(volume, vd));
    if (total_volume > 0) SG3b->setCells(3, 0, fixed_text(total_volume, vd));
    if (MT == "6") {
        if (!deal_tick) deal_tick = MyStockOther::instance()->get_tick(stock_id);
        if (deal_tick) {
            SG3b->setCells(3, 2, fixed_text(deal_tick->high, price_digits));
            SG3b->setCells(3, 3, fixed_text(deal_tick->low, price_digits));
        }
    }

    const std::string& first_label = slot_labels[session_start % 96];
    const std::string& last_label = slot_labels[session_end % 96];
    bool in_session;
    // A session that passes midnight needs either condition, not both. With labels 15:00 and
    // 05:00, 23:10 passes by the first and 02:30 by the second, while 10:00 fails both.
    if (cross_midnight && MT == "6")
        in_session = hhmm >= first_label || hhmm <= last_label;
    else if (isbfOpen)
        in_session = true;
    else if (hhmm >= first_label && hhmm <= last_label)
        in_session = true;
    else
        in_session =
                hhmm > last_label && ((MT == "9" && g()->get("TRADE_EXT") == "1") || sbase->get("mark_ext") == "1");

    if (tick_id != stock_id || tick_id.empty() || seq <= 0) return;
    const bool index = MT == "9" || MT == "8" || MT == "6";
    // This test keeps out duplicates: a trade already listed from the stores has a sequence no
    // higher than Last_seq.
    if (in_session && seq > Last_seq) {
        // A stock trade needs a volume to be listed. Indexes and market "7" are listed on price
        // alone.
        if ((price > 0 || spread_mode) && (volume > 0 || index || MT == "7")) {
            const int row = sg1_rows;
            // Measured before the row is added. With top row 81, 20 rows in view and 101 rows, 101
            // >= 101 follows; after the list grows to 102 the same view would no longer count as
            // being at the end.
            const bool follow = shows_last_row(SG1);
            SG1->setRowCount(row + 1);
            sg1_rows = row + 1;
            SG1->setCells(0, row, time.substr(0, 8));
            if (index) {
                SG1->setCells(1, row, fixed_text(price, price_digits));
                SG1->setCells(2, row, change_text);
                SG1->setCells(3, row, volume_cell(volume, volume_digits));
                SG1->setCells(4, row, volume_cell(total_volume, volume_digits));
            } else {
                // The opening trade shows no bid or ask, the same rule as the first 09:00 row in
                // fill_trade_details.
                const bool first_trade = Last_seq < 1 && hhmm == first_label;
                const std::string bid_text = fixed_text(bid, 2), ask_text = fixed_text(ask, 2);
                SG1->setCells(1, row,
                              first_trade || bid == 0 || ask_text == dn_text ? std::string() : price_cell(bid, 2));
                SG1->setCells(2, row,
                              first_trade || ask == 0 || bid_text == up_text ? std::string() : price_cell(ask, 2));
                SG1->setCells(3, row, price > 0 ? fixed_text(price, price_digits) : std::string());
                SG1->setCells(4, row, volume_cell(volume, volume_digits));
                if ((MT == "1" || MT == "2" || MT == "7") && qp_map) {
                    SG1a->setCells(1, 1, fixed_text(outside, volume_digits));
                    SG1a->setCells(2, 1, fixed_text(inside, volume_digits));
                    SG3b->setCells(5, 3, SG1a->Cells(1, 1));
                    SG3b->setCells(5, 2, SG1a->Cells(2, 1));
                    SG1a->setCells(3, 1, inside != 0 ? fixed_text(outside / inside, 2) : std::string());
                    // The price map is searched for an exact match, so the price is turned into
                    // the map's float form first.
                    const float key = static_cast<float>(price);
                    if (auto it = qp_rows.find(key); it != qp_rows.end()) {
                        const int y = it->second;
                        SG2->setCells(2, y, fixed_text(static_cast<double>(qp_map->at(key)), volume_digits));
                        if (qp_map->find(key) != qp_map->end()) SG2->setCells(0, y, "＊");
                        if (y >= 1 && y <= SG2->RowCount() - 1) SG2->setRow(y);
                    } else if (qp_base) {
                        // A price not traded before shifts the rows below it, so the whole table
                        // and qp_rows are built again.
                        SG2->ClearNormalCells();
                        write_price_levels(price_text);
                    }
                    // Runs for a known price as well: the larger total changes the percentage of
                    // all levels, and the star has to move.
                    mark_price_levels(price_text);
                    if (SG2->Visible()) repaint_all_rows(SG2);
                }
                // trade_list_seq is separate from Last_seq because this list is filled only while
                // it is visible. Closing records skip the comparison, as their serials are not
                // part of the day's count.
                if ((MT == "1" || MT == "2") && ListView1->Visible() && (is_special_seq(seq) || seq > trade_list_seq)) {
                    const std::string label = seq == SEQ_FIXED_PRICE ? "定盤" : seq == SEQ_ODD_SHARE ? "零股" : time;
                    DealedDetailList.push_back({label, static_cast<float>(bid), static_cast<float>(ask),
                                                static_cast<float>(price), static_cast<int32_t>(volume), seq});
                    if (!is_special_seq(seq)) trade_list_seq = seq;
                    // One row more at the end: the rows in view stay as drawn.
                    ListView1->Items()->AddCount(static_cast<int>(DealedDetailList.size()) -
                                                 ListView1->Items()->Count());
                    log_line("] DealedDetailList, add ..., tt= " + time + ", seq= " + std::to_string(seq) + "\n");
                }
            }
            last_price = price;
            // The fixed-price and odd-lot records of a board-lot id keep
            // their own serials: they are listed, but the sequence of the
            // day's trades goes on below them.
            if (!is_special_seq(seq)) Last_seq = seq;
            select_newest(SG1, sg1_rows - 1, follow);
        } else if (price == 0) {
            // A tick without a price gets no row, but when it is next in line it moves Last_seq,
            // so the following trade does not look like a gap. From 40, tick 41 moves it and 43
            // does not, except on markets "1" and "2" from 13:25 until before 13:30, where jumps
            // are accepted.
            if (seq == Last_seq + 1) {
                Last_seq = seq;
                if (log_fd >= 0) {
                    const std::string line = "seq= " + std::to_string(seq) + "\n";
                    log_raw(line);
                }
            } else if ((MT == "1" || MT == "2") && hhmm >= "13:25" && hhmm < "13:30") {
                Last_seq = seq;
            }
        }
        return;
    }
    if (MT != "1" && MT != "2") return;
    // Reached when the record is outside the session or its serial is not above Last_seq. The
    // first fixed-price record adds a row; later ones overwrite it, which relies on that row being
    // the last in the grid.
    if (seq == SEQ_FIXED_PRICE && volume > 0) {
        int row;
        const bool follow = shows_last_row(SG1);
        if (fixed_rows == 0) {
            row = sg1_rows;
            ++sg1_rows;
            SG1->setRowCount(sg1_rows);
        } else {
            row = SG1->RowCount() - 1;
        }
        ++fixed_rows;
        SG1->setCells(0, row, time.substr(0, 8));
        SG1->setCells(1, row, "");
        SG1->setCells(2, row, "");
        SG1->setCells(3, row, fixed_text(price, price_digits));
        SG1->setCells(4, row, fixed_text(volume, volume_digits));
        select_newest(SG1, row, follow);
        SG3b->setCells(1, 3, fixed_text(volume, volume_digits));
        SG3b->setCells(3, 0, fixed_text(total_volume, volume_digits));
    } else if (seq == SEQ_ODD_SHARE) {
        // The odd-lot record goes to the strip and does not become a row in the trade list.
        BtSG->setCells(1, 0, fixed_text(bid, price_digits));
        BtSG->setCells(2, 0, fixed_text(ask, price_digits));
        BtSG->setCells(3, 0, fixed_text(price, price_digits));
        BtSG->setCells(4, 0, fixed_text(volume, volume_digits));
    }
}

// ---------------------------------------------------------------- best five

void TfrmStockQPT::fill_best_five(BestFive_Tick* record) {
    // Totals and maximum are rebuilt on each call, and the old maximum is kept for the repaint
    // test below. A null record is replaced by the feed's current one. If there is still none, or
    // the market has no best five, the cells stay as they are.
    bf_bid_total = bf_ask_total = 0;
    const double previous_max = bf_max_volume;
    bf_max_volume = 0;
    if (!record && !stock_id.empty()) record = forms::rt_get_BestFive(stock_id);
    if (!sbase || !record) return;
    if (MT != "1" && MT != "2" && MT != "3" && MT != "7") return;
    // With neither a best bid nor a best ask, the levels last shown stay in place.
    if (!(record->buyPrice[0] > 0 || record->sellPrice[0] > 0 || spread_mode)) return;
    auto p = [](float v) { return v > 0 ? price_cell(v, 2) : std::string(); };
    auto q = [](int32_t v) { return v >= 1 ? fixed_text(v, 0) : std::string(); };
    const bool panel = Panel1->Visible();
    if (SG1a->Visible() && panel) {
        SG1a->setCells(0, 0, p(record->buyPrice[0]));
        SG1a->setCells(1, 0, q(record->buyVol[0]));
        SG1a->setCells(2, 0, p(record->sellPrice[0]));
        SG1a->setCells(3, 0, q(record->sellVol[0]));
    }
    if (SG3a->Visible() && panel) {
        // Level 0 goes to row 1, as row 0 is the heading. Bids fill columns 1 and 2, asks 3 and 4.
        for (int i = 0; i < 5; ++i) {
            SG3a->setCells(1, i + 1, q(record->buyVol[i]));
            SG3a->setCells(2, i + 1, p(record->buyPrice[i]));
            SG3a->setCells(3, i + 1, p(record->sellPrice[i]));
            SG3a->setCells(4, i + 1, q(record->sellVol[i]));
            if (record->buyVol[i] > 0) bf_bid_total += record->buyVol[i];
            if (record->sellVol[i] > 0) bf_ask_total += record->sellVol[i];
            bf_max_volume = std::max(
                    {bf_max_volume, static_cast<double>(record->buyVol[i]), static_cast<double>(record->sellVol[i])});
        }
        SG3a->setCells(1, 6, bf_bid_total > 0 ? "(" + fixed_text(bf_bid_total, 0) + ")" : std::string());
        SG3a->setCells(4, 6, bf_ask_total > 0 ? "(" + fixed_text(bf_ask_total, 0) + ")" : std::string());
        // The full repaint is skipped when the largest volume moved by 1% or less: from 500, a
        // change to 505 is not enough and 506 is. It still runs while Last_seq is below 10000, and
        // after that for one sequence number in three, such as 10000 or 10003.
        if (previous_max <= 0 || std::abs(bf_max_volume - previous_max) > previous_max * 0.01 || Last_seq < 10000 ||
            Last_seq % 3 == 1)
            repaint_all_rows(SG3a);
    }
}
