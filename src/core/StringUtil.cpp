#include "core/StringUtil.h"

#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_time.h>
#include <cstdio>
#include <cstdlib>

namespace StringUtil {

namespace {

bool get_token(const ACE_CString& text, int n, ACE_CString& out, const char* delim, size_t dlen) {
    if (n < 0) return false;
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        ACE_CString::size_type pos = text.find(delim, start);
        if (pos == ACE_CString::npos) return false;
        start = pos + dlen;
    }
    ACE_CString::size_type end = text.find(delim, start);
    if (end == ACE_CString::npos) end = text.length();
    out = text.substr(start, end - start);
    return true;
}

void log_missing(const std::string& tag) {
    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t --  Error Message: can't find %C tag.\n"), tag.c_str()));
}

}  // namespace

bool get_token_comma(const ACE_CString& text, int n, ACE_CString& out) { return get_token(text, n, out, ",", 1); }

bool get_token_semicolon(const ACE_CString& text, int n, ACE_CString& out) { return get_token(text, n, out, ";", 1); }

bool get_token_crlf(const ACE_CString& text, int n, ACE_CString& out) { return get_token(text, n, out, "\r\n", 2); }

bool get_token_dot(const ACE_CString& text, int n, ACE_CString& out) { return get_token(text, n, out, ".", 1); }

size_t get_tag_value(const std::string& text, const std::string& tag, std::string& out, size_t start) {
    std::string open = "<" + tag + ">";
    std::string close = "</" + tag + ">";
    size_t b = start <= text.size() ? text.find(open, start) : std::string::npos;
    if (b == std::string::npos) {
        log_missing(open);
        return 0;
    }
    size_t from = b + open.size();
    size_t e = text.find(close, from);
    if (e == std::string::npos) {
        log_missing(close);
        return 0;
    }
    out.assign(text, from, e - from);
    return e + close.size();
}

size_t get_tag_value(const ACE_CString& text, const char* tag, ACE_CString& out, size_t start) {
    ACE_CString open = ACE_CString("<") + tag + ">";
    ACE_CString close = ACE_CString("</") + tag + ">";
    ACE_CString::size_type b = start <= text.length() ? text.find(open, start) : ACE_CString::npos;
    if (b == ACE_CString::npos) {
        log_missing(open.c_str());
        return 0;
    }
    size_t from = b + open.length();
    ACE_CString::size_type e = text.find(close, from);
    if (e == ACE_CString::npos) {
        log_missing(close.c_str());
        return 0;
    }
    out = text.substr(from, e - from);
    return e + close.length();
}

}  // namespace StringUtil

ACE_CString& trim_right(ACE_CString& text) {
    size_t len = text.length();
    while (len > 0 && text[len - 1] == ' ') --len;
    if (len != text.length()) text = text.substr(0, len);
    return text;
}

ACE_CString& trim_left_char(ACE_CString& text, char c) {
    size_t i = 0;
    while (i < text.length() && text[i] == c) ++i;
    if (i > 0) text = text.substr(i);
    return text;
}

ACE_CString& trim_text(ACE_CString& text) {
    trim_right(text);
    return trim_left_char(text, ' ');
}

ACE_Message_Block* text_to_message_block(const ACE_CString& text, unsigned long priority) {
    ACE_Message_Block* mb = nullptr;
    ACE_NEW_RETURN(
            mb,
            ACE_Message_Block(text.length(), ACE_Message_Block::MB_DATA, nullptr, nullptr, nullptr, nullptr, priority),
            nullptr);
    mb->copy(text.c_str(), text.length());
    return mb;
}

ACE_CString hhmmss_to_text(int hhmmss) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hhmmss / 10000, hhmmss % 10000 / 100, hhmmss % 100);
    return buf;
}

ACE_CString& nul_to_blank(ACE_CString& text) {
    for (size_t i = 0; i < text.length(); ++i)
        if (text[i] == '\0') text[i] = ' ';
    return text;
}

ACE_CString replace_all_text(const ACE_CString& text, const ACE_CString& pattern, const ACE_CString& replacement) {
    if (pattern.length() == 0) return text;
    ACE_CString out;
    size_t start = 0;
    for (;;) {
        ACE_CString::size_type pos = text.find(pattern, start);
        if (pos == ACE_CString::npos) break;
        out += text.substr(start, pos - start);
        out += replacement;
        start = pos + pattern.length();
    }
    out += text.substr(start);
    return out;
}

ACE_CString sql_quote(const ACE_CString& text) {
    ACE_CString out("'");
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '\'')
            out += "''";
        else
            out += ACE_CString(&text[i], 1);
    }
    out += "'";
    return out;
}

ACE_CString sql_quote_float(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2lf", value);
    return sql_quote(buf);
}

ACE_CString sql_quote_int(int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    return sql_quote(buf);
}

void random_digits(int n, ACE_CString& out) {
    ACE_Time_Value now = ACE_OS::gettimeofday();
    std::srand(static_cast<unsigned>(now.sec() * 1000 + now.usec() / 1000));
    int32_t p = 1;
    for (int i = 0; i < n; ++i) p = static_cast<int32_t>(static_cast<uint32_t>(p) * 10u);
    int32_t low = p / 10;
    int32_t span = p - low;
    int r = std::rand() % 32768;  // the generator's range the callers were written for
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", span > 0 ? r % span + low : r);
    out = buf;
}

bool in_strict_order(int a, int b, int c) { return a < b && b < c; }

ACE_CString ansi_to_utf8(const ACE_CString& text) { return text; }
