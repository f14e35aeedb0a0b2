/*
 * Adapts Qt's input widgets so that text the database cannot hold is refused on its way in,
 * handlers stored as functions run through RunGuarded, and a date can be typed whole or part by
 * part. Keys pass keyPressEvent and composed text inputMethodEvent; pastes and drops are caught by
 * a validator or, in the memo, after the change. FromCode marks changes made by code, so that
 * checks and signals can tell them from the user's. The date field's key, mouse and focus handlers
 * share a set of flags, and TakeTypedDate turns typed text into the date before the focus leaves.
 */
#include "Controls.h"

#include "DateConvert.h"
#include "DialogService.h"
#include "Forms.h"

#include "Strings.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <iterator>

TCheckBox::TCheckBox(QWidget* parent) : TCheckBox(QString(), parent) {}

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  // toggled also fires when code calls setChecked with a new state, so OnClick comes then too.
  connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

TRadioButton::TRadioButton(QWidget* parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  // In a group toggled fires twice, for the button that loses the mark and for the one that gains
  // it; only the gain counts as a click.
  connect(this, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) emit OnClick();
  });
}

// Leaves the button unmarked without choosing another. Qt does not let the marked button of an
// exclusive group be unmarked, so exclusivity is lifted for the moment and then put back as it
// was; the blocker keeps toggled, and with it OnClick, silent.
void TRadioButton::Uncheck() {
  if (!isChecked()) return;
  const QSignalBlocker blocker(this);
  const bool exclusive = autoExclusive();
  setAutoExclusive(false);
  setChecked(false);
  setAutoExclusive(exclusive);
}

namespace {

// The box for a character refused inside Qt's own editing (a paste from the
// context menu, a drop): shown once that editing has finished.
void TellUnstorableLater(char32_t character) {
  // Queued, because a box opened inside a validator would run events while the edit is still in
  // the middle of its change. The character is captured by value since the call outlives this
  // function.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [character] { MessageDlg(UnstorableText(character), mtInformation, mbOK); }, Qt::QueuedConnection);
}

// Marks a change made by code (or by the key filter) for one call.
struct FromCode {
  // The earlier value is restored, not simply false, so a guard inside another guard does not end
  // the outer one's mark.
  bool& flag;
  bool before;
  explicit FromCode(bool& f) : flag(f), before(f) { flag = true; }
  ~FromCode() { flag = before; }
};

// Refuses a text whole when it holds a character the database cannot hold.
class TStorableValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    const char32_t character = UnstorableChar(input.toStdString());
    // Zero means that no such character was found. Invalid makes the line edit drop the change and
    // keep its former text.
    if (!character) return Acceptable;
    TellUnstorableLater(character);
    return Invalid;
  }
};

}  // namespace

// Tests the text the key would bring in: the clipboard's for a paste, otherwise the typed
// characters. Other combinations with Ctrl or Meta count as empty text, since they are commands. A
// true result means the caller must accept the event and not pass it to Qt.
bool RefuseUnstorableKey(const QKeyEvent& event, QWidget* field) {
  QString text;
  if (event.matches(QKeySequence::Paste)) {
    if (const QClipboard* clipboard = QGuiApplication::clipboard()) text = clipboard->text();
  } else if (!(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    text = event.text();
  }
  return RefuseUnstorableTyped(text.toStdString(), field);
}

// What the user may type or paste into an edit; text set from code is not
// checked.
class TEditValidator : public QValidator {
 public:
  // Only 0 to 9 count as digits here; digits of other scripts are counted as non-digits.
  static qsizetype NonDigits(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c < u'0' || c > u'9'; });
  }
  explicit TEditValidator(TEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int& pos) const override {
    // Text set by setText passes whole, even when it breaks the limits below; those limits
    // therefore compare with the former text instead of demanding a correct one.
    if (edit_->settingFromCode_) return Acceptable;
    const QString& before = edit_->accepted_;
    // What came in stands between the unchanged start and the unchanged end.
    qsizetype start = 0;
    while (start < input.size() && start < before.size() && input[start] == before[start]) ++start;
    // The end is matched only behind the start already matched, so the two cannot overlap: from
    // "11" to "111" the start takes 2, the end 0, and the inserted text is "1".
    qsizetype end = 0;
    while (end < input.size() - start && end < before.size() - start &&
           input[input.size() - 1 - end] == before[before.size() - 1 - end])
      ++end;
    // From "1234" to "12x34" the start is 2 and the end 2, which leaves "x".
    const QString inserted = input.mid(start, input.size() - start - end);
    if (!inserted.isEmpty()) {
      // Only the inserted part is tested, so a field that already holds such a character from code
      // can still be edited.
      if (const char32_t character = UnstorableChar(inserted.toStdString())) {
        TellUnstorableLater(character);
        return Invalid;
      }
      // Pasted or dropped text passes the key filter as typed text does.
      if (edit_->OnKeyPress && !edit_->typing_) {
        // The handler gets the characters one at a time and may replace each; 0 or 8 drops it.
        QString filtered;
        for (const QChar c : inserted) {
          char16_t key = c.unicode();
          RunGuarded([&] { edit_->OnKeyPress(key); });
          if (key != 0 && key != 8) filtered += QChar(key);
        }
        if (filtered != inserted) {
          // A validator may rewrite its input, and the line edit takes over the new text. The
          // cursor is set behind what is left of the insertion.
          input = input.left(start) + filtered + input.right(end);
          pos = int(start + filtered.size());
        }
      }
    }
    // Done before the length test because upper case can be longer: "ß" becomes "SS".
    if (edit_->upperCase_) input = input.toUpper();
    // No character that is not a digit may come in; one set from code may
    // still be deleted.
    if (edit_->digitsOnly_ && NonDigits(input) > NonDigits(before)) return Invalid;
    // A longer text set from code may still be shortened.
    if (edit_->maxLength_ > 0 && input.size() > edit_->maxLength_ && input.size() > before.size())
      return Invalid;
    return Acceptable;
  }

 private:
  TEdit* edit_;
};

