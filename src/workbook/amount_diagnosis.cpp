/*
 * Explains why a text fails to read as an amount by undoing the usual slips and trying again.
 * Currency and percent signs go first, then grouping marks, then the two possible decimal
 * separators are told apart, and each step that changed something notes a reason. The reasons are
 * given out only if the cleaned text parses.
 */
#include "workbook/amount_diagnosis.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "declaration/amount.h"

namespace somvara {
namespace {

// spaces of every width people and spreadsheets group thousands with, and apostrophes
constexpr std::array<std::string_view, 6> kGroupMarks = {" ", "\u00A0", "\u202F", "\u2009", "'", "\u2019"};
constexpr std::array<std::string_view, 9> kCurrencies = {"€", "$", "£", "EUR", "Eur", "eur", "Lt", "LT", "lt"};

bool StripSpacesAtEnds(std::string& s)
{
    bool any = false;
    for (bool again = true; again;) {
        again = false;
        // Only the first four marks are spaces; the apostrophes after them are left alone, so the
        // order of the array matters. Passes repeat until one removes nothing, as different spaces
        // may be mixed.
        for (std::string_view mark : std::span(kGroupMarks).first<4>()) {
            if (s.starts_with(mark)) {
                s.erase(0, mark.size());
                again = any = true;
            }
            if (s.ends_with(mark)) {
                s.erase(s.size() - mark.size());
                again = any = true;
            }
        }
    }
    return any;
}

bool StripAtEnds(std::string& s, std::string_view token)
{
    StripSpacesAtEnds(s);
    if (s.starts_with(token)) {
        s.erase(0, token.size());
        return true;
    }
    if (s.ends_with(token)) {
        s.erase(s.size() - token.size());
        return true;
    }
    return false;
}

bool RemoveAll(std::string& s, std::string_view token)
{
    bool any = false;
    // The search resumes where the token was cut out, since the rest has moved up to that place.
    // The token must not be empty.
    for (auto at = s.find(token); at != std::string::npos; at = s.find(token, at)) {
        s.erase(at, token.size());
        any = true;
    }
    return any;
}

}  // namespace

AmountDiagnosis DiagnoseAmountText(std::string_view text, NumberFormat format)
{
    const char own = format.decimalSeparator;
    const char other = own == ',' ? '.' : ',';
    std::string s(text);
    std::vector<std::string> reasons;

    bool currency = false;
    for (std::string_view sign : kCurrencies)
        currency = StripAtEnds(s, sign) || currency;
    if (currency)
        reasons.push_back("su valiutos ženklu");
    const bool percent = StripAtEnds(s, "%");
    if (percent)
        reasons.push_back("su procento ženklu");
    // Outer spaces go before the grouping marks are sought, so that they don't count as grouping.
    StripSpacesAtEnds(s);

    bool grouped = false;
    for (std::string_view mark : kGroupMarks)
        grouped = RemoveAll(s, mark) || grouped;
    // of two separators the last one is the decimal one; an "other" one used more than
    // once can only group digits
    const auto lastOwn = s.rfind(own);
    const auto lastOther = s.rfind(other);
    const auto others = std::count(s.begin(), s.end(), other);
    bool otherDecimal = false;
    if (lastOther != std::string::npos) {
        // With ',' as own separator, "1.234,56" and "1.234.567" lose their dots here. "1,234.56"
        // takes the other branch: the comma goes and the dot becomes the decimal comma, "1234,56".
        if (others > 1 || (lastOwn != std::string::npos && lastOwn > lastOther)) {
            RemoveAll(s, std::string_view(&other, 1));
            grouped = true;
        } else {
            if (lastOwn != std::string::npos) {
                RemoveAll(s, std::string_view(&own, 1));
                grouped = true;
            }
            // Searched anew because removing the own separators may have shifted it; exactly one
            // is left here.
            s[s.rfind(other)] = own;
            otherDecimal = true;
        }
    }
    if (grouped)
        reasons.push_back("skaitmenys sugrupuoti");
    if (otherDecimal)
        reasons.push_back(std::string("dešimtainis skyriklis „") + other + "“, o skaitomas „" + own + "“");

    AmountDiagnosis diagnosis;
    const std::optional<double> value = TryParseAmount(s, format);
    if (!value || reasons.empty())
        return diagnosis;  // nothing usual explains it
    for (const std::string& reason : reasons)
        diagnosis.reasons += (diagnosis.reasons.empty() ? "" : ", ") + reason;
    // For "5%" the reason is given but no value.
    if (!percent)
        diagnosis.meant = value;
    return diagnosis;
}

}  // namespace somvara
