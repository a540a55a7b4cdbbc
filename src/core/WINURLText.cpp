// The request texts of the web client: digest, percent-encoding, Base64
// with the markers, and masking of secrets for the log.
#include <ace/Codecs.h>
#include <openssl/evp.h>
#include <cctype>
#include <cstdio>

#include "core/WINURL.h"
#include "platform/Big5.h"

struct MD5_CTX::Impl {
    EVP_MD_CTX* ctx = nullptr;
};

MD5_CTX::MD5_CTX() : impl(new Impl) {
    impl->ctx = EVP_MD_CTX_new();
    init();
}

MD5_CTX::~MD5_CTX() {
    EVP_MD_CTX_free(impl->ctx);
    delete impl;
}

void MD5_CTX::init() { EVP_DigestInit_ex(impl->ctx, EVP_md5(), nullptr); }

void MD5_CTX::update(const unsigned char* input, std::size_t count) {
    if (input && count > 0) EVP_DigestUpdate(impl->ctx, input, count);
}

void MD5_CTX::final(unsigned char digest[16]) {
    unsigned int n = 16;
    EVP_DigestFinal_ex(impl->ctx, digest, &n);
    EVP_MD_CTX_reset(impl->ctx);
    init();
}

std::string WINURL::md5_hex(const std::string& text) {
    if (text.empty()) return {};
    std::string bytes = platform::utf8_to_big5(text);
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    MD5_CTX ctx;
    ctx.update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    unsigned char digest[16];
    ctx.final(digest);
    char out[33];
    for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%.2X", digest[i]);
    return std::string(out, 32);
}

std::string WINURL::url_encode(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string bytes = platform::utf8_to_big5(text);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

int WINURL::replace_all(ACE_CString& subject, const ACE_CString& search, const ACE_CString& replacement) {
    if (search.length() == 0) return 0;
    ACE_CString result;
    size_t start = 0;
    for (;;) {
        ACE_CString::size_type pos = subject.find(search, start);
        if (pos == ACE_CString::npos) break;
        result += subject.substr(start, pos - start);
        result += replacement;
        start = pos + search.length();
    }
    result += subject.substr(start);
    subject = result;
    return 0;
}

std::string WINURL::encode64(const std::string& text) {
    std::string bytes = platform::utf8_to_big5(text);
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    if (bytes.empty()) return {};
    size_t out_len = 0;
    // Unchunked: no line feeds, so the text stays one token of letters and
    // digits in settings strings and request parameters.
    ACE_Byte* encoded =
            ACE_Base64::encode(reinterpret_cast<const ACE_Byte*>(bytes.data()), bytes.size(), &out_len, false);
    if (!encoded || out_len == 0) {
        delete[] encoded;
        return {};
    }
    ACE_CString s(reinterpret_cast<const char*>(encoded), out_len);
    delete[] encoded;
    replace_all(s, "=", "DDEQDD");
    replace_all(s, "/", "DDSLDD");
    replace_all(s, "+", "DDPLDD");
    return std::string(s.c_str(), s.length());
}

std::string WINURL::decode64(const std::string& text) {
    if (text.empty()) return {};
    ACE_CString s(text.data(), text.size());
    replace_all(s, "DDEQDD", "=");
    replace_all(s, "DDSLDD", "/");
    replace_all(s, "DDPLDD", "+");
    // Texts saved by terminals that wrote chunked Base64 carry line breaks.
    std::string in;
    in.reserve(s.length());
    for (size_t i = 0; i < s.length(); ++i)
        if (s[i] != '\r' && s[i] != '\n') in += s[i];
    // Decoding stops at the first character outside the alphabet.
    std::size_t valid = 0;
    while (valid < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[valid]);
        bool member = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                      c == '/' || c == '=';
        if (!member) break;
        ++valid;
    }
    in.resize(valid);
    // A text cut inside a 4-character group decodes to nothing (ACE refuses
    // it too, with a line on stderr for every such text: layout markers and
    // plain names reach this decoder all day).
    if (in.empty() || in.size() % 4 != 0) return {};
    size_t out_len = 0;
    ACE_Byte* decoded = ACE_Base64::decode(reinterpret_cast<const ACE_Byte*>(in.c_str()), &out_len);
    if (!decoded || out_len == 0) {
        delete[] decoded;
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(decoded), out_len);
    delete[] decoded;
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    return platform::big5_to_utf8(bytes);
}

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Case-insensitive (ASCII) find.
std::size_t find_nocase(const std::string& text, const std::string& part, std::size_t from) {
    if (part.empty() || text.size() < part.size()) return std::string::npos;
    for (std::size_t i = from; i + part.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && lower_ascii(text[i + k]) == lower_ascii(part[k])) ++k;
        if (k == part.size()) return i;
    }
    return std::string::npos;
}

