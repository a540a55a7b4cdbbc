#pragma once
// The steps the entry checks of the quick order boxes and of the staging box
// share: the account, the unit and trade type, the stock and its trade unit,
// the order condition and the quantity. Each form's check_order decides when
// the condition is asked, and runs its own side and price steps.
//
// A check collects one message text; every fault appends its line, and the
// fault's control gets the focus (its text selected) only while the message
// was still empty, so the first faulty field is the one with the focus.
// GUI thread only.
#include <string>

class NameValue;
class TAdvOfficeRadioButton;
class TComboBox;
class TControl;
class TEdit;

namespace order {

// The item of an account box that the box's text names, -1 when it names
// none: the item itself, or the account "BBBB-AAAAAA-C" that begins exactly
// one item, without the holder's name that follows it there (blanks around
// the text aside). An agent's box takes typed and pasted accounts.
int named_account(TComboBox* combo);

// An editable account box whose text names an item of its list: the item
// written whole into the box. Whether that account is another than
// `current`, which the caller then makes current as a pick from the list
// does (a box that takes only picks, or a text naming none, gives false).
bool put_named_account(TComboBox* combo, const std::string& current);

class EntryCheck {
public:
    // Writes into `order`, which outlives the check.
    explicit EntryCheck(NameValue& order) : order_(order) {}

    // Appends the line; `focus` (may be null) takes the focus when the
    // message was empty.
    void fault(const std::string& line, TControl* focus = nullptr);
    std::string& message() { return msg_; }

    // With match_list, the combo's selection is redone for its own text and
    // no matching item is "無此帳號" (the combo then shows its first item).
    // Without it (an agent's typed account), the text is trimmed, an account
    // of the list is written whole (put_named_account), and a text that is
    // no stored account's acc_mix nor one account alone is "無此帳號". Then
    // "全部" is refused, and acc_mix is the combo's text.
    void account(TComboBox* combo, bool match_list);
    // unit ("張", "股") and the quantity label ("張數", "股數"); trade_type
    // "零" for an odd lot, else from the 現股 融資 融券 radios, none of them
    // checked being a fault that gives 現股 the focus when it can take it.
    void unit_and_trade_type(bool odd_lot, TAdvOfficeRadioButton* const (&trade_type)[3]);
    // The stock edit's record (null: empty, or not found with
    // StockBase::get(id, false, skip_names)); writes stock_id, MT and
    // stock_name unless an emerging stock (MT "7") meets the market price
    // mode. The intraday odd-lot radio wants a ".BT" id that exists, any
    // other item type one without ".BT".
    NameValue* stock(TEdit* edit, int skip_names, const std::string& price_mode, bool intraday_odd_lot);
    // The stock's trade unit (1000 without a record); a whole-lot order of
    // another unit is counted in "單位".
    int trade_unit(const NameValue* stock, bool whole_lot);
    // With `asked`, odr_cond is the condition combo's choice, none chosen
    // being a fault; otherwise odr_cond is `otherwise`.
    void condition(TComboBox* combo, bool asked, const char* otherwise);
    // quantity, when a number other than 0 (as typed), then held to its
    // limits (quantity_fault).
    void quantity(TEdit* edit, bool odd_lot, int trade_unit);

    const std::string& label() const { return label_; }

private:
    NameValue& order_;
    std::string msg_;
    std::string label_;
};

}  // namespace order
