/*
 * Opens a compound document and gives access to its streams. Load fills CompoundFileData in a
 * fixed order, header, sectors, FAT, directory entries, tree, because each step needs earlier
 * ones. OpenStream chooses the FAT or the mini-FAT by the stream's size, checks the whole chain
 * and hands it to a StreamReader, which then only maps positions to sectors. CompoundFile and its
 * readers share the data, so a reader can outlive the CompoundFile it came from.
 */
#include "workbook/cfb/compound_file.h"

#include <algorithm>
#include <array>

#include "workbook/cfb/allocation.h"
#include "workbook/cfb/byte_source.h"
#include "workbook/cfb/directory.h"
#include "workbook/cfb/header.h"
#include "workbook/cfb/sector_file.h"

namespace somvara::cfb {

// Small streams are packed into one larger stream. Its own sectors are chained in the FAT, while
// the mini sectors inside it are chained in miniFat.
struct MiniStream {
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> chain;  // sectors of the mini stream in the file
    std::uint64_t size = 0;
};

struct CompoundFileData {
    // sectors is built on *source, so source stands before it and is destroyed after it.
    std::unique_ptr<ByteSource> source;
    Header header;
    std::unique_ptr<SectorFile> sectors;
    std::vector<std::uint32_t> fat;
    std::vector<DirectoryEntry> entries;
    DirectoryTree tree;
    // Filled through const access without a lock, so small streams must not be opened from several
    // threads at once.
    mutable std::optional<MiniStream> mini;  // loaded with the first small stream

    const MiniStream& Mini() const;
};

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Rounds up without adding to a first, which could overflow: 1000 by 512 gives 1 + 1 = 2.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// The sectors holding the first `size` bytes of a chain from `start`.
std::vector<std::uint32_t> ChainFor(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                                    std::uint32_t unit, std::uint64_t unitCount, const std::string& subject)
{
    const std::uint64_t needed = CeilDiv(size, unit);
    // Refuses an impossible size before the walk, so a damaged size field cannot ask for more
    // links than there are units.
    if (needed > unitCount)
        throw CompoundFileError(DamageKind::StreamBeyondChain, subject);
    auto chain = FollowChain(table, start, needed, unitCount, subject);
    // FollowChain stops quietly at an end mark, so a chain too short for the stream shows only
    // here.
    if (chain.size() < needed)
        throw CompoundFileError(DamageKind::StreamBeyondChain, subject);
    return chain;
}

// How many bytes of the `index`th unit of a chain a stream of `size` uses.
std::uint32_t UsedBytes(std::size_t index, std::size_t count, std::uint64_t size, std::uint32_t unit)
{
    // Units before the last are full: 1000 bytes in units of 512 use 512, then 1000 - 512 = 488.
    return index + 1 < count ? unit : static_cast<std::uint32_t>(size - std::uint64_t{index} * unit);
}

StreamEntry Describe(const CompoundFileData& data, std::uint32_t id)
{
    const DirectoryEntry& entry = data.entries[id];
    // A stream without a parent was not reached by the tree walk and counts as unlinked.
    return {id, entry.name, entry.size, data.tree.parent[id] != kNoEntry};
}

std::shared_ptr<CompoundFileData> Load(std::unique_ptr<ByteSource> source)
{
    auto data = std::make_shared<CompoundFileData>();
    data->source = std::move(source);
    // Tested before ReadAt, which would report a short file as a sector past the end instead of as
    // another kind of file.
    if (data->source->Size() < kHeaderSize)
        throw CompoundFileError(DamageKind::NotCompoundFile, {});
    std::array<std::uint8_t, kHeaderSize> header{};
    data->source->ReadAt(0, header);
    data->header = ParseHeader(header);
    data->sectors = std::make_unique<SectorFile>(*data->source, data->header.sectorSize);
    const SectorFile& sectors = *data->sectors;

    data->fat = LoadFat(data->header, sectors);
    // The directory's length comes from its chain alone, followed to the end mark.
    const auto directoryChain = FollowChain(data->fat, data->header.firstDirectorySector, sectors.SectorCount(),
                                            sectors.SectorCount(), "katalogas (directory)");
    std::vector<std::uint8_t> directory;
    directory.reserve(directoryChain.size() * sectors.SectorSize());
    for (const std::uint32_t sector : directoryChain) {
        const auto bytes = sectors.ReadWhole(sector, "katalogas (directory)");
        directory.insert(directory.end(), bytes.begin(), bytes.end());
    }
    data->entries = ParseDirectory(directory, data->header.sectorSize == 512);
    data->tree = WalkDirectory(data->entries);
    return data;
}

}  // namespace

