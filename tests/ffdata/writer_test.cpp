/*
 * Writes declarations into memory and checks the text line by line: paging, header fields, decimal
 * commas and progress calls. Rows are generated with numbered names, so a name found in the output
 * tells which row landed at which position. The document is cut into lines at CR LF and field
 * values are picked out by name, in document order and still XML-escaped. One test compares a
 * whole document with a stored file byte by byte instead.
 */
#include "ffdata/writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace somvara {
namespace {

std::string Write(const RowLists& lists, const PayerSelection& selection, const DocumentHeader& document = {},
                  const ExportProgress& progress = {})
{
    std::ostringstream out;
    WriteDeclaration(out, lists, selection, document, progress);
    return out.str();
}

std::vector<std::string> Lines(const std::string& document)
{
    std::vector<std::string> lines;
    // The mark is three bytes in UTF-8. Text after the last CR LF is not returned, and a document
    // shorter than the mark gives no lines, because find fails from a start beyond the end.
    std::size_t start = 3;  // after the byte-order mark
    for (std::size_t end; (end = document.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(document.substr(start, end - start));
    return lines;
}

// values of every field line of that name, in document order
std::vector<std::string> Values(const std::string& document, const std::string& name)
{
    std::vector<std::string> values;
    const std::string open = "<Field Name=\"" + name + "\">";
    // Works only while a field opens and closes on one line. The value stays as written, so an
    // ampersand is expected as &amp; by the callers.
    for (const std::string& line : Lines(document)) {
        std::size_t at = line.find(open);
        if (at != std::string::npos) {
            std::size_t from = at + open.size();
            values.push_back(line.substr(from, line.find("</Field>") - from));
        }
    }
    return values;
}

TEilute NamedRow(const std::string& name)
{
    TEilute row;
    // Slot numbers start at 1: slot(1) is the first item of slots. The name goes to slot 3, which
    // the writer puts out as L3 or U3, the field the paging test reads.
    row.slot(1) = "ID " + name;
    row.slot(3) = name;
    row.slot(8) = "1,00";
    return row;
}

RowLists NamedRows(std::size_t l, std::size_t u)
{
    RowLists lists;
    // Counting starts at 1, so the eleventh payment row is named L11 and should open the second L
    // page.
    for (std::size_t i = 1; i <= l; ++i)
        lists.EilutesL.push_back(NamedRow("L" + std::to_string(i)));
    for (std::size_t i = 1; i <= u; ++i)
        lists.EilutesU.push_back(NamedRow("U" + std::to_string(i)));
    return lists;
}

const PayerSelection kSelection{"Uab Medis", std::string("123456789"), "2023"};

TEST(WriteDeclaration, SmallDocumentMatchesTheGoldenFile)
{
    RowLists lists;
    TEilute first;
    // Four values follow the ten that an L row puts out, and their words say they must not appear.
    // The name already carries entities, while the payer name below has raw quotes and an
    // ampersand, lower-case letters and spaces at both ends.
    first.slots = {"38001010000",
                   "1",
                   "UAB &quot;MEDIS&quot; &amp; KO",
                   "A",
                   "01",
                   "",
                   "",
                   "15.75",
                   "1.5",
                   "15,75",
                   "not",
                   "written",
                   "in L",
                   "rows"};
    TEilute second;
    second.slots = {"123", "2", "J\xC5\xABRAT\xC4\x96", "B", "13", "N", "D", "1234,50", "0", "0", "", "", "", ""};
    lists.EilutesL.push_back(first);
    lists.EilutesL.push_back(second);
    TEilute annexU;
    annexU.slots = {"LT123",          "3",         "ONA", "A", "02", "", "", "100.10", "7", "3.00", "LT", "Vilnius",
                    "Gatv\xC4\x97 1", "1985-01-02"};
    lists.EilutesU.push_back(annexU);
    PayerSelection selection{"  uab \"\xC4\x85\xC5\xBEuolas\" & co  ", std::string(" 300000001 "), " 2023 "};

    std::string written = Write(lists, selection);

    const std::string golden = SOMVARA_TEST_DATA_DIR "/ffdata/data/small.ffdata";
    std::ifstream in(golden, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as whole strings, so a changed line break or byte-order mark fails as well. The
    // actual bytes are saved only on a difference, to be set beside the stored file.
    if (written != expected) {
        std::ofstream(testing::TempDir() + "small.actual.ffdata", std::ios::binary) << written;
        FAIL() << "differs from " << golden << "; written to " << testing::TempDir() << "small.actual.ffdata";
    }
}

struct PagingCase {
    std::size_t l, u;
    const char* pagesCount;
    std::vector<std::string> pages;  // PageDefName and PageNumber of each page
    std::vector<std::string> lapoNr;
    std::vector<std::string> rowsL;  // L3 of every position, data rows and empty ones
    std::vector<std::string> rowsU;
};

std::vector<std::string> Positions(std::size_t pages, std::size_t perPage, std::size_t rows, const std::string& prefix)
{
    // Lists what each position on the pages should hold, with "" for those past the last row.
    // Positions(2, 5, 6, "U") gives U1 to U6 and then four empty ones.
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= pages * perPage; ++i)
        names.push_back(i <= rows ? prefix + std::to_string(i) : "");
    return names;
}

TEST(WriteDeclaration, PagesHoldTenLRowsAndFiveURows)
{
    // Ten L rows just fill a page and the eleventh starts another. With 25 and 7 rows there are 1
    // + 3 + 2 = 6 pages, and LapoNr runs on from 1 to 5 across both annexes without counting the
    // header page. No rows at all leave the header page alone.
    const PagingCase cases[] = {
        {10, 0, "2", {"GPM312 1", "GPM312L 2"}, {"1"}, Positions(1, 10, 10, "L"), {}},
        {11, 0, "3", {"GPM312 1", "GPM312L 2", "GPM312L 3"}, {"1", "2"}, Positions(2, 10, 11, "L"), {}},
        {0, 6, "3", {"GPM312 1", "GPM312U 2", "GPM312U 3"}, {"1", "2"}, {}, Positions(2, 5, 6, "U")},
        {25,
         7,
         "6",
         {"GPM312 1", "GPM312L 2", "GPM312L 3", "GPM312L 4", "GPM312U 5", "GPM312U 6"},
         {"1", "2", "3", "4", "5"},
         Positions(3, 10, 25, "L"),
         Positions(2, 5, 7, "U")},
        {0, 0, "1", {"GPM312 1"}, {}, {}, {}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE("L=" + std::to_string(c.l) + " U=" + std::to_string(c.u));
        std::string document = Write(NamedRows(c.l, c.u), kSelection);
        std::vector<std::string> lines = Lines(document);

        std::vector<std::string> pages, groups;
        std::string pagesLine;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.starts_with("<Pages Count="))
                pagesLine = line;
            // Takes seven characters, the length of GPM312L and GPM312U, so that a group can be
            // compared with the start of its page's entry.
            if (line.find("<Group Name=\"Priedas_") != std::string::npos)
                groups.push_back(line.substr(line.find("GPM312"), 7));
            std::size_t at = line.find("<Page PageDefName=\"");
            if (at == std::string::npos)
                continue;
            // 19 is the length of the text searched for above, so the name starts right after its
            // opening quote. Likewise 12 is the length of PageNumber=" below. Together they give
            // entries such as "GPM312L 2".
            std::size_t nameEnd = line.find('"', at + 19);
            std::string name = line.substr(at + 19, nameEnd - at - 19);
            std::size_t number = line.find("PageNumber=\"") + 12;
            pages.push_back(name + " " + line.substr(number, line.find('"', number) - number));
            // the Fields Count always equals the page's field lines
            std::size_t count = std::stoul(lines[i + 1].substr(lines[i + 1].find('"') + 1));
            std::size_t fields = 0;
            // Each line up to the closing tag counts as one field, so the writer has to keep one
            // field to a line.
            for (std::size_t j = i + 2; lines[j].find("</Fields>") == std::string::npos; ++j)
                ++fields;
            EXPECT_EQ(fields, count) << line;
            // An annex page has the same number of fields however many rows it holds: with 11 L
            // rows the second page still has 135, because empty positions are written too.
            EXPECT_EQ(count, name == "GPM312" ? 9u : name == "GPM312L" ? 135u : 80u);
        }
        EXPECT_EQ(pagesLine, std::string("<Pages Count=\"") + c.pagesCount + "\">");
        EXPECT_EQ(pages, c.pages);
        std::vector<std::string> expectedGroups;
        // Each annex page is expected in a group of its own, in page order; the header page has
        // none.
        for (const std::string& page : c.pages)
            if (page != "GPM312 1")
                expectedGroups.push_back(page.substr(0, 7));
        EXPECT_EQ(groups, expectedGroups);
        EXPECT_EQ(Values(document, "LapoNr"), c.lapoNr);

        std::vector<std::string> rowsL, rowsU;
        // Values gives one entry per page for a field, so [page] picks the page and n the position
        // on it. With 11 rows, L3-1 holds L1 and L11, and the second is read at page 1. Reading in
        // this order restores the row order.
        for (std::size_t page = 0; page < c.rowsL.size() / 10; ++page)
            for (int n = 1; n <= 10; ++n)
                rowsL.push_back(Values(document, "L3-" + std::to_string(n))[page]);
        for (std::size_t page = 0; page < c.rowsU.size() / 5; ++page)
            for (int n = 1; n <= 5; ++n)
                rowsU.push_back(Values(document, "U3-" + std::to_string(n))[page]);
        EXPECT_EQ(rowsL, c.rowsL);
        EXPECT_EQ(rowsU, c.rowsU);
    }
}

struct HeaderCase {
    const char* name;
    PayerSelection selection;
    DocumentHeader document;
    // The payer name has one entry because it is written on the header page alone, while the code
    // and year are on the annex page too.
    std::vector<std::string> id, pavad, metai;  // header page first, then each annex page
};

TEST(WriteDeclaration, HeaderComesFromTheDocumentOnlyWhenItHasAPayerName)
{
    const std::optional<std::string> none;
    // A name counts as given even when it is an empty string; only a missing one hands the header
    // page to the window. Window texts are trimmed, upper-cased and escaped, but document texts
    // are only trimmed, since they are already escaped: "Jonas &amp; co" must not become "JONAS
    // &AMP;AMP; CO". The annex page takes the window's code and year in each case.
    const HeaderCase cases[] = {
        {"window, escaped",
         {" uab \"x\" & <y> ", std::string(" 12&3 "), " 2023 "},
         {},
         {"12&amp;3", "12&amp;3"},
         {"UAB &quot;X&quot; &amp; &lt;Y&gt;"},
         {"2023", "2023"}},
        {"window, Lithuanian letters keep their case",
         {"\xC4\x85\xC5\xBEuolas", std::string("1"), "2022"},
         {},
         {"1", "1"},
         {"\xC4\x85\xC5\xBEUOLAS"},
         {"2022", "2022"}},
        {"window, payer without a code", {"A", none, "2023"}, {}, {"", ""}, {"A"}, {"2023", "2023"}},
        {"document, held as read",
         {"ignored", std::string("555"), "2023"},
         {std::string(" 99 "), std::string(" Jonas &amp; co "), std::string(" 2021 ")},
         {"99", "555"},
         {"Jonas &amp; co"},
         {"2021", "2023"}},
        {"document with an empty name and no code or year",
         {"ignored", std::string("555"), "2023"},
         {none, std::string(""), none},
         {"", "555"},
         {""},
         {"", "2023"}},
        {"document without a name: the window decides",
         {"b", std::string("7"), "2020"},
         {std::string("99"), none, std::string("2021")},
         {"7", "7"},
         {"B"},
         {"2020", "2020"}},
    };
    for (const HeaderCase& c : cases) {
        // One L row makes one annex page, hence two codes and two years to a case.
        std::string document = Write(NamedRows(1, 0), c.selection, c.document);
        EXPECT_EQ(Values(document, "B_MM_ID"), c.id) << c.name;
        EXPECT_EQ(Values(document, "B_MM_Pavad"), c.pavad) << c.name;
        EXPECT_EQ(Values(document, "B_ML_Metai"), c.metai) << c.name;
    }
}

TEST(WriteDeclaration, OnlyAmountsGetADecimalComma)
{
    // Dots are put in the slots around the amount to show that the change goes by slot, not by
    // what looks like a number. "15.75" in slot 8 becomes "15,75", while "1.5" in slot 9 stays.
    // Slot 10 already has its comma.
    TEilute row = NamedRow("A.B");
    row.slot(1) = "1.2";
    row.slot(8) = "15.75";
    row.slot(9) = "1.5";
    row.slot(10) = "1,5";
    RowLists lists;
    lists.EilutesL.push_back(row);
    lists.EilutesU.push_back(row);
    std::string document = Write(lists, kSelection);
    for (const char* prefix : {"L", "U"}) {
        std::string p = prefix;
        EXPECT_EQ(Values(document, p + "1-1")[0], "1.2");
        EXPECT_EQ(Values(document, p + "3-1")[0], "A.B");
        EXPECT_EQ(Values(document, p + "8-1")[0], "15,75");
        EXPECT_EQ(Values(document, p + "9-1")[0], "1.5");
        EXPECT_EQ(Values(document, p + "10-1")[0], "1,5");
    }
}

TEST(WriteDeclaration, ReportsEveryDataRowWithinItsAnnex)
{
    std::vector<std::size_t> totals, rows;
    ExportProgress progress{[&](std::size_t total) { totals.push_back(total); },
                            [&](std::size_t row) { rows.push_back(row); }};
    Write(NamedRows(2, 1), kSelection, {}, progress);
    // The total is told once, for both annexes together: 2 + 1 = 3. The row numbers start again at
    // 1 in the second annex.
    EXPECT_EQ(totals, std::vector<std::size_t>{3});
    EXPECT_EQ(rows, (std::vector<std::size_t>{1, 2, 1}));

    // Eleven rows take two pages of ten positions, yet only the eleven are reported, and the
    // number runs on over the page break.
    rows.clear();
    Write(NamedRows(11, 0), kSelection, {}, progress);
    EXPECT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.back(), 11u);
}

}  // namespace
}  // namespace somvara
