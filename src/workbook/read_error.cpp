/*
 * Turns a read failure into two texts: a Lithuanian reason for the user and a technical line for
 * support. The constructors hand kind, format, detail and place to the two text functions and pass
 * the results to the Error base, keeping kind, format and detail as fields. At relies on those
 * fields to build the error again once more of its place is known. A detail that the reason
 * already shows is left out of the technical line.
 */
#include "workbook/read_error.h"

#include "declaration/system_error_text.h"

namespace somvara {
namespace {

// Both endings begin with a space and a dash, so they are appended directly to a reason.
constexpr const char* kSaveAsXlsx = " — išsaugokite kaip .xlsx";
constexpr const char* kOpenAndSaveAsXlsx = " — atverkite skaičiuoklės programa ir išsaugokite kaip .xlsx";

// Only OldExcel, OfficeDocument and Text put the detail into the sentence. Text does without the
// brackets when it is empty: "CSV" gives "tekstinis failas (CSV), ne Excel darbaknygė" and then
// the advice.
std::string FormatText(FileFormat format, const std::string& detail)
{
    switch (format) {
    case FileFormat::Empty: return "failas tuščias";
    case FileFormat::OldExcel: return "senas Excel formatas (" + detail + ")" + kSaveAsXlsx;
    case FileFormat::BinaryExcel: return std::string("dvejetainė Excel darbaknygė (.xlsb) nepalaikoma") + kSaveAsXlsx;
    case FileFormat::OpenDocumentSpreadsheet:
        return std::string("OpenDocument skaičiuoklė (.ods) nepalaikoma") + kSaveAsXlsx;
    case FileFormat::OpenDocument: return "OpenDocument dokumentas, ne skaičiuoklė";
    case FileFormat::OfficeDocument: return detail + " dokumentas, ne Excel darbaknygė";
    case FileFormat::Zip: return "zip archyvas, ne Excel darbaknygė";
    case FileFormat::Html: return std::string("tinklalapis (HTML), ne Excel darbaknygė") + kOpenAndSaveAsXlsx;
    case FileFormat::XmlSpreadsheet: return std::string("Excel 2003 XML skaičiuoklė nepalaikoma") + kSaveAsXlsx;
    case FileFormat::Text:
        return "tekstinis failas" + (detail.empty() ? "" : " (" + detail + ")") + ", ne Excel darbaknygė" +
               kOpenAndSaveAsXlsx;
    case FileFormat::Workbook:
    case FileFormat::Unknown: break;
    }
    return "failas nėra Excel darbaknygė";
}

// the formats whose detail is the reader's own finding rather than a name the reason uses
bool FormatDetailIsTechnical(FileFormat format)
{
    // The reason does not show the detail of these formats, so the technical text has to carry it.
    return format == FileFormat::OpenDocument || format == FileFormat::Zip || format == FileFormat::Unknown ||
           format == FileFormat::Workbook;
}

// ReadErrorText sends UnsupportedFormat to FormatText before it gets here; the last return is the
// general sentence for that kind.
const char* KindText(ReadErrorKind kind)
{
    switch (kind) {
    case ReadErrorKind::CannotOpen: return "nepavyksta atverti failo";
    case ReadErrorKind::DamagedPackage: return "pažeistas failas";
    case ReadErrorKind::BadXml: return "pažeistas XML";
    case ReadErrorKind::BadRecord: return "pažeisti darbaknygės duomenys";
    case ReadErrorKind::PasswordProtected: return "darbaknygė apsaugota slaptažodžiu";
    case ReadErrorKind::UnsupportedEncryption: return "nepalaikomas darbaknygės šifravimas";
    case ReadErrorKind::ErrorValue: return "langelyje klaidos reikšmė";
    case ReadErrorKind::SheetNotFound: return "nėra lapo";
    case ReadErrorKind::TooLarge: return "failas per didelis";
    case ReadErrorKind::UnsupportedFormat: break;
    }
    return "failas nėra Excel darbaknygė";
}

// "xl/worksheets/sheet1.xml, line 3: mismatched tag", leaving out what is unknown
std::string Particulars(const std::string& detail, const ErrorPlace& place)
{
    std::string where = place.part;
    if (place.line > 0)
        where += (where.empty() ? "" : ", ") + std::string("line ") + std::to_string(place.line);
    // With no place the detail goes out without a leading colon; with neither, the result is
    // empty.
    if (where.empty())
        return detail;
    return where + (detail.empty() ? "" : ": " + detail);
}

}  // namespace

std::string ReadErrorText(ReadErrorKind kind, FileFormat format, const std::string& detail)
{
    switch (kind) {
    case ReadErrorKind::UnsupportedFormat: return FormatText(format, detail);
    // the system's reason, already in Lithuanian
    case ReadErrorKind::CannotOpen: return std::string(KindText(kind)) + (detail.empty() ? "" : ": " + detail);
    case ReadErrorKind::ErrorValue: return std::string(KindText(kind)) + " " + detail;
    case ReadErrorKind::SheetNotFound: return std::string(KindText(kind)) + " „" + detail + "“";
    // For the remaining kinds, such as BadXml, the detail is left to ReadErrorTechnical.
    default: return KindText(kind);
    }
}

std::string ReadErrorTechnical(ReadErrorKind kind, FileFormat format, const std::string& detail,
                               const ErrorPlace& place)
{
    switch (kind) {
    case ReadErrorKind::UnsupportedFormat:
        // A name such as "Excel 5.0/95" is already in the reason, so it is blanked here; a known
        // part and line are still written.
        return Particulars(FormatDetailIsTechnical(format) ? detail : std::string(), place);
    case ReadErrorKind::CannotOpen:
    case ReadErrorKind::ErrorValue:
    // The reason of these three kinds holds the whole detail, so nothing is added, not even the
    // part and line.
    case ReadErrorKind::SheetNotFound: return {};
    default: return Particulars(detail, place);
    }
}

void FailOpening(int errorNumber, const ErrorPlace& place)
{
    // This test must come before the general error, which would otherwise report a file in use as
    // one that cannot be opened. Only the file name of the place goes into FileInUseError.
    if (FileInUse(errorNumber))
        throw FileInUseError(place.file);
    throw ReadError::CannotOpen(errorNumber, place);
}

// The system's technical text is handed over ready-made, since ReadErrorTechnical gives an empty
// text for this kind.
ReadError ReadError::CannotOpen(int errorNumber, const ErrorPlace& place)
{
    return ReadError(ReadErrorKind::CannotOpen, FileFormat::Workbook, ReadFailureReason(errorNumber), place,
                     SystemErrorTechnical(errorNumber));
}

// The base is initialised before the members, so both texts are made from detail before detail_
// moves it away. A technical that holds an empty string is kept as it is; only nullopt has the
// text made here.
ReadError::ReadError(ReadErrorKind kind, FileFormat format, std::string detail, const ErrorPlace& place,
                     std::optional<std::string> technical)
    : Error(ReadErrorText(kind, format, detail), place,
            technical ? std::move(*technical) : ReadErrorTechnical(kind, format, detail, place)),
      kind_(kind),
      format_(format),
      detail_(std::move(detail))
{
}

// Workbook fills the format of errors that are not about the format. UnsupportedFormat passed this
// way would yield only the general sentence.
ReadError::ReadError(ReadErrorKind kind, std::string detail, const ErrorPlace& place)
    : ReadError(kind, FileFormat::Workbook, std::move(detail), place, std::nullopt)
{
}

ReadError::ReadError(FileFormat format, std::string detail, const ErrorPlace& place)
    : ReadError(ReadErrorKind::UnsupportedFormat, format, std::move(detail), place, std::nullopt)
{
}

ReadError ReadError::At(const ErrorPlace& outer) const
{
    ErrorPlace merged = place();
    if (merged.file.empty())
        merged.file = outer.file;
    if (merged.sheet.empty())
        merged.sheet = outer.sheet;
    if (merged.cell.empty())
        merged.cell = outer.cell;
    if (merged.part.empty())
        merged.part = outer.part;
    if (merged.line == 0)
        merged.line = outer.line;
    // the system's text of a file that cannot be opened does not depend on the place
    std::optional<std::string> technical;
    // Without this copy the constructor would make the text anew and get an empty one for
    // CannotOpen. Other kinds leave it unset, so that their text takes in the merged part and
    // line.
    if (kind_ == ReadErrorKind::CannotOpen)
        technical = this->technical();
    return ReadError(kind_, format_, detail_, merged, std::move(technical));
}

}  // namespace somvara
