/*
 * Sets a form's font to the first family of a preference list that is installed, at a fixed pixel
 * size.
 */
#include "payers/form_look.h"

#include <QFontDatabase>
#include <QWidget>

namespace somvara {

QFont InstalledFont(const QStringList& families, int pixelSize)
{
    QFont font;
    // When no listed family is installed, this hint steers Qt towards a sans serif.
    font.setStyleHint(QFont::SansSerif);
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(pixelSize);
    return font;
}

void ApplyFormFont(QWidget* form)
{
    form->setFont(InstalledFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, 13));
}

}  // namespace somvara
