#pragma once
#include <string>
#include <utility>
#include <vector>

namespace core {

using IniValues = std::vector<std::pair<std::string, std::string>>;

// Changes only the given keys of a "KEY=VALUE" settings file that several
// parts of the program write (ini/common.ini is shared by the main window's
// menus and the quick order box): each line whose key equals one given (the
// text before its first "=", compared exactly, as the settings are read) gets
// the new value, a key with no line is added at the end, and every other line
// stays as it was. Lines end in CR LF. The file is replaced atomically, so a
// crash leaves the old file or the new one, never half of it.
void update_ini_keys(const std::string& path, const IniValues& values);

}  // namespace core
