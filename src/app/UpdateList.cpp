// The update file list and the start of other programs.
#include "app/UpdateList.h"

#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/TrustedSettings.h"

namespace app {

namespace {

std::string server_day(TDateTime local_now) { return MyDiffDT::instance()->format_time(12, local_now); }

bool all_digits(const std::string& s, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    return true;
}

int number_at(const std::string& s, std::size_t from, std::size_t count) { return std::stoi(s.substr(from, count)); }

// "yyyy/mm/dd" and "hh:mm:ss" read strictly; false for anything else. The
// process-wide date format is left alone: other threads format with it.
bool parse_server_time(const std::string& date, const std::string& time, TDateTime& out) {
    if (date.size() != 10 || time.size() != 8) return false;
    if (!all_digits(date, 0, 4) || date[4] != '/' || !all_digits(date, 5, 2) || date[7] != '/' ||
        !all_digits(date, 8, 2))
        return false;
    if (!all_digits(time, 0, 2) || time[2] != ':' || !all_digits(time, 3, 2) || time[5] != ':' ||
        !all_digits(time, 6, 2))
        return false;
    TDateTime d, t;
    if (!TryEncodeDate(static_cast<Word>(number_at(date, 0, 4)), static_cast<Word>(number_at(date, 5, 2)),
                       static_cast<Word>(number_at(date, 8, 2)), d))
        return false;
    if (!TryEncodeTime(static_cast<Word>(number_at(time, 0, 2)), static_cast<Word>(number_at(time, 3, 2)),
                       static_cast<Word>(number_at(time, 6, 2)), 0, t))
        return false;
    out = TDateTime(double(d) + double(t));
    return true;
}

// Where the program keeps its copy of a listed file: settings and tables
// under ini/, everything else in the program folder.
std::string local_copy_of(const std::string& name) {
    const bool in_ini = is_settings_name(name);
    return platform::path_under_base(in_ini ? "ini/" + name : name);
}

std::string trim_line_end(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

class CompareRun {
public:
    explicit CompareRun(TDateTime local_now)
            : now_(local_now),
              compare_log_("log/" + server_day(local_now) + "_CompareFile.log"),
              update_log_("log/" + server_day(local_now) + "_update_file.log") {}

    std::string run(const std::string& reply) {
        write_file_text(compare_log_, "===================\r\n", 0);
        SplitListPtr lines = split_to_list(reply, "\t");
        const std::size_t count = lines ? lines->size() : 0;
        for (std::size_t walked = 0; walked < count; ++walked) {
            const std::string line = trim_line_end((*lines)[count - 1 - walked]);
            if (!line.empty()) take_line(walked + 1, line);
        }
        log("file list= " + list_ + "\r\n");
        return list_;
    }

private:
    void log(const std::string& text) { write_file_text(compare_log_, text, 1); }
    void log_both(const std::string& text) {
        log(text);
        write_file_text(update_log_, text, 1);
    }

    void take_line(std::size_t n, const std::string& line) {
        SplitListPtr fields = split_to_list(line, ";");
        log(std::to_string(n) + ". file_str= " + line + "\r\n");
        if (!fields || fields->size() != 3) return;
        const std::string name = UpperCase(trim_blanks((*fields)[0]));
        const std::string& date = (*fields)[1];
        const std::string& time = (*fields)[2];
        std::string why;
        if (!platform::is_safe_name(name, &why)) {
            // A name from the server becomes a path below: refuse anything
            // that could point outside the program folder.
            log("refused file name, fn= " + name + ", why= " + why + " \r\n");
            return;
        }
        if (name.find("SERVER_DATETIME") != std::string::npos) {
            if (n == 1) take_server_time(date, time);
            return;
        }
        if (!server_time_seen_) {
            log("SERVER_DATETIME check = false, fn= " + name + ", file_d= " + date + ", file_t= " + time + " \r\n");
            return;
        }
        compare_with_local_copy(name, date + " " + time);
    }

    void take_server_time(const std::string& date, const std::string& time) {
        const std::string server_dt = date + " " + time;
        server_time_seen_ = true;
        log_both("act= 0, localDT= " + FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", now_) +
                 ", serverDT= " + server_dt + " \r\n");
        if (date.size() != 10 || time.size() != 8) {
            log_both("SERVER_DATETIME's format error : server_dt= " + server_dt + " \r\n");
            return;
        }
        TDateTime server;
        if (!parse_server_time(date, time, server)) {
            log("set_time : exception (MyDiffDT) ...\r\n");
            return;
        }
        DiffDT* diff = MyDiffDT::instance();
        diff->set_server_time(server);
        log(FormatDateTime("hh':'nn':'ss'.'zzz", Now()) +
            " (adjust time) , diff= " + FormatDateTime("hh':'nn':'ss", diff->get_diff()) + "\r\n");
    }

    void compare_with_local_copy(const std::string& name, const std::string& server_dt) {
        const std::string path = local_copy_of(name);
        if (!FileExists(path)) {
            list_ += name + ";";
            return;
        }
        std::string client_dt;
        std::string file_date;
        const TDateTime written = FileLastWrite(path);
        if (double(written) < 0) {
            log("getFileDateTime ... try ...catch, msg= the file time cannot be read\r\n");
        } else {
            file_date = FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", written);
            log("getFileDateTime ... fn= " + path + ", ori fileDate= " + file_date + "\r\n");
            client_dt = MyDiffDT::instance()->format_time(10, written);
            log("getFileDateTime ... cli_file_dt= " + client_dt + "\r\n");
        }
        // Newer to the minute: seconds are not compared.
        if (server_dt.substr(0, 16) > client_dt.substr(0, 16)) {
            list_ += name + ";";
            log_both("getFileDateTime ... fn= " + path + ", (ori)fileDate= " + file_date +
                     ", ser_file_dt= " + server_dt + ", cli_file_dt= " + client_dt + "\r\n");
        }
        if (name.find("SFX") != std::string::npos)
            log_both("sfx_name= " + name + " (old's) : cli_file_dt= " + client_dt + ", ser_file_dt= " + server_dt +
                     "\r\n");
    }

    TDateTime now_;
    std::string compare_log_;
    std::string update_log_;
    std::string list_;
    bool server_time_seen_ = false;
};

}  // namespace

std::string compare_file(const std::string& reply, TDateTime local_now) { return CompareRun(local_now).run(reply); }

namespace {

// The daemon log's start line, the start, and its outcome with the command
// as the caller wrote it.
platform::RunResult start_logged(const std::vector<std::string>& argv, const std::string& shown, TDateTime local_now,
                                 const std::string& working_dir = "", const platform::ProgramCheck* check = nullptr,
                                 bool own_group = false) {
    const std::string daemon = "log/" + server_day(local_now) + "_Daemon.log";
    const std::string at = FormatDateTime("hh':'nn':'ss", local_now);
    write_file_text(daemon, "\r\n" + at + " === AP Start === \r\n", 1);
    platform::RunResult run;
    if (!argv.empty())
        run = !check      ? platform::start_program(argv, working_dir)
              : own_group ? platform::start_checked_program_group(argv, *check, working_dir)
                          : platform::start_checked_program(argv, *check, working_dir);
    write_file_text(daemon, at + (run.started ? " safeExec (OK), str= " : " safeExec (FAIL), str= ") + shown + "\r\n",
                    1);
    return run;
}

std::string joined_arguments(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    return line;
}

}  // namespace

bool safe_exec(const std::vector<std::string>& argv, TDateTime local_now, const std::string& working_dir) {
    return start_logged(argv, joined_arguments(argv), local_now, working_dir).started;
}

bool safe_exec(const std::string& command_line, TDateTime local_now) {
    return start_logged(platform::split_command_line(command_line), command_line, local_now).started;
}

bool is_settings_name(const std::string& name) {
    if (name.size() <= 4) return false;
    const std::string end = name.substr(name.size() - 4);
    if (end != ".INI" && end != ".DAT") return false;
    return name.find('.') == name.size() - 4;
}

platform::ProgramCheck publisher_signature_check() {
    return [](const std::string& path, int fd, std::string* why) {
        const std::string publisher = platform::trusted_setting("UPDATE_PUBLISHER_CERT");
        return platform::verify_detached_signature_of(fd, platform::resolve_existing(path + ".P7S"), publisher, why);
    };
}

platform::RunResult safe_exec_signed(const std::vector<std::string>& argv, TDateTime local_now,
                                     const std::string& working_dir, bool own_group) {
    const platform::ProgramCheck check = publisher_signature_check();
    return start_logged(argv, joined_arguments(argv), local_now, working_dir, &check, own_group);
}

}  // namespace app
