// The dispatch frame of the quote records, and the main-index, futures
// best-five, suspension and simple-reply handlers.
#include "quote/RtTick.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "stores/RtMsg.h"
#include "stores/StockBase.h"

#include <algorithm>
#include <cctype>

using quote::local_time;
using quote::local_time_ms;

namespace {
std::string setting(const std::string& key) { return MyGVar::instance()->get(key); }
}  // namespace

// The kind number alone decides the cast, so a record must really be of the type its case names.
// The results of do_stock, do_tfe_tick and do_tfe_basic are passed on to the caller; the other
// handlers, a null record and an unknown kind give true.
bool RtTick::doShow(InfoBase* record) {
    if (!record) return true;
    switch (record->kind) {
        case 0: return do_stock(static_cast<InfoTSE*>(record), 0);
        case 1: return do_stock(static_cast<InfoOTC*>(record), 1);
        case 2: return do_tfe_tick(static_cast<InfoTFE_Tick*>(record));
        case 3: do_main_tse(static_cast<InfoTSEM*>(record)); return true;
        case 4: do_main_otc(static_cast<InfoOTCM*>(record)); return true;
        case 5: do_tfe_bestfive(static_cast<InfoTFE_BestFive*>(record)); return true;
        case 8: return do_tfe_basic(static_cast<InfoTFE_Basic*>(record));
        case 23: do_suspend(static_cast<InfoTSESuspendInfo*>(record)); return true;
        case 24: do_suspend(static_cast<InfoOTCSuspendInfo*>(record)); return true;
        case 100: do_simple_reply(static_cast<SimpleReply*>(record)); return true;
        default: return true;
    }
}

void RtTick::do_main_tse(InfoTSEM* info) {
    replay_main_if_wanted("999999");
    std::string line = local_time() + " doShow() :: itTSEM ";
    MarketCounts head = info->get_head();
    for (const auto& r : info->get_list()) {
        if (!r) continue;
        NameValue* nv = set_msg(r.get(), head, 9);
        if (nv) {
            line += ", M_time= " + r->TIME_STAMP;
            nv->set("data_type", "RtTick");
            notify(nv, 0);
            continue;
        }
        line += ", M_time= " + r->TIME_STAMP + " (nV=0)";
        std::string st = setting("MAIN_ST"), et = setting("MAIN_ET");
        if (st.empty()) st = "09:00";
        if (et.empty()) et = "13:30";
        std::string t5 = r->TIME_STAMP.substr(0, 5);
        // Both ends are included and compared as text, which orders times correctly only if they
        // are zero-padded HH:MM. With the default end a stamp of 13:30:45 is cut to 13:30 and
        // still passes, while 13:31:00 does not.
        if (!(t5 < st) && !(t5 > et)) {
            log(line + ", (09:00 ~ 13:30) call init_main() ... before \n");
            init_main();
            // The text gathered so far has just been logged, so the line starts afresh instead of
            // repeating it.
            line = local_time() + " call init_main() ... after ";
        }
    }
    log(line + "\n");
}

void RtTick::do_main_otc(InfoOTCM* info) {
    replay_main_if_wanted("999998");
    std::string line = local_time() + " doShow() :: itOTCM ";
    MarketCounts head = info->get_head();
    for (const auto& r : info->get_list()) {
        if (!r) continue;
        NameValue* nv = set_msg_otc(r.get(), head, 9);
        line += ", M_time= " + r->TIME_STAMP;
        if (nv) {
            nv->set("data_type", "RtTick");
            notify(nv, 0);
        } else {
            // Unlike do_main_tse, a null message is just noted in the log here and does not lead
            // to init_main().
            line += " (nV=0)";
        }
    }
    log(line + "\n");
}