std::string shorten(const std::string& value) {
    std::size_t m = value.size() >= 10 ? 3 : value.size() >= 7 ? 2 : 1;
    std::string head = value.substr(0, std::min(m, value.size()));
    std::string tail = value.size() >= m ? value.substr(value.size() - m) : value;
    return head + "***" + tail;
}

// Masks every value of the field, in query form (name=value up to "&") and
// in XML form (<name>value</name>), in any letter case.
// With whole_name, a match inside a longer name ("uid" in "uuid") is not
// the field.
void mask_field(std::string& text, const std::string& name, bool blank_out, bool whole_name = false) {
    auto replacement = [&](const std::string& value) { return blank_out ? std::string(" *** ") : shorten(value); };
    auto inside_a_name = [&](std::size_t at) {
        if (!whole_name || at == 0) return false;
        unsigned char c = static_cast<unsigned char>(text[at - 1]);
        return std::isalnum(c) || c == '_';
    };
    const std::string key = name + "=";
    std::size_t pos = 0;
    while ((pos = find_nocase(text, key, pos)) != std::string::npos) {
        if (inside_a_name(pos)) {
            pos += key.size();
            continue;
        }
        std::size_t from = pos + key.size();
        std::size_t to = text.find('&', from);
        if (to == std::string::npos) to = text.size();
        std::string masked = replacement(text.substr(from, to - from));
        text.replace(from, to - from, masked);
        pos = from + masked.size();
    }
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    pos = 0;
    while ((pos = find_nocase(text, open, pos)) != std::string::npos) {
        std::size_t from = pos + open.size();
        std::size_t to = find_nocase(text, close, from);
        if (to == std::string::npos) break;
        std::string masked = replacement(text.substr(from, to - from));
        text.replace(from, to - from, masked);
        pos = from + masked.size() + close.size();
    }
}

bool is_alnum_at(const std::string& text, std::size_t at) {
    return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]));
}

// A Taiwan identity number as a word of its own: an upper-case letter, then
// 1, 2, 8 or 9, then eight digits.
bool identity_number_at(const std::string& s, std::size_t i) {
    if (i + 10 > s.size() || !std::isupper(static_cast<unsigned char>(s[i]))) return false;
    const char first = s[i + 1];
    if (first != '1' && first != '2' && first != '8' && first != '9') return false;
    for (std::size_t k = i + 1; k < i + 10; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    return !(i > 0 && is_alnum_at(s, i - 1)) && !is_alnum_at(s, i + 10);
}

// Identity numbers wherever they stand: the account bundle's customer
// records and the account service's requests carry them, and a customer
// may log in with one.
void mask_identity_numbers(std::string& text) {
    for (std::size_t i = 0; i + 10 <= text.size(); ++i) {
        if (!identity_number_at(text, i)) continue;
        text.replace(i, 10, text.substr(i, 1) + "***" + text.substr(i + 9, 1));
        i += 4;
    }
}

}  // namespace

std::string WINURL::mask_log_text(const std::string& text) {
    static const char* const blanked[] = {"PASSWORD",  "new_password", "old_password", "ticket", "tcode",
                                          "signvalue", "pbdata",       "uuid",         "sid",    "birthday"};
    static const char* const shortened[] = {"key1", "ssn", "idno", "VTMID"};
    // Fields that carry an account number (the watch-list and layout
    // requests, the log upload).
    static const char* const accounts[] = {"user_id", "uid", "acctno"};
    std::string out = text;
    if (out.empty()) return out;
    for (const char* name : blanked) mask_field(out, name, true);
    for (const char* name : shortened) mask_field(out, name, false);
    for (const char* name : accounts) mask_field(out, name, false, true);
    mask_identity_numbers(out);
    return out;
}
