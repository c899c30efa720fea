#include "uninstall/removal.h"

#include <utility>

namespace somvara::uninstall {

Removal::Removal(System& system, PlatformNames names) : system_(system), names_(std::move(names)) {}

std::string Removal::join(const std::string& folder, const std::string& name) const {
  return folder + names_.separator + name;
}

void Removal::Instaling(RemovalView& view) {
  view.setProgressMax(100);
  view.advanceProgress(10);
  view.processEvents();

  const std::string desktop = system_.shellFolder(ShellFolder::Desktop);
  const std::string programs = system_.shellFolder(ShellFolder::Programs);
  // the copy removed is the one this uninstaller belongs to; the product key
  // names the copy installed last, which may be another one
  installDir_ = ownFolder();
  const std::string keyFolder =
      system_.readRegistryText(names_.productKey(), names_.installLocationValue, true);
  if (keyFolder.empty() || (!installDir_.empty() && system_.sameFolder(keyFolder, installDir_)))
    system_.deleteRegistryKey(names_.uninstallKey, names_.productSubkey, true);

  // without any folder every path would start at the root: leave the files alone
  const bool haveInstallDir = !installDir_.empty();
  if (haveInstallDir && ApplicationUse(join(installDir_, names_.executable)))
    KillProcess(names_.imageName);

  view.advanceProgress(40);
  view.setStatus("Pagrindinių failų šalinimas");
  view.processEvents();
  if (haveInstallDir) deleteInstallFolderFiles();

  view.setStatus("Nuorodų šalinimas");
  view.processEvents();
  view.advanceProgress(40);
  view.processEvents();
  deleteShortcuts(desktop, programs);

  view.advanceProgress(10);
  view.setStatus("Pabaiga");
  view.processEvents();
}

std::string Removal::ownFolder() {
  const std::string self = system_.ownExecutable();
  const auto cut = self.rfind(names_.separator);
  return cut == std::string::npos ? std::string() : self.substr(0, cut);
}

void Removal::deleteInstallFolderFiles() {
  const auto entries = system_.listFolder(installDir_);
  if (!entries) return;
  for (const FolderEntry& entry : *entries)
    if (!entry.isFolder) system_.deleteFile(join(installDir_, entry.name));
}

void Removal::deleteShortcuts(const std::string& desktop, const std::string& programs) {
  // an unknown folder skips what is built on it rather than reaching for the root
  if (!desktop.empty()) system_.deleteFile(join(desktop, names_.desktopShortcut));
  if (programs.empty()) return;
  const std::string maker = join(programs, names_.makerMenuFolder);
  const std::string product = join(maker, names_.productMenuFolder);
  system_.deleteFile(join(product, names_.programShortcut));
  system_.deleteFile(join(product, names_.uninstallShortcut));
  system_.removeFolder(product + names_.separator);
  system_.removeFolder(maker + names_.separator);
}

bool Removal::ApplicationUse(const std::string& fName) {
  if (!system_.fileExists(fName)) return false;
  return !system_.openExclusive(fName);
}

void Removal::KillProcess(const std::string& Name) {
  const auto processes = system_.processes();
  if (!processes) return;
  for (const ProcessEntry& process : *processes) {
    const auto cut = process.executable.rfind(names_.separator);
    const std::string fileName = cut == std::string::npos
                                     ? process.executable
                                     : process.executable.substr(cut + names_.separator.size());
    // another user's program of the same name is never ours to end
    if (fileName == Name && process.ownedByCurrentUser) {
      system_.terminateProcess(process.id);
      return;
    }
  }
}

void Removal::SelfDelete() {
  const std::string self = system_.ownExecutable();
  const auto cut = self.rfind(names_.separator);
  if (self.empty() || cut == std::string::npos) return;
  const std::string folder = self.substr(0, cut + names_.separator.size());
  SelfDeletion plan;
  plan.files = {self, folder + names_.uninstaller};
  plan.folder = folder;
  system_.startCommandInterpreter(plan);
}

}  // namespace somvara::uninstall
