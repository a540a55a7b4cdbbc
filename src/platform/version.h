#pragma once
// The program's version, from the project's version in the build.
namespace platform {
// "major.minor.patch", as shown by --version and in the start-up log.
const char* program_version();
// The file version: four decimal numbers "major.minor.patch.build" (what
// the login dialog shows after "Ver ").
const char* file_version();
}  // namespace platform
