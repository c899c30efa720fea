#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/package/zip_package.h"

namespace somvara {

// The shared string table, loaded once: one text pool, rich-text runs joined,
// phonetic runs left out.
class XlsxSharedStrings {
public:
    void Load(const ZipPackage& package, const std::string& part);

    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::uint32_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(pool_).substr(start, ends_[index] - start);
    }

private:
    friend class SharedStringsHandler;
    std::string pool_;
    // where each string ends in the pool; it starts where the one before ends
    std::vector<std::uint32_t> ends_;
};

}  // namespace somvara
