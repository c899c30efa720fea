#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace somvara::desktop {

// One window for a work folder: a later start of Somvara on the same folder brings the running
// window to the front and ends, before it reads the payer list or the settings. The claim is named
// after the folder, so copies in other folders run side by side; it ends with its process, also
// when that dies.
class SingleInstance {
public:
    explicit SingleInstance(const std::filesystem::path& workFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the folder: no other window runs on it.
    bool First() const { return first_; }

    // For a later start: asks the running window to come forward; true once it said it has,
    // false when it did not within `patience`.
    bool BringRunningForward(std::chrono::milliseconds patience = std::chrono::seconds(10)) const;

    // For the first on Linux, where requests come through a socket: the socket its front end
    // watches, -1 for none, and the answer once it is readable: `comeForward` runs for each
    // request, which is then told the window came. (On Windows they come to the window itself,
    // as kComeForwardMessage.)
    int RequestSocket() const;
    void AnswerRequests(const std::function<void()>& comeForward) const;

    // The name of the claim, for a front end that marks its window with it (Windows).
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    bool first_ = true;
    std::intptr_t handle_ = -1;
};

// What a later start says when the running window did not answer: it shows nothing else.
std::string RunningWindowSilentText();

// The claim's name for a work folder: "somvara-" and a hash of the folder's full name, written
// the one way every start writes it, so another spelling of the same folder gives the same name.
std::string InstanceName(const std::filesystem::path& workFolder);

// The folder's full name as every start writes it: links resolved, no "." or "..", no trailing
// separator.
std::filesystem::path FullFolderName(const std::filesystem::path& workFolder);

// The hash part, the same in every build.
std::string FolderHash(const std::string& fullName);

// How a later start on Windows finds the running window: the main window's class, a property
// named after the claim, and the message that asks it to come forward, answered with
// kCameForward once it has.
inline constexpr const wchar_t* kMainWindowClass = L"SomvaraMainWindow";
inline constexpr const wchar_t* kComeForwardMessage = L"SomvaraComeForward";
inline constexpr std::intptr_t kCameForward = 0x50a;

}  // namespace somvara::desktop
