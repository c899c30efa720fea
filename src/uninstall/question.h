#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace somvara::uninstall {

// The Yes/No question. Tests give the answer beforehand, so no box blocks them.
class Question {
public:
    static bool Ask(QWidget* parent, const QString& text);

    static void SetNextAnswer(bool yes);
    static int Asked();
    static QString LastText();

private:
    static inline std::optional<bool> nextAnswer_;
    static inline int asked_ = 0;
    static inline QString lastText_;
};

}  // namespace somvara::uninstall
