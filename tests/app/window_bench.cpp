// Times "Formuoti formą" from the real window on a workbook, and shows whether the window
// stayed responsive: the longest pause between two turns of its event loop and how often
// the progress bar moved.
//   somvara_window_bench WORKBOOK
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"
#include "app/paths.h"
#include "fakes.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: somvara_window_bench WORKBOOK\n");
        return 2;
    }
    QTemporaryDir folder;
    somvara::testing::FakeDialogs dialogs;
    somvara::testing::FakeShell shell;
    // The answer is stored before the click on btn_open, which is when the window asks for a
    // workbook.
    dialogs.AnswerFile(QString::fromLocal8Bit(argv[1]));
    somvara::Tfrm_export_xml window(somvara::ToPath(folder.path()), dialogs, shell);
    window.show();
    window.findChild<QPushButton*>("btn_open")->click();
    QApplication::processEvents();

    int barMoves = 0;
    // Values of 0 are left out, so setting the bar back to its start does not count as a move.
    QObject::connect(window.findChild<QProgressBar*>("ProgressBar1"), &QProgressBar::valueChanged,
                     [&barMoves](int value) { barMoves += value > 0 ? 1 : 0; });
    QElapsedTimer sinceTurn;
    qint64 longestPause = 0;
    QTimer turn;
    turn.setInterval(5);
    QString pausedAt;
    auto* status = window.findChild<QLabel*>("lb_action");
    // The timer fires when the event loop turns, so the time since its last firing shows how long
    // the loop was held up. The label is read at the end of that pause.
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 pause = sinceTurn.restart();
        if (pause > longestPause) {
            longestPause = pause;
            pausedAt = status->text();
        }
    });

    QElapsedTimer command;
    command.start();
    // Started before the timer, since restart() on a QElapsedTimer that was not started is
    // undefined.
    sinceTurn.start();
    turn.start();
    // click() returns when the connected slot does, so the timer can fire meanwhile only if the
    // command itself lets events through.
    window.findChild<QPushButton*>("btn_gpm312")->click();
    const qint64 elapsed = command.elapsed();

    for (const auto& message : dialogs.messages)
        std::fprintf(stderr, "message: %s %s\n", qPrintable(message.text), qPrintable(message.detail));
    std::printf(
        "command %.3f s, longest pause %lld ms (ending at \"%s\"), progress bar moved %d times, "
        "declaration %s\n",
        static_cast<double>(elapsed) / 1000.0, static_cast<long long>(longestPause), qPrintable(pausedAt), barMoves,
        shell.opened.empty() ? "not written" : qPrintable(shell.opened.front().toLocalFile()));
    // The declaration counts as written when the fake shell was asked to open something; otherwise
    // the bench ends with 1.
    return shell.opened.empty() ? 1 : 0;
}
