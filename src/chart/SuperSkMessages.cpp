// The host's input (Update_Form: live trades, index updates, the day's
// resets) and its output to the charts (syncAction), with the drawing tools
// and switches that make the "SuperSk" messages.
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"

#include "chart/TfrmSuperSk.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/FormManager.h"
#include "forms/RtTickLink.h"
#include "misc/TfrmPenSetting.h"
#include "platform/Buttons.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

// Counts the attempts to load the stored day. From -3, three calls reach 0, where the tests for a
// negative last_seq in Update_Form no longer match. Lower values are first lifted to -3.
void TfrmSuperSk::raise_last_seq() {
    if (last_seq < -3) last_seq = -3;
    ++last_seq;
}

// Drops the stock, its limits and its bars. Since m_sbase becomes null, Update_Form ignores every
// message until a record is set again. The -3 allows three calls of raise_last_seq before the mark
// reaches 0.
void TfrmSuperSk::full_reset() {
    m_sbase = nullptr;
    m_yclose = m_up = m_dn = 0;
    m_mt.clear();
    // The pointer is cleared before the maps it may point into are emptied.
    m_cur_bars = nullptr;
    for (chart::BarMap* m : {&m_day_bars, &m_week_bars, &m_month_bars, &m_min1_bars, &m_min_bars}) m->clear();
    last_seq = -3;
    m_loaded_id.clear();
    m_storage_id.clear();
    m_painted_time.clear();
    m_kmap_key.clear();
    m_is_storage_ready = chkMTcv = false;
    m_bar_seq = 0;
    bump_generation();
}

