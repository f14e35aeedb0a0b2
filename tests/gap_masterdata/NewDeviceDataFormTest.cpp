/*
 * Drives the device data dialog over the Devices table and compares what it shows, the boxes it
 * raises and the row it leaves behind. Most tests go through Show: the responder runs a callback
 * on the open modal dialog, which types and presses OK or Escape, and the row is read back
 * afterwards. The tests of the date handlers build the form themselves and end it with done.
 * Expected dates rest on the fixed today of the base fixture, 2025-03-14, from which a new device
 * starts.
 */
#include "NewDeviceDataForm.h"

#include "MasterDataTestSupport.h"
#include "Tvumoconfiguration.h"
#include "VUMONotifications.h"
#include "VUMONotifierForm.h"
#include "shell/ReminderTestSupport.h"

#include <QTest>

#include <functional>

namespace {

class NewDeviceDataForm : public MasterDataTest {
 protected:
  // Opens the dialog as the device list does; act works on it while open.
  int Show(int32_t deviceID, std::function<void(TfrmNewDeviceDataForm&)> act) {
    // The callback has to be registered before the modal call, which comes back only when the
    // dialog is finished. It may leave the dialog open, as the failed update test does; Show still
    // returns.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmNewDeviceDataForm&>(form)); });
    // DeviceID is handed over after construction, in the setup step. The tests pass 0 for a new
    // device and a stored ID for an existing one.
    return ShowModalForm(
        frmNewDeviceDataForm, [] { return new TfrmNewDeviceDataForm(nullptr); },
        [deviceID](TfrmNewDeviceDataForm& form) { form.DeviceID = deviceID; });
  }
  // The stored next dates deliberately don't follow from last date plus interval: 2024-10-02 plus
  // 6 months would be 2025-04-02, not 2025-01-01. A dialog that recomputed them on loading would
  // therefore be noticed.
  static int32_t AddDevice(int intervalService, int intervalCalibrate) {
    Exec(
        "INSERT INTO Devices (DevName, Manufacturer, InternalName, Description, IntervalService, "
        "LastService, "
        "NextService, LastCalibrate, NextCalibrate, IntervalCalibrate) VALUES ('AMX 5000', 'Bosch', 'AU-1', "
        "'Zeile 1', " +
        std::to_string(intervalService) + ", '2024-10-02', '2025-01-01', '2024-05-06', '2026-12-24', " +
        std::to_string(intervalCalibrate) + ")");
    // Takes the highest ID as that of the row just inserted, which holds as long as new rows get
    // ascending IDs.
    return std::stoi(Rows("SELECT max(ID) AS id FROM Devices")[0]["id"]);
  }
  // EXPECT_EQ lets the test run on, so an empty table needs its own way out; rows[0] would be
  // undefined there.
  static AnsiStringHash OnlyDevice() {
    const TDBRowList rows = Rows("SELECT * FROM Devices");
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? AnsiStringHash{} : rows[0];
  }
};

TEST_F(NewDeviceDataForm, NewDeviceStartsWithSixMonthsAndTodayAndIsStoredAsTyped) {
  const int result = Show(0, [](TfrmNewDeviceDataForm& f) {
    EXPECT_EQ(f.windowTitle(), "Gerätedaten");
    EXPECT_EQ(f.size(), QSize(451, 434));
    // The entry at index n reads n + 1, so 24 months sit at index 23. The other tests pick their
    // intervals by months - 1.
    EXPECT_EQ(f.cbWartung->count(), 24);
    EXPECT_EQ(f.cbWartung->itemText(23), "24");
    EXPECT_EQ(f.cbWartung->currentText(), "6");
    EXPECT_EQ(f.cbEichung->currentText(), "6");
    for (TDateTimePicker* picker :
         {f.dtpLetzteWartung, f.dtpNaechsteWartung, f.dtpLetzteEichung, f.dtpNaechsteEichung})
      EXPECT_EQ(picker->date(), QDate(2025, 3, 14)) << picker->objectName().toStdString();

    // The blanks around the name and before the internal name are typed on purpose: they must
    // reach the table untrimmed.
    QTest::keyClicks(f.edtGeraeteName, "  AMX 5000 ");
    QTest::keyClicks(f.edtHersteller, "Bosch");
    QTest::keyClicks(f.edtInternerName, " AU-1");
    f.mBeschreibung->setPlainText("Zeile 1\nZeile 2");
    f.btnOK->click();
    EXPECT_FALSE(f.isVisible());
  });
  // The result is mrCancel after a save as well, so only the stored row tells whether anything was
  // saved.
  EXPECT_EQ(result, mrCancel) << "a save closes like the close box";
  EXPECT_TRUE(BoxTexts().empty());
  const AnsiStringHash device = OnlyDevice();
  EXPECT_EQ(device.at("DevName"), "  AMX 5000 ");
  EXPECT_EQ(device.at("Manufacturer"), "Bosch");
  EXPECT_EQ(device.at("InternalName"), " AU-1");
  EXPECT_EQ(device.at("Description"), "Zeile 1\nZeile 2");
  EXPECT_EQ(device.at("IntervalService"), "6");
  EXPECT_EQ(device.at("IntervalCalibrate"), "6");
  // No last date was touched, so the next dates are stored as today too and not six months on.
  for (const char* column : {"LastService", "NextService", "LastCalibrate", "NextCalibrate"})
    EXPECT_EQ(device.at(column), "2025-03-14") << column;
}

TEST_F(NewDeviceDataForm, ChangingALastDateCountsTheIntervalOnToTheDay) {
  struct Case {
    const char* name;
    bool calibration;
    QDate last;
    int months;
    QDate next;
  };
  // Months are added by calendar, and a day the target month lacks falls back to its last one:
  // 2025-01-31 plus 1 gives 2025-02-28, 2023-08-31 plus 6 gives 2024-02-29.
  const Case cases[] = {
      {"end of January + 1", false, {2025, 1, 31}, 1, {2025, 2, 28}},
      {"end of January + 12", true, {2025, 1, 31}, 12, {2026, 1, 31}},
      {"over the new year", true, {2024, 11, 15}, 3, {2025, 2, 15}},
      {"end of August + 6", false, {2024, 8, 31}, 6, {2025, 2, 28}},
      {"into a leap February", true, {2023, 8, 31}, 6, {2024, 2, 29}},
  };
  for (const Case& c : cases) {
    // A new form for each case puts all four dates back to today, which the checks for an unmoved
    // date rely on.
    TfrmNewDeviceDataForm form;
    form.show();
    TComboBox* interval = c.calibration ? form.cbEichung : form.cbWartung;
    TDateTimePicker* last = c.calibration ? form.dtpLetzteEichung : form.dtpLetzteWartung;
    TDateTimePicker* next = c.calibration ? form.dtpNaechsteEichung : form.dtpNaechsteWartung;
    TDateTimePicker* otherNext = c.calibration ? form.dtpNaechsteWartung : form.dtpNaechsteEichung;
    interval->setCurrentIndex(c.months - 1);
    EXPECT_EQ(next->date(), QDate(2025, 3, 14)) << c.name << ": a new interval alone moves nothing";
    // Setting the day before by code shows that this path leaves the next date alone, and it makes
    // the user's date below a real change.
    last->setDate(c.last.addDays(-1));
    EXPECT_EQ(next->date(), QDate(2025, 3, 14)) << c.name << ": a date set by code runs nothing";
    UserSetsDate(last, c.last);
    EXPECT_EQ(next->date(), c.next) << c.name;
    EXPECT_EQ(otherNext->date(), QDate(2025, 3, 14)) << c.name << ": the other cycle stays";
    form.done(mrCancel);
  }
}

// A last date typed as German users type it is stored so; the next date
// counts on from it, the other cycle stays.
TEST_F(NewDeviceDataForm, LastDatesAreStoredAsTyped) {
  struct Cycle {
    const char* name;
    // Pointers to members, because each round opens another form; the same body then serves both
    // cycles.
    TDateTimePicker* TfrmNewDeviceDataForm::*last;
    const char *lastColumn, *nextColumn, *otherLast, *otherNext;
  };
  const Cycle cycles[] = {
      {"Wartung", &TfrmNewDeviceDataForm::dtpLetzteWartung, "LastService", "NextService", "LastCalibrate",
       "NextCalibrate"},
      {"Eichung", &TfrmNewDeviceDataForm::dtpLetzteEichung, "LastCalibrate", "NextCalibrate", "LastService",
       "NextService"},
  };
  for (const Cycle& cycle : cycles) {
    for (const TDateTyping& typing : kDateTypings) {
      // OnlyDevice expects exactly one row, so the device of the previous round has to go first.
      Exec("DELETE FROM Devices");
      Show(0, [&](TfrmNewDeviceDataForm& f) {
        // A failing ASSERT leaves only this callback. The checks after Show still run and report
        // the missing row.
        ASSERT_TRUE(ActivateAt(f, f.edtGeraeteName));
        QTest::keyClicks(f.edtGeraeteName, "AMX 5000");
        QTest::keyClicks(f.edtHersteller, "Bosch");
        TypeDate(f.*cycle.last, typing);
        f.btnOK->click();
      });
      const std::string name = std::string(cycle.name) + ", " + typing.name;
      // The expected day is worked out from the same typing and the date the picker started with.
      const QDate typed = TypedDate(typing, QDate(2025, 3, 14));
      const AnsiStringHash device = OnlyDevice();
      EXPECT_EQ(device.at(cycle.lastColumn), typed.toString("yyyy-MM-dd").toStdString()) << name;
      // The interval is left at its default of 6 months, and addMonths shortens to the end of the
      // month just as the dialog is expected to.
      EXPECT_EQ(device.at(cycle.nextColumn), typed.addMonths(6).toString("yyyy-MM-dd").toStdString()) << name;
      EXPECT_EQ(device.at(cycle.otherLast), "2025-03-14") << name;
      EXPECT_EQ(device.at(cycle.otherNext), "2025-03-14") << name;
      EXPECT_TRUE(BoxTexts().empty()) << name;
    }
  }
}

TEST_F(NewDeviceDataForm, NewIntervalWithoutNewLastDateKeepsTheNextDate) {
  const int32_t id = AddDevice(6, 24);
  Show(id, [](TfrmNewDeviceDataForm& f) {
    // Index 11 is 12 months. No last date is changed, so the interval is stored as 12 while the
    // next date stays at 2025-01-01.
    f.cbWartung->setCurrentIndex(11);
    f.btnOK->click();
  });
  const AnsiStringHash device = OnlyDevice();
  EXPECT_EQ(device.at("IntervalService"), "12");
  EXPECT_EQ(device.at("NextService"), "2025-01-01");
}

TEST_F(NewDeviceDataForm, LeavingTheDatesCorrectsThem) {
  struct Cycle {
    const char* name;
    TDateTimePicker* TfrmNewDeviceDataForm::*last;
    TDateTimePicker* TfrmNewDeviceDataForm::*next;
    const char* future;
    const char* beforeLast;
  };
  const Cycle cycles[] = {
      {"maintenance", &TfrmNewDeviceDataForm::dtpLetzteWartung, &TfrmNewDeviceDataForm::dtpNaechsteWartung,
       "Der Termin der letzten Wartung darf nicht in der Zukunft liegen.",
       "Der Termin für die nächste Wartung darf nicht vor dem Termin der letzten Wartung liegen."},
      {"calibration", &TfrmNewDeviceDataForm::dtpLetzteEichung, &TfrmNewDeviceDataForm::dtpNaechsteEichung,
       "Der Termin der letzten Eichung darf niocht in der Zukunft liegen.",
       "Der Termin für die nächste Eichung darf nicht vor dem Termin der letzten Eichung liegen."},
  };
  for (const Cycle& c : cycles) {
    responder.Clear();
    TfrmNewDeviceDataForm form;
    form.show();
    // The checks run when a picker loses the focus, so the window must be active for the focus
    // changes below to take effect.
    Activate(form);
    TDateTimePicker* last = form.*c.last;
    TDateTimePicker* next = form.*c.next;

    // today passes; tomorrow goes back to today and the next date follows
    last->setFocus();
    UserSetsDate(last, QDate(2025, 3, 14));
    form.edtGeraeteName->setFocus();
    EXPECT_TRUE(BoxTexts().empty()) << c.name;
    last->setFocus();
    // One day past the fixed today. Leaving the picker raises the box, puts the date back to 14
    // March and counts the next date from there, giving 14 September. The focus returns to the
    // picker so that the user can go on correcting.
    UserSetsDate(last, QDate(2025, 3, 15));
    form.edtGeraeteName->setFocus();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.future}) << c.name;
    EXPECT_EQ(responder.Boxes().back().kind, mtInformation);
    EXPECT_EQ(last->date(), QDate(2025, 3, 14)) << c.name;
    EXPECT_EQ(next->date(), QDate(2025, 9, 14)) << c.name;
    EXPECT_EQ(QApplication::focusWidget(), last) << c.name;

