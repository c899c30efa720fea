#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "desktop/front_end.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QUrl;
class QWidget;

namespace somvara {

using MessageKind = desktop::MessageKind;

// A modal message with an OK button.
struct Message {
    MessageKind kind = MessageKind::Error;
    QString text;
    // the reason of an error, shown under the text
    QString detail;
    // a long list (the check's findings), shown behind the box's details button
    QString details;
    // a second button that does something; empty: OK only
    QString action;
};

// What an open-file dialog asks for.
struct FileQuestion {
    QString title;
    QString startFolder;
    QString filter;
};

// Every modal question the window asks goes through here, so tests can answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // True when the user chose the message's action button.
    virtual bool Show(QWidget* parent, const Message& message) = 0;
    // Full path of the chosen file, none when the user cancels.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const FileQuestion& question) = 0;
    // Shows a dialog modally and returns its result.
    virtual int RunModal(QDialog& dialog) = 0;

    void ShowMessage(QWidget* parent, MessageKind kind, const QString& text, const QString& detail = {})
    {
        Show(parent, Message{kind, text, detail, {}, {}});
    }
};

// The desktop's "open": folders, the written declaration and the maker's web page.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // True when the desktop handed the address to a program.
    virtual bool Open(const QUrl& url) = 0;
};

// The boxes the real dialogs show, built apart so they can be looked at without running them.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message);
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const FileQuestion& question);

class QtUserDialogs : public UserDialogs {
public:
    bool Show(QWidget* parent, const Message& message) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const FileQuestion& question) override;
    int RunModal(QDialog& dialog) override;
};

class QtDesktopShell : public DesktopShell {
public:
    bool Open(const QUrl& url) override;
};

}  // namespace somvara
