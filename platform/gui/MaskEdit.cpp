/*
 * Holds the text of a line edit to a mask. SetEditMask turns the mask into a list of positions,
 * and chars_ keeps one character for each of them, 0 where the position is open. Typed, pasted and
 * assigned characters are tested by Accept, stored in chars_ and brought to the screen by Show, so
 * the base class's text is only a picture of chars_ and must not be edited directly. The key and
 * input method handlers compare chars_ before and after an event to keep a single undo step.
 */
#include "MaskEdit.h"

#include "DialogService.h"
#include "Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
  // QLineEdit would insert dropped text itself, without asking Accept.
  setAcceptDrops(false);
  connect(this, &QLineEdit::textChanged, this, &TMaskEdit::OnChange);
}

void TMaskEdit::SetEditMask(const std::string& mask) {
  mask_ = mask;
  const QString all = QString::fromStdString(mask);
  // body;save;blank - the body may itself hold an escaped ';'.
  QString body = all;
  saveLiterals_ = true;
  blank_ = u'_';
  // ">cc-#;1;_" splits into three fields: body ">cc-#", save "1", blank "_". With more fields the
  // extra ones belong to the body and are joined again with their semicolons.
  const QStringList fields = all.split(u';');
  if (fields.size() >= 3 && !all.endsWith(u'\\')) {
    body = fields.mid(0, fields.size() - 2).join(u';');
    saveLiterals_ = fields[fields.size() - 2] != u"0";
    if (!fields.last().isEmpty()) blank_ = fields.last().at(0).unicode();
  } else if (fields.size() == 2) {
    body = fields[0];
    saveLiterals_ = fields[1] != u"0";
  }

  // Case marks and the backslash take no position of their own: ">cc-\0" yields four positions,
  // two upper case c, the literal "-" and the literal "0".
  positions_.clear();
  int caseMode = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const char16_t ch = body.at(i).unicode();
    if (ch == u'>') {
      caseMode = 1;
      continue;
    }
    if (ch == u'<') {
      if (i + 1 < body.size() && body.at(i + 1) == u'>') {
        ++i;
        caseMode = 0;
      } else {
        caseMode = -1;
      }
      continue;
    }
    TMaskPosition pos;
    pos.caseMode = caseMode;
    if (ch == u'\\' && i + 1 < body.size()) {
      pos.literal = body.at(++i).unicode();
    } else if (std::u16string_view(u"cC09#lLaA").find(ch) != std::u16string_view::npos) {
      pos.kind = ch;
    } else {
      pos.literal = ch;
    }
    positions_.push_back(pos);
  }
  chars_.assign(positions_.size(), 0);
  undo_.clear();
  // Literals are written into chars_ once, here. Typing, deleting and SetText touch only editable
  // positions, so chars_ can be shown as it stands.
  for (size_t i = 0; i < positions_.size(); ++i)
    if (!positions_[i].kind) chars_[i] = positions_[i].literal;
  // Must come before Show, since QLineEdit cuts a text longer than its maximum length.
  setMaxLength(int(positions_.size()));
  Show(0);
}

// pos must lie inside the mask. Case is applied before the test, so the character returned is the
// one to store; a literal position takes nothing and gives 0.
char16_t TMaskEdit::Accept(int pos, char16_t ch) const {
  const TMaskPosition& p = positions_[size_t(pos)];
  QChar c(ch);
  if (p.caseMode > 0) c = c.toUpper();
  if (p.caseMode < 0) c = c.toLower();
  switch (p.kind) {
    case u'c':
    case u'C':
      return c.isPrint() ? c.unicode() : 0;
    case u'0':
    case u'9':
      return c.isDigit() ? c.unicode() : 0;
    case u'#':
      return c.isDigit() || c == u'+' || c == u'-' ? c.unicode() : 0;
    case u'l':
    case u'L':
      return c.isLetter() ? c.unicode() : 0;
    case u'a':
    case u'A':
      return c.isLetterOrNumber() ? c.unicode() : 0;
    default:
      return 0;
  }
}

// With mask "00-00", a 1, a 2, an open position and a 4 read back as "12- 4", or as "12 4" when
// literals are not saved. An open position gives a space, not blank_, which keeps later characters
// in their columns.
std::string TMaskEdit::Text() const {
  std::u16string out;
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (!positions_[i].kind) {
      if (saveLiterals_) out += positions_[i].literal;
    } else {
      out += chars_[i] ? chars_[i] : u' ';
    }
  }
  return QString::fromStdU16String(out).toStdString();
}

void TMaskEdit::SetText(const std::string& text) {
  const std::u16string given = QString::fromStdString(text).toStdU16String();
  // next moves on for a refused character too, so the rest stays aligned: "1x-34" under "00-00"
  // with saved literals gives 1, open, 3, 4. Positions past the end of the text become open, and
  // surplus text is ignored.
  size_t next = 0;
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (!positions_[i].kind) {
      if (saveLiterals_) ++next;  // the text holds the literal here
      continue;
    }
    const char16_t ch = next < given.size() ? given[next] : 0;
    ++next;
    chars_[i] = (ch && ch != u' ') ? Accept(int(i), ch) : 0;
  }
  // Text set from code is a new starting point: with undo_ empty, Undo does not bring back what
  // stood here before.
  undo_.clear();
  Show(0);
}

int TMaskEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TMaskEdit::NextEditable(int pos) const {
  while (pos < MaskLength() && IsLiteral(pos)) ++pos;
  return pos;
}

