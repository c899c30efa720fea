// Stands in for the uninstaller: asks for its self-deletion, then lives on
// until its standard input ends.
#include <cstdio>

#include "uninstall/posix_system.h"

int main(int argc, char** argv)
{
    using namespace somvara::uninstall;
    if (argc < 3)
        return 2;
    SelfDeletion plan;
    plan.folder = argv[1];
    for (int i = 2; i < argc; ++i)
        plan.files.push_back(argv[i]);
    PosixSystem system(UserFolders{});
    if (!system.StartCommandInterpreter(plan))
        return 1;
    while (std::getchar() != EOF) {
    }
    return 0;
}
