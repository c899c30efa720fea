/*
 * Helpers for placing and colouring the wizard's Qt windows.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace somvara::uninstall {

void CenterOnScreen(QWidget& window);
void PaintBackground(QWidget& widget, const QColor& colour);
QColor ButtonFace();

}  // namespace somvara::uninstall
