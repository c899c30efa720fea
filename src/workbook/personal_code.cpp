/*
 * Checks the birth date a personal code spells, then compares its last digit with one worked out
 * from the first ten. LooksLikePersonalCode has to accept the text first, because the later steps
 * index eleven characters and take each for a digit. Both judgements rest on the same check, so
 * they agree; one of them also words the finding.
 */
#include "workbook/personal_code.h"

#include <algorithm>

namespace somvara {
namespace {

int Digit(std::string_view code, std::size_t i) { return code[i] - '0'; }

int Number(std::string_view code, std::size_t from) { return Digit(code, from) * 10 + Digit(code, from + 1); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool DateExists(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // 1900 is no leap year but 2000 is, so 29 February 00 passes after a first digit of 5 and
    // fails after 3.
    const int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days;
}

// Weights wrap from 9 to 1: starting at 3, the tenth digit gets (2 + 9) % 9 + 1 = 3.
int WeightedRemainder(std::string_view code, int firstWeight)
{
    int sum = 0;
    for (std::size_t i = 0; i < 10; ++i)
        sum += Digit(code, i) * ((firstWeight - 1 + static_cast<int>(i)) % 9 + 1);
    return sum % 11;
}

}  // namespace

bool LooksLikePersonalCode(std::string_view text)
{
    // The size is tested first, so an empty text is not indexed.
    return text.size() == 11 && text[0] >= '1' && text[0] <= '6' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

enum class CodeFault { None, NoSuchDate, WrongCheckDigit };

struct CodeCheck {
    CodeFault fault;
    // 0 and without meaning when the fault is NoSuchDate
    int checkDigit;
};

CodeCheck CheckCode(std::string_view code)
{
    // the first digit gives the century: 1-2 the 1800s, 3-4 the 1900s, 5-6 the 2000s
    const int century = 1800 + (Digit(code, 0) - 1) / 2 * 100;
    if (!DateExists(century + Number(code, 1), Number(code, 3), Number(code, 5)))
        return {CodeFault::NoSuchDate, 0};
    // weights 1..9,1; a remainder of 10 tries 3..9,1..3, and a second 10 gives 0
    int check = WeightedRemainder(code, 1);
    // For 3000101006 the sums are 21 and 43; both leave 10, so the check digit is 0.
    if (check == 10)
        check = WeightedRemainder(code, 3);
    if (check == 10)
        check = 0;
    if (check != Digit(code, 10))
        return {CodeFault::WrongCheckDigit, check};
    return {CodeFault::None, check};
}

}  // namespace

bool PersonalCodeIsSound(std::string_view code) { return CheckCode(code).fault == CodeFault::None; }

std::optional<std::string> PersonalCodeProblem(std::string_view code)
{
    const CodeCheck checked = CheckCode(code);
    switch (checked.fault) {
    case CodeFault::NoSuchDate:
        return "Asmens kodo " + std::string(code) + " gimimo data " + std::string(code.substr(1, 6)) + " neegzistuoja.";
    case CodeFault::WrongCheckDigit:
        return "Asmens kodo " + std::string(code) + " kontrolinis skaitmuo turėtų būti " +
               std::to_string(checked.checkDigit) + ".";
    case CodeFault::None: break;
    }
    return std::nullopt;
}

}  // namespace somvara
