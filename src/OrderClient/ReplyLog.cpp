/*
 * Appends text to log files under a base folder through a descriptor that stays open between
 * writes. Day files and fixed paths are opened by one shared routine that first writes out
 * gathered text and closes the old descriptor. While a hold is open, texts collect in memory and
 * go out together at the outermost release, or earlier at a flush, reopen or close. Opening,
 * closing and writing take the log's mutex, which guards the descriptor, the gathered text and the
 * hold count.
 */
#include "OrderClient/ReplyLog.h"

#include "core/DiffDT.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <ctime>

namespace OrderClient {

namespace {

// O_APPEND puts each write at the current end of the file, so a second descriptor on the same file
// does not overwrite earlier lines. The mode counts only when the file is created.
int open_owner_only(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write may take only part of the text: if 60 of 100 bytes go out, the next round sends
        // the remaining 40.
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The local time of now, converted once a second per thread: the receiver
// stamps every line of a busy second (thousands of replies) with it. Plain
// arrays: the logs are written from destructors at exit too.
struct Stamp {
    char hms[16];
    char ymd[16];
};

const Stamp& local_now(long* ms) {
    using namespace std::chrono;
    // No current time equals -1, so a thread's first call always formats.
    thread_local std::time_t formatted_second = -1;
    thread_local Stamp stamp = {};
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Taken fresh on each call, even when the cached text of the second is reused.
    if (ms) *ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    if (t != formatted_second) {
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(stamp.hms, sizeof stamp.hms, "%H:%M:%S", &tm);
        std::strftime(stamp.ymd, sizeof stamp.ymd, "%Y/%m/%d", &tm);
        formatted_second = t;
    }
    return stamp;
}

}  // namespace

std::string local_hms() { return local_now(nullptr).hms; }

std::string local_ymd() { return local_now(nullptr).ymd; }

std::string local_hms_ms() {
    long ms = 0;
    const Stamp& now = local_now(&ms);
    return std::string(now.hms) + "." + std::to_string(ms);
}

std::string ReplyLog::day_path(const std::string& suffix) {
    return "log/" + MyDiffDT::instance()->format_time(2) + suffix;
}

void ReplyLog::write_held() const {
    if (held_.empty()) return;
    if (fd_ >= 0) write_all(fd_, held_);
    held_.clear();
}

bool ReplyLog::open_path(const std::string& full, int failed_handle) {
    std::lock_guard g(lock_);
    write_held();
    if (fd_ >= 0) ::close(fd_);
    ForceDirectories(ExtractFilePath(full));
    fd_ = open_owner_only(full);
    // A negative failed_handle keeps later writes and closes off the descriptor, since they test
    // for fd_ >= 0.
    if (fd_ < 0) fd_ = failed_handle;
    return fd_ >= 0;
}

bool ReplyLog::open_day(const std::string& suffix, int failed_handle) {
    return open_path(platform::path_under_base(day_path(suffix)), failed_handle);
}

bool ReplyLog::open_fixed(const std::string& relative, int failed_handle) {
    return open_path(platform::path_under_base(relative), failed_handle);
}

void ReplyLog::close() {
    std::lock_guard g(lock_);
    write_held();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ReplyLog::write(const std::string& text) const {
    std::lock_guard g(lock_);
    // Text for a log that is not open is dropped here, before it could be gathered.
    if (fd_ < 0) return;
    if (holds_ > 0)
        held_ += text;
    else
        write_all(fd_, text);
}

void ReplyLog::hold() const {
    std::lock_guard g(lock_);
    ++holds_;
}

void ReplyLog::release() const {
    std::lock_guard g(lock_);
    // After two holds the first release only lowers the count to 1; the second writes. A release
    // without a hold does nothing.
    if (holds_ > 0 && --holds_ == 0) write_held();
}

void ReplyLog::flush() const {
    std::lock_guard g(lock_);
    write_held();
}

void ReplyLog::append(const std::string& relative, const std::string& text) {
    const std::string full = platform::path_under_base(relative);
    ForceDirectories(ExtractFilePath(full));
    int fd = open_owner_only(full);
    if (fd < 0) return;
    write_all(fd, text);
    ::close(fd);
}

}  // namespace OrderClient
