#pragma once
// A fresh base folder for one test program: VANTORIA_HOME points at a new
// temporary folder for the program's whole run, removed at exit.
#include <string>
#include <utility>
#include <vector>

#include "source_dir.h"

namespace testsupport {

// The temporary base folder made by the shared test main (or by
// make_test_home for programs with their own main).
const std::string& test_home();

// Creates a new temporary folder, points VANTORIA_HOME at it and returns it.
std::string make_test_home();

// Points VANTORIA_HOME at a folder another test process made and owns (a
// second run of the terminal in the same home); it stays at exit.
void adopt_test_home(const std::string& folder);

// Removes everything under the base folder, keeping the folder itself.
void clear_test_home();

// Writes the trusted settings (trust.ini, KEY=VALUE lines) into a trusted
// folder of this test program outside the base folder, made on first use and
// removed at exit, and points VANTORIA_TRUST_DIR at it. Returns the folder.
std::string set_trusted_settings(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace testsupport
