#pragma once
// The program's version text, as shown by --version and in the start-up log.
namespace platform {
const char* program_version();
}
