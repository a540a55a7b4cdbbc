#include "stores/StoreLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/time.h>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

StoreLog::~StoreLog() { close(); }

void StoreLog::open(const std::string& component) {
    close();
    const std::string folder = stores::base_path("log");
    ForceDirectories(folder);
    file_path =
            platform::resolve_existing(folder + "/" + MyDiffDT::instance()->format_time(2) + "_" + component + ".log");
    // Store logs name accounts: readable by their owner only.
    fd = ::open(file_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        fd = -11;
        return;
    }
    write("\n" + stores::local_hms() + " ========= begin ============= " + stores::local_ymd() + "\n");
}

void StoreLog::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void StoreLog::write(const std::string& text) const {
    if (fd < 0 || text.empty()) return;
    // A short write of a log line is not worth a retry loop; the line is
    // lost.
    [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
}

namespace stores {

std::string local_hms() { return FormatDateTime("hh:nn:ss", Now()); }

std::string local_hms_ms() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return local_hms() + "." + std::to_string(tv.tv_usec / 1000);
}

std::string local_ymd() { return FormatDateTime("yyyy/mm/dd", Now()); }

std::string base_path(const std::string& relative) { return platform::path_under_base(relative); }

bool setting_is_yes(const std::string& key) { return UpperCase(MyGVar::instance()->get(key)) == "Y"; }

}  // namespace stores
