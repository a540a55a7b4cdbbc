/*
 * Runs the account queries of a grid. A button press passes the interval gate and marks tags
 * stale; the hidden run then either refills the grid from the shared list or asks the service
 * account by account. In a service run the old rows are set aside first, the accounts are walked,
 * and the old rows return if the walk failed, all before after_walk fills or empties the grid. A
 * failed run leaves its status behind for later refills, and the holder is told last. CycleSpec
 * selects the variations.
 */
#include "report/QueryCycle.h"

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/BGrid.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "report/FormParts.h"
#include "stores/StockBase.h"

namespace report {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char* const kAll = "全部";

// The end of the scope sets the flag to false, not to its earlier value, so guards on one flag
// must not be nested.
class BusyWhile {
public:
    explicit BusyWhile(bool& f) : flag(f) { flag = true; }
    ~BusyWhile() { flag = false; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    bool& flag;
};

std::string joined(const std::vector<std::string>& tags) {
    std::string s;
    for (const auto& t : tags) s += (s.empty() ? "" : "+") + t;
    return s;
}

}  // namespace

// "無資料" must be the whole text, while "無符合之資料" counts anywhere in a longer answer.
bool empty_answer(const std::string& result) {
    return result.empty() || result == "無資料" || contains(result, "無符合之資料");
}

bool walk_goes_on(const std::string& result, bool all) {
    return contains(result, "無符合之資料") || (all && empty_answer(result));
}

int seconds_of_day(const std::string& hms) {
    if (hms.size() != 8 || hms[2] != ':' || hms[5] != ':') return -1;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (hms[i] < '0' || hms[i] > '9') return -1;
    // Example: "09:30:05" gives 9 * 3600 + 30 * 60 + 5 = 34205.
    auto two = [&](int at) { return (hms[at] - '0') * 10 + (hms[at + 1] - '0'); };
    return two(0) * 3600 + two(3) * 60 + two(6);
}

int query_interval() {
    const int n = to_int_trim(MyGVar::instance()->get("QUERY_INTEVAL"));
    return n > 0 ? n : 3;
}

// With an interval of 3 and a last query at 10:00:00, a press at 10:00:02 is refused and one at
// 10:00:03 passes.
bool refused_by_gate(const std::string& last, const std::string& now, int interval) {
    const int a = seconds_of_day(last);
    const int b = seconds_of_day(now);
    if (a < 0 || b < 0 || a > b) return false;  // none yet, or made before midnight
    return b - a < interval;
}

bool account_request(const std::string& item, std::string& branch, std::string& account) {
    if (item.size() < 13) return false;
    branch = item.substr(0, 4);
    account = item.substr(5, 6) + item.substr(12, 1);
    return true;
}

std::string request_stock(const std::string& id) {
    if (id.empty() || !MyStockBase::instance()->get(id)) return {};
    return id;
}

void bill_log(const std::string& text) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/Bill.log", account::local_hms() + text, 1);
}

// Both are kept as references, so the spec and the grid must outlive the cycle; a temporary spec
// would dangle.
QueryCycle::QueryCycle(TfrmBGrid& g, const CycleSpec& s) : spec(s), grid(g) {}

std::string QueryCycle::now() const {
    if (!(spec.extras & kServerClock)) return account::local_hms();
    const std::string t = account::server_now();
    // The time is taken from characters 11 to 18, hence the 19; a shorter server text falls back
    // to the local clock.
    return t.size() >= 19 ? t.substr(11, 8) : account::local_hms();
}

void QueryCycle::log(const std::string& text) const { bill_log(" " + std::string(spec.unit) + "::" + text); }

void QueryCycle::btnQueryClick(TObject*) {
    bill_log(" " + std::string(spec.button_unit ? spec.button_unit : spec.unit) + "::btnQueryClick  ... \r\n");
    const int interval = query_interval();
    const std::string t = now();
    if (refused_by_gate(last_query_time, t, interval)) {
        // The log line names 3 seconds whatever the setting; the status
        // shows the user's own clock, whatever clock the gate runs on.
        log("qry Interval < 3 second  ...return \r\n");
        grid.show_status("查詢間隔 < " + std::to_string(interval) + " 秒 : " + account::local_hms() + ", 請稍後再查!");
        return;
    }
    // A stale flag_tag is what makes the run below ask the service instead of refilling from the
    // shared list.
    for (const auto& tag : spec.marks) MyBCInfo::instance()->setQryFlag(tag, 0);
    log("btnQueryClick  ... " + std::string(spec.accept_word) + "setQryFlag(" + joined(spec.marks) +
        ") = true, call btnHideQryClick\r\n");
    // A refused press returns before this line, so repeated presses inside the interval do not
    // lengthen the wait.
    last_query_time = t;
    btnHideQryClick(grid.btnHideQry);
}

