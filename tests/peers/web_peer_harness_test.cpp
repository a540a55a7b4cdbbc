// The web peer as the other test programs use it: started through
// testsupport::WebPeer and reached with libcurl over real sockets on
// 127.0.0.1, trusting only the test CA.
#include "support/process.h"
#include "support/web_peer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <chrono>
#include <csignal>
#include <optional>

using namespace std::chrono_literals;
using testsupport::NameValues;
using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

// Drives a WebPeer server from the client side and checks what both ends saw. The WebPeerTest
// cases start a peer with the kPages table, send requests through fetch, and compare the Reply
// with the page that was set or with the peer's own request log. Later cases start a peer with
// their own options: an untrusted certificate, plain HTTP, or a bad table. The last ones need no
// server and test the form-text parser and ChildProcess. A peer has to be started before its port
// and base URL are used, and changes made with set_page apply while it runs.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
};

// libcurl's callback for both body and headers. The target must be a std::string, since the cast
// is unchecked, and any return value other than the full byte count makes libcurl abort the
// transfer.
size_t append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Does one transfer on a fresh handle, so no option or connection carries over between calls.
// Transport failures are returned in code rather than thrown. A post that holds a value, even an
// empty string, makes the request a POST; nullopt leaves it a GET.
Reply fetch(const std::string& url, const std::string& ca_bundle, const std::optional<std::string>& post = {},
            long timeout_ms = 10000) {
    Reply r;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca_bundle.c_str());
    // Clears any certificate directory libcurl was built with, so the bundle set above decides
    // which certificates are accepted.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
    if (post) {
        // libcurl keeps this pointer without copying, so post must outlive the perform call. The
        // explicit size lets a body with a NUL byte go out whole; without it libcurl would stop at
        // the NUL.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(post->size()));
    }
    r.code = curl_easy_perform(curl);
    // Stays 0 when no response arrived, as after a refused connection.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    return r;
}

// The capacity must be at least the unpacked size, because uncompress fails on a buffer that is
// too small. The failure text then shows up in the test's comparison.
std::string inflate_zlib(const std::string& in, size_t capacity) {
    std::string out(capacity, '\0');
    uLongf size = capacity;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()), in.size()) !=
        Z_OK)
        return "(inflate failed)";
    // On success uncompress has replaced the capacity in size with the real length.
    out.resize(size);
    return out;
}

const char* kPages = R"({"pages": [
  {"path": "/Query/qryTable.aspx", "content_type": "text/plain", "body": "hello"},
  {"method": "POST", "path": "/Logon/CustomerLogin.aspx", "content_type": "text/xml", "body": "<r>ok</r>"},
  {"path": "/hang", "hang": true},
  {"path": "/error", "html_error": true}
]})";

// gtest builds a new fixture for each test, so page changes and recorded requests do not leak from
// one test to the next.
class WebPeerTest : public ::testing::Test {
protected:
    void SetUp() override { peer.start(kPages); }
    WebPeer peer;
};

TEST_F(WebPeerTest, ServesTablePagesOverHttpsTrustingTheTestCa) {
    EXPECT_EQ(peer.base_url(), "https://127.0.0.1:" + std::to_string(peer.port()));
    // The query takes no part in finding the page: the table lists the path without "?a=1".
    Reply r = fetch(peer.base_url() + "/Query/qryTable.aspx?a=1", peer.ca_bundle());
    ASSERT_EQ(r.code, CURLE_OK) << curl_easy_strerror(r.code);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_NE(r.headers.find("Content-Type: text/plain"), std::string::npos);

    Reply missing = fetch(peer.base_url() + "/nowhere", peer.ca_bundle());
    EXPECT_EQ(missing.status, 404);

    Reply error = fetch(peer.base_url() + "/error", peer.ca_bundle());
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.body.rfind("<!", 0), 0u);
}

