#pragma once

namespace app {
// Connects the services of the upper folders to the hooks through which the
// lower ones call them (settings loader, watch lists, account stores). The
// program entry calls it once, before the settings are loaded.
void install_service_hooks();
}  // namespace app
