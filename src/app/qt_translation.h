#pragma once

class QCoreApplication;

namespace somvara {

// Puts Qt's own texts (file dialog, message box buttons) into Lithuanian: Qt's
// translation when it is installed, and ours for what it lacks. Returns false when
// Qt's translation could not be loaded (ours is installed either way).
bool InstallLithuanianQtTexts(QCoreApplication& application);

}  // namespace somvara
