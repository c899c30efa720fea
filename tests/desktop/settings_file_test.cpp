/*
 * Checks that SettingsFile finds one key in one section of an INI file, and that writing it leaves
 * the other lines in place. Both tables hold the file's text before the call, and an empty text
 * means that no file is created. A fresh TempDir for each case keeps one case's file out of the
 * next. The files are written in binary mode, so the CR-only and mixed line ends reach the disk
 * exactly as the tables spell them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "declaration/write_error.h"
#include "desktop/settings_file.h"
#include "support/temp_dir.h"

namespace {

using somvara::desktop::SettingsFile;
using somvara::test::ReadFile;
using somvara::test::TempDir;

TEST(SettingsFile, ReadsTheKeyOfItsSection)
{
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        std::optional<std::string> value;
    };
    // A key without a value and a missing key must stay apart: "asmuo=" gives an empty string,
    // while a key that is commented out or stands in another section gives nullopt.
    const Case cases[] = {
        {"no file", "", std::nullopt},
        {"the key", "[NUSTATYMAI]\r\nasmuo=2\r\n", "2"},
        {"LF lines, spaces and other case", "[ nustatymai ]\n  Asmuo = 7 \n", "7"},
        {"empty value", "[NUSTATYMAI]\nasmuo=\n", ""},
        {"key of another section", "[KITA]\nasmuo=2\n[NUSTATYMAI]\nkitas=1\n", std::nullopt},
        {"commented out", "[NUSTATYMAI]\n;asmuo=2\n", std::nullopt},
        {"the first of two", "[NUSTATYMAI]\nasmuo=1\nasmuo=2\n", "1"},
        {"CR-only lines", "[KITA]\rasmuo=1\r[NUSTATYMAI]\rasmuo=4\r", "4"},
        {"mixed line ends, no last one", "[KITA]\r\nasmuo=1\n\r[NUSTATYMAI]\rasmuo=5", "5"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.text.empty())
            std::ofstream(dir / "s.ini", std::ios::binary) << c.text;
        EXPECT_EQ(SettingsFile(dir / "s.ini").Read("NUSTATYMAI", "asmuo"), c.value) << c.what;
    }
}

TEST(SettingsFile, WriteChangesOnlyTheKey)
{
    struct Case {
        const char* what;
        std::string before;  // empty: no file
        std::string after;
    };
    // Whatever line ends went in, CR LF is expected throughout. The replaced line takes the
    // spelling passed to Write, so "Asmuo = 1" becomes "asmuo=3", and an added key goes before the
    // blank line that closes its section.
    const Case cases[] = {
        {"no file", "", "[NUSTATYMAI]\r\nasmuo=3\r\n"},
        {"value replaced, the rest kept", "; mano\n[NUSTATYMAI]\nkitas=x\nAsmuo = 1\n[KITA]\nasmuo=9\n",
         "; mano\r\n[NUSTATYMAI]\r\nkitas=x\r\nasmuo=3\r\n[KITA]\r\nasmuo=9\r\n"},
        {"key added at the end of its section", "[NUSTATYMAI]\r\nkitas=x\r\n\r\n[KITA]\r\n",
         "[NUSTATYMAI]\r\nkitas=x\r\nasmuo=3\r\n\r\n[KITA]\r\n"},
        {"section added", "[KITA]\r\na=1\r\n", "[KITA]\r\na=1\r\n[NUSTATYMAI]\r\nasmuo=3\r\n"},
        {"CR-only lines", "[NUSTATYMAI]\rkitas=x\rasmuo=1\r", "[NUSTATYMAI]\r\nkitas=x\r\nasmuo=3\r\n"},
        {"a second section of the name is not used", "[NUSTATYMAI]\nkitas=x\n[NUSTATYMAI]\nb=1\n",
         "[NUSTATYMAI]\r\nkitas=x\r\nasmuo=3\r\n[NUSTATYMAI]\r\nb=1\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.before.empty())
            std::ofstream(dir / "s.ini", std::ios::binary) << c.before;
        const SettingsFile settings(dir / "s.ini");
        settings.Write("NUSTATYMAI", "asmuo", "3");
        EXPECT_EQ(ReadFile(dir / "s.ini"), c.after) << c.what;
        // Reading through the same object must give the new value, so a copy of the text kept from
        // before the write would fail here.
        EXPECT_EQ(settings.Read("NUSTATYMAI", "asmuo"), "3") << c.what;
    }
}

TEST(SettingsFile, UnwritableFileIsAnError)
{
    TempDir dir;
    // A directory under the file's name makes the write fail even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(dir / "s.ini");
    EXPECT_THROW(SettingsFile(dir / "s.ini").Write("NUSTATYMAI", "asmuo", "1"), somvara::WriteError);
}

}  // namespace
