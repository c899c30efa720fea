#include "cli/terminal_progress.h"

namespace somvara {

void TerminalProgress::Show(std::string (*text)(std::size_t), std::size_t count)
{
    // reading the clock on every line would cost more than the line itself
    if (!enabled_ || (calls_++ & 0xFF) != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100))
        return;
    last_ = now;
    shown_ = true;
    out_ << '\r' << text(count) << "\x1b[K" << std::flush;
}

void TerminalProgress::Clear()
{
    if (shown_)
        out_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

}  // namespace somvara
