#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace somvara::uninstall {

class Removal;

// looks up a window by its name and creates it (owned by `owner`) when missing
template <class Form>
Form* lookUpWindow(const QString& name, Removal& removal, QWidget* owner) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name)
      if (auto* form = qobject_cast<Form*>(w)) return form;
  return new Form(removal, owner);
}

void centerOnScreen(QWidget& window);
void paintBackground(QWidget& widget, const QColor& colour);
QColor buttonFace();

// asks whether to cancel; Yes tells the application to terminate
bool askCancel(QWidget* parent);

}  // namespace somvara::uninstall
