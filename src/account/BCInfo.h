#pragma once
// The client of the broker's account-query web service. One service for one
// account (or one stock) per qry_service call; the reply's rows are kept in
// one result list per tag until a view empties it, and eight re-query flags
// tell the views whether the kept rows are still good. GUI thread only; the
// singleton's mutex guards its creation, nothing else.
//
// Settings: DEBUG_BC ("Y": debug log log/<server yyyymmdd>_BILL_CENTER.log),
// DEBUG_BC_POSTDATA ("Y": also the masked request bodies), BILL_ST/BILL_ET
// (the evening window in which every tag reads stale, 17:00:00-17:30:00 when
// empty), BILL_IP (the service host, WEB_IP when empty), WEB_ROOT_POST (the
// service root, "PBMService" when empty), BC_SHARED_TEXT (the eight
// characters shared with the service that end the request-code input,
// kDefaultSharedText when empty), query_post_br/query_post_acc (the branch
// and account the caller is querying, read back into each row).
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/DebugLog.h"
#include "core/NameValue.h"

using BCList = std::vector<std::unique_ptr<NameValue>>;

class BCInfo {
public:
    BCInfo();
    ~BCInfo();
    BCInfo(const BCInfo&) = delete;
    BCInfo& operator=(const BCInfo&) = delete;

    // The request-code text used while BC_SHARED_TEXT is unset.
    static constexpr const char* kDefaultSharedText = "VNTR8A1Q";
    // The same-day inventory reset of a "Dep" reply runs while the server
    // time sorts before this.
    static constexpr const char* kDepResetCutoff = "14:00:00";

    // What qry_service returns when no reply it can read came: the
    // transfer failed, the reply was cut off before its end (inside the
    // data list or one of its rows), or a whole reply answers nothing this
    // request asked (another service's code, no data list, a failure code
    // or an error mark without its text, no response code, or one that is
    // neither a success nor three digits) or holds a row it cannot read (not begun with
    // "<l>", markup inside, fewer fields than its tag's). Nothing is listed
    // then, and the inventory store is left as it was: such a
    // reply never reads as an account holding nothing.
    static constexpr const char* kQueryFailed = "查詢失敗";

    // Posts one request of the tag's service with the data list and lists
    // the reply's rows. Mode 0 lists into the tag's list, 1 lists nothing
    // and returns the raw data list (not for "Dep"), 2 lists realised
    // profit rows into "TEMP". Returns "查詢成功!" when rows were listed,
    // "無資料" for an empty data list, the service's or the server's error
    // text, kQueryFailed for a failed transfer or a reply it cannot read,
    // or the empty text (nothing posted, a data list written "<datalist/>").
    std::string qry_service(const std::string& tag, const std::string& data_list, int mode);
    // What the last qry_service found wrong with a reply that failed with
    // kQueryFailed (what was missing or foreign, its size and masked end);
    // empty after any other answer.
    const std::string& last_fault() const { return fault; }

    // Sets the flag of the tag ("RstSum", "RstDet", "RemMB", "RemMS",
    // "Dep", "MTDet", "TodayPF", "Pay"; "ALL" all eight). With notify 1 it
    // also logs and has the open inventory and bills tab holders told.
    void setQryFlag(const std::string& tag, int notify);
    // Whether the tag's rows must be fetched again now: every tag in the
    // evening window BILL_ST..BILL_ET, "Dep" also from 13:30 to 14:44:59
    // (server time), otherwise the tag's flag.
    bool getQryFlag(const std::string& tag);
    // Clears one flag (what clearing a result list does to it).
    void clear_flag(const std::string& tag);
    // How often the tag has been marked stale ("ALL" counts for each): a
    // reader that marked it itself knows whether anyone else has since.
    std::uint64_t stale_marks(const std::string& tag) const;
    // Whether the tag reads stale now whatever its flag (the service's
    // forced windows of getQryFlag): the reason text, or empty.
    std::string forced_window(const std::string& tag) const;

