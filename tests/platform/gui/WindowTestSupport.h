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
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The part of widget that shows inside every control that holds it, in the
// window's coordinates.
inline QRect ShownPart(const QWidget& widget, const QWidget& window) {
  QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  for (const QWidget* holder = widget.parentWidget(); holder && holder != &window;
       holder = holder->parentWidget())
    shown &= QRect(holder->mapTo(&window, QPoint(0, 0)), holder->size());
  return shown & window.rect();
}

// The scroll area holding widget, if there is one, scrolls it into view, as
// the user would to reach it.
inline void ScrollIntoView(QWidget& widget) {
  for (QWidget* holder = widget.parentWidget(); holder; holder = holder->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(holder)) {
      area->ensureWidgetVisible(&widget, 0, 0);
      break;
    }
  }
  QApplication::processEvents();
}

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

// The focus comes to a control by Tab, as the user moves through a window.
inline void TabInto(QWidget* control) {
  control->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

// A click on part 0 (day), 1 (month) or 2 (year) of a picker's dd.MM.yyyy.
inline void ClickDatePart(TDateTimePicker* picker, int part) {
  auto* edit = picker->findChild<QLineEdit*>();
  const int inside = part == 0 ? 1 : part == 1 ? 4 : 8;
  const int before = edit->cursorPosition();
  edit->setCursorPosition(inside);
  const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  edit->setCursorPosition(before);
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

// A date as a German user types it into a picker: in by Tab, a click on one
// part, Ctrl+A or nothing first, the keys, out by Tab. 0 in the result: that
// part as it was.
constexpr int kSelectAll = -2;  // clickPart: Ctrl+A instead of a click
struct TDateTyping {
  const char* name;
  int clickPart;  // -1: none
  const char* keys;
  int day, month, year;
};
// Typed over 14.03.2025, each gives a date not after it (the years of two
// digits within 50 years of any day from 2025 to 2029).
inline const TDateTyping kDateTypings[] = {
    {"with dots", -1, "05.11.2024", 5, 11, 2024},
    {"short day", -1, "5.11.2024", 5, 11, 2024},
    {"short day and month", -1, "5.1.2024", 5, 1, 2024},
    {"with commas", -1, "05,11,2024", 5, 11, 2024},
    {"without separators", -1, "05112024", 5, 11, 2024},
    {"a dot after the year", -1, "05.11.2024.", 5, 11, 2024},
    {"day only", -1, "7", 7, 0, 0},
    {"day and month", -1, "07.02", 7, 2, 0},
    {"click on the month", 1, "01", 0, 1, 0},
    {"click on the year", 2, "2023", 0, 0, 2023},
    {"click on the day, then on", 0, "3.02", 3, 2, 0},
    {"year 24", -1, "5.3.24", 5, 3, 2024},
    {"year 19", -1, "1.2.19", 1, 2, 2019},
    {"year 80", -1, "1.2.80", 1, 2, 1980},
    {"year 00", -1, "29.2.00", 29, 2, 2000},
    {"two-digit year without separators", -1, "010324", 1, 3, 2024},
    {"click on the year, two digits", 2, "19", 0, 0, 2019},
    {"Ctrl+A, a whole new date", kSelectAll, "13.12.2024", 13, 12, 2024},
    {"Ctrl+A, day and month", kSelectAll, "1.2", 1, 2, 0},
    {"Ctrl+A, a short one", kSelectAll, "1.2.19", 1, 2, 2019},
    {"Ctrl+A, digits alone", kSelectAll, "01122024", 1, 12, 2024},
};
// Typed over 14.03.2025 and refused when the picker is left: the date stays.
inline const TDateTyping kRefusedDateTypings[] = {
    {"year of one digit", -1, "5.3.2", 0, 0, 0},
    {"year of three digits", -1, "5.3.202", 0, 0, 0},
    {"Ctrl+A, year of one digit", kSelectAll, "1.2.1", 0, 0, 0},
    {"Ctrl+A, year of three digits", kSelectAll, "1.2.201", 0, 0, 0},
    {"no such day", -1, "31.02.2024", 0, 0, 0},
};
// Whether text is the box that refuses a typed date, whatever was typed.
inline bool IsRefusedDateBox(const std::string& text) {
  const std::string tail =
      "“ ist kein gültiges Datum. Bitte geben Sie Tag, Monat und Jahr ein, das Jahr mit zwei oder vier "
      "Stellen (zum Beispiel 05.03.2024 oder 5.3.24).";
  return text.rfind("„", 0) == 0 && text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
inline QDate TypedDate(const TDateTyping& typing, QDate before) {
  return QDate(typing.year ? typing.year : before.year(), typing.month ? typing.month : before.month(),
               typing.day ? typing.day : before.day());
}
inline void TypeDate(TDateTimePicker* picker, const TDateTyping& typing) {
  TabInto(picker);
  if (typing.clickPart >= 0) ClickDatePart(picker, typing.clickPart);
  if (typing.clickPart == kSelectAll) QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(picker, typing.keys);
  QTest::keyClick(picker, Qt::Key_Tab);
  QApplication::processEvents();
}

// Ctrl+A, then the keys: what the field held is replaced.
inline void SelectAllAndType(QWidget* edit, const char* keys) {
  TabInto(edit);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, keys);
}

// Text put on the clipboard and pasted with Ctrl+V at the end of the field,
// or over all of it (Ctrl+A first).
inline void Paste(QWidget* edit, const QString& text, bool overAll = false) {
  TabInto(edit);
  QApplication::clipboard()->setText(text);
  if (overAll)
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  else
    QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
}

// Types text character by character, also characters that have no key of
// their own on the test's keyboard (ř, Ł): each comes as the text of a key.
inline void TypeText(QWidget* field, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString typed = text.mid(i, length);
    i += length - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(field, &release);
  }
}

// A key as the window system gives it: code, modifiers and the text of the
// keyboard's layout; pressed on the focused control, shortcuts first.
struct TKeyStroke {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};
inline void Press(QWidget* control, const TKeyStroke& stroke) {
  QTest::sendKeyEvent(QTest::Click, control, stroke.key, QString::fromUtf8(stroke.text), stroke.modifiers);
  QApplication::processEvents();
}
// Keys that no button of the entry windows takes and that type nothing: Alt
// with a letter, and AltGr on a key whose layout gives it no character there.
inline const TKeyStroke kKeysTypingNothing[] = {
    {"Alt+N", Qt::Key_N, Qt::AltModifier, "n"},
    {"Alt+C", Qt::Key_C, Qt::AltModifier, "c"},
    {"Alt+I", Qt::Key_I, Qt::AltModifier, "i"},
    {"Alt+Shift+N", Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, "N"},
    {"AltGr+N without a character", Qt::Key_N, Qt::GroupSwitchModifier, "n"},
    {"Ctrl+Alt+5 without a character", Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, "5"},
};
// What AltGr types on a German keyboard, as X11 gives it (group switch) and
// as Ctrl+Alt where AltGr arrives so.
inline const TKeyStroke kAltGrCharacters[] = {
    {"AltGr+Q", Qt::Key_At, Qt::GroupSwitchModifier, "@"},
    {"AltGr+E", Qt::Key(0x20ac), Qt::GroupSwitchModifier, "€"},
    {"Ctrl+Alt+Q", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@"},
    {"Ctrl+Alt+E", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "€"},
};

// The fields of window that the user types into or chooses in (edits,
// memos, combo boxes, date pickers), shown and enabled, in the order found.
inline std::vector<QWidget*> TypingFields(QWidget& window) {
  std::vector<QWidget*> fields;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const bool field = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                       qobject_cast<QComboBox*>(widget) || qobject_cast<QDateEdit*>(widget);
    // A line edit inside a combo box or picker is that control's own.
    QWidget* holder = widget->parentWidget();
    const bool inner = holder && (qobject_cast<QComboBox*>(holder) || qobject_cast<QDateEdit*>(holder));
    if (field && !inner && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
      fields.push_back(widget);
  }
  return fields;
}
// What a field shows.
inline QString ShownText(QWidget* field) {
  if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) return memo->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(field)) return combo->currentText();
  if (auto* picker = qobject_cast<QDateEdit*>(field)) return picker->text();
  return {};
}
// Presses each key of kKeysTypingNothing in each typing field of window in
// turn; true when every field still shows what it showed, else a failure
// naming the field and the key.
inline ::testing::AssertionResult PressedInEveryFieldChangesNothing(QWidget& window) {
  const std::vector<QWidget*> fields = TypingFields(window);
  std::vector<QString> before;
  for (QWidget* field : fields) before.push_back(ShownText(field));
  if (fields.empty()) return ::testing::AssertionFailure() << "no field";
  Activate(window);
  for (QWidget* field : fields) {
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (QApplication::focusWidget() != field)
      return ::testing::AssertionFailure()
             << field->objectName().toStdString() << " takes no focus, "
             << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                             : std::string("none"))
             << " has it";
    for (const TKeyStroke& stroke : kKeysTypingNothing) {
      Press(field, stroke);
      for (size_t i = 0; i < fields.size(); ++i)
        if (ShownText(fields[i]) != before[i])
          return ::testing::AssertionFailure() << stroke.name << " in " << field->objectName().toStdString()
                                               << " changed " << fields[i]->objectName().toStdString()
                                               << " to \"" << ShownText(fields[i]).toStdString() << "\"";
      if (!window.isVisible()) return ::testing::AssertionFailure() << stroke.name << " closed the window";
    }
  }
  return ::testing::AssertionSuccess();
}

// How a key sequence reaches a field in the tables of the window tests.
enum class TKeyWay { Typed, AfterSelectAll, Pasted };
inline void Enter(QWidget* field, TKeyWay way, const char* keys) {
  switch (way) {
    case TKeyWay::Typed:
      TabInto(field);
      TypeText(field, QString::fromUtf8(keys));
      break;
    case TKeyWay::AfterSelectAll:
      SelectAllAndType(field, keys);
      break;
    case TKeyWay::Pasted:
      Paste(field, QString::fromUtf8(keys), true);
      break;
  }
  QApplication::processEvents();
}

// Texts with a character Windows-1252 cannot hold, and the box that
// refuses it.
struct TUnstorableText {
  const char* text;
  const char* kept;  // what typing it leaves: the other characters
  const char* box;
};
inline const TUnstorableText kUnstorableTexts[] = {
    {"Dvořák", "Dvoák", "Das Zeichen „ř“ kann VUMO nicht speichern."},
    {"Łukasz", "ukasz", "Das Zeichen „Ł“ kann VUMO nicht speichern."},
    {"Gdańsk", "Gdask", "Das Zeichen „ń“ kann VUMO nicht speichern."},
};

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
