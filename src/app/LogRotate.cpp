// The log folder's housekeeping at every start.
#include "app/MainForm.h"
#include "app/UpdateList.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <dirent.h>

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

bool inside(const LogDay& day, TDateTime written) {
    const std::string stamp = FormatDateTime("yyyy'/'mm'/'ddhh':'nn':'ss", written);
    return stamp > day.from && stamp < day.to;
}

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
        const std::string log = platform::path_under_base("log");
        const std::string target = platform::path_under_base("log/bak/" + day_.folder);
        bool first = true;
        bool listed = false;
        // The names already in the dated folder, in upper case: a file there
        // is never replaced, whatever the letter case of its name.
        std::unordered_set<std::string> taken;
        for (const TSearchRec& rec : platform::list_files(log, "*")) {
            if (first) trace(" Main :: log_rotate (2): FindFirst, sr.Name = " + rec.Name + "  \r\n");
            first = false;
            if (rec.Attr & faDirectory) continue;  // bak, upload
            if (inside(day_, rec.Time)) continue;
            if (!ForceDirectories(target)) {
                ::MessageBox(nullptr, "建立 log\\bak 目錄, 發生錯誤 !", "錯誤視窗", MB_OK | MB_ICONERROR | MB_TOPMOST);
                return false;
            }
            if (!listed) {
                for (const TSearchRec& there : platform::list_files(target, "*", true))
                    taken.insert(UpperCase(there.Name));
                listed = true;
            }
            if (!taken.insert(UpperCase(rec.Name)).second) continue;
            if (!platform::move_file_no_replace(log + "/" + rec.Name, target + "/" + rec.Name))
                taken.erase(UpperCase(rec.Name));
        }
        return true;
    }

    void clean_chart_cache() {
        const std::string cache = platform::path_under_base("KD_O");
        for (const TSearchRec& rec : platform::list_files(cache, "*"))
            if (!(rec.Attr & faDirectory) && !inside(day_, rec.Time)) DeleteFile(cache + "/" + rec.Name);
    }

    // Returns the final status text.
    std::string delete_old_folders() {
        const std::string limit = FormatDateTime("yyyymmdd", IncDay(now_, -log_keep_days()));
        trace(" Main :: log_rotate (3): pDate = " + limit + "  \r\n");
        const std::string bak = platform::path_under_base("log/bak");
        if (!DirectoryExists(bak)) return "記錄檔案 : 處理完成";
        if (DIR* d = ::opendir(bak.c_str())) {
            ::closedir(d);
        } else {
            return "無法開啟記錄檔目錄 : " + bak;
        }
        for (const TSearchRec& rec : platform::list_files(bak, "*", true)) {
            if (!(rec.Attr & faDirectory)) continue;
            if (rec.Name.size() != 8 || rec.Name.compare(0, 2, "20") != 0) continue;
            const std::string folder = bak + "/" + rec.Name;
            show("記錄檔目錄 : " + folder);
            if (rec.Name > limit) continue;
            for (const TSearchRec& file : platform::list_files(folder, "*")) {
                if (file.Attr & faDirectory) continue;
                DeleteFile(folder + "/" + file.Name);
                show("刪除記錄檔 : " + folder + "/" + file.Name);
            }
            // Only an empty folder goes: one holding subfolders stays.
            RemoveDir(folder);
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

void log_rotate(TDateTime local_now, const std::function<void(const std::string&)>& status) {
    Rotation(local_now, status).run();
}

}  // namespace app

void TfrmMain::log_rotate() {
    app::log_rotate(local_clock(), [this](const std::string& text) {
        StatusBar1->setSimpleText(text);
        StatusBar1->Repaint();
    });
}

std::string TfrmMain::CompareFile(const std::string& reply) { return app::compare_file(reply, local_clock()); }
