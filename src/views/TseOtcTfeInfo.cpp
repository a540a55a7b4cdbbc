// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockOther.h"

#include "views/TseOtcTfeInfo.h"

#include <cstdio>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Grids.h"

namespace {

// Clips a time such as "09:01:25" to "09:01", the form in which times are compared as plain
// strings; a text shorter than five characters comes back whole.
std::string first5(const std::string& s) { return s.substr(0, 5); }

// Reads a session time setting as hour and minute; an unset or empty setting gives the fallback,
// so the callers have a time to compare with.
std::string setting5(const char* key, const char* fallback) {
    std::string v = first5(MyGVar::instance()->get(key));
    return v.empty() ? fallback : v;
}

// "▲" or "▼" and the distance of a from b with two decimals; empty when equal.
std::string arrow_difference(double a, double b) {
    // The sign is carried by the arrow alone, since the smaller value is taken from the larger:
    // 17850 against 17800 gives ▲50.00, the other way round ▼50.00.
    if (a == b) return {};
    return (a > b ? "▲" : "▼") + views::two_decimals(a > b ? a - b : b - a);
}

}  // namespace

TfrmTseOtcTfeInfo::TfrmTseOtcTfeInfo(TComponent* owner_, TPanel* host) : RtForm(owner_, host) {
    setCaption("大盤期權資訊");
    setName("frmTseOtcTfeInfo");
    // Both sizes start equal, so a font_size message lays the grid out again only when it really
    // changes the size.
    font_size = applied_font_size = 9;
    gidInfo = new TAdvStringGrid(this);
    gidInfo->setParent(this);
    gidInfo->setName("gidInfo");
    gidInfo->setHint("快點 2 下滑鼠可切換上市 / 上櫃");
    gidInfo->setShowHint(true);
    gidInfo->setScrollBars(ssNone);
    gidInfo->setGridLineColor(6316128);
    // No focus mark: the current cell looks like the others.
    gidInfo->setSelectionColor(clBlack);
    gidInfo->setColor(clBlack);
    gidInfo->setFixedColor(clBlack);
    gidInfo->Font()->Color = clWhite;
    gidInfo->FixedFont()->Color = clWhite;
    // Columns 0 and 4 hold the row labels and stand at the left; the figures in the other columns
    // line up at the right.
    gidInfo->OnGetAlignment = [](TObject*, int, int col, TAlignment& h, TVAlignment&) {
        h = col == 0 || col == 4 ? taLeftJustify : taRightJustify;
    };
    // Colours are settled in steps and a later rule overrides an earlier one: white, then the
    // header row, the fixed row colours and last the arrows found in cell texts. A text without an
    // arrow keeps the colour it already has, so the counts in column 5 stay white.
    gidInfo->OnGetCellColor = [this](TObject*, int row, int col, TGridDrawState, TBrush* brush, TFont* font) {
        brush->Color = clBlack;
        font->Color = clWhite;
        if (row == 0) {
            if (col == 0) {
                brush->Color = clSilver;
                font->Color = clBlack;
            } else {
                font->Color = clAqua;
            }
        }
        if (col >= 1 && col <= 3) {
            if (row == 3) font->Color = clRed;
            if (row == 4) font->Color = clLime;
            if (row == 5) font->Color = clAqua;
        }
        if (col == 4) {
            if (row == 2 || row == 4) font->Color = clRed;
            if (row == 3 || row == 5) font->Color = clLime;
        }
        auto by_arrow = [&](const std::string& text) {
            if (text.find("▲") != std::string::npos) font->Color = clRed;
            if (text.find("▼") != std::string::npos) font->Color = clLime;
        };
        if ((col == 2 && (row == 1 || row == 2)) || col == 5 || row == 2) by_arrow(gidInfo->Cells(col, row));
        // The index and futures values carry no arrow of their own, so they take their colour from
        // the change beside them in column 2.
        if (col == 1 && (row == 1 || row == 2)) by_arrow(gidInfo->Cells(2, row));
    };
    gidInfo->OnDblClick = [this](TObject* s) { gidInfoDblClick(s); };
    gidInfo->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gidInfoMouseDown(s, b, sh, x, y);
    };
    gidInfo->OnClickCell = [this](TObject*, int, int) { gidInfo->setCol(0); };
    // The form handles the key, then it is zeroed so that the grid does not also act on it and
    // move its current cell.
    gidInfo->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) {
        gidInfo->setCol(0);
        FormKeyDown(s, key, sh);
        key = 0;
    };
    gidInfo->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

