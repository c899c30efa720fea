#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QWidget;

namespace somvara {

// Background of every window of the program.
inline const QColor kCream(255, 251, 240);

// The first of `families` that is installed, else the desktop's sans font; the size in pixels.
QFont InstalledFont(const QStringList& families, int pixelSize);

// Tahoma with a character height of 13 pixels, or the closest installed sans font,
// for the form and every control in it.
void ApplyFormFont(QWidget* form);

}  // namespace somvara
