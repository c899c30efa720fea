#include "workbook/import.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "workbook/bounded_queue.h"
#include "workbook/line_check.h"
#include "workbook/read_cancelled.h"

namespace somvara {
namespace {

// Reads sheet "GPM312 U" through a reader of its own on a helper thread, while the
// caller reads the payment sheet: the two sheets are parsed on the two cores. Leaving
// it early stops the read, the opening of the workbook included, and waits only for that.
class AnnexRead {
public:
    AnnexRead(OpenedWorkbook::ReaderOpener open, std::shared_ptr<DeclarationBudget> budget, TEilutes& list,
              NumberFormat format, bool checked)
        : open_(std::move(open)),
          budget_(std::move(budget)),
          list_(list),
          format_(format),
          checked_(checked),
          outcome_(1)
    {
        thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    }

    ~AnnexRead()
    {
        thread_.request_stop();
        outcome_.Close();
    }

    AnnexRead(const AnnexRead&) = delete;
    AnnexRead& operator=(const AnnexRead&) = delete;

    // Waits for the sheet, showing how far it got; its error (other than a missing sheet) comes out here.
    // Its findings go after those in `check`.
    void Finish(const LineProgress& progress, CheckReport* check)
    {
        int shown = 0;
        for (bool done = false; !done;) {
            done = outcome_.WaitFor(std::chrono::milliseconds(50));
            const int line = line_.load(std::memory_order_relaxed);
            if (progress && line != shown) {
                shown = line;
                progress(line);
            }
        }
        std::optional<Outcome> outcome = outcome_.Pop();
        thread_.join();
        if (check && outcome && outcome->check)
            check->Append(*outcome->check);
    }

private:
    struct Outcome {
        std::optional<CheckReport> check;
    };

    void Run(std::stop_token stop)
    {
        // whatever goes wrong here, running out of memory included, is the caller's to see
        try {
            Outcome outcome;
            if (checked_)
                outcome.check.emplace();
            try {
                OpenedWorkbook workbook(open_(stop), budget_);
                ReadSheetU(
                    workbook, list_, format_,
                    [this, &stop](int line) {
                        if (stop.stop_requested())
                            throw ReadCancelled();
                        line_.store(line, std::memory_order_relaxed);
                    },
                    outcome.check ? &*outcome.check : nullptr);
            } catch (const SheetNotFound&) {
                if (outcome.check)
                    NoteMissingSheet(*outcome.check, SheetNames(2));
            }
            outcome_.Push(std::move(outcome));
            outcome_.Close();
        } catch (const ReadCancelled&) {
            outcome_.Close();
        } catch (...) {
            outcome_.Fail(std::current_exception());
        }
    }

    OpenedWorkbook::ReaderOpener open_;
    std::shared_ptr<DeclarationBudget> budget_;
    TEilutes& list_;
    NumberFormat format_;
    bool checked_;
    std::atomic<int> line_{0};
    BoundedQueue<Outcome> outcome_;
    std::jthread thread_;  // last: stopped and joined first
};

void ReadSheetOrNone(int sheetNumber, OpenedWorkbook& workbook, TEilutes& list, NumberFormat format,
                     const LineProgress& progress, CheckReport* check)
{
    try {
        if (sheetNumber == 1)
            ReadSheetL(workbook, list, format, progress, check);
        else
            ReadSheetU(workbook, list, format, progress, check);
    } catch (const SheetNotFound&) {
        if (check)
            NoteMissingSheet(*check, SheetNames(sheetNumber));
    }
}

}  // namespace

void ReadWorkbookSheets(OpenedWorkbook& workbook, RowLists& lists, bool emptyListsFirst, NumberFormat format,
                        const LineProgress& progress, CheckReport* check)
{
    // a workbook without one of the sheets simply has no lines of that annex;
    // every other error goes to the caller, so no declaration is written short of lines
    if (emptyListsFirst) {
        lists.EilutesL.clear();
        lists.EilutesU.clear();
    }
    if (OpenedWorkbook::ReaderOpener open = workbook.AnotherReader()) {
        AnnexRead annex(std::move(open), workbook.Budget(), lists.EilutesU, format, check != nullptr);
        ReadSheetOrNone(1, workbook, lists.EilutesL, format, progress, check);
        annex.Finish(progress, check);
        return;
    }
    ReadSheetOrNone(1, workbook, lists.EilutesL, format, progress, check);
    ReadSheetOrNone(2, workbook, lists.EilutesU, format, progress, check);
}

}  // namespace somvara
