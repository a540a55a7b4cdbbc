#include "account/BCInfo.h"

#include "account/AccountHooks.h"

BCInfo::BCInfo() {
    if (account::setting_on("DEBUG_BC")) log.open_day("_BILL_CENTER.log", " ========= begin ============= ");
}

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
    } else if (bool* f = flag_of(tag)) {
        *f = true;
    }
    if (notify != 1) return;
    log.line(" setQryFlag = true , tag= " + tag + ", chk_depbill_onTop ..");
    auto& hook = account::hooks().chk_depbill_onTop;
    if (hook) hook(tag, nullptr);
}

bool BCInfo::getQryFlag(const std::string& tag) {
    std::string now = account::server_now();
    std::string t = now.size() >= 19 ? now.substr(11, 8) : std::string();
    std::string st = account::setting("BILL_ST"), et = account::setting("BILL_ET");
    if (st.empty()) st = "17:00:00";
    if (et.empty()) et = "17:30:00";
    bool result;
    std::string text;
    if (st <= t && t <= et) {
        result = true;
        text = "true (force), curRT= " + t + " ...";
    } else if (tag == "Dep" && t > "13:30" && t < "14:45") {
        result = true;
        text = "true (DEP - force), curRT= " + t + " ...";
    } else {
        bool* f = tag == "Dep" ? &reQryDep : flag_of(tag);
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
