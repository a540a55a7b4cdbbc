// The grid of the multiple order confirmation dialog: colours, alignment,
// which cells may be edited, the checks of an edited cell, and the price
// and quantity pickers of a double click.
#include "account/Money.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "order/SelectPrice.h"
#include "order/SelectQty.h"
#include "stores/StockBase.h"
#include "trade/TDay.h"

namespace {

constexpr TColor kLightGrey = 0xE0E0E0;
// TColor holds its bytes as blue, green, red from high to low, so 0xB5B5FF is full red with
// lighter green and blue (pink), and 0x00D7FF is full red, strong green and no blue (gold). A
// value copied from an RGB colour table needs its outer bytes swapped.
constexpr TColor kBuyPink = 0xB5B5FF;
constexpr TColor kSellGreen = 0xB5FFB5;
constexpr TColor kLimitUp = 0x0101BB;
constexpr TColor kLimitDown = 0x019501;
constexpr TColor kMarketGold = 0x00D7FF;

}  // namespace

// The tests run in order and the first match paints the cell, so an editable column stays black on
// light grey whatever its key is. Header cells, and any cell painted before grid_cols exists, keep
// the colours they came with. col_of gives -1 for a key the mode lacks, which matches no real
// column, so no test of the mode is needed here.
void TfrmConfirmMulti::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow < 1 || !grid_cols) return;
    auto paint = [&](TColor back, TColor text) {
        ABrush->Color = back;
        AFont->Color = text;
    };
    const std::string text = gidData->Cells(ACol, ARow);
    if (grid_cols->is_edit_col(ACol)) return paint(kLightGrey, clBlack);
    if (ACol == col_of("buy_sell") || ACol == col_of("buy_sell_1")) {
        // Both the letter code and the Chinese word are recognised. Any other text ends up black
        // on black and so cannot be seen.
        const TColor back = (text == "B" || text == "買")   ? kBuyPink
                            : (text == "S" || text == "賣") ? kSellGreen
                                                            : clBlack;
        return paint(back, clBlack);
    }
    if (ACol == col_of("response_msg")) return paint(clBlack, clRed);
    if (ACol == col_of("price_strategy")) {
        // The price and amount cells' own colours follow the strategy; they
        // are set where a row or its strategy changes (colour_prices), not
        // while painting.
        if (order::contains(text, "漲停")) return paint(kLimitUp, clWhite);
        if (order::contains(text, "平盤")) return paint(clWhite, clBlack);
        if (order::contains(text, "跌停")) return paint(kLimitDown, clWhite);
        if (text == "市價") return paint(kMarketGold, clBlack);
        return paint(clBlack, clWhite);
    }
    if (ACol == col_of("item_type")) return text == "盤中零股" ? paint(clYellow, clRed) : paint(clBlack, clWhite);
    // These columns carry colours set cell by cell, with setFontColors for instance. Painting them
    // here would overwrite those colours, and a price hidden by a font equal to its background
    // would show again.
    if (ACol == col_of("quoted_price") || ACol == col_of("order_amt") || ACol == col_of("cal_pf")) return;
    paint(clBlack, clWhite);
}

// Called after the strategy cell has been written, since it reads the strategy back from the grid.
// Limit-up, flat and limit-down rows give price and amount the price_text_color; a market row is
// left as it is; any other strategy turns only the price white.
void TfrmConfirmMulti::colour_prices(int row) {
    const int ps = col_of("price_strategy"), qp = col_of("quoted_price"), amt = col_of("order_amt");
    if (ps < 0 || qp < 0) return;
    const std::string s = gidData->Cells(ps, row);
    if (order::contains(s, "漲停") || order::contains(s, "平盤") || order::contains(s, "跌停")) {
        gidData->setFontColors(qp, row, price_text_color);
        if (amt >= 0) gidData->setFontColors(amt, row, price_text_color);
    } else if (s != "市價") {
        gidData->setFontColors(qp, row, clWhite);
    }
}