// Runs at creation and again on a clear or reset message, so it must put back all labels and the
// starting state. It also returns market_id to the listed market, which is why a caller that wants
// to keep the market must take get_setting first.
void TfrmTseOtcTfeInfo::FormCreate(TObject*) {
    open_time = setting5("MAIN_ST", "09:00");
    gidInfo->setColCount(6);
    gidInfo->setRowCount(7);
    gidInfo->setFixedRows(1);
    gidInfo->setFixedCols(0);
    gidInfo->setCells(0, 0, "");
    gidInfo->setCells(5, 0, "上市");
    const char* col0[6] = {"加權指數", "期貨指數", "大盤委買", "大盤委賣", "大盤成交", "買賣張數比"};
    const char* col4[6] = {"價差", "漲停家數", "跌停家數", "上漲家數", "平盤家數", "下跌家數"};
    for (int r = 1; r <= 6; ++r) {
        gidInfo->setCells(0, r, col0[r - 1]);
        gidInfo->setCells(4, r, col4[r - 1]);
    }
    for (int r = 0; r <= 5; ++r) gidInfo->setCells(3, r, "");
    gidInfo->setCells(2, 6, "買賣筆數比");
    market_id = views::listed_market;
    gidInfo->SetBounds(0, 0, gidInfo->Width(), gidInfo->Height());
    last_tick_seq = -1;
    laid_out_minute.clear();
    setColor(clBlack);
}

void TfrmTseOtcTfeInfo::FormClose(TObject* Sender, TCloseAction& Action) {
    // An empty market_id marks the form as closed: get_setting then returns an empty string and
    // show_Data leaves at once.
    market_id.clear();
    forms::rt_un_reg(this, 0);
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

// Writes the market id, followed by a comma and the font size only when that is above the smallest
// size of 9. set_Data reads the same format back.
std::string TfrmTseOtcTfeInfo::get_setting() {
    if (market_id.empty()) return {};
    return font_size > 9 ? market_id + "," + std::to_string(font_size) : market_id;
}

void TfrmTseOtcTfeInfo::apply_font_size(int size) {
    gidInfo->Font()->Size = size;
    gidInfo->FixedFont()->Size = size;
}

// Takes the settings string, for instance a market id followed by ",12" for font size 12. Without
// a comma the font size stays as it is. It only chooses and registers the ids; show_Data fills the
// cells and has to come after it.
void TfrmTseOtcTfeInfo::set_Data(const std::string& text) {
    futures_id.clear();
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) {
        const int size = to_int_trim(text.substr(comma + 1));
        if (size > 9) {
            font_size = size;
            apply_font_size(size);
        } else {
            font_size = 9;
        }
    }
    // An empty settings string means the listed market.
    market_id = text.empty() ? views::listed_market : views::market_of_text(text);
    gidInfo->setCells(5, 0, market_id == views::otc_market ? "上櫃" : "上市");
    // The near-month contract is cut out of the group's text as "TXF" and the two characters after
    // it. If the text ends before those two characters, futures_id stays empty and only the market
    // is registered.
    const std::string near = MyStockGroup::instance()->get_stock_data("FUR-Z");
    const std::size_t txf = near.find("TXF");
    if (txf != std::string::npos && near.size() >= txf + 5) futures_id = near.substr(txf, 5);
    if (!market_id.empty()) forms::rt_reg(this, market_id + "," + (futures_id.empty() ? "" : futures_id + ","), "");
}

void TfrmTseOtcTfeInfo::show_Data() {
    // Lowering the sequence lets the stored record pass the order check in index_message, whatever
    // number was shown before.
    last_tick_seq = -1;
    if (!views::is_market_id(market_id)) return;
    NameValue msg;
    const bool stored = views::copy_newest_record(forms::rt_get_Storage(market_id), market_id, msg);
    ref_price = forms::rt_get_seq(market_id, 0, "ref");
    if (!stored) {
        // With no stored record a message is made up whose tick_seq of -1 leads index_message to
        // its reference branch, so the index cell shows the reference value instead of staying
        // blank.
        msg.id = market_id;
        msg.set("data_type", "RtTick");
        msg.set("time", "");
        msg.set("seq", "-1");
        msg.set("tick_seq", "-1");
    }
    Update_Form(&msg);
    if (!futures_id.empty() && MyStockBase::instance()->get(futures_id)) {
        // The last stored trade is wrapped in a message and sent through Update_Form, so it is
        // filled in by the same code as a live one. Without a stored trade the contract is
        // subscribed to.
        if (Dealed_Tick* tick = MyStockOther::instance()->get_tick(futures_id)) {
            NameValue trade;
            trade.id = futures_id;
            trade.set("data_type", "RtTick");
            trade.set_data(tick);
            Update_Form(&trade);
        } else {
            forms::rt_subscribe(1, futures_id, "");
        }
    }
    FormResize(this);
}