void RtTick::do_tfe_bestfive(InfoTFE_BestFive* info) {
    const BestFive& b = info->get_head();
    const std::string id = info->COMMODITY_ID;
    bool spread = id.find('/') != std::string::npos;
    // A spread can rightly trade at zero or below, so its id lets it pass without a positive
    // price. Another contract without a first bid or ask leaves here before bestFive is touched,
    // so its previous five levels stay.
    if (!(b.BUY_PRICE_1 > 0 || b.SELL_PRICE_1 > 0 || spread)) {
        log(local_time() + " BF = 0, " + id + " \n");
        return;
    }
    // A new id gets an empty pointer from the map, filled on the next line. Later updates
    // overwrite the same object, whose address goes into the message below while bestFive keeps
    // ownership.
    auto& slot = bestFive[id];
    if (!slot) slot = std::make_unique<BestFive_Tick>();
    for (int n = 0; n < 5; ++n) {
        slot->buyPrice[n] = b.buy_price(n + 1);
        slot->buyVol[n] = b.buy_volume(n + 1);
        slot->sellPrice[n] = b.sell_price(n + 1);
        slot->sellVol[n] = b.sell_volume(n + 1);
    }
    ++bfCntTfe;
    // The counter runs over all contracts together: with bfDisR at 5, updates 5, 10 and 15 are
    // announced, each under the id that happened to arrive then. Zero or less turns the messages
    // off and keeps the modulo from dividing by zero.
    if (bfDisR > 0 && bfCntTfe % bfDisR == 0) {
        bfMsgTfe.id = id;
        bfMsgTfe.set_data(nullptr);
        bfMsgTfe.set_data2(slot.get());
        notify_BF(&bfMsgTfe);
    }
}

template <class Info>
void RtTick::do_suspend(Info* info) {
    for (const auto& r : info->get_list()) {
        if (!r) continue;
        int seq = r->SERIAL;
        const std::string& id = r->STOCK_ID;
        // Turns "0930" or "093000" into "09:30". Text of one or two characters gets a colon and
        // nothing behind it, so short input does not make substr throw.
        auto hhmm = [](const std::string& t) { return t.substr(0, 2) + ":" + (t.size() > 2 ? t.substr(2, 2) : ""); };
        std::string st = hhmm(r->SUSPEND_TIME_STAMP), et = hhmm(r->RESUME_TIME_STAMP);
        NameValue* rec = MyStockBase::instance()->get(id);
        // A notice is applied only to a known stock and only if its serial is above the one
        // stored, so repeated or late notices cannot undo a newer state. They are still logged
        // below.
        if (rec && to_int_trim(rec->get("sup_seq")) < seq) {
            rec->set("sup_st", st);
            rec->set("sup_et", et);
            rec->set("sup_seq", std::to_string(seq));
            std::string state;
            // "99:99" stands for no time. Without a start the state stays empty; without an end
            // the stock counts as suspended for an open period. The placeholder itself is blanked
            // in the record.
            if (st == "99:99") {
                rec->set("sup_st", "");
            } else if (et == "99:99") {
                rec->set("sup_et", "");
                state = "暫";
            } else {
                // With an end of 10:30, a server time of 10:29:59 still gives the suspended mark
                // and 10:30:00 the resumed one. This is worked out once, when the notice arrives.
                state = quote::server_time().substr(0, 5) < et ? "暫" : "恢";
            }
            rec->set("sup_state", state);
            notify(rec, 7);
        }
        log(local_time_ms() + " doShow(Sup), " + id + ", " + std::to_string(seq) + ", st= " + st + ", et= " + et +
            " \n");
    }
}
// The template body is in this source file, so both versions are instantiated here for callers in
// other source files.
template void RtTick::do_suspend<InfoTSESuspendInfo>(InfoTSESuspendInfo*);
template void RtTick::do_suspend<InfoOTCSuspendInfo>(InfoOTCSuspendInfo*);

void RtTick::do_simple_reply(SimpleReply* reply) {
    const std::string& type = reply->type;
    const std::string& data = reply->data;
    if (type == "ALERT_NOTIFY") {
        alert_notify(data);
        return;
    }
    if (type == "DYNAMIC_STKS") {
        if (isBusy || data.empty()) return;
        auto items = split_to_list(data, ",");
        auto item = [&](std::size_t i, const std::string& def) {
            return items && i < items->size() ? (*items)[i] : def;
        };
        std::string time = item(0, "00:00:00");
        // Only the HH:MM:SS shape is tested, not the digits. "10:15:30,X,7,text" gives id X, code
        // 7 and msg "text"; missing trailing items become empty strings.
        if (time.size() == 8 && time[2] == ':' && time[5] == ':') {
            alertMsg.set("time", time);
            alertMsg.id = item(1, "");
            alertMsg.set("code", item(2, ""));
            alertMsg.set("msg", item(3, ""));
            alertMsg.set("Wis_type", "DYNAMIC_STKS");
            notify(&alertMsg, 1);
        }
        return;
    }
    alertMsg.set("Wis_type", type);
    std::string list = data;
    if (type.find("VOLUME_STKS") != std::string::npos || type.find("RAISING_STKS") != std::string::npos ||
        type.find("FALLING_STKS") != std::string::npos) {
        // A missing, zero or negative count falls back to 15 entries. Types outside these three
        // families keep their list unchanged.
        int n = to_int_trim(setting("WISDOM_COUNT"));
        if (n <= 0) n = 15;
        list.clear();
        if (auto items = split_to_list(data, ",")) {
            // Each entry is followed by a comma, the last one too: "a,b,c" with a count of 2
            // becomes "a,b,".
            for (int i = 0; i < n && i < static_cast<int>(items->size()); ++i) list += trim_blanks((*items)[i]) + ",";
        }
    }
    alertMsg.set("id_list", list);
    notify(&alertMsg, 1);
}

