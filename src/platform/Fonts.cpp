#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/Graphics.h"

namespace platform {

namespace {

const char* const kCjkFamily = "WenQuanYi Zen Hei";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool is_cjk_name(const std::string& name) {
    static const char* const names[] = {"細明體",     "新細明體",           "mingliu", "pmingliu", "標楷體",
                                        "微軟正黑體", "microsoft jhenghei", "dfkai-sb"};
    std::string l = lower(name);
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return l == n; });
}

bool is_sans_name(const std::string& name) {
    static const char* const names[] = {"arial",    "tahoma",   "verdana", "ms sans serif", "microsoft sans serif",
                                        "segoe ui", "helvetica"};
    std::string l = lower(name);
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return l == n; });
}

bool family_installed(const char* family) {
    if (!QGuiApplication::instance()) return false;
    return QFontDatabase::families().contains(QString::fromUtf8(family), Qt::CaseInsensitive);
}

// Picked once: the font set does not change while the program runs.
const std::string& sans_family() {
    static const std::string family = [] {
        for (const char* f : {"Liberation Sans", "DejaVu Sans", "Noto Sans", "FreeSans"})
            if (family_installed(f)) return std::string(f);
        return std::string("Sans Serif");
    }();
    return family;
}

}  // namespace

std::string installed_font_family(const std::string& vcl_name) {
    if (is_cjk_name(vcl_name)) return kCjkFamily;
    if (is_sans_name(vcl_name)) return sans_family();
    return vcl_name;
}

void install_font_mapping() {
    static std::once_flag once;
    std::call_once(once, [] { set_font_family_resolver(installed_font_family); });
}

}  // namespace platform
