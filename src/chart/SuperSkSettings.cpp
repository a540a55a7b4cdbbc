// The host's settings string and the loading of a stock: set_Data decides
// the stock and its basic data, show_Data attaches it and starts the bar
// loading, get_setting writes the string back.
#include "stores/StockBase.h"

#include "chart/TfrmSuperSk.h"

#include "chart/ChartDraw.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"

namespace {

// Layout used when the setting is empty and no panels are built yet; set_Data encodes it so that
// it takes the same decoding path as a saved one.
const char* const default_panels = "PANEL_BEGIN0:-1:-1:-1:-1:-1:-1:::/1:0:1:354:2000:2001:1:::/";

// The quarter-hour slot of a time label: the last slot whose label is not
// after it (-1 when the time is after 23:45 is impossible: 95 is the last).
int slot_not_after(const std::string& time) {
    const auto& labels = chart::quarter_hour_labels;
    int slot = -1;
    for (int n = 0; n < 96; ++n)
        if (labels[static_cast<std::size_t>(n)] <= time) slot = n;
    return slot;
}

// First slot whose label is at or after the time, or -1 when even the last label is earlier.
// Labels compare as text, so the time needs the zero-padded form: 13:40 gives 55, the slot of
// 13:45.
int slot_not_before(const std::string& time) {
    const auto& labels = chart::quarter_hour_labels;
    for (int n = 0; n < 96; ++n)
        if (labels[static_cast<std::size_t>(n)] >= time) return n;
    return -1;
}

}  // namespace

namespace chart {
// The local static starts out empty and is returned by reference, so register_multi_forms can
// assign it; callers test it before calling.
std::function<void(TControl* multi, int page, const std::string& name, bool loaded)>& multi_page_caption() {
    static std::function<void(TControl*, int, const std::string&, bool)> hook;
    return hook;
}
}  // namespace chart

// Sets the first and last quarter-hour slot of the session. It branches on m_mt, so that must
// already belong to m_sbase. Slot n stands for n * 15 minutes: 35 is 08:45 and 55 is 13:45.
// set_kind is true only for a newly set stock; show_Data passes false to keep the chosen kind.
void TfrmSuperSk::set_session_slots(bool set_kind) {
    if (!m_sbase) return;
    const std::string id = m_sbase->get("stock_id");
    if (m_mt == "3") {
        m_open_slot = 35;
        m_close_slot = 55;
        const std::string ext = read_file_text(platform::path_under_base("ini/ext_future.ini"));
        // The first three characters of the id are searched for anywhere in the file's text; empty
        // text means no extended session.
        const bool extended = !ext.empty() && ext.find(id.substr(0, 3)) != std::string::npos;
        if (id.rfind("TW", 0) == 0) {
            m_close_slot = 57;
        } else if (extended) {
            m_close_slot = 65;
        }
        // Slot 65 is set only in the extended branch, so the earlier opening at 32 (08:00) applies
        // to TJF ids only when the file lists them.
        if (id.rfind("TJF", 0) == 0 && m_close_slot == 65) m_open_slot = 32;
    } else if (m_mt == "6") {
        const std::string open = m_sbase->get("open_time"), close = m_sbase->get("close_time");
        // An empty open time yields -1 from the lookup, which max turns into slot 0.
        if (open <= "23:45") m_open_slot = std::max(0, slot_not_after(open));
        if (int s = slot_not_before(close); s >= 0) m_close_slot = s;
    } else if (m_mt == "7") {
        m_open_slot = 36;
        m_close_slot = 60;
    } else {
        GVar* g = MyGVar::instance();
        const std::string st = g->get("TO_TIME_ST"), ed = g->get("TO_TIME_ED");
        // These two settings hold slot numbers, not times; without digits the session is 36 to 54,
        // 09:00 to 13:30.
        m_open_slot = is_digit_text(st) ? to_int(st) : 36;
        m_close_slot = is_digit_text(ed) ? to_int(ed) : 54;
    }
    if (m_open_slot < 0 || m_open_slot > 95) m_open_slot = 36;
    // An out-of-range close wraps by whole days, so 97 becomes 1, and a negative remainder becomes
    // 0. The open slot falls back to 36 instead.
    if (m_close_slot < 0 || m_close_slot > 95) m_close_slot = std::min(95, std::max(0, m_close_slot % 96));
    if (set_kind && (m_mt == "3" || m_mt == "6" || m_mt == "7")) cbxKType->setItemIndex(0);
}

