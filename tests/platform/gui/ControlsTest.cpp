/*
 * Drives the GUI controls as live Qt widgets and checks which handlers run, what text or date
 * remains and where the focus ends up, keeping apart what code sets and what the user types,
 * clicks or pastes. A typical test builds a small form, shows and activates it, sends key or mouse
 * events and then compares. Where message boxes matter, a TDialogResponder in scope records them,
 * so that a test can read their texts or see that there were none. Two date picker tests fix
 * today's date with SetClock and clear it again at the end.
 */
#include "Controls.h"
#include "DialogResponder.h"
#include "Forms.h"
#include "MaskEdit.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// One window with one of each control and a counter per handler.
struct Window {
  // Has to stay the first member: the controls below take its address as their parent while the
  // members are initialised in order. As the parent it also deletes them.
  QWidget form;
  TCheckBox* chkGlue = new TCheckBox("Klebesiegel", &form);
  TRadioButton* rbPassed = new TRadioButton("bestanden", &form);
  TRadioButton* rbFailed = new TRadioButton("nicht bestanden", &form);
  TEdit* edtYear = new TEdit(&form);
  TComboBox* cbGroup = new TComboBox(&form);
  TDateTimePicker* dtpDate = new TDateTimePicker(&form);
  int chkGlueClick = 0, rbPassedClick = 0, rbFailedClick = 0, edtYearChange = 0, cbGroupChange = 0,
      dtpDateChange = 0, rbPassedEnter = 0, rbPassedLeave = 0;

  Window() {
    // The starting values are set before the handlers are connected, so a new Window begins with
    // its counters at 0; choosing rbFailed after the connects would already count as a click.
    rbFailed->setChecked(true);
    cbGroup->addItems({"1", "2", "3"});
    dtpDate->setDate(QDate(2019, 3, 6));
    chkGlue->setGeometry(0, 0, 100, 20);
    rbPassed->setGeometry(0, 20, 100, 20);
    rbFailed->setGeometry(0, 40, 100, 20);
    edtYear->setGeometry(0, 60, 100, 20);
    cbGroup->setGeometry(0, 80, 100, 20);
    dtpDate->setGeometry(0, 100, 100, 20);
    QObject::connect(chkGlue, &TCheckBox::OnClick, [this] { ++chkGlueClick; });
    QObject::connect(rbPassed, &TRadioButton::OnClick, [this] { ++rbPassedClick; });
    QObject::connect(rbFailed, &TRadioButton::OnClick, [this] { ++rbFailedClick; });
    QObject::connect(rbPassed, &TRadioButton::OnMouseEnter, [this] { ++rbPassedEnter; });
    QObject::connect(rbPassed, &TRadioButton::OnMouseLeave, [this] { ++rbPassedLeave; });
    QObject::connect(edtYear, &TEdit::OnChange, [this] { ++edtYearChange; });
    QObject::connect(cbGroup, &TComboBox::OnChange, [this] { ++cbGroupChange; });
    QObject::connect(dtpDate, &TDateTimePicker::OnChange, [this] { ++dtpDateChange; });
  }
  int Total() const {
    return chkGlueClick + rbPassedClick + rbFailedClick + edtYearChange + cbGroupChange + dtpDateChange;
  }
};

TEST(Controls, SettingFromCode) {
  struct Case {
    const char* name;
    std::function<void(Window&)> set;
    std::function<int(const Window&)> count;
    int expected;
  };
  // Each case boils its outcome down to one number. For the chosen radio button the passed clicks
  // count tens and the failed clicks units: 10 means one click of the new button and none of the
  // old one, while 11 would show that losing the choice ran a handler too.
  const Case cases[] = {
      {"check box checked runs click", [](Window& w) { w.chkGlue->setChecked(true); },
       [](const Window& w) { return w.chkGlueClick; }, 1},
      {"check box unchanged runs nothing", [](Window& w) { w.chkGlue->setChecked(false); },
       [](const Window& w) { return w.chkGlueClick; }, 0},
      {"radio chosen runs its click only", [](Window& w) { w.rbPassed->setChecked(true); },
       [](const Window& w) { return w.rbPassedClick * 10 + w.rbFailedClick; }, 10},
      {"radio already chosen runs nothing", [](Window& w) { w.rbFailed->setChecked(true); },
       [](const Window& w) { return w.rbFailedClick; }, 0},
      {"edit text runs change", [](Window& w) { w.edtYear->setText("2019"); },
       [](const Window& w) { return w.edtYearChange; }, 1},
      {"combo index runs nothing", [](Window& w) { w.cbGroup->setCurrentIndex(2); },
       [](const Window& w) { return w.cbGroupChange; }, 0},
      {"date runs nothing", [](Window& w) { w.dtpDate->setDate(QDate(2020, 1, 31)); },
       [](const Window& w) { return w.dtpDateChange; }, 0},
      {"radio turned off runs nothing and chooses none", [](Window& w) { w.rbFailed->Uncheck(); },
       [](const Window& w) {
         // Clicks count units, a button still chosen adds 10 or 100, so 0 says at once that no
         // handler ran and neither button is chosen.
         return w.rbPassedClick + w.rbFailedClick + (w.rbFailed->isChecked() ? 10 : 0) +
                (w.rbPassed->isChecked() ? 100 : 0);
       },
       0},
      {"date range clamping runs nothing", [](Window& w) { w.dtpDate->setMinimumDate(QDate(2021, 1, 1)); },
       [](const Window& w) { return w.dtpDateChange; }, 0},
  };
  for (const Case& c : cases) {
    // A fresh window per case keeps the counters and the chosen button of one case out of the
    // next.
    Window w;
    c.set(w);
    EXPECT_EQ(c.count(w), c.expected) << c.name;
  }
}

