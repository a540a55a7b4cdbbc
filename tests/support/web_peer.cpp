/*
 * Runs a Python web server as a child process, sends it one JSON line per command on its standard
 * input and reads the answers from its standard output. start prepares certificates when TLS is
 * on, hands over the page table and waits for the PORT line; only then do command and requests
 * work. Both hold one mutex over a whole question and answer, so that two threads cannot take each
 * other's lines. The free functions build the JSON going out and decode the base64 and form text
 * coming back. A broken control channel is reported as std::runtime_error.
 */
#include "web_peer.h"

#include "source_dir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Bounds of the waits for the peer's start and answers, there only so that
// a peer that never answers fails the test: a loaded machine (a Python
// program started at a low priority beside busy processes) takes a minute.
constexpr std::chrono::milliseconds kStartTimeout{120000};
constexpr std::chrono::milliseconds kReplyTimeout{120000};

// Empty parts are kept, also at the ends: "a::b" gives three parts, and empty text gives one empty
// part. The request list relies on this, since its lines must have six fields even when some are
// blank.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.emplace_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// A script starting with "#!" or a file shorter than four bytes fails here. The literal is written
// in two pieces because the E would otherwise be read as another hex digit of \x7f.
bool is_binary_program(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char magic[4] = {};
    return f.read(magic, 4) &&
           std::string_view(magic, 4) ==
                   "\x7f"
                   "ELF" &&
           ::access(path.c_str(), X_OK) == 0;
}

// A Python 3 interpreter itself: "python3" from PATH may be a launcher
// script that costs a fifth of a second at every start, and the peers need
// nothing beyond the standard library. VANTORIA_PYTHON names another.
const std::string& python() {
    // Worked out once, at the first use; later changes of PATH or VANTORIA_PYTHON have no effect
    // in this process.
    static const std::string path = []() -> std::string {
        if (const char* env = std::getenv("VANTORIA_PYTHON"); env && *env) return env;
        if (const char* search = std::getenv("PATH")) {
            for (const auto& dir : split(search, ':')) {
                // An empty entry in PATH means the current folder.
                std::string candidate = (dir.empty() ? std::string(".") : dir) + "/python3";
                if (::access(candidate.c_str(), X_OK) == 0) {
                    if (is_binary_program(candidate)) return candidate;
                    // Only the first python3 on PATH is considered. If it is a script, the search
                    // ends here and falls through to /usr/bin/python3, so an interpreter from a
                    // later folder is not picked in its place.
                    break;
                }
            }
        }
        if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
        return "python3";
    }();
    return path;
}

