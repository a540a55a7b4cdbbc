#pragma once
// The quote page's web-service tabs without their grid: the XML service
// envelope and its request code, the cache freshness rule, and the reading
// of the institutional, margin, company, warrant-terms and health-check
// replies into rows. No state, no network: the page sends, these read.
#include <array>
#include <string>
#include <vector>

namespace views::stock_tabs {

// The four weights of the time check number (month, day, minute, second),
// shared with the service; every envelope of the quote page uses them.
inline constexpr std::array<int, 4> check_weights = {7, 3, 11, 13};

// month x w0 + day x w1 + minute x w2 + second x w3 of "yyyymmdd", "hhmmss".
int time_check_number(const std::string& date, const std::string& time);
// Lower-case MD5 hex of "AP" + token + the time check number.
std::string envelope_tcode(const std::string& token, const std::string& date, const std::string& time);

// The RT003 market request of "1000" (l = 1) or "4000" (l = 2).
std::string market_envelope(const std::string& id, const std::string& date, const std::string& time);
std::string warrant_terms_body(const std::string& id, const std::string& date, const std::string& time);
std::string company_body(const std::string& id);
std::string health_body(const std::string& id, const std::string& date, const std::string& time);

// A cached day is current: its date is t_date, or t-1_date while the
// server time is before the transfer time.
bool day_is_current(const std::string& day, const std::string& t_date, const std::string& t1_date,
                    const std::string& now, const std::string& trans_time);
// A cache or reply text that starts with a "yyyy/mm/dd" date.
bool starts_with_date(const std::string& text);

// ---- institutional tab, market view
// ",000000," at characters 9-16.
bool is_market_line(const std::string& line);
// The day map's key: the first 20 Big5 columns, never splitting a character.
std::string market_line_key(const std::string& line);
// "yyyymmdd" of the line as "yyyy/mm/dd" (empty when it has no 8 digits).
std::string market_line_day(const std::string& line);

struct MarketRow {
    std::string day;         // "yyyy/mm/dd"
    std::string amounts[3];  // foreign, trusts, dealers, as received
};
// The shown rows of the day map's lines, newest day first (at most five),
// and the new cache text (the first three lines, each with CR LF).
struct MarketView {
    std::vector<MarketRow> rows;
    std::string cache_text;
};
MarketView market_view(const std::vector<std::string>& lines_newest_first);

// ---- institutional tab, stock view: nets of one line (10 fields)
struct StockNetRow {
    bool filled = false;
    std::string day;
    long long nets[4] = {0, 0, 0, 0};  // foreign, trusts, dealers, all three
    bool red[4] = {false, false, false, false};
};
StockNetRow stock_net_row(const std::string& line);
bool acceptable_history_reply(const std::string& text);

// ---- margin tab: the 13 cells of one line (13 fields), or none
std::vector<std::string> margin_cells(const std::string& line, bool index_figures);

// ---- company and warrant-terms tabs
struct LabelledRow {
    std::string label;
    std::string value;
};
struct LabelledReply {
    std::string message;  // a box to show instead of rows, when not empty
    std::vector<LabelledRow> rows;
};
// company true: the company labels (shown from position 3) and value
// rules; false: the warrant-terms labels (shown from position 2).
LabelledReply read_labelled_reply(const std::string& reply, bool company);
extern const char* const company_labels[25];
extern const char* const warrant_labels[34];

// ---- health-check tab
struct HealthRow {
    std::string trend;
    std::string strategy;
    bool filled = false;
};
struct HealthReply {
    bool changed = false;     // false: the cleared panel stays as it is
    std::string middle_text;  // an error text for the middle row's strategy
    bool error = false;
    HealthRow rows[3];
};
HealthReply read_health_reply(const std::string& reply);

}  // namespace views::stock_tabs