TEST(Controls, TheUsersInputRunsTheHandlers) {
  Window w;
  w.form.show();
  // The simulated mouse needs a window that is really on the screen, so the test stops here if it
  // does not appear.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));

  QTest::mouseMove(w.rbPassed);
  EXPECT_EQ(w.rbPassedEnter, 1);
  EXPECT_EQ(w.rbPassedLeave, 0);
  QTest::mouseMove(w.edtYear);
  EXPECT_EQ(w.rbPassedLeave, 1);
  EXPECT_EQ(w.rbPassedClick, 0) << "passing over chooses nothing";

  QTest::mouseClick(w.chkGlue, Qt::LeftButton);
  EXPECT_EQ(w.chkGlueClick, 1);
  QTest::mouseClick(w.rbPassed, Qt::LeftButton);
  EXPECT_EQ(w.rbPassedClick, 1);
  EXPECT_EQ(w.rbFailedClick, 0);
  // The change handler runs per key and not once for the whole text: two keys, two calls.
  QTest::keyClicks(w.edtYear, "20");
  EXPECT_EQ(w.edtYearChange, 2);

  emit w.cbGroup->activated(1);  // what the drop-down list sends when the user picks
  EXPECT_EQ(w.cbGroupChange, 1);
  // An arrow key in the closed combo box picks the next entry as the user, so it runs the handler,
  // unlike setCurrentIndex in the test above.
  w.cbGroup->setFocus();
  QTest::keyClick(w.cbGroup, Qt::Key_Down);
  EXPECT_EQ(w.cbGroupChange, 2);

  w.dtpDate->setFocus();
  QTest::keyClick(w.dtpDate, Qt::Key_Up);  // steps the day section
  EXPECT_EQ(w.dtpDateChange, 1);
  EXPECT_EQ(w.dtpDate->date(), QDate(2019, 3, 7));
}

