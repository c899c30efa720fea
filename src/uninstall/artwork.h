#pragma once

#include <QIcon>
#include <QPixmap>

namespace somvara::uninstall {

// The uninstaller's own pictures.
QPixmap SidePicture();  // 181 x 342, left edge of the welcome and final windows
QPixmap WaitIcon();     // 35 x 36, beside the wait message
QIcon NextGlyph();
QIcon CancelGlyph();

}  // namespace somvara::uninstall
