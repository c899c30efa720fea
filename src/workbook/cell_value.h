#pragma once

#include <string>
#include <string_view>

#include "declaration/number_format.h"

namespace somvara {

// A number as the spreadsheet's general format shows it: at most 15 significant
// digits, no trailing fraction zeros, no grouping, the format's decimal separator;
// integral values below 1e15 as plain digits, else "1E20", "1,5E-7".
std::string GeneralNumberText(double value, NumberFormat format);
// The same written over `out`, whose room is used again.
void GeneralNumberText(double value, NumberFormat format, std::string& out);

// A date serial (days since 1899-12-30, or since 1904-01-01 for 1904 workbooks)
// as "YYYY-MM-DD", with " HH:MM:SS" when it has a time of day.
std::string DateText(double serial, bool date1904);

// A day counted from 1899-12-30 on the calendar, with no day that never was, and
// seconds into it (any number, even beyond a day), as DateText shows a date.
std::string CalendarText(long long days, double seconds);

// Whether DateText can show the serial (from day 0 to 9999-12-31); the application
// shows other serials of a date-formatted cell as plain numbers.
bool DateSerialInRange(double serial, bool date1904);

// Whether a number format (built-in id or format code) shows dates or times.
bool IsDateFormat(int numFmtId, std::string_view formatCode);

}  // namespace somvara
