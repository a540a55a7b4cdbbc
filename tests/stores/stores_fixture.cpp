/*
 * Puts the process-wide stores back to empty and gives tests their files and records. Fixture data
 * passes through install_file into write_home_file, which places it under the base folder, so
 * files are installed after a test has cleared its home.
 */
#include "stores_fixture.h"

#include <fstream>
#include <sstream>

#include "core/DiffDT.h"
#include "core/NameValue.h"
#include "platform/Files.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockGroup.h"
#include "stores/StockMargin.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"
#include "stores/T32.h"
#include "support/source_dir.h"

namespace storetest {

void reset_stores() {
    MyStockBase::instance()->clear_data(0);
    MyStockGroup::instance()->clear_all();
    MyStockQP::instance()->clear_data("");
    MyStockOther::instance()->clear_data("");
    MyMinTick::instance()->clear_data();
    MyStockMargin::instance()->clear_data();
    MyT32::instance()->clear_data();
    MyDiffDT::instance()->set_server_time(Now());
}

void install_file(const std::string& fixture, const std::string& relative) {
    std::string data;
    platform::read_file(testsupport::test_data_dir() + "/" + fixture, data);
    write_home_file(relative, data);
}

void write_home_file(const std::string& relative, const std::string& text) {
    platform::atomic_write(platform::path_under_base(relative), text);
}

std::string read_text(const std::string& path) {
    // Binary mode keeps "\r\n" as it is on disk, which the log comparisons rely on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Allocated with new and returned as a raw pointer; the tests pass it straight to insert_data and
// do not delete it.
NameValue* record(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    auto* nv = new NameValue();
    for (const auto& [name, value] : pairs) nv->set(name, value);
    return nv;
}

}  // namespace storetest
