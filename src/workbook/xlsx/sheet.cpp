#include "workbook/xlsx/sheet.h"

#include <algorithm>
#include <climits>

#include "workbook/cell_name.h"
#include "workbook/usable_cores.h"
#include "workbook/workbook.h"
#include "workbook/package/inflate_ahead.h"
#include "workbook/xlsx/rows_ahead.h"
#include "workbook/xlsx/sorted_sheet.h"
#include "workbook/xlsx/text.h"

namespace somvara {
namespace {

// one cell holds at most 32767 characters, written escaped at worst
constexpr std::size_t kMaxCellBytes = 256 * 1024;
constexpr std::size_t kMaxRowBytes = 16 * 1024 * 1024;
constexpr std::size_t kInflateChunkBytes = 256 * 1024;

// names and types are a few bytes: compared in place rather than by a call
bool Is(const char* local, const char* name)
{
    for (; *name != '\0'; ++local, ++name)
        if (*local != *name)
            return false;
    return *local == '\0';
}

// Reads an unsigned decimal of at most `limit`; false for anything else.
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
    return true;
}

}  // namespace

XlsxSheetRows::XlsxSheetRows(const ZipPackage& package, std::string part, std::shared_ptr<const XlsxSortedSheet> sorted)
    : package_(package), part_(std::move(part)), sorted_(std::move(sorted))
{
    SetMaxTokenBytes(package_.limits().maxTokenBytes);
    UseSheetScanner(SheetScannerEnabled());
    if (!sorted_)
        Restart();
}

XlsxSheetRows::XlsxSheetRows(ParseHere, const ZipPackage& package, std::string part, std::unique_ptr<PartSource> stream)
    : package_(package), part_(std::move(part)), stream_(std::move(stream))
{
    SetMaxTokenBytes(package_.limits().maxTokenBytes);
    UseSheetScanner(SheetScannerEnabled());
    Reset();
}

XlsxSheetRows::~XlsxSheetRows() = default;

void XlsxSheetRows::Restart(bool ahead)
{
    // the thread parsing ahead reads the package: it stops before the part is opened again
    ahead_.reset();
    stream_.reset();
    Reset();
    loadedRow_ = previousRow_ = parsingRow_ = lastColumn_ = nextRow_ = 0;
    nextRowEnded_ = false;
    ended_ = inSheetData_ = inRow_ = inCell_ = inInline_ = sawInline_ = inPhonetic_ = capture_ = rowReady_ =
        rowParsed_ = gathering_ = steppedBack_ = false;
    cells_.clear();
    text_.clear();
    failure_.reset();
    auto stream = std::make_unique<PartStream>(package_, part_, package_.limits().sheetPartBytes);
    if (stream->size() < package_.limits().inflateAheadBytes) {
        stream_ = std::move(stream);
        return;
    }
    // the parser may inflate on a thread apart where that thread gets a core of its own
    if (!ahead || UsableCores() >= package_.limits().inflateApartCores)
        stream_ = std::make_unique<InflateAhead>(std::move(stream), kInflateChunkBytes);
    else
        stream_ = std::move(stream);
    if (ahead) {
        std::unique_ptr<XlsxSheetRows> parser(new XlsxSheetRows(ParseHere{}, package_, part_, std::move(stream_)));
        ahead_ = std::make_unique<XlsxRowsAhead>(package_, std::move(parser));
    }
}

int XlsxSheetRows::LoadRowFrom(int row)
{
    if (sorted_)
        return LoadSortedRowFrom(row);
    const int found = LoadStreamedRowFrom(row);
    if (!steppedBack_) {
        highestGiven_ = std::max(highestGiven_, found == 0 ? kMaxSheetRows : found);
        return found;
    }
    try {
        SortPart();
    } catch (const ReadError& error) {
        failure_ = error;
        throw;
    }
    // rows given before the step back stand only when nothing written later falls among them
    const int firstLate = sorted_->FirstRowWrittenLate();
    if (firstLate != 0 && firstLate <= highestGiven_)
        throw SheetRowsReordered("cells of row " + std::to_string(firstLate) +
                                 " are stored further down the sheet, after rows already read");
    return LoadSortedRowFrom(row);
}

