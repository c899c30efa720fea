#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bounded_workbook.h"
#include "workbook/xls/workbook.h"

namespace {

constexpr std::uint8_t kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Reads a sheet as the sheet readers do, then an earlier row to re-read it;
// an error cell is passed over, a damaged sheet ends the sheet.
void ReadSheet(somvara::Workbook& workbook)
{
    for (int row = 1; row <= 40; ++row)
        for (int column = 1; column <= 22; ++column)
            try {
                workbook.CellText(row, column);
            } catch (const somvara::Error& e) {
                if (e.place().cell.empty())
                    return;
            }
    workbook.CellText(2, 2);
}

void ReadAll(somvara::Workbook& workbook)
{
    for (const std::string& sheet : workbook.SheetNames()) {
        try {
            workbook.SelectSheet(sheet);
            ReadSheet(workbook);
        } catch (const somvara::Error&) {
        }
    }
}

}  // namespace

// A compound document is read whole; anything else is taken as a bare workbook
// stream, so that mutations reach the record reader without breaking the container.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const somvara::NumberFormat format{','};
    try {
        const bool compound =
            size >= sizeof kCompoundMagic && std::memcmp(data, kCompoundMagic, sizeof kCompoundMagic) == 0;
        auto workbook =
            somvara::fuzzing::Bounded(compound ? somvara::OpenXlsWorkbookFromMemory(bytes, "fuzz.xls", format)
                                               : somvara::OpenXlsStreamFromMemory(bytes, "fuzz.xls", format),
                                      size);
        ReadAll(*workbook);
    } catch (const somvara::Error&) {
    } catch (const somvara::fuzzing::OutputBoundReached&) {
    }
    return 0;
}
