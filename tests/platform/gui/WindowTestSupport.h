#pragma once
// Focus as the user's click gives it, for window tests offscreen: keys reach
// the focused control, and leaving a control runs its exit check.
#include <QApplication>
#include <QComboBox>
#include <QWidget>

inline void Activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
}

inline void Focus(QWidget* control) {
  control->setFocus();
  QApplication::processEvents();
}

// The user's choice of an item from a drop-down list.
inline void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}
