/*
 * Keeps readings of a workbook within limits, in two independent ways. A wrapper passes calls on
 * to another Workbook and checks the length of each text it returns, turning one that is too long
 * into a ReadError that names file, sheet and cell. A budget adds up the bytes of a declaration
 * across threads and throws once the total passes a bound worked out from the workbook's size.
 */
#include "workbook/bounded_texts.h"

#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "workbook/cell_name.h"
#include "workbook/line_texts.h"

namespace somvara {
namespace {

class TextBoundWorkbook : public Workbook {
public:
    TextBoundWorkbook(std::unique_ptr<Workbook> workbook, std::string file)
        : workbook_(std::move(workbook)), file_(std::move(file))
    {
    }

    std::vector<std::string> SheetNames() const override { return workbook_->SheetNames(); }

    void SelectSheet(std::string_view name) override
    {
        workbook_->SelectSheet(name);
        // Kept only for error messages, and set after the inner call so that a failed selection
        // leaves the former name.
        sheet_ = std::string(name);
    }

    std::string CellText(int row, int column) override
    {
        std::string text = workbook_->CellText(row, column);
        CheckLength(text, row, column);
        return text;
    }

    void LineTexts(int row, int firstColumn, std::span<std::string> texts) override
    {
        try {
            workbook_->LineTexts(row, firstColumn, texts);
        } catch (...) {
            // the cells left of the failing one are filled, the rest empty: a text too long
            // among them fails first, as it does when the cells are read one by one
            CheckLengths(row, firstColumn, texts);
            throw;
        }
        CheckLengths(row, firstColumn, texts);
    }

    int NextStoredRow(int row) override { return workbook_->NextStoredRow(row); }
    std::vector<int> StoredColumns(int row) override { return workbook_->StoredColumns(row); }

    bool ReadsSheetsInOnePass() const override { return workbook_->ReadsSheetsInOnePass(); }

    // the further readers are checked as this one is
    Opener SharedOpener() const override
    {
        Opener open = workbook_->SharedOpener();
        // An empty opener is passed on as empty; wrapped in the lambda it would look usable and
        // fail when called.
        if (!open)
            return {};
        // The lambda holds its own copy of the file name, so it doesn't depend on this object
        // staying alive.
        return [open = std::move(open), file = file_](std::stop_token stop) {
            return BoundCellTexts(open(std::move(stop)), file);
        };
    }

private:
    void CheckLength(const std::string& text, int row, int column) const
    {
        // no text of fewer bytes can be too long, so the count is rarely made
        if (text.size() > kLongestCellText) {
            // Bytes over the limit needn't mean units over it: 20000 two-byte letters take 40000
            // bytes but count 20000 and pass.
            const std::size_t length = Utf16Length(text);
            if (length > kLongestCellText)
                throw TooLong(length, row, column);
        }
    }

    void CheckLengths(int row, int firstColumn, std::span<std::string> texts) const
    {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].size() <= kLongestCellText)
                continue;
            const std::size_t length = Utf16Length(texts[i]);
            if (length > kLongestCellText) {
                // Leaves the line as a reader's own failure does, with texts only to the left of
                // the failing cell.
                ClearTextsFrom(texts, i);
                throw TooLong(length, row, firstColumn + static_cast<int>(i));
            }
        }
    }

    ReadError TooLong(std::size_t length, int row, int column) const
    {
        return ReadError(ReadErrorKind::TooLarge,
                         "the cell holds " + std::to_string(length) + " characters, more than a cell can hold (" +
                             std::to_string(kLongestCellText) + ")",
                         {file_, sheet_, CellName(row, column)});
    }

    std::unique_ptr<Workbook> workbook_;
    std::string file_;
    std::string sheet_;
};

// Rounds up, so a single byte shows as 1 MiB.
std::string Mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

}  // namespace

// Counts lead bytes instead of decoding: "aą€" is six bytes and three units, and a four-byte
// character adds two.
std::size_t Utf16Length(std::string_view text)
{
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // continuation bytes add nothing; a four-byte sequence is a surrogate pair
        if ((byte & 0xC0) != 0x80)
            ++length;
        if (byte >= 0xF0 && byte <= 0xF4)
            ++length;
    }
    return length;
}

std::unique_ptr<Workbook> BoundCellTexts(std::unique_ptr<Workbook> workbook, std::string file)
{
    return std::make_unique<TextBoundWorkbook>(std::move(workbook), std::move(file));
}

std::uint64_t OutputBound::BytesFor(std::uint64_t fileBytes) const
{
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Divides instead of multiplying, as the product could wrap round to a small limit. A bound
    // too large for 64 bits becomes the largest value; zero `times` is kept out of the division.
    if (times != 0 && fileBytes > (most - extra) / times)
        return most;
    return times * fileBytes + extra;
}

std::string OutputBound::Describe(std::uint64_t fileBytes) const
{
    return std::to_string(times) + " times the file plus " + Mebibytes(extra) + ", " + Mebibytes(BytesFor(fileBytes));
}

DeclarationBudget::DeclarationBudget(std::string file, std::uint64_t workbookBytes, OutputBound bound)
    : file_(std::move(file)), workbookBytes_(workbookBytes), bound_(bound)
{
}

void DeclarationBudget::Spend(std::uint64_t bytes, const std::string& sheet, const std::string& cell)
{
    const std::uint64_t limit = bound_.BytesFor(workbookBytes_);
    // fetch_add returns the total before this call, so `bytes` is added again to compare the new
    // one. Reaching the limit exactly is allowed. Threads need only a correct sum, not an order
    // between other data, so relaxed is enough. A refused amount stays counted.
    if (spent_.fetch_add(bytes, std::memory_order_relaxed) + bytes > limit)
        throw ReadError(ReadErrorKind::TooLarge, "the declaration would take more than " + Describe(),
                        {file_, sheet, cell});
}

// Give back only what was spent before: the counter is unsigned and would wrap below zero, making
// every later Spend fail.
void DeclarationBudget::GiveBack(std::uint64_t bytes) { spent_.fetch_sub(bytes, std::memory_order_relaxed); }

}  // namespace somvara