int XlsxSheetRows::LoadStreamedRowFrom(int row)
{
    // a damaged part stays damaged: asking past the damage gives the same error
    if (failure_ && loadedRow_ < row && row > previousRow_)
        throw *failure_;
    try {
        if (row <= previousRow_)
            Restart();
        while (loadedRow_ < row)
            LoadNextRow();
    } catch (const ReadError& error) {
        if (steppedBack_)
            return 0;
        failure_ = error;
        throw;
    }
    return loadedRow_ == INT_MAX ? 0 : loadedRow_;
}

int XlsxSheetRows::LoadSortedRowFrom(int row)
{
    // the loaded row is the first at or after any row from the one it was looked up for
    if (row < sortedFrom_ || row > loadedRow_) {
        const int found = sorted_->LoadRowFrom(row, cells_, text_);
        loadedRow_ = found == 0 ? INT_MAX : found;
        sortedFrom_ = row;
        hint_ = 0;
    }
    return loadedRow_ == INT_MAX ? 0 : loadedRow_;
}

void XlsxSheetRows::SortPart()
{
    auto sorted = std::make_shared<XlsxSortedSheet>(package_.limits().sortedSheetBytes);
    Restart(false);
    gathering_ = true;
    for (LoadNextRow(); loadedRow_ != INT_MAX; LoadNextRow())
        sorted->AddRow(loadedRow_, cells_, text_);
    sorted->Sort();
    gathering_ = false;
    stream_.reset();
    sorted_ = std::move(sorted);
    loadedRow_ = sortedFrom_ = 0;
}

const XlsxCell* XlsxSheetRows::Find(int row, int column)
{
    // cells are mostly asked for in the row just loaded, which loading again would leave as it is
    const bool loaded = !sorted_ && !steppedBack_ && row == loadedRow_ && row > previousRow_ && row <= highestGiven_;
    if (!loaded && LoadRowFrom(row) != row)
        return nullptr;

    const auto wanted = static_cast<std::uint32_t>(column);
    // cells come in column order and are asked for left to right
    std::size_t at = hint_ < cells_.size() && cells_[hint_].column <= wanted ? hint_ : 0;
    for (; at < cells_.size() && cells_[at].column < wanted; ++at) {
    }
    hint_ = at;
    return at < cells_.size() && cells_[at].column == wanted ? &cells_[at] : nullptr;
}

std::string_view XlsxSheetRows::TextValue(const XlsxCell& cell)
{
    const std::string_view raw = RawValue(cell);
    if (raw.find("_x") == std::string_view::npos)
        return raw;
    decoded_.assign(raw);
    DecodeEscapedCharacters(decoded_);
    return decoded_;
}

void XlsxSheetRows::LoadNextRow()
{
    previousRow_ = loadedRow_;
    cells_.clear();
    text_.clear();
    hint_ = 0;
    if (ahead_) {
        loadedRow_ = ahead_->Next(cells_, text_, steppedBack_);
        return;
    }
    if (!ended_) {
        rowReady_ = false;
        if (nextRow_ != 0) {
            // the start of this row was parsed while finding the end of the one before
            parsingRow_ = nextRow_;
            nextRow_ = 0;
            lastColumn_ = 0;
            inRow_ = !nextRowEnded_;
            rowParsed_ = nextRowEnded_;
            nextRowEnded_ = false;
        }
        while (!rowReady_ && Feed(*stream_)) {
        }
        if (!rowReady_ && rowParsed_) {
            rowParsed_ = false;
            rowReady_ = true;
        }
        if (rowReady_) {
            loadedRow_ = parsingRow_;
            return;
        }
        ended_ = true;
        // inflate what follows the rows too, so that the part's checksum is checked
        char rest[4096];
        while (stream_->Read(rest, sizeof rest) > 0) {
        }
    }
    loadedRow_ = INT_MAX;
}