// The attached record decides first: a message with a trade record goes to futures_trade whatever
// its data_type says, and only messages without records are told apart by type.
void TfrmTseOtcTfeInfo::Update_Form(NameValue* msg) {
    if (!msg) return;
    if (msg->get_data()) {
        futures_trade(*msg);
        return;
    }
    // A best-five update without a trade record.
    if (msg->get_data2()) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        index_message(*msg);
    } else if (type == "font_size") {
        // An absolute size wins over add_size, and the result never falls below 9: size 10 with an
        // add_size of -3 would be 7 and becomes 9.
        const std::string size = msg->get("size");
        if (!size.empty())
            font_size = to_int_trim(size);
        else if (const int add = to_int_trim(msg->get("add_size")); add != 0)
            font_size += add;
        if (font_size <= 9) font_size = 9;
        if (font_size != applied_font_size) {
            apply_font_size(font_size);
            FormResize(this);
        }
        applied_font_size = font_size;
    } else if (type == "clear_data" || type == "reset_data") {
        // The form keeps the market it shows and registers again, with the
        // near-month contract of the new day.
        const std::string settings = get_setting();
        gidInfo->Clear();
        // This resets the market to listed; the settings taken beforehand bring back the market
        // and the font size through set_Data.
        FormCreate(this);
        set_Data(settings);
    }
}

// Fills the futures row and the spread from a trade. The message must carry a Dealed_Tick, which
// Update_Form has checked to be non-null. Pre-open test matches and contracts other than TXF are
// dropped.
void TfrmTseOtcTfeInfo::futures_trade(const NameValue& msg) {
    const auto* tick = static_cast<const Dealed_Tick*>(msg.get_data());
    const std::string id = msg.id.empty() ? msg.get("stock_id") : msg.id;
    if (tick->preOpenTest != 0 || id.rfind("TXF", 0) != 0) return;
    const std::string time = tick->time;
    gidInfo->setCells(0, 0, time);
    // Asks for the reference again while it is missing or not positive, as it may arrive later
    // than the first futures trades.
    auto fill_reference = [&] {
        if (ref_price.empty() || to_float_trim(ref_price) <= 0) ref_price = forms::rt_get_seq(market_id, 0, "ref");
        gidInfo->setCells(1, 1, ref_price);
    };
    // Futures trade before the index opens, so until then the index cell shows the reference. The
    // string comparison works because hours and minutes have two digits.
    if (first5(time) < open_time) {
        if (ref_price.empty()) ref_price = forms::rt_get_seq(market_id, 0, "ref");
        gidInfo->setCells(1, 1, ref_price);
    }
    // Without a price only the time and the reference are updated; the last futures price, change
    // and spread stay.
    if (!(tick->tP > 0)) return;
    gidInfo->setCells(1, 2, views::two_decimals(tick->tP));
    const double c = tick->UpDn;
    gidInfo->setCells(2, 2, c == 0 ? std::string() : arrow_difference(c, 0));
    gidInfo->setCells(3, 2, std::to_string(tick->totQ) + " 口");
    // TXF follows the listed market's index, so a spread is shown for that market only and is
    // blanked for the other.
    if (market_id != views::listed_market) {
        gidInfo->setCells(5, 1, "");
        return;
    }
    // Both sides of the spread are read back from the cells, so the result agrees with the two
    // figures on screen.
    const double v = to_float_trim(gidInfo->Cells(1, 2));
    // Before the index opens the spread is taken against the reference.
    if (first5(time) < "09:00" && time > "08:29:59") fill_reference();
    const double w = to_float_trim(gidInfo->Cells(1, 1));
    // With no index value yet there is nothing to take the futures against:
    // the spread stays empty rather than showing the futures price itself.
    gidInfo->setCells(5, 1, w > 0 ? arrow_difference(v, w) : std::string());
}

