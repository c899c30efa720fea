/*
 * Builds a compound document in memory in two passes. The first counts sectors, sizes the FAT and
 * hands out sector numbers, recording them in the CompoundImage; the second writes header, tables,
 * stream data and directory at the offsets those numbers give. The order matters, since the offset
 * helpers look sectors up in the lists filled by the first pass. The image's setters serve both
 * the writer and tests that later patch single fields.
 */
#include "cfb_writer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace somvara::cfb::testing {
namespace {

// Reserved table values: kEnd closes a chain, kFree marks an unused slot, and the other two mark
// sectors that hold the FAT and the DIFAT. In directory entries kFree also means no sibling or
// child.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;
constexpr std::uint32_t kDifatMark = 0xFFFFFFFC;
constexpr std::uint32_t kMiniSector = 64;
constexpr std::uint32_t kCutoff = 4096;

// Rounds up, so 4095 bytes in 64-byte mini sectors give 64 and zero gives 0.
std::uint32_t CeilDiv(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>((a + b - 1) / b); }

std::uint32_t DifatSectorsFor(std::uint32_t fatSectors, std::uint32_t perSector)
{
    // The header lists the first 109 FAT sectors. Each DIFAT sector gives up its last slot to link
    // to the next, so with 128 slots 236 FAT sectors need one and 237 need two.
    return fatSectors > 109 ? CeilDiv(fatSectors - 109, perSector - 1) : 0;
}

// Gives `count` consecutive numbers from `next` and links them as one chain in `table`.
std::vector<std::uint32_t> Allocate(std::vector<std::uint32_t>& table, std::uint32_t& next, std::uint32_t count)
{
    std::vector<std::uint32_t> chain(count);
    std::iota(chain.begin(), chain.end(), next);
    // Three sectors from 5 give table[5] = 6, table[6] = 7, table[7] = kEnd. The table must
    // already be large enough; a count of zero leaves it and `next` unchanged.
    for (std::uint32_t i = 0; i < count; ++i)
        table[chain[i]] = i + 1 < count ? chain[i] + 1 : kEnd;
    next += count;
    return chain;
}

// The tree order of a compound document: shorter names first, then by upper case.
bool TreeLess(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    auto upper = [](std::string s) {
        // The unsigned char parameter matters: toupper is undefined for negative values other than
        // EOF.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
        return s;
    };
    return upper(a) < upper(b);
}

}  // namespace

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    // i * 7 alone repeats every 256 bytes, which would make all 512-byte sectors alike; i / 251
    // adds 2 or 3 between bytes 512 apart.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + i / 251);
    return bytes;
}

// Goes through the directory's sector list: with 512-byte sectors entry 5 starts at byte 640, so
// it lies 128 bytes into the second directory sector. An entry beyond the directory throws
// out_of_range.
std::size_t CompoundImage::EntryOffset(std::uint32_t entry) const
{
    const std::size_t at = std::size_t{entry} * 128;
    return SectorOffset(directorySectors.at(at / sectorSize)) + at % sectorSize;
}

