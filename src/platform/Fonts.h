#pragma once
// The font names the forms ask for, mapped onto fonts installed here, so
// that the forms' pixel layouts hold: the Ming faces "細明體" and "新細明體"
// (and their Latin names) become AR PL UMing TW, the other Chinese Windows
// faces WenQuanYi Zen Hei (each the other where one is missing), "Arial" and
// the other Windows sans fonts Liberation Sans, which has Arial's metrics (an
// installed sans font where it is missing). Any other name is used as it
// stands (fontconfig then falls back on its own).
#include <string>

namespace platform {

// The installed family that draws the VCL font name.
std::string installed_font_family(const std::string& vcl_name);

// Makes TFont::ToQFont use installed_font_family. Idempotent; the controls
// call it when the first one is made.
void install_font_mapping();

}  // namespace platform