TEST(Controls, CheckListBoxKeepsItsItemsAndTicks) {
  TCheckListBox list;
  list.setGeometry(0, 0, 200, 100);
  list.AddItem("K-LM000001", 11);
  list.AddItems({{"K-LM000002", 12}, {"AB-121234567", 13}});
  // An empty batch adds nothing: one item and then two make the count of 3.
  list.AddItems({});
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(2), "AB-121234567");
  EXPECT_EQ(list.Objects(1), 12);
  EXPECT_EQ(list.model()->data(list.model()->index(2, 0)).toString(), "AB-121234567");
  // Outside the list: nothing to read, nothing to tick.
  for (int index : {-1, 3}) {
    list.SetChecked(index, true);
    EXPECT_FALSE(list.Checked(index)) << index;
    EXPECT_EQ(list.Objects(index), 0) << index;
    EXPECT_EQ(list.Items(index), "") << index;
    EXPECT_TRUE(list.CheckBoxRect(index).isNull()) << index;
  }

  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // Aims at the middle of the tick box in the viewport's coordinates. The index must be inside the
  // list, since outside it the rectangle is null.
  const auto click = [&list](int index) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.CheckBoxRect(index).center());
  };
  click(0);
  EXPECT_TRUE(list.Checked(0));
  click(0);
  EXPECT_FALSE(list.Checked(0));
  list.setFocus();
  // Space acts on the current row, so row 2 has to be made current first.
  list.setCurrentRow(2);
  QTest::keyClick(&list, Qt::Key_Space);
  EXPECT_TRUE(list.Checked(2));
  list.SetChecked(1, true);
  EXPECT_TRUE(list.Checked(1));
  // Reads the tick from the model as well, because that is where a view finds what to draw.
  EXPECT_EQ(list.model()->data(list.model()->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Tab leaves a date picker from whichever part of the date the cursor is in,
// as it leaves every other control; the arrow keys step through the parts.
TEST(Controls, TabLeavesTheDatePicker) {
  struct Case {
    const char* name;
    Qt::Key key;
    QWidget* (*next)(const Window&);
  };
  // The Tab order follows the order of creation in Window. dtpDate is created last, so Tab wraps
  // round to chkGlue, the first control, and Shift+Tab goes back to cbGroup.
  const Case cases[] = {
      {"Tab", Qt::Key_Tab, [](const Window& w) -> QWidget* { return w.chkGlue; }},
      {"Shift+Tab", Qt::Key_Backtab, [](const Window& w) -> QWidget* { return w.cbGroup; }}};
  for (const Case& c : cases) {
    Window w;
    w.form.show();
    // focusWidget() is null as long as no window of the application is active, hence the
    // activation and the wait for it.
    QApplication::setActiveWindow(&w.form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form)) << c.name;
    w.dtpDate->setFocus();
    // The month is the middle part and has a neighbour on both sides, so moving on inside the date
    // would show for Tab and Shift+Tab alike.
    w.dtpDate->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(w.dtpDate, c.key);
    EXPECT_EQ(QApplication::focusWidget(), c.next(w)) << c.name;
  }
}

TEST(Controls, DatePickerShowsGermanDates) {
  TDateTimePicker dtp;
  dtp.setDate(QDate(2019, 3, 6));
  EXPECT_EQ(dtp.text(), "06.03.2019");
}

TEST(Controls, EditKeyFilterDropsAndReplaces) {
  TEdit edt;
  // The filter gets the character by reference: it can put another in its place or drop it by
  // setting 0. From "1a2,5" the a is dropped and the comma becomes a point, which leaves "12.5".
  // The 8 is the backspace character and must pass.
  edt.OnKeyPress = [](char16_t& key) {
    if (key == u',')
      key = u'.';
    else if (key != 8 && (key < u'0' || key > u'9'))
      key = 0;
  };
  edt.show();
  QTest::keyClicks(&edt, "1a2,5");
  EXPECT_EQ(edt.text(), "12.5");
  QTest::keyClick(&edt, Qt::Key_Backspace);
  EXPECT_EQ(edt.text(), "12.");
}

TEST(Controls, EditRulesHoldForTheUserNotForCode) {
  // The last text of each case breaks its rule on purpose: lower case letters, a letter among
  // digits, 15 characters where four are allowed. Set from code, it has to appear unchanged.
  const struct {
    const char* name;
    std::function<void(TEdit&)> rule;
    const char* typed;
    const char* shown;
    const char* setFromCode;
  } cases[] = {
      {"upper case", [](TEdit& e) { e.SetUpperCase(); }, "hh-ab 1", "HH-AB 1", "VIN1  (Weitere...)"},
      {"digits only", [](TEdit& e) { e.SetDigitsOnly(); }, "1a2.3", "123", "x5"},
      {"at most four", [](TEdit& e) { e.SetMaxLength(4); }, "123456", "1234", "keine Zulassung"},
  };
  for (const auto& c : cases) {
    TEdit edt;
    c.rule(edt);
    edt.show();
    QTest::keyClicks(&edt, c.typed);
    EXPECT_EQ(edt.text().toStdString(), c.shown) << c.name;
    edt.clear();
    // Leaves text in the edit that came in under the rule, so that setText has something to
    // replace.
    edt.insert("a9b8c7d6");  // pasted
    edt.setText(c.setFromCode);
    EXPECT_EQ(edt.text().toStdString(), c.setFromCode) << c.name;
    edt.end(false);
    // "keine Zulassung" goes from 15 to 14 characters, still far above the limit of four. A rule
    // that looked only at the resulting length would refuse this and lock the user out of the
    // text.
    QTest::keyClick(&edt, Qt::Key_Backspace);
    EXPECT_EQ(edt.text().size(), QString(c.setFromCode).size() - 1)
        << c.name << ": a longer text can be shortened";
  }
  TEdit digits;
  digits.SetDigitsOnly();
  // Inserted text is taken or refused as a whole: "12x" leaves nothing, whereas typing 1a2.3 above
  // lost just the wrong keys.
  digits.insert("12x");
  EXPECT_EQ(digits.text(), "") << "pasted text with a letter";
}

// A picker on 14.03.2025 with a field under it, shown.
template <class Next>
struct TPickerForm {
  // First member for the same reason as in Window: picker and next are created as its children.
  // Next can be any widget type that is constructed from a parent.
  QWidget form;
  TDateTimePicker* picker = new TDateTimePicker(&form);
  Next* next = new Next(&form);
  TPickerForm() {
    picker->setGeometry(0, 0, 100, 21);
    next->setGeometry(0, 30, 100, 21);
    picker->setDate(QDate(2025, 3, 14));
    // Shown last, when the places and the date are set, so the window opens in its final state.
    form.show();
  }
};

// Two pickers side by side: what is typed into the first stays in it. A year
// of two digits takes the century nearest to today, also one ahead.
TEST(Controls, DatePickerTakesDatesAsGermanUsersTypeThem) {
  // A fixed today makes the century predictable: seen from December 2026, the year 27 is closer as
  // 2027 than as 1927.
  SetClock([] { return EncodeDate(2026, 12, 16); });
  std::vector<TDateTyping> typings(std::begin(kDateTypings), std::end(kDateTypings));
  // These two depend on the clock set here, so they are added to a copy instead of standing in the
  // shared table.
  typings.push_back({"year 27", -1, "1.7.27", 1, 7, 2027});
  typings.push_back({"Ctrl+A, year 27", kSelectAll, "010727", 1, 7, 2027});
  for (const TDateTyping& typing : typings) {
    // Created anew for each typing, so the list of boxes compared at the end holds those of this
    // typing alone.
    TDialogResponder responder;
    TPickerForm<TDateTimePicker> w;
    TDateTimePicker* first = w.picker;
    TDateTimePicker* second = w.next;
    second->setDate(QDate(2024, 6, 20));
    int changes = 0;
    QObject::connect(first, &TDateTimePicker::OnChange, [&] { ++changes; });
    ASSERT_TRUE(ActivateAt(w.form, first)) << typing.name;
    // The expectations after this call cover the leaving too: the focus must have moved on to the
    // second picker, and the typed text must have been read as a date.
    TypeDate(first, typing);
    EXPECT_EQ(first->date(), TypedDate(typing, QDate(2025, 3, 14))) << typing.name;
    EXPECT_EQ(second->date(), QDate(2024, 6, 20)) << typing.name << ": the next picker is untouched";
    EXPECT_EQ(QApplication::focusWidget(), second) << typing.name << ": Tab leaves";
    // Only that the handler ran is required; how often it runs while the parts are being typed is
    // left open.
    EXPECT_GT(changes, 0) << typing.name;
    EXPECT_EQ(BoxTexts(responder), std::vector<std::string>{}) << typing.name;
  }
  // Removes the fixed date, which would otherwise hold for the tests that run after this one.
  SetClock({});
}

// Each key typed into a date field shows at once, however the field was
// entered, and the date is read when it is left.
TEST(Controls, DatePickerShowsEachKeyAtOnce) {
  struct Form {
    QWidget form;
    // The order of these members is the Tab order: edit, before, picker, after. The ways below
    // rely on it, with two Tabs from the edit and one from the date field in front.
    TEdit* edit = new TEdit(&form);
    TDateTimePicker* before = new TDateTimePicker(&form);
    TDateTimePicker* picker = new TDateTimePicker(&form);
    TEdit* after = new TEdit(&form);
    Form() {
      // The place among the children gives the height: 0, 25, 50 and 75, so the fields do not
      // overlap.
      for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(before),
                               static_cast<QWidget*>(picker), static_cast<QWidget*>(after)})
        control->setGeometry(0, 25 * int(form.children().indexOf(control)), 100, 21);
      before->setDate(QDate(2025, 1, 2));
      picker->setDate(QDate(2025, 3, 14));
    }
  };
  struct Way {
    const char* name;
    // Returns void because ASSERT_TRUE is used inside. A failed one leaves just this function,
    // which is why the loop checks the focus again after calling it.
    void (*enter)(Form& w);
  };
  const Way ways[] = {
      {"Tab from an edit",
       [](Form& w) {
         ASSERT_TRUE(ActivateAt(w.form, w.edit));
         QTest::keyClick(w.edit, Qt::Key_Tab);
         QTest::keyClick(w.before, Qt::Key_Tab);
       }},
      {"Tab from a date field",
       [](Form& w) {
         ASSERT_TRUE(ActivateAt(w.form, w.before));
         QTest::keyClick(w.before, Qt::Key_Tab);
       }},
      {"Shift+Tab",
       [](Form& w) {
         ASSERT_TRUE(ActivateAt(w.form, w.after));
         QTest::keyClick(w.after, Qt::Key_Backtab);
       }},
      {"the window opening with the focus there",
       [](Form& w) {
         // The loop has shown the form already, so it is hidden first; showing it again is then a
         // real opening with the focus waiting in the picker.
         w.form.hide();
         w.picker->setFocus();
         w.form.show();
         ASSERT_TRUE(ActivateAt(w.form, w.picker));
       }},
  };
  const QString keys = "05.11.2024";
  for (const Way& way : ways) {
    TDialogResponder responder;
    Form w;
    w.form.show();
    way.enter(w);
    ASSERT_EQ(QApplication::focusWidget(), w.picker) << way.name;
    for (int i = 0; i < keys.size(); ++i) {
      // Sent to whatever has the focus, not to the picker itself, so a focus lost in the middle of
      // typing shows in the next comparison.
      QTest::keyClick(QApplication::focusWidget(), keys.at(i).toLatin1());
      // The text must be exactly the keys so far: after the third key "05.", with nothing left of
      // 14.03.2025 and nothing filled in.
      EXPECT_EQ(w.picker->text().toStdString(), keys.left(i + 1).toStdString())
          << way.name << ", key " << i + 1;
    }
    // Until now the text was only shown; leaving turns it into the date 5 November 2024.
    QTest::keyClick(w.picker, Qt::Key_Tab);
    EXPECT_EQ(w.picker->date(), QDate(2024, 11, 5)) << way.name;
    EXPECT_EQ(w.picker->text(), "05.11.2024") << way.name;
    EXPECT_EQ(BoxTexts(responder), std::vector<std::string>{}) << way.name;
  }
  // A click on the day: the digits typed replace it, the other parts stay.
  Form w;
  w.form.show();
  ASSERT_TRUE(ActivateAt(w.form, w.after));
  // Part 0 is the day. Unlike after the ways above, typing here replaces one part: 14 becomes 05
  // and 03.2025 stays.
  ClickDatePart(w.picker, 0);
  QTest::keyClick(w.picker, '0');
  EXPECT_TRUE(w.picker->text().startsWith("0")) << w.picker->text().toStdString();
  QTest::keyClick(w.picker, '5');
  EXPECT_EQ(w.picker->text(), "05.03.2025");
}

