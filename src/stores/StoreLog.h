#pragma once
// The day log that a store keeps open from construction to destruction:
// log/<server yyyymmdd>_<component>.log under the base folder, every line
// appended with one write. A run that passes midnight keeps its first file.
#include <string>

class StoreLog {
public:
    StoreLog() = default;
    ~StoreLog();
    StoreLog(const StoreLog&) = delete;
    StoreLog& operator=(const StoreLog&) = delete;

    // Opens the file and writes the opening line; on failure the handle
    // becomes -11 and the store works without a log.
    void open(const std::string& component);
    void close();
    bool is_open() const { return fd >= 0; }
    int handle() const { return fd; }
    // One write of the whole text; nothing when closed.
    void write(const std::string& text) const;
    // The full path the log was opened at (empty before open).
    const std::string& path() const { return file_path; }

private:
    int fd = -1;  // -1 switched off, -11 open failed
    std::string file_path;
};

namespace stores {

// Local clock texts used by the store logs.
std::string local_hms();     // "hh:mm:ss"
std::string local_hms_ms();  // "hh:mm:ss.<ms>" with the milliseconds unpadded
std::string local_ymd();     // "yyyy/mm/dd"

// A path under the base folder (VANTORIA_HOME or the executable's folder);
// `relative` uses "/" separators.
std::string base_path(const std::string& relative);

// "Y" after upper-casing: the store's debug switch.
bool setting_is_yes(const std::string& key);

}  // namespace stores
