/*
 * Converts amounts between text and whole cents with integer arithmetic only, so nothing is
 * rounded. ParseCents gathers the digits without their separator, shifts them by the decimals and
 * the exponent, and gives no value for text that is malformed, out of range or finer than a cent.
 * CentsText and GroupedCentsText both write through Digits, with a comma and two decimals.
 */
#include "summary/cents.h"

#include <cstddef>

#include "declaration/text.h"

namespace somvara {
namespace {

constexpr Cents kMaxCents = INT64_MAX;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// value * 10 + digit, false when it leaves the range
bool PushDigit(Cents& value, int digit)
{
    // Tested before multiplying, as a signed overflow is undefined. At 922337203685477580 a digit
    // 7 still fits and an 8 does not.
    if (value > (kMaxCents - digit) / 10)
        return false;
    value = value * 10 + digit;
    return true;
}

std::string Digits(Cents cents, std::string_view separator)
{
    // the magnitude as unsigned, so that the smallest value has one too
    std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string fraction = {static_cast<char>('0' + magnitude / 10 % 10),
                                  static_cast<char>('0' + magnitude % 10)};
    std::string whole = std::to_string(magnitude / 100);
    if (!separator.empty()) {
        std::string spaced;
        // A separator goes wherever a multiple of three digits is left: 1234567 cents has the
        // whole part 12345, split at i = 2, and with a space comes out as "12 345,67".
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                spaced += separator;
            spaced += whole[i];
        }
        whole = std::move(spaced);
    }
    return (cents < 0 ? "-" : "") + whole + "," + fraction;
}

}  // namespace

std::optional<Cents> ParseCents(std::string_view text)
{
    text = Trim(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::string digits;
    int decimals = 0;
    bool separator = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            digits += c;
            decimals += separator ? 1 : 0;
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    int exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negativeExponent = text[at++] == '-';
        if (at == text.size())
            return std::nullopt;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            exponent = exponent * 10 + (text[at] - '0');
            // The bound also keeps a long run of exponent digits from overflowing int.
            if (exponent > 40)
                return std::nullopt;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (at != text.size())
        return std::nullopt;

    // digits * 10^shift cents
    const int shift = exponent - decimals + 2;
    // "12,5" has one decimal, so shift is 1 and 125 becomes 1250 cents. "0,120" has shift -1: its
    // last digit is dropped, which is allowed because it is 0, leaving 12 cents; "0,125" is
    // refused.
    std::size_t kept = digits.size();
    if (shift < 0) {
        const std::size_t dropped = static_cast<std::size_t>(-shift);
        if (dropped > digits.size())
            kept = 0;
        else
            kept = digits.size() - dropped;
        for (std::size_t i = kept; i < digits.size(); ++i)
            if (digits[i] != '0')
                return std::nullopt;  // a fraction of a cent
    }
    Cents value = 0;
    for (std::size_t i = 0; i < kept; ++i)
        if (!PushDigit(value, digits[i] - '0'))
            return std::nullopt;
    for (int i = 0; i < shift; ++i)
        if (!PushDigit(value, 0))
            return std::nullopt;
    // value is never negative here, so the sign change cannot overflow.
    return negative ? -value : value;
}

bool AddCents(Cents& sum, Cents amount)
{
    Cents result = 0;
    // The result goes to a separate variable, so sum keeps its old value when the addition
    // overflows.
    if (__builtin_add_overflow(sum, amount, &result))
        return false;
    sum = result;
    return true;
}

std::string CentsText(Cents cents) { return Digits(cents, {}); }

std::string GroupedCentsText(Cents cents, std::string_view groupSeparator) { return Digits(cents, groupSeparator); }

}  // namespace somvara
