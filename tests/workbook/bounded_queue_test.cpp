#include "workbook/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <thread>
#include <vector>

namespace somvara {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

std::vector<int> Drain(BoundedQueue<int>& queue)
{
    std::vector<int> items;
    while (std::optional<int> item = queue.Pop())
        items.push_back(*item);
    return items;
}

TEST(BoundedQueue, ItemsArriveInOrderThroughASmallQueue)
{
    BoundedQueue<int> queue(2);
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i)
            queue.Push(i);
        queue.Close();
    });
    const std::vector<int> items = Drain(queue);
    producer.join();
    ASSERT_EQ(items.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(items[static_cast<std::size_t>(i)], i);
}

// A side blocked in the queue, and what sets it free.
struct BlockCase {
    const char* name;
    std::size_t filled;                            // items pushed before the blocked call
    bool producerBlocks;                           // a push into a full queue, or a pop from an empty one
    std::function<void(BoundedQueue<int>&)> free;  // done by the other side
    std::optional<bool> pushed;                    // what the push gives
    std::optional<int> popped;                     // what the pop gives
};

TEST(BoundedQueue, BlockedSideWaitsUntilTheOtherActs)
{
    const BlockCase cases[] = {
        {"pop makes room", 2, true, [](auto& q) { EXPECT_EQ(q.Pop(), 0); }, true, {}},
        {"close refuses the push", 2, true, [](auto& q) { q.Close(); }, false, {}},
        {"failure refuses the push",
         2,
         true,
         [](auto& q) { q.Fail(std::make_exception_ptr(std::bad_alloc())); },
         false,
         {}},
        {"push brings an item", 0, false, [](auto& q) { q.Push(7); }, {}, 7},
        {"close ends the items", 0, false, [](auto& q) { q.Close(); }, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedQueue<int> queue(2);
        for (std::size_t i = 0; i < c.filled; ++i)
            queue.Push(static_cast<int>(i));
        std::promise<void> calling;
        std::atomic<bool> freed = false;
        auto blocked = std::async(std::launch::async, [&] {
            calling.set_value();
            const std::optional<int> result =
                c.producerBlocks ? std::optional<int>(queue.Push(99) ? 1 : 0) : queue.Pop();
            return std::pair{result, freed.load()};
        });
        // the other side acts once the blocked one is in its call; a call that does not wait
        // returns before this thread has woken up, a waiting one only after `freed` is set
        calling.get_future().wait();
        freed = true;
        c.free(queue);
        ASSERT_EQ(blocked.wait_for(kPatience), std::future_status::ready) << "it was not woken";
        const auto [result, returnedAfterFree] = blocked.get();
        EXPECT_TRUE(returnedAfterFree) << "it did not wait";
        if (c.producerBlocks)
            EXPECT_EQ(result, *c.pushed ? 1 : 0);
        else
            EXPECT_EQ(result, c.popped);
    }
}

TEST(BoundedQueue, ProducersFailureComesAfterItsItems)
{
    BoundedQueue<int> queue(4);
    queue.Push(1);
    queue.Push(2);
    queue.Fail(std::make_exception_ptr(std::runtime_error("sugedo")));
    queue.Fail(std::make_exception_ptr(std::runtime_error("antra")));  // the first failure counts
    EXPECT_FALSE(queue.Push(3));
    EXPECT_TRUE(queue.WaitFor(0ms));
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 2);
    for (int again = 0; again < 2; ++again) {
        try {
            queue.Pop();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "sugedo");
        }
    }
}

TEST(BoundedQueue, WaitingForAnItemEndsWithItsTime)
{
    BoundedQueue<int> queue(1);
    EXPECT_FALSE(queue.WaitFor(10ms));
    queue.Push(5);
    EXPECT_TRUE(queue.WaitFor(0ms));
    EXPECT_EQ(queue.Pop(), 5);
    queue.Close();
    EXPECT_TRUE(queue.WaitFor(0ms));
    EXPECT_EQ(queue.Pop(), std::nullopt);
}

}  // namespace
}  // namespace somvara
