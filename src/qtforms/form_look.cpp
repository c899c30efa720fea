#include "qtforms/form_look.h"

#include <QFontDatabase>
#include <QWidget>

namespace somvara {

QFont InstalledFont(const QStringList& families, int pixelSize)
{
    QFont font;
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
    // DejaVu Sans is much wider than Tahoma; its condensed face keeps the captions inside their controls
    form->setFont(InstalledFont(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")}, 13));
}

}  // namespace somvara