// A message without trade data is a command named by its data_type; one with trade data is a live
// trade. Both live trades and index updates first make sure the stored day is loaded and then go
// to bar_update.
void TfrmSuperSk::Update_Form(NameValue* msg) {
    if (!m_sbase || !msg) return;
    const std::string id = msg->id;
    auto* tick = static_cast<Dealed_Tick*>(msg->get_data());
    if (!tick && msg->get_data2()) return;  // only the second record: not settled, ignored
    if (!tick) {
        const std::string type = msg->get("data_type");
        if (type == "is_ontop_false") {
            write_log(" (UF) (is_ontop_false) : id= " + m_stock_id);
            // These two values make the next trade go through the storage step again, whatever
            // period is shown.
            last_seq = -3;
            m_is_storage_ready = false;
            if (m_tick_type > 2) {
                m_min1_bars.clear();
                m_min_bars.clear();
                m_loaded_id.clear();
                m_storage_id.clear();
                m_painted_time.clear();
                m_kmap_key.clear();
                chkMTcv = false;
                m_bar_seq = 0;
                write_log(" (m_tick_type = " + std::to_string(m_tick_type) + " >= 3 ) : TICK = 0 .....\n");
                // Minute periods lose their bars, but m_sbase stays. The next usable trade
                // therefore still gets past the first test, finds m_cur_bars null and reloads
                // through set_Data and show_Data.
                m_cur_bars = nullptr;
                m_yclose = m_up = m_dn = 0;
                m_mt.clear();
                bump_generation();
            }
        } else if (type == "RtTick") {
            if (m_mt != "9" || id != m_quote_id) return;
            const int seq = to_int_trim(msg->get("seq"));
            // Index updates load the stored day on their own path, with a second attempt at once
            // if the first one fails. The update is dropped if neither succeeds.
            if (last_seq < 0 && !m_is_storage_ready) {
                raise_last_seq();
                write_log(" (UF-9) : id= " + id + ", last_seq= " + std::to_string(last_seq) +
                          ", seq = " + std::to_string(seq) + " (SGFU)\n");
                m_is_storage_ready = storage_update_tick(m_stock_id, "");
                if (!m_is_storage_ready) {
                    write_log(" (UF-9) : isSG=F , call (SGFU:2) \n");
                    m_is_storage_ready = storage_update_tick(m_stock_id, "");
                    write_log(" (UF-9) : isSG= Y");
                }
            }
            if (!m_is_storage_ready) {
                write_log(" (UF-9), id= " + id + " isSG= F .... return  \n");
                return;
            }
            bar_update(msg, id, true);
        } else if (type == "reset_data") {
            if (m_mt != "6") return;
            const std::string xact = m_sbase->get("xact_date");
            write_log(" reset_data, id= " + id + ", xact_date= " + xact + ", info_date= " + info_date);
            // Only a date later than the one shown starts a rebuild. An empty info_date sorts
            // before any date, so it also lets the reset through.
            if (!xact.empty() && xact > info_date) {
                // A copy, so that set_Data is not handed a reference to the member while it works
                // on the host.
                const std::string previous = m_stock_id;
                // The charts are emptied while the bars still exist; full_reset clears the bars
                // afterwards.
                syncAction("KMap", "empty", "");
                full_reset();
                asp_st_date.clear();
                // Replaces the -3 left by full_reset, so one raise_last_seq is enough to reach 0.
                last_seq = -1;
                set_Data(previous);
                show_Data();
            }
        } else if (type == "clear_data") {
            write_log(" clear_data ... set m_kmap_key = null \n");
            syncAction("KMap", "empty", "");
            // Unlike reset_data, this loads nothing afterwards, and the host stays without a stock
            // record.
            full_reset();
        } else if (type == "right_click") {
            MyGVar::instance()->set("pm_id", m_stock_id);
        } else if (type == "multi_chg_page") {
            if (m_mt != "9") forms::rt_subscribe(1, m_stock_id, "");
            write_log(" multi_chg_page ...., id= " + m_stock_id + ", set m_kmap_key = null \n");
            m_kmap_key.clear();
        }
        return;
    }

    if (id != m_stock_id) return;
    const int seq = tick->seq;
    // Trades with one of these marks never change a price. Their serials are still counted when
    // they are next in line, so that the sequence has no gap: with last_seq at 41, serial 42 moves
    // it to 42, while serial 44 leaves it at 41. The two marks are tested separately because they
    // can differ.
    if (tick->preOpenTest || tick->testMatch || tick->supMatch) {
        std::string line = "(UF) id= " + id;
        if (tick->preOpenTest) line += "(bOpen)";
        if (tick->testMatch) line += "(tM)";
        if (tick->supMatch) line += "(spM)";
        if (seq == last_seq + 1) {
            last_seq = seq;
            line += "(ADD1)";
        }
        if (seq == m_bar_seq + 1) m_bar_seq = seq;
        write_log(line + " ... return \n");
        return;
    }
    if ((m_mt == "1" || m_mt == "2") && is_special_seq(seq)) return;
    if (seq <= 0) return;
    if (m_mt == "6" && info_date.empty()) {
        // Rebuild once for each trading date the record names: a trade that
        // comes while the date is still unknown does not rebuild again.
        const std::string rebuilt = m_stock_id + "\n" + m_sbase->get("xact_date");
        if (m_rebuilt_xact == rebuilt) return;
        // Noted before set_Data and show_Data run, so that a trade arriving during the rebuild
        // finds the key already set.
        m_rebuilt_xact = rebuilt;
        const std::string previous = m_stock_id;
        m_kmap_key.clear();
        m_is_storage_ready = chkMTcv = false;
        m_bar_seq = -1;
        m_cur_bars = nullptr;
        last_seq = -1;
        m_sbase = nullptr;
        m_yclose = m_up = m_dn = 0;
        m_mt.clear();
        bump_generation();
        write_log("MT(6), info_date is NULL call setData+showData \n");
        set_Data(previous);
        show_Data();
        return;
    }
    // A trade with formerMark set asks for the stored day even when last_seq is no longer
    // negative.
    const bool stok = tick->formerMark != 0;
    if ((stok || last_seq < 0) && !m_is_storage_ready) {
        // When the first trade seen is serial 1, the mark goes straight to 1 and the countdown
        // below is skipped.
        if (m_mt == "6" && seq == 1) last_seq = 1;
        if (last_seq < 0) raise_last_seq();
        write_log(" (UF) : id= " + id + (stok ? " (STOK) " : "") + ", last_seq= " + std::to_string(last_seq) +
                  " (SGFU)" + ", seq = " + std::to_string(seq));
        // Without current bars there is nothing to update, so the stock is loaded anew. This trade
        // itself is not passed to bar_update.
        if (!m_cur_bars) {
            write_log(" (UF) TICK = 0 , => set_Data + show_Data ...  \n");
            m_sbase = nullptr;
            set_Data(id);
            show_Data();
            return;
        }
        m_is_storage_ready = storage_update_tick(m_stock_id, "");
        if (!m_is_storage_ready) {
            write_log(" (UF) m_is_storage_ready = F  \n");
            return;
        }
    }
    bar_update(msg, id, false);
}

