#pragma once

#include <string>
#include <string_view>

namespace somvara {

// An income-type code as the declaration carries it.
struct TypeCode {
    std::string code;
    bool dMark = false;
};

// From the trimmed code cell: one character gets a leading "0"; three characters are
// cut to the first two and marked "D"; any other code stays as it is.
TypeCode DeclaredTypeCode(std::string_view cell);

}  // namespace somvara
