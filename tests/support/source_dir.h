#pragma once

#include <string>

namespace testsupport {

// The source tree the tests read their scripts, peers and fixtures from:
// VANTORIA_SOURCE_DIR in the environment where set (ctest sets it), otherwise
// the tree this program was built from. Only source_dir.cpp carries that path
// on its compile line, so every other test and bench object compiles alike in
// any checkout and the compiler cache serves it at any path.
std::string source_dir();

// Absolute path of a file in the source tree ("tests/core/data/x.ini").
std::string source_path(const std::string& relative);

#ifdef VANTORIA_TEST_FOLDER
// The data folder beside this test program's sources (tests/<unit>/data).
inline std::string test_data_dir() { return source_path(VANTORIA_TEST_FOLDER "/data"); }
#endif

}  // namespace testsupport
