/*
 * Drives a Python child process over its standard input and output: a call writes one text line,
 * reads one line back and turns it into a bool, a count or a list. start has to succeed first,
 * since it takes the PORT line that comes ahead of the answers. Requests and answers are paired by
 * their order alone, so a command reads its answer before the next one is written. pump_until lets
 * a test wait on such questions while Qt events are still served.
 */
#include "support/reply_peer.h"

#include "support/quote_peer.h"
#include "support/test_home.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <thread>

namespace testsupport {

namespace {
// The bound of a wait for the peer's start or answer, there only so that a
// peer that never answers fails the test: a loaded machine (a Python
// program started at a low priority beside busy processes) takes a minute.
constexpr std::chrono::seconds kAnswerTimeout{120};
}  // namespace

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// time-out. The limit is checked only between rounds, so a slow condition or event handler can
// overrun it.
bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Serve events as they come (a worker's Synchronize is handled at
        // once), looking at pred at least every 5 ms.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

ReplyPeer::~ReplyPeer() { stop(); }

bool ReplyPeer::start() {
    std::vector<std::string> argv{"python3", "-u", source_path("tests/peers/reply/reply_server.py")};
    if (!child_.start(argv)) return false;
    auto line = child_.read_line(kAnswerTimeout);
    if (!line) return false;
    unsigned p = 0;
    if (std::sscanf(line->c_str(), "PORT %u", &p) != 1) return false;
    port_ = static_cast<uint16_t>(p);
    return true;
}

// With no child running this does nothing, so the destructor may follow an explicit stop.
void ReplyPeer::stop() {
    if (!child_.running()) return;
    child_.write_stdin("quit\n");
    if (!child_.wait(std::chrono::seconds(3))) child_.stop();
}

// Failures come back as text beginning with ERR, so callers that compare with "OK" or scan for a
// number see a lost peer as a refusal.
std::string ReplyPeer::command(const std::string& line) {
    if (!child_.write_stdin(line + "\n")) return "ERR peer gone";
    auto reply = child_.read_line(kAnswerTimeout);
    return reply ? *reply : "ERR no answer";
}

// row_json is inserted unquoted and must already be a complete JSON value; only kind is escaped.
bool ReplyPeer::reply(const std::string& kind, const std::string& row_json) {
    return command("reply {\"kind\":" + json_quote(kind) + ",\"row\":" + row_json + "}") == "OK";
}

bool ReplyPeer::raw_reply(const std::string& data) { return command("raw_reply " + json_quote(data)) == "OK"; }

bool ReplyPeer::raw(const std::string& bytes) { return command("raw " + json_quote(bytes)) == "OK"; }

bool ReplyPeer::bare(const std::string& head) { return command("bare " + head) == "OK"; }

bool ReplyPeer::notice(const std::string& head, const std::string& text) {
    return command((head == "MESSA" ? "messa " : "notif ") + text) == "OK";
}

bool ReplyPeer::stall(const std::string& kind, const std::string& row_json, double seconds) {
    return command("stall {\"kind\":" + json_quote(kind) + ",\"row\":" + row_json +
                   ",\"seconds\":" + std::to_string(seconds) + "}") == "OK";
}

bool ReplyPeer::long_reply(int bytes) { return command("long_reply " + std::to_string(bytes)) == "OK"; }

bool ReplyPeer::close_client() { return command("close") == "OK"; }

bool ReplyPeer::linger(int every_ms) { return command("linger " + std::to_string(every_ms)) == "OK"; }

int ReplyPeer::lingered() {
    // Stays -1 when the answer does not match, which tells a failed question from a count of zero.
    int n = -1;
    std::sscanf(command("lingered").c_str(), "OK %d", &n);
    return n;
}

int ReplyPeer::burst(int count, int accounts, int fills, int first) {
    std::string r = command("burst {\"count\":" + std::to_string(count) + ",\"accounts\":" + std::to_string(accounts) +
                            ",\"fills\":" + std::to_string(fills) + ",\"first\":" + std::to_string(first) + "}");
    int n = -1;
    std::sscanf(r.c_str(), "OK %d", &n);
    return n;
}

bool ReplyPeer::stream(int count, int first) {
    return command("stream {\"count\":" + std::to_string(count) + ",\"first\":" + std::to_string(first) + "}") == "OK";
}

ReplyPeer::Streamed ReplyPeer::streamed() {
    Streamed s;
    int done = 0;
    // The answer "OK 250 0 3" means 250 sent, not done, 3 retries.
    std::sscanf(command("streamed").c_str(), "OK %ld %d %ld", &s.sent, &done, &s.retries);
    s.done = done == 1;
    return s;
}

bool ReplyPeer::connected() { return command("connected") == "OK 1"; }

std::vector<std::string> ReplyPeer::logins() {
    // The answer is a JSON list of plain texts; the tests' logins hold no quotes.
    std::string r = command("logins");
    std::vector<std::string> out;
    std::size_t p = r.find('[');
    // p stands on the bracket first and then on each closing quote, so the next search begins
    // beyond the text just taken. ["A","B"] yields A, then B, and ends when no quote follows.
    while (p != std::string::npos) {
        std::size_t a = r.find('"', p + 1);
        if (a == std::string::npos) break;
        std::size_t b = r.find('"', a + 1);
        if (b == std::string::npos) break;
        out.push_back(r.substr(a + 1, b - a - 1));
        p = b;
    }
    return out;
}

int ReplyPeer::alive_count() {
    int n = -1;
    std::sscanf(command("alive").c_str(), "OK %d", &n);
    return n;
}

bool ReplyPeer::wait_connected(bool want, std::chrono::milliseconds timeout) {
    return pump_until([&] { return connected() == want; }, timeout);
}

}  // namespace testsupport
