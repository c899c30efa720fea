/*
 * Checks the payer dialog's rules as plain functions, with no window open. They meet the input at
 * successive points: single keys, pasted text, the whole text of a field, the OK button, a
 * question about an odd code, and finally the line for the file. Each function depends only on its
 * arguments, so the tests need no set-up and no order.
 */
#include <gtest/gtest.h>

#include "desktop/payer_dialog_rules.h"

namespace {

namespace rules = somvara::desktop::payer_dialog;
using somvara::desktop::PayerEntry;

// Blanks count as content: three spaces and a code enable OK, while a truly empty field does not.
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
    // Runs through code points 0 to 383, so that ASCII, the accented Latin letters and the control
    // characters are all tried. Keys 8 and 9 are backspace and tab.
    for (char32_t key = 0; key < 0x180; ++key)
        EXPECT_EQ(rules::CodeKeyAllowed(key), (key >= U'0' && key <= U'9') || key == 8 || key == 9)
            << static_cast<unsigned>(key);
    EXPECT_FALSE(rules::CodeKeyAllowed(U'Ž'));
    EXPECT_FALSE(rules::CodeKeyAllowed(U'٣'));  // a digit of another script
}

// These rules judge a field's text at any moment, so an empty name is accepted here although OK
// stays disabled for it.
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
             // Each Ž takes two bytes in UTF-8, so this name has 90 bytes but 45 characters. It
             // shows that the limit counts characters.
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
        {"name with a line break", rules::NameAccepted, "Jonas\nPetraitis", false},
        {"name with a lone CR", rules::NameAccepted, "Jonas\rPetraitis", false},
        {"name with a NUL", rules::NameAccepted, std::string("Jonas\0P", 7), false},
        {"name with a TAB", rules::NameAccepted, "Jonas\tP", false},
        {"name with a line separator", rules::NameAccepted, "Jonas\u2028P", false},
        {"name with a paragraph separator", rules::NameAccepted, "Jonas\u2029P", false},
        {"name with a C1 control", rules::NameAccepted, "Jonas\u0085P", false},
        {"code of 11 digits", rules::CodeAccepted, "12345678901", true},
        {"code of 12 digits", rules::CodeAccepted, "123456789012", false},
        {"code with a letter", rules::CodeAccepted, "12a", false},
        {"code with a space", rules::CodeAccepted, "1 2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted(c.text), c.expected) << c.what;
}

TEST(PayerDialogRules, LineBreaksTypedAreRefusedPastedBecomeSpaces)
{
    for (const char32_t key : {U'\n', U'\r', U'\0', U'\x1B', U'\x7F', U'\u0085', U'\u2028', U'\u2029'})
        EXPECT_FALSE(rules::NameKeyAllowed(key)) << static_cast<unsigned>(key);
    for (const char32_t key : {U'\b', U'a', U'Ž', U' ', U'„', U'\u00A0'})
        EXPECT_TRUE(rules::NameKeyAllowed(key)) << static_cast<unsigned>(key);
    // The length of 29 is given because the text holds a NUL, which would otherwise end it early.
    // Each refused character becomes one space, so CR LF leaves two, and the three-byte separators
    // leave one each.
    EXPECT_EQ(rules::Pasted(std::string("Jonas\r\nPetraitis\u2028UAB\0X\tY\u2029", 29)), "Jonas  Petraitis UAB X Y ");
    EXPECT_EQ(rules::Pasted("Ąžuolas „Alfa“"), "Ąžuolas „Alfa“");
}

TEST(PayerDialogRules, OddCodesNeedAQuestion)
{
    const std::string start = "Kodas „";
    const std::string neither = "“ nėra nei įmonės kodas (9 skaitmenys), nei asmens kodas";
    struct Case {
        const char* code;
        std::string question;
    };
    // Nine digits pass as a company code and 38001010009 passes as a personal code. Eleven digits
    // alone are not enough, as 98765432101 shows.
    const Case cases[] = {
        {"123456789", ""},
        {"38001010009", ""},
        {"5", start + "5" + neither + " (11 skaitmenų)."},
        {"1234567890", start + "1234567890" + neither + " (11 skaitmenų)."},
        {"98765432101", start + "98765432101" + neither + " (11 skaitmenų)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::CodeQuestion(c.code), c.question) << c.code;
    // a personal code's own problem is named, as the line check names it
    const std::string wrongDigit = rules::CodeQuestion("38001010000");
    // The last digit of a personal code is a check digit. For 3800101000 the weighted sum is 31,
    // and 31 mod 11 is 9, so an ending of 0 is wrong.
    EXPECT_EQ(wrongDigit.rfind(start + "38001010000" + neither + ": ", 0), 0u) << wrongDigit;
    // The compared text has an empty reason between colon and full stop, so being longer means
    // that a reason was given.
    EXPECT_GT(wrongDigit.size(), (start + "38001010000" + neither + ": .").size()) << wrongDigit;
}

TEST(PayerDialogRules, ARefusedSemicolonIsSaid)
{
    EXPECT_EQ(rules::RefusalText("UAB;Alfa"), "Kabliataškio „;“ pavadinime būti negali: juo sąraše skiriamas kodas.");
    // A name that is merely too long gets no explanation.
    EXPECT_EQ(rules::RefusalText(std::string(50, 'a')), "");
}

TEST(PayerDialogRules, CodeShownInCapitalsAndTheFileLine)
{
    // Only ASCII letters are raised; ž stays as it is.
    EXPECT_EQ(rules::CodeShown("ab12ž"), "AB12ž");
    EXPECT_EQ(rules::FileLine({"UAB Alfa", "123"}), "UAB Alfa;123");
}

}  // namespace
