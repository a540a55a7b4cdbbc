#include "core/Helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the UTF-8 character that starts with c (1 for a stray byte).
std::size_t char_length(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

// Next character boundary behind pos (never past the end).
std::size_t next_boundary(const std::string& s, std::size_t pos) {
    std::size_t n = char_length(static_cast<unsigned char>(s[pos]));
    std::size_t end = pos + 1;
    while (end < s.size() && end < pos + n && is_continuation(static_cast<unsigned char>(s[end]))) ++end;
    return end;
}

// First occurrence of pattern at or after from that starts on a character
// boundary; npos when none.
std::size_t find_on_boundary(const std::string& s, const std::string& pattern, std::size_t from = 0) {
    std::size_t pos = s.find(pattern, from);
    while (pos != std::string::npos && pos < s.size() && is_continuation(static_cast<unsigned char>(s[pos])))
        pos = s.find(pattern, pos + 1);
    return pos;
}

bool is_blank_or_control(unsigned char c) { return c <= 0x20; }

bool parse_int64(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        uint64_t next = v * 10 + uint64_t(c - '0');
        if (next / 10 != v || next > uint64_t(INT64_MAX) + (neg ? 1 : 0)) return false;
        v = next;
    }
    out = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

}  // namespace

SplitListPtr split_to_list(const std::string& text, const std::string& delim) {
    if (text.empty() || delim.empty()) return nullptr;
    auto list = std::make_unique<SplitList>();
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(delim, start);
        if (pos == std::string::npos) break;
        list->push_back(text.substr(start, pos - start));
        start = pos + delim.size();
    }
    if (start < text.size()) list->push_back(text.substr(start));
    return list;
}

void free_split_list(SplitListPtr& list) { list.reset(); }

std::string replace_text_big5(const std::string& text, const std::string& pattern, const std::string& replacement,
                              int count) {
    if (text.empty() || pattern.empty() || pattern == replacement) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    int done = 0;
    while (pos < text.size()) {
        if ((count <= 0 || done < count) && text.compare(pos, pattern.size(), pattern) == 0) {
            out += replacement;
            pos += pattern.size();
            ++done;
            continue;
        }
        std::size_t next = next_boundary(text, pos);
        out.append(text, pos, next - pos);
        pos = next;
    }
    return out;
}

bool is_int_text(const std::string& text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && c == '-' && text.size() >= 2) continue;
        return false;
    }
    return true;
}

bool is_digit_text(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_port_text(const std::string& text) {
    const std::string t = trim_blanks(text);
    if (!is_digit_text(t) || t.size() > 5) return false;
    const int port = std::stoi(t);
    return port >= 1 && port <= 65535;
}

bool is_num_text(const std::string& text) {
    if (text.empty()) return false;
    bool dot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (i == 0 && c == '-' && text.size() >= 2) continue;
        return false;
    }
    return true;
}

