/*
 * Reads a tab-separated log line by line into page, kind and text, keeping the lines of one kind
 * or, for an empty kind, of all.
 */
#include "support/order_pages.h"

#include <fstream>

namespace testsupport {

std::vector<OrderPageLine> read_order_page_log(const std::string& path, const std::string& kind) {
    std::vector<OrderPageLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto t1 = line.find('\t');
        auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // A line with fewer than two tabs is skipped; further tabs stay in the text.
        if (t2 == std::string::npos) continue;
        OrderPageLine p{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)};
        if (kind.empty() || p.kind == kind) lines.push_back(p);
    }
    return lines;
}

}  // namespace testsupport