void TRadioButton::enterEvent(QEnterEvent* event) {
  QRadioButton::enterEvent(event);
  emit OnMouseEnter();
}

void TRadioButton::leaveEvent(QEvent* event) {
  QRadioButton::leaveEvent(event);
  emit OnMouseLeave();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  // The validator is a child of the edit and is deleted with it, so its pointer back to the edit
  // stays valid.
  setValidator(new TEditValidator(this));
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The text just taken is the base the validator compares the next change with. It is stored
    // before OnChange so that a handler changing the text again starts from the right base.
    // OnChange comes for text set from code as well.
    accepted_ = text;
    emit OnChange();
  });
}

// Hides QLineEdit's setText, which is not virtual: a call through a QLineEdit pointer misses the
// guard and is checked like typed text.
void TEdit::setText(const QString& text) {
  FromCode guard(settingFromCode_);
  QLineEdit::setText(text);
}

void TEdit::SetUpperCase() { upperCase_ = true; }

// Acts on later input only; text already in the field stays as it is.
void TEdit::SetDigitsOnly() { digitsOnly_ = true; }

// Zero or less means no limit. QLineEdit's own maxLength would also cut text set from code,
// whereas this limit is applied in the validator, which lets such text pass.
void TEdit::SetMaxLength(int length) { maxLength_ = length; }

void TEdit::keyPressEvent(QKeyEvent* event) {
  // Alt+N that no button takes is still no typing.
  if (TypesNothing(*event)) {
    event->ignore();
    return;
  }
  const char16_t typed = KeyChar(*event);
  // The handler sees Backspace (8) and printable characters; Delete (127) and the other control
  // characters go straight to Qt.
  const bool character = typed == 8 || (typed >= 32 && typed != 127);
  const bool editingKey = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (!OnKeyPress || !character || editingKey) {
    if (RefuseUnstorableKey(*event, this)) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  char16_t key = typed;
  // The handler gets the key by reference: it may leave it, replace it, or set 0 to swallow it. If
  // it turns a comma into a full stop, the insert below puts in the full stop and the original
  // event is not used.
  RunGuarded([&] { OnKeyPress(key); });
  event->accept();
  // Tested after the handler, since a replacement can be a character that cannot be stored.
  if (key >= 32 && RefuseUnstorableTyped(QString(QChar(key)).toStdString(), this)) return;
  // The validator runs again for the edit made below; typing_ keeps it from handing the same
  // character to OnKeyPress a second time.
  FromCode filtered(typing_);
  if (key == typed) {
    QLineEdit::keyPressEvent(event);
  } else if (key == 8) {
    backspace();
  } else if (key != 0) {
    insert(QString(QChar(key)));
  }
}

void TEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() != QEvent::ReadOnlyChange) return;
  // A read-only field takes the window's colour as its background, an editable one the
  // application's. setPalette calls this method again with another event type, which ends at the
  // test above.
  QPalette shown = palette();
  shown.setColor(QPalette::Base, isReadOnly() ? shown.color(QPalette::Window)
                                              : QApplication::palette(this).color(QPalette::Base));
  setPalette(shown);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Composed text arrives without a key event of its own, so it is tested here. Only the committed
  // part counts; text still being composed is not looked at.
  if (RefuseUnstorableTyped(event->commitString().toStdString(), this)) {
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  // activated comes only from a choice by the user, not from setCurrentIndex, so code can select
  // an entry without causing OnChange.
  connect(this, &QComboBox::activated, this, [this](int) { emit OnChange(); });
}

