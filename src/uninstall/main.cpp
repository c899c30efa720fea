#include <QApplication>

#include "uninstall/frm_1.h"
#include "uninstall/frm_end.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/platform_names.h"
#include "uninstall/posix_system.h"
#include "uninstall/removal.h"
#include "uninstall/wizard_windows.h"

int main(int argc, char** argv)
{
    using namespace somvara::uninstall;
    QApplication app(argc, argv);
    // the program ends only when a window tells it to
    QApplication::setQuitOnLastWindowClosed(false);
    const UserFolders folders = UserFolders::FromEnvironment();
    PosixSystem system(folders);
    Removal removal(system, PosixNames());
    WizardWindows windows(removal);
    // all three at the start, the welcome window first: it sets the title the others show
    Tfrm_1 frm_1(windows);
    Tfrm_uninstall frm_uninstall(windows);
    Tfrm_end frm_end(windows);
    frm_1.show();
    return QApplication::exec();
}
