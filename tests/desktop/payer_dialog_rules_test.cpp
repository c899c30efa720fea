#include <gtest/gtest.h>

#include "desktop/payer_dialog_rules.h"

namespace {

namespace rules = somvara::desktop::payer_dialog;
using somvara::desktop::PayerEntry;

TEST(PayerDialogRules, OkNeedsBothFields)
{
    struct Case {
        PayerEntry entry;
        bool enabled;
    };
    const Case cases[] = {
        {{"", ""}, false},           {{"UAB Alfa", ""}, false}, {{"", "123"}, false},
        {{"UAB Alfa", "123"}, true}, {{"   ", "1"}, true},  // names are not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::OkEnabled(c.entry), c.enabled) << c.entry.name << ";" << c.entry.code;
}

TEST(PayerDialogRules, CodeKeysAreDigitsBackspaceAndTab)
{
    for (char32_t key = 0; key < 0x180; ++key)
        EXPECT_EQ(rules::CodeKeyAllowed(key), (key >= U'0' && key <= U'9') || key == 8 || key == 9)
            << static_cast<unsigned>(key);
    EXPECT_FALSE(rules::CodeKeyAllowed(U'Ž'));
    EXPECT_FALSE(rules::CodeKeyAllowed(U'٣'));  // a digit of another script
}

TEST(PayerDialogRules, AcceptedFieldTexts)
{
    struct Case {
        const char* what;
        bool (*accepted)(std::string_view);
        std::string text;
        bool expected;
    };
    const Case cases[] = {
        {"name of 45 letters", rules::NameAccepted,
         [] {
             std::string name;
             for (int i = 0; i < 45; ++i)
                 name += "Ž";
             return name;
         }(),
         true},
        {"name of 46 characters", rules::NameAccepted, std::string(46, 'a'), false},
        {"name with ;", rules::NameAccepted, "A;B", false},
        {"name of anything else", rules::NameAccepted, "UAB „Ąžuolynas“ & Co. <1>", true},
        {"empty name", rules::NameAccepted, "", true},
        {"code of 11 digits", rules::CodeAccepted, "12345678901", true},
        {"code of 12 digits", rules::CodeAccepted, "123456789012", false},
        {"code with a letter", rules::CodeAccepted, "12a", false},
        {"code with a space", rules::CodeAccepted, "1 2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted(c.text), c.expected) << c.what;
}

TEST(PayerDialogRules, CodeShownInCapitalsAndTheFileLine)
{
    EXPECT_EQ(rules::CodeShown("ab12ž"), "AB12ž");
    EXPECT_EQ(rules::FileLine({"UAB Alfa", "123"}), "UAB Alfa;123");
}

}  // namespace