    // Frees the rows of the tag's list (and of its summary) and clears the
    // tag's flag. "PayNAG" clears the "Pay" flag.
    void clear_list(const std::string& tag);
    // Every list emptied, then every flag set.
    void clear_data();

    // The rows of a tag's list (and of its summary) while a new query of
    // the tag runs. set_aside empties the list as clear_list does and hands
    // its rows over; put_back brings them back in place of what a query
    // that did not come whole listed, so the shared list always holds the
    // last whole answer. A list emptied in between (clear_list, clear_data)
    // stays empty: the kept rows are dropped.
    struct KeptRows {
        std::string tag;
        BCList rows, summary;
        std::uint64_t emptied = 0;
    };
    KeptRows set_aside(const std::string& tag);
    void put_back(KeptRows kept);
    // Whether the tag's list holds rows put back after a query that did not
    // come whole (until the tag's list is next emptied).
    bool holds_kept_rows(const std::string& tag) const;
    // The tag's list, still owned here; null for a tag without one.
    const BCList* get_qry_list(const std::string& tag);

    // Turns the reply's data list into rows of the tag; returns the number
    // of rows listed (for "stock_margin_tbl" the lines read).
    int insertToList(const std::string& tag, const std::string& data_list, int mode);
    // Takes the row into the tag's list: true when appended as a new row,
    // false when folded into an older "Dep" row (row freed, null) or when
    // the tag has no list (row left with the caller).
    bool add_row(const std::string& tag, std::unique_ptr<NameValue>& row);

private:
    BCList* list_of(const std::string& tag);
    BCList* summary_of(const std::string& tag);
    // clear_list's steps; the rows go to `kept` when given, else are freed.
    void empty_list(const std::string& tag, KeptRows* kept);
    bool* flag_of(const std::string& tag);

    // Steps of a query.
    std::string check_reply(const std::string& tag, const std::string& code, const std::string& data_list, int mode,
                            const std::string& reply, int& count);
    // Why a reply is not whole (empty when it is): its envelope, data list
    // or last row has no end.
    static std::string cut_in(const std::string& reply);
    // Notes why the reply cannot be read (for last_fault and the log) and
    // gives kQueryFailed.
    std::string unreadable(const std::string& why, const std::string& reply);
    // The same-day reset of the account's inventory, then its rows (read
    // and found whole already) listed; list_element: the reply had a
    // "<datalist>" element.
    std::string list_dep_reply(const std::string& data_list, const std::string& rows, bool list_element, int& count);
    std::string same_day_reset_key(const std::string& data_list);

    // Row builders of insertToList, one per tag family.
    int insert_dep(const std::vector<std::string>& lines);
    int insert_rem(const std::string& tag, const std::vector<std::string>& lines);
    int insert_stock_margin(const std::vector<std::string>& lines);
    int insert_profit(const std::string& tag, const std::vector<std::string>& lines, int mode);
    int insert_settlement(const std::string& tag, const std::vector<std::string>& lines);

    account::DebugLog log;
    std::string fault;
    std::map<std::string, std::uint64_t> marks;
    std::uint64_t marks_of_all = 0;
    std::map<std::string, std::uint64_t> emptied;  // times each list was emptied
    std::map<std::string, bool> kept_back;         // the list holds put-back rows
    BCList lstRstSum, lstRstDet, lstAGPFSum, lstDep, lstRemMB, lstRemMS, lstPayNAG, lstPayNAGSum, lstPayAG, lstTodayPF,
            lstTEMP, lstMTDet, lstMTSum;
    bool reQryRstSum = true, reQryRstDet = true, reQryMb = true, reQryMs = true;
    bool reQryDep = true, reQryMT = true, reQryTPF = true, reQryPay = true;
    NameValue dep_msg;
};

typedef ACE_Singleton<BCInfo, ACE_Recursive_Thread_Mutex> MyBCInfo;
