#pragma once
// The query cycle every account grid runs against the account service: the
// query button with its interval gate, the hidden query that walks the
// accounts of the account box and fills or empties the grid, and the
// end-of-run notice to a holder. Each grid is one CycleSpec row (tags it
// marks, the tag it asks, the request row, the clock, its log word and its
// extras); the grid supplies the fill and the emptying of its own rows.
//
// Mends: an account item shorter than an acc_mix (13 characters) is skipped
// with a log line instead of being cut into a partial account; a walk that
// fails at one account marks the tag stale again and puts the rows of the
// last whole run back in the shared list (BCInfo::set_aside/put_back), so
// the rows the earlier accounts brought are never shown later as the whole
// result, nor an emptied list as an account holding nothing; the disabled
// button, the hourglass and the busy flag are scope guards, so no path
// leaves them set. A reply that failed on the way, came cut off or cannot
// be read (BCInfo::kQueryFailed) ends the walk as a failure but keeps the
// rows the grid showed, with "查詢結果: 查詢失敗" (with "全部", the account
// that failed in brackets) and a log line of the cause; a refill from the
// kept rows keeps saying so (refill_status). The service's own failure
// text empties the grid, and a refill while it stands empties it again
// (refill_keeps_failure). With "全部", an account whose data list is empty
// holds nothing and the walk goes on, as for "無符合之資料". Status times
// are the local clock's also where the gate runs on the server's. With a
// "then" tag (the maintenance ratios' totals) the walk goes by the first
// tag's answer alone: positions that came are shown, and a failed totals
// answer only leaves out the summary block, instead of emptying the grid.
#include <functional>
#include <string>
#include <vector>

class TfrmBGrid;
class TObject;

namespace report {

// What a run tells the holder at its end (both paths, refusals excepted).
struct EndNotice {
    const char* data_type = nullptr;      // none: nothing is sent
    const char* qry_post = nullptr;       // none: holder_msg's qry_post left as it is
    bool only_up = false;                 // only an upper or stand-alone grid sends it
    const char* mark_if_asked = nullptr;  // tag marked stale when the service was asked
};

enum CycleExtra : unsigned {
    kPostClearedAtStart = 1u,  // holder_msg's qry_post emptied as a run starts
    kPostYAfterWalk = 2u,      // holder_msg's qry_post "Y" after the account walk
    kBusyWhileAsking = 4u,     // qry_busy set while the service is asked
    kServerClock = 8u,         // the gate and the last query time on the server clock
    kNoFilterLog = 16u,        // no log line after the refill of an unchanged result
    kTodayDates = 64u,         // the request row ends with "," + today's server date twice
    kClearBelowFirst = 128u,   // "FROM_UP_clear_data" to the holder before the service is asked
    kStampWhenAsking = 256u,   // the last query time is also taken when the service is asked
    kStockCheck = 32u,         // a stock box holding no acceptable id stops the run ("無此股票代碼 !")
};

struct CycleSpec {
    const char* unit;                               // log word ("DepCD")
    std::vector<std::string> marks = {};            // tags the query button marks stale
    const char* tag;                                // tag asked of the service and emptied first
    const char* flag_tag = nullptr;                 // tag whose stale flag is tested (none: `tag`)
    const char* then_tag = nullptr;                 // also emptied, and asked for a single account after its data came
    bool stock_field = false;                       // the request row ends with "," + the stock box's id
    std::vector<std::string> cleared_when_up = {};  // lists also emptied by an upper grid's walk
    unsigned extras = 0;
    EndNotice end = {};
    const char* button_unit = nullptr;  // log word of the query button's first line (none: `unit`)
    const char* accept_word = "set ";   // the accepted-query log line's word before "setQryFlag"
    const char* asking_log = "btnHideQryClick, getQryFlag = true ";     // the run asks the service
    const char* busy_log = "btnHideQry->Enabled == false  ...return ";  // a run already under way
};

// Whether a service answer says the account holds nothing ("無資料", the
// empty text of a short data list, or the service's "無符合之資料").
bool empty_answer(const std::string& result);
// Whether a walk over the accounts goes on past this answer: the service's
// "無符合之資料" says the account holds nothing, and so, with every account
// asked (all), does an empty data list; the walk then goes on with what
// was found. One account alone still reads its empty list as "無資料".
bool walk_goes_on(const std::string& result, bool all);
// "hh:mm:ss" as seconds of the day; -1 for a text that is no such time.
int seconds_of_day(const std::string& hms);
// The least seconds between two button queries: QUERY_INTEVAL as a whole
// number, 3 when empty, 0, negative or not a number.
int query_interval();
// Whether a button query at `now` is refused after the one at `last`.
bool refused_by_gate(const std::string& last, const std::string& now, int interval);
// The request row of one account item: branch + "," + the 7-character
// account (characters 6-11 and 13); false for an item shorter than 13.
bool account_request(const std::string& item, std::string& branch, std::string& account);
// The stock field a request may carry: the id when the basic data knows it
// (no "," can add a field), else the empty text.
std::string request_stock(const std::string& id);
// Appends "hh:mm:ss" + text to log/Bill.log.
void bill_log(const std::string& text);

class QueryCycle {
public:
    QueryCycle(TfrmBGrid& grid, const CycleSpec& spec);

    // The grid's own steps: the refill from the shared list, and the
    // emptying of its rows after a walk without data.
    std::function<void()> fill;
    std::function<void()> empty_rows;
    // The grid's own step as the service is about to be asked (optional).
    std::function<void()> on_asking;

    void btnQueryClick(TObject* Sender);
    void btnHideQryClick(TObject* Sender);
    // The service part of a run on its own (a lower grid asked by its upper
    // one): the list emptied, the accounts walked, the grid filled or
    // emptied, under the hourglass.
    void ask_service();
    // The tag whose stale flag the run tests and the walk's failure sets.
    const char* flag_tag() const { return spec.flag_tag ? spec.flag_tag : spec.tag; }
    // The time texts of this grid's clock.
    std::string now() const;

    const CycleSpec& spec;
    std::string last_query_time;
    std::string prev_selection;
    bool qry_busy = false;
    // Set by the last run: whether the service was asked, and its last text.
    bool asked = false;
    std::string last_result;

    // The status of a refill: the text given, or, while the shared list
    // still holds the rows kept from before this grid's last run failed,
    // that run's failure status.
    std::string refill_status(const std::string& text) const;
    // A refill while this grid's last run ended in the service's own
    // failure text (shown over an emptied grid) and the shared list still
    // holds the rows kept from before: the grid is emptied again under that
    // status, so the answer reads the same before and after the refill.
    // True when it did so (the grid's fill then stops).
    bool refill_keeps_failure();

private:
    void log(const std::string& text) const;
    // False when no data came; failed_item is the account (13 characters)
    // whose answer ended the walk, empty when every account answered.
    bool walk_accounts(std::string& result, std::string& failed_item);
    void after_walk(bool data, const std::string& result, const std::string& failed_item);
    void tell_holder();
    bool stock_box_accepted();

    TfrmBGrid& grid;
    std::string failure_status;
    bool failure_emptied = false;  // failure_status came over an emptied grid
};

}  // namespace report
