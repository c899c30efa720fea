#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace somvara::test {

// What reading one part gave: every event written out in order (text pieces joined),
// and how the read ended.
struct XmlEvents {
    std::string events;
    std::string error;  // "kind: reason @ line", empty when the part read to its end
    bool scanned = false;
};

// Reads `xml` as a part, with the sheet scanner or with expat alone, `readBytes` at a
// time. The handler suspends after every row element, aborts at an element named
// "abort" and finishes at one named "finish", as the sheet readers do.
XmlEvents ReadXmlEvents(std::string_view xml, bool scan, std::size_t readBytes = 1 << 20,
                        std::uint64_t maxTokenBytes = std::uint64_t{16} << 20);

}  // namespace somvara::test
