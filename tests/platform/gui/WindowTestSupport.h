#pragma once
// What window tests do as the user would, offscreen: focus as a click gives
// it (keys reach the focused control, leaving a control runs its exit
// check), clicks, choices and dates; and what they read back from the
// controls and the dialog responder.
#include "Controls.h"
#include "DialogResponder.h"
#include "GuiTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

inline void Activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
}

// The window becomes the active one with the focus on control; false when
// the window system never activates it.
inline bool ActivateAt(QWidget& window, QWidget* control) {
  QApplication::setActiveWindow(&window);
  control->setFocus();
  return QTest::qWaitForWindowActive(&window);
}

inline void Focus(QWidget* control) {
  control->setFocus();
  QApplication::processEvents();
}

// The focus moves from control to the next one, as Tab does.
inline void Leave(QWidget* control, QWidget* next) {
  Focus(control);
  Focus(next);
}

// A click on a check box or radio button hits its box, not the empty space
// right of its caption.
inline void Click(QAbstractButton* button) {
  const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                    boxed ? QPoint(6, button->height() / 2) : button->rect().center());
}

// The user's choice of an item from a drop-down list.
inline void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// The user changes a date picker's date (the picker's own setters are
// code's and run nothing).
inline void UserSetsDate(TDateTimePicker* picker, QDate date) {
  static_cast<QDateEdit*>(picker)->setDate(date);
}

inline std::vector<std::string> Items(const QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  return items;
}

inline QColor TextColour(const QWidget* control) { return control->palette().color(QPalette::WindowText); }
inline bool IsRed(const QWidget* control) { return TextColour(control) == ColorToQColor(clRed); }

// The texts of the boxes shown, in their order.
inline std::vector<std::string> BoxTexts(const TDialogResponder& responder) {
  std::vector<std::string> texts;
  for (const auto& box : responder.Boxes()) texts.push_back(box.text);
  return texts;
}
