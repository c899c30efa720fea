#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace somvara::uninstall {

class Removal;

// looks up a window by its name and creates it (owned by `owner`) when missing
template <class Form>
Form* LookUpWindow(const QString& name, Removal& removal, QWidget* owner)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            if (auto* form = qobject_cast<Form*>(w))
                return form;
    return new Form(removal, owner);
}

void CenterOnScreen(QWidget& window);
void PaintBackground(QWidget& widget, const QColor& colour);
QColor ButtonFace();

// asks whether to cancel; Yes tells the application to terminate
bool AskCancel(QWidget* parent);

}  // namespace somvara::uninstall
