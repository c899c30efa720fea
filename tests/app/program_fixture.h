/*
 * Gives a test a temporary program folder, fake dialogs and shell, and a real main window working
 * on them. Files the window should find are written before Start, and what it stored is read back
 * from disk. Controls are looked up by object name, so renaming one in the window breaks the tests
 * that use it.
 */
#pragma once

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/paths.h"
#include "fakes.h"

namespace somvara::testing {

// A program folder of its own, the fakes answering the window, and the window itself.
struct Program {
    // Members are destroyed in reverse order: the window goes first, while the fakes and the
    // folder it works with still exist.
    QTemporaryDir folder;
    FakeDialogs dialogs;
    FakeShell shell;
    std::unique_ptr<Tfrm_export_xml> window;

    QString Path(const QString& name) const { return folder.filePath(name); }

    void Start()
    {
        window = std::make_unique<Tfrm_export_xml>(ToPath(folder.path()), dialogs, shell);
        window->show();
    }

    template <typename T>
    T* Find(const char* name) const
    {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        // Aborts the whole test run, so callers can use the pointer without a check.
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        // A missing file and an empty one both give empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // the stored payer index, none when the settings file holds no value
    QString StoredPayer() const
    {
        return QSettings(Path("_nustatymai.ini"), QSettings::IniFormat).value("NUSTATYMAI/asmuo").toString();
    }
};

}  // namespace somvara::testing