// A year of one or three digits is no date: the box says so when the picker
// is left by Tab or by a click elsewhere, the date stays as it was, the
// focus stays, and the whole date is selected, so that typing replaces it.
TEST(Controls, DatePickerRefusesWhatIsNoDate) {
  for (const bool byClick : {false, true}) {
    for (const TDateTyping& typing : kRefusedDateTypings) {
      const std::string name = std::string(typing.name) + (byClick ? ", left by a click" : ", left by Tab");
      TDialogResponder responder;
      TPickerForm<TEdit> w;
      TDateTimePicker* picker = w.picker;
      TEdit* next = w.next;
      // Collects the date that the exit handler gets to see, as a handler there must not work with
      // a refused entry.
      std::vector<QDate> seenOnExit;
      ConnectExit(picker, [&] { seenOnExit.push_back(picker->date()); });
      ASSERT_TRUE(ActivateAt(w.form, picker)) << name;
      TabInto(picker);
      // These typings start with the whole text selected by key; the others type straight away
      // after entering the field.
      if (typing.clickPart == kSelectAll) QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(picker, typing.keys);
      if (byClick)
        QTest::mouseClick(next, Qt::LeftButton);
      else
        QTest::keyClick(picker, Qt::Key_Tab);
      // Lets events that were queued while leaving take effect before the box and the focus are
      // looked at.
      QApplication::processEvents();
      EXPECT_EQ(picker->date(), QDate(2025, 3, 14)) << name;
      // An ASSERT, because the next line reads the first box and needs one to be there.
      ASSERT_EQ(responder.Boxes().size(), 1u) << name;
      EXPECT_TRUE(IsRefusedDateBox(responder.Boxes()[0].text)) << name << ": " << responder.Boxes()[0].text;
      EXPECT_EQ(QApplication::focusWidget(), picker) << name;
      // Whether the exit handler runs for a refused date is left open; if it does, it must find
      // the old date.
      for (const QDate& seen : seenOnExit) EXPECT_EQ(seen, QDate(2025, 3, 14)) << name << ": the exit check";
      // The picker is not touched between the refusal and these keys. They give 05.03.2024 only if
      // the first key replaces the whole selected text, and the count of one box below shows that
      // leaving now raises no second one.
      QTest::keyClicks(picker, "5.3.24");
      QTest::keyClick(picker, Qt::Key_Tab);
      EXPECT_EQ(picker->date(), QDate(2024, 3, 5)) << name << ": typed again over the whole date";
      EXPECT_EQ(QApplication::focusWidget(), next) << name;
      EXPECT_EQ(responder.Boxes().size(), 1u) << name;
    }
  }
}

