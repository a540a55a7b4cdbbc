#include "account/BCInfo.h"

#include "account/AccountHooks.h"
#include "account/BCText.h"
#include "account/DepInfo.h"
#include "core/Helpers.h"

using account::bc::percent_text;
using account::bc::whole_text;

BCInfo::BCInfo() {
    if (account::setting_on("DEBUG_BC")) log.open_day("_BILL_CENTER.log", " ========= begin ============= ");
}

BCInfo::~BCInfo() {
    clear_data();
    log.close();
}

// ------------------------------------------------------------ re-query flags

bool* BCInfo::flag_of(const std::string& tag) {
    if (tag == "RstSum") return &reQryRstSum;
    if (tag == "RstDet") return &reQryRstDet;
    if (tag == "RemMB") return &reQryMb;
    if (tag == "RemMS") return &reQryMs;
    if (tag == "Dep") return &reQryDep;
    if (tag == "MTDet") return &reQryMT;
    if (tag == "TodayPF") return &reQryTPF;
    if (tag == "Pay") return &reQryPay;
    return nullptr;
}

void BCInfo::setQryFlag(const std::string& tag, int notify) {
    if (tag == "ALL") {
        reQryRstSum = reQryRstDet = reQryMb = reQryMs = reQryDep = reQryMT = reQryTPF = reQryPay = true;
        ++marks_of_all;
    } else if (bool* f = flag_of(tag)) {
        *f = true;
        ++marks[tag];
    }
    if (notify != 1) return;
    if (log.is_open()) log.line(" setQryFlag = true , tag= " + tag + ", chk_depbill_onTop ..");
    auto& hook = account::hooks().chk_depbill_onTop;
    if (hook) hook(tag, nullptr);
}

std::uint64_t BCInfo::stale_marks(const std::string& tag) const {
    const auto it = marks.find(tag);
    return marks_of_all + (it == marks.end() ? 0 : it->second);
}

std::string BCInfo::forced_window(const std::string& tag) const {
    std::string now = account::server_now();
    std::string t = now.size() >= 19 ? now.substr(11, 8) : std::string();
    std::string st = account::setting("BILL_ST"), et = account::setting("BILL_ET");
    if (st.empty()) st = "17:00:00";
    if (et.empty()) et = "17:30:00";
    if (st <= t && t <= et) return "true (force), curRT= " + t + " ...";
    if (tag == "Dep" && t > "13:30" && t < "14:45") return "true (DEP - force), curRT= " + t + " ...";
    return {};
}

bool BCInfo::getQryFlag(const std::string& tag) {
    bool result;
    std::string text = forced_window(tag);
    if (!text.empty()) {
        result = true;
    } else {
        bool* f = flag_of(tag);
        result = f && *f;
        text = result ? "true ..." : "false ...";
    }
    log.line(" getQryFlag= " + text + ", tag= " + tag);
    return result;
}

void BCInfo::clear_flag(const std::string& tag) {
    if (tag == "PayNAG") {
        reQryPay = false;
        return;
    }
    if (tag == "Pay") return;
    if (bool* f = flag_of(tag)) *f = false;
}

// ------------------------------------------------------------ result lists

BCList* BCInfo::list_of(const std::string& tag) {
    if (tag == "RstDet") return &lstRstDet;
    if (tag == "RstSum") return &lstRstSum;
    if (tag == "RemMB") return &lstRemMB;
    if (tag == "RemMS") return &lstRemMS;
    if (tag == "Dep") return &lstDep;
    if (tag == "TEMP") return &lstTEMP;
    if (tag == "MTDet") return &lstMTDet;
    if (tag == "MTSum") return &lstMTSum;
    if (tag == "TodayPF") return &lstTodayPF;
    if (tag == "PayAG") return &lstPayAG;
    if (tag == "PayNAG") return &lstPayNAG;
    return nullptr;
}

