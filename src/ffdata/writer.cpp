#include "ffdata/writer.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "declaration/annex.h"
#include "declaration/text.h"
#include "ffdata/atomic_file.h"
#include "ffdata/kept_declaration.h"

namespace somvara {
namespace {

constexpr std::string_view kEol = "\r\n";

// The fields of the header page, the first three with a value, the rest always empty.
constexpr std::string_view kHeaderFields[] = {"B_MM_ID", "B_MM_Pavad", "B_ML_Metai", "G4",         "G5",
                                              "G6",      "G7",         "B_FormNr",   "B_FormVerNr"};
// The fields that close every annex page, after its rows.
constexpr std::string_view kPageFields[] = {"B_MM_ID", "B_ML_Metai", "B_FormNr", "B_FormVerNr", "LapoNr"};

std::size_t Pages(std::size_t rows, std::size_t perPage) { return (rows + perPage - 1) / perPage; }

class DocumentStream {
public:
    explicit DocumentStream(std::ostream& out) : out_(out) {}

    void Line(int indent, std::string_view text)
    {
        line_.assign(static_cast<std::size_t>(indent), ' ');
        line_ += text;
        line_ += kEol;
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

    void Field(int indent, std::string_view name, std::string_view value)
    {
        line_.assign(static_cast<std::size_t>(indent), ' ');
        line_ += "<Field Name=\"";
        line_ += name;
        line_ += "\">";
        line_ += value;
        line_ += "</Field>";
        line_ += kEol;
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

    void Group(std::string_view groupName, std::string_view pageName)
    {
        Line(4, "<Group Name=\"" + std::string(groupName) + "\">");
        Line(6, "<ListPages>");
        Line(8, "<ListPage>" + std::string(pageName) + "</ListPage>");
        Line(6, "</ListPages>");
        Line(4, "</Group>");
    }

private:
    std::ostream& out_;
    std::string line_;
};

// the documents always carry a decimal comma
std::string WithDecimalComma(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

// a text typed in the window or given on the command line, made fit for one field line
std::string WindowText(std::string_view text) { return EscapeForDocument(Trim(CleanText(text))); }

}  // namespace

HeaderValues HeaderPageValues(const PayerSelection& selection, const DocumentHeader& document)
{
    // a header read back from a document is written exactly as that document held it
    if (document.mmPavad.has_value())
        return {std::string(Trim(document.mmId.value_or(""))), std::string(Trim(*document.mmPavad)),
                std::string(Trim(document.mmMetai.value_or("")))};
    return {WindowText(selection.payerCode.value_or("")),
            EscapeForDocument(UpperAscii(Trim(CleanText(selection.payerName)))), WindowText(selection.year)};
}

HeaderValues PageFieldValues(const PayerSelection& selection)
{
    return {WindowText(selection.payerCode.value_or("")), {}, WindowText(selection.year)};
}

namespace {

void WriteAnnexPages(DocumentStream& doc, const Annex& annex, const TEilutes& rows, std::size_t& pageNumber,
                     const HeaderValues& window, const ExportProgress& progress)
{
    const std::size_t fieldsCount =
        annex.rowsPerPage * static_cast<std::size_t>(annex.fieldsPerRow) + std::size(kPageFields);
    std::vector<const SlotField*> carried(static_cast<std::size_t>(annex.fieldsPerRow) + 1);
    for (int field = 1; field <= annex.fieldsPerRow; ++field)
        carried[static_cast<std::size_t>(field)] = annex.CarriedBy(field);
    // every page names its row fields alike: prefix, field, "-", the row's place on the page
    std::vector<std::string> names;
    for (std::size_t n = 1; n <= annex.rowsPerPage; ++n)
        for (int field = 1; field <= annex.fieldsPerRow; ++field)
            names.push_back(annex.fieldPrefix + std::to_string(field) + "-" + std::to_string(n));
    const std::string* name = nullptr;
    std::size_t r = 0;
    std::size_t pages = Pages(rows.size(), annex.rowsPerPage);
    for (std::size_t page = 0; page < pages; ++page) {
        ++pageNumber;
        doc.Line(4, "<Page PageDefName=\"" + std::string(annex.pageName) + "\" PageNumber=\"" +
                        std::to_string(pageNumber) + "\">");
        doc.Line(6, "<Fields Count=\"" + std::to_string(fieldsCount) + "\">");
        name = names.data();
        for (std::size_t n = 1; n <= annex.rowsPerPage; ++n) {
            const bool dataRow = r < rows.size();
            const RowTexts row = dataRow ? rows.Slots(r) : RowTexts{};
            if (dataRow) {
                ++r;
                if (progress.rowWritten)
                    progress.rowWritten(r);
            }
            for (int field = 1; field <= annex.fieldsPerRow; ++field, ++name) {
                const SlotField* slot = carried[static_cast<std::size_t>(field)];
                if (!dataRow || slot == nullptr)
                    doc.Field(8, *name, "");
                else if (IsAmount(slot->slot))
                    doc.Field(8, *name, WithDecimalComma(std::string(row[SlotIndex(slot->slot)])));
                else
                    doc.Field(8, *name, row[SlotIndex(slot->slot)]);
            }
        }
        const std::string values[] = {window.id, window.year, "", "", std::to_string(pageNumber - 1)};
        static_assert(std::size(values) == std::size(kPageFields));
        for (std::size_t i = 0; i < std::size(kPageFields); ++i)
            doc.Field(8, kPageFields[i], values[i]);
        doc.Line(6, "</Fields>");
        doc.Line(4, "</Page>");
    }
}

}  // namespace

DeclarationPages PagesOf(const RowLists& lists)
{
    return {Pages(lists.EilutesL.size(), kAnnexL.rowsPerPage), Pages(lists.EilutesU.size(), kAnnexU.rowsPerPage)};
}

void WriteDeclaration(std::ostream& out, const RowLists& lists, const PayerSelection& selection,
                      const DocumentHeader& document, const ExportProgress& progress)
{
    const std::size_t rowsL = lists.EilutesL.size();
    const std::size_t rowsU = lists.EilutesU.size();
    if (progress.started)
        progress.started(rowsL + rowsU);
    const DeclarationPages pages = PagesOf(lists);
    const HeaderValues header = HeaderPageValues(selection, document);
    // the closing fields of the annex pages always take the current selection
    const HeaderValues window = PageFieldValues(selection);

    out.write("\xEF\xBB\xBF", 3);
    DocumentStream doc(out);
    doc.Line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    doc.Line(0, R"x(<FFData Version="1" CreatedByApp="ABBYY eFormFiller 2.5 v6 (build 190)" CreatedByLogin="Admin">)x");
    doc.Line(0, R"(<Form FormDefId="{DD0F88DD-A858-4595-AF2F-3643D0069A39}">)");
    doc.Line(0, "<DocumentPages>");
    doc.Line(2, R"(<Group Name="Visa forma">)");
    doc.Line(4, "<ListPages>");
    doc.Line(6, "<ListPage>GPM312</ListPage>");
    doc.Line(4, "</ListPages>");
    for (std::size_t i = 0; i < pages.payments; ++i)
        doc.Group(kAnnexL.groupName, kAnnexL.pageName);
    for (std::size_t i = 0; i < pages.annexU; ++i)
        doc.Group(kAnnexU.groupName, kAnnexU.pageName);
    doc.Line(2, "</Group>");
    doc.Line(0, "</DocumentPages>");
    doc.Line(0, "<Pages Count=\"" + std::to_string(pages.total()) + "\">");

    doc.Line(2, R"(<Page PageDefName="GPM312" PageNumber="1">)");
    doc.Line(4, "<Fields Count=\"" + std::to_string(std::size(kHeaderFields)) + "\">");
    const std::string headerValues[] = {header.id, header.name, header.year};
    for (std::size_t i = 0; i < std::size(kHeaderFields); ++i)
        doc.Field(4, kHeaderFields[i], i < std::size(headerValues) ? std::string_view(headerValues[i]) : "");
    doc.Line(4, "</Fields>");
    doc.Line(2, "</Page>");

    std::size_t pageNumber = 1;
    WriteAnnexPages(doc, kAnnexL, lists.EilutesL, pageNumber, window, progress);
    WriteAnnexPages(doc, kAnnexU, lists.EilutesU, pageNumber, window, progress);

    doc.Line(0, "</Pages>");
    doc.Line(0, "</Form>");
    doc.Line(0, "</FFData>");
}

void WriteDeclarationFile(const std::filesystem::path& target, const RowLists& lists, const PayerSelection& selection,
                          const DocumentHeader& document, const ExportProgress& progress)
{
    WriteFileAtomically(target,
                        [&](std::ostream& out) { WriteDeclaration(out, lists, selection, document, progress); });
}

std::optional<std::filesystem::path> WriteDeclarationFileKeepingEarlier(
    const std::filesystem::path& target, const RowLists& lists, const PayerSelection& selection,
    const DocumentHeader& document, const ExportProgress& progress,
    const std::function<bool(const std::filesystem::path& kept)>& taken)
{
    EarlierFileKeeping keeping = DeclarationKeeping(target);
    keeping.taken = taken;
    return WriteFileKeepingEarlier(
        target, [&](std::ostream& out) { WriteDeclaration(out, lists, selection, document, progress); }, keeping);
}

std::filesystem::path DeclarationInProgramFolder(const std::filesystem::path& programFolder)
{
    const std::filesystem::path folder = programFolder / "formos";
    CreateFolder(folder);
    return folder / "GPM312.ffdata";
}

std::filesystem::path Export2XML(const std::filesystem::path& programFolder, const RowLists& lists,
                                 const PayerSelection& selection, const DocumentHeader& document,
                                 const ExportProgress& progress)
{
    std::filesystem::path target = DeclarationInProgramFolder(programFolder);
    WriteDeclarationFile(target, lists, selection, document, progress);
    return target;
}

}  // namespace somvara