// Fills the index side of the grid. A message counts when it belongs to the shown market and its
// tick_seq is positive and not below the last one; a tick_seq of -1 shows the reference only.
void TfrmTseOtcTfeInfo::index_message(const NameValue& msg) {
    const std::string et = setting5("MAIN_ET", "13:30"), st = setting5("MAIN_ST", "09:00");
    const std::string time = msg.get("time");
    const std::string id = msg.id.empty() ? msg.get("stock_id") : msg.id;
    if (!views::is_market_id(id)) return;
    ref_price = forms::rt_get_seq(id, 0, "ref");
    // A message with STOK set to 1 starts the numbering again; without this reset its lower
    // numbers would be taken as old and dropped.
    if (msg.get("STOK") == "1") last_tick_seq = 0;
    const int s = to_int_trim(msg.get("tick_seq"));
    gidInfo->setCol(0);
    // An equal number passes, so a repeated message just writes the same cells once more.
    if (s >= last_tick_seq && id == market_id && s > 0) {
        const std::string minute = first5(time);
        // Outside the session the figures are left alone, but the sequence number below still
        // moves on.
        if (minute >= st && minute <= et) {
            const std::string value = msg.get("tP0");
            gidInfo->setCells(1, 1, value);
            // Each entry ties a grid cell to a message field and a suffix; a new figure needs only
            // another entry here and its label in FormCreate.
            struct Cell {
                int col, row;
                const char* key;
                const char* suffix;
            } cells[] = {
                    {1, 3, "buyQ", " 張"},    {2, 3, "buyCnt", " 筆"},   {3, 3, "buyQ/buyC", "   "},
                    {1, 4, "sellQ", " 張"},   {2, 4, "sellCnt", " 筆"},  {3, 4, "sellQ/sellC", "   "},
                    {1, 5, "tradeQ", " 張"},  {2, 5, "tradeCnt", " 筆"}, {3, 5, "tradeQ/tradeC", "   "},
                    {1, 6, "buyQ/sellQ", ""}, {3, 6, "buyC/sellC", ""},  {5, 2, "UPcnt", ""},
                    {5, 3, "DNcnt", ""},      {5, 4, "Ucnt", ""},        {5, 5, "Zcnt", ""},
                    {5, 6, "Dcnt", ""},
            };
            for (const Cell& c : cells) gidInfo->setCells(c.col, c.row, msg.get(c.key) + c.suffix);
            gidInfo->setCells(3, 1, views::two_decimals(to_float_trim(msg.get("totAmt"))) + " 億");
            const double v = to_float_trim(value), r = to_float_trim(ref_price);
            // A value of zero leaves the previous change in place instead of showing the whole
            // reference as a fall.
            if (v > 0) {
                if (value == ref_price || ref_price == "0")
                    gidInfo->setCells(2, 1, "");
                else if (r > 0)
                    gidInfo->setCells(2, 1, arrow_difference(v, r));
            }
        }
        last_tick_seq = s;
        // The column widths follow the new texts at most once per minute of message time rather
        // than on each message.
        if (!minute.empty() && minute != laid_out_minute) {
            laid_out_minute = minute;
            FormResize(this);
        }
    } else if (s == -1) {
        if (ref_price.empty()) ref_price = forms::rt_get_seq(id, 0, "ref");
        gidInfo->setCells(1, 1, ref_price);
    }
}

// Sizes columns to their texts, then spreads the spare width. With a width of 604 and columns
// adding up to 577, 23 pixels are left: each of the 6 columns gets 3 and the first 5 one more.
// Without spare width the automatic sizes stay.
void TfrmTseOtcTfeInfo::FormResize(TObject*) {
    gidInfo->SetBounds(0, 0, ClientWidth(), ClientHeight());
    gidInfo->AutoSizeColumns(true, 0);
    gidInfo->AutoSizeRows(true, 0);
    const int n = gidInfo->ColCount();
    int sum = 0;
    for (int c = 0; c < n; ++c) sum += gidInfo->ColWidths(c);
    // The platform grid's frame takes two pixels a side of its width.
    const int d = gidInfo->Width() - 4 - sum;
    if (d <= 0 || n == 0) return;
    for (int c = 0; c < n; ++c) gidInfo->setColWidths(c, gidInfo->ColWidths(c) + d / n + (c < d % n ? 1 : 0));
}

// Switches between the two markets. set_Data registers the new market and finds the futures
// contract before show_Data reads both.
void TfrmTseOtcTfeInfo::gidInfoDblClick(TObject*) {
    market_id = market_id == views::listed_market ? views::otc_market : views::listed_market;
    last_tick_seq = -1;
    const int kept_font = font_size;
    set_Data(market_id);
    font_size = kept_font;
    show_Data();
    gidInfo->setCol(0);
}

void TfrmTseOtcTfeInfo::gidInfoMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    // Only the right button passes the shown market on, through the global pm_id; with no market
    // set nothing is stored.
    if (Button != mbRight) return;
    if (market_id == views::listed_market) MyGVar::instance()->set("pm_id", "1000");
    if (market_id == views::otc_market) MyGVar::instance()->set("pm_id", "4000");
}

void TfrmTseOtcTfeInfo::FormDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    // Any dragged source is accepted while it is over the grid.
    Accept = true;
    views::follow_drag_corner(Source);
}
