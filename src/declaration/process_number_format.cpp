/*
 * Keeps one number format for the whole process, taken from the locale on first use until a set
 * replaces it.
 */
#include "declaration/number_format.h"

namespace somvara {
namespace {

NumberFormat& ProcessFormatStorage()
{
    static NumberFormat format = LocaleNumberFormat();
    return format;
}

}  // namespace

NumberFormat ProcessNumberFormat() { return ProcessFormatStorage(); }

void SetProcessNumberFormat(NumberFormat format) { ProcessFormatStorage() = format; }

}  // namespace somvara