// mkdtemp replaces the six X characters in place, so it needs a writable string, which then holds
// the real name. The caller has to remove the folder.
std::string make_temp_dir(const char* prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder for the web peer");
    return tmpl;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A percent sign without two hex digits after it is kept as it stands: "%41+b" becomes "A b",
// while "100%" stays unchanged. The bound i + 2 < size keeps both digits inside the text.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The casts matter: tolower is undefined for negative values other than EOF, and a plain char
// above ASCII may be negative.
bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Page texts travel as one control line; a line break inside JSON can only
// be white space between tokens, so a blank stands in for it.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Three bytes form 24 bits, which are written as four letters of six bits each, the highest bits
// first.
std::string base64_encode(std::string_view data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                     static_cast<unsigned char>(data[i + 2]);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    // One or two bytes are left over. Their missing low bits are zero, and an equals sign stands
    // for each missing byte: "Hi" gives "SGk=" and "H" gives "SA==".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Not printf: the test main's QApplication takes the locale from the
// environment, and JSON wants a point whatever the locale says.
std::string number_text(double v) {
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // which fits easily in this buffer.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

// Characters outside the alphabet, such as line breaks, are skipped, and the first equals sign
// ends the text. For "SGk=", S and G bring 12 bits, of which 8 become "H"; k makes the remaining 4
// into 10, giving "i", and the last 2 bits are dropped.
std::string base64_decode(std::string_view text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            continue;
        // Bits already written out are not cleared: they move up and fall off the top of the
        // unsigned value, and the mask below hides those still there.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string json_quote(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // A byte above ASCII becomes the code point of the same value:
            // the server reads request lines as Latin-1, so a path or header
            // given here as bytes matches what a client sends as bytes.
            char buf[8];
            // Six characters and the closing zero byte fit in the eight.
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The text is split before it is decoded, which keeps an encoded separator inside its value:
// "a=1%262&b" gives a with "1&2" and b with an empty value. Only the first equals sign divides a
// pair. Order and repeated names are kept.
NameValues parse_form_text(std::string_view text) {
    NameValues out;
    if (text.empty()) return out;
    for (const auto& part : split(text, '&')) {
        if (part.empty()) continue;
        auto eq = part.find('=');
        if (eq == std::string::npos)
            out.emplace_back(percent_decode(part), "");
        else
            out.emplace_back(percent_decode(std::string_view(part).substr(0, eq)),
                             percent_decode(std::string_view(part).substr(eq + 1)));
    }
    return out;
}

// The first match wins. A missing header and an empty one both come back as empty text.
std::string WebRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (equal_no_case(n, name)) return v;
    return {};
}

NameValues WebRequest::query_params() const { return parse_form_text(query); }

// The name is compared exactly, after decoding. nullopt means the name is absent, while a name
// given without a value returns an empty string.
std::optional<std::string> WebRequest::query_value(std::string_view name) const {
    for (const auto& [n, v] : query_params())
        if (n == name) return v;
    return std::nullopt;
}

NameValues WebRequest::form_params() const { return parse_form_text(body); }

// Members after the body are written only when they are set, which leaves the others to the
// server. The body goes as base64 so that arbitrary bytes survive inside JSON text. args_json is
// inserted unquoted and must be a complete JSON value.
std::string PageSpec::to_json() const {
    std::string j = "{\"status\":" + std::to_string(status);
    j += ",\"content_type\":" + json_quote(content_type);
    j += ",\"body_b64\":\"" + base64_encode(body) + "\"";
    if (!headers.empty()) {
        j += ",\"headers\":{";
        for (size_t i = 0; i < headers.size(); ++i)
            j += (i ? "," : "") + json_quote(headers[i].first) + ":" + json_quote(headers[i].second);
        j += "}";
    }
    if (delay_seconds > 0) j += ",\"delay\":" + number_text(delay_seconds);
    if (trickle_seconds > 0) j += ",\"trickle\":" + number_text(trickle_seconds);
    if (hang == Hang::before_answer)
        j += ",\"hang\":true";
    else if (hang == Hang::after_headers)
        j += ",\"hang\":\"after_headers\"";
    if (close) j += ",\"close\":true";
    if (html_error) j += ",\"html_error\":true";
    if (compress == Compress::zlib)
        j += ",\"compress\":\"zlib\"";
    else if (compress == Compress::gzip)
        j += ",\"compress\":\"gzip\"";
    if (transfer == Transfer::chunked)
        j += ",\"transfer\":\"chunked\"";
    else if (transfer == Transfer::until_close)
        j += ",\"transfer\":\"close\"";
    if (short_by > 0) j += ",\"short_by\":" + std::to_string(short_by);
    if (zeros > 0) j += ",\"zeros\":" + std::to_string(zeros);
    if (!handler.empty()) j += ",\"handler\":" + json_quote(handler);
    if (!args_json.empty()) j += ",\"args\":" + args_json;
    return j + "}";
}

namespace {

// Lives as a static in test_certificates, so its destructor runs at exit. Only a folder private to
// this process is removed; a shared set stays for the next program.
struct CertificateStore {
    TestCertificates certs;
    bool remove_at_exit = false;
    ~CertificateStore() {
        if (remove_at_exit && !certs.folder.empty()) {
            std::error_code ec;
            fs::remove_all(certs.folder, ec);
        }
    }
};

// One folder for every test program of this user, so that the set is made
// once and not for each test (certs.py locks it while it makes the set). It
// is used only when it is a real folder of ours that nobody else may write.
std::string shared_certificate_dir() {
    if (const char* env = std::getenv("VANTORIA_PEER_CERTS"); env && *env) return env;
    std::string dir = (fs::temp_directory_path() / ("vantoria-peer-certs-" + std::to_string(::getuid()))).string();
    ::mkdir(dir.c_str(), 0700);
    // The result of mkdir is not needed, because the folder usually exists already and this check
    // decides. lstat does not follow a symbolic link, so a link under this name is not taken for a
    // folder. The mask rejects permissions for group or others: 0700 leaves 0, but 0755 leaves
    // 055. An empty result makes the caller create a private folder.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
        return dir;
    return {};
}

}  // namespace

// If the making throws, call_once does not count it as done and the next call tries again. The
// store is filled only after certs.py ended with status 0, so callers do not see a half-made set.
const TestCertificates& test_certificates() {
    static CertificateStore store;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string dir = shared_certificate_dir();
        bool private_dir = dir.empty();
        if (private_dir) dir = make_temp_dir("vantoria-peer-certs-");
        ChildProcess maker;
        if (!maker.start({python(), source_dir() + "/tests/peers/certs.py", dir}))
            throw std::runtime_error("cannot make test certificates: " + maker.error());
        auto status = maker.wait(std::chrono::milliseconds(60000));
        if (!status || *status != 0) {
            maker.kill(SIGKILL);
            throw std::runtime_error("making the test certificates in " + dir + " failed");
        }
        TestCertificates& c = store.certs;
        store.remove_at_exit = private_dir;
        c.folder = dir;
        c.ca = dir + "/ca.pem";
        c.server_cert = dir + "/server.pem";
        c.server_key = dir + "/server.key";
        c.untrusted_ca = dir + "/untrusted_ca.pem";
        c.untrusted_cert = dir + "/untrusted_server.pem";
        c.untrusted_key = dir + "/untrusted_server.key";
    });
    return store.certs;
}

WebPeer::WebPeer() = default;

// An exception leaving a destructor would end the program, so failures while stopping are
// swallowed.
WebPeer::~WebPeer() {
    try {
        stop();
    } catch (...) {}
}

// process_ is set last, after the PORT line was read, so a start that throws leaves running()
// false and commands refused.
void WebPeer::start(const std::string& pages, const WebPeerOptions& options) {
    if (process_) throw std::runtime_error("the web peer is already running");
    tls_ = options.tls;
    std::vector<std::string> argv{python(), source_dir() + "/tests/peers/web/server.py"};
    if (options.tls) {
        // Certificate and key must come from the same pair. ca_bundle names the same file
        // whichever pair is chosen.
        const auto& certs = test_certificates();
        argv.insert(argv.end(), {"--cert", options.untrusted_cert ? certs.untrusted_cert : certs.server_cert});
        argv.insert(argv.end(), {"--key", options.untrusted_cert ? certs.untrusted_key : certs.server_key});
    } else {
        argv.push_back("--plain");
    }
    if (options.verbose) argv.push_back("--verbose");

    work_dir_ = make_temp_dir("vantoria-web-peer-");
    // Text beginning with a brace or bracket is a page table and goes through a file in the work
    // folder; other text is handed to --pages as it stands. Blank text passes no table at all.
    size_t first = pages.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (pages[first] == '{' || pages[first] == '[')) {
        std::string file = work_dir_ + "/pages.json";
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the child starts.
        std::ofstream(file, std::ios::binary) << pages;
        argv.insert(argv.end(), {"--pages", file});
    } else if (first != std::string::npos) {
        argv.insert(argv.end(), {"--pages", pages});
    }

    auto process = std::make_unique<ChildProcess>();
    ChildOptions child;
    child.extra_env.push_back("PYTHONDONTWRITEBYTECODE=1");
    if (!process->start(argv, child)) throw std::runtime_error("cannot start the web peer: " + process->error());
    auto line = process->read_line(kStartTimeout);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the answers below are checked the same way.
    if (!line || line->rfind("PORT ", 0) != 0) {
        process->stop();
        throw std::runtime_error("the web peer did not start (see its messages above)");
    }
    port_ = std::atoi(line->c_str() + 5);
    process_ = std::move(process);
}