// Splits the text at blanks into items such as time="10:05" and picks them by their prefix. The
// code item has to come before value and curValue, because both choose their label from it.
void RtTick::alert_notify(const std::string& data) {
    std::string tp, sp, code, op, setting_text, current;
    std::size_t pos = 0;
    while (pos <= data.size()) {
        std::size_t sp_pos = data.find(' ', pos);
        if (sp_pos == std::string::npos) sp_pos = data.size();
        std::string item = data.substr(pos, sp_pos - pos);
        pos = sp_pos + 1;
        // Two blanks in a row give an empty item. It must be skipped before the size() - 1 below,
        // which would wrap around on an empty string.
        if (item.empty()) continue;
        std::size_t q = item.find('"');
        // An item whose first quote is also its last character has no value, so a field filled
        // earlier is not overwritten by it.
        if (q != std::string::npos && q == item.size() - 1) continue;
        // For time="10:05" the quote is at 5 and the size is 12, so 5 characters are taken from
        // position 6: 10:05.
        std::string value = q == std::string::npos ? item.substr(0, item.size() - 1)
                                                   : item.substr(q + 1, item.size() - 1 - (q + 1));
        if (item.rfind("time", 0) == 0) {
            tp = "時間 " + value;
        } else if (item.rfind("stkno", 0) == 0) {
            sp = ", 股票 " + value + " " + MyStockBase::instance()->get_value(value, "stock_name");
        } else if (item.rfind("code", 0) == 0) {
            code = value;
            char last = code.empty() ? 0 : code.back();
            // The last letter of the code gives the direction of the comparison. Another ending
            // leaves op empty, and the check after the loop then drops the message.
            op = last == 'H' || last == 'A' ? ">=" : last == 'L' ? "<=" : "";
        } else if (item.rfind("value", 0) == 0) {
            if (code == "100H" || code == "100L")
                setting_text = "設定價格(成交價): " + value;
            else if (code == "100BH" || code == "100BL")
                setting_text = "設定價格(買價): " + value;
            else if (code == "100SH" || code == "100SL")
                setting_text = "設定價格(賣價): " + value;
            else if (code == "200H")
                setting_text = "設定量能(總量): " + value;
            else if (code == "200A")
                setting_text = "設定量能(單量): " + value;
            else
                setting_text = "設定碼 " + code + " : " + value;
        } else if (item.rfind("curValue", 0) == 0) {
            if (code.rfind("100", 0) == 0)
                current = "目前價格 " + value;
            else if (code == "200H")
                current = "目前總量 " + value;
            else if (code == "200A")
                current = "目前單量 " + value;
            else
                current = "目前值 " + value;
            // The current value closes the parse; items behind it are not read.
            break;
        }
        if (sp_pos >= data.size()) break;
    }
    // One missing part is enough to suppress the message, while the raw text is logged in either
    // case.
    if (!tp.empty() && !sp.empty() && !code.empty() && !current.empty() && !setting_text.empty() && !op.empty()) {
        std::string message = tp + ", " + sp + ", " + current + ", " + op + ", " + setting_text;
        std::string rt = setting("RT_MSG");
        // The lambda takes an unsigned char because toupper is undefined for negative char values.
        // A setting of "y" thus works like "Y".
        std::transform(rt.begin(), rt.end(), rt.begin(), [](unsigned char c) { return std::toupper(c); });
        if (rt == "Y") MyRtMsg::instance()->add_msg(message, 2);
    }
    log(local_time() + " ALERT_NOTIFY, str=" + data + "\n");
}
