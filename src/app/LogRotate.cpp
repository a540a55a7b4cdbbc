// The log folder's housekeeping at every start.
#include "app/MainForm.h"
#include "app/UpdateList.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unordered_set>

namespace app {

namespace {

constexpr int kDefaultKeepDays = 6;

// The current log day: from LOG_TIME on its date to LOG_TIME on the next
// day. Stamps are compared as texts "yyyy/mm/dd" + "hh:mm:ss".
struct LogDay {
    std::string from, to;  // the bounds, both outside the day
    std::string folder;    // its date as "yyyymmdd"
};

LogDay current_log_day(TDateTime now, const std::string& log_time) {
    const std::string today = FormatDateTime("yyyy'/'mm'/'dd", now);
    const std::string tomorrow = FormatDateTime("yyyy'/'mm'/'dd", IncDay(now, 1));
    const std::string yesterday = FormatDateTime("yyyy'/'mm'/'dd", IncDay(now, -1));
    if (FormatDateTime("hh':'nn':'ss", now) < log_time)
        return {yesterday + log_time, today + log_time, FormatDateTime("yyyymmdd", IncDay(now, -1))};
    return {today + log_time, tomorrow + log_time, FormatDateTime("yyyymmdd", now)};
}

bool inside(const LogDay& day, const std::string& stamp) { return stamp > day.from && stamp < day.to; }

bool birth_times_unknown = false;

// The stamp "yyyy/mm/ddhh:mm:ss" a line begins with ("yyyy/mm/dd hh:mm:ss"),
// or "".
std::string leading_stamp(const std::string& line) {
    static const char shape[] = "dddd/dd/dd dd:dd:dd";
    if (line.size() < sizeof shape - 1) return {};
    for (std::size_t i = 0; i + 1 < sizeof shape; ++i) {
        const char c = line[i];
        if (shape[i] == 'd' ? !(c >= '0' && c <= '9') : c != shape[i]) return {};
    }
    return line.substr(0, 10) + line.substr(11, 8);
}

// Logs of a fixed name that the charts write at every repaint: such a log is
// written within every log day, so it goes once it was begun before the
// current log day (it is begun afresh after the move).
bool written_all_day(const std::string& name) { return UpperCase(name) == "CLEAR_DATA.LOG"; }

// A folder opened once. The housekeeping touches thousands of names in the
// same few folders: each is found in the open folder, instead of walking the
// whole path (with its letter-case matching) again for every stat, move and
// delete. The names come from the folder's own listing, so they are exact.
class OpenFolder {
public:
    struct Entry {
        std::string name;
        bool folder = false;
        std::string stamp;  // last write, local time, "yyyy/mm/ddhh:mm:ss"
    };

    explicit OpenFolder(const std::string& path)
            : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Files and folders (a link counts as what it points to), in name
    // order, as the platform's listing gives them.
    std::vector<Entry> entries() const {
        std::vector<Entry> out;
        if (fd_ < 0) return out;
        const int listing = ::dup(fd_);
        if (listing < 0) return out;
        DIR* d = ::fdopendir(listing);
        if (!d) {
            ::close(listing);
            return out;
        }
        ::rewinddir(d);
        while (struct dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (::fstatat(fd_, name.c_str(), &st, 0) != 0) continue;
            Entry entry;
            entry.name = name;
            entry.folder = S_ISDIR(st.st_mode);
            entry.stamp = local_stamp(st.st_mtim.tv_sec);
            out.push_back(std::move(entry));
        }
        ::closedir(d);
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return out;
    }

