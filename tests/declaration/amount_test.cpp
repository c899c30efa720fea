/*
 * Pins down how amounts are rounded, read from text and written back, both as doubles and as whole
 * cents. Tables pair an input with its exact expected result; beside them, a random test compares
 * parsing with std::from_chars, and others compare FormatCents with FormatAmount or read written
 * text back. The tests share just the two formats, decimal comma and decimal point, and do not
 * depend on each other's order.
 */
#include "declaration/amount.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "declaration/cents.h"
#include "declaration/error.h"

namespace somvara {
namespace {

constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

struct RoundCase {
    double value;
    int digits;
    double expected;
};

TEST(MyRoundTo, WorkedValuesHoldExactly)
{
    const RoundCase cases[] = {
        {2.345, 2, 2.35},        {2.344, 2, 2.34},   {-2.345, 2, -2.35}, {2.3449, 2, 2.35}, {2.3448, 2, 2.34},
        {1.00485, 2, 1.00},      {0.0749, 2, 0.08},  {2.2449, 2, 2.25},  {0.005, 2, 0.01},  {0.0049, 2, 0.01},
        {0.0048, 2, 0.00},       {-0.005, 2, -0.01}, {-0.004, 2, -0.0},  {0.495, 2, 0.50},  {0.494, 2, 0.49},
        {1234.5678, 2, 1234.57}, {2.49, 0, 3},       {2.48, 0, 2},       {2.349, 1, 2.4},
    };
    for (const RoundCase& c : cases) {
        double result = MyRoundTo(c.value, c.digits);
        EXPECT_EQ(result, c.expected) << c.value << " to " << c.digits << " digits";
        // -0.0 and 0.0 compare equal, so the sign needs its own check: -0.004 must come back as
        // negative zero.
        EXPECT_EQ(std::signbit(result), std::signbit(c.expected)) << c.value;
    }
}

TEST(MyRoundTo, HugeValueIsKeptAsItIs)
{
    // Scaled by 100 these would reach 1e309, above the largest double of about 1.8e308, so the
    // value has to come back unrounded and not as infinity.
    EXPECT_EQ(MyRoundTo(1e307, 2), 1e307);
    EXPECT_EQ(MyRoundTo(-1e307, 2), -1e307);
}

struct ParseCase {
    const char* text;
    NumberFormat format;
    double expected;
};

// Text that is not wholly a number reads as 0. Spaces around it are dropped, but a tab, an inner
// space or a percent sign spoils it. Digits may be missing on one side of the separator, not on
// both, and 1E400, too large for a double, also gives 0.
TEST(ParseAmount, ReadsOnlyWholeNumbersInTheFormatsSeparator)
{
    const ParseCase cases[] = {
        {"12,5", kComma, 12.5},    {" 12,5 ", kComma, 12.5}, {"12.5", kComma, 0},     {"1 234,50", kComma, 0},
        {"12,5%", kComma, 0},      {"abc", kComma, 0},       {"1,5E3", kComma, 1500}, {",5", kComma, 0.5},
        {"5,", kComma, 5},         {"-5,00", kComma, -5},    {"+3", kComma, 3},       {"", kComma, 0},
        {"   ", kComma, 0},        {",", kComma, 0},         {"1,2,3", kComma, 0},    {"1E", kComma, 0},
        {"1e-2", kComma, 0.01},    {"2E+2", kComma, 200},    {"--1", kComma, 0},      {"- 1", kComma, 0},
        {"\t1", kComma, 0},        {"1E400", kComma, 0},     {"1E-400", kComma, 0},   {"E5", kComma, 0},
        {"12.5", kPoint, 12.5},    {"12,30", kPoint, 0},     {"1.5E3", kPoint, 1500}, {".5", kPoint, 0.5},
        {" -0.70 ", kPoint, -0.7}, {"1,234.50", kPoint, 0},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseAmount(c.text, c.format), c.expected)
            << "'" << c.text << "' with '" << c.format.decimalSeparator << "'";
}

// The optional is empty for text that ParseAmount turns into 0, such as "abc", and holds 0.0 for a
// written zero.
TEST(ParseAmount, TryParseTellsZeroFromNotANumber)
{
    EXPECT_EQ(TryParseAmount("0", kComma), 0.0);
    EXPECT_EQ(TryParseAmount("abc", kComma), std::nullopt);
    EXPECT_EQ(TryParseAmount("", kPoint), std::nullopt);
}

TEST(ParseAmount, DecimalsOfEveryLengthReadAsTheNearestDouble)
{
    // texts of up to 25 digits with the separator anywhere, against the standard reading
    std::mt19937_64 random(7);
    // The fixed seed gives the same texts on each run. The separator may fall before the first
    // digit or after the last, as in ",123" and "123,", and the first digit is forced to 0 about
    // half the time to bring in leading zeros.
    for (int i = 0; i < 20000; ++i) {
        const std::size_t length = 1 + random() % 25;
        std::string digits;
        for (std::size_t d = 0; d < length; ++d)
            digits += static_cast<char>('0' + (d == 0 && random() % 2 ? 0 : random() % 10));
        const std::size_t point = random() % (length + 1);
        const bool negative = random() % 2 == 0;
        const std::string standard = digits.substr(0, point) + "." + digits.substr(point);
        double expected = 0;
        // from_chars reads a decimal point whatever the locale and gives the nearest double. The
        // sign is applied afterwards, which does not affect the rounding.
        std::from_chars(standard.data(), standard.data() + standard.size(), expected);
        if (negative)
            expected = -expected;
        const std::string text = (negative ? "-" : "") + digits.substr(0, point) + "," + digits.substr(point);
        const std::optional<double> value = TryParseAmount(text, kComma);
        ASSERT_TRUE(value) << text;
        // Comparing the bits also tells -0.0 from 0.0, so a text like "-0," must yield negative
        // zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

// Stricter than ParseAmount: an exponent or a third decimal gives kNoCents. The limit itself,
// 100000000000,00, is accepted and one cent more is refused, while leading zeros do not count
// towards it. Empty text is 0 cents, but a lone separator is kNoCents.
TEST(CentsOfSlotText, OnlyPlainAmountsWithinTheExactRange)
{
    struct Case {
        const char* text;
        NumberFormat format;
        std::int64_t cents;
    };
    const Case cases[] = {
        {"12,30", kComma, 1230},
        {" -0,5 ", kComma, -50},
        {"+,07", kComma, 7},
        {"7,", kComma, 700},
        {"", kComma, 0},
        {"12,30", kPoint, 1230},  // a document's decimal comma
        {"12.30", kPoint, 1230},
        {"12.30", kComma, kNoCents},
        {"0,005", kComma, kNoCents},
        {"1,5E3", kComma, kNoCents},
        {"abc", kComma, kNoCents},
        {",", kComma, kNoCents},
        {"1 234,50", kComma, kNoCents},
        {"100000000000,00", kComma, kMaxExactCents},
        {"-100000000000,00", kComma, -kMaxExactCents},
        {"100000000000,01", kComma, kNoCents},
        {"000000000000000000000012,34", kComma, 1234},
        {"99999999999999999999999", kComma, kNoCents},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentsOfSlotText(c.text, c.format), c.cents)
            << "'" << c.text << "' with '" << c.format.decimalSeparator << "'";
}

TEST(FormatCents, WritesTheAmountFormatAmountWrites)
{
    const std::int64_t cases[] = {0, 5, -5, 99, 100, -100, 123456, -7, kMaxExactCents, -kMaxExactCents};
    for (const std::int64_t cents : cases) {
        // For 123456 cents the amount is 1234.56, and both functions must write "1234,56". The
        // small negatives check that the sign survives when the whole part is 0, as in "-0,05" for
        // -5.
        const double amount = static_cast<double>(cents) / 100;
        EXPECT_EQ(FormatCents(cents, ',').view(), FormatAmount(amount, kComma)) << cents;
        EXPECT_EQ(FormatCents(cents, '.').view(), FormatAmount(amount, kPoint)) << cents;
    }
    // beyond what a double holds exactly, the integer's own digits
    EXPECT_EQ(FormatCents(INT64_MAX, ',').view(), "92233720368547758,07");
    // INT64_MIN + 1 equals -INT64_MAX, so the digits match the line above and only the sign
    // differs.
    EXPECT_EQ(FormatCents(INT64_MIN + 1, ',').view(), "-92233720368547758,07");
}

// The comma is accepted under either format, but the point only under its own: "12.30" with a
// decimal comma reads as 0.
TEST(ParseSlotAmount, AlsoReadsTheDocumentsDecimalComma)
{
    EXPECT_EQ(ParseSlotAmount("12,30", kPoint), 12.3);
    EXPECT_EQ(ParseSlotAmount("12.30", kPoint), 12.3);
    EXPECT_EQ(ParseSlotAmount("12,30", kComma), 12.3);
    EXPECT_EQ(ParseSlotAmount("12.30", kComma), 0);
    EXPECT_EQ(ParseSlotAmount("abc", kPoint), 0);
}

struct FormatCase {
    double value;
    NumberFormat format;
    const char* expected;
};

// Fourteen significant digits limit the decimals: 1234567890123.46 has thirteen before the
// separator, so one decimal is left, rounded to 5, and a zero fills the second place. A value
// whose rounded whole part needs a fifteenth digit goes to exponent form, without trailing zeros
// in the mantissa. A result of zero loses its minus sign.
TEST(FormatAmount, TwoDecimalsAtMostFourteenDigits)
{
    const FormatCase cases[] = {
        {13, kComma, "13,00"},
        {0.5, kComma, "0,50"},
        {-2.5, kComma, "-2,50"},
        {1234567.89, kComma, "1234567,89"},
        {1234567890123.46, kComma, "1234567890123,50"},
        {1000000000000.25, kComma, "1000000000000,30"},  // a tie, away from zero
        {12345678901234.5, kComma, "12345678901235,00"},
        {99999999999999.4, kComma, "99999999999999,00"},
        {1234.5, kPoint, "1234.50"},
        {0.125, kComma, "0,13"},  // exactly half
        {-0.125, kComma, "-0,13"},
        {2.675, kComma, "2,67"},  // held as 2.67499999...
        {0.005, kComma, "0,01"},
        {-0.0, kComma, "0,00"},
        {-0.0, kPoint, "0.00"},
        {-0.001, kComma, "0,00"},
        {-0.004, kPoint, "0.00"},
        {1e-300, kComma, "0,00"},
        {4.9406564584124654e-324, kComma, "0,00"},  // the smallest subnormal
        {0.0, kComma, "0,00"},
        {99999999999999.5, kComma, "1E14"},  // rounds up into a fifteenth digit
        {1e14, kComma, "1E14"},
        {123456789012340, kComma, "1,2345678901234E14"},
        {123456789012345, kComma, "1,2345678901235E14"},  // a tie, away from zero
        {-1.5e300, kComma, "-1,5E300"},
        {1e20, kPoint, "1E20"},
        {123456789012345678901.0, kPoint, "1.2345678901235E20"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatAmount(c.value, c.format), c.expected) << c.value;
}

TEST(FormatAmount, ExponentFormReadsBack)
{
    // These values have at most fourteen significant digits, so writing them loses nothing.
    // 123456789012345 would not do: it is written as 1,2345678901235E14, which reads back as
    // 123456789012350.
    for (double value : {1e14, 123456789012340.0, -1.5e300, 9.8765432109876e15, 1e20}) {
        EXPECT_EQ(ParseAmount(FormatAmount(value, kComma), kComma), value);
        EXPECT_EQ(ParseAmount(FormatAmount(value, kPoint), kPoint), value);
    }
}

TEST(FormatAmount, NoNumberIsAnError)
{
    // Infinity and NaN have no digits to write, so the call must throw and return no text.
    EXPECT_THROW(FormatAmount(std::numeric_limits<double>::infinity(), kComma), Error);
    EXPECT_THROW(FormatAmount(std::nan(""), kComma), Error);
}

TEST(CellAmount, ParsesThenRoundsToCents)
{
    EXPECT_EQ(CellAmount("2,345", kComma), 2.35);
    // The rounding follows MyRoundTo, so 234.49 cents already goes up to 2.35.
    EXPECT_EQ(CellAmount("2.3449", kPoint), 2.35);
    EXPECT_EQ(CellAmount("12.50", kComma), 0);  // not a number under ","
    // Rounding keeps the sign, so the result is negative zero: its sign bit is set, yet a test for
    // a positive amount fails as it would for plain 0.
    double negativeZero = CellAmount("-0,004", kComma);
    EXPECT_FALSE(negativeZero > 0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

}  // namespace
}  // namespace somvara
