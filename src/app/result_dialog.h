#pragma once

#include <QDialog>

#include "desktop/front_end.h"

class QListWidget;

namespace somvara {

// The window after a declaration is written: where it went, each annex's rows, pages and
// totals, the warnings as a list that wraps and copies, and its three buttons.
class ResultDialog : public QDialog {
public:
    ResultDialog(QWidget* parent, const desktop::WrittenResult& result, desktop::ResultActions& actions);

protected:
    // Ctrl+C in the list copies its lines, whether or not the window is the active one
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CopyWarnings();

    QListWidget* warnings_ = nullptr;
};

}  // namespace somvara
