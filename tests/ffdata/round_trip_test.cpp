// Workbook texts with line breaks and characters XML forbids, through a declaration and back.
#include <expat.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "support/fake_workbook.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/import.h"

namespace somvara {
namespace {

constexpr NumberFormat kComma{','};

// The text of every field as an XML parser reads it (the first of equal names); fails the test when the document is not
// well-formed.
std::map<std::string, std::string> ParsedFields(const std::string& document)
{
    // Expat's callbacks are plain C function pointers, so the lambdas capture nothing and reach
    // this state through the user data pointer. An empty field means that no text is being
    // collected.
    struct State {
        std::map<std::string, std::string> fields;
        std::string field;
    } state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& s = *static_cast<State*>(data);
            // Cleared at each start tag, so a repeated field name or an element other than a field
            // collects nothing. try_emplace adds an empty entry at once, so a field without text
            // is still found, and it reports false for a name already there.
            s.field.clear();
            // the first of the fields an annex page repeats
            if (std::string(name) == "Field" && attributes[0] != nullptr && std::string(attributes[0]) == "Name" &&
                s.fields.try_emplace(attributes[1]).second)
                s.field = attributes[1];
        },
        [](void* data, const XML_Char*) { static_cast<State*>(data)->field.clear(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto& s = *static_cast<State*>(data);
        // One field's text may come in several calls, for instance around an entity, so each piece
        // is appended rather than assigned.
        if (!s.field.empty())
            s.fields[s.field].append(text, static_cast<std::size_t>(length));
    });
    // XML_TRUE marks this as the last piece, so an element left open is an error too. ADD_FAILURE
    // does not return, so the parser is still freed below.
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) != XML_STATUS_OK)
        ADD_FAILURE() << "not well-formed: " << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                      << XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    return state.fields;
}

struct RoundTripCase {
    const char* name;
    std::string cell;
    std::string upper;  // the text as a name, as an XML parser reads it back
    std::string plain;  // the text as an extra U text or payer code
};

TEST(DeclarationRoundTrip, WorkbookTextsComeBackCleanedAndTheDocumentStaysWellFormed)
{
    // CR LF becomes one space, while a lone LF and a lone CR become one each. The C0 text holds a
    // zero byte, so its length of 7 is given, and its literal is split because "\x01C" would be
    // read as a single escape.
    const RoundTripCase cases[] = {
        {"CR LF inside", "Jonas\r\nPetraitis", "JONAS PETRAITIS", "Jonas Petraitis"},
        {"lone LF and lone CR", "a\nb\rc", "A B C", "a b c"},
        {"breaks at the ends are trimmed", "\r\nOna\n", "ONA", "Ona"},
        {"C0 controls",
         std::string("A\0B\x01"
                     "C\x1F"
                     "D",
                     7),
         "A B C D", "A B C D"},
        {"U+FFFE and U+FFFF",
         "A\xEF\xBF\xBE"
         "B\xEF\xBF\xBF",
         "A B", "A B"},
        {"TAB stays inside", "A\tB", "A\tB", "A\tB"},
        {"markup", "<b> & \"x\"", "<B> & \"X\"", "<b> & \"x\""},
        {"Lithuanian letters", "\xC5\xBDydr\xC5\xABnas", "\xC5\xBDYDR\xC5\xABNAS", "\xC5\xBDydr\xC5\xABnas"},
    };
    for (const RoundTripCase& c : cases) {
        auto book = std::make_unique<testing::FakeWorkbook>();
        book->AddSheet("GPM312 L").Line(6, {{2, c.cell}, {3, c.cell}, {8, "1"}, {9, "01"}, {16, c.cell}});
        book->AddSheet("GPM312 U").Line(6, {{2, c.cell}, {3, c.cell}, {6, c.cell}, {7, "1"}, {13, "2"}});
        OpenedWorkbook workbook(std::move(book));
        RowLists lists;
        ReadWorkbookSheets(workbook, lists, true, kComma);
        // ASSERT ends the whole test, not just this case, because the rows are indexed with [0]
        // below.
        ASSERT_EQ(lists.EilutesL.size(), 1u) << c.name;
        ASSERT_EQ(lists.EilutesU.size(), 1u) << c.name;

        std::ostringstream out;
        WriteDeclaration(out, lists, {c.cell, c.cell, c.cell}, {});
        const std::map<std::string, std::string> fields = ParsedFields(out.str());
        const std::pair<const char*, std::string> expected[] = {
            {"B_MM_Pavad", c.upper}, {"B_MM_ID", c.plain}, {"B_ML_Metai", c.plain},
            {"L1-1", c.plain},       {"L3-1", c.upper},    {"L9-1", c.plain},
            {"U3-1", c.upper},       {"U12-1", c.plain},   {"U15-1", c.plain},
        };
        for (const auto& [field, text] : expected) {
            const auto found = fields.find(field);
            // "(none)" tells a field that is missing from one that is there but empty.
            EXPECT_EQ(found == fields.end() ? "(none)" : found->second, text) << c.name << ", " << field;
        }

        // a supplement of it gives the same rows and the same document again
        RowLists readBack;
        DocumentHeader header;
        ImportFFDataText(out.str(), readBack, header);
        ASSERT_EQ(readBack.EilutesL.size(), 1u) << c.name;
        ASSERT_EQ(readBack.EilutesU.size(), 1u) << c.name;
        EXPECT_EQ(readBack.EilutesL[0], lists.EilutesL[0]) << c.name;
        EXPECT_EQ(readBack.EilutesU[0], lists.EilutesU[0]) << c.name;
        std::ostringstream again;
        // The header read back has a payer name, so the header page comes from it. The annex pages
        // still take the payer's code and year from the selection, which is why the same texts are
        // passed again.
        WriteDeclaration(again, readBack, {c.cell, c.cell, c.cell}, header);
        EXPECT_EQ(again.str(), out.str()) << c.name;
    }
}

}  // namespace
}  // namespace somvara
