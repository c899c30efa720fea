#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "workbook/read_error.h"

namespace somvara::testing {

// `expected` is "unsupported way): DETAIL", "damaged): DETAIL", "password" or a part of the
// detail alone: the error must be a read error of that kind whose detail holds DETAIL.
inline void ExpectReadError(const Error& error, std::string_view expected)
{
    const auto* read = dynamic_cast<const ReadError*>(&error);
    ASSERT_NE(read, nullptr) << error.what();
    constexpr std::string_view kUnsupported = "unsupported way): ";
    constexpr std::string_view kDamaged = "damaged): ";
    if (expected == "password") {
        EXPECT_EQ(read->kind(), ReadErrorKind::PasswordProtected) << error.what();
        return;
    }
    if (expected.starts_with(kUnsupported)) {
        EXPECT_EQ(read->kind(), ReadErrorKind::UnsupportedEncryption) << error.what();
        expected.remove_prefix(kUnsupported.size());
    } else if (expected.starts_with(kDamaged)) {
        EXPECT_EQ(read->kind(), ReadErrorKind::DamagedPackage) << error.what();
        expected.remove_prefix(kDamaged.size());
    }
    EXPECT_NE(read->detail().find(expected), std::string::npos) << error.what();
}

}  // namespace somvara::testing