void TComboBox::showPopup() {
  // Runs before the list opens, so the handler can still fill it.
  if (OnDropDown) RunGuarded(OnDropDown);
  QComboBox::showPopup();
}

void TComboBox::focusInEvent(QFocusEvent* event) {
  // The line edit exists only once the box has been made editable, which can happen after
  // construction, so the validator is set on entry. A validator already there is kept.
  if (lineEdit() && !lineEdit()->validator()) lineEdit()->setValidator(new TStorableValidator(lineEdit()));
  QComboBox::focusInEvent(event);
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
  // Neither typed nor a search of the list.
  if (TypesNothing(*event)) {
    event->ignore();
    return;
  }
  // In a box that is not editable a character only searches the list and is never stored, so it
  // needs no test.
  if (isEditable() && RefuseUnstorableKey(*event, this)) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

namespace {

// What a date field keeps of a typed or pasted text: digits and the
// separators "." and ",".
QString DateCharacters(const QString& text) {
  // For example "am 05.03.2024" gives "05.03.2024", so a date can be pasted with words around it.
  QString kept;
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') kept += c;
  return kept;
}

constexpr qsizetype kMostTypedDate = 11;  // dd.mm.yyyy and a dot after it

}  // namespace

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // The earliest date stands for none: the field shows empty.
  setSpecialValueText(QStringLiteral(" "));
  // Mouse events over the text go to the inner line edit, not to this widget; the filter lets
  // eventFilter see them.
  lineEdit()->installEventFilter(this);
  // Calls to the base class's setDate without a FromCode guard count as the user's change and are
  // reported; the setters of this class are silent.
  connect(this, &QDateEdit::dateChanged, this, [this](QDate) {
    if (!settingFromCode_) emit OnChange();
  });
}

// enteredDate_ follows, so a text refused later brings back the empty field and not an older date.
void TDateTimePicker::SetNoDate() {
  FromCode guard(settingFromCode_);
  QDateEdit::setDate(minimumDate());
  enteredDate_ = date();
}

// The minimum is the mark for no date and can therefore not be held as a real date.
bool TDateTimePicker::HasDate() const { return date() != minimumDate(); }

// An empty field gives 0.
TDateTime TDateTimePicker::DateValue() const { return HasDate() ? QDateToDate(date()) : 0; }

QValidator::State TDateTimePicker::validate(QString& input, int& pos) const {
  // A whole date being typed is read when the field is left.
  if (wholeTyping_) return QValidator::Intermediate;
  return QDateEdit::validate(input, pos);
}

// Qt calls fixup on text that is not acceptable; during whole typing it would replace the
// unfinished text.
void TDateTimePicker::fixup(QString& input) const {
  if (!wholeTyping_) QDateEdit::fixup(input);
}

// Tab is caught here, before Qt turns it into focusNextPrevChild, because this class uses that
// method to move between day, month and year. Combinations with Ctrl or Alt go on to Qt.
bool TDateTimePicker::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
      event->accept();
      // With a text that is no date the focus stays in the field and the message comes at once.
      if (!TakeTypedDate(true)) {
        TellRefused();
        return true;
      }
      // The base version is named on purpose: the override below would only change the part and
      // never leave the field.
      QAbstractSpinBox::focusNextPrevChild(next);
      return true;
    }
  }
  // Before the focus goes (a click elsewhere): the window's exit check sees
  // the typed date, or the date as it was when the text is no date.
  if (event->type() == QEvent::FocusAboutToChange) {
    // Opening a popup or switching to another window is not leaving, so a half-typed date is kept
    // then.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) TakeTypedDate(true);
  }
  return QDateEdit::event(event);
}

void TDateTimePicker::focusOutEvent(QFocusEvent* event) {
  QDateEdit::focusOutEvent(event);
  // A text refused before the focus moved is reported only now, when the move is complete;
  // TellRefused then brings the focus back.
  if (!refused_.isEmpty()) TellRefused();
}

