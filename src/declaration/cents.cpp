#include "declaration/cents.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace somvara {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// the plain form read with one separator; kNoCents when the text has another form
std::int64_t PlainCents(std::string_view text, char separator)
{
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t units = 0;
    int digits = 0;
    bool significant = false;
    for (; i < end && IsDigit(text[i]); ++i) {
        ++digits;
        significant = significant || text[i] != '0';
        if (significant && units >= kMaxExactCents)
            return kNoCents;  // far too many digits; the bound below catches the rest
        units = units * 10 + (text[i] - '0');
    }
    std::int64_t cents = units * 100;
    if (i < end && text[i] == separator) {
        ++i;
        std::int64_t scale = 10;
        for (; i < end && IsDigit(text[i]); ++i) {
            if (scale == 0)
                return kNoCents;  // a third decimal
            ++digits;
            cents += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    while (i < end && text[i] == ' ')
        ++i;
    if (i != end || digits == 0 || cents > kMaxExactCents)
        return kNoCents;
    return negative ? -cents : cents;
}

}  // namespace

std::int64_t CentsOfSlotText(std::string_view text, NumberFormat format)
{
    if (text.empty())
        return 0;  // not a number: it counts as 0
    const std::int64_t cents = PlainCents(text, format.decimalSeparator);
    // a text in the plain form with ","  but no number under the format is read with ","
    if (cents == kNoCents && format.decimalSeparator != ',')
        return PlainCents(text, ',');
    return cents;
}

WrittenCents FormatCents(std::int64_t cents, char separator)
{
    WrittenCents out;
    char* p = out.chars.data();
    char* const end = p + out.chars.size();
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    if (cents < 0)
        *p++ = '-';
    // the whole units, at least one digit, then the separator and two decimals
    p = std::to_chars(p, end, magnitude / 100).ptr;
    const auto decimals = static_cast<unsigned>(magnitude % 100);
    *p++ = separator;
    *p++ = static_cast<char>('0' + decimals / 10);
    *p++ = static_cast<char>('0' + decimals % 10);
    out.length = static_cast<std::size_t>(p - out.chars.data());
    return out;
}

}  // namespace somvara
