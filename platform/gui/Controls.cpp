#include "Controls.h"

#include "DialogService.h"
#include "Forms.h"

#include <QKeyEvent>
#include <QLabel>

TCheckBox::TCheckBox(QWidget* parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

TRadioButton::TRadioButton(QWidget* parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  connect(this, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) emit OnClick();
  });
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &TEdit::OnChange);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  const char16_t typed = KeyChar(*event);
  if (!OnKeyPress || typed == 0 || typed == 9 || typed == 13 || typed == 27) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  char16_t key = typed;
  RunGuarded([&] { OnKeyPress(key); });
  if (key == typed) {
    QLineEdit::keyPressEvent(event);
  } else if (key == 8) {
    backspace();
  } else if (key != 0) {
    insert(QString(QChar(key)));
  }
  event->accept();
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int) { emit OnChange(); });
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  connect(this, &QDateEdit::dateChanged, this, [this](QDate) {
    if (!settingFromCode_) emit OnChange();
  });
}

namespace {
// Marks a change made by code for the duration of one setter.
struct FromCode {
  bool& flag;
  bool before;
  explicit FromCode(bool& f) : flag(f), before(f) { flag = true; }
  ~FromCode() { flag = before; }
};
}  // namespace

void TDateTimePicker::setDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDate(date);
}

void TDateTimePicker::setDateTime(const QDateTime& dateTime) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDateTime(dateTime);
}

void TDateTimePicker::setMinimumDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setMinimumDate(date);
}

void TDateTimePicker::setMaximumDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setMaximumDate(date);
}

void TDateTimePicker::setDateRange(QDate min, QDate max) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDateRange(min, max);
}

namespace {

template <class W>
W* Placed(W* widget, const char* name, int left, int top, int width, int height) {
  if (name) widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                 int height) {
  return Placed(new QLabel(text, parent), name, left, top, width, height);
}

TEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TEdit(parent), name, left, top, width, height);
}

TCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                       int height) {
  return Placed(new TCheckBox(caption, parent), name, left, top, width, height);
}
