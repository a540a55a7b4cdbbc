#pragma once
// The font names the forms ask for, mapped onto fonts installed here: the
// Taiwanese Windows fonts "細明體" and "新細明體" (and their Latin names) become
// WenQuanYi Zen Hei, "Arial" and the other Windows sans fonts become an
// installed sans font. Any other name is used as it stands (fontconfig then
// falls back on its own).
#include <string>

namespace platform {

// The installed family that draws the VCL font name.
std::string installed_font_family(const std::string& vcl_name);

// Makes TFont::ToQFont use installed_font_family. Idempotent; the controls
// call it when the first one is made.
void install_font_mapping();

}  // namespace platform
