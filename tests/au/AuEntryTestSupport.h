#pragma once
// The AU entry dialog opened as the AU list and the main window open it, on
// a program folder with two qualified inspectors, and the user's ways of
// changing its controls.
#include "AuListTestSupport.h"
#include "DateConvert.h"
#include "NewAUDataForm.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

class AuEntryTest : public AuListTest {
 public:
  AuEntryTest() {
    TDBToolkit db;
    EXPECT_TRUE(
        db.Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 1), (2, 2)"));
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

  static std::string Text(const QLabel* label) { return label->text().toStdString(); }
  static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
  static std::string Text(const QComboBox* box) { return box->currentText().toStdString(); }
  static std::string Title(const QGroupBox* box) { return box->title().toStdString(); }
  static bool Shown(const QWidget* control) { return !control->isHidden(); }
  static QDate Day(int year, int month, int day) { return QDate(year, month, day); }
  // A named child of the dialog.
  template <class W>
  static W* Child(TfrmNewAUDataForm& f, const std::string& name) {
    W* child = f.findChild<W*>(QString::fromStdString(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};
