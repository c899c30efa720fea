#include "workbook/cfb/byte_source.h"

#include <algorithm>
#include <fstream>

#include "workbook/cfb/compound_file_error.h"

namespace somvara::cfb {
namespace {

void CheckRange(std::uint64_t offset, std::size_t length, std::uint64_t size)
{
    if (offset > size || length > size - offset)
        throw CompoundFileError(DamageKind::SectorPastEnd, {});
}

class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t Size() const override { return bytes_.size(); }

    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        CheckRange(offset, out.size(), bytes_.size());
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

class FileBytes : public ByteSource {
public:
    explicit FileBytes(const std::filesystem::path& path) : path_(path), file_(path, std::ios::binary)
    {
        if (!file_ || !file_.seekg(0, std::ios::end))
            throw CompoundFileError(DamageKind::Unreadable, path_.string());
        const auto end = file_.tellg();
        if (end < 0)
            throw CompoundFileError(DamageKind::Unreadable, path_.string());
        size_ = static_cast<std::uint64_t>(end);
    }

    std::uint64_t Size() const override { return size_; }

    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        CheckRange(offset, out.size(), size_);
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!file_ || static_cast<std::size_t>(file_.gcount()) != out.size())
            throw CompoundFileError(DamageKind::Unreadable, path_.string());
    }

private:
    std::filesystem::path path_;
    mutable std::ifstream file_;
    std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::vector<std::uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<ByteSource> FileSource(const std::filesystem::path& path) { return std::make_unique<FileBytes>(path); }

}  // namespace somvara::cfb
