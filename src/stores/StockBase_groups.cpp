// Classification of stored records and their filing into the group lists
// of StockGroup: category codes and price-band selectors of stocks, the
// product, strike, month and series lists of futures and options, and the
// category lists of index records.
#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "stores/FexVar.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

namespace {

// Result of a classification. An empty code keeps the record out of the lists; a null field is not
// written, so TAX then stays at the "3" that file_stock sets beforehand.
struct Classified {
    std::string code;
    const char* ud = nullptr;  // null: keep the record's value
    const char* tax = nullptr;
    const char* fee = nullptr;
};

// Compares as text, not as numbers, so ids of different lengths can share a range: "0050" and
// "00878" both lie between "0040" and "009999".
bool in_range(const std::string& s, const char* lo, const char* hi) { return s >= lo && s <= hi; }

bool char_in(char c, char lo, char hi) { return c >= lo && c <= hi; }

// Gives '\0' past the end, so callers can test a position without checking the length first.
char at(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Stocks with a class of their own, and .BT records.
Classified classify_with_class(const std::string& s, const std::string& cls) {
    const bool etf_range = in_range(s, "0040", "009999");
    switch (s.size()) {
        case 4:
            if (etf_range) return {"Z9", "3", "1"};
            // Only here does the class itself become the code. A .BT record may come with an empty
            // class; its empty code then ends the filing before the lists.
            return {cls, "0"};
        case 5:
            // Must come before the digit test below: "00878" would otherwise end as Z5 instead of
            // Z9.
            if (etf_range) return {"Z9", "3", "1"};
            // The fifth character decides: "2881A" gives Z1. The letters G to K match none of the
            // three tests and fall to ZZ.
            if (char_in(s[4], 'A', 'F')) return {"Z1", "0"};
            if (char_in(s[4], 'L', 'Z')) return {"Z2", "0"};
            if (char_in(s[4], '0', '9')) return {"Z5", "2", "0", "1"};
            return {"ZZ", "3"};
        case 6:
            if (etf_range) return {"Z9", "3", "1"};
            if (s > "01000" && s <= "01999" && (s[5] == 'P' || s[5] == 'S' || s[5] == 'T')) return {"ZA", "3", "1"};
            if (starts_with(s, "02")) return {"ZE", "3", "1"};
            if (s[4] == 'G' && char_in(s[5], 'A', 'C')) return {"Z3", "0"};
            // UD is left as the record has it; only TAX is set.
            if (starts_with(s, "AU")) return {"AU", nullptr, "0"};
            if (s[0] == 'T') return {"TT", "7"};
            return {"ZZ", "3"};
        // Other lengths get an empty code and no fields, so the record keeps its UD and FEE and is
        // put in no list.
        default: return {};
    }
}

// Plain records without a class.
Classified classify_without_class(const std::string& s, const std::string& sub_code) {
    const std::size_t len = s.size();
    // The tests run from special to general and the first match wins, so the prefix and range
    // tests must stay ahead of the tests by length.
    if (in_range(s, "000000", "003999")) return {"Z8", "0", "1"};
    if (in_range(s, "0040", "009999")) return {"Z9", "3", "1"};
    if (s > "01000" && s <= "01999" && len == 6 && (s[5] == 'P' || s[5] == 'S' || s[5] == 'T')) return {"ZA", "3", "1"};
    if (starts_with(s, "02")) return {"ZE", "3", "1"};
    const std::string head = s.substr(0, 2);
    if ((head.size() == 2 && head >= "03" && head <= "09") || (head.size() == 2 && head >= "70" && head <= "73")) {
        std::string code;
        // ind_sub_code goes first, then the sixth character: "03001P" without a W1 to W4 sub code
        // gives WS, "030012" gives WB. All of these codes are known to gets_no_lists, so such
        // records get their UD and TAX but no list.
        if (sub_code == "W1" || sub_code == "W2" || sub_code == "W3" || sub_code == "W4")
            code = sub_code;
        else if (len == 6 && (s[5] == 'P' || s[5] == 'Q'))
            code = "WS";
        else
            code = "WB";
        return {code, "1", "1"};
    }
    // As a text range this also takes shorter ids such as "9103", before the tests for four
    // characters are reached.
    if (in_range(s, "910000", "919999")) return {"ZB", "0", "1"};
    if (starts_with(s, "AU")) return {"AU", nullptr, "0"};
    if (at(s, 0) == 'T') return {"TT", "7"};
    if (len == 4) {
        if (in_range(s, "9201", "9299")) return {"ZB", "0", "1"};
        if (in_range(s, "9301", "9499")) return {"ZC", "0"};
        return {"ZZ", "3"};
    }
    if (len == 5) {
        if (char_in(s[4], '0', '9')) return {"Z5", "2", "0", "1"};
        return {"ZZ", "3"};
    }
    if (len == 6) {
        // With G in fifth place only D to L count here; A to C have a code only in
        // classify_with_class and end as ZZ in this function.
        if (s[4] == 'G' && char_in(s[5], 'D', 'L')) return {"Z6", "2", "0", "1"};
        if (s[4] == 'F' && char_in(s[5], '1', '9')) return {"Z7", "2", "0", "1"};
        // Splits the id into four and two characters: "233001" gives "2330" and "01", hence ZD.
        // Ids beginning with 70 to 73 were already taken by the head test above.
        const std::string four = s.substr(0, 4), two = s.substr(4, 2);
        if (four >= "1000" && four <= "9999" && two >= "01" && two <= "50") return {"ZD", "2", "0", "1"};
        return {"ZZ", "3"};
    }
    return {"ZZ", "3"};
}

// A new code that should set fields but stay out of the lists has to be added here.
bool gets_no_lists(const std::string& code) {
    return code.empty() || code == "W1" || code == "W2" || code == "W3" || code == "W4" || code == "WB" || code == "WS";
}

// "yyyymm" of the month before the server clock's current month.
std::string previous_server_month() {
    const std::string now = MyDiffDT::instance()->format_time(6);
    int year = to_int(now.substr(0, 4));
    int month = to_int(now.substr(4, 2)) - 1;
    // January wraps into the year before: "202401" gives month 0, which becomes "202312".
    if (month < 1) {
        month = 12;
        --year;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
    return buf;
}

}  // namespace

// Routes by mt; a value not named here files nothing. Under "3", any FO other than "O" is treated
// as a future. Only stocks make use of is_bt.
void StockBase::file_record(NameValue& record, const std::string& id, const std::string& mt,
                            const std::string& passed_name, bool is_bt) {
    if (mt == "1" || mt == "2" || mt == "7")
        file_stock(record, id, mt, passed_name, is_bt);
    else if (mt == "3")
        record.get("FO") == "O" ? file_option(record, id) : file_future(record, id, passed_name);
    else if (mt == "8")
        file_index_category(id, record);
    else if (mt == "9")
        file_index_definition(id, record);
}

void StockBase::file_stock(NameValue& record, const std::string& id, const std::string& mt,
                           const std::string& passed_name, bool is_bt) {
    // The map holds the record's address, so the record must not move or be freed while its name
    // is listed. A later record with the same name takes over the entry.
    if (!is_bt && !passed_name.empty()) by_name[passed_name] = &record;
    // Default, written before the classification so that a TAX from the class replaces it.
    record.set("TAX", "3");

    std::string s = id;
    // Classification works on the bare id, "2330" for "2330.BT"; the lists below still receive the
    // full id.
    if (id.find(".BT") != std::string::npos && id.size() >= 3) s = id.substr(0, id.size() - 3);
    const std::string cls = record.get("stock_class");
    // Class "00" counts as having no class. A .BT record takes the first path whatever its class
    // is.
    const Classified c = ((cls != "00" && !cls.empty()) || is_bt)
                                 ? classify_with_class(s, cls)
                                 : classify_without_class(s, record.get("ind_sub_code"));
    if (c.ud) record.set("UD", c.ud);
    if (c.tax) record.set("TAX", c.tax);
    if (c.fee) record.set("FEE", c.fee);
    // Has to follow the class values, because for mt "7" it overrides the UD they chose.
    if (mt == "7") record.set("UD", "0");
    if (gets_no_lists(c.code)) return;

    StockGroup* groups = MyStockGroup::instance();
    // For mt "1" and code "01" the key is "IC-1-01", or "IC-1-BT-01" for a .BT record, so the two
    // kinds never share a list.
    const std::string list = "IC-" + mt + (is_bt ? "-BT-" : "-") + c.code;
    groups->append_stock_item(list, id, get_category(c.code));
    if (mt == "1")
        groups->append_group_item(is_bt ? "#IC-TSE-BT#" : "#IC-TSE#", list, "");
    else if (mt == "2")
        groups->append_group_item(is_bt ? "#IC-OTC-BT#" : "#IC-OTC#", list, "");
    else
        groups->append_group_item("#IC-EMG#", list, "");
    // .BT lists appear only in their own -BT# group or in #IC-EMG#, not in the groups by mt or in
    // #IC-ALL#.
    if (is_bt) return;
    groups->append_group_item("#IC-" + mt + "#", list, "");
    // A class taken over from the record may have another length; only two-character codes reach
    // #IC-ALL#.
    if ((mt == "1" || mt == "2") && c.code.size() == 2) groups->append_group_item("#IC-ALL#", list, "");
}

void StockBase::file_option(NameValue& record, const std::string& id) {
    const std::string comn = record.get("comn");
    const std::string cp = record.get("CP");
    const std::string eprice = record.get("eprice");
    const std::string yyyymm = record.get("yyyymm");
    // Kept per product, so the option record filed last decides the value for the whole product.
    opt_digits[comn] = to_int_trim(record.get("dp"));

    // A third character 'O' asks the name table for the product code itself, other codes go
    // through product_label; without a name the code serves as label. Label "X", CP "C", eprice
    // "17000" and month "202403" make "XC 17000-03".
    std::string label = at(comn, 2) != 'O' ? product_label(comn, 'O') : MyFexVar::instance()->get_value(comn);
    if (label.empty()) label = comn;
    record.set("stock_name", label + cp + " " + eprice + "-" + (yyyymm.size() > 4 ? yyyymm.substr(4, 2) : ""));

    StockGroup* groups = MyStockGroup::instance();
    const std::string list_key = "Opt-" + comn;
    groups->append_group_item("#OPTION#", list_key, "");
    // opt_rank is one text that is searched for the product code.
    groups->append_group_item(opt_rank.find(comn) != std::string::npos ? "^OPT-MAIN^" : "^OPT-STK^", list_key, "");
    // Four lists per product: the eprice values of one month, those of all months, the months, and
    // the ids of one month under the "-ID" key.
    groups->append_stock_item(comn + "-" + yyyymm, eprice, "");
    groups->append_stock_item("PRI-" + comn, eprice, "");
    groups->append_stock_item("YM-" + comn, yyyymm, "");
    groups->append_stock_item(comn + "-" + yyyymm + "-ID", id, "");
    file_fo_tail(id, comn, yyyymm, list_key, false);
}

void StockBase::file_future(NameValue& record, const std::string& id, const std::string& passed_name) {
    const std::string comn = record.get("comn");
    // Products beginning with TW, apart from TWS, are neither named nor listed.
    if (starts_with(comn, "TW") && comn != "TWS") return;
    const std::string yyyymm = record.get("yyyymm");
    FexVar* fex = MyFexVar::instance();

    // A name is built only when none was passed, the record comes from "RT" and its month is
    // known; otherwise stock_name stays untouched.
    if (passed_name.empty() && record.get("from") == "RT" && !yyyymm.empty()) {
        const std::string mm = yyyymm.size() > 4 ? yyyymm.substr(4, 2) : "";
        const std::string own = fex->get_value(comn);
        std::string name;
        // For month "202403" a product with its own name gives name + "03". Without one, "CDF"
        // gives "CDF03", while "CD1" borrows the label of the F product if "CDF" has a name, and
        // otherwise gives "CD1-03".
        if (!own.empty())
            name = own + mm;
        else if (at(comn, 2) == 'F')
            name = comn + mm;
        else if (!fex->get_value(comn.substr(0, 2) + "F").empty())
            name = product_label(comn, 'F') + "-" + mm;
        else
            name = comn + "-" + mm;
        record.set("stock_name", name);
    }

    StockGroup* groups = MyStockGroup::instance();
    const std::string list_key = "FUR-" + comn;
    groups->append_group_item("#FUTURE#", list_key, "");
    const bool main_product = fur_rank.find(comn) != std::string::npos;
    groups->append_group_item(main_product ? "^FUR-MAIN^" : "^FUR-STK^", list_key, "");

    bool spread = false;
    if (main_product) {
        // A spread has no month and looks like "TXFC4/D4": eight characters with the slash at
        // index 5. It must not compete for the near month, but the flag still gets it listed in
        // file_fo_tail.
        spread = yyyymm.empty() && id.size() == 8 && id[5] == '/';
        if (!spread) update_near_month(id, comn, yyyymm);
    }
    file_fo_tail(id, comn, yyyymm, list_key, spread);
}

// "FUR-Z" keeps one series per main product: the first seen, then the
// nearest delivery month that is not before the previous month.
void StockBase::update_near_month(const std::string& id, const std::string& comn, const std::string& yyyymm) {
    StockGroup* groups = MyStockGroup::instance();
    std::string list = groups->get_stock_data("FUR-Z");
    const std::size_t pos = list.find(comn);
    // The first series goes in without any test of its month.
    if (pos == std::string::npos) {
        groups->set_stock("FUR-Z", list + id + ",", "");
        return;
    }
    // Both sides are "yyyymm", so text order is time order. With the server in 202403, 202402
    // still passes and 202401 does not; an empty month sorts first and leaves here too.
    if (yyyymm < previous_server_month()) return;
    // The entry is taken from the product code up to its comma, which relies on listed ids
    // beginning with that code.
    const std::size_t end = list.find(',', pos);
    const std::size_t len = (end == std::string::npos ? list.size() : end) - pos;
    const std::string listed = list.substr(pos, len);
    const std::string listed_month = fo_code_to_month(listed);
    // Only an earlier month replaces the listed series; the comma after it stays in place.
    if (!yyyymm.empty() && yyyymm < listed_month) {
        list.replace(pos, len, id);
        groups->set_stock("FUR-Z", list, "");
    }
}

void StockBase::file_fo_tail(const std::string& id, const std::string& comn, const std::string& yyyymm,
                             const std::string& list_key, bool spread) {
    StockGroup* groups = MyStockGroup::instance();
    // The exact test is needed here: by substring, "TXFC4" would count as present once "TXFC4/D4"
    // is listed. Without a month only spreads are listed.
    if (!yyyymm.empty() || spread) groups->append_stock_item(list_key, id, "", true);
    if (!yyyymm.empty()) groups->append_stock_item("YM-" + comn, yyyymm, "");
}

// Files only the categories "XX" and "YY". Both go to a list ending in "-XX", under prefix 1 or 2,
// and both lists carry the name of category XX.
void StockBase::file_index_category(const std::string& id, const NameValue& record) {
    const std::string cat = record.get("cat_code");
    std::string list, group;
    if (cat == "XX") {
        list = "IC-1-XX";
        group = "#IC-TSE#";
    } else if (cat == "YY") {
        list = "IC-2-XX";
        group = "#IC-OTC#";
    } else {
        return;
    }
    StockGroup* groups = MyStockGroup::instance();
    groups->append_stock_item(list, id, get_category("XX"));
    groups->append_group_item(group, list, "");
    groups->append_group_item("#IC-ALL#", list, "");
}

// Puts the index id into the same "IC-" lists that file_stock fills for mt "1" and "2"; ind_code
// chooses between them.
void StockBase::file_index_definition(const std::string& id, const NameValue& record) {
    const std::string cat = record.get("cat_code");
    if (cat.empty()) return;
    const std::string ind = record.get("ind_code");
    std::string list;
    if (ind == "999999")
        list = "IC-1-" + cat;
    else if (ind == "999998")
        list = "IC-2-" + cat;
    else
        return;
    // With no name given, a list created here is called by its key until a later append brings a
    // name. No group is touched, so the list shows up in one only through other records.
    MyStockGroup::instance()->append_stock_item(list, id, "");
}
