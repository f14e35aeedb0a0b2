#pragma once
// Controls with the event rules the windows are written against:
//   TCheckBox       state changed, by the user or from code -> OnClick
//   TRadioButton    becomes chosen, by the user or from code -> OnClick;
//                   the mouse pointer enters or leaves it  -> OnMouseEnter/Leave
//   TEdit           text changed, by the user or from code  -> OnChange
//   TComboBox       only the user's choice from the list      -> OnChange
//   TDateTimePicker only the user's change of the date       -> OnChange
// Connect the handlers with ConnectHandler (Forms.h).
#include "DateTime.h"
#include "GuiTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QValidator>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // Turns the button off without choosing another of its group (none is
  // chosen then); runs nothing.
  void Uncheck();
 Q_SIGNALS:
  void OnClick();
  // The mouse pointer came onto the button, or left it.
  void OnMouseEnter();
  void OnMouseLeave();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);
  // Typed and pasted letters become capitals.
  void SetUpperCase();
  // Only the digits 0 to 9 can be typed or pasted.
  void SetDigitsOnly();
  // The user can type or paste at most length characters; text set from
  // code is kept whole (0: no limit).
  void SetMaxLength(int length);
  // Text set from code is taken as it is: the rules above are the user's.
  void setText(const QString& text);
  // Sees each typed character first (Backspace is 8); setting it to 0 drops
  // it, another character replaces it. Pasted text passes it character by
  // character (a Backspace there drops the character). Keys with Ctrl (the
  // editing keys Ctrl+A, C, V, X, Z) do not pass it; Alt keys type nothing
  // (TypesNothing), in this and every other field.
  std::function<void(char16_t& key)> OnKeyPress;
  // Characters the database cannot hold are refused, typed or pasted, with
  // a box naming the first of them. A read-only edit shows the window's
  // background, so that it does not look as if it took typing.
 Q_SIGNALS:
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TEditValidator;
  bool upperCase_ = false;
  bool digitsOnly_ = false;
  int maxLength_ = 0;
  bool settingFromCode_ = false;
  bool typing_ = false;  // the key filter has already seen the change
  QString accepted_;     // the text before the change being validated
};

class TComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboBox(QWidget* parent = nullptr);
  // Runs as the list is about to open, before it shows its entries.
  std::function<void()> OnDropDown;
  void showPopup() override;
 Q_SIGNALS:
  void OnChange();

 protected:
  // An editable box refuses, as TEdit does, what the database cannot hold.
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A date picker with a drop-down calendar, showing dd.MM.yyyy. The setters
// below hide those of QDateEdit so that code changing the date runs nothing.
// Typing into a picker just entered: 05.11.2026, 5.11.2026, 05112026 and
// 5.11.26 give the same date, as TryReadTypedDate reads them (a year of two
// digits takes the century nearest to today; a day alone, or a day and
// month, keep the other parts); it shows as it is typed and is read when the
// picker is left. A click selects the part under the mouse, so typing
// replaces it, and "." and "," then step to the next part (never out of the
// picker). Tab and Shift+Tab
// leave the picker. Ctrl+A selects the whole date, and what is typed then
// replaces it as a whole, as does typing into a picker that shows no date. A typed text that is no date (a
// year of one or three digits, 31.02.) is refused with a box when the picker is left; the picker keeps its
// date and the focus.
class TDateTimePicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit TDateTimePicker(QWidget* parent = nullptr);
  void setDate(QDate date);
  void setDateTime(const QDateTime& dateTime);
  void setMinimumDate(QDate date);
  void setMaximumDate(QDate date);
  void setDateRange(QDate min, QDate max);
  // Shows no date: the field is empty (a date the record does not have).
  // Runs nothing; date() is then the minimum date.
  void SetNoDate();
  bool HasDate() const;
  // The shown day; the zero date when none is shown.
  TDateTime DateValue() const;
  // Whether the user may empty the field (Ctrl+A, Delete, Tab); otherwise an
  // emptied field keeps its date.
  void SetNoDateAllowed(bool allowed) { noDateAllowed_ = allowed; }
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
 Q_SIGNALS:
  void OnChange();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The date's own steps between its parts: they stop at the first and the
  // last part instead of moving the focus on.
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The text typed so far, taken as the user's change of the date; false
  // when it is no date: leaving, the date as it was (refused kept for the
  // box); inside the field, the text stays for more typing.
  bool TakeTypedDate(bool leaving);
  void HookCalendar();
  // Tells the refused text, selects the whole date for a new try.
  void TellRefused();
  void TypeWhole(const QString& text);
  void EndWholeTyping();
  void ShowDate();
  bool settingFromCode_ = false;
  // Digits were typed into the part now selected.
  bool typedInPart_ = false;
  // The part was reached by filling the one before it, not by a separator.
  bool filledOn_ = false;
  bool noDateAllowed_ = false;
  bool calendarHooked_ = false;
  // Ctrl+A selected the whole date.
  bool wholeSelected_ = false;
  // Just come into by the keyboard, nothing typed or clicked yet.
  bool freshEntry_ = false;
  // The date when the user came into the field.
  QDate enteredDate_;
  // A whole date is being typed: typed_ is shown as it is.
  bool wholeTyping_ = false;
  QString typed_;
  QString refused_;
};

