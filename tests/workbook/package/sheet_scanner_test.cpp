/*
 * Holds the sheet scanner to the behaviour of expat. Each input goes through ReadXmlEvents twice,
 * with the scanner allowed and with expat alone, and the events and errors of the two runs are
 * compared. The scanned flag tells which reader did the work, so the tests also fix which inputs
 * the scanner must read itself and which it must leave to expat. Short inputs cover the shapes and
 * the faults, long ones cover streaming in pieces, and parts of real workbooks cover what
 * hand-written cases miss.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xml_events.h"
#include "workbook/package/zip_package.h"

namespace somvara {
namespace {

using test::ReadXmlEvents;

// The XML is a std::string and not a C string because one case holds zero bytes.
struct Case {
    const char* name;
    std::string xml;
};

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::vector<Case> ShapesWritersUse()
{
    // In the nesting cases the root counts too: 300 inner elements make 301 levels, and 255 make
    // 256, so the empty element there would be the 257th. In the CDATA case the two literals join
    // into "]] ]>]]>", of which the last three characters alone close the section.
    return {
        {"declaration and prefixes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<x:worksheet xmlns:x=\"urn:x\"><x:sheetData>"
         "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
        {"byte order mark and single quotes",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a><row r = '2' s\n=\t\"x\"><c/></row></a>"},
        {"references in text and values",
         "<a><t a=\"&lt;&#65;&#x10FFFF;&quot;&apos;\">&amp;x&gt;&#x17E;&#353;&lt;</t><t>a > b ]] ] c</t></a>"},
        {"line ends and white space in values", "<a t=\"1\r\n2\t3\n4\r5&#10;&#9;\">one\r\ntwo\rthree\n</a>"},
        {"comments, instructions and CDATA",
         "<!-- before --><?pi data?><a><!-- in - side? no --><?x y?>x<![CDATA[<not a tag> & ]] "
         "]>]]>y</a><!--after-->\n"},
        {"UTF-8 text and values",
         "<a v=\"\xC4\x85\xF0\x9F\x98\x80\">\xC5\xBE\xC4\x97\xE2\x82\xAC \xF4\x8F\xBF\xBF</a>"},
        {"runs of text and values ending at every byte of a step",
         "<a><b v=\"1\" w=\"12\" x=\"123\" y=\"1234\" z=\"12345\">1<i/>12<i/>123<i/>1234<i/>12345&amp;123456&lt;"
         "1234567\r\n</b></a>"},
        {"empty elements and suspension at them", "<a><row r=\"1\"/><row r=\"2\"></row><b/><row/>\n</a>"},
        {"an abort gives its line", "<a>\n<b\ny='1'\r\n>\n\r\n<abort x=\"1\"/>\n</b></a>"},
        {"a finish ends the part early", "<a><finish/><b>never</b></a>"},
        {"nesting beyond the limit", "<a>" + Repeated("<d>", 300) + Repeated("</d>", 300) + "</a>"},
        {"an empty element beyond the limit", "<a>" + Repeated("<d>", 255) + "<e/>" + Repeated("</d>", 255) + "</a>"},
        {"tags inside the root off the common shape",
         "<a><b x=\"it's\" y=\"\"/><c\tr=\"1\"  s='2' /><x:d x:r=\"1\" ></x:d ><e>\n</e\n><dd></dd>"
         "<f a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\" a9=\"9\"/>"
         "<g v=\"&amp;\" w=\"\xC5\xBE\"/></a>"},
    };
}

TEST(SheetScanner, ReadsTheShapesWritersUseAsExpatDoes)
{
    for (const Case& c : ShapesWritersUse()) {
        SCOPED_TRACE(c.name);
        const auto scanned = ReadXmlEvents(c.xml, true);
        const auto parsed = ReadXmlEvents(c.xml, false);
        // Without this check a scanner that gave up on the input would go unnoticed, since expat
        // would then be compared with itself.
        EXPECT_TRUE(scanned.scanned);
        EXPECT_FALSE(parsed.scanned);
        EXPECT_EQ(scanned.events, parsed.events);
        // Errors are compared as well, because some of these inputs end in one, and both readers
        // must then report the same.
        EXPECT_EQ(scanned.error, parsed.error);
    }
}

TEST(SheetScanner, HandsWhatItDoesNotReadToExpatWhole)
{
    // The UTF-16 case gives its length, 10 bytes, since its text holds zero bytes at which a plain
    // literal would be cut.
    const std::vector<Case> cases = {
        {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE0</a>"},
        {"UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10)},
        {"mismatched tag", "<a><row r=\"1\"/>\n<b></a>"},
        {"unclosed", "<a><b>text"},
        {"cut inside a tag", "<a><b c=\"1"},
        {"undefined entity", "<a><row/>&nbsp;</a>"},
        {"bad character reference", "<a>&#0;</a>"},
        {"surrogate reference", "<a b=\"&#xD800;\"/>"},
        {"duplicate attribute", "<a x=\"1\" x=\"2\"/>"},
        {"attributes not apart", "<a x=\"1\"y=\"2\"/>"},
        {"less-than in a value", "<a x=\"<\"/>"},
        {"control character", "<a>\x01</a>"},
        {"invalid UTF-8", "<a>\xC3\x28</a>"},
        {"overlong UTF-8", "<a>\xC0\xAF</a>"},
        {"non-character U+FFFF", "<a>\xEF\xBF\xBF</a>"},
        {"cut UTF-8", "<a>\xE2\x82"},
        {"CDATA end in text", "<a>x]]>y</a>"},
        {"junk after the root", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"no root", "  "},
        {"declaration not first", " <?xml version=\"1.0\"?><a/>"},
        {"double hyphen in a comment", "<a><!-- a -- b --></a>"},
        {"non-ASCII name", "<\xC5\xBE/>"},
        {"version 1.1", "<?xml version=\"1.1\"?><a/>"},
        {"quote before the root", "\">>w"},
        {"duplicate attribute inside the root", "<a><b x=\"1\" y=\"2\" x=\"3\"/></a>"},
        {"attributes not apart inside the root", "<a><b x=\"1\"y=\"2\"/></a>"},
        {"slash without its end inside the root", "<a><b x=\"1\"/ ></a>"},
        {"end tag of a shorter name", "<a><bc></b></bc></a>"},
        {"end tag of a longer name", "<a><b></bc></b></a>"},
        {"non-ASCII name inside the root", "<a><\xC5\xBE></\xC5\xBE></a>"},
        {"document type after a long prolog", "<!--" + std::string(70000, ' ') + "--><!DOCTYPE a><a/>"},
    };
    // expat's verdict on a fault may depend on where its input breaks: it gets the same reads
    for (const Case& c : cases) {
        // A read of 1 MiB takes in any of these inputs whole, the longest being a little over
        // 70,000 bytes; a read of one byte breaks each token at each place it can be broken.
        for (const std::size_t readBytes : {std::size_t{1} << 20, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readBytes));
            const auto scanned = ReadXmlEvents(c.xml, true, readBytes);
            const auto parsed = ReadXmlEvents(c.xml, false, readBytes);
            EXPECT_FALSE(scanned.scanned);
            // Equal events also show that nothing was reported by the scanner before the hand-over
            // and then a second time by expat.
            EXPECT_EQ(scanned.events, parsed.events);
            EXPECT_EQ(scanned.error, parsed.error);
        }
    }
}

// rows enough that what follows lies beyond the bytes the scanner checks first
std::string LongSheet(const std::string& tail)
{
    // The worksheet and sheetData elements are left open, so a tail must close both to make the
    // sheet well-formed. A row with a four-digit number takes 109 bytes, which puts the tail more
    // than 300,000 bytes into the part. Its text mixes an entity, two-byte letters, a character
    // reference and a CRLF, so that read boundaries fall inside each of them.
    std::string xml = "<?xml version=\"1.0\"?>\n<worksheet><sheetData>\n";
    for (int row = 1; row <= 3000; ++row)
        xml += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
               "\" t=\"inlineStr\"><is><t xml:space='preserve'>&amp; \xC5\xBE\xC4\x97 r&#233;\r\n</t></is></c></row>\n";
    return xml + tail;
}

TEST(SheetScanner, StreamsLongPartsInAnyReadSizeAsExpatDoes)
{
    // Unlike the short faulty inputs above, these faults come after thousands of good rows, and
    // the scanner has to report them itself. The wrong end tags differ from the open name in the
    // last letter alone, at lengths of seven, eight and nine.
    const std::vector<Case> cases = {
        {"well-formed", LongSheet("<![CDATA[x]]><!-- c --></sheetData></worksheet>")},
        {"an abort late in the part", LongSheet("\n<abort/></sheetData></worksheet>")},
        {"a mismatched tag late in the part", LongSheet("\n\n<row></sheetData></worksheet>")},
        {"an undefined entity late in the part", LongSheet("\r\n&nbsp;</sheetData></worksheet>")},
        {"the part cut short", LongSheet("<row r=\"1\"")},
        {"a duplicate attribute late in the part", LongSheet("<c r=\"1\" r=\"1\"/></sheetData></worksheet>")},
        {"an end tag of a longer name late in the part", LongSheet("<c></cc>\n</c></sheetData></worksheet>")},
        // names up to a word long are compared at once, longer ones byte by byte
        {"an end tag off in the seventh letter late in the part",
         LongSheet("<abcdefg></abcdefX>\n</abcdefg></sheetData></worksheet>")},
        {"an end tag off in the eighth letter late in the part",
         LongSheet("<abcdefgh></abcdefgX>\n</abcdefgh></sheetData></worksheet>")},
        {"an end tag off in the ninth letter late in the part",
         LongSheet("<abcdefghi></abcdefghX>\n</abcdefghi></sheetData></worksheet>")},
        {"a token too long for small reads",
         LongSheet("\n<c v=\"" + std::string(5000, 'x') + "\"/></sheetData></worksheet>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 4093 and 61 are primes and do not divide the length of a row, so the breaks move through
        // the rows instead of falling at the same spot each time.
        for (const std::size_t readBytes : {std::size_t{1} << 20, std::size_t{4093}, std::size_t{61}}) {
            SCOPED_TRACE(readBytes);
            // Both runs get the same last argument, 4096, which is less than the 5000 characters
            // of the long attribute value.
            const auto parsed = ReadXmlEvents(c.xml, false, readBytes, 4096);
            const auto scanned = ReadXmlEvents(c.xml, true, readBytes, 4096);
            // Holds for the faulty cases as well: by then events have been given out, and starting
            // again with expat would repeat them.
            EXPECT_TRUE(scanned.scanned);
            EXPECT_EQ(scanned.error, parsed.error);
            // past an error the readers may have given different amounts of the text before it
            if (parsed.error.empty()) {
                EXPECT_EQ(scanned.events, parsed.events);
            }
        }
    }
}

TEST(SheetScanner, ReadsTheSheetPartsOfRealWorkbooksAsExpatDoes)
{
    // The folder is set when the tests are built; if it is empty the test is skipped, not failed.
    const std::string corpus = SOMVARA_CORPUS_DIR;
    if (corpus.empty())
        GTEST_SKIP() << "no folder of real workbooks beside the sources";
    int parts = 0;
    for (const char* file : {"backslash-zip-names.xlsx", "inline-string-extra-v.xlsx", "iso-time.xlsx"}) {
        ZipPackage package(corpus + "/" + file, PackageLimits{});
        // The same five names are tried in each workbook and those it lacks are passed over, so a
        // workbook need not have four sheets.
        std::vector<std::string> names = {"xl/sharedStrings.xml"};
        for (int sheet = 1; sheet <= 4; ++sheet)
            names.push_back("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
        for (const std::string& name : names) {
            if (!package.HasPart(name))
                continue;
            SCOPED_TRACE(std::string(file) + " " + name);
            PartStream stream(package, name, std::uint64_t{1} << 30);
            std::string xml;
            char buffer[4096];
            // The part is read whole first, so that both runs below get exactly the same bytes.
            for (std::size_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
                xml.append(buffer, got);
            const auto scanned = ReadXmlEvents(xml, true);
            EXPECT_TRUE(scanned.scanned);
            EXPECT_EQ(scanned.error, "");
            EXPECT_EQ(scanned.events, ReadXmlEvents(xml, false).events);
            ++parts;
        }
    }
    // Guards against a loop that skipped its way through: if the names matched nothing, the test
    // would otherwise pass without comparing a single part.
    EXPECT_GE(parts, 4);
}

}  // namespace
}  // namespace somvara
