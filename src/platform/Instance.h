#pragma once
// One running copy of the program: the lock file (InstanceLock) and, beside
// it, a local socket on which the running copy listens. A second copy finds
// the lock held, asks the running one through the socket to come forward
// (restore its main window, raise it and make it the active window), and
// then ends.
#include <functional>
#include <memory>
#include <string>

#include "platform/System.h"

class QLocalServer;

namespace platform {

class SingleInstance {
public:
    // lock_path: the lock file (instance_lock_path). The socket is the same
    // path with ".socket" appended.
    explicit SingleInstance(std::string lock_path);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first copy: it holds the lock and listens (on
    // the GUI thread's event loop). False when another copy holds the lock
    // (or the lock file cannot be opened: *why tells).
    bool acquire(std::string* why = nullptr);
    bool held() const { return lock_.held(); }
    // Lets go of the lock and stops listening, so that a new copy started
    // now (a restart after an update) runs as the first copy. True when
    // the lock was held.
    bool release();

    // From a second copy: asks the running one to come forward and waits
    // (at most timeout_ms) for it to say it has. True when it answered.
    // Needs no event loop; callable from any thread.
    bool ask_running_copy_forward(int timeout_ms = 5000) const;

    // What the running copy does when asked; by default its main form is
    // restored, shown, raised and activated.
    std::function<void()> OnComeForward;

    const std::string& socket_path() const { return socket_path_; }

private:
    void comeForward();
    std::string lock_path_;
    std::string socket_path_;
    InstanceLock lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
