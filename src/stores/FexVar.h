#pragma once
// Display names of the futures and options products ("TXF", "TXO" ...),
// filled from ini/TaiFex.ini by the settings loader.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <string>

#include "core/NameValue.h"

class FexVar {
public:
    std::string get_value(const std::string& code) const { return names.get(code); }
    // Overwrites; an empty code is ignored.
    void set_value(const std::string& code, const std::string& name) { names.set(code, name); }

private:
    NameValue names;
};

typedef ACE_Singleton<FexVar, ACE_Recursive_Thread_Mutex> MyFexVar;

namespace stores {
// Lets GVar::load_ini_files fill FexVar from ini/TaiFex.ini. The
// application calls it once at start-up, before the first load.
void install_fexvar_hook();
}
