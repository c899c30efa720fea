/*
 * Shows the progress of reading and exporting in a window without redrawing for every line or row.
 * Line and row numbers pass through Offer, which keeps just the newest and lets Flush show it once
 * enough time has passed. Fixed texts go through Show, which flushes first so that messages keep
 * their order.
 */
#include "desktop/status_feedback.h"

#include <algorithm>
#include <limits>

#include "desktop/front_end.h"
#include "generation/outcome_text.h"

namespace somvara::desktop {

namespace {

constexpr auto kShowEvery = std::chrono::milliseconds(30);

int ClampToInt(std::size_t value)
{
    // Compared as size_t before the cast, so a huge count becomes the largest int, not a negative
    // number.
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

StatusFeedback::StatusFeedback(WindowFrontEnd& window) : window_(window), shownAt_(Clock::now()) {}

void StatusFeedback::Opening() { window_.SetCaption(Control::lb_action, "Atidarome failą"); }

void StatusFeedback::Opened() { Show("Patikrinimas"); }

void StatusFeedback::Show(const std::string& text)
{
    Flush();
    window_.SetCaption(Control::lb_action, text);
    Shown();
}

void StatusFeedback::LineRead(int lineNumber)
{
    Offer(Pending::Line, static_cast<std::size_t>(std::max(lineNumber, 0)));
}

void StatusFeedback::ExportStarted(std::size_t total)
{
    // Must precede the reset: a row still pending would otherwise set the bar from the cleared
    // count.
    Flush();
    rowsWritten_ = 0;
    // a range of 0..0 would turn the bar into a busy indicator
    window_.SetProgressRange(std::max(ClampToInt(total), 1));
    window_.SetProgress(0);
    Show("Iš viso: " + std::to_string(total));
}

void StatusFeedback::RowWritten(std::size_t rowNumber) { Offer(Pending::Row, rowNumber); }

void StatusFeedback::Offer(Pending kind, std::size_t number)
{
    // numbering restarts with each sheet or annex: the last text of the one before shows first
    if (kind != lastKind_ || number <= lastNumber_)
        Flush();
    lastKind_ = kind;
    lastNumber_ = number;
    // Counts across annexes while the caption's number restarts: after 13 rows of one annex, row 1
    // of the next moves the bar to 14.
    if (kind == Pending::Row)
        ++rowsWritten_;
    pending_ = kind;
    pendingNumber_ = number;
    if (Clock::now() - shownAt_ >= kShowEvery)
        Flush();
}

void StatusFeedback::Flush()
{
    if (pending_ == Pending::None)
        return;
    ShowPending();
    Shown();
}

void StatusFeedback::Shown()
{
    window_.ProcessPendingEvents();
    // Taken after the events are handled, so time spent on them does not use up the interval.
    shownAt_ = Clock::now();
}

void StatusFeedback::ShowPending()
{
    if (pending_ == Pending::Line) {
        window_.SetCaption(Control::lb_action, LineReadText(pendingNumber_));
    } else {
        window_.SetCaption(Control::lb_action, RowWrittenText(pendingNumber_));
        window_.SetProgress(rowsWritten_);
    }
    pending_ = Pending::None;
}

}  // namespace somvara::desktop
