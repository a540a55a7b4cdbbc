#include "platform/version.h"

// The numbers come from the build (CMake's project version).
#define VANTORIA_STR2(x) #x
#define VANTORIA_STR(x) VANTORIA_STR2(x)

namespace platform {
const char* program_version() {
    return VANTORIA_STR(VANTORIA_VERSION_MAJOR) "." VANTORIA_STR(VANTORIA_VERSION_MINOR) "." VANTORIA_STR(
            VANTORIA_VERSION_PATCH);
}

const char* file_version() {
    return VANTORIA_STR(VANTORIA_VERSION_MAJOR) "." VANTORIA_STR(VANTORIA_VERSION_MINOR) "." VANTORIA_STR(
            VANTORIA_VERSION_PATCH) "." VANTORIA_STR(VANTORIA_VERSION_BUILD);
}
}  // namespace platform
