/*
 * Checks the compound document reader against libgsf. Each side turns a document into a map from
 * stream name to bytes, so one equality test compares names, lengths and contents. The first test
 * feeds .xls files from disk to both readers, with a separate path for files listed as unreadable.
 * The second builds documents in memory with the fixture writer and compares the readings with
 * what was put in, which checks the writer as well.
 */
#include <gtest/gtest.h>

#include <gsf/gsf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "cfb_writer.h"
#include "workbook/cfb/compound_file.h"

#if defined(__SANITIZE_ADDRESS__)
// libgsf leaks a directory entry of some damaged compound documents; not ours to report
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#else
// Without the address sanitizer these do nothing, so the test body can call them unconditionally.
static void __lsan_disable() {}
static void __lsan_enable() {}
#endif

namespace somvara::cfb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Streams = std::map<std::string, Bytes>;

// A file that cannot be opened gives an empty vector, not an error.
Bytes FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Lets unique_ptr drop one GObject reference; the void pointer makes it fit both GsfInput and
// GsfInfile.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

// The root's streams as libgsf reads them; nullopt when it refuses the file. A
// stream libgsf cannot open is left out.
void InitLibgsf()
{
    // The static initializer runs once however often this is called, so the handler is not
    // registered again for each document.
    static const bool done = [] {
        gsf_init();
        // damaged files make libgsf complain on stderr
        g_log_set_handler(
            "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        return true;
    }();
    (void)done;
}

std::optional<Streams> LibgsfStreams(const Bytes& bytes)
{
    InitLibgsf();
    // FALSE leaves the buffer with the caller, so `bytes` must outlive the input and all that
    // reads through it.
    std::unique_ptr<GsfInput, Unref> input(
        gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    std::unique_ptr<GsfInfile, Unref> ole(gsf_infile_msole_new(input.get(), nullptr));
    if (!ole)
        return std::nullopt;
    Streams streams;
    for (int i = 0; i < gsf_infile_num_children(ole.get()); ++i) {
        std::unique_ptr<GsfInput, Unref> child(gsf_infile_child_by_index(ole.get(), i));
        // A child count of zero or more marks a storage, even an empty one, and is skipped; a
        // negative count marks a stream.
        if (!child || (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0))
            continue;
        Bytes data(static_cast<std::size_t>(gsf_input_size(child.get())));
        // An empty stream skips the read and is still listed with no bytes; a failed read drops
        // the stream, which then shows as a difference in the comparison.
        if (!data.empty() && !gsf_input_read(child.get(), data.size(), data.data()))
            continue;
        streams[gsf_infile_name_by_index(ole.get(), i)] = std::move(data);
    }
    return streams;
}

Streams OurStreams(const Bytes& bytes)
{
    const CompoundFile file = CompoundFile::FromMemory(bytes);
    Streams streams;
    for (const StreamEntry& stream : file.RootStreams())
        streams[stream.name] = file.ReadStream(stream);
    return streams;
}

std::vector<fs::path> XlsFixtures()
{
    std::vector<fs::path> paths;
    for (const char* folder : {SOMVARA_TEST_DATA_DIR, SOMVARA_TEST_DATA_DIR "/../fuzz/seeds"})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".xls")
                paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Fixtures neither reader can take: libgsf lists no stream, this reader names the damage.
const std::map<std::string, DamageKind> kUnreadable = {
    // cut off half way through its directory
    {"damaged_directory.xls", DamageKind::SectorPastEnd},
};

TEST(CompoundFileAgainstLibgsf, EveryXlsFixtureGivesTheSameStreams)
{
    const auto fixtures = XlsFixtures();
    // Without a minimum, an empty folder would let the loop pass with nothing compared.
    ASSERT_GE(fixtures.size(), 8u);
    for (const fs::path& path : fixtures) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = FileBytes(path);
        // Leak checking is off only around libgsf, so leaks in this project's reader are still
        // reported.
        __lsan_disable();
        const auto theirs = LibgsfStreams(bytes);
        __lsan_enable();
        if (const auto known = kUnreadable.find(path.filename().string()); known != kUnreadable.end()) {
            EXPECT_TRUE(!theirs || theirs->empty());
            try {
                OurStreams(bytes);
                ADD_FAILURE() << "no error";
            } catch (const CompoundFileError& e) {
                EXPECT_EQ(e.kind(), known->second) << e.what();
            }
            continue;
        }
        // ends the whole test on failure, because `theirs` is dereferenced below; an error from
        // our reader only adds a failure and the loop goes on.
        ASSERT_TRUE(theirs) << "libgsf refuses it";
        try {
            const Streams ours = OurStreams(bytes);
            // Two empty maps would compare equal, so emptiness is ruled out first.
            EXPECT_FALSE(ours.empty());
            EXPECT_EQ(ours, *theirs);
        } catch (const CompoundFileError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The fixture writer's documents as an independent reader sees them.
TEST(CompoundFileAgainstLibgsf, WrittenFixturesReadTheSameInLibgsf)
{
    std::vector<testing::StreamSpec> specs;
    Streams expected;
    std::uint8_t seed = 1;
    // Sizes sit on the edges: no data, part of a mini sector, exactly one, the largest stream in
    // the mini stream, the smallest with its own sectors, and one ending inside a sector.
    for (const std::size_t size : {0u, 1u, 64u, 4095u, 4096u, 9000u}) {
        specs.push_back({"s" + std::to_string(size), testing::Pattern(size, seed++)});
        expected[specs.back().name] = specs.back().data;
    }
    for (const std::uint32_t sectorSize : {512u, 4096u}) {
        const Bytes bytes = testing::WriteCompoundFile(specs, {sectorSize, 0}).bytes;
        EXPECT_EQ(LibgsfStreams(bytes), expected) << sectorSize;
        EXPECT_EQ(OurStreams(bytes), expected) << sectorSize;
    }
    // These streams need one FAT sector, so 300 more make 301. The header lists 109, and the other
    // 192 take two DIFAT sectors of 127 entries each.
    const Bytes manyFatSectors = testing::WriteCompoundFile(specs, {512, 300}).bytes;
    EXPECT_EQ(LibgsfStreams(manyFatSectors), expected);
}

}  // namespace
}  // namespace somvara::cfb
