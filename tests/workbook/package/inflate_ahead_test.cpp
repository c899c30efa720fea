/*
 * Checks that InflateAhead passes on the bytes of its source in order, keeps reporting the end or
 * the failure once it has come, and can be destroyed with most of the part unread. The source
 * fills each chunk with its own letter, so a lost or swapped chunk shows in the text.
 */
#include "workbook/package/inflate_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace somvara {
namespace {

// Gives `chunks` chunks of one letter each, then runs out of memory or ends.
class LetterSource final : public PartSource {
public:
    LetterSource(int chunks, bool failAfter) : chunks_(chunks), failAfter_(failAfter) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        if (given_ == chunks_) {
            if (failAfter_)
                throw std::bad_alloc();
            return 0;
        }
        // The letters start again after z, so a test that tells chunks apart by letter can use at
        // most 26.
        std::memset(buffer, 'a' + given_++ % 26, size);
        return size;
    }
    const std::string& name() const override { return name_; }
    std::uint64_t size() const override { return 0; }

private:
    int chunks_;
    bool failAfter_;
    int given_ = 0;
    std::string name_ = "xl/worksheets/sheet1.xml";
};

std::string ReadAll(InflateAhead& ahead)
{
    std::string all;
    // 700 does not divide the chunk size of 1000, so reads end in the middle of chunks as well as
    // at their ends.
    char buffer[700];
    for (std::size_t got; (got = ahead.Read(buffer, sizeof buffer)) > 0;)
        all.append(buffer, got);
    return all;
}

TEST(InflateAhead, GivesTheBytesInOrderThenTheEndOrTheFailure)
{
    InflateAhead ended(std::make_unique<LetterSource>(20, false), 1000);
    const std::string all = ReadAll(ended);
    ASSERT_EQ(all.size(), 20'000u);
    // Looks at the last byte of each chunk: byte 999 is 'a', byte 1999 is 'b'.
    for (int chunk = 0; chunk < 20; ++chunk)
        ASSERT_EQ(all[static_cast<std::size_t>(chunk) * 1000 + 999], 'a' + chunk);
    char byte;
    EXPECT_EQ(ended.Read(&byte, 1), 0u);

    InflateAhead failed(std::make_unique<LetterSource>(20, true), 1000);
    EXPECT_THROW(ReadAll(failed), std::bad_alloc);
    // The failure is kept: a second read throws again instead of looking like the end of the part.
    EXPECT_THROW(failed.Read(&byte, 1), std::bad_alloc);
}

TEST(InflateAhead, StoppingEarlyEndsTheInflatingThread)
{
    // the thread waits on a full queue of a part far longer than what is read
    InflateAhead ahead(std::make_unique<LetterSource>(1'000'000, false), 4096);
    char byte;
    EXPECT_EQ(ahead.Read(&byte, 1), 1u);
    // Leaving the scope destroys the object here; if the thread were not woken, the test would
    // hang.
    EXPECT_EQ(byte, 'a');
}

}  // namespace
}  // namespace somvara