void TDateTimePicker::TellRefused() {
  // Taken out and cleared before the box opens, so that a focus change in the meantime does not
  // report the same text again.
  const QString text = refused_;
  refused_.clear();
  if (text.isEmpty()) return;
  MessageDlg("„" + text.toStdString() +
                 "“ ist kein gültiges Datum. Bitte geben Sie Tag, Monat und Jahr ein, das Jahr mit zwei "
                 "oder vier Stellen (zum Beispiel 05.03.2024 oder 5.3.24).",
             mtInformation, mbOK);
  // The focus must come first: focusInEvent clears wholeSelected_, which is set below so that the
  // next digit replaces the whole date.
  setFocus();
  lineEdit()->selectAll();
  wholeSelected_ = true;
  enteredDate_ = date();
}

// Takes the complete text typed so far, not just the new character, and shows its first 11
// characters. wholeTyping_ is set before the line edit gets the text, so that validate lets an
// unfinished date stand. typed_ holds the real state; the line edit only displays it.
void TDateTimePicker::TypeWhole(const QString& text) {
  if (!wholeTyping_) {
    wholeTyping_ = true;
    wholeSelected_ = false;
  }
  typed_ = text.left(kMostTypedDate);
  // The date edit reads a cursor moved into another part of the date as
  // that part finished and shows the date again: the typed text is no date
  // of its parts until the field is left.
  const QSignalBlocker blocker(lineEdit());
  lineEdit()->setText(typed_);
  lineEdit()->setCursorPosition(int(typed_.size()));
  lineEdit()->update();
}

// Leaves the typed text on the screen; ShowDate is what replaces it by the date.
void TDateTimePicker::EndWholeTyping() {
  wholeTyping_ = false;
  typed_.clear();
}

void TDateTimePicker::ShowDate() {
  // The shown text again from the date, whatever was typed.
  FromCode guard(settingFromCode_);
  // Setting the same value again makes Qt rebuild the text, so "5.3.24" turns into "05.03.2024".
  // The base method is used because this class's own setDateTime would also move enteredDate_.
  QDateEdit::setDateTime(dateTime());
}

namespace {

bool ModifierOnly(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return true;
    default:
      return false;
  }
}

