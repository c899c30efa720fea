#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace somvara {

// One status line on a terminal, redrawn at most every 100 ms; silent when disabled.
class TerminalProgress {
public:
    TerminalProgress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    ~TerminalProgress() { Clear(); }

    // `text` makes the line of `count`, only when it is shown.
    void Show(std::string (*text)(std::size_t), std::size_t count);
    void Clear();

private:
    std::ostream& out_;
    bool enabled_;
    bool shown_ = false;
    unsigned calls_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace somvara
