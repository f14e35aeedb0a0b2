/*
 * Drives the masked edit through its code interface, key clicks, selections and the clipboard, and
 * compares what it stores with what it displays. Both texts come from the same positions: an open
 * one reads as a blank in Text() and as an underscore in displayText(). Tests build a fresh
 * MaskWindow, which sets the mask, shows the form and focuses the edit with the cursor at 0, and
 * then send keys straight to the edit. Expected cursor positions count literals too, so they are
 * offsets into the whole text.
 */
#include "MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives 15 characters with literals at offsets 2, 4, 7 and 12; the cursor and selection numbers in
// the tests refer to these. The 1 between the semicolons keeps literals in Text(), while a 0 there
// leaves them out.
constexpr const char* kAUMask = ">cc-#-##-####-##;1;_";
constexpr const char* kGAPMask = ">cc-c-cc-cccc;1;_";

// Must stay where it was built, because the OnChange connection captures this to count changes.
struct MaskWindow {
  explicit MaskWindow(const char* mask) {
    edit->SetEditMask(mask);
    edit->setGeometry(0, 0, 200, 22);
    QObject::connect(edit, &TMaskEdit::OnChange, [this] { ++changes; });
    form.show();
    edit->setFocus();
    edit->setCursorPosition(0);
  }
  // Declared before edit, whose initializer takes its address. As the Qt parent it also deletes
  // the edit.
  QWidget form;
  TMaskEdit* edit = new TMaskEdit(&form);
  int changes = 0;
};

TEST(MaskEdit, TextFromCodeKeepsLiteralsAndReadsOpenPositionsAsBlanks) {
  struct Case {
    const char* name;
    const char* mask;
    const char* given;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"stored AU number, last digit open", kAUMask, "AB-1-23-4567-8", "AB-1-23-4567-8 ", "AB-1-23-4567-8_"},
      {"full AU number", kAUMask, "AB-1-23-4567-89", "AB-1-23-4567-89", "AB-1-23-4567-89"},
      {"lower case turned upper", kAUMask, "ab-1-23-4567-89", "AB-1-23-4567-89", "AB-1-23-4567-89"},
      {"empty", kAUMask, "", "  - -  -    -  ", "__-_-__-____-__"},
      {"letter in a digit position stays open", kAUMask, "AB-X-23-4567-89", "AB- -23-4567-89",
       "AB-_-23-4567-89"},
      {"GAP number with blanks kept", kGAPMask, "AB-1-2 -34  ", "AB-1-2 -34  ", "AB-1-2_-34__"},
      {"literals left out of the text", "00/00;0;_", "123", "123 ", "12/3_"},
  };
  // In the "AB-X" case the X is refused at offset 3, but the position is passed over, so the 23
  // still lands at 5 and 6. In the "00/00" case "123" is spread as "12/3_" on screen and read back
  // as "123 ".
  for (const Case& c : cases) {
    MaskWindow w(c.mask);
    w.edit->SetText(c.given);
    EXPECT_EQ(w.edit->Text(), c.text) << c.name;
    EXPECT_EQ(w.edit->displayText().toStdString(), c.shown) << c.name;
  }
}

TEST(MaskEdit, SettingTheTextFromCodeRunsOnChange) {
  MaskWindow w(kAUMask);
  // Starts the count here, so that nothing raised during the set-up is included.
  w.changes = 0;
  w.edit->SetText("AB-1-23-4567-8");
  EXPECT_EQ(w.changes, 1);
  w.edit->SetText("AB-1-23-4567-8");
  EXPECT_EQ(w.changes, 1) << "the same text again changes nothing";
}

TEST(MaskEdit, TypingFillsThePositionsAndStepsOverLiterals) {
  MaskWindow w(kAUMask);
  QTest::keyClicks(w.edit, "ab1234567");
  EXPECT_EQ(w.edit->Text(), "AB-1-23-4567-  ");
  // The nine keys fill offsets 0, 1, 3, 5, 6 and 8 to 11. The cursor does not wait at the literal
  // at 12 but already stands behind it.
  EXPECT_EQ(w.edit->cursorPosition(), 13);
  QTest::keyClicks(w.edit, "x8");  // a letter in a digit position is refused
  EXPECT_EQ(w.edit->Text(), "AB-1-23-4567-8 ");

  QTest::keyClick(w.edit, Qt::Key_Backspace);
  EXPECT_EQ(w.edit->Text(), "AB-1-23-4567-  ");
  QTest::keyClick(w.edit, Qt::Key_Backspace);  // over the literal into the group before
  EXPECT_EQ(w.edit->Text(), "AB-1-23-456 -  ");
  // From 13 the key skips the literal at 12, clears the 7 at 11 and leaves the cursor there.
  EXPECT_EQ(w.edit->cursorPosition(), 11);

  w.edit->setCursorPosition(2);
  QTest::keyClicks(w.edit, "-");  // typing the literal steps over it
  EXPECT_EQ(w.edit->cursorPosition(), 3);
  EXPECT_EQ(w.edit->Text(), "AB-1-23-456 -  ");
}

