#include "declaration/text.h"

#include <gtest/gtest.h>

#include <string>

namespace somvara {
namespace {

struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(CleanText, LineBreaksAndCharactersXmlForbidsBecomeOneSpace)
{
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

TEST(EscapeStrayMarkup, EscapesWhatIsNotValidTextAndKeepsReferences)
{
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
