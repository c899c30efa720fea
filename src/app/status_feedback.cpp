/*
 * Shows progress without repainting for each line or row. Offer holds the newest number as pending
 * and Flush puts it on screen once 30 ms have passed since the last showing, or earlier when the
 * numbering starts over. Show and ExportStarted flush first, so a waiting text is not lost behind
 * the new one.
 */
#include "app/status_feedback.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace somvara {

namespace {

constexpr qint64 kShowEveryMs = 30;

// A plain cast could turn a huge count negative; 3000000000 becomes 2147483647 instead.
int ClampToInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

StatusFeedback::StatusFeedback(QLabel& label, QProgressBar& bar) : label_(label), bar_(bar) { sinceShown_.start(); }

void StatusFeedback::Show(const QString& text)
{
    Flush();
    label_.setText(text);
    QCoreApplication::processEvents();
    sinceShown_.restart();
}

void StatusFeedback::LineRead(int lineNumber)
{
    Offer(Pending::Line, static_cast<std::size_t>(std::max(lineNumber, 0)));
}

void StatusFeedback::ExportStarted(std::size_t total)
{
    // Before the reset below: a waiting row would otherwise set the bar from a count of 0.
    Flush();
    rowsWritten_ = 0;
    // a range of 0..0 would turn the bar into a busy indicator
    bar_.setRange(0, std::max(ClampToInt(total), 1));
    bar_.setValue(0);
    Show(QStringLiteral("Iš viso: %1").arg(total));
}

void StatusFeedback::RowWritten(std::size_t rowNumber) { Offer(Pending::Row, rowNumber); }

// After rows 1 and 2 of one annex comes row 1 of the next: 1 <= 2, so a waiting "2" is shown
// before it is replaced.
void StatusFeedback::Offer(Pending kind, std::size_t number)
{
    // numbering restarts with each sheet or annex: the last text of the one before shows first
    if (kind != lastKind_ || number <= lastNumber_)
        Flush();
    lastKind_ = kind;
    lastNumber_ = number;
    // Counted even when the text is skipped, and across annexes, because the row number starts
    // again while the bar must go on.
    if (kind == Pending::Row)
        ++rowsWritten_;
    pending_ = kind;
    pendingNumber_ = number;
    if (sinceShown_.elapsed() >= kShowEveryMs)
        Flush();
}

void StatusFeedback::Flush()
{
    if (pending_ == Pending::None)
        return;
    ShowPending();
    // ShowPending has already cleared pending_, so a call made from an event handled here finds
    // nothing to show twice.
    QCoreApplication::processEvents();
    sinceShown_.restart();
}

void StatusFeedback::ShowPending()
{
    if (pending_ == Pending::Line) {
        label_.setText(QStringLiteral("Patikriname įrašus: %1").arg(pendingNumber_));
    } else {
        label_.setText(QStringLiteral("Eksportuojame %1 įrašą").arg(pendingNumber_));
        bar_.setValue(rowsWritten_);
    }
    pending_ = Pending::None;
}

}  // namespace somvara
