/*
 * Builds the what() text of an error from its reason and the known parts of its place.
 */
#include "declaration/error.h"

namespace somvara {
namespace {

std::string Describe(const std::string& reason, const ErrorPlace& place)
{
    std::string text;
    if (!place.file.empty())
        text += place.file + ": ";
    // Sheet "GPM312 L" with cell "H57" gives "GPM312 L!H57: "; a cell without a sheet gives "H57:
    // ".
    if (!place.sheet.empty() || !place.cell.empty()) {
        text += place.sheet;
        if (!place.cell.empty())
            text += (place.sheet.empty() ? "" : "!") + place.cell;
        text += ": ";
    }
    return text + reason;
}

}  // namespace

// The base is initialised first, so Describe reads `place` before it is moved into place_.
Error::Error(const std::string& reason, ErrorPlace place, std::string technical)
    : std::runtime_error(Describe(reason, place)),
      reason_(reason),
      place_(std::move(place)),
      technical_(std::move(technical))
{
}

std::string FileInUseReason() { return "failas atidarytas kitoje programoje – uždarykite jį ir bandykite dar kartą"; }

FileInUseError::FileInUseError(const std::string& path) : Error(FileInUseReason(), ErrorPlace{path, {}, {}}) {}

}  // namespace somvara