void XlsxSheetRows::OnStart(const char* name, const char** attributes)
{
    // a name of one letter has no prefix to drop
    const char* local = name[1] == '\0' ? name : LocalName(name);
    if (local[0] != '\0' && local[1] == '\0') {
        // the elements of every cell: <c>, <v>, and <t> of an inline string
        if (local[0] == 'c') {
            if (inRow_)
                StartCell(attributes);
        } else if (local[0] == 'v') {
            if (inCell_ && !inInline_ && !sawInline_)
                capture_ = true;
        } else if (local[0] == 't') {
            if (inInline_ && !inPhonetic_)
                capture_ = true;
        }
        return;
    }
    switch (local[0]) {
    case 'i':
        if (inCell_ && Is(local, "is")) {
            // the inline string is the value; a stray <v> beside it is not
            text_.resize(cell_.offset);
            inInline_ = sawInline_ = true;
        }
        break;
    case 'r':
        if (inSheetData_ && !inRow_ && Is(local, "row"))
            StartRow(attributes);
        else if (inInline_ && Is(local, "rPh"))
            inPhonetic_ = true;
        break;
    case 's':
        if (Is(local, "sheetData"))
            inSheetData_ = true;
        break;
    default: break;
    }
}

void XlsxSheetRows::OnEnd(const char* name)
{
    const char* local = name[1] == '\0' ? name : LocalName(name);
    if (local[0] != '\0' && local[1] == '\0') {
        if (local[0] == 'c') {
            if (inCell_)
                EndCell();
        } else if (local[0] == 'v' || local[0] == 't') {
            capture_ = false;
        }
        return;
    }
    switch (local[0]) {
    case 'i':
        if (Is(local, "is"))
            inInline_ = false;
        break;
    case 'r':
        if (inRow_ && Is(local, "row")) {
            // the row is complete only when a row of another number starts or the rows end
            inRow_ = false;
            rowParsed_ = true;
        } else if (nextRow_ != 0 && Is(local, "row")) {
            // the parser stopped at the start of an empty <row/>; its end still comes at once
            nextRowEnded_ = true;
        } else if (Is(local, "rPh")) {
            inPhonetic_ = false;
        }
        break;
    case 's':
        if (Is(local, "sheetData"))
            Finish();
        break;
    default: break;
    }
}

void XlsxSheetRows::OnText(const char* text, int length)
{
    if (!capture_)
        return;
    const auto size = static_cast<std::size_t>(length);
    if (text_.size() - cell_.offset + size > kMaxCellBytes) {
        Abort("cell " + CellName(parsingRow_, static_cast<int>(cell_.column)) + " holds too long a value",
              ReadErrorKind::TooLarge);
        return;
    }
    if (text_.size() + size > kMaxRowBytes) {
        Abort("row " + std::to_string(parsingRow_) + " holds too much text", ReadErrorKind::TooLarge);
        return;
    }
    text_.append(text, size);
}

void XlsxSheetRows::StartRow(const char** attributes)
{
    long long number = parsingRow_ + 1;
    const char* r = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        const char* local = (*a)[1] == '\0' ? *a : LocalName(*a);
        if (local[0] == 'r' && local[1] == '\0') {
            r = a[1];
            break;
        }
    }
    if (r != nullptr && !ParseCount(r, kMaxSheetRows, number)) {
        Abort("bad row number \"" + std::string(r).substr(0, 32) + "\"");
        return;
    }
    if (number > kMaxSheetRows) {
        Abort("row number beyond the last row of a sheet");
        return;
    }
    if (rowParsed_ && number == parsingRow_) {
        // some writers put each cell of a row in a row element of its own
        inRow_ = true;
        return;
    }
    if (number <= parsingRow_ && !gathering_) {
        steppedBack_ = true;
        Abort("row " + std::to_string(number) + " comes after row " + std::to_string(parsingRow_));
        return;
    }
    if (rowParsed_) {
        rowParsed_ = false;
        rowReady_ = true;
        nextRow_ = static_cast<int>(number);
        Suspend();
        return;
    }
    parsingRow_ = static_cast<int>(number);
    lastColumn_ = 0;
    inRow_ = true;
}

