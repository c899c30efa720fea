#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffdata/header.h"
#include "ffdata/writer.h"

namespace somvara {

// Reads the payer code and year of each page of a declaration document: the reader keeps
// only the last of them, while a summary shows the header page's beside the annex pages'.
class PageFieldScanner {
public:
    void Feed(std::string_view text);
    void Finish();

    // the header page's values; those the reader gave where the header page has none
    HeaderValues HeaderPage(const DocumentHeader& read) const;
    const std::vector<HeaderValues>& AnnexPages() const { return annexPages_; }

private:
    void Line(std::string_view line);

    std::string pending_;  // the start of a line not yet ended
    enum class Page { None, Header, Annex } page_ = Page::None;
    std::optional<std::string> headerId_;
    std::optional<std::string> headerYear_;
    std::vector<HeaderValues> annexPages_;
};

// Scans a document file; throws Error naming it when it cannot be read.
PageFieldScanner ScanPageFields(const std::filesystem::path& file);

}  // namespace somvara
