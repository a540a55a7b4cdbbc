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
    // The same file, with a first line of "\n", the local time and exactly
    // this text (for the stores whose begin line has no date or its own end).
    void open_day_exact(const std::string& suffix, const std::string& after_time);
    // A fixed name under the base folder ("log/remain.log").
    void open_fixed(const std::string& relative, const std::string& begin_text);
    void close() { path.clear(); }
    bool is_open() const { return !path.empty(); }
    // Appends the text as it stands (callers add their own line ends).
    void write(const std::string& text) const;
    // Local time "hh:mm:ss" + text + "\n".
    void line(const std::string& text) const;

private:
    void open_path(const std::string& full, const std::string& first_line);
    std::string path;
};

}  // namespace account
