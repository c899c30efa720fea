// The real program started twice on one folder, offscreen: the second start brings the first
// forward and ends, and a copy in another folder runs beside them.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/paths.h"
#include "desktop/single_instance.h"

namespace {

// A copy of the program in a folder of its own, so its claim is this test's alone.
QString CopyProgram(const QTemporaryDir& folder)
{
    const QString program = folder.filePath("Somvara");
    if (!QFile::copy(QStringLiteral(SOMVARA_PROGRAM_DIR "/Somvara"), program))
        qFatal("cannot copy the program");
    return program;
}

// Whether a running program holds the folder's claim, as the kernel lists its sockets.
bool Claimed(const QString& folder)
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/net/unix");
    const QByteArray name = "@" + QByteArray::fromStdString(somvara::desktop::InstanceName(somvara::ToPath(folder)));
    for (const QByteArray& line : sockets.readAll().split('\n'))
        if (line.endsWith(" " + name))
            return true;
    return false;
}

struct Running {
    QProcess process;
    explicit Running(const QString& program) { process.start(program, {}); }
    ~Running()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartBringsTheFirstForwardAndEnds()
    {
        QTemporaryDir folder;
        QTemporaryDir otherFolder;
        const QString program = CopyProgram(folder);
        Running first(program);
        QTRY_VERIFY_WITH_TIMEOUT(Claimed(folder.path()), 20000);

        // a later start, once with the running window past its own reading of the payer list and
        // the settings, then with both unreadable: opening either waits for a writer that never
        // comes, so a later start that read them would not end
        for (const bool unreadable : {false, true}) {
            if (unreadable)
                for (const char* name : {"asmenys.txt", "_nustatymai.ini"})
                    QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
            QProcess second;
            QElapsedTimer clock;
            clock.start();
            second.start(program, {});
            // the running window answers from its event loop, which a loaded machine may reach late
            QVERIFY(second.waitForFinished(30000));
            // 0: the running window answered that it came forward
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QVERIFY2(clock.elapsed() < 25000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(first.process.state(), QProcess::Running);
            QVERIFY(Claimed(folder.path()));
        }
        for (const char* name : {"asmenys.txt", "_nustatymai.ini"})
            QVERIFY(QFile::remove(folder.filePath(name)));

        // another installation runs beside it
        Running other(CopyProgram(otherFolder));
        QTRY_VERIFY_WITH_TIMEOUT(Claimed(otherFolder.path()), 20000);
        QCOMPARE(other.process.state(), QProcess::Running);
        QCOMPARE(first.process.state(), QProcess::Running);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
