/*
 * Checks the payer list at the level of bytes: how it is split into lines and fields, decoded,
 * sorted, changed under a lock and written back. A change reads the file, adds or replaces one
 * line, sorts, and writes everything with CR LF ends, while untouched lines keep their stored
 * bytes. The tests therefore compare whole files and not only the decoded texts. Those that depend
 * on sorting use the fixture, which fixes the language; the plain ones only split, decode and
 * encode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "desktop/file_lock.h"
#include "desktop/payer_file.h"
#include "desktop/system_text.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::EditResult;
using somvara::desktop::FileEncoding;
using somvara::desktop::PayerFields;
using somvara::desktop::PayerFile;
using somvara::desktop::PayerFileError;
using somvara::desktop::PayerLines;
using somvara::test::ReadFile;
using somvara::test::TempDir;
using Lines = std::vector<std::string>;

// Binary mode matters here, as line ends and encoding marks are part of what is tested.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The line end follows every line, the last one included, which is the form the list is written
// in.
std::string Join(const Lines& lines, const std::string& end)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + end;
    return joined;
}

// UTF-16 of ASCII and of the Lithuanian letters the tables use
std::string Utf16(std::u16string_view text, bool littleEndian)
{
    // Each 16-bit unit gives two bytes: Ą, 0x0104, becomes 04 01 in little-endian order and 01 04
    // in big-endian. No mark is added, so the cases put their own in front.
    std::string bytes;
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// "Ąžuolas;1" CR LF "Šilas;2" CR LF in each stored form
const std::string kLithuanian = "Ąžuolas;1\r\nŠilas;2\r\n";
// The same text as above in 16-bit units, so every encoding can be checked against one decoded
// result.
const std::u16string kLithuanian16 = u"Ąžuolas;1\r\nŠilas;2\r\n";
const std::string kUtf8Mark = "\xEF\xBB\xBF";
// Ą = C0, ž = FE, Š = D0, ū = FB in Windows-1257; not valid UTF-8
const std::string kAzuolas1257 = "\xC0\xFEuolas;1";
const std::string kSilas1257 = "\xD0ilas;2";
const std::string kRuta1257 = "R\xFBta;4";

// The expected orders hold for Lithuanian sorting, so the language is set for each test and not
// taken from the machine. It is set through a free function and would outlast the test, hence the
// reset in TearDown.
class PayerFileTest : public ::testing::Test {
protected:
    // payers sort in the user's language: Š comes between S and T
    void SetUp() override { somvara::desktop::UseSortingLocale("lt_LT"); }
    void TearDown() override { somvara::desktop::UseSortingLocale({}); }

    // Must stay declared before the file, whose path is built from it. The list itself does not
    // exist until a test writes it.
    TempDir dir;
    PayerFile file{dir / "asmenys.txt"};
};

TEST(PayerFields, SplitAtEverySeparator)
{
    struct Case {
        const char* line;
        const char* name;
        std::optional<std::string> code;
    };
    // The first field is the name and the second the code; later ones are ignored. "UAB Alfa;;7"
    // gives an empty code, which is not the same as the missing code of "UAB Alfa;".
    const Case cases[] = {
        {"UAB Alfa;123", "UAB Alfa", "123"},
        {"UAB Alfa", "UAB Alfa", std::nullopt},
        {"UAB Alfa;", "UAB Alfa", std::nullopt},  // a final separator adds no field
        {"UAB Alfa;;7", "UAB Alfa", ""},
        {"A;B;5", "A", "B"},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayerFile::SplitFields(c.line), (PayerFields{c.name, c.code})) << c.line;
}

TEST(PayerLines, EndAtAnyLineEnd)
{
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // A final line end closes the last line and does not start another, so "a\r\nb\r\n" gives two
    // lines, whereas a blank line in between is kept.
    const Case cases[] = {
        {"CR LF, last one at the end", "a\r\nb\r\n", {"a", "b"}},
        {"LF, no final end", "a\nb", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"blank line kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"empty file", "", {}},
        // ė = EB: a lead byte of UTF-8 cut short at the end of the line
        {"Windows-1257 line ending in a letter", "R\xFBta;4\r\nUAB Ramun\xEB", {"Rūta;4", "UAB Ramunė"}},
        {"UTF-16, lone CR then CR LF", std::string("\xFF\xFE") + Utf16(u"a\rb\r\n", true), {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayerFile::Decode(c.bytes).texts(), c.lines) << c.what;
}

TEST(PayerLines, DecodeAndEncodeBackToTheSameBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        FileEncoding encoding;
    };
    // The encoding records only the mark at the start. Plain therefore covers UTF-8 as well as
    // Windows-1257, and a file may mix the two because each line is decoded by itself.
    const Case cases[] = {
        {"UTF-8 without mark", kLithuanian, FileEncoding::Plain},
        {"UTF-8 with mark", kUtf8Mark + kLithuanian, FileEncoding::Utf8Bom},
        {"UTF-16 LE with mark", "\xFF\xFE" + Utf16(kLithuanian16, true), FileEncoding::Utf16LE},
        {"UTF-16 BE with mark", "\xFE\xFF" + Utf16(kLithuanian16, false), FileEncoding::Utf16BE},
        {"Windows-1257", kAzuolas1257 + "\r\n" + kSilas1257 + "\r\n", FileEncoding::Plain},
        {"one line of each", kAzuolas1257 + "\r\nŠilas;2\r\n", FileEncoding::Plain},
        {"UTF-8 with mark, one Windows-1257 line", kUtf8Mark + "Ąžuolas;1\r\n" + kSilas1257 + "\r\n",
         FileEncoding::Utf8Bom},
    };
    for (const Case& c : cases) {
        const PayerLines contents = PayerFile::Decode(c.bytes);
        EXPECT_EQ(contents.encoding, c.encoding) << c.what;
        EXPECT_EQ(contents.texts(), (Lines{"Ąžuolas;1", "Šilas;2"})) << c.what;
        // The two mixed files come back byte for byte only because each line goes out in the form
        // in which it was stored.
        EXPECT_EQ(PayerFile::Encode(contents), c.bytes) << c.what;
    }
}

TEST(PayerLines, Utf16FileCutShortStaysAligned)
{
    // The lone byte at the end is half a UTF-16 unit. It is read as the replacement character and
    // written as a full unit, as a single byte would shift everything written after it.
    const PayerLines contents = PayerFile::Decode(std::string("\xFF\xFE") + Utf16(u"a\r\n", true) + "b");
    const std::string written = PayerFile::Encode(contents);
    EXPECT_EQ(written.size() % 2, 0u);
    EXPECT_EQ(PayerFile::Decode(written).texts(), (Lines{"a", "\uFFFD"}));
}

// Lines not added or edited keep their bytes; the new or edited line takes the encoding
// of the other non-ASCII lines, UTF-8 when they are mixed or there are none.
TEST_F(PayerFileTest, RewriteKeepsEveryOtherLine)
{
    // The lines hold raw bytes, so Windows-1257 and UTF-8 can stand side by side, while the new
    // line is given in UTF-8 as a caller would pass it.
    struct Case {
        const char* what;
        std::string mark;
        Lines before;
        int edited;  // -1: the line is added
        std::string line;
        Lines after;
    };
    // An edited line's old form has no say in its new encoding. In the last case the two other
    // lines are Windows-1257, so the line that was UTF-8 is written as C0 FE. Ĳ does not exist in
    // that code page, so that one line becomes UTF-8 and its neighbours stay as they were.
    const Case cases[] = {
        {"UTF-8 list with one Windows-1257 line",
         "",
         {"Šilas;2", kRuta1257, "Žalgiris;3"},
         -1,
         "Ąžuolas;1",
         {"Ąžuolas;1", kRuta1257, "Šilas;2", "Žalgiris;3"}},
        {"the same after a UTF-8 mark",
         kUtf8Mark,
         {"Šilas;2", kRuta1257},
         -1,
         "Ąžuolas;1",
         {"Ąžuolas;1", kRuta1257, "Šilas;2"}},
        {"Windows-1257 list", "", {kSilas1257, kRuta1257}, -1, "Ąžuolas;1", {kAzuolas1257, kRuta1257, kSilas1257}},
        {"Windows-1257 list gaining a letter outside the code page",
         "",
         {kSilas1257, kRuta1257},
         -1,
         "Anna Ĳssel;5",
         {"Anna Ĳssel;5", kRuta1257, kSilas1257}},
        {"ASCII list", "", {"Beta;2", "Alfa;1"}, -1, "Žalgiris;3", {"Alfa;1", "Beta;2", "Žalgiris;3"}},
        {"mixed list, edited line",
         "",
         {kSilas1257, "Ąžuolas;1", "Rūta;4"},
         0,
         "Šilas;22",
         {"Ąžuolas;1", "Rūta;4", "Šilas;22"}},
        {"Windows-1257 list, its one UTF-8 line edited",
         "",
         {kSilas1257, "Ąžuolas;1", kRuta1257},
         1,
         "Ąžuolas;11",
         {"\xC0\xFEuolas;11", kRuta1257, kSilas1257}},
    };
    for (const Case& c : cases) {
        const std::string old = c.mark + Join(c.before, "\r\n");
        WriteBytes(file.path(), old);
        if (c.edited < 0) {
            file.AddLine(c.line);
        } else {
            // The edit starts from the decoded line, as a window would show it, since the payer is
            // compared by its fields and not by the stored bytes.
            const std::string shown = PayerFile::Decode(old).lines.at(static_cast<std::size_t>(c.edited)).text;
            EXPECT_TRUE(file.ReplaceLine(c.edited, PayerFile::SplitFields(shown), c.line).replaced) << c.what;
        }
        EXPECT_EQ(ReadFile(file.path()), c.mark + Join(c.after, "\r\n")) << c.what;
    }
}

TEST_F(PayerFileTest, SortingFollowsTheLanguageIgnoresCaseAndDropsBlankLines)
{
    // Seven lines, one of them blank, leave six. By plain byte values alfa would come after UAB
    // Gama, and so would Šarūnas; the language puts Š between S and T and ignores case.
    PayerLines contents = PayerFile::Decode("UAB Gama;3\n\nTadas;5\nŠarūnas;4\nBeta;2\nalfa;1\nSaulė;6\n");
    EXPECT_EQ(PayerFile::SortedLines(contents.lines).size(), 6u);
    contents.lines = PayerFile::SortedLines(contents.lines);
    EXPECT_EQ(contents.texts(), (Lines{"alfa;1", "Beta;2", "Saulė;6", "Šarūnas;4", "Tadas;5", "UAB Gama;3"}));
}

TEST_F(PayerFileTest, AddingSortsAndGivesTheNewIndex)
{
    // The list does not exist yet, so the first add creates it.
    EXPECT_EQ(file.AddLine("UAB Alfa;123"), 0);
    EXPECT_EQ(ReadFile(file.path()), "UAB Alfa;123\r\n");

    // The old lines end in LF and the last has no end at all; rewriting gives each of them CR LF.
    WriteBytes(file.path(), "UAB Beta;2\nUAB Gama;3");
    EXPECT_EQ(file.AddLine("UAB Delta;4"), 1);
    EXPECT_EQ(ReadFile(file.path()), "UAB Beta;2\r\nUAB Delta;4\r\nUAB Gama;3\r\n");
}

// the line is replaced only while it still holds the payer the window showed
TEST_F(PayerFileTest, ReplacingALine)
{
    // The index counts lines in the file as it stands, before sorting. The result gives the line's
    // new place after a replacement, or, when refused, the place where the shown payer is now,
    // with -1 if it is nowhere.
    struct Case {
        const char* what;
        int index;
        PayerFields shown;
        const char* line;
        EditResult result;
        const char* written;
    };
    // Unsorted and with LF ends, so that any rewrite, even one that changed no payer, would show
    // in the bytes.
    const char* untouched = "B;2\nA;1\nC;3\nD\n";
    // B;2 confirmed unchanged at index 0 still moves to 1, because A;1 sorts before it. When A;1
    // is expected at index 0 but B;2 is there, nothing is written and 1 is returned, where A;1
    // really stands.
    const Case cases[] = {
        {"unchanged first", 0, {"B", "2"}, "B;2", {true, 1}, "A;1\r\nB;2\r\nC;3\r\nD\r\n"},
        {"renamed to sort last", 1, {"A", "1"}, "E;1", {true, 3}, "B;2\r\nC;3\r\nD\r\nE;1\r\n"},
        {"payer without code", 3, {"D", std::nullopt}, "D;4", {true, 3}, "A;1\r\nB;2\r\nC;3\r\nD;4\r\n"},
        {"line holds another payer", 0, {"A", "1"}, "A;9", {false, 1}, untouched},
        {"same name, other code", 0, {"B", "7"}, "B;9", {false, -1}, untouched},
        {"code where the line has none", 3, {"D", "4"}, "D;9", {false, -1}, untouched},
        {"payer gone", 1, {"X", "9"}, "X;1", {false, -1}, untouched},
        {"index beyond the list", 4, {"C", "3"}, "C;9", {false, 2}, untouched},
        {"nothing selected", -1, {"", std::nullopt}, "X;9", {false, -1}, untouched},
    };
    for (const Case& c : cases) {
        WriteBytes(file.path(), untouched);
        const EditResult result = file.ReplaceLine(c.index, c.shown, c.line);
        EXPECT_EQ(result.replaced, c.result.replaced) << c.what;
        EXPECT_EQ(result.index, c.result.index) << c.what;
        EXPECT_EQ(ReadFile(file.path()), c.written) << c.what;
    }
}

TEST_F(PayerFileTest, EditingAMissingFileFailsNamingIt)
{
    try {
        file.ReplaceLine(0, PayerFields{"A", "1"}, "A;1");
        FAIL() << "no error for a missing file";
    } catch (const PayerFileError& error) {
        EXPECT_NE(std::string(error.what()).find(file.path().string()), std::string::npos) << error.what();
    }
    // Editing must not create the list, unlike adding.
    EXPECT_FALSE(file.exists());
}

// two windows adding at once: each add reads the list afresh under the lock
TEST_F(PayerFileTest, ConcurrentAddsKeepEveryPayer)
{
    constexpr int kEach = 200;
    // Each thread has its own PayerFile on the same path, like two windows, so only the lock file
    // can keep their changes apart.
    const auto addMany = [this](const std::string& prefix) {
        // adds back to back may keep the other waiter out for seconds on a loaded machine: the
        // test is about no add being lost, not about how long one waits
        const PayerFile own(file.path(), std::chrono::minutes(2));
        for (int i = 0; i < kEach; ++i)
            own.AddLine(prefix + std::to_string(i) + ";" + std::to_string(i));
    };
    std::thread first(addMany, "Pirmas ");
    std::thread second(addMany, "Antras ");
    first.join();
    second.join();
    const Lines kept = file.Read().texts();
    // Two threads with 200 adds each must leave 400 lines. An add working from an old reading
    // would overwrite the other's line and lower the count.
    EXPECT_EQ(kept.size(), 2u * kEach);
    for (const char* prefix : {"Pirmas ", "Antras "}) {
        for (int i = 0; i < kEach; ++i) {
            const std::string line = prefix + std::to_string(i) + ";" + std::to_string(i);
            // The total alone could hide one payer lost and another doubled, so each line is
            // counted.
            EXPECT_EQ(std::count(kept.begin(), kept.end(), line), 1) << line;
        }
    }
}

// another program keeps the list locked: the change waits, then says so and writes nothing
TEST_F(PayerFileTest, ListLockedTooLongWritesNothing)
{
    WriteBytes(file.path(), "B;2\r\n");
    somvara::desktop::FileLock other(file.lockPath());
    ASSERT_TRUE(other.TryLock());
    // The short wait of 50 ms keeps the test quick, as the lock is held to the end and waiting
    // longer would not help.
    const PayerFile impatient(file.path(), std::chrono::milliseconds(50));
    const std::function<void()> changes[] = {
        [&] { impatient.AddLine("A;1"); },
        [&] {
            impatient.ReplaceLine(0, PayerFields{"B", "2"}, "C;3");
        },
    };
    for (const auto& change : changes) {
        try {
            change();
            // Records the failure without leaving the test, so the file is still checked and the
            // second change still tried.
            ADD_FAILURE() << "changed a list another program holds";
        } catch (const PayerFileError& error) {
            EXPECT_NE(std::string(error.what()).find("keičia kita programa"), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(file.path()), "B;2\r\n");
    }
}

// a line break or a control character in what a caller hands the file never splits a line
TEST_F(PayerFileTest, WriterKeepsEachPayerOnOneLine)
{
    EXPECT_EQ(file.AddLine("Jonas\nPetraitis;123"), 0);
    // The length of 11 keeps the NUL in the text. CR, NUL and the line separator each become one
    // space, which leaves the name with two spaces at its end.
    EXPECT_EQ(file.AddLine(std::string("Ona\rK\0\u2028;4", 11)), 1);
    EXPECT_EQ(ReadFile(file.path()), "Jonas Petraitis;123\r\nOna K  ;4\r\n");
    // The shown name must include those two spaces, as it is compared with what was stored. CR LF
    // in the new name becomes two spaces, not one.
    EXPECT_TRUE(file.ReplaceLine(1, PayerFields{"Ona K  ", "4"}, "Ona\r\nK;4").replaced);
    EXPECT_EQ(ReadFile(file.path()), "Jonas Petraitis;123\r\nOna  K;4\r\n");

    PayerLines made;
    // Built by hand with the break in both members, past AddLine and ReplaceLine, so this shows
    // that Write itself keeps a payer on one line.
    made.lines.push_back({"A\nB;1", "A\nB;1"});
    file.Write(made);
    EXPECT_EQ(ReadFile(file.path()), "A B;1\r\n");
}

}  // namespace