// Accepts an empty text, a plain comma list starting with a stock id, or SKPANEL followed by an
// encoded list and layout. It loads no bars itself, so show_Data has to follow.
void TfrmSuperSk::set_Data(const std::string& text_in) {
    write_log(" set_Data, .... ");
    std::string text = text_in;
    // Of a setting written for several pages, only the part between the SK1 and SK2 markers is
    // used; nothing between them counts as empty.
    const std::size_t sk1 = text.find("SK1"), sk2 = text.find("SK2");
    if (sk1 != std::string::npos && sk2 != std::string::npos)
        text = sk2 > sk1 + 3 ? text.substr(sk1 + 3, sk2 - sk1 - 3) : std::string();
    if (text.empty()) {
        // A cancelled finder or an empty drop must not replace a built
        // layout with the default one.
        if (m_panels_built) return;
        text = "SKPANEL" + WINURL::encode64(default_panels);
    }
    std::string panels;
    if (text.rfind("SKPANEL", 0) == 0 && text.size() > 7) {
        const std::string decoded = WINURL::decode64(text.substr(7));
        // The stock's list stands before the 11-character marker and the panels after it. The
        // default layout has the marker at 0, which leaves the stock text empty and so keeps the
        // current stock.
        const std::size_t at = decoded.find("PANEL_BEGIN");
        if (at != std::string::npos) {
            panels = decoded.substr(at + 11);
            text = decoded.substr(0, at);
        } else {
            panels = decoded;
            text.clear();
        }
    }
    m_loaded_id = m_sbase ? m_sbase->get("stock_id") : std::string();
    std::string show = m_show_data ? "S" : "H";
    if (!text.empty()) {
        auto fields = split_to_list(text, ",");
        // Field order must match get_setting: id, S or H, half bar width, tick type, page size,
        // highlight, cross line, recent ids. Later fields may be missing, and their settings then
        // stay as they are.
        const std::vector<std::string>& f = *fields;
        text = f[0];
        if (f.size() > 1) show = f[1];
        if (f.size() > 2) m_bar_half = std::max(0, to_int_trim(f[2]));
        if (f.size() > 3) m_tick_type = std::max(0, to_int_trim(f[3]));
        if (f.size() > 4) {
            const int page = std::max(2, to_int_trim(f[4]));
            editPage->setText(std::to_string(page));
            TrackBar1->setPosition(page);
        }
        if (f.size() > 5) {
            m_highlight = to_int_trim(f[5]) != 0;
            btnShowHighlight->setDown(m_highlight);
        }
        if (f.size() > 6) {
            m_cross_line = to_int_trim(f[6]) != 0;
            btnCrossLine->setDown(m_cross_line);
        }
        if (f.size() > 7) {
            auto recent = split_to_list(f[7], "*");
            int n = 0;
            for (const std::string& rid : recent ? *recent : std::vector<std::string>{}) {
                if (++n > 10) break;
                const std::string entry = rid + " " + MyStockBase::instance()->get_value(rid, "stock_name");
                if (entry.size() > 3 && rid.size() > 0) cbxID->Items()->Insert(0, entry);
            }
        }
    }
    // Only a non-empty id equal to the loaded one, with SK_NEW empty, skips the reload. An empty
    // id passes, but then just the view start is reset.
    const bool reload = !(text == m_loaded_id && !text.empty() && MyGVar::instance()->get("SK_NEW").empty());
    if (reload) {
        m_view_start = 1;
        if (!text.empty()) {
            if (text.find(".BT") != std::string::npos) text = text.substr(0, text.size() - 3);
            m_sbase = MyStockBase::instance()->get(text);
            if (m_sbase) {
                text = m_sbase->get("stock_id");
                m_stock_id = m_quote_id = text;
                m_yclose = static_cast<float>(to_float_trim(m_sbase->get("yClose")));
                m_up = static_cast<float>(to_float_trim(m_sbase->get("Up")));
                m_dn = static_cast<float>(to_float_trim(m_sbase->get("Dn")));
                m_mt = m_sbase->get("MT");
                m_min1_bars.clear();
                m_day_bars.clear();
                bump_generation();
                write_log(" setData, clear map ");
                set_session_slots(true);
                m_stock_name = m_sbase->get("stock_name");
                m_id_text = m_stock_id + " " + m_stock_name;
                cbxID->setText(m_id_text);
                edtName->setText(m_stock_name);
                // Removing an equal entry first moves the stock to the top of the list without a
                // duplicate.
                if (int at = cbxID->Items()->IndexOf(m_id_text); at >= 0) cbxID->Items()->Delete(at);
                cbxID->Items()->Insert(0, m_id_text);
                cbxID->setItemIndex(0);
                // For this m_mt, quotes come under ind_code, and the registered id depends on a
                // text comparison: "1234 ..." sorts before "4000" and gets 999999.
                if (m_mt == "9") {
                    m_quote_id = m_sbase->get("ind_code");
                    forms::rt_reg(this, m_id_text < "4000" ? "999999," : "999998,", "");
                } else {
                    forms::rt_reg(this, m_stock_id + ",", "");
                }
                if (m_multi_form && chart::multi_page_caption())
                    chart::multi_page_caption()(m_multi_form, -9, m_stock_name, true);
                m_show_data = show != "H";
            } else {
                // m_sbase is null here, so the old registration is replaced by an empty one and
                // show_Data will return early.
                forms::rt_reg(this, "", "");
                m_stock_name.clear();
                edtName->setText("");
            }
        }
    }
    if (!panels.empty() && m_panel && forms::shell().insert_xPanel_from_String) {
        // The same layout again (the first tab of a chart page gets it once
        // more at its next selection) leaves the built page as it is: read
        // over a built page, it would lose the panels its splits know.
        if (!(m_panels_built && panels == m_built_panels)) {
            forms::shell().insert_xPanel_from_String(m_panel, panels);
            // The flag is "1" only while the panels are being created and is cleared straight
            // after; the layout string must have been inserted first.
            MyGVar::instance()->set("create_panels_sk", "1");
            if (forms::shell().create_panels_from_xPanel) forms::shell().create_panels_from_xPanel(m_panel);
            m_panels_built = true;
            m_built_panels = panels;
            MyGVar::instance()->set("create_panels_sk", "");
        }
        // Runs even when the layout was already built, but not while IS_LOAD_PANEL is "1".
        if (MyGVar::instance()->get("IS_LOAD_PANEL") != "1" && m_sbase) forms::rt_subscribe(1, m_stock_id, "");
    }
}

