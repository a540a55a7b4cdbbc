#pragma once
// TfrmSelectPrice: the price picker ("選擇價位"), a modal pop-up listing the
// valid order prices of one instrument on its price grid. It marks the
// market price (and follows the trades while it is open), tells how many
// steps the chosen price lies from it, and leaves the choice in GVar.
//
// Two layouts: the band list (limit-up down to limit-down, the limit and
// reference prices on rows of their own; only listed prices can be
// chosen) and the ladder (fifty grid prices above and below the
// reference, for instruments without a usable band; any grid price may be
// typed).
//
// Calling sequence, the same for every opener:
//   MyGVar::instance()->set("SEL_PRICE", "");          // optional
//   auto* p = new TfrmSelectPrice(Application);
//   p->set_Data(stock_id);            // or stock_id + ",1": the next
//                                     // session's clUp / clDn / clyClose
//   p->show_Data();
//   order::place_near_mouse(p);
//   p->ShowModal();                   // frees itself when it closes
//   price = GVar SEL_PRICE (empty: nothing chosen)
//   kind  = GVar SEL_PRI_STRA ("UP", "DN", "REF" or empty)
#include <string>

#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class NameValue;

class TfrmSelectPrice : public LumoraForm {
    VCL_CLASS(TfrmSelectPrice, LumoraForm)
public:
    explicit TfrmSelectPrice(TComponent* owner);
    ~TfrmSelectPrice() override;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // "RtTick": a trade of the stock moves the market mark; "clear_data" cancels.
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;

    // Events.
    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void gidDataKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ledquoted_priceKeyPress(TObject* Sender, wchar_t& Key);
    void btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edtPIKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    // The steps from high down to low on the grid (a low price off the grid
    // is stepped past and counted); 0 without a record or for a text that
    // is no number.
    int count_steps(const std::string& high, const std::string& low) const;
    void mark_steps(const std::string& price);
    // Chooses the cell as a click does.
    void choose_cell(int col, int row);

    TPanel* pnlTop;
    TLabeledEdit* ledquoted_price;
    TPanel* labDiff;
    TButton* btnOK;
    TButton* btnCancel;
    TEdit* edtPI;
    TAdvStringGrid* gidData;

    NameValue* stockRec = nullptr;  // StockBase's record, never owned
    int decimals = 2;
    int refRow = 0;
    std::string selPrice, mktPrice, upPrice, dnPrice, refPrice, keyPrefix;
    bool freeEntry = false;
    bool refOffGrid = false;

    // The longest walk of a price list: a band table whose steps do not
    // bring the price down ends here instead of looping.
    static constexpr int kMaxRows = 2000;
    // The same bound for a count of steps: that many full rows of prices.
    static constexpr int kMaxSteps = kMaxRows * 15;

private:
    void build_ladder();
    void build_band_list();
    void size_window(int width_chars_factor, const std::string& widest);
    // Colours the market price's cell; true when one holds it.
    bool colour_market(bool select);
    void show_distance();
    std::string fmt(double price) const;
    void close_with(const std::string& price, const std::string& kind);
    void refuse_typed(const std::string& text);

    bool accepted_ = false;
    bool selecting_ = false;
    int width_factor_ = 8;
};
