#pragma once

#include <stdexcept>
#include <string>

namespace somvara {

// Where an error happened, as far as it is known; empty parts are unknown.
struct ErrorPlace {
    std::string file;
    std::string sheet;
    std::string cell;    // "H57"
    std::string part{};  // the zip entry or stream of the file
    int line = 0;        // line in the part; 0 when unknown
};

// Root error of the core: a reason plus its place, shown at the command boundary.
// what() reads "file: sheet!cell: reason", leaving out the unknown parts.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& reason, ErrorPlace place = {});

    const std::string& reason() const { return reason_; }
    const ErrorPlace& place() const { return place_; }

private:
    std::string reason_;
    ErrorPlace place_;
};

}  // namespace somvara
