/*
 * Puts two translators into the application: a small built-in table first, then Qt's own
 * Lithuanian file when it loads. Qt asks the latest one first and goes on to the next when it gets
 * a null string, so the table answers just what the file leaves open. Both are children of the
 * application, which deletes them, since installing a translator does not pass on ownership.
 */
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <map>
#include <string_view>
#include <utility>

namespace somvara {

namespace {

// Texts that Debian's Lithuanian translation of Qt 6 lacks: it was made for the
// message box buttons of older Qt, which now take theirs from the platform theme.
class FallbackTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    // No file is loaded into this translator, so the base class would call it empty, and
    // installTranslator would then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }

    // Context and source text must both match exactly. "Cancel" in QPlatformTheme gives
    // "Atšaukti", while the same word in QMessageBox gives a null string, which sends Qt to the
    // next translator.
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // Built once, on the first call. The views in the keys point at string literals, which
        // last as long as the program.
        static const std::map<std::pair<std::string_view, std::string_view>, const char16_t*> kTexts = {
            {{"QPlatformTheme", "OK"}, u"Gerai"},
            {{"QPlatformTheme", "Save"}, u"Įrašyti"},
            {{"QPlatformTheme", "Open"}, u"Atverti"},
            {{"QPlatformTheme", "Cancel"}, u"Atšaukti"},
            {{"QPlatformTheme", "Close"}, u"Užverti"},
            {{"QPlatformTheme", "&Yes"}, u"&Taip"},
            {{"QPlatformTheme", "&No"}, u"&Ne"},
            {{"QPlatformTheme", "Yes to &All"}, u"Taip &viskam"},
            {{"QPlatformTheme", "N&o to All"}, u"N&e viskam"},
            {{"QPlatformTheme", "Abort"}, u"Nutraukti"},
            {{"QPlatformTheme", "Retry"}, u"Kartoti"},
            {{"QPlatformTheme", "Ignore"}, u"Nepaisyti"},
            {{"QPlatformTheme", "Help"}, u"Žinynas"},
            {{"QPlatformTheme", "Apply"}, u"Taikyti"},
            {{"QPlatformTheme", "Reset"}, u"Atkurti"},
            {{"QPlatformTheme", "Discard"}, u"Atmesti"},
            {{"QGnomeTheme", "&OK"}, u"&Gerai"},
            {{"QGnomeTheme", "&Save"}, u"Į&rašyti"},
            {{"QGnomeTheme", "&Cancel"}, u"&Atšaukti"},
            {{"QGnomeTheme", "&Close"}, u"&Užverti"},
            {{"QGnomeTheme", "Close without Saving"}, u"Užverti neįrašius"},
            {{"QAbstractFileIconProvider", "Folder"}, u"Aplankas"},
            {{"QAbstractFileIconProvider", "Drive"}, u"Diskas"},
            {{"QAbstractFileIconProvider", "File"}, u"Failas"},
            {{"QAbstractFileIconProvider", "%1 File"}, u"%1 failas"},
            {{"QMessageBox", "Show Details..."}, u"Rodyti išsamiau…"},
            {{"QMessageBox", "Hide Details..."}, u"Slėpti išsamią informaciją…"},
        };
        // A string_view must not be made from a null pointer.
        if (context == nullptr || sourceText == nullptr)
            return {};
        const auto found = kTexts.find({std::string_view(context), std::string_view(sourceText)});
        return found == kTexts.end() ? QString() : QString::fromUtf16(found->second);
    }
};

}  // namespace

bool InstallLithuanianQtTexts(QCoreApplication& application)
{
    // translators installed later are asked first: Qt's own wins where it has a text
    application.installTranslator(new FallbackTexts(&application));
    auto* qt = new QTranslator(&application);
    if (!qt->load(QStringLiteral("qt_lt"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // It was not installed yet, so it can be deleted straight away.
        delete qt;
        return false;
    }
    application.installTranslator(qt);
    return true;
}

}  // namespace somvara
