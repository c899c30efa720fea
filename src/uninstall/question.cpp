/*
 * Puts a Yes/No question in a modal box, or returns an answer set beforehand without showing one,
 * and in both cases first counts the call and keeps its text.
 */
#include "uninstall/question.h"

#include <QMessageBox>
#include <QPushButton>

namespace somvara::uninstall {

bool Question::Ask(QWidget* parent, const QString& text)
{
    ++asked_;
    lastText_ = text;
    if (nextAnswer_) {
        const bool yes = *nextAnswer_;
        // A prepared answer serves one question; the next call shows the box unless another is
        // set.
        nextAnswer_.reset();
        return yes;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Patvirtinimas"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Taip"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Ne"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void Question::SetNextAnswer(bool yes) { nextAnswer_ = yes; }
int Question::Asked() { return asked_; }
QString Question::LastText() { return lastText_; }

}  // namespace somvara::uninstall