TEST(MaskEdit, KeyPressHandlerSeesTheKeyFirst) {
  MaskWindow w(kAUMask);
  w.edit->SetText("AB-1-23-4567-8");
  w.edit->setCursorPosition(5);
  std::u16string seen;
  // The handler gets the key by reference and may replace it. It records the key before changing
  // it, so a rejected z is seen as z and not as 8.
  w.edit->OnKeyPress = [&](char16_t& key) {
    seen += key;
    if (key == u'z') key = 8;  // rejected: deletes the character before the cursor
    if (key == u'q') key = 0;  // dropped
  };
  QTest::keyClicks(w.edit, "q");
  EXPECT_EQ(w.edit->Text(), "AB-1-23-4567-8 ");
  QTest::keyClicks(w.edit, "z");
  // The cursor was at 5, behind the literal at 4, so the substituted 8 clears the digit at 3, just
  // as a real Backspace would.
  EXPECT_EQ(w.edit->Text(), "AB- -23-4567-8 ");
  EXPECT_EQ(w.edit->cursorPosition(), 3);
  // A real Backspace passes through the handler as well, which is why the last entry in seen is 8.
  QTest::keyClick(w.edit, Qt::Key_Backspace);
  EXPECT_EQ(seen, (std::u16string{u'q', u'z', 8}));
}

TEST(MaskEdit, SelectionIsOpenedByTypingAndByDelete) {
  MaskWindow w(kAUMask);
  w.edit->SetText("AB-1-23-4567-89");
  w.edit->selectAll();
  QTest::keyClicks(w.edit, "c");
  // The whole selection is blanked first, literals staying, and the letter then goes in upper case
  // to offset 0.
  EXPECT_EQ(w.edit->Text(), "C - -  -    -  ");
  w.edit->SetText("AB-1-23-4567-89");
  // Offsets 5 and 6 are the group "23"; the literals on both sides stay.
  w.edit->setSelection(5, 2);
  QTest::keyClick(w.edit, Qt::Key_Delete);
  EXPECT_EQ(w.edit->Text(), "AB-1-  -4567-89");
}

// A key the mask does not take changes nothing: not the text, not the
// selection, not the cursor.
TEST(MaskEdit, RejectedKeyChangesNothing) {
  struct Case {
    const char* name;
    int selStart, selLength;  // length 0: the cursor only
    const char* typed;
  };
  const Case cases[] = {
      {"letter on a digit", 3, 0, "x"},
      {"letter over a selection of digits", 5, 2, "x"},
      {"letter over all the digits", 3, 12, "x"},
      {"blank over the first digit", 3, 1, "/"},
  };
  // A new window for each case keeps one selection from leaking into the next. The selection 3, 12
  // reaches from the first digit to the end and spans literals, yet must survive the refused key
  // whole.
  for (const Case& c : cases) {
    MaskWindow w(kAUMask);
    w.edit->SetText("AB-1-23-4567-89");
    if (c.selLength)
      w.edit->setSelection(c.selStart, c.selLength);
    else
      w.edit->setCursorPosition(c.selStart);
    QTest::keyClicks(w.edit, c.typed);
    EXPECT_EQ(w.edit->Text(), "AB-1-23-4567-89") << c.name;
    // With nothing selected, SelStart() is expected to be the cursor position, so one check serves
    // both kinds of case.
    EXPECT_EQ(w.edit->SelStart(), c.selStart) << c.name;
    EXPECT_EQ(int(w.edit->selectedText().size()), c.selLength) << c.name;
  }
}

// Ctrl+A, typing, paste through the key handler, and Ctrl+Z.
TEST(MaskEdit, EditingKeysAndPasteGoThroughTheMaskAndTheHandler) {
  MaskWindow w(kAUMask);
  w.edit->OnKeyPress = [](char16_t& key) {
    if (key == u'q') key = 0;
  };
  w.edit->SetText("AB-1-23-4567-89");
  QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w.edit, "hb");
  EXPECT_EQ(w.edit->Text(), "HB- -  -    -  ") << "Ctrl+A, then typing replaces";
  // The paste starts at 3, behind "HB-". The handler drops both q, the mask refuses the x, and the
  // blank leaves no gap, so 1, 2, 3, 4, 5 land at 3, 5, 6, 8 and 9.
  QApplication::clipboard()->setText("q1x23 4q5");
  QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.edit->Text(), "HB-1-23-45  -  ") << "the handler and the mask filter the paste";
  // One undo takes back the whole paste, not just its last character.
  QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.edit->Text(), "HB- -  -    -  ") << "Ctrl+Z takes the paste back";
  QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier);
  // Copying takes the displayed text, so open positions arrive on the clipboard as underscores and
  // not as the blanks of Text().
  EXPECT_EQ(QApplication::clipboard()->text(), "HB-_-__-____-__");
}

TEST(MaskEdit, ReadOnlyRefusesTyping) {
  MaskWindow w(kAUMask);
  w.edit->setReadOnly(true);
  QTest::keyClicks(w.edit, "ab");
  EXPECT_EQ(w.edit->Text(), "  - -  -    -  ");
}

}  // namespace
