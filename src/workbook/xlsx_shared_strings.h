#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx_package.h"

namespace somvara {

// The shared string table, loaded once: one text pool, rich-text runs joined,
// phonetic runs left out.
class XlsxSharedStrings {
public:
    void Load(const XlsxPackage& package, const std::string& part);

    std::size_t size() const { return spans_.size(); }
    std::string_view operator[](std::size_t index) const
    {
        return std::string_view(pool_).substr(spans_[index].offset, spans_[index].length);
    }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    friend class SharedStringsHandler;
    std::string pool_;
    std::vector<Span> spans_;
};

}  // namespace somvara