void TMaskEdit::Show(int cursor) {
  std::u16string shown(chars_);
  for (size_t i = 0; i < shown.size(); ++i)
    if (positions_[i].kind && !shown[i]) shown[i] = blank_;
  // The base class must be named, as this class's own setText leads back to SetText and from there
  // to Show. The call moves the cursor to the end, so the cursor is placed afterwards.
  QLineEdit::setText(QString::fromStdU16String(shown));
  setCursorPosition(cursor);
}

bool TMaskEdit::ClearSelection() {
  if (!hasSelectedText()) return false;
  const int start = selectionStart();
  const int end = start + int(selectedText().size());
  for (int i = start; i < end && i < MaskLength(); ++i)
    if (!IsLiteral(i)) chars_[size_t(i)] = 0;
  Show(start);
  return true;
}

void TMaskEdit::TypeChar(char16_t ch) {
  if (isReadOnly()) return;
  if (RefuseUnstorableTyped(QString(QChar(ch)).toStdString(), this)) return;
  const bool selected = hasSelectedText();
  // Read before ClearSelection, because its Show drops the selection and moves the cursor.
  int pos = selected ? selectionStart() : cursorPosition();
  // Typing the literal under the cursor steps over it.
  if (pos < MaskLength() && IsLiteral(pos) && positions_[size_t(pos)].literal == ch) {
    ClearSelection();
    Show(NextEditable(pos + 1));
    return;
  }
  pos = NextEditable(pos);
  const char16_t accepted = pos < MaskLength() ? Accept(pos, ch) : 0;
  // A key the mask does not take changes nothing, not even the selection.
  if (!accepted) {
    QApplication::beep();
    return;
  }
  ClearSelection();
  chars_[size_t(pos)] = accepted;
  // The cursor goes past literals at once: in "cc-#" a character typed at position 1 leaves it at
  // 3.
  Show(NextEditable(pos + 1));
}

// Opens the nearest editable position to the left: in "00-00" with the cursor at 3, the literal at
// 2 is passed, position 1 is opened and the cursor stands there.
void TMaskEdit::Backspace() {
  if (isReadOnly() || ClearSelection()) return;
  int pos = cursorPosition() - 1;
  while (pos >= 0 && IsLiteral(pos)) --pos;
  if (pos < 0) return;
  chars_[size_t(pos)] = 0;
  Show(pos);
}

void TMaskEdit::DeleteAtCursor() {
  if (isReadOnly() || ClearSelection()) return;
  const int pos = NextEditable(cursorPosition());
  if (pos >= MaskLength()) return;
  // Nothing moves up from the right; the position is only opened and the cursor stays.
  chars_[size_t(pos)] = 0;
  Show(cursorPosition());
}

void TMaskEdit::Paste() {
  const QString pasted = QApplication::clipboard()->text();
  if (RefuseUnstorableTyped(pasted.toStdString(), this)) return;
  // Each character passes the key filter as a typed one does; what it
  // rejects is left out.
  for (char16_t ch : pasted.toStdU16String()) {
    // Leaves out line breaks, tabs and other control characters.
    if (ch < 32) continue;
    char16_t key = ch;
    if (OnKeyPress) RunGuarded([&] { OnKeyPress(key); });
    if (key >= 32 && key != 127) TypeChar(key);
  }
}

void TMaskEdit::Undo() {
  // The sizes differ after SetText or SetEditMask has emptied undo_; swapping then would leave
  // chars_ shorter than positions_. The swap itself makes a second call redo the first.
  if (undo_.size() != chars_.size()) return;
  std::swap(chars_, undo_);
  Show(cursorPosition());
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
  if (TypesNothing(*event)) {
    event->ignore();
    return;
  }
  // Taken before the whole event, so a paste of many characters is undone in one step.
  const std::u16string before = chars_;
  if (event == QKeySequence::Paste) {
    Paste();
  } else if (event == QKeySequence::Cut) {
    copy();
    ClearSelection();
  } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
    // Qt's own undo would bypass the mask: one step back (and forth) of ours.
    Undo();
    event->accept();
    return;
  } else if (event->key() == Qt::Key_Delete) {
    DeleteAtCursor();
  } else {
    const char16_t typed = KeyChar(*event);
    const bool character = typed == 8 || (typed >= 32 && typed != 127);
    if (!character || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      // Cursor keys, and Ctrl or Meta combinations not handled above, are left to QLineEdit.
      QLineEdit::keyPressEvent(event);
      return;
    }
    char16_t key = typed;
    if (OnKeyPress) RunGuarded([&] { OnKeyPress(key); });
    if (key == 8)
      Backspace();
    else if (key >= 32 && key != 127)
      TypeChar(key);
  }
  // An event that changed nothing keeps the older undo step.
  if (chars_ != before) undo_ = before;
  event->accept();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
  const std::u16string before = chars_;
  // Only committed text is used; a composition still in progress is not shown in the field.
  const QString committed = event->commitString();
  if (!RefuseUnstorableTyped(committed.toStdString(), this)) {
    for (char16_t ch : committed.toStdU16String()) {
      char16_t key = ch;
      if (OnKeyPress) RunGuarded([&] { OnKeyPress(key); });
      if (key == 8)
        Backspace();
      else if (key >= 32)
        TypeChar(key);
    }
  }
  if (chars_ != before) undo_ = before;
  event->accept();
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Its actions would edit the text past the mask.
  event->accept();
}
