#include "workbook/cell_value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace somvara {
namespace {

constexpr int kSignificantDigits = 15;
// last day a serial may name: 9999-12-31
constexpr double kLastOleDay = 2958466.0;
constexpr double kDays1904Offset = 1462.0;
constexpr long long kSecondsPerDay = 86'400;

void AppendDigits(std::string& out, int value, int width)
{
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = width - static_cast<int>(end - buf); pad > 0; --pad)
        out += '0';
    out.append(buf, end);
}

// days since 1899-12-30 of a serial, with the 1900 system's phantom 29 February
double OleDays(double serial, bool date1904)
{
    if (date1904)
        return serial + kDays1904Offset;
    // serials 1 to 59 count from 1900-01-01 as if 1900 were a leap year
    if (serial >= 1 && serial < 60)
        return serial + 1;
    return serial;
}

void AppendTimeOfDay(std::string& out, long long timeOfDay)
{
    if (timeOfDay == 0)
        return;
    out += ' ';
    AppendDigits(out, static_cast<int>(timeOfDay / 3600), 2);
    out += ':';
    AppendDigits(out, static_cast<int>(timeOfDay / 60 % 60), 2);
    out += ':';
    AppendDigits(out, static_cast<int>(timeOfDay % 60), 2);
}

// "YYYY-MM-DD" of a day counted from 1899-12-30, with " HH:MM:SS" when it has a time
std::string DayAndTimeText(long long day, long long timeOfDay)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{year{1899} / December / 30} + std::chrono::days{day}};
    std::string out;
    out.reserve(19);
    AppendDigits(out, static_cast<int>(date.year()), 4);
    out += '-';
    AppendDigits(out, static_cast<int>(static_cast<unsigned>(date.month())), 2);
    out += '-';
    AppendDigits(out, static_cast<int>(static_cast<unsigned>(date.day())), 2);
    AppendTimeOfDay(out, timeOfDay);
    return out;
}

}  // namespace

std::string GeneralNumberText(double value, NumberFormat format)
{
    std::string out;
    out.reserve(24);
    GeneralNumberText(value, format, out);
    return out;
}

void GeneralNumberText(double value, NumberFormat format, std::string& out)
{
    if (std::isnan(value)) {
        out.assign("NAN");
        return;
    }
    if (std::isinf(value)) {
        out.assign(value < 0 ? "-INF" : "INF");
        return;
    }
    if (value == 0) {
        out.assign("0");
        return;
    }

    // "-d.ddddddddddddddde-ddd": 15 significant digits, correctly rounded
    char buf[40];
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kSignificantDigits - 1);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[kSignificantDigits];
    std::size_t count = 0;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    out.clear();
    if (negative)
        out += '-';
    if (exponent >= kSignificantDigits || exponent < -4) {
        out += digits[0];
        if (count > 1) {
            out += format.decimalSeparator;
            out.append(digits + 1, count - 1);
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        AppendDigits(out, std::abs(exponent), 1);
    } else if (exponent >= 0) {
        const auto integral = static_cast<std::size_t>(exponent) + 1;
        for (std::size_t i = 0; i < integral; ++i)
            out += i < count ? digits[i] : '0';
        if (count > integral) {
            out += format.decimalSeparator;
            out.append(digits + integral, count - integral);
        }
    } else {
        out += '0';
        out += format.decimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, count);
    }
}

bool DateSerialInRange(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0)
        return false;
    // the shown serial is the one rounded to the second
    const double rounded =
        std::round(serial * static_cast<double>(kSecondsPerDay)) / static_cast<double>(kSecondsPerDay);
    return OleDays(rounded, date1904) < kLastOleDay;
}

std::string DateText(double serial, bool date1904)
{
    // the application rounds to the nearest second before it splits day and time,
    // so 23:59:59.6 shows as the next midnight
    const long long seconds = std::llround(serial * static_cast<double>(kSecondsPerDay));
    const long long serialDay = seconds / kSecondsPerDay;
    const long long timeOfDay = seconds % kSecondsPerDay;
    if (!date1904 && serialDay == 60) {
        // the 1900 system's day that never was, shown as the application shows it
        std::string out = "1900-02-29";
        AppendTimeOfDay(out, timeOfDay);
        return out;
    }
    return DayAndTimeText(static_cast<long long>(OleDays(static_cast<double>(serialDay), date1904)), timeOfDay);
}

std::string CalendarText(long long days, double seconds)
{
    const long long rounded = std::llround(seconds);
    // whole days the seconds carry, rounded down for a negative remainder
    long long carry = rounded / kSecondsPerDay;
    long long timeOfDay = rounded % kSecondsPerDay;
    if (timeOfDay < 0) {
        timeOfDay += kSecondsPerDay;
        --carry;
    }
    return DayAndTimeText(days + carry, timeOfDay);
}

bool IsDateFormat(int numFmtId, std::string_view formatCode)
{
    if (formatCode.empty())
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47);

    // a date or time part letter outside quotes, brackets and escaped characters
    for (std::size_t i = 0; i < formatCode.size(); ++i) {
        const char c = formatCode[i];
        switch (c) {
        case '"': {
            const auto close = formatCode.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
            break;
        }
        case '[': {
            const auto close = formatCode.find(']', i + 1);
            if (close == std::string_view::npos)
                return false;
            const auto inside = formatCode.substr(i + 1, close - i - 1);
            // elapsed time [h] [mm] [ss] is a time; [Red], [$-427], [>100] are not
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                return true;
            i = close;
            break;
        }
        case '\\':
        case '_':
        case '*':
            ++i;  // the next character is shown literally or used as padding
            break;
        case ';': return false;  // only the first section decides
        case 'd':
        case 'D':
        case 'm':
        case 'M':
        case 'y':
        case 'Y':
        case 'h':
        case 'H':
        case 's':
        case 'S': return true;
        default: break;
        }
    }
    return false;
}

}  // namespace somvara