// The column rules come after the header rule, so the header of a listed column is aligned like
// its data, and only the other headers stay centred. Data cells of unlisted columns keep the
// HAlign passed in.
void TfrmConfirmMulti::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0) HAlign = taCenter;
    if (ACol == col_of("stock_id")) {
        HAlign = taLeftJustify;
    } else if (ACol == col_of("buy_sell") || ACol == cond_col || ACol == col_of("buy_sell_1") ||
               ACol == col_of("price_strategy") || ACol == col_of("SEL") || ACol == col_of("item_type")) {
        HAlign = taCenter;
    } else if (ACol == col_of("quoted_price") || ACol == col_of("order_amt") || ACol == col_of("cal_pf")) {
        HAlign = taRightJustify;
    }
}

void TfrmConfirmMulti::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ARow >= 1)
        CanEdit = grid_cols && grid_cols->is_edit_col(ACol);
    else
        CanEdit = ARow == 0 && ACol == col_of("SEL");
}

// Here and in gidDataCellValidate the column comes before the row, while the colour, alignment,
// edit and double-click handlers take the row first. A click on a single row's box changes nothing
// else; only the header box is copied to the rows.
void TfrmConfirmMulti::gidDataCheckBoxClick(TObject*, int ACol, int ARow, bool State) {
    if (ACol != col_of("SEL") || ARow != 0 || !gidData->HasCheckBox(ACol, 0)) return;
    for (int r = 0; r < gidData->RowCount(); ++r) gidData->SetCheckBoxState(ACol, r, State);
}

// Each branch belongs to one column in certain modes; a cell that fits none is accepted unchanged.
// A refusal shows the message, returns the focus to the grid and clears Valid.
void TfrmConfirmMulti::gidDataCellValidate(TObject*, int ACol, int ARow, std::string& Value, bool& Valid) {
    Valid = true;
    auto refuse = [&](const std::string& text) {
        order::error_box(text);
        if (gidData->CanFocus()) gidData->SetFocus();
        Valid = false;
    };
    const std::string item = gidData->Cells(col_of("item_type"), ARow);
    if (ACol == col_of("mod_quantity") && (mode == 2 || mode == 12)) {
        if (!is_digit_text(Value)) return refuse("輸入錯誤 !");
        // Reducing by everything that is left is allowed: with 5 remaining, 5 passes and 6 is
        // refused. The item type then only selects the unit named in the message.
        if (to_int_trim(gidData->Cells(col_of("rst_quan"), ARow)) >= to_int_trim(Value)) return;
        if (item == "期" || item == "權") return refuse("輸入減口不得大於剩口 !");
        return refuse(order::contains(item, "零") ? "輸入減股不得大於剩股 !" : "輸入減張不得大於剩張 !");
    }
    // In mode 3 the mod_quantity column holds the new price, not a quantity, so it is checked as a
    // decimal number against the stock's Up and Dn limits.
    if (ACol == col_of("mod_quantity") && mode == 3) {
        if (!is_num_text(Value)) return refuse("輸入錯誤 !");
        NameValue* rec = MyStockBase::instance()->get(gidData->Cells(col_of("stock_id"), ARow));
        if (!rec) return refuse("無此股票 !");
        const double p = to_float(Value);
        // The limits are compared as text when the strategy is chosen, so the typed price is first
        // brought to two decimals: "52.5" becomes "52.50".
        const std::string t = order::two_decimals(p);
        if (p > to_float(rec->get("Up"))) return refuse("輸入更改價位大於漲停價 !");
        if (p < to_float(rec->get("Dn"))) return refuse("輸入更改價位小於跌停價 !");
        if (const int ps = col_of("price_strategy"); ps >= 0) {
            gidData->setCells(ps, ARow, t == rec->get("Up") ? "漲停價" : t == rec->get("Dn") ? "跌停價" : "限價");
            colour_prices(ARow);
        }
        // Prices compare as numbers: "52.5" is the order's "52.50".
        if (std::llround(p * 100) == std::llround(to_float(gidData->Cells(col_of("quoted_price"), ARow)) * 100))
            return refuse("委託價格未修改 !");
        return;
    }
    // The modes divisible by 10 are the ones that place new orders or review them; in those the
    // quantity itself can change, and with it the amount.
    if (ACol == col_of("quantity") && mode % 10 == 0) {
        const int remark = col_of("response_msg");
        if (!is_digit_text(Value)) {
            // Without a valid quantity there is no amount to warn about, so the old warning goes.
            // Comparing with the exact text leaves any other message in the cell alone.
            if (remark >= 0 && gidData->Cells(remark, ARow) == order::kOver100Wan) gidData->setCells(remark, ARow, "");
            return refuse("輸入錯誤 !");
        }
        if (mode == 10 || mode == 20) return;
        const int64_t unit = to_int_trim(gidData->Cells(col_of("trade_unit"), ARow));
        // The same calculation as update_amount, but with the typed Value, whereas update_amount
        // takes the quantity from the cell.
        const int64_t amount = order::order_amount(Value, gidData->Cells(col_of("quoted_price"), ARow), unit);
        const int amt = col_of("order_amt");
        if (amt >= 0) gidData->setCells(amt, ARow, order::amount_text(amount));
        if (amount >= 1000000) {
            // A font colour equal to the background means the amount is hidden. The warning turns
            // red only beside a visible amount; otherwise it keeps the font colour the remark cell
            // already has.
            const bool shows = amt >= 0 && gidData->FontColors(amt, ARow) != gidData->Colors(amt, ARow);
            set_remark(ARow, order::kOver100Wan, shows ? clRed : gidData->FontColors(remark, ARow));
        } else if (remark >= 0 && gidData->Cells(remark, ARow) == order::kOver100Wan) {
            gidData->setCells(remark, ARow, "");
        }
    }
}

