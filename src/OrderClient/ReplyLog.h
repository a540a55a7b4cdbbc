#pragma once
// A log file of the order-reply side, kept open and appended to with one
// write per text, or, while held, with one write for all the texts of one
// reply (written before the reply's forms are told, so that a form that
// brings the program down leaves the lines of the reply it was given).
// These logs hold account numbers, so a new file is readable by its owner
// only.
#include <mutex>
#include <string>

namespace OrderClient {

class ReplyLog {
public:
    ReplyLog() = default;
    ~ReplyLog() { close(); }
    ReplyLog(const ReplyLog&) = delete;
    ReplyLog& operator=(const ReplyLog&) = delete;

    // log/<server yyyymmdd><suffix> under the base folder. False when it
    // cannot be opened (the handle is then failed_handle).
    bool open_day(const std::string& suffix, int failed_handle = -11);
    // A fixed path under the base folder ("log/reply_thread.log").
    bool open_fixed(const std::string& relative, int failed_handle = -11);
    void close();
    bool is_open() const { return fd_ >= 0; }
    int handle() const { return fd_; }
    void write(const std::string& text) const;
    // From hold() to the matching release() the texts are gathered and
    // written in one write at the release (holds nest). Closing or
    // reopening the log writes what was gathered to the file it was meant
    // for first, so no text is lost on a rotation or at exit.
    void hold() const;
    void release() const;
    // Writes what was gathered so far in one write; the hold goes on.
    void flush() const;

    // Appends to a file under the base folder, opened for this one text
    // (the daemon log and log/ace.log are kept that way).
    static void append(const std::string& relative, const std::string& text);
    // "log/<server yyyymmdd><suffix>".
    static std::string day_path(const std::string& suffix);

private:
    bool open_path(const std::string& full, int failed_handle);
    void write_held() const;  // under lock_
    int fd_ = -1;
    mutable std::mutex lock_;
    mutable std::string held_;
    mutable int holds_ = 0;
};

// Local time "hh:mm:ss", date "yyyy/mm/dd", and "hh:mm:ss.<ms>".
std::string local_hms();
std::string local_ymd();
std::string local_hms_ms();

}  // namespace OrderClient
