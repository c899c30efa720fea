#include <windows.h>

#include "declaration/number_format.h"

namespace somvara {

NumberFormat LocaleNumberFormat()
{
    NumberFormat format;
    // the separator the user chose in the regional settings
    wchar_t separator[4] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
    if (length == 2 && separator[0] > 0 && separator[0] < 0x80)
        format.decimalSeparator = static_cast<char>(separator[0]);
    return format;
}

}  // namespace somvara
