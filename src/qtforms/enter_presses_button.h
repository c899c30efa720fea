#pragma once

class QWidget;

namespace somvara {

// Enter and the keypad's Enter press the focused button of the form, as on Windows;
// Qt presses a button with Space only, unless it is a dialog's default.
void LetEnterPressFocusedButton(QWidget& form);

}  // namespace somvara
