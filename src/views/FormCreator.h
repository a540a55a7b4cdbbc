#pragma once
// The views' registrations use the form factory's creator of a content form.
#include "forms/FormCreator.h"

namespace views {
using forms::creator;
}  // namespace views
