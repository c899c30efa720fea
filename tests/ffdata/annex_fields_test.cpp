// Each annex table against the document: the field the table names carries its slot
// out and back, and the fields it names for no slot stay empty.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "declaration/annex.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"

namespace somvara {
namespace {

// The texts of the first page's row fields, by field name, as the document lines hold them.
std::map<std::string, std::string> RowFields(const std::string& document, char prefix)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(document);
    for (std::string line; std::getline(lines, line);) {
        const std::string open = "<Field Name=\"";
        const std::size_t at = line.find(open + prefix);
        if (at == std::string::npos)
            continue;
        const std::size_t nameAt = at + open.size();
        const std::size_t nameEnd = line.find('"', nameAt);
        const std::string name = line.substr(nameAt, nameEnd - nameAt);
        const std::size_t valueEnd = line.find("</Field>");
        fields.try_emplace(name, line.substr(nameEnd + 2, valueEnd - nameEnd - 2));
    }
    return fields;
}

TEST(AnnexFields, EverySlotTravelsInTheFieldItsTableNames)
{
    for (const Annex* annex : {&kAnnexL, &kAnnexU}) {
        SCOPED_TRACE(std::string(1, annex->fieldPrefix));
        TEilute row;
        for (std::size_t n = 1; n <= kSlotCount; ++n) {
            const auto slot = static_cast<Slot>(n);
            // a point: the amounts alone are written with a decimal comma
            row.slot(slot) = (IsAmount(slot) ? "" : "s") + std::to_string(n) + ".25";
        }
        RowLists lists;
        (annex == &kAnnexL ? lists.EilutesL : lists.EilutesU).push_back(row);
        std::ostringstream out;
        WriteDeclaration(out, lists, {"Payer", std::string("1"), "2023"}, {});

        const std::map<std::string, std::string> fields = RowFields(out.str(), annex->fieldPrefix);
        TEilute expected;
        for (int field = 1; field <= annex->fieldsPerRow; ++field) {
            const std::string name = std::string(1, annex->fieldPrefix) + std::to_string(field) + "-1";
            ASSERT_EQ(fields.count(name), 1u) << name;
            const SlotField* carried = annex->CarriedBy(field);
            std::string text = carried ? row.slot(carried->slot) : "";
            if (carried && IsAmount(carried->slot))
                text.replace(text.find('.'), 1, ",");
            EXPECT_EQ(fields.at(name), text) << name;
            if (carried)
                expected.slot(carried->slot) = text;
        }

        RowLists readBack;
        DocumentHeader header;
        ImportFFDataText(out.str(), readBack, header);
        const TEilutes& list = annex == &kAnnexL ? readBack.EilutesL : readBack.EilutesU;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], expected);
    }
}

}  // namespace
}  // namespace somvara
