#pragma once

#include <cstddef>
#include <memory>
#include <thread>

#include "workbook/bounded_queue.h"
#include "workbook/package/zip_package.h"

namespace somvara {

// Inflates a part on a second thread a few chunks ahead of the parser, so that
// inflating and parsing overlap. Nothing else may use the package meanwhile.
class InflateAhead final : public PartSource {
public:
    InflateAhead(std::unique_ptr<PartSource> stream, std::size_t chunkBytes);
    ~InflateAhead() override;
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;
    const std::string& name() const override { return stream_->name(); }
    std::uint64_t size() const override { return stream_->size(); }

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    void Run();

    std::unique_ptr<PartSource> stream_;
    std::size_t chunkBytes_;
    BoundedQueue<Chunk> chunks_;
    Chunk current_;
    std::size_t currentAt_ = 0;
    std::thread thread_;
};

}  // namespace somvara
