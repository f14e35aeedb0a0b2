#pragma once
// A line edit under an edit mask "body;save;blank", as the control-number
// fields use it (">cc-#-##-####-##;1;_"):
//   c C  any character          0 9  digit         # digit or sign
//   l L  letter                 a A  letter or digit
//   >    upper case from here   <    lower case    <>  no case change
//   \x   x as literal; every other character is a literal.
// save "0" leaves the literals out of Text; blank is the character shown in
// an open position. Every position is optional: an incomplete text is not
// refused. Typing overwrites; literals are skipped. Open positions read back
// as blanks, and blanks given to SetText open their positions.
//
// Event rules as TEdit: a change of the text, by the user or from code, runs
// OnChange; OnKeyPress sees each typed character (and Backspace, 8) first,
// and each pasted one. A key the mask does not take changes nothing; a
// character the database cannot hold is refused with a box naming it.
// Ctrl+Z takes back the last change.
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

class TMaskEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TMaskEdit(QWidget* parent = nullptr);

  void SetEditMask(const std::string& mask);
  const std::string& EditMask() const { return mask_; }
  // Number of positions of the mask, literals included.
  int MaskLength() const { return int(positions_.size()); }

  std::string Text() const;
  // Puts the characters in place position by position; a character that the
  // position does not take leaves it open.
  void SetText(const std::string& text);
  // Hides QLineEdit::setText so that code always goes through the mask.
  void setText(const QString& text) { SetText(text.toStdString()); }

  // The start of the selection, or the cursor position without one.
  int SelStart() const;

  // Sees each typed character first; setting it to 0 drops it, 8 makes it a
  // backspace, another character is typed in its place.
  std::function<void(char16_t& key)> OnKeyPress;

 Q_SIGNALS:
  void OnChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct TMaskPosition {
    char16_t kind = 0;     // mask character, 0 for a literal
    char16_t literal = 0;  // the literal's character
    int caseMode = 0;      // 1 upper, -1 lower
  };

  bool IsLiteral(int pos) const { return positions_[size_t(pos)].kind == 0; }
  // The character as the position takes it (case applied), or 0.
  char16_t Accept(int pos, char16_t ch) const;
  int NextEditable(int pos) const;
  void TypeChar(char16_t ch);
  void Backspace();
  void DeleteAtCursor();
  // Opens the selected positions; false without a selection.
  bool ClearSelection();
  void Paste();
  void Undo();
  void Show(int cursor);

  std::string mask_;
  std::vector<TMaskPosition> positions_;
  std::u16string chars_;  // 0 for an open position
  std::u16string undo_;   // chars_ before the last change by the user
  bool saveLiterals_ = true;
  char16_t blank_ = u'_';
};