TEST_F(WebPeerTest, RecordsRequestsWithQueryHeadersAndExactBodyBytes) {
    // A Big5 value and a NUL byte must come back as the same bytes.
    const std::string body = std::string("name=\xA4\xA4&pw=a%26b&z=") + '\0' + "end";
    Reply r = fetch(peer.base_url() + "/Logon/CustomerLogin.aspx?svcType=AP&v=%A4%A4&e=", peer.ca_bundle(), body);
    ASSERT_EQ(r.code, CURLE_OK) << curl_easy_strerror(r.code);
    EXPECT_EQ(r.body, "<r>ok</r>");

    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& q = reqs[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.path, "/Logon/CustomerLogin.aspx");
    // The raw query stays percent-encoded; query_params decodes it, so %A4%A4 becomes two bytes
    // and "e=" stays as an empty value.
    EXPECT_EQ(q.query, "svcType=AP&v=%A4%A4&e=");
    EXPECT_EQ(q.query_params(), (NameValues{{"svcType", "AP"}, {"v", "\xA4\xA4"}, {"e", ""}}));
    EXPECT_EQ(q.query_value("svcType"), "AP");
    // An absent key gives nullopt, which keeps it apart from a key with an empty value.
    EXPECT_EQ(q.query_value("streamType"), std::nullopt);
    EXPECT_EQ(q.body, body);
    // Pairs are split before decoding, so the %26 in "a%26b" does not start a new pair.
    EXPECT_EQ(q.form_params()[1], (std::pair<std::string, std::string>{"pw", "a&b"}));
    EXPECT_EQ(q.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(q.header("HOST"), peer.host());
    EXPECT_GT(q.time, 1.6e9);

    peer.clear_requests();
    // No page exists at this path, yet the request is recorded.
    fetch(peer.base_url() + "/second", peer.ca_bundle());
    reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, "/second");
}

TEST_F(WebPeerTest, HangingPageTimesTheClientOutAndStillStopsAtOnce) {
    auto start = std::chrono::steady_clock::now();
    Reply r = fetch(peer.base_url() + "/hang", peer.ca_bundle(), {}, 500);
    EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(peer.requests().size(), 1u) << "a request that gets no answer is still recorded";

    start = std::chrono::steady_clock::now();
    // The hanging page never answers by itself, so this limit shows that stop does not wait for
    // it.
    peer.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_FALSE(peer.running());
}

TEST_F(WebPeerTest, CompressedPageSendsTheRawZlibStream) {
    PageSpec page;
    page.content_type = "application/octet-stream";
    page.body = std::string(5000, 'k') + "\xA4\xA4";
    page.compress = PageSpec::Compress::zlib;
    peer.set_page("GET", "/zip", page);

    Reply r = fetch(peer.base_url() + "/zip", peer.ca_bundle());
    ASSERT_EQ(r.code, CURLE_OK);
    // Nothing tells the client that the body is packed, so the test has to inflate it itself.
    EXPECT_EQ(r.headers.find("Content-Encoding"), std::string::npos);
    // The page is 5002 bytes, nearly all the same letter; fewer than 300 received shows it was
    // really compressed.
    EXPECT_LT(r.body.size(), 300u);
    EXPECT_EQ(inflate_zlib(r.body, 10000), page.body);
}

