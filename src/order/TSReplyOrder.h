#pragma once
// The working part of the two order reply views, TfrmTSReplyRst (the orders
// that can still be cancelled or changed, refilled on every order reply)
// and TfrmTSReplyOT (every order, one row updated per reply, with the
// amounts): their columns, refills, grid events, keys, re-query, and the
// cancel and change of orders through the confirmation dialogs. Each view
// owns one and forwards its handlers to it, so both stay direct children of
// the grid base (the page menus dispatch on that).
//
// Mends, each for safe or correct rows:
//   - the order book's rows are never written: the grid gets copies, so the
//     book keeps "B"/"S", its own stock name and market type;
//   - the check box and the change buttons of a row that may not be
//     cancelled or changed are removed when the row is filled (not only when
//     the grid first asks about the row), and the change handlers test the
//     row once more before they build a record;
//   - the accepted codes are matched as whole items of their list;
//   - a record handed to the single confirmation dialog is freed once the
//     dialog has closed, whatever the outcome;
//   - the settings string is encoded (ENC "N" asks for it plain), so a page
//     layout keeps it.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "order/TSReplyShared.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class NameValue;
class TfrmBGrid;
class TfrmConfirm;
class TfrmConfirmMulti;

namespace order {

class OrderReplyCore {
public:
    // rst: the view of the cancellable orders (TfrmTSReplyRst).
    OrderReplyCore(TfrmBGrid& form, bool rst);
    ~OrderReplyCore();
    OrderReplyCore(const OrderReplyCore&) = delete;
    OrderReplyCore& operator=(const OrderReplyCore&) = delete;

    // The view's part of FormCreate, after the grid base's.
    void form_create();
    void init_grid();
    void filter_data();
    // TfrmTSReplyRst after order replies alone: the rows of the orders told
    // since the last refill are written again and the rows whose rule
    // changed leave or join, the others stay as they are; the grid comes
    // out as a whole refill leaves it. A whole refill when the grid's state
    // is not the last refill's (first fill, another account or filter, a
    // re-query, a sort by another column).
    void refill_after_replies();
    // True when the message was the view's own; false: the grid base's.
    bool take_message(NameValue* msg);
    std::string get_setting(const std::string& base_setting);
    void form_key_down(WORD& Key);
    void form_close();

    // TfrmTSReplyOT: one order row in place or as the new first row.
    void upsert(NameValue* row);
    void calculate_amt();
    void sort();

    // Handlers (named for their controls and events).
    void btnDelSelClick(TObject* Sender);
    void btnModQunClick(TObject* Sender);
    void btnQueryClick(TObject* Sender);
    void Panel2Resize(TObject* Sender);
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetFormat(TObject* Sender, int ACol, TSortStyle& AStyle, std::string& aPrefix, std::string& aSuffix);

    // Applies the cell rule to a data row: a row that may not be cancelled
    // loses its check box and both buttons, one whose price may not be
    // changed its price button. True while the row keeps its check box.
    bool prune_row(int row);
    // The row's cell text by column key ("" for an absent column).
    std::string cell(int row, const char* key) const;

    // Controls of the view.
    TPanel* Panel2 = nullptr;
    TButton* btnDelSel = nullptr;
    TButton* btnModQun = nullptr;
    TButton* btnDelAll = nullptr;
    TButton* btnDelChgPri = nullptr;
    TButton* btnQuery = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* lblBuyPris = nullptr;
    TLabel* lblSellPris = nullptr;
    TLabel* lblDealPris = nullptr;
    TLabel* edtBuyAmt = nullptr;
    TLabel* edtSellAmt = nullptr;
    TLabel* edtTradeAmt = nullptr;

    ReplyCodes codes;
    // TfrmTSReplyRst: refills asked for within one short interval are done
    // once (what is shown is the same); false refills at every reply.
    // TfrmTSReplyOT likewise sums its amounts and sizes its columns once
    // after the replies of one interval.
    bool coalesce_refills = true;
    int refill_count = 0;
    // Of those, the refills after replies that wrote only the changed rows.
    int partial_refill_count = 0;
    bool refill_timer_running() const;
    // The dialogs opened last (they free themselves; never freed here).
    TfrmConfirmMulti* multi_dlg = nullptr;
    TfrmConfirm* single_dlg = nullptr;

private:
    struct Cols;
    void define_columns();
    void build_controls();
    void empty_filter_step(const char* log_prefix);
    void fill_rst();
    std::vector<NameValue*> rst_rows(const std::vector<NameValue*>& list);
    bool fill_rst_changes();
    std::string refill_inputs() const;
    bool sorted_newest_first() const;
    bool newer(const std::string& date_a, const std::string& time_a, const std::string& key_a, int row_b) const;
    void fill_ot();
    void after_fill();
    void request_refill();
    void prune_all();
    int col(const char* key) const;
    bool row_has_box(int row) const;
    bool ticked(int row) const;
    std::unique_ptr<NameValue> record_of(int row, bool price_start);
    bool reply_link_ok();
    void remind_requery();
    template <class D>
    D* create_dialog(int waits, const char* log_text);
    void open_single(std::unique_ptr<NameValue> record, const std::string& mode, bool place_near_pointer,
                     const char* fail_text);
    void log(const std::string& text);

    TfrmBGrid& form;
    bool rst;
    ViewLog day_log;
    std::unique_ptr<Cols> cols;
    TTimer* refill_timer = nullptr;
    TTimer* tidy_timer = nullptr;
    bool tidy_fit = false;
    void tidy();
    std::unordered_map<std::string, int> col_index;
    // The record the single dialog works on: kept until the dialog closed.
    std::unique_ptr<NameValue> single_record;
    bool single_closed = true;
    // The copies the grid is filled from during one refill.
    std::vector<std::unique_ptr<NameValue>> fill_copies;
    // TfrmTSReplyRst: the orders told since the last refill, and what the
    // last refill's rows depended on besides the book (empty: no refill yet).
    std::unordered_set<std::string> told_orders;
    std::string last_inputs;
};

}  // namespace order
