#include "uninstall/wizard_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "uninstall/program_title.h"
#include "uninstall/question.h"

namespace somvara::uninstall {

void CenterOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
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

bool AskCancel(QWidget* parent)
{
    const bool yes = Question::Ask(parent, QStringLiteral("Atšaukti ") + ProgramTitle + QStringLiteral(" pašalinimą?"));
    // ends every running event loop, the modal ones included, without closing windows
    if (yes)
        QCoreApplication::exit(0);
    return yes;
}

}  // namespace somvara::uninstall
