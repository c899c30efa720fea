#include "declaration/number_format.h"

#include <langinfo.h>
#include <locale.h>

namespace somvara {

NumberFormat LocaleNumberFormat()
{
    NumberFormat format;
    // read the user's LC_NUMERIC without touching the process's global locale
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return format;
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0')
        format.decimalSeparator = radix[0];
    freelocale(user);
    return format;
}

}  // namespace somvara
