#include "workbook/ods/sheet.h"

#include <algorithm>
#include <climits>

#include "workbook/cell_name.h"
#include "workbook/workbook.h"
#include "workbook/ods/formula_result.h"
#include "workbook/package/inflate_ahead.h"

namespace somvara {
namespace {

// a cell of the application holds at most 32767 characters; a few bytes each at worst
constexpr std::size_t kMaxCellBytes = 256 * 1024;
constexpr std::size_t kMaxRowBytes = 16 * 1024 * 1024;
constexpr std::size_t kInflateChunkBytes = 256 * 1024;
// a position past the last row or column; counting saturates there
constexpr long long kPastRows = static_cast<long long>(kMaxSheetRows) + 1;
constexpr long long kPastColumns = static_cast<long long>(kMaxSheetColumns) + 1;
constexpr long long kMaxRepeat = INT_MAX;

// A repeat count or a number of spaces: a decimal from 1 to `limit`.
bool ParseCount(const char* text, long long limit, long long& value)
{
    value = 0;
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
        if (value > limit)
            return false;
    }
    return value >= 1;
}

bool IsRowGroup(const char* local)
{
    return IsElement(local, "table-row-group") || IsElement(local, "table-header-rows") ||
           IsElement(local, "table-rows");
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Shown(const char* text) { return std::string(text).substr(0, 32); }

}  // namespace

OdsSheetRows::OdsSheetRows(const ZipPackage& package, std::string_view sheetName) : package_(package)
{
    SetMaxTokenBytes(package_.limits().maxTokenBytes);
    UseSheetScanner(SheetScannerEnabled());
    seeking_ = sheetName;
    Restart();
    seeking_ = {};
}

void OdsSheetRows::MoveTo(std::string_view sheetName)
{
    const bool passed = std::any_of(tablesPassed_.begin(), tablesPassed_.end(),
                                    [sheetName](const std::string& name) { return SheetNamesMatch(name, sheetName); });
    sheetIndex_ = -1;
    sheetName_.clear();
    seeking_ = sheetName;
    try {
        if (passed || failure_ || !stream_) {
            Restart();
        } else {
            // the rest of the sheet read so far is passed over unread
            if (tableDepth_ != 0)
                skipDepth_ = tableDepth_;
            tableDepth_ = rowDepth_ = cellDepth_ = paragraphDepth_ = 0;
            ClearRows();
            FindSheet();
        }
    } catch (...) {
        seeking_ = {};
        throw;
    }
    seeking_ = {};
}

std::optional<std::vector<std::string>> OdsSheetRows::SheetNamesToTheEnd()
{
    if (!ended_ || failure_ || !stream_)
        return std::nullopt;
    // the tables below are passed over, their names noted, until the body ends
    try {
        while (Feed(*stream_)) {
        }
    } catch (const ReadError& error) {
        failure_ = error;
        throw;
    }
    return tablesPassed_;
}

void OdsSheetRows::Restart()
{
    stream_.reset();
    Reset();
    ClearRows();
    failure_.reset();
    finder_ = OdsSheetFinder{};
    tablesSeen_ = depth_ = skipDepth_ = tableDepth_ = rowDepth_ = cellDepth_ = paragraphDepth_ = 0;
    tablesPassed_.clear();

    auto stream = std::make_unique<PartStream>(package_, kOdsContentPart, package_.limits().sheetPartBytes);
    if (stream->size() >= package_.limits().inflateAheadBytes)
        stream_ = std::make_unique<InflateAhead>(std::move(stream), kInflateChunkBytes);
    else
        stream_ = std::move(stream);
    FindSheet();
}

void OdsSheetRows::ClearRows()
{
    loadedFirst_ = loadedLast_ = previousLast_ = 0;
    ended_ = rowReady_ = tableEnded_ = false;
    hint_ = 0;
    cells_.clear();
    text_.clear();
    nextRow_ = 1;
}

void OdsSheetRows::FindSheet()
{
    // the parse stops at the start of the sheet
    while (tableDepth_ == 0 && Feed(*stream_)) {
    }
    if (tableDepth_ != 0)
        return;
    if (!finder_.sawBody())
        throw ReadError(FileFormat::OpenDocument, "content.xml holds no spreadsheet");
    if (found())
        throw ReadError(ReadErrorKind::BadRecord, "the sheet is no longer in content.xml");
    ended_ = true;
}

int OdsSheetRows::LoadRowFrom(int row)
{
    // a damaged part stays damaged: asking past the damage gives the same error
    if (failure_ && row > loadedLast_)
        throw *failure_;
    try {
        if (row <= previousLast_)
            Restart();
        while (loadedLast_ < row)
            LoadNextRow();
    } catch (const ReadError& error) {
        failure_ = error;
        throw;
    }
    return loadedFirst_ == INT_MAX ? 0 : std::max(row, loadedFirst_);
}

const OdsCell* OdsSheetRows::Find(int row, int column)
{
    if (LoadRowFrom(row) != row)
        return nullptr;
    const auto wanted = static_cast<std::uint32_t>(column);
    const auto covers = [wanted](const OdsCell& cell) { return wanted - cell.column < cell.count; };
    // cells come in column order and are asked for left to right
    std::size_t at = hint_ < cells_.size() && cells_[hint_].column <= wanted ? hint_ : 0;
    for (; at < cells_.size() && cells_[at].column <= wanted && !covers(cells_[at]); ++at) {
    }
    hint_ = at;
    return at < cells_.size() && cells_[at].column <= wanted && covers(cells_[at]) ? &cells_[at] : nullptr;
}

void OdsSheetRows::LoadNextRow()
{
    previousLast_ = loadedLast_;
    cells_.clear();
    text_.clear();
    hint_ = 0;
    if (!ended_) {
        rowReady_ = false;
        while (!rowReady_ && !tableEnded_ && Feed(*stream_)) {
        }
        if (rowReady_)
            return;
        ended_ = true;
    }
    loadedFirst_ = loadedLast_ = INT_MAX;
}

void OdsSheetRows::OnStart(const char* name, const char** attributes)
{
    ++depth_;
    if (skipDepth_ != 0)
        return;
    const char* local = LocalName(name);
    if (paragraphDepth_ != 0) {
        StartInline(local, attributes);
    } else if (cellDepth_ != 0) {
        if (IsElement(local, "p"))
            StartParagraph();
        else
            skipDepth_ = depth_;  // notes, drawings, anything but the cell's paragraphs
    } else if (rowDepth_ != 0) {
        if (IsElement(local, "table-cell") || IsElement(local, "covered-table-cell"))
            StartCell(attributes);
        else
            skipDepth_ = depth_;
    } else if (tableDepth_ != 0) {
        if (IsElement(local, "table-row"))
            StartRow(attributes);
        else if (!IsRowGroup(local))
            skipDepth_ = depth_;
    } else {
        std::string_view sheet;
        if (finder_.StartsSheet(depth_, local, attributes, sheet))
            StartTable(sheet);
    }
}

void OdsSheetRows::OnEnd(const char*)
{
    if (skipDepth_ != 0) {
        if (depth_ == skipDepth_)
            skipDepth_ = 0;
    } else if (depth_ == paragraphDepth_) {
        paragraphDepth_ = 0;
    } else if (depth_ == cellDepth_) {
        EndCell();
    } else if (depth_ == rowDepth_) {
        EndRow();
    } else if (depth_ == tableDepth_) {
        // held, not finished: a sheet further down is reached by parsing on
        tableDepth_ = 0;
        tableEnded_ = true;
        Suspend();
    } else if (finder_.EndsBody(depth_)) {
        Finish();
    }
    --depth_;
}

void OdsSheetRows::StartTable(std::string_view name)
{
    const int index = tablesSeen_++;
    tablesPassed_.emplace_back(name);
    const bool wanted = found() ? index == sheetIndex_ : SheetNamesMatch(name, seeking_);
    if (!wanted) {
        skipDepth_ = depth_;
        return;
    }
    sheetIndex_ = index;
    sheetName_ = name;
    tableDepth_ = depth_;
    Suspend();
}

void OdsSheetRows::StartRow(const char** attributes)
{
    rowRepeat_ = 1;
    const char* repeat = FindAttribute(attributes, "number-rows-repeated");
    if (repeat != nullptr && !ParseCount(repeat, kMaxRepeat, rowRepeat_)) {
        Abort("bad row repeat count \"" + Shown(repeat) + "\"");
        return;
    }
    rowDepth_ = depth_;
    nextColumn_ = 1;
    cells_.clear();
    text_.clear();
}

void OdsSheetRows::EndRow()
{
    rowDepth_ = 0;
    const long long first = nextRow_;
    const long long last = first + rowRepeat_ - 1;
    // empty rows, however many, only move the count on
    nextRow_ = std::min(last + 1, kPastRows);
    if (cells_.empty())
        return;
    if (last > kMaxSheetRows) {
        Abort("a row with values beyond the last row of a sheet");
        return;
    }
    loadedFirst_ = static_cast<int>(first);
    loadedLast_ = static_cast<int>(last);
    rowReady_ = true;
    Suspend();
}

namespace {

bool IsTruthResult(const char* formula, const char* number)
{
    return formula != nullptr && number != nullptr && (IsElement(number, "1") || IsElement(number, "0")) &&
           FormulaGivesTruthValue(formula);
}

}  // namespace

void OdsSheetRows::StartCell(const char** attributes)
{
    long long repeat = 1;
    const char* type = nullptr;
    const char* extendedType = nullptr;  // the application's own, which tells error values apart
    const char* number = nullptr;
    const char* date = nullptr;
    const char* time = nullptr;
    const char* boolean = nullptr;
    const char* string = nullptr;
    const char* formula = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        const char* local = LocalName(a[0]);
        if (IsElement(local, "number-columns-repeated")) {
            if (!ParseCount(a[1], kMaxRepeat, repeat)) {
                Abort("bad column repeat count \"" + Shown(a[1]) + "\" in row " + std::to_string(nextRow_));
                return;
            }
        } else if (IsElement(local, "value-type")) {
            (local == a[0] || std::string_view(a[0]).starts_with("office:") ? type : extendedType) = a[1];
        } else if (IsElement(local, "value")) {
            number = a[1];
        } else if (IsElement(local, "date-value")) {
            date = a[1];
        } else if (IsElement(local, "time-value")) {
            time = a[1];
        } else if (IsElement(local, "boolean-value")) {
            boolean = a[1];
        } else if (IsElement(local, "string-value")) {
            string = a[1];
        } else if (IsElement(local, "formula")) {
            formula = a[1];
        }
    }

