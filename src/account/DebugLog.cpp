/*
 * Appends an account store's log text to one file, with path as the switch. Each open function
 * builds a file name and a first line and goes through open_path; while path is empty, write and
 * line do nothing.
 */
#include "account/DebugLog.h"

#include "account/AccountHooks.h"
#include "platform/Files.h"

namespace account {

void DebugLog::open_path(const std::string& full, const std::string& first_line) {
    ForceDirectories(ExtractFilePath(full));
    // The first line is also the test that the file can be written: on failure path is emptied, so
    // logging stays off rather than failing at each line.
    if (!platform::append_file(full, first_line)) {
        path.clear();
        return;
    }
    path = full;
}

void DebugLog::open_day(const std::string& suffix, const std::string& begin_text) {
    open_path(platform::path_under_base("log/" + server_ymd() + suffix),
              "\n" + local_hms() + begin_text + local_ymd() + "\n");
}

void DebugLog::open_day_exact(const std::string& suffix, const std::string& after_time) {
    open_path(platform::path_under_base("log/" + server_ymd() + suffix), "\n" + local_hms() + after_time);
}

void DebugLog::open_fixed(const std::string& relative, const std::string& begin_text) {
    open_path(platform::path_under_base(relative), "\n" + local_hms() + begin_text + local_ymd() + "\n");
}

void DebugLog::write(const std::string& text) const {
    if (!path.empty()) platform::append_file(path, text);
}

void DebugLog::line(const std::string& text) const {
    if (!path.empty()) platform::append_file(path, local_hms() + text + "\n");
}

}  // namespace account
