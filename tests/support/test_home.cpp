/*
 * Keeps the process's temporary folders in file-level strings, publishes their paths through
 * environment variables and deletes them when static objects are destroyed. The base folder is
 * created, adopted, or made by the first call of test_home, which clear_test_home also goes
 * through. The settings folder is separate, so clearing the base folder leaves it alone.
 */
#include "test_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {
std::string g_home;
bool g_adopted = false;
std::string g_trust;

// Declared after the strings it reads, so it is destroyed before them. VANTORIA_KEEP_TEST_HOME,
// with any value, spares the base folder but not the settings folder.
struct HomeRemover {
    ~HomeRemover() {
        std::error_code ec;
        if (!g_trust.empty()) fs::remove_all(g_trust, ec);
        if (!g_home.empty() && !g_adopted && std::getenv("VANTORIA_KEEP_TEST_HOME") == nullptr)
            fs::remove_all(g_home, ec);
    }
} g_remover;
}  // namespace

std::string make_test_home() {
    std::string tmpl = (fs::temp_directory_path() / "vantoria-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a temporary base folder");
    g_home = tmpl;
    setenv("VANTORIA_HOME", g_home.c_str(), 1);
    return g_home;
}

void adopt_test_home(const std::string& folder) {
    g_home = folder;
    g_adopted = true;
    setenv("VANTORIA_HOME", g_home.c_str(), 1);
}

const std::string& test_home() {
    if (g_home.empty()) make_test_home();
    return g_home;
}

void clear_test_home() {
    const std::string& home = test_home();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home, ec)) fs::remove_all(entry.path(), ec);
}

std::string set_trusted_settings(const std::vector<std::pair<std::string, std::string>>& pairs) {
    if (g_trust.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "vantoria-trust-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot create a trusted settings folder");
        g_trust = tmpl;
        setenv("VANTORIA_TRUST_DIR", g_trust.c_str(), 1);
    }
    std::string text;
    for (const auto& [key, value] : pairs) text += key + "=" + value + "\r\n";
    // Truncated on each call, so the file holds only the pairs of the latest one.
    std::ofstream out(g_trust + "/trust.ini", std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + g_trust + "/trust.ini");
    return g_trust;
}

}  // namespace testsupport