// These keys give up a whole date being typed, and all but Left and Right start an empty field at
// today.
bool Navigation(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A key meets the modes in turn: a whole date being typed, the start of one, then editing of a
// single part, which is left to Qt. Branches that return early leave the flags of part editing
// untouched.
void TDateTimePicker::keyPressEvent(QKeyEvent* event) {
  // Pressing Shift or Ctrl alone must not clear wholeSelected_ or freshEntry_, as the key that
  // belongs to it is still to come.
  if (ModifierOnly(*event)) {
    QDateEdit::keyPressEvent(event);
    return;
  }
  if (TypesNothing(*event)) {
    event->ignore();
    return;
  }
  const QString text = event->text();
  // Shift and the keypad do not count as modifiers, so digits from the number pad are plain too.
  const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  const bool dateKey = plain && text.size() == 1 && !DateCharacters(text).isEmpty();
  const bool erase = plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
  const bool paste = event->matches(QKeySequence::Paste);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const auto pasted = [] {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? DateCharacters(clipboard->text()) : QString();
  };
  // Noted in wholeSelected_ so that the next date key replaces the whole date. During whole typing
  // there is nothing to do, since keys are appended to typed_ whatever is selected.
  if (event->matches(QKeySequence::SelectAll)) {
    event->accept();
    if (!wholeTyping_) {
      lineEdit()->selectAll();
      wholeSelected_ = true;
    }
    return;
  }
  // Done before Qt gets the key, because the key may open the calendar.
  if (!HasDate()) HookCalendar();
  if (wholeTyping_) {
    if (enter) {
      // A date that could be read lets Enter go on to QDateEdit below.
      if (!TakeTypedDate(true)) {
        event->accept();
        TellRefused();
        return;
      }
    } else if (Navigation(*event) || event->matches(QKeySequence::Undo)) {
      // Given up: the date as it was, stepped from there.
      EndWholeTyping();
      ShowDate();
      // Undo is finished once the old date is shown; a navigation key goes on and acts on that
      // date.
      if (!Navigation(*event)) {
        event->accept();
        return;
      }
    } else if (!event->matches(QKeySequence::Copy)) {
      // Keys that are neither date characters, paste nor Backspace are swallowed here, so Qt never
      // edits the text behind typed_. The keys 5 . 3 . 2 4 build "5.3.24" step by step. Copy is
      // let through.
      event->accept();
      if (dateKey)
        TypeWhole(typed_ + text);
      else if (paste)
        TypeWhole(typed_ + pasted());
      else if (event->key() == Qt::Key_Backspace && !typed_.isEmpty())
        TypeWhole(typed_.chopped(1));
      return;
    }
  } else {
    // The flag alone is not enough, since the selection can have changed after it was set; the
    // text must still be selected from end to end.
    const bool wholeSelected = wholeSelected_ && lineEdit()->selectedText() == lineEdit()->text();
    // A digit as the first key in a field just entered starts a whole date too;
    // a click on one of its parts edits that part instead.
    const bool digit = dateKey && text.at(0).isDigit();
    // An empty or wholly selected field starts a new date with a digit, separator, paste or
    // erasing key. A field just entered does so only for a digit or a paste, so a separator still
    // steps through its parts. Erasing starts with an empty text, which clears the date on leaving
    // if noDateAllowed_ is set.
    if (((dateKey || erase || paste) && (!HasDate() || wholeSelected)) || ((digit || paste) && freshEntry_)) {
      event->accept();
      TypeWhole(dateKey ? text : paste ? pasted() : QString());
      return;
    }
  }
  // From here on the key edits a part, so the digits that follow no longer start a whole date.
  wholeSelected_ = false;
  freshEntry_ = false;
  if (!HasDate() && plain && Navigation(*event) && event->key() != Qt::Key_Left &&
      event->key() != Qt::Key_Right) {
    // Nothing to step from: the arrows start at today.
    event->accept();
    // Set without the guard: the user caused it, so OnChange is emitted.
    QDateEdit::setDate(DateToQDate(Date()));
    setSelectedSection(QDateTimeEdit::DaySection);
    return;
  }
  if (plain && (text == u"." || text == u",")) {
    event->accept();
    // After a full day or month the picker is already on the next part: the
    // separator typed then is the one just passed.
    if (filledOn_ && !typedInPart_) {
      // After "05" the field already stands on the month; the dot typed next is swallowed once,
      // and a second dot moves on to the year.
      filledOn_ = false;
      return;
    }
    const int part = currentSectionIndex();
    if (part + 1 < sectionCount()) {
      // Reads a short part such as the day "5" before moving on. The result is not needed: a text
      // that is no date yet stays, and the next part is selected all the same. On the last part
      // the separator does nothing.
      TakeTypedDate(false);
      setSelectedSection(sectionAt(part + 1));
    }
    typedInPart_ = false;
    filledOn_ = false;
    return;
  }
  const bool digit = plain && text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
  // Qt moves to the next part when one is full, and the changed index shows it. With "05" as the
  // day, the 0 sets typedInPart_, and the 5 takes the index from 0 to 1 and sets filledOn_
  // instead.
  const int before = currentSectionIndex();
  QDateEdit::keyPressEvent(event);
  if (!digit) {
    typedInPart_ = false;
    filledOn_ = false;
  } else if (currentSectionIndex() != before) {
    typedInPart_ = false;
    filledOn_ = true;
  } else {
    typedInPart_ = true;
  }
}

void TDateTimePicker::mousePressEvent(QMouseEvent* event) {
  // The press may open the calendar, so the filter must be in place first.
  if (!HasDate()) HookCalendar();
  QDateEdit::mousePressEvent(event);
}

// calendarWidget creates the calendar on the first request, so it is asked for late and only for a
// field without a date, the one case the filter changes.
void TDateTimePicker::HookCalendar() {
  if (calendarHooked_) return;
  if (QWidget* calendar = calendarWidget()) calendar->installEventFilter(this);
  calendarHooked_ = true;
}

// Makes the typed text the date and returns true when the field is in order, also when nothing was
// changed. When leaving is true an unreadable text is given up: it goes to refused_ and the former
// date returns. The caller or focusOutEvent must then call TellRefused.
bool TDateTimePicker::TakeTypedDate(bool leaving) {
  QString text;
  if (wholeTyping_) {
    // Copied first, because EndWholeTyping clears typed_. The mode must end before a date is set,
    // or validate and fixup would still hold back Qt's own handling.
    text = typed_;
    EndWholeTyping();
    if (text.isEmpty()) {
      // An emptied field: no date where the field may have none.
      if (noDateAllowed_ && HasDate()) QDateEdit::setDate(minimumDate());
      // Where an empty field is not allowed, this brings the old date back.
      ShowDate();
      return true;
    }
  } else {
    text = lineEdit()->text();
    // Text equal to the date's own was not edited, so there is nothing to read.
    if (!HasDate() || text == textFromDateTime(dateTime())) return true;
  }
  TDateTime value = 0;
  if (TryReadTypedDate(text.toStdString(), Date(), value, HasDate() ? DateValue() : Date())) {
    const QDate typed = DateToQDate(value);
    // Strictly later than the minimum, since that date would read as none. A date outside the
    // range is treated like an unreadable text.
    if (typed > minimumDate() && typed <= maximumDate()) {
      // Set without the guard so that OnChange reports it, and only if it differs.
      if (typed != date()) QDateEdit::setDate(typed);
      ShowDate();
      return true;
    }
  }
  // A part not yet whole stays for more typing until the field is left.
  if (!leaving) return false;
  // Kept instead of shown here, because this also runs while the focus is about to move;
  // focusOutEvent tells it afterwards.
  refused_ = text;
  // The date it had when the user came into it, whatever parts the typing
  // changed on the way.
  if (date() != enteredDate_) QDateEdit::setDate(enteredDate_);
  ShowDate();
  return false;
}

void TDateTimePicker::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  typedInPart_ = false;
  filledOn_ = false;
  wholeSelected_ = false;
  const Qt::FocusReason reason = event->reason();
  // Coming back from the calendar or another window continues the same visit, so the date to fall
  // back on stays the one from the real entry.
  if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) enteredDate_ = date();
  // A click chooses a part to edit, so it does not count as a fresh entry; Tab does.
  freshEntry_ = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
}

