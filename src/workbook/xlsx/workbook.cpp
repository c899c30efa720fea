#include "workbook/xlsx/workbook.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>

#include "workbook/cell_value.h"
#include "workbook/formats.h"
#include "workbook/xlsx/shared_strings.h"
#include "workbook/xlsx/sheet.h"
#include "workbook/xlsx/sorted_sheet.h"
#include "workbook/xlsx/styles.h"
#include "workbook/xlsx/workbook_part.h"

namespace somvara {
namespace {

// The general form of a number written the way it is stored, without parsing it:
// a plain decimal of at most 15 significant digits that the general format shows
// digit for digit ("38001010000", "-12.5", "0.0025").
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
    if (integralDigits == 0 || integralDigits > 15 || (raw[digitsStart] == '0' && integralDigits > 1))
        return false;
    std::size_t significant = raw[digitsStart] == '0' ? 0 : integralDigits;
    if (point != std::string_view::npos) {
        const std::string_view fraction = raw.substr(point + 1);
        if (fraction.empty() || fraction.back() == '0')
            return false;
        if (significant == 0) {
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

bool ParseNumber(std::string_view raw, double& value)
{
    const char* begin = raw.data();
    const char* end = begin + raw.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseDigits(std::string_view raw, std::size_t from, std::size_t length, int& out)
{
    if (raw.size() < from + length)
        return false;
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
        if (raw[5] != ':' || raw.size() < 8 || raw[6] < '0' || raw[6] > '9')
            return false;
        const auto r = std::from_chars(raw.data() + 6, raw.data() + raw.size(), second);
        if (r.ec != std::errc() || r.ptr != raw.data() + raw.size())
            return false;
    }
    if (hour > 23 || minute > 59 || second < 0 || second >= 60)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

// "P1DT2H30M0.5S": days and a time of day, as seconds
bool ParseDuration(std::string_view raw, double& seconds)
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
        if (r.ec != std::errc() || r.ptr == raw.data() + raw.size() || value < 0 || raw[at] < '0' || raw[at] > '9')
            return false;
        at = static_cast<std::size_t>(r.ptr - raw.data());
        const char unit = raw[at++];
        static constexpr std::string_view kOrder = "DHMS";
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

// An ISO 8601 value of a "d" cell as a serial of the workbook's date system:
// "2023-03-15", "2023-03-15T12:30:00(.000)", a time alone ("10:10:10") or a
// duration ("PT0H11M0.000S"); the last two belong to day 0.
bool ParseIsoDate(std::string_view raw, bool date1904, double& serial)
{
    double seconds = 0;
    if (ParseClock(raw, seconds) || ParseDuration(raw, seconds)) {
        serial = seconds / 86400.0;
        return true;
    }
    int year = 0, month = 0, day = 0;
    if (!ParseDigits(raw, 0, 4, year) || raw.size() < 10 || raw[4] != '-' || !ParseDigits(raw, 5, 2, month) ||
        raw[7] != '-' || !ParseDigits(raw, 8, 2, day))
        return false;
    if (raw.size() > 10 && (raw[10] != 'T' || !ParseClock(raw.substr(11), seconds)))
        return false;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok())
        return false;
    double days = (sys_days{date} - sys_days{std::chrono::year{1899} / December / 30}).count();
    if (date1904)
        days -= 1462;
    else if (days < 61 && days >= 2)
        days -= 1;  // the 1900 system counts a 29 February that never was
    serial = days + seconds / 86400.0;
    return days >= 0;
}

class XlsxWorkbook final : public Workbook {
public:
    XlsxWorkbook(std::string data, std::string displayName, NumberFormat format, XlsxLimits limits)
        : data_(std::move(data)), package_(std::string_view(data_), std::move(displayName), limits), format_(format)
    {
        Load();
    }
    XlsxWorkbook(const std::string& path, NumberFormat format, XlsxLimits limits, std::stop_token stop)
        : package_(path, limits, std::move(stop)), format_(format)
    {
        Load();
    }

    std::vector<std::string> SheetNames() const override
    {
        std::vector<std::string> names;
        for (const auto& sheet : info_.sheets)
            names.push_back(sheet.name);
        return names;
    }

    void SelectSheet(std::string_view name) override
    {
        // a part found out of order is not looked through again
        if (rows_ && rows_->sorted())
            sortedParts_[rows_->part()] = rows_->sorted();
        rows_.reset();
        sheetName_.clear();
        for (const auto& sheet : info_.sheets) {
            if (!SheetNamesMatch(sheet.name, name))
                continue;
            sheetName_ = sheet.name;
            if (sheet.part.empty())
                throw ReadError(ReadErrorKind::BadRecord, "the workbook names no part for this sheet", Place());
            try {
                const auto sorted = sortedParts_.find(sheet.part);
                rows_ = std::make_unique<XlsxSheetRows>(package_, sheet.part,
                                                        sorted == sortedParts_.end() ? nullptr : sorted->second);
            } catch (const ReadError& error) {
                Rethrow(error, {});
            }
            return;
        }
        throw SheetNotFound(std::string(name), ErrorPlace{package_.fileName(), {}, {}});
    }

    std::string CellText(int row, int column) override
    {
        if (!rows_)
            throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
        if (row < 1 || column < 1)
            throw Error("no cell at row " + std::to_string(row) + ", column " + std::to_string(column), Place());
        if (row > kMaxSheetRows || column > kMaxSheetColumns)
            return {};
        const XlsxCell* cell = nullptr;
        try {
            cell = rows_->Find(row, column);
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        if (cell == nullptr)
            return {};
        return Text(*cell, row, column);
    }

    int NextStoredRow(int row) override
    {
        XlsxSheetRows& rows = SelectedRows();
        try {
            int found = rows.LoadRowFrom(std::max(row, 1));
            while (found != 0 && rows.LoadedCells().empty())
                found = rows.LoadRowFrom(found + 1);
            return found;
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
    }

    std::vector<int> StoredColumns(int row) override
    {
        XlsxSheetRows& rows = SelectedRows();
        std::vector<int> columns;
        try {
            if (row < 1 || rows.LoadRowFrom(row) != row)
                return columns;
        } catch (const ReadError& error) {
            Rethrow(error, {});
        }
        for (const XlsxCell& cell : rows.LoadedCells())
            columns.push_back(static_cast<int>(cell.column));
        return columns;
    }

private:
    XlsxSheetRows& SelectedRows()
    {
        if (!rows_)
            throw Error("no sheet is selected", ErrorPlace{package_.fileName(), {}, {}});
        return *rows_;
    }

    void Load()
    {
        info_ = ReadWorkbookInfo(package_);
        if (!info_.sharedStringsPart.empty() && package_.HasPart(info_.sharedStringsPart))
            strings_.Load(package_, info_.sharedStringsPart);
        if (!info_.stylesPart.empty() && package_.HasPart(info_.stylesPart))
            styles_.Load(package_, info_.stylesPart);
    }

    ErrorPlace Place(std::string cell = {}) const
    {
        return ErrorPlace{package_.fileName(), sheetName_, std::move(cell)};
    }

    [[noreturn]] void Rethrow(const ReadError& error, std::string cell) const
    {
        if (const auto* reordered = dynamic_cast<const SheetRowsReordered*>(&error))
            throw SheetRowsReordered(reordered->detail(), error.At(Place(cell)).place());
        throw error.At(Place(std::move(cell)));
    }

    [[noreturn]] void Fail(const std::string& reason, int row, int column) const
    {
        throw ReadError(ReadErrorKind::BadRecord, reason, Place(ColumnName(column) + std::to_string(row)));
    }

    std::string NumberText(double value, std::uint32_t style, int row, int column) const
    {
        if (style >= styles_.size() && style != 0)
            Fail("cell format " + std::to_string(style) + " is not in the workbook's styles", row, column);
        if (style < styles_.size() && styles_.IsDate(style) && DateSerialInRange(value, info_.date1904))
            return DateText(value, info_.date1904);
        return GeneralNumberText(value, format_);
    }

    std::string Text(const XlsxCell& cell, int row, int column)
    {
        const std::string_view raw = rows_->RawValue(cell);
        switch (cell.kind) {
        case XlsxCellKind::Number: {
            std::string text;
            const bool plainStyle = cell.style < styles_.size() ? !styles_.IsDate(cell.style) : cell.style == 0;
            if (plainStyle && PlainGeneralText(raw, format_.decimalSeparator, text))
                return text;
            double value = 0;
            if (!ParseNumber(raw, value))
                Fail("not a number: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            return NumberText(value, cell.style, row, column);
        }
        case XlsxCellKind::SharedString: {
            std::size_t index = 0;
            const auto result = std::from_chars(raw.data(), raw.data() + raw.size(), index);
            if (result.ec != std::errc() || result.ptr != raw.data() + raw.size())
                Fail("bad shared string index \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            if (index >= strings_.size())
                Fail("shared string " + std::to_string(index) + " is not in the table of " +
                         std::to_string(strings_.size()),
                     row, column);
            return std::string(strings_[index]);
        }
        case XlsxCellKind::Text: return std::string(rows_->TextValue(cell));
        case XlsxCellKind::Boolean:
            if (raw == "1" || raw == "true")
                return "TRUE";
            if (raw == "0" || raw == "false")
                return "FALSE";
            Fail("not a boolean: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
        case XlsxCellKind::ErrorValue:
            // an error value is the workbook's content, not damage to the file
            throw CellErrorValue(std::string(raw.substr(0, 64)),
                                 ErrorPlace{{}, sheetName_, ColumnName(column) + std::to_string(row)});
        case XlsxCellKind::IsoDate: {
            double serial = 0;
            if (!ParseIsoDate(raw, info_.date1904, serial))
                Fail("not a date: \"" + std::string(raw.substr(0, 32)) + "\"", row, column);
            return NumberText(serial, cell.style, row, column);
        }
        }
        return {};
    }

    std::string data_;
    XlsxPackage package_;
    NumberFormat format_;
    XlsxWorkbookInfo info_;
    XlsxSharedStrings strings_;
    XlsxStyles styles_;
    std::string sheetName_;
    std::unique_ptr<XlsxSheetRows> rows_;
    std::map<std::string, std::shared_ptr<const XlsxSortedSheet>> sortedParts_;
};

}  // namespace

std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(std::string data, std::string displayName, NumberFormat format,
                                                     XlsxLimits limits)
{
    return std::make_unique<XlsxWorkbook>(std::move(data), std::move(displayName), format, limits);
}

std::unique_ptr<Workbook> OpenXlsxWorkbookFile(const std::string& path, NumberFormat format, XlsxLimits limits,
                                               std::stop_token stop)
{
    return std::make_unique<XlsxWorkbook>(path, format, limits, std::move(stop));
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::filesystem::path& path, NumberFormat format, std::stop_token stop)
{
    return OpenXlsxWorkbookFile(path.string(), format, XlsxLimits{}, std::move(stop));
}

}  // namespace somvara
