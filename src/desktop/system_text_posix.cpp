/*
 * Converts text between UTF-8 and the windows-1257 code page, and compares UTF-8 texts without
 * regard to case, all through ICU. ICU works on UTF-16, so input is widened first, and UTF-8
 * results are narrowed again at the end. Comparison picks its locale afresh on each call, from
 * UseSortingLocale or else the environment, and reuses the collator opened for the previous call
 * while that locale stays the same. The chosen locale and the collator live in function statics
 * without a lock, so sorting and switching locales belong on one thread.
 */
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <memory>

#include "desktop/system_text.h"

namespace somvara::desktop {

namespace {

// the code page of Lithuanian Windows, which wrote the lists this program reads
constexpr const char* kAnsiCodePage = "windows-1257";

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

Converter OpenAnsi()
{
    // ICU calls do nothing when handed a status that already holds a failure, so it has to start
    // at U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(kAnsiCodePage, &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

std::u16string Utf16Of(std::string_view text)
{
    // UTF-16 never needs more units than UTF-8 has bytes: "ė" is 2 bytes and 1 unit, a character
    // of 4 bytes takes 2 units. The extra unit leaves room for the terminator.
    std::u16string result(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return result;
}

std::string Utf8Of(const std::u16string& text)
{
    // One unit gives at most 3 bytes, and a surrogate pair gives 4 bytes for its 2 units, so three
    // times the length plus a terminator is enough.
    std::string result(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return result;
}

std::string UserLocale()
{
    // The POSIX order of precedence; a variable set to an empty value is passed over like an unset
    // one.
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

std::string& SortingLocale()
{
    static std::string locale;
    return locale;
}

// the C locale has no language: its order is that of the characters, case folded
bool IsPlainLocale(const std::string& locale)
{
    // The prefix test takes "C.UTF-8" for plain but not a language name that merely starts with C.
    return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

// The collator of a locale, opened once for a whole sort; none for the C locale.
UCollator* CollatorFor(const std::string& locale)
{
    static std::string openedFor;
    static Collator collator;
    if (IsPlainLocale(locale))
        return nullptr;
    // A locale that failed to open is remembered as well, with no collator, so a long sort does
    // not try it again at every comparison.
    if (locale != openedFor) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU gets only language and region: "lt_LT.UTF-8" becomes "lt_LT". Without "." or "@" the
        // search gives npos and the whole name stays.
        const std::string name = locale.substr(0, locale.find_first_of(".@"));
        collator.reset(ucol_open(name.c_str(), &status));
        if (U_FAILURE(status))
            collator.reset();
        else
            // secondary strength tells accents apart but not case
            ucol_setStrength(collator.get(), UCOL_SECONDARY);
        openedFor = locale;
    }
    return collator.get();
}

}  // namespace

std::string AnsiToUtf8(std::string_view bytes)
{
    Converter converter = OpenAnsi();
    if (!converter) {
        // without the code page a letter still reads as a letter, so no line turns blank
        std::string text;
        for (const char c : bytes)
            text += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\uFFFD";
        return text;
    }
    if (bytes.empty())
        return {};
    // Each byte becomes one unit, so twice the size also holds the terminator from one byte up;
    // empty input has already returned.
    std::u16string text(bytes.size() * 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    text.resize(static_cast<std::size_t>(length));
    // the code page's unassigned bytes come out as the substitute control character
    for (char16_t& c : text)
        if (c == u'\x1A')
            c = u'\xFFFD';
    return Utf8Of(text);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text)
{
    Converter converter = OpenAnsi();
    if (!converter)
        return std::nullopt;
    // One status serves both calls: if the callback cannot be set, the conversion does nothing and
    // the check after it returns none.
    UErrorCode status = U_ZERO_ERROR;
    // a character the code page lacks stops the conversion instead of becoming "?"
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Malformed UTF-8 turns into U+FFFD here, which windows-1257 lacks, so such text ends as none
    // too.
    const std::u16string wide = Utf16Of(text);
    std::string bytes(wide.size() * 4 + 1, '\0');
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                           wide.data(), static_cast<int32_t>(wide.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

int CompareIgnoringCase(std::string_view a, std::string_view b)
{
    const std::string locale = SortingLocale().empty() ? UserLocale() : SortingLocale();
    const std::u16string wideA = Utf16Of(a);
    const std::u16string wideB = Utf16Of(b);
    // With a collator "Ąžuolas" equals "ąžuolas" while "e" and "ė" differ; without one,
    // case-folded UTF-16 units decide.
    if (UCollator* collator = CollatorFor(locale))
        return ucol_strcoll(collator, wideA.data(), static_cast<int32_t>(wideA.size()), wideB.data(),
                            static_cast<int32_t>(wideB.size()));
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(wideA.data(), static_cast<int32_t>(wideA.size()), wideB.data(),
                            static_cast<int32_t>(wideB.size()), U_FOLD_CASE_DEFAULT, &status);
}

void UseSortingLocale(const std::string& locale) { SortingLocale() = locale; }

}  // namespace somvara::desktop