// Controls placed by their component table: name (none when null), position
// and size as designed, the usual heights as defaults.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                 int height = 13);
TEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height = 21);
TCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height = 17);
TRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                             int width, int height = 17);
TComboBox* NewComboBox(QWidget* parent, const char* name, int left, int top, int width, int height = 21);
TDateTimePicker* NewDatePicker(QWidget* parent, const char* name, int left, int top, int width,
                               int height = 21);
QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height);
// Enter does not press it: the windows' buttons answer a click or Space only.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width = 75, int height = 25);
// A small button beside an edit, such as the "..." that opens a picker.
QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                           int width = 23, int height = 21);
// The small flat buttons of a list window's search row and paging bar;
// hint may be null.
QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QIcon& glyph, const char* hint, int left,
                            int top);

// A plain container of controls.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);
};

// Colours of a control as the windows set them: the text colour of a label
// or check box, the background of an edit.
void SetFontColor(QWidget* control, TColor color);
void SetControlColor(QWidget* control, TColor color);

// A picture box: shows a copy of a picture (none: empty) and reports
// double-clicks.
class TImage : public QLabel {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);
  // A null or missing picture leaves the box empty.
  void SetPicture(const QPixmap* picture);
 Q_SIGNALS:
  void OnDblClick();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Loads a picture file; null when the file is missing or unreadable.
std::unique_ptr<QPixmap> LoadPicture(const std::string& path);

// A list of texts with a tick box each and an object per item. OnMouseDown
// and OnKeyDown run before the list's own handling of the press or key (which
// toggles the tick under the mouse, or of the current item for Space).
class TCheckListModel;

// A list of items with tick boxes. The items are held in one array of a
// model of our own and a text is made only when its row is drawn, so a
// list of any length fills, shows and goes quickly.
class TCheckListBox : public QListView {
  Q_OBJECT
 public:
  explicit TCheckListBox(QWidget* parent = nullptr);
  void AddItem(const std::string& text, intptr_t object);
  // Appends many unticked items at once, in one insertion for the view.
  void AddItems(std::vector<std::pair<std::string, intptr_t>> items);
  int Count() const;
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  intptr_t Objects(int index) const;
  std::string Items(int index) const;
  // The tick box of an item in viewport coordinates (for the mouse).
  QRect CheckBoxRect(int index) const;
  // The item with the focus, as the keys move it.
  void setCurrentRow(int index);

  std::function<void()> OnMouseDown;
  std::function<void(uint16_t& key)> OnKeyDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TCheckListModel* items_;
};

// A multi-line edit holding at most MaxLength characters (0: no limit).
// Characters the database cannot hold are refused, typed or pasted, with a
// box naming the first of them.
class TMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TMemo(QWidget* parent = nullptr);
  void SetMaxLength(int length);
  std::string Text() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  int maxLength_ = 0;
  QString accepted_;  // the text before the change
};

// For key handlers: true, after the notice of RefuseUnstorableTyped beside
// field, when the key types or pastes a character the database cannot hold.
bool RefuseUnstorableKey(const QKeyEvent& event, QWidget* field);

// Two arrow buttons that step a number between Min and Max, wrapping round
// at the ends when Wrap is set. With an associate the number is read from
// and written to its text; OnClick follows each step (0 up, 1 down).
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);
  int Min = 0;
  int Max = 100;
  int Position = 0;
  bool Wrap = false;
  void SetAssociate(std::function<std::string()> read, std::function<void(const std::string&)> write);
  // Steps as a press of the up (0) or down (1) button does.
  void Step(int button);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
 Q_SIGNALS:
  void OnClick(int button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
  std::function<std::string()> read_;
  std::function<void(const std::string&)> write_;
};
