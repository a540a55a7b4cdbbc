#pragma once
// TfrmBillDetail (3909, "交割憑單查詢(明細)"): the settlement statement
// line by line for a month or a date range, one account or all, sorted,
// with a "小計" row; while it fills it sums each account's trading days and
// sends the day totals to its holder ("FROM_UP_SUM"), which hands them to
// the daily statement below. TfrmBillDay (3910, "日對帳單"): those day
// totals, one row a message, as they came. TfrmBillH (3604, "交割憑單"):
// the statement holder, the detail above the daily statement ("BillDay").
//
// Mends: the reply is cut by the account service's line splitter, which
// never cuts a character; a day's date and account are two fields of the
// day totals (a cut of the joined key could take account characters); the
// totals row leaves the two mixed margin columns empty (financing amounts
// and collateral added together mean nothing); sums are 64-bit; with all
// accounts, one whose data list is empty holds nothing and the walk goes
// on to the next, as for "無符合之資料".
#include <cstdint>
#include <string>
#include <vector>

#include "forms/BGrid.h"
#include "forms/LumoraForm.h"
#include "order/GridHolder.h"
#include "report/Periods.h"

class NameValue;
class TMemo;

namespace report {
// One statement line's fields as a grid row of the account combo item
// `acc_mix`; false for a line of fewer than 31 fields.
bool statement_row(const std::vector<std::string>& fields, const std::string& acc_mix, NameValue& row);

// The day totals of a run of rows of one account and date.
struct DayTotals {
    int64_t trade_amt = 0, deal_fee = 0, deal_tax = 0, pro_self_dep_price = 0, mb_price_ass_price = 0, interest = 0,
            ms_fee = 0, npay_amt = 0, nrcv_amt = 0, total_net = 0, ag_profit = 0;
    void add(const NameValue& row);
    // The day totals message ("FROM_UP_SUM"), the fields in order.
    void write(NameValue& msg, const std::string& acc_mix, const std::string& trade_date) const;
};
}  // namespace report

class TfrmBillDetail : public TfrmBGrid {
    VCL_CLASS(TfrmBillDetail, TfrmBGrid)
public:
    TfrmBillDetail(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void show_Data() override;
    void filter_data() override;
    void init_grid() override;
    void btnQueryClick(TObject* Sender);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);

    // Cached by init_grid; -1 before.
    int c_stock_id = -1, c_stock_name = -1, c_acc_mix = -1, c_trade_date = -1, c_buy_sell = -1, c_trade_type_s = -1,
        c_t_type = -1;
    report::PeriodPicker period;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TComboBox* cbxBS = nullptr;
    TButton* btnQuery = nullptr;
    TButton* btnPrint = nullptr;
    TMemo* Memo2 = nullptr;
    TMemo* Memo3 = nullptr;
    std::string prev_selection;

private:
    // One account's reply into rows and day totals; false when the run ends
    // (all: every account is asked, "全部").
    bool take_reply(const std::string& item, const std::string& reply, bool all, report::DayTotals& grand, bool& found);
    void send_day(const report::DayTotals& day, const std::string& acc_mix, const std::string& date);
};

class TfrmBillDay : public TfrmBGrid {
    VCL_CLASS(TfrmBillDay, TfrmBGrid)
public:
    TfrmBillDay(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void filter_data() override;
    void init_grid() override;
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    int c_ag_profit = -1, c_trade_date = -1, c_acc_mix = -1;
    std::string prev_selection;
};

class TfrmBillH : public LumoraForm {
    VCL_CLASS(TfrmBillH, LumoraForm)
public:
    TfrmBillH(TComponent* owner, TPanel* host);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject*) { holder.form_resize(); }
    void Update_Form(NameValue* msg) override {
        if (msg) holder.route(msg);
    }
    void set_Data(const std::string& text) override;
    void show_Data() override { holder.show_Data(); }
    std::string get_setting() override { return holder.get_setting(); }

    order::GridHolder holder;
    TPanel*& PanelMB = holder.PanelMB;
    TPanel*& PanelMS = holder.PanelMS;
    LumoraForm*& upper_form = holder.upper_form;
    LumoraForm*& lower_form = holder.lower_form;
    LumoraForm*& rclick_form = holder.rclick_form;
};
