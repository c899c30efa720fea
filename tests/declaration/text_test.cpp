/*
 * Checks the functions that prepare text for an XML document: replacing forbidden characters,
 * telling quickly whether that is needed, escaping markup and raising ASCII letters. Tables pair
 * an input with its expected output, and AtEveryPlace moves short sequences through longer texts
 * so that a scan working on whole words meets them at different offsets. NeedsCleaning has no
 * expected values of its own; it is held against what CleanText does to the same text.
 */
#include "declaration/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace somvara {
namespace {

// The texts are std::string because one of them contains a NUL byte, at which a plain C string
// would end. The name appears in the failure message.
struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(CleanText, LineBreaksAndCharactersXmlForbidsBecomeOneSpace)
{
    // Apart from CR LF, replacements are not joined: six controls in a row give six spaces. The
    // control text needs its explicit length of 10 because of the NUL. Literals are split before
    // letters such as C, which would otherwise be read as further hex digits of the escape. A byte
    // that is not UTF-8 becomes U+FFFD, not a space.
    const TextCase cases[] = {
        {"CR LF is one break", "A\r\nB", "A B"},
        {"lone CR and lone LF", "A\rB\nC", "A B C"},
        {"LF CR is two breaks", "A\n\rB", "A  B"},
        {"TAB stays", "A\tB", "A\tB"},
        {"C0 controls",
         std::string("A\0B\x01\x08\x0B\x0C\x0E\x1F"
                     "C",
                     10),
         "A B      C"},
        {"U+FFFE and U+FFFF",
         "A\xEF\xBF\xBE"
         "B\xEF\xBF\xBF"
         "C",
         "A B C"},
        {"U+FFFD and letters stay",
         "\xEF\xBF\xBDJ\xC5\xAB"
         "R",
         "\xEF\xBF\xBDJ\xC5\xAB"
         "R"},
        {"DEL and C1 controls are allowed", "A\x7F\xC2\x85", "A\x7F\xC2\x85"},
        {"bytes that are not UTF-8",
         "A\xE9"
         "B",
         "A\xEF\xBF\xBD"
         "B"},
        {"a break at the end", "JONAS\r\n", "JONAS "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(CleanText(c.in), c.out) << c.name;
        // the quick look asks for cleaning exactly where cleaning changes the text
        EXPECT_EQ(NeedsCleaning(c.in), c.out != c.in) << c.name;
    }
}

// Texts are looked at eight bytes at a time, so each sequence is tried at every place
// within and across those words, among plain letters.
std::vector<std::string> AtEveryPlace(std::string_view sequence)
{
    // Offsets 0 to 17 cover two whole words and the start of a third. The tails end the text at
    // the sequence, one letter after it, or more than a word later, which gives 18 × 3 = 54 texts.
    // The order depends on the offsets alone, so the lists made from an input and from its
    // expected output match index by index.
    std::vector<std::string> texts;
    for (std::size_t before = 0; before <= 17; ++before)
        for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{9}})
            texts.push_back(std::string(before, 'a') + std::string(sequence) + std::string(after, 'b'));
    return texts;
}

TEST(NeedsCleaning, AsksForCleaningExactlyWhereCleaningChangesTheText)
{
    // Many entries stand on either side of a UTF-8 limit. E0 A0 80 is the first valid three-byte
    // form and E0 9F BF is overlong; ED 9F BF comes just before the surrogates and ED A0 80 is
    // one; F4 8F BF BF is U+10FFFF and F4 90 80 80 lies beyond it. The cut-off sequences meet both
    // a following letter and the end of the text.
    const std::string sequences[] = {
        "",
        "\t",
        std::string(1, '\0'),
        "\x01",
        "\x1F",
        "\r\n",
        " ",
        "\x7F",
        "\xC2\x80",
        "\xC5\xBD",
        "\xDF\xBF",  // two bytes
        "\xC0\x80",
        "\xC1\xBF",
        "\xC2",
        "\x80",
        "\xBF",
        "\xC2\x41",  // overlong, cut short, stray
        "\xE0\xA0\x80",
        "\xE0\x9F\xBF",
        "\xED\x9F\xBF",
        "\xED\xA0\x80",
        "\xEF\xBF\xBD",
        "\xE2\x82",
        "\xEF\xBF\xBE",
        "\xEF\xBF\xBF",
        "\xEF\xBE\xBF",  // U+FFFE, U+FFFF, U+FFBF
        "\xF0\x90\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",
        "\xF0\x90\x80",
        "\x1F\xC5\xBD",  // a control beside a letter
        "\xC5\xBD\x01",
        "\xC5\xBDz\t\xC5",
    };
    for (const std::string& sequence : sequences)
        for (const std::string& text : AtEveryPlace(sequence))
            EXPECT_EQ(NeedsCleaning(text), CleanText(text) != text) << testing::PrintToString(text);
}

