/*
 * Keeps the lines of closing trades per account and passes their quantities on: storing a line
 * takes it off the inventory summary, and giving a trade back goes through MyRemainInfo and then
 * zeroes the line. index_lock covers the look-up and the storing, and is released before the other
 * stores are called. The records belong to this store, so the pointers it hands out end with
 * clear_data.
 */
#include "account/DetailInfo.h"

#include "account/AccountHooks.h"
#include "account/DepInfoS.h"
#include "account/Money.h"
#include "account/RemainInfo.h"

DetailInfo::DetailInfo() {
    if (account::setting_on("DEBUG_DEP")) log.open_day("_Detail.log", " ========= begin ============= ");
}

DetailInfo::~DetailInfo() = default;

NameValue* DetailInfo::set_NV(std::unique_ptr<NameValue> line) {
    if (!line) return nullptr;
    std::string key = account::acc_key(line->get("acc_mix"));
    NameValue* stored = nullptr;
    bool new_account = false;
    {
        std::lock_guard<std::mutex> g(index_lock);
        auto it = accounts.find(key);
        if (it == accounts.end()) {
            new_account = true;
            // Taken before the move, which leaves line null. The vector holds pointers, so the
            // record keeps its address while the vector grows.
            stored = line.get();
            accounts[key].push_back(std::move(line));
        } else {
            for (auto& l : it->second) {
                if (l->get("pb_date") == line->get("pb_date") && l->get("pb_no") == line->get("pb_no") &&
                    l->get("r_key") == line->get("r_key")) {
                    stored = l.get();
                    break;
                }
            }
            if (stored) {
                line->copy_to(*stored);
            } else {
                stored = line.get();
                it->second.push_back(std::move(line));
            }
        }
    }
    MyDepInfoS::instance()->reply_update(stored, -1);
    if (log.is_open()) log.line(std::string(" set_NV : ") + (new_account ? " NF, " : "") + stored->to_text());
    return stored;
}

bool DetailInfo::reback(const std::string& bracc, const std::string& pb_no) {
    std::vector<NameValue*> lines = lines_of(bracc);
    for (NameValue* l : lines) {
        // A line given back has its quantity set to "0" below, so a second call for the same trade
        // passes it over.
        if (l->get("pb_no") != pb_no || account::whole(l->get("deal_quantity")) <= 0) continue;
        if (MyRemainInfo::instance()->reback(l, 1))
            l->set("deal_quantity", "0");
        else
            log.line(" MyRemainInfo::instance()->reback  ...return false ");
    }
    return true;
}

std::vector<NameValue*> DetailInfo::lines_of(const std::string& bracc) const {
    std::lock_guard<std::mutex> g(index_lock);
    std::vector<NameValue*> out;
    auto it = accounts.find(bracc);
    if (it != accounts.end())
        for (auto& l : it->second) out.push_back(l.get());
    return out;
}

void DetailInfo::clear_data() {
    log.write("=========== clear_data =============\n\n");
    std::lock_guard<std::mutex> g(index_lock);
    accounts.clear();
}
