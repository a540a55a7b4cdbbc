#include "account/BCText.h"

#include <cctype>

#include "core/WINURL.h"
#include "platform/SysUtils.h"

namespace account::bc {

std::string whole_text(double v) { return FloatToStrF(v, ffFixed, 15, 0); }

std::string percent_text(double v) { return FloatToStrF(v, ffFixed, 7, 2); }

std::string trade_type_word(const std::string& text) {
    for (const char* w : {"現", "資", "券"})
        if (contains(text, w)) return w;
    return text;
}

std::string side_word(const std::string& code) {
    if (contains(code, "B")) return "買";
    if (contains(code, "S")) return "賣";
    return code;
}

namespace {

bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool identity_number_at(const std::string& s, std::size_t i) {
    if (i + 10 > s.size()) return false;
    if (!std::isupper(static_cast<unsigned char>(s[i]))) return false;
    char first = s[i + 1];
    if (first != '1' && first != '2' && first != '8' && first != '9') return false;
    for (std::size_t k = i + 1; k < i + 10; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    if (i > 0 && is_alnum(s[i - 1])) return false;
    if (i + 10 < s.size() && is_alnum(s[i + 10])) return false;
    return true;
}

}  // namespace

std::string mask_for_log(const std::string& text) {
    std::string out = WINURL::mask_log_text(text);
    for (std::size_t i = 0; i + 10 <= out.size(); ++i) {
        if (!identity_number_at(out, i)) continue;
        out.replace(i, 10, out.substr(i, 1) + "***" + out.substr(i + 9, 1));
        i += 4;
    }
    return out;
}

}  // namespace account::bc
