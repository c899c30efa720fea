/*
 * Checks which folder UserDataFolder names for different values of XDG_DATA_HOME. Environment
 * variables belong to the whole process, so each case sets them through ScopedVariable, whose
 * destructor restores them before the next case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/work_folder.h"

namespace {

// Sets an environment variable for one case and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a string, because the memory getenv points to may change
        // once setenv or unsetenv runs.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserDataFolder, XdgDataHomeWhenAbsoluteElseUnderHome)
{
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A relative path counts as unset, and so does "~/duomenys", since expanding the tilde is the
    // shell's work.
    const Case cases[] = {
        {"/srv/duomenys", "/home/ona", "/srv/duomenys/somvara"},
        {nullptr, "/home/ona", "/home/ona/.local/share/somvara"},
        {"", "/home/ona", "/home/ona/.local/share/somvara"},
        {"duomenys", "/home/ona", "/home/ona/.local/share/somvara"},
        {"~/duomenys", "/home/ona", "/home/ona/.local/share/somvara"},
    };
    for (const Case& c : cases) {
        const ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(somvara::desktop::UserDataFolder(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
