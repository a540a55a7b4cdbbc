#pragma once
// The debug log of an account store: switched on at the store's creation
// by its setting, then every line is appended to one file under log/.
#include <string>

namespace account {

class DebugLog {
public:
    // log/<server yyyymmdd><suffix> (suffix such as "_dep_info.log"), with
    // the store's begin line.
    void open_day(const std::string& suffix, const std::string& begin_text);
    // A fixed name under the base folder ("log/remain.log").
    void open_fixed(const std::string& relative, const std::string& begin_text);
    void close() { path.clear(); }
    bool is_open() const { return !path.empty(); }
    // Appends the text as it stands (callers add their own line ends).
    void write(const std::string& text) const;
    // Local time "hh:mm:ss" + text + "\n".
    void line(const std::string& text) const;

private:
    void open_path(const std::string& full, const std::string& begin_text);
    std::string path;
};

}  // namespace account
