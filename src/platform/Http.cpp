/*
 * Runs one blocking HTTP request through libcurl and turns the result into an HttpResponse.
 * http_request times the call and adds the time to a process-wide counter that http_wait_ms reads;
 * untimed_request does the work, with a fresh handle on the calling thread. While
 * curl_easy_perform runs, libcurl hands body pieces to on_body, which reports the head once and
 * then feeds the caller's sink or the response body. Afterwards the curl code is sorted into an
 * HttpFailure and the head is read again.
 */
#include "platform/Http.h"

#include "platform/SysUtils.h"

#include <curl/curl.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {

namespace {

// curl_global_init has to come before any handle is made; call_once makes threads that arrive
// together wait until the first has finished it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What on_body gets through its user pointer. The pointers are borrowed from untimed_request's
// frame, so it is valid only while that call runs.
struct Transfer {
    const HttpRequest* request;
    HttpResponse* response;
    CURL* curl;
    bool headers_told = false;
};

void read_head(CURL* curl, HttpResponse& response) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* content_type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
        response.content_type = content_type;
    // libcurl also reports -1 for an unknown length, so -1 reaches the response either way.
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        response.content_length = static_cast<long long>(length);
}

// libcurl takes any return other than n as a write error and stops, so returning 0 for a refused
// piece ends the transfer, which classify then reports as Other.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->headers_told) {
        t->headers_told = true;
        read_head(t->curl, *t->response);
        if (t->request->on_headers) t->request->on_headers(*t->response);
    }
    // Counted before the sink is asked, so a refused piece is included.
    t->response->received += n;
    if (t->request->on_data) return t->request->on_data(data, n) ? n : 0;
    t->response->body.append(data, n);
    return n;
}

HttpFailure classify(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return HttpFailure::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST: return HttpFailure::NameNotResolved;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: return HttpFailure::Certificate;
        default: return HttpFailure::Other;
    }
}

// Each request has a fresh handle, so nothing of an earlier request (its
// options, its timers) carries over; the handles of one thread share their
// connections, TLS sessions and name lookups, so a login's requests to one
// host reuse one connection instead of a new TCP and TLS handshake each.
CURLSH* thread_share() {
    // Used by one thread only, hence no lock callbacks. If curl_share_init fails, the pointer
    // stays null and requests run without sharing.
    struct Share {
        CURLSH* share = curl_share_init();
        Share() {
            if (!share) return;
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
        ~Share() {
            if (share) curl_share_cleanup(share);
        }
    };
    thread_local Share kept;
    return kept.share;
}

}  // namespace

namespace {
// Summed over threads: two overlapping requests of 300 ms each add 600 ms.
std::atomic<long long> http_wait_us{0};
HttpResponse untimed_request(const HttpRequest& request);
}  // namespace

double http_wait_ms() { return static_cast<double>(http_wait_us.load()) / 1000.0; }

HttpResponse http_request(const HttpRequest& request) {
    const auto started = std::chrono::steady_clock::now();
    HttpResponse response = untimed_request(request);
    // Added once the request is over, so one still running is not counted. Time spent in the
    // caller's on_headers and on_data is included, as they run inside the transfer.
    http_wait_us +=
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    return response;
}

namespace {
HttpResponse untimed_request(const HttpRequest& request) {
    global_init();
    HttpResponse response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error_text = "curl_easy_init failed";
        return response;
    }
    char error_buffer[CURL_ERROR_SIZE] = {0};
    Transfer transfer{&request, &response, curl};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    // No "Expect: 100-continue" round trip on POST.
    headers = curl_slist_append(headers, "Expect:");

    if (CURLSH* share = thread_share()) curl_easy_setopt(curl, CURLOPT_SHARE, share);
    if (request.on_data) {
        // A streamed download (a program file, a table) gets a connection of
        // its own, as it always had: its pace, timed by the low-speed limit,
        // is then the server's alone.
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    // Keeps libcurl from using signals for its time-outs, which is needed when several threads
    // make requests.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    if (request.low_speed_seconds > 0) {
        // A limit of 0 would switch the check off in libcurl, so with only low_speed_seconds set
        // at least 1 byte a second is demanded.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(request.low_speed_bytes, 1L));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.low_speed_seconds);
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    if (request.max_redirects > 0) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.max_redirects);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         LowerCase(request.url).rfind("https://", 0) == 0 ? "https" : "https,http");
    }
    if (!request.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    if (!request.extra_ca_file.empty()) {
        // The extra bundle as the CA file, the system's folder beside it.
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.extra_ca_file.c_str());
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        curl_easy_setopt(curl, CURLOPT_CAPATH, info && info->capath ? info->capath : "/etc/ssl/certs");
    }
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so request.body must stay unchanged until
        // the transfer ends. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        // Any method other than exactly "POST" is sent as GET, without the body.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(curl);
    response.curl_code = static_cast<int>(code);
    response.failure = classify(code);
    // Tells of the transfer, not the HTTP status: a 404 that arrives whole gives ok true and
    // status 404.
    response.ok = code == CURLE_OK;
    if (!response.ok) response.error_text = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
    // read_head leaves content_type alone when there is no such header, so it is cleared first.
    // The second reading also fills in the head of a reply without a body, for which on_body had
    // nothing to receive.
    response.content_type.clear();
    read_head(curl, response);

    // The handle only points to the header list, so the list is freed after the transfer, not
    // before.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}
}  // namespace

}  // namespace platform
