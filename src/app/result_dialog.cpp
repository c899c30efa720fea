/*
 * Builds the whole dialog in its constructor, from the path at the top to the buttons at the
 * bottom. The texts of the result are copied into the widgets, so result is needed just while
 * constructing, but the button handlers keep a reference to actions, which must outlive the
 * dialog. The warnings can be copied from the context menu or with the copy key, and both ways end
 * in CopyWarnings.
 */
#include "app/result_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace somvara {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Push buttons in a dialog are auto-default unless told otherwise, and the default would then
// follow the focus. With that off, Enter keeps meaning the one button set as default.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ResultDialog::ResultDialog(QWidget* parent, const desktop::WrittenResult& result, desktop::ResultActions& actions)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_result"));
    setWindowTitle(Text(result.title));
    auto* layout = new QVBoxLayout(this);

    auto* path = new QLineEdit(Text(result.path), this);
    path->setObjectName(QStringLiteral("ed_path"));
    path->setReadOnly(true);
    // A new line edit has its cursor at the end and would show the tail of a long path; this shows
    // its start.
    path->setCursorPosition(0);
    layout->addWidget(new QLabel(QStringLiteral("Deklaracija įrašyta į:"), this));
    layout->addWidget(path);
    if (!result.kept.empty()) {
        auto* kept = new QLabel(Text(result.kept), this);
        kept->setObjectName(QStringLiteral("lb_kept"));
        kept->setWordWrap(true);
        kept->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(kept);
    }

    // Numbers the labels from 1: lb_annex_1, lb_annex_2 and so on.
    int annex = 0;
    for (const std::string& line : result.annexLines) {
        auto* label = new QLabel(Text(line), this);
        label->setObjectName(QStringLiteral("lb_annex_%1").arg(++annex));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }

    auto* headline = new QLabel(Text(result.warningsHeadline), this);
    headline->setObjectName(QStringLiteral("lb_warnings"));
    layout->addWidget(headline);
    warnings_ = new QListWidget(this);
    warnings_->setObjectName(QStringLiteral("lst_warnings"));
    warnings_->setWordWrap(true);
    warnings_->setTextElideMode(Qt::ElideNone);
    warnings_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    warnings_->setMinimumSize(520, 180);
    // Without warnings the headline stands in the list too, so the list is not blank and there is
    // a line to copy.
    if (result.warnings.empty()) {
        warnings_->addItem(Text(result.warningsHeadline));
    } else {
        for (const std::string& warning : result.warnings)
            warnings_->addItem(Text(warning));
    }
    // ActionsContextMenu builds the menu from the actions added to the list. The action has no
    // shortcut of its own; the key is handled in eventFilter.
    auto* copy = new QAction(QStringLiteral("Kopijuoti"), warnings_);
    warnings_->addAction(copy);
    warnings_->installEventFilter(this);
    warnings_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, [this] { CopyWarnings(); });
    // The stretch of 1 gives the list the spare height when the dialog grows.
    layout->addWidget(warnings_, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button(this, desktop::kResultOkButton, desktop::kResultOkCaption);
    ok->setDefault(true);
    QPushButton* summary = Button(this, desktop::kResultSummaryButton, desktop::kResultSummaryCaption);
    summary->setEnabled(result.hasSummary);
    QPushButton* folder = Button(this, desktop::kResultFolderButton, desktop::kResultFolderCaption);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(summary);
    buttons->addWidget(folder);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // These two leave the dialog open, so a user can view the summary, open the folder and still
    // read the warnings.
    connect(summary, &QPushButton::clicked, this, [&actions] { actions.ViewSummary(); });
    connect(folder, &QPushButton::clicked, this, [&actions] { actions.OpenFolder(); });
    ok->setFocus();
}

// Returning true keeps the key from the list view, whose own handling would put just the current
// item on the clipboard over the text set here.
bool ResultDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == warnings_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyWarnings();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ResultDialog::CopyWarnings()
{
    // the chosen lines, or all of them when none is chosen
    QStringList lines;
    // Goes by row and not by order of selection: choosing the third line and then the first still
    // copies the first one first.
    for (int i = 0; i < warnings_->count(); ++i)
        if (warnings_->item(i)->isSelected())
            lines << warnings_->item(i)->text();
    if (lines.isEmpty())
        for (int i = 0; i < warnings_->count(); ++i)
            lines << warnings_->item(i)->text();
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

}  // namespace somvara
