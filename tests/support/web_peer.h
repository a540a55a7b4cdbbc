#pragma once
// The fake broker web service (tests/peers/web/server.py) run from a test:
// starts it on 127.0.0.1 with a fresh port, changes its pages while it runs
// and reads back the requests it received.
//
//   testsupport::WebPeer peer;
//   peer.start(R"({"pages":[{"path":"/a","body":"hello"}]})");
//   ... point the client at peer.host() / peer.base_url(), trusting
//       peer.ca_bundle() ...
//   auto reqs = peer.requests();
//
// Failures to start or to talk to the server throw std::runtime_error with
// the reason; GoogleTest reports them as a failed test. The control calls may
// come from any thread; start and stop belong to the test's own thread.
#include "process.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// One page of the table. The body is bytes and is sent as it stands.
struct PageSpec {
    enum class Hang { no, before_answer, after_headers };
    enum class Compress { none, zlib, gzip };
    enum class Transfer { length, chunked, until_close };

    int status = 200;
    std::string content_type = "text/html";
    std::string body;
    NameValues headers;                  // extra reply headers
    double delay_seconds = 0;            // answer this much later
    double trickle_seconds = 0;          // send the body a byte at a time, this pause after each
    Hang hang = Hang::no;                // never answer (until the peer stops)
    bool close = false;                  // drop the connection without an answer
    bool html_error = false;             // status 500 with an HTML body beginning "<!"
    Compress compress = Compress::none;  // zlib: the raw stream, no Content-Encoding
    Transfer transfer = Transfer::length;
    int short_by = 0;       // send this many bytes fewer than Content-Length says
    long long zeros = 0;    // a body of this many NUL bytes, sent without being held
    std::string handler;    // "module[:function]" under tests/peers/web/pages
    std::string args_json;  // JSON value handed to the handler as request.args

    std::string to_json() const;
};

struct WebRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // as sent, still percent-encoded
    NameValues headers;
    std::string body;  // bytes as received
    double time = 0;   // seconds since the epoch

    // The first header of that name (any letter case); empty when absent.
    std::string header(std::string_view name) const;
    // The query's name=value pairs, percent-decoded (bytes, e.g. Big5, as sent).
    NameValues query_params() const;
    std::optional<std::string> query_value(std::string_view name) const;
    // The body read as a form (name=value&...), percent-decoded.
    NameValues form_params() const;
};

// Splits "a=1&b=%A4%A4" into decoded pairs ("+" reads as a blank).
NameValues parse_form_text(std::string_view text);
std::string base64_decode(std::string_view text);
std::string json_quote(std::string_view bytes);

struct WebPeerOptions {
    bool tls = true;              // false: plain HTTP
    bool untrusted_cert = false;  // serve a certificate of a CA that ca_bundle() does not hold
    bool verbose = false;         // the server logs every request to stderr
};

// The throw-away certificates made for this test program (one set per process).
struct TestCertificates {
    std::string folder;
    std::string ca;  // the CA clients trust
    std::string server_cert, server_key;
    std::string untrusted_ca;
    std::string untrusted_cert, untrusted_key;
};
const TestCertificates& test_certificates();

class WebPeer {
public:
    WebPeer();
    ~WebPeer();
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;

    // pages: the page table as JSON text ({"pages":[...]} or [...]), a path
    // to such a file, or empty for no pages.
    void start(const std::string& pages = "", const WebPeerOptions& options = {});
    void stop();
    bool running();

    int port() const { return port_; }
    std::string host() const;       // "127.0.0.1:<port>"
    std::string base_url() const;   // "https://127.0.0.1:<port>" (http:// without TLS)
    std::string ca_bundle() const;  // PEM file of the CA to trust

    void set_page(const std::string& method, const std::string& path, const std::string& page_json);
    void set_page(const std::string& method, const std::string& path, const PageSpec& page);
    void remove_page(const std::string& method, const std::string& path);
    std::vector<WebRequest> requests();
    void clear_requests();
    // How many connections the server has accepted since it started.
    int connections();

private:
    std::string command(const std::string& json_line);

    std::mutex control_;  // one command and its answer at a time
    std::unique_ptr<ChildProcess> process_;
    std::string work_dir_;
    int port_ = 0;
    bool tls_ = true;
};

}  // namespace testsupport
