#pragma once

#include <string>
#include <string_view>

namespace somvara {

// Values as workbook files store them in XML: decimals with a point, ISO 8601 dates,
// times and durations.

// The general form of a number written the way it is stored, without parsing it:
// a plain decimal of at most 15 significant digits that the general format shows
// digit for digit ("38001010000", "-12.5", "0.0025"); false for anything else.
bool PlainGeneralText(std::string_view raw, char separator, std::string& out);

// A finite decimal, "1.5", "+2", "1E+020".
bool ParseStoredNumber(std::string_view raw, double& value);

// "P1DT2H30M0.5S": days and a time of day, as seconds.
bool ParseIsoDuration(std::string_view raw, double& seconds);

// "2023-03-15" or "2023-03-15T12:30:00(.25)(Z)": the days since 1899-12-30 on the
// calendar, and the seconds of the day.
bool ParseIsoCalendar(std::string_view raw, long long& days, double& seconds);

// An ISO 8601 value of a date cell as a serial of the workbook's date system:
// a date, a date and time, a time alone ("10:10:10") or a duration
// ("PT0H11M0.000S"); the last two belong to day 0.
bool ParseIsoDate(std::string_view raw, bool date1904, double& serial);

}  // namespace somvara