// Reads quantity, price and trade unit from the grid, so callers write their new value first. With
// price_visible false the amount cell is left untouched and only an over-limit remark is removed.
// An amount of exactly 1,000,000 gets the remark; 999,999 clears it.
void TfrmConfirmMulti::update_amount(int row, bool price_visible) {
    const int remark = col_of("response_msg"), amt = col_of("order_amt");
    if (!price_visible) {
        if (remark >= 0 && order::contains(gidData->Cells(remark, row), "委託價金超過"))
            gidData->setCells(remark, row, "");
        return;
    }
    const int64_t unit = to_int_trim(gidData->Cells(col_of("trade_unit"), row));
    const int64_t amount = order::order_amount(gidData->Cells(col_of("quantity"), row),
                                               gidData->Cells(col_of("quoted_price"), row), unit);
    if (amt >= 0) gidData->setCells(amt, row, order::amount_text(amount));
    if (amount >= 1000000) {
        const bool shows = amt >= 0 && gidData->FontColors(amt, row) != gidData->Colors(amt, row);
        if (remark >= 0) {
            gidData->setCells(remark, row, order::kOver100Wan);
            if (shows) gidData->setFontColors(remark, row, clRed);
        }
    } else if (remark >= 0 && gidData->Cells(remark, row) == order::kOver100Wan) {
        gidData->setCells(remark, row, "");
    }
}

void TfrmConfirmMulti::gidDataDblClickCell(TObject*, int ARow, int ACol) {
    if (ARow < 1) return;
    if (ACol == col_of("quoted_price") && (mode == 0 || mode == 40)) return pick_price(ARow);
    // In mode 3 the new price sits in mod_quantity, so that column opens the price picker.
    if (ACol == col_of("mod_quantity") && mode == 3) return pick_price(ARow);
    if (ACol == col_of("quoted_price") && mode == 10) return pick_futures_price(ARow);
    if (ACol == col_of("quantity") && mode % 10 == 0) return pick_quantity(ARow, ACol);
}

