/*
 * Checks how FFData text becomes rows and header values, which documents are refused, and that
 * reading undoes writing. Small helpers build field lines and expected rows, and tables of cases
 * run through ImportFFDataText; ImportFFData is used where a real file matters, for unreadable
 * paths and for reading in pieces. Failing cases start from an Untouched state and check it after
 * the error, so a partly read document must not reach the caller's lists. The last test writes,
 * reads and writes again, and compares the bytes.
 */
#include "ffdata/reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "declaration/error.h"
#include "ffdata/writer.h"
#include "support/temp_dir.h"

namespace somvara {
namespace {

using Slots = std::vector<std::pair<int, std::string>>;

// Slot numbers count from 1 as in the field names of L rows. Slots not listed stay empty, so
// comparing with such a row also proves that the reader put nothing into them.
TEilute RowOf(const Slots& slots)
{
    TEilute row;
    for (const auto& [n, value] : slots)
        row.slot(n) = value;
    return row;
}

// Copies the rows into a plain vector, so that a whole list is compared with the expected rows in
// one step, count and order included.
std::vector<TEilute> RowsOf(const TEilutes& list) { return {list.begin(), list.end()}; }

// Expected rows are given as slot lists for both annexes; an empty list means that the text must
// add no row there.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<Slots> rowsL;
    std::vector<Slots> rowsU;
};

// a document around the given field lines
std::string Doc(const std::string& fields) { return "<FFData>\n" + fields; }

// The row suffix is fixed at 1 even when a text holds several rows: the reader ends a row at its
// column 10 and does not go by the suffix.
std::string L(int column, const std::string& value)
{
    return "        <Field Name=\"L" + std::to_string(column) + "-1\">" + value + "</Field>\r\n";
}

// Fills ten columns so that a value in the wrong slot is recognisable: FullL("JONAS", "01") gives
// v1, v2, JONAS, v4, 01, v6 and so on up to v10. Its column 10 closes the row, so two calls joined
// make two rows.
std::string FullL(const std::string& name, const std::string& type)
{
    std::string text;
    for (int column = 1; column <= 10; ++column)
        text += L(column, column == 3 ? name : column == 5 ? type : "v" + std::to_string(column));
    return text;
}

TEST(ImportFFData, CutsFieldValuesByTheMarkerRules)
{
    // Column 3 is left out on purpose. Alone, this text is a row without a name; after an L(3,
    // ...) line it completes a named one.
    const std::string full =
        L(1, "1") + L(2, "2") + L(4, "4") + L(5, "5") + L(6, "6") + L(7, "7") + L(8, "8") + L(9, "9") + L(10, "10");
    // A row is stored when its column 10 arrives, even an empty one, and when slot 3 holds a name;
    // that is why short cases end in L(10, ""). A value normally runs from the '>' after the
    // marker to the next '</' on the same line. Without a '>' it starts right after the marker,
    // which includes the hyphen for L3 but not for L10: L3-7 JONAS gives "7 JONAS", and L10-x
    // gives "-x".
    const ReadCase cases[] = {
        {"entity references are kept",
         L(3, "A &amp; &quot;B&quot;") + full,
         {{{1, "1"},
           {2, "2"},
           {3, "A &amp; &quot;B&quot;"},
           {4, "4"},
           {5, "5"},
           {6, "6"},
           {7, "7"},
           {8, "8"},
           {9, "9"},
           {10, "10"}}},
         {}},
        {"blanks around a value are trimmed", L(3, " \t JONAS  ") + L(10, ""), {{{3, "JONAS"}}}, {}},
        {"two fields on a line: the marker first in the table wins",
         L(3, "N") + "<Field Name=\"L2-1\">X</Field><Field Name=\"L1-1\">ID</Field>\n" + L(10, ""),
         {{{1, "ID"}, {3, "N"}}},
         {}},
        {"markers are case-sensitive", "<Field Name=\"l3-1\">X</Field>\n" + L(10, ""), {}, {}},
        {"a row without a name is dropped", full, {}, {}},
        {"a value over a line break is empty",
         L(3, "A") + "<Field Name=\"L5-1\">JO\r\nNAS</Field>\r\n" + L(10, "1"),
         {{{3, "A"}, {10, "1"}}},
         {}},
        {"no '>' after the marker: the rest up to '</'", "Name=\"L3-7 JONAS</x\n" + L(10, ""), {{{3, "7 JONAS"}}}, {}},
        {"L10 keeps the hyphen of its marker", L(3, "A") + "Name=\"L10-x</y\n", {{{3, "A"}, {10, "-x"}}}, {}},
        {"LF, lone CR and no end at all",
         "<Field Name=\"L3-1\">A</Field>\r<Field Name=\"L10-1\">1</Field>\n"
         "<Field Name=\"L3-2\">B</Field>\r\n<Field Name=\"L10-2\">2</Field>",
         {{{3, "A"}, {10, "1"}}, {{3, "B"}, {10, "2"}}},
         {}},
        {"U12 to U15 fill slots 11 to 14, U11 is skipped",
         "<Field Name=\"U3-1\">ONA</Field>\n<Field Name=\"U10-1\">1</Field>\n"
         "<Field Name=\"U11-1\">skipped</Field>\n<Field Name=\"U12-1\">a</Field>\n"
         "<Field Name=\"U13-1\">b</Field>\n<Field Name=\"U14-1\">c</Field>\n"
         "<Field Name=\"U15-1\">d</Field>\n",
         {},
         {{{3, "ONA"}, {10, "1"}, {11, "a"}, {12, "b"}, {13, "c"}, {14, "d"}}}},
        {"raw markup is escaped as it is stored",
         L(3, "A<B & C &amp; D&#1;E") + L(10, "&#x1F;1&#2;"),
         {{{3, "A&lt;B &amp; C &amp; D E"}, {10, "1"}}},
         {}},
        {"characters XML forbids become spaces before trimming",
         L(3,
           "\x01"
           "A\x0B"
           "B\xEF\xBF\xBF") +
             L(10, ""),
         {{{3, "A B"}}},
         {}},
        {"L11 to L13 are skipped", L(3, "A") + L(11, "x") + L(12, "y") + L(13, "z") + L(10, ""), {{{3, "A"}}}, {}},
        // a field missing from a row never takes the value of an earlier row
        {"working values are cleared after every row",
         FullL("JONAS", "01") + L(1, "2") + L(3, "PETRAS") + L(10, "0"),
         {{{1, "v1"},
           {2, "v2"},
           {3, "JONAS"},
           {4, "v4"},
           {5, "01"},
           {6, "v6"},
           {7, "v7"},
           {8, "v8"},
           {9, "v9"},
           {10, "v10"}},
          {{1, "2"}, {3, "PETRAS"}, {10, "0"}}},
         {}},
        {"a dropped nameless row passes nothing on", L(5, "77") + L(10, "") + L(3, "A") + L(10, ""), {{{3, "A"}}}, {}},
    };
    // Lists and header are new for each case, so rows of one case cannot hide a fault in the next.
    for (const ReadCase& c : cases) {
        RowLists lists;
        DocumentHeader header;
        ImportFFDataText(Doc(c.text), lists, header);
        std::vector<TEilute> expectedL, expectedU;
        for (const Slots& slots : c.rowsL)
            expectedL.push_back(RowOf(slots));
        for (const Slots& slots : c.rowsU)
            expectedU.push_back(RowOf(slots));
        // Both annexes are compared in each case, so a row that went into the wrong list fails
        // twice.
        EXPECT_EQ(RowsOf(lists.EilutesL), expectedL) << c.name;
        EXPECT_EQ(RowsOf(lists.EilutesU), expectedU) << c.name;
    }
}

TEST(ImportFFData, HeaderFieldsOverwriteOnlyWhatTheDocumentHolds)
{
    // The values are mmId, mmPavad and mmMetai in this order; nullopt means that no value is known
    // yet.
    DocumentHeader header{std::string("old id"), std::string("old name"), std::nullopt};
    RowLists lists;
    ImportFFDataText(
        "\xEF\xBB\xBF<FFData>\n<Field Name=\"B_MM_ID\">1</Field>\n"
        "<Field Name=\"B_ML_Metai\"> 2021 </Field>\n"
        "<Field Name=\"B_MM_ID\">2</Field>\n"
        "Name=\"B_MM_ID\"abc</x\n",  // k leaves the closing quote
        lists, header);
    // The marker occurs three times and the last one wins over 1 and 2. Its line has no '>', so
    // the value starts directly after the marker and ends before '</', which keeps the quote.
    EXPECT_EQ(header.mmId, "\"abc");
    // The document has no such field, so the value from before the import stays.
    EXPECT_EQ(header.mmPavad, "old name");
    EXPECT_EQ(header.mmMetai, "2021");

    DocumentHeader empty;
    ImportFFDataText(Doc("<Field Name=\"B_MM_Pavad\"></Field>\n"), lists, empty);
    EXPECT_EQ(empty.mmPavad, "");  // present, so the header page takes the document's values
    // A field that is absent leaves nullopt, while one that is present but empty gives an empty
    // string; callers can tell the two apart.
    EXPECT_EQ(empty.mmId, std::nullopt);
    EXPECT_TRUE(lists.EilutesL.empty());
}

// The reader appends behind the rows already held. Merging rows with equal keys is left to other
// code, so a document with two equal rows must give two.
TEST(ImportFFData, AppendsWithoutSummingEqualRows)
{
    RowLists lists;
    DocumentHeader header;
    lists.EilutesL.push_back(RowOf({{3, "FIRST"}}));
    ImportFFDataText(Doc(FullL("A", "01") + FullL("A", "01")), lists, header);
    ASSERT_EQ(lists.EilutesL.size(), 3u);
    // Index 0 is the row that was there before the import; 1 and 2 are the two read, equal in
    // their slots yet kept apart.
    EXPECT_EQ(lists.EilutesL[1], lists.EilutesL[2]);
}

// lists and header that a failed read must leave as they were
struct Untouched {
    RowLists lists;
    DocumentHeader header{std::string("id"), std::nullopt, std::nullopt};

