#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "program_fixture.h"

using somvara::MessageKind;
using somvara::QtDesktopShell;
using somvara::testing::Program;

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. A failed QCOMPARE or QVERIFY returns from its slot at once, so anything
// that must be undone has to be undone before the checks.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutAndFirstState()
    {
        Program program;
        program.Start();
        auto& window = *program.window;
        QCOMPARE(window.objectName(), QStringLiteral("frm_export_xml"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Somvara"));
        QCOMPARE(window.size(), QSize(725, 617));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(255, 251, 240));
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        // The geometry is compared exactly, overlaps included: Panel2 ends at 79 + 330 = 409 while
        // Panel1 starts at 407, and the status bar starts at 598 and ends at 617, the window's
        // height.
        QCOMPARE(program.Find<QWidget>("Panel2")->geometry(), QRect(0, 79, 725, 330));
        QCOMPARE(program.Find<QWidget>("Panel1")->geometry(), QRect(0, 407, 725, 192));
        QCOMPARE(program.Find<QStatusBar>("StatusBar1")->geometry(), QRect(0, 598, 725, 19));
        QCOMPARE(program.Button("btn_gpm312")->text(), QStringLiteral("Formuoti formą  (GPM312.ffdata)"));
        QCOMPARE(program.Button("btn_gpm312")->geometry(), QRect(28, 22, 310, 43));
        QCOMPARE(program.Button("btn_papildyti")->text(), QStringLiteral("Papildyti formą  (*.ffdata)"));
        QCOMPARE(program.Button("btn_open")->toolTip(), QStringLiteral("Pasirinkti dokumentą"));
        QCOMPARE(program.Find<QProgressBar>("ProgressBar1")->geometry(), QRect(28, 276, 667, 16));

        // Both form buttons need a chosen workbook, so they start disabled; the buttons in the
        // loop work without one. Passing the name to QVERIFY2 tells which button failed.
        QVERIFY(!program.Button("btn_gpm312")->isEnabled());
        QVERIFY(!program.Button("btn_papildyti")->isEnabled());
        for (const char* name : {"btn_new", "btn_template", "btn_open", "btn_valyti", "btn_formos", "btn_close"})
            QVERIFY2(program.Button(name)->isEnabled(), name);
        // no payer file, so no payer to edit
        QVERIFY(!program.Button("btn_koreguoti")->isEnabled());
        QCOMPARE(program.Text("lb_dok_pav"), QStringLiteral("Dokumentas nepasirinktas"));
        QCOMPARE(program.Text("lb_action"), QString());
        QCOMPARE(program.Find<QProgressBar>("ProgressBar1")->value(), 0);
        QCOMPARE(program.Text("lb_copyright"), QStringLiteral(SOMVARA_MAKER_NAME));
    }

    // The expected list is worked out from today's date, so the test stays valid from year to
    // year. Run in 2025, it expects 2020 to 2025, which is 2025 - 2020 + 1 = 6 entries, with 2024
    // selected.
    void taxYearsRunToThisYearWithLastYearChosen()
    {
        Program program;
        program.Start();
        QComboBox* years = program.Combo("dt_metai");
        const int thisYear = QDate::currentDate().year();
        QCOMPARE(years->itemText(0), QStringLiteral("2020"));
        QCOMPARE(years->itemText(years->count() - 1), QString::number(thisYear));
        QCOMPARE(years->count(), thisYear - 2020 + 1);
        QCOMPARE(years->currentText(), QString::number(thisYear - 1));
    }

    void startUp_data()
    {
        QTest::addColumn<QByteArray>("settings");  // empty: no settings file
        QTest::addColumn<QByteArray>("payers");    // empty: no payer file
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("code");  // "-": no code held
        // The middle payer has no semicolon and no code, yet it still takes up a row. The final
        // line break must not add a fourth entry.
        const QByteArray three = "UAB Alfa;111\r\nUAB Beta\r\nUAB Gama;333\r\n";
        // which index start-up chooses is the behaviour's, tested without a toolkit; these show that
        // the list, its selection and the payer's code reach the widgets
        QTest::newRow("nothing at all") << QByteArray() << QByteArray() << -1 << "-";
        // The stored value is a zero-based index: 2 picks the third line, whose code is 333. A
        // list that skipped the payer without a code would not give this result.
        QTest::newRow("stored index") << QByteArray("[NUSTATYMAI]\r\nasmuo=2\r\n") << three << 2 << "333";
        // The list is still filled with three payers here; only the selection and the code are
        // absent. This row also uses bare line feeds where the one above uses CRLF.
        QTest::newRow("minus one selects nothing") << QByteArray("[NUSTATYMAI]\nasmuo=-1\n") << three << -1 << "-";
    }
    void startUp()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, payers);
        QFETCH(int, selected);
        QFETCH(QString, code);
        Program program;
        // An empty column means the file is not created at all, which is a different case from a
        // file with no content.
        if (!settings.isEmpty())
            program.WriteFile("_nustatymai.ini", settings);
        if (!payers.isEmpty())
            program.WriteFile("asmenys.txt", payers);
        // Start comes after both writes because the list and the selection are filled from these
        // files during start-up.
        program.Start();
        QComboBox* payerList = program.Combo("cb_asmuo");
        QCOMPARE(payerList->count(), payers.isEmpty() ? 0 : 3);
        QCOMPARE(payerList->currentIndex(), selected);
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), code);
        QCOMPARE(program.Button("btn_koreguoti")->isEnabled(), selected >= 0);
        QVERIFY(program.dialogs.messages.empty());
        // start-up only reads the settings
        QCOMPARE(program.ReadFile("_nustatymai.ini"), settings);
    }

    void choosingAndClearingWorkbook()
    {
        Program program;
        program.Start();
        const QString workbook = program.Path("mokejimai.xlsx");
        // One queued answer serves one dialog. The second click on btn_open below has no answer
        // waiting, so it counts as a cancel.
        program.dialogs.AnswerFile(workbook);
        QTest::mouseClick(program.Button("btn_open"), Qt::LeftButton);
        QCOMPARE(program.dialogs.fileFilters, QStringList{"XLS, XLSX, ODS (*.xls *.xlsx *.ods)"});
        QCOMPARE(program.Text("lb_dok_pav"), QStringLiteral("mokejimai.xlsx"));
        QCOMPARE(program.window->ChosenWorkbook().value_or(""), workbook);
        QVERIFY(program.Button("btn_gpm312")->isEnabled());
        QVERIFY(program.Button("btn_papildyti")->isEnabled());

        // cancelling the dialog drops the earlier choice
        QTest::mouseClick(program.Button("btn_open"), Qt::LeftButton);
        QCOMPARE(program.Text("lb_dok_pav"), QStringLiteral("Dokumentas nepasirinktas"));
        QVERIFY(!program.window->ChosenWorkbook());
        QVERIFY(!program.Button("btn_gpm312")->isEnabled());
        QVERIFY(!program.Button("btn_papildyti")->isEnabled());

        // The cancel left nothing chosen, so a workbook is picked again to give btn_valyti
        // something to clear.
        program.dialogs.AnswerFile(workbook);
        QTest::mouseClick(program.Button("btn_open"), Qt::LeftButton);
        QTest::mouseClick(program.Button("btn_valyti"), Qt::LeftButton);
        QCOMPARE(program.Text("lb_dok_pav"), QStringLiteral("Dokumentas nepasirinktas"));
        QVERIFY(!program.window->ChosenWorkbook());
        QVERIFY(!program.Button("btn_gpm312")->isEnabled());
    }

    void fileDialogsSayWhatToPickAndWhereToStart()
    {
        Program program;
        // the supplement is asked for once a payer is chosen
        program.WriteFile("asmenys.txt", "UAB Alfa;123456789\r\n");
        program.Start();
        const QString otherFolder = program.Path("kiti");
        QVERIFY(QDir(program.folder.path()).mkdir("kiti"));
        // Clicks a button and returns a copy of the newest question, so the result stays valid
        // when later clicks add more. The button must be enabled and really ask something, or the
        // previous question would be returned.
        auto ask = [&](const char* button) {
            QTest::mouseClick(program.Button(button), Qt::LeftButton);
            return program.dialogs.fileQuestions.back();
        };
        const QString workbookTitle = QStringLiteral("Pasirinkite užpildytą GPM312 šabloną");

        // nothing chosen yet: the template folder
        somvara::FileQuestion question = ask("btn_open");
        QCOMPARE(question.title, workbookTitle);
        QCOMPARE(question.startFolder, program.Path("sablonas"));

        // then the folder of the last workbook, also after the choice was cleared
        program.dialogs.AnswerFile(otherFolder + "/mokejimai.xlsx");
        ask("btn_open");
        QTest::mouseClick(program.Button("btn_valyti"), Qt::LeftButton);
        question = ask("btn_open");
        QCOMPARE(question.title, workbookTitle);
        QCOMPARE(question.startFolder, otherFolder);

        // The unanswered question just before this was a cancel, which dropped the workbook and
        // disabled btn_papildyti. Choosing again enables it for the next click.
        program.dialogs.AnswerFile(otherFolder + "/mokejimai.xlsx");
        ask("btn_open");
        question = ask("btn_papildyti");
        QCOMPARE(question.title, QStringLiteral("Pasirinkite papildomą deklaraciją (*.ffdata)"));
        // The supplement dialog starts in its own folder, although the last workbook came from
        // another one.
        QCOMPARE(question.startFolder, program.Path("formos"));
        QCOMPARE(question.filter, QStringLiteral("FFDATA (*.ffdata)"));
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        // The keypad key arrives with KeypadModifier set, so a check for no modifiers at all would
        // wrongly reject it. Ctrl, in the next row, does have to stop the press.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("another key") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pressed);
        Program program;
        program.Start();
        QPushButton* open = program.Button("btn_open");
        open->setFocus();
        QTest::keyClick(open, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The number of file questions shows whether btn_open was pressed. No answer is queued, so
        // the dialog is cancelled and no workbook enables btn_gpm312 for the second half.
        QCOMPARE(program.dialogs.fileQuestions.size(), std::size_t(pressed ? 1 : 0));
        // a disabled button is not pressed, and Enter does not reach the one beside it
        program.Button("btn_gpm312")->setFocus();
        QTest::keyClick(program.Button("btn_gpm312"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The count must not move: for plain Enter it stays at 1, where a press passed on to
        // btn_open would make it 2.
        QCOMPARE(program.dialogs.fileQuestions.size(), std::size_t(pressed ? 1 : 0));
        QVERIFY(program.dialogs.messages.empty());
    }

    void escAndTheCloseButtonCloseTheProgram()
    {
        Program program;
        program.Start();
        // The key goes to the payer list and not to the window, so closing must also work while a
        // child widget has the focus.
        QTest::keyClick(program.Combo("cb_asmuo"), Qt::Key_Escape);
        QVERIFY(!program.window->isVisible());
        // The window is closed by now, so the program is started again before the second way of
        // closing is tried.
        program.Start();
        QTest::mouseClick(program.Button("btn_close"), Qt::LeftButton);
        QVERIFY(!program.window->isVisible());
    }

    void desktopShellGoesByTheOpenersExitStatus_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("opened") << 0;
        QTest::newRow("no method available") << 3;
    }
    // Puts a small script named xdg-open at the front of PATH and lets the real shell class run
    // it. The script logs its first argument and exits with the row's code, so both the path
    // passed on and the use of the exit status can be checked.
    void desktopShellGoesByTheOpenersExitStatus()
    {
        QFETCH(int, exitCode);
        QTemporaryDir folder;
        const QString log = folder.filePath("log");
        QFile script(folder.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(log).arg(exitCode).toUtf8());
        // The script has to be closed before it is run: this writes out its buffered text, and
        // Linux refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", folder.path().toUtf8() + ':' + path);
        // The space in the name checks that the path reaches the opener as one argument.
        const QString file = folder.filePath("GPM312 santrauka.html");
        const bool opened = QtDesktopShell().Open(QUrl::fromLocalFile(file));
        // PATH is restored before any check, since a failing check leaves the slot and later tests
        // would then inherit the changed value.
        qputenv("PATH", path);
        QCOMPARE(opened, exitCode == 0);
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // An exact match means the opener ran once and got a plain local path, not a file URL with
        // the space encoded as %20.
        QCOMPARE(QString::fromUtf8(written.readAll()), file + '\n');
    }

    // The two folders are treated differently: a missing template folder is passed to the shell
    // without being created, while the forms folder is created on the first click. The second
    // click on btn_formos covers the case where it already exists.
    void foldersAreOpened()
    {
        Program program;
        program.Start();
        QTest::mouseClick(program.Button("btn_template"), Qt::LeftButton);
        QVERIFY(!QDir(program.Path("sablonas")).exists());
        QTest::mouseClick(program.Button("btn_formos"), Qt::LeftButton);
        QVERIFY(QDir(program.Path("formos")).exists());
        QTest::mouseClick(program.Button("btn_formos"), Qt::LeftButton);
        QCOMPARE(program.shell.opened.size(), std::size_t(3));
        QCOMPARE(program.shell.opened[0], QUrl::fromLocalFile(program.Path("sablonas") + "/"));
        QCOMPARE(program.shell.opened[1], QUrl::fromLocalFile(program.Path("formos") + "/"));
        QCOMPARE(program.shell.opened[2], program.shell.opened[1]);
        QVERIFY(program.dialogs.messages.empty());
    }

    void folderNotOpenedIsSaid()
    {
        Program program;
        program.Start();
        program.shell.succeeds = false;
        QTest::mouseClick(program.Button("btn_template"), Qt::LeftButton);
        QCOMPARE(program.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(program.dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(program.dialogs.messages[0].text,
                 "Neįmanoma atidaryti aplanko " + QDir::toNativeSeparators(program.Path("sablonas")));
        // The detail reports a missing folder, which fits because nothing in this test creates it.
        QCOMPARE(program.dialogs.messages[0].detail, QStringLiteral("Tokio aplanko nėra."));
    }

    // Uses the real dialogs, so a real modal box opens and blocks its caller in a nested event
    // loop. A timer keeps firing inside that loop, records the box and accepts it, without which
    // the test would hang.
    void readOnlyWarningStandsOverTheShownWindow()
    {
        QTemporaryDir root;
        QFile file(root.filePath("failas"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // a path through a file: a folder no one may write, root too
        const QString unwritable = root.filePath("failas/programa");
        somvara::QtUserDialogs dialogs;
        somvara::testing::FakeShell shell;
        somvara::Tfrm_export_xml window(somvara::ToPath(unwritable), dialogs, shell);
        window.move(130, 90);
        QRect box;
        QWidget* boxParent = nullptr;
        bool windowShown = false;
        QString text;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &window, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks before the box is visible are ignored, because its position is not settled
            // until then. Ticks after it has closed end here too.
            if (!shown || !shown->isVisible())
                return;
            // Everything is noted before accept, because the box may be gone once its caller
            // carries on.
            box = shown->frameGeometry();
            boxParent = shown->parentWidget();
            windowShown = window.isVisible();
            text = shown->text();
            shown->accept();
        });
        // The timer starts before show, so the box is caught whether it opens during that call or
        // later from the event loop.
        poll.start(20);
        window.show();
        // The text also serves as the signal that the box was seen. QTRY_VERIFY keeps processing
        // events while it waits.
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY(text.contains(unwritable));
        QCOMPARE(boxParent, &window);
        QVERIFY(windowShown);
        // centred over the window, not at the screen's corner
        const QPoint offset = box.center() - window.frameGeometry().center();
        // A few pixels are allowed for rounding and window frames: an offset of 2,1 sums to 3 and
        // passes, while 3,2 sums to 5 and fails.
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void comingForwardShowsAMinimisedWindowAgain()
    {
        Program program;
        program.Start();
        program.window->showMinimized();
        // Confirms that the window really was minimised, as otherwise the checks after ComeForward
        // would prove nothing.
        QVERIFY(program.window->isMinimized());
        program.window->ComeForward();
        QVERIFY(!program.window->isMinimized());
        QVERIFY(program.window->isVisible());
    }

    void makersLabel()
    {
        Program program;
        program.Start();
        auto* label = program.Find<QLabel>("lb_copyright");
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QTest::mouseMove(label, QPoint(2, 2));
        // A hand-built move event is sent straight to the label, so the hover check does not
        // depend on the platform delivering pointer movement.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(label->font().bold());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        // Leaving undoes the colour and the bold font but not the pointing hand, which stays for
        // as long as the label is a link.
        QCoreApplication::sendEvent(label, &leave);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QVERIFY(!label->font().bold());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(program.shell.opened.size(), std::size_t(1));
        QCOMPARE(program.shell.opened[0], QUrl(QStringLiteral(SOMVARA_MAKER_URL)));
    }

    void changingPayerOrYearStoresPayer()
    {
        Program program;
        program.WriteFile("asmenys.txt", "A;1\r\nB;2\r\nC;3\r\n");
        program.Start();
        // Start-up must not have written the settings, so the file read further down can only come
        // from the change of payer.
        QVERIFY(!QFile::exists(program.Path("_nustatymai.ini")));
        QTest::keyClick(program.Combo("cb_asmuo"), Qt::Key_Down);
        QCOMPARE(program.Combo("cb_asmuo")->currentIndex(), 1);
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), QStringLiteral("2"));
        // The position is stored and not the code: B is at index 1, while its code is 2.
        QCOMPARE(program.StoredPayer(), QStringLiteral("1"));

        // a change of year reloads the list from the file and stores the payer again
        program.WriteFile("asmenys.txt", "A;1\r\nBB;22\r\nC;3\r\n");
        // With the file removed, finding a stored payer again proves that the change of year wrote
        // it.
        QFile::remove(program.Path("_nustatymai.ini"));
        QTest::keyClick(program.Combo("dt_metai"), Qt::Key_Up);
        // The selection is kept by position over the reload, so index 1 now shows the rewritten
        // second line.
        QCOMPARE(program.Combo("cb_asmuo")->currentText(), QStringLiteral("BB"));
        QCOMPARE(program.window->SelectedPayerCode().value_or("-"), QStringLiteral("22"));
        QCOMPARE(program.StoredPayer(), QStringLiteral("1"));
    }
};

// Generates a main function that creates the application object and runs the class. The moc output
// is included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
