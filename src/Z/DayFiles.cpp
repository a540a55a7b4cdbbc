#include "Z/DayFiles.h"

#include "platform/Files.h"

#include <ace/Log_Msg.h>

#include <strings.h>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace Z {
namespace {

std::mutex folder_lock;
std::string folder_override;

}  // namespace

std::string tick_folder() {
    std::lock_guard g(folder_lock);
    if (!folder_override.empty()) return folder_override;
    return platform::base_folder() + "/TICK";
}

void set_tick_folder(const std::string& folder) {
    std::lock_guard g(folder_lock);
    folder_override = folder;
}

bool is_safe_file_name(const std::string& name) { return platform::is_safe_name(name); }

std::optional<std::string> tick_path(const std::string& name) {
    std::string why;
    if (!platform::is_safe_name(name, &why)) {
        ACE_DEBUG((LM_WARNING, ACE_TEXT("-- %t -- [%T] refused day file name %s: %s\n"), name.c_str(), why.c_str()));
        return std::nullopt;
    }
    return (fs::path(tick_folder()) / name).string();
}

bool write_file_atomic(const std::string& path, const std::string& content) {
    return platform::atomic_write(path, content);
}

bool read_file(const std::string& path, std::string& content) { return platform::read_file(path, content); }

std::vector<std::string> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    return names;
}

std::string find_name_nocase(const std::string& folder, const std::string& name) {
    for (const auto& n : list_folder(folder))
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return n;
    return {};
}

void make_folder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
}

void remove_file(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace Z