const BCList* BCInfo::get_qry_list(const std::string& tag) {
    log.line(" get_qry_list, tag= " + tag + " ....");
    const BCList* lst = list_of(tag);
    if (!lst && tag == "PayNAGSum") lst = &lstPayNAGSum;
    if (!lst && tag == "AGPFSum") lst = &lstAGPFSum;
    log.line(lst ? " lst->Count= " + std::to_string(lst->size()) : std::string(" lst = 0"));
    return lst;
}

namespace {

const char* flag_name(const std::string& tag) {
    if (tag == "RstSum") return "reQryRstSum";
    if (tag == "RstDet") return "reQryRstDet";
    if (tag == "RemMB") return "reQryMb";
    if (tag == "RemMS") return "reQryMs";
    if (tag == "Dep") return "reQryDep";
    if (tag == "MTDet") return "reQryMT";
    if (tag == "TodayPF") return "reQryTPF";
    if (tag == "PayNAG") return "reQryPay";
    return nullptr;
}

}  // namespace

BCList* BCInfo::summary_of(const std::string& tag) {
    return tag == "PayNAG" ? &lstPayNAGSum : tag == "RstDet" ? &lstAGPFSum : nullptr;
}

void BCInfo::clear_list(const std::string& tag) { empty_list(tag, nullptr); }

void BCInfo::empty_list(const std::string& tag, KeptRows* kept) {
    if (const char* name = flag_name(tag)) {
        clear_flag(tag);
        log.line(" clear_list, tag= " + tag + ", set " + name + " = false ....");
    } else if (tag == "MTSum") {
        log.line(" clear_list, tag= MTSum ....");
    }
    log.line(" 1. clear_list, tag= " + tag);
    BCList* lst = list_of(tag);
    if (!lst) return;
    ++emptied[tag];
    kept_back[tag] = false;
    log.line(" 2. clear_list, lst->Count= " + std::to_string(lst->size()));
    if (lst->empty()) return;
    log.line(" 3. clear_list, lst->Clear");
    if (kept) kept->rows = std::move(*lst);
    lst->clear();
    log.line(" 4. clear_list, end");
    BCList* summary = summary_of(tag);
    if (!summary) return;
    const std::string name = tag == "PayNAG" ? "lstPayNAGSum" : "lstAGPFSum";
    log.line(" 5. clear_list(" + name + "), lst->Clear");
    if (kept) kept->summary = std::move(*summary);
    summary->clear();
    log.line(" 6. clear_list(" + name + "), end");
}

BCInfo::KeptRows BCInfo::set_aside(const std::string& tag) {
    KeptRows kept;
    kept.tag = tag;
    empty_list(tag, &kept);
    kept.emptied = emptied[tag];
    return kept;
}

void BCInfo::put_back(KeptRows kept) {
    BCList* lst = list_of(kept.tag);
    if (!lst) return;
    if (emptied[kept.tag] != kept.emptied) {
        log.line(" put_back, tag= " + kept.tag + ", emptied meanwhile: kept rows dropped");
        return;
    }
    log.line(" put_back, tag= " + kept.tag + ", lst->Count= " + std::to_string(lst->size()) + " => kept " +
             std::to_string(kept.rows.size()));
    *lst = std::move(kept.rows);
    if (BCList* summary = summary_of(kept.tag)) *summary = std::move(kept.summary);
    kept_back[kept.tag] = true;
}

bool BCInfo::holds_kept_rows(const std::string& tag) const {
    const auto it = kept_back.find(tag);
    return it != kept_back.end() && it->second;
}

void BCInfo::clear_data() {
    log.write("=========== clear_data =============\n\n");
    for (const char* t : {"RstSum", "RstDet", "RemMB", "RemMS", "Dep", "MTDet", "MTSum", "TodayPF", "PayAG", "PayNAG",
                          "RstDet", "TEMP"})
        clear_list(t);
    setQryFlag("ALL", 0);
}

// ------------------------------------------------------------ storing rows

