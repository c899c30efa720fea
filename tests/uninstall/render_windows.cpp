// Saves the three windows as PNG pictures into the folder given, for looking at
// them: uninstall_screenshots OUT_DIR (under Xvfb or any display).
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QLabel>

#include "fake_system.h"
#include "uninstall/frm_1.h"
#include "uninstall/frm_end.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/wizard_windows.h"

// Builds the three Qt wizard windows over a fake system, puts the progress window at a halfway
// state, then shows, grabs and hides each window in turn, saving it as a PNG named after its
// object name. The exit code is 2 without a folder argument, 1 if a picture could not be saved,
// and 0 otherwise.
int main(int argc, char** argv)
{
    using namespace somvara::uninstall;
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    testing::FakeSystem system;
    Removal removal(system, PosixNames());
    WizardWindows windows(removal);
    Tfrm_1 frm_1(windows);
    Tfrm_uninstall frm_uninstall(windows);
    Tfrm_end frm_end(windows);
    frm_uninstall.findChild<QProgressBar*>("ProgressBar1")->setValue(50);
    frm_uninstall.findChild<QLabel*>("lb_info")->setText(QStringLiteral("Pagrindinių failų šalinimas"));
    bool saved = true;
    for (QWidget* w :
         {static_cast<QWidget*>(&frm_1), static_cast<QWidget*>(&frm_uninstall), static_cast<QWidget*>(&frm_end)}) {
        w->show();
        QApplication::processEvents();
        // save() stands first in the && so that one failed picture does not keep the later ones
        // from being written.
        saved = w->grab().save(out.filePath(w->objectName() + QStringLiteral(".png"))) && saved;
        w->hide();
    }
    return saved ? 0 : 1;
}