const MiniStream& CompoundFileData::Mini() const
{
    if (!mini) {
        // Built in a local, so a throw leaves mini empty and the next call starts afresh.
        MiniStream loaded;
        loaded.miniFat = LoadMiniFat(header, *sectors, fat);
        // The root entry's start sector and size describe the mini stream.
        const DirectoryEntry& root = entries[0];
        loaded.size = root.size;
        // whether its bytes are in the file is checked per small stream: some writers cut
        // the file short after the last one in use
        loaded.chain = ChainFor(fat, root.startSector, root.size, sectors->SectorSize(), sectors->SectorCount(),
                                Quoted(root.name));
        mini = std::move(loaded);
    }
    return *mini;
}

CompoundFile::CompoundFile(std::shared_ptr<CompoundFileData> data) : data_(std::move(data)) {}

CompoundFile CompoundFile::Open(const std::filesystem::path& path) { return CompoundFile(Load(FileSource(path))); }

CompoundFile CompoundFile::Open(std::shared_ptr<const ReadOnlyFile> file, std::string name)
{
    return CompoundFile(Load(FileSource(std::move(file), std::move(name))));
}

CompoundFile CompoundFile::FromMemory(std::span<const std::uint8_t> bytes)
{
    // Copies the bytes, so the caller's buffer need not outlive the result.
    return CompoundFile(Load(MemorySource({bytes.begin(), bytes.end()})));
}

std::vector<StreamEntry> CompoundFile::RootStreams() const
{
    std::vector<StreamEntry> streams;
    // Storages under the root are passed over, and the streams inside them with them.
    for (const std::uint32_t id : data_->tree.children[0])
        if (data_->entries[id].type == EntryType::Stream)
            streams.push_back(Describe(*data_, id));
    return streams;
}

std::vector<StreamEntry> CompoundFile::UnlinkedStreams() const
{
    std::vector<StreamEntry> streams;
    // Goes through the entries themselves, as the tree does not lead to these; entry 0 is the
    // root.
    for (std::uint32_t id = 1; id < data_->entries.size(); ++id)
        if (data_->entries[id].type == EntryType::Stream && data_->tree.parent[id] == kNoEntry)
            streams.push_back(Describe(*data_, id));
    return streams;
}

std::optional<StreamEntry> CompoundFile::FindStream(std::string_view name) const
{
    // Linked streams come first, so an unlinked one of the same name is a fallback. The lists are
    // taken by value because an initializer list's elements are const and the match is moved out.
    for (auto streams : {RootStreams(), UnlinkedStreams()})
        for (StreamEntry& stream : streams)
            if (SameNameIgnoringCase(stream.name, name))
                return std::move(stream);
    return std::nullopt;
}

