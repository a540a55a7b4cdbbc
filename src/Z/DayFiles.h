#pragma once
// The TICK folder of the base folder, where the day store keeps its day
// files and the instance key.
#include <optional>
#include <string>
#include <vector>

namespace Z {

// The base folder's TICK sub-folder (created on demand by the callers).
std::string tick_folder();
// Tests and tools may point the day files elsewhere; empty restores the default.
void set_tick_folder(const std::string& folder);

// True when a name from outside data may be used as a file name under TICK:
// not empty, no separator, no "..", no wildcard, no control character.
bool is_safe_file_name(const std::string& name);

// Path of a file under TICK, or nothing (with a log line) when the name is
// not a safe file name.
std::optional<std::string> tick_path(const std::string& name);

// Writes the file through a temporary file renamed into place.
bool write_file_atomic(const std::string& path, const std::string& content);
bool read_file(const std::string& path, std::string& content);
// Names of the plain files of a folder.
std::vector<std::string> list_folder(const std::string& folder);
// The name of an existing file of the folder that equals `name` without
// regard to letter case; empty when there is none.
std::string find_name_nocase(const std::string& folder, const std::string& name);
void make_folder(const std::string& folder);
void remove_file(const std::string& path);

}  // namespace Z
