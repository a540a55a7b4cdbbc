#pragma once
// Text rules shared by the account-service rows: number forms, the
// trade-type and side words, and masking for the debug log.
#include <string>
#include <vector>

namespace account::bc {

// Whole number in fixed form (15 significant digits, no decimals).
std::string whole_text(double v);
// Percentage with two decimals (7 significant digits).
std::string percent_text(double v);

// Substring test (UTF-8: a match never starts inside a character).
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "現", "資" or "券", the first the text contains in that order; the text
// itself when it holds none of them.
std::string trade_type_word(const std::string& text);
// "買" for a side code holding "B", else "賣" for one holding "S", else the
// code itself.
std::string side_word(const std::string& code);

// The lines of a reply's data list: the texts between "</l>" marks, each
// trimmed and without its leading "<l>" (three characters, never part of
// one); empty texts are left out.
std::vector<std::string> reply_lines(const std::string& data_list);
// Why the rows of a whole reply's data list cannot be read, empty when
// they can: every row must begin with "<l>" and, read as reply_lines reads
// it, hold no markup and have at least the tag's number of fields
// ("MTSum": its combined line). A row
// that cannot be read would be skipped, cut or run into the next one, and
// the account would seem to hold less than it does ("<l></l>" is a row of
// one empty field).
std::string unreadable_rows(const std::string& tag, const std::string& data_list);

// A log text with request codes and identity numbers hidden: the web
// client's masking, which also shortens every ten-character national
// identity number (a letter and nine digits, the first of them 1, 2, 8 or 9).
std::string mask_for_log(const std::string& text);

}  // namespace account::bc
