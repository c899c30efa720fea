#include "workbook/package/inflate_ahead.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace somvara {
namespace {

// how far inflating may run ahead: bounds memory and the work past an early stop
constexpr std::size_t kChunksAhead = 3;

}  // namespace

InflateAhead::InflateAhead(std::unique_ptr<PartSource> stream, std::size_t chunkBytes)
    : stream_(std::move(stream)), chunkBytes_(chunkBytes), chunks_(kChunksAhead), thread_([this] { Run(); })
{
}

InflateAhead::~InflateAhead()
{
    chunks_.Close();
    thread_.join();
}

void InflateAhead::Run()
{
    // a damaged part, or memory running out, reaches the parser on its next read
    try {
        for (;;) {
            Chunk chunk{std::make_unique_for_overwrite<char[]>(chunkBytes_), 0};
            chunk.size = stream_->Read(chunk.bytes.get(), chunkBytes_);
            if (chunk.size == 0) {
                chunks_.Close();
                return;
            }
            if (!chunks_.Push(std::move(chunk)))
                return;
        }
    } catch (...) {
        chunks_.Fail(std::current_exception());
    }
}

std::size_t InflateAhead::Read(char* buffer, std::size_t size)
{
    if (currentAt_ == current_.size) {
        std::optional<Chunk> next = chunks_.Pop();
        if (!next)
            return 0;
        current_ = std::move(*next);
        currentAt_ = 0;
    }
    const std::size_t count = std::min(size, current_.size - currentAt_);
    std::memcpy(buffer, current_.bytes.get() + currentAt_, count);
    currentAt_ += count;
    return count;
}

}  // namespace somvara
