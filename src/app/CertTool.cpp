#include "app/CertTool.h"

#include "platform/Files.h"
#include "platform/TrustedSettings.h"

namespace app {

CertTool cert_tool() {
    // The only read of the setting that names the tool: from the trusted
    // file beside the executable, which no download can write.
    std::string name = platform::native_path(platform::trusted_setting("CERT_TOOL"));
    if (name.empty()) name = "RAWINAPP.EXE";
    CertTool tool;
    if (name.find('/') != std::string::npos) {
        tool.path = platform::resolve_existing(name[0] == '/' ? name : platform::base_folder() + "/" + name);
        tool.present = FileExists(tool.path);
        return tool;
    }
    for (const std::string& folder : {platform::base_folder(), platform::executable_folder()}) {
        if (folder.empty()) continue;
        const std::string path = platform::resolve_existing(folder + "/" + name);
        if (FileExists(path)) return {path, true};
    }
    tool.path = platform::path_under_base(name);
    return tool;
}

}  // namespace app
