/*
 * Drives a Python quote server as a child process through a line protocol on its stdin and stdout.
 * start_at() launches it and reads the ports it reports; after that command() writes one line and
 * reads one reply line, and the other methods build their command text and interpret the reply.
 * Replies carry no identifier and are matched by order alone, so a method must read exactly the
 * lines its command brings. received() is the one that reads more than one line.
 */
#include "support/quote_peer.h"
#include "support/test_home.h"

#include <cstdio>
#include <sstream>

namespace testsupport {

namespace {

// The bound of a wait for the peer's start or answer, there only so that a
// peer that never answers fails the test: a loaded machine (a Python
// program started at a low priority beside busy processes) takes a minute.
constexpr std::chrono::seconds kAnswerTimeout{120};

// Undoes the escapes in a payload field: \n and \t become the control characters, and a backslash
// before another character yields that character. The pair is consumed together, so two
// backslashes followed by n give one backslash and an n, not a line feed. A lone backslash at the
// end is kept.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// An array of two-element arrays, such as [["a","1"],["a","2"]], keeps the order and repeated
// keys, which a JSON object would not reliably do. No pairs give [].
std::string pairs_json(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string j = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) j += ",";
        j += "[" + json_quote(pairs[i].first) + "," + json_quote(pairs[i].second) + "]";
    }
    return j + "]";
}

}  // namespace

std::string json_quote(const std::string& text) {
    std::string j = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': j += "\\\""; break;
            case '\\': j += "\\\\"; break;
            case '\n': j += "\\n"; break;
            case '\r': j += "\\r"; break;
            case '\t': j += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    j += buf;
                } else {
                    j += static_cast<char>(c);
                }
        }
    }
    return j + "\"";
}

QuotePeer::~QuotePeer() { stop(); }

// Port 0 leaves the choice to the system; the ports in use are read back from the peer.
bool QuotePeer::start(const std::string& scenario) { return start_at(scenario, "127.0.0.1", 0, 0); }

bool QuotePeer::start_at(const std::string& scenario, const std::string& host, uint16_t quote_port,
                         uint16_t storage_port) {
    // With -u Python does not buffer its output; into a pipe, the ports line and the replies could
    // otherwise sit in its buffer while this side waits.
    std::vector<std::string> argv{"python3",
                                  "-u",
                                  source_path("tests/peers/quote/quote_server.py"),
                                  "--host",
                                  host,
                                  "--quote-port",
                                  std::to_string(quote_port),
                                  "--storage-port",
                                  std::to_string(storage_port)};
    if (!scenario.empty()) {
        argv.push_back("--scenario");
        // An absolute path is taken as it is; another name is looked up in the scenarios
        // directory.
        argv.push_back(scenario.front() == '/' ? scenario : source_path("tests/peers/quote/scenarios/" + scenario));
    }
    if (!child_.start(argv)) return false;
    auto line = child_.read_line(kAnswerTimeout);
    if (!line) return false;
    unsigned q = 0, s = 0;
    // The peer's first line must read like "PORTS 5001 5002". On failure the child may still be
    // running; stop() or the destructor ends it.
    if (std::sscanf(line->c_str(), "PORTS %u %u", &q, &s) != 2) return false;
    quote_port_ = static_cast<uint16_t>(q);
    storage_port_ = static_cast<uint16_t>(s);
    return true;
}

void QuotePeer::stop() {
    if (!child_.running()) return;
    child_.write_stdin("quit\n");
    // The peer gets three seconds to quit by itself before it is terminated and, if need be,
    // killed.
    if (!child_.wait(std::chrono::seconds(3))) child_.stop();
}

// Failures come back as "ERR ..." texts, so callers that compare with "OK" need no separate case
// for a dead or silent peer.
std::string QuotePeer::command(const std::string& line) {
    if (!child_.write_stdin(line + "\n")) return "ERR peer gone";
    auto reply = child_.read_line(kAnswerTimeout);
    return reply ? *reply : "ERR no answer";
}

void QuotePeer::set_login(const std::string& connection, const std::string& answer) {
    command("login " + connection + " " + answer);
}

bool QuotePeer::send(const std::string& connection, const std::vector<std::pair<std::string, std::string>>& pairs,
                     bool long_form) {
    return command((long_form ? "sendlong " : "send ") + connection + " " + pairs_json(pairs)) == "OK";
}

bool QuotePeer::send_run(const std::string& connection, int first, int count,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    return command("sendrun " + connection + " " + std::to_string(first) + " " + std::to_string(count) + " " +
                   pairs_json(pairs)) == "OK";
}

int QuotePeer::play(const std::string& group, int per_frame) {
    std::string r = command("play " + group + " " + std::to_string(per_frame));
    // Stays -1 when the reply is not "OK" followed by a number.
    int n = -1;
    std::sscanf(r.c_str(), "OK %d", &n);
    return n;
}

bool QuotePeer::push_market_data() { return command("push") == "OK"; }
// rfind() at position 0 is a prefix test, so text after the OK is accepted.
bool QuotePeer::drop() { return command("drop").rfind("OK", 0) == 0; }
bool QuotePeer::garbage(const std::string& c, int bytes) {
    return command("garbage " + c + " " + std::to_string(bytes)) == "OK";
}
bool QuotePeer::corrupt(const std::string& c) { return command("corrupt " + c) == "OK"; }
bool QuotePeer::huge_length(const std::string& c) { return command("huge " + c) == "OK"; }

bool QuotePeer::stall(const std::string& c, const std::vector<std::pair<std::string, std::string>>& pairs) {
    return command("stall " + c + " " + pairs_json(pairs)) == "OK";
}

std::vector<QuoteFrame> QuotePeer::received() {
    std::vector<QuoteFrame> frames;
    std::string first = command("received");
    int n = 0;
    // The reply announces how many frame lines follow, for example "RECEIVED 2" and then two
    // lines. They are read directly from the child, since they belong to the command already sent.
    if (std::sscanf(first.c_str(), "RECEIVED %d", &n) != 1) return frames;
    for (int i = 0; i < n; ++i) {
        auto line = child_.read_line(kAnswerTimeout);
        // When the peer ends or stays silent, the frames read so far are returned.
        if (!line) break;
        QuoteFrame f;
        // The fields are connection, head and payload, separated by tabs; only the payload is
        // unescaped.
        std::size_t a = line->find('\t');
        std::size_t b = line->find('\t', a + 1);
        f.connection = line->substr(0, a);
        f.head = line->substr(a + 1, b - a - 1);
        f.payload = unescape(line->substr(b + 1));
        frames.push_back(std::move(f));
    }
    return frames;
}

std::vector<QuoteFrame> QuotePeer::received(const std::string& head) {
    std::vector<QuoteFrame> out;
    // Fetches the full list from the peer again and filters it here.
    for (auto& f : received())
        if (f.head == head) out.push_back(f);
    return out;
}

bool QuotePeer::wait_for(const std::string& head, int count, std::chrono::milliseconds timeout) {
    char buf[128];
    // The peer does the waiting and gets the time in seconds: 1500 ms is sent as "1.500". The
    // reply is still bounded by kAnswerTimeout, so a wait beyond 120 seconds ends as false there.
    std::snprintf(buf, sizeof buf, "wait %s %d %.3f", head.c_str(), count, timeout.count() / 1000.0);
    return command(buf).rfind("OK", 0) == 0;
}

void QuotePeer::clear_received() { command("clear"); }

}  // namespace testsupport
