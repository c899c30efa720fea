#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "generation/generation.h"

namespace somvara::desktop {

class WindowFrontEnd;

// Status texts and progress of a long command. A workbook of many lines reports
// every line; repainting for each would dominate the run, so the label and the bar
// change and pending events are processed at most every 30 ms, and the last text
// of each phase (a sheet, an annex) is always shown.
class StatusFeedback : public GenerationFeedback {
public:
    using Clock = std::chrono::steady_clock;

    explicit StatusFeedback(WindowFrontEnd& window);

    // "Atidarome failą" while the workbook opens.
    void Opening() override;
    // "Patikrinimas", shown at once, when it is open.
    void Opened() override;
    // Shows the text at once and lets the window repaint.
    void Show(const std::string& text);
    // "Patikriname įrašus: N" for every sheet line read.
    void LineRead(int lineNumber) override;
    void Checked(const CheckReport& /*check*/) override { Flush(); }
    // "Iš viso: N" and the bar's range for the declaration's rows.
    void ExportStarted(std::size_t total) override;
    // "Eksportuojame r įrašą"; the bar moves one step per row.
    void RowWritten(std::size_t rowNumber) override;
    // Shows whatever is still pending.
    void Flush();

private:
    enum class Pending { None, Line, Row };

    void Offer(Pending kind, std::size_t number);
    void ShowPending();
    void Shown();

    WindowFrontEnd& window_;
    Clock::time_point shownAt_;
    Pending pending_ = Pending::None;
    std::size_t pendingNumber_ = 0;
    Pending lastKind_ = Pending::None;
    std::size_t lastNumber_ = 0;
    int rowsWritten_ = 0;
};

}  // namespace somvara::desktop
