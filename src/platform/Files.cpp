/*
 * Gives the program its file operations on a POSIX system: testing, listing, reading, writing,
 * copying and moving. Functions such as FileExists, read_file and atomic_write first pass their
 * path through resolve_existing, which tries the path as written and otherwise walks it folder by
 * folder with find_ci. The folder listings find_ci reads are shared by the whole process behind
 * one mutex. CopyFile is built on read_file and atomic_write, and safe_path_under checks an
 * outside name before path_under_base joins it to the base folder. FindFirst takes a full
 * list_files snapshot, which FindNext then hands out record by record.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace {

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 names outside ASCII pass through
// untouched.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// lstat does not follow a link, so a link whose target is gone still counts as an existing name.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Drops empty parts, so "a//b/" gives "a" and "b". Whether the path began or ended with '/' is
// lost here; resolve_existing looks at the path itself for that.
std::vector<std::string> split_components(const std::string& p) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        if (j > i) out.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The entry of folder whose name equals name ignoring ASCII case, or "".
// Listings are cached per folder and dropped when the folder's change time
// moves, so repeated lookups in a big folder (one file per stock) do not
// read the whole folder every time.
struct FolderListing {
    struct timespec mtime {};
    std::unordered_map<std::string, std::string> by_lower;
};

// The mutex guards the map and the listings in it; a reference into the map may be used only while
// it is held.
struct ListingCache {
    std::mutex mutex;
    std::unordered_map<std::string, FolderListing> listings;
};

// Never destroyed: the services that ACE ends at exit (the reply link among
// them) still write their last log lines through here after the program's
// own statics are gone.
ListingCache& listing_cache() {
    static ListingCache* cache = new ListingCache;
    return *cache;
}

std::string lowered(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

namespace {
// A folder listing over a descriptor made by open(): the thread sanitizer
// sees such a descriptor made, not opendir's own, and took a listing's
// close after another thread's use of the same number for a race.
DIR* open_listing(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* d = ::fdopendir(fd);
    // After a successful fdopendir the stream owns the descriptor and closedir closes it, so it is
    // closed here only on failure.
    if (!d) ::close(fd);
    return d;
}
}  // namespace

std::string find_ci(const std::string& folder_in, const std::string& name) {
    const std::string folder = folder_in.empty() ? std::string(".") : folder_in;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    ListingCache& cache = listing_cache();
    std::unordered_map<std::string, FolderListing>& listings = cache.listings;
    std::lock_guard<std::mutex> lock(cache.mutex);
    FolderListing& l = listings[folder];
    // A new entry has an empty map and is read at once. A folder that has been read is not empty,
    // since readdir also returns "." and "..".
    if (l.mtime.tv_sec != st.st_mtim.tv_sec || l.mtime.tv_nsec != st.st_mtim.tv_nsec || l.by_lower.empty()) {
        l.by_lower.clear();
        DIR* d = open_listing(folder);
        // When two names differ only in case, emplace keeps the one readdir returned first.
        if (!d) return {};
        while (struct dirent* e = ::readdir(d)) l.by_lower.emplace(lowered(e->d_name), e->d_name);
        ::closedir(d);
        // This is the time taken before the folder was read. A change made during the read gives
        // the folder a newer time, so the next lookup reads it again; a time taken afterwards
        // could hide that change.
        l.mtime = st.st_mtim;
        // l refers to an element of listings, so its content is moved out before clear destroys
        // it. l must not be used after that, which is why this branch does its own lookup and
        // returns.
        if (listings.size() > 256) {
            // Bounded: forget the other folders rather than grow without end.
            FolderListing keep = std::move(l);
            listings.clear();
            listings[folder] = std::move(keep);
            auto it = listings[folder].by_lower.find(lowered(name));
            return it == listings[folder].by_lower.end() ? std::string() : it->second;
        }
    }
    auto it = l.by_lower.find(lowered(name));
    if (it == l.by_lower.end()) return {};
    // The cached name may be stale within one timestamp tick: check it.
    struct stat est;
    if (::lstat((folder + "/" + it->second).c_str(), &est) != 0) return {};
    return it->second;
}

TDateTime from_time_t(time_t t, long nsec) {
    struct tm lt;
    localtime_r(&t, &lt);
    TDateTime d;
    if (!TryEncodeDate(static_cast<Word>(lt.tm_year + 1900), static_cast<Word>(lt.tm_mon + 1),
                       static_cast<Word>(lt.tm_mday), d))
        return TDateTime(-1.0);
    double frac = (lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec) / SecsPerDay +
                  static_cast<double>(nsec / 1000000) / MSecsPerDay;
    return TDateTime(d.Val + frac);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped: 10 bytes with
// 4 accepted leaves p advanced by 4 and n at 6. A call interrupted by a signal is repeated. On
// false, part of the data may already be written.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Keeps the temporary names of atomic_write apart between threads and calls of one process; the
// process id in the name does so between processes.
std::atomic<unsigned> temp_counter{0};

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives an empty string. A trailing '/' counts as
// the separator ("a/b/" gives "a/b"), so ForceDirectories strips it first.
std::string parent_of(const std::string& p) {
    size_t s = p.find_last_of('/');
    if (s == std::string::npos) return {};
    if (s == 0) return "/";
    return p.substr(0, s);
}

}  // namespace

namespace platform {

std::string native_path(const std::string& path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Takes "Ini/X.ini" where only "ini/x.ini" exists: "Ini" is looked up in "." and becomes "ini",
// then "X.ini" is looked up in "ini", giving "ini/x.ini". Each step searches the folder already
// resolved, so the order from left to right matters.
std::string resolve_existing(const std::string& path_in) {
    const std::string path = native_path(path_in);
    // The exact spelling wins, so files that differ only in case stay separately reachable, and
    // the usual case costs one lstat without the cache lock.
    if (path.empty() || exists(path)) return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts = split_components(path);
    std::string cur = absolute ? "" : "";
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = (first && !absolute) ? part : cur + "/" + part;
        std::string folder = (first && !absolute) ? std::string(".") : (cur.empty() ? std::string("/") : cur);
        // "." and ".." are steps in the path, not names to look up, and are kept as they stand.
        if (part != "." && part != ".." && !exists(candidate)) {
            std::string real = find_ci(folder, part);
            // The part already matched keeps its real spelling, so a new file "Ini/New.txt" lands
            // in the existing "ini" as "ini/New.txt".
            if (real.empty()) {
                // Nothing to match from here on: keep the rest as given.
                std::string rest = candidate;
                for (size_t k = i + 1; k < parts.size(); ++k) rest += "/" + parts[k];
                if (!path.empty() && path.back() == '/') rest += '/';
                return rest;
            }
            candidate = (first && !absolute) ? real : cur + "/" + real;
        }
        cur = candidate;
        first = false;
    }
    if (!path.empty() && path.back() == '/') cur += '/';
    return cur;
}

namespace {
// After a mismatch the last star takes one more byte and matching restarts behind it. Mask "*ab"
// on "aab": the star first takes nothing, 'b' fails against the second 'a', the star then takes
// the first 'a' and "ab" matches the rest. Comparison is by byte, so '?' stands for one byte.
bool match_plain(const std::string& mask, const std::string& name) {
    // Iterative '*' matcher with backtracking to the last star.
    size_t m = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string::npos) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // The name is used up here; the mask matches only if nothing but stars was left of it.
    return m == mask.size();
}
}  // namespace

bool wildcard_match(const std::string& mask, const std::string& name) {
    if (match_plain(mask, name)) return true;
    // As on Windows, a mask ending in ".*" also matches the name without
    // any extension ("2330.*" matches "2330", "*.*" matches everything).
    return mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
           match_plain(mask.substr(0, mask.size() - 2), name);
}

// A folder that cannot be opened gives an empty list, the same as a folder without matches.
std::vector<TSearchRec> list_files(const std::string& folder_in, const std::string& mask, bool folders) {
    std::vector<TSearchRec> out;
    std::string folder = resolve_existing(folder_in.empty() ? std::string(".") : folder_in);
    DIR* d = open_listing(folder);
    if (!d) return out;
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!wildcard_match(mask.empty() ? std::string("*") : mask, name)) continue;
        struct stat st;
        // stat follows links, so a link is listed with its target's size, time and kind. An entry
        // whose target is missing, or that was deleted since readdir, is skipped.
        if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;
        const bool is_dir = S_ISDIR(st.st_mode);
        if (is_dir && !folders) continue;
        TSearchRec r;
        r.Name = name;
        r.Size = is_dir ? 0 : static_cast<int64_t>(st.st_size);
        r.Attr = is_dir ? faDirectory : faArchive;
        if (name[0] == '.') r.Attr |= faHidden;
        if (::access((folder + "/" + name).c_str(), W_OK) != 0) r.Attr |= faReadOnly;
        r.Time = from_time_t(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        out.push_back(std::move(r));
    }
    ::closedir(d);
    // readdir has no defined order; sorting by bytes makes the result repeatable, with capitals
    // before small ASCII letters.
    std::sort(out.begin(), out.end(), [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return out;
}

std::string executable_path() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string executable_folder() {
    std::string p = executable_path();
    std::string f = parent_of(p);
    return f.empty() ? std::string(".") : f;
}

// An empty variable counts as unset. Trailing slashes are stripped because callers add their own,
// but a lone "/" stays.
std::string base_folder() {
    const char* home = std::getenv("VANTORIA_HOME");
    std::string b = (home && *home) ? native_path(home) : executable_folder();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    return b;
}

// Leading slashes are removed too, so "/ini/x.ini" and "./ini/x.ini" both mean ini/x.ini under the
// base folder. An empty rest means the base folder itself.
std::string path_under_base(const std::string& relative) {
    std::string rel = native_path(relative);
    while (rel.size() >= 2 && rel[0] == '.' && rel[1] == '/') rel.erase(0, 2);
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    if (rel.empty()) return base_folder();
    return resolve_existing(base_folder() + "/" + rel);
}

bool is_safe_name(const std::string& name, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return refuse("empty name");
    // ".." is refused anywhere in the name, so "a..b" is refused as well.
    if (name == "." || name.find("..") != std::string::npos) return refuse("name holds \"..\" or is \".\"");
    for (char c : name) {
        if (c == '/' || c == '\\') return refuse("name holds a path separator");
        if (c == '*' || c == '?') return refuse("name holds a wildcard");
        // The cast matters: where char is signed, UTF-8 bytes from 0x80 up are negative and would
        // count as control characters. The NUL byte falls under this test.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return refuse("name holds a control character");
    }
    return true;
}

// Only name is checked, so folder must be a path chosen by the program. An empty folder puts the
// name directly under the base folder.
SafePath safe_path_under(const std::string& folder, const std::string& name) {
    SafePath r;
    if (!is_safe_name(name, &r.why)) return r;
    std::string sub = native_path(folder);
    while (!sub.empty() && sub.back() == '/') sub.pop_back();
    r.path = path_under_base(sub.empty() ? name : sub + "/" + name);
    r.ok = true;
    return r;
}

bool atomic_write(const std::string& path_in, const std::string& data, std::string* why) {
    const std::string path = resolve_existing(path_in);
    // Reads errno when called, so the error paths below put errno back after their cleanup calls.
    auto fail = [&](const std::string& what) {
        if (why) *why = what + ": " + std::strerror(errno);
        return false;
    };
    std::string parent = parent_of(path);
    if (!parent.empty() && !ForceDirectories(parent)) return fail("cannot create folder " + parent);
    // The temporary file sits beside the target because rename works only within one file system.
    const std::string tmp =
            path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temp_counter.fetch_add(1));
    // O_EXCL makes open fail on a name that is already there, such as a leftover file, instead of
    // writing into it.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail("cannot create " + tmp);
    // The data is flushed before the rename, so the final name is not given to a file whose
    // content has yet to reach the disk.
    if (!write_all(fd, data.data(), data.size()) || ::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write " + tmp);
    }
    // close can still report a write error, so the rename waits for its result.
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write " + tmp);
    }
    // Replaces an existing target in one step. If path is a symbolic link, the link itself is
    // replaced and its target is left alone.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot rename onto " + path);
    }
    return true;
}

// O_APPEND places each write at the current end of the file, even with other writers. Missing
// folders are not created, unlike in atomic_write, so the call then fails.
bool append_file(const std::string& path_in, const std::string& data) {
    const std::string path = resolve_existing(path_in);
    // Appended files are logs, which may hold account numbers: a new one
    // is readable by its owner only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write_all(fd, data.data(), data.size());
    ::close(fd);
    return ok;
}

// The last answer is also what a regular file would get, so callers must have ruled that out
// first.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool read_file(const std::string& path_in, std::string& out) {
    const std::string path = resolve_existing(path_in);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a folder for reading succeeds, so it is turned away here. fstat looks at the file
    // actually opened, even if the path has since been renamed.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    char buf[65536];
    // Reads until end of file instead of trusting the size from fstat, which can be 0 for files
    // under /proc and out of date for a growing file.
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // out changes only once the whole file has been read; on failure the caller's content stays.
    out.swap(data);
    return true;
}

}  // namespace platform

using platform::resolve_existing;

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(resolve_existing(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(resolve_existing(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level with the name exactly as spelt, without case matching, and returns false when it
// already exists.
bool CreateDir(const std::string& path) { return ::mkdir(platform::native_path(path).c_str(), 0777) == 0; }

// Works upwards until a folder exists, then creates on the way back: for "a/b/c" with only "a"
// present, it makes "a/b" and then "a/b/c".
bool ForceDirectories(const std::string& path_in) {
    std::string path = resolve_existing(path_in);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    std::string parent = parent_of(path);
    if (!parent.empty() && parent != path && !ForceDirectories(parent)) return false;
    // EEXIST can mean that another thread or process made the folder meanwhile, or that a file has
    // the name; DirectoryExists tells the two apart.
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return DirectoryExists(path);
    return false;
}

bool RemoveDir(const std::string& path) { return ::rmdir(resolve_existing(path).c_str()) == 0; }

bool DeleteFile(const std::string& path) {
    const std::string p = resolve_existing(path);
    struct stat st;
    // lstat makes a link count as itself, so the link is removed and not its target, even if it
    // points to a folder.
    if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(p.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string src = resolve_existing(from);
    const std::string dst = resolve_existing(to);
    // rename would silently replace an existing file, so the target is tested first; a dangling
    // link there counts as existing.
    if (!exists(src) || exists(dst)) return false;
    return ::rename(src.c_str(), dst.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    const std::string dst = resolve_existing(to);
    if (failIfExists && exists(dst)) return false;
    const std::string src = resolve_existing(from);
    struct stat st;
    std::string data;
    // stat comes before the read so that the access time put on the copy is the one from before
    // this read.
    if (::stat(src.c_str(), &st) != 0 || !platform::read_file(src, data)) return false;
    if (!platform::atomic_write(dst, data)) return false;
    // As the Win32 CopyFile: the copy keeps the source's last-write time
    // and permissions.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, dst.c_str(), times, 0);
    ::chmod(dst.c_str(), st.st_mode & 07777);
    return true;
}

// The first two ways use both paths exactly as given, with no case matching. Only the copy across
// file systems goes through resolve_existing.
bool platform::move_file_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without the flag: a hard link is refused as well when
    // the target exists.
    if (errno == EINVAL) {
        // For a moment the file has both names; removing the old one completes the move.
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EXDEV) return false;
    if (!CopyFile(from, to, true)) return false;
    // If the source cannot be deleted, the result is false although the copy is already in place.
    return DeleteFile(from);
}

// A folder or device gives -1 too, not just a missing path.
int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    if (::stat(resolve_existing(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

TDateTime FileLastWrite(const std::string& path) {
    struct stat st;
    if (::stat(resolve_existing(path).c_str(), &st) != 0) return TDateTime(-1.0);
    return from_time_t(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

// The reverse of from_time_t: when is read as local time. The access time is set to the same
// moment.
bool SetFileLastWrite(const std::string& path, TDateTime when) {
    Word y, m, d, h, n, s, z;
    DecodeDateTime(when, y, m, d, h, n, s, z);
    struct tm lt {};
    lt.tm_year = y - 1900;
    lt.tm_mon = m - 1;
    lt.tm_mday = d;
    lt.tm_hour = h;
    lt.tm_min = n;
    lt.tm_sec = s;
    // Lets mktime decide whether daylight saving time applies on that date.
    lt.tm_isdst = -1;
    time_t t = mktime(&lt);
    if (t == static_cast<time_t>(-1)) return false;
    struct timespec times[2];
    times[0].tv_sec = t;
    // Milliseconds to nanoseconds: 250 becomes 250000000.
    times[0].tv_nsec = static_cast<long>(z) * 1000000;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, resolve_existing(path).c_str(), times, 0) == 0;
}

std::string GetCurrentDir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

int FindFirst(const std::string& pattern, int attr, TSearchRec& rec) {
    const std::string p = platform::native_path(pattern);
    size_t s = p.find_last_of('/');
    std::string folder = s == std::string::npos ? std::string(".") : (s == 0 ? std::string("/") : p.substr(0, s));
    std::string mask = s == std::string::npos ? p : p.substr(s + 1);
    auto all = platform::list_files(folder, mask, (attr & faDirectory) != 0);
    if (!(attr & faHidden))
        all.erase(std::remove_if(all.begin(), all.end(), [](const TSearchRec& r) { return (r.Attr & faHidden) != 0; }),
                  all.end());
    // Copies of rec share this list, but each keeps its own position in next_.
    rec.pending_ = std::make_shared<std::vector<TSearchRec>>(std::move(all));
    rec.next_ = 0;
    return FindNext(rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.pending_ || rec.next_ >= rec.pending_->size()) return ENOENT;
    // Fields are copied one by one because assigning the whole record would overwrite pending_ and
    // next_ and end the search.
    const TSearchRec& r = (*rec.pending_)[rec.next_++];
    rec.Name = r.Name;
    rec.Size = r.Size;
    rec.Attr = r.Attr;
    rec.Time = r.Time;
    return 0;
}

// Frees this record's hold on the list; a later FindNext on it returns ENOENT.
void FindClose(TSearchRec& rec) {
    rec.pending_.reset();
    rec.next_ = 0;
}
