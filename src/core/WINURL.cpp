#include "core/WINURL.h"

#include <ace/Codecs.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <cstdio>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "platform/Big5.h"
#include "platform/CodeSignature.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Http.h"
#include "platform/Threads.h"
#include "platform/TrustedSettings.h"

namespace {

constexpr std::size_t kUnzipCap = 15728640;  // 15 MiB
constexpr const char* kDownloadAgent = "VantoriaUpdater/1.0";
// Redirects a download follows before it gives up.
constexpr long kDownloadRedirects = 5;

const char* const kDataPages[] = {
        "getKData.aspx",      "getStkNews.aspx", "getStkLegalBS.aspx", "getStkTopMBS.aspx",
        "getStkCompany.aspx", "svcSHDC.aspx",    "setAlert.aspx",      "MoMExch",
        "K1Stock.aspx",       "svcCNYES.aspx",
};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// WinINet's codes for the failures that the messages name.
constexpr int kErrCannotConnect = 12029;
constexpr int kErrTimeout = 12002;
constexpr int kErrNameNotResolved = 12007;
constexpr int kErrSecureFailure = 12175;
constexpr int kErrGeneric = 12000;

int wininet_code(const platform::HttpResponse& r) {
    switch (r.failure) {
        case platform::HttpFailure::CannotConnect: return kErrCannotConnect;
        case platform::HttpFailure::Timeout: return kErrTimeout;
        case platform::HttpFailure::NameNotResolved: return kErrNameNotResolved;
        case platform::HttpFailure::Certificate: return kErrSecureFailure;
        default: return kErrGeneric;
    }
}

std::string send_failure_message(int code) {
    char head[128];
    std::snprintf(head, sizeof head, "HttpSendRequest 失敗！錯誤代碼: %d (0x%X)", code, unsigned(code));
    std::string reason;
    switch (code) {
        case kErrCannotConnect: reason = "原因：無法連線到伺服器。請檢查網路或防火牆。"; break;
        case kErrTimeout: reason = "原因：連線或回應逾時。"; break;
        case kErrNameNotResolved: reason = "原因：DNS 解析失敗，找不到主機名稱。"; break;
        default: reason = "ErrorCode(" + std::to_string(code) + ")";
    }
    return std::string(head) + "\n" + reason;
}

long seconds_setting(const char* key, long def) {
    std::string v = MyGVar::instance()->get(key);
    if (v.empty()) return def * 1000;
    double s = to_float_trim(v);
    return s > 0 ? long(s * 1000) : def * 1000;
}

// "host", "host:port" -> "https://host:port"; the port defaults to WEB_PORT
// or 443.
std::string origin_of(const std::string& host) {
    if (host.find(':') != std::string::npos) return "https://" + host;
    std::string port = trim_blanks(MyGVar::instance()->get("WEB_PORT"));
    if (port.empty()) port = "443";
    return "https://" + host + ":" + port;
}

// The path-with-query part of a complete URL (or the text itself).
std::string target_of(const std::string& url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url.empty() || url[0] == '/' ? url : "/" + url;
    std::size_t slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// The bytes of a URL that may not travel raw (blanks, controls, non-ASCII,
// a few delimiters) as %XX; everything else, "%" escapes included, stays.
std::string escape_url(const std::string& url) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Why a reply of this status and body is not the file, empty when it is:
// only a success that carries a body brings the file; a redirect has been
// followed when it could be. An empty signature is let through: its check
// names it ("signature missing").
std::string no_file_in(long status, std::size_t body_bytes, WINURL::DownloadKind kind) {
    const std::string code = "status " + std::to_string(status);
    if (status == 204 || status == 205) return code + ", no content";
    if (status == 304) return code + ", not modified, no content";
    if (status >= 300 && status < 400) return code + ", a redirect that cannot be followed";
    if (status < 200 || status >= 400) return code;
    if (body_bytes == 0 && kind != WINURL::DownloadKind::signature) return code + " with an empty body, no content";
    return {};
}

platform::HttpRequest base_request(const std::string& method, const std::string& url) {
    platform::HttpRequest req;
    req.method = method;
    req.url = escape_url(url);
    req.extra_ca_file = WINURL::extra_ca_file();
    req.connect_timeout_ms = seconds_setting("HTTP_CONNECT_TIMEOUT", 10);
    // A download that still arrives steadily may take as long as it needs;
    // only a transfer that stalls for HTTP_TIMEOUT seconds fails.
    req.timeout_ms = 0;
    req.low_speed_seconds = std::max(1L, (seconds_setting("HTTP_TIMEOUT", 60) + 999) / 1000);
    req.low_speed_bytes = std::max(1L, static_cast<long>(to_float_trim(MyGVar::instance()->get("HTTP_LOW_SPEED"))));
    return req;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Whether text is UTF-8, a character cut at its very end let be (a
// transfer that stopped inside one).
bool reads_as_utf8(const std::string& text) {
    if (platform::is_valid_utf8(text)) return true;
    for (std::size_t tail = 1; tail <= 3 && tail <= text.size(); ++tail) {
        const std::size_t lead = text.size() - tail;
        const auto c = static_cast<unsigned char>(text[lead]);
        if (c >= 0x80 && c < 0xC0) continue;  // a continuation byte: the lead lies further back
        std::size_t length = 0;               // of the sequence it begins
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        return tail < length && platform::is_valid_utf8(text.substr(0, lead));
    }
    return false;
}

// The reply bytes as UTF-8 (see the header for the rule).
std::string reply_to_utf8(const std::string& bytes_in, const std::string& content_type, bool utf8_request,
                          WINURL::ReplyText text) {
    static const std::string mark = "\xEF\xBB\xBF";
    const bool marked = text == WINURL::ReplyText::marked_utf8 && bytes_in.rfind(mark, 0) == 0;
    if (marked && reads_as_utf8(bytes_in.substr(mark.size()))) return bytes_in;
    // A mark before a body that is no UTF-8 (a Big5 one) proves nothing:
    // the body is read by its charset, the mark passed over.
    const std::string bytes = marked ? bytes_in.substr(mark.size()) : bytes_in;
    std::string ct = lower(content_type);
    std::size_t cs = ct.find("charset=");
    bool utf8 = utf8_request;
    if (cs != std::string::npos) {
        std::string charset = ct.substr(cs + 8);
        std::size_t end = charset.find_first_of("; ");
        if (end != std::string::npos) charset.resize(end);
        if (!charset.empty() && charset.front() == '"') charset.erase(0, 1);
        if (!charset.empty() && charset.back() == '"') charset.pop_back();
        utf8 = charset == "utf-8" || charset == "utf8";
    }
    if (utf8) return bytes;
    // Most replies are plain ASCII, which both code pages share.
    bool ascii = true;
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? bytes : platform::big5_to_utf8(bytes);
}

// Where a text reply holds a NUL byte (npos when it holds none). No text
// of the servers has one: such a reply is damaged, and it is refused whole
// rather than read up to the NUL, which would drop the rest without a word.
std::size_t nul_in_text(const std::string& bytes) { return bytes.find('\0'); }

std::string damaged_text_line(const std::string& time, std::size_t nul_at, std::size_t size) {
    return time + " reply refused (damaged): a NUL byte at " + std::to_string(nul_at) + " of " + std::to_string(size) +
           " bytes\n";
}

std::string tail_big5_width(const std::string& text, std::size_t width) {
    if (platform::big5_width(text) <= width) return text;
    // Walk back over whole characters.
    std::size_t used = 0;
    std::size_t pos = text.size();
    while (pos > 0) {
        std::size_t start = pos - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t w = pos - start == 1 ? 1 : 2;
        if (used + w > width) break;
        used += w;
        pos = start;
    }
    return text.substr(pos);
}

std::string hex_head(const std::string& bytes, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Inflates zlib data starting from the given room, doubling up to the cap.
int inflate_with_room(const char* data, std::size_t count, std::size_t room, std::string& out) {
    std::string buffer;
    for (;;) {
        try {
            buffer.resize(room);
        } catch (const std::bad_alloc&) {
            return Z_MEM_ERROR;
        }
        uLongf size = static_cast<uLongf>(room);
        int rc = ::uncompress(reinterpret_cast<Bytef*>(buffer.data()), &size, reinterpret_cast<const Bytef*>(data),
                              static_cast<uLong>(count));
        if (rc == Z_OK) {
            buffer.resize(size);
            out.swap(buffer);
            return Z_OK;
        }
        if (rc != Z_BUF_ERROR || room >= kUnzipCap) return rc;
        room = std::min(room * 2, kUnzipCap);
    }
}

// The login page's reply begins with the session ticket, the first tab field
// of its first line; whoever holds it acts as the user, so no log keeps it.
std::string without_login_ticket(const std::string& reply) {
    const std::size_t tab = reply.find('\t');
    if (tab == 0 || tab == std::string::npos || tab > reply.find_first_of("\r\n")) return reply;
    const std::string ticket = reply.substr(0, tab);
    std::string out = reply;
    for (std::size_t at = 0; (at = out.find(ticket, at)) != std::string::npos; at += 5)
        out.replace(at, ticket.size(), " *** ");
    return out;
}

}  // namespace

std::string WINURL::extra_ca_file() {
    const std::string trusted = platform::trusted_setting("HTTP_CA_FILE");
    return trusted.empty() ? trim_blanks(MyGVar::instance()->get("HTTP_CA_FILE")) : trusted;
}

WINURL::WINURL() {
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_DEBUG_WINURL.log";
    // The log holds identity and account numbers: readable by its owner only.
    log_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    TDateTime now = Now();
    log("\n" + FormatDateTime("hh:nn:ss", now) +
        " ========= begin ============= " + FormatDateTime("yyyy'/'mm'/'dd", now) + "\n");
}

WINURL::~WINURL() {
    if (log_fd >= 0) ::close(log_fd);
}

void WINURL::log(const std::string& line) {
    if (log_fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(log_fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= std::size_t(n);
    }
}

std::string WINURL::log_time() const { return FormatDateTime("hh:nn:ss.z", Now()); }

void WINURL::log_reply(const std::string& stamp, const std::string& reply) {
    std::string masked = mask_log_text(reply);
    if (MyGVar::instance()->get("DEBUG_URL") == "Y") {
        log(log_time() + " ret= " + masked + "\n");
        return;
    }
    log(stamp + " ret= " + cut_big5_width(masked, 90) + "\n ... \n" + tail_big5_width(masked, 100) +
        "\nlength= " + std::to_string(platform::big5_width(masked)) + "\n\n");
}

std::string WINURL::choose_host(const std::string& url, bool& data_page) const {
    GVar* gvar = MyGVar::instance();
    std::string host = gvar->get("WEB_IP");
    data_page = false;
    for (const char* page : kDataPages) {
        if (contains(url, page)) {
            data_page = true;
            break;
        }
    }
    if (data_page) host = gvar->get("PDC_IP");
    std::string request_ip = gvar->get("REQUEST_IP");
    if (!request_ip.empty()) host = request_ip;
    return host;
}

std::string WINURL::send_get(const std::string& url_in, const std::string& mode, ReplyText text) {
    std::string stamp = log_time();
    bool data_page = false;
    std::string host = choose_host(url_in, data_page);
    if (data_page) log(stamp + " (use pdc) \n");
    std::string url = url_in;
    if (!contains(url, "svcType")) url += "&svcType=AP";
    log(stamp + " send_get: " + mask_log_text(url) + " (" + mode + ") \n");
    if (!idle) return {};
    idle = false;
    if (Screen) Screen->setCursor(crHourGlass);

    std::string reply;
    try {
        if (mode == "ZIP") {
            if (!contains(url, "streamType")) url += "&streamType=ZIP";
            // The url names its own host here.
            platform::HttpRequest req = base_request("GET", url);
            req.user_agent = "MyApp";
            req.headers.push_back("Accept-Encoding: deflate");
            platform::HttpResponse res = platform::http_request(req);
            if (!res.ok) {
                reply = "(error)InternetOpenUrlA failed !!";
            } else if (!res.body.empty()) {
                std::string inflated;
                int rc = inflate_with_room(res.body.data(), res.body.size(),
                                           std::max<std::size_t>(res.body.size() * 4, 1024), inflated);
                // Bytes that are not zlib at all are the server's own text;
                // zlib data too large to inflate is never handed on raw.
                if (rc == Z_OK)
                    reply = reply_to_utf8(inflated, res.content_type, false, text);
                else if (rc == Z_DATA_ERROR)
                    reply = reply_to_utf8(res.body, res.content_type, false, text);
                else
                    log(log_time() + " 解壓縮失敗, zlib error=" + std::to_string(rc) + "\n");
            }
        } else {
            platform::HttpRequest req = base_request("GET", origin_of(host) + target_of(url));
            req.user_agent = "MyApp";
            platform::HttpResponse res = platform::http_request(req);
            if (!res.ok)
                reply = "(error)HttpSendRequest failed !! ErrorCode(" + std::to_string(wininet_code(res)) + ")";
            else if (const std::size_t nul = nul_in_text(res.body); nul != std::string::npos)
                log(damaged_text_line(log_time(), nul, res.body.size()));
            else
                reply = reply_to_utf8(res.body, res.content_type, false, text);
        }
        log_reply(stamp, reply);
    } catch (const std::exception& e) {
        reply = std::string("(exception)") + e.what();
        log_reply(stamp, reply);
    }

    if (Screen) Screen->setCursor(crDefault);
    if (contains(reply, "<!")) reply.clear();
    idle = true;
    return reply;
}

std::string WINURL::send_post(const std::string& path, const std::string& body_in, const std::string& mode,
                              ReplyText text) {
    std::string stamp = log_time();
    bool data_page = false;
    std::string host = choose_host(path, data_page);
    std::string content_type = "Content-Type: application/x-www-form-urlencoded";
    const std::string xml_type = "Content-Type: text/xml; charset=utf-8";
    if (data_page) {
        bool form = contains(path, "getKData.aspx") || contains(path, "K1Stock.aspx");
        if (!form) content_type = xml_type;
        log(stamp + " (use pdc) " + (form ? "()" : "(utf-8)") + "\n");
    } else if (contains(path, "svcPortal.aspx") || contains(path, "UserInfoVerify.aspx") ||
               contains(path, "VerifyTSEOrder.aspx")) {
        content_type = xml_type;
    }
    log(stamp + " send_post: " + mask_log_text(path) + "(" + mode + ") \n");
    log(" postdata: " + mask_log_text(body_in) + "\n");

    bool utf8_body = content_type == xml_type;
    platform::HttpRequest req = base_request("POST", origin_of(host) + target_of(path));
    req.user_agent = "MyAgent";
    req.headers.push_back("Cache-Control: no-cache");
    std::string reply;
    if (mode.empty()) {
        req.headers.push_back(content_type);
        req.body = utf8_body ? body_in : platform::utf8_to_big5(body_in);
        platform::HttpResponse res = platform::http_request(req);
        const std::size_t nul = res.ok ? nul_in_text(res.body) : std::string::npos;
        if (nul != std::string::npos) {
            log(damaged_text_line(log_time(), nul, res.body.size()));
        } else if (res.ok) {
            reply = reply_to_utf8(res.body, res.content_type, utf8_body, text);
            if (contains(body_in, "method=get_customerform"))
                // The customer's profile (identity number, telephones,
                // address): the log keeps only how long it was.
                log(stamp + " ret length= " + std::to_string(platform::big5_width(reply)) + "\n\n");
            else
                log_reply(stamp, contains(path, "CustomerLogin.aspx") ? without_login_ticket(reply) : reply);
        } else {
            std::string message = send_failure_message(wininet_code(res));
            log(log_time() + " " + message + "\n");
            if (MyGVar::instance()->get("HTTP_SHOW_MSG") == "Y") core::show_error("錯誤提示", message);
        }
    } else {
        req.headers.push_back("Content-Type: application/json");
        req.body = body_in;
        platform::HttpResponse res = platform::http_request(req);
        if (!res.ok) {
            std::string message = send_failure_message(wininet_code(res));
            log(log_time() + " " + message + "\n");
            if (MyGVar::instance()->get("HTTP_SHOW_MSG") == "Y") core::show_error("錯誤提示", message);
        } else {
            const std::string& raw = res.body;
            // The compressed bytes are not text; the log gets their size and
            // first bytes only.
            log(log_time() + " rawData= (" + std::to_string(raw.size()) + " bytes) " + hex_head(raw, 16) + "\n");
            if (!raw.empty()) {
                std::string inflated;
                int rc = inflate_with_room(raw.data(), raw.size(), std::max<std::size_t>(raw.size() * 10, 1), inflated);
                if (rc == Z_OK) {
                    reply = reply_to_utf8(inflated, res.content_type, false, text);
                } else {
                    log(log_time() + " 解壓縮失敗, zlib error=" + std::to_string(rc) + "\n");
                    // Data that is not zlib at all is the server's own text
                    // (an error page, a message); anything that is zlib but
                    // does not fit is never handed on as raw bytes.
                    if (rc == Z_DATA_ERROR) reply = reply_to_utf8(raw, res.content_type, false, text);
                }
            }
        }
    }
    log(log_time() + " (end) \n");
    return reply;
}

bool WINURL::unzip(const char* data, std::size_t count, std::string& out) {
    if (!data || count == 0) return false;
    std::size_t room = std::max<std::size_t>(count * 4, 1024);
    std::string inflated;
    if (inflate_with_room(data, count, room, inflated) != Z_OK) return false;
    out.swap(inflated);
    return true;
}

std::uint64_t WINURL::download_limit(DownloadKind kind) {
    switch (kind) {
        case DownloadKind::program:
        case DownloadKind::archive: return platform::kProgramFileLimit;
        case DownloadKind::settings: return std::uint64_t{64} << 20;
        case DownloadKind::signature: return platform::kSignatureFileLimit;
    }
    return platform::kSignatureFileLimit;
}

bool WINURL::download(const char* url, const char* file, const ProgressFn& progress, DownloadKind kind,
                      std::string* why) {
    if (why) why->clear();
    if (!url || !file || !*url || !*file) return false;
    std::string target = platform::native_path(file);
    std::string tmp = target + ".part" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = "cannot write " + tmp;
        return false;
    }

    platform::HttpRequest req = base_request("GET", url);
    req.user_agent = kDownloadAgent;
    req.max_redirects = kDownloadRedirects;
    bool write_failed = false;
    bool too_large = false;
    const std::uint64_t limit = download_limit(kind);
    std::size_t so_far = 0;
    long long total = -1;
    auto show = [&](std::size_t count) {
        if (!progress) return;
        char text[160];
        if (total > 0)
            std::snprintf(text, sizeof text, "Progress: %d%% (%lu / %lu bytes)",
                          int((unsigned long long)count * 100ULL / (unsigned long long)total), (unsigned long)count,
                          (unsigned long)total);
        else
            std::snprintf(text, sizeof text, "Downloaded %lu bytes...", (unsigned long)count);
        progress(text);
        platform::process_messages();
    };
    req.on_headers = [&](const platform::HttpResponse& head) { total = head.content_length; };
    // Progress follows pieces of 8,192 bytes, whatever sizes the socket gives.
    req.on_data = [&](const char* data, std::size_t size) {
        // A length announced beyond the limit stops the transfer before a
        // byte is written; without one, the count does.
        if ((total > 0 && static_cast<std::uint64_t>(total) > limit) || so_far + size > limit) {
            too_large = true;
            return false;
        }
        if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
            write_failed = true;
            return false;
        }
        std::size_t before = so_far;
        so_far += size;
        for (std::size_t mark = (before / 8192 + 1) * 8192; mark <= so_far; mark += 8192) show(mark);
        return true;
    };
    platform::HttpResponse res = platform::http_request(req);
    // An announced length beyond the limit with an empty first piece still
    // never counts as a download.
    if (total > 0 && static_cast<std::uint64_t>(total) > limit) too_large = true;
    if (so_far % 8192 != 0 && !too_large) show(so_far);
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // What came instead of the file; empty when the file came whole.
    std::string refusal;
    if (too_large)
        refusal = "larger than " + platform::size_text(limit) +
                  (total > 0 ? " (" + std::to_string(total) + " bytes announced)" : std::string()) + ", stopped";
    else if (write_failed || !ok)
        refusal = "cannot write " + tmp;
    else if (!res.ok)
        refusal = "transfer failed (" + res.error_text + ")";
    else if (const std::string no_file = no_file_in(res.status, so_far, kind); !no_file.empty())
        refusal = no_file;
    else if (res.content_length >= 0 && static_cast<long long>(res.received) != res.content_length)
        refusal =
                "cut short (" + std::to_string(res.received) + " of " + std::to_string(res.content_length) + " bytes)";
    if (!refusal.empty()) {
        log(log_time() + " download " + mask_log_text(url) + " : " + refusal + ", the file is kept\n");
        if (why) *why = refusal;
        ok = false;
    }
    if (!ok || ::rename(tmp.c_str(), platform::resolve_existing(target).c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
