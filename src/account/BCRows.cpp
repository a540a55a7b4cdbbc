// The reply lines of the account service turned into rows, per tag.
#include "account/AccInfo.h"
#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/BCText.h"
#include "account/DepInfo.h"
#include "account/Market.h"
#include "core/Helpers.h"
#include "stores/StockMargin.h"

#include <algorithm>

using account::bc::contains;
using account::bc::mask_for_log;
using account::bc::percent_text;
using account::bc::reply_lines;
using account::bc::side_word;
using account::bc::trade_type_word;
using account::bc::whole_text;

namespace {

// One reply line's fields, trimmed, with their count.
struct Line {
    explicit Line(const std::string& text) {
        SplitListPtr parts = split_to_list(text, ",");
        if (parts) raw = std::move(*parts);
        // An empty last field is a field: a margin line whose finance code
        // is empty still has its twenty fields.
        const std::size_t fields = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
        // Padding only adds: "a,b," has two commas and so three fields, and a split that gave two
        // gets an empty third. An empty text is left alone, as the comma rule would call it one
        // field.
        if (!text.empty() && raw.size() < fields) raw.resize(fields);
    }
    std::size_t size() const { return raw.size(); }
    // Column i trimmed; empty past the end.
    std::string operator[](std::size_t i) const { return i < raw.size() ? trim_blanks(raw[i]) : std::string(); }
    std::string as_received(std::size_t i) const { return i < raw.size() ? raw[i] : std::string(); }
    double num(std::size_t i) const { return to_float_trim((*this)[i]); }

    std::vector<std::string> raw;
};

// Branch and account are read from the settings at each call, not from the reply, so the settings
// must still name the account the query was made for while its reply is being turned into rows.
std::string queried_bracc() { return account::setting("query_post_br") + account::setting("query_post_acc"); }

// A row carrying the queried account's bracc and display text.
std::unique_ptr<NameValue> account_row() {
    auto row = std::make_unique<NameValue>();
    std::string bracc = queried_bracc();
    row->set("bracc", bracc);
    row->set("acc_mix", MyAccInfo::instance()->get_value(bracc, "acc_mix"));
    return row;
}

// Sets name to each listed column: {column, name} pairs.
void set_columns(NameValue& row, const Line& f, std::initializer_list<std::pair<std::size_t, const char*>> cols) {
    // A column past the end stores an empty text under its name rather than leaving the name
    // unset; one column may be listed twice to fill two names.
    for (auto& [c, name] : cols) row.set(name, f[c]);
}

// The account's combined line of a "MTSum" reply: a first field of one
// single-byte character, then the field "合併", then one beginning "999999".
bool is_combined_line(const std::string& text) {
    static const std::string kCombined = ",合併,999999";
    // Comparing from byte 1 fixes the first field at one byte: "1,合併,9999990" matches and
    // "12,合併,9999990" does not. The size test makes sure there is a byte before the pattern and
    // that the pattern fits whole behind it.
    return text.size() > kCombined.size() && text.compare(1, kCombined.size(), kCombined) == 0;
}

// A row of a data list as it is read, from its text up to its "</l>",
// trimmed: without its "<l>", three characters, never part of one (a row
// that does not begin with "<l>" loses three characters all the same).
std::string row_text(const std::string& piece) {
    std::size_t cut = 0;
    // Each turn steps over one UTF-8 character: its first byte, then its continuation bytes
    // (10xxxxxx). "<l>a,b" leaves "a,b"; "現股x,1" loses 3 + 3 + 1 bytes and leaves ",1". A text of
    // three characters or fewer comes out empty.
    for (int k = 0; k < 3 && cut < piece.size(); ++k) {
        ++cut;
        while (cut < piece.size() && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) ++cut;
    }
    return piece.substr(cut);
}

// The field count a line must reach before its columns are read, and 0 for a tag with no entry,
// which insertToList and unreadable_rows both take as nothing to read. insert_dep, insert_rem and
// insert_stock_margin repeat their numbers in their own tests, so a change here has to be made
// there too.
std::size_t minimum_fields(const std::string& tag) {
    static const std::pair<const char*, std::size_t> table[] = {
            {"Dep", 17},    {"RemMB", 15},   {"RemMS", 19},   {"stock_margin_tbl", 20}, {"RstSum", 23},
            {"RstDet", 18}, {"TodayPF", 14}, {"PFDet", 19},   {"PayNAG", 30},           {"PayAG", 15},
            {"MTDet", 17},  {"MTSum", 18},   {"BillDet", 31},
    };
    for (auto& [t, n] : table)
        if (tag == t) return n;
    return 0;
}

}  // namespace