TEST_F(WebPeerTest, PagesChangeWhileTheServerRuns) {
    peer.set_page("POST", "/Query/qryTable.aspx", R"({"status": 201,
        "body": "from json"})");
    Reply r = fetch(peer.base_url() + "/Query/qryTable.aspx", peer.ca_bundle(), std::string("x=1"));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "from json");

    PageSpec delayed;
    delayed.body = "late";
    delayed.delay_seconds = 0.5;
    delayed.headers = {{"X-Test", "yes"}};
    peer.set_page("GET", "/Query/qryTable.aspx", delayed);
    auto start = std::chrono::steady_clock::now();
    r = fetch(peer.base_url() + "/Query/qryTable.aspx", peer.ca_bundle());
    // The limit is a little under the 500 ms delay, to leave room for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
    EXPECT_EQ(r.body, "late");
    EXPECT_NE(r.headers.find("X-Test: yes"), std::string::npos);

    PageSpec scripted;
    scripted.handler = "echo:fixed";
    scripted.args_json = R"({"status": 203, "body": "from args"})";
    scripted.compress = PageSpec::Compress::gzip;
    peer.set_page("GET", "/scripted", scripted);
    r = fetch(peer.base_url() + "/scripted", peer.ca_bundle());
    EXPECT_EQ(r.status, 203);
    EXPECT_NE(r.headers.find("Content-Encoding: gzip"), std::string::npos);

    peer.remove_page("GET", "/Query/qryTable.aspx");
    EXPECT_EQ(fetch(peer.base_url() + "/Query/qryTable.aspx", peer.ca_bundle()).status, 404);

    EXPECT_THROW(peer.set_page("GET", "/bad", R"({"compress": "lzma"})"), std::runtime_error);
    EXPECT_THROW(peer.set_page("GET", "/bad", "{not json"), std::runtime_error);
    // A 404 is still an answer: it shows the server survived both rejected pages, where a dead one
    // would leave status 0.
    EXPECT_EQ(fetch(peer.base_url() + "/Query/qryTable.aspx?still=alive", peer.ca_bundle()).status, 404);
}

