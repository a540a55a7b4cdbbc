/*
 * Resolves names against the source tree; a set but empty environment variable counts as unset,
 * leaving the compiled-in path.
 */
#include "source_dir.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

std::string source_dir() {
    if (const char* env = std::getenv("VANTORIA_SOURCE_DIR"); env && *env) return env;
    return VANTORIA_BUILT_SOURCE_DIR;
}

std::string source_path(const std::string& relative) {
    return (std::filesystem::path(source_dir()) / relative).string();
}

}  // namespace testsupport