namespace account::bc {

// The texts between "</l>" marks, each read as a row; the empty text after
// the last mark is left out.
std::vector<std::string> reply_lines(const std::string& data_list) {
    std::vector<std::string> out;
    SplitListPtr chunks = split_to_list(data_list, "</l>");
    if (!chunks) return out;
    for (const std::string& p : *chunks) {
        std::string t = row_text(trim_blanks(p));
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

// Walks the marks itself instead of calling reply_lines, because rows which that function drops or
// cuts have to be seen here. The first row that fails ends the walk and is named by its number,
// counted from 1.
std::string unreadable_rows(const std::string& tag, const std::string& data_list) {
    const std::size_t min = minimum_fields(tag);
    if (min == 0) return {};
    static const std::string kOpen = "<l>", kClose = "</l>";
    std::size_t at = 0, number = 0;
    while (at < data_list.size()) {
        const std::size_t close = data_list.find(kClose, at);
        const std::string piece = trim_blanks(data_list.substr(at, close == std::string::npos ? close : close - at));
        at = close == std::string::npos ? data_list.size() : close + kClose.size();
        // Blank text after the last "</l>" is no row. A blank piece that does end in "</l>" goes
        // on, is numbered, and fails the "<l>" test.
        if (piece.empty() && close == std::string::npos) break;
        ++number;
        const std::string which = "row " + std::to_string(number);
        if (piece.compare(0, kOpen.size(), kOpen) != 0) return which + " does not begin with <l>";
        // The row as the reader takes it, so that what is checked is what
        // is listed.
        const std::string text = row_text(piece);
        // A lost "</l>" shows up here: "<l>a,b<l>c,d</l>" is one piece, and after the cut its text
        // still holds the second "<l>".
        if (text.find_first_of("<>") != std::string::npos) return which + " holds markup";
        // insert_settlement skips these same lines, so their length does not matter.
        if (tag == "MTSum" && !is_combined_line(text)) continue;
        // The same comma rule as in Line, so a row that passes here also passes the size tests of
        // the insert functions.
        const std::size_t fields = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
        if (fields < min)
            return which + " has " + std::to_string(fields) + " fields, fewer than the " + std::to_string(min) +
                   " of " + tag;
    }
    return {};
}

}  // namespace account::bc

// Takes one reply: the data list is cut into lines, the tag picks the function that builds the
// rows, and that function's count is returned. The mode matters only to TodayPF. A tag with no
// branch leaves the count at 0.
int BCInfo::insertToList(const std::string& tag, const std::string& data_list, int mode) {
    log.line(" insertToList, tag= " + tag + ", val= " + mask_for_log(data_list));
    int count = 0;
    std::vector<std::string> lines;
    if (minimum_fields(tag) > 0) lines = reply_lines(data_list);
    if (tag == "Dep")
        count = insert_dep(lines);
    else if (tag == "RemMB" || tag == "RemMS")
        count = insert_rem(tag, lines);
    else if (tag == "stock_margin_tbl")
        count = insert_stock_margin(lines);
    else if (tag == "RstSum" || tag == "RstDet" || tag == "TodayPF" || tag == "PFDet")
        count = insert_profit(tag, lines, mode);
    else if (tag == "PayNAG" || tag == "PayAG" || tag == "MTDet" || tag == "MTSum")
        count = insert_settlement(tag, lines);
    log.line(" insertToList, tag= " + tag + ", cnt= " + std::to_string(count) + " === end");
    return count;
}

// ------------------------------------------------------------ holdings

int BCInfo::insert_dep(const std::vector<std::string>& lines) {
    const std::string bracc = queried_bracc();
    log.line(" tag= Dep, bracc= " + bracc);
    std::string stocks;
    int count = 0;
    for (const std::string& text : lines) {
        Line f(text);
        if (f.size() < 17) continue;
        // The trade type decides the field names. A type with 現 gives "cd_" and the extra "B_", so
        // column 4 goes to "cd_B_yQ" and column 5 to "cd_B_o"; one with 資 gives "mb_yQ" and
        // "mb_B_o". These are the names DepInfo computes with. Where none of the three is found,
        // the prefix stays empty and trade_type is not set.
        std::string type = f[1], prefix, infix, kind;
        if (contains(type, "現"))
            prefix = "cd_", infix = "B_", kind = "現";
        else if (contains(type, "資"))
            prefix = "mb_", kind = "資";
        else if (contains(type, "券"))
            prefix = "ms_", kind = "券";
        auto row = account_row();
        row->set("market", f[0]);
        if (!kind.empty()) row->set("trade_type", kind);
        row->set("stock_id", f[2]);
        row->set("stock_name", f[3]);
        row->set(prefix + infix + "yQ", f[4]);
        row->set(prefix + "B_o", f[5]);
        row->set(prefix + "B_t", f[6]);
        row->set(prefix + "S_o", f[7]);
        row->set(prefix + "S_t", f[8]);
        row->set("tP", f[11]);
        row->set(prefix + infix + "tQ_1", f[15]);
        row->set(prefix + infix + "tQ", f[16]);
        row->set("un_id", bracc + f[2]);
        std::string entry = f[2] + ",";
        // stocks is a text of numbers, each followed by a comma. Looking for the entry at the
        // start or behind a comma keeps "123," from being found inside "9123,", and a stock held
        // under several trade types is listed once.
        if (stocks.compare(0, entry.size(), entry) != 0 && !contains(stocks, "," + entry)) stocks += entry;
        if (add_row("Dep", row)) ++count;
    }
    // Called once, after the loop, with the complete list: reget replaces the account's old list
    // and then tells the registered receivers. A reply with no usable line therefore empties the
    // list.
    MyDepInfo::instance()->reget(bracc, stocks);
    log.write("bracc= " + bracc + ", str= " + stocks + "\n");
    return count;
}

int BCInfo::insert_rem(const std::string& tag, const std::vector<std::string>& lines) {
    const bool mb = tag == "RemMB";
    int count = 0;
    for (const std::string& text : lines) {
        Line f(text);
        if (f.size() < (mb ? 15u : 19u)) continue;
        auto row = account_row();
        set_columns(*row, f,
                    {{0, "trade_date"},
                     {2, "trade_tid_no"},
                     {4, "stock_id"},
                     {5, "stock_name"},
                     {6, "trade_price"},
                     {7, "quantity"},
                     {8, "quantity_remain"},
                     {8, "tQr"}});
        if (mb) {
            set_columns(*row, f,
                        {{9, "mb_price"},
                         {10, "mb_price_remain"},
                         {10, "tPr"},
                         {11, "maintain"},
                         {12, "interest"},
                         {13, "rMT"},
                         {14, "tP"}});
            if (f.size() >= 16) row->set("mb_item", f[15]);
            // Price times quantity less mb_price: 50 * 1000 - 30000 gives "20000".
            row->set("tPs", whole_text(f.num(6) * f.num(7) - f.num(9)));
        } else {
            set_columns(*row, f,
                        {{9, "dep_price"},
                         {10, "dep_price_remain"},
                         {10, "tDep"},
                         {11, "ass_price"},
                         {12, "ass_price_remain"},
                         {12, "tAss"},
                         {13, "ib_price"},
                         {14, "ib_int"},
                         {15, "maintain"},
                         {16, "interest"},
                         {17, "rMT"},
                         {18, "tP"}});
            if (f.size() >= 20) row->set("ms_item", f[19]);
        }
        row->set("trade_type", mb ? "資" : "券");
        row->set("buy_sell", mb ? "買" : "賣");
        row->set("item_type", "整股");
        // First four characters of bracc, then date, stock, trade_tid_no and price, joined without
        // separators. bracc is read back from the row, so account_row must have set it.
        row->set("r_key", row->get("bracc").substr(0, 4) + f[0] + f[4] + f[2] + f[6]);
        if (add_row(tag, row)) ++count;
    }
    return count;
}

int BCInfo::insert_stock_margin(const std::vector<std::string>& lines) {
    StockMargin* store = MyStockMargin::instance();
    int count = 0;
    for (const std::string& text : lines) {
        Line f(text);
        if (f.size() < 20) continue;
        // Counted before the key is tested, so a line whose key is refused below is still in the
        // result.
        ++count;
        auto row = std::make_unique<NameValue>();
        row->set("branchid", account::setting("query_post_br"));
        std::string fno = f[19];
        // An empty finance code becomes "XX" so that the key keeps a part in its place.
        row->set("fno", fno.empty() ? "XX" : fno);
        row->set("stock_id", f[0]);
        // These columns are stored untrimmed; the stock number and finance code are trimmed
        // because they go into the key.
        static const std::pair<std::size_t, const char*> raw_cols[] = {
                {3, "mbQ"},
                {4, "mbR"},
                {5, "mb_flag"},
                {6, "mb_stop_bdate"},
                {8, "msQ"},
                {9, "msR"},
                {10, "ms_flag"},
                {11, "ms_stop_bdate"},
                {12, "stop_repay_tack_e"},
                {13, "b3_ctl_code"},
                {14, "trade_nation"},
                {15, "trade_unit"},
                {16, "ag_flag"},
                {17, "trans_date"},
                {18, "cdag_flag"},
        };
        for (auto& [c, name] : raw_cols) row->set(name, f.as_received(c));
        std::string key = row->get("branchid") + row->get("fno") + row->get("stock_id");
        // With a branch of four characters and a code of two, 10 to 12 leaves a stock number of
        // four to six characters.
        if (key.size() < 10 || key.size() > 12) continue;
        // A row already filed under the key is kept and given the new values, so pointers to it
        // stay good, and the new row is freed at the end of the turn. Otherwise release() hands
        // the new row to the store.
        if (NameValue* filed = store->get_exact(key)) {
            row->copy_to(*filed);
            store->set(key, filed);
        } else {
            store->set(key, row.release());
        }
    }
    return count;
}

// ------------------------------------------------------------ profit and loss

int BCInfo::insert_profit(const std::string& tag, const std::vector<std::string>& lines, int mode) {
    const std::size_t min = minimum_fields(tag);
    int count = 0;
    for (const std::string& text : lines) {
        Line f(text);
        if (f.size() < min) continue;
        auto row = account_row();
        // Where the row is filed. It starts as the tag, but PFDet and TodayPF in mode 2 send their
        // rows to "TEMP".
        std::string list = tag;
        if (tag == "RstSum") {
            std::string type = f[3];
            set_columns(*row, f, {{1, "stock_id"}, {2, "stock_name"}});
            row->set("trade_type", trade_type_word(type));
            // The side is drawn from the type, as 資 goes with buying and 券 with selling; a type
            // with none of the four characters leaves buy_sell unset.
            if (contains(type, "買") || contains(type, "資"))
                row->set("buy_sell", "買");
            else if (contains(type, "賣") || contains(type, "券"))
                row->set("buy_sell", "賣");
            set_columns(*row, f,
                        {{4, "tQr"},
                         {5, "trade_price"},
                         {7, "cost"},
                         {15, "tP"},
                         {17, "tp_net_pay"},
                         {18, "profit"},
                         {19, "profit_ratio"}});
            if (f.num(20) > 0) row->set("adj_tP", "Y");
            // The full type, not the shortened word, so that two types sharing one word keep
            // different ids.
            row->set("un_id", row->get("bracc") + f[1] + type);
        } else if (tag == "RstDet") {
            set_columns(*row, f, {{1, "trade_date"}, {2, "trade_tid_no"}, {3, "stock_id"}, {4, "stock_name"}});
            row->set("trade_type", trade_type_word(f[5]));
            row->set("buy_sell", side_word(f[6]));
            row->set("tQr", f[7]);
            // Column 9, when neither empty nor "0", takes the place of column 8: with 50 in column
            // 8 and 48 in column 9 the row shows 48 and new_trade_price is "Y".
            bool own_price = !f[9].empty() && f[9] != "0";
            row->set("trade_price", own_price ? f[9] : f[8]);
            row->set("new_trade_price", own_price ? "Y" : "");
            set_columns(*row, f,
                        {{10, "cost"},
                         {11, "tP"},
                         {13, "tp_net_pay"},
                         {14, "profit"},
                         {15, "profit_ratio"},
                         {17, "deal_fee"}});
            row->set("un_id", row->get("bracc") + row->get("trade_date") + row->get("trade_type") +
                                      row->get("buy_sell") + row->get("stock_id"));
        } else if (tag == "TodayPF") {
            std::string type = f[4];
            set_columns(*row, f, {{1, "stock_id"}, {2, "stock_name"}, {3, "trade_date"}});
            row->set("trade_type_s", type);
            row->set("trade_type", trade_type_word(type));
            if (contains(type, "互抵")) row->set("agQ", f[6]);
            set_columns(*row, f,
                        {{5, "buy_sell"}, {6, "deal_quantity"}, {7, "trade_price"}, {8, "net_amt"}, {9, "cost"}});
            if (!f[10].empty() && f[10] != "0") row->set("new_cost", f[10]);
            set_columns(*row, f, {{11, "profit"}, {12, "profit_ratio"}, {13, "trade_tid_no"}});
            if (mode == 0)
                list = "TodayPF";
            else if (mode == 2)
                list = "TEMP";
            else
                continue;  // a history mode of its own: nowhere to list
        } else {           // PFDet
            set_columns(*row, f,
                        {{1, "stock_id"},
                         {2, "stock_name"},
                         {3, "trade_date"},
                         {4, "trade_type"},
                         {5, "buy_sell"},
                         {6, "tQr"},
                         {7, "trade_price"},
                         {8, "trade_amt"},
                         {9, "deal_fee"},
                         {10, "deal_tax"},
                         {11, "interest"},
                         {12, "ms_fee"},
                         {13, "net_amt"},
                         {14, "trade_tid_no"},
                         {15, "mb_price"},
                         {16, "pro_self"},
                         {17, "ass_price"},
                         {18, "dep_price"}});
            list = "TEMP";
        }
        if (add_row(list, row)) ++count;
    }
    return count;
}

// ------------------------------------------------------------ settlement and maintenance

namespace {

void build_pay_nag(NameValue& row, const Line& f) {
    std::string type = f[2];
    row.set("trade_date", f[1]);
    row.set("buy_sell", side_word(f[3]));
    set_columns(row, f,
                {{4, "stock_id"},
                 {5, "stock_name"},
                 {6, "tQr"},
                 {7, "trade_price"},
                 {8, "trade_amt"},
                 {9, "deal_fee"},
                 {10, "deal_tax"}});
    // 資 is tested first and shuts out the 券 columns below, so a type holding both gets only the 資
    // pair.
    bool margin = contains(type, "資");
    if (margin) set_columns(row, f, {{11, "mb_price"}, {12, "pro_self"}});
    // Columns 13 and 17 are added into one figure: 120 and 30 give "150".
    row.set("interest", whole_text(f.num(13) + f.num(17)));
    if (contains(type, "券") && !margin) set_columns(row, f, {{14, "ass_price"}, {15, "dep_price"}});
    row.set("ms_fee", f[16]);
    std::string net = f[18];
    row.set("net_amt", net);
    // The cost is the net amount without its minus sign: "-50000" becomes "50000".
    std::string cost = !net.empty() && net[0] == '-' ? net.substr(1) : net;
    row.set("cost", cost);
    set_columns(row, f,
                {{19, "tP"},
                 {20, "profit"},
                 {21, "trade_tid_no"},
                 {23, "deal_tax1"},
                 {24, "item_type"},
                 {25, "src"},
                 {28, "ag_no"},
                 {29, "agQ"}});
    if (f.size() >= 31) row.set("ag_profit", f[30]);
    // With a cost of 50000 and a profit of 2500, tp_net_pay is "52500" and profit_ratio "5.00". A
    // cost that is not above zero gives an empty ratio instead of a division by zero.
    double c = to_float_trim(cost), profit = f.num(20);
    row.set("tp_net_pay", whole_text(c + profit));
    row.set("profit_ratio", c > 0 ? percent_text(profit * 100 / c) : std::string());
    std::string kind;
    // A 現 trade of less than one trade unit of its stock is an odd lot: with a unit of 1000, 500
    // becomes 零 and 1000 stays 現.
    if (contains(type, "現"))
        kind = to_int_trim(f[6]) < account::trade_unit(f[4]) ? "零" : "現";
    else
        kind = trade_type_word(type);
    row.set("trade_type", kind);
}

}  // namespace

int BCInfo::insert_settlement(const std::string& tag, const std::vector<std::string>& lines) {
    const std::size_t min = minimum_fields(tag);
    int count = 0;
    for (const std::string& text : lines) {
        if (tag == "MTSum" && !is_combined_line(text)) continue;
        Line f(text);
        if (f.size() < min) continue;
        auto row = account_row();
        if (tag == "PayNAG") {
            build_pay_nag(*row, f);
            if (contains(f[2], "沖")) continue;  // day trades are PayAG's
            row->set("un_id", row->get("bracc") + row->get("trade_type") + row->get("buy_sell") + row->get("stock_id"));
        } else if (tag == "PayAG") {
            set_columns(*row, f,
                        {{0, "trade_date"},
                         {2, "stock_id"},
                         {3, "stock_name"},
                         {4, "agQ"},
                         {5, "mb_trade_price"},
                         {6, "ms_trade_price"},
                         {7, "mb_deal_fee"},
                         {8, "ms_deal_fee"},
                         {9, "ms_deal_tax"},
                         {10, "ms_fee"},
                         {11, "profit"}});
            row->set("ag_no", f[12] + "-" + f[13]);
            row->set("t_type", f[14]);
            row->set("trade_type", contains(f[14], "現") ? "現" : "資");
        } else if (tag == "MTDet") {
            std::string type = f[2];
            // Unlike with trade_type_word, a type without 資 or 券 is kept whole, even if it
            // contains 現.
            std::string kind = contains(type, "資") ? "資" : contains(type, "券") ? "券" : type;
            row->set("trade_date", f[0]);
            row->set("trade_type", kind);
            set_columns(*row, f,
                        {{3, "buy_sell"},
                         {4, "stock_id"},
                         {5, "stock_name"},
                         {6, "tQr"},
                         {7, "trade_price"},
                         {8, "tP"},
                         {9, "trade_amt"},
                         {10, "tPr"},
                         {11, "tPs"},
                         {12, "tAss"},
                         {13, "tDep"},
                         {14, "maintain"},
                         {15, "trade_tid_no"}});
            // The item's column depends on the type. Column 16 is within the required seventeen
            // fields; column 17 is not, hence the size test.
            if (kind == "資")
                row->set("mbs_item", f[16]);
            else if (kind == "券" && f.size() >= 18)
                row->set("mbs_item", f[17]);
            row->set("r_key", f[0] + f[4] + f[15]);
        } else {  // MTSum
            // is_combined_line has already fixed columns 1 and 2, so trade_type is "合併" here and
            // stock_id begins with "999999", in place of a real type and stock.
            set_columns(*row, f,
                        {{1, "trade_type"},
                         {2, "stock_id"},
                         {3, "stock_name"},
                         {3, "buy_sell"},
                         {4, "tQr"},
                         {5, "trade_price"},
                         {6, "tP"},
                         {7, "trade_amt"},
                         {8, "tPr"},
                         {9, "tPs"},
                         {10, "tAss"},
                         {11, "tDep"},
                         {12, "maintain"},
                         {13, "acc_mbp_sum"},
                         {14, "acc_msp_sum"},
                         {15, "mb_item"},
                         {16, "ms_item"}});
            // A line of the minimum eighteen fields ends at column 17; column 18 is then read as
            // an empty text.
            row->set("mbs_item", whole_text(f.num(17) + f.num(18)));
            row->set("r_key", "MTSum");
        }
        if (add_row(tag, row)) ++count;
    }
    return count;
}