    // the same day passes; a day before the last date becomes the day after it
    responder.Clear();
    UserSetsDate(last, QDate(2025, 2, 10));
    next->setFocus();
    // The user's date above has moved the next date to 10 August. Setting it by code puts it on
    // the last date itself, the earliest day that passes.
    next->setDate(QDate(2025, 2, 10));
    form.edtGeraeteName->setFocus();
    EXPECT_TRUE(BoxTexts().empty()) << c.name;
    next->setFocus();
    // 9 February is one day too early and comes back as 11 February, the last date plus one,
    // although 10 February would have passed.
    next->setDate(QDate(2025, 2, 9));
    form.edtGeraeteName->setFocus();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.beforeLast}) << c.name;
    EXPECT_EQ(next->date(), QDate(2025, 2, 11)) << c.name;
    EXPECT_EQ(QApplication::focusWidget(), next) << c.name;
    form.done(mrCancel);
  }
}

TEST_F(NewDeviceDataForm, BlankNameOrMakerIsRefusedAndEscapeStoresNothing) {
  struct Case {
    const char* name;
    const char* devName;
    const char* maker;
  };
  // A name made of blanks counts as missing, although blanks around a real name are stored. Each
  // case leaves just one of the two fields unusable.
  const Case cases[] = {{"name of blanks", "   ", "Bosch"}, {"no maker", "AMX 5000", ""}};
  for (const Case& c : cases) {
    responder.Clear();
    // Noted inside the callback, because Escape closes the same dialog before the check after
    // Show.
    bool stayedOpen = false;
    const int result = Show(0, [&](TfrmNewDeviceDataForm& f) {
      f.edtGeraeteName->setText(c.devName);
      f.edtHersteller->setText(c.maker);
      f.btnOK->click();
      stayedOpen = f.isVisible();
      EXPECT_EQ(f.edtGeraeteName->text(), c.devName) << c.name;
      Activate(f);
      f.edtHersteller->setFocus();
      QTest::keyClick(f.edtHersteller, Qt::Key_Escape);
      EXPECT_FALSE(f.isVisible()) << c.name << ": Escape is Abbrechen";
    });
    EXPECT_TRUE(stayedOpen) << c.name;
    EXPECT_EQ(result, mrCancel) << c.name;
    // Exactly one box: the refused OK raises it, and Escape adds none.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Bitte einen Gerätenamen und Hersteller angeben."})
        << c.name;
  }
  EXPECT_TRUE(Rows("SELECT * FROM Devices").empty());
}