    const char* value = nullptr;
    OdsCellKind kind = OdsCellKind::Text;
    if (extendedType != nullptr && IsElement(extendedType, "error")) {
        kind = OdsCellKind::ErrorValue;  // the paragraph shows which error
    } else if (type == nullptr || IsElement(type, "void")) {
        // no type: a text, if the cell shows one
    } else if (IsElement(type, "float") && IsTruthResult(formula, number)) {
        // TRUE() and comparisons of a converted workbook, stored as 1 or 0 and shown as TRUE or FALSE
        kind = OdsCellKind::Boolean;
        value = IsElement(number, "1") ? "true" : "false";
    } else if (IsElement(type, "float") || IsElement(type, "percentage") || IsElement(type, "currency")) {
        kind = OdsCellKind::Number;
        value = number != nullptr ? number : "";
    } else if (IsElement(type, "date")) {
        kind = OdsCellKind::Date;
        value = date != nullptr ? date : "";
    } else if (IsElement(type, "time")) {
        kind = OdsCellKind::Time;
        value = time != nullptr ? time : "";
    } else if (IsElement(type, "boolean")) {
        kind = OdsCellKind::Boolean;
        value = boolean != nullptr ? boolean : "";
    } else if (IsElement(type, "string")) {
        value = string;
    } else {
        Abort("unknown value type \"" + Shown(type) + "\" in row " + std::to_string(nextRow_));
        return;
    }