void TfrmConfirmMulti::pick_price(int row) {
    GVar* g = MyGVar::instance();
    const std::string now = MyDiffDT::instance()->format_time(0);
    const std::string date = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : "";
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    // Dates and times are compared as fixed-width text, which sorts in time order. A price change
    // always uses the current day's figures; a new order does so only inside the time window and
    // when T30_date, the trading day and the clock's date all agree. Otherwise the "cl" fields are
    // used and the picker gets the stock id with ",1" added.
    const bool today = mode == 3 || (time < g->get("C_ET") && time >= g->get("ROTATE_TIME") &&
                                     g->get("T30_date") == t_date && t_date == date);
    const std::string prefix = today ? "" : "cl";
    const int qp = col_of("quoted_price"), ps = col_of("price_strategy");
    const std::string stock_id = gidData->Cells(col_of("stock_id"), row);
    const std::string old_price = gidData->Cells(qp, row);
    // The picker hands its result back through this shared variable. Clearing it first keeps a
    // price from an earlier pick from being taken as this one's.
    g->set("SEL_PRICE", "");
    auto* picker = new TfrmSelectPrice(Application);
    picker->set_Data(stock_id + (today ? "" : ",1"));
    picker->show_Data();
    order::place_near_mouse(picker);
    picker->ShowModal();
    const std::string p = g->get("SEL_PRICE");

    if (mode == 3) {
        if (p.empty()) return;
        if (p == old_price) {
            set_remark(row, "委託價格未修改 !", gidData->FontColors(col_of("response_msg"), row));
            return;
        }
        gidData->setCells(col_of("mod_quantity"), row, p);
        NameValue* rec = MyStockBase::instance()->get(stock_id);
        if (!rec) {
            set_remark(row, "無此股票 !", gidData->FontColors(col_of("response_msg"), row));
            return;
        }
        if (ps >= 0)
            gidData->setCells(ps, row, p == rec->get("Up") ? "漲停價" : p == rec->get("Dn") ? "跌停價" : "限價");
        colour_prices(row);
        return;
    }
    if (p.empty()) return;
    if (p != old_price) {
        gidData->setCells(qp, row, p);
        // White on black makes a price visible that was hidden until now, which the visibility
        // test at the end of this method depends on.
        gidData->setColors(qp, row, clBlack);
        gidData->setFontColors(qp, row, clWhite);
    }
    const std::string kind = g->get("SEL_PRI_STRA");
    // For a strategy pick the price comes from the stock's own field, replacing the one just
    // written: "UP" reads "Up" on the current day and "clUp" otherwise, and "REF" reads "yClose"
    // or "clyClose".
    const char* field = kind == "UP" ? "Up" : kind == "DN" ? "Dn" : kind == "REF" ? "yClose" : nullptr;
    if (field) {
        if (ps >= 0) gidData->setCells(ps, row, kind == "UP" ? "漲停價" : kind == "DN" ? "跌停價" : "平盤價");
        gidData->setFontColors(qp, row, price_text_color);
        if (col_of("order_amt") >= 0) gidData->setFontColors(col_of("order_amt"), row, price_text_color);
        gidData->setCells(qp, row, MyStockBase::instance()->get_value(stock_id, prefix + field));
    } else if (ps >= 0) {
        gidData->setCells(ps, row, "限價");
    }
    const std::string price = gidData->Cells(qp, row);
    // An empty or hidden price gives no amount to show, so update_amount then only removes the
    // warning.
    update_amount(row, !price.empty() && gidData->FontColors(qp, row) != gidData->Colors(qp, row));
}

// The same hand-off through SEL_PRICE as pick_price, but the picker gets the bare id and only the
// price cell changes: strategy, amount and remark stay as they are.
void TfrmConfirmMulti::pick_futures_price(int row) {
    GVar* g = MyGVar::instance();
    const int qp = col_of("quoted_price");
    const std::string old_price = gidData->Cells(qp, row);
    g->set("SEL_PRICE", "");
    auto* picker = new TfrmSelectPrice(Application);
    picker->set_Data(gidData->Cells(col_of("stock_id"), row));
    picker->show_Data();
    order::place_near_mouse(picker);
    picker->ShowModal();
    const std::string p = g->get("SEL_PRICE");
    if (p.empty() || p == old_price || qp < 0) return;
    gidData->setCells(qp, row, p);
    gidData->setColors(qp, row, clBlack);
    gidData->setFontColors(qp, row, clWhite);
}

void TfrmConfirmMulti::pick_quantity(int row, int col) {
    GVar* g = MyGVar::instance();
    const std::string old_qty = gidData->Cells(col, row);
    g->set("SEL_QTY", "");
    // The second argument is 1 for odd lots (mode 40) and 0 for every other mode.
    auto* picker = new TfrmSelectQty(Application, mode == 40 ? 1 : 0);
    order::place_near_mouse(picker);
    picker->show_Data();
    picker->ShowModal();
    const std::string q = g->get("SEL_QTY");
    if (q.empty() || q == old_qty) return;
    // The cell must be written before update_amount, which reads the quantity from the grid.
    gidData->setCells(col, row, q);
    update_amount(row, true);
}