bool QueryCycle::walk_accounts(std::string& result, std::string& failed_item) {
    const std::string selection = grid.cbxacc_mix->Text();
    const bool all = selection == kAll;
    BCInfo* bc = MyBCInfo::instance();
    GVar* vars = MyGVar::instance();
    TStrings* items = grid.cbxacc_mix->Items();
    bool data = false;
    std::string stock;
    if (spec.stock_field) stock = request_stock(grid.pSid);
    // One server time serves the whole walk, so the accounts asked all get the same dates.
    const std::string server = account::server_now();
    const std::string today = server.size() >= 10 ? server.substr(0, 10) : std::string();
    // Collected first so that the last account asked can be told by its index, with skipped
    // entries not counted. If nothing is collected, the walk returns false and leaves result
    // empty.
    std::vector<std::string> taken;
    for (int i = 0; i < items->Count(); ++i) {
        const std::string item = items->Strings(i);
        if (all ? item == kAll : item != selection) continue;
        if (item.size() < 13) {
            log("QryClick, account item skipped (short), item= " + item + "\r\n");
            continue;
        }
        taken.push_back(item);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const std::string& item = taken[i];
        std::string branch, acc;
        account_request(item, branch, acc);
        vars->set("query_post_br", branch);
        vars->set("query_post_acc", acc);
        // With stock and dates on, the row reads branch, account, stock, date, date; an unknown
        // stock still leaves its comma, so the dates keep their places.
        std::string row = branch + "," + acc;
        if (spec.stock_field) row += "," + stock;
        if (spec.extras & kTodayDates) row += "," + today + "," + today;
        result = bc->qry_service(spec.tag, row, 0);
        if (contains(result, "成功!")) {
            log("QryClick, isData = true  ... \r\n");
            data = true;
            // The return value is dropped so that result stays the first tag's answer.
            if (spec.then_tag && !all) bc->qry_service(spec.then_tag, row, 0);
        } else if (walk_goes_on(result, all)) {
            continue;  // the account holds nothing
        } else {
            log("QryClick, isData = false... (break), msg= " + result + "\r\n");
            if (!bc->last_fault().empty()) log("QryClick, reply not whole: " + bc->last_fault() + "\r\n");
            // The accounts before this one left their rows in the shared
            // list: it must be asked again before anyone shows it.
            bc->setQryFlag(flag_tag(), 0);
            // An empty data list of the last account asked is its whole
            // answer; any other stop leaves the walk short of one, and the
            // shared list gets the rows of the last whole run back.
            if (!(empty_answer(result) && i + 1 == taken.size())) failed_item = item.substr(0, 13);
            // False even when an earlier account brought data: if the second of three fails, the
            // first one's rows are not filled in. A single account answering "無資料" also ends here,
            // but with failed_item empty, so it does not count as a failure.
            return false;
        }
    }
    return data;
}

void QueryCycle::after_walk(bool data, const std::string& result, const std::string& failed_item) {
    if (data) {
        log("QryClick, isData = true  => call filter_data() ... \r\n");
        if (fill) fill();
        return;
    }
    // A reply that never came whole, or that the client cannot read, says
    // nothing about the account: the rows shown before stay (the tag is
    // stale, so the next run asks again). With every account asked, the
    // status names the one that failed.
    const bool unread = result == BCInfo::kQueryFailed;
    if (!unread && empty_rows) empty_rows();
    std::string text = result.empty() ? std::string("無資料") : result;
    if (unread && !failed_item.empty() && grid.cbxacc_mix->Text() == kAll) text += " (帳號 " + failed_item + ")";
    const std::string status = "查詢結果: " + text + " , 查詢時間 : " + account::local_hms();
    grid.show_status(status);
    // Recorded only when ask_service has put the old rows back. failure_emptied tells two refills
    // apart: after the service's own failure text the grid is emptied again, after an unread reply
    // the kept rows may show under the failure status.
    if (!failed_item.empty()) {
        failure_status = status;
        failure_emptied = !unread;
    }
}

bool QueryCycle::refill_keeps_failure() {
    if (!failure_emptied || failure_status.empty() || !MyBCInfo::instance()->holds_kept_rows(spec.tag)) return false;
    if (empty_rows) empty_rows();
    grid.show_status(failure_status);
    return true;
}

std::string QueryCycle::refill_status(const std::string& text) const {
    if (failure_status.empty() || !MyBCInfo::instance()->holds_kept_rows(spec.tag)) return text;
    return failure_status;
}

