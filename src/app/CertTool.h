#pragma once
// Where the certificate tool is. The login dialog's button, the certificate
// query of the menu and the certificate check after login all start the
// same program, so all of them find it here, by one rule.
#include <string>

namespace app {

struct CertTool {
    // Where it was found, or where it belongs (the base folder) when absent.
    std::string path;
    bool present = false;
};

// The program the setting CERT_TOOL names, else "RAWINAPP.EXE". A bare name
// is looked for in the base folder, then beside the executable, ignoring
// letter case; a name with a folder is taken as it stands (a relative one
// under the base folder).
CertTool cert_tool();

}  // namespace app
