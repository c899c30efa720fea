#include <array>
#include <cstddef>
#include <cstdint>

#include "workbook/cfb/compound_file.h"

// Reads every stream a caller could reach, in pieces and after a seek; any fault
// other than the reader's own error is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace somvara::cfb;
    try {
        const CompoundFile file = CompoundFile::FromMemory({data, size});
        file.FindStream("workbook");
        for (const auto& streams : {file.RootStreams(), file.UnlinkedStreams()}) {
            for (const StreamEntry& stream : streams) {
                try {
                    StreamReader reader = file.OpenStream(stream);
                    std::array<std::uint8_t, 100> piece{};
                    while (reader.Read(piece) != 0) {
                    }
                    reader.Seek(reader.Size() / 3);
                    reader.Read(piece);
                } catch (const CompoundFileError&) {
                }
            }
        }
    } catch (const CompoundFileError&) {
    }
    return 0;
}
