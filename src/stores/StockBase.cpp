/*
 * Keeps instrument records in an id table that owns them and a name table that merely points into
 * it. The loaders turn configuration lines into records and pass them to insert_data, which stores
 * or merges them and then hands the stored record to file_record; the same loop collects the id
 * lists given to StockGroup and the lookup keys given to TseOtc_CV. Reads go through get,
 * get_value and the two walks. The combo filler works from the StockGroup lists and takes its
 * labels from FexVar, so those stores have to be filled before it runs.
 */
#include "stores/StockBase.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "stores/FexVar.h"
#include "stores/StockGroup.h"
#include "stores/StoreLog.h"
#include "stores/TseOtc_CV.h"
#include "stores/slot_labels.h"

namespace {

// Taken when the setting is empty. product_label looks for a three-character product by substring,
// so the commas are what stops a match from running across two neighbouring codes.
const char* const DEFAULT_OPT_RANK = "TXO,TX1,TX2,TX3,TX4,TX5,TEO,TFO,MSO,XIO,TGO,GTO";
const char* const DEFAULT_FUR_RANK =
        "TXF,EXF,FXF,MXF,MX1,MX2,MX3,MX4,MX5,TWS,TWZ,XIF,GBF,GDF,GTF,MSF,T5F,TGF,CPF,RHF,RTF,SPF,TJF,UDF,XEF,XJF";

// Product numbers of the 6-character numeric futures ids.
const std::map<std::string, std::string>& numeric_products() {
    static const std::map<std::string, std::string> table = {
            {"101", "TXF"}, {"102", "EXF"}, {"103", "FXF"}, {"104", "MXF"}, {"105", "T5F"},
            {"106", "GBF"}, {"107", "CPF"}, {"108", "MSF"}, {"109", "GDF"}, {"110", "XIF"},
            {"111", "GTF"}, {"112", "TGF"}, {"203", "TWS"}, {"204", "TWZ"}};
    return table;
}

// The letter id of a numeric futures id, or empty when it is not one. The
// month letter comes from MM and the year digit is the one the id names:
// the contract of that year digit, whichever year it falls in.
std::string translate_numeric_future(const std::string& id) {
    // With "203123" the product is "203" (TWS), the month "12" and the year digit '3'; 64 + 12 is
    // 76, the letter 'L', so the result is "TWSL3". Months "00" and "13" are refused by text
    // comparison, which agrees with number order for two digits.
    if (id.size() != 6) return {};
    const std::string mm = id.substr(3, 2);
    const char d = id[5];
    if (!(mm > "00" && mm <= "12" && d >= '0' && d <= '9')) return {};
    auto it = numeric_products().find(id.substr(0, 3));
    if (it == numeric_products().end()) return {};
    return it->second + static_cast<char>(64 + to_int(mm)) + d;
}

}  // namespace

// The settings must already be in MyGVar when the store is constructed, otherwise the defaults are
// taken.
StockBase::StockBase() {
    opt_rank = MyGVar::instance()->get("OPT_RANK");
    if (opt_rank.empty()) opt_rank = DEFAULT_OPT_RANK;
    fur_rank = MyGVar::instance()->get("FUR_RANK");
    if (fur_rank.empty()) fur_rank = DEFAULT_FUR_RANK;
}

StockBase::~StockBase() { clear_data(0); }

// The pointer returned still belongs to the store, so callers must not free it or keep it past
// clear_data(0). An exact id wins over a display name, and the numeric translation is tried last.
NameValue* StockBase::get(const std::string& id, bool show_message, int skip_names) {
    auto it = records.find(id);
    if (it != records.end()) return it->second.get();
    if (skip_names == 0 && !id.empty()) {
        auto named = by_name.find(id);
        if (named != by_name.end()) return named->second;
    }
    // The error box shows the letter id when the translation worked, even if that contract is not
    // stored, and the text as passed otherwise.
    std::string shown = id;
    const std::string translated = translate_numeric_future(id);
    if (!translated.empty()) {
        shown = translated;
        auto found = records.find(translated);
        if (found != records.end()) return found->second.get();
    }
    if (show_message) core::show_error("訊息視窗", shown + " 此股票不存在!");
    return nullptr;
}

// Entries without a record are passed over and do not end the walk. The iterator stays live across
// the calls, so visit must not clear the store.
void StockBase::walk_ids_from(const std::string& from, const RecordVisitor& visit) const {
    for (auto it = records.lower_bound(from); it != records.end(); ++it)
        if (it->second && !visit(it->first, *it->second)) return;
}

void StockBase::walk_names_from(const std::string& from, const RecordVisitor& visit) const {
    for (auto it = by_name.lower_bound(from); it != by_name.end(); ++it)
        if (it->second && !visit(it->first, *it->second)) return;
}

std::string StockBase::get_value(const std::string& id, const std::string& field) const {
    auto it = records.find(id);
    return it == records.end() ? std::string() : it->second->get(field);
}