    // Moves the file of that name into the folder `to` under the same name;
    // never replaces a file there.
    bool move_no_replace(const std::string& name, const OpenFolder& to) const {
        if (::renameat2(fd_, name.c_str(), to.fd_, name.c_str(), RENAME_NOREPLACE) == 0) return true;
        // A file system without the flag, or another device: the platform's
        // move, which refuses to replace as well.
        if (errno != EINVAL && errno != EXDEV) return false;
        return platform::move_file_no_replace(path_ + "/" + name, to.path_ + "/" + name);
    }
    // The folder's file system keeps birth times.
    bool keeps_birth_times() const {
        struct statx st;
        return !birth_times_unknown && fd_ >= 0 && ::statx(fd_, "", AT_EMPTY_PATH, STATX_BTIME, &st) == 0 &&
               (st.stx_mask & STATX_BTIME);
    }
    // When the file of that name was begun, as the stamps are: its birth
    // time; where the file system keeps none, the stamp its first line
    // begins with, else its change time (the latest it can have been
    // begun); empty when it cannot be read.
    std::string begun_stamp(const std::string& name) const {
        struct statx st;
        const unsigned mask = STATX_BTIME | STATX_CTIME;
        if (::statx(fd_, name.c_str(), 0, mask, &st) != 0) return {};
        if (!birth_times_unknown && (st.stx_mask & STATX_BTIME))
            return local_stamp(static_cast<time_t>(st.stx_btime.tv_sec));
        const int file = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (file >= 0) {
            char head[32] = {};
            const ssize_t got = ::read(file, head, sizeof head - 1);
            ::close(file);
            const std::string stamp = leading_stamp(std::string(head, got > 0 ? static_cast<std::size_t>(got) : 0));
            if (!stamp.empty()) return stamp;
        }
        if (!(st.stx_mask & STATX_CTIME)) return {};
        return local_stamp(static_cast<time_t>(st.stx_ctime.tv_sec));
    }
    // Begins the file of that name with the stamp of `now` as its first
    // line; nothing when the file is there.
    void begin_stamped(const std::string& name, TDateTime now) const {
        const int file = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0) return;
        const std::string line = FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", now) + " log begun \r\n";
        const ssize_t wrote = ::write(file, line.data(), line.size());
        (void)wrote;
        ::close(file);
    }
    // A file (never a folder) of that name.
    bool remove_file(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), 0) == 0; }
    // An empty folder of that name.
    bool remove_folder(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0; }

private:
    static std::string local_stamp(time_t t) {
        struct tm lt;
        if (!::localtime_r(&t, &lt)) return {};
        char text[80];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d%02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
                      lt.tm_hour, lt.tm_min, lt.tm_sec);
        return text;
    }

    std::string path_;
    int fd_;
};

class Rotation {
public:
    Rotation(TDateTime now, const std::function<void(const std::string&)>& status)
            : now_(now), status_(status), debug_(MyGVar::instance()->get("DEBUG_LOGROTATE") == "Y") {
        std::string log_time = MyGVar::instance()->get("LOG_TIME");
        if (log_time.empty()) log_time = "04:23:30";
        day_ = current_log_day(now, log_time);
    }

    void run() {
        show("記錄檔案 : 處理中 ..");
        trace(" Main :: log_rotate (1): td= " + FormatDateTime("yyyy'/'mm'/'dd", now_) +
              ", td_1= " + FormatDateTime("yyyy'/'mm'/'dd", IncDay(now_, 1)) +
              ", td_m1= " + FormatDateTime("yyyy'/'mm'/'dd", IncDay(now_, -1)) + "  \r\n");
        if (!move_old_logs()) return;
        clean_chart_cache();
        for (const TSearchRec& rec : platform::list_files(platform::base_folder(), "*_old.*"))
            DeleteFile(platform::base_folder() + "/" + rec.Name);
        show(delete_old_folders());
    }

private:
    void show(const std::string& text) {
        if (status_) status_(text);
    }

