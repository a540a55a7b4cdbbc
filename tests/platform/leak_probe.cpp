// A program for the leak check's own test: it leaks one block of its own
// code from where the event loop runs that code, or leaks nothing.
//   leak_probe timer        from a single-shot timer's function
//   leak_probe synchronize  from a function a worker thread hands to the
//                           GUI thread with Synchronize
//   leak_probe none         allocates and frees, from the timer
#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/Threads.h"

namespace {

struct Block {
    char bytes[48];
};
// Where the pointer goes; volatile, so that the compiler keeps the store.
Block* volatile kept = nullptr;

[[gnu::noinline]] void leaked_from_the_event_loop() {
    kept = new Block{};
    kept = nullptr;
}

[[gnu::noinline]] void freed_in_the_event_loop() {
    kept = new Block{};
    delete kept;
    kept = nullptr;
}

class Worker : public TThread {
public:
    Worker() : TThread(true) {}

protected:
    void Execute() override {
        Synchronize([] {
            leaked_from_the_event_loop();
            QCoreApplication::quit();
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    std::unique_ptr<Worker> worker;
    if (mode == "timer") {
        QTimer::singleShot(0, [] {
            leaked_from_the_event_loop();
            QCoreApplication::quit();
        });
    } else if (mode == "synchronize") {
        worker = std::make_unique<Worker>();
        QTimer::singleShot(0, [&worker] { worker->Start(); });
    } else if (mode == "none") {
        QTimer::singleShot(0, [] {
            freed_in_the_event_loop();
            QCoreApplication::quit();
        });
    } else {
        return 2;
    }
    const int code = QCoreApplication::exec();
    if (worker) worker->WaitFor();
    return code;
}
