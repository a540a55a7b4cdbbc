#pragma once
// What the forms framework installs into the hooks of the folders below it
// (the notices' hide-form hook). The program entry calls it once at start-up,
// through app::install_service_hooks.
namespace forms {
void install_form_hooks();
}  // namespace forms
