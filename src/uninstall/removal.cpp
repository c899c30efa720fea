/*
 * Drives an uninstallation through the System interface and reports its progress to a view.
 * RemoveInstallation first settles which folder this uninstaller belongs to, then drops the
 * product key if it fits that folder, ends a running main program, deletes plain files and finally
 * shortcuts. The user's own files found on the way are collected in kept_. SelfDelete is a
 * separate call that finds its paths anew from the running executable.
 */
#include "uninstall/removal.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace somvara::uninstall {

namespace {

// what the program writes for the user beside itself, which a reinstall finds again
constexpr std::array<std::string_view, 2> kUserFiles = {"asmenys.txt", "_nustatymai.ini"};
constexpr std::array<std::string_view, 2> kUserFolders = {"formos", "sablonas"};

bool Listed(const auto& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Removal::Removal(System& system, PlatformNames names) : system_(system), names_(std::move(names)) {}

std::string Removal::Join(const std::string& folder, const std::string& name) const
{
    return folder + names_.separator + name;
}

void Removal::RemoveInstallation(RemovalView& view)
{
    // The steps below advance by 10, 40, 40 and 10, which adds up to this maximum.
    view.SetProgressMax(100);
    view.AdvanceProgress(10);
    view.ProcessEvents();

    const std::string desktop = system_.ShellFolderPath(ShellFolder::Desktop);
    const std::string programs = system_.ShellFolderPath(ShellFolder::Programs);
    // the copy removed is the one this uninstaller belongs to; the product key
    // names the copy installed last, which may be another one
    installDir_ = OwnFolder();
    const std::string keyFolder = system_.ReadRegistryText(names_.ProductKey(), names_.installLocationValue, true);
    // The location has to be read before the key is deleted. A key without a location is deleted
    // too; one naming a different folder stays, as it does when the own folder is unknown.
    if (keyFolder.empty() || (!installDir_.empty() && system_.SameFolder(keyFolder, installDir_)))
        system_.DeleteRegistryKey(names_.uninstallKey, names_.productSubkey, true);

    // without any folder every path would start at the root: leave the files alone
    const bool haveInstallDir = !installDir_.empty();
    // This comes before the file deletion, so that the main program is no longer held open by a
    // running process when its file is due.
    if (haveInstallDir && ApplicationUse(Join(installDir_, names_.executable)))
        KillProcess(names_.imageName);

    view.AdvanceProgress(40);
    view.SetStatus("Pagrindinių failų šalinimas");
    view.ProcessEvents();
    if (haveInstallDir)
        DeleteInstallFolderFiles();

    view.SetStatus("Nuorodų šalinimas");
    view.ProcessEvents();
    view.AdvanceProgress(40);
    view.ProcessEvents();
    DeleteShortcuts(desktop, programs);

    view.AdvanceProgress(10);
    view.SetStatus("Pabaiga");
    view.ProcessEvents();
}

std::string Removal::OwnFolder()
{
    const std::string self = system_.OwnExecutable();
    const auto cut = self.rfind(names_.separator);
    // The separator is cut off as well: with "/" as separator "/opt/s/u" gives "/opt/s". A program
    // directly under the root gives "", which counts as unknown.
    return cut == std::string::npos ? std::string() : self.substr(0, cut);
}

void Removal::DeleteInstallFolderFiles()
{
    const auto entries = system_.ListFolder(installDir_);
    if (!entries)
        return;
    for (const FolderEntry& entry : *entries) {
        // Folders outside the list are neither deleted nor reported. Kept folders get a separator
        // at the end, which tells them from files.
        if (entry.isFolder ? Listed(kUserFolders, entry.name) : Listed(kUserFiles, entry.name))
            kept_.push_back(entry.isFolder ? entry.name + names_.separator : entry.name);
        else if (!entry.isFolder)
            system_.RemoveFile(Join(installDir_, entry.name));
    }
    // named in a fixed order, whatever order the folder lists them in
    const auto rank = [](const std::string& name) {
        // Matching by prefix is needed because a kept folder ends in the separator: "formos/"
        // still finds "formos" and gets rank 2. Names in kept_ come from these same lists, so each
        // has a rank.
        const std::array<std::string_view, 4> order = {kUserFiles[0], kUserFiles[1], kUserFolders[0], kUserFolders[1]};
        return std::find_if(order.begin(), order.end(), [&](std::string_view n) { return name.starts_with(n); }) -
               order.begin();
    };
    std::sort(kept_.begin(), kept_.end(),
              [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

void Removal::DeleteShortcuts(const std::string& desktop, const std::string& programs)
{
    // an unknown folder skips what is built on it rather than reaching for the root
    if (!desktop.empty())
        system_.RemoveFile(Join(desktop, names_.desktopShortcut));
    if (programs.empty())
        return;
    const std::string maker = Join(programs, names_.makerMenuFolder);
    const std::string product = Join(maker, names_.productMenuFolder);
    system_.RemoveFile(Join(product, names_.programShortcut));
    system_.RemoveFile(Join(product, names_.uninstallShortcut));
    // Shortcuts go first, then the product folder, then the maker folder around it, because a
    // folder that still has content may refuse removal.
    system_.RemoveFolder(product + names_.separator);
    system_.RemoveFolder(maker + names_.separator);
}

bool Removal::ApplicationUse(const std::string& fName)
{
    // A missing file is not in use; without this check the failed open below would report it as
    // such.
    if (!system_.FileExists(fName))
        return false;
    return !system_.OpenExclusive(fName);
}

void Removal::KillProcess(const std::string& Name)
{
    const auto processes = system_.Processes();
    if (!processes)
        return;
    for (const ProcessEntry& process : *processes) {
        const auto cut = process.executable.rfind(names_.separator);
        // "/opt/s/prog" is compared as "prog", and a name without a separator as a whole. Only the
        // first match is ended.
        const std::string fileName =
            cut == std::string::npos ? process.executable : process.executable.substr(cut + names_.separator.size());
        // another user's program of the same name is never ours to end
        if (fileName == Name && process.ownedByCurrentUser) {
            system_.EndProcess(process.id);
            return;
        }
    }
}

void Removal::SelfDelete()
{
    const std::string self = system_.OwnExecutable();
    const auto cut = self.rfind(names_.separator);
    if (self.empty() || cut == std::string::npos)
        return;
    // Unlike in OwnFolder the separator stays, so the uninstaller's name can be appended directly.
    // The interpreter waits for this process to end, so the program should finish after this call.
    const std::string folder = self.substr(0, cut + names_.separator.size());
    SelfDeletion plan;
    plan.files = {self, folder + names_.uninstaller};
    plan.folder = folder;
    system_.StartCommandInterpreter(plan);
}

}  // namespace somvara::uninstall
