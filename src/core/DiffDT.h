#pragma once
// Offset of the server clock (server time minus local time, in days) and the
// server-time texts made from it for logs, requests and file names.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <atomic>
#include <string>

#include "platform/SysUtils.h"

class DiffDT {
public:
    DiffDT();

    // diff = server - local clock now.
    void set_server_time(TDateTime server_now);
    TDateTime get_diff() const;

    // The local clock the server time is counted from: the system's (Now()),
    // unless a test sets a clock of its own; nullptr gives the system's
    // back. A plain function, so any thread may read the clock meanwhile.
    using LocalClock = TDateTime (*)();
    void set_local_clock(LocalClock clock);
    // One reading of the local clock: the codes 10 to 14 of format_time make
    // every text of one moment from it.
    TDateTime local_now() const;

    // Codes for now (local clock + diff) and for a given local date-time
    // (+ diff):
    //   0 / 10 "yyyy/mm/dd hh:mm:ss"   1 / 11 "yyyy/mm/dd"   2 / 12 "yyyymmdd"
    //   3 / 13 "hh:mm:ss"              4 / 14 "hhmmss"
    //   5 "yyyymmddhhmmss"             6 "yyyymm"
    // Any other code gives empty text. Safe from any thread: the separators
    // are written into the formats, not taken from the global settings.
    std::string format_time(int code, TDateTime local = TDateTime());

private:
    std::atomic<double> diff;
    std::atomic<LocalClock> clock_{nullptr};
};

typedef ACE_Singleton<DiffDT, ACE_Recursive_Thread_Mutex> MyDiffDT;
