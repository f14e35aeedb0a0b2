#pragma once
// Controls with the event rules the windows are written against:
//   TCheckBox       state changed, by the user or from code -> OnClick
//   TRadioButton    becomes chosen, by the user or from code -> OnClick
//   TEdit           text changed, by the user or from code  -> OnChange
//   TComboBox       only the user's choice from the list      -> OnChange
//   TDateTimePicker only the user's change of the date       -> OnChange
// Connect the handlers with ConnectHandler (Forms.h).
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

class TCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TCheckBox(QWidget* parent = nullptr);
  TCheckBox(const QString& caption, QWidget* parent = nullptr);
 Q_SIGNALS:
  void OnClick();
};

class TRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit TRadioButton(QWidget* parent = nullptr);
  TRadioButton(const QString& caption, QWidget* parent = nullptr);
 Q_SIGNALS:
  void OnClick();
};

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);
  // Sees each typed character first (Backspace is 8); setting it to 0 drops
  // it, another character replaces it.
  std::function<void(char16_t& key)> OnKeyPress;
 Q_SIGNALS:
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboBox(QWidget* parent = nullptr);
 Q_SIGNALS:
  void OnChange();
};

// A date picker with a drop-down calendar, showing dd.MM.yyyy. The setters
// below hide those of QDateEdit so that code changing the date runs nothing.
class TDateTimePicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit TDateTimePicker(QWidget* parent = nullptr);
  void setDate(QDate date);
  void setDateTime(const QDateTime& dateTime);
  void setMinimumDate(QDate date);
  void setMaximumDate(QDate date);
  void setDateRange(QDate min, QDate max);
 Q_SIGNALS:
  void OnChange();

 private:
  bool settingFromCode_ = false;
};

class QLabel;

// Controls placed by their component table: name (none when null), position
// and size as designed, the usual heights as defaults.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                 int height = 13);
TEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height = 21);
TCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                       int height = 17);
