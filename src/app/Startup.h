#pragma once
#include <string>

class TfrmMain;

namespace app {
// Connects the services of the upper folders to the hooks through which the
// lower ones call them (settings loader, watch lists, account stores). The
// program entry calls it once, before the settings are loaded.
void install_service_hooks();
// The program entry's start-up, after Application->Initialize: the network
// log to its day file, the service hooks, the login dialog, the form table,
// the title from the program's file name (upper case), the main window made
// and handed to the services. The entry then runs the loop; the end-to-end
// test serves it itself.
TfrmMain* start_terminal(const std::string& exe_name);
}  // namespace app