// The input is taken as plain text, so an existing "&amp;" becomes "&amp;amp;". EscapeStrayMarkup
// differs here, as it keeps such references.
TEST(EscapeForDocument, EscapesTheFourCharactersWhereverTheyStand)
{
    const TextCase cases[] = {
        {"ampersand", "&", "&amp;"},
        {"quotation mark", "\"", "&quot;"},
        {"less-than", "<", "&lt;"},
        {"greater-than", ">", "&gt;"},
        {"a reference is escaped again", "&amp;", "&amp;amp;"},
        {"apostrophe and letters stay", "'\xC5\xBD", "'\xC5\xBD"},
    };
    for (const TextCase& c : cases) {
        const std::vector<std::string> texts = AtEveryPlace(c.in);
        const std::vector<std::string> escaped = AtEveryPlace(c.out);
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(EscapeForDocument(texts[i]), escaped[i]) << c.name << ": " << texts[i];
    }
    // the text given back into kept storage holds only the new text
    std::string out = "a long text from before";
    // The old content is longer than the six characters of the result, so a tail left in place
    // would show.
    EscapeForDocument("x<y", out);
    EXPECT_EQ(out, "x&lt;y");
}

TEST(UpperAscii, ChangesOnlyTheLettersAToZWhereverTheyStand)
{
    // The neighbours of the letter ranges catch a limit that is off by one. The bytes E1 and FA
    // are 'a' and 'z' with the top bit set, so a test that ignored that bit would change them.
    const TextCase cases[] = {
        {"the ends of the alphabet", "az", "AZ"},
        {"beside them", "`{@[", "`{@["},
        {"capitals stay", "AZ", "AZ"},
        {"Lithuanian letters stay", "\xC4\x85\xC5\xBE\xC4\x97", "\xC4\x85\xC5\xBE\xC4\x97"},
        {"bytes from 0x80 that end in a lowercase letter", "\xE1\xFA\xC1", "\xE1\xFA\xC1"},
        {"controls and digits",
         "\t\x01"
         "09",
         "\t\x01"
         "09"},
    };
    for (const TextCase& c : cases) {
        const std::vector<std::string> texts = AtEveryPlace(c.in);
        const std::vector<std::string> expected = AtEveryPlace(c.out);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // No expected text in the table contains an a or b itself, so the loop below raises
            // nothing but the padding.
            std::string upper = expected[i];
            // AtEveryPlace pads with lowercase letters, which are raised too
            for (char& ch : upper)
                if (ch == 'a' || ch == 'b')
                    ch = static_cast<char>(ch - 'a' + 'A');
            EXPECT_EQ(UpperAscii(texts[i]), upper) << c.name << ": " << texts[i];
        }
    }
}

TEST(EscapeStrayMarkup, EscapesWhatIsNotValidTextAndKeepsReferences)
{
    // A reference is kept if it is well formed and names an allowed character. One to a forbidden
    // or impossible character becomes a space as a whole, and a malformed one has its ampersand
    // escaped. "&#X41;" fails on the capital X, and "&#0000000065;" on its ten digits although the
    // value would be 65.
    const TextCase cases[] = {
        {"raw less-than", "A<B", "A&lt;B"},
        {"ampersand that starts nothing", "A & B", "A &amp; B"},
        {"the five named references stay", "&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;"},
        {"an undeclared name is escaped", "&nbsp;", "&amp;nbsp;"},
        {"unterminated reference", "&amp", "&amp;amp"},
        {"character references stay", "&#352;&#x160;&#X41;", "&#352;&#x160;&amp;#X41;"},
        {"reference to a forbidden character", "A&#1;B&#xFFFE;C", "A B C"},
        {"reference beyond Unicode", "&#x110000;", " "},
        {"too many digits", "&#0000000065;", "&amp;#0000000065;"},
        {"empty character reference", "&#;&#x;", "&amp;#;&amp;#x;"},
        {"> only after ]]", "a>b]]>", "a>b]]&gt;"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(EscapeStrayMarkup(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace somvara
