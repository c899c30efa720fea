#include <QApplication>

#include "uninstall/frm_1.h"
#include "uninstall/frm_end.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/platform_names.h"
#include "uninstall/posix_system.h"
#include "uninstall/removal.h"

int main(int argc, char** argv)
{
    using namespace somvara::uninstall;
    QApplication app(argc, argv);
    // the program ends only when a window tells it to
    QApplication::setQuitOnLastWindowClosed(false);
    const UserFolders folders = UserFolders::FromEnvironment();
    PosixSystem system(folders);
    Removal removal(system, PosixNames());
    Tfrm_1 frm_1(removal);
    Tfrm_uninstall frm_uninstall(removal);
    Tfrm_end frm_end(removal);
    frm_1.show();
    return QApplication::exec();
}
