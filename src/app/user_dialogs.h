#pragma once

#include <QString>
#include <optional>

class QDialog;
class QUrl;
class QWidget;

namespace somvara {

enum class MessageKind { Error, Information };

// Every modal question the window asks goes through here, so tests can answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message with one OK button; `detail` (the reason of an error) is shown under the text.
    virtual void ShowMessage(QWidget* parent, MessageKind kind, const QString& text,
                             const QString& detail = {}) = 0;
    // Full path of the chosen file, none when the user cancels.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) = 0;
    // Shows a dialog modally and returns its result.
    virtual int RunModal(QDialog& dialog) = 0;
};

// The desktop's "open": folders, the written declaration and the maker's web page.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // True when the desktop handed the address to a program.
    virtual bool Open(const QUrl& url) = 0;
};

class QtUserDialogs : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, MessageKind kind, const QString& text, const QString& detail) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) override;
    int RunModal(QDialog& dialog) override;
};

class QtDesktopShell : public DesktopShell {
public:
    bool Open(const QUrl& url) override;
};

}  // namespace somvara
