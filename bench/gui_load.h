#pragma once
// A paced load on the GUI thread: a step runs every 10 ms for the given
// time inside a local event loop (so painting and timers run between the
// steps, as they do under a live feed). Reports the steps' own time and the
// GUI thread's CPU time over the wall time.
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <functional>

struct GuiLoad {
    long long steps = 0;
    double step_seconds = 0;  // time inside the steps
    double cpu = 0, wall = 0;
    double busy_percent() const { return wall > 0 ? 100.0 * cpu / wall : 0; }
};

inline double gui_thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

inline GuiLoad run_gui_load(double seconds, const std::function<void()>& step) {
    GuiLoad res;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        res.step_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++res.steps;
    });
    QTimer stop;
    stop.setSingleShot(true);
    // A local loop: QApplication::quit would close the measured windows too.
    QEventLoop loop;
    QObject::connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
    const double cpu0 = gui_thread_cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    tick.start();
    stop.start(static_cast<int>(seconds * 1000));
    loop.exec();
    tick.stop();
    res.cpu = gui_thread_cpu_seconds() - cpu0;
    res.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return res;
}