StreamReader CompoundFile::OpenStream(const StreamEntry& stream) const
{
    const CompoundFileData& data = *data_;
    // Only the id of the caller's StreamEntry is used; name and size are taken from the directory
    // again.
    if (stream.id >= data.entries.size() || data.entries[stream.id].type != EntryType::Stream)
        throw CompoundFileError(DamageKind::BadDirectory, "entry " + std::to_string(stream.id));
    const DirectoryEntry& entry = data.entries[stream.id];
    const std::string subject = Quoted(entry.name);
    const SectorFile& sectors = *data.sectors;

    // An empty stream has no chain to follow, so its start sector is ignored and the mini stream
    // is not loaded for it.
    if (entry.size == 0)
        return StreamReader(data_, {}, false, 0);
    // A size equal to the cutoff already belongs to the FAT: with a cutoff of 4096, 4095 bytes are
    // small and 4096 are not.
    if (entry.size < data.header.miniStreamCutoff) {
        const MiniStream& mini = data.Mini();
        const std::uint32_t unit = data.header.miniSectorSize;
        const std::uint64_t miniSectors = CeilDiv(mini.size, unit);
        auto chain = ChainFor(mini.miniFat, entry.startSector, entry.size, unit, miniSectors, subject);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::uint64_t offset = std::uint64_t{chain[i]} * unit;
            const std::uint32_t used = UsedBytes(i, chain.size(), entry.size, unit);
            // The mini stream may end inside its last mini sector: with size 100 and units of 64,
            // sector 1 holds 36 bytes, so using 40 fails. Passing this test also keeps the index
            // into mini.chain in range.
            if (offset + used > mini.size)
                throw CompoundFileError(DamageKind::SectorPastEnd, subject);
            // a mini sector never straddles two sectors of the mini stream
            sectors.CheckPresent(mini.chain[offset / sectors.SectorSize()],
                                 static_cast<std::uint32_t>(offset % sectors.SectorSize() + used), subject);
        }
        return StreamReader(data_, std::move(chain), true, entry.size);
    }
    auto chain =
        ChainFor(data.fat, entry.startSector, entry.size, sectors.SectorSize(), sectors.SectorCount(), subject);
    // Asks only for the bytes the stream uses, so the unused tail of its last sector is not
    // demanded.
    for (std::size_t i = 0; i < chain.size(); ++i)
        sectors.CheckPresent(chain[i], UsedBytes(i, chain.size(), entry.size, sectors.SectorSize()), subject);
    return StreamReader(data_, std::move(chain), false, entry.size);
}

std::vector<std::uint8_t> CompoundFile::ReadStream(const StreamEntry& stream) const
{
    StreamReader reader = OpenStream(stream);
    // the checked chain bounds the size by the file
    std::vector<std::uint8_t> bytes(reader.Size());
    // One call is enough, as Read goes on until the buffer is full or the stream ends, which here
    // coincide.
    reader.Read(bytes);
    return bytes;
}

// The chain must already cover size, and for a mini stream file->mini must be loaded: Read uses
// both without testing. OpenStream sees to this.
StreamReader::StreamReader(std::shared_ptr<const CompoundFileData> file, std::vector<std::uint32_t> chain, bool mini,
                           std::uint64_t size)
    : file_(std::move(file)), chain_(std::move(chain)), mini_(mini), size_(size)
{
}

// Keeps position_ at or below size_; otherwise the unsigned size_ - position_ in Read would wrap.
void StreamReader::Seek(std::uint64_t position) { position_ = std::min(position, size_); }

std::size_t StreamReader::Read(std::span<std::uint8_t> out)
{
    const SectorFile& sectors = *file_->sectors;
    const std::uint32_t sectorSize = sectors.SectorSize();
    const std::uint32_t unit = mini_ ? file_->header.miniSectorSize : sectorSize;
    const std::size_t total = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - position_));
    std::size_t done = 0;
    while (done < total) {
        const std::uint32_t within = static_cast<std::uint32_t>(position_ % unit);
        // A piece stays within one unit: 100 bytes from position 500 with units of 512 are read as
        // 12, then 88.
        const std::size_t piece = std::min<std::size_t>(unit - within, total - done);
        const std::uint64_t link = chain_[position_ / unit];
        const auto part = out.subspan(done, piece);
        if (mini_) {
            // Small streams take two lookups: mini sector 9 of 64 bytes begins at 576 in the mini
            // stream, which with 512-byte sectors is byte 64 of the sector in mini.chain[1].
            const std::uint64_t offset = link * unit + within;
            const MiniStream& mini = *file_->mini;
            sectors.Read(mini.chain[offset / sectorSize], static_cast<std::uint32_t>(offset % sectorSize), part,
                         "mini stream");
        } else {
            sectors.Read(static_cast<std::uint32_t>(link), within, part, "stream");
        }
        done += piece;
        // Advances piece by piece, so after a throw the position stands behind the last piece
        // read.
        position_ += piece;
    }
    return total;
}

}  // namespace somvara::cfb
