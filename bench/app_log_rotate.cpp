// The log housekeeping of every start, on a log folder that was not cleaned
// for a while: 5,000 files in log (4,000 of them from earlier log days, which
// move to log/bak) and 60 dated folders of 20 files each in log/bak (those
// past the six days to keep are deleted). Reports the milliseconds of each
// run of log_rotate, with the median and the slowest, first with the status
// texts dropped, then shown in an offscreen status bar repainted after each
// text, as the main window shows them (its status sink paints at most every
// 40 ms). Third, the floor the kernel sets on the same tree: a bare loop of
// the same renames into the dated folder and the same deletes of the old
// dated folders, with nothing else. The three alternate round by round.
//   bench_app_log_rotate [--rounds N] [--files N] [--folders N]
#include "app/UpdateList.h"
#include "core/Helpers.h"
#include "platform/ComCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"

#include <QApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

void put(const std::string& path, TDateTime written) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs("log line\r\n", f);
        std::fclose(f);
    }
    SetFileLastWrite(path, written);
}

void fill(TDateTime now, int files, int folders) {
    const std::string home = platform::base_folder();
    std::filesystem::remove_all(home + "/log");
    ForceDirectories(home + "/log/bak");
    const TDateTime today = IncHour(DateOf(now), 10);
    for (int i = 0; i < files; ++i) {
        // One in five is of the current log day and stays.
        const TDateTime written = i % 5 == 0 ? today : IncDay(today, -(1 + i % 9));
        put(home + "/log/" + std::to_string(i) + "_Daemon.log", written);
    }
    for (int d = 0; d < folders; ++d) {
        const std::string folder = home + "/log/bak/" + FormatDateTime("yyyymmdd", IncDay(now, -(d + 1)));
        ForceDirectories(folder);
        for (int f = 0; f < 20; ++f) put(folder + "/" + std::to_string(f) + ".log", IncDay(now, -(d + 1)));
    }
    // On disk before the timed part, so no write-back of the fill falls in it.
    const int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The same renames and deletes as a run of log_rotate on the tree fill
// made, in a bare loop: what the kernel's work alone costs.
double kernel_floor(TDateTime now, int files, int folders, int& renames, int& unlinks) {
    const std::string home = platform::base_folder();
    const std::string target = home + "/log/bak/" + FormatDateTime("yyyymmdd", now);
    const std::string limit = FormatDateTime("yyyymmdd", IncDay(now, -app::log_keep_days()));
    std::vector<std::pair<std::string, std::string>> moves;
    for (int i = 0; i < files; ++i) {
        if (i % 5 == 0) continue;
        const std::string name = "/" + std::to_string(i) + "_Daemon.log";
        moves.emplace_back(home + "/log" + name, target + name);
    }
    std::vector<std::string> deletes, old_folders;
    for (int d = 0; d < folders; ++d) {
        const std::string day = FormatDateTime("yyyymmdd", IncDay(now, -(d + 1)));
        if (day > limit) continue;
        old_folders.push_back(home + "/log/bak/" + day);
        for (int f = 0; f < 20; ++f) deletes.push_back(old_folders.back() + "/" + std::to_string(f) + ".log");
    }
    renames = static_cast<int>(moves.size());
    unlinks = static_cast<int>(deletes.size());
    const auto t0 = std::chrono::steady_clock::now();
    ::mkdir(target.c_str(), 0777);
    for (const auto& [from, to] : moves) ::rename(from.c_str(), to.c_str());
    for (const std::string& path : deletes) ::unlink(path.c_str());
    for (const std::string& folder : old_folders) ::rmdir(folder.c_str());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    // A folder of its own: the run moves and deletes files.
    char dir[] = "/tmp/vantoria-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    setenv("VANTORIA_HOME", dir, 1);
    int rounds = 5, files = 5000, folders = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--files"))
            files = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--folders"))
            folders = std::atoi(argv[++i]);
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    TForm window(nullptr);
    auto* bar = new TStatusBar(&window);
    bar->setParent(&window);
    bar->setSimplePanel(true);
    bar->setAlign(alBottom);
    window.SetBounds(0, 0, 1024, 738);
    window.Show();

    const TDateTime now = IncHour(DateOf(Now()), 12);
    // The three runs of a round follow each other on trees filled alike, so
    // a machine busy with other work weighs on all three the same way.
    std::vector<double> dropped, shown, floor;
    int status_texts = 0, renames = 0, unlinks = 0;
    std::size_t left = 0;
    const std::function<void(const std::string&)> window_sink = app::status_bar_texts(bar);
    for (int r = 0; r < rounds; ++r) {
        for (const bool paint : {false, true}) {
            fill(now, files, folders);
            status_texts = 0;
            const std::function<void(const std::string&)> status = [&](const std::string& text) {
                ++status_texts;
                if (paint) window_sink(text);
            };
            const auto t0 = std::chrono::steady_clock::now();
            app::log_rotate(now, status);
            if (paint) bar->Repaint();
            (paint ? shown : dropped)
                    .push_back(
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            left = platform::list_files(platform::base_folder() + "/log/bak", "*", true).size();
        }
        fill(now, files, folders);
        floor.push_back(kernel_floor(now, files, folders, renames, unlinks));
    }
    const auto report = [](const char* what, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        std::printf("%s: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", what, ms[ms.size() / 2], ms.front(),
                    ms.back());
    };
    std::printf("%d files in log, %d dated folders of 20 files, %d rounds (%zu dated folders left, %d status texts)\n",
                files, folders, rounds, left, status_texts);
    report("log_rotate, status dropped", dropped);
    report("log_rotate, status in the window's bar", shown);
    char floor_label[96];
    std::snprintf(floor_label, sizeof floor_label, "kernel floor, %d rename() + %d unlink()", renames, unlinks);
    report(floor_label, floor);
    std::filesystem::remove_all(dir);
    return 0;
}
