/*
 * Turns the raw text of stored cells into numbers, day counts and seconds, or hands a plain
 * decimal through with its separator swapped. Malformed input is reported by returning false, and
 * an out parameter may already have been changed by then, so read it only after true. ParseIsoDate
 * tries a clock time, then a duration, then a calendar date, and turns the one that matches into
 * days with a fraction.
 */
#include "workbook/stored_value.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace somvara {
namespace {

bool ParseDigits(std::string_view raw, std::size_t from, std::size_t length, int& out)
{
    if (raw.size() < from + length)
        return false;
    // The end pointer must reach the end of the field: "1:" read as two digits stops after the "1"
    // and fails.
    const auto r = std::from_chars(raw.data() + from, raw.data() + from + length, out);
    return r.ec == std::errc() && r.ptr == raw.data() + from + length;
}

// "12:30", "12:30:00" or "12:30:00.25", optionally with "Z", as seconds since midnight
bool ParseClock(std::string_view raw, double& seconds)
{
    if (!raw.empty() && raw.back() == 'Z')
        raw.remove_suffix(1);
    int hour = 0, minute = 0;
    double second = 0;
    if (raw.size() < 5 || raw[2] != ':' || !ParseDigits(raw, 0, 2, hour) || !ParseDigits(raw, 3, 2, minute))
        return false;
    if (raw.size() > 5) {
        // from_chars would also take "-1", "inf" or "nan" as a double, so the seconds must begin
        // with a digit.
        if (raw[5] != ':' || raw.size() < 8 || raw[6] < '0' || raw[6] > '9')
            return false;
        const auto r = std::from_chars(raw.data() + 6, raw.data() + raw.size(), second);
        if (r.ec != std::errc() || r.ptr != raw.data() + raw.size())
            return false;
    }
    // The hour 24 and a leap second of 60 are refused, so a clock time stays below one day.
    if (hour > 23 || minute > 59 || second < 0 || second >= 60)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace

bool PlainGeneralText(std::string_view raw, char separator, std::string& out)
{
    std::size_t at = raw.size() > 0 && raw[0] == '-' ? 1 : 0;
    const std::size_t digitsStart = at;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = at; i < raw.size(); ++i) {
        if (raw[i] == '.') {
            if (point != std::string_view::npos)
                return false;
            point = i;
        } else if (raw[i] < '0' || raw[i] > '9') {
            return false;
        }
    }
    const std::size_t integralEnd = point == std::string_view::npos ? raw.size() : point;
    const std::size_t integralDigits = integralEnd - digitsStart;
    // Refuses ".5", "007" and an empty text. The zero count is tested first, which keeps
    // raw[digitsStart] from being read past the end.
    if (integralDigits == 0 || integralDigits > 15 || (raw[digitsStart] == '0' && integralDigits > 1))
        return false;
    // A lone 0 before the point is not a significant digit.
    std::size_t significant = raw[digitsStart] == '0' ? 0 : integralDigits;
    if (point != std::string_view::npos) {
        const std::string_view fraction = raw.substr(point + 1);
        // "1." and "1.50" are refused because the general format would show them as 1 and 1.5.
        if (fraction.empty() || fraction.back() == '0')
            return false;
        if (significant == 0) {
            // For "0.0025" this finds 2 zeros and leaves 4 - 2 = 2 significant digits. A non-zero
            // digit is sure to be found, since the fraction does not end in 0.
            const std::size_t zeros = fraction.find_first_not_of('0');
            // 0.0001 is the smallest shown without an exponent
            if (zeros > 3)
                return false;
            significant = fraction.size() - zeros;
        } else {
            significant += fraction.size();
        }
    } else if (significant == 0 && digitsStart == 1) {
        return false;  // "-0"
    }
    if (significant > 15)
        return false;
    out.assign(raw);
    if (point != std::string_view::npos)
        out[point] = separator;
    return true;
}

bool ParseStoredNumber(std::string_view raw, double& value)
{
    const char* begin = raw.data();
    const char* end = begin + raw.size();
    // from_chars does not accept a leading plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // The pointer test refuses trailing text, and isfinite refuses the "inf" and "nan" that
    // from_chars accepts.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Adds up number and designator pairs: "P1DT2H30M0.5S" gives 86400 + 7200 + 1800 + 0.5 = 95400.5.
bool ParseIsoDuration(std::string_view raw, double& seconds)
{
    if (raw.size() < 3 || raw[0] != 'P')
        return false;
    seconds = 0;
    bool inTime = false;
    bool any = false;
    std::string_view seen;  // designators used so far, each once and in order
    for (std::size_t at = 1; at < raw.size();) {
        if (raw[at] == 'T') {
            if (inTime)
                return false;
            inTime = true;
            ++at;
            continue;
        }
        double value = 0;
        const auto r = std::from_chars(raw.data() + at, raw.data() + raw.size(), value);
        // A number that ends the text has no designator and fails; the digit test keeps out signs,
        // "inf" and "nan".
        if (r.ec != std::errc() || r.ptr == raw.data() + raw.size() || value < 0 || raw[at] < '0' || raw[at] > '9')
            return false;
        at = static_cast<std::size_t>(r.ptr - raw.data());
        const char unit = raw[at++];
        static constexpr std::string_view kOrder = "DHMS";
        // Only D may stand before the T and only H, M or S after it, so "P2M", a count of months
        // with no fixed length, is refused.
        const std::size_t rank = inTime ? kOrder.find(unit, 1) : (unit == 'D' ? 0 : std::string_view::npos);
        if (rank == std::string_view::npos || (!seen.empty() && kOrder.find(seen.back()) >= rank))
            return false;
        seen = kOrder.substr(rank, 1);
        static constexpr double kUnitSeconds[] = {86400, 3600, 60, 1};
        seconds += value * kUnitSeconds[rank];
        any = true;
    }
    return any && std::isfinite(seconds);
}

bool ParseIsoCalendar(std::string_view raw, long long& days, double& seconds)
{
    int year = 0, month = 0, day = 0;
    seconds = 0;
    // The length is tested before raw[4] and raw[7] are read.
    if (!ParseDigits(raw, 0, 4, year) || raw.size() < 10 || raw[4] != '-' || !ParseDigits(raw, 5, 2, month) ||
        raw[7] != '-' || !ParseDigits(raw, 8, 2, day))
        return false;
    if (raw.size() > 10 && (raw[10] != 'T' || !ParseClock(raw.substr(11), seconds)))
        return false;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // Refuses days the calendar lacks, such as 2023-02-30.
    if (!date.ok())
        return false;
    // 1899-12-30 is day 0, so 2023-03-15 gives 45000; earlier dates give negative counts.
    days = (sys_days{date} - sys_days{std::chrono::year{1899} / December / 30}).count();
    return true;
}

bool ParseIsoDate(std::string_view raw, bool date1904, double& serial)
{
    double seconds = 0;
    // The three forms cannot be confused: a clock has ':' at index 2, a duration starts with 'P'
    // and a date has '-' at index 4.
    if (ParseClock(raw, seconds) || ParseIsoDuration(raw, seconds)) {
        serial = seconds / 86400.0;
        return true;
    }
    long long calendarDays = 0;
    if (!ParseIsoCalendar(raw, calendarDays, seconds))
        return false;
    auto days = static_cast<double>(calendarDays);
    if (date1904)
        days -= 1462;
    else if (days < 61 && days >= 2)
        days -= 1;  // the 1900 system counts a 29 February that never was
    serial = days + seconds / 86400.0;
    // Dates before day 0 fail: with date1904 set, 1900-01-01 would come to 2 - 1462.
    return days >= 0;
}

}  // namespace somvara
