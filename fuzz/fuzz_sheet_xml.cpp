// Feeds the same bytes to the sheet scanner and to expat. A part the scanner reads must
// give expat's events and end as expat's read ends; one it hands over is expat's whole.
// The bytes are read once as a part of their own and once behind a long run of text, where
// the scanner has committed to the part before it reaches them. The first byte sets how
// many bytes a read gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "support/xml_events.h"

namespace {

[[noreturn]] void Differ(const char* where, const somvara::test::XmlEvents& scanned,
                         const somvara::test::XmlEvents& parsed)
{
    std::cerr << where << "\nscanner: " << scanned.error << "\n"
              << scanned.events.substr(0, 2000) << "\nexpat:   " << parsed.error << "\n"
              << parsed.events.substr(0, 2000) << "\n";
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using somvara::test::ReadXmlEvents;
    if (size == 0 || size > 64 * 1024)
        return 0;
    const std::size_t readBytes = 1 + std::size_t{data[0]} * 37;
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto scanned = ReadXmlEvents(xml, true, readBytes);
    const auto parsed = ReadXmlEvents(xml, false, readBytes);
    if (scanned.events != parsed.events || scanned.error != parsed.error)
        Differ("as a part", scanned, parsed);

    // past the bytes checked first only the outcome counts where the read fails, as the two may
    // stop at different points of a bad token; names outside ASCII are not checked there
    std::string late = "<r>";
    for (int line = 0; line < 4000; ++line)
        late += std::string(79, ' ') + "\n";
    late += std::string(xml) + "</r>";
    const std::size_t lateReadBytes = std::max<std::size_t>(readBytes, 257);
    const auto lateScanned = ReadXmlEvents(late, true, lateReadBytes);
    const auto lateParsed = ReadXmlEvents(late, false, lateReadBytes);
    const bool nonAscii = std::any_of(xml.begin(), xml.end(), [](char c) { return (c & 0x80) != 0; });
    if (lateParsed.error.empty() ? lateScanned.events != lateParsed.events || !lateScanned.error.empty()
                                 : lateScanned.error.empty() && !nonAscii)
        Differ("behind a long text", lateScanned, lateParsed);
    return 0;
}
