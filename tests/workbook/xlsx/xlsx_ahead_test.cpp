/*
 * Checks that an .xlsx sheet whose rows are parsed ahead on other threads reads exactly like one
 * read on the calling thread. Limits() forces the way of reading, and Transcript() writes down
 * every answer and error of a fixed series of calls, so that two ways can be compared line by
 * line. Further tests leave the reading at awkward moments, go back to earlier rows, and cancel it
 * while rows may still be waiting.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "workbook/sheet_reader.h"
#include "workbook/xlsx/workbook.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"

namespace somvara {
namespace {

using test::MinimalParts;

constexpr NumberFormat kComma{','};

// How a part is read: on the reading thread; parsed ahead on a second one that inflates
// too; parsed ahead with inflating on a third.
enum class Threads { Reader, Parser, ParserAndInflater };
// The ways that are held against Threads::Reader; the early-stop test takes them in turn by index.
constexpr Threads kAhead[] = {Threads::Parser, Threads::ParserAndInflater};

// The way is forced through two thresholds, so the test does not depend on the size of the part or
// the cores of the machine: UINT64_MAX bytes is never reached and keeps the work on the reading
// thread, while 0 lets any part be parsed ahead. In the same manner 1 core is enough for a
// separate inflating thread and INT_MAX cores never are.
PackageLimits Limits(Threads threads)
{
    PackageLimits limits;
    limits.inflateAheadBytes = threads == Threads::Reader ? UINT64_MAX : 0;
    limits.inflateApartCores = threads == Threads::ParserAndInflater ? 1 : INT_MAX;
    return limits;
}

const char* Name(Threads threads)
{
    return threads == Threads::Reader ? "reader" : threads == Threads::Parser ? "parser" : "parser and inflater";
}

// Row 7 holds "Name 7" in A7, 7.5 in B7 and shared string 1 in D7. Column C is left out, so each
// row also has a gap to read.
std::string Row(int row)
{
    const std::string r = std::to_string(row);
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>Name " + r + "</t></is></c><c r=\"B" + r +
           "\"><v>" + r + ".5</v></c><c r=\"D" + r + "\" t=\"s\"><v>" + std::to_string(row % 2) + "</v></c></row>\n";
}

// Both ends are included; Rows(300, 302) gives three rows.
std::string Rows(int from, int to)
{
    std::string rows;
    for (int r = from; r <= to; ++r)
        rows += Row(r);
    return rows;
}

// The two shared strings match the row % 2 of Row(): index 0 is "even", index 1 "odd". With
// `stored` the parts are not compressed, so a test can find and change their text in the package's
// bytes.
std::string Book(const std::string& sheetData, bool stored = false)
{
    return test::MakeZip(MinimalParts(sheetData, "<si><t>even</t></si><si><t>odd</t></si>"), nullptr, stored);
}

// What an error says, place and all, so that two readings can be compared to the letter.
std::string Describe(const ReadError& error)
{
    const ErrorPlace& place = error.place();
    return "kind " + std::to_string(static_cast<int>(error.kind())) + " [" + error.detail() + "] " + place.file + " " +
           place.sheet + "!" + place.cell + " " + place.part + " line " + std::to_string(place.line);
}

// Turns a thrown error into text, so that a failing step is compared like any other.
// SheetRowsReordered passes to Describe() as a ReadError, so its handler has to stand first; below
// the general one it would come out as a plain "error: ".
std::string Outcome(const std::function<std::string()>& read)
{
    try {
        return read();
    } catch (const SheetRowsReordered& error) {
        return "reordered: " + Describe(error);
    } catch (const ReadError& error) {
        return "error: " + Describe(error);
    } catch (const Error& error) {
        return std::string("failed: ") + error.what();
    } catch (const ReadCancelled&) {
        return "cancelled";
    }
}

// Everything the sheet gives as the readers ask for it: rows forward, the stored rows
// walked, rows behind asked again, and past the end twice.
std::vector<std::string> Transcript(const std::string& bytes, Threads threads, int rows)
{
    std::vector<std::string> said;
    auto book = OpenXlsxWorkbookFromMemory(bytes, "book.xlsx", kComma, Limits(threads));
    book->SelectSheet("GPM312 L");
    for (int r = 1; r <= rows + 2; ++r)
        for (int c = 1; c <= 4; ++c)
            said.push_back(std::to_string(r) + "," + std::to_string(c) + " " +
                           Outcome([&] { return book->CellText(r, c); }));
    book->SelectSheet("GPM312 L");
    // The lambda moves r on only after both calls have succeeded, and a found row of 0 ends the
    // walk. A call that throws leaves r as it was, so the cap on steps keeps the loop finite.
    for (int r = 1, steps = 0; r != 0 && steps < 2 * rows; ++steps) {
        said.push_back("stored from " + std::to_string(r) + " " + Outcome([&] {
                           const int found = book->NextStoredRow(r);
                           std::string columns = std::to_string(found) + ":";
                           for (const int column : book->StoredColumns(found))
                               columns += " " + std::to_string(column);
                           r = found == 0 ? 0 : found + 1;
                           return columns;
                       }));
        if (said.back().find(':') == std::string::npos)
            break;
    }
    // For 1500 rows this asks for 3, 750, 1505, 1505 and 2: back to the top after the walk,
    // forward past the end twice, then back again.
    for (const int r : {3, rows / 2, rows + 5, rows + 5, 2})
        said.push_back("again " + std::to_string(r) + " " + Outcome([&] { return book->CellText(r, 1); }));
    return said;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

struct AheadCase {
    const char* name;
    std::string bytes;
    int rows;          // the rows asked for forward
    const char* mark;  // what the reading must show, so that the case reaches what it is about
};

TEST(XlsxRowsAhead, GivesWhatTheReadingThreadGives)
{
    const std::string longValue(300 * 1024, 'x');
    std::string damaged = Book(Rows(1, 700), true);
    // Changing one letter of stored text leaves the XML well formed and every length right. Only
    // the checksum is wrong, which cannot be known before the whole part has been read.
    damaged[damaged.find("Name 650")] = 'n';
    // Some marks need working out. The row without a number follows row 302 and so becomes 303,
    // which gives "303,1 9". The cell A450 inside row 400 goes by its own reference, which gives
    // "450,1 45". Each `rows` reaches far enough for the forward reading to meet the odd place.
    const AheadCase cases[] = {
        {"rows over several batches", Book(Rows(1, 1500)), 1500, "1500,1 Name 1500"},
        {"gaps, empty rows, a row split in two elements, rows without a number",
         Book(Rows(1, 3) + "<row r=\"5\"/><row r=\"6\"></row>\n<row r=\"7\"><c r=\"A7\"><v>1</v></c></row>" +
              "<row r=\"7\"><c r=\"C7\"><v>3</v></c></row>\n" + Rows(300, 302) + "<row><c><v>9</v></c></row>\n" +
              Rows(900, 1000)),
         1002, "303,1 9"},
        {"a row stepping back after the rows given", Book(Rows(1, 600) + Row(10)), 602, "reordered"},
        {"a row stored after rows below it", Book(Rows(1, 300) + Rows(400, 700) + Rows(301, 399)), 700, "reordered"},
        // the step back is found while parsing ahead, but the rows given stand
        {"cells stepping back in a row not yet given",
         Book(Rows(1, 499) + "<row r=\"500\"><c r=\"D500\"><v>4</v></c><c r=\"A500\"><v>1</v></c></row>\n" +
              Rows(501, 800)),
         800, "500,4 4"},
        {"a cell naming a later row",
         Book(Rows(1, 399) + "<row r=\"400\"><c r=\"A450\"><v>45</v></c></row>\n" + Rows(401, 449) + Rows(451, 600)),
         600, "450,1 45"},
        {"malformed XML mid-part", Book(Rows(1, 399) + "<row r=\"400\"><c r=\"A400\"></x></row>\n" + Rows(401, 700)),
         700, "line 400"},
        {"a bad cell reference mid-part",
         Book(Rows(1, 649) + "<row r=\"650\"><c r=\"650\"><v>1</v></c></row>\n" + Rows(651, 700)), 700,
         "bad cell reference"},
        {"a value beyond the cell's bound",
         Book(Rows(1, 299) + "<row r=\"300\"><c r=\"A300\" t=\"str\"><v>" + longValue + "</v></c></row>\n" +
              Rows(301, 400)),
         400, "too long a value"},
        {"a checksum that fails after the rows", damaged, 700, "kind 1"},
    };
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> here = Transcript(c.bytes, Threads::Reader, c.rows);
        // Without this check two readings that both missed the case's point would still agree and
        // pass.
        ASSERT_NE(Joined(here).find(c.mark), std::string::npos) << Joined(here);
        for (const Threads threads : kAhead) {
            SCOPED_TRACE(Name(threads));
            const std::vector<std::string> ahead = Transcript(c.bytes, threads, c.rows);
            // Has to stop the test on a difference, as the loop below indexes both transcripts by
            // the same i.
            ASSERT_EQ(ahead.size(), here.size());
            for (std::size_t i = 0; i < here.size(); ++i)
                ASSERT_EQ(ahead[i], here[i]) << "at step " << i;
        }
    }
}

TEST(XlsxRowsAhead, StopsWhenTheReaderStopsEarly)
{
    // rows wait parsed ahead whenever the reader stops; a part read again after that reads whole
    const std::string bytes =
        Book(Rows(1, 39) + "<row r=\"40\"><c r=\"C40\" t=\"e\"><v>#N/A</v></c></row>" + Rows(41, 20000));
    // Each stop is a different moment to leave the reading: before any row, after the first, in
    // the middle, on an error value, and after a jump back. Row 40 holds nothing but the #N/A that
    // the fourth one needs.
    const std::vector<std::function<void(Workbook&)>> stops = {
        [](Workbook&) {},
        [](Workbook& book) { EXPECT_EQ(book.CellText(1, 1), "Name 1"); },
        [](Workbook& book) { EXPECT_EQ(book.CellText(300, 2), "300,5"); },
        [](Workbook& book) { EXPECT_THROW(book.CellText(40, 3), CellErrorValue); },
        [](Workbook& book) {
            EXPECT_EQ(book.CellText(5001, 4), "odd");
            EXPECT_EQ(book.CellText(20, 1), "Name 20");  // starts over
        },
    };
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(i);
        auto book = OpenXlsxWorkbookFromMemory(bytes, "book.xlsx", kComma, Limits(kAhead[i % 2]));
        book->SelectSheet("GPM312 L");
        stops[i](*book);
        book->SelectSheet("GPM312 L");
        EXPECT_EQ(book->CellText(19999, 1), "Name 19999");
        // The book is destroyed right after this, so its threads also have to end from this
        // position.
        stops[i](*book);
    }

    // the lines end at the ten nameless rows below row 50, the check looks a while below
    // them, while the rest of the sheet is still being parsed
    const std::string lines = Book(Rows(6, 50) + Rows(61, 20000));
    // Index 0 is what the reading thread gave, index 1 what came from rows parsed ahead.
    std::vector<std::string> read[2];
    for (const bool ahead : {false, true}) {
        OpenedWorkbook workbook(OpenXlsxWorkbookFromMemory(
            lines, "lines.xlsx", kComma, Limits(ahead ? Threads::ParserAndInflater : Threads::Reader)));
        TEilutes rows;
        CheckReport report;
        ReadSheetL(workbook, rows, kComma, {}, &report);
        for (const TEilute& row : rows)
            read[ahead ? 1 : 0].push_back(row.slot(3));
        for (const Finding& finding : report.findings())
            read[ahead ? 1 : 0].push_back(std::to_string(finding.row) + " " + finding.cell + " " + finding.text);
    }
    // Rows 6 to 50 are 45 lines, so a larger count shows that the check below the gap ran too.
    EXPECT_GT(read[0].size(), 45u);  // the lines and at least the names found below them
    EXPECT_EQ(read[1], read[0]);
}

TEST(XlsxRowsAhead, ACancelledReadStopsSoon)
{
    const std::string path = test::TempPath("cancelled.xlsx");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened for reading.
    std::ofstream(path, std::ios::binary) << Book(Rows(1, 20000));
    for (const Threads threads : {Threads::Reader, Threads::Parser, Threads::ParserAndInflater}) {
        SCOPED_TRACE(Name(threads));
        std::stop_source stop;
        auto book = OpenXlsxWorkbookFile(path, kComma, Limits(threads), stop.get_token());
        book->SelectSheet("GPM312 L");
        EXPECT_EQ(book->CellText(10, 1), "Name 10");
        stop.request_stop();
        // Declared outside the try block because the row at which the cancellation struck is
        // checked afterwards.
        int row = 11;
        try {
            for (; row <= 20000; ++row)
                book->CellText(row, 1);
            FAIL() << "the read went on to the end";
        } catch (const ReadCancelled&) {
        }
        // not after the rows parsed ahead of the reader
        if (threads != Threads::Reader) {
            // Some rows may still be handed out after the stop, but far fewer than the 20000 in
            // the sheet.
            EXPECT_LT(row, 1000);
        }
        // The cancellation lasts: a further call throws again and does not take up the reading.
        EXPECT_THROW(book->CellText(row + 1, 1), ReadCancelled);
    }
}

}  // namespace
}  // namespace somvara