// Applies one trade or index update to today's day bar, then brings the displayed period up to
// date and repaints the charts. It expects m_sbase to be set, which Update_Form checks.
void TfrmSuperSk::bar_update(NameValue* msg, const std::string& id, bool index_values) {
    double total = 0, price = 0, open = 0, high = 0, low = 0;
    int seq = 0;
    std::string time;
    if (index_values) {
        const std::string code = m_sbase->get("stk_code");
        const int n = to_int_trim(code);
        // Only code "0" has a day total; for other codes it stays 0.
        if (code == "0") total = to_float_trim(msg->get("totAmt"));
        price = to_float_trim(msg->get("tP" + std::to_string(n)));
        seq = to_int_trim(msg->get("seq"));
        open = to_float_trim(forms::rt_get_seq(m_stock_id, n, "tO"));
        high = to_float_trim(forms::rt_get_seq(id, n, "tU"));
        low = to_float_trim(forms::rt_get_seq(id, n, "tD"));
        time = msg->get("time");
    } else {
        const auto* tick = static_cast<const Dealed_Tick*>(msg->get_data());
        total = tick->totQ;
        price = tick->tP;
        seq = tick->seq;
        open = tick->open;
        high = tick->high;
        low = tick->low;
        time = tick->time;
    }
    // Only a trade newer than the last one merged moves the bars: a repeated
    // or late serial would set an older price as the close.
    if (!(price > 0 && m_is_storage_ready && seq > m_bar_seq)) return;
    // Where the view stands before the trade moves the bars: the bars keep
    // their keys (a new bar gets a newer one), and the updates below move
    // Min_tick along with the bars they add.
    const int newest_before = Min_tick;
    // Lower keys are newer, so the newest bar is in view when the view starts at or below it: with
    // Min_tick at -4, a start of -4 counts as shown and a start of 3 does not. It is worked out
    // before the merge because Min_tick changes with new bars.
    const bool newest_shown = m_view_start <= newest_before;
    std::string bar_time;
    bool updated = false;
    // Live trades change an existing day bar but never create one here; that is done by
    // storage_update_tick.
    if (chart::Data_Base* today = m_day_bars.find(0)) {
        chart::Data_Base bar = *today;
        if (bar.Date.empty()) bar.Date = info_date;
        // The open is filled in once and then kept.
        if (bar.Open == 0) bar.Open = open;
        // A day high sent with the trade replaces the old one. When it is 0, the price itself can
        // only raise the high, and the low works the same way downwards.
        if (high > 0)
            bar.High = high;
        else if (price > bar.High)
            bar.High = price;
        if (low > 0)
            bar.Low = low;
        else if (price < bar.Low)
            bar.Low = price;
        bar.Close = price;
        // The total already covers the day, so it is assigned, not added as in the one-minute
        // bars.
        bar.tQ = m_mt == "6" ? 0 : total;
        bar.Change = price - m_yclose;
        bar.seq = 0;
        bar.Time = time;
        bar_time = time;
        m_day_bars[0] = bar;
        updated = true;
        show_bar_info(bar);
        write_log(" (UF) (isDone), id= " + id + ", last_seq= " + std::to_string(last_seq));
    } else {
        write_log(" baseTick not find, id= " + id + ", seq= " + std::to_string(seq) +
                  ", last_seq= " + std::to_string(last_seq) + ", tP= " + std::to_string(price));
        // While the countdown is still running, the missing day bar is requested again. Passing
        // m_mt here lets market "9" look up its opening price by index code.
        if (last_seq < 0) {
            m_is_storage_ready = storage_update_tick(m_stock_id, m_mt);
            write_log(" baseTick not find, sto_id= " + m_stock_id +
                      (m_is_storage_ready ? ", storage= true" : ", storage= false"));
        }
    }
    if (m_tick_type > 2) {
        // The flag is set when storage_update_tick has started the minute walk. Before that, only
        // the serial mark below moves.
        if (chkMTcv) {
            // The period bar follows only when the one-minute merge accepted the trade.
            if (merge_minute_tick(msg, 0)) update_minute_bar(msg);
            m_cur_bars = &m_min_bars;
            set_bar_range_after_trade(newest_before, newest_shown);
            // Trades with the same time text share one repaint: two at 10:15:07 update the bars
            // twice but repaint once.
            if (bar_time != m_painted_time) {
                // Set ahead of syncAction because the charts handle the message during that call
                // and should find the new mark.
                m_bar_seq = seq;
                syncAction("KMap", "rePaint", "1");
                m_painted_time = bar_time;
            }
        }
        m_bar_seq = seq;
        return;
    }
    // Returning here leaves m_bar_seq unchanged, so the same serial can be applied later, once a
    // day bar exists.
    if (!updated) return;
    if (m_tick_type == 1) {
        convert_week_tick(isCvW >= 0 ? 1 : 0);
        m_cur_bars = &m_week_bars;
    } else if (m_tick_type == 2) {
        convert_month_tick(isCvM >= 0 ? 1 : 0);
        m_cur_bars = &m_month_bars;
    } else if (!m_day_bars.empty()) {
        m_cur_bars = &m_day_bars;
    }
    m_bar_seq = seq;
    set_bar_range_after_trade(newest_before, newest_shown);
    syncAction("KMap", "rePaint", "1");
}

