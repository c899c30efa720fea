#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "declaration/error.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"

// Any bytes read as a declaration document, then written out again when they are one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    somvara::RowLists lists;
    somvara::DocumentHeader header;
    try {
        somvara::ImportFFDataText(std::string_view(reinterpret_cast<const char*>(data), size), lists, header);
    } catch (const somvara::Error&) {
        return 0;  // not a UTF-8 FFData document
    }
    std::ostringstream out;
    somvara::WriteDeclaration(out, lists, {"payer", std::string("1"), "2023"}, header);
    return 0;
}
