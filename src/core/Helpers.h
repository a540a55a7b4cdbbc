#pragma once
// Shared text, number and file helpers, called from every folder and from
// any thread (no state, no locks). Texts are UTF-8; the double-byte aware
// helpers (replace_text_big5, get_tag_text) never
// start a match inside a multi-byte UTF-8 character. Positions and lengths
// count bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using SplitList = std::vector<std::string>;
using SplitListPtr = std::unique_ptr<SplitList>;

// Fields of text cut at every whole occurrence of delim, empty fields kept;
// a delimiter at the very end adds no empty last field. Null when text or
// delim is empty.
SplitListPtr split_to_list(const std::string& text, const std::string& delim);
// Frees the list and clears the caller's pointer; null is fine.
void free_split_list(SplitListPtr& list);

// Replaces pattern by replacement, left to right, at most count times when
// count > 0 (all otherwise), only where pattern starts on a character
// boundary.
std::string replace_text_big5(const std::string& text, const std::string& pattern, const std::string& replacement,
                              int count);

bool is_int_text(const std::string& text);
bool is_digit_text(const std::string& text);
bool is_num_text(const std::string& text);
// A TCP port as a settings file writes it: blanks around 1 to 65535 in
// plain digits.
bool is_port_text(const std::string& text);

// Trimmed (blanks and control characters at both ends) text read as a 64-bit
// whole number, narrowed to 32 bits; 0 for anything else.
int32_t to_int_trim(const std::string& text);
int32_t to_int(const char* text);
int32_t to_int(const std::string& text);
// Trimmed text read as a decimal number; 0 for anything else.
double to_float_trim(const std::string& text);
double to_float(const char* text);
double to_float(const std::string& text);

// Paths: a relative path (also written Windows-style, ".\\ini\\x.ini") is
// taken under the program's base folder; an existing file whose name differs
// only in letter case is used.
//
// Whole text of a file, every line (the last one too) followed by CR LF;
// reading stops at a NUL byte. Empty when missing or unreadable.
std::string read_file_text(const std::string& path);
// Mode 0 replaces the file (atomically: temporary file renamed into place),
// mode 1 appends, mode 2 replaces as mode 0 with the file readable by its
// owner only (a file holding an account or identity number); a missing file
// is created. Nothing is written, and nothing
// reported, when the file cannot be opened. The text goes unchanged.
void write_file_text(const std::string& path, const std::string& text, int mode);

// Futures and options month codes: "yyyymm" of a 5- or 10-character symbol.
std::string fo_code_to_month(const std::string& symbol);
// Two-character month code of "yyyymm" for a call/future ("C") or put ("P").
std::string month_to_fo_code(const std::string& call_put, const std::string& yyyymm);
// "C" or "P" for a 10-character option symbol, empty for other lengths.
std::string fo_call_put(const std::string& symbol);

// "," every three digits of the integer part; sign and fraction kept.
std::string thousands_sep(const std::string& number);

// Text between the first opening tag (e.g. "<acc>") and the first closing
// tag ("</acc>"); empty when either is missing or the closing one is first.
std::string get_tag_text(const std::string& text, const std::string& open_tag);

// Removes leading and trailing blanks and control characters (<= 0x20).
std::string trim_blanks(const std::string& text);
// The longest head of text whose Big5 width (2 per Chinese character, 1 per
// ASCII byte) is at most width; never splits a character.
std::string cut_big5_width(const std::string& text, std::size_t width);
