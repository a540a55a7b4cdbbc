// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/T32.h"

#include "order/EntryCheck.h"

#include "account/AccInfo.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "order/StockEntry.h"
#include "platform/StdCtrls.h"

namespace order {

namespace {
// Finds the suffix anywhere in the id and in upper case only.
bool has_bt(const std::string& id) { return id.find(".BT") != std::string::npos; }
}  // namespace

// Tries the whole text against the items first, then the bare account against the start of each
// item.
int named_account(TComboBox* combo) {
    if (!combo) return -1;
    const std::string text = trim_blanks(combo->Text());
    if (text.empty()) return -1;
    TStrings* items = combo->Items();
    const int same = items->IndexOf(text);
    if (same >= 0) return same;
    // The only short form accepted is 13 characters with dashes at positions 4 and 11, such as
    // "1234-567890-1".
    if (text.size() != 13 || text[4] != '-' || text[11] != '-') return -1;
    const std::string account = upper_text(text);
    int found = -1;
    for (int i = 0; i < items->Count(); ++i) {
        if (upper_text((*items)[i].substr(0, 13)) != account) continue;
        // Two items beginning with the same account leave it open which one is meant, so neither
        // is chosen.
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

bool put_named_account(TComboBox* combo, const std::string& current) {
    if (!combo || combo->Style() == csDropDownList) return false;
    const int item = named_account(combo);
    if (item < 0) return false;
    const std::string account = combo->Items()->Strings(item);
    if (combo->Text() != account) combo->setText(account);
    // Compared with the caller's account and not with the text that was in the box, so completing
    // a bare account to its full item is not in itself a change.
    return account != current;
}

void EntryCheck::fault(const std::string& line, TControl* focus) {
    // Must come before the append: the empty message is what marks this fault as the first.
    if (msg_.empty() && focus) MyIUtil::instance()->focus_select_all(focus);
    msg_ += line;
}

void EntryCheck::account(TComboBox* combo, bool match_list) {
    if (match_list) {
        if (!MyIUtil::instance()->select_combo_text(combo, combo->Text())) fault("[帳號] : 無此帳號 \r\n", combo);
    } else {
        // An agent's typed account is not matched against the list, but it
        // must be one account: blanks around it go, an account of the list
        // is written whole, and a text naming no stored account (two of them
        // run together, an account and anything but its holder's name, an
        // account nobody has) is refused, so that no order goes, or is
        // staged, for an account the agent did not mean.
        const std::string text = trim_blanks(combo->Text());
        if (text != combo->Text()) combo->setText(text);
        // The result does not matter here; the call is made for writing the full item into the
        // box.
        put_named_account(combo, std::string());
        // "全部" is let past this test so that it gets only its own refusal below and not two lines.
        if (combo->Text() != "全部" && !MyAccInfo::instance()->named_by(combo->Text()))
            fault("[帳號] : 無此帳號 \r\n", combo);
    }
    if (combo->Text() == "全部") fault("[帳號] : 不行是全部 \r\n", combo);
    // Written even after a fault, so the order's fields do not show whether the check passed;
    // message() does.
    order_.set("acc_mix", combo->Text());
}

// Runs before trade_unit and quantity: it sets the label quantity puts in its messages, and it
// would overwrite the "單位" that trade_unit may set.
void EntryCheck::unit_and_trade_type(bool odd_lot, TAdvOfficeRadioButton* const (&trade_type)[3]) {
    label_ = odd_lot ? "股數" : "張數";
    order_.set("unit", odd_lot ? "股" : "張");
    if (odd_lot) {
        order_.set("trade_type", "零");
    } else if (trade_type[0]->Checked()) {
        order_.set("trade_type", "現");
    } else if (trade_type[1]->Checked()) {
        order_.set("trade_type", "資");
    } else if (trade_type[2]->Checked()) {
        order_.set("trade_type", "券");
    } else {
        // A radio takes no text selection: it is focused itself.
        if (msg_.empty() && trade_type[0]->CanFocus()) trade_type[0]->SetFocus();
        msg_ += "[類別] : 未選擇! \r\n";
    }
}

// Returns the record even when a later test adds a fault, so the caller can go on to the trade
// unit and collect further faults. A non-null result does not mean the stock was accepted.
NameValue* EntryCheck::stock(TEdit* edit, int skip_names, const std::string& price_mode, bool intraday_odd_lot) {
    const std::string id = edit->Text();
    if (id.empty()) {
        fault("[股票代號] : 未輸入! \r\n", edit);
        return nullptr;
    }
    StockBase* base = MyStockBase::instance();
    NameValue* rec = base->get(id, false, skip_names);
    if (!rec) {
        fault("[股票代號] : 輸入錯誤! \r\n", edit);
        return nullptr;
    }
    if (rec->get("MT") == "7" && price_mode == "市") {
        fault("[股票代號] : 興櫃股票無市價單! \r\n", edit);
    } else {
        order_.set("stock_id", id);
        order_.set("MT", rec->get("MT"));
        order_.set("stock_name", rec->get("stock_name"));
    }
    if (intraday_odd_lot && !has_bt(id)) {
        // An id typed without the suffix passes when its intraday counterpart exists: "1234" is
        // looked up as "1234.BT".
        if (!base->get(id + ".BT", false, 1)) fault("[股票代號] : 此股票無 [盤中零股] 交易! \r\n", edit);
    } else if (!intraday_odd_lot && has_bt(id)) {
        fault("[股票代號] : 為 [盤中零股] 交易代號! \r\n", edit);
    }
    return rec;
}

int EntryCheck::trade_unit(const NameValue* stock, bool whole_lot) {
    const int unit = stock ? MyT32::instance()->get_trade_unit(stock->get("stock_id")) : 1000;
    // A whole-lot order of a stock with unit 100 is relabelled; an odd lot keeps its shares
    // whatever the unit.
    if (unit != 1000 && whole_lot) {
        label_ = "單位";
        order_.set("unit", "單位");
    }
    return unit;
}

void EntryCheck::condition(TComboBox* combo, bool asked, const char* otherwise) {
    if (!asked)
        order_.set("odr_cond", otherwise);
    else if (combo->ItemIndex() < 0)
        fault("[委託條件] : ROD/IOC/FOK 未輸入! \r\n", combo);
    else
        order_.set("odr_cond", combo->Text());
}

void EntryCheck::quantity(TEdit* edit, bool odd_lot, int trade_unit) {
    const std::string qty = edit->Text();
    // Stored before the limits are tested, so a quantity over its limit is in the order as well as
    // in the message. Text that is not all digits, or is zero, is not stored.
    if (is_digit_text(qty) && to_int_trim(qty) != 0) order_.set("quantity", qty);
    // Judges the text as typed, using the label and trade unit settled by the earlier steps.
    const std::string line = quantity_fault(qty, label_, odd_lot, trade_unit);
    if (!line.empty()) fault(line, edit);
}

}  // namespace order
