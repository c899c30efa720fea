#include <QApplication>
#include <QScreen>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/qt_translation.h"
#include "app/user_dialogs.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    somvara::InstallLithuanianQtTexts(app);
    somvara::QtUserDialogs dialogs;
    somvara::QtDesktopShell shell;
    somvara::Tfrm_export_xml window(somvara::ToPath(QCoreApplication::applicationDirPath()), dialogs, shell);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
