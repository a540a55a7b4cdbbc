// The bar history: day prices (plain and adjusted), institutional and
// margin figures, and one-minute bars, from the cache files under KD/, KD_O/
// and KD5/ and from the web service, which is asked only for what is newer
// than the newest cached date.
//
// Cache rules this loader keeps (they protect what the files hold):
//   - a line or minute day dated after the load's target date (the day in
//     progress) becomes bars but is never cached; such lines in an old cache
//     are ignored, so they can never stand in for the finished day;
//   - merged lines are ordered newest first, one per date, the download
//     winning over the cache;
//   - "hold" and "mbs" files keep every well-formed line as received,
//     whether or not a day bar takes it (the quote page reads them whole);
//   - a minute reply is taken only when it begins with a date and its
//     elements pair up; otherwise the cache alone is used and its file is
//     left as it is; the file holds each date once and the newest 60 days;
//   - a day cache that may have lost days (a line that is none of its
//     kind, fewer lines than its last whole write left, which is recorded
//     beside it in "<file>.lines", or such a record that does not read as
//     a count) is not built on: the whole
//     history is asked for, and the cache's lines are shown only when that
//     cannot be had;
//   - a day file is written only from a merge that holds the history whole:
//     never from a reply with a line a broken transfer makes (cut short,
//     run together with the next, a control byte, a date, price or volume
//     that reads as none, a price far outside the day's range, anywhere in
//     it), an empty line between its lines or dates out of their
//     newest-first order, a failed full download or a cache in doubt; a
//     byte-order mark before the first line, line breaks before the first
//     line, after the last, between the adjusted answer's rows and before
//     a row's "</l>" are passed over;
//   - the chart shows every bar a line gives, whether or not the file is
//     written; prices a tick out of their order, a change that is text and
//     fields after the seventh (dates among them) are the service's data
//     and are written as they came; a whole reply loses only the server's
//     own filtered lines (a price of 0, a day without volume, a suspended
//     day written "--");
//   - replies and files may end their lines in CR LF, CR, LF or CR CR LF;
//   - an id that is no safe file name loads nothing; a failed write keeps
//     the old file and is logged; ids go into requests percent-encoded
//     wherever they hold more than letters, digits, ".", "-" and "_".
#include "stores/StockBase.h"

#include "chart/TfrmSuperSk.h"

#include <ace/UUID.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "trade/TDay.h"

