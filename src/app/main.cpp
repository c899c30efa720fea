/*
 * Starts the program: it finds the work folder, makes sure one window at a time uses it, then
 * builds the main window and runs the event loop. A later start asks the running window to come
 * forward and ends with 0, or shows a warning and ends with 1 if that fails.
 */
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <memory>

#include "app/main_window.h"
#include "app/paths.h"
#include "app/qt_translation.h"
#include "app/user_dialogs.h"
#include "desktop/single_instance.h"
#include "desktop/work_folder.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    somvara::InstallLithuanianQtTexts(app);
    const std::filesystem::path programFolder = somvara::ToPath(QCoreApplication::applicationDirPath());
    const std::filesystem::path workFolder =
        somvara::desktop::WorkFolder(programFolder, somvara::desktop::UserDataFolder());
    // a second window on the same payer list would lose what the other one writes
    const somvara::desktop::SingleInstance instance(workFolder);
    if (!instance.First()) {
        if (instance.BringRunningForward())
            return 0;
        somvara::Message silent;
        silent.kind = somvara::MessageKind::Warning;
        silent.text = QString::fromStdString(somvara::desktop::RunningWindowSilentText());
        somvara::MakeMessageBox(nullptr, silent)->exec();
        return 1;
    }

    // The window holds references to both, so they are declared before it and destroyed after it.
    somvara::QtUserDialogs dialogs;
    somvara::QtDesktopShell shell;
    somvara::Tfrm_export_xml window(workFolder, dialogs, shell);
    std::unique_ptr<QSocketNotifier> requests;
    if (instance.RequestSocket() >= 0) {
        requests = std::make_unique<QSocketNotifier>(instance.RequestSocket(), QSocketNotifier::Read);
        QObject::connect(requests.get(), &QSocketNotifier::activated, &window,
                         [&] { instance.AnswerRequests([&] { window.ComeForward(); }); });
    }
    // move() takes the top left corner: an area centre of (959, 519) less a window centre of (299,
    // 199) puts it at (660, 320).
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
