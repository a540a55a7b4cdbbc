// The log housekeeping of every start, on a log folder that was not cleaned
// for a while: 5,000 files in log (4,000 of them from earlier log days, which
// move to log/bak) and 60 dated folders of 20 files each in log/bak (those
// past the six days to keep are deleted). Reports the milliseconds of each
// run of log_rotate, with the median and the slowest, first with the status
// texts dropped, then shown in an offscreen status bar repainted after each
// text, as the main window shows them.
//   bench_app_log_rotate [--rounds N] [--files N] [--folders N]
#include "app/UpdateList.h"
#include "core/Helpers.h"
#include "platform/ComCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"

#include <QApplication>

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
    platform::atomic_write(path, "log line\r\n");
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
    for (const bool shown : {false, true}) {
        std::vector<double> ms;
        int status_texts = 0;
        const std::function<void(const std::string&)> status = [&](const std::string& text) {
            ++status_texts;
            if (!shown) return;
            bar->setSimpleText(text);
            bar->Repaint();
        };
        for (int r = 0; r < rounds; ++r) {
            fill(now, files, folders);
            status_texts = 0;
            const auto t0 = std::chrono::steady_clock::now();
            app::log_rotate(now, status);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const std::string bak = platform::base_folder() + "/log/bak";
        std::printf(
                "log_rotate, %d files in log, %d dated folders of 20 files, status %s: median %.1f ms, slowest "
                "%.1f ms (%zu dated folders left, %d status texts)\n",
                files, folders, shown ? "repainted" : "dropped", sorted[sorted.size() / 2], sorted.back(),
                platform::list_files(bak, "*", true).size(), status_texts);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