// Asks the server to end, closes its input and waits five seconds before using the child's own
// stop. Afterwards start may be called again. It does not take the control lock, so no other
// thread may be inside command or requests.
void WebPeer::stop() {
    if (process_) {
        if (process_->running()) {
            process_->write_stdin("{\"op\":\"stop\"}\n");
            process_->close_stdin();
            if (!process_->wait(std::chrono::milliseconds(5000))) process_->stop();
        }
        process_.reset();
        port_ = 0;
    }
    // Also the folder of a start that failed (a page table the peer refused).
    if (!work_dir_.empty()) {
        std::error_code ec;
        fs::remove_all(work_dir_, ec);
        work_dir_.clear();
    }
}

bool WebPeer::running() { return process_ && process_->running(); }

// The port is 0 before start and after stop, so the address is of use only while the peer runs.
std::string WebPeer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string WebPeer::base_url() const { return std::string(tls_ ? "https://" : "http://") + host(); }

// Makes the certificate set if it does not exist yet, even for a peer without TLS.
std::string WebPeer::ca_bundle() const { return test_certificates().ca; }

// The lock covers the write and the read, because answers carry nothing that ties them to a
// question. A line break inside the command would split it in two, hence one_line.
std::string WebPeer::command(const std::string& json_line) {
    std::lock_guard lock(control_);
    if (!process_) throw std::runtime_error("the web peer is not running");
    if (!process_->write_stdin(one_line(json_line) + "\n"))
        throw std::runtime_error("the web peer's control channel is closed");
    auto reply = process_->read_line(kReplyTimeout);
    if (!reply) throw std::runtime_error("the web peer did not answer " + json_line);
    return *reply;
}