void TfrmSuperSk::show_Data() {
    const std::string sk_new = MyGVar::instance()->get("SK_NEW");
    write_log(" show_Data, sk_new= " + sk_new + ", " +
              (m_sbase ? " sbase is not null, id= " + m_stock_id + " \n" : std::string(" sbase is null \n")));
    // A new chart starts blank: the stock and its prices are dropped and no bars are loaded.
    if (sk_new == "Y") {
        m_sbase = nullptr;
        m_mt.clear();
        m_yclose = m_up = m_dn = 0;
        return;
    }
    if (!m_sbase) return;
    m_stock_id = m_quote_id = m_sbase->get("stock_id");
    m_stock_name = m_sbase->get("stock_name");
    edtName->setText(m_stock_name);
    cbxID->setText(m_stock_id + " " + m_stock_name);
    m_mt = m_sbase->get("MT");
    if (m_mt == "9") m_quote_id = m_sbase->get("ind_code");
    m_yclose = static_cast<float>(to_float_trim(m_sbase->get("yClose")));
    m_up = static_cast<float>(to_float_trim(m_sbase->get("Up")));
    m_dn = static_cast<float>(to_float_trim(m_sbase->get("Dn")));
    if (m_multi_form && chart::multi_page_caption()) chart::multi_page_caption()(m_multi_form, -9, m_stock_name, true);
    set_session_slots(false);
    if (cbxKType->ItemIndex() < 0 || cbxKType->ItemIndex() > 1) cbxKType->setItemIndex(0);
    write_log(" showData, call => cbxKTypeChange ...st ");
    // The handler is called directly, so loading starts even if the item index did not change.
    cbxKTypeChange(cbxKType);
    write_log(" showData, call => cbxKTypeChange ...ed ");
}

// Without a stock the encoded text begins with PANEL_BEGIN, which set_Data reads as a layout
// alone. Without a panel the result is empty.
std::string TfrmSuperSk::get_setting() {
    std::string stock;
    if (m_sbase) {
        stock = m_sbase->get("stock_id") + (m_show_data ? ",S" : ",H") + "," + std::to_string(m_bar_half) + "," +
                std::to_string(m_tick_type) + "," + editPage->Text() + "," + (m_highlight ? "1" : "0") + "," +
                (m_cross_line ? "1" : "0");
        std::string recent;
        for (int n = 0; n < cbxID->Items()->Count() && n < 10; ++n) {
            const std::string& entry = cbxID->Items()->Strings(n);
            // The id is the part before the first space; an entry without a space is taken whole.
            const std::string id = entry.substr(0, entry.find(' '));
            if (id.empty() || recent.find(id) != std::string::npos) continue;
            recent += recent.empty() ? id : "*" + id;
        }
        if (!recent.empty()) stock += "," + recent;
    }
    if (!m_panel) return {};
    const std::string panels = forms::shell().get_xPanel_String ? forms::shell().get_xPanel_String(m_panel) : "";
    return "SKPANEL" + WINURL::encode64(stock + "PANEL_BEGIN" + panels);
}