// Alt+N, Alt+C and Alt+I, which no button takes, change no field: "E1" and
// Alt+N stores "E1". What AltGr types is stored, and Alt+O is still OK.
TEST_F(NewDeviceDataForm, AltKeysTypeNothingAltGrTypesItsCharacters) {
  Show(0, [&](TfrmNewDeviceDataForm& f) {
    ASSERT_TRUE(ActivateAt(f, f.edtGeraeteName));
    QTest::keyClicks(f.edtGeraeteName, "E1");
    QTest::keyClicks(f.edtHersteller, "Bosch");
    QTest::keyClicks(f.edtInternerName, "info");
    f.mBeschreibung->setPlainText("Zeile 1");
    EXPECT_TRUE(PressedInEveryFieldChangesNothing(f));
    f.edtInternerName->setFocus();
    // End drops a selection and puts the cursor behind "info", so the AltGr characters are
    // appended instead of replacing the text.
    QTest::keyClick(f.edtInternerName, Qt::Key_End);
    for (const TKeyStroke& stroke : kAltGrCharacters) Press(f.edtInternerName, stroke);
    // The stroke carries the text "o"; a field that took it would store "info@€@€o".
    Press(f.edtInternerName, {"Alt+O", Qt::Key_O, Qt::AltModifier, "o"});
    QTest::qWait(250);  // the button's pressed look, then its click
    EXPECT_FALSE(f.isVisible()) << "Alt+O is OK";
  });
  EXPECT_TRUE(BoxTexts().empty());
  const AnsiStringHash device = OnlyDevice();
  EXPECT_EQ(device.at("DevName"), "E1");
  EXPECT_EQ(device.at("Manufacturer"), "Bosch");
  EXPECT_EQ(device.at("InternalName"), "info@€@€");
  EXPECT_EQ(device.at("Description"), "Zeile 1");
  EXPECT_EQ(device.at("IntervalService"), "6");
  EXPECT_EQ(device.at("LastService"), "2025-03-14");
}

