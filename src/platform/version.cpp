#include "platform/version.h"

namespace platform {
const char* program_version() { return "0.1.0"; }
}
