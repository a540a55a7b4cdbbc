#pragma once
// Small text rules shared by the table record handlers (internal to trade).
#include <cstddef>
#include <string>

#include "core/Helpers.h"

namespace trade::qtext {

// Bytes [pos, pos+len) of text, cut at its end (empty past the end).
inline std::string part(const std::string& text, std::size_t pos, std::size_t len) {
    if (pos >= text.size()) return {};
    return text.substr(pos, len);
}

// The 21-character account text of the service: check character at
// position 11, branch at 12-15, account number at 16-21 (1-based).
// Key: branch, account number, check character; a short text gives a short
// key.
inline std::string account_key(const std::string& account_text) {
    return part(account_text, 11, 4) + part(account_text, 15, 6) + part(account_text, 10, 1);
}
inline std::string account_branch(const std::string& account_text) { return part(account_text, 11, 4); }

// Display account "BBBB-NNNNNN-C" followed directly by the name.
inline std::string display_account(const std::string& account_text, const std::string& name) {
    return part(account_text, 11, 4) + "-" + part(account_text, 15, 6) + "-" + part(account_text, 10, 1) + name;
}

// Terminal ids: five characters get a "0", longer ones keep their first six.
inline std::string normalise_tid(const std::string& tid) { return tid.size() == 5 ? tid + "0" : part(tid, 0, 6); }

// The order terminal id within the book's answer for a branch and trade
// terminal id: six characters as they stand, ten as branch + id; five and
// nine first get their "0"; any other length names none.
inline std::string tid_from_book(const std::string& answer) {
    std::string found = trim_blanks(answer);
    if (found.size() == 5 || found.size() == 9) found += "0";
    if (found.size() == 6) return found;
    if (found.size() == 10) return found.substr(4, 6);
    return {};
}

// Field i of a split line; empty past its end.
inline const std::string& field(const SplitList& fields, std::size_t i) {
    static const std::string none;
    return i < fields.size() ? fields[i] : none;
}

inline bool contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Fixed-point text with the given decimals (precision in significant
// digits, as the VCL's FloatToStrF).
std::string fixed(double value, int decimals, int precision = 10);
// Price text: the trimmed field as a number, two decimals ("0.00" when not
// a number).
inline std::string price_text(const std::string& text) { return fixed(to_float_trim(text), 2); }
// Order condition code: "3" IOC, "4" FOK, anything else ROD.
std::string order_condition(const std::string& code);
// Appends text to log/<name> under the base folder, the file created
// readable by its owner only (these logs name accounts and orders).
void append_private_log(const std::string& name, const std::string& text);
// A line for a log: its field count and each non-empty field as " *** ".
std::string masked_fields(const std::string& line);
// The field list of a line, or null when it has fewer than `minimum` fields.
SplitListPtr split_fields(const std::string& line, std::size_t minimum);

}  // namespace trade::qtext
