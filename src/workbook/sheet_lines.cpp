#include "workbook/sheet_lines.h"

#include <utility>

#include "declaration/error.h"
#include "declaration/text.h"

namespace somvara {
namespace {

constexpr int kEmptyLinesToStop = 10;
constexpr int kBatchLines = 256;
// a batch of long texts ends early, so that the lines waiting hold a few MiB at most
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
constexpr std::size_t kQueuedBatches = 8;

}  // namespace

SheetLines::SheetLines(OpenedWorkbook& workbook, int firstColumn, int lastColumn, int lookBelowRows)
    : workbook_(workbook),
      firstColumn_(firstColumn),
      width_(static_cast<std::size_t>(lastColumn - firstColumn + 1)),
      lookBelowRows_(lookBelowRows),
      line_(width_),
      above_(width_),
      queue_(kQueuedBatches)
{
    thread_ = std::thread([this] { Produce(); });
}

SheetLines::~SheetLines()
{
    queue_.Close();
    thread_.join();
}

void SheetLines::Produce()
{
    // whatever goes wrong here, running out of memory included, is the caller's to see
    try {
        ProduceLines();
        queue_.Close();
    } catch (...) {
        queue_.Fail(std::current_exception());
    }
}

void SheetLines::ProduceLines()
{
    int row = kFirstLineRow;
    int empties = 0;
    for (bool last = false; !last;) {
        Batch batch;
        batch.firstRow = row;
        batch.places.resize(width_ * kBatchLines);
        batch.cells.resize(width_ * kBatchLines);
        std::exception_ptr error;
        std::size_t bytes = 0;
        try {
            while (batch.lines < kBatchLines && bytes < kBatchBytes && !last) {
                const std::size_t first = width_ * static_cast<std::size_t>(batch.lines);
                workbook_.LineTexts(row, firstColumn_, line_);
                for (std::size_t i = 0; i < width_; ++i) {
                    const std::string& held = line_[i];
                    const bool changed = held != above_[i];
                    // the batch's first line holds its own copy of every text, the others
                    // only of the texts that changed
                    if (changed || batch.lines == 0) {
                        batch.places[first + i] = {batch.texts.size(), held.size()};
                        batch.texts.insert(batch.texts.end(), held.begin(), held.end());
                        bytes += held.size();
                    } else {
                        batch.places[first + i] = batch.places[first - width_ + i];
                    }
                    batch.cells[first + i].changed = changed;
                }
                line_.swap(above_);
                empties = Trim(above_[0]).empty() ? empties + 1 : 0;
                last = empties >= kEmptyLinesToStop;
                ++batch.lines;
                ++row;
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // the lines read before the error still go first
            if (batch.lines > 0) {
                Seal(batch);
                queue_.Push(std::move(batch));
            }
            std::rethrow_exception(error);
        }
        batch.last = last;
        if (last)
            LookBelow(row, batch.below);
        Seal(batch);
        if (!queue_.Push(std::move(batch)))
            return;
    }
}

void SheetLines::Seal(Batch& batch)
{
    const std::size_t cells = batch.cells.size();
    const char* texts = batch.texts.data();
    for (std::size_t i = 0; i < cells; ++i)
        batch.cells[i].text = std::string_view(texts + batch.places[i].offset, batch.places[i].size);
}

void SheetLines::LookBelow(int row, LinesBelowStop& below)
{
    below.lastRowRead = row - 1;
    below.lastRowSearched = row - 1;
    // only the name column, for a bounded number of rows; what cannot be read there is
    // not part of the declaration and ends the search quietly, unless the lines read
    // above have to be read again
    try {
        for (const int end = row + lookBelowRows_; row < end; ++row) {
            if (!Trim(workbook_.CellText(row, firstColumn_)).empty()) {
                if (below.namedRows++ == 0)
                    below.firstNamedRow = row;
            }
            below.lastRowSearched = row;
        }
    } catch (const SheetRowsReordered&) {
        throw;
    } catch (const Error&) {
    }
}

bool SheetLines::Next(int& row, std::span<const LineCell>& cells)
{
    while (next_ >= current_.lines) {
        if (current_.last || finished_) {
            finished_ = true;
            return false;
        }
        std::optional<Batch> batch;
        try {
            batch = queue_.Pop();
        } catch (...) {
            finished_ = true;
            throw;
        }
        if (!batch) {
            finished_ = true;
            return false;
        }
        current_ = std::move(*batch);
        next_ = 0;
    }
    row = current_.firstRow + next_;
    cells = std::span<const LineCell>(&current_.cells[width_ * static_cast<std::size_t>(next_)], width_);
    ++next_;
    return true;
}

}  // namespace somvara