void TfrmSuperSk::Move_VLine(int key) {
    m_cursor_key = key;
    syncAction("KMap", "Move_VLine", std::to_string(key));
}

// ---------------------------------------------------------------- chart messages

void TfrmSuperSk::syncAction(const std::string& data_type, const std::string& action, const std::string& value) {
    // The value "1" marks the repaints made for live data. Without a subscription they are held
    // back for all markets but "9", while other values still go out.
    if (!forms::rt_subscribeEnabled() && value == "1" && m_sbase && m_mt != "9") {
        write_log(" syncAction, SUBSCRIBE=0, act=1, src=" + data_type + ",val= " + value);
        return;
    }
    if (action == "empty") bump_generation();
    // "empty" and "setNull" must reach the charts even when the host has no stock or bars, since
    // they are sent when those are dropped. Other actions need both.
    if (action != "empty" && action != "setNull") {
        if (!m_sbase || !m_cur_bars) return;
        // Until the stored day is ready, a repaint goes out only with the value "0".
        if (action == "rePaint" && !m_is_storage_ready && value != "0") return;
    }
    const bool quiet = action == "Move_VLine";
    if (!quiet) write_log(" syncAction, src= " + data_type + ", act= " + action + ", val= " + value);
    // All charts receive the same message object. It lives on this stack, so the pointer is valid
    // only during the call.
    NameValue msg;
    msg.set("data_type", data_type);
    msg.set("action", action);
    msg.set("data_from", "sync_manager");
    msg.set("value", value);
    // Deliver on a snapshot of the registry, so that a chart that registers
    // or leaves while it handles the message does not upset the walk; a
    // chart that left meanwhile is skipped.
    const chart::SkFormInfoMap snapshot = sk_forms();
    for (const auto& [key, info] : snapshot) {
        if (!info.form) continue;
        {
            // The lock covers the lookup alone and is released before Update_Form, so a chart that
            // registers or leaves inside the call does not meet a lock held here.
            std::lock_guard lock(m_lock);
            auto it = m_sk_forms.find(key);
            // The form is compared as well as the key, because another chart may have registered
            // under the same key meanwhile.
            if (it == m_sk_forms.end() || it->second.form != info.form) continue;
        }
        // An exception is caught for each chart, so one that fails does not keep the message from
        // the rest.
        try {
            info.form->Update_Form(&msg);
        } catch (const std::exception& e) {
            write_log(" syncAction ... Exception, fid= " +
                      std::to_string(MyFormManager::instance()->get_form_id(info.form)) + ", msg= " + e.what());
        } catch (...) {
            write_log(" syncAction ... Exception, fid= " +
                      std::to_string(MyFormManager::instance()->get_form_id(info.form)) + ", msg= unknown");
        }
    }
    if (!quiet) write_log(" syncAction ... ed \n");
}

