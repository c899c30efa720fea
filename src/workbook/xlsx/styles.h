#pragma once

#include <string>
#include <vector>

#include "workbook/package/zip_package.h"

namespace somvara {

// Which cell formats (the "s" index of a cell) show their number as a date.
class XlsxStyles {
public:
    void Load(const ZipPackage& package, const std::string& part);

    std::size_t size() const { return dateFormats_.size(); }
    bool IsDate(std::size_t index) const { return dateFormats_[index]; }

private:
    friend class StylesHandler;
    std::vector<bool> dateFormats_;
};

}  // namespace somvara
