#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "declaration/row.h"
#include "ffdata/header.h"

namespace somvara {

// Reports of the writer: the number of data rows first, then every data row
// as it is written, counted from 1 within its annex.
struct ExportProgress {
    std::function<void(std::size_t total)> started;
    std::function<void(std::size_t rowNumber)> rowWritten;
};

// The pages of a declaration: the header page, then those of the payment rows and of annex U.
struct DeclarationPages {
    std::size_t payments = 0;
    std::size_t annexU = 0;

    std::size_t total() const { return 1 + payments + annexU; }
};

DeclarationPages PagesOf(const RowLists& lists);

// Payer code, payer name and tax year as a page of the document carries them.
struct HeaderValues {
    std::string id;
    std::string name;
    std::string year;
};

// The header page's values: from `document` when it holds a payer name, exactly as it held
// them; else from `selection`, the name upper-cased and escaped.
HeaderValues HeaderPageValues(const PayerSelection& selection, const DocumentHeader& document);

// The payer code and year closing every annex page, always the selection's; no name.
HeaderValues PageFieldValues(const PayerSelection& selection);

// Writes the whole declaration document (BOM, CR LF lines) to `out`.
// The header page comes from `document` when it holds a payer name, else from `selection`.
void WriteDeclaration(std::ostream& out, const RowLists& lists, const PayerSelection& selection,
                      const DocumentHeader& document, const ExportProgress& progress = {});

// Writes the document to `target` through a temporary file in the same folder,
// so the file appears whole or not at all. Throws Error naming the path and reason.
void WriteDeclarationFile(const std::filesystem::path& target, const RowLists& lists, const PayerSelection& selection,
                          const DocumentHeader& document, const ExportProgress& progress = {});

// The same, but a different earlier file at `target` is kept first in ankstesnės beside it,
// named by its own header and time (passing over names `taken` tells taken); returns where it
// went. Throws KeepError when it cannot be kept.
std::optional<std::filesystem::path> WriteDeclarationFileKeepingEarlier(
    const std::filesystem::path& target, const RowLists& lists, const PayerSelection& selection,
    const DocumentHeader& document, const ExportProgress& progress = {},
    const std::function<bool(const std::filesystem::path& kept)>& taken = {});

// programFolder/formos/GPM312.ffdata, creating formos/ when missing.
std::filesystem::path DeclarationInProgramFolder(const std::filesystem::path& programFolder);

// programFolder/formos/GPM312.ffdata, creating formos/ when missing; returns the path.
std::filesystem::path Export2XML(const std::filesystem::path& programFolder, const RowLists& lists,
                                 const PayerSelection& selection, const DocumentHeader& document,
                                 const ExportProgress& progress = {});

}  // namespace somvara
