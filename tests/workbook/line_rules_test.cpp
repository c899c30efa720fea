/*
 * Checks the rules behind the line check one at a time, by calling them with plain texts and
 * numbers and opening no workbook. Personal codes, amount texts and counted nouns are run through
 * tables of input and expected result. The last test fills a single CheckReport for two sheets in
 * turn and then compares its counters with what it kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "workbook/amount_diagnosis.h"
#include "workbook/check_report.h"
#include "workbook/personal_code.h"

namespace somvara {
namespace {

// Form alone is judged: 69912310000 passes although its weighted sum of 90 leaves 2 modulo 11 and
// its last digit is 0.
TEST(PersonalCodeTest, FormIsElevenDigitsBeginningWithOneToSix)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"38503120072", true},   {"10001010000", true},  {"69912310000", true},
        {"78503120072", false},  {"08503120072", false}, {"3850312007", false},
        {"385031200721", false}, {"3850312007a", false}, {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LooksLikePersonalCode(text), expected) << text;
}

TEST(PersonalCodeTest, DateAndCheckDigitAreVerified)
{
    // The check digit is a weighted sum modulo 11, with a second set of weights when the first
    // leaves 10. For 33309240064 the sums are 109, leaving 10, and 169, leaving 4, its last digit.
    // The first digit gives the century, so 000229 exists after a 5 but not after a 3. The date is
    // judged first: 38513120450 also has a wrong check digit, yet only month 13 is reported.
    const struct {
        const char* code;
        std::optional<std::string> problem;
    } cases[] = {
        {"33309240064", std::nullopt},  // first weights give 10, the second ones 4
        {"38503120450", std::nullopt},
        {"38503120190", std::nullopt},  // both weightings give 10: the check digit is 0
        {"50002290456", std::nullopt},  // 2000 is a leap year
        {"62312310450", std::nullopt},
        {"38503120451", "Asmens kodo 38503120451 kontrolinis skaitmuo turėtų būti 0."},
        {"38503120196", "Asmens kodo 38503120196 kontrolinis skaitmuo turėtų būti 0."},
        {"30002290000", "Asmens kodo 30002290000 gimimo data 000229 neegzistuoja."},  // 1900 is not
        {"38513120450", "Asmens kodo 38513120450 gimimo data 851312 neegzistuoja."},
        {"38504310450", "Asmens kodo 38504310450 gimimo data 850431 neegzistuoja."},
        {"38500000000", "Asmens kodo 38500000000 gimimo data 850000 neegzistuoja."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PersonalCodeProblem(c.code), c.problem) << c.code;
        EXPECT_EQ(PersonalCodeIsSound(c.code), !c.problem) << c.code;
    }
}

TEST(AmountDiagnosisTest, UsualSlipsAreNamedWithTheMeantValue)
{
    // Several reasons are joined in a fixed order: currency sign, grouping, separator. A point
    // seen twice must be grouping (1.000.000), while a single one before two digits is taken as
    // decimal (12.30). A percent sign is named, but no value is proposed.
    const struct {
        const char* text;
        char separator;
        const char* reasons;
        std::optional<double> meant;
    } cases[] = {
        {"1 000,50", ',', "skaitmenys sugrupuoti", 1000.5},
        {"1\u00A0000,50", ',', "skaitmenys sugrupuoti", 1000.5},
        {"1.000.000", ',', "skaitmenys sugrupuoti", 1000000},
        {"1.000,50", ',', "skaitmenys sugrupuoti", 1000.5},
        {"12.30", ',', "dešimtainis skyriklis „.“, o skaitomas „,“", 12.3},
        {"12,30", '.', "dešimtainis skyriklis „,“, o skaitomas „.“", 12.3},
        {"1,000.50", ',', "skaitmenys sugrupuoti, dešimtainis skyriklis „.“, o skaitomas „,“", 1000.5},
        {"100 €", ',', "su valiutos ženklu", 100},
        {"EUR 12,5", ',', "su valiutos ženklu", 12.5},
        {"1 200,00 Eur", ',', "su valiutos ženklu, skaitmenys sugrupuoti", 1200},
        {"12,5%", ',', "su procento ženklu", std::nullopt},
        {"abc", ',', "", std::nullopt},
        {"12,3,4", ',', "", std::nullopt},
    };
    for (const auto& c : cases) {
        const AmountDiagnosis diagnosis = DiagnoseAmountText(c.text, NumberFormat{c.separator});
        EXPECT_EQ(diagnosis.reasons, c.reasons) << c.text;
        EXPECT_EQ(diagnosis.meant, c.meant) << c.text;
    }
}

TEST(CheckReportTest, CountsTakeTheLithuanianForm)
{
    // The last two digits decide: 11 and 111 take the third form although they end in 1, while 21
    // and 101 take the first.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "0 įspėjimų"},    {1, "1 įspėjimas"},    {2, "2 įspėjimai"},     {9, "9 įspėjimai"},
        {10, "10 įspėjimų"},  {11, "11 įspėjimų"},   {12, "12 įspėjimų"},    {21, "21 įspėjimas"},
        {22, "22 įspėjimai"}, {111, "111 įspėjimų"}, {101, "101 įspėjimas"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(CountOf(count, "įspėjimas", "įspėjimai", "įspėjimų"), text);
}

TEST(CheckReportTest, LineFindingsAreKeptUpToTheLimitPerSheetAndCounted)
{
    CheckReport report;
    auto fill = [&](const std::string& sheet, std::size_t count) {
        // Starts a new share for the sheet; without it the second sheet would find the limit
        // already used up.
        report.BeginSheet();
        for (std::size_t i = 0; i < count; ++i)
            report.Add({FindingKind::Warning, sheet, static_cast<int>(6 + i), "C" + std::to_string(6 + i), "x"});
        report.Add({FindingKind::Note, sheet, 0, {}, "santrauka"});
    };
    fill("GPM312 L", CheckReport::kKeptPerSheetAndKind + 5);
    fill("GPM312 U", 3);
    // Omitted warnings are counted as well: the limit plus 5 from the first sheet and 3 from the
    // second.
    EXPECT_EQ(report.warnings(), CheckReport::kKeptPerSheetAndKind + 8);
    EXPECT_EQ(report.omittedWarnings(), 5u);
    EXPECT_EQ(report.notes(), 2u);
    // Kept are the limit, 3 warnings of the second sheet and 2 notes. Notes have a share of their
    // own, so the first sheet's summary survives its flood of warnings.
    ASSERT_EQ(report.findings().size(), CheckReport::kKeptPerSheetAndKind + 5);
    // the second sheet's warnings are kept although the first one filled its share
    const std::vector<Finding> ordered = report.WarningsFirst();
    // With warnings in front, this index is the first one after the full share of the first sheet.
    EXPECT_EQ(ordered[CheckReport::kKeptPerSheetAndKind].sheet, "GPM312 U");
    EXPECT_EQ(ordered.back().text, "santrauka");
    EXPECT_EQ(ordered[ordered.size() - 2].kind, FindingKind::Note);
}

}  // namespace
}  // namespace somvara
