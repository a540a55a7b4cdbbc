#include "OrderClient/ReplyLog.h"

#include "core/DiffDT.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <ctime>

namespace OrderClient {

namespace {

int open_owner_only(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::tm local_now(long* ms) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    if (ms) *ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

std::string local_hms() {
    std::tm tm = local_now(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

std::string local_ymd() {
    std::tm tm = local_now(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
    return buf;
}

std::string local_hms_ms() {
    long ms = 0;
    std::tm tm = local_now(&ms);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return std::string(buf) + "." + std::to_string(ms);
}

std::string ReplyLog::day_path(const std::string& suffix) {
    return "log/" + MyDiffDT::instance()->format_time(2) + suffix;
}

bool ReplyLog::open_path(const std::string& full, int failed_handle) {
    std::lock_guard g(lock_);
    if (fd_ >= 0) ::close(fd_);
    ForceDirectories(ExtractFilePath(full));
    fd_ = open_owner_only(full);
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ReplyLog::write(const std::string& text) const {
    std::lock_guard g(lock_);
    if (fd_ >= 0) write_all(fd_, text);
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
