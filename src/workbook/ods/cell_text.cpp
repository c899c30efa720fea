/*
 * Turns the raw value of an .ods cell into the text shown for it, according to the cell's kind.
 * OdsValueText returns true with the text, or false with the name of the kind the value failed to
 * match, so a caller must look at the result before using `text`.
 */
#include "workbook/ods/cell_text.h"

#include "workbook/cell_value.h"
#include "workbook/stored_value.h"

namespace somvara {
namespace {

bool NumberText(std::string_view raw, NumberFormat format, std::string& text)
{
    if (PlainGeneralText(raw, format.decimalSeparator, text))
        return true;
    // Reached when PlainGeneralText does not take the raw text; the number is then parsed and
    // formatted from its value.
    double value = 0;
    if (!ParseStoredNumber(raw, value))
        return false;
    GeneralNumberText(value, format, text);
    return true;
}

// a duration, "PT12H30M15S" or "-PT1H", shown as a time-of-day serial is shown
bool TimeText(std::string_view raw, NumberFormat format, std::string& text)
{
    const bool negative = raw.starts_with('-');
    double seconds = 0;
    if (!ParseIsoDuration(negative ? raw.substr(1) : raw, seconds))
        return false;
    // Seconds become a fraction of a day: PT12H30M15S is 45015 seconds, about 0.521, and -PT1H is
    // about -0.0417. A serial outside the date range is shown as a plain number.
    const double serial = (negative ? -seconds : seconds) / 86400.0;
    text = DateSerialInRange(serial, false) ? DateText(serial, false) : GeneralNumberText(serial, format);
    return true;
}

}  // namespace

bool OdsValueText(OdsCellKind kind, std::string_view raw, NumberFormat format, std::string& text)
{
    switch (kind) {
    case OdsCellKind::Number:
        if (NumberText(raw, format, text))
            return true;
        text = "number";
        return false;
    case OdsCellKind::Date: {
        long long days = 0;
        double seconds = 0;
        if (ParseIsoCalendar(raw, days, seconds)) {
            text = CalendarText(days, seconds);
            return true;
        }
        text = "date";
        return false;
    }
    case OdsCellKind::Time:
        if (TimeText(raw, format, text))
            return true;
        text = "time";
        return false;
    case OdsCellKind::Boolean:
        // Just these lower-case spellings are accepted; "TRUE" or "1" fails.
        if (raw == "true" || raw == "false") {
            text = raw == "true" ? "TRUE" : "FALSE";
            return true;
        }
        text = "boolean";
        return false;
    case OdsCellKind::Text:
    case OdsCellKind::ErrorValue: text.assign(raw); return true;
    }
    return false;
}

}  // namespace somvara
