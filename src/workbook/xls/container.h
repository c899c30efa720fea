#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "declaration/read_only_file.h"
#include "workbook/read_error.h"

namespace somvara {
namespace cfb {
class CompoundFile;
}

// A fault of the .xls file itself, damaged data unless told otherwise; the workbook
// adds file, sheet and cell to it.
class XlsCorrupt : public ReadError {
public:
    explicit XlsCorrupt(std::string detail, ReadErrorKind kind = ReadErrorKind::BadRecord)
        : ReadError(kind, std::move(detail))
    {
    }
    explicit XlsCorrupt(ReadError error) : ReadError(std::move(error)) {}
};

// The bytes of the workbook stream, read in pieces.
class XlsStream {
public:
    virtual ~XlsStream() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset`; throws XlsCorrupt when the bytes cannot be read.
    virtual void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// The compound document of an .xls file and its workbook stream.
class XlsContainer {
public:
    static XlsContainer FromFile(const std::filesystem::path& path);
    // From a file already open; `name` names it in errors.
    static XlsContainer FromFile(std::shared_ptr<const ReadOnlyFile> file, const std::string& name);
    static XlsContainer FromMemory(std::span<const std::uint8_t> bytes);
    static XlsContainer FromCompoundFile(const cfb::CompoundFile& file);
    // A bare workbook stream without its compound document.
    static XlsContainer FromStreamBytes(std::span<const std::uint8_t> bytes);

    XlsStream& WorkbookStream() const { return *stream_; }

private:
    explicit XlsContainer(std::unique_ptr<XlsStream> stream) : stream_(std::move(stream)) {}

    std::unique_ptr<XlsStream> stream_;
};

}  // namespace somvara
