// The price grid of stocks and the futures and options symbols. Prices are
// handled in whole hundredths so that band and grid tests are exact.
#include <cmath>
#include <cstdint>

#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "stores/StockBase.h"

namespace {

// A band reaches up to the next band's lower bound; the last one is open. Tables must start at 0
// and rise, since step_at walks them in order.
struct Band {
    int64_t from;  // lower bound in hundredths, inclusive
    int64_t step;  // in hundredths
};

// The step table that UD selects.
std::vector<Band> bands_of(const std::string& ud) {
    // These tables repeat the limits written out in check_price, so both must be changed together.
    // Under "1", prices from 5.00 to below 10.00 move by 0.05.
    if (ud == "1") return {{0, 1}, {500, 5}, {1000, 10}, {5000, 50}, {10000, 100}, {50000, 500}};
    if (ud == "2") return {{0, 5}, {15000, 100}, {100000, 500}};
    if (ud == "3") return {{0, 1}, {5000, 5}};
    // Any other UD, also "7" or an empty one, steps by the table that check_price applies to "0".
    return {{0, 1}, {1000, 5}, {5000, 10}, {10000, 50}, {50000, 100}, {100000, 500}};
}

// Rounding is needed because 1.15 * 100 is slightly below 115 in binary and would be cut to 114.
int64_t to_hundredths(double price) { return std::llround(price * 100.0); }

// The grid step at a price; stepping down from a band's lower bound takes
// the band below's step (10.00 down under "1" is 9.95). 0 for a negative
// price.
int64_t step_at(int64_t d, bool up, const std::string& ud) {
    if (d < 0) return 0;
    const std::vector<Band> bands = bands_of(ud);
    std::size_t k = 0;
    while (k + 1 < bands.size() && d >= bands[k + 1].from) ++k;
    if (!up && k > 0 && d == bands[k].from) --k;
    return bands[k].step;
}

// Records of another MT have no grid; step_price and round_price answer 0 for them.
bool has_grid(const NameValue* record) {
    if (record == nullptr) return false;
    const std::string mt = record->get("MT");
    return mt == "1" || mt == "2" || mt == "7";
}

bool is_whole_unit_id(const std::string& id) { return id.size() == 6 && id.compare(0, 2, "AU") == 0; }

bool multiple_of(int64_t d, int64_t m) { return d % m == 0; }

}  // namespace

bool StockBase::check_price(const std::string& price, const NameValue* record) const {
    const std::string t = trim_blanks(price);
    if (!is_num_text(t) || record == nullptr) return false;
    const std::size_t dot = t.find('.');
    // Checked on the text, because rounding to hundredths would turn 10.004 into a valid 10.00.
    if (dot != std::string::npos && t.size() - dot - 1 > 2) return false;
    const int64_t d = to_hundredths(to_float(t));

    // Such an id takes whole units only, whatever its UD says.
    if (is_whole_unit_id(record->get("stock_id"))) return multiple_of(d, 100);

    const std::string ud = record->get("UD");
    // 10.05 is 1005 and fails here, as the step from 10.00 is 0.10; under "0" it passes with a
    // step of 0.05.
    if (ud == "1") {
        if (d <= 0) return false;
        if (d < 500) return true;
        if (d < 1000) return multiple_of(d, 5);
        if (d < 5000) return multiple_of(d, 10);
        if (d < 10000) return multiple_of(d, 50);
        if (d < 50000) return multiple_of(d, 100);
        return multiple_of(d, 500);
    }
    if (ud == "0") {
        if (d <= 0) return false;
        if (d < 1000) return true;
        if (d < 5000) return multiple_of(d, 5);
        if (d < 10000) return multiple_of(d, 10);
        if (d < 50000) return multiple_of(d, 50);
        if (d < 100000) return multiple_of(d, 100);
        return multiple_of(d, 500);
    }
    if (ud == "2") {
        if (d <= 0) return false;
        if (d < 15000) return multiple_of(d, 5);
        if (d < 100000) return multiple_of(d, 100);
        return multiple_of(d, 500);
    }
    if (ud == "3") {
        if (d <= 0) return false;
        if (d < 5000) return true;
        return multiple_of(d, 5);
    }
    if (ud == "7") return d > 0;
    // A UD without a rule of its own accepts the price.
    return true;
}

double StockBase::step_price(double price, bool up, const NameValue* record) const {
    if (!has_grid(record)) return 0;
    const int64_t d = to_hundredths(price);
    int64_t step;
    if (record->get("MT") == "7" && is_whole_unit_id(record->get("stock_id")))
        step = 100;
    else
        step = step_at(d, up, record->get("UD"));
    // Adds or subtracts one step without first moving the price onto the grid: under "1", 10.03
    // goes up to 10.13.
    return static_cast<double>(up ? d + step : d - step) / 100.0;
}

