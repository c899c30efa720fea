#include <windows.h>

#include <algorithm>
#include <string>

#include "desktop/system_text.h"
#include "ui/wide_text.h"

namespace somvara::desktop {

using ui::Utf8;
using ui::Wide;

namespace {

// Bytes in the code page as UTF-16; none when one of them has no character there.
std::optional<std::wstring> Decode(UINT codePage, std::string_view bytes)
{
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return wide;
}

bool SingleByte(UINT codePage)
{
    CPINFO info{};
    return GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

std::wstring& SortingLocale()
{
    static std::wstring locale;
    return locale;
}

}  // namespace

std::string AnsiToUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const UINT codePage = GetACP();
    if (const auto wide = Decode(codePage, bytes))
        return Utf8(*wide);
    if (!SingleByte(codePage)) {
        // a multi-byte code page cannot be split at bytes: let the system put its own substitutes
        std::wstring wide(bytes.size(), L'\0');
        const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                               static_cast<int>(wide.size()));
        wide.resize(static_cast<std::size_t>(std::max(length, 0)));
        return Utf8(wide);
    }
    // byte by byte, so one unassigned byte does not blank its whole line
    std::wstring wide;
    for (const char byte : bytes) {
        const auto one = Decode(codePage, std::string_view(&byte, 1));
        wide += one ? *one : std::wstring(1, L'\xFFFD');
    }
    return Utf8(wide);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text)
{
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8)
        return std::string(text);
    const std::wstring wide = Wide(text);
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    BOOL lacksCharacter = FALSE;
    // no best fit: "ė" must not quietly become "e" in another code page
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lacksCharacter);
    if (length <= 0 || lacksCharacter)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

int CompareIgnoringCase(std::string_view a, std::string_view b)
{
    const std::wstring wideA = Wide(a);
    const std::wstring wideB = Wide(b);
    const wchar_t* locale = SortingLocale().empty() ? LOCALE_NAME_USER_DEFAULT : SortingLocale().c_str();
    const int order = CompareStringEx(locale, NORM_IGNORECASE, wideA.data(), static_cast<int>(wideA.size()),
                                      wideB.data(), static_cast<int>(wideB.size()), nullptr, nullptr, 0);
    if (order == 0)
        // an unknown locale name: the order of the characters, case folded
        return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                    static_cast<int>(wideB.size()), TRUE) -
               CSTR_EQUAL;
    return order - CSTR_EQUAL;
}

void UseSortingLocale(const std::string& locale)
{
    // "lt_LT" and "lt_LT.UTF-8" as Windows names it: "lt-LT"
    std::wstring name = Wide(locale.substr(0, locale.find_first_of(".@")));
    for (wchar_t& c : name)
        if (c == L'_')
            c = L'-';
    SortingLocale() = name;
}

}  // namespace somvara::desktop
