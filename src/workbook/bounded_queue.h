#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace somvara {

// Hands items from one thread to another, at most `capacity` waiting in between.
// Either side may close it: that wakes both, a producer's push is refused and the
// consumer gets what was pushed before, then nothing. A producer that fails closes it
// with its exception, which the consumer gets in place of the items after them.
template <typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Waits while the queue is full; false, with the item dropped, once it is closed.
    bool Push(T item)
    {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [this] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        lock.unlock();
        notEmpty_.notify_one();
        return true;
    }

    // Waits while the queue is empty and open. The next item; nothing once the queue is
    // closed and empty; rethrows the producer's failure after the items before it.
    std::optional<T> Pop()
    {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return closed_ || !items_.empty(); });
        return TakeLocked(lock);
    }

    // Waits at most `timeout` for an item or the close; true when Pop would not wait.
    template <typename Rep, typename Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout)
    {
        std::unique_lock lock(mutex_);
        return notEmpty_.wait_for(lock, timeout, [this] { return closed_ || !items_.empty(); });
    }

    // No more items will be pushed or wanted.
    void Close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

    // Closes the queue with the producer's failure; the first failure counts.
    void Fail(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(mutex_);
            if (!failure_ && !closed_)
                failure_ = std::move(failure);
            closed_ = true;
        }
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    std::optional<T> TakeLocked(std::unique_lock<std::mutex>& lock)
    {
        if (items_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return std::nullopt;
        }
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        lock.unlock();
        notFull_.notify_one();
        return item;
    }

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<T> items_;
    std::exception_ptr failure_;
    bool closed_ = false;
};

}  // namespace somvara