// Moves between the parts and never out of the field. It returns true even at the ends: on the
// year, index 2 of 3, a step forward gives 3 and changes nothing, and the focus stays.
bool TDateTimePicker::focusNextPrevChild(bool next) {
  const int part = currentSectionIndex() + (next ? 1 : -1);
  if (part >= 0 && part < sectionCount()) setSelectedSection(sectionAt(part));
  return true;
}

// Serves two objects: the calendar and the inner line edit. calendarHooked_ is tested before
// calendarWidget is called, since that call would create the calendar. The events are passed on
// afterwards in both cases.
bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
  // A field without a date opens its calendar on today.
  if (calendarHooked_ && event->type() == QEvent::Show && watched == calendarWidget() && !HasDate()) {
    auto* calendar = static_cast<QCalendarWidget*>(watched);
    // Blocked so that marking today in the calendar is not taken for a choice: closing it again
    // leaves the field empty.
    const QSignalBlocker blocker(calendar);
    calendar->setSelectedDate(DateToQDate(Date()));
  }
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
      !lineEdit()->hasSelectedText() && !wholeTyping_ && HasDate()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // Puts the cursor where the click was, so that the current section is the part under the
      // mouse, and then selects that part. Clearing the flags makes the next digit edit it instead
      // of starting a whole date.
      lineEdit()->setCursorPosition(lineEdit()->cursorPositionAt(mouse->position().toPoint()));
      setSelectedSection(currentSection());
      typedInPart_ = false;
      filledOn_ = false;
      wholeSelected_ = false;
      freshEntry_ = false;
    }
  }
  return QDateEdit::eventFilter(watched, event);
}

void TDateTimePicker::setDate(QDate date) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDate(date);
  // Read back from the widget rather than copied, because Qt keeps the date within the range.
  enteredDate_ = this->date();
}

void TDateTimePicker::setDateTime(const QDateTime& dateTime) {
  FromCode guard(settingFromCode_);
  QDateEdit::setDateTime(dateTime);
  enteredDate_ = date();
}

// A new limit can move the date, and the guard keeps that from being reported as the user's
// change. The minimum also marks the empty field: after lowering it, the former minimum counts as
// a real date until SetNoDate is called.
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

// Sets name and place and returns the same pointer with its own type, so the functions below can
// create and place in one expression. A null name leaves the object name unset.
template <class W>
W* Placed(W* widget, const char* name, int left, int top, int width, int height) {
  if (name) widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

// As with the other New functions here, the parent owns the widget and deletes it; callers only
// borrow the pointer.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                 int height) {
  return Placed(new QLabel(text, parent), name, left, top, width, height);
}

TEdit* NewEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TEdit(parent), name, left, top, width, height);
}

TCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  return Placed(new TCheckBox(caption, parent), name, left, top, width, height);
}

TRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                             int width, int height) {
  return Placed(new TRadioButton(caption, parent), name, left, top, width, height);
}

TComboBox* NewComboBox(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TComboBox(parent), name, left, top, width, height);
}

TDateTimePicker* NewDatePicker(QWidget* parent, const char* name, int left, int top, int width, int height) {
  return Placed(new TDateTimePicker(parent), name, left, top, width, height);
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  return Placed(new QGroupBox(caption, parent), name, left, top, width, height);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  auto* button = Placed(new QPushButton(caption, parent), name, left, top, width, height);
  // In a dialog Qt would otherwise let Enter press whichever button has the focus.
  button->setAutoDefault(false);
  return button;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                           int width, int height) {
  auto* button = Placed(new QToolButton(parent), name, left, top, width, height);
  button->setText(caption);
  return button;
}

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QIcon& glyph, const char* hint, int left,
                            int top) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(glyph);
  button->setAutoRaise(true);
  button->setGeometry(left, top, 23, 22);
  // The hint is UTF-8; null means no tooltip.
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

// Labels and captions are drawn with WindowText, edits and lists with Text, so both are set to
// suit either kind.
void SetFontColor(QWidget* control, TColor color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(color));
  palette.setColor(QPalette::Text, ColorToQColor(color));
  control->setPalette(palette);
}

// Base is the background of edits and lists. In a TEdit a change of read-only sets Base anew, so
// the colour must be set after setReadOnly.
void SetControlColor(QWidget* control, TColor color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, ColorToQColor(color));
  control->setPalette(palette);
}

TImage::TImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

// The label keeps its own copy, so the caller still owns the picture and may delete it. Null or an
// empty picture clears the image.
void TImage::SetPicture(const QPixmap* picture) {
  if (picture && !picture->isNull())
    setPixmap(*picture);
  else
    clear();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit OnDblClick();
}

// Returns null when the file cannot be read as a picture; otherwise the caller owns the result.
std::unique_ptr<QPixmap> LoadPicture(const std::string& path) {
  auto picture = std::make_unique<QPixmap>();
  if (!picture->load(QString::fromStdString(path))) return nullptr;
  return picture;
}

