#pragma once

#include <QDialog>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

#include "app/user_dialogs.h"

namespace somvara::testing {

struct ShownMessage {
    MessageKind kind;
    QString text;
    QString detail;
    QString details;
    QString action;
};

// Answers the window's questions from queues the test fills, and records what it asked.
class FakeDialogs : public UserDialogs {
public:
    std::vector<ShownMessage> messages;
    // warning boxes apart: workbooks of many tests carry lines the check warns about
    std::vector<ShownMessage> warnings;
    // runs while a warning box is shown
    std::function<void()> whileWarning;
    // whether the user chooses a message's action button
    bool chooseAction = false;
    // the questions before an odd payer code is stored, kept apart, and the answer to them
    std::vector<ShownMessage> codeQuestions;
    bool storeOddCodes = true;
    std::vector<FileQuestion> fileQuestions;
    QStringList fileFilters;
    // each file dialog takes the next answer; none (or an empty queue) is a cancel
    std::deque<std::function<std::optional<QString>()>> fileAnswers;
    // drives the shown dialog's widgets; the dialog's own result is returned
    std::function<void(QDialog&)> answerDialog;

    bool Show(QWidget*, const Message& message) override
    {
        const ShownMessage shown{message.kind, message.text, message.detail, message.details, message.action};
        if (message.action == QStringLiteral("Įrašyti")) {
            codeQuestions.push_back(shown);
            return storeOddCodes;
        }
        if (message.kind == MessageKind::Warning) {
            warnings.push_back(shown);
            if (whileWarning)
                whileWarning();
            return false;
        }
        messages.push_back(shown);
        return chooseAction && !message.action.isEmpty();
    }

    std::optional<QString> ChooseOpenFile(QWidget*, const FileQuestion& question) override
    {
        fileQuestions.push_back(question);
        fileFilters.append(question.filter);
        if (fileAnswers.empty())
            return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer();
    }

    void AnswerFile(const std::optional<QString>& path)
    {
        fileAnswers.push_back([path] { return path; });
    }

    int RunModal(QDialog& dialog) override
    {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        if (answerDialog)
            answerDialog(dialog);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }
};

class FakeShell : public DesktopShell {
public:
    std::vector<QUrl> opened;
    bool succeeds = true;
    std::function<void()> whileOpening;

    bool Open(const QUrl& url) override
    {
        opened.push_back(url);
        if (whileOpening)
            whileOpening();
        return succeeds;
    }
};

}  // namespace somvara::testing
