/*
 * Sends StatusFeedback the reports of a reading phase and a writing phase from one test body, then
 * checks which texts reached a paint event and where the bar ended. A text that was set on the
 * label but replaced before a paint does not count, because the event filter records the label's
 * text on Paint events alone. The filter has to be installed before the first Show, or the opening
 * text would be missed.
 */
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/status_feedback.h"

using somvara::StatusFeedback;

namespace {

// Records the status text each time the label is actually painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel& label) : label_(label) { label.installEventFilter(this); }
    QStringList texts;

protected:
    // A filter runs before the label handles the event; returning false lets the label go on and
    // paint itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &label_ && event->type() == QEvent::Paint)
            texts.append(label_.text());
        return false;
    }

private:
    QLabel& label_;
};

}  // namespace

class StatusFeedbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lastTextOfEachPhaseIsShownAndRepaintsAreFew()
    {
        QWidget window;
        auto* label = new QLabel(&window);
        auto* bar = new QProgressBar(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintedTexts painted(*label);

        StatusFeedback feedback(*label, *bar);
        feedback.Show("Patikrinimas");
        int reports = 0;
        for (int line = 1; line <= 20000; ++line, ++reports)
            feedback.LineRead(line);
        // the second sheet read beside the first reports only now and then
        for (int line : {7000, 14000}) {
            feedback.LineRead(line);
            ++reports;
        }
        feedback.Flush();
        feedback.ExportStarted(3500);
        for (std::size_t row = 1; row <= 3000; ++row, ++reports)
            feedback.RowWritten(row);
        // The row count starts again at 1 for the second batch, yet the bar must end at 3000 + 500
        // = 3500.
        for (std::size_t row = 1; row <= 500; ++row, ++reports)
            feedback.RowWritten(row);
        feedback.Flush();

        for (const char* text : {"Patikrinimas", "Patikriname įrašus: 20000", "Patikriname įrašus: 14000",
                                 "Iš viso: 3500", "Eksportuojame 3000 įrašą", "Eksportuojame 500 įrašą"})
            QVERIFY2(painted.texts.contains(QString::fromUtf8(text)), text);
        QCOMPARE(painted.texts.last(), QStringLiteral("Eksportuojame 500 įrašą"));
        // There are 20000 + 2 + 3000 + 500 = 23502 reports, so fewer than 1175 paints pass.
        QVERIFY2(painted.texts.size() < reports / 20, qPrintable(QString::number(painted.texts.size())));
        QCOMPARE(bar->maximum(), 3500);
        QCOMPARE(bar->value(), 3500);
    }
};

QTEST_MAIN(StatusFeedbackTest)
#include "status_feedback_test.moc"