// The items of a TCheckListBox: texts and objects as given, one tick each.
class TCheckListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // A list has no children, so a valid parent has no rows.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(items.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!Valid(index)) return {};
    const size_t row = static_cast<size_t>(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromStdString(items[row].first);
      case Qt::CheckStateRole:
        return static_cast<int>(ticks[row] ? Qt::Checked : Qt::Unchecked);
      case Qt::UserRole:
        return QVariant::fromValue<qlonglong>(items[row].second);
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return Valid(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                        : Qt::NoItemFlags;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!Valid(index) || role != Qt::CheckStateRole) return false;
    SetTick(index.row(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
  }

  void Append(std::vector<std::pair<std::string, intptr_t>> more) {
    // An empty block would announce a last row before the first, which Qt does not allow.
    if (more.empty()) return;
    const int first = rowCount();
    // Views must be told before the data changes and again after it. With 3 items present and 2
    // added, the rows announced are 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    if (items.empty())
      items = std::move(more);
    else
      items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // Must come before endInsertRows, when the view may ask for the new rows. Old ticks stay and
    // new rows start without one.
    ticks.resize(items.size(), false);
    endInsertRows();
  }
  // Rows out of range are ignored, and setting the same state again sends no signal.
  void SetTick(int row, bool on) {
    if (row < 0 || row >= rowCount() || ticks[static_cast<size_t>(row)] == on) return;
    ticks[static_cast<size_t>(row)] = on;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
  }
  bool Valid(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() >= 0 && index.row() < rowCount();
  }

  // items and ticks run in parallel: outside Append they have the same length, and the row is the
  // index into both.
  std::vector<std::pair<std::string, intptr_t>> items;
  std::vector<bool> ticks;
};

// The model is a child of the list and is deleted with it.
TCheckListBox::TCheckListBox(QWidget* parent) : QListView(parent), items_(new TCheckListModel(this)) {
  setModel(items_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // One line of text each: the layout need not measure every item.
  setUniformItemSizes(true);
}

// Adds the whole block with one notice to the view, which costs less than calling AddItem for
// each.
void TCheckListBox::AddItems(std::vector<std::pair<std::string, intptr_t>> items) {
  items_->Append(std::move(items));
}

void TCheckListBox::AddItem(const std::string& text, intptr_t object) { items_->Append({{text, object}}); }

int TCheckListBox::Count() const { return items_->rowCount(); }

// An index out of range counts as not ticked; Objects gives 0 and Items an empty text in the same
// case.
bool TCheckListBox::Checked(int index) const {
  return index >= 0 && index < Count() && items_->ticks[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) { items_->SetTick(index, checked); }

intptr_t TCheckListBox::Objects(int index) const {
  return index >= 0 && index < Count() ? items_->items[static_cast<size_t>(index)].second : 0;
}

std::string TCheckListBox::Items(int index) const {
  return index >= 0 && index < Count() ? items_->items[static_cast<size_t>(index)].first : std::string();
}

// An index out of range, such as -1, gives an invalid model index and leaves no row current.
void TCheckListBox::setCurrentRow(int index) { setCurrentIndex(items_->index(index)); }

// Asks the style for the place of the tick box, with the option filled as for painting. Without
// HasCheckIndicator the style would reserve no room for a box. The result is in viewport
// coordinates and is empty for an index out of range.
QRect TCheckListBox::CheckBoxRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  const QModelIndex item = items_->index(index);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(item);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.checkState = Checked(index) ? Qt::Checked : Qt::Unchecked;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
  // Called before the list handles the press, so the handler still finds the row and ticks from
  // before the click.
  if (OnMouseDown) RunGuarded(OnMouseDown);
  QListView::mousePressEvent(event);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) {
    uint16_t key = VirtualKeyFromQt(event->key());
    RunGuarded([&] { OnKeyDown(key); });
    // Only 0 has an effect, swallowing the key; after any other value the list gets the original
    // event.
    if (key == 0) {
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  // A QPlainTextEdit takes no validator, so the text is checked after each change and put back or
  // cut if needed. accepted_ is the last text that passed.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = toPlainText();
    // What came in by a way the keys do not see (a drop, the context menu).
    if (const char32_t character = UnstorableChar(text.toStdString())) {
      // Without the blocker setPlainText would call this handler again from within itself.
      const QSignalBlocker block(this);
      setPlainText(accepted_);
      moveCursor(QTextCursor::End);
      TellUnstorableLater(character);
      return;
    }
    accepted_ = text;
    if (maxLength_ <= 0) return;
    if (text.size() <= maxLength_) return;
    QTextCursor cursor = textCursor();
    // With a limit of 10 and the cursor at 14 after a paste, the cursor ends up at 10, the end of
    // the shortened text.
    const int position = std::min<int>(cursor.position(), maxLength_);
    QSignalBlocker block(this);
    accepted_ = text.left(maxLength_);
    setPlainText(accepted_);
    // setPlainText moves the cursor to the start, so a new one is fetched and set to the
    // remembered place.
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
  });
}

// Zero or less means no limit; a text already in the memo is cut only at its next change.
void TMemo::SetMaxLength(int length) { maxLength_ = length; }

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (TypesNothing(*event)) {
    event->ignore();
    return;
  }
  if (RefuseUnstorableKey(*event, this)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (RefuseUnstorableTyped(event->commitString().toStdString(), this)) {
    event->accept();
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

std::string TMemo::Text() const { return toPlainText().toStdString(); }

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    // The buttons take no focus, so a click leaves it in the field being counted.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(0); }); });
  connect(down_, &QToolButton::clicked, this, [this] { RunGuarded([this] { Step(1); }); });
}

// Connects the field through two functions instead of a pointer to it. Either may be empty: then
// Position is the start value, or the new value is not written.
void TUpDown::SetAssociate(std::function<std::string()> read, std::function<void(const std::string&)> write) {
  read_ = std::move(read);
  write_ = std::move(write);
}

void TUpDown::Step(int button) {
  int position = Position;
  if (read_) TryStrToInt(Trim(read_()), position);
  // The number is brought into range before the step, and clamp needs Min to be no greater than
  // Max. With 1 to 12 and "40" in the field, it becomes 12; a step up then gives 1 with Wrap and
  // stays at 12 without.
  position = std::clamp(position, Min, Max);
  if (button == 0)
    position = position < Max ? position + 1 : (Wrap ? Min : Max);
  else
    position = position > Min ? position - 1 : (Wrap ? Max : Min);
  // Position and the field are updated before OnClick, so the handler sees the new value in both.
  Position = position;
  if (write_) write_(std::to_string(position));
  emit OnClick(button);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
  down_->setGeometry(0, half, width(), height() - half);
}
