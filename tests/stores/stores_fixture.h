#pragma once
// Shared set-up of the store tests: fresh process-wide stores and small
// records and files.
#include <initializer_list>
#include <string>
#include <utility>

class NameValue;

namespace storetest {

// Empties every process-wide store and sets the server clock offset to 0.
void reset_stores();

// Copies tests/stores/data/<fixture> into the base folder as <relative>.
void install_file(const std::string& fixture, const std::string& relative);
// Writes text into the base folder as <relative>.
void write_home_file(const std::string& relative, const std::string& text);
// Whole text of a file (empty when missing).
std::string read_text(const std::string& path);

// A new record with the pairs given.
NameValue* record(std::initializer_list<std::pair<std::string, std::string>> pairs);

}  // namespace storetest
