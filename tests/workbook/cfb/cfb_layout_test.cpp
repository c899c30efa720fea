/*
 * Writes compound files with known streams and checks that CompoundFile finds them and gives back
 * the same bytes, from memory and from disk. Most tests build an image, read its root streams into
 * a map by name and compare that with a map of what was written. Others use StreamReader in
 * chunks, after seeks and with two readers in turn, or go straight to the byte source beneath.
 * Layouts that are odd but readable are covered too: wrong counts in the header, entries outside
 * the tree and files that end inside their last sector.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "cfb_writer.h"
#include "workbook/cfb/byte_source.h"
#include "workbook/cfb/compound_file.h"
#include "workbook/cfb/compound_file_error.h"

namespace somvara::cfb {
namespace {

using testing::Bytes;
using testing::CompoundImage;
using testing::Pattern;
using testing::StreamSpec;
using testing::WriteCompoundFile;

// Sizes on both sides of the 4096-byte cut-off and of sector and mini sector edges.
std::vector<StreamSpec> MixedStreams()
{
    std::vector<StreamSpec> streams;
    // 64 and 65 bytes take one and two mini sectors. 4095 is the last size kept in the mini
    // stream, and 4096 the first with sectors of its own.
    const std::size_t sizes[] = {0, 1, 64, 65, 4095, 4096, 4097, 9000};
    // A different seed for each stream makes the contents differ, so bytes taken from the wrong
    // stream are noticed.
    std::uint8_t seed = 1;
    for (std::size_t size : sizes)
        streams.push_back({"s" + std::to_string(size), Pattern(size, seed++)});
    return streams;
}

// Takes the streams linked in the root, and keeps one entry for a name, so the streams of an image
// compared this way need different names.
std::map<std::string, Bytes> ReadAllByName(const CompoundFile& file)
{
    std::map<std::string, Bytes> read;
    for (const StreamEntry& stream : file.RootStreams())
        read[stream.name] = file.ReadStream(stream);
    return read;
}

std::map<std::string, Bytes> ByName(const std::vector<StreamSpec>& streams)
{
    std::map<std::string, Bytes> byName;
    for (const StreamSpec& s : streams)
        byName[s.name] = s.data;
    return byName;
}

// The parameter is the sector size in bytes.
class CompoundLayout : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CompoundLayout, EveryStreamReadsBackWholeAndInChunks)
{
    const auto streams = MixedStreams();
    const CompoundImage image = WriteCompoundFile(streams, {GetParam(), 0});
    const CompoundFile file = CompoundFile::FromMemory(image.bytes);
    EXPECT_EQ(ReadAllByName(file), ByName(streams));

    // chunk sizes that cross mini sector and sector edges at every phase
    for (const std::size_t chunk : {std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        for (const StreamSpec& spec : streams) {
            // A missing stream would make this dereference undefined, but the whole read above has
            // already shown the names if it passed.
            StreamReader reader = file.OpenStream(*file.FindStream(spec.name));
            Bytes joined;
            Bytes piece(chunk);
            // Read gives the number of bytes it filled in and 0 at the end. The last piece is
            // usually short, so the bytes after that count are left over from the round before and
            // must not be joined.
            while (const std::size_t got = reader.Read(piece))
                joined.insert(joined.end(), piece.begin(), piece.begin() + static_cast<long>(got));
            EXPECT_EQ(joined, spec.data) << spec.name << " in chunks of " << chunk;
        }
    }
}

TEST_P(CompoundLayout, SeekReadsFromTheGivenPosition)
{
    const auto streams = MixedStreams();
    const CompoundFile file = CompoundFile::FromMemory(WriteCompoundFile(streams, {GetParam(), 0}).bytes);
    for (const StreamSpec& spec : streams) {
        StreamReader reader = file.OpenStream(*file.FindStream(spec.name));
        // For the streams of 0 and 1 bytes this is 3, past their end. Seeking there is allowed and
        // the read then gives nothing; for 64 bytes it is 35, inside a mini sector.
        const std::size_t middle = spec.data.size() / 2 + 3;
        reader.Seek(middle);
        // Ten bytes more than the stream has, so a read running on past the end would give too
        // many bytes.
        Bytes rest(spec.data.size() + 10);
        rest.resize(reader.Read(rest));
        EXPECT_EQ(rest,
                  Bytes(spec.data.begin() + static_cast<long>(std::min(middle, spec.data.size())), spec.data.end()))
            << spec.name;
    }
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, CompoundLayout, ::testing::Values(512u, 4096u));

TEST(CompoundFile, FatLargerThanTheHeaderListsIsGatheredThroughTheDifatChain)
{
    // 110 FAT sectors with 512-byte sectors: the last FAT sector is listed only in a DIFAT sector
    const std::vector<StreamSpec> streams = {{"Workbook", Pattern(110 * 128 * 512, 9)}, {"small", Pattern(300, 3)}};
    // The large stream alone takes 14080 sectors, all the 128 entries of 110 FAT sectors. The
    // header has room to list 109.
    const CompoundImage image = WriteCompoundFile(streams);
    // Without these two checks the test could pass on an image that never needs a DIFAT sector.
    ASSERT_GT(image.fatSectors.size(), 109u);
    ASSERT_FALSE(image.difatSectors.empty());
    EXPECT_EQ(ReadAllByName(CompoundFile::FromMemory(image.bytes)), ByName(streams));
}

TEST(CompoundFile, EmptyFatSectorsListedInSeveralDifatSectorsAreAccepted)
{
    const std::vector<StreamSpec> streams = {{"Workbook", Pattern(5000, 2)}};
    const CompoundImage image = WriteCompoundFile(streams, {512, 300});
    // With two DIFAT sectors the link from one to the next is followed, not just the start in the
    // header.
    ASSERT_GE(image.difatSectors.size(), 2u);
    EXPECT_EQ(ReadAllByName(CompoundFile::FromMemory(image.bytes)), ByName(streams));
}

TEST(CompoundFile, FindsStreamsIgnoringAsciiCase)
{
    // Names match as a whole: a trailing space or a missing last letter finds nothing, and
    // "Workbook" does not find "BOOK".
    const CompoundFile file = CompoundFile::FromMemory(
        WriteCompoundFile({{"BOOK", Pattern(100, 1)}, {"SummaryInformation", Pattern(200, 2)}}).bytes);
    const struct {
        const char* asked;
        const char* found;  // nullptr: none
    } cases[] = {
        {"Book", "BOOK"},      {"book", "BOOK"},   {"BOOK", "BOOK"}, {"summaryinformation", "SummaryInformation"},
        {"Workbook", nullptr}, {"BOOK ", nullptr}, {"BOO", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = file.FindStream(c.asked);
        if (!c.found) {
            EXPECT_FALSE(found) << c.asked;
            continue;
        }
        ASSERT_TRUE(found) << c.asked;
        // The entry keeps the name as the file spells it, not as it was asked for.
        EXPECT_EQ(found->name, c.found);
        EXPECT_EQ(file.ReadStream(*found).size(), found->size);
    }
}

TEST(CompoundFile, AStreamTheTreeDoesNotReachIsFoundAfterTheLinkedOnes)
{
    // a BIFF8 workbook whose entry is not in the tree, beside a linked old "Book"
    const std::vector<StreamSpec> streams = {
        {"Book", Pattern(5000, 1)}, {"Workbook", Pattern(6000, 2), false}, {"book", Pattern(70, 3), false}};
    const CompoundFile file = CompoundFile::FromMemory(WriteCompoundFile(streams).bytes);

    ASSERT_EQ(file.RootStreams().size(), 1u);
    EXPECT_EQ(file.RootStreams()[0].name, "Book");
    std::vector<std::string> unlinked;
    // Unlinked entries come in the order they were written, and carry a mark that sets them apart
    // from the linked ones.
    for (const StreamEntry& s : file.UnlinkedStreams()) {
        EXPECT_FALSE(s.linked);
        unlinked.push_back(s.name);
    }
    EXPECT_EQ(unlinked, (std::vector<std::string>{"Workbook", "book"}));

    EXPECT_EQ(file.ReadStream(*file.FindStream("workbook")), streams[1].data);
    // The unlinked "book" has the very spelling asked for, and still the linked "Book" comes
    // first: being in the tree counts for more than matching case.
    EXPECT_EQ(file.ReadStream(*file.FindStream("book")), streams[0].data);  // the linked one wins
}

TEST(CompoundFile, HeaderCountsThatDisagreeWithTheChainsAreNotTrusted)
{
    const std::vector<StreamSpec> streams = {{"a", Pattern(3000, 1)}, {"b", Pattern(3000, 2)}};
    // Offset 40 of the header counts directory sectors, 64 mini-FAT sectors and 72 DIFAT sectors.
    // The reader has to go by the chains, so a count that is too low must not cut a table short,
    // nor one too high make it fail.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"mini-FAT sectors counted as none", 64, 0},
        {"mini-FAT sectors overcounted", 64, 9},
        {"DIFAT sectors miscounted", 72, 3},
        {"directory sectors miscounted", 40, 5},
    };
    for (const auto& c : cases) {
        CompoundImage image = WriteCompoundFile(streams);
        // Two streams of 47 mini sectors need 94 entries, which fit in one mini-FAT sector, so
        // both 0 and 9 are wrong counts.
        ASSERT_EQ(image.miniFatSectors.size(), 1u);
        image.SetHeaderU32(c.at, c.value);
        EXPECT_EQ(ReadAllByName(CompoundFile::FromMemory(image.bytes)), ByName(streams)) << c.what;
    }
}

TEST(CompoundFile, AFileCutShortAfterItsLastBytesInUseReads)
{
    // some writers end the file where the data ends, inside the last sector
    const struct {
        const char* what;
        std::vector<StreamSpec> streams;
        // 5000 % 512 is 392. In the other case 100 and 1000 bytes are rounded up to mini sectors,
        // 128 and 1024, and 1152 % 512 is 128.
        std::size_t usedInLastSector;
    } cases[] = {
        {"large stream last", {{"a", Pattern(100, 1)}, {"Workbook", Pattern(5000, 2)}}, 5000 % 512},
        {"mini stream last", {{"a", Pattern(100, 1)}, {"b", Pattern(1000, 2)}}, (128 + 1024) % 512},
    };
    for (const auto& c : cases) {
        Bytes bytes = WriteCompoundFile(c.streams).bytes;
        // Takes off the whole last sector and adds back its used part; for the large stream that
        // cuts 512 - 392 = 120 bytes.
        bytes.resize(bytes.size() - 512 + c.usedInLastSector);
        EXPECT_EQ(ReadAllByName(CompoundFile::FromMemory(bytes)), ByName(c.streams)) << c.what;
    }
}

TEST(CompoundFile, RealWorkbookStreamNamedInCapitalsIsFound)
{
    const CompoundFile file = CompoundFile::Open(SOMVARA_TEST_DATA_DIR "/workbook/data/book-stream.xls");
    const auto book = file.FindStream("Book");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->name, "BOOK");
    const Bytes data = file.ReadStream(*book);
    // Stops here on a wrong size, since the slice of six bytes below needs that many to be there.
    ASSERT_EQ(data.size(), 3100u);
    // a BIFF8 BOF record: type 0x0809, version 0x0600
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), (Bytes{0x09, 0x08, 0x10, 0x00, 0x00, 0x06}));
}

TEST(CompoundFile, HighHalfOfASizeIsIgnoredWithSmallSectors)
{
    const std::vector<StreamSpec> streams = {{"Workbook", Pattern(5000, 4)}};
    CompoundImage image = WriteCompoundFile(streams);
    // The size field has eight bytes and this fills the upper four. With 512-byte sectors the
    // lower four alone count, so the stream still has 5000 bytes.
    image.SetEntryU32(image.entryOf[0], testing::kEntrySize + 4, 0xDEADBEEF);
    EXPECT_EQ(ReadAllByName(CompoundFile::FromMemory(image.bytes)), ByName(streams));
}

TEST(CompoundFile, OpensFromAFileAsFromMemory)
{
    const std::vector<StreamSpec> streams = MixedStreams();
    // The random part keeps test runs at the same time from writing to one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("cfb_layout_test_" + std::to_string(std::random_device{}()) + ".bin");
    {
        // The braces close the stream, so that all bytes are written out before the file is opened
        // below.
        const Bytes bytes = WriteCompoundFile(streams, {4096, 0}).bytes;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(ReadAllByName(CompoundFile::Open(path)), ByName(streams));
    std::filesystem::remove(path);

    try {
        // The path was just removed, so it serves as the missing file.
        CompoundFile::Open(path);
        ADD_FAILURE() << "a missing file opened";
    } catch (const CompoundFileError& e) {
        EXPECT_EQ(e.kind(), DamageKind::Unreadable);
        // The message has to name the path, so that a user can tell which file could not be read.
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
}

// A file is read in large blocks, a few kept: streams that span many of them, read whole
// and then in turns from both, must give back every byte however the reads fall.
TEST(CompoundFile, LargeStreamsReadFromAFileInTurnsGiveEveryByte)
{
    // Neither size is a multiple of the sector size, so both streams end inside a sector.
    const std::vector<StreamSpec> streams = {{"first", Pattern(1'100'003, 7)}, {"second", Pattern(700'001, 8)}};
    const auto path =
        std::filesystem::temp_directory_path() / ("cfb_blocks_test_" + std::to_string(std::random_device{}()) + ".bin");
    {
        const Bytes bytes = WriteCompoundFile(streams).bytes;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    {  // the file stays open while it is read
        const CompoundFile file = CompoundFile::Open(path);
        EXPECT_EQ(ReadAllByName(file), ByName(streams));

        StreamReader first = file.OpenStream(*file.FindStream("first"));
        StreamReader second = file.OpenStream(*file.FindStream("second"));
        Bytes gotFirst;
        Bytes gotSecond;
        Bytes chunk(70'001);
        // Goes on until a round brings no bytes from either stream. The second ends after 10 reads
        // and the first after 16, so a reader at its end must go on giving 0 when asked again.
        for (bool more = true; more;) {
            more = false;
            // The pairs hold pointers, so the copies made by the loop still move the real readers
            // and fill the real buffers.
            for (auto [reader, got] : {std::pair{&first, &gotFirst}, std::pair{&second, &gotSecond}}) {
                const std::size_t n = reader->Read(chunk);
                // The chunk is shared by both readers, so its bytes are copied out before the next
                // read overwrites them.
                got->insert(got->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
                more = more || n > 0;
            }
        }
        EXPECT_EQ(gotFirst, streams[0].data);
        EXPECT_EQ(gotSecond, streams[1].data);

        // backwards from the end, across block edges
        Bytes tail(300'000);
        // The reader stands at its end by now and goes back to 1100003 - 300000 = 800003.
        first.Seek(streams[0].data.size() - tail.size());
        // One call fills the whole buffer when that many bytes remain, however many blocks they
        // span.
        EXPECT_EQ(first.Read(tail), tail.size());
        EXPECT_TRUE(
            std::equal(tail.begin(), tail.end(), streams[0].data.end() - static_cast<std::ptrdiff_t>(tail.size())));
        first.Seek(1);
        EXPECT_EQ(first.Read(tail), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), streams[0].data.begin() + 1));
    }
    // The file is removed after the braces have closed it, since some systems refuse to remove a
    // file that is open.
    std::filesystem::remove(path);
}

// Reads that fall anywhere in a file, across the edges of the blocks it is read in.
TEST(CompoundFile, AFileSourceGivesAnyRangeOfItsBytes)
{
    const Bytes bytes = Pattern(600'000, 9);
    const auto path =
        std::filesystem::temp_directory_path() / ("cfb_source_test_" + std::to_string(std::random_device{}()) + ".bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    struct Range {
        std::uint64_t offset;
        std::size_t length;
    };
    // The second range lies on both sides of offset 262144, the third runs up to the last byte,
    // and the last asks for nothing, which is allowed.
    const Range ranges[] = {{0, 1}, {262'143, 2}, {100, 599'900}, {599'999, 1}, {262'144, 262'144}, {5, 0}};
    {
        const auto source = FileSource(path);
        EXPECT_EQ(source->Size(), bytes.size());
        for (const Range& range : ranges) {
            Bytes got(range.length);
            source->ReadAt(range.offset, got);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<std::ptrdiff_t>(range.offset)))
                << range.offset << " + " << range.length;
        }
        Bytes past(2);
        try {
            // The range begins at the last byte and ends one past it. It is refused as a whole,
            // with no short read to tell the caller that bytes are missing.
            source->ReadAt(599'999, past);
            ADD_FAILURE() << "a range past the end was read";
        } catch (const CompoundFileError& e) {
            EXPECT_EQ(e.kind(), DamageKind::SectorPastEnd);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace somvara::cfb