void XlsxSheetRows::StartCell(const char** attributes)
{
    const char* reference = nullptr;
    const char* type = nullptr;
    const char* style = nullptr;
    for (const char** a = attributes; *a != nullptr; a += 2) {
        // "r", "t" and "s" stand mostly without a prefix
        const char* local = a[0][1] == '\0' ? a[0] : LocalName(a[0]);
        if (local[1] != '\0')
            continue;
        if (local[0] == 'r')
            reference = a[1];
        else if (local[0] == 't')
            type = a[1];
        else if (local[0] == 's')
            style = a[1];
    }

    long long column = lastColumn_ + 1;
    long long row = parsingRow_;
    if (reference != nullptr) {
        // letters then the row's own number: "B12"
        const char* p = reference;
        column = 0;
        for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
            column = column * 26 + ((*p | 0x20) - 'a' + 1);
            if (column > kMaxSheetColumns)
                break;
        }
        if (p == reference || column > kMaxSheetColumns || !ParseCount(p, kMaxSheetRows, row) || row < 1) {
            Abort("bad cell reference \"" + std::string(reference).substr(0, 32) + "\" in row " +
                  std::to_string(parsingRow_));
            return;
        }
    }
    // a cell may name another row than its row element's: it belongs where it names
    const bool misplaced = row != parsingRow_;
    if (column > kMaxSheetColumns) {
        Abort("a cell beyond the last column in row " + std::to_string(parsingRow_));
        return;
    }
    if (column <= lastColumn_ && !gathering_ && !misplaced) {
        steppedBack_ = true;
        Abort("cell " + CellName(parsingRow_, static_cast<int>(column)) + " is out of order");
        return;
    }

    XlsxCellKind kind = XlsxCellKind::Number;
    if (type != nullptr) {
        // by the first letter, then the whole name
        bool known = true;
        switch (type[0]) {
        case 's':
            if (type[1] == '\0')
                kind = XlsxCellKind::SharedString;
            else if (Is(type, "str"))
                kind = XlsxCellKind::Text;
            else
                known = false;
            break;
        case 'i':
            known = std::strcmp(type, "inlineStr") == 0;  // one call, not a loop of nine
            kind = XlsxCellKind::Text;
            break;
        case 'b':
            known = type[1] == '\0';
            kind = XlsxCellKind::Boolean;
            break;
        case 'e':
            known = type[1] == '\0';
            kind = XlsxCellKind::ErrorValue;
            break;
        case 'd':
            known = type[1] == '\0';
            kind = XlsxCellKind::IsoDate;
            break;
        case 'n': known = type[1] == '\0'; break;
        default: known = false;
        }
        if (!known) {
            Abort("unknown cell type \"" + std::string(type).substr(0, 32) + "\"");
            return;
        }
    }
    long long styleIndex = 0;
    // an empty style attribute is the default style
    if (style != nullptr && *style != '\0' && !ParseCount(style, UINT32_MAX, styleIndex)) {
        Abort("bad style index in cell " + CellName(parsingRow_, static_cast<int>(column)));
        return;
    }

    if (!misplaced)
        lastColumn_ = static_cast<int>(column);
    cell_ = XlsxCell{static_cast<std::uint32_t>(column),
                     static_cast<std::uint32_t>(styleIndex),
                     static_cast<std::uint32_t>(text_.size()),
                     0,
                     kind,
                     static_cast<std::uint32_t>(row)};
    inCell_ = true;
}

void XlsxSheetRows::EndCell()
{
    inCell_ = inInline_ = sawInline_ = inPhonetic_ = capture_ = false;
    cell_.length = static_cast<std::uint32_t>(text_.size() - cell_.offset);
    // a cell with a format but no value is empty
    if (cell_.length == 0)
        return;
    // a value in another row than its element's is put in place with the whole part in order
    if (cell_.row != static_cast<std::uint32_t>(parsingRow_) && !gathering_) {
        steppedBack_ = true;
        Abort("cell " + CellName(static_cast<int>(cell_.row), static_cast<int>(cell_.column)) + " is stored in row " +
              std::to_string(parsingRow_));
        return;
    }
    cells_.push_back(cell_);
}

}  // namespace somvara
