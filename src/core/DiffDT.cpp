#include "core/DiffDT.h"

DiffDT::DiffDT() : diff(0.0) {}

void DiffDT::set_server_time(TDateTime server_now) { diff.store(double(server_now) - double(local_now())); }

TDateTime DiffDT::get_diff() const { return TDateTime(diff.load()); }

void DiffDT::set_local_clock(LocalClock clock) { clock_.store(clock); }

TDateTime DiffDT::local_now() const {
    const LocalClock clock = clock_.load();
    return clock ? clock() : Now();
}

std::string DiffDT::format_time(int code, TDateTime local) {
    // Quoted separators: the result must not depend on the global
    // DateSeparator/TimeSeparator, which other threads may be reading.
    static const char* const formats[] = {
            "yyyy'/'mm'/'dd hh':'nn':'ss",
            "yyyy'/'mm'/'dd",
            "yyyymmdd",
            "hh':'nn':'ss",
            "hhnnss",
            "yyyymmddhhnnss",
            "yyyymm",
    };
    double base;
    int index;
    if (code >= 0 && code <= 6) {
        base = double(local_now());
        index = code;
    } else if (code >= 10 && code <= 14) {
        base = double(local);
        index = code - 10;
    } else {
        return {};
    }
    return FormatDateTime(formats[index], TDateTime(base + diff.load()));
}
