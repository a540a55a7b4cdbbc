#include "app/NetworkLog.h"

#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Backend.h>
#include <ace/Log_Record.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace app {

namespace {

class DayFileBackend : public ACE_Log_Msg_Backend {
public:
    int open(const ACE_TCHAR*) override { return 0; }
    int reset() override { return 0; }
    int close() override { return 0; }

    ssize_t log(ACE_Log_Record& record) override {
        std::lock_guard<std::mutex> guard(lock);
        std::string day = FormatDateTime("yyyymmdd", Now());
        if (day != file_day) {
            if (file) std::fclose(file);
            std::string folder = platform::path_under_base("log");
            ForceDirectories(folder);
            // "e": no program started from here inherits the file.
            file = std::fopen((folder + "/" + day + "_ACE.log").c_str(), "abe");
            file_day = file ? day : std::string();
        }
        if (!file) return -1;  // a missing log must not stop the network code
        const char* text = record.msg_data();
        std::size_t length = std::char_traits<char>::length(text);
        std::fwrite(text, 1, length, file);
        std::fflush(file);
        return static_cast<ssize_t>(length);
    }

private:
    std::mutex lock;
    std::FILE* file = nullptr;
    std::string file_day;
};

}  // namespace

void log_network_to_file() {
    // Threads log until the very end of the process, so the backend is never
    // freed; the flags and the backend are the logger's process-wide ones.
    static DayFileBackend* backend = new DayFileBackend();
    ACE_Log_Msg::msg_backend(backend);
    ACE_LOG_MSG->set_flags(ACE_Log_Msg::CUSTOM);
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
}

}  // namespace app
