/*
 * Gives the row builders one spelling for numbers, trade types and sides: figures go through
 * FloatToStrF, words are found by substring.
 */
#include "account/BCText.h"

#include <cctype>

#include "core/WINURL.h"
#include "platform/SysUtils.h"

namespace account::bc {

std::string whole_text(double v) { return FloatToStrF(v, ffFixed, 15, 0); }

std::string percent_text(double v) { return FloatToStrF(v, ffFixed, 7, 2); }

std::string trade_type_word(const std::string& text) {
    // The order decides: a text with both 現 and 資 gives 現.
    for (const char* w : {"現", "資", "券"})
        if (contains(text, w)) return w;
    return text;
}

std::string side_word(const std::string& code) {
    if (contains(code, "B")) return "買";
    if (contains(code, "S")) return "賣";
    return code;
}

std::string mask_for_log(const std::string& text) { return WINURL::mask_log_text(text); }

}  // namespace account::bc