namespace {

const char* const kCashColumns[] = {"cd_B_yQ", "cd_B_o", "cd_B_t", "cd_S_o", "cd_S_t", "cd_B_tQ", "cd_B_tQ_1"};
const char* const kMarginColumns[] = {"mb_yQ", "mb_B_o", "mb_B_t", "mb_S_o", "mb_S_t", "mb_tQ", "mb_tQ_1"};
const char* const kShortColumns[] = {"ms_yQ", "ms_B_o", "ms_B_t", "ms_S_o", "ms_S_t", "ms_tQ", "ms_tQ_1"};

template <std::size_t N>
void zero_columns(NameValue& row, const char* const (&names)[N]) {
    for (const char* n : names) row.set(n, "0");
}

NameValue* find_un_id(BCList& list, const std::string& un_id) {
    for (auto& r : list)
        if (r && r->get("un_id") == un_id) return r.get();
    return nullptr;
}

double number(const NameValue& r, const char* name) { return to_float_trim(r.get(name)); }

// Folds N into the summary row of its un_id (a copy of N when there is
// none yet). `sums` are the fields added up; AGPFSum has fewer than PayNAGSum.
void fold_into(BCList& summary, const NameValue& n, std::initializer_list<const char*> sums_before_ratio,
               std::initializer_list<const char*> sums_after_ratio) {
    NameValue* s = find_un_id(summary, n.get("un_id"));
    if (!s) {
        summary.push_back(std::make_unique<NameValue>(n));
        return;
    }
    double sq = number(*s, "tQr"), nq = number(n, "tQr");
    // A zero total quantity (empty or cancelling lines) has no weighted
    // price: the summary keeps the one it shows.
    if (sq + nq != 0)
        s->set("trade_price",
               percent_text((sq * number(*s, "trade_price") + nq * number(n, "trade_price")) / (sq + nq)));
    for (const char* f : sums_before_ratio) s->set(f, whole_text(number(*s, f) + number(n, f)));
    double cost = number(*s, "cost");
    s->set("profit_ratio", cost > 0 ? percent_text(number(*s, "profit") * 100 / cost) : std::string());
    for (const char* f : sums_after_ratio) s->set(f, whole_text(number(*s, f) + number(n, f)));
}

}  // namespace

bool BCInfo::add_row(const std::string& tag, std::unique_ptr<NameValue>& row) {
    BCList* lst = list_of(tag);
    if (!lst || !row) return false;
    if (tag == "Dep") {
        if (NameValue* older = find_un_id(*lst, row->get("un_id"))) {
            row->copy_to(*older);
            row.reset();
            // The inventory store got this stock's first line, with the other
            // kinds' quantities set to 0: a stock held in cash and on margin
            // would read 0 margin there (in the boards' columns and the order
            // checks). It gets the folded row, all kinds side by side.
            auto folded = std::make_unique<NameValue>(*older);
            MyDepInfo::instance()->set_NV(folded);
            return false;
        }
        std::string kind = row->get("trade_type");
        if (kind == "現") {
            zero_columns(*row, kMarginColumns);
            zero_columns(*row, kShortColumns);
        } else if (kind == "資") {
            zero_columns(*row, kCashColumns);
            zero_columns(*row, kShortColumns);
        } else if (kind == "券") {
            zero_columns(*row, kMarginColumns);
            zero_columns(*row, kCashColumns);
        }
        auto copy = std::make_unique<NameValue>(*row);
        lst->push_back(std::move(row));
        // DepInfo takes what it stores; a row out of its clear target's
        // scope stays here and is dropped.
        MyDepInfo::instance()->set_NV(copy);
        return true;
    }
    NameValue& kept = *row;
    lst->push_back(std::move(row));
    if (tag == "PayNAG") {
        fold_into(lstPayNAGSum, kept, {"tQr", "cost", "tp_net_pay", "profit"},
                  {"trade_amt", "deal_fee", "deal_tax", "net_amt", "mb_price", "pro_self", "ass_price", "dep_price",
                   "interest", "ms_fee", "deal_tax1"});
    } else if (tag == "RstDet") {
        if (kept.get("trade_date") == account::trading_day("t_date"))
            fold_into(lstAGPFSum, kept, {"tQr", "cost", "tp_net_pay", "profit"}, {"deal_fee"});
    }
    return true;
}