TEST_F(WebPeerTest, BrokenTransfersReachTheClientAsErrors) {
    struct Case {
        const char* name;
        PageSpec page;
        CURLcode expected;
    };
    PageSpec short_download;
    short_download.content_type = "application/octet-stream";
    short_download.body = std::string(20000, 'd');
    // The body ends 100 bytes before the announced length, which libcurl reports as a partial
    // file.
    short_download.short_by = 100;
    PageSpec dropped;
    dropped.close = true;
    PageSpec stalled;
    stalled.body = "never";
    stalled.hang = PageSpec::Hang::after_headers;
    const Case cases[] = {
            {"short", short_download, CURLE_PARTIAL_FILE},
            {"dropped", dropped, CURLE_GOT_NOTHING},
            {"stalled", stalled, CURLE_OPERATION_TIMEDOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.set_page("GET", std::string("/") + c.name, c.page);
        // The one-second timeout is what ends the stalled case; the other two fail when the
        // connection closes.
        Reply r = fetch(peer.base_url() + "/" + c.name, peer.ca_bundle(), {}, 1000);
        EXPECT_EQ(r.code, c.expected) << curl_easy_strerror(r.code);
    }
}

TEST(WebPeerCertificates, ClientRefusesTheUntrustedCertificate) {
    WebPeer peer;
    peer.start(R"([{"path": "/", "body": "x"}])", {.untrusted_cert = true});
    Reply r = fetch(peer.base_url() + "/", peer.ca_bundle());
    EXPECT_EQ(r.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(r.code);
    // The client gives up during the TLS handshake, before any HTTP request is sent.
    EXPECT_TRUE(peer.requests().empty());

    Reply localhost = fetch("https://localhost:" + std::to_string(peer.port()) + "/",
                            testsupport::test_certificates().untrusted_ca);
    // localhost may resolve to an address the peer does not listen on, so a failed connection is
    // accepted; a certificate error is not.
    EXPECT_TRUE(localhost.code == CURLE_OK || localhost.code == CURLE_COULDNT_CONNECT)
            << "the certificate names localhost too: " << curl_easy_strerror(localhost.code);
}

TEST(WebPeerModes, PlainHttpAndRefusedConnectionAfterStop) {
    WebPeer peer;
    peer.start(R"([{"path": "/", "body": "plain"}])", {.tls = false});
    EXPECT_EQ(peer.base_url().rfind("http://127.0.0.1:", 0), 0u);
    Reply r = fetch(peer.base_url() + "/", peer.ca_bundle());
    EXPECT_EQ(r.body, "plain");

    // Taken before stop, so the last fetch aims at the port that was just in use.
    std::string url = peer.base_url() + "/";
    peer.stop();
    EXPECT_EQ(fetch(url, peer.ca_bundle()).code, CURLE_COULDNT_CONNECT);
}

TEST(WebPeerModes, BadPageTableFailsTheStart) {
    WebPeer peer;
    EXPECT_THROW(peer.start(R"([{"path": "/", "transfer": "pigeon"}])"), std::runtime_error);
    EXPECT_FALSE(peer.running());
}

TEST(FormText, DecodesPairs) {
    // In the third case %41 becomes "A", "+" a space, the empty piece between "&&" is dropped, and
    // "c" without "=" gets an empty value. Malformed escapes stay as written, and only the first
    // "=" splits a pair.
    const struct {
        const char* text;
        NameValues expected;
    } cases[] = {
            {"", {}},
            {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
            {"a=%41%a4+b&&c", {{"a", "A\xA4 b"}, {"c", ""}}},
            {"bad=%4&x=%zz", {{"bad", "%4"}, {"x", "%zz"}}},
            {"k==v", {{"k", "=v"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(testsupport::parse_form_text(c.text), c.expected) << c.text;
}

TEST(ChildProcess, ReadsLinesAndExitStatus) {
    testsupport::ChildProcess p;
    // The shell blocks in read until a line arrives, so write_stdin has to come before the first
    // read_line.
    ASSERT_TRUE(p.start({"sh", "-c", "read x; echo got $x; printf 'no newline'; exit 3"})) << p.error();
    EXPECT_TRUE(p.write_stdin("hi\n"));
    EXPECT_EQ(p.read_line(5s), "got hi");
    EXPECT_EQ(p.read_line(5s), std::nullopt) << "a last line without a line feed is not a line";
    // The unfinished line that read_line refused is kept and returned here.
    EXPECT_EQ(p.read_all(5s), "no newline");
    EXPECT_EQ(p.wait(5s), 3);
    EXPECT_FALSE(p.write_stdin("after the end\n")) << "writing to a dead child fails instead of killing the test";
}

TEST(ChildProcess, WaitTimesOutThenKillEndsTheChild) {
    testsupport::ChildProcess p;
    ASSERT_TRUE(p.start({"sleep", "30"}));
    auto start = std::chrono::steady_clock::now();
    // A wait that times out returns nullopt and leaves the child running.
    EXPECT_EQ(p.wait(200ms), std::nullopt);
    EXPECT_EQ(p.read_line(100ms), std::nullopt);
    EXPECT_TRUE(p.running());
    p.kill(SIGKILL);
    // Death by a signal is reported as a shell does it: 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(p.wait(5s), 128 + SIGKILL);
    EXPECT_FALSE(p.running());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ChildProcess, MissingProgramIsAnErrorNotAChild) {
    testsupport::ChildProcess p;
    // A program that cannot be executed makes start itself fail, with the system's message in
    // error().
    EXPECT_FALSE(p.start({"/nonexistent/program", "x"}));
    EXPECT_NE(p.error().find("No such file"), std::string::npos) << p.error();
    EXPECT_FALSE(p.running());
}

TEST(ChildProcess, ArgumentsAreNeverReadByAShell) {
    testsupport::ChildProcess p;
    ASSERT_TRUE(
            p.start({"printf", "%s|", "a b", "$(echo no)", "*"}, {.stderr_mode = testsupport::ChildStderr::to_stdout}));
    // printf repeats its format for each argument, so three arguments give three "|". A shell
    // would have split "a b", run the echo and expanded the star.
    EXPECT_EQ(p.read_all(5s), "a b|$(echo no)|*|");
    EXPECT_EQ(p.wait(5s), 0);
}

}  // namespace
