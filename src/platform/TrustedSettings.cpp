/*
 * Looks up single settings in trust.ini and decides whether a key or a path belongs to the
 * protected set. Keys are compared trimmed and in upper case, paths after native_path and in upper
 * case. Only the key list is kept between calls: each lookup works out the folder and reads the
 * file again, so a changed file or environment variable counts from the next call.
 */
#include "platform/TrustedSettings.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t from = 0, to = text.size();
    while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
    return text.substr(from, to - from);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const std::vector<std::string>& trusted_keys() {
    static const std::vector<std::string> keys = {"UPDATE_PUBLISHER_CERT", "CERT_TOOL",    "SECOND_BROWSER",
                                                  "ARCHIVER_PATH",         "HTTP_CA_FILE", "APP_EXE_NAME"};
    return keys;
}

bool is_trusted_key(const std::string& key) {
    const std::string k = upper(trimmed(key));
    const auto& keys = trusted_keys();
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::string trusted_folder() {
    const char* chosen = std::getenv("VANTORIA_TRUST_DIR");
    // A variable that is set but empty counts as unset.
    std::string folder = chosen && *chosen ? native_path(chosen) : executable_folder() + "/trust";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool is_in_trusted_folder(const std::string& path_in) {
    // Letter case is ignored as for every file of the base folder.
    const std::string path = upper(native_path(path_in));
    const std::string folder = upper(trusted_folder());
    // The '/' test keeps out siblings sharing the prefix: for folder /A/TRUST, /A/TRUST/X matches
    // but /A/TRUSTED does not.
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

std::string trusted_setting(const std::string& key) {
    std::string text;
    if (!read_file(trusted_folder() + "/trust.ini", text)) return {};
    const std::string wanted = upper(trimmed(key));
    std::string value;
    bool found = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts; start then passes text.size() and ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || upper(trimmed(line.substr(0, eq))) != wanted) continue;
        // Only the first '=' splits, so "K = a=b" gives "a=b"; trimming also drops the '\r' of
        // CRLF files.
        value = trimmed(line.substr(eq + 1));
        found = true;
    }
    // A later "KEY=" line overrides an earlier value, so the result is then empty.
    if (!found || value.empty()) return {};
    if ((wanted == "UPDATE_PUBLISHER_CERT" || wanted == "HTTP_CA_FILE") && native_path(value)[0] != '/')
        return trusted_folder() + "/" + native_path(value);
    return value;
}

}  // namespace platform
