#include "desktop/work_folder.h"

namespace somvara::desktop {

// a Windows installation is the user's own, so its files stay beside the program
std::optional<std::filesystem::path> UserDataFolder() { return std::nullopt; }

}  // namespace somvara::desktop
