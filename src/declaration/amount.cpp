#include "declaration/amount.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

#include "declaration/cents.h"
#include "declaration/error.h"

namespace somvara {
namespace {

// the rounding steps are formed with a 64-bit significand where the hardware has one
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
using Wide = long double;
constexpr Wide kRoundUpFrom = 0.51L;
#else
using Wide = double;
constexpr Wide kRoundUpFrom = 0.51;
#endif

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds the integer part of `value` to a multiple of 10^k, half away from zero,
// and returns it divided by 10^k; `value` is non-negative and below 2^64.
std::uint64_t RoundDividedByPowerOfTen(double value, int k)
{
    auto whole = static_cast<std::uint64_t>(value);
    if (k == 0)
        return whole + (value - static_cast<double>(whole) >= 0.5 ? 1 : 0);
    std::uint64_t unit = 1;
    for (int i = 0; i < k; ++i)
        unit *= 10;
    // the fraction below the integer part never lifts a rest that is below half
    std::uint64_t rest = whole % unit;
    return whole / unit + (rest >= unit / 2 ? 1 : 0);
}

// value * 10^d rounded half away from zero, exactly; value non-negative, d in 0..2,
// value * 10^d below 2^63.
std::uint64_t RoundTimesPowerOfTen(double value, int d)
{
    // value = mantissa * 2^shift with an integer mantissa below 2^53, read from its bits
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52);  // the sign bit is clear
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0)
        mantissa |= std::uint64_t{1} << 52;
    int shift = (biased != 0 ? biased : 1) - 1075;
    std::uint64_t scale = d == 0 ? 1 : d == 1 ? 10 : 100;
    std::uint64_t scaled = mantissa * scale;  // below 2^60
    if (shift >= 0)
        return scaled << shift;
    int down = -shift;
    if (down >= 64)
        return 0;  // below a quarter of a unit
    std::uint64_t whole = scaled >> down;
    std::uint64_t rest = scaled & ((std::uint64_t{1} << down) - 1);
    std::uint64_t half = std::uint64_t{1} << (down - 1);
    return whole + (rest >= half ? 1 : 0);
}

int DecimalDigits(std::uint64_t n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// |value| >= 1e14: fourteen significant digits, trailing zeros dropped, "E" and the
// power of ten ("1,2345678901234E14", "1E20").
std::string FormatExponent(bool negative, double magnitude, char separator)
{
    std::string digits;
    int power = 0;
    if (magnitude < 18446744073709551616.0) {
        // exact: a tie at the fourteenth digit is possible only in this range
        auto whole = static_cast<std::uint64_t>(magnitude);
        int length = DecimalDigits(whole);
        std::uint64_t rounded = RoundDividedByPowerOfTen(magnitude, length - 14);
        power = length - 1;
        if (rounded >= 100000000000000ULL) {  // carried into a fifteenth digit
            rounded /= 10;
            ++power;
        }
        digits = std::to_string(rounded);
    } else {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 13);
        std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        std::size_t e = text.find('e');
        digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2));
        std::size_t first = text[e + 1] == '+' ? e + 2 : e + 1;
        std::from_chars(text.data() + first, text.data() + text.size(), power);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += separator;
        out += digits.substr(1);
    }
    return out + "E" + std::to_string(power);
}

// A plain decimal (sign, digits, at most one separator) whose digits make an integer
// below 2^53 with at most 22 decimals: that integer divided by a power of ten that a
// double holds exactly is one correctly rounded division, the value from_chars gives.
[[maybe_unused]] std::optional<double> PlainDecimal(std::string_view text, char separator)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t digits = 0;
    bool anyDigit = false;
    bool separatorSeen = false;
    std::size_t decimals = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (digits >= kExactLimit)
                return std::nullopt;
            if (separatorSeen && ++decimals >= std::size(kPowers))
                return std::nullopt;
        } else if (c == separator && !separatorSeen) {
            separatorSeen = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowers[decimals];
    return negative ? -value : value;
}

}  // namespace