std::string trim_blanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && is_blank_or_control(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && is_blank_or_control(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

int32_t to_int(const std::string& text) {
    int64_t v = 0;
    if (!parse_int64(text, v)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t to_int(const char* text) { return text ? to_int(std::string(text)) : 0; }

int32_t to_int_trim(const std::string& text) { return to_int(trim_blanks(text)); }

double to_float(const std::string& text) {
    // Fast path for the plain decimals of the feed; anything else goes the
    // VCL way (blanks, a "+" sign, exponents), 0 when unreadable.
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && ((*b >= '0' && *b <= '9') || *b == '-' || *b == '.')) {
        double v = 0;
        auto [end, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
        if (ec == std::errc() && end == e && std::isfinite(v)) return v;
    }
    return StrToFloatDef(text, 0.0);
}

double to_float(const char* text) { return text ? to_float(std::string(text)) : 0.0; }

double to_float_trim(const std::string& text) { return to_float(trim_blanks(text)); }

namespace {

// Relative names (".\\ini\\x.ini", "log/x.log") live under the base folder;
// an existing file in another letter case is used.
std::string program_path(const std::string& path) {
    std::string p = platform::native_path(path);
    if (!p.empty() && p[0] == '/') return platform::resolve_existing(p);
    return platform::path_under_base(p);
}

}  // namespace

std::string read_file_text(const std::string& path_in) {
    if (path_in.empty()) return {};
    std::string path = program_path(path_in);
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string raw;
    try {
        // Read in blocks (a character at a time cost a long log more than
        // the rest of its use). A folder opens but cannot be read: the
        // stream fails or throws.
        in.seekg(0, std::ios::end);
        if (const std::streamoff size = in.tellg(); size > 0) raw.reserve(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        char block[65536];
        do {
            in.read(block, sizeof block);
            raw.append(block, static_cast<std::size_t>(in.gcount()));
        } while (in);
    } catch (const std::exception&) {
        return {};
    }
    if (in.bad()) return {};
    std::size_t nul = raw.find('\0');
    if (nul != std::string::npos) raw.resize(nul);
    std::string out;
    out.reserve(raw.size() + raw.size() / 16 + 2);
    std::size_t i = 0;
    std::size_t line_start = 0;
    while ((i = raw.find_first_of("\r\n", i)) != std::string::npos) {
        out.append(raw, line_start, i - line_start);
        out += "\r\n";
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        ++i;
        line_start = i;
    }
    if (line_start < raw.size()) {
        out.append(raw, line_start, raw.size() - line_start);
        out += "\r\n";
    }
    return out;
}

namespace {

bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

}  // namespace

void write_file_text(const std::string& path_in, const std::string& text, int mode) {
    if (path_in.empty()) return;
    const std::string path = program_path(path_in);
    if (mode == 1) {
        // One write per call with O_APPEND, so concurrent writers of one log
        // interleave whole lines. Appended files are logs, which may hold
        // account numbers: readable by their owner only.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        write_all(fd, text);
        ::close(fd);
        return;
    }
    // Replace through a temporary file, so a crash never leaves half a file.
    static std::atomic<unsigned> serial{0};
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode == 2 ? 0600 : 0644);
    if (fd < 0) return;
    bool ok = write_all(fd, text);
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

std::string fo_code_to_month(const std::string& symbol) {
    std::size_t len = symbol.size();
    if (len < 5) return {};
    if (symbol.compare(len - 2, 2, "FF") == 0) return {};
    if (len != 5 && len != 10) return {};
    unsigned char letter = static_cast<unsigned char>(symbol[len - 2]);
    char year_digit = symbol[len - 1];
    int month = int(letter) - 64;
    if (len == 10 && letter > 'L') month = int(letter) - 76;
    std::string today = FormatDateTime("yyyy'/'mm'/'dd", Date());
    int year = std::atoi(today.substr(0, 4).c_str());
    if (today[3] != year_digit) year += 1;
    std::string y = std::to_string(year);
    std::string result = y.substr(0, y.size() - 1) + year_digit;
    char mm[16];
    std::snprintf(mm, sizeof mm, "%02d", month);
    return result + mm;
}

std::string month_to_fo_code(const std::string& call_put, const std::string& yyyymm) {
    int month = yyyymm.size() >= 6 ? to_int(yyyymm.substr(4, 2)) : 0;
    char letter = static_cast<char>((call_put == "P" ? 76 : 64) + month);
    std::string out(1, letter);
    if (yyyymm.size() >= 4) out += yyyymm[3];
    return out;
}

std::string fo_call_put(const std::string& symbol) {
    if (symbol.size() != 10) return {};
    return static_cast<unsigned char>(symbol[8]) > 'L' ? "P" : "C";
}

std::string thousands_sep(const std::string& number) {
    std::string s = number;
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    std::string fraction;
    std::size_t dot = s.find('.');
    if (dot != std::string::npos) {
        fraction = s.substr(dot);
        s.resize(dot);
    }
    std::string groups;
    while (s.size() > 3) {
        groups = "," + s.substr(s.size() - 3) + groups;
        s.resize(s.size() - 3);
    }
    return sign + s + groups + fraction;
}

std::string get_tag_text(const std::string& text, const std::string& open_tag) {
    if (text.empty() || open_tag.empty()) return {};
    std::string close_tag = open_tag;
    close_tag.insert(1, "/");
    std::size_t open = find_on_boundary(text, open_tag);
    std::size_t close = find_on_boundary(text, close_tag);
    if (open == std::string::npos || close == std::string::npos || open >= close) return {};
    std::size_t from = open + open_tag.size();
    if (from > close) return {};
    return text.substr(from, close - from);
}

std::string cut_big5_width(const std::string& text, std::size_t width) {
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = next_boundary(text, pos);
        std::size_t w = next - pos == 1 ? 1 : 2;
        if (used + w > width) break;
        used += w;
        pos = next;
    }
    return text.substr(0, pos);
}
