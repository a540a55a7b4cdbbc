// What the day history writes when its reply comes damaged, offscreen
// against the local web peer. A known good history of 2330 (2,200 days and
// today's bar, as the peer's generator makes it) is sent in one of the
// forms the service writes (fields after the seventh: a UTF-8 or a Big5
// name, nothing, "--", a text ending in a blank, a date-time, an amount and
// a count; a change of "X0.50" or "+0.50"; a tick of 0.1 out of order under
// one point; a byte-order mark with or without a UTF-8 charset; lines ended
// CR CR LF), as the whole history (a cache in doubt) and as the newer days
// (a whole cache of 40 days), each load with one to three damages a
// transfer makes: the reply cut at a byte, a line break lost (two lines run
// together), a byte dropped, a byte given twice, a control byte put in or
// in place of a byte, a number cut short. Counted:
//   wrong files   loads that wrote a file other than the one the same form
//                 gives undamaged (by damage kind, the first of the load);
//   refused forms the forms sent undamaged, both loads each, that are not
//                 written as they came.
// The loads are the same for the same seed and count on every build.
//
//   bench_chart_history_damage [loads=12000] [seed=92] [show=0] [notes=0]
// (show: the first line that differs of that many wrong files, but those
// with lines missing or numbers that are still numbers; notes 1: the forms
// also hold notes ending in a date apart from the text before it, "X
// 2026/07/15", "13:30:00 2026/07/15" and "2026/07/01~2026/07/15", after the
// seventh field, which changes the loads drawn)
#include <ace/Log_Msg.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Big5.h"
#include "stores_bench_home.h"
#include "super_sk_fixture.h"
#include "support/chart_series.h"
#include "support/web_peer.h"

namespace {

using Lines = std::vector<std::string>;
using sktest::fields_of;
using sktest::line_of;

std::string ended(const Lines& lines, std::size_t from = 0, const std::string& end = "\r\n") {
    std::string out;
    for (std::size_t n = from; n < lines.size(); ++n) out += lines[n] + end;
    return out;
}

// One form the service sends: how its lines read, what goes before them,
// how they end, the content type and whether the reply goes in Big5.
struct Form {
    const char* name;
    std::function<void(Lines&, std::size_t)> change;
    const char* lead = "";
    const char* end = "\r\n";
    const char* content_type = "text/html";
    bool big5 = false;
};

std::function<void(Lines&, std::size_t)> after_seventh(const std::string& more) {
    return [=](Lines& ls, std::size_t) {
        for (std::string& l : ls) l += "," + more;
    };
}

std::function<void(Lines&, std::size_t)> on_field(std::size_t field, const std::string& text) {
    return [=](Lines& ls, std::size_t k) {
        auto f = fields_of(ls[k]);
        f[field] = text;
        ls[k] = line_of(f);
    };
}

std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    return out;
}

// How a wrong file differs from the good one: lines missing or added, or,
// in the first line that differs, a price or volume ending in its point, a
// change that is a lone sign, fields run together or split (a comma lost or
// added), numbers that are still numbers in their place (no shape tells
// those), or another value changed (a text change, a field after the
// seventh).
std::string shape_of(const std::string& file, const std::string& good) {
    const auto a = split_crlf(file), b = split_crlf(good);
    if (a.size() < b.size()) return "fewer lines";
    if (a.size() > b.size()) return "more lines";
    for (std::size_t n = 0; n < a.size(); ++n) {
        if (a[n] == b[n]) continue;
        const auto f = fields_of(a[n]), g = fields_of(b[n]);
        if (f.size() >= 7)
            for (std::size_t k = 1; k <= 5; ++k)
                if (!f[k].empty() && f[k].back() == '.') return "a price or volume ending in its point";
        if (f.size() >= 7 && (f[6] == "-" || f[6] == "+")) return "a change that is a lone sign";
        if (f.size() != g.size()) return "fields run together or split";
        bool numbers = true;
        for (std::size_t k = 1; k <= 6 && k < f.size(); ++k) {
            char* end = nullptr;
            std::strtod(f[k].c_str(), &end);
            if (f[k].empty() || *end) numbers = false;
        }
        for (std::size_t k = 7; k < f.size(); ++k)
            if (f[k] != g[k]) numbers = false;
        return numbers ? "numbers changed, each still a number" : "another value changed";
    }
    return "the same";
}

const char* const kDamages[] = {"cut at a byte",    "line break lost", "byte dropped",
                                "byte given twice", "control byte",    "number cut short"};

}  // namespace

