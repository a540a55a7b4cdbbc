#pragma once
// The second half of the single-instance rule: the running copy listens on a
// local socket of the user, and a second copy knocks on it to ask the first
// to come forward before it ends itself.
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

class InstanceBeacon {
public:
    InstanceBeacon();
    ~InstanceBeacon();
    InstanceBeacon(const InstanceBeacon&) = delete;
    InstanceBeacon& operator=(const InstanceBeacon&) = delete;

    // Listens under the name (a stale socket of a crashed copy is removed
    // first); on_knock runs on the GUI thread for every knock. False when
    // the socket cannot be made.
    bool listen(const std::string& name, std::function<void()> on_knock);
    // Knocks on the copy listening under the name; true when it answered
    // within timeout_ms.
    static bool knock(const std::string& name, int timeout_ms);

private:
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> on_knock_;
};

}  // namespace platform
