/*
 * Gives the program UTF-8 arguments and output on Windows through the wide-character system calls.
 * Stream decides on each call: a redirected output keeps its std stream, while a console gets a
 * ConsoleBuffer, which gathers text in pending_ and writes it wide at a newline, a flush or its
 * destruction.
 */
#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <streambuf>

#include "cli/console.h"

namespace somvara {
namespace {

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which tells them from a console.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::string Utf8(const wchar_t* text)
{
    // With -1 the count includes the terminating zero, hence length - 1 for the string; the second
    // call writes that zero over the string's own terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? static_cast<std::size_t>(length - 1) : 0, '\0');
    if (!utf8.empty())
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Where a text may be cut without splitting a UTF-8 sequence: before an unfinished last one.
std::size_t WholeCharactersEnd(const std::string& text)
{
    // Walks back to the last lead byte: for "a" E2 80 it finds E2 at back = 2, which needs 3
    // bytes, and returns 1. Without a lead byte in the last four, the whole text passes.
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

// A console shows UTF-8 right whatever its code page when the text is written wide.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE handle) : handle_(handle) {}
    ~ConsoleBuffer() override { sync(); }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            pending_ += traits_type::to_char_type(c);
            if (c == '\n')
                sync();
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        pending_.append(text, static_cast<std::size_t>(count));
        if (pending_.find('\n') != std::string::npos)
            sync();
        return count;
    }

    int sync() override
    {
        // An unfinished character stays in pending_ until its remaining bytes arrive.
        const std::size_t end = WholeCharactersEnd(pending_);
        if (end == 0)
            return 0;
        const int length = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), wide.data(), length);
        pending_.erase(0, end);
        DWORD written = 0;
        return WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ? 0 : -1;
    }

private:
    HANDLE handle_;
    std::string pending_;
};

std::ostream& Stream(DWORD which, std::ostream& redirected)
{
    const HANDLE handle = GetStdHandle(which);
    if (!IsConsole(handle))
        return redirected;
    // Static, so pending text survives between calls; the buffers are made before the streams that
    // point to them and destroyed after them.
    static ConsoleBuffer outBuffer(GetStdHandle(STD_OUTPUT_HANDLE));
    static ConsoleBuffer errBuffer(GetStdHandle(STD_ERROR_HANDLE));
    static std::ostream out(&outBuffer);
    static std::ostream err(&errBuffer);
    return which == STD_OUTPUT_HANDLE ? out : err;
}

}  // namespace

// the narrow argv holds the arguments in the ANSI code page, which has no room for every letter
std::vector<std::string> ProgramArguments(int, char**)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i)
        args.push_back(Utf8(wide[i]));
    // CommandLineToArgvW leaves the freeing of its array to the caller.
    LocalFree(wide);
    return args;
}

std::ostream& ConsoleOut() { return Stream(STD_OUTPUT_HANDLE, std::cout); }

std::ostream& ConsoleErr() { return Stream(STD_ERROR_HANDLE, std::cerr); }

bool ErrorsShownOnConsole() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace somvara
