#include "platform/Big5.h"

#include <iconv.h>
#include <cerrno>

namespace platform {

namespace {

// One converter per direction and thread: iconv_t carries shift state and
// must not be shared, and opening one per call is needlessly slow for the
// feed decoders.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

const Converter& from_big5() {
    thread_local Converter c("UTF-8", "CP950");
    return c;
}

const Converter& to_big5() {
    thread_local Converter c("CP950", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence starting at s[i] when it is well formed
// (shortest form, no surrogates, at most U+10FFFF); 0 otherwise.
std::size_t utf8_sequence_length(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool is_big5_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool is_big5_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); }

// Runs iconv over in, calling on_bad(position) at each sequence it refuses;
// on_bad returns how many input bytes to skip and appends its replacement.
template <typename OnBad>
std::string convert(const Converter& cv, const std::string& in, OnBad on_bad) {
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    cv.reset();
    std::size_t pos = 0;
    char buf[4096];
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data()) + pos;
        std::size_t src_left = in.size() - pos;
        char* dst = buf;
        std::size_t dst_left = sizeof buf;
        std::size_t r = iconv(cv.get(), &src, &src_left, &dst, &dst_left);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        pos = in.size() - src_left;
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (cut short at the end): replace and go on.
        pos += on_bad(pos, out);
        cv.reset();
    }
    return out;
}

}  // namespace

std::string big5_to_utf8(const std::string& big5, std::size_t* bad) {
    std::size_t count = 0;
    const Converter& cv = from_big5();
    std::string out;
    auto on_bad = [&](std::size_t at, std::string& o) -> std::size_t {
        ++count;
        o += "\xEF\xBF\xBD";
        const unsigned char lead = static_cast<unsigned char>(big5[at]);
        // A well-formed pair that has no mapping is one character; a lead
        // byte with a wrong trail byte is dropped alone so that the next
        // byte (often ASCII) is read on its own.
        if (is_big5_lead(lead) && at + 1 < big5.size() && is_big5_trail(static_cast<unsigned char>(big5[at + 1])))
            return 2;
        return 1;
    };
    if (cv.ok()) {
        out = convert(cv, big5, on_bad);
    } else {
        // No converter: keep ASCII, replace the rest, so nothing is lost silently.
        for (std::size_t i = 0; i < big5.size();) {
            if (static_cast<unsigned char>(big5[i]) < 0x80)
                out += big5[i++];
            else
                i += on_bad(i, out);
        }
    }
    if (bad) *bad = count;
    return out;
}

std::string utf8_to_big5(const std::string& utf8, std::size_t* bad) {
    std::size_t count = 0;
    const Converter& cv = to_big5();
    auto on_bad = [&](std::size_t at, std::string& o) -> std::size_t {
        ++count;
        o += '?';
        std::size_t n = utf8_sequence_length(utf8, at);
        return n == 0 ? 1 : n;
    };
    std::string out;
    if (cv.ok()) {
        out = convert(cv, utf8, on_bad);
    } else {
        for (std::size_t i = 0; i < utf8.size();) {
            if (static_cast<unsigned char>(utf8[i]) < 0x80)
                out += utf8[i++];
            else
                i += on_bad(i, out);
        }
    }
    if (bad) *bad = count;
    return out;
}

namespace {
// Step over one character: its byte length (1 for a stray byte) and its
// Big5 width (1 for ASCII, 2 for anything else).
std::size_t step(const std::string& s, std::size_t i, std::size_t& width) {
    std::size_t n = utf8_sequence_length(s, i);
    if (n == 0) n = 1;
    width = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : 2;
    return n;
}
}  // namespace

std::size_t big5_width(const std::string& utf8) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t w;
        i += step(utf8, i, w);
        total += w;
    }
    return total;
}

std::size_t big5_cut_length(const std::string& utf8, std::size_t max_width) {
    std::size_t total = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t w;
        std::size_t n = step(utf8, i, w);
        if (total + w > max_width) break;
        total += w;
        i += n;
    }
    return i;
}

std::string big5_cut(const std::string& utf8, std::size_t max_width) {
    return utf8.substr(0, big5_cut_length(utf8, max_width));
}

std::size_t big5_bytes_cut_length(const std::string& big5, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < big5.size()) {
        std::size_t n = is_big5_lead(static_cast<unsigned char>(big5[i])) && i + 1 < big5.size() ? 2 : 1;
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

std::size_t utf8_cut_length(const std::string& utf8, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = utf8_sequence_length(utf8, i);
        if (n == 0) n = 1;
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

bool is_valid_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8_sequence_length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace platform