std::optional<double> TryParseAmount(std::string_view text, NumberFormat format)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
        // only where a division is rounded once, straight to a double
#if FLT_EVAL_METHOD == 0
    if (auto plain = PlainDecimal(text, format.decimalSeparator))
        return plain;
#endif

    std::string plain;  // the number with "." as its separator, for from_chars
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    bool anyDigit = false;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            plain += c;
        } else if (c == format.decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        std::size_t firstDigit = i;
        while (i < text.size() && IsDigit(text[i]))
            plain += text[i++];
        if (i == firstDigit)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    // from_chars reads no leading "+" and no separator at the end of the digits
    std::string_view number(plain);
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // too small a power gives 0; too large a one is no amount at all
        std::size_t e = number.find('e');
        bool tiny = e != std::string_view::npos && number.substr(e + 1).starts_with('-');
        return tiny ? std::optional<double>(negative ? -0.0 : 0.0) : std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return std::nullopt;
    return negative ? -value : value;
}

double ParseAmount(std::string_view text, NumberFormat format) { return TryParseAmount(text, format).value_or(0.0); }

double MyRoundTo(double value, int digits)
{
    double f = 1;
    for (int i = 0; i < std::abs(digits); ++i)
        f *= 10;
    if (digits < 0)
        f = 1 / f;

    double v = static_cast<double>(static_cast<Wide>(value) * f);
    // a value so large that its scaled form overflows has no decimals left to round
    if (!std::isfinite(v))
        return value;
    double t = static_cast<double>(kRoundUpFrom + static_cast<Wide>(std::fabs(v)));
    // one unit in the last place short of a whole number counts as that number
    t = std::bit_cast<double>(std::bit_cast<std::uint64_t>(t) + 1);
    double n = std::trunc(t);
    if (v < 0)
        n = -n;
    return static_cast<double>(static_cast<Wide>(n) / f);
}

std::string FormatAmount(double value, NumberFormat format)
{
    if (!std::isfinite(value))
        throw Error("amount out of range");
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    if (magnitude >= 1e14)
        return FormatExponent(negative, magnitude, format.decimalSeparator);

    // at most fourteen significant digits and at most two decimals
    int wholeDigits = magnitude < 1 ? 0 : DecimalDigits(static_cast<std::uint64_t>(magnitude));
    int decimals = std::min(2, 14 - wholeDigits);
    std::uint64_t scaled = RoundTimesPowerOfTen(magnitude, decimals);
    std::uint64_t unit = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
    std::uint64_t whole = scaled / unit;
    if (whole >= 100000000000000ULL)  // rounding carried into a fifteenth digit
        return FormatExponent(negative, static_cast<double>(whole), format.decimalSeparator);

    std::string cents;
    if (decimals > 0) {
        cents = std::to_string(scaled % unit);
        cents.insert(0, static_cast<std::size_t>(decimals) - cents.size(), '0');
    }
    cents.append(static_cast<std::size_t>(2 - decimals), '0');
    std::string out = negative && scaled != 0 ? "-" : "";
    return out + std::to_string(whole) + format.decimalSeparator + cents;
}

std::int64_t CentsOfAmount(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude <= static_cast<double>(kMaxExactCents) / 100))
        return kNoCents;
    // the digits FormatAmount writes: below 1e12 it always keeps two decimals
    const auto cents = static_cast<std::int64_t>(RoundTimesPowerOfTen(magnitude, 2));
    return std::signbit(value) ? -cents : cents;
}

double CellAmount(std::string_view cellText, NumberFormat format)
{
    return MyRoundTo(ParseAmount(cellText, format), 2);
}

double ParseSlotAmount(std::string_view text, NumberFormat format)
{
    if (auto value = TryParseAmount(text, format))
        return *value;
    return TryParseAmount(text, NumberFormat{','}).value_or(0.0);
}

}  // namespace somvara