    cellDepth_ = depth_;
    cell_ = OdsCell{static_cast<std::uint32_t>(nextColumn_), static_cast<std::uint32_t>(repeat),
                    static_cast<std::uint32_t>(text_.size()), 0, kind};
    nextColumn_ = std::min(nextColumn_ + repeat, kPastColumns);
    cellTyped_ = kind != OdsCellKind::Text;
    cellHasValue_ = value != nullptr;
    paragraphSeen_ = false;
    if (cellHasValue_)
        AppendText(value);
}

void OdsSheetRows::EndCell()
{
    cellDepth_ = 0;
    cell_.length = static_cast<std::uint32_t>(text_.size() - cell_.offset);
    // an empty text is an empty cell; any other kind keeps even a missing value, to be refused when read
    if (!cellTyped_ && cell_.length == 0)
        return;
    if (cell_.column + (cell_.count - 1ull) > static_cast<unsigned long long>(kMaxSheetColumns)) {
        Abort("a cell with a value beyond the last column in row " + std::to_string(nextRow_));
        return;
    }
    cells_.push_back(cell_);
}

void OdsSheetRows::StartParagraph()
{
    paragraphDepth_ = depth_;
    if (cellHasValue_)
        return;
    // paragraphs are lines; white space at the start of one is not shown
    if (paragraphSeen_)
        AppendText("\n");
    paragraphSeen_ = true;
    afterSpace_ = true;
}