void WebPeer::set_page(const std::string& method, const std::string& path, const std::string& page_json) {
    std::string reply = command("{\"op\":\"set_page\",\"method\":" + json_quote(method) +
                                ",\"path\":" + json_quote(path) + ",\"page\":" + page_json + "}");
    // The prefix includes the blank after the colon, so the peer has to write its JSON with
    // exactly this spacing.
    if (reply.rfind("{\"ok\": true", 0) != 0)
        throw std::runtime_error("the web peer refused the page " + method + " " + path + ": " + reply);
}

void WebPeer::set_page(const std::string& method, const std::string& path, const PageSpec& page) {
    set_page(method, path, page.to_json());
}

// The answer is not examined: a refusal to remove the page goes unnoticed, and only a lost channel
// throws.
void WebPeer::remove_page(const std::string& method, const std::string& path) {
    command("{\"op\":\"remove_page\",\"method\":" + json_quote(method) + ",\"path\":" + json_quote(path) + "}");
}

void WebPeer::clear_requests() {
    std::string reply = command("{\"op\":\"clear_requests\"}");
    if (reply.rfind("{\"ok\": true", 0) != 0)
        throw std::runtime_error("the web peer did not clear its requests: " + reply);
}

int WebPeer::connections() {
    const std::string reply = command("{\"op\":\"connections\"}");
    const std::string key = "\"count\": ";
    const auto at = reply.find(key);
    if (reply.rfind("{\"ok\": true", 0) != 0 || at == std::string::npos)
        throw std::runtime_error("the web peer did not count its connections: " + reply);
    // atoi stops at the first character that is no digit, so "count": 12} gives 12.
    return std::atoi(reply.c_str() + at + key.size());
}

// Does not go through command because the answer has several lines: "REQUESTS 2" is followed by
// two more. The lock is held until the last one is read, or another thread would take one of them
// as its own answer.
std::vector<WebRequest> WebPeer::requests() {
    std::lock_guard lock(control_);
    if (!process_) throw std::runtime_error("the web peer is not running");
    const std::string ask = "{\"op\":\"requests\",\"format\":\"lines\"}\n";
    if (!process_->write_stdin(ask)) throw std::runtime_error("the web peer's control channel is closed");
    auto head_line = process_->read_line(kReplyTimeout);
    std::string head = head_line.value_or("(no answer)");
    if (head.rfind("REQUESTS ", 0) != 0) throw std::runtime_error("unexpected answer from the web peer: " + head);
    int count = std::atoi(head.c_str() + 9);
    std::vector<WebRequest> out;
    for (int i = 0; i < count; ++i) {
        auto line = process_->read_line(kReplyTimeout);
        if (!line) throw std::runtime_error("the web peer's request list ended early");
        auto f = split(*line, '\t');
        // The fields are method, path, query, body, headers and time. The middle four are base64,
        // so a tab or line break inside them cannot upset the splitting.
        if (f.size() != 6) throw std::runtime_error("bad request line from the web peer: " + *line);
        WebRequest r;
        r.method = f[0];
        r.path = base64_decode(f[1]);
        r.query = base64_decode(f[2]);
        r.body = base64_decode(f[3]);
        for (const auto& h : split(base64_decode(f[4]), '\n')) {
            auto colon = h.find(':');
            if (colon == std::string::npos) continue;
            size_t value = h.find_first_not_of(' ', colon + 1);
            r.headers.emplace_back(h.substr(0, colon), value == std::string::npos ? "" : h.substr(value));
        }
        // Like to_chars in number_text, from_chars ignores the locale. Text it cannot read leaves
        // the time as it was.
        std::from_chars(f[5].data(), f[5].data() + f[5].size(), r.time);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace testsupport
