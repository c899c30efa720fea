// Random texts through a declaration and back. Workbook texts go through the sheet readers,
// the writer and the reader: the document must stay well-formed XML, the rows must come back
// as they were written, and writing them again must give the same bytes. Raw field values of
// a hand-edited document must come out as well-formed XML too and read back unchanged, and a workbook line equal to
// rows the document holds twice must be summed into one row only.
#include <expat.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_workbook.h"
#include "declaration/error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"
#include "workbook/import.h"

namespace {

using namespace somvara;

constexpr NumberFormat kComma{','};

void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "round trip broken: %s\n", what);
        std::abort();
    }
}

bool WellFormed(const std::string& document)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

std::string Write(const RowLists& lists, const PayerSelection& selection, const DocumentHeader& header)
{
    std::ostringstream out;
    WriteDeclaration(out, lists, selection, header);
    return out.str();
}

bool SameRows(const TEilutes& a, const TEilutes& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// equal but for the amounts' decimal separator, a point in `b` where `a` has a comma
bool SameRowsButAmounts(const TEilutes& a, const TEilutes& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        TEilute written = b[i];
        for (const int amount : {8, 10})
            for (char& c : written.slot(amount))
                if (c == '.')
                    c = ',';
        if (!(a[i] == written))
            return false;
    }
    return true;
}

void WorkbookTexts(FuzzedDataProvider& input)
{
    auto text = [&] { return input.ConsumeRandomLengthString(40); };
    auto book = std::make_unique<somvara::testing::FakeWorkbook>();
    const std::string name = text();
    book->AddSheet("GPM312 L")
        .Line(6, {{2, name}, {3, text()}, {8, "1"}, {9, text()}, {16, text()}})
        .Line(7, {{2, name}, {3, text()}, {10, "2"}, {11, text()}, {16, text()}});
    book->AddSheet("GPM312 U")
        .Line(6,
              {{2, text()}, {3, text()}, {4, text()}, {5, text()}, {6, text()}, {7, text()}, {13, "3"}, {14, text()}});
    OpenedWorkbook workbook(std::move(book));
    RowLists lists;
    ReadWorkbookSheets(workbook, lists, true, kComma);
    const PayerSelection selection{text(), text(), text()};

    const std::string document = Write(lists, selection, {});
    Require(WellFormed(document), "a document from workbook texts is not well-formed");
    RowLists readBack;
    DocumentHeader header;
    ImportFFDataText(document, readBack, header);
    Require(SameRows(readBack.EilutesL, lists.EilutesL), "L rows changed");
    Require(SameRows(readBack.EilutesU, lists.EilutesU), "U rows changed");
    Require(Write(readBack, selection, header) == document, "writing the rows read back gives other bytes");
}

void HandEditedDocument(FuzzedDataProvider& input)
{
    std::string document = "<FFData>\n";
    const std::string name = input.ConsumeRandomLengthString(20);
    for (int row = 0; row < 3; ++row) {
        // the first two rows hold the same key, as a hand-edited document may
        const std::string rowName = row < 2 ? name : input.ConsumeRandomLengthString(20);
        document += "<Field Name=\"L1-1\">" + input.ConsumeRandomLengthString(20) + "</Field>\n";
        document += "<Field Name=\"L3-1\">" + rowName + "</Field>\n";
        document += "<Field Name=\"L8-1\">1,00</Field>\n";
        document += "<Field Name=\"L10-1\">" + input.ConsumeRandomLengthString(20) + "</Field>\n";
    }
    document += "<Field Name=\"B_MM_Pavad\">" + input.ConsumeRandomLengthString(20) + "</Field>\n";
    RowLists lists;
    DocumentHeader header;
    try {
        ImportFFDataText(document, lists, header);
    } catch (const Error&) {
        return;  // not UTF-8: refused as a whole
    }
    const PayerSelection selection{"payer", std::string("1"), "2023"};
    const std::string written = Write(lists, selection, header);
    Require(WellFormed(written), "a document from a hand-edited one is not well-formed");
    RowLists again;
    DocumentHeader againHeader;
    ImportFFDataText(written, again, againHeader);
    // the header may change once (annex pages carry the current payer code); of the rows only
    // the amounts may, once, as the declaration writes them with a decimal comma
    Require(SameRowsButAmounts(again.EilutesL, lists.EilutesL), "rows of a hand-edited document changed");
    RowLists third;
    DocumentHeader thirdHeader;
    ImportFFDataText(Write(again, selection, againHeader), third, thirdHeader);
    Require(SameRows(third.EilutesL, again.EilutesL), "rows of a hand-edited document do not settle");

    if (lists.EilutesL.empty())
        return;
    TEilute line = lists.EilutesL[0];
    line.slot(8) = "1,00";
    line.slot(10) = "0";
    std::vector<std::string> before;
    for (const TEilute& row : lists.EilutesL)
        before.push_back(row.slot(8));
    Require(MergeRowL(lists.EilutesL, line, kComma), "a line equal to a row was not summed");
    std::size_t changed = 0;
    for (std::size_t i = 0; i < lists.EilutesL.size(); ++i)
        if (lists.EilutesL[i].slot(8) != before[i])
            ++changed;
    Require(changed <= 1, "one line was summed into more than one row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    WorkbookTexts(input);
    HandEditedDocument(input);
    return 0;
}
