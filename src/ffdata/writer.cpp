/*
 * Writes a declaration as an FFData XML document: a byte-order mark, the list of its pages, the
 * header page, then the pages of annex L and annex U. The page list precedes the pages themselves,
 * so WriteDeclaration works out the page counts from the row counts before it writes anything. All
 * text after the byte-order mark passes through one DocumentStream, and one page number runs on
 * from the header page through both annexes. The functions that write files wrap this same writer
 * and leave creating or replacing the target to the atomic file helpers.
 */
#include "ffdata/writer.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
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

// Rounds up, so a part-filled page counts: with 4 rows to a page, 9 rows give (9 + 3) / 4 = 3
// pages. No rows give no pages.
std::size_t Pages(std::size_t rows, std::size_t perPage) { return (rows + perPage - 1) / perPage; }

// The document's bytes gather in a buffer of its own and go to the stream in large
// pieces: a declaration is tens of thousands of short lines.
class DocumentStream {
public:
    // The buffer starts uninitialised, which is fine because only its first used_ bytes are ever
    // sent out.
    explicit DocumentStream(std::ostream& out) : out_(out), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity))
    {
    }

    void Put(std::string_view text)
    {
        if (text.empty())
            return;  // an empty view may hold no bytes at all
        // Comparing with the room left cannot wrap, as used_ never exceeds kCapacity. With 65000
        // bytes held, 536 are free, so a text of 1000 flushes first and then lands at the start of
        // the buffer. A text larger than the whole buffer goes straight to the stream, after the
        // flush so that the order holds.
        if (text.size() > kCapacity - used_) {
            Flush();
            if (text.size() > kCapacity) {
                out_.write(text.data(), static_cast<std::streamsize>(text.size()));
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }

    // The indent is cut from kIndent, so it must lie between 0 and 8: a larger one still gives
    // eight blanks, and a negative one makes substr throw.
    void Line(int indent, std::string_view text)
    {
        Put(kIndent.substr(0, static_cast<std::size_t>(indent)));
        Put(text);
        Put(kEol);
    }

    // `opening` is the indent and the field's start tag, made once for every page
    void Field(std::string_view opening, std::string_view value)
    {
        Put(opening);
        Put(value);
        Put(kFieldEnd);
    }

    // an amount: the documents always carry a decimal comma
    void AmountField(std::string_view opening, std::string_view value)
    {
        Put(opening);
        // Goes character by character to swap the separator without building a new string: 12.50
        // is written as 12,50.
        for (const char c : value)
            PutChar(c == '.' ? ',' : c);
        Put(kFieldEnd);
    }

    // Neither the name nor the value is escaped here or in the other field methods, so a value
    // must already be fit for XML when it arrives.
    void Field(int indent, std::string_view name, std::string_view value)
    {
        Put(kIndent.substr(0, static_cast<std::size_t>(indent)));
        Put("<Field Name=\"");
        Put(name);
        Put("\">");
        Field(std::string_view(), value);
    }

    // Adds one entry to the page list. It is called once for each annex page, not once for each
    // annex.
    void Group(std::string_view groupName, std::string_view pageName)
    {
        Line(4, "<Group Name=\"" + std::string(groupName) + "\">");
        Line(6, "<ListPages>");
        Line(8, "<ListPage>" + std::string(pageName) + "</ListPage>");
        Line(6, "</ListPages>");
        Line(4, "</Group>");
    }

    // the bytes still held go out; the stream is not flushed itself
    void Flush()
    {
        out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;
    static constexpr std::string_view kIndent = "        ";
    static constexpr std::string_view kFieldEnd = "</Field>\r\n";

    void PutChar(char c)
    {
        // Makes room before storing, so the index stays inside the buffer even when the last byte
        // was just filled.
        if (used_ == kCapacity)
            Flush();
        buffer_[used_++] = c;
    }

    std::ostream& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// a text typed in the window or given on the command line, made fit for one field line
std::string WindowText(std::string_view text) { return EscapeForDocument(Trim(CleanText(text))); }

}  // namespace

// Whether the document has a name decides for all three values together. If it has one, even an
// empty one, the selection is ignored and a missing code or year becomes empty; otherwise the
// document's code and year are ignored.
HeaderValues HeaderPageValues(const PayerSelection& selection, const DocumentHeader& document)
{
    // a header read back from a document is written exactly as that document held it
    if (document.mmPavad.has_value())
        return {std::string(Trim(document.mmId.value_or(""))), std::string(Trim(*document.mmPavad)),
                std::string(Trim(document.mmMetai.value_or("")))};
    // The name is put in capitals before it is escaped: XML entity names are case-sensitive, so
    // capitals applied afterwards would break them.
    return {WindowText(selection.payerCode.value_or("")),
            EscapeForDocument(UpperAscii(Trim(CleanText(selection.payerName)))), WindowText(selection.year)};
}

// The name stays empty because the closing fields of an annex page have no place for it.
HeaderValues PageFieldValues(const PayerSelection& selection)
{
    return {WindowText(selection.payerCode.value_or("")), {}, WindowText(selection.year)};
}

namespace {

// On entry pageNumber is the number of the last page written, and on return that of this annex's
// last page. From 1 for the header page, two L pages take 2 and 3, and the first U page takes 4.
// An annex without rows writes nothing and leaves the number alone.
void WriteAnnexPages(DocumentStream& doc, const Annex& annex, const TEilutes& rows, std::size_t& pageNumber,
                     const HeaderValues& window, const ExportProgress& progress)
{
    // The same for every page, since unused rows are written with empty fields. With 4 rows of 6
    // fields it is 24 + 5 = 29.
    const std::size_t fieldsCount =
        annex.rowsPerPage * static_cast<std::size_t>(annex.fieldsPerRow) + std::size(kPageFields);
    // Fields count from 1, so element 0 stays unused. A null entry marks a field that carries no
    // slot and is written empty.
    std::vector<const SlotField*> carried(static_cast<std::size_t>(annex.fieldsPerRow) + 1);
    for (int field = 1; field <= annex.fieldsPerRow; ++field)
        carried[static_cast<std::size_t>(field)] = annex.CarriedBy(field);
    // every page names its row fields alike: prefix, field, "-", the row's place on the page;
    // each field line starts the same on every page, so its opening is made once
    auto opening = [](std::string_view name) { return "        <Field Name=\"" + std::string(name) + "\">"; };
    std::vector<std::string> openings;
    // The order, rows outside and fields inside, must match the loops that write the page, because
    // those only step through this list and never look a name up.
    for (std::size_t n = 1; n <= annex.rowsPerPage; ++n)
        for (int field = 1; field <= annex.fieldsPerRow; ++field)
            openings.push_back(opening(annex.fieldPrefix + std::to_string(field) + "-" + std::to_string(n)));
    std::vector<std::string> pageOpenings;
    for (const std::string_view name : kPageFields)
        pageOpenings.push_back(opening(name));
    const std::string* open = nullptr;
    std::size_t r = 0;
    std::size_t pages = Pages(rows.size(), annex.rowsPerPage);
    for (std::size_t page = 0; page < pages; ++page) {
        ++pageNumber;
        doc.Line(4, "<Page PageDefName=\"" + std::string(annex.pageName) + "\" PageNumber=\"" +
                        std::to_string(pageNumber) + "\">");
        doc.Line(6, "<Fields Count=\"" + std::to_string(fieldsCount) + "\">");
        // Each page starts again at the first opening. The pointer moves on for every field,
        // filled or empty, and so stays in step with the row and field loops.
        open = openings.data();
        for (std::size_t n = 1; n <= annex.rowsPerPage; ++n) {
            // r runs on across pages, while n starts again on each. With 4 rows to a page and 5
            // rows in all, the second page has one data row and three blank ones.
            const bool dataRow = r < rows.size();
            const RowTexts row = dataRow ? rows.Slots(r) : RowTexts{};
            if (dataRow) {
                ++r;
                // r has already been raised, so the first row is reported as 1. The callback is
                // optional and runs before the row's fields are written.
                if (progress.rowWritten)
                    progress.rowWritten(r);
            }
            for (int field = 1; field <= annex.fieldsPerRow; ++field, ++open) {
                const SlotField* slot = carried[static_cast<std::size_t>(field)];
                if (!dataRow || slot == nullptr)
                    doc.Field(*open, "");
                else if (IsAmount(slot->slot))
                    doc.AmountField(*open, row[SlotIndex(slot->slot)]);
                else
                    doc.Field(*open, row[SlotIndex(slot->slot)]);
            }
        }
        // The order must follow kPageFields; the assertion below checks only the count. The last
        // value leaves out the header page, so the page numbered 2 gets 1 here, and it runs on
        // from annex L into annex U.
        const std::string values[] = {window.id, window.year, "", "", std::to_string(pageNumber - 1)};
        static_assert(std::size(values) == std::size(kPageFields));
        for (std::size_t i = 0; i < std::size(kPageFields); ++i)
            doc.Field(pageOpenings[i], values[i]);
        doc.Line(6, "</Fields>");
        doc.Line(4, "</Page>");
    }
}

}  // namespace

// Uses the same rounding and rows per page as WriteAnnexPages, so the page list agrees with the
// pages written later.
DeclarationPages PagesOf(const RowLists& lists)
{
    return {Pages(lists.EilutesL.size(), kAnnexL.rowsPerPage), Pages(lists.EilutesU.size(), kAnnexU.rowsPerPage)};
}

void WriteDeclaration(std::ostream& out, const RowLists& lists, const PayerSelection& selection,
                      const DocumentHeader& document, const ExportProgress& progress)
{
    const std::size_t rowsL = lists.EilutesL.size();
    const std::size_t rowsU = lists.EilutesU.size();
    // The total covers both annexes and is reported before the first byte is written.
    if (progress.started)
        progress.started(rowsL + rowsU);
    const DeclarationPages pages = PagesOf(lists);
    const HeaderValues header = HeaderPageValues(selection, document);
    // the closing fields of the annex pages always take the current selection
    const HeaderValues window = PageFieldValues(selection);

    // Goes straight to the stream while the buffer does not yet exist, which puts it ahead of all
    // buffered text.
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
    // The entries for L come before those for U, the order in which the pages themselves follow.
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
    // DocumentStream has no destructor that flushes, so without this call the end of the document
    // still in the buffer would be lost.
    doc.Flush();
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
    // The settings for keeping the earlier file come from the target; only the callback is the
    // caller's, set afterwards so that it replaces whatever was there.
    EarlierFileKeeping keeping = DeclarationKeeping(target);
    keeping.taken = taken;
    return WriteFileKeepingEarlier(
        target, [&](std::ostream& out) { WriteDeclaration(out, lists, selection, document, progress); }, keeping);
}

// Asking for the path also creates its folder, so this can fail like any other write. The file
// itself is not created or looked for.
std::filesystem::path DeclarationInProgramFolder(const std::filesystem::path& programFolder)
{
    const std::filesystem::path folder = programFolder / "formos";
    CreateFolder(folder);
    return folder / "GPM312.ffdata";
}

// The path is returned only once the declaration has been written; a failure leaves as an
// exception instead.
std::filesystem::path Export2XML(const std::filesystem::path& programFolder, const RowLists& lists,
                                 const PayerSelection& selection, const DocumentHeader& document,
                                 const ExportProgress& progress)
{
    std::filesystem::path target = DeclarationInProgramFolder(programFolder);
    WriteDeclarationFile(target, lists, selection, document, progress);
    return target;
}

}  // namespace somvara
