#include <QApplication>
#include <QScreen>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/qt_translation.h"
#include "app/user_dialogs.h"
#include "desktop/work_folder.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    somvara::InstallLithuanianQtTexts(app);
    somvara::QtUserDialogs dialogs;
    somvara::QtDesktopShell shell;
    const std::filesystem::path programFolder = somvara::ToPath(QCoreApplication::applicationDirPath());
    somvara::Tfrm_export_xml window(somvara::desktop::WorkFolder(programFolder, somvara::desktop::UserDataFolder()),
                                    dialogs, shell);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
