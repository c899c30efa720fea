/*
 * Connects the platform's arguments and streams to RunCli, returning its exit code.
 */
#include "cli/cli.h"
#include "cli/console.h"

int main(int argc, char** argv)
{
    using namespace somvara;
    return RunCli(ProgramArguments(argc, argv), ConsoleOut(), ConsoleErr(), ErrorsShownOnConsole());
}
