#pragma once
// The settings that only the installation may give: the publisher
// certificate that program files of the self-update must be signed with, the
// extra CA bundle every web request trusts, and the programs the terminal
// starts. Every settings file under ini/ can be replaced by a download, so
// these keys are never taken from there: they are read from trust/trust.ini
// beside the executable (KEY=VALUE lines), a folder no download can write
// (the update list names single files of the base folder or of ini/, and
// refuses the folder's own name). APP_EXE_NAME, the program's own file name
// that a restart starts, is refused in ini/ too: start-up takes it from the
// executable.
#include <string>
#include <vector>

namespace platform {

// The keys no file of ini/ may set: UPDATE_PUBLISHER_CERT, CERT_TOOL,
// SECOND_BROWSER, ARCHIVER_PATH, HTTP_CA_FILE (all kept in the trusted file)
// and APP_EXE_NAME.
const std::vector<std::string>& trusted_keys();

// True when key, in any letter case and blanks trimmed, is one of them.
bool is_trusted_key(const std::string& key);

// The folder of the trusted file: "trust" beside the executable, or the
// folder $VANTORIA_TRUST_DIR names (tests, a second installation). No
// trailing '/'.
std::string trusted_folder();

// True when path (absolute) is the trusted folder or lies inside it.
bool is_in_trusted_folder(const std::string& path);

// The value of a trusted key in the trusted file (the last line of the key
// wins, blanks trimmed); empty when the file or the key is missing. A
// relative UPDATE_PUBLISHER_CERT or HTTP_CA_FILE is taken inside the trusted
// folder; the
// programs are used as written (a path, or a bare name looked up as the
// caller looks up programs).
std::string trusted_setting(const std::string& key);

}  // namespace platform
