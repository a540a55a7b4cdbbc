#pragma once
// The web client: synchronous HTTPS requests to the broker's web service
// (host choice, parameters, content types, zlib-inflated replies, masked
// day log) and the text operations that callers use to build requests.
//
// Character sets. Every text that crosses this class is UTF-8 on our side.
// On the wire:
//   - send_post with an empty mode: a body sent as "text/xml; charset=utf-8"
//     goes as UTF-8; every other (form) body is converted to Big5.
//   - replies: a reply whose Content-Type names a charset is read in that
//     charset (utf-8 kept, big5/cp950 converted); without one, a reply to a
//     "charset=utf-8" request is taken as UTF-8, every other reply as Big5.
//     Inflated replies (send_post with a mode, send_get "ZIP") follow the
//     same rule. A caller that asks for ReplyText::marked_utf8 (the day
//     history, whose lines never begin with a Big5 character) has a reply
//     that begins with the UTF-8 byte-order mark read as UTF-8 whatever its
//     Content-Type says, where what follows the mark is UTF-8 (a character
//     cut at the very end let be); the mark is left for the caller to pass
//     over. A mark before a body that is no UTF-8 (a Big5 one) is dropped
//     and the body read by its Content-Type as above.
//   - url_encode percent-encodes the Big5 bytes of the text; encode64 and
//     decode64 work on the Big5 bytes too, so that stored strings stay
//     readable by the user's other terminals; md5_hex digests the Big5 bytes
//     (the same as UTF-8 for the ASCII fields of request codes).
//   - paths and queries go as their UTF-8 bytes (callers percent-encode
//     Big5 values with url_encode where the service wants Big5); bytes that
//     may not stand raw in a URL (blanks, non-ASCII) travel as %XX.
//   - download copies bytes unchanged.
// Lengths in the log excerpts count Big5 width and never split a character.
//
// Settings read at every request: WEB_IP, PDC_IP, REQUEST_IP, DEBUG_URL,
// HTTP_SHOW_MSG, WEB_PORT (default 443), HTTP_CONNECT_TIMEOUT (seconds, default 10), HTTP_TIMEOUT (seconds, default
// 60) and HTTP_LOW_SPEED (bytes a second, default 1): a request fails when
// fewer than HTTP_LOW_SPEED bytes a second arrive for HTTP_TIMEOUT seconds;
// a transfer that keeps arriving has no time limit. The extra CA bundle every
// request trusts beside the system's is extra_ca_file().
#include <ace/SString.h>
#include <ace/Singleton.h>
#include <ace/Thread_Mutex.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class WINURL {
public:
    WINURL();
    ~WINURL();
    WINURL(const WINURL&) = delete;
    WINURL& operator=(const WINURL&) = delete;

    // How a text reply's charset is told: by its Content-Type alone (see
    // above), or, for a reply that begins with the UTF-8 byte-order mark,
    // by the mark.
    enum class ReplyText { as_declared, marked_utf8 };

    // GET of a path with query on the chosen host, or of a complete URL;
    // mode "ZIP" asks for and inflates a compressed reply. Empty or an
    // "(error)"/"(exception)" text on failure; never throws.
    std::string send_get(const std::string& url, const std::string& mode, ReplyText text = ReplyText::as_declared);
    // POST of body to path on the chosen host; an empty mode reads a text
    // reply, any other mode a compressed one. Empty on failure.
    std::string send_post(const std::string& path, const std::string& body, const std::string& mode,
                          ReplyText text = ReplyText::as_declared);

    // Progress texts of a download ("Progress: ..." / "Downloaded ...").
    using ProgressFn = std::function<void(const std::string& text)>;
    // What a download is, for the most it may bring: a program file (the
    // program, a library, an update package, the repair tool:
    // platform::kProgramFileLimit, 512 MiB), an archive (the repair archive,
    // holding the program: the same 512 MiB), a settings or data file of
    // ini/ (64 MiB), a signature (platform::kSignatureFileLimit, 1 MiB).
    enum class DownloadKind { program, archive, settings, signature };
    static std::uint64_t download_limit(DownloadKind kind);
    // Copies url to file (through a temporary file renamed into place when
    // the transfer is complete). False when nothing usable arrived: an
    // answer other than a 2xx, or a 2xx without a body (but for a signature,
    // whose check refuses an empty one), keeps the file. A transfer larger
    // than the limit of its kind (announced or counted) is stopped at once,
    // logged, and nothing of it is kept; *why, when given, tells why a
    // download failed.
    bool download(const char* url, const char* file, const ProgressFn& progress = {},
                  DownloadKind kind = DownloadKind::program, std::string* why = nullptr);

    // Inflates zlib data into out, doubling the room from 4x (at least
    // 1,024 bytes) up to 15 MiB.
    bool unzip(const char* data, std::size_t count, std::string& out);

    // Request texts (no state; static, also reachable through MyWINURL).
    static std::string md5_hex(const std::string& text);
    static std::string url_encode(const std::string& text);
    static std::string encode64(const std::string& text);
    static std::string decode64(const std::string& text);
    static int replace_all(ACE_CString& subject, const ACE_CString& search, const ACE_CString& replacement);
    static std::string mask_log_text(const std::string& text);

    // The extra CA bundle trusted beside the system's by every web request,
    // the embedded browser and the log upload: HTTP_CA_FILE of the trusted
    // settings beside the program. No file of ini/ can name one (a download
    // could write it); a value the program itself put in the settings store
    // stands where the trusted file names none.
    static std::string extra_ca_file();

    // The host a request for url/path goes to, and whether it is a data page.
    std::string choose_host(const std::string& url, bool& data_page) const;

private:
    void log(const std::string& line);
    std::string log_time() const;
    void log_reply(const std::string& stamp, const std::string& reply);

    bool idle = true;
    int log_fd = -1;
};

typedef ACE_Singleton<WINURL, ACE_Thread_Mutex> MyWINURL;

// RFC 1321 MD5 context (over OpenSSL's primitive).
class MD5_CTX {
public:
    MD5_CTX();
    virtual ~MD5_CTX();
    void init();
    void update(const unsigned char* input, std::size_t count);
    // Writes the digest, then wipes and re-initialises the context.
    void final(unsigned char digest[16]);

private:
    struct Impl;
    Impl* impl;
};
