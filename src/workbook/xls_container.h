#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include <gsf/gsf.h>

namespace somvara {

// A fault of the .xls file itself; the workbook adds file, sheet and cell to it.
class XlsCorrupt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GObjectUnref {
    void operator()(void* object) const;
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

// The compound document of an .xls file and its "Workbook" stream.
class XlsContainer {
public:
    static XlsContainer FromFile(const std::filesystem::path& path);
    static XlsContainer FromMemory(std::span<const std::uint8_t> bytes);
    // A bare workbook stream without its compound document.
    static XlsContainer FromStreamBytes(std::span<const std::uint8_t> bytes);

    GsfInput* WorkbookStream() const { return stream_.get(); }

private:
    XlsContainer() = default;
    explicit XlsContainer(GsfPtr<GsfInput> source);

    GsfPtr<GsfInput> source_;
    GsfPtr<GsfInfile> ole_;
    GsfPtr<GsfInput> stream_;
};

}  // namespace somvara
