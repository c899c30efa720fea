/*
 * Places a window in the middle of the primary screen and fills a widget's background with a
 * single colour, for windows built from Qt widgets.
 */
#include "uninstall/wizard_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace somvara::uninstall {

void CenterOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // worked out from the size the window has now; a later resize leaves it off centre
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

void PaintBackground(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QColor ButtonFace() { return QColor(0xf0, 0xf0, 0xf0); }

}  // namespace somvara::uninstall