namespace {

bool is_bar_date(const std::string& d) { return d.size() == 10 && d[4] == '/' && d[7] == '/'; }

std::string new_uuid() {
    auto& hook = core::hooks();
    if (hook.get_uuid) return hook.get_uuid();
    ACE_Utils::UUID* uuid = ACE_Utils::UUID_GENERATOR::instance()->generate_UUID();
    if (!uuid) return {};
    std::string text = uuid->to_string()->c_str();
    delete uuid;
    return text;
}

std::string request_code() {
    const std::string ticket = MyGVar::instance()->get("Ticket");
    const std::string uuid = new_uuid();
    const std::string tcode = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
    return "&tcode=" + tcode + "&uuid=" + uuid + "&ticket=" + ticket;
}

// A value for a request field: letters, digits, ".", "-" and "_" as they
// stand (every id the broker lists), any other byte percent-encoded, so a
// value can never end its field or add one ("&", "=", "#", "?", "%", "+").
std::string request_field(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '.' || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string xml_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string remove_all(std::string text, const std::string& what, const std::string& with = {}) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

bool unusable_day_reply(const std::string& reply) {
    return reply.empty() || reply == "0" || reply.find("<!") != std::string::npos ||
           reply.find("識別碼") != std::string::npos || reply.rfind("(error)", 0) == 0 ||
           reply.rfind("(exception)", 0) == 0;
}

// A reply's lines, ended by CR LF, a lone CR or a lone LF (the text after
// the last end is a line when it is not empty). CRs right before an LF are
// one end with it: a text converted twice ends its lines in CR CR LF, which
// holds no empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n') continue;
        out.push_back(text.substr(start, at - start));
        if (c == '\r') {
            std::size_t next = at + 1;
            while (next < text.size() && text[next] == '\r') ++next;
            if (next < text.size() && text[next] == '\n') at = next;
        }
        start = at + 1;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// The text without the UTF-8 byte-order mark a reply may begin with. The
// day requests ask the web client to read a reply that begins with the mark
// as UTF-8 whatever its content type says: no Big5 text begins a day line
// so, and read as Big5 the mark would spoil the first line.
std::string without_byte_order_mark(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

std::string date_of_line(const std::string& line) { return line.substr(0, line.find(',')); }

// Newest date first, each date once (the first seen wins: the download is
// put in front of the cache). Lines without a bar date keep their order at
// the end, where the parse notes and drops them.
std::vector<std::string> order_day_lines(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::size_t>> dated;
    std::vector<std::string> undated;
    std::set<std::string> seen;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty()) continue;
        const std::string d = date_of_line(line);
        if (!is_bar_date(d)) {
            undated.push_back(line);
            continue;
        }
        if (!seen.insert(d).second) continue;
        dated.emplace_back(d, n);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (const auto& [d, n] : dated) out.push_back(lines[n]);
    out.insert(out.end(), undated.begin(), undated.end());
    return out;
}

std::string previous_calendar_day(const std::string& yyyymmdd_slash) {
    // "yyyy/mm/dd" minus one day, day 0 becoming 31 of the month before.
    int y = to_int(yyyymmdd_slash.substr(0, 4)), m = to_int(yyyymmdd_slash.substr(5, 2)),
        d = to_int(yyyymmdd_slash.substr(8, 2)) - 1;
    if (d == 0) {
        d = 31;
        if (--m == 0) {
            m = 12;
            --y;
        }
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

void error_box(const std::string& text) { MessageBox(nullptr, text, "訊息視窗", MB_ICONERROR | MB_TOPMOST); }

class SavedCursor {
public:
    SavedCursor() {
        if (Screen) {
            saved = Screen->Cursor();
            Screen->setCursor(crHourGlass);
        }
    }
    ~SavedCursor() {
        if (Screen) Screen->setCursor(saved);
    }

private:
    TCursor saved = crDefault;
};

bool replace_file(TfrmSuperSk& host, const std::string& path, const std::string& text) {
    std::string why;
    if (platform::atomic_write(path, text, &why)) return true;
    host.write_log(" cache write failed, file= " + path + ", why= " + why + " \n");
    return false;
}

// A decimal number as the servers write them: a sign, digits with at most
// one point, an exponent; blanks around it are let be.
bool is_number_text(const std::string& text_in) {
    const std::string text = trim_blanks(text_in);
    std::size_t at = 0, digits = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++digits;
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponent = 0;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++exponent;
        if (exponent == 0) return false;
    }
    return at == text.size();
}

// The value a number text stands for, NaN when it is none or lies beyond
// the range of a double (such a text reads as 0 in the bars).
double number_value(const std::string& text_in) {
    if (!is_number_text(text_in)) return std::numeric_limits<double>::quiet_NaN();
    std::string text = trim_blanks(text_in);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// "yyyy/mm/dd" of digits naming a day of the calendar.
bool valid_bar_date(const std::string& d) {
    if (!is_bar_date(d)) return false;
    for (std::size_t n = 0; n < d.size(); ++n)
        if (n != 4 && n != 7 && !std::isdigit(static_cast<unsigned char>(d[n]))) return false;
    const int year = to_int(d.substr(0, 4)), month = to_int(d.substr(5, 2)), day = to_int(d.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// Where a date "dddd/dd/dd" begins in a field (npos when it holds none
// from `from` on).
std::size_t date_in(const std::string& field, std::size_t from = 0) {
    auto digits = [&](std::size_t at, std::size_t count) {
        for (std::size_t n = at; n < at + count; ++n)
            if (!std::isdigit(static_cast<unsigned char>(field[n]))) return false;
        return true;
    };
    for (std::size_t at = from; at + 10 <= field.size(); ++at)
        if (field[at + 4] == '/' && field[at + 7] == '/' && digits(at, 4) && digits(at + 5, 2) && digits(at + 8, 2))
            return at;
    return std::string::npos;
}

// Whether a field ends in a date "dddd/dd/dd" (a field that is one among
// them).
bool ends_in_date(const std::string& field) {
    return field.size() >= 10 && date_in(field, field.size() - 10) == field.size() - 10;
}

// Whether a field ends in a date glued to the text before it
// ("X2026/06/22", "台積電2026/06/22", "52.12026/06/22", "--2026/06/22"): the
// next line's date joined to what was left of this line's last field where
// the break was lost. A date the service writes inside a note stands apart
// from the note's text, after a blank, a tab, "~", "-", "(" or ":" ("X
// 2026/07/15", "13:30:00 2026/07/15", "2026/07/01~2026/07/15"); before such
// marks alone there is no text (the service's "--" for a field without a
// value), so a date after them is joined to the field.
bool holds_glued_date(const std::string& field) {
    const std::string text = trim_blanks(field);
    if (text.size() <= 10 || !ends_in_date(text)) return false;
    const std::size_t before = text.find_last_not_of(" \t~-(:", text.size() - 11);
    return before == std::string::npos || before == text.size() - 11;
}

// Whether the fields from `at` on hold the next line run on where a line
// break was lost: a field that ends in a date glued to the text before it, however
// few fields follow it (the reply may be cut right after it), or a field
// that ends in a date with six fields or more after it (the next line's
// prices, volume and change). A date or date-time that is a field of its
// own, the last field or with fewer fields after it, is the service's.
bool holds_run_on_line(const std::vector<std::string>& f, std::size_t at) {
    for (std::size_t n = at; n < f.size(); ++n) {
        if (holds_glued_date(f[n])) return true;
        if (n + 6 < f.size() && ends_in_date(f[n])) return true;
    }
    return false;
}

// The decimals a number text is written with ("56.05" 2, "56" 0, "5.6e-1"
// 2), at most 9.
int decimals_of(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::size_t e = text.find_first_of("eE");
    long places = 0;
    if (point != std::string::npos) places = static_cast<long>((e == std::string::npos ? text.size() : e) - point - 1);
    if (e != std::string::npos) {
        const double exponent = number_value("1" + text.substr(e));
        if (!(std::fabs(exponent) < 1e9)) return 9;
        places -= std::lround(std::log10(exponent));
    }
    return static_cast<int>(std::clamp(places, 0L, 9L));
}

// A control byte other than a tab: no text of the servers holds one, and
// the number readings would trim it away ("80.\x11" reads 80).
bool holds_control_byte(const std::string& line) {
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) return true;
    }
    return false;
}

// The price a suspended day is written with: the day had no trades.
bool is_no_price(const std::string& field) { return field == "--"; }

// What a day line is, the rule by which a reply or a cache counts as whole:
//   data      a bar (or a day's figures) the file keeps;
//   filtered  a line of its kind as the server writes it whose values make
//             no bar: a price of 0, a day without volume, a suspended day
//             written "--" for its prices and 0, "--" or nothing for its
//             volume;
//   damaged   what a broken transfer or conversion makes: a line cut short,
//             a control byte (a NUL among them), two lines run together, a
//             date, price or volume that does not read as one, a price far
//             outside the day's range.
// Every line has a valid date. A price line has seven fields or more and
// no control byte but a tab; open, high, low and close are numbers the bar
// reads as they stand, above 0 or the server's 0, or "--" on a day without
// trades; the volume (not read for a foreign index) a number, 0 or above;
// the change is there, not ending in its point ("52." is a number cut
// short), and a change that is text (an ex-right day's "X0.50", "--")
// reads as 0. The prices may stand a tick out of their order (the service
// rounds), never beyond the day's low and high by more than a tenth of the
// high, which the daily limit alone forbids; the tenth is 0.1 at least,
// the largest tick of any price under 1 (an option's), and the bound is
// compared at the prices' own decimals, so no tick out of order is refused
// at any price. The fields after the seventh are not read, and a date or
// date-time there that is a field of its own is the service's; but the
// change holding a date, a later field ending in a date glued to the text
// before it (however few fields follow it), or a later field ending in a date with
// six fields or more after it (the next line's prices, volume and change),
// is the next line run on where a line break was lost, whatever this line's
// last field held. The figures of
// "hold" and "mbs" read as 0 when they are no number, as they always have;
// only their count is checked.
enum class DayLine { data, filtered, damaged };

DayLine read_day_line(const std::string& kind, const std::vector<std::string>& f, const std::string& mt) {
    if (f.empty() || !valid_bar_date(f[0])) return DayLine::damaged;
    if (kind == "hold") return f.size() >= 10 ? DayLine::data : DayLine::damaged;
    if (kind == "mbs") return f.size() >= 3 ? DayLine::data : DayLine::damaged;
    if (f.size() < 7) return DayLine::damaged;
    for (const std::string& field : f)
        if (holds_control_byte(field)) return DayLine::damaged;
    bool zero = false, no_trades = false;
    double price[4] = {};
    for (std::size_t n = 1; n <= 4; ++n) {
        if (is_no_price(f[n])) {
            no_trades = true;
            continue;
        }
        // The bar reads the price without trimming: the text's own value
        // must be what the bar gets, or the day would silently go.
        const double v = number_value(f[n]);
        if (!(v >= 0) || to_float(f[n]) != v) return DayLine::damaged;
        if (v == 0) zero = true;
        price[n - 1] = v;
    }
    if (mt != "6") {
        if (no_trades && (f[5].empty() || is_no_price(f[5]))) {
            zero = true;
        } else {
            const double volume = number_value(f[5]);
            if (!(volume >= 0) || to_float_trim(f[5]) != volume) return DayLine::damaged;
            if (volume * (mt == "9" ? 0.01 : 1.0) <= 0) zero = true;
            // Prices missing on a day that traded are none the server writes.
            if (no_trades && !zero) return DayLine::damaged;
        }
    }
    // A line that ends at the comma before its change, or at the change's
    // point, was cut there.
    if (f[6].empty() || f[6].back() == '.' || date_in(f[6]) != std::string::npos) return DayLine::damaged;
    if (holds_run_on_line(f, 7)) return DayLine::damaged;
    if (zero || no_trades) return DayLine::filtered;
    // The range is compared in units of the prices' finest decimal, where
    // every price is a whole number: 0.7 + 0.1 is no less than 0.8 there.
    int places = 0;
    for (std::size_t n = 1; n <= 4; ++n) places = std::max(places, decimals_of(trim_blanks(f[n])));
    const double unit = std::pow(10.0, places);
    double in_units[4];
    for (std::size_t n = 0; n < 4; ++n) in_units[n] = std::round(price[n] * unit);
    const double open = in_units[0], high = in_units[1], low = in_units[2], close = in_units[3];
    const double slack = std::max(high / 10, unit / 10);
    for (const double v : {open, low, close})
        if (v > high + slack) return DayLine::damaged;
    for (const double v : {open, close})
        if (v < low - slack) return DayLine::damaged;
    return DayLine::data;
}

DayLine read_day_line(const std::string& kind, const std::string& line, const std::string& mt) {
    auto fields = split_to_list(line, ",");
    return fields ? read_day_line(kind, *fields, mt) : DayLine::damaged;
}

// A day file's record of how many lines its last whole write left in it,
// "<file>.lines".
std::string day_lines_record(const std::string& file) { return file + ".lines"; }

// The count the record holds; kNoLineRecord without a record (a cache of
// before the records), kDamagedLineRecord for a record that is there but
// does not read as a count, which leaves the cache in doubt.
constexpr int kNoLineRecord = -1;
constexpr int kDamagedLineRecord = -2;

int recorded_day_lines(const std::string& file) {
    const std::string record = day_lines_record(file);
    if (!FileExists(record)) return kNoLineRecord;
    std::string raw;
    if (!platform::read_file(record, raw)) return kDamagedLineRecord;
    const std::string text = trim_blanks(remove_all(raw, "\r\n"));
    return is_digit_text(text) && text.size() < 10 ? to_int(text) : kDamagedLineRecord;
}

void record_day_lines(TfrmSuperSk& host, const std::string& file, const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    replace_file(host, day_lines_record(file), std::to_string(lines) + "\r\n");
}

// Why a day cache cannot be trusted to hold its history whole ("" when it
// can): a line that is none of its kind (a file cut inside a line, or
// damaged), a line record that does not read as a count, or fewer lines
// than the last whole write left in it.
std::string day_cache_doubt(const std::string& kind, const std::vector<std::string>& lines, const std::string& mt,
                            int recorded) {
    for (const std::string& line : lines)
        if (read_day_line(kind, line, mt) != DayLine::data) return "bad line: " + line;
    if (recorded == kDamagedLineRecord) return "line record damaged";
    if (recorded >= 0 && static_cast<int>(lines.size()) < recorded)
        return std::to_string(lines.size()) + " of " + std::to_string(recorded) + " lines";
    return {};
}

// Why a usable reply did not come whole ("" when it did): a line damaged
// (a download cut short ends inside a line; a damaged one may sit
// anywhere), an empty line between two lines, dates that are not strictly
// newest first (a line repeated, moved or changed), or no line at all.
// Line breaks before the first line and after the last are passed over.
// What such a reply holds is shown but never written: the parse keeps the
// data lines of a whole reply and only them, so every line it leaves out
// is one of the server's own filtered ones.
std::string day_reply_doubt(const std::string& kind, const std::vector<std::string>& lines, const std::string& mt) {
    std::string newer;
    bool gap = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            gap = !newer.empty();
            continue;
        }
        if (gap) return "empty line before: " + line;
        if (read_day_line(kind, line, mt) == DayLine::damaged) return "bad line: " + line;
        const std::string date = date_of_line(line);
        if (!newer.empty() && !(date < newer)) return "not newest first: " + line;
        newer = date;
    }
    return newer.empty() ? "no line" : std::string();
}

// The rows of the adjusted answer, "<l>" removed and each "</l>" made a
// line end. Line breaks the service writes between one row's "</l>" and
// the next "<l>" (or around the rows) are no rows, so they are dropped
// first, and so are a row's own breaks before its "</l>"; an empty row
// "<l></l>" stays an empty line.
std::string adjusted_rows(const std::string& text) {
    std::string out;
    std::size_t row = 0;  // where the row being read begins in `out`
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 4, "</l>") == 0) {
            while (out.size() > row && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
            out += "\r\n";
            row = out.size();
            at += 4;
            std::size_t next = at;
            while (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
            if (next == text.size() || text.compare(next, 3, "<l>") == 0) at = next;
        } else if (text.compare(at, 3, "<l>") == 0) {
            at += 3;
            row = out.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// The parse note KDerr.log holds the last problem only; a load keeps its
// newest note and writes it once.
std::string parse_note(const std::string& id, const std::string& line, const char* note) {
    return id + ":" + line + note + "\r\n";
}

void write_parse_note(const std::string& folder, const std::string& note) {
    if (!note.empty()) platform::atomic_write(folder + "/KDerr.log", note);
}

// A figure of the institutional and margin lines as a 32-bit whole number,
// truncated toward zero: a negative one (or no number at all) is 0, one past
// the 32-bit range the largest value, never a cast that does not fit.
std::int32_t whole_figure(double v) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------- day history

void TfrmSuperSk::insert_KMap_tick(const std::string& kind) {
    if (!m_sbase) return;
    const std::string id = m_sbase->get("stock_id");
    GVar* g = MyGVar::instance();
    std::string web_root = g->get("WEB_ROOT");
    if (web_root.empty()) web_root = "VozOzar";
    if (kind != "tick" && m_mt != "1" && m_mt != "2" && m_mt != "9") return;
    if (kind != "tick" && kind != "hold" && kind != "mbs") return;
    std::string why;
    if (!platform::is_safe_name(id, &why)) {
        write_log(" insert_KMap_tick, refused id= " + id + ", " + why + " \n");
        return;
    }
    const bool adjusted = kind == "tick" && cbxKType->ItemIndex() == 1;
    const std::string folder_name = adjusted ? "KD_O" : "KD";
    const std::string folder = platform::base_folder() + "/" + folder_name;
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
        error_box("新增 " + folder_name + " 目錄錯誤!");
        return;
    }
    const std::string file = folder + "/" + id + "." + kind;
    if (kind == "tick") {
        const std::int32_t seq = m_today_bar.seq;
        m_today_bar = chart::Data_Base();
        m_today_bar.seq = seq;
        bump_generation();
    }

    // Dates of this load.
    const std::string now = server_now();
    const std::string today = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : std::string();
    TDay* tday = MyTDay::instance();
    const std::string t_date = tday->get_value("t_date"), t1_date = tday->get_value("t-1_date");
    const std::string stop = g->get("INFO_STOP_TIME");
    std::string hold_time = g->get("HOLD_TRANS_TIME"), mbs_time = g->get("MBS_TRANS_TIME");
    if (hold_time.empty()) hold_time = "16:30:00";
    if (mbs_time.empty()) mbs_time = "21:40:00";
    std::string target;
    if (m_mt == "6" && kind == "tick") {
        const std::string xact = m_sbase->get("xact_date");
        if (xact.size() == 8) {
            info_date = xact.substr(0, 4) + "/" + xact.substr(4, 2) + "/" + xact.substr(6, 2);
            target = previous_calendar_day(info_date);
        } else {
            info_date = xact;
        }
        write_log(" insert_KMap_tick ... MT=6, info_date= " + info_date + ", t1= " + target + " \n");
    } else if (today == t_date) {
        if (!stop.empty() && time < stop) {
            info_date = target = t1_date;
        } else {
            info_date = t_date;
            if (kind == "tick")
                target = t1_date;
            else
                target = time > (kind == "hold" ? hold_time : mbs_time) ? t_date : t1_date;
        }
    } else if (t_date.empty()) {
        info_date.clear();
    } else if (t_date > today) {
        info_date = target = t1_date;
    }

    // The cache: valid when its first field is a bar date; lines after the
    // target date (a day in progress) are ignored.
    std::string cached = read_file_text(file);
    const bool cache_file = !cached.empty();
    if (cached.empty() || cached.find("<!") != std::string::npos || !is_bar_date(date_of_line(cached))) cached.clear();
    std::vector<std::string> file_lines;
    for (std::string& line : split_lines(cached))
        if (!line.empty()) file_lines.push_back(std::move(line));
    std::vector<std::string> cached_lines;
    for (const std::string& line : file_lines) {
        if (!target.empty() && is_bar_date(date_of_line(line)) && date_of_line(line) > target) continue;
        cached_lines.push_back(line);
    }
    std::string last_day = "1911/01/01";
    if (!cached_lines.empty() && is_bar_date(date_of_line(cached_lines.front())))
        last_day = date_of_line(cached_lines.front());
    else
        cached_lines.clear();
    // A cache that may have lost days is not built on: the whole history is
    // asked for, and its lines are shown only when that cannot be had.
    std::string doubt;
    if (cache_file && cached.empty())
        doubt = "no bar date first";
    else if (!cached.empty())
        doubt = day_cache_doubt(kind, file_lines, m_mt, recorded_day_lines(file));
    const bool cache_whole = doubt.empty();
    std::vector<std::string> doubted_lines;
    if (!cache_whole) {
        write_log(" insert_KMap_tick, cache not whole (" + cut_big5_width(doubt, 120) + "), ask all \n");
        doubted_lines = std::move(cached_lines);
        cached_lines.clear();
        last_day = "1911/01/01";
    }

    write_log(" insert_KMap_tick, info_date= " + info_date + ", t1d= " + target + ", last_day= " + last_day +
              (adjusted ? " (DIV)" : "") + " \n");
    if (info_date.empty()) return;
    SavedCursor busy;

    std::vector<std::string> merged;
    bool only_cache = false;
    // The file is written only from a merge that holds the history whole:
    // a reply cut inside a line, a cache in doubt or a reply that failed
    // with nothing cached leave it as it is.
    bool merge_whole = false;
    if (target > last_day || !cache_whole) {
        if (g->get("FILE_SK") == "Y") {
            last_day = "0000/00/00";
            cached_lines.clear();
            write_log(" all ... \n");
        }
        if (adjusted) {
            cached_lines.clear();
            last_day = "0000/00/00";
            const bool warrant = id.size() == 6 && [&] {
                const int head = to_int(id.substr(0, 2));
                return is_digit_text(id.substr(0, 2)) && ((head >= 3 && head <= 8) || (head >= 70 && head <= 79));
            }();
            if ((m_mt != "1" && m_mt != "2") || warrant) {
                MessageBox(nullptr, warrant ? "無還原K線 (權證)!" : "無還原K線 !", "訊息視窗",
                           MB_ICONINFORMATION | MB_TOPMOST);
                select_kind_quietly(0);
                return;
            }
            const std::string ticket = g->get("Ticket");
            const std::string body = WINURL::url_encode("<r><svcType>WEB</svcType><sid>" + xml_escape(ticket) +
                                                        "</sid><svcToken>KDStock_DIV</svcToken><stockid>" +
                                                        xml_escape(id) + "</stockid><max_rec>2200</max_rec></r>");
            const std::string answer = MyWINURL::instance()->send_post("/MoMExch/Query/KDStockX.aspx", body, "",
                                                                       WINURL::ReplyText::marked_utf8);
            write_raw_log("ret = " + cut_big5_width(answer, 200) + "  \n.....\n");
            std::string lines;
            const std::size_t a = answer.find("<kLine>");
            const std::size_t b = a == std::string::npos ? a : answer.find("</kLine>", a);
            if (a != std::string::npos && b != std::string::npos) lines = answer.substr(a + 7, b - a - 7);
            lines = without_byte_order_mark(lines);
            if (lines.find("<l>") != std::string::npos) lines = adjusted_rows(lines);
            const std::vector<std::string> answer_lines = split_lines(lines);
            const std::string reply_doubt = day_reply_doubt(kind, answer_lines, m_mt);
            merge_whole = reply_doubt.empty();
            if (!merge_whole && !answer_lines.empty())
                write_log(" insert_KMap_tick, reply not whole (" + cut_big5_width(reply_doubt, 120) +
                          "), the file is kept \n");
            merged = order_day_lines(answer_lines);
        } else {
            std::string reply;
            write_log(" url... get ... st... \n");
            if (kind == "tick") {
                std::string body = "=scvType=AP&last_day=" + last_day;
                if (m_mt != "3") {
                    body += "&stockid=" + request_field(id) + "&style=";
                } else {
                    std::string comn = m_sbase->get("comn"), month = m_sbase->get("yyyymm");
                    const bool option = m_sbase->get("FO") == "O";
                    if (comn.empty())
                        comn = option ? id.substr(0, 3) : id.substr(0, id.size() >= 2 ? id.size() - 2 : 0);
                    if (month.empty()) month = fo_code_to_month(id);
                    std::string cp = " ", strike = "0";
                    if (option) {
                        cp = m_sbase->get("CP");
                        if (cp.empty()) cp = fo_call_put(id);
                        strike = m_sbase->get("eprice");
                        if (strike.empty())
                            strike = MyStockBase::instance()->fo_price_text(id, to_int_trim(m_sbase->get("dp")));
                    }
                    body += "&style=FEX&comn=" + request_field(comn) + "&stock=" + request_field(month) +
                            "&poc=" + WINURL::url_encode(cp) + "&eprice=" + WINURL::url_encode(strike);
                }
                reply = MyWINURL::instance()->send_post("/" + web_root + "/Query/getKData.aspx", body + request_code(),
                                                        "", WINURL::ReplyText::marked_utf8);
            } else {
                const std::string page = kind == "hold" ? "/Query/getStkLegalBS.aspx" : "/Query/getStkTopMBS.aspx";
                reply = MyWINURL::instance()->send_get("/" + web_root + page + "?stockid=" + request_field(id) +
                                                               "&last_day=" + last_day + request_code(),
                                                       "", WINURL::ReplyText::marked_utf8);
            }
            write_log(" url... get ... ed... \n");
            reply = without_byte_order_mark(reply);
            if (reply.find("<l>") != std::string::npos) reply = remove_all(remove_all(reply, "<l>"), "</l>");
            std::vector<std::string> lines;
            if (!unusable_day_reply(reply)) {
                lines = split_lines(reply);
                const std::string reply_doubt = day_reply_doubt(kind, lines, m_mt);
                merge_whole = reply_doubt.empty();
                if (!merge_whole)
                    write_log(" insert_KMap_tick, reply not whole (" + cut_big5_width(reply_doubt, 120) +
                              "), the file is kept \n");
                lines.insert(lines.end(), cached_lines.begin(), cached_lines.end());
            } else if (!cache_whole) {
                lines = doubted_lines;  // the whole history could not be had: what the cache holds, unwritten
            } else {
                lines = cached_lines;
                merge_whole = !cached_lines.empty();
            }
            merged = order_day_lines(lines);
        }
    } else {
        merged = cached_lines;
        only_cache = true;
        write_log(" only read local file \n");
    }

    if (kind == "tick")
        for (TLabel* l : {lblOpen, lblHigh, lblLow, lblPr, lblUpDn, lblQty}) l->setCaption("");

    bool any_text = false;
    for (const std::string& l : merged)
        if (!l.empty()) any_text = true;
    std::string accepted;
    if (!any_text) {
        if (kind == "tick") {
            m_cur_bars = nullptr;
            asp_st_date = target;
            syncAction("KMap", "empty", "");
        }
    } else {
        write_log(" deal_data...st... \n");
        accepted = parse_day_lines(kind, merged, target, t_date, folder, id, only_cache);
        write_log(" deal_data...ed... \n");
        if (const chart::Data_Base* newest = m_day_bars.find(Min_tick); newest && kind == "tick")
            asp_st_date = newest->Date;
    }
    if (!only_cache && merge_whole && replace_file(*this, file, accepted)) record_day_lines(*this, file, accepted);
    write_log(" end.. \n");
}

std::string TfrmSuperSk::parse_day_lines(const std::string& kind, const std::vector<std::string>& lines,
                                         const std::string& target, const std::string& t_date,
                                         const std::string& folder, const std::string& id, bool only_cache) {
    std::string accepted;
    const bool tick = kind == "tick";
    if (tick) {
        Max_tick = 0;
        Min_tick = 1;
        m_view_start = 1;
        m_day_k_type = cbxKType->ItemIndex() == 1 ? 1 : 0;
    }
    std::string note;
    auto cursor = m_day_bars.begin();
    bool past_oldest = m_day_bars.empty();
    bool first = true;
    auto cacheable = [&](const std::string& date) { return target.empty() || date <= target; };
    auto keep = [&](const std::string& line) {
        if (!only_cache) accepted += line + "\r\n";
    };
    for (const std::string& line : lines) {
        if (tick && first) asp_st_date = line.substr(0, 10);
        first = false;
        if (line.empty()) continue;
        auto fields = split_to_list(line, ",");
        if (!fields) continue;
        const std::vector<std::string>& f = *fields;
        const std::string& date = f[0];
        if (date.empty()) {
            note = parse_note(id, line, " str_date ==  ");
            continue;
        }
        if (tick) {
            if (f.size() < 7) continue;
            chart::Data_Base bar;
            bar.Date = date;
            bar.Open = to_float(f[1]);
            bar.High = to_float(f[2]);
            bar.Low = to_float(f[3]);
            bar.Close = to_float(f[4]);
            bar.tQ = m_mt == "6" ? 0 : to_float_trim(f[5]) * (m_mt == "9" ? 0.01 : 1.0);
            bar.Change = to_float(f[6]);
            // The bars the chart shows, whether or not the file is written:
            // a day up to info_date with prices above 0 and a volume
            // (a foreign index has none).
            const bool stored = is_bar_date(date) && date <= info_date && bar.Open > 0 && bar.High > 0 && bar.Low > 0 &&
                                bar.Close > 0 && (bar.tQ > 0 || m_mt == "6");
            if (!stored) {
                if (!is_bar_date(date)) note = parse_note(id, line, " try .. catch ");
                continue;
            }
            if (date != info_date) ++Max_tick;
            bar.seq = Max_tick;
            m_day_bars[Max_tick] = bar;
            if (Max_tick > 1)
                if (chart::Data_Base* newer = m_day_bars.find(Max_tick - 1)) newer->Change = newer->Close - bar.Close;
            if (cacheable(date)) keep(line);
            continue;
        }
        // "hold" and "mbs": figures into the day bars of the same date.
        if (read_day_line(kind, f, m_mt) != DayLine::data) {
            if (!is_bar_date(date)) note = parse_note(id, line, " try .. catch ");
            continue;
        }
        if (cacheable(date)) keep(line);
        if (past_oldest || date > info_date) continue;
        while (cursor != m_day_bars.end() && cursor->second.Date > date) ++cursor;
        if (cursor == m_day_bars.end()) {
            past_oldest = true;  // older than every bar: nothing more to fill
            continue;
        }
        chart::Data_Base bar = cursor->second;
        auto take = [&](chart::Data_Base& b) {
            if (kind == "hold") {
                for (std::size_t n = 0; n < 9; ++n) b.Hold[n] = whole_figure(to_float(f[n + 1]));
            } else {
                const double margin = to_float(f[1]);
                b.MarginBal = margin >= 0 ? margin : 0;
                b.ShortBal = whole_figure(to_float(f[2]));
            }
        };
        if (bar.Date == date) {
            take(bar);
            m_day_bars[cursor->first] = bar;
        } else if (date == t_date) {
            m_today_bar.Date = date;
            take(m_today_bar);
            if (chart::Data_Base* today = m_day_bars.find(0)) {
                today->Hold = m_today_bar.Hold;
                today->MarginBal = m_today_bar.MarginBal;
                today->ShortBal = m_today_bar.ShortBal;
            } else {
                m_day_bars[0] = m_today_bar;
                cursor = m_day_bars.begin();
            }
        }
    }
    write_parse_note(folder, note);
    return accepted;
}

// ---------------------------------------------------------------- minute history

namespace {

// The weekday before a local date, "yyyy/mm/dd".
std::string last_weekday_before_today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 12;
    do {
        --tm.tm_mday;
        std::mktime(&tm);
    } while (tm.tm_wday == 0 || tm.tm_wday == 6);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

struct MinuteDay {
    std::string date;  // "yyyymmdd"
    std::string bars;
};

// The (date, bars) pairs of a minute text, whole pairs only.
std::vector<MinuteDay> minute_days(const std::string& text) {
    std::vector<MinuteDay> out;
    auto parts = split_to_list(text, ";");
    if (!parts) return out;
    for (std::size_t n = 0; n + 1 < parts->size(); n += 2) out.push_back({(*parts)[n], (*parts)[n + 1]});
    return out;
}

// A minute reply the cache may take: it begins with a date "yyyymmdd" and
// its elements pair up (dates and bars; the empty text after a closing ";"
// does not count). Anything else (an error text, a download cut after a
// date) would shift every date/bars pair after it.
bool whole_minute_reply(const std::string& reply) {
    auto parts = split_to_list(reply, ";");
    if (!parts) return false;
    std::size_t count = parts->size();
    if (count > 0 && (*parts)[count - 1].empty()) --count;
    const std::string first = trim_blanks(parts->front());
    return count >= 2 && count % 2 == 0 && first.size() == 8 && is_digit_text(first);
}

std::string strip_cr(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

}  // namespace

void TfrmSuperSk::insert_5K_tick() {
    if (!m_sbase) return;
    const std::string id = m_sbase->get("stock_id");
    std::string why;
    if (!platform::is_safe_name(id, &why)) {
        write_log(" insert_5K_tick, refused id= " + id + ", " + why + " \n");
        return;
    }
    const std::string folder = platform::base_folder() + "/KD5";
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
        error_box("新增 KD5 目錄錯誤!");
        return;
    }
    const std::string file = folder + "/" + id + ".5k";
    std::string cached = read_file_text(file);
    std::string last_day = "00000000";
    if (cached.empty() || cached.find("<!") != std::string::npos) {
        cached.clear();
    } else {
        const std::string first = trim_blanks(cached.substr(0, cached.find(';')));
        if (first.size() == 8) last_day = first;
    }
    GVar* g = MyGVar::instance();
    std::string rotate = g->get("ROTATE_TIME");
    if (!chart::is_trade_time(rotate)) rotate = "08:23:30";
    std::string web_root = g->get("WEB_ROOT");
    if (web_root.empty()) web_root = "VozOzar";
    const std::string now = server_now();
    const std::string today = now.substr(0, 10), time = now.size() >= 19 ? now.substr(11, 8) : std::string();
    TDay* tday = MyTDay::instance();
    const std::string t_date = tday->get_value("t_date");
    std::string target;
    if (today == t_date) {
        if (time < rotate) {
            info_date = tday->get_value("t-1_date");
            target = tday->get_value("t-2_date");
        } else {
            info_date = t_date;
            target = tday->get_value("t-1_date");
        }
    } else if (t_date.empty()) {
        info_date.clear();
    } else if (t_date > today) {
        info_date = target = tday->get_value("t-1_date");
    }
    write_log(" insert_5K_tick ... rotate_time= " + rotate + ", info_date= " + info_date + ", t1d= " + target +
              ", last_day= " + last_day + " \n");
    if (info_date.empty()) {
        info_date = today;
        target = last_weekday_before_today();
        write_log(" insert_5K_tick ... info_date= MULL, info_date= " + info_date + ", t1d= " + target +
                  ", last_day= " + last_day + " \n");
    }
    target = remove_all(target, "/");

    // The reply and the cache are read as pairs of their own, so that
    // neither can shift the other's dates and bars.
    std::string reply;
    bool only_cache = false;
    if (target > last_day) {
        const std::string body =
                "=svcTypeAP&last_day=" + last_day + "&stockid=" + request_field(id) + "&maxRec=60" + request_code();
        reply = MyWINURL::instance()->send_post("/" + web_root + "/Query/K1Stock.aspx", body, "");
        if (reply.find("<l>") != std::string::npos) reply = remove_all(remove_all(reply, "<l>"), "</l>");
        const bool refused = reply.empty() || reply == "無資料" || reply.find("<!") != std::string::npos ||
                             reply.find("識別碼") != std::string::npos || reply.rfind("(error)", 0) == 0 ||
                             reply.rfind("(exception)", 0) == 0;
        const bool paired = !refused && whole_minute_reply(reply);
        if (!refused && !paired)
            write_log(" insert_5K_tick, reply not in pairs, the cache alone is used: " + cut_big5_width(reply, 80) +
                      " \n");
        if (!paired) {
            // The cache alone, and the file stays as it is.
            reply.clear();
            only_cache = true;
        }
    } else {
        only_cache = true;
        write_log(" only read local file..5k \n");
    }

    // Each date once (the download wins), newest first.
    std::vector<MinuteDay> days;
    std::set<std::string> seen;
    std::vector<MinuteDay> pairs = minute_days(reply);
    for (MinuteDay& day : minute_days(cached)) pairs.push_back(std::move(day));
    for (MinuteDay& day : pairs) {
        day.date = trim_blanks(day.date);
        if (day.date.size() != 8 || !seen.insert(day.date).second) continue;
        days.push_back(std::move(day));
    }
    std::stable_sort(days.begin(), days.end(), [](const MinuteDay& a, const MinuteDay& b) { return a.date > b.date; });

    if (reply.empty() && cached.empty()) {
        m_cur_bars = nullptr;
    } else {
        Max_tick = Min_tick = m_view_start = 0;
        std::string stamp = "9999/12/3013:30";
        const bool no_volume = m_mt == "6";
        auto offer = [&](const chart::Data_Base& bar) {
            if (bar.Date.empty() || bar.Time.empty() || !(stamp > bar.Date + bar.Time) || bar.Time > "14:20:00") return;
            chart::Data_Base stored = bar;
            stored.seq = Max_tick;
            m_min1_bars[Max_tick] = stored;
            ++Max_tick;
            stamp = bar.Date + bar.Time;
        };
        chart::Data_Base pending;
        for (const MinuteDay& day : days) {
            const std::string date = day.date.substr(0, 4) + "/" + day.date.substr(4, 2) + "/" + day.date.substr(6, 2);
            auto lines = split_to_list(day.bars, "\n");
            if (!lines) continue;
            for (auto it = lines->rbegin(); it != lines->rend(); ++it) {
                // A CR left by a file read back from disk ends no field.
                auto fields = split_to_list(strip_cr(*it), ",");
                if (!fields) {
                    offer(pending);
                    continue;
                }
                std::vector<std::string>& f = *fields;
                for (std::string& field : f) field = strip_cr(field);
                auto bar_of = [&](std::size_t at, const std::string& t) {
                    chart::Data_Base b;
                    b.Date = date;
                    b.Time = t;
                    b.Open = to_float(f[at]);
                    b.High = to_float(f[at + 1]);
                    b.Low = to_float(f[at + 2]);
                    b.Close = to_float(f[at + 3]);
                    b.tQ = no_volume ? 0 : to_float(f[at + 4]);
                    return b;
                };
                if (f.size() == 7) {
                    pending = bar_of(1, f[0]);
                    pending.Change = to_float(f[6]);
                } else if (f.size() == 13) {
                    pending = bar_of(1, f[0]);
                    const std::string& glued = f[6];
                    const std::size_t dot = glued.find('.'), colon = glued.find(':');
                    pending.Change = 0;
                    if (dot != std::string::npos && colon != std::string::npos && colon == dot + 5) {
                        pending.Change = to_float_trim(glued.substr(0, dot + 3));
                        chart::Data_Base second = bar_of(7, glued.substr(dot + 3, 5));
                        second.Change = to_float(f[12]);
                        offer(second);
                    }
                }
                offer(pending);
            }
        }
    }
    if (!only_cache) {
        // The file: days not after the target (a day in progress is never
        // cached), the newest 60 of them.
        std::string text;
        int kept = 0;
        for (const MinuteDay& day : days) {
            if (day.date > target || kept >= 60) continue;
            text += day.date + ";" + strip_cr(day.bars) + ";";
            ++kept;
        }
        replace_file(*this, file, text);
    }
}
