/*
 * Damages compound files in known ways and checks that opening and reading them ends in a
 * CompoundFileError of the right kind. A case starts from a well-formed image made by
 * WriteCompoundFile, whose record of sectors and entries tells the damage where to write, and the
 * bytes then go through ReadEverything. The table covers allocation chains, the directory tree and
 * sizes, and a last test sweeps over cuts and changed bytes without expecting a given kind. Images
 * are built anew for each case, so no damage carries over to the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cfb_writer.h"
#include "workbook/cfb/compound_file.h"

namespace somvara::cfb {
namespace {

using testing::Bytes;
using testing::CompoundImage;
using testing::Pattern;
using testing::StreamSpec;
using testing::WriteCompoundFile;
using testing::WriterOptions;

// Stands in an allocation table or header link where a chain ends.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
// Stands in an allocation table for a sector that belongs to no chain.
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// Opens and reads every stream, as a caller looking for its stream would.
void ReadEverything(const Bytes& bytes)
{
    // Damage may show while opening or not until a stream is read, so both happen here. Streams
    // outside the tree are read too, since a lookup can reach them.
    const CompoundFile file = CompoundFile::FromMemory(bytes);
    for (const auto& streams : {file.RootStreams(), file.UnlinkedStreams()})
        for (const StreamEntry& stream : streams)
            file.ReadStream(stream);
}

// A regular stream of several sectors, small ones filling two sectors of the mini
// stream, and enough entries for a directory of two sectors.
std::vector<StreamSpec> Streams()
{
    // Workbook has 5596 bytes, above the 4096-byte cut-off, and takes 11 sectors of 512 bytes. The
    // small streams take 10 + 1 + 1 + 1 mini sectors, 832 bytes in all, hence two sectors. Root
    // and five streams are six entries at four to a sector, so the directory has two sectors and
    // its entries 6 and 7 stay empty.
    return {{"Workbook", Pattern(1500 + 4096, 1)},
            {"small", Pattern(600, 2)},
            {"c", Pattern(10, 3)},
            {"d", Pattern(20, 4)},
            {"e", Pattern(30, 5)}};
}

struct Damage {
    const char* what;
    // Runs when the case is tested, so an exception in the building is caught and reported with
    // that case.
    std::function<Bytes()> build;
    DamageKind kind;
};

CompoundImage Image(const WriterOptions& options = {}) { return WriteCompoundFile(Streams(), options); }

// Starts from a new image at each call and returns nothing but its bytes, after the damage is
// done.
Bytes Damaged(std::function<void(CompoundImage&)> damage, const WriterOptions& options = {})
{
    CompoundImage image = Image(options);
    damage(image);
    return image.bytes;
}

// The first chain belongs to Workbook, the first stream in Streams(). An index past the chain
// throws, so a changed base cannot quietly damage some other place.
std::uint32_t WorkbookSector(const CompoundImage& image, std::size_t index) { return image.streamChains[0].at(index); }

// These are mini sector numbers, which the mini-FAT links, so they go with SetMiniFat and not with
// SetFat.
std::uint32_t SmallMiniSector(const CompoundImage& image, std::size_t index) { return image.streamChains[1].at(index); }

const std::vector<Damage>& Damages()
{
    using I = CompoundImage;
    // The edits write at the header's fixed offsets. Bytes 30 and 32 hold sizes as powers of two,
    // so 10 means 1024 and 7 means 128. Offset 44 counts the FAT sectors, 48 is the first
    // directory sector, 68 the first DIFAT sector, and 76 the first FAT sector in the header's
    // list.
    static const std::vector<Damage> damages = {
        {"not a compound document", [] { return Bytes(600, 0x41); }, DamageKind::NotCompoundFile},
        {"shorter than its header",
         [] {
             // The signature is intact, but 300 bytes are less than the 512 of a header.
             Bytes bytes = Image().bytes;
             bytes.resize(300);
             return bytes;
         },
         DamageKind::NotCompoundFile},
        {"sector size of 1024 bytes", [] { return Damaged([](I& i) { i.bytes[30] = 10; }); }, DamageKind::BadHeader},
        {"mini sectors of 128 bytes", [] { return Damaged([](I& i) { i.bytes[32] = 7; }); }, DamageKind::BadHeader},

        // loops, in every chain
        {"stream chain loops",
         [] { return Damaged([](I& i) { i.SetFat(WorkbookSector(i, 1), WorkbookSector(i, 0)); }); },
         DamageKind::ChainLoop},
        {"stream chain points at itself",
         [] { return Damaged([](I& i) { i.SetFat(WorkbookSector(i, 0), WorkbookSector(i, 0)); }); },
         DamageKind::ChainLoop},
        {"directory chain loops",
         [] { return Damaged([](I& i) { i.SetFat(i.directorySectors.at(1), i.directorySectors.at(0)); }); },
         DamageKind::ChainLoop},
        {"mini stream chain loops",
         [] { return Damaged([](I& i) { i.SetFat(i.miniStreamSectors.at(0), i.miniStreamSectors.at(0)); }); },
         DamageKind::ChainLoop},
        {"mini-FAT chain loops",
         [] {
             // 4096-byte sectors: two mini-FAT sectors need over 1024 mini sectors, so use extra streams
             std::vector<StreamSpec> streams;
             // A stream of 4000 bytes takes 63 mini sectors. Three take 189, more than the 128
             // entries of a 512-byte mini-FAT sector, so there is a second sector to link back
             // from.
             for (int n = 0; n < 3; ++n)
                 streams.push_back({"m" + std::to_string(n), Pattern(4000, static_cast<std::uint8_t>(n))});
             CompoundImage image = WriteCompoundFile(streams);
             image.SetFat(image.miniFatSectors.at(1), image.miniFatSectors.at(0));
             return image.bytes;
         },
         DamageKind::ChainLoop},
        {"chain of mini sectors loops",
         [] { return Damaged([](I& i) { i.SetMiniFat(SmallMiniSector(i, 1), SmallMiniSector(i, 0)); }); },
         DamageKind::ChainLoop},
        {"DIFAT chain loops",
         [] {
             // more FAT sectors claimed than the two DIFAT sectors list, so their chain is followed on
             CompoundImage image = WriteCompoundFile({{"Workbook", Pattern(40000, 1)}}, {512, 300});
             // The loop needs two DIFAT sectors, the last linking to the first.
             EXPECT_EQ(image.difatSectors.size(), 2u);
             // The last four bytes of a 512-byte DIFAT sector, at 508, link to the next one.
             image.SetU32(image.SectorOffset(image.difatSectors.back()) + 508, image.difatSectors.front());
             // The header lists 109 FAT sectors and each DIFAT sector 127, so 363 in all. Claiming
             // 364 makes the reader follow the link of the second sector, where the loop is.
             image.SetHeaderU32(44, 109 + 2 * 127 + 1);
             return image.bytes;
         },
         DamageKind::ChainLoop},

        // sectors past the end of the file
        {"stream chain leads past the end",
         [] { return Damaged([](I& i) { i.SetFat(WorkbookSector(i, 0), 100000); }); }, DamageKind::SectorPastEnd},
        {"stream starts past the end",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[0], testing::kEntryStart, 100000); }); },
         DamageKind::SectorPastEnd},
        {"last sector of a stream cut off",
         [] {
             Bytes bytes = Image().bytes;
             // Workbook uses 476 bytes of its last sector and leaves 36 unused. Cutting 100
             // therefore takes away data; a file cut inside the unused part still reads.
             bytes.resize(bytes.size() - 100);
             return bytes;
         },
         DamageKind::SectorPastEnd},
        {"directory starts past the end", [] { return Damaged([](I& i) { i.SetHeaderU32(48, 5000); }); },
         DamageKind::SectorPastEnd},
        {"FAT sector past the end", [] { return Damaged([](I& i) { i.SetHeaderU32(76, 5000); }); },
         DamageKind::SectorPastEnd},
        {"DIFAT sector past the end",
         [] {
             // The options give the image a DIFAT chain, so the start written here is one the
             // reader has to follow.
             return Damaged([](I& i) { i.SetHeaderU32(68, 5000); }, {512, 300});
         },
         DamageKind::SectorPastEnd},
        {"mini sector past the end of the mini stream",
         [] { return Damaged([](I& i) { i.SetMiniFat(SmallMiniSector(i, 0), 900); }); }, DamageKind::SectorPastEnd},

        // chains that break off
        {"stream chain reaches a free sector",
         [] { return Damaged([](I& i) { i.SetFat(WorkbookSector(i, 0), kFree); }); }, DamageKind::BrokenChain},
        {"DIFAT chain ends too soon",
         [] {
             // The first DIFAT sector now ends the chain, while the header still counts FAT
             // sectors that the second one lists.
             return Damaged([](I& i) { i.SetU32(i.SectorOffset(i.difatSectors.front()) + 508, kEnd); }, {512, 300});
         },
         DamageKind::BrokenChain},
        {"sector the FAT does not cover",
         [] {
             return Damaged(
                 [](I& i) {
                     // One FAT sector covers 128 sectors. This image has over 236 FAT sectors
                     // alone, since it needs a second DIFAT sector, so sectors in use lie beyond
                     // what the table covers.
                     i.SetHeaderU32(44, 1);
                     // The DIFAT chain is ended as well, to agree with the lowered count.
                     i.SetHeaderU32(68, kEnd);
                 },
                 {512, 300});
         },
         DamageKind::BrokenChain},

        {"more FAT sectors than the file has", [] { return Damaged([](I& i) { i.SetHeaderU32(44, 100000); }); },
         DamageKind::BadAllocationTable},
        {"FAT sector listed as free", [] { return Damaged([](I& i) { i.SetHeaderU32(76, kFree); }); },
         DamageKind::BadAllocationTable},

        // the directory tree
        {"sibling links back to its parent's child",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[1], testing::kEntryLeft, i.entryOf[1]); }); },
         DamageKind::DirectoryLoop},
        {"two siblings link to each other",
         [] {
             return Damaged([](I& i) {
                 // The first entry links to the second and the others link to the first, so a walk
                 // to the right goes round between the first two.
                 for (std::uint32_t e : i.entryOf)
                     i.SetEntryU32(e, testing::kEntryRight, e == i.entryOf[0] ? i.entryOf[1] : i.entryOf[0]);
             });
         },
         DamageKind::DirectoryLoop},
        {"a stream made a storage whose child is a sibling",
         [] {
             return Damaged([](I& i) {
                 const std::uint32_t e = i.entryOf[0];
                 // Type 1 is a storage, whose child link is followed. The second stream is then
                 // reached twice, as a child and as a sibling, which counts as a loop though no
                 // link leads back.
                 i.SetEntryByte(e, testing::kEntryType, 1);
                 i.SetEntryU32(e, testing::kEntryChild, i.entryOf[1]);
             });
         },
         DamageKind::DirectoryLoop},
        {"link to an entry past the directory",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[2], testing::kEntryLeft, 4000); }); },
         DamageKind::BadDirectory},
        {"link to an empty entry",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[2], testing::kEntryLeft, 7); }); },
         DamageKind::BadDirectory},
        {"first entry not the root", [] { return Damaged([](I& i) { i.SetEntryByte(0, testing::kEntryType, 1); }); },
         DamageKind::BadDirectory},
        {"directory without entries", [] { return Damaged([](I& i) { i.SetHeaderU32(48, kEnd); }); },
         DamageKind::BadDirectory},

        // sizes larger than their chains
        {"stream longer than its chain",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[0], testing::kEntrySize, 1500 + 4096 + 600); }); },
         DamageKind::StreamBeyondChain},
        {"stream longer than the file",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[0], testing::kEntrySize, 0xFFFFFF00); }); },
         DamageKind::StreamBeyondChain},
        {"stream of 4 GiB and more with large sectors",
         [] {
             // With 4096-byte sectors the high half of the size counts, so the stream claims far
             // more than its chain holds. With 512-byte sectors the same four bytes would be
             // ignored.
             return Damaged([](I& i) { i.SetEntryU32(i.entryOf[0], testing::kEntrySize + 4, 0x7FFFFFFF); }, {4096, 0});
         },
         DamageKind::StreamBeyondChain},
        {"small stream longer than its mini chain",
         [] { return Damaged([](I& i) { i.SetEntryU32(i.entryOf[1], testing::kEntrySize, 1000); }); },
         DamageKind::StreamBeyondChain},
        {"mini stream longer than its chain",
         [] { return Damaged([](I& i) { i.SetEntryU32(0, testing::kEntrySize, 3000); }); },
         DamageKind::StreamBeyondChain},
    };
    return damages;
}

TEST(CompoundFileDamage, EachDamageGivesItsKindOfError)
{
    // If the base itself were broken, a case could meet its kind of error without its own damage
    // having done anything.
    ReadEverything(Image().bytes);  // the undamaged base reads
    // The second base has a DIFAT chain, on which several cases build.
    ReadEverything(Image({512, 300}).bytes);
    for (const Damage& damage : Damages()) {
        try {
            ReadEverything(damage.build());
            ADD_FAILURE() << damage.what << ": no error";
        } catch (const CompoundFileError& e) {
            EXPECT_EQ(e.kind(), damage.kind) << damage.what << ": " << e.what();
            // The message must start with the text for its kind; searching backwards from position
            // 0 can match nowhere else.
            EXPECT_EQ(std::string(e.what()).rfind(DamageMessage(damage.kind), 0), 0u) << damage.what;
        } catch (const std::exception& e) {
            // Another exception, such as one from an index past a chain, is noted under the name
            // of its case and the remaining cases still run.
            ADD_FAILURE() << damage.what << ": " << e.what();
        }
    }
}

// Every truncation and every single-byte change either reads or gives our error.
TEST(CompoundFileDamage, TruncationsAndFlippedBytesNeverEscapeAsOtherFaults)
{
    const Bytes bytes = Image().bytes;
    // 97 shares no factor with the sector size, so the cuts fall at changing places inside the
    // sectors.
    for (std::size_t size = 0; size < bytes.size(); size += 97) {
        try {
            // Reading without an error is accepted as well, since a cut or change may hit bytes
            // that nothing uses. A different exception escapes and fails the test.
            ReadEverything({bytes.begin(), bytes.begin() + static_cast<long>(size)});
        } catch (const CompoundFileError&) {
        }
    }
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // A new copy for each position, so one byte at a time differs from the intact image.
        Bytes flipped = bytes;
        // XOR with a value other than zero changes the byte whatever it held.
        flipped[at] ^= 0xA5;
        try {
            ReadEverything(flipped);
        } catch (const CompoundFileError&) {
        }
    }
}

}  // namespace
}  // namespace somvara::cfb
