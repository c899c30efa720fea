#include "workbook/import.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "workbook/line_check.h"

namespace somvara {
namespace {

// Unwinds the annex read when the caller gave up.
struct AnnexCancelled {};

// Reads sheet "GPM312 U" through a reader of its own on a helper thread, while the
// caller reads the payment sheet: the two sheets are parsed on the two cores.
class AnnexRead {
public:
    AnnexRead(ExcelApp::ReaderOpener open, TEilutes& list, NumberFormat format, bool checked)
        : open_(std::move(open)), list_(list), format_(format), excel_(format)
    {
        if (checked)
            check_.emplace();
        thread_ = std::thread([this] { Run(); });
    }

    ~AnnexRead()
    {
        cancelled_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    AnnexRead(const AnnexRead&) = delete;
    AnnexRead& operator=(const AnnexRead&) = delete;

    // Waits for the sheet, showing how far it got; its error (other than a missing sheet) comes out here.
    // Its findings go after those in `check`.
    void Finish(const LineProgress& progress, CheckReport* check)
    {
        int shown = 0;
        for (bool done = false; !done;) {
            {
                std::unique_lock lock(mutex_);
                done = finished_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
            const int line = line_.load(std::memory_order_relaxed);
            if (progress && line != shown) {
                shown = line;
                progress(line);
            }
        }
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        if (check && check_)
            check->Append(*check_);
    }

private:
    void Run()
    {
        try {
            excel_.CreateApplication();
            excel_.UseWorkbook(open_());
            int sheetNumber = 2;
            ReadSheetU(
                excel_, sheetNumber, list_, format_,
                [this](int line) {
                    if (cancelled_)
                        throw AnnexCancelled{};
                    line_.store(line, std::memory_order_relaxed);
                },
                check_ ? &*check_ : nullptr);
        } catch (const SheetNotFound&) {
            if (check_)
                NoteMissingSheet(*check_, SheetNames(2));
        } catch (const AnnexCancelled&) {
        } catch (...) {
            error_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
    }

    ExcelApp::ReaderOpener open_;
    TEilutes& list_;
    NumberFormat format_;
    std::optional<CheckReport> check_;
    ExcelApp excel_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> line_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

void ReadSheetOrNone(int sheetNumber, ExcelApp& excel, TEilutes& list, NumberFormat format,
                     const LineProgress& progress, CheckReport* check)
{
    try {
        if (sheetNumber == 1)
            ReadSheetL(excel, sheetNumber, list, format, progress, check);
        else
            ReadSheetU(excel, sheetNumber, list, format, progress, check);
    } catch (const SheetNotFound&) {
        if (check)
            NoteMissingSheet(*check, SheetNames(sheetNumber));
    }
}

}  // namespace

void ReadWorkbookSheets(ExcelApp& excel, RowLists& lists, bool emptyListsFirst, NumberFormat format,
                        const LineProgress& progress, CheckReport* check)
{
    // a workbook without one of the sheets simply has no lines of that annex;
    // every other error goes to the caller, so no declaration is written short of lines
    if (emptyListsFirst) {
        lists.EilutesL.clear();
        lists.EilutesU.clear();
    }
    if (ExcelApp::ReaderOpener open = excel.AnotherReader()) {
        AnnexRead annex(std::move(open), lists.EilutesU, format, check != nullptr);
        ReadSheetOrNone(1, excel, lists.EilutesL, format, progress, check);
        annex.Finish(progress, check);
        return;
    }
    ReadSheetOrNone(1, excel, lists.EilutesL, format, progress, check);
    ReadSheetOrNone(2, excel, lists.EilutesU, format, progress, check);
}

}  // namespace somvara