// Little-endian, and bounds-checked by at(), so a wrong offset throws instead of writing outside
// the image.
void CompoundImage::SetU32(std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void CompoundImage::SetHeaderU32(std::size_t at, std::uint32_t value) { SetU32(at, value); }

// Changes only the stored link; the image's sector lists keep describing the layout as written.
// With 512-byte sectors, sector 130 is slot 2 of the second FAT sector.
void CompoundImage::SetFat(std::uint32_t sector, std::uint32_t next)
{
    const std::uint32_t per = sectorSize / 4;
    SetU32(SectorOffset(fatSectors.at(sector / per)) + sector % per * 4, next);
}

// Both numbers count 64-byte mini sectors, not sectors. Throws if the document has no mini-FAT.
void CompoundImage::SetMiniFat(std::uint32_t miniSector, std::uint32_t next)
{
    const std::uint32_t per = sectorSize / 4;
    SetU32(SectorOffset(miniFatSectors.at(miniSector / per)) + miniSector % per * 4, next);
}

void CompoundImage::SetEntryU32(std::uint32_t entry, std::size_t at, std::uint32_t value)
{
    SetU32(EntryOffset(entry) + at, value);
}

void CompoundImage::SetEntryByte(std::uint32_t entry, std::size_t at, std::uint8_t value)
{
    bytes.at(EntryOffset(entry) + at) = value;
}

CompoundImage WriteCompoundFile(const std::vector<StreamSpec>& streams, const WriterOptions& options)
{
    const std::uint32_t ss = options.sectorSize;
    if (ss != 512 && ss != 4096)
        throw std::invalid_argument("sector size");
    const std::uint32_t per = ss / 4;
    CompoundImage image;
    image.sectorSize = ss;

    // mini sectors of the small streams
    std::vector<std::uint32_t> miniFat;
    std::uint32_t nextMini = 0;
    image.streamChains.resize(streams.size());
    std::uint32_t miniCount = 0;
    // Counted before anything is allocated, because the mini-FAT must have its full size when
    // Allocate links into it. Empty streams take no mini sector.
    for (const StreamSpec& s : streams)
        if (!s.data.empty() && s.data.size() < kCutoff)
            miniCount += CeilDiv(s.data.size(), kMiniSector);
    miniFat.assign(std::size_t{CeilDiv(std::uint64_t{miniCount} * 4, ss)} * per, kFree);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!streams[i].data.empty() && streams[i].data.size() < kCutoff)
            image.streamChains[i] = Allocate(miniFat, nextMini, CeilDiv(streams[i].data.size(), kMiniSector));

    const std::uint32_t miniStreamBytes = miniCount * kMiniSector;
    // One entry more than there are streams, for the root.
    const std::uint32_t directoryCount = CeilDiv((streams.size() + 1) * 128, ss);
    const std::uint32_t miniFatCount = CeilDiv(std::uint64_t{miniCount} * 4, ss);
    const std::uint32_t miniStreamCount = CeilDiv(miniStreamBytes, ss);
    std::uint64_t dataSectors = directoryCount + miniFatCount + miniStreamCount;
    for (const StreamSpec& s : streams)
        if (s.data.size() >= kCutoff)
            dataSectors += CeilDiv(s.data.size(), ss);

    // The FAT needs a slot for its own sectors and the DIFAT's too, so its size depends on itself
    // and is found by trying. With 128 slots, 127 data sectors fit one FAT sector, but 128 need
    // two.
    auto covers = [&](std::uint32_t fat) {
        return std::uint64_t{fat} * per >= dataSectors + fat + DifatSectorsFor(fat, per);
    };
    std::uint32_t fatCount = 0;
    while (!covers(fatCount))
        ++fatCount;
    fatCount += options.extraFatSectors;
    // The extra sectors may bring in DIFAT sectors, which need slots as well, so the check is
    // repeated.
    while (!covers(fatCount))
        ++fatCount;
    const std::uint32_t difatCount = DifatSectorsFor(fatCount, per);

    std::vector<std::uint32_t> fat(std::size_t{fatCount} * per, kFree);
    std::uint32_t next = 0;
    for (; next < fatCount; ++next) {
        image.fatSectors.push_back(next);
        fat[next] = kFatMark;
    }
    for (std::uint32_t i = 0; i < difatCount; ++i, ++next) {
        image.difatSectors.push_back(next);
        fat[next] = kDifatMark;
    }
    image.directorySectors = Allocate(fat, next, directoryCount);
    image.miniFatSectors = Allocate(fat, next, miniFatCount);
    image.miniStreamSectors = Allocate(fat, next, miniStreamCount);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].data.size() >= kCutoff)
            image.streamChains[i] = Allocate(fat, next, CeilDiv(streams[i].data.size(), ss));

    // The header fills one whole sector ahead of sector 0, hence the extra one. The zero fill also
    // serves as padding and as the type of unused directory entries.
    image.bytes.assign(std::size_t{next + 1} * ss, 0);
    auto putU16 = [&](std::size_t at, std::uint16_t v) {
        image.bytes[at] = static_cast<std::uint8_t>(v);
        image.bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto putTable = [&](const std::vector<std::uint32_t>& table, const std::vector<std::uint32_t>& sectors) {
        for (std::size_t i = 0; i < table.size(); ++i)
            image.SetU32(image.SectorOffset(sectors[i / per]) + i % per * 4, table[i]);
    };

    // header
    const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature.begin(), signature.end(), image.bytes.begin());
    putU16(24, 0x003E);
    putU16(26, ss == 512 ? 3 : 4);
    putU16(28, 0xFFFE);
    // Sizes are stored as powers of two: 9 for 512, 12 for 4096, and 6 below for the 64-byte mini
    // sector.
    putU16(30, ss == 512 ? 9 : 12);
    putU16(32, 6);
    // The directory sector count must be zero in version 3 files, those with 512-byte sectors.
    image.SetU32(40, ss == 512 ? 0 : directoryCount);
    image.SetU32(44, fatCount);
    image.SetU32(48, image.directorySectors.front());
    image.SetU32(56, kCutoff);
    image.SetU32(60, miniFatCount ? image.miniFatSectors.front() : kEnd);
    image.SetU32(64, miniFatCount);
    image.SetU32(68, difatCount ? image.difatSectors.front() : kEnd);
    image.SetU32(72, difatCount);
    for (std::uint32_t i = 0; i < 109; ++i)
        image.SetU32(76 + 4 * i, i < fatCount ? image.fatSectors[i] : kFree);
    for (std::uint32_t d = 0; d < difatCount; ++d) {
        const std::size_t at = image.SectorOffset(image.difatSectors[d]);
        for (std::uint32_t i = 0; i < per - 1; ++i) {
            // Continues where the header's 109 entries stop: with 128 slots, the second DIFAT
            // sector starts at FAT sector index 236.
            const std::uint32_t listed = 109 + d * (per - 1) + i;
            image.SetU32(at + 4 * i, listed < fatCount ? image.fatSectors[listed] : kFree);
        }
        image.SetU32(at + 4 * (per - 1), d + 1 < difatCount ? image.difatSectors[d + 1] : kEnd);
    }
    putTable(fat, image.fatSectors);
    putTable(miniFat, image.miniFatSectors);

    // data: small streams into the mini stream, large ones into their sectors
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const Bytes& data = streams[i].data;
        for (std::size_t at = 0; at < data.size(); ++at) {
            std::size_t offset;
            if (data.size() < kCutoff) {
                // Two steps: the mini chain gives a place in the mini stream, and the mini
                // stream's own sectors give the place in the file. Byte 70 of a stream is byte 6
                // of its second mini sector.
                const std::size_t inMini =
                    std::size_t{image.streamChains[i][at / kMiniSector]} * kMiniSector + at % kMiniSector;
                offset = image.SectorOffset(image.miniStreamSectors[inMini / ss]) + inMini % ss;
            } else {
                offset = image.SectorOffset(image.streamChains[i][at / ss]) + at % ss;
            }
            image.bytes[offset] = data[at];
        }
    }

    // directory: every slot starts empty with no links
    const std::uint32_t slots = directoryCount * ss / 128;
    for (std::uint32_t e = 0; e < slots; ++e)
        for (std::size_t field : {kEntryLeft, kEntryRight, kEntryChild})
            image.SetEntryU32(e, field, kFree);
    // Names may have at most 31 characters, as the 64-byte field also holds a closing zero. The
    // stored length is in bytes and counts that zero: "s64" gives 8.
    auto writeEntry = [&](std::uint32_t e, const std::string& name, std::uint8_t type, std::uint32_t start,
                          std::uint32_t size) {
        const std::size_t at = image.EntryOffset(e);
        for (std::size_t c = 0; c < name.size(); ++c)
            putU16(at + 2 * c, static_cast<unsigned char>(name[c]));
        putU16(at + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
        image.bytes[at + kEntryType] = type;
        image.bytes[at + 67] = 1;  // black
        image.SetEntryU32(e, kEntryStart, start);
        image.SetEntryU32(e, kEntrySize, size);
    };
    // The root entry's start and size describe the mini stream, which is how a reader finds it.
    writeEntry(0, "Root Entry", 5, miniStreamCount ? image.miniStreamSectors.front() : kEnd, miniStreamBytes);
    std::vector<std::uint32_t> linked;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::uint32_t e = static_cast<std::uint32_t>(i + 1);
        image.entryOf.push_back(e);
        const auto& chain = image.streamChains[i];
        writeEntry(e, streams[i].name, 2, chain.empty() ? kEnd : chain.front(),
                   static_cast<std::uint32_t>(streams[i].data.size()));
        // An unlinked stream still gets its entry and data, but no tree link leads to it.
        if (streams[i].linked)
            linked.push_back(e);
    }
    // Must come before the build, which takes the tree order from positions in this list.
    std::sort(linked.begin(), linked.end(),
              [&](std::uint32_t a, std::uint32_t b) { return TreeLess(streams[a - 1].name, streams[b - 1].name); });
    // balanced: the middle name is the root of each subtree
    auto build = [&](auto&& self, std::size_t lo, std::size_t hi) -> std::uint32_t {
        // An empty range becomes a missing link. Three names give mid = 1, with the first as its
        // left child and the last as its right.
        if (lo >= hi)
            return kFree;
        const std::size_t mid = (lo + hi) / 2;
        image.SetEntryU32(linked[mid], kEntryLeft, self(self, lo, mid));
        image.SetEntryU32(linked[mid], kEntryRight, self(self, mid + 1, hi));
        return linked[mid];
    };
    image.SetEntryU32(0, kEntryChild, build(build, 0, linked.size()));
    return image;
}

}  // namespace somvara::cfb::testing