TEST_F(NewDeviceDataForm, FailedInsertKeepsTheDialogOpenWithItsBox) {
  // With the table renamed the insert fails while the dialog works on. Renaming it back inside the
  // callback lets a second OK succeed with the texts still in the fields.
  Exec("ALTER TABLE Devices RENAME TO Saved");
  Show(0, [&](TfrmNewDeviceDataForm& f) {
    f.edtGeraeteName->setText("AMX 5000");
    f.edtHersteller->setText("Bosch");
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Eintragen der Gerätedaten fehlgeschlagen."});
    EXPECT_EQ(responder.Boxes().back().kind, mtError);
    EXPECT_EQ(f.edtGeraeteName->text(), "AMX 5000");

    Exec("ALTER TABLE Saved RENAME TO Devices");
    f.btnOK->click();
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(OnlyDevice().at("DevName"), "AMX 5000");
}

TEST_F(NewDeviceDataForm, FailedUpdateKeepsTheDialogOpenAndTheRowAsItWas) {
  const int32_t id = AddDevice(6, 24);
  // The trigger aborts updates only, so the dialog can still load the device and nothing but its
  // save fails.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Devices BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Show(id, [&](TfrmNewDeviceDataForm& f) {
    f.edtGeraeteName->setText("AMX 6000");
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Aktualisierung der Gerätedaten fehlgeschlagen."});
    EXPECT_EQ(responder.Boxes().back().kind, mtError);
  });
  // The new name stayed in the dialog; the aborted update left the row with the old one.
  EXPECT_EQ(OnlyDevice().at("DevName"), "AMX 5000");
}

