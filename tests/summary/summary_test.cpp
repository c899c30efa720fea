/*
 * Checks declaration summaries against figures worked out a second way. Test lines hold whole
 * cents; RowsOf turns them into declaration rows, merging equal ones, while Sums adds the cents
 * straight from the lines. Each totals case is summarised twice, from the rows in memory and from
 * the document text WriteDeclaration makes of them, and both must meet the same expectation. The
 * other tests cover grouping, the payer shown in the header, the order of findings, the refusal of
 * foreign text, and the conversion of amounts and document escapes.
 */
#include "summary/declaration_summary.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "declaration/annex.h"
#include "declaration/error.h"
#include "ffdata/writer.h"
#include "summary/cents.h"
#include "summary/shown_text.h"

namespace somvara {
namespace {

// Has to agree with the point PointText writes, because the merge functions get it together with
// the amounts held in the rows.
constexpr NumberFormat kPoint{'.'};

// A sheet line in whole cents, so that the expected sums never go through amount texts.
struct Line {
    char annex;  // 'L' or 'U'
    std::string id;
    std::string name;
    std::string classLetter;
    std::string code;
    std::string nMark;
    std::string dMark;
    Cents payment;
    Cents tax;
    // Lines that leave the rate out get 15. The tax is never derived from it: Many pairs this rate
    // with negative tax.
    std::string rate = "15";
};

// "-12.05" as the workbook's rows hold an amount
std::string PointText(Cents cents)
{
    // Division truncates toward zero and the remainder takes the sign of the amount. For -1205
    // that gives -12 and -5; the sign of the remainder is turned, and the single digit is padded
    // to "05".
    const Cents whole = cents / 100;
    const Cents part = cents < 0 ? -(cents % 100) : cents % 100;
    // For amounts between -99 and -1 the whole part is 0 and loses the sign, so it is added by
    // hand: -5 gives "-0.05".
    return std::string(cents < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + (part < 10 ? "0" : "") +
           std::to_string(part);
}

// adds the lines as the sheet readers do: an equal row takes the line's amounts
RowLists RowsOf(const std::vector<Line>& lines)
{
    RowLists lists;
    for (const Line& line : lines) {
        TEilute row;
        // Slots are filled by position: the payment goes to index 7, the rate to 8 and the tax to
        // 9. The last four stay blank.
        row.slots = {line.id,    "1",
                     line.name,  line.classLetter,
                     line.code,  line.nMark,
                     line.dMark, PointText(line.payment),
                     line.rate,  PointText(line.tax),
                     "",         "",
                     "",         ""};
        TEilutes& list = line.annex == 'L' ? lists.EilutesL : lists.EilutesU;
        // The merge is tried first and returns true when an equal row has taken the amounts; only
        // otherwise is a row appended. Appending straight away would leave three rows for the
        // three equal lines of the first totals case, which expects one.
        if (!(line.annex == 'L' ? MergeRowL(list, row, kPoint) : MergeRowU(list, row, kPoint)))
            line.annex == 'L' ? AppendRowL(list, row) : AppendRowU(list, row);
    }
    return lists;
}

// n lines of distinct recipients, payment i+1 euros, tax -i cents
std::vector<Line> Many(char annex, int n)
{
    // Each line has its own identifier and name, so none merge and n lines give n rows. For n = 11
    // the payments come to 6600 cents and the tax to -55, the first line having none.
    std::vector<Line> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(
            {annex, "LT" + std::to_string(i), "VARDAS " + std::to_string(i), "A", "01", "", "", (i + 1) * 100, -i});
    return lines;
}

struct Expected {
    std::size_t rows, pages, recipients, withoutId;
    Cents payments, tax;
};

// the sums of the lines of one annex, counted in the test's own way
Expected Sums(const std::vector<Line>& lines, char annex, std::size_t rows, std::size_t pages, std::size_t recipients,
              std::size_t withoutId)
{
    // The counts are passed in by hand, as they depend on merging and page breaks, which this
    // helper must not copy from the code under test. Only the two amounts are added up here, from
    // the lines of the given annex.
    Expected sums{rows, pages, recipients, withoutId, 0, 0};
    for (const Line& line : lines)
        if (line.annex == annex) {
            sums.payments += line.payment;
            sums.tax += line.tax;
        }
    return sums;
}

// Uses EXPECT throughout, so one run shows every figure that differs, and the trace tells which
// annex and which of the two summaries it belongs to.
void ExpectAnnex(const AnnexSummary& annex, const Expected& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(annex.rows, expected.rows);
    EXPECT_EQ(annex.pages, expected.pages);
    EXPECT_EQ(annex.recipients, expected.recipients);
    EXPECT_EQ(annex.rowsWithoutIdentifier, expected.withoutId);
    EXPECT_EQ(annex.payments, expected.payments);
    EXPECT_EQ(annex.tax, expected.tax);
    // An amount that could not be read would also upset the sums; checking the counter names that
    // cause directly.
    EXPECT_EQ(annex.unreadableAmounts, 0u);
    EXPECT_EQ(annex.listing.size(), annex.rows);
    // the groups and the classes split the annex's totals, none lost and none counted twice
    Cents groupPayments = 0, classTax = 0;
    std::size_t groupRows = 0;
    for (const AmountGroup& group : annex.groups) {
        groupPayments += group.payments;
        groupRows += group.rows;
    }
    for (const AmountTotal& total : annex.classes)
        classTax += total.tax;
    EXPECT_EQ(groupPayments, expected.payments);
    EXPECT_EQ(groupRows, expected.rows);
    EXPECT_EQ(classTax, expected.tax);
}

// Returns a pointer into annex.groups, or null when no group has this class, code and marks. The
// summary has to outlive the pointer, and the callers assert it is not null before using it.
const AmountGroup* FindGroup(const AnnexSummary& annex, const std::string& cls, const std::string& code,
                             const std::string& n, const std::string& d)
{
    for (const AmountGroup& group : annex.groups)
        if (group.classLetter == cls && group.typeCode == code && group.nMark == n && group.dMark == d)
            return &group;
    return nullptr;
}

// With the document header left out, the header page is filled from the selection. The text is
// what SummarizeDocumentText is then given to read back.
std::string Written(const RowLists& rows, const PayerSelection& selection, const DocumentHeader& document = {})
{
    std::ostringstream out;
    WriteDeclaration(out, rows, selection, document);
    return out.str();
}

TEST(SummaryTest, TotalsOfTheRowsAsWrittenAndAsReadBack)
{
    // This is 10^14 in cents. In the last case the extra cent and the missing cent cancel, so the
    // payments come to exactly three times this value, and the tax to -25'000'000'000'100: a
    // quarter of it negated, less 1 and 99.
    const Cents kTrillion = 100'000'000'000'000;  // 10^12 euros
    struct Case {
        std::string name;
        std::vector<Line> lines;
        // Lambdas without captures convert to these pointers, so each case states its counts by
        // hand and still has the amounts summed from its own lines.
        Expected (*l)(const std::vector<Line>&);
        Expected (*u)(const std::vector<Line>&);
    };
    // Ten rows fill a page of annex L and five a page of annex U, so the cases sit on either side
    // of those limits. In the case with both annexes, LT1 has two rows but counts as one
    // recipient, and the row without an identifier is counted apart: three rows, one recipient,
    // one without identifier.
    const std::vector<Case> cases = {
        {"equal lines merge into one row, the sums stay",
         {{'L', "LT1", "JONAS", "A", "01", "", "", 10'050, 1'508},
          {'L', "LT1", "JONAS", "A", "01", "", "", 1, 0},
          {'L', "LT1", "JONAS", "A", "01", "", "", 99, 15}},
         [](const std::vector<Line>& l) { return Sums(l, 'L', 1, 1, 1, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 0, 0, 0, 0); }},
        {"ten payment rows fill one page", Many('L', 10),
         [](const std::vector<Line>& l) { return Sums(l, 'L', 10, 1, 10, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 0, 0, 0, 0); }},
        {"the eleventh opens a page", Many('L', 11),
         [](const std::vector<Line>& l) { return Sums(l, 'L', 11, 2, 11, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 0, 0, 0, 0); }},
        {"five annex U rows fill one page", Many('U', 5),
         [](const std::vector<Line>& l) { return Sums(l, 'L', 0, 0, 0, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 5, 1, 5, 0); }},
        {"the sixth opens a page", Many('U', 6), [](const std::vector<Line>& l) { return Sums(l, 'L', 0, 0, 0, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 6, 2, 6, 0); }},
        {"both annexes; one recipient twice, one without identifier",
         {{'L', "LT1", "JONAS", "A", "01", "", "", 500, 75},
          {'L', "LT1", "JONAS", "B", "02", "", "", 700, 0},
          {'L', "", "BE KODO", "A", "01", "", "", 100, 15},
          {'U', "LT9", "ONA", "A", "10", "", "", 12'345, 0}},
         [](const std::vector<Line>& l) { return Sums(l, 'L', 3, 1, 1, 1); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 1, 1, 1, 0); }},
        {"amounts at 10^12 and negative second amounts",
         {{'L', "LT1", "A", "A", "01", "", "", kTrillion, -kTrillion / 4},
          {'L', "LT2", "B", "A", "01", "", "", kTrillion + 1, -1},
          {'L', "LT3", "C", "A", "01", "", "", kTrillion - 1, -99}},
         [](const std::vector<Line>& l) { return Sums(l, 'L', 3, 1, 3, 0); },
         [](const std::vector<Line>& l) { return Sums(l, 'U', 0, 0, 0, 0); }},
    };
    const PayerSelection selection{"uab mokėtojas", "300000001", "2023"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowLists rows = RowsOf(c.lines);
        const DeclarationSummary written = SummarizeWritten(rows, selection, {}, {});
        ExpectAnnex(written.payments, c.l(c.lines), "written L");
        ExpectAnnex(written.annexU, c.u(c.lines), "written U");
        const DeclarationSummary read = SummarizeDocumentText(Written(rows, selection));
        ExpectAnnex(read.payments, c.l(c.lines), "read back L");
        ExpectAnnex(read.annexU, c.u(c.lines), "read back U");
        // Only the ASCII letters of the selected name come back as capitals; the small ė stays as
        // it was.
        EXPECT_EQ(read.header.payerName, "UAB MOKėTOJAS");
        EXPECT_EQ(read.header.source, HeaderSource::Document);
        // The header page and the annex pages both took their code from the selection, so they
        // agree.
        EXPECT_FALSE(read.header.PayerCodesDiffer());
    }
}

TEST(SummaryTest, GroupsByClassCodeAndMarksWithTheirRates)
{
    // Each payment is double the one before, so a sum shows which lines went into it: 9'000 can
    // only be 1'000 and 8'000, the two plain rows of class A with code 13.
    const std::vector<Line> lines = {
        {'L', "LT1", "A", "A", "13", "", "", 1'000, 150, "15"},
        {'L', "LT2", "B", "A", "13", "N", "", 2'000, 0, "0"},
        {'L', "LT3", "C", "A", "13", "", "D", 4'000, 600, "15"},
        {'L', "LT4", "D", "A", "13", "", "", 8'000, 1'600, "20"},
        {'L', "LT5", "E", "B", "13", "", "", 16'000, 0, "0"},
        {'L', "LT6", "F", "A", "02", "", "", 32'000, 0, "0"},
    };
    const DeclarationSummary summary = SummarizeWritten(RowsOf(lines), {"X", "1", "2023"}, {}, {});
    const AnnexSummary& annex = summary.payments;
    ASSERT_EQ(annex.groups.size(), 5u);
    const AmountGroup* plain = FindGroup(annex, "A", "13", "", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->rows, 2u);
    EXPECT_EQ(plain->payments, 9'000);
    EXPECT_EQ(plain->tax, 1'750);
    // The rate is not part of the group key. The rows with 15 and 20 share one group, which lists
    // both rates.
    EXPECT_EQ(plain->taxRates, (std::vector<std::string>{"15", "20"}));
    ASSERT_NE(FindGroup(annex, "A", "13", "N", ""), nullptr);
    EXPECT_EQ(FindGroup(annex, "A", "13", "N", "")->payments, 2'000);
    ASSERT_NE(FindGroup(annex, "A", "13", "", "D"), nullptr);
    EXPECT_EQ(FindGroup(annex, "A", "13", "", "D")->payments, 4'000);
    ASSERT_EQ(annex.classes.size(), 2u);
    EXPECT_EQ(annex.classes[0].label, "A");
    EXPECT_EQ(annex.classes[0].payments, 47'000);
    EXPECT_EQ(annex.classes[1].label, "B");
    EXPECT_EQ(annex.classes[1].payments, 16'000);
    // the chart's bars: payments by income type code, whatever the class and marks
    ASSERT_EQ(annex.typeCodes.size(), 2u);
    EXPECT_EQ(annex.typeCodes[0].label, "02");
    EXPECT_EQ(annex.typeCodes[0].payments, 32'000);
    // Takes in class B and the marked rows too: 1'000 + 2'000 + 4'000 + 8'000 + 16'000.
    EXPECT_EQ(annex.typeCodes[1].label, "13");
    EXPECT_EQ(annex.typeCodes[1].payments, 31'000);
}

TEST(SummaryTest, HeaderAndItsSourceWhenSupplementedOrPagesCarryAnotherPayer)
{
    RowLists rows = RowsOf({{'L', "LT1", "JONAS", "A", "01", "", "", 100, 15}});
    const PayerSelection selection{"UAB NAUJAS", "222", "2023"};
    // the supplement's header page is written as it stood, escapes and all
    const DocumentHeader supplement{"111", "UAB &quot;SENAS&quot; &amp; KO", "2021"};

    // The supplement's header wins over the selection, but the annex pages still carry the
    // selection's code 222 and year 2023. Hence both the codes and the years differ within one
    // declaration.
    const DeclarationSummary written = SummarizeWritten(rows, selection, supplement, {});
    EXPECT_EQ(written.header.source, HeaderSource::Supplement);
    EXPECT_EQ(written.header.payerCode, "111");
    EXPECT_EQ(written.header.payerName, "UAB \"SENAS\" & KO");
    EXPECT_EQ(written.header.year, "2021");
    EXPECT_EQ(written.header.pagePayerCodes, (std::vector<std::string>{"222"}));
    EXPECT_TRUE(written.header.PayerCodesDiffer());
    EXPECT_TRUE(written.header.YearsDiffer());

    // read back, the header page's code stays apart from the pages' (the reader keeps the last)
    const DeclarationSummary read = SummarizeDocumentText(Written(rows, selection, supplement));
    EXPECT_EQ(read.header.payerCode, "111");
    EXPECT_EQ(read.header.year, "2021");
    EXPECT_EQ(read.header.payerName, "UAB \"SENAS\" & KO");
    EXPECT_EQ(read.header.pagePayerCodes, (std::vector<std::string>{"222"}));
    EXPECT_TRUE(read.header.PayerCodesDiffer());

    // With an empty supplement header the selection fills the header as well, so nothing is left
    // to differ.
    const DeclarationSummary fresh = SummarizeWritten(rows, selection, {}, {});
    EXPECT_EQ(fresh.header.source, HeaderSource::Selection);
    EXPECT_EQ(fresh.header.payerCode, "222");
    EXPECT_FALSE(fresh.header.PayerCodesDiffer());
    EXPECT_FALSE(fresh.header.YearsDiffer());
}

TEST(SummaryTest, FindingsComeWarningsFirst)
{
    // The note goes in first, so a summary that merely kept the order of adding would fail.
    CheckReport check;
    check.Add({FindingKind::Note, "GPM312 L", 6, "H6", "pastaba"});
    check.Add({FindingKind::Warning, "GPM312 L", 7, "H7", "įspėjimas"});
    const DeclarationSummary summary =
        SummarizeWritten(RowsOf({{'L', "LT1", "J", "A", "01", "", "", 100, 0}}), {"X", "1", "2023"}, {}, check);
    ASSERT_EQ(summary.findings.size(), 2u);
    EXPECT_EQ(summary.findings[0].cell, "H7");
    EXPECT_EQ(summary.findings[1].cell, "H6");
}

TEST(SummaryTest, NotADeclarationIsRefused) { EXPECT_THROW(SummarizeDocumentText("<html></html>", "x.ffdata"), Error); }

TEST(CentsTest, AmountTextsToCentsAndBack)
{
    // Comma and point both serve as decimal mark, and spaces around the number are allowed. An
    // exponent is worked out exactly: 1,5E-1 is 0,15 and so 15 cents. Text that is empty,
    // malformed or too large for 64 bits gives no value rather than zero.
    struct Case {
        const char* text;
        std::optional<Cents> cents;
    };
    const Case cases[] = {
        {"15,75", 1575},
        {"15.75", 1575},
        {"-0,01", -1},
        {" 7 ", 700},
        {"1000000000000,00", 100'000'000'000'000},
        {"1,2345678901234E14", 12'345'678'901'234'000},
        {"1,5E-1", 15},
        {"0,125", std::nullopt},  // a fraction of a cent is no amount of the declaration
        {"1,2,3", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCents(c.text), c.cents);
    }
    EXPECT_EQ(CentsText(-123'456'789), "-1234567,89");
    // Thousands are parted by a thin space, U+2009, unless the caller passes another separator, as
    // the no-break space further down.
    EXPECT_EQ(GroupedCentsText(-123'456'789), "-1\u2009234\u2009567,89");
    EXPECT_EQ(GroupedCentsText(5), "0,05");
    EXPECT_EQ(GroupedCentsText(123'456, "\u00A0"), "1\u00A0234,56");
    // The smallest 64-bit value has no positive counterpart, so negating it to get at the digits
    // would overflow.
    EXPECT_EQ(GroupedCentsText(INT64_MIN), "-92\u2009233\u2009720\u2009368\u2009547\u2009758,08");
    Cents sum = INT64_MAX;
    // AddCents reports an overflow by returning false and leaves the sum as it was.
    EXPECT_FALSE(AddCents(sum, 1));
    EXPECT_EQ(sum, INT64_MAX);
}

TEST(ShownTextTest, DocumentEscapesAreUndone)
{
    // Named, decimal and hexadecimal escapes are undone, &#261; being ą and &#x17E; being ž. An
    // unknown name and a bare ampersand stay as they stand.
    EXPECT_EQ(ShownText("A &amp; B &quot;C&quot; &lt;x&gt; &#261;&#x17E; &bogus; & ;"),
              "A & B \"C\" <x> ąž &bogus; & ;");
    // The text is unescaped once only: the &quot; that comes out of &amp;quot; is not undone
    // again, or a name that really contains it would be shown wrongly.
    EXPECT_EQ(ShownText("&amp;quot;"), "&quot;");
    // D800 is half of a surrogate pair and 0 is the null character; neither can be shown as a
    // character, so both escapes are left as written.
    EXPECT_EQ(ShownText("&#xD800;&#0;"), "&#xD800;&#0;");
}

}  // namespace
}  // namespace somvara
