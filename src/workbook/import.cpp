#include "workbook/import.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace somvara {
namespace {

// Unwinds the annex read when the caller gave up.
struct AnnexCancelled {};

// Reads sheet "GPM312 U" through a reader of its own on a helper thread, while the
// caller reads the payment sheet: the two sheets are parsed on the two cores.
class AnnexRead {
public:
    AnnexRead(ExcelApp::ReaderOpener open, TEilutes& list, NumberFormat format)
        : open_(std::move(open)), list_(list), format_(format), excel_(format)
    {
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
    void Finish(const LineProgress& progress)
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
    }

private:
    void Run()
    {
        try {
            excel_.CreateApplication();
            excel_.UseWorkbook(open_());
            int sheetNumber = 2;
            ReadSheetU(excel_, sheetNumber, list_, format_, [this](int line) {
                if (cancelled_)
                    throw AnnexCancelled{};
                line_.store(line, std::memory_order_relaxed);
            });
        } catch (const SheetNotFound&) {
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
    ExcelApp excel_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> line_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

void ReadPaymentSheet(ExcelApp& excel, TEilutes& list, NumberFormat format, const LineProgress& progress)
{
    int sheetNumber = 1;
    try {
        ReadSheetL(excel, sheetNumber, list, format, progress);
    } catch (const SheetNotFound&) {
    }
}

}  // namespace

void ReadWorkbookSheets(ExcelApp& excel, RowLists& lists, bool emptyListsFirst, NumberFormat format,
                        const LineProgress& progress)
{
    // a workbook without one of the sheets simply has no lines of that annex;
    // every other error goes to the caller, so no declaration is written short of lines
    if (emptyListsFirst) {
        lists.EilutesL.clear();
        lists.EilutesU.clear();
    }
    if (ExcelApp::ReaderOpener open = excel.AnotherReader()) {
        AnnexRead annex(std::move(open), lists.EilutesU, format);
        ReadPaymentSheet(excel, lists.EilutesL, format, progress);
        annex.Finish(progress);
        return;
    }
    ReadPaymentSheet(excel, lists.EilutesL, format, progress);
    int sheetNumber = 2;
    try {
        ReadSheetU(excel, sheetNumber, lists.EilutesU, format, progress);
    } catch (const SheetNotFound&) {
    }
}

}  // namespace somvara