TEST_F(NewDeviceDataForm, StoredDeviceShowsItsDatesAsStored) {
  const int32_t id = AddDevice(3, 24);
  Show(id, [](TfrmNewDeviceDataForm& f) {
    EXPECT_EQ(f.edtGeraeteName->text(), "AMX 5000");
    EXPECT_EQ(f.edtHersteller->text(), "Bosch");
    EXPECT_EQ(f.edtInternerName->text(), "AU-1");
    EXPECT_EQ(f.mBeschreibung->toPlainText(), "Zeile 1");
    EXPECT_EQ(f.cbWartung->currentText(), "3");
    EXPECT_EQ(f.cbEichung->currentText(), "24");
    EXPECT_EQ(f.dtpLetzteWartung->date(), QDate(2024, 10, 2));
    // 2024-10-02 plus 3 months would be 2025-01-02, one day after the stored date, so even this
    // small difference shows that the stored value is used.
    EXPECT_EQ(f.dtpNaechsteWartung->date(), QDate(2025, 1, 1)) << "not recomputed";
    EXPECT_EQ(f.dtpLetzteEichung->date(), QDate(2024, 5, 6));
    EXPECT_EQ(f.dtpNaechsteEichung->date(), QDate(2026, 12, 24));
    // OK without a change must write the same dates back into the same row, which the ID check
    // below tells apart from a delete and a new insert.
    f.btnOK->click();
  });
  const AnsiStringHash device = OnlyDevice();
  EXPECT_EQ(device.at("ID"), std::to_string(id));
  EXPECT_EQ(device.at("NextService"), "2025-01-01");
  EXPECT_EQ(device.at("NextCalibrate"), "2026-12-24");
}

TEST_F(NewDeviceDataForm, StoredIntervalOutsideTheListIsAskedForNotGuessed) {
  // The list runs from 1 to 24, so 0 and 30 lie just outside it on either side and both boxes
  // start without a selection.
  const int32_t id = AddDevice(0, 30);
  Show(id, [&](TfrmNewDeviceDataForm& f) {
    EXPECT_EQ(f.cbWartung->currentIndex(), -1);
    EXPECT_EQ(f.cbEichung->currentIndex(), -1);
    UserSetsDate(f.dtpLetzteWartung, QDate(2025, 3, 1));
    EXPECT_EQ(f.dtpNaechsteWartung->date(), QDate(2025, 1, 1)) << "no interval, no next date";

    // OK stops at the first missing interval: maintenance is asked for first, calibration only
    // once maintenance has been chosen.
    f.btnOK->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Bitte wählen Sie ein Wartungsintervall aus."});
    f.cbWartung->setCurrentIndex(0);
    f.btnOK->click();
    EXPECT_EQ(BoxTexts().back(), "Bitte wählen Sie ein Eichungsintervall aus.");
    EXPECT_TRUE(f.isVisible());
    // Read while the dialog is still open; the maintenance interval already chosen must not be
    // stored before both are valid.
    EXPECT_EQ(OnlyDevice().at("IntervalService"), "0") << "nothing stored yet";
    f.cbEichung->setCurrentIndex(11);
    f.btnOK->click();
  });
  const AnsiStringHash device = OnlyDevice();
  EXPECT_EQ(device.at("IntervalService"), "1");
  EXPECT_EQ(device.at("IntervalCalibrate"), "12");
  EXPECT_EQ(device.at("LastService"), "2025-03-01");
}

