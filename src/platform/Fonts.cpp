#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <mutex>

#include "platform/Graphics.h"

namespace platform {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool listed(const std::string& name, std::initializer_list<const char*> names) {
    const std::string l = lower(name);
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return l == n; });
}

// The Ming faces the forms were drawn with.
bool is_ming_name(const std::string& name) { return listed(name, {"細明體", "新細明體", "mingliu", "pmingliu"}); }

// The other Chinese Windows faces (Kai, Hei).
bool is_cjk_name(const std::string& name) {
    return listed(name, {"標楷體", "微軟正黑體", "microsoft jhenghei", "dfkai-sb"});
}

bool is_sans_name(const std::string& name) {
    return listed(name,
                  {"arial", "tahoma", "verdana", "ms sans serif", "microsoft sans serif", "segoe ui", "helvetica"});
}

bool family_installed(const char* family) {
    if (!QGuiApplication::instance()) return false;
    return QFontDatabase::families().contains(QString::fromUtf8(family), Qt::CaseInsensitive);
}

// Each picked once: the font set does not change while the program runs.
// The first installed of the list, else the last as it stands.
std::string first_installed(std::initializer_list<const char*> families) {
    for (const char* f : families)
        if (family_installed(f)) return f;
    return *(families.end() - 1);
}

const std::string& sans_family() {
    // Liberation Sans has Arial's metrics: the forms' pixel layouts hold.
    static const std::string family =
            first_installed({"Liberation Sans", "DejaVu Sans", "Noto Sans", "FreeSans", "Sans Serif"});
    return family;
}

const std::string& ming_family() {
    static const std::string family = first_installed({"AR PL UMing TW", "WenQuanYi Zen Hei"});
    return family;
}

const std::string& hei_family() {
    static const std::string family = first_installed({"WenQuanYi Zen Hei", "AR PL UMing TW"});
    return family;
}

}  // namespace

std::string installed_font_family(const std::string& vcl_name) {
    if (is_ming_name(vcl_name)) return ming_family();
    if (is_cjk_name(vcl_name)) return hei_family();
    if (is_sans_name(vcl_name)) return sans_family();
    return vcl_name;
}

void install_font_mapping() {
    static std::once_flag once;
    std::call_once(once, [] { set_font_family_resolver(installed_font_family); });
}

}  // namespace platform
