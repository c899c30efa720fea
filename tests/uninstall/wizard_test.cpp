/*
 * Runs the uninstaller with its real Qt windows over a recording system, to show that texts,
 * layout, buttons, keys and close boxes are connected to the wizard. Tests that need the event
 * loop arrange their hooks first (WhenShown, onCall), show frm_1 and let RunProgram make the first
 * key press or click from inside the loop. RunProgram returns 0 when the program ended by itself
 * and kStillRunning when the watchdog stopped it. Afterwards the tests read the log, the started
 * programs and the widgets. The counter in Question is static and outlives a single test, so it is
 * compared with a value taken beforehand.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "fake_system.h"
#include "uninstall/frm_1.h"
#include "uninstall/frm_end.h"
#include "uninstall/frm_uninstall.h"
#include "uninstall/question.h"
#include "uninstall/wizard_windows.h"

namespace somvara::uninstall {
namespace {

// Has to differ from 0, the code of a program that ended by itself, or the two outcomes could not
// be told apart.
constexpr int kStillRunning = 99;
const QString kInstallDir = QStringLiteral("/opt/Orvenda/Somvara");

// the uninstaller as main() builds it, over a recording system
struct Program {
    // Construction follows this order and destruction reverses it: the forms are built from
    // windows, windows from removal, removal from system. The forms are thus gone before the
    // objects they were given.
    testing::FakeSystem system;
    Removal removal{system, PosixNames()};
    WizardWindows windows{removal};
    Tfrm_1 frm_1{windows};
    Tfrm_uninstall frm_uninstall{windows};
    Tfrm_end frm_end{windows};

    // Searches the window's whole widget tree for an object name and type. A wrong name or a T
    // that does not fit aborts the whole run through qFatal, so callers can use the result
    // unchecked. With QWidget as T any kind of control matches, as for Panel2.
    template <class T>
    T* Child(QWidget& window, const char* name)
    {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
};

// runs the application's event loop as main() does; the watchdog ends a program
// that does not end by itself
int RunProgram(const std::function<void()>& start, int watchdogMs = 10000)
{
    // Queued for the first turn of the loop rather than called here: QCoreApplication::exit() does
    // nothing while no loop runs, so a program that ended inside start would otherwise be missed
    // and run into the watchdog.
    QTimer::singleShot(0, start);
    // A local timer, destroyed on return, so it cannot fire into the event loop of a later test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    watchdog.start(watchdogMs);
    return QCoreApplication::exec();
}

// Runs an action once, as soon as the window is visible. Tests need it for the final window, which
// appears in the middle of a running handler where the test has no control. It must be called
// before the event loop starts, and the action is copied into the lambda because the caller's
// function object may be gone by then.
void WhenShown(QWidget* window, std::function<void()> action)
{
    // The window is the timer's parent, so a poll that never succeeded disappears with the window
    // and cannot run an action that refers to a finished test's variables.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [poll, window, action] {
        if (!window->isVisible())
            return;
        // Stopped before the action runs: the action may process events while the window is still
        // visible, and another tick would repeat it.
        poll->stop();
        // A timer must not be deleted directly inside its own signal; deleteLater leaves that to
        // the event loop.
        poll->deleteLater();
        action();
    });
    poll->start(10);
}

// Sends Enter where the keyboard would: to the widget that has the window's focus, or to the
// window itself if none has. No button is named, so a test that gets further this way also shows
// that Enter reaches the right one.
void PressEnter(QWidget* window)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Return);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once for each row, here with a new Program each time.
class WizardTest : public QObject {
    Q_OBJECT

private slots:
    // Texts are compared exactly: the & that marks the shortcut letter and the blanks at the edges
    // of button texts, as in "&Toliau ", are part of the expected value.
    void texts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        const QString title = QStringLiteral("\"Somvara\"");
        QTest::newRow("welcome heading 1") << "frm_1"
                                           << "Label1"
                                           << "Programos";
        QTest::newRow("welcome heading 2") << "frm_1"
                                           << "lb_1" << title;
        QTest::newRow("welcome heading 3") << "frm_1"
                                           << "Label2"
                                           << "šalinimas";
        QTest::newRow("welcome line 1") << "frm_1"
                                        << "Label3"
                                        << "Jei pageidaujate tęsti programos";
        QTest::newRow("welcome line 2") << "frm_1"
                                        << "lb_2" << title;
        QTest::newRow("welcome line 3") << "frm_1"
                                        << "Label4"
                                        << "šalinimo procesą, spauskite mygtuką \"Toliau\"";
        QTest::newRow("welcome next") << "frm_1"
                                      << "btn_next"
                                      << "&Toliau ";
        QTest::newRow("welcome cancel") << "frm_1"
                                        << "btn_cancel"
                                        << " &Atšaukti";
        QTest::newRow("progress heading") << "frm_uninstall"
                                          << "lb_pav1"
                                          << "Programos \"Somvara\" pašalinimas";
        QTest::newRow("progress subheading") << "frm_uninstall"
                                             << "Label2"
                                             << "Programos komponentų šalinimas.";
        QTest::newRow("progress wait 1") << "frm_uninstall"
                                         << "lb_pav2"
                                         << "Palaukite, kol bus pašalinta programa \"Somvara\" -";
        QTest::newRow("progress wait 2") << "frm_uninstall"
                                         << "Label4"
                                         << "tai gali trukti keletą minučių.";
        QTest::newRow("progress status caption") << "frm_uninstall"
                                                 << "Label5"
                                                 << "Būsena:";
        // Before a removal has reported anything, the status label shows its own name.
        QTest::newRow("progress status") << "frm_uninstall"
                                         << "lb_info"
                                         << "lb_info";
        QTest::newRow("progress cancel") << "frm_uninstall"
                                         << "btn_cancel"
                                         << " &Atšaukti";
        QTest::newRow("final heading 1") << "frm_end"
                                         << "Label1"
                                         << "Programa";
        QTest::newRow("final heading 2") << "frm_end"
                                         << "lb_end1" << title;
        QTest::newRow("final heading 3") << "frm_end"
                                         << "Label2"
                                         << "sėkmingai pašalinta";
        QTest::newRow("final line 1") << "frm_end"
                                      << "Label4"
                                      << "Išeiti iš šalinimo programos,";
        QTest::newRow("final line 2") << "frm_end"
                                      << "Label3"
                                      << "spauskite mygtuką \"Baigta\"";
        QTest::newRow("final finish") << "frm_end"
                                      << "BitBtn1"
                                      << "&Baigta";
        // Both finish buttons are listed because either can end the program; the test of the final
        // window clicks them in separate rows.
        QTest::newRow("final hidden finish") << "frm_end"
                                             << "btn_close"
                                             << "&Baigta";
    }

    void texts()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, text);
        Program p;
        // A name other than frm_1 or frm_end falls through to the progress window; the objectName
        // comparison that follows then catches a misspelt name in the table.
        QWidget* form = window == "frm_1"     ? static_cast<QWidget*>(&p.frm_1)
                        : window == "frm_end" ? static_cast<QWidget*>(&p.frm_end)
                                              : static_cast<QWidget*>(&p.frm_uninstall);
        QCOMPARE(form->objectName(), window);
        QWidget* widget = form->findChild<QWidget*>(control);
        QVERIFY(widget);
        // Rows may name only a QLabel or a QPushButton. For another kind of control the second
        // cast gives a null pointer.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        else
            QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), text);
    }

    void windows()
    {
        Program p;
        QCOMPARE(p.frm_1.windowTitle(), QStringLiteral("\"Somvara\" pašalinimas"));
        QCOMPARE(p.frm_uninstall.windowTitle(), QStringLiteral("\"Somvara\"  pašalinimas"));
        QCOMPARE(p.frm_end.windowTitle(), QStringLiteral("\"Somvara\" pašalinimas"));
        QCOMPARE(p.frm_1.size(), QSize(629, 382));
        QCOMPARE(p.frm_uninstall.size(), QSize(584, 382));
        QCOMPARE(p.frm_end.size(), QSize(629, 382));

        // Gives the flags in the order close, minimise, maximise, customise. The last one belongs
        // to the check because Qt applies the single button hints only when CustomizeWindowHint is
        // set. The welcome window's {true, true, false, true} therefore means close and minimise
        // without maximise.
        const auto buttons = [](QWidget& w) {
            const Qt::WindowFlags f = w.windowFlags();
            return QList<bool>{f.testFlag(Qt::WindowCloseButtonHint), f.testFlag(Qt::WindowMinimizeButtonHint),
                               f.testFlag(Qt::WindowMaximizeButtonHint), f.testFlag(Qt::CustomizeWindowHint)};
        };
        QCOMPARE(buttons(p.frm_1), (QList<bool>{true, true, false, true}));
        QCOMPARE(buttons(p.frm_uninstall), (QList<bool>{false, false, false, true}));
        QCOMPARE(buttons(p.frm_end), (QList<bool>{false, false, false, true}));

        QVERIFY(p.Child<QPushButton>(p.frm_1, "btn_next")->isDefault());
        QVERIFY(!p.Child<QPushButton>(p.frm_1, "btn_cancel")->isDefault());
        // Either finish button may be the default one, since Enter then finishes in both cases.
        QVERIFY(p.Child<QPushButton>(p.frm_end, "BitBtn1")->isDefault() ||
                p.Child<QPushButton>(p.frm_end, "btn_close")->isDefault());
        // With no height the panel takes up no visible room in the window.
        QCOMPARE(p.Child<QWidget>(p.frm_end, "Panel2")->height(), 0);

        QCOMPARE(p.frm_1.font().family(), QStringLiteral("Arial"));
        QCOMPARE(p.frm_1.font().pointSize(), 9);
        const QFont heading = p.Child<QLabel>(p.frm_end, "lb_end1")->font();
        QCOMPARE(heading.pointSize(), 12);
        QVERIFY(heading.bold());
        // The size also shows that the picture was loaded: a pixmap that failed to load is null
        // and measures 0 by 0.
        QCOMPARE(p.Child<QLabel>(p.frm_1, "Image1")->pixmap().size(), QSize(181, 342));
        QCOMPARE(p.Child<QLabel>(p.frm_end, "Image1")->pixmap().size(), QSize(181, 342));
        QCOMPARE(p.Child<QLabel>(p.frm_uninstall, "Image2")->pixmap().size(), QSize(35, 36));
        auto* bar = p.Child<QProgressBar>(p.frm_uninstall, "ProgressBar1");
        QCOMPARE(bar->size(), QSize(443, 16));
        QCOMPARE(bar->value(), 0);
    }

    void cancelOnWelcome_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("yes");
        // what each answer does is the wizard's rule; these show the button and the close box reach it
        QTest::newRow("Atšaukti, Yes") << false << true;
        QTest::newRow("close box, No") << true << false;
    }

    void cancelOnWelcome()
    {
        QFETCH(bool, closeBox);
        QFETCH(bool, yes);
        Program p;
        p.frm_1.show();
        // Taken before the click, because the counter continues from earlier tests and rows; only
        // the difference of one is meaningful.
        const int asked = Question::Asked();
        // Has to be set before the loop starts, as the question is asked and answered while
        // RunProgram is still running.
        Question::SetNextAnswer(yes);
        // After Yes the program should end by itself, so the long limit only guards against a
        // hang. After No it should go on running, the watchdog's code is the expected result, and
        // 300 ms keep the wait short.
        const int rc = RunProgram(
            [&] {
                if (closeBox)
                    p.frm_1.close();
                else
                    QTest::mouseClick(p.Child<QPushButton>(p.frm_1, "btn_cancel"), Qt::LeftButton);
            },
            yes ? 10000 : 300);
        QCOMPARE(Question::Asked(), asked + 1);
        QCOMPARE(Question::LastText(), QStringLiteral("Atšaukti \"Somvara\" pašalinimą?"));
        QCOMPARE(rc, yes ? 0 : kStillRunning);
        if (!yes)
            QVERIFY(p.frm_1.isVisible());
        QVERIFY(p.system.log.empty());  // nothing was touched
    }

    void enterGoesFromWelcomeThroughProgressToFinal()
    {
        Program p;
        // The label checked at the end names both entries in the other order, _nustatymai.ini
        // before formos/, and marks the folder with a slash.
        p.system.folders[kInstallDir.toStdString()] = {{"formos", true}, {"_nustatymai.ini", false}};
        auto* bar = p.Child<QProgressBar>(p.frm_uninstall, "ProgressBar1");
        auto* status = p.Child<QLabel>(p.frm_uninstall, "lb_info");
        QCOMPARE(status->text(), QStringLiteral("lb_info"));
        bool progressShownAlone = false;
        // Not a value the bar is expected to show: if the hook below never ran, the comparison
        // with 50 fails.
        int progressWhileListing = -1;
        QString statusWhileListing;
        // The fake calls this from inside the removal, so windows, bar and status are seen as they
        // are at that step. The values are stored and checked after the loop, when the bar already
        // stands at 100 and the status at "Pabaiga".
        p.system.onCall = [&](const std::string& call) {
            if (call != "list " + kInstallDir.toStdString())
                return;
            progressShownAlone = p.frm_uninstall.isVisible() && !p.frm_1.isVisible() && !p.frm_end.isVisible();
            progressWhileListing = bar->value();
            statusWhileListing = status->text();
        };
        bool finalShownAlone = false;
        // The second Enter, on the final window, ends the program. Without it the modal wait would
        // last until the watchdog and RunProgram would not return 0.
        WhenShown(&p.frm_end, [&] {
            finalShownAlone = !p.frm_uninstall.isVisible() && !p.frm_1.isVisible();
            PressEnter(&p.frm_end);
        });
        p.frm_1.show();
        QCOMPARE(RunProgram([&] { PressEnter(&p.frm_1); }), 0);
        QVERIFY(progressShownAlone);
        QCOMPARE(progressWhileListing, 50);
        QCOMPARE(statusWhileListing, QStringLiteral("Pagrindinių failų šalinimas"));
        QVERIFY(finalShownAlone);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(status->text(), QStringLiteral("Pabaiga"));
        QCOMPARE(p.system.started.size(), std::size_t{1});
        // the final window names the user's files that stayed
        QCOMPARE(p.Child<QLabel>(p.frm_end, "lb_kept")->text(),
                 QStringLiteral("Jūsų failai palikti aplanke /opt/Orvenda/Somvara: _nustatymai.ini, formos/."));
        QVERIFY(p.Child<QLabel>(p.frm_end, "lb_kept")->wordWrap());
        // the removal asks for its own path before it reads the product key
        const auto keyRead = std::find_if(p.system.log.begin(), p.system.log.end(),
                                          [](const std::string& call) { return call.rfind("read ", 0) == 0; });
        // Counts from the first "read " entry on, so a "self" logged earlier is left out and
        // exactly one may follow. If nothing was read, keyRead is the end of the log, the count is
        // 0 and the check fails.
        QCOMPARE(std::count(keyRead, p.system.log.end(), "self"), 1);
    }

    void everyWayOfClosingTheFinalWindowDeletesOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("thenClose");
        QTest::newRow("Baigta") << "BitBtn1" << false;
        QTest::newRow("hidden Baigta") << "btn_close" << false;
        QTest::newRow("closed") << "" << true;
    }

    void everyWayOfClosingTheFinalWindowDeletesOnce()
    {
        QFETCH(QString, button);
        QFETCH(bool, thenClose);
        Program p;
        // The action runs while the final window waits, so the result 0 below shows that this way
        // of closing it ends the program.
        WhenShown(&p.frm_end, [&] {
            if (!button.isEmpty())
                p.Child<QPushButton>(p.frm_end, button.toLatin1())->click();
            if (thenClose)
                p.frm_end.close();
        });
        p.frm_1.show();
        // Starts the removal with the mouse, whereas the walk through all three windows uses
        // Enter; btn_next is thus covered both ways.
        QCOMPARE(RunProgram([&] { QTest::mouseClick(p.Child<QPushButton>(p.frm_1, "btn_next"), Qt::LeftButton); }), 0);
        QCOMPARE(p.system.started.size(), std::size_t{1});
    }

    void cancelDuringRemoval_data()
    {
        QTest::addColumn<bool>("yes");
        // the progress window's button reaches the question while the removal runs
        QTest::newRow("Yes: the removal ends, nothing waits, no self-deletion") << true;
    }

    void cancelDuringRemoval()
    {
        QFETCH(bool, yes);
        Program p;
        // Uses the listing of the install folder as a sign that the removal is under way. The hook
        // is called from inside that step, so the click is only queued here and not made at once.
        p.system.onCall = [&](const std::string& call) {
            if (call != "list " + kInstallDir.toStdString())
                return;
            // The answer is set before the click is queued, so it is ready when the question comes
            // up.
            Question::SetNextAnswer(yes);
            // the click waits for the removal to let pending events through
            QTimer::singleShot(
                0, [&] { QTest::mouseClick(p.Child<QPushButton>(p.frm_uninstall, "btn_cancel"), Qt::LeftButton); });
        };
        // Only after No does the final window wait, and only then is an Enter needed to end the
        // program.
        if (!yes)
            WhenShown(&p.frm_end, [&] { PressEnter(&p.frm_end); });
        const int asked = Question::Asked();
        p.frm_1.show();
        // The result 0 shows that the program ended by itself and was not stopped by the watchdog.
        QCOMPARE(RunProgram([&] { PressEnter(&p.frm_1); }), 0);
        QCOMPARE(Question::Asked(), asked + 1);
        QVERIFY(std::find(p.system.log.begin(), p.system.log.end(),
                          "rmdir /home/u/.local/share/applications/Orvenda/") != p.system.log.end());
        // The self-deletion is the program counted here: none after Yes, one after No.
        QCOMPARE(p.system.started.size(), static_cast<std::size_t>(yes ? 0 : 1));
    }

    void theProgressWindowCannotBeClosed()
    {
        Program p;
        p.frm_uninstall.show();
        // close() returns false when the window refuses the close event, and the window then stays
        // visible.
        QVERIFY(!p.frm_uninstall.close());
        QVERIFY(p.frm_uninstall.isVisible());
        // Escape is tried separately because a QDialog handles it as a reject, not as a close, so
        // refusing the close event alone would not stop it.
        QTest::keyClick(&p.frm_uninstall, Qt::Key_Escape);
        QVERIFY(p.frm_uninstall.isVisible());
    }

    void missingWindowsAreCreatedWhenNeeded()
    {
        // Built by hand instead of through Program, which would create all three windows at once.
        // Here only frm_1 exists at the start, and WizardWindows has to provide the others during
        // the removal.
        testing::FakeSystem system;
        Removal removal(system, PosixNames());
        WizardWindows windows(removal);
        Tfrm_1 frm_1(windows);
        frm_1.show();
        QTimer finder;
        // The test holds no pointer to a final window created on demand, so it looks for one by
        // object name among the top-level widgets. The timer keeps firing until the window is
        // gone, so Enter may arrive more than once; the check for one started program holds all
        // the same.
        QObject::connect(&finder, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frm_end" && w->isVisible())
                    PressEnter(w);
        });
        finder.start(10);
        QCOMPARE(RunProgram([&] { PressEnter(&frm_1); }), 0);
        QCOMPARE(system.started.size(), std::size_t{1});
    }
};

}  // namespace somvara::uninstall

// Provides main() with the QApplication that widgets need. The moc file is included because the
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(somvara::uninstall::WizardTest)
#include "wizard_test.moc"
