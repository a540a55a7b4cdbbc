#pragma once
// A throw-away base folder for the store benchmarks, so their day logs do
// not land beside the program, and the peak memory of the process.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

inline std::string make_bench_home() {
    char tmpl[] = "/tmp/vantoria-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    setenv("VANTORIA_HOME", dir, 1);
    return dir;
}

// VmHWM of /proc/self/status in MiB.
inline double peak_memory_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}
