#pragma once

#include <QString>

namespace somvara::uninstall {

// set once by the welcome window, which is therefore created first
inline QString ProgramTitle;

inline QString ProductTitle() { return QStringLiteral("\"Somvara\""); }

}  // namespace somvara::uninstall
