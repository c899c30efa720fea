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

// Root error of the core: a reason in Lithuanian plus its place, shown at the command boundary,
// and the technical detail for support (a parser's or the system's own words, a part and its
// line), kept apart so that the person reads the reason first.
// what() reads "file: sheet!cell: reason", leaving out the unknown parts and the detail.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& reason, ErrorPlace place = {}, std::string technical = {});

    const std::string& reason() const { return reason_; }
    const ErrorPlace& place() const { return place_; }
    // empty when there is nothing to add to the reason
    const std::string& technical() const { return technical_; }

private:
    std::string reason_;
    ErrorPlace place_;
    std::string technical_;
};

// A file that another program holds open without sharing it: closing it there mends it.
// place().file is the file's path.
class FileInUseError : public Error {
public:
    explicit FileInUseError(const std::string& path);
};

// "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą"
std::string FileInUseReason();

}  // namespace somvara