int main(int argc, char** argv) {
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 92u;
    const int show = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool notes = argc > 4 && std::atoi(argv[4]) != 0;
    make_bench_home();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ACE_LOG_MSG->priority_mask(LM_ERROR | LM_CRITICAL, ACE_Log_Msg::PROCESS);
    using namespace sktest;

    testsupport::WebPeer peer;
    peer.start();
    serve_chart_day(peer, "2026/06/30 10:00:00");
    TfrmSuperSk* host = new_host();
    host->set_Data("2330");

    const Lines& lines = testsupport::chart_series::lines("2330", "tick", t1_date, true);
    const std::size_t days = lines.size() - 1;
    const auto keep = [](Lines&, std::size_t) {};
    std::vector<Form> forms = {
            {"seven fields", keep},
            {.name = "a UTF-8 name after the seventh",
             .change = after_seventh("台積電"),
             .content_type = "text/plain; charset=utf-8"},
            {.name = "a Big5 name after the seventh", .change = after_seventh("中華"), .big5 = true},
            {"an empty 8th field", after_seventh("")},
            {"an 8th field of \"--\"", after_seventh("--")},
            {"a text ending in a blank after the seventh", after_seventh("TSMC ")},
            {"a date-time as the 8th field",
             [](Lines& ls, std::size_t) {
                 for (std::string& l : ls) l += "," + l.substr(0, 10) + " 13:30:00";
             }},
            {"an amount and a count", after_seventh("123456789,2345")},
            {"a change of \"X0.50\"", on_field(6, "X0.50")},
            {"a change of \"+0.50\"", on_field(6, "+0.50")},
            {"an open of 0.8 over a high of 0.7",
             [](Lines& ls, std::size_t k) {
                 auto f = fields_of(ls[k]);
                 f[1] = "0.8", f[2] = "0.7", f[3] = "0.6", f[4] = "0.7";
                 ls[k] = line_of(f);
             }},
            {"a close of 0.3 under a low of 0.4",
             [](Lines& ls, std::size_t k) {
                 auto f = fields_of(ls[k]);
                 f[1] = "0.4", f[2] = "0.5", f[3] = "0.4", f[4] = "0.3";
                 ls[k] = line_of(f);
             }},
            {.name = "a byte-order mark, no charset", .change = keep, .lead = "\xEF\xBB\xBF"},
            {.name = "a byte-order mark, charset=utf-8",
             .change = keep,
             .lead = "\xEF\xBB\xBF",
             .content_type = "text/plain; charset=utf-8"},
            {.name = "lines ended CR CR LF", .change = keep, .end = "\r\r\n"},
    };
    if (notes)
        forms.insert(forms.end(),
                     {{"a note \"X 2026/07/15\" after the seventh", after_seventh("X 2026/07/15")},
                      {"a note \"13:30:00 2026/07/15\" after the seventh", after_seventh("13:30:00 2026/07/15")},
                      {"a note \"2026/07/01~2026/07/15\" after the seventh", after_seventh("2026/07/01~2026/07/15")}});

    struct Load {
        const char* name;
        bool full;
    };
    const Load kinds[] = {{"whole history", true}, {"newer days", false}};
    // The cache before the load, as the history tests set it.
    auto set_cache = [&](const Load& load) {
        remove_caches();
        std::string text;
        if (load.full) {
            for (std::size_t n = 1; n <= 40; ++n) text += lines[n] + "\r\n";
            write_cache("KD/2330.tick", text);
            write_cache("KD/2330.tick.lines", std::to_string(days) + "\r\n");
        } else {
            for (std::size_t n = 7; n < 47; ++n) text += lines[n] + "\r\n";
            write_cache("KD/2330.tick", text);
            write_cache("KD/2330.tick.lines", "40\r\n");
        }
    };
    // A form's lines for a load, the reply they make and the file they give.
    struct Sent {
        std::string reply, file;
    };
    auto sent_of = [&](const Form& form, const Load& load) {
        Lines ls(lines.begin(), lines.begin() + (load.full ? lines.size() : 7));
        form.change(ls, load.full ? 21 : 3);
        Sent s;
        s.reply = form.lead + ended(ls, 0, form.end);
        if (form.big5) s.reply = platform::utf8_to_big5(s.reply);
        s.file = ended(ls, 1);
        if (!load.full)
            for (std::size_t n = 7; n < 47; ++n) s.file += lines[n] + "\r\n";
        return s;
    };
    // Loads a reply; the file after it, or "" when the load left it.
    auto load_reply = [&](const std::string& reply, const Form& form, const Load& load) {
        set_cache(load);
        const std::string before = cache_text("KD/2330.tick");
        testsupport::PageSpec page;
        page.body = reply;
        page.content_type = form.content_type;
        peer.set_page("POST", "/VozOzar/Query/getKData.aspx", page);
        peer.clear_requests();
        host->m_day_bars.clear();
        host->insert_KMap_tick("tick");
        const std::string after = cache_text("KD/2330.tick");
        return after == before ? std::string() : after;
    };

    // The forms as the service sends them.
    int refused = 0;
    std::vector<std::string> refused_names;
    for (const Form& form : forms)
        for (const Load& load : kinds) {
            const Sent s = sent_of(form, load);
            if (load_reply(s.reply, form, load) != s.file) {
                ++refused;
                refused_names.push_back(std::string(form.name) + " (" + load.name + ")");
            }
        }

    // The damaged loads.
    std::mt19937 rnd(seed);
    auto pick = [&](std::size_t lo, std::size_t hi) { return std::uniform_int_distribution<std::size_t>(lo, hi)(rnd); };
    int written = 0, wrong = 0, undamaged = 0, shown = 0;
    std::map<std::string, int> wrong_by_damage, wrong_by_form, wrong_by_shape;
    for (int n = 0; n < loads; ++n) {
        const Load& load = kinds[n % 2];
        const Form& form = forms[pick(0, forms.size() - 1)];
        const Sent good = sent_of(form, load);
        std::string reply = good.reply;
        const int count = static_cast<int>(pick(1, 3));
        int first = -1;
        for (int d = 0; d < count && reply.size() > 2; ++d) {
            const int kind = static_cast<int>(pick(0, 5));
            if (first < 0) first = kind;
            switch (kind) {
                case 0: reply.resize(pick(1, reply.size() - 1)); break;
                case 1: {
                    std::vector<std::size_t> ends;
                    for (std::size_t at = 0; (at = reply.find('\n', at)) != std::string::npos; ++at)
                        if (at + 1 < reply.size()) ends.push_back(at);
                    if (ends.empty()) break;
                    std::size_t at = ends[pick(0, ends.size() - 1)], from = at;
                    while (from > 0 && reply[from - 1] == '\r') --from;
                    reply.erase(from, at + 1 - from);
                    break;
                }
                case 2: reply.erase(pick(0, reply.size() - 1), 1); break;
                case 3: {
                    const std::size_t at = pick(0, reply.size() - 1);
                    reply.insert(at, 1, reply[at]);
                    break;
                }
                case 4: {
                    static const char controls[] =
                            "\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12"
                            "\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f";
                    const char c = controls[pick(0, sizeof controls - 2)];
                    const std::size_t at = pick(0, reply.size() - 1);
                    if (pick(0, 1))
                        reply.insert(at, 1, c);
                    else
                        reply[at] = c;
                    break;
                }
                case 5: {
                    // A numeric field of a line (open to change) loses its tail.
                    std::vector<std::size_t> starts{0};
                    for (std::size_t at = 0; (at = reply.find('\n', at)) != std::string::npos; ++at)
                        if (at + 1 < reply.size()) starts.push_back(at + 1);
                    const std::size_t line = starts[pick(0, starts.size() - 1)];
                    const std::size_t line_end = reply.find_first_of("\r\n", line);
                    std::vector<std::size_t> commas;
                    for (std::size_t at = line; at < std::min(line_end, reply.size()); ++at)
                        if (reply[at] == ',') commas.push_back(at);
                    if (commas.size() < 6) break;
                    const std::size_t field = pick(0, 5);
                    const std::size_t from = commas[field] + 1;
                    const std::size_t to =
                            field + 1 < commas.size() ? commas[field + 1] : std::min(line_end, reply.size());
                    if (to <= from + 1) break;
                    const std::size_t cut = pick(from + 1, to - 1);
                    reply.erase(cut, to - cut);
                    break;
                }
            }
        }
        if (reply == good.reply) {
            ++undamaged;
            continue;
        }
        const std::string file = load_reply(reply, form, load);
        if (file.empty()) continue;
        ++written;
        if (file != good.file) {
            ++wrong;
            ++wrong_by_damage[kDamages[first]];
            ++wrong_by_form[form.name];
            const std::string shape = shape_of(file, good.file);
            ++wrong_by_shape[shape];
            if (shown < show && shape != "numbers changed, each still a number" && shape != "fewer lines") {
                ++shown;
                const auto a = split_crlf(file), b = split_crlf(good.file);
                for (std::size_t l = 0; l < a.size() && l < b.size(); ++l)
                    if (a[l] != b[l]) {
                        std::printf("  wrote %s\n  for   %s\n", a[l].c_str(), b[l].c_str());
                        break;
                    }
            }
        }
    }

    std::printf("day history damage, %d loads (seed %u), %zu days, %zu forms\n", loads, seed, days, forms.size());
    std::printf("forms refused that the service sends: %d of %zu\n", refused, forms.size() * 2);
    for (const std::string& name : refused_names) std::printf("  refused: %s\n", name.c_str());
    std::printf("damaged loads %d (no change %d), files written %d, wrong files %d\n", loads - undamaged, undamaged,
                written, wrong);
    for (const auto& [name, count] : wrong_by_damage)
        std::printf("  wrong, first damage %s: %d\n", name.c_str(), count);
    for (const auto& [name, count] : wrong_by_shape) std::printf("  wrong, %s: %d\n", name.c_str(), count);
    for (const auto& [name, count] : wrong_by_form) std::printf("  wrong, form %s: %d\n", name.c_str(), count);
    close_host(host);
    peer.stop();
    return 0;
}
