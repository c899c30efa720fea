/*
 * Drives StatusFeedback through a check phase and an export phase against a FakeFrontEnd, which
 * records captions, progress and the runs of pending events. Counts arrive far more often than
 * they may be painted, so the tests ask for few repaints and still for the last text of each
 * phase.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/status_feedback.h"
#include "fake_front_end.h"

namespace {

using somvara::desktop::Control;
using somvara::desktop::StatusFeedback;
using somvara::desktop::testing::FakeFrontEnd;

TEST(StatusFeedback, LastTextOfEachPhaseIsShownAndRepaintsAreFew)
{
    FakeFrontEnd front;
    StatusFeedback feedback(front);
    feedback.Show("Patikrinimas");
    int reports = 0;
    for (int line = 1; line <= 20000; ++line, ++reports)
        feedback.LineRead(line);
    // the second sheet read beside the first reports only now and then
    for (int line : {7000, 14000}) {
        feedback.LineRead(line);
        ++reports;
    }
    feedback.Flush();
    feedback.ExportStarted(3500);
    for (std::size_t row = 1; row <= 3000; ++row, ++reports)
        feedback.RowWritten(row);
    // The row count starts again at 1 for a second list: the caption drops back to 500, while the
    // bar must go on to 3000 + 500 = 3500.
    for (std::size_t row = 1; row <= 500; ++row, ++reports)
        feedback.RowWritten(row);
    feedback.Flush();

    const std::vector<std::string>& shown = front.actionCaptions;
    for (const char* text : {"Patikrinimas", "Patikriname įrašus: 20000", "Patikriname įrašus: 14000", "Iš viso: 3500",
                             "Eksportuojame 3000 įrašą", "Eksportuojame 500 įrašą"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
    EXPECT_EQ(shown.back(), "Eksportuojame 500 įrašą");
    // The reports add up to 20000 + 2 + 3000 + 500 = 23502, so fewer than 1175 event runs are
    // allowed.
    EXPECT_LT(front.pendingEventRuns, reports / 20);
    EXPECT_EQ(front.pendingEventRuns, static_cast<int>(shown.size()));
    EXPECT_EQ(front.progressMaximum, 3500);
    EXPECT_EQ(front.progress, 3500);
}

TEST(StatusFeedback, EmptyDeclarationKeepsTheBarADeterminateOne)
{
    FakeFrontEnd front;
    StatusFeedback feedback(front);
    feedback.ExportStarted(0);
    // With no rows the maximum is 1 rather than 0, so the bar has a real range and stands empty.
    EXPECT_EQ(front.progressMaximum, 1);
    EXPECT_EQ(front.progress, 0);
    EXPECT_EQ(front.actionCaptions.back(), "Iš viso: 0");
}

}  // namespace
