#include "workbook/ods/formula_result.h"

#include <array>

namespace somvara {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// The expression after the namespace prefix and the leading "=": "of:=1>2" gives "1>2".
std::string_view Expression(std::string_view formula)
{
    std::size_t at = 0;
    while (at < formula.size() &&
           ((formula[at] >= 'a' && formula[at] <= 'z') || (formula[at] >= 'A' && formula[at] <= 'Z')))
        ++at;
    if (at > 0 && at < formula.size() && formula[at] == ':')
        formula.remove_prefix(at + 1);
    if (formula.starts_with('='))
        formula.remove_prefix(1);
    while (!formula.empty() && formula.front() == ' ')
        formula.remove_prefix(1);
    while (!formula.empty() && formula.back() == ' ')
        formula.remove_suffix(1);
    return formula;
}

// The position of the quote closing the text or sheet name opened at `at` (a doubled
// quote stays inside it), or the end of the expression.
std::size_t QuoteEnd(std::string_view expression, std::size_t at)
{
    const char quote = expression[at];
    for (std::size_t i = at + 1; i < expression.size(); ++i) {
        if (expression[i] != quote)
            continue;
        if (i + 1 < expression.size() && expression[i + 1] == quote)
            ++i;
        else
            return i;
    }
    return expression.size();
}

// Whether a comparison operator stands outside parentheses, references and texts;
// comparing binds weakest, so the whole formula then gives a truth value.
bool ComparesAtTopLevel(std::string_view expression)
{
    int depth = 0;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '"' || c == '\'') {
            i = QuoteEnd(expression, i);
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (depth == 0 && (c == '=' || c == '<' || c == '>'))
            return true;
    }
    return false;
}

// The position of the parenthesis closing the one opened at `open`, or npos.
std::size_t ClosingParenthesis(std::string_view expression, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '"' || c == '\'')
            i = QuoteEnd(expression, i);
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Whether the whole expression is one call of a function giving a truth value.
bool IsTruthFunctionCall(std::string_view expression)
{
    const std::size_t open = expression.find('(');
    if (open == std::string_view::npos || ClosingParenthesis(expression, open) + 1 != expression.size())
        return false;
    constexpr std::array<std::string_view, 6> kTruthFunctions = {"TRUE", "FALSE", "AND", "OR", "NOT", "XOR"};
    const std::string_view name = expression.substr(0, open);
    for (const std::string_view function : kTruthFunctions)
        if (SameIgnoringCase(name, function))
            return true;
    return false;
}

}  // namespace

bool FormulaGivesTruthValue(std::string_view formula)
{
    std::string_view expression = Expression(formula);
    // "(1>2)" is "1>2"
    while (expression.starts_with('(') && ClosingParenthesis(expression, 0) + 1 == expression.size())
        expression = expression.substr(1, expression.size() - 2);
    return ComparesAtTopLevel(expression) || IsTruthFunctionCall(expression);
}

}  // namespace somvara
