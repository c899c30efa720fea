/*
 * Pins down how stored numbers become the text of a cell: plain numbers in the General format,
 * date serials as dates and times, and the choice between the two by number format. The functions
 * under test take values and return values and keep no state here, so each test is a table of
 * inputs and expected results. The tables crowd around the points where the form changes, such as
 * 1E15, midnight and the last day of year 9999.
 */
#include "workbook/cell_value.h"

#include <gtest/gtest.h>

namespace somvara {
namespace {

constexpr NumberFormat kComma{','};
constexpr NumberFormat kPoint{'.'};

struct NumberCase {
    double value;
    const char* text;  // with the decimal comma
};

// Numbers are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0,3. Plain digits are
// used from 0,0001 up to below 1E15, and the exponent form outside that range; negative zero loses
// its sign.
TEST(GeneralNumberText, ShowsNumbersAsTheGeneralFormat)
{
    const NumberCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {100, "100"},
        {-2.5, "-2,5"},
        {123.45, "123,45"},
        {12345.6789, "12345,6789"},
        {38001010000, "38001010000"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456, "1,23456789012346E15"},
        {123456789012345.67, "123456789012346"},
        {1e20, "1E20"},
        {-1.5e300, "-1,5E300"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0.5, "0,5"},
        {0.0001, "0,0001"},
        {0.00015, "0,00015"},
        {-0.000123456789, "-0,000123456789"},
        {0.00001, "1E-5"},
        {0.0000999, "9,99E-5"},
        {1.5e-7, "1,5E-7"},
        {4.9e-324, "4,94065645841247E-324"},
        {1000.1, "1000,1"},
        {99999.999999999999, "100000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralNumberText(c.value, kComma), c.text) << c.value;
}

TEST(GeneralNumberText, UsesTheFormatsDecimalSeparator)
{
    EXPECT_EQ(GeneralNumberText(1234.5, kPoint), "1234.5");
    EXPECT_EQ(GeneralNumberText(1.5e-7, kPoint), "1.5E-7");
    // The separator is put in as it is given, even when it is no usual decimal mark.
    EXPECT_EQ(GeneralNumberText(0.25, NumberFormat{'#'}), "0#25");
}

struct DateCase {
    // Whole days, with the time of day as the fraction: 0.25 is 06:00:00.
    double serial;
    // Chooses the system whose day 0 is 1904-01-01; its serials are 1462 lower for the same date,
    // so 45000 and 43538 are both 2023-03-15.
    bool date1904;
    const char* text;
};

// The serial is rounded to a whole second before it is split into day and time. 45000 + 86399.6 /
// 86400 therefore becomes the next day, and a time of midnight is not shown. Serial 60 gives
// 1900-02-29, a day the calendar lacks but the 1900 system counts, which is why dates before and
// after it need different offsets.
TEST(DateText, ShowsSerialsAsDatesAndTimes)
{
    const DateCase cases[] = {
        {45000, false, "2023-03-15"},
        {45000.5, false, "2023-03-15 12:00:00"},
        {45000.75 + 1.0 / 86400, false, "2023-03-15 18:00:01"},
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, "1900-02-29"},
        {61, false, "1900-03-01"},
        {0.25, false, "1899-12-30 06:00:00"},
        {0.99998, false, "1899-12-30 23:59:58"},
        // to the nearest second, not cut
        {(23 * 3600 + 44 * 60 + 51.894) / 86400, false, "1899-12-30 23:44:52"},
        {45000 + (8 * 3600 + 27 * 60 + 48.4) / 86400, false, "2023-03-15 08:27:48"},
        {45000 + (86399.6 / 86400), false, "2023-03-16"},
        {0.999999, false, "1900-01-01"},  // day 1 of the 1900 system, not 1899-12-31
        {60.999999, false, "1900-03-01"},
        {44926.9999999999, false, "2023-01-01"},  // rounds to the next midnight
        {2958465, false, "9999-12-31"},
        {0, true, "1904-01-01"},
        {43538, true, "2023-03-15"},
        {43538.5, true, "2023-03-15 12:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateText(c.serial, c.date1904), c.text) << c.serial << (c.date1904 ? " (1904)" : "");
}

TEST(DateText, KnowsWhichSerialsAreDates)
{
    EXPECT_TRUE(DateSerialInRange(0, false));
    EXPECT_TRUE(DateSerialInRange(2958465.9, false));
    EXPECT_FALSE(DateSerialInRange(2958466, false));
    // The range is checked on the rounded serial, as DateText would show it; a tenth of a second
    // before the limit already rounds up to it.
    EXPECT_FALSE(DateSerialInRange(2958466 - 0.1 / 86400, false));  // rounds to year 10000
    EXPECT_FALSE(DateSerialInRange(-1, false));
    EXPECT_TRUE(DateSerialInRange(2958465 - 1462, true));
    EXPECT_FALSE(DateSerialInRange(2958466 - 1462, true));
}

struct FormatCase {
    int id;
    const char* code;
    bool date;
};

// A format code decides when there is one, and the id when the code is empty. Letters in quotes,
// after a backslash or in a colour such as [Red] do not make a date, while [h] does. In the case
// with "m" and yyyy the date letters stand in the second section, and the first one, a plain 0,
// decides.
TEST(IsDateFormat, TellsDateFormatsFromOthers)
{
    const FormatCase cases[] = {
        {0, "", false},
        {2, "", false},
        {13, "", false},
        {14, "", true},
        {22, "", true},
        {23, "", false},
        {45, "", true},
        {47, "", true},
        {49, "", false},
        {0, "General", false},
        {164, "yyyy-mm-dd", true},
        {164, "YYYY\\-MM\\-DD", true},
        {164, "h:mm", true},
        {164, "[h]:mm:ss", true},
        {164, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
        {164, "[$-427]d mmmm yyyy", true},
        {164, "0.00", false},
        {164, "#,##0.00;[Red]-#,##0.00", false},
        {164, "0.00E+00", false},
        {164, "\"days\" 0", false},
        {164, "0 \\d", false},
        {164, "_-* #,##0.00\\ [$\xe2\x82\xac-1]_-;\\-* #,##0.00\\ [$\xe2\x82\xac-1]_-", false},
        {164, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", false},
        {164, "@", false},
        {164, "0;\"m\"yyyy", false},
        {14, "0.00", false},  // a format code replaces the built-in meaning
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDateFormat(c.id, c.code), c.date) << c.id << " " << c.code;
}

}  // namespace
}  // namespace somvara
