// Loading the settings files under ini/ and carrying out the one-shot reset
// requests that other parts of the program leave there.
#include <functional>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "platform/Files.h"
#include "platform/TrustedSettings.h"

namespace {

std::string ini_path(const char* name) { return platform::path_under_base(std::string("ini/") + name); }

void log_refusal(const std::string& file, const std::string& entry, const std::string& why) {
    ForceDirectories(platform::path_under_base("log"));
    std::string path = platform::path_under_base("log/" + MyDiffDT::instance()->format_time(2) + "_Daemon.log");
    write_file_text(path,
                    MyDiffDT::instance()->format_time(3) + " load_ini_files: " + file + " entry [" + entry +
                            "] refused: " + why + " \r\n",
                    1);
}

// Calls fn(key, value) for every line of ini/<file> with "=", split at its
// first "=". Any file here may have come with the self-update: the keys kept
// in the trusted file (the publisher certificate, the programs to start) are
// refused with a log line and never reach fn.
void for_each_pair(const char* file, const std::function<void(const std::string&, const std::string&)>& fn) {
    SplitListPtr lines = split_to_list(read_file_text(ini_path(file)), "\r\n");
    if (!lines) return;
    for (const std::string& line : *lines) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        if (platform::is_trusted_key(key)) {
            log_refusal(file, key, "set only in the trusted settings beside the program");
            continue;
        }
        fn(key, line.substr(eq + 1));
    }
}

// The entries of a comma-separated reset request, trimmed, that may be used
// as file names; the others are refused with a log line.
std::vector<std::string> reset_entries(const std::string& file, const std::string& text) {
    std::vector<std::string> names;
    SplitListPtr parts = split_to_list(text, ",");
    if (!parts) return names;
    for (const std::string& part : *parts) {
        std::string name = trim_blanks(part);
        if (name.empty()) continue;
        std::string why;
        if (!platform::is_safe_name(name, &why)) {
            log_refusal(file, name, why);
            continue;
        }
        names.push_back(name);
    }
    return names;
}

void reset_logs() {
    std::string reset_file = ini_path("logReset.ini");
    std::string text = read_file_text(reset_file);
    if (text.empty()) return;
    for (const std::string& name : reset_entries("logReset.ini", text)) {
        std::string log_file = platform::path_under_base("log/" + name + ".log");
        if (FileExists(log_file)) DeleteFile(log_file);
    }
    write_file_text(reset_file, "", 0);
}

void reset_chart_cache(const char* reset_name, const char* folder_name) {
    std::string reset_file = ini_path(reset_name);
    std::string text = read_file_text(reset_file);
    if (text.empty()) return;
    std::string folder = platform::path_under_base(folder_name);
    if (DirectoryExists(folder)) {
        for (const std::string& name : reset_entries(reset_name, text)) {
            for (const TSearchRec& rec : platform::list_files(folder, name + ".*")) {
                if (rec.Attr & faDirectory) continue;
                DeleteFile(folder + "/" + rec.Name);
            }
        }
    }
    write_file_text(reset_file, "", 0);
}

}  // namespace

void GVar::load_ini_files() {
    auto& hook = core::hooks();
    auto store = [this](const std::string& k, const std::string& v) { set(k, v); };
    auto store_trimmed = [this](const std::string& k, const std::string& v) {
        std::string key = trim_blanks(k);
        std::string value = trim_blanks(v);
        if (!key.empty() && !value.empty()) set(key, value);
    };

    reset_logs();

    std::string panels = read_file_text(ini_path("DefaultPanel.ini"));
    if (hook.import_panels) hook.import_panels(panels);

    for_each_pair("ip.ini", store);
    for_each_pair("web.ini", [this](const std::string& k, const std::string& v) { set("WEB_" + k, v); });
    for_each_pair("my_info_ip.ini", store_trimmed);
    // The login writes back the quote port it used here; a value that is no
    // port is refused, so that the one of ip.ini stands.
    for_each_pair("info_port.ini", [&](const std::string& k, const std::string& v) {
        if (UpperCase(trim_blanks(k)) == "QUOTE_PORT" && !is_port_text(v)) {
            log_refusal("info_port.ini", trim_blanks(k) + "=" + trim_blanks(v), "not a port number");
            return;
        }
        store_trimmed(k, v);
    });

    std::string uid = read_file_text(ini_path("uid.ini"));
    if (!uid.empty()) {
        uid = replace_text_big5(uid, "\r\n", "", 0);
        std::size_t eq = uid.find('=');
        if (eq != std::string::npos && platform::is_trusted_key(uid.substr(0, eq)))
            log_refusal("uid.ini", uid.substr(0, eq), "set only in the trusted settings beside the program");
        else if (eq != std::string::npos)
            set(uid.substr(0, eq), uid.substr(eq + 1));
    }

    for_each_pair("TaiFex.ini", [&hook](const std::string& k, const std::string& v) {
        if (!k.empty() && hook.fex_set_value) hook.fex_set_value(k, v);
    });
    for_each_pair("Agent.ini", [this](const std::string& k, const std::string& v) { set(UpperCase(k), UpperCase(v)); });

    reset_chart_cache("KReset.ini", "KD");
    reset_chart_cache("KDOReset.ini", "KD_O");
    reset_chart_cache("KD5Reset.ini", "KD5");

    for_each_pair("common.ini", store);
}
