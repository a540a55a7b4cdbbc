#pragma once
// Synchronous HTTPS requests over libcurl: what the web client needs of the
// transport and nothing more. Certificates are always checked; an extra CA
// bundle may be named. The caller decides headers, body and what to make of
// the reply.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class HttpFailure {
    None,
    CannotConnect,    // refused, unreachable, reset while connecting
    Timeout,          // connect or whole-request time-out
    NameNotResolved,  // DNS
    Certificate,      // the server's certificate was refused
    Other,
};

struct HttpRequest {
    std::string method = "GET";        // "GET" or "POST"
    std::string url;                   // complete "https://host[:port]/path?query"
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST data (may be empty)
    std::string user_agent;
    std::string extra_ca_file;  // added to the system's CAs when not empty
    long connect_timeout_ms = 10000;
    long timeout_ms = 60000;  // the whole request; 0 for no limit
    // A stalled transfer fails: fewer than low_speed_bytes a second for
    // low_speed_seconds (both 0: no such limit).
    long low_speed_bytes = 0;
    long low_speed_seconds = 0;
    // Redirects followed, at most this many, with the same certificate
    // checks and never from an https address to a plain one; 0: a redirect
    // is the answer itself.
    long max_redirects = 0;
    // Receives the body piece by piece; return false to abort the transfer
    // (the response then fails with HttpFailure::Other). When unset the
    // body is collected into HttpResponse::body.
    std::function<bool(const char* data, std::size_t size)> on_data;
    // Called once before the first body piece, with status, content_type
    // and content_length filled in.
    std::function<void(const struct HttpResponse& head)> on_headers;
};

struct HttpResponse {
    bool ok = false;  // a complete HTTP response arrived
    HttpFailure failure = HttpFailure::Other;
    int curl_code = 0;
    std::string error_text;  // libcurl's explanation when !ok
    long status = 0;
    std::string content_type;       // the Content-Type header, empty when absent
    long long content_length = -1;  // -1 when the server gave none
    std::size_t received = 0;       // body bytes received
    std::string body;               // when no on_data sink was given
};

HttpResponse http_request(const HttpRequest& request);
// Milliseconds this process has spent inside http_request so far, all
// threads together (the benchmarks tell the servers' share with it).
double http_wait_ms();

}  // namespace platform
