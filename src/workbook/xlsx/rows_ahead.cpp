#include "workbook/xlsx/rows_ahead.h"

#include <climits>
#include <optional>
#include <utility>

namespace somvara {
namespace {

// a batch is a few hundred rows: handing it over costs little against parsing it, and
// the batches waiting hold about a MiB at most (a single long row aside)
constexpr std::size_t kBatchRows = 256;
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

XlsxRowsAhead::XlsxRowsAhead(const ZipPackage& package, std::unique_ptr<XlsxSheetRows> parser)
    : package_(package), parser_(std::move(parser)), batches_(kBatchesAhead), thread_([this] { Run(); })
{
}

XlsxRowsAhead::~XlsxRowsAhead()
{
    // the parser stops at its next row, or at once when it waits to hand a batch over
    stopping_.store(true, std::memory_order_relaxed);
    batches_.Close();
    thread_.join();
}

void XlsxRowsAhead::Run()
{
    try {
        for (;;) {
            Batch batch;
            ParseBatch(batch);
            if (batch.rows.empty() && !batch.ended && !batch.failure)
                return;  // stopped
            const bool last = batch.ended || batch.failure;
            if (!batches_.Push(std::move(batch)) || last)
                return;
        }
    } catch (...) {
        batches_.Fail(std::current_exception());
    }
}

void XlsxRowsAhead::ParseBatch(Batch& batch)
{
    // whatever stops the parser, running out of memory included, is the reader's to see
    try {
        XlsxSheetRows& parser = *parser_;
        while (batch.rows.size() < kBatchRows &&
               batch.text.size() + batch.cells.size() * sizeof(XlsxCell) < kBatchBytes) {
            if (stopping_.load(std::memory_order_relaxed))
                return;
            parser.LoadNextRow();
            if (parser.loadedRow_ == INT_MAX) {
                batch.ended = true;
                return;
            }
            batch.cells.insert(batch.cells.end(), parser.cells_.begin(), parser.cells_.end());
            batch.text += parser.text_;
            batch.rows.push_back({parser.loadedRow_, batch.cells.size(), batch.text.size()});
        }
    } catch (...) {
        batch.failure = std::current_exception();
        batch.steppedBack = parser_->steppedBack_;
    }
}

int XlsxRowsAhead::Next(std::vector<XlsxCell>& cells, std::string& text, bool& steppedBack)
{
    while (next_ == current_.rows.size()) {
        if (current_.ended)
            return INT_MAX;
        if (current_.failure) {
            steppedBack = steppedBack || current_.steppedBack;
            std::rethrow_exception(current_.failure);
        }
        // a cancelled read stops here rather than after the rows parsed ahead
        if (package_.StopRequested())
            throw ReadCancelled();
        std::optional<Batch> batch = batches_.Pop();
        if (!batch)
            return INT_MAX;
        current_ = std::move(*batch);
        next_ = 0;
    }
    const std::size_t cellsBegin = next_ == 0 ? 0 : current_.rows[next_ - 1].cellsEnd;
    const std::size_t textBegin = next_ == 0 ? 0 : current_.rows[next_ - 1].textEnd;
    const Row& row = current_.rows[next_++];
    const auto first = current_.cells.begin();
    cells.assign(first + static_cast<std::ptrdiff_t>(cellsBegin), first + static_cast<std::ptrdiff_t>(row.cellsEnd));
    text.assign(current_.text, textBegin, row.textEnd - textBegin);
    return row.number;
}

}  // namespace somvara
