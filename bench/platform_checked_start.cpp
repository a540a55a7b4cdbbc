// The publisher's check of a program file before it starts, on a file of
// the terminal's own size: by default the terminal's own executable
// (build/vantoria, about 100 MB), else --file PATH. Three figures a round,
// alternating, each in a child process of its own so that its peak memory
// is its own:
//   check   platform::verify_detached_signature_of over the open file (what
//           every checked start does before it starts the file);
//   start   platform::run_checked_program of a script of the same size (a
//           two-line script padded with the file's bytes), check, start and
//           end included;
//   sha256  a plain SHA-256 of the same file through 64 KiB reads (the
//           anchor: the least any check over every byte can cost).
// Reports the median and slowest milliseconds, and the peak memory each
// child added to the one that only forks (ru_maxrss), the check's median
// against the plain SHA-256's, and the machine load.
//   bench_platform_checked_start [--file PATH] [--rounds N]
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/System.h"

#include "support/test_home.h"
#include "support/web_peer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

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

struct Figure {
    double ms = 0;
    long peak_kb = 0;
    bool ok = false;
};

// Runs work in a child; its time (as the child measured it) and peak RSS.
Figure in_child(const std::function<bool()>& work) {
    int pipe_fd[2];
    if (::pipe(pipe_fd) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fd[0]);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = work();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double out[2] = {ms, ok ? 1.0 : 0.0};
        if (::write(pipe_fd[1], out, sizeof out) != sizeof out) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe_fd[1]);
    double in[2] = {0, 0};
    const ssize_t n = ::read(pipe_fd[0], in, sizeof in);
    ::close(pipe_fd[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Figure f;
    f.ms = in[0];
    f.ok = n == sizeof in && in[1] == 1.0;
    f.peak_kb = usage.ru_maxrss;
    return f;
}

bool sha256_of(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> buffer(65536);
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(n));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    ::close(fd);
    return n == 0 && length == 32;
}

bool sign(const std::string& path) {
    const std::string certs = testsupport::test_certificates().folder;
    const platform::RunResult r = platform::run_tool(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
             certs + "/publisher.key", "-in", path, "-out", path + ".P7S"},
            300000);
    return r.finished && r.exit_code == 0;
}

struct Summary {
    std::vector<double> ms;
    long peak_kb = 0;
    bool ok = true;
    void add(const Figure& f, long base_kb) {
        ms.push_back(f.ms);
        peak_kb = std::max(peak_kb, f.peak_kb - base_kb);
        ok = ok && f.ok;
    }
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    void print(const char* what) {
        const double middle = median();
        std::printf("%-8s median %8.1f ms  slowest %8.1f ms  peak +%6.1f MB%s\n", what, middle, ms.back(),
                    peak_kb / 1024.0, ok ? "" : "  (FAILED)");
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string file = platform::executable_folder() + "/../vantoria";
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--file") == 0) file = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string home = testsupport::make_test_home();
    std::string bytes;
    if (!platform::read_file(file, bytes) || bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    const std::string program = home + "/PROGRAM";
    const std::string script = home + "/SCRIPT.EXE";
    // The script: two lines, then the program's own bytes, so it is as large.
    const std::string head = "#!/bin/sh\nexit 0\n";
    if (!platform::atomic_write(program, bytes) ||
        !platform::atomic_write(script, head + bytes.substr(std::min(head.size(), bytes.size()))) || !sign(program) ||
        !sign(script)) {
        std::fprintf(stderr, "cannot make the signed files\n");
        return 1;
    }
    ::chmod(script.c_str(), 0755);
    const std::size_t size = bytes.size();
    bytes.clear();
    bytes.shrink_to_fit();
    const std::string publisher = testsupport::test_certificates().folder + "/publisher.pem";
    const platform::ProgramCheck check = [&](const std::string& path, int fd, std::string* why) {
        return platform::verify_detached_signature_of(fd, path + ".P7S", publisher, why);
    };

    Summary checked, started, plain;
    for (int round = 0; round < rounds; ++round) {
        const Figure base = in_child([] { return true; });
        checked.add(in_child([&] {
                        const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
                        const bool ok = platform::verify_detached_signature_of(fd, program + ".P7S", publisher);
                        ::close(fd);
                        return ok;
                    }),
                    base.peak_kb);
        started.add(in_child([&] {
                        const platform::RunResult r = platform::run_checked_program({script}, check, 60000);
                        return r.started && r.finished && r.exit_code == 0;
                    }),
                    base.peak_kb);
        plain.add(in_child([&] { return sha256_of(program); }), base.peak_kb);
    }
    std::printf("file %s: %zu bytes, %d rounds\n", file.c_str(), size, rounds);
    checked.print("check");
    started.print("start");
    plain.print("sha256");
    std::printf("check / sha256 %.2fx (medians)\n", checked.median() / plain.median());
    std::string load;
    platform::read_file("/proc/loadavg", load);
    std::printf("load %s", load.c_str());
    std::filesystem::remove_all(home);
    return checked.ok && started.ok && plain.ok ? 0 : 1;
}