bool StockBase::set_value(const std::string& id, const std::string& field, const std::string& value) {
    if (id.empty() || field.empty()) return false;
    auto it = records.find(id);
    if (it == records.end()) return false;
    NameValue* record = it->second.get();
    record->set(field, value);
    const std::string name = record->get("stock_name");
    if (!name.empty()) {
        // Records may share a display name while by_name holds a single one of them; the
        // comparison avoids setting the same record twice.
        auto named = by_name.find(name);
        if (named != by_name.end() && named->second != record) named->second->set(field, value);
    }
    return true;
}

void StockBase::insert_data(NameValue* passed, int mode) {
    if (passed == nullptr) return;
    // Ownership is taken at once, so every return below frees the passed record unless it was
    // moved or released first. The three texts are copied out now because incoming may be empty by
    // the time they are filed.
    std::unique_ptr<NameValue> incoming(passed);
    const std::string mt = incoming->get("MT");
    const std::string id = incoming->get("stock_id");
    const std::string name = incoming->get("stock_name");

    NameValue* stored;
    auto it = records.find(id);
    if (it != records.end()) {
        stored = it->second.get();
        // Without the release, the record would be freed here while the table still owns it.
        if (incoming.get() == stored)
            incoming.release();  // the store's own record handed back: already owned
        else
            incoming->copy_to(*stored);
    } else if (mode == 0 || mode == 3) {
        // The raw pointer has to be taken before the move, which leaves incoming null. The record
        // itself stays at the same address inside the table.
        stored = incoming.get();
        records.emplace(id, std::move(incoming));
    } else {
        return;
    }
    // An id containing ".BT" counts as such a record in any mode, so a merge with another mode
    // still files it that way.
    const bool is_bt = mode == 3 || id.find(".BT") != std::string::npos;
    file_record(*stored, id, mt, name, is_bt);
}

void StockBase::clear_data(int keep) {
    if (keep != 0) {
        for (auto& [id, record] : records) {
            record->set("mark_ext", "");
            record->set("tO", "");
        }
        return;
    }
    // The name index goes first because its pointers lead into the records destroyed on the next
    // line. The category tables are left alone.
    by_name.clear();
    records.clear();
    opt_digits.clear();
}

void StockBase::load_indy_category() {
    const std::string path = stores::base_path("ini/Indy_Category.dat");
    if (!FileExists(path)) return;
    SplitListPtr parts = split_to_list(read_file_text(path), ";");
    cat_names.clear();
    if (!parts) return;
    // The file is one run "code;name;code;name;...". Line breaks are not
    // separators, but a break at the edge of a field is not part of it.
    for (std::size_t i = 0; i + 1 < parts->size(); i += 2) {
        const std::string code = trim_blanks((*parts)[i]);
        const std::string name = trim_blanks((*parts)[i + 1]);
        cat_names[code] = name;
        cat_codes[name] = code;
    }
}

std::string StockBase::get_category(const std::string& text) const {
    // A code filed with an empty name does not end the search: the text is then tried as a name.
    auto it = cat_names.find(text);
    if (it != cat_names.end() && !it->second.empty()) return it->second;
    auto code = cat_codes.find(text);
    return code == cat_codes.end() ? std::string() : code->second;
}

void StockBase::load_index_conf() {
    load_tse_otc();
    load_intl_index();
}

void StockBase::load_tse_otc() {
    SplitListPtr lines = split_to_list(read_file_text(stores::base_path("ini/TseOtc.ini")), "\r\n");
    if (!lines) return;
    TseOtc_CV* cv = MyTseOtcCV::instance();
    std::string all_type;
    for (const std::string& line : *lines) {
        SplitListPtr f = split_to_list(line, ",");
        // The fields are id, name, ind_code, stk_code, then optionally cat_code and the market
        // type, which is "9" when absent. A shorter line is skipped.
        if (!f || f->size() < 4) continue;
        const std::string id = (*f)[0];
        const std::string ind_code = (*f)[2];
        const std::string stk_code = (*f)[3];
        const std::string cat_code = f->size() >= 5 ? (*f)[4] : std::string();
        auto record = std::make_unique<NameValue>();
        record->set("stock_id", id);
        record->set("stock_name", (*f)[1]);
        record->set("MT", f->size() >= 6 ? (*f)[5] : "9");
        record->set("ind_code", ind_code);
        record->set("stk_code", stk_code);
        record->set("main_idx", stk_code);
        if (f->size() >= 5) {
            record->set("cat_code", cat_code);
            record->set("main_gid", cat_code);
        }
        insert_data(record.release(), 0);

        // Ids with "00" as their third and fourth characters are gathered for the "all_type" list,
        // with a comma after each one.
        if (id.size() >= 4 && id.compare(2, 2, "00") == 0 && all_type.find(id) == std::string::npos)
            all_type += id + ",";
        // The keys are plain concatenations: ind_code "1" with stk_code "-1" files "1-1" but no
        // "MIDX" key, since "-1" and empty are excluded there.
        cv->set_value(ind_code + stk_code, id);
        if (stk_code != "-1" && !stk_code.empty()) cv->set_value("MIDX" + ind_code + stk_code, id);
        if (!cat_code.empty()) cv->set_value("MGID" + ind_code + cat_code, id);
    }
    MyStockGroup::instance()->set_stock("all_type", all_type, "");
}

