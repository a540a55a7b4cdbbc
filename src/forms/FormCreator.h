#pragma once
// The form factory's creator of a content form class: the form made with
// (owner, host panel) as every content form is.
#include "forms/FormFactory.h"
#include "platform/Forms.h"

namespace forms {
template <class T>
FormCreator creator() {
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<T>(owner, host); };
}
}  // namespace forms
