#include "workbook/sheet_lines.h"

#include <utility>

#include "declaration/error.h"
#include "declaration/text.h"

namespace somvara {
namespace {

constexpr int kEmptyLinesToStop = 10;
constexpr int kBatchLines = 256;
constexpr std::size_t kQueuedBatches = 8;

}  // namespace

SheetLines::SheetLines(ExcelApp& excel, int firstColumn, int lastColumn, int lookBelowRows)
    : excel_(excel),
      firstColumn_(firstColumn),
      width_(static_cast<std::size_t>(lastColumn - firstColumn + 1)),
      lookBelowRows_(lookBelowRows)
{
    thread_ = std::thread([this] { Produce(); });
}

SheetLines::~SheetLines()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    drained_.notify_all();
    thread_.join();
}

void SheetLines::Produce()
{
    int row = kFirstLineRow;
    int empties = 0;
    for (bool last = false; !last;) {
        Batch batch;
        batch.firstRow = row;
        batch.cells.resize(width_ * kBatchLines);
        try {
            while (batch.lines < kBatchLines && !last) {
                std::string* line = &batch.cells[width_ * static_cast<std::size_t>(batch.lines)];
                for (std::size_t i = 0; i < width_; ++i)
                    line[i] = excel_.CellText(row, firstColumn_ + static_cast<int>(i));
                empties = Trim(line[0]).empty() ? empties + 1 : 0;
                last = empties >= kEmptyLinesToStop;
                ++batch.lines;
                ++row;
            }
        } catch (...) {
            batch.error = std::current_exception();
            last = true;
        }
        batch.last = last;
        if (last && !batch.error)
            LookBelow(row, batch.below);
        if (!Push(std::move(batch)))
            return;
    }
}

void SheetLines::LookBelow(int row, LinesBelowStop& below)
{
    below.lastRowRead = row - 1;
    below.lastRowSearched = row - 1;
    // only the name column, for a bounded number of rows; what cannot be read there is
    // not part of the declaration and ends the search quietly
    try {
        for (const int end = row + lookBelowRows_; row < end; ++row) {
            if (!Trim(excel_.CellText(row, firstColumn_)).empty()) {
                if (below.namedRows++ == 0)
                    below.firstNamedRow = row;
            }
            below.lastRowSearched = row;
        }
    } catch (const Error&) {
    }
}

bool SheetLines::Push(Batch batch)
{
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return cancelled_ || queue_.size() < kQueuedBatches; });
    if (cancelled_)
        return false;
    queue_.push_back(std::move(batch));
    lock.unlock();
    filled_.notify_one();
    return true;
}

bool SheetLines::Next(int& row, std::span<const std::string>& cells)
{
    while (next_ >= current_.lines) {
        if (current_.error) {
            finished_ = true;
            std::rethrow_exception(std::exchange(current_.error, nullptr));
        }
        if (current_.last || finished_) {
            finished_ = true;
            return false;
        }
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [this] { return !queue_.empty(); });
        current_ = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        drained_.notify_one();
        next_ = 0;
    }
    row = current_.firstRow + next_;
    cells = std::span<const std::string>(&current_.cells[width_ * static_cast<std::size_t>(next_)], width_);
    ++next_;
    return true;
}

}  // namespace somvara
