/*
 * Reads sheets held in memory by FakeWorkbook and checks what a CheckReport gathers beside the
 * rows: warnings tied to a cell, notes on summed lines and a summary for the sheet. LineCheckTest
 * fills cells by row and column, and ReadL then runs ReadSheetL over a newly opened reader, so the
 * same cells can be read with and without a report. ImportCheckTest builds on that fixture and
 * imports both sheets through ReadWorkbookSheets, once from a single reader and once from an
 * opener.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_workbook.h"
#include "workbook/import.h"
#include "workbook/sheet_reader.h"

namespace somvara {
namespace {

using testing::FakeWorkbook;
using Cells = std::vector<std::pair<int, std::string>>;

// The comma is the decimal separator throughout, so 7,5 is a number here while 12.30 is a slip to
// be reported.
constexpr NumberFormat kComma{','};
// a payment line with nothing to say about it
const Cells kCleanL = {{2, "Jonas"}, {3, "38503120450"}, {8, "100"}, {9, "1"}, {16, "15"}, {17, "15"}};

// "CELL: text" of each warning, or of each finding of a kind.
std::vector<std::string> Texts(const CheckReport& report, FindingKind kind)
{
    std::vector<std::string> texts;
    // Findings keep their order, so the expected lists check the sequence too. A finding that
    // belongs to no cell comes out as "GPM312 L!: ...".
    for (const Finding& f : report.findings())
        if (f.kind == kind)
            texts.push_back(f.sheet + "!" + f.cell + ": " + f.text);
    return texts;
}

class LineCheckTest : public ::testing::Test {
protected:
    // Returns the named sheet, adding it on first use. The book is asked for its names before
    // sheets_ is consulted, so a pointer left from a replaced book is overwritten and not
    // followed.
    FakeWorkbook::Sheet& Sheet(const std::string& name)
    {
        for (const auto& existing : book_->SheetNames())
            if (existing == name)
                return *sheets_[name];
        return *(sheets_[name] = &book_->AddSheet(name));
    }

    // Cells not listed keep their text, so a second call on the same row acts as a change to it.
    // An empty text blanks a cell, as {3, ""} does with the identifier.
    void Line(FakeWorkbook::Sheet& sheet, int row, const Cells& cells)
    {
        for (const auto& [column, text] : cells)
            sheet.cells[{row, column}] = text;
    }

    // Reads sheet L with or without the check; the cells stay for another read.
    TEilutes ReadL(CheckReport* report)
    {
        // The reader comes from Reopen, so book_ and the sheet references a test holds stay usable
        // after the read.
        OpenedWorkbook workbook(book_->Reopen());
        TEilutes rows;
        ReadSheetL(workbook, rows, kComma, {}, report);
        return rows;
    }

    std::unique_ptr<FakeWorkbook> book_ = std::make_unique<FakeWorkbook>();
    // The pointers lead into book_ and are good only as long as that book lives.
    std::map<std::string, FakeWorkbook::Sheet*> sheets_;
};

TEST_F(LineCheckTest, WarningsNameTheCellAndSayWhy)
{
    // Amounts stand in H, J, L and N with their code one column to the right, and the first
    // positive amount counts: with H blank and J at 4, the code in K is the one checked. The
    // brackets in a code warning show what is written: one character gets a leading zero (x gives
    // 0x), three are cut to two (ĄČĘ gives ĄČ, "1 2" gives 1), and 1234 stays whole. 38502300450
    // fails because it holds 30 February 1985.
    const struct {
        const char* what;
        Cells change;  // over the clean line
        // Given without the sheet name and in the order of reporting; an empty list demands
        // silence.
        std::vector<std::string> warnings;
    } cases[] = {
        {"clean line", {}, {}},
        {"digit grouping",
         {{8, "1 000,50"}},
         {"H6: Suma „1 000,50“ nėra skaičius (skaitmenys sugrupuoti) – laikoma 0; turbūt turėta omenyje 1000,50.",
          "H6: Eilutėje nėra teigiamos sumos – įrašoma su 0."}},
        {"other separator, the next amount counts",
         {{8, "12.30"}, {10, "5"}, {11, "2"}},
         {"H6: Suma „12.30“ nėra skaičius (dešimtainis skyriklis „.“, o skaitomas „,“) – laikoma 0; turbūt "
          "turėta omenyje 12,30."}},
        {"negative",
         {{8, "-5"}, {12, "3"}, {13, "02"}},
         {"H6: Neigiama suma -5,00 neįtraukiama: skaičiuojamos tik teigiamos sumos."}},
        {"second positive amount",
         {{14, "7,5"}},
         {"N6: Suma 7,50 neįtraukiama: eilutėje skaičiuojama tik pirmoji teigiama suma (H6)."}},
        {"no positive amount", {{8, "0"}}, {"H6: Eilutėje nėra teigiamos sumos – įrašoma su 0."}},
        {"rounds to nothing", {{8, "0,004"}}, {"H6: Eilutėje nėra teigiamos sumos – įrašoma su 0."}},
        {"no identifier", {{3, ""}}, {"C6: Nenurodytas gavėjo kodas (identifikatorius)."}},
        {"identifier in a later column", {{3, ""}, {6, "LT123"}}, {}},
        {"check digit", {{3, "38503120451"}}, {"C6: Asmens kodo 38503120451 kontrolinis skaitmuo turėtų būti 0."}},
        {"birth date", {{3, ""}, {4, "38502300450"}}, {"D6: Asmens kodo 38502300450 gimimo data 850230 neegzistuoja."}},
        {"company code is no personal code", {{3, "302456789"}}, {}},
        {"three-character code", {{9, "123"}}, {}},
        {"letters in the code",
         {{9, "ĄČĘ"}},
         {"I6: Pajamų rūšies kodas „ĄČĘ“ netinka: turi būti vienas ar du skaitmenys (įrašoma „ĄČ“)."}},
        {"four-digit code",
         {{9, "1234"}},
         {"I6: Pajamų rūšies kodas „1234“ netinka: turi būti vienas ar du skaitmenys (įrašoma „1234“)."}},
        {"three characters with a blank",
         {{9, "1 2"}},
         {"I6: Pajamų rūšies kodas „1 2“ netinka: turi būti vienas ar du skaitmenys (įrašoma „1“)."}},
        {"a digit and a letter",
         {{9, "1x"}},
         {"I6: Pajamų rūšies kodas „1x“ netinka: turi būti vienas ar du skaitmenys (įrašoma „1x“)."}},
        {"one letter of two bytes",
         {{9, "Ą"}},
         {"I6: Pajamų rūšies kodas „Ą“ netinka: turi būti vienas ar du skaitmenys (įrašoma „0Ą“)."}},
        {"no code", {{9, ""}}, {"I6: Nenurodytas pajamų rūšies kodas."}},
        {"code of the amount that counts",
         {{8, ""}, {10, "4"}, {11, "x"}},
         {"K6: Pajamų rūšies kodas „x“ netinka: turi būti vienas ar du skaitmenys (įrašoma „0x“)."}},
        {"second amount",
         {{17, "15 €"}},
         {"Q6: Antroji suma „15 €“ nėra skaičius (su valiutos ženklu) – laikoma 0; turbūt turėta omenyje 15,00."}},
        {"nameless line with an amount", {{2, ""}}, {"B6: Eilutė be vardo praleista, nors joje yra suma ar kodas."}},
        {"nameless line with zeros only", {{2, ""}, {3, ""}, {8, "0"}, {17, "0,00"}}, {}},
    };
    for (const auto& c : cases) {
        // Without a new book, cells changed by one case would still be there in the next.
        book_ = std::make_unique<FakeWorkbook>();
        sheets_.clear();
        Line(Sheet("GPM312 L"), 6, kCleanL);
        Line(Sheet("GPM312 L"), 6, c.change);
        CheckReport report;
        ReadL(&report);
        std::vector<std::string> expected;
        for (const std::string& w : c.warnings)
            expected.push_back("GPM312 L!" + w);
        EXPECT_EQ(Texts(report, FindingKind::Warning), expected) << c.what;
        // The counter includes warnings left out of the findings, so this also shows that none was
        // dropped.
        EXPECT_EQ(report.warnings(), expected.size()) << c.what;
    }
}

TEST_F(LineCheckTest, RowsAreTheSameWithAndWithoutTheCheck)
{
    // The lines are faulty on purpose, so that the check has much to report and many chances to
    // disturb the rows.
    auto& l = Sheet("GPM312 L");
    Line(l, 6, kCleanL);
    Line(l, 7, {{2, "Ona"}, {8, "1 000,50"}, {10, "-3"}, {12, "4"}, {13, "7"}, {14, "9"}, {17, "x"}});
    Line(l, 8, {{2, " jonas "}, {3, "38503120450"}, {8, "50"}, {9, "01"}, {16, "20"}, {17, "2,5"}});
    Line(l, 9, {{3, "999"}, {8, "1"}});
    Line(l, 10, {{2, "Be sumos"}, {16, "15"}});
    Line(l, 11, {{2, "Kodas"}, {8, "1"}, {9, "ĄČĘ"}});
    Line(l, 30, {{2, "Žemiau"}, {8, "1"}});
    const TEilutes plain = ReadL(nullptr);
    CheckReport report;
    const TEilutes checked = ReadL(&report);
    // Five named lines give four rows. Row 8 is summed into row 6, since case, outer blanks and 01
    // against 1 make no difference; nameless row 9 is skipped; row 30 lies beyond the ten nameless
    // rows 12 to 21 that end the read. ASSERT stops the test before the loop could index past a
    // shorter list.
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(checked.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(checked[i], plain[i]) << "row " << i;
    // Shows that the report was really in use during the second read.
    EXPECT_GT(report.warnings(), 5u);
}

TEST_F(LineCheckTest, NamesBelowTheStopAreReportedWithinABoundedSearch)
{
    auto& l = Sheet("GPM312 L");
    // Three equal lines are summed into one row, hence the size of 1 expected below.
    for (int r = 6; r <= 8; ++r)
        Line(l, r, kCleanL);
    // rows 9..18 are nameless: the read ends at row 18
    Line(l, 25, {{2, "Pamirštas"}, {8, "1"}});
    Line(l, 40, {{2, "Kitas"}});
    // One row past the bound, so it must be missing from the count: the warning speaks of 2 lines,
    // rows 25 and 40.
    Line(l, 18 + kRowsCheckedBelowTheEnd + 1, {{2, "Per toli"}});
    CheckReport report;
    EXPECT_EQ(ReadL(&report).size(), 1u);
    // Proves that the search went as far as its bound and no further.
    EXPECT_EQ(l.lastRowRead, 18 + kRowsCheckedBelowTheEnd);
    const std::string last = std::to_string(18 + kRowsCheckedBelowTheEnd);
    // One warning covers all the names found and points at the first of them, B25.
    EXPECT_EQ(Texts(report, FindingKind::Warning),
              std::vector<std::string>{"GPM312 L!B25: Eilutė su vardu nenuskaityta: skaitymas baigėsi 18 eilutėje, "
                                       "po 10 eilučių be vardo iš eilės. Žemiau iki " +
                                       last + " eilutės rasta nenuskaitytų eilučių su vardu: 2."});
}

TEST_F(LineCheckTest, ErrorCellBelowTheStopEndsOnlyTheSearch)
{
    auto& l = Sheet("GPM312 L");
    Line(l, 6, kCleanL);
    // Rows 7 to 16 are nameless, so the read is over before this cell and only the search for
    // further names meets it. The error must not escape or cost the row already read, and the name
    // in row 31 stays unreported.
    l.Error(30, 2);
    Line(l, 31, {{2, "Po klaidos"}});
    CheckReport report;
    EXPECT_EQ(ReadL(&report).size(), 1u);
    EXPECT_EQ(report.warnings(), 0u);
    EXPECT_EQ(l.lastRowRead, 30);
}

TEST_F(LineCheckTest, NotesNameTheRowSummedIntoAndSumUpTheSheet)
{
    auto& l = Sheet("GPM312 L");
    Line(l, 6, kCleanL);
    Line(l, 7, {{2, "Ona"}, {3, "48807230787"}, {8, "1"}, {9, "2"}});
    Line(l, 9, kCleanL);
    Line(l, 10, {{2, "Petras"}, {3, "1"}, {8, "1"}, {9, "1"}});
    CheckReport report;
    OpenedWorkbook workbook(book_->Reopen());
    TEilutes rows;
    TEilute earlier;  // a row read back from a declaration before the sheet
    // This row came from no sheet line, so the note for row 10, which is summed into it, has no
    // row number to give and speaks of the earlier declaration.
    earlier.slots = {"1", "1", "PETRAS", "A", "01", "", "", "10,00", "0", "0,00", "", "", "", ""};
    rows.push_back(earlier);
    ReadSheetL(workbook, rows, kComma, {}, &report);
    // The earlier row, Jonas and Ona. The summary counts only this sheet: 4 named lines, of which
    // 2 were written and 2 summed. It ends at row 20 because rows 11 to 20 are the ten nameless
    // ones; the gap at row 8 is too short to stop the read.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Texts(report, FindingKind::Note),
              (std::vector<std::string>{
                  "GPM312 L!B9: Eilutė sudėta su 6 eilute (tas pats kodas, vardas, klasė, pajamų rūšis ir žymos).",
                  "GPM312 L!B10: Eilutė sudėta su papildomos deklaracijos eilute (tas pats kodas, vardas, klasė, "
                  "pajamų rūšis ir žymos).",
                  "GPM312 L!: Perskaitytos 6–20 eilutės: eilučių su vardu 4, deklaracijos eilučių įrašyta 2, "
                  "sudėta su ankstesnėmis 2."}));
}

// Both ways of reading the two sheets: one after the other, and side by side.
class ImportCheckTest : public LineCheckTest, public ::testing::WithParamInterface<bool> {
protected:
    CheckReport Import()
    {
        // Shared ownership lets the opener keep the book for as long as it may be asked for a
        // reader. The move leaves book_ null, so a test must fill its sheets before calling
        // Import.
        std::shared_ptr<FakeWorkbook> book = std::move(book_);
        OpenedWorkbook workbook =
            GetParam()
                ? OpenedWorkbook(OpenedWorkbook::ReaderOpener([book](std::stop_token) { return book->Reopen(); }))
                : OpenedWorkbook(book->Reopen());
        RowLists lists;
        CheckReport report;
        ReadWorkbookSheets(workbook, lists, true, kComma, {}, &report);
        return report;
    }
};

// Bool() supplies false and true, so each TEST_P of the suite runs with the ready reader and with
// the opener.
INSTANTIATE_TEST_SUITE_P(OneOrTwoReaders, ImportCheckTest, ::testing::Bool());

TEST_P(ImportCheckTest, AnnexFindingsFollowThePaymentSheet)
{
    // The annex is added to the book first, so findings in the order of the book's sheets would
    // fail the test. The same order is required when the opener is used.
    Line(Sheet("GPM312 U"), 6, {{2, "John"}, {7, "GB1"}, {13, "-1"}, {15, "2"}, {16, "7"}});
    Line(Sheet("GPM312 L"), 6, kCleanL);
    Line(Sheet("GPM312 L"), 7, {{2, "Ona"}, {8, "1"}, {9, "1"}});
    const CheckReport report = Import();
    std::vector<std::string> all;
    for (const Finding& f : report.findings())
        all.push_back(f.sheet + "!" + f.cell);
    // Within a sheet the line finding comes before the summary, which names no cell.
    EXPECT_EQ(all, (std::vector<std::string>{"GPM312 L!C7", "GPM312 L!", "GPM312 U!M6", "GPM312 U!"}));
}

TEST_P(ImportCheckTest, MissingSheetIsANote)
{
    Line(Sheet("GPM312 L"), 6, kCleanL);
    const CheckReport report = Import();
    EXPECT_EQ(report.warnings(), 0u);
    // The summary of the sheet that was read comes first and the note on the absent one second.
    // ASSERT guards the index used next.
    ASSERT_EQ(report.findings().size(), 2u);
    EXPECT_EQ(report.findings()[1].text, "Darbaknygėje nėra lapo „GPM312 U“ – jo eilučių deklaracijoje nebus.");
    EXPECT_EQ(report.findings()[1].kind, FindingKind::Note);
}

}  // namespace
}  // namespace somvara
