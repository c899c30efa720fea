/*
 * Installs one event filter, owned by the form, on the push buttons the form holds at the time of
 * the call; buttons added later are not covered.
 */
#include "qtforms/enter_presses_button.h"

#include <QKeyEvent>
#include <QPushButton>

namespace somvara {

namespace {

class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl, Shift
        // or Alt held the key goes on to the button.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        if (button->isEnabled())
            button->click();
        return true;
    }
};

}  // namespace

void LetEnterPressFocusedButton(QWidget& form)
{
    auto* filter = new EnterPressesButton(&form);
    for (QPushButton* button : form.findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

}  // namespace somvara