TEST_F(NewDeviceDataForm, VanishedDeviceIsEnteredAnew) {
  const int32_t id = AddDevice(6, 6);
  // A second device with a higher ID proves two things below: it survives, and the re-entered
  // device gets an ID above it instead of its old one.
  const int32_t other = AddDevice(3, 3);
  Show(id, [&](TfrmNewDeviceDataForm& f) {
    // Deleted after the dialog has loaded the device, so its save finds no row to update and has
    // to insert one.
    Exec("DELETE FROM Devices WHERE ID = " + std::to_string(id));
    f.edtInternerName->setText("AU-2");
    f.btnOK->click();
    EXPECT_FALSE(f.isVisible());
  });
  const TDBRowList devices = Rows("SELECT ID, InternalName FROM Devices ORDER BY ID");
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].at("ID"), std::to_string(other));
  EXPECT_GT(std::stoi(devices[1].at("ID")), other);
  EXPECT_EQ(devices[1].at("InternalName"), "AU-2");
}

// The reminders' device line opens the dialog on its device, as the program
// entry installs it; a maintenance entered as done settles the line.
TEST_F(NewDeviceDataForm, DeviceReminderOpensTheDeviceAndGoesOnceItsMaintenanceIsDone) {
  // Reminders are switched off first and only the maintenance warning is turned on again, so the
  // list can hold just the one line for this device.
  SwitchRemindersOff();
  ASSERT_TRUE(SetConfigValue("WarnService", "1"));
  ASSERT_TRUE(SetConfigValue("WarnServiceDays", "30"));
  const int32_t id = AddDevice(6, 24);
  NotifierOpeners()[kNotifyDevice] = [](QWidget& owner, int32_t deviceId) {
    return ShowDeviceDialog(&owner, deviceId);
  };
  // NotifierOpeners is shared beyond this test. The destructor empties it even when an ASSERT
  // returns early, and being declared before the reminder window, it runs after that window is
  // gone.
  struct ClearOpeners {
    ~ClearOpeners() { NotifierOpeners().clear(); }
  } clearOpeners;

  // The list is filled by the constructor, so the settings and the device have to be stored before
  // this point.
  TfrmVUMONotifier reminders;
  ASSERT_EQ(reminders.lbNotifications->count(), 1);
  EXPECT_EQ(reminders.lbNotifications->item(0)->text(),
            "Für Gerät \"AMX 5000\" ist am 01.01.2025 eine Wartung geplant.");
  // Runs inside the double click handler below, while the device dialog is open over the
  // reminders.
  responder.AnswerForm([&reminders](QDialog& dialog) {
    auto& f = static_cast<TfrmNewDeviceDataForm&>(dialog);
    EXPECT_EQ(f.parentWidget(), &reminders);
    EXPECT_EQ(f.edtGeraeteName->text(), "AMX 5000");
    UserSetsDate(f.dtpLetzteWartung, QDate(2025, 3, 10));
    f.btnOK->click();
  });
  // The handler is called directly without a mouse event, so the row it works on has to be
  // selected first.
  reminders.lbNotifications->setCurrentRow(0);
  reminders.lbNotificationsDblClick();
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmNewDeviceDataForm");
  // 10 March plus 6 months is 10 September. That is well beyond the 30 days of warning, which end
  // on 13 April, so the line disappears from the list while the reminder window stays open.
  EXPECT_EQ(Rows("SELECT NextService FROM Devices WHERE ID = " + std::to_string(id))[0]["NextService"],
            "2025-09-10");
  EXPECT_EQ(reminders.lbNotifications->count(), 0);
}

}  // namespace
