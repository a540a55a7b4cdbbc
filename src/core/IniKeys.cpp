#include "core/IniKeys.h"

#include <string_view>

#include "core/Helpers.h"

namespace core {

namespace {

const std::string* new_value(const IniValues& values, std::string_view key) {
    // The last pair of a key wins, as with repeated lines of the file itself.
    const std::string* found = nullptr;
    for (const auto& [k, v] : values)
        if (k == key) found = &v;
    return found;
}

}  // namespace

void update_ini_keys(const std::string& path, const IniValues& values) {
    std::string text = read_file_text(path);
    std::vector<bool> seen(values.size(), false);
    std::string out;
    out.reserve(text.size() + 64);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;

        std::size_t eq = line.find('=');
        const std::string* value = eq == std::string_view::npos ? nullptr : new_value(values, line.substr(0, eq));
        if (value) {
            std::string_view key = line.substr(0, eq);
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i].first == key) seen[i] = true;
            out.append(key).append("=").append(*value);
        } else {
            out.append(line);
        }
        out.append("\r\n");
    }

    for (std::size_t i = 0; i < values.size(); ++i) {
        if (seen[i] || values[i].first.empty()) continue;
        const std::string& key = values[i].first;
        // Mark every later pair of the same key, so it is added once, with its last value.
        for (std::size_t j = i; j < values.size(); ++j)
            if (values[j].first == key) seen[j] = true;
        out.append(key).append("=").append(*new_value(values, key)).append("\r\n");
    }
    write_file_text(path, out, 0);
}

}  // namespace core
