#pragma once

#include <string>

namespace somvara::uninstall {

// set once by the welcome window, which is therefore created first
inline std::string ProgramTitle;

inline std::string ProductTitle() { return "\"Somvara\""; }

}  // namespace somvara::uninstall