    void trace(const std::string& text) {
        if (!debug_) return;
        write_file_text("log/" + MyDiffDT::instance()->format_time(12, now_) + "_Daemon.log",
                        FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", now_) + " " + text, 1);
    }

    // False when the dated folder could not be made: the run stops there.
    bool move_old_logs() {
        const OpenFolder log(platform::resolve_existing(platform::path_under_base("log")));
        const std::string target_path = platform::path_under_base("log/bak/" + day_.folder);
        std::unique_ptr<OpenFolder> target;
        bool first = true;
        // The names already in the dated folder, in upper case: a file there
        // is never replaced, whatever the letter case of its name.
        std::unordered_set<std::string> taken;
        bool all_day_log_stays = false;
        for (const OpenFolder::Entry& entry : log.entries()) {
            if (entry.folder) continue;  // bak, upload
            if (first) trace(" Main :: log_rotate (2): FindFirst, sr.Name = " + entry.name + "  \r\n");
            first = false;
            if (inside(day_, entry.stamp)) {
                if (!written_all_day(entry.name)) continue;
                const std::string born = log.begun_stamp(entry.name);
                if (born.empty() || born > day_.from) {
                    all_day_log_stays = true;
                    continue;
                }
            }
            // The dated folder is made, opened and listed once, when the
            // first file has to go there.
            if (!target) {
                if (!ForceDirectories(target_path)) {
                    ::MessageBox(nullptr, "建立 log\\bak 目錄, 發生錯誤 !", "錯誤視窗",
                                 MB_OK | MB_ICONERROR | MB_TOPMOST);
                    return false;
                }
                target = std::make_unique<OpenFolder>(platform::resolve_existing(target_path));
                for (const OpenFolder::Entry& there : target->entries()) taken.insert(UpperCase(there.name));
            }
            bool moved = false;
            if (taken.insert(UpperCase(entry.name)).second) {
                moved = log.move_no_replace(entry.name, *target);
                if (!moved) taken.erase(UpperCase(entry.name));
            }
            if (!moved && written_all_day(entry.name)) all_day_log_stays = true;
        }
        // Where the file system keeps no birth times, the charts' log is
        // begun here with its stamp, so a later run can tell its age.
        if (!all_day_log_stays && !log.keeps_birth_times()) log.begin_stamped("clear_data.log", now_);
        return true;
    }

    void clean_chart_cache() {
        const OpenFolder cache(platform::resolve_existing(platform::path_under_base("KD_O")));
        for (const OpenFolder::Entry& entry : cache.entries())
            if (!entry.folder && !inside(day_, entry.stamp)) cache.remove_file(entry.name);
    }

    // Returns the final status text.
    std::string delete_old_folders() {
        const std::string limit = FormatDateTime("yyyymmdd", IncDay(now_, -log_keep_days()));
        trace(" Main :: log_rotate (3): pDate = " + limit + "  \r\n");
        const std::string bak = platform::path_under_base("log/bak");
        if (!DirectoryExists(bak)) return "記錄檔案 : 處理完成";
        const OpenFolder dated(platform::resolve_existing(bak));
        if (!dated.is_open()) return "無法開啟記錄檔目錄 : " + bak;
        for (const OpenFolder::Entry& entry : dated.entries()) {
            if (!entry.folder) continue;
            if (entry.name.size() != 8 || entry.name.compare(0, 2, "20") != 0) continue;
            const std::string folder = bak + "/" + entry.name;
            show("記錄檔目錄 : " + folder);
            if (entry.name > limit) continue;
            const OpenFolder old(dated.path() + "/" + entry.name);
            for (const OpenFolder::Entry& file : old.entries()) {
                if (file.folder) continue;
                old.remove_file(file.name);
                show("刪除記錄檔 : " + folder + "/" + file.name);
            }
            // Only an empty folder goes: one holding subfolders stays.
            dated.remove_folder(entry.name);
            show("刪除記錄檔目錄 : " + folder);
        }
        return "記錄檔案 : 處理完成";
    }

    TDateTime now_;
    const std::function<void(const std::string&)>& status_;
    bool debug_;
    LogDay day_;
};

}  // namespace

int log_keep_days() {
    const std::string path = platform::path_under_base("ini/log_keep.ini");
    std::string text;
    if (!platform::read_file(path, text) || text.empty()) return kDefaultKeepDays;
    // A word or blanks alone would count as 0 days and delete every dated
    // folder, today's included: anything but a whole number keeps the default.
    const std::string number = trim_blanks(text);
    if (!is_int_text(number) || number.size() > 6) return kDefaultKeepDays;
    return to_int(number);
}

void set_birth_times_unknown(bool unknown) { birth_times_unknown = unknown; }

void log_rotate(TDateTime local_now, const std::function<void(const std::string&)>& status) {
    Rotation(local_now, status).run();
}

}  // namespace app

namespace app {

std::function<void(const std::string&)> status_bar_texts(TStatusBar* bar) {
    auto painted = std::make_shared<std::chrono::steady_clock::time_point>();
    return [bar, painted](const std::string& text) {
        bar->setSimpleText(text);
        const auto now = std::chrono::steady_clock::now();
        if (now - *painted < std::chrono::milliseconds(40)) return;
        *painted = now;
        bar->Repaint();
    };
}

}  // namespace app

void TfrmMain::log_rotate() {
    app::log_rotate(local_clock(), app::status_bar_texts(StatusBar1));
    StatusBar1->Repaint();
}

std::string TfrmMain::CompareFile(const std::string& reply) { return app::compare_file(reply, local_clock()); }
