/*
 * Serves byte ranges of a document from a vector in memory or from an open file through a small
 * block cache. Both sources check the whole range first, so a bad one throws before anything is
 * copied. For a file, ReadAt splits the request at block borders, BlockAt finds or loads each
 * block, and ReadWhole repeats file reads until the block is full. The cache changes inside const
 * calls without a lock, so a file source must serve one thread at a time.
 */
#include "workbook/cfb/byte_source.h"

#include <algorithm>
#include <array>

#include "workbook/cfb/compound_file_error.h"

namespace somvara::cfb {
namespace {

void CheckRange(std::uint64_t offset, std::size_t length, std::uint64_t size)
{
    // Subtracts instead of adding, because offset + length could wrap; the first test keeps size -
    // offset from wrapping too.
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

// Reads the file in large aligned blocks and keeps the last few: the sectors of a stream
// are read one by one, mostly in file order, and a call for each would cost a system
// call or two a sector. A few blocks serve streams whose sectors interleave.
class FileBytes : public ByteSource {
public:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    static constexpr std::size_t kBlocksKept = 4;

    FileBytes(std::shared_ptr<const ReadOnlyFile> file, std::string name)
        : file_(std::move(file)), name_(std::move(name))
    {
    }

    std::uint64_t Size() const override { return file_->size(); }

    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        CheckRange(offset, out.size(), Size());
        std::size_t done = 0;
        while (done < out.size()) {
            const std::uint64_t at = offset + done;
            // Rounds down to the block's start: 300000 lies in the block at 262144, 37856 bytes
            // in. The reference holds until the next BlockAt call, which may refill that block.
            const Block& block = BlockAt(at - at % kBlockBytes);
            const auto within = static_cast<std::size_t>(at - block.start);
            // A request across a border is split: 100 bytes at 262100 take 44 from the first block
            // and 56 from the next.
            const std::size_t piece = std::min(out.size() - done, block.bytes.size() - within);
            std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(within), piece,
                        out.begin() + static_cast<std::ptrdiff_t>(done));
            done += piece;
        }
    }

private:
    struct Block {
        std::uint64_t start = 0;
        std::vector<std::uint8_t> bytes;  // empty while unused
        // Value of uses_ at the last hit or load; 0 puts the block first in line for refilling.
        std::uint64_t lastUse = 0;
    };

    // Gives the cached block that begins at start, or loads it over the least recently used one.
    // start must be a multiple of kBlockBytes below Size(), which the range check in ReadAt
    // ensures.
    const Block& BlockAt(std::uint64_t start) const
    {
        ++uses_;
        Block* oldest = &blocks_[0];
        for (Block& block : blocks_) {
            if (!block.bytes.empty() && block.start == start) {
                block.lastUse = uses_;
                return block;
            }
            if (block.lastUse < oldest->lastUse)
                oldest = &block;
        }
        Block& block = *oldest;
        // The file's last block holds only the bytes that are left.
        block.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, Size() - start)));
        block.start = start;
        if (!ReadWhole(start, block.bytes)) {
            // start is already set, so the block must be emptied or a later lookup would take the
            // failed load for a hit.
            block.bytes.clear();
            block.lastUse = 0;
            throw CompoundFileError(DamageKind::Unreadable, name_);
        }
        block.lastUse = uses_;
        return block;
    }

    bool ReadWhole(std::uint64_t offset, std::vector<std::uint8_t>& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::int64_t got =
                file_->ReadAt(offset + done, reinterpret_cast<char*>(bytes.data()) + done, bytes.size() - done);
            // Zero is a failure too, since the block lies within the size the file reported; a
            // short read just goes round again.
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    std::shared_ptr<const ReadOnlyFile> file_;
    std::string name_;
    mutable std::array<Block, kBlocksKept> blocks_;
    mutable std::uint64_t uses_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::vector<std::uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<ByteSource> FileSource(const std::filesystem::path& path)
{
    auto file = std::make_shared<const ReadOnlyFile>(path);
    if (file->error() != 0)
        throw CompoundFileError(DamageKind::Unreadable, path.string());
    return FileSource(std::move(file), path.string());
}

std::unique_ptr<ByteSource> FileSource(std::shared_ptr<const ReadOnlyFile> file, std::string name)
{
    return std::make_unique<FileBytes>(std::move(file), std::move(name));
}

}  // namespace somvara::cfb
