#include "core/GVar.h"

void GVar::load_ini_files() {}
