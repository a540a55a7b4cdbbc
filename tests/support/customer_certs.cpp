/*
 * Runs a Python script as a child process that makes the certificates in the folder, passes the
 * specs on unchanged as its arguments and waits up to 60 seconds for it.
 */
#include "support/customer_certs.h"

#include "source_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "support/process.h"

namespace testsupport {

std::string make_customer_certificates(const std::string& folder, const std::vector<std::string>& specs) {
    const char* env = std::getenv("VANTORIA_PYTHON");
    std::vector<std::string> argv{env && *env ? env : "python3", source_path("tests/peers/customer_certs.py"), folder};
    argv.insert(argv.end(), specs.begin(), specs.end());
    ChildProcess maker;
    if (!maker.start(argv)) throw std::runtime_error("cannot make customer certificates: " + maker.error());
    auto status = maker.wait(std::chrono::milliseconds(60000));
    // No exit status and a nonzero one both count as failure and end in the exception.
    if (!status || *status != 0) {
        maker.kill(SIGKILL);
        throw std::runtime_error("making the customer certificates in " + folder + " failed");
    }
    return folder + "/customer_ca.pem";
}

}  // namespace testsupport
