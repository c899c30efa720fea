/*
 * Drives a payer entry dialog through synthetic key presses, clipboard pastes and direct SetPayer
 * calls, then reads back field text, the state of OK, a refusal label and the way the dialog
 * finished. Widgets are reached by object name, so those names are part of what is tested. Each
 * test builds its own dialog on the stack and no field text carries over. The clipboard is the one
 * state shared between tests, and those that paste set it first.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "payers/payer_dialog.h"

using somvara::Tfrm_naujas_xml;

namespace {

// keyClicks takes Latin-1 only; each character is typed as its own key press
void Type(QWidget* widget, const QString& text)
{
    // Iterates over UTF-16 units, so a character outside the basic plane would arrive as two
    // separate presses. Empty text sends no event at all, which leaves the field untouched.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row,
// wherever the two stand in the class. Renaming one without the other breaks the pair.
class PayerDialogTest : public QObject {
    Q_OBJECT

    struct Controls {
        QLineEdit* name;
        QLineEdit* code;
        QPushButton* ok;
    };

    // The dialog owns these widgets, so the pointers must not outlive it. findChild gives null
    // when either the object name or the type fails to match.
    static Controls Find(Tfrm_naujas_xml& dialog)
    {
        return {dialog.findChild<QLineEdit*>("ed_pav"), dialog.findChild<QLineEdit*>("ed_im_kodas"),
                dialog.findChild<QPushButton*>("btn_ok")};
    }

private Q_SLOTS:
    void layout()
    {
        Tfrm_naujas_xml dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Asmuo"));
        QCOMPARE(dialog.size(), QSize(560, 216));
        QCOMPARE(dialog.findChild<QPushButton*>("btn_ok")->text(), QStringLiteral("Įvesti"));
        QCOMPARE(dialog.findChild<QPushButton*>("btn_cancel")->text(), QStringLiteral("Atšaukti"));
        QCOMPARE(dialog.findChild<QWidget*>("ed_pav")->geometry(), QRect(216, 25, 313, 24));
        QCOMPARE(dialog.findChild<QWidget*>("ed_im_kodas")->geometry(), QRect(216, 81, 113, 24));
        // No edit has happened yet, so OK must already be disabled when construction ends, not
        // only after a first text change.
        QVERIFY(!Find(dialog).ok->isEnabled());
    }

    void okFollowsBothFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("name only") << "UAB Alfa"
                                   << "" << false;
        QTest::newRow("code only") << ""
                                   << "123" << false;
        QTest::newRow("both") << "UAB Alfa"
                              << "123" << true;
        // Emptiness is judged on untrimmed text: three spaces and "1" are enough to enable OK.
        QTest::newRow("name of spaces counts") << "   "
                                               << "1" << true;
    }
    void okFollowsBothFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        Tfrm_naujas_xml dialog;
        const Controls c = Find(dialog);
        Type(c.name, name);
        Type(c.code, code);
        QCOMPARE(c.ok->isEnabled(), enabled);
        // and again when the edit command fills the fields in
        Tfrm_naujas_xml filled;
        // A second dialog keeps the typed text out of this check. QLineEdit::textEdited is not
        // emitted for text set from code, so an update of OK that relied on it alone could miss
        // this path.
        filled.SetPayer(name, code);
        QCOMPARE(Find(filled).ok->isEnabled(), enabled);
    }

    void typedInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Refused keys drop out one by one while later digits still go in: "a", the space, "-" and
        // "," vanish, leaving 12345.
        QTest::newRow("code takes digits only") << "ed_im_kodas"
                                                << "12a 3-4,5"
                                                << "12345";
        QTest::newRow("code at most 11 digits") << "ed_im_kodas"
                                                << "123456789012345"
                                                << "12345678901";
        QTest::newRow("name at most 45 characters") << "ed_pav" << QString(50, u'Ž') << QString(45, u'Ž');
        QTest::newRow("name without ;") << "ed_pav"
                                        << "A;B"
                                        << "AB";
        // The two control characters, LF, CR and both Unicode separators are dropped without a
        // replacement, while the ordinary space before "P" stays.
        QTest::newRow("name without line breaks or control characters")
            << "ed_pav" << QStringLiteral("Jo\nn\ra\u2028s\u2029 \u0001P\u0085") << "Jonas P";
        QTest::newRow("name takes anything else") << "ed_pav"
                                                  << "UAB \"Ąžuolas\" & Co"
                                                  << "UAB \"Ąžuolas\" & Co";
    }
    void typedInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Tfrm_naujas_xml dialog;
        auto* edit = dialog.findChild<QLineEdit*>(field);
        Type(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    void editingKeysStillWorkInCode()
    {
        Tfrm_naujas_xml dialog;
        auto* code = Find(dialog).code;
        // 1234 becomes 123 after Backspace, then Home and Delete take the 1, leaving 23. A digit
        // filter that swallowed every key without a digit would fail here.
        QTest::keyClicks(code, "1234");
        QTest::keyClick(code, Qt::Key_Backspace);
        QTest::keyClick(code, Qt::Key_Home);
        QTest::keyClick(code, Qt::Key_Delete);
        QCOMPARE(code->text(), QStringLiteral("23"));
    }

    void pastedTextIsChecked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // A paste is refused as a whole: the field stays empty instead of keeping "XY", whereas
        // typing "A;B" keeps "AB".
        QTest::newRow("name with ; refused") << "ed_pav"
                                             << "X;Y"
                                             << "";
        QTest::newRow("name pasted") << "ed_pav"
                                     << "UAB Alfa"
                                     << "UAB Alfa";
        // Each break turns into its own space, so CR LF gives two, and the closing U+2029 leaves a
        // trailing one. Typed breaks are dropped instead.
        QTest::newRow("name's line breaks become spaces")
            << "ed_pav" << QStringLiteral("Jonas\r\nPetraitis\u2028UAB\tX\u2029") << "Jonas  Petraitis UAB X ";
        // Not shortened to "12": one letter rejects the whole paste.
        QTest::newRow("code with letters refused") << "ed_im_kodas"
                                                   << "12a"
                                                   << "";
        QTest::newRow("code pasted") << "ed_im_kodas"
                                     << "987"
                                     << "987";
    }
    void pastedTextIsChecked()
    {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        Tfrm_naujas_xml dialog;
        auto* edit = dialog.findChild<QLineEdit*>(field);
        // Must come before the key press, since Ctrl+V reads whatever the clipboard holds at that
        // moment.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), kept);
    }

    void codeShownInCapitals()
    {
        Tfrm_naujas_xml dialog;
        // Letters get in through SetPayer although typing or pasting them is refused, so the
        // digits rule covers user input only.
        dialog.SetPayer("UAB Alfa", "ab12");
        // text() itself holds the capitals, so they are more than a display style, and PayerLine
        // returns them too.
        QCOMPARE(Find(dialog).code->text(), QStringLiteral("AB12"));
        QCOMPARE(dialog.PayerLine(), QStringLiteral("UAB Alfa;AB12"));
    }

    void escCancels()
    {
        Tfrm_naujas_xml dialog;
        // Without showing it first, the visibility check at the end would pass even if Escape did
        // nothing.
        dialog.show();
        QTest::keyClicks(Find(dialog).name, "UAB Alfa");
        QTest::keyClick(Find(dialog).name, Qt::Key_Escape);
        // Rejected is 0, which is also the result of a dialog that never finished, so the
        // visibility check below is what proves it closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("result");  // -1: the dialog stays open
        QTest::newRow("on OK") << "btn_ok" << int(QDialog::Accepted);
        QTest::newRow("on cancel") << "btn_cancel" << int(QDialog::Rejected);
        // Enter in a line edit has to reach OK, although the button itself has no focus.
        QTest::newRow("in the name field") << "ed_pav" << int(QDialog::Accepted);
        QTest::newRow("in the code field") << "ed_im_kodas" << int(QDialog::Accepted);
    }
    // with a field empty OK is disabled: Enter in a field leaves the dialog open
    void enterInAFieldWaitsForBothFields()
    {
        for (const char* field : {"ed_pav", "ed_im_kodas"}) {
            Tfrm_naujas_xml dialog;
            // The name is filled and the code empty, so OK stays disabled whichever field receives
            // Enter.
            dialog.SetPayer("UAB Alfa", "");
            // -1 matches neither Rejected (0) nor Accepted (1), so it survives only if finished
            // was never emitted.
            int finished = -1;
            connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
            dialog.show();
            QWidget* widget = dialog.findChild<QWidget*>(field);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Return);
            QCOMPARE(finished, -1);
            QVERIFY(dialog.isVisible());
        }
    }

    void refusedSemicolonIsSaid()
    {
        Tfrm_naujas_xml dialog;
        // isVisible is true only when the parents are shown as well, so the label checks below
        // need an open dialog.
        dialog.show();
        auto* refused = dialog.findChild<QLabel*>("lb_refused");
        QVERIFY(refused->isHidden());
        // The semicolon comes last on purpose: a further accepted letter would hide the message
        // again.
        Type(Find(dialog).name, "UAB;");
        QCOMPARE(Find(dialog).name->text(), QStringLiteral("UAB"));
        QVERIFY(refused->isVisible());
        QCOMPARE(refused->text(),
                 QStringLiteral("Kabliataškio „;“ pavadinime būti negali: juo sąraše skiriamas kodas."));
        // the next letter taken hides it; a pasted ";" is said the same
        Type(Find(dialog).name, " A");
        QVERIFY(refused->isHidden());
        QGuiApplication::clipboard()->setText("X;Y");
        QTest::keyClick(Find(dialog).name, Qt::Key_V, Qt::ControlModifier);
        // The refused paste leaves the earlier text as it was, neither cleared nor extended with
        // "XY".
        QCOMPARE(Find(dialog).name->text(), QStringLiteral("UAB A"));
        QVERIFY(refused->isVisible());
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, focused);
        QFETCH(int, result);
        Tfrm_naujas_xml dialog;
        dialog.SetPayer("UAB Alfa", "123");
        int finished = -1;
        connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
        dialog.show();
        // Looked up as QWidget because the rows name both buttons and line edits.
        QWidget* widget = dialog.findChild<QWidget*>(focused);
        QVERIFY(widget);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QCOMPARE(finished, result);
        // Both Accepted and Rejected must also close the window, not merely emit the signal.
        QCOMPARE(dialog.isVisible(), result == -1);
    }
};

// Creates the application object that widgets and the clipboard need, then runs the slots. The moc
// output is included after it because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(PayerDialogTest)
#include "payer_dialog_test.moc"
