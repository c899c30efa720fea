/*
 * Reads a part in chunks on its own thread while the caller consumes them through Read. Run queues
 * chunks in filled_; Read moves the oldest into current_, copies out of it, and returns used
 * buffers through spare_. mutex_ guards both queues and the end, failure and stop state, but
 * current_ and currentAt_ are used outside it, so Read is for one thread at a time.
 */
#include "workbook/xlsx/inflate_ahead.h"

#include <algorithm>
#include <cstring>

namespace somvara {
namespace {

// how far inflating may run ahead: bounds memory and the work past an early stop
constexpr std::size_t kChunksAhead = 3;

}  // namespace

InflateAhead::InflateAhead(std::unique_ptr<PartStream> stream, std::size_t chunkBytes)
    : stream_(std::move(stream)), chunkBytes_(chunkBytes), thread_([this] { Run(); })
{
}

InflateAhead::~InflateAhead()
{
    {
        // Set under the lock, so that Run cannot miss the wake-up between testing its condition
        // and going to sleep. A read already under way finishes before the join returns.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void InflateAhead::Run()
{
    for (;;) {
        std::vector<char> chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || filled_.size() < kChunksAhead; });
            if (stopping_)
                return;
            if (!spare_.empty()) {
                chunk = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        chunk.resize(chunkBytes_);
        std::size_t got = 0;
        std::exception_ptr failure;
        try {
            got = stream_->Read(chunk.data(), chunk.size());
        } catch (...) {
            failure = std::current_exception();
        }
        chunk.resize(got);
        {
            std::lock_guard lock(mutex_);
            if (failure)
                failure_ = failure;
            else if (got == 0)
                ended_ = true;
            else
                filled_.push_back(std::move(chunk));
        }
        changed_.notify_all();
        if (failure || got == 0)
            return;
    }
}

std::size_t InflateAhead::Read(char* buffer, std::size_t size)
{
    if (currentAt_ == current_.size()) {
        std::unique_lock lock(mutex_);
        if (!current_.empty())
            spare_.push_back(std::move(current_));
        current_.clear();
        currentAt_ = 0;
        changed_.wait(lock, [this] { return !filled_.empty() || ended_ || failure_; });
        // Queued chunks come first: a failure after two good chunks is thrown once both are used
        // up, and again on later calls.
        if (filled_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return 0;
        }
        current_ = std::move(filled_.front());
        filled_.erase(filled_.begin());
        lock.unlock();
        changed_.notify_all();
    }
    // A copy stops at the chunk's end: with 100 bytes left and a size of 4096, it returns 100.
    const std::size_t count = std::min(size, current_.size() - currentAt_);
    std::memcpy(buffer, current_.data() + currentAt_, count);
    currentAt_ += count;
    return count;
}

}  // namespace somvara
