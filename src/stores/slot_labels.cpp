#include "stores/slot_labels.h"

#include <cstdio>

namespace {

std::array<std::string, 96> make_labels() {
    std::array<std::string, 96> labels;
    for (int k = 0; k < 96; ++k) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", (k * 15) / 60, (k * 15) % 60);
        labels[k] = buf;
    }
    return labels;
}

}  // namespace

const std::array<std::string, 96> slot_labels = make_labels();

int slot_of_time(const std::string& hhmm, int fallback) {
    for (int i = 0; i < 96; ++i) {
        if (slot_labels[i] >= hhmm) return slot_labels[i] == hhmm ? i : i - 1;
    }
    return fallback;
}

int first_slot_at_or_after(const std::string& hhmm, int from) {
    for (int j = from < 0 ? 0 : from; j < 96; ++j) {
        if (slot_labels[j] >= hhmm) return j;
    }
    return -1;
}
