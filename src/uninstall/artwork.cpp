#include "uninstall/artwork.h"

namespace somvara::uninstall {

// drawn at build time by the script that draws the Windows windows' pictures, so both show the same
QPixmap SidePicture() { return QPixmap(QStringLiteral(":/uninstall/side.png")); }

QPixmap WaitIcon() { return QPixmap(QStringLiteral(":/uninstall/wait.png")); }

QIcon NextGlyph() { return QIcon(QStringLiteral(":/uninstall/next.png")); }

QIcon CancelGlyph() { return QIcon(QStringLiteral(":/uninstall/cancel.png")); }

}  // namespace somvara::uninstall
