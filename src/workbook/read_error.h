#pragma once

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

// An error of a workbook reader: its kind and place as fields, and a Lithuanian message
// made from them, with the technical detail in parentheses for support.
class ReadError : public Error {
public:
    ReadError(ReadErrorKind kind, std::string detail, const ErrorPlace& place = {});
    // an UnsupportedFormat error naming what the file is
    ReadError(FileFormat format, std::string detail, const ErrorPlace& place = {});

    ReadErrorKind kind() const { return kind_; }
    FileFormat format() const { return format_; }
    const std::string& detail() const { return detail_; }

    // The same error with the unknown parts of its place taken from `outer`.
    ReadError At(const ErrorPlace& outer) const;

private:
    ReadError(ReadErrorKind kind, FileFormat format, std::string detail, const ErrorPlace& place);

    ReadErrorKind kind_;
    FileFormat format_;
    std::string detail_;
};

// The message of a read error without its file, sheet and cell: what is wrong in Lithuanian,
// then the part, the line and the detail in parentheses, as far as they are known.
std::string ReadErrorText(ReadErrorKind kind, FileFormat format, const std::string& detail, const ErrorPlace& place);

}  // namespace somvara
