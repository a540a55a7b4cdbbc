#pragma once
// Files and folders: the VCL file functions, FindFirst/FindNext listing,
// the program's base folder, safe paths from outside names, atomic writes.
//
// Paths use '/' separators. Names written with '\\' by callers (the
// Windows-style "ini\\x.ini") are accepted: every function here turns '\\'
// into '/' first (native_path).
//
// Existing files under the base folder are matched without regard to
// letter case when they are opened, tested, deleted or listed: when the
// exact path does not exist, each path component is looked up in its
// folder ignoring ASCII case (resolve_existing). A new file gets the name
// as given.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

class EFOpenError : public Exception {
public:
    using Exception::Exception;
};
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------- VCL functions

bool FileExists(const std::string& path);  // a regular file (or link to one)
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);  // creates every missing level; true when it exists afterwards
bool CreateDir(const std::string& path);
bool RemoveDir(const std::string& path);  // an empty folder only
bool DeleteFile(const std::string& path);
// As Win32 MoveFile: fails (false) when the target exists; a folder can be renamed too.
bool RenameFile(const std::string& from, const std::string& to);
// failIfExists as the Win32 CopyFile: true refuses to overwrite an existing
// target. The copy keeps the source's last-write time; it is written
// through a temporary file, so a failed copy leaves no partial target.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
int64_t FileSizeOf(const std::string& path);  // -1 when missing
// Last-write time as a local TDateTime; -1 when missing (as FileAge's failure).
TDateTime FileLastWrite(const std::string& path);
bool SetFileLastWrite(const std::string& path, TDateTime when);
std::string GetCurrentDir();

// ---------------------------------------------------------------- listing

enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

struct TSearchRec {
    std::string Name;  // file name only
    int64_t Size = 0;
    int Attr = 0;    // faDirectory for folders, faArchive for files, faHidden for dot names
    TDateTime Time;  // last write, local
    // state of the search
    std::shared_ptr<std::vector<TSearchRec>> pending_;
    std::size_t next_ = 0;
};

// pattern is "folder/mask"; the mask takes '*' and '?' and matches without
// regard to case. Folders are returned only when attr includes faDirectory
// ("." and ".." never). Returns 0 on a match, non-zero when nothing (more).
int FindFirst(const std::string& pattern, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

namespace platform {

// The same listing as a vector, sorted by name.
std::vector<TSearchRec> list_files(const std::string& folder, const std::string& mask, bool folders = false);

// Case-insensitive '*' / '?' match of a whole name.
bool wildcard_match(const std::string& mask, const std::string& name);

// ---------------------------------------------------------------- the program's folders

// Absolute path of the running executable (from /proc/self/exe).
std::string executable_path();
std::string executable_folder();

// $VANTORIA_HOME when set and not empty, else the executable's folder;
// no trailing '/'. Read on every call (tests change it).
std::string base_folder();

// base_folder() + "/" + relative, with '\\' turned into '/', a leading
// "./" or ".\\" dropped, and an existing file of the same name in another
// letter case preferred. For the program's own fixed names ("ini/x.ini").
std::string path_under_base(const std::string& relative);

// '\\' -> '/'.
std::string native_path(const std::string& path);

// When path does not exist as written, look each component up ignoring
// ASCII case and return the existing path; otherwise path unchanged.
std::string resolve_existing(const std::string& path);

// Builds base_folder()/folder/name from an outside name (a stock id, a file
// name from a server). Refused: an empty name, any '/' or '\\', ".." or ".",
// the wildcards '*' and '?', control characters, and the NUL byte. It logs
// nothing: the caller logs `why` and does not use the path.
struct SafePath {
    bool ok = false;
    std::string path;  // valid when ok
    std::string why;   // reason when refused
    explicit operator bool() const { return ok; }
};
SafePath safe_path_under(const std::string& folder, const std::string& name);
// True when name may be used as one path component (the rule above).
bool is_safe_name(const std::string& name, std::string* why = nullptr);

// Moves a file to an exact new path and never replaces one there: a rename
// that the kernel refuses atomically when the target exists, or, across
// file systems, a copy (keeping the last-write time) and a delete of the
// source. False when the file was not moved (the source stays).
bool move_file_no_replace(const std::string& from, const std::string& to);

// ---------------------------------------------------------------- whole files

// Writes data to path.tmp-<pid>-<n> in the same folder, flushes it to disk
// and renames it over path, so readers see the old or the new file, never
// half of one. Creates missing parent folders. False (and the old file
// untouched) on any failure; errno-like text in *why when given.
bool atomic_write(const std::string& path, const std::string& data, std::string* why = nullptr);

// Appends data with one write (creating the file). False on failure.
bool append_file(const std::string& path, const std::string& data);

// What a name that is no regular file is ("a folder", "a pipe (FIFO)", "a
// character device", ...), for the texts that refuse it.
std::string kind_of(mode_t mode);

// The whole file as bytes; false when it cannot be read.
bool read_file(const std::string& path, std::string& out);

}  // namespace platform
