#pragma once
// The AU entry dialog opened as the AU list and the main window open it, on
// a program folder with two qualified inspectors, and the user's ways of
// changing its controls.
#include "AuListTestSupport.h"
#include "DateConvert.h"
#include "NewAUDataForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QDateEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

class AuEntryTest : public AuListTest {
 public:
  AuEntryTest() {
    TDBToolkit db;
    EXPECT_TRUE(db.Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 1), (2, 2)"));
  }

  // Opens the dialog on auId (0: a new AU); act works on it while it is
  // shown. The modal result.
  int Open(int32_t auId, std::function<void(TfrmNewAUDataForm&)> act) {
    responder.AnswerForm([act](QDialog& form) {
      auto& f = static_cast<TfrmNewAUDataForm&>(form);
      Activate(f);
      act(f);
    });
    return OpenAUEntryDialog(nullptr, auId);
  }

  static void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  // The focus moves from control to the next one, as Tab does.
  static void Leave(QWidget* control, QWidget* next) {
    control->setFocus();
    QApplication::processEvents();
    next->setFocus();
    QApplication::processEvents();
  }
  // What the user's choice in a drop-down list does.
  static void Choose(TComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // The user changes a date picker's date.
  static void UserSetsDate(TDateTimePicker* picker, int year, int month, int day) {
    static_cast<QDateEdit*>(picker)->setDate(QDate(year, month, day));
  }
  // A click on a check box or radio button hits its box, not the empty
  // space right of its caption.
  static void Click(QAbstractButton* button) {
    const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      boxed ? QPoint(6, button->height() / 2) : button->rect().center());
  }

  static bool IsRed(const QWidget* label) {
    return label->palette().color(QPalette::WindowText) == ColorToQColor(clRed);
  }
  static std::string Text(const QLabel* label) { return label->text().toStdString(); }
  static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
  static std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }
  static std::string Title(const QGroupBox* box) { return box->title().toStdString(); }
  static bool Shown(const QWidget* control) { return !control->isHidden(); }
  static QDate Day(int year, int month, int day) { return QDate(year, month, day); }
  static std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
  }
  // A named child of the dialog.
  template <class W>
  static W* Child(TfrmNewAUDataForm& f, const std::string& name) {
    W* child = f.findChild<W*>(QString::fromStdString(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};