// ---------------------------------------------------------------- tools

void TfrmSuperSk::btnShowHighlightClick(TObject*) {
    // The host holds the state and the button merely shows it; charts receive "S" when it is on
    // and "H" when it is off.
    m_highlight = !m_highlight;
    btnShowHighlight->setDown(m_highlight);
    syncAction("SuperSk", "HIGHLIGHT", m_highlight ? "S" : "H");
}

void TfrmSuperSk::btnCrossLineClick(TObject*) {
    m_cross_line = !m_cross_line;
    btnCrossLine->setDown(m_cross_line);
    syncAction("SuperSk", "CROSSLINE", m_cross_line ? "S" : "H");
}

void TfrmSuperSk::btnToolClick(TObject*) { cbDraw->setVisible(!cbDraw->Visible()); }

void TfrmSuperSk::btnLineClick(TObject*) {
    // A click that releases the button sends nothing; only pressing it selects the line tool.
    if (!btnLine->Down()) return;
    btnDelLine->setEnabled(true);
    btnDelAllLine->setEnabled(true);
    syncAction("SuperSk", "DRAW", "DrawLine");
}

void TfrmSuperSk::btnArrowClick(TObject*) {
    if (!btnArrow->Down()) return;
    // The delete buttons belong to the line tool, so choosing the arrow disables them.
    btnDelLine->setEnabled(false);
    btnDelAllLine->setEnabled(false);
    syncAction("SuperSk", "DRAW", "Arrow");
}

void TfrmSuperSk::btnDelLineClick(TObject*) { syncAction("SuperSk", "DRAW", "DelLine"); }

void TfrmSuperSk::btnDelAllLineClick(TObject*) { syncAction("SuperSk", "DRAW", "DelAllLine"); }

void TfrmSuperSk::btnColorClick(TObject*) {
    TColorDialog dialog(this);
    dialog.setColor(m_pen_color);
    // Cancelling keeps the old colour, and the charts are not told.
    if (!dialog.Execute()) return;
    m_pen_color = dialog.Color();
    // Sent as an unsigned number, so a colour with its top bit set does not arrive as a negative
    // value.
    syncAction("SuperSk", "DRAW_COLOR", std::to_string(static_cast<unsigned>(m_pen_color)));
}

void TfrmSuperSk::btnLineWidthClick(TObject*) {
    auto* pen = new TfrmPenSetting(this);
    pen->set_pen_style(m_pen_width);
    // 1 is the dialog's OK result; any other leaves the width as it was. The style is read before
    // the dialog is deleted below.
    if (pen->ShowModal() == 1) {
        m_pen_width = pen->get_pen_style();
        syncAction("SuperSk", "DRAW_PEN_WIDTH", std::to_string(static_cast<unsigned>(m_pen_width)));
    }
    delete pen;
}

namespace chart {
// Returns a reference to one shared hook, created on first use, so that assigning to the result
// installs the dialog. It stays empty until then.
std::function<void(TfrmSuperSk* host)>& chart_list_dialog() {
    static std::function<void(TfrmSuperSk*)> hook;
    return hook;
}
}  // namespace chart

void TfrmSuperSk::btnSettingClick(TObject*) {
    // The hook is tested first because calling an empty std::function throws; without a dialog the
    // click does nothing.
    if (chart::chart_list_dialog()) chart::chart_list_dialog()(this);
}