double StockBase::round_price(double price, bool up, const NameValue* record) const {
    if (!has_grid(record)) return 0;
    // The price is counted in whole hundredths, away from the grid when it
    // lies between two hundredths: a computed limit such as 11.27 x 1.1 =
    // 12.397 must come down to 12.35, not be read as 12.40 and kept.
    // The tolerance only absorbs the binary error of a price that has at
    // most two decimals.
    const double scaled = price * 100.0;
    const double nearest = std::nearbyint(scaled);
    const bool on_hundredth = std::fabs(scaled - nearest) < 1e-6;
    // Rounds in the asked direction: 12.397 becomes 1239 going down and 1240 going up.
    const int64_t d = static_cast<int64_t>(on_hundredth ? nearest : (up ? std::ceil(scaled) : std::floor(scaled)));
    const int64_t step = step_at(d, up, record->get("UD"));
    // A step of 0 means a negative price, which is returned as it came; the test also guards the
    // division below.
    if (step == 0) return price;
    // A price off the hundredths cannot be returned itself even if d is on the grid: 12.397 going
    // up must give 12.40.
    if (d % step == 0) return on_hundredth ? price : static_cast<double>(d) / 100.0;
    // Under "0", 1239 leaves 4 over its step of 5, so down gives 12.35. Band bounds are multiples
    // of the steps on both sides, so the result cannot skip past one.
    const int64_t below = d - d % step;
    return static_cast<double>(up ? below + step : below) / 100.0;
}

// Moves a price by n steps, down for a negative n. The text "0" stands for no price: null record,
// n of 0, a price not above 0, a record without grid, or a move past the limit.
std::string StockBase::move_price(const std::string& price, int n, const NameValue* record, bool cl) const {
    if (record == nullptr || n == 0) return "0";
    double p = to_float(price);
    if (!(p > 0)) return "0";
    const int64_t up_limit = to_hundredths(to_float(record->get(cl ? "clUp" : "Up")));
    const int64_t down_limit = to_hundredths(to_float(record->get(cl ? "clDn" : "Dn")));
    const bool up = n > 0;
    for (int i = 0, count = up ? n : -n; i < count && p > 0; ++i) {
        const int64_t d = to_hundredths(p);
        // The limit itself may be reached, but a further step gives 0: with limit 11.00 under "0",
        // 10.95 moves to 11.00 for n = 1 and to "0" for n = 2. Being a test for equality, it
        // relies on price and limit sharing one grid.
        if ((up && d == up_limit) || (!up && d == down_limit))
            p = 0;
        else
            p = step_price(p, up, record);
    }
    if (!(p > 0)) return "0";
    return FloatToStrF(p, ffFixed, 15, 2);
}

std::string StockBase::make_fo_code(const std::string& product, const std::string& yyyymm, const std::string& strike,
                                    const std::string& cp) const {
    if (product.size() != 3 || yyyymm.size() != 6) return {};
    const int m = to_int(yyyymm.substr(4, 2));
    const char y = yyyymm[3];
    if (cp == "C" || cp == "P") {
        const int digits = get_opt_digits(product);
        if (digits < 0) return {};
        double value = to_float_trim(strike);
        for (int i = 0; i < digits; ++i) value *= 10;
        // Adding 100000 keeps the leading zeros: 950 becomes "100950", whose last five characters
        // are "00950".
        const std::string code = std::to_string(std::llround(value + 100000));
        const std::string last5 = code.size() > 5 ? code.substr(code.size() - 5) : code;
        // Months 1 to 12 become A to L for calls and M to X for puts. "TXO", "202403", "17000"
        // with 0 digits gives "TXO17000C4" as a call and "TXO17000O4" as a put.
        return product + last5 + static_cast<char>(m + (cp == "P" ? 76 : 64)) + y;
    }
    // Any other cp makes a futures code and ignores the strike: "TXF" with "202403" gives "TXFC4".
    return product + static_cast<char>(m + 64) + y;
}

// Reads the strike back out of a ten-character option code. With digits 1, "00950" becomes "95.0";
// -1 takes the digits known for the product, and other negative values give an empty text.
std::string StockBase::fo_price_text(const std::string& symbol, int digits) const {
    if (symbol.size() != 10) return {};
    int count = digits;
    if (count == -1) {
        count = get_opt_digits(symbol.substr(0, 3));
        if (count < 0) return {};
    }
    if (count < 0) return {};
    double value = to_float(symbol.substr(3, 5));
    for (int i = 0; i < count; ++i) value /= 10;
    return FloatToStrF(value, ffFixed, 15, count);
}
