#include "core/Hooks.h"

namespace core {

Hooks& hooks()
{
    static Hooks instance;
    return instance;
}

} // namespace core