// A picker without a date shows empty; what is typed there is a whole date,
// the arrows start at today, and where the field may be empty Ctrl+A and
// Delete empty it again.
TEST(Controls, DatePickerWithoutADate) {
  SetClock([] { return EncodeDate(2026, 12, 16); });
  // The setting limits the user, not code: SetNoDate empties the picker in both rounds, also where
  // the user may not.
  for (const bool emptyAllowed : {true, false}) {
    TDialogResponder responder;
    TPickerForm<TEdit> w;
    TDateTimePicker* picker = w.picker;
    picker->SetNoDateAllowed(emptyAllowed);
    int changes = 0;
    QObject::connect(picker, &TDateTimePicker::OnChange, [&] { ++changes; });
    picker->SetNoDate();
    EXPECT_FALSE(picker->HasDate());
    EXPECT_EQ(picker->DateValue(), 0);
    // Trimmed, since an empty picker may show blanks instead of a text of length zero.
    EXPECT_EQ(picker->text().trimmed(), "");
    EXPECT_EQ(changes, 0) << "set from code";
    ASSERT_TRUE(ActivateAt(w.form, picker));

    TabInto(picker);
    QTest::keyClicks(picker, "1.2.19");
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(picker->date(), QDate(2019, 2, 1));
    EXPECT_EQ(picker->DateValue(), EncodeDate(2019, 2, 1));
    // Six keys and a Tab count as one change: the handler hears of the finished date, not of each
    // key.
    EXPECT_EQ(changes, 1);

    TabInto(picker);
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(picker, Qt::Key_Delete);
    QTest::keyClick(picker, Qt::Key_Tab);
    // Where empty is allowed the date is gone after Delete and Tab; otherwise leaving brings
    // 01.02.2019 back. Neither outcome raises a box.
    EXPECT_EQ(picker->HasDate(), !emptyAllowed) << emptyAllowed;
    if (!emptyAllowed) {
      EXPECT_EQ(picker->date(), QDate(2019, 2, 1));
    }
    EXPECT_TRUE(responder.Boxes().empty());

    // The date may have come back just now, so it is cleared again for the arrow key.
    picker->SetNoDate();
    TabInto(picker);
    QTest::keyClick(picker, Qt::Key_Up);
    // The first step up lands on today itself and not on the day after.
    EXPECT_EQ(picker->date(), QDate(2026, 12, 16)) << "the arrows start at today";
  }
  SetClock({});
}

