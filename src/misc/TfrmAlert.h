#pragma once
// The price alert form "警示": the customer's alert rules kept by the broker's
// alert service (at most 30; a price rule per stock, a rule per stock and
// volume code), added, changed and deleted here and uploaded as one whole
// list, and the log of the alerts that fired. The service watches the
// rules; after each accepted upload the quote server is told to read them
// again ("ALERT_UPDATE").
//
// A rule list that was not read from the service is never uploaded: until a
// rule query succeeds, adding, deleting and changing stay off, since an
// upload replaces every rule of the customer.
//
// Created with the application as owner and shown modally; it frees itself
// when closed, so each opening starts with a freshly queried list.
#include <functional>
#include <memory>
#include <string>

#include "forms/GridCol.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

class NameValue;

class TfrmAlert : public TForm {
    VCL_CLASS(TfrmAlert, TForm)
public:
    explicit TfrmAlert(TComponent* owner);
    ~TfrmAlert() override;

    // An empty code changes nothing; otherwise the code goes into
    // ledstock_id and is checked as a typed one.
    void set_stock(const std::string& code);
    // Uploads every rule row as the customer's whole list.
    void set_alert();
    // which: 0 the rule grid, 1 the log grid.
    void init_grid(int which);

    // The queries; sender null: asked by the form after an upload (never
    // refused, no "無資料" box). throttled false: the log page's first load.
    void btnQrySetupClick(TObject* sender);
    void btnQryLogClick(TObject* sender, bool throttled = true);
    void btnAddClick(TObject* sender);
    void gidSetupButtonClick(TObject* sender, int col, int row);
    void btnModClick(TObject* sender);
    void btnModCancelClick(TObject* sender);
    void pcAlertChange(TObject* sender);
    void pcPriQtyChange(TObject* sender);
    void rdgExpDateClick(TObject* sender);

    // Rule rows and log rows in the grids (the header not counted).
    int rule_count() const;
    int log_count() const;
    // Whether the rule grid holds the service's list (the last rule query
    // succeeded): only then may it be changed and uploaded.
    bool rules_known() const { return rules_known_; }

    TPageControl* pcAlert;
    TTabSheet* tsSetup;
    TTabSheet* tsLog;
    TPanel* pnlSetup;
    TLabeledEdit* ledstock_id;
    TLabel* labstock_name;
    TPageControl* pcPriQty;
    TTabSheet* tsPri;
    TTabSheet* tsQty;
    TRadioGroup* rdgPri;
    TRadioGroup* rdgPriOpr;
    TLabeledEdit* ledPri;
    TRadioGroup* rdgQty;
    TLabel* labQtyOpr;
    TLabeledEdit* ledQty;
    TGroupBox* gbOther;
    TRadioGroup* rdgExpDate;
    TLabel* labexp_date;
    TRadioGroup* rdgNtfKind;
    TRadioGroup* rdgAltType;
    TButton* btnAdd;
    TButton* btnMod;
    TButton* btnModCancel;
    TButton* btnQrySetup;
    TAdvStringGrid* gidSetup;
    TPanel* pnlLog;
    TButton* btnQryLog;
    TAdvStringGrid* gidLog;
    TStatusBar* StatusBar1;

    // The clock of the query throttle (tests move it).
    std::function<TDateTime()> clock = [] { return Now(); };

private:
    void build_setup_page();
    void build_log_page();
    void FormCreate();
    void ledstock_idChange(TObject* sender);
    void refuse_stock(const char* message);
    // The query throttle; true when the query may go.
    bool query_allowed(TObject* sender, const char* log_text, const char* status_text);
    std::string exchange(const char* log_text, const std::string& request);
    void read_rules(const std::string& reply, TObject* sender);
    void read_log(const std::string& reply);
    void complete_rows(int which);
    void alert_log(const std::string& text) const;
    void set_edit_enabled();
    // The condition the controls describe: its code and value, and the
    // first failing check ("" when the value passes).
    struct Condition {
        std::string code, text, price, qty, error;
    };
    Condition condition_from_controls() const;
    // The duplicate check against every rule row but skip_row.
    std::string duplicate_error(const std::string& stock, const std::string& code, int skip_row);
    std::string specinfo(const char* source) const;
    std::string row_cell(int row, const char* col) const;
    void set_row_cell(int row, const char* col, const std::string& value);

    GridLock setup_lock_, log_lock_;
    std::unique_ptr<GridCol> setup_cols_, log_cols_;
    std::unique_ptr<NameValue> new_rule_;
    std::unique_ptr<NameValue> edit_;
    bool log_loaded_ = false;
    int remembered_page_ = 0;
    bool has_last_query_ = false;
    TDateTime last_query_ = 0;
    bool rules_known_ = false;
};

namespace misc {

// The quote server's side of an accepted upload: true when "ALERT_UPDATE"
// was sent (a quote connection exists). Installed by install_alert_links.
std::function<bool()>& alert_update_sender();
// Installs the sender over the quote feed's connection. Called at start-up.
void install_alert_links();

// The display prefix of a condition code ("100H": "價格(成交價) >= "); empty
// for a code not in the table.
std::string alert_prefix(const std::string& code);
// Text with the XML entities of the service's replies turned back.
std::string xml_unescape(const std::string& text);

// Makes the form (the maker the main window's menus use) and hands it a stock.
TForm* make_alert_form(TComponent* owner);
void alert_set_stock(TCustomForm* form, const std::string& code);

}  // namespace misc
