#pragma once

#include <optional>
#include <string>

#include "declaration/error.h"

namespace somvara {

// What went wrong reading a workbook file.
enum class ReadErrorKind {
    CannotOpen,             // the file cannot be opened or read
    DamagedPackage,         // the zip package or the compound document is damaged
    BadXml,                 // a part is not well-formed XML, or holds what XML parts may not
    BadRecord,              // a record, row or cell holds what no workbook does
    PasswordProtected,      // encrypted; nothing can be read without the password
    UnsupportedEncryption,  // encrypted with the default password, in a way this reader does not know
    UnsupportedFormat,      // a file of another format; format() says which
    ErrorValue,             // a cell holds an error value (#N/A ...): content, not damage
    SheetNotFound,          // the workbook has no sheet of the asked name
    TooLarge,               // beyond the limits the reader keeps
};

// What a file is when it is not a workbook this program reads.
enum class FileFormat {
    Workbook,  // a workbook; the error is of another kind
    Unknown,
    Empty,
    OldExcel,                 // BIFF2 to BIFF5; detail names the version ("Excel 5.0/95")
    BinaryExcel,              // .xlsb
    OpenDocumentSpreadsheet,  // .ods
    OpenDocument,             // another OpenDocument file; detail is its mimetype
    OfficeDocument,           // a Word or PowerPoint package; detail names the program
    Zip,                      // a zip archive that is no document at all
    Html,                     // a web page, as web exports named .xls often are
    XmlSpreadsheet,           // the XML spreadsheet of Excel 2003
    Text,                     // plain text; detail says CSV or text
};

// An error of a workbook reader: its kind and place as fields, a Lithuanian reason made from
// them, and the technical detail (the part, its line, the reader's own words) for support.
class ReadError : public Error {
public:
    ReadError(ReadErrorKind kind, std::string detail, const ErrorPlace& place = {});
    // an UnsupportedFormat error naming what the file is
    ReadError(FileFormat format, std::string detail, const ErrorPlace& place = {});
    // a CannotOpen error of the system's error number
    static ReadError CannotOpen(int errorNumber, const ErrorPlace& place);

    ReadErrorKind kind() const { return kind_; }
    FileFormat format() const { return format_; }
    const std::string& detail() const { return detail_; }

    // The same error with the unknown parts of its place taken from `outer`.
    ReadError At(const ErrorPlace& outer) const;

private:
    // `technical` none: made from the kind, the detail and the place
    ReadError(ReadErrorKind kind, FileFormat format, std::string detail, const ErrorPlace& place,
              std::optional<std::string> technical);

    ReadErrorKind kind_;
    FileFormat format_;
    std::string detail_;
};

// The reason of a read error without its file, sheet and cell: what is wrong, in Lithuanian.
std::string ReadErrorText(ReadErrorKind kind, FileFormat format, const std::string& detail);

// Its technical detail: "xl/worksheets/sheet1.xml, line 3: mismatched tag", leaving out what
// is unknown; empty when the reason says it all.
std::string ReadErrorTechnical(ReadErrorKind kind, FileFormat format, const std::string& detail,
                               const ErrorPlace& place);

// Throws why the workbook cannot be opened: FileInUseError when another program holds it,
// else a CannotOpen ReadError.
[[noreturn]] void FailOpening(int errorNumber, const ErrorPlace& place);

}  // namespace somvara
