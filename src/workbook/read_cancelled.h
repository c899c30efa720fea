#pragma once

#include <exception>

namespace somvara {

// A read stopped because its caller no longer wants it; no error of the workbook, so it
// is no Error and no handler of workbook errors takes it for one.
class ReadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the read was cancelled"; }
};

}  // namespace somvara