// The editing keys work in an edit with a key filter, and a paste passes
// the filter as typing does.
TEST(Controls, FilteredEditKeepsTheEditingKeys) {
  QWidget form;
  auto* year = new TEdit(&form);
  auto* next = new TEdit(&form);
  year->setGeometry(0, 0, 100, 21);
  next->setGeometry(0, 30, 100, 21);
  // Lets digits and the backspace character through and nothing else, so it would swallow an
  // editing key handed to it as a character. The combinations below have to work all the same.
  year->OnKeyPress = [](char16_t& key) {
    if (key != 8 && (key < u'0' || key > u'9')) key = 0;
  };
  year->setText("2026");
  next->setText("frei");
  form.show();
  ASSERT_TRUE(ActivateAt(form, year));
  SelectAllAndType(year, "2019");
  EXPECT_EQ(year->text(), "2019") << "Ctrl+A, then typing replaces";
  QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(year, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(year->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "2019") << "Ctrl+X";
  // Undo brings back what was cut, which gives the copy below a text to work on.
  QTest::keyClick(year, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(year->text(), "2019") << "Ctrl+Z";
  QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(year, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "2019") << "Ctrl+C";
  // Of "2a0-2 1" the filter drops the a, the hyphen and the space; the remaining 2021 stands
  // behind the 2019 already there.
  Paste(year, "2a0-2 1");
  EXPECT_EQ(year->text(), "20192021") << "the pasted letters are filtered out";
  EXPECT_EQ(next->text(), "frei");
}

// Alt with a key belongs to the window: no field types it, also where no
// button takes it; a list box does not search for it. AltGr types what the
// layout gives it, in whichever form the window system delivers AltGr.
TEST(Controls, AltKeysTypeNothingAltGrTypesItsCharacters) {
  struct Field {
    const char* name;
    QWidget* control;
    // The controls have different getters for their text, so each field brings its own function
    // and the loop can treat them alike.
    std::function<QString()> text;
    // False for controls that take just certain characters; they go through the Alt keys and skip
    // the AltGr part.
    bool typesAnything;
    // At the end, typed characters are simply appended. The masked edit starts at the front,
    // because behind a full mask a character that slipped through would find no place to show.
    Qt::Key start = Qt::Key_End;  // where the keys come in
  };
  QWidget form;
  auto* edit = new TEdit(&form);
  auto* plate = new TEdit(&form);
  plate->SetUpperCase();
  // Changes a space and nothing else, so the AltGr characters have to come out of the filter as
  // they went in.
  plate->OnKeyPress = [](char16_t& key) {
    if (key == u' ') key = u'-';
  };
  auto* memo = new TMemo(&form);
  auto* mask = new TMaskEdit(&form);
  mask->SetEditMask(">cc-99;1;_");
  auto* editable = new TComboBox(&form);
  editable->setEditable(true);
  auto* list = new TComboBox(&form);
  // Several different first characters, so that a search started by an Alt key could move the
  // choice and be noticed.
  list->addItems({"1", "5", "Neu", "Nein"});
  auto* date = new TDateTimePicker(&form);
  edit->setText("E1");
  plate->setText("HH-AB");
  memo->setPlainText("Abgas");
  mask->setText("AB-12");
  editable->setEditText("Bosch");
  date->setDate(QDate(2025, 3, 14));
  const Field fields[] = {
      {"edit", edit, [&] { return edit->text(); }, true},
      {"edit with a key filter", plate, [&] { return plate->text(); }, true},
      {"memo", memo, [&] { return memo->toPlainText(); }, true},
      {"masked edit", mask, [&] { return mask->text(); }, false, Qt::Key_Home},
      {"editable combo box", editable, [&] { return editable->currentText(); }, true},
      {"list", list, [&] { return list->currentText(); }, false},
      {"date picker", date, [&] { return date->text(); }, false},
  };
  for (int i = 0; i < int(std::size(fields)); ++i) fields[i].control->setGeometry(0, 25 * i, 120, 21);
  form.show();
  TDialogResponder responder;
  for (const Field& field : fields) {
    ASSERT_TRUE(ActivateAt(form, field.control)) << field.name;
    QTest::keyClick(field.control, field.start);
    // Taken after the start key, because End in the list picks its last entry and so changes the
    // text by itself.
    const QString before = field.text();
    for (const TKeyStroke& stroke : kKeysTypingNothing) {
      Press(field.control, stroke);
      EXPECT_EQ(field.text(), before) << field.name << ", " << stroke.name;
    }
    if (!field.typesAnything) continue;
    // Grows with each stroke, so the comparison also shows a character that came twice or replaced
    // an earlier one.
    QString typed = before;
    for (const TKeyStroke& stroke : kAltGrCharacters) {
      Press(field.control, stroke);
      typed += QString::fromUtf8(stroke.text);
      EXPECT_EQ(field.text(), typed) << field.name << ", " << stroke.name;
    }
  }
  EXPECT_EQ(BoxTexts(responder), std::vector<std::string>{});
}

// Characters Windows-1252 cannot hold are refused where they are typed or
// pasted, with the box naming the character; nothing becomes "?".
TEST(Controls, CharactersTheDatabaseCannotHoldAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    const char* refused;
  };
  // Each word holds exactly one character outside Windows-1252; the á in the first one is inside
  // it and must get through.
  const Case cases[] = {
      {"Czech r with caron", "Dvořák", "ř"},
      {"Polish L with stroke", "Łukasz", "Ł"},
      {"Polish n with acute", "Gdańsk", "ń"},
  };
  for (const Case& c : cases) {
    const std::string box = std::string("Das Zeichen „") + c.refused + "“ kann VUMO nicht speichern.";
    TDialogResponder responder;
    QWidget form;
    auto* edit = new TEdit(&form);
    auto* memo = new TMemo(&form);
    memo->setGeometry(0, 30, 100, 60);
    form.show();
    ASSERT_TRUE(ActivateAt(form, edit));
    for (QWidget* field : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
      responder.Clear();
      // Pasting and typing differ: the paste leaves the field empty, while typing "Dvořák"
      // afterwards loses just the ř and leaves "Dvoák".
      Paste(field, QString::fromUtf8(c.text));
      const QString typed = field == edit ? edit->text() : memo->toPlainText();
      EXPECT_TRUE(typed.isEmpty()) << c.name << ": a paste is refused whole";
      TypeText(field, QString::fromUtf8(c.text));
      const QString shown = field == edit ? edit->text() : memo->toPlainText();
      EXPECT_FALSE(shown.contains(QString::fromUtf8(c.refused))) << c.name;
      // A question mark is what a lossy conversion would put in the place of the character.
      EXPECT_FALSE(shown.contains(u'?')) << c.name;
      EXPECT_FALSE(shown.isEmpty()) << c.name << ": the other characters are typed";
      // Without this check the loop below would also pass when no box came at all.
      ASSERT_FALSE(responder.Boxes().empty()) << c.name;
      for (const auto& shownBox : responder.Boxes()) EXPECT_EQ(shownBox.text, box) << c.name;
    }
    // A chosen folder with such a character is refused the same way.
    responder.Clear();
    // Holds a value beforehand, so the test can see that a refused folder leaves the caller's path
    // alone.
    std::string path = "/home/werkstatt/Sicherung";
    responder.AnswerFolder(std::string("/home/werkstatt/Sicherung ") + c.text);
    EXPECT_FALSE(SelectDirectory("Standard Backup Verzeichnis auswählen...", path)) << c.name;
    EXPECT_EQ(path, "/home/werkstatt/Sicherung") << c.name;
    EXPECT_EQ(BoxTexts(responder), std::vector<std::string>{box}) << c.name;
  }
}

// What is typed after a refused character still goes into the field: the
// refusal is a notice beside the field that takes no keys and no answer.
TEST(Controls, TypingGoesOnAfterARefusedCharacter) {
  {
    // Lives in a block of its own, because the second half of the test needs the notice on the
    // form and therefore no responder.
    TDialogResponder responder;
    QWidget form;
    auto* edit = new TEdit(&form);
    form.show();
    ASSERT_TRUE(ActivateAt(form, edit));
    // Queued as bait: a box waiting for an answer would use it up, so it must still be pending at
    // the end of the block.
    responder.Answer(mrYes);  // a box would take it
    TypeText(edit, QString::fromUtf8("Łódź"));
    // ó and d exist in Windows-1252, Ł and ź do not, so two characters remain and two notices are
    // recorded.
    EXPECT_EQ(edit->text(), QString::fromUtf8("ód"));
    ASSERT_EQ(responder.Boxes().size(), 2u);
    for (const auto& notice : responder.Boxes()) EXPECT_TRUE(notice.notice);
    EXPECT_EQ(BoxTexts(responder), (std::vector<std::string>{"Das Zeichen „Ł“ kann VUMO nicht speichern.",
                                                             "Das Zeichen „ź“ kann VUMO nicht speichern."}));
    EXPECT_EQ(responder.PendingAnswers(), 1u) << "no answer taken";
  }
  // Without a responder: the notice shows and names both, the focus stays;
  // it goes when the user goes on to the next field, not to cover it.
  QWidget form;
  auto* edit = new TEdit(&form);
  auto* next = new TEdit(&form);
  next->setGeometry(0, 30, 100, 21);
  form.show();
  ASSERT_TRUE(ActivateAt(form, edit));
  TypeText(edit, QString::fromUtf8("Łódź"));
  QApplication::processEvents();
  EXPECT_EQ(edit->text(), QString::fromUtf8("ód"));
  // A modal window would take the following keys, so there must be none, and the focus must still
  // be in the edit.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  auto* notice = form.findChild<QLabel*>("UnstorableNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  // The second character joins the notice already showing: one label with both and the verb in the
  // plural, where the responder recorded two separate texts.
  EXPECT_EQ(notice->text().toStdString(), "Die Zeichen „Ł“ und „ź“ kann VUMO nicht speichern.");
  Focus(next);
  EXPECT_FALSE(notice->isVisible());
}

// A read-only edit shows the window's background, not that of an edit that
// takes typing.
TEST(Controls, ReadOnlyEditLooksReadOnly) {
  TEdit edit;
  // Remembered before the switch, to tell afterwards that the colour really changed and later came
  // back.
  const QColor editable = edit.palette().color(QPalette::Base);
  edit.setReadOnly(true);
  EXPECT_EQ(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::Window));
  // Needed beside the line above: if both colours were the same from the start, that one would
  // hold without any change.
  EXPECT_NE(edit.palette().color(QPalette::Base), editable);
  edit.setReadOnly(false);
  EXPECT_EQ(edit.palette().color(QPalette::Base), editable);
}

TEST(Controls, HandlerExceptionIsShown) {
  TDialogResponder responder;
  struct Holder : QWidget {
    TCheckBox* chkX = new TCheckBox(this);
    void chkXClick() { throw std::runtime_error("Ungültiger Wert"); }
  } holder;
  // Qt does not support exceptions passing through its signal code, so the handler is connected
  // through ConnectHandler, which turns the exception into a box with its text.
  ConnectHandler(holder.chkX, &TCheckBox::OnClick, &holder, &Holder::chkXClick);
  // Set from code, which runs the click handler as the first test shows, so no window has to be
  // opened here.
  holder.chkX->setChecked(true);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Ungültiger Wert");
}

}  // namespace