    // The row sits in the U list while the refused documents carry L rows, so a leaked row shows
    // as a filled L list and a cleared state as an empty U list.
    Untouched() { lists.EilutesU.push_back(RowOf({{3, "KEPT"}})); }

    void Expect(const std::string& what) const
    {
        // ASSERT leaves this method when the count differs, so that the next line does not index
        // an empty list.
        ASSERT_EQ(lists.EilutesU.size(), 1u) << what;
        EXPECT_EQ(lists.EilutesU[0].slot(3), "KEPT") << what;
        EXPECT_TRUE(lists.EilutesL.empty()) << what;
        EXPECT_EQ(header.mmId, "id") << what;
        EXPECT_EQ(header.mmPavad, std::nullopt) << what;
    }
};

TEST(ImportFFData, UnreadableFileNamesItselfAndChangesNothing)
{
    test::TempDir temp;
    // One path does not exist and the other is the temporary folder itself, which exists but
    // cannot be read as a file.
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {{temp.path() / "missing.ffdata", "tokio failo nėra"}, {temp.path(), "tai aplankas, o ne failas"}};
    for (const auto& c : cases) {
        Untouched state;
        // Caught by hand instead of with EXPECT_THROW, because the place and the reason inside the
        // error are checked as well.
        try {
            ImportFFData(c.file, state.lists, state.header);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const Error& e) {
            EXPECT_EQ(e.place().file, c.file.string());
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            EXPECT_NE(std::string(e.what()).find(c.file.string()), std::string::npos);
        }
        // Stands after the catch block, so the state is checked whether or not an error came.
        state.Expect(c.file.string());
    }
}

// The reason is a part of the expected message, searched for with find, so the text around it may
// differ.
struct NotADeclarationCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

// A field line the reader would take, so a document that reads no rows shows the refusal.
const std::string kRow = L(3, "JONAS") + L(10, "1,00");

TEST(ImportFFData, RefusesWhatIsNotAUtf8FFDataDocument)
{
    const NotADeclarationCase cases[] = {
        {"empty file", "", "failas tuščias"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "failas tuščias"},
        {"UTF-16 with a byte-order mark", std::string("\xFF\xFE<\0F\0", 6), "UTF-16 koduote"},
        {"UTF-16 without one", std::string("\0<\0F\0F", 6), "UTF-16 koduote"},
        {"one byte", "<", "nėra FFData dokumentas"},
        {"bytes of another encoding",
         "<FFData>\n" + kRow +
             "<Field Name=\"L3-2\">\xDE"
             "ydr\xFBnas</Field>\n",
         "nėra UTF-8 tekstas (netinkami baitai 4 eilutėje)"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"windows-1257\"?>\n<FFData>\n" + kRow,
         "koduote „windows-1257“"},
        {"garbage", "garbage\n" + kRow, "nėra FFData dokumentas"},
        {"blank lines only", " \r\n\t\n", "nėra FFData dokumentas"},
        {"another root", "<?xml version=\"1.0\"?>\n<html>\n" + kRow, "nėra FFData dokumentas"},
        {"a root whose name only starts alike", "<FFDataX>\n" + kRow, "nėra FFData dokumentas"},
        {"an unfinished comment", "<!-- <FFData>\n" + kRow, "nėra FFData dokumentas"},
        // a file without line breaks is judged by its start, never read to its end
        {"zeros without a line break", std::string(std::size_t{3} << 20, '\0'), "nėra FFData dokumentas"},
        {"a declaration whose first line never ends", "<FFData>" + std::string(std::size_t{2} << 20, ' '),
         "deklaracijos 1 eilutė per ilga"},
        {"a field line longer than any declaration holds",
         "<FFData>\n" + kRow + "<Field Name=\"L3-2\">" + std::string((std::size_t{1} << 20) + 1, 'a') + "</Field>\n",
         "deklaracijos 4 eilutė per ilga (daugiau nei 1 MiB)"},
    };
    for (const NotADeclarationCase& c : cases) {
        Untouched state;
        try {
            // The last argument is the name under which the text is reported, since there is no
            // file to take it from.
            ImportFFDataText(c.bytes, state.lists, state.header, "bad.ffdata");
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const Error& e) {
            EXPECT_EQ(e.place().file, "bad.ffdata") << c.name;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.reason();
        }
        // Matters most where the fault follows a complete row: JONAS was read by then and still
        // must not appear in the caller's list.
        state.Expect(c.name);
    }
}

TEST(ImportFFData, TakesAnyPrologBeforeTheFFDataRoot)
{
    // The third prolog combines what a simple search for '>' would trip over: a declaration over
    // two lines in single quotes, a comment with a line break, a processing instruction, and a
    // DOCTYPE whose quoted entity value is itself a '>'. Its root tag also ends on the next line.
    // The fourth root closes itself, and the field lines after it are still read.
    const std::string prologs[] = {
        "<FFData>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<FFData Version=\"1\">",
        "<?xml version='1.0'\n  encoding='UTF-8'?><!-- a\nnote --><?pi x?>\n<!DOCTYPE FFData [<!ENTITY e "
        "\">\">]>\n<FFData\n>",
        "<FFData/>",
    };
    for (const std::string& prolog : prologs) {
        RowLists lists;
        DocumentHeader header;
        ImportFFDataText(prolog + "\n" + kRow, lists, header);
        EXPECT_EQ(lists.EilutesL.size(), 1u) << prolog;
    }
}

// The file is read in pieces of 1 MiB; wherever a piece ends, the rows are those of the whole text.
TEST(ImportFFData, ReadingInPiecesGivesWhatReadingWholeGives)
{
    test::TempDir temp;
    // The same size as the pieces the file is read in; the text below is laid out around this
    // boundary.
    const std::size_t piece = std::size_t{1} << 20;
    const std::string start = "\xEF\xBB\xBF<FFData>\n";
    // 39 bytes long: 19 up to the '>', then the two bytes of "Ž" at 19 and 20, the carriage return
    // at 37 + 1 and the line feed last. The offsets below depend on this, so changing the line
    // means choosing them anew.
    const std::string field = "<Field Name=\"L3-1\">\xC5\xBDYDR\xC5\xAANAS</Field>\r\n";
    // where the first piece ends within the field lines: at a line's start, inside "Ž",
    // between CR and LF, just after them, inside the next line
    for (const std::size_t into : {0u, 20u, 38u, 39u, 50u}) {
        // Start, blanks and line feed add up to piece - into bytes, so the first piece ends
        // exactly that many bytes into the field lines. For 20 the cut falls after the first byte
        // of "Ž". The blank line stays below the 1 MiB line limit.
        std::string text = start + std::string(piece - start.size() - 1 - into, ' ') + "\n";
        for (int i = 0; i < 3; ++i)
            text += field + "<Field Name=\"L10-1\">" + std::to_string(i) + "</Field>\r\n";
        const std::filesystem::path file = temp.path() / "pieces.ffdata";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read. Binary mode keeps the line ends and with them the offsets.
        std::ofstream(file, std::ios::binary) << text;

        RowLists whole, pieces;
        DocumentHeader header;
        ImportFFDataText(text, whole, header);
        ImportFFData(file, pieces, header);
        // Guards the comparison below, which two empty lists would also pass.
        ASSERT_EQ(whole.EilutesL.size(), 3u);
        EXPECT_EQ(RowsOf(pieces.EilutesL), RowsOf(whole.EilutesL)) << "piece ends " << into << " bytes in";
    }
}

// Gives each slot a value that names its annex, row and slot, such as U3s14 for slot 14 of the
// third U row; L rows fill 10 slots and U rows 14. Slot 3 is already escaped, the form in which
// rows hold names. Slot 8 uses a decimal point and slot 10 a comma: row 1 has 1.25 and 1,50.
TEilute Filled(char annex, int i)
{
    TEilute row;
    const int last = annex == 'L' ? 10 : 14;
    for (int n = 1; n <= last; ++n)
        row.slot(n) = std::string(1, annex) + std::to_string(i) + "s" + std::to_string(n);
    row.slot(3) = "NAME &amp; &quot;" + std::to_string(i) + "&quot;";
    row.slot(8) = std::to_string(i) + ".25";
    row.slot(10) = std::to_string(i) + ",50";
    return row;
}

TEST(ImportFFData, WriteReadWriteGivesTheSameBytes)
{
    // The pair 0 and 0 covers a declaration without rows, which must survive the round trip too.
    for (auto [l, u] : {std::pair{25, 7}, std::pair{3, 2}, std::pair{0, 0}}) {
        RowLists lists;
        for (int i = 1; i <= l; ++i)
            lists.EilutesL.push_back(Filled('L', i));
        for (int i = 1; i <= u; ++i)
            lists.EilutesU.push_back(Filled('U', i));
        // Blanks, lower case, quotes and a bare ampersand are put in deliberately, as the writer
        // trims, capitalises and escapes the payer's name.
        PayerSelection selection{" uab \"medis\" & ko ", std::string(" 300 "), " 2023 "};
        std::ostringstream first;
        WriteDeclaration(first, lists, selection, {});

        RowLists readBack;
        DocumentHeader header;
        ImportFFDataText(first.str(), readBack, header);
        ASSERT_EQ(readBack.EilutesL.size(), static_cast<std::size_t>(l));
        ASSERT_EQ(readBack.EilutesU.size(), static_cast<std::size_t>(u));
        for (int i = 0; i < l; ++i) {
            // Row i was made by Filled with i + 1, so index 0 expects 1,25 in slot 8: the writer
            // turned the point of 1.25 into a comma. The other slots must come back unchanged.
            TEilute expected = lists.EilutesL[static_cast<std::size_t>(i)];
            expected.slot(8) = std::to_string(i + 1) + ",25";  // as the document carries it
            EXPECT_EQ(readBack.EilutesL[static_cast<std::size_t>(i)], expected);
        }
        EXPECT_EQ(header.mmPavad, "UAB &quot;MEDIS&quot; &amp; KO");
        EXPECT_EQ(header.mmId, "300");

        std::ostringstream second;
        // Uses the rows and header just read. Their names are already escaped, and escaping them
        // again would turn &amp; into &amp;amp; and break the equality below. This comparison also
        // covers the contents of the U rows, which were only counted above.
        WriteDeclaration(second, readBack, selection, header);
        EXPECT_EQ(second.str(), first.str()) << "L=" << l << " U=" << u;
    }
}

}  // namespace
}  // namespace somvara
