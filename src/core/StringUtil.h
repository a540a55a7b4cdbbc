#pragma once
// Helpers on ACE_CString for the network and feed code (0-based positions).
#include <ace/SString.h>
#include <string>

class ACE_Message_Block;

namespace StringUtil {

// Field n (0-based) of text split at the delimiter. False, out unchanged,
// when the text has fewer than n delimiters; an empty field succeeds.
bool get_token_comma(const ACE_CString& text, int n, ACE_CString& out);
bool get_token_semicolon(const ACE_CString& text, int n, ACE_CString& out);
bool get_token_crlf(const ACE_CString& text, int n, ACE_CString& out);
bool get_token_dot(const ACE_CString& text, int n, ACE_CString& out);

// Finds "<tag>" at or after start and "</tag>" behind it, copies what lies
// between into out and returns the position behind the closing tag. Returns
// 0, out unchanged, and logs through the ACE logger when a tag is missing.
size_t get_tag_value(const ACE_CString& text, const char* tag, ACE_CString& out, size_t start = 0);
size_t get_tag_value(const std::string& text, const std::string& tag, std::string& out, size_t start = 0);

}  // namespace StringUtil

using StringUtil::get_tag_value;
using StringUtil::get_token_comma;
using StringUtil::get_token_crlf;
using StringUtil::get_token_dot;
using StringUtil::get_token_semicolon;

// Second set.
ACE_CString& trim_right(ACE_CString& text);
ACE_CString& trim_left_char(ACE_CString& text, char c);
ACE_CString& trim_text(ACE_CString& text);
// A new data block of exactly the text's bytes; the taker releases it.
ACE_Message_Block* text_to_message_block(const ACE_CString& text, unsigned long priority);

ACE_CString hhmmss_to_text(int hhmmss);
ACE_CString& nul_to_blank(ACE_CString& text);
ACE_CString replace_all_text(const ACE_CString& text, const ACE_CString& pattern, const ACE_CString& replacement);
ACE_CString sql_quote(const ACE_CString& text);
ACE_CString sql_quote_float(double value);
ACE_CString sql_quote_int(int value);
void random_digits(int n, ACE_CString& out);
bool in_strict_order(int a, int b, int c);
// Texts are already UTF-8 here; kept for callers, returns the text as is.
ACE_CString ansi_to_utf8(const ACE_CString& text);
