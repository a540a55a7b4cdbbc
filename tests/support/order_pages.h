#pragma once
// What the web peer's order pages decoded: each request they took is one
// line "page<TAB>kind<TAB>text" of the log file named by their "log" argument.
#include <string>
#include <vector>

namespace testsupport {

struct OrderPageLine {
    std::string page, kind, text;
};

// The lines of the log at `path`, only those of `kind` unless it is empty.
std::vector<OrderPageLine> read_order_page_log(const std::string& path, const std::string& kind = "");

}  // namespace testsupport