void StockBase::load_intl_index() {
    SplitListPtr lines = split_to_list(read_file_text(stores::base_path("ini/intl_index_conf.dat")), "\r\n");
    if (!lines) return;
    StockGroup* groups = MyStockGroup::instance();
    std::string areas;
    std::string foreign;
    for (const std::string& line : *lines) {
        if (!line.empty() && line[0] == '#') continue;
        SplitListPtr f = split_to_list(line, ",");
        if (!f || f->size() < 6) continue;
        const std::string id = (*f)[0];
        if (id.size() != 4 || id[3] != 'I' || id == "TWXI") continue;
        const std::string open_time = (*f)[2];
        const std::string close_time = (*f)[3];
        const std::string area = (*f)[5];

        const int st_idx = slot_of_time(open_time, 0);
        int ed_idx;
        // The times are compared as text, so both need the same zero-padded form.
        if (close_time > open_time) {
            ed_idx = first_slot_at_or_after(close_time, st_idx);
        } else {
            // A close that is not later than the open is searched from slot 0 and moved up by 96,
            // so slot 20 becomes 116. A failed search must stay -1, because adding 96 would give
            // 95 and slip past the check below.
            const int k = first_slot_at_or_after(close_time, 0);
            ed_idx = k < 0 ? -1 : 96 + k;
        }
        if (ed_idx < 0) ed_idx = 0;

        auto record = std::make_unique<NameValue>();
        record->set("stock_id", id);
        record->set("stock_name", (*f)[1]);
        record->set("MT", "6");
        record->set("open_time", open_time);
        record->set("close_time", close_time);
        record->set("digit", (*f)[4]);
        record->set("area", area);
        record->set("st_idx", std::to_string(st_idx));
        record->set("ed_idx", std::to_string(ed_idx));
        insert_data(record.release(), 0);

        if (areas.find(area) == std::string::npos) areas += area + ",";
        if (foreign.find(id) == std::string::npos) foreign += id + ",";
        groups->append_stock_item("FOREIGN_" + area, id, area);
    }
    groups->set_stock("#FOREIGN#", foreign, "");
    groups->set_group("#FOREIGN_AREA#", areas, "");
}

namespace {

// Returns '\0' past the end, so a product shorter than three characters compares as unequal to the
// family letter instead of being read out of range.
char char_at(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

std::string StockBase::product_label(const std::string& product, char family) const {
    // For product "TX1" and family 'O' the base is "TXO". If FexVar names it "N" and the rank list
    // contains it, the label becomes "NW1".
    const std::string base = product.substr(0, 2) + family;
    const std::string& rank = family == 'O' ? opt_rank : fur_rank;
    std::string label = MyFexVar::instance()->get_value(base);
    if (rank.find(base) != std::string::npos) label += "W";
    if (product.size() > 2) label += product[2];
    return label;
}

void StockBase::fill_fo_combo(const std::string& key, FoComboTarget* combo, int fire_change, bool sorted) {
    if (combo == nullptr) return;
    combo->clear();
    // Sorting is off while items are added and switched on afterwards; the selection index is
    // worked out only then, since sorting can move the items.
    combo->set_sorted(false);
    const bool options = key == "#OPTION#";
    const bool futures = key == "#FUTURE#";
    StockGroup* groups = MyStockGroup::instance();
    FexVar* fex = MyFexVar::instance();
    const std::string list = options || futures ? groups->get_group_data(key) : groups->get_stock_data(key);

    if (SplitListPtr items = split_to_list(list, ",")) {
        for (const std::string& element : *items) {
            const std::size_t dash = element.find('-');
            if (dash == std::string::npos) {
                combo->add(element);
                continue;
            }
            const std::string product = element.substr(dash + 1);
            std::string label;
            if ((options && char_at(product, 2) != 'O') || (futures && char_at(product, 2) != 'F')) {
                const char family = options ? 'O' : 'F';
                const std::string base = product.substr(0, 2) + family;
                // When FexVar has no name for the base, the bare base serves as label, giving an
                // item such as "TX1-TXO".
                label = fex->get_value(base).empty() ? base : product_label(product, family);
            } else {
                label = fex->get_value(product);
            }
            if (futures && (product == "TWS" || product == "Z")) continue;
            combo->add(product + "-" + label);
        }
    }
    if (sorted) combo->set_sorted(true);
    const int n = combo->count();
    if (n == 0) return;
    int selected = 0;
    if (options || futures) {
        // For the two product lists the first item starting with "TX" is selected, or the last
        // item if there is none; other lists select the first.
        selected = n - 1;
        for (int i = 0; i < n; ++i) {
            if (combo->item(i).compare(0, 2, "TX") == 0) {
                selected = i;
                break;
            }
        }
    }
    combo->select(selected);
    // Fired after the selection so that the handler finds it in place; an empty combo has already
    // returned and fires nothing.
    if (fire_change == 1) combo->fire_change();
}

int StockBase::get_opt_digits(const std::string& comn) const {
    auto it = opt_digits.find(comn);
    // The -1 keeps an unknown product apart from one stored with 0 digits.
    return it == opt_digits.end() ? -1 : it->second;
}
