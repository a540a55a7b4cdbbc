#pragma once
// The main window's services for the self-update and the session start,
// callable without a main window (the login dialog runs them before one is
// shown): the list of files to fetch from the update information reply,
// starting another program, and the log folder's housekeeping.
//
// TfrmMain::CompareFile, TfrmMain::safeExec and TfrmMain::log_rotate are the
// same operations on the main window's clock and status bar.
#include "platform/SysUtils.h"
#include "platform/System.h"

#include <functional>
#include <string>
#include <vector>

class TStatusBar;

namespace app {

// The update information reply (lines separated by TAB, each
// "name;yyyy/mm/dd;hh:mm:ss", the last one "SERVER_DATETIME;date;time")
// turned into the names to fetch, each followed by ";", last line of the
// reply first; empty when nothing is to be fetched. The SERVER_DATETIME line
// sets the server clock offset (DiffDT). Names are trimmed and upper-cased;
// a name that could leave the program folder (a separator, "..", a
// wildcard, a control character, or empty) is logged and never listed.
// Writes log/<server date>_CompareFile.log (replaced) and appends to
// log/<server date>_update_file.log. `local_now` is the local clock.
std::string compare_file(const std::string& reply, TDateTime local_now);

// Starts a program from a whole command line (program and arguments, split
// as Windows splits them, never given to a shell) without waiting. A bare
// program name is taken from the base folder (then beside the executable),
// never from PATH. Appends the start and its outcome to the day's daemon log
// (log/<server date>_Daemon.log). True when the program was started.
bool safe_exec(const std::string& command_line, TDateTime local_now);
// The same for an argument vector already split; working_dir, when not
// empty, is the new program's current folder (else the caller's).
bool safe_exec(const std::vector<std::string>& argv, TDateTime local_now, const std::string& working_dir = "");

// Whether a file of the update list is a settings or data file, placed in
// ini/ without a signature: one name and the extension ".INI" or ".DAT" at
// its end (upper case, as the list is). A name with a second extension
// ("EVIL.INI.SH", "LIBX.SO.DAT") or none before it (".INI") is not one.
bool is_settings_name(const std::string& upper_name);

// The check every start of one of the program folder's own programs passes
// (the restarted program, the update package, the repair tool, a program of
// ini/add_menu.ini): the publisher's signature NAME.P7S beside the file,
// from the certificate of the trusted settings, over the bytes that start.
platform::ProgramCheck publisher_signature_check();

// As safe_exec, for a program that starts only as its publisher signed it
// (publisher_signature_check over the bytes that start). The daemon log
// gets the same lines; a refusal is a failed start with refused set and
// error telling why.
// own_group: the program leads a process group of its own (the result's
// pid is the group's id), for platform::wait_for_process_group.
platform::RunResult safe_exec_signed(const std::vector<std::string>& argv, TDateTime local_now,
                                     const std::string& working_dir = "", bool own_group = false);

// The log housekeeping of every start: files of `log` that are not of the
// current log day (from LOG_TIME, default "04:23:30", to LOG_TIME of the next
// day) move into log/bak/<yyyymmdd of that day>, never replacing a file
// there; stale files of KD_O and the self-update's "*_old.*" files are
// deleted; dated folders of log/bak older than ini/log_keep.ini days (6 when
// missing or not a number) are deleted. `status` receives each status bar
// text as it is shown. `local_now` is the local clock.
void log_rotate(TDateTime local_now, const std::function<void(const std::string&)>& status);
// The status sink the main window gives log_rotate: every text goes into the
// bar at once, and the bar is painted again at most every 40 ms, so a run
// that deletes a thousand files does not wait on a thousand paints (the
// caller paints the last text).
std::function<void(const std::string&)> status_bar_texts(TStatusBar* bar);

// The charts' log/clear_data.log is written all day, so it goes once it was
// begun before the log day: by its birth time, or, on a file system that
// keeps none, by the stamp of its first line (a file the housekeeping
// begins there starts with one, "yyyy/mm/dd hh:mm:ss log begun"), else by
// its change time. Tests: act as on a file system without birth times.
void set_birth_times_unknown(bool unknown);

// The days ini/log_keep.ini keeps: its trimmed whole number, or 6 when the
// file is missing, empty or not a whole number.
int log_keep_days();

}  // namespace app