void OdsSheetRows::StartInline(const char* local, const char** attributes)
{
    if (IsElement(local, "note") || IsElement(local, "annotation") || IsElement(local, "frame")) {
        skipDepth_ = depth_;
        return;
    }
    if (cellHasValue_)
        return;
    if (IsElement(local, "s")) {
        long long count = 1;
        const char* c = FindAttribute(attributes, "c");
        if (c != nullptr && !ParseCount(c, kMaxCellBytes, count)) {
            Abort("bad space count \"" + Shown(c) + "\" in row " + std::to_string(nextRow_));
            return;
        }
        if (CellTextFits(static_cast<std::size_t>(count)))
            text_.append(static_cast<std::size_t>(count), ' ');
        afterSpace_ = true;
    } else if (IsElement(local, "tab")) {
        AppendText("\t");
        afterSpace_ = true;
    } else if (IsElement(local, "line-break")) {
        AppendText("\n");
        afterSpace_ = true;
    }
    // spans, links and fields show their text
}

void OdsSheetRows::OnText(const char* text, int length)
{
    if (paragraphDepth_ == 0 || skipDepth_ != 0 || cellHasValue_)
        return;
    // white space of the markup collapses to one space; text:s and text:tab write it out
    const std::string_view rest(text, static_cast<std::size_t>(length));
    std::size_t at = 0;
    while (at < rest.size()) {
        if (IsWhiteSpace(rest[at])) {
            if (!afterSpace_)
                AppendText(" ");
            afterSpace_ = true;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < rest.size() && !IsWhiteSpace(rest[end]))
            ++end;
        AppendText(rest.substr(at, end - at));
        afterSpace_ = false;
        at = end;
    }
}

void OdsSheetRows::AppendText(std::string_view text)
{
    if (CellTextFits(text.size()))
        text_.append(text);
}

bool OdsSheetRows::CellTextFits(std::size_t more)
{
    if (text_.size() - cell_.offset + more > kMaxCellBytes) {
        Abort("cell " +
              CellName(static_cast<int>(std::min<long long>(nextRow_, kMaxSheetRows)),
                       static_cast<int>(std::min<long long>(cell_.column, kMaxSheetColumns))) +
              " holds too long a text");
        return false;
    }
    if (text_.size() + more > kMaxRowBytes) {
        Abort("row " + std::to_string(nextRow_) + " holds too much text", ReadErrorKind::TooLarge);
        return false;
    }
    return true;
}

}  // namespace somvara
