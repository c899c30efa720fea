#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "workbook/xlsx/package.h"

namespace somvara {

// Inflates a part on a second thread a few chunks ahead of the parser, so that
// inflating and parsing overlap. Nothing else may use the package meanwhile.
class InflateAhead final : public PartSource {
public:
    InflateAhead(std::unique_ptr<PartStream> stream, std::size_t chunkBytes);
    ~InflateAhead() override;
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;
    const std::string& name() const override { return stream_->name(); }
    std::uint64_t size() const override { return stream_->size(); }

private:
    void Run();

    std::unique_ptr<PartStream> stream_;
    std::size_t chunkBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<char>> filled_;  // oldest first
    std::vector<std::vector<char>> spare_;
    std::vector<char> current_;
    std::size_t currentAt_ = 0;
    std::exception_ptr failure_;
    bool ended_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace somvara
