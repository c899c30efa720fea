#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <thread>

#include "desktop/single_instance.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::SingleInstance;
using somvara::test::TempDir;

// The running window's side as its event loop runs it: wait for the socket, then answer.
void AnswerOnce(const SingleInstance& first, std::atomic<int>& cameForward)
{
    pollfd watched = {first.RequestSocket(), POLLIN, 0};
    if (poll(&watched, 1, 5000) == 1)
        first.AnswerRequests([&] { ++cameForward; });
}

TEST(SingleInstancePosix, LaterStartsBringTheRunningWindowForward)
{
    TempDir root;
    const SingleInstance first(root.path());
    ASSERT_TRUE(first.First());
    ASSERT_GE(first.RequestSocket(), 0);
    std::atomic<int> cameForward = 0;
    for (int start = 1; start <= 2; ++start) {
        std::thread running([&] { AnswerOnce(first, cameForward); });
        const SingleInstance later(root.path());
        EXPECT_FALSE(later.First());
        EXPECT_EQ(later.RequestSocket(), -1);
        EXPECT_TRUE(later.BringRunningForward());
        running.join();
        EXPECT_EQ(cameForward, start);
    }
    // nothing waiting: the answer returns at once and brings nothing forward
    first.AnswerRequests([&] { ++cameForward; });
    EXPECT_EQ(cameForward, 2);
}

}  // namespace
