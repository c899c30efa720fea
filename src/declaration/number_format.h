#pragma once

namespace somvara {

// The part of a number format that amounts depend on.
struct NumberFormat {
    char decimalSeparator = ',';
};

// The decimal separator of the user's locale (LC_NUMERIC), "," when it cannot be read.
NumberFormat LocaleNumberFormat();

}  // namespace somvara