void QueryCycle::tell_holder() {
    const EndNotice& end = spec.end;
    if (!end.data_type || !grid.holder || !grid.holder_msg) return;
    if (end.only_up && !grid.is_up) return;
    // The same message object is reused for each notice, so the account and stock are blanked
    // here, and Update_Form comes after the fields are set.
    NameValue* msg = grid.holder_msg.get();
    if (end.qry_post) msg->set("qry_post", end.qry_post);
    msg->set("data_type", end.data_type);
    if (asked && end.mark_if_asked) MyBCInfo::instance()->setQryFlag(end.mark_if_asked, 0);
    msg->set("acc_mix", "");
    msg->set("stock_id", "");
    grid.holder->Update_Form(msg);
}

// An empty box passes, a known id passes with its name, and an unknown one passes nameless if it
// has 4 to 6 characters: unknown "9999" goes on, unknown "123" stops the run.
bool QueryCycle::stock_box_accepted() {
    const std::string text = trim_blanks(grid.edtstock_id->Text());
    if (text.empty()) return true;
    if (text != grid.edtstock_id->Text()) grid.edtstock_id->setText(text);
    if (NameValue* rec = MyStockBase::instance()->get(text)) {
        grid.labstock_name->setCaption(rec->get("stock_name"));
        return true;
    }
    grid.labstock_name->setCaption("");
    if (text.size() >= 4 && text.size() <= 6) return true;
    grid.show_status("無此股票代碼 !");
    if (grid.edtstock_id->CanFocus()) grid.edtstock_id->SetFocus();
    return false;
}

void QueryCycle::ask_service() {
    BCInfo* bc = MyBCInfo::instance();
    Hourglass wait;
    bool busy_flag = false;
    bool& busy = (spec.extras & kBusyWhileAsking) ? qry_busy : busy_flag;
    BusyWhile busy_run(busy);
    asked = true;
    if (spec.extras & kStampWhenAsking) last_query_time = now();
    log(std::string(spec.asking_log) + "\r\n");
    grid.show_status("查詢中 ..");
    if (on_asking) on_asking();
    // Cleared before the walk, or the fill after a good run could still meet the previous
    // failure's status.
    failure_status.clear();
    failure_emptied = false;
    // The rows of the last whole run stay aside until this one comes whole.
    BCInfo::KeptRows kept = bc->set_aside(spec.tag);
    BCInfo::KeptRows kept_then;
    if (spec.then_tag) kept_then = bc->set_aside(spec.then_tag);
    if (grid.is_up)
        for (const auto& tag : spec.cleared_when_up) bc->clear_list(tag);
    if ((spec.extras & kClearBelowFirst) && grid.holder && grid.holder_msg) {
        grid.holder_msg->set("data_type", "FROM_UP_clear_data");
        grid.holder->Update_Form(grid.holder_msg.get());
    }
    const std::string selection = grid.cbxacc_mix->Text();
    // The grid is set up again only on a change between a single account and "全部", not between two
    // single accounts. An empty prev_selection counts as a single account.
    if ((selection == kAll) != (prev_selection == kAll)) {
        grid.init_grid();
        if (grid.holder && grid.holder_msg) {
            grid.holder_msg->set("data_type", "FROM_UP_ini_gid");
            grid.holder->Update_Form(grid.holder_msg.get());
        }
    }
    prev_selection = selection;
    last_result.clear();
    std::string failed_item;
    const bool data = walk_accounts(last_result, failed_item);
    // Done before after_walk, and for both tags together, so that their rows come from the same
    // earlier state.
    if (!failed_item.empty()) {
        bc->put_back(std::move(kept));
        if (spec.then_tag) bc->put_back(std::move(kept_then));
    }
    if ((spec.extras & kPostYAfterWalk) && grid.holder_msg) grid.holder_msg->set("qry_post", "Y");
    after_walk(data, last_result, failed_item);
}

// The hidden button's enabled state is the lock against a second run while one is under way. A
// refused stock box returns before the holder's message is touched and before tell_holder.
void QueryCycle::btnHideQryClick(TObject*) {
    log("btnHideQryClick  ... \r\n");
    if (!grid.btnHideQry->Enabled()) {
        log(std::string(spec.busy_log) + "\r\n");
        return;
    }
    DisabledWhile running(grid.btnHideQry);
    // Reset here so that tell_holder sees true only if this run reaches ask_service.
    asked = false;
    if ((spec.extras & kStockCheck) && !stock_box_accepted()) return;
    if ((spec.extras & kPostClearedAtStart) && grid.holder_msg) grid.holder_msg->set("qry_post", "");
    if (!MyBCInfo::instance()->getQryFlag(flag_tag())) {
        if (fill) fill();
        if (!(spec.extras & kNoFilterLog)) log("btnHideQryClick, getQryFlag = false ... filter_data() \r\n");
    } else {
        ask_service();
    }
    tell_holder();
}

}  // namespace report
