// The GAP/GSP inspection entry: opening, the vehicle section with its
// catalogue look-ups and vehicle matching, the inspection and change
// sections, the required fields and the whole-or-nothing save.
#include "NewGAPDataForm.h"

#include "AUVehicleSelectForm.h"
#include "CatalogueCipherSupport.h"
#include "DateConvert.h"
#include "MasterDataTestSupport.h"
#include "VehicleSeedSupport.h"
#include "WriteFaultSupport.h"
#include "au/PickedInNewAU.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <functional>

namespace {

// The fixture enciphers the seeded catalogue names with this key and hands the same key to the
// registry member. Both must agree, or the window could not show names such as "Golf" in plain
// text.
const std::string kKey = "GAP-Katalog:Test1";

// Before each test the constructor seeds persons and the vehicle catalogue. A test then usually
// opens the window through Show, works on its fields in a callback, and afterwards checks the
// message boxes and the rows left in the database.
class NewGAPData : public MasterDataTest {
 protected:
  NewGAPData() {
    // Persons 1 and 2 hold the permissions 4 and 5 that make them selectable as inspectors. Person
    // 3 has permission 0, and person 4 has permission 4 but is deleted, so a new inspection offers
    // neither of them. Tests refer to these four by ID.
    Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0), (2, 'Anna', "
        "'Schulz', 0), "
        "(3, 'Otto', 'Nur-AU', 0), (4, 'Gerd', 'Gelöscht', 1)");
    Exec(
        "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 4), (2, 5), (3, 0), (4, "
        "4)");
    // Key 0600 has two makers and, with ABC, two types, so typing it forces a choice. Key 0603 has
    // one of each and is resolved without a prompt. Adding a row under either key changes what
    // many tests below expect.
    Manufacturer(1, "0600", "Adam Opel AG");
    Manufacturer(2, "0600", "OPEL");
    Manufacturer(3, "0603", "Volkswagen");
    Type(11, "0603", "ABC", "Golf");
    Type(12, "0600", "ABC", "Zafira");
    Type(13, "0600", "ABC", "Zafira Tourer");
    Mode(1, "0100", "Personenkraftwagen");
  }

  // GoogleTest's fatal assertions need a function returning void and cannot stand in a
  // constructor, which is why the seeding goes through helpers. A failure leaves the helper at
  // once, and the test body is then not run.
  void Manufacturer(int id, const std::string& kba2, const std::string& name) {
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VehicleManufacturer (ID, KBA2, Manufacturer) VALUES (?, ?, ?)",
                                  {id, kba2, EncipherCatalogueName(kKey, name)}));
  }
  // A type is identified by both keys together: ABC means one type under 0603 and two others under
  // 0600.
  void Type(int id, const std::string& kba2, const std::string& kba3, const std::string& name) {
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VehicleType (ID, KBA2, KBA3, Type) VALUES (?, ?, ?, ?)",
                                  {id, kba2, kba3, EncipherCatalogueName(kKey, name)}));
  }
  void Mode(int id, const std::string& kba1, const std::string& name) {
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VehicleMode (ID, KBA1, Mode) VALUES (?, ?, ?)",
                                  {id, kba1, EncipherCatalogueName(kKey, name)}));
  }

  // A stored inspection of vehicle by inspector 1.
  static int32_t AddGAP(int32_t vehicle, std::function<void(TGAP&)> change = {}) {
    // The defaults describe a passed inspection of GasCheck 2, a kind that has no sign, code or
    // propulsion. Tests about those fields must set GasCheck to 0 through change.
    TGAP gap;
    gap.VehicleID = vehicle;
    gap.InspectorID = 1;
    gap.GAPDate = EncodeDate(2025, 2, 1);
    gap.GasCheck = 2;
    gap.VisualCheck = gap.FunctionalCheck = gap.TightnessCheck = 1;
    gap.GAPResult = 1;
    // An empty std::function tests as false, and calling it would throw. The callback runs after
    // the defaults and before the insert, so it can override each of them.
    if (change) change(gap);
    EXPECT_TRUE(gap.InsertRecord());
    return gap.ID;
  }

  // Opens the entry as the list does; act works on it while it is open.
  int Show(int32_t gapId, std::function<void(TfrmNewGAPDataForm&)> act) {
    // The answer has to be queued before the window opens, because OpenNewGAPData comes back only
    // once the dialog has ended. The cast is unchecked and relies on the entry being the next form
    // to appear.
    responder.AnswerForm([act](QDialog& form) {
      auto& f = static_cast<TfrmNewGAPDataForm&>(form);
      Activate(f);
      act(f);
    });
    // The responder's list of forms grows over a whole test, so the size before the call tells
    // whether this call showed one. If none appeared, the result is mrNone and not the result of
    // an earlier form.
    const size_t shown = responder.Forms().size();
    OpenNewGAPData(nullptr, gapId);
    return responder.Forms().size() > shown ? responder.Forms().back().result : mrNone;
  }

  // Types a vehicle as the user does, leaving each field.
  static void TypeVehicle(TfrmNewGAPDataForm& f, const char* plate, const char* vin, const char* kba1,
                          const char* kba2, const char* kba3) {
    // setText moves no focus, so the exit handlers that pad the keys and do the look-ups are
    // called by hand. The order matters: leaving a changed KBA2 empties KBA3 and the types, so
    // KBA3 has to be typed after it.
    f.edtLicensePlate->setText(plate);
    f.edtVin->setText(vin);
    f.edtKBA1->setText(kba1);
    f.edtKBA1Exit();
    f.edtKBA2->setText(kba2);
    f.edtKBA2Exit();
    f.edtKBA3->setText(kba3);
    f.edtKBA3Exit();
  }
  // These keys lead to exactly one maker and one type, so no prompt stays in the lists and OK can
  // go through without a further choice.
  static void TypeCar(TfrmNewGAPDataForm& f) {
    TypeVehicle(f, "HH-GS 1", "WVWZZZ1JZ3W000001", "0100", "0603", "ABC");
  }

  // Gives the value of the first row as text, for a COUNT as well as for a single ID. The query
  // must select one column, since begin() takes whichever comes first in the hash, and it must
  // yield a row, since at(0) throws otherwise.
  static std::string Count(const std::string& sql) { return Rows(sql).at(0).begin()->second; }

  // Members are initialised before the constructor body runs, so the registry is in place before
  // the first catalogue row is written.
  TCatalogueKeyRegistry registry{folder.Dir(), kKey};
};

TEST_F(NewGAPData, ANewInspectionOpensWithItsPresetsAndTheGapInspectors) {
  // ID 0 asks for a new inspection; a stored one is opened by its ID.
  Show(0, [&](TfrmNewGAPDataForm& f) {
    EXPECT_EQ(f.windowTitle(), "GAP- / GSP-Erfassung");
    EXPECT_EQ(f.size(), QSize(702, 667));
    EXPECT_EQ(f.dtpExaminationDate->date(), QDate(2025, 3, 14));
    EXPECT_FALSE(f.dtpInitialregistration->HasDate()) << "typed or picked, never today";
    EXPECT_TRUE(f.rbGasSystemAssEx2->isChecked());
    EXPECT_FALSE(f.edtSign1->isEnabled());
    EXPECT_FALSE(f.cbPropulsion->isEnabled());
    // The propulsion list is filled although it is disabled, so choosing the kind that needs it
    // only has to enable it.
    EXPECT_EQ(Items(f.cbPropulsion).size(), 7u);
    for (TRadioButton* b : {f.rbVisualCheckiO, f.rbFunctionalCheckiO, f.rbTightnessCheckiO, f.rbResultPassed,
                            f.rbPlateAssignedYes, f.rbLPG})
      EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    // Sorted first because the order in the list is not what is tested here. The shown name is the
    // Surname column followed by the Lastname column, and persons 3 and 4 must not appear.
    std::vector<std::string> people = Items(f.cbPerson);
    std::sort(people.begin(), people.end());
    EXPECT_EQ(people, (std::vector<std::string>{"Anna Schulz", "Karl Meier"}));
    EXPECT_EQ(f.cbPerson->currentIndex(), 0);
    EXPECT_TRUE(f.btnOk->isEnabled());
  });
}

TEST_F(NewGAPData, TheEntryStandsCentredOverTheMainWindowNotOverTheListThatOpensIt) {
  QMainWindow main;
  main.setGeometry(100, 100, 1000, 800);
  main.show();
  QDialog list;
  // The two centres lie far apart on purpose: the main window's is near (600, 500), the list's
  // near (850, 600). A window centred over the list would be about 350 away by manhattanLength,
  // well beyond the tolerance of 2.
  list.setGeometry(700, 500, 300, 200);
  list.show();
  QPoint centre;
  // The responder is used directly here because Show passes no parent. The position has to be read
  // inside the answer, while the form is open; reject then ends it so that OpenNewGAPData returns.
  responder.AnswerForm([&](QDialog& form) {
    centre = form.frameGeometry().center();
    form.reject();
  });
  OpenNewGAPData(&list, 0);
  EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST_F(NewGAPData, WithoutGapInspectorsOnlyCancelIsLeft) {
  // Removes the permissions 4 and 5 and keeps the row with 0, so the table is not empty but nobody
  // in it qualifies.
  Exec("DELETE FROM PersonsRelAUCheckPermissions WHERE AUPermID > 3");
  for (bool escape : {false, true}) {
    // Boxes pile up until they are cleared. Without this the second pass would also see the
    // message of the first and the comparison with a single text would fail.
    responder.Clear();
    const int result = Show(0, [&](TfrmNewGAPDataForm& f) {
      EXPECT_FALSE(f.btnOk->isEnabled());
      // The key is sent to an edit field, not to the dialog, so it also shows that the field lets
      // Escape through.
      if (escape)
        QTest::keyClick(f.edtLicensePlate, Qt::Key_Escape);
      else
        f.btnAbbrechen->click();
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "Es wurden keine Prüfer gefunden oder keine Schulungen geplant.\nBitte legen Sie zuerst "
                  "mindestens einen Prüfer an bzw. überarbeiten Sie die Schulungsdaten."}));
  }
}

TEST_F(NewGAPData, KeyNumbersArePaddedWithZeros) {
  // The flag picks the field and with it the width: KBA2 is filled to four digits, KBA3 to three.
  // Blanks are trimmed before padding, so " 123 " becomes "0123", and an empty field becomes zeros
  // throughout.
  struct TCase {
    const char* typed;
    bool kba2;
    const char* shown;
  } cases[] = {{"12", true, "0012"},
               {"", true, "0000"},
               {" 123 ", true, "0123"},
               {"5", false, "005"},
               {"", false, "000"}};
  Show(0, [&](TfrmNewGAPDataForm& f) {
    // The cases share one open window, so a field still holds text from the case before. That does
    // no harm because each case sets its own field directly before leaving it.
    for (const TCase& c : cases) {
      TEdit* edit = c.kba2 ? f.edtKBA2 : f.edtKBA3;
      edit->setText(c.typed);
      c.kba2 ? f.edtKBA2Exit() : f.edtKBA3Exit();
      EXPECT_EQ(edit->text().toStdString(), c.shown) << "typed '" << c.typed << "'";
    }
  });
}

TEST_F(NewGAPData, SeveralMakersAskForAChoiceOneIsTakenAndAChangedKeyEmptiesTheType) {
  Show(0, [&](TfrmNewGAPDataForm& f) {
    TypeVehicle(f, "HH-GS 1", "WVWZZZ1JZ3W000001", "0100", "0603", "ABC");
    EXPECT_EQ(f.cbVehicleMan->currentText(), "Volkswagen") << "one maker, no prompt";
    EXPECT_EQ(f.cbVehicleMan->count(), 1);
    EXPECT_EQ(f.cbVehicleType->currentText(), "Golf");
    EXPECT_EQ(f.cbVehicleMode->currentText(), "Personenkraftwagen");
    EXPECT_TRUE(f.cbVehicleMode->isEnabled());

    // From here the focus really moves, so the exit handlers run through the window's own events
    // and not by a direct call. That also lets the test see where the window sends the focus
    // afterwards.
    f.edtKBA2->setFocus();
    f.edtKBA2->setText("0600");
    f.edtKBA3->setFocus();
    // The prompt is an entry of the list itself, placed after the two makers and selected. The
    // focus goes to this list and not to KBA3, because the maker has to be chosen first.
    EXPECT_EQ(Items(f.cbVehicleMan),
              (std::vector<std::string>{"Adam Opel AG", "OPEL", "bitte wählen Sie einen Hersteller"}));
    EXPECT_EQ(f.cbVehicleMan->currentText(), "bitte wählen Sie einen Hersteller");
    EXPECT_TRUE(f.cbVehicleMan->hasFocus());
    EXPECT_EQ(f.edtKBA3->text(), "") << "a changed KBA2 empties KBA3 and the types";
    EXPECT_EQ(f.cbVehicleType->count(), 0);
    EXPECT_EQ(f.cbVehicleType->currentText(), "");

    // KBA3 was emptied along with the old maker and is typed again. Under 0600 the key ABC fits
    // types 12 and 13, so the type list shows a prompt as well.
    f.edtKBA3->setFocus();
    f.edtKBA3->setText("ABC");
    f.edtKBA1->setFocus();
    EXPECT_EQ(f.cbVehicleType->currentText(), "bitte wählen Sie einen Fahrzeugtyp");
    // A prompt left standing counts as an empty field: OK refuses and marks both labels, although
    // each list shows some text.
    f.btnOk->click();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Bitte füllen Sie alle benötigten Felder aus."}));
    EXPECT_TRUE(IsRed(f.lblVehicleMan));
    EXPECT_TRUE(IsRed(f.lblVehicleType));

    // Opening the list takes the prompt out, so three entries become two, the first maker is
    // selected and its label loses the red.
    f.cbVehicleMan->showPopup();
    f.cbVehicleMan->hidePopup();
    EXPECT_EQ(Items(f.cbVehicleMan), (std::vector<std::string>{"Adam Opel AG", "OPEL"}));
    EXPECT_EQ(f.cbVehicleMan->currentText(), "Adam Opel AG");
    EXPECT_FALSE(IsRed(f.lblVehicleMan));
    // Enters and leaves KBA2 without a change. A fresh look-up here would bring the prompt back
    // and discard the maker already chosen.
    f.edtKBA2->setFocus();
    f.edtKBA1->setFocus();
    EXPECT_EQ(f.cbVehicleMan->count(), 2) << "an unchanged KBA2 keeps the list";
    EXPECT_EQ(f.cbVehicleMan->currentText(), "Adam Opel AG");
  });
}

TEST_F(NewGAPData, AnOpenedInspectionKeepsItsStoredMakerTypeAndNullPrintDateAndSignWithoutPrompt) {
  const int32_t vehicle = AddVehicle({.plate = "HH-OP 1",
                                      .kba2 = "0600",
                                      .kba3 = "ABC",
                                      .gasMode = "0",
                                      .kba1 = "0100",
                                      .vin = "WOPEL000001"});
  // Maker 2 and type 13 are each the second match for their keys. A window that simply took the
  // first match would show maker 1 and type 12, so the checks below can tell a stored choice from
  // a guessed one.
  Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 2, VehicleTypeID = 13");
  const int32_t gap = AddGAP(vehicle, [](TGAP& g) {
    g.VehicleManufacturerText = "OPEL";
    g.VehicleTypeText = "Zafira Tourer";
  });
  // Set after the insert, directly in the table, so that both columns really are NULL before the
  // window loads the record.
  Exec("UPDATE GAP SET LastPrintDate = NULL, Sign = NULL");
  Show(gap, [&](TfrmNewGAPDataForm& f) {
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-OP 1");
    EXPECT_EQ(f.edtVin->text(), "WOPEL000001");
    EXPECT_EQ(f.cbVehicleMan->currentText(), "OPEL");
    EXPECT_EQ(f.cbVehicleMan->count(), 2);
    EXPECT_EQ(f.cbVehicleType->currentText(), "Zafira Tourer");
    // GASMode "0" selects rbCNG and "1" selects rbLPG. GasCheck 2, the default of AddGAP, selects
    // rbGasSystemEx1.
    EXPECT_TRUE(f.rbCNG->isChecked());
    EXPECT_TRUE(f.rbGasSystemEx1->isChecked());
    EXPECT_EQ(f.cbPerson->currentText(), "Karl Meier");
    f.btnOk->click();
  });
  EXPECT_EQ(Rows("SELECT VehicleManufacturerText, VehicleTypeText FROM GAP").at(0),
            (AnsiStringHash{{"VehicleManufacturerText", "OPEL"}, {"VehicleTypeText", "Zafira Tourer"}}));
  // SQLite's typeof keeps NULL apart from an empty text, so it shows that OK did not turn either
  // column into an empty value.
  EXPECT_EQ(Rows("SELECT typeof(LastPrintDate) AS p, typeof(Sign) AS s FROM GAP").at(0),
            (AnsiStringHash{{"p", "null"}, {"s", "null"}}));
}

// An inspection of a vehicle whose group is NULL (as an older file may hold
// it) opens, and OK stores it with the vehicle's NULL left as it is: the
// entry chooses no group.
TEST_F(NewGAPData, AnInspectionOfANullGroupVehicleOpensAndKeepsTheNull) {
  const int32_t vehicle = AddVehicle({.plate = "HH-NG 1",
                                      .kba2 = "0603",
                                      .kba3 = "ABC",
                                      .gasMode = "1",
                                      .kba1 = "0100",
                                      .vin = "WVWZZZ1JZ3W000009"});
  // The group is cleared after AddVehicle has stored the row, and without a WHERE, as this is the
  // one vehicle in the table.
  Exec("UPDATE Vehicle SET VehicleGroupID = NULL");
  Exec("UPDATE VehicleExtInfo SET VehicleManufacturerID = 3, VehicleTypeID = 11");
  const int32_t gap = AddGAP(vehicle, [](TGAP& g) {
    g.VehicleManufacturerText = "Volkswagen";
    g.VehicleTypeText = "Golf";
  });
  const int result = Show(gap, [&](TfrmNewGAPDataForm& f) {
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-NG 1");
    EXPECT_TRUE(f.rbLPG->isChecked());
    f.btnOk->click();
  });
  EXPECT_EQ(result, mrOk);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes().front().text;
  // One vehicle, still linked below, means that the NULL group did not stop the window from
  // finding the car again and storing it a second time.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), "1");
  EXPECT_EQ(Rows("SELECT typeof(VehicleGroupID) AS g FROM Vehicle").at(0), (AnsiStringHash{{"g", "null"}}));
  EXPECT_EQ(Rows("SELECT VehicleID FROM GAP").at(0),
            (AnsiStringHash{{"VehicleID", std::to_string(vehicle)}}));
}

TEST_F(NewGAPData, AStoredSignIsSplitAtItsMarker) {
  // The part before "*" or "#" goes to the first field and the part after it to the second.
  // "E1234" has no marker: it lands whole in the second field, the first stays empty and the list
  // shows "#".
  struct TCase {
    const char* sign;
    const char* sign1;
    const char* marker;
    const char* sign2;
  } cases[] = {{"4*123456", "4", "*", "123456"}, {"12#7", "12", "#", "7"}, {"E1234", "", "#", "E1234"}};
  const int32_t vehicle = AddVehicle({});
  for (const TCase& c : cases) {
    const int32_t gap = AddGAP(vehicle, [&](TGAP& g) {
      // Sign, code and propulsion belong to kind 0 alone; with another kind the window would show
      // them disabled and empty.
      g.GasCheck = 0;
      g.Sign = c.sign;
      g.Code = 42;
      g.PropulsionID = 3;
      g.MoreChanges = 1;
    });
    Show(gap, [&](TfrmNewGAPDataForm& f) {
      SCOPED_TRACE(c.sign);
      EXPECT_TRUE(f.edtSign1->isEnabled());
      EXPECT_EQ(f.edtSign1->text(), c.sign1);
      EXPECT_EQ(f.cbSign->currentText(), c.marker);
      EXPECT_EQ(f.edtSign2->text(), c.sign2);
      EXPECT_EQ(f.edtCode->text(), "42");
      EXPECT_EQ(f.cbPropulsion->currentText(), "Benzin / komp. Erdgas");
      EXPECT_TRUE(f.cbMoreChanges->isChecked());
    });
  }
}

TEST_F(NewGAPData, KindButtonsExcludeEachOtherAndOnlyKindZeroCarriesTheChange) {
  const int32_t gap = AddGAP(AddVehicle({.gasMode = "1", .kba1 = "0100", .vin = "WVW0000001"}), [](TGAP& g) {
    g.GasCheck = 0;
    g.Sign = "4*1";
    g.Code = 7;
    g.PropulsionID = 1;
    g.MoreChanges = 1;
  });
  Show(gap, [&](TfrmNewGAPDataForm& f) {
    // Leaving kind 0 must empty its fields as well as disable them, or the old sign "4*1" and code
    // 7 could be stored with a kind that has neither.
    QTest::mouseClick(f.rbGasSystemEx1, Qt::LeftButton);
    EXPECT_TRUE(f.rbGasSystemEx1->isChecked());
    EXPECT_FALSE(f.rbGasSystemAssEx1->isChecked());
    EXPECT_FALSE(f.rbGasSystemAssEx2->isChecked());
    EXPECT_FALSE(f.edtSign1->isEnabled());
    EXPECT_EQ(f.edtSign1->text(), "");
    EXPECT_EQ(f.edtSign2->text(), "");
    EXPECT_EQ(f.edtCode->text(), "");
    EXPECT_EQ(f.cbSign->currentIndex(), -1);
    EXPECT_EQ(f.cbPropulsion->currentIndex(), -1);
    QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
    EXPECT_FALSE(f.rbGasSystemEx1->isChecked());
    EXPECT_TRUE(f.edtSign1->isEnabled());
    // Set by program and not by a click, to show that the buttons exclude each other this way too.
    // This is the kind in force when OK is pressed.
    f.rbGasSystemAssEx2->setChecked(true);
    EXPECT_FALSE(f.rbGasSystemAssEx1->isChecked());
    EXPECT_FALSE(f.cbMoreChanges->isEnabled());
    f.btnOk->click();
  });
  // The last button chosen, rbGasSystemAssEx2, is stored as 1, while rbGasSystemAssEx1 stands for
  // 0 and rbGasSystemEx1 for 2. The values of the former kind are overwritten: the sign with an
  // empty text, the others with 0.
  EXPECT_EQ(
      Rows("SELECT GasCheck, Sign, Code, PropulsionID, MoreChanges FROM GAP").at(0),
      (AnsiStringHash{
          {"GasCheck", "1"}, {"Sign", ""}, {"Code", "0"}, {"PropulsionID", "0"}, {"MoreChanges", "0"}}));
}

TEST_F(NewGAPData, AFailedInspectionCannotHaveABadge) {
  Show(0, [&](TfrmNewGAPDataForm& f) {
    QTest::mouseClick(f.rbResultDontPassed, Qt::LeftButton);
    EXPECT_TRUE(f.rbPlateAssignedNo->isChecked());
    // Has to be checked before the next click, since that click brings up a message and the boxes
    // are collected.
    EXPECT_TRUE(BoxTexts().empty()) << "the switch to Nein is silent";
    QTest::mouseClick(f.rbPlateAssignedYes, Qt::LeftButton);
    EXPECT_TRUE(f.rbPlateAssignedNo->isChecked());
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Es ist nicht möglich eine Plakette zu vergeben \nwenn die "
                                        "Prüfung nicht bestanden wurde."}));
  });
}

TEST_F(NewGAPData, KeyFiltersDropMarkersAndNonDigitsTypedOrPasted) {
  Show(0, [&](TfrmNewGAPDataForm& f) {
    // Switches to the kind that enables the sign and code fields; until then they take no keys.
    QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
    // The sign is stored as one text and split at its marker on opening. A "*" or "#" inside a
    // part would make that split ambiguous, so the filter drops both and "4*#2" leaves "42".
    QTest::keyClicks(f.edtSign1, "4*#2");
    EXPECT_EQ(f.edtSign1->text(), "42");
    QTest::keyClicks(f.edtCode, "0a4x2");
    // The field keeps the leading zero as typed. It disappears on saving, where the code is stored
    // as a number, so "042" would become 42.
    EXPECT_EQ(f.edtCode->text(), "042");
    f.edtSign2->clear();
    f.edtSign2->insert("12*3#4");  // as a paste does
    // Sent by hand with the current text, so the check does not depend on insert raising the
    // signal. Filtering an already filtered text changes nothing.
    emit f.edtSign2->textEdited(f.edtSign2->text());
    EXPECT_EQ(f.edtSign2->text(), "1234");
  });
}

// Alt+N, Alt+C and Alt+I, which no button takes, change no field: the plate
// stays "HH-GS 1" and no choice moves.
TEST_F(NewGAPData, AltKeysChangeNoField) {
  Show(0, [&](TfrmNewGAPDataForm& f) {
    ASSERT_TRUE(ActivateAt(f, f.edtLicensePlate));
    TypeCar(f);
    // Kind 0 enables the sign, code and propulsion fields, so the key presses below can be tried
    // in them too. Every field gets a value first, so that a change would show.
    QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
    f.edtSign1->setText("4");
    // Index 0 of the marker list is "*" and index 1 is "#", so this gives the sign "4*0815"
    // checked below.
    f.cbSign->setCurrentIndex(0);
    f.edtSign2->setText("0815");
    f.edtCode->setText("42");
    f.cbPropulsion->setCurrentIndex(0);
    f.edtVisualCheck->setText("Schlauch");
    EXPECT_TRUE(PressedInEveryFieldChangesNothing(f));
    f.btnOk->click();
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(Rows("SELECT LicensePlate FROM Vehicle").at(0).at("LicensePlate"), "HH-GS 1");
  const AnsiStringHash gap = Rows("SELECT * FROM GAP").at(0);
  EXPECT_EQ(gap.at("Sign"), "4*0815");
  EXPECT_EQ(gap.at("PropulsionID"), "1");
  EXPECT_EQ(gap.at("Code"), "42");
  EXPECT_EQ(gap.at("VisualCheckComment"), "Schlauch");
}

// The inspection date typed as German users type it is stored so; the keys
// reach neither the inspector nor the first registration.
TEST_F(NewGAPData, TheExaminationDateIsStoredAsTyped) {
  for (const TDateTyping& typing : kDateTypings) {
    // Empties the inspections and their badge bookings so that row 0 belongs to this typing. The
    // vehicle stays, and later passes type the same car again.
    Exec("DELETE FROM GAP; DELETE FROM GAPBadge; DELETE FROM BadgesInventory");
    Show(0, [&](TfrmNewGAPDataForm& f) {
      ASSERT_TRUE(ActivateAt(f, f.edtLicensePlate)) << typing.name;
      TypeCar(f);
      // Remembered because the inspector list comes next in the focus order: a key that ran on
      // into it could select another person unnoticed.
      const int person = f.cbPerson->currentIndex();
      TypeDate(f.dtpExaminationDate, typing);
      EXPECT_EQ(QApplication::focusWidget(), f.cbPerson) << typing.name;
      EXPECT_EQ(f.cbPerson->currentIndex(), person) << typing.name;
      EXPECT_FALSE(f.dtpInitialregistration->HasDate()) << typing.name;
      f.btnOk->click();
    });
    // The expected day is worked out from the typing and from 2025-03-14, the date the field shows
    // when a new inspection opens.
    EXPECT_EQ(Rows("SELECT GAPDate FROM GAP").at(0).at("GAPDate"),
              TypedDate(typing, QDate(2025, 3, 14)).toString("yyyy-MM-dd").toStdString())
        << typing.name;
  }
}

// The code takes digits typed, typed over Ctrl+A or pasted; the sign fields
// beside it keep theirs.
TEST_F(NewGAPData, TheCodeIsStoredAsItsFilterTakesIt) {
  struct Case {
    const char* name;
    TKeyWay way;
    const char* keys;
    const char* code;
  };
  const Case cases[] = {
      {"letters among the digits", TKeyWay::Typed, "0a4x2", "42"},
      {"Ctrl+A, then typing replaces", TKeyWay::AfterSelectAll, "17", "17"},
      {"a paste passes the filter", TKeyWay::Pasted, "1x2 3", "123"},
  };
  for (const Case& c : cases) {
    Exec("DELETE FROM GAP; DELETE FROM GAPBadge; DELETE FROM BadgesInventory");
    Show(0, [&](TfrmNewGAPDataForm& f) {
      ASSERT_TRUE(ActivateAt(f, f.edtLicensePlate)) << c.name;
      TypeCar(f);
      QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
      f.edtSign1->setText("4");
      f.cbSign->setCurrentIndex(0);
      f.edtSign2->setText("0815");
      // The field starts with "99" so that leftovers would show in the result: typing after Ctrl+A
      // must store 17, not 9917.
      f.edtCode->setText("99");
      f.cbPropulsion->setCurrentIndex(0);
      // The filter works on the field and the number is formed on saving: "0a4x2" is first reduced
      // to "042" and then stored as 42.
      Enter(f.edtCode, c.way, c.keys);
      f.btnOk->click();
    });
    const AnsiStringHash gap = Rows("SELECT * FROM GAP").at(0);
    EXPECT_EQ(gap.at("Code"), c.code) << c.name;
    EXPECT_EQ(gap.at("Sign"), "4*0815") << c.name;
    EXPECT_EQ(gap.at("PropulsionID"), "1") << c.name;
  }
}

// A remark with a character the database cannot hold: refused where it is
// typed, the rest stored, nothing as "?".
TEST_F(NewGAPData, RemarkCharactersTheDatabaseCannotHoldAreRefused) {
  for (const TUnstorableText& text : kUnstorableTexts) {
    Exec("DELETE FROM GAP; DELETE FROM GAPBadge; DELETE FROM BadgesInventory");
    responder.Clear();
    Show(0, [&](TfrmNewGAPDataForm& f) {
      ASSERT_TRUE(ActivateAt(f, f.edtLicensePlate)) << text.text;
      TypeCar(f);
      // Typing and pasting are refused differently. Typed text loses just the characters that
      // cannot be stored and keeps the rest, whereas a paste containing one is rejected as a
      // whole.
      Enter(f.edtTightnessCheck, TKeyWay::Typed, text.text);
      Paste(f.edtFunctionalCheck, QString::fromUtf8(text.text));
      f.btnOk->click();
    });
    // One box for the typed remark and one for the pasted one. A third would mean that OK
    // complained again about text already refused.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{text.box, text.box})) << text.text;
    const AnsiStringHash gap = Rows("SELECT * FROM GAP").at(0);
    EXPECT_EQ(gap.at("TightnessCheckComment"), text.kept) << text.text;
    EXPECT_EQ(gap.at("FunctionalCheckComment"), "") << text.text << ": a paste is refused whole";
  }
}

// A vehicle stored by this window with a plate is a registered one: picked
// in a new AU it keeps its plate.
TEST_F(NewGAPData, AVehicleStoredHereKeepsItsPlateWhenPickedInANewAU) {
  Show(0, [&](TfrmNewGAPDataForm& f) {
    TypeCar(f);
    f.btnOk->click();
  });
  const AnsiStringHash vehicle = Rows("SELECT * FROM Vehicle").at(0);
  EXPECT_EQ(vehicle.at("HasNoRegistration"), "0");
  EXPECT_EQ(vehicle.at("HasNoEmissionCode"), "1") << "the window has no emission key field";
  // Reads the vehicle back through the other window, since the stored flag alone does not show
  // that the plate is displayed and can be edited there.
  const TPickedInNewAU shown = PickInNewAU(responder);
  EXPECT_TRUE(shown.picked);
  EXPECT_EQ(shown.plate, "HH-GS 1");
  EXPECT_FALSE(shown.noRegistration);
  EXPECT_TRUE(shown.plateEnabled);
}

// Which field keeps the focus when several required fields fail.
TEST_F(NewGAPData, RequiredFieldsAreMarkedAndTheFocusFollowsTheirOrder) {
  // spoil damages a correctly filled form, red lists labels that must be marked, and focus names
  // the field that must hold the focus. A null focus leaves that check out. Labels not listed in
  // red are not examined.
  struct TCase {
    const char* name;
    std::function<void(TfrmNewGAPDataForm&)> spoil;
    std::vector<const char*> red;
    const char* focus;
  } cases[] = {
      {"plate and VIN short",
       [](TfrmNewGAPDataForm& f) {
         // The cases mostly break two neighbouring fields, so that the earlier one has to win.
         // Together they fix the order plate, VIN, first sign part, marker, second sign part,
         // code, propulsion.
         f.edtLicensePlate->setText("HH");
         f.edtVin->setText("123");
       },
       {"lblLicensePlate", "lblVin"},
       "edtLicensePlate"},
      {"VIN and sign",
       [](TfrmNewGAPDataForm& f) {
         f.edtVin->setText("123");
         f.edtSign1->clear();
       },
       {"lblVin", "lblSign"},
       "edtVin"},
      {"sign1 and marker",
       [](TfrmNewGAPDataForm& f) {
         // The first sign part and the marker share the label lblSign, so two faults mark one
         // label here and the focus alone tells which field came first.
         f.edtSign1->clear();
         f.cbSign->setCurrentIndex(-1);
       },
       {"lblSign"},
       "edtSign1"},
      {"marker and sign2",
       [](TfrmNewGAPDataForm& f) {
         f.cbSign->setCurrentIndex(-1);
         f.edtSign2->clear();
       },
       {"lblSign", "lblSign2"},
       "cbSign"},
      {"sign2 and code",
       [](TfrmNewGAPDataForm& f) {
         f.edtSign2->clear();
         f.edtCode->clear();
       },
       {"lblSign2", "lblCode"},
       "edtSign2"},
      {"code and propulsion",
       [](TfrmNewGAPDataForm& f) {
         f.edtCode->clear();
         f.cbPropulsion->setCurrentIndex(-1);
       },
       {"lblCode", "lblPropulsion"},
       "edtCode"},
      {"propulsion",
       [](TfrmNewGAPDataForm& f) { f.cbPropulsion->setCurrentIndex(-1); },
       {"lblPropulsion"},
       "cbPropulsion"},
      {"keys",
       [](TfrmNewGAPDataForm& f) {
         // The exit handlers are not called after these changes. Otherwise padding would turn the
         // emptied fields into "0000" and "000" and they would no longer be empty when OK looks at
         // them.
         f.edtKBA1->setText("01");
         f.edtKBA2->clear();
         f.edtKBA3->clear();
       },
       {"lblKBA1", "lblKBA2", "lblKBA3"},
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    Show(0, [&](TfrmNewGAPDataForm& f) {
      TypeCar(f);
      // The kind is chosen before its fields are filled, because with the preset kind they are
      // disabled and not required.
      QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
      f.edtSign1->setText("4");
      f.cbSign->setCurrentIndex(0);
      f.edtSign2->setText("1234");
      f.edtCode->setText("12");
      f.cbPropulsion->setCurrentIndex(0);
      // The damage comes last, on a form that OK would otherwise accept, so the marks and the
      // focus come from this case alone.
      c.spoil(f);
      f.btnOk->click();
      EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Bitte füllen Sie alle benötigten Felder aus."}));
      for (const char* label : c.red) EXPECT_TRUE(IsRed(f.findChild<QLabel*>(label))) << label;
      if (c.focus) {
        EXPECT_EQ(QApplication::focusWidget(), f.findChild<QWidget*>(c.focus));
      }
      EXPECT_TRUE(f.isVisible());
    });
    // A refused OK must not have written an inspection either, whichever field was at fault.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GAP"), "0");
  }
}

TEST_F(NewGAPData, ANewInspectionStoresItsVehicleAndBooksOneBadge) {
  const int result = Show(0, [&](TfrmNewGAPDataForm& f) {
    TypeCar(f);
    f.rbCNG->setChecked(true);
    // Differs from the preset date, so the checks on the inspection and on the badge booking show
    // that both take the date from this field.
    f.dtpExaminationDate->setDate(QDate(2025, 3, 10));
    f.cbPerson->setCurrentIndex(f.cbPerson->findText("Anna Schulz"));
    QTest::mouseClick(f.rbGasSystemAssEx1, Qt::LeftButton);
    f.edtSign1->setText("4");
    f.cbSign->setCurrentIndex(1);
    f.edtSign2->setText("0815");
    f.edtCode->setText("0042");
    // Chosen by the stored ID and not by its position in the list, which makes the expected
    // PropulsionID of 5 independent of the order of the entries.
    f.cbPropulsion->setCurrentIndex(f.cbPropulsion->findData(5));
    f.cbMoreChanges->setChecked(true);
    f.edtVisualCheck->setText("Schlauch \"alt\"");
    f.btnOk->click();
  });
  EXPECT_EQ(result, mrOk);
  const AnsiStringHash gap = Rows("SELECT * FROM GAP").at(0);
  EXPECT_EQ(gap.at("InspectorID"), "2");
  EXPECT_EQ(gap.at("GAPDate"), "2025-03-10");
  EXPECT_EQ(gap.at("GasCheck"), "0");
  EXPECT_EQ(gap.at("Sign"), "4#0815");
  EXPECT_EQ(gap.at("Code"), "42");
  EXPECT_EQ(gap.at("PropulsionID"), "5");
  EXPECT_EQ(gap.at("MoreChanges"), "1");
  EXPECT_EQ(gap.at("GAPResult"), "1");
  EXPECT_EQ(gap.at("PlateAssigned"), "1");
  EXPECT_EQ(gap.at("VisualCheckComment"), "Schlauch \"alt\"");
  EXPECT_EQ(gap.at("VehicleManufacturerText"), "Volkswagen");
  EXPECT_EQ(gap.at("VehicleTypeText"), "Golf");
  // The joins return a row only if the extra data and the VIN were stored for the same vehicle as
  // well; otherwise at(0) throws.
  const AnsiStringHash vehicle =
      Rows(
          "SELECT v.*, e.KBA1, e.GASMode, e.VehicleManufacturerID, e.VehicleTypeID, "
          "vi.vin, vi.type FROM Vehicle v JOIN VehicleExtInfo e ON e.VehicleID = v.ID "
          "JOIN VINs vi ON vi.id_vehicle = v.ID")
          .at(0);
  EXPECT_EQ(vehicle.at("ID"), gap.at("VehicleID"));
  EXPECT_EQ(vehicle.at("LicensePlate"), "HH-GS 1");
  EXPECT_EQ(vehicle.at("VehicleGroupID"), "8");
  EXPECT_EQ(vehicle.at("InitialRegistration"), "") << "none typed: none stored";
  EXPECT_EQ(vehicle.at("vin"), "WVWZZZ1JZ3W000001");
  EXPECT_EQ(vehicle.at("type"), "1");
  EXPECT_EQ(vehicle.at("KBA1"), "0100");
  EXPECT_EQ(vehicle.at("GASMode"), "0");
  EXPECT_EQ(vehicle.at("VehicleManufacturerID"), "3");
  EXPECT_EQ(vehicle.at("VehicleTypeID"), "11");
  // The booking takes one badge out of the stock, hence the count of -1, and GAPBadge ties it to
  // the inspection. Comparing the whole row list also proves that there is exactly one booking.
  EXPECT_EQ(
      Rows("SELECT b.BadgeTypeID, b.Count, b.BadgeDate, b.BadgeReasonID, g.GAPID FROM BadgesInventory b "
           "JOIN GAPBadge g ON g.BIID = b.ID"),
      (TDBRowList{{{"BadgeTypeID", "5"},
                   {"Count", "-1"},
                   {"BadgeDate", "2025-03-10"},
                   {"BadgeReasonID", "6"},
                   {"GAPID", gap.at("ID")}}}));

  // Corrected to "Nein": the booking goes.
  Show(std::stoi(gap.at("ID")), [](TfrmNewGAPDataForm& f) {
    EXPECT_EQ(f.edtCode->text(), "42");
    f.rbPlateAssignedNo->setChecked(true);
    f.btnOk->click();
  });
  // Both the link and the stock entry must go. If the entry with -1 stayed behind, the stock would
  // be one badge short for an inspection that has none.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM GAPBadge"), "0");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), "0");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), "1") << "the same vehicle found again";
}

TEST_F(NewGAPData, AFailingBadgeBookingStoresNothingAndKeepsTheDialogOpen) {
  // The trigger makes the link between inspection and badge fail while the other tables still
  // accept their rows, so those rows have to be taken back.
  Exec("CREATE TRIGGER NoSeal BEFORE INSERT ON GAPBadge BEGIN SELECT RAISE(ABORT, 'no seal'); END");
  const int result = Show(0, [&](TfrmNewGAPDataForm& f) {
    TypeCar(f);
    f.btnOk->click();
    EXPECT_TRUE(f.isVisible());
    // A fatal assertion inside the lambda leaves only the lambda. It guards the access to the
    // first box below.
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-GS 1");
    // If the IDs of the undone rows were kept, a second press of OK would refer to a vehicle and
    // an inspection that no longer exist in the database.
    EXPECT_EQ(f.Info.Vehicle.ID, 0) << "the rolled-back vehicle is not remembered";
    EXPECT_EQ(f.Info.GAP.ID, 0);
  });
  // The callback ends with the window still open, and a window ended that way reports mrCancel.
  EXPECT_EQ(result, mrCancel);
  for (const char* table : {"GAP", "Vehicle", "VINs", "VehicleExtInfo", "BadgesInventory"})
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
}

// OK under a failure at each of its writes: the vehicle, the inspection and
// its seal are stored together or not at all, and a failure is told.
TEST_F(NewGAPData, OKStoresWholeOrNothingUnderFaultsAndTellsAFailure) {
  // Written by the setup of the second case and read later by its action. Being static, it is
  // reached by both lambdas without a capture.
  static int32_t gap = 0;
  // Returns an action to run later and copies gapId at the moment it is built. The correction case
  // therefore calls ok inside a lambda of its own: built directly in the table, it would have
  // copied 0 and opened a new inspection.
  const auto ok = [this](int32_t gapId, std::function<void(TfrmNewGAPDataForm&)> fill) {
    return [this, gapId, fill] {
      responder.Clear();
      const int result = Show(gapId, [&](TfrmNewGAPDataForm& f) {
        fill(f);
        f.btnOk->click();
      });
      const bool told = !responder.Boxes().empty() && responder.Boxes().back().kind == mtError;
      // The two flags must differ, which covers both wrong outcomes: a failure that goes
      // unreported and an error shown although the window closed with OK.
      EXPECT_NE(result == mrOk, told) << "a failure is told, a success is not";
      return result == mrOk;
    };
  };
  const std::vector<TFaultCase> cases = {
      {"a new inspection with its new vehicle and seal",
       {},
       ok(0, [](TfrmNewGAPDataForm& f) { TypeCar(f); }),
       [] { EXPECT_EQ(Count("SELECT COUNT(*) FROM GAPBadge g JOIN GAP ON GAP.ID = g.GAPID"), "1"); }},
      {"a correction to Nein",
       [this] {
         gap = AddGAP(AddVehicle({.gasMode = "1", .kba1 = "0100", .vin = "WVW0000001"}),
                      [](TGAP& g) { g.PlateAssigned = 1; });
         // The setup needs an existing booking, or the change to "Nein" would have nothing to
         // delete. The count and the reason are those the window itself stores for a new
         // inspection.
         TGAPBadge seal;
         seal.GAPID = gap;
         seal.Count = -1;
         seal.BadgeReasonID = 6;
         ASSERT_TRUE(seal.InsertBadge());
       },
       [ok] { return ok(gap, [](TfrmNewGAPDataForm& f) { f.rbPlateAssignedNo->setChecked(true); })(); },
       [] { EXPECT_EQ(Count("SELECT COUNT(*) FROM GAPBadge"), "0"); }},
  };
  for (const TFaultCase& c : cases) RunUnderWriteFaults(folder, c);
}

TEST_F(NewGAPData, DefectsWhilePassedAskWhetherItPassedNonetheless) {
  for (int answer : {mrNo, mrYes}) {
    Exec("DELETE FROM GAP");
    responder.Clear();
    // Queued before the window opens, because the question appears in the middle of OK and is
    // answered from here.
    responder.Answer(answer);
    Show(0, [&](TfrmNewGAPDataForm& f) {
      TypeCar(f);
      // The result is still on its preset "passed", so a failed tightness check contradicts it,
      // and that is what brings up the question.
      f.rbTightnessCheckniO->setChecked(true);
      f.btnOk->click();
    });
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Sie haben Mängel festgestellt. \nHat das Fahrzeug die Prüfung "
                                        "dennoch bestanden?"}));
    // The answer decides the result and the badge together: mrNo stores 0 for both and mrYes
    // leaves both at 1. The failed tightness check is stored as 0 either way.
    const std::string expected = answer == mrNo ? "0" : "1";
    EXPECT_EQ(
        Rows("SELECT GAPResult, PlateAssigned, TightnessCheck FROM GAP").at(0),
        (AnsiStringHash{{"GAPResult", expected}, {"PlateAssigned", expected}, {"TightnessCheck", "0"}}));
  }
}

TEST_F(NewGAPData, AnInspectorNoLongerPermittedIsListedSelectedAndKept) {
  const int32_t vehicle = AddVehicle({.gasMode = "1", .kba1 = "0100", .vin = "WVW0000001"});
  // Person 3 has no fitting permission and person 4 is deleted, so neither is offered for a new
  // inspection. Pressing OK without a change must still keep them and not fall back to the first
  // permitted person.
  for (int32_t inspector : {3, 4}) {
    const int32_t gap = AddGAP(vehicle, [&](TGAP& g) { g.InspectorID = inspector; });
    Show(gap, [](TfrmNewGAPDataForm& f) { f.btnOk->click(); });
    EXPECT_EQ(Count("SELECT InspectorID FROM GAP WHERE ID = " + std::to_string(gap)),
              std::to_string(inspector));
  }
}

// What OK does with the typed vehicle against one stored vehicle.
TEST_F(NewGAPData, TheTypedVehicleIsFoundByItsDataOrStoredAsNew) {
  // Plate and VIN decide whether the car is the same; KBA1 and the gas kind do not and are updated
  // on the stored car instead. "VINSTORED%" must be compared literally, since as a LIKE pattern it
  // would match "VINSTORED1" and link the wrong car.
  struct TCase {
    const char* name;
    const char* plate;
    const char* vin;
    const char* kba1;
    bool cng;
    bool sameVehicle;
    const char* storedKba1;
    const char* storedGasMode;
  } cases[] = {
      {"all equal", "HH-ST 1", "VINSTORED1", "0100", false, true, "0100", "1"},
      {"other KBA1 and gas kind", "HH-ST 1", "VINSTORED1", "0200", true, true, "0200", "0"},
      {"corrected plate", "HH-ST 2", "VINSTORED1", "0100", false, false, "0100", "1"},
      {"VIN with a wildcard", "HH-ST 1", "VINSTORED%", "0100", false, false, "0100", "1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The vehicles are cleared here too, because each case compares the typed data with exactly
    // one stored car and counts the cars afterwards.
    for (const char* table : {"Vehicle", "VINs", "VehicleExtInfo", "GAP", "GAPBadge", "BadgesInventory"})
      Exec(std::string("DELETE FROM ") + table);
    responder.Clear();
    const int32_t stored = AddVehicle({.plate = "HH-ST 1",
                                       .firstRegistration = "2012-05-01",
                                       .kba2 = "0603",
                                       .kba3 = "ABC",
                                       .gasMode = "1",
                                       .kba1 = "0100",
                                       .vin = "VINSTORED1"});
    Show(0, [&](TfrmNewGAPDataForm& f) {
      TypeVehicle(f, c.plate, c.vin, c.kba1, "0603", "ABC");
      // The same date as on the stored car, so that the first registration cannot be the reason
      // for a mismatch.
      f.dtpInitialregistration->setDate(QDate(2012, 5, 1));
      (c.cng ? f.rbCNG : f.rbLPG)->setChecked(true);
      f.btnOk->click();
    });
    EXPECT_TRUE(BoxTexts().empty());
    const std::string linked = Count("SELECT VehicleID FROM GAP");
    EXPECT_EQ(linked == std::to_string(stored), c.sameVehicle);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), c.sameVehicle ? "1" : "2");
    // Looks at the stored car, not at the linked one. If it was matched, it now has maker 3 from
    // the look-up; if a new car was created, its maker ID is still 0 and nothing else on it has
    // changed.
    EXPECT_EQ(Rows("SELECT LicensePlate, KBA1, GASMode, VehicleManufacturerID FROM Vehicle v JOIN "
                   "VehicleExtInfo e ON "
                   "e.VehicleID = v.ID WHERE v.ID = " +
                   std::to_string(stored))
                  .at(0),
              (AnsiStringHash{{"LicensePlate", "HH-ST 1"},
                              {"KBA1", c.storedKba1},
                              {"GASMode", c.storedGasMode},
                              {"VehicleManufacturerID", c.sameVehicle ? "3" : "0"}}));
  }
}

// A stored car without first registration (empty, NULL or the zero date):
// three unchanged saves, or a save after picking the car, keep that car.
TEST_F(NewGAPData, AnUnchangedCarWithoutRegistrationStaysOneVehicle) {
  // These are SQL literals with their own quotes, because they are appended to the UPDATE as they
  // stand and NULL has to remain unquoted.
  for (const char* registration : {"''", "NULL", "'1899-12-30'"}) {
    for (const bool picked : {false, true}) {
      SCOPED_TRACE(std::string(registration) + (picked ? " picked" : " unchanged"));
      for (const char* table : {"Vehicle", "VINs", "VehicleExtInfo", "GAP", "GAPBadge", "BadgesInventory"})
        Exec(std::string("DELETE FROM ") + table);
      responder.Clear();
      const int32_t stored = AddVehicle({.plate = "HH-ST 1",
                                         .kba2 = "0603",
                                         .kba3 = "ABC",
                                         .gasMode = "1",
                                         .kba1 = "0100",
                                         .vin = "VINSTORED1"});
      Exec(std::string("UPDATE Vehicle SET EmissionCode = '0603', InitialRegistration = ") + registration);
      const int32_t gap = AddGAP(stored);
      // An empty date that failed to match would add a further car with each save, so repeating
      // the save shows whether the result of one save is found again by the next.
      for (int save = 0; save < (picked ? 1 : 3); ++save)
        EXPECT_EQ(Show(gap,
                       [&](TfrmNewGAPDataForm& f) {
                         if (picked) {
                           // Queued while the entry is already open, just before the button that
                           // brings up the picker, so it answers the picker and not the entry.
                           responder.AnswerForm(
                               [](QDialog& p) { static_cast<TfrmAUVehicleSelectForm&>(p).btnOk->click(); });
                           f.BitBtn1->click();
                           EXPECT_FALSE(f.dtpInitialregistration->HasDate()) << "no date stands in";
                         }
                         f.btnOk->click();
                       }),
                  mrOk)
            << (BoxTexts().empty() ? "" : BoxTexts().front());
      EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), "1");
      EXPECT_EQ(Count("SELECT VehicleID FROM GAP"), std::to_string(stored));
    }
  }
}

TEST_F(NewGAPData, ThePickerFillsTheVehicleFieldsAndCancellingChangesNothing) {
  // Stored without KBA1 or a gas kind, so the picker has no such data to hand over.
  const int32_t old =
      AddVehicle({.plate = "HH-ALT 1", .firstRegistration = "1920-01-01", .kba2 = "0603", .kba3 = "ABC"});
  (void)old;
  Show(0, [&](TfrmNewGAPDataForm& f) {
    // Both fields get values that differ from the expected ones. This way the checks below show
    // that the picker resets them and does not merely leave a blank form as it was.
    f.rbCNG->setChecked(true);
    f.edtKBA1->setText("0999");
    responder.AnswerForm(
        [](QDialog& picker) { static_cast<TfrmAUVehicleSelectForm&>(picker).btnOk->click(); });
    f.BitBtn1->click();
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-ALT 1");
    EXPECT_EQ(f.edtKBA2->text(), "0603");
    EXPECT_EQ(f.edtKBA3->text(), "ABC");
    EXPECT_EQ(f.cbVehicleMan->currentText(), "Volkswagen");
    EXPECT_EQ(f.cbVehicleType->currentText(), "Golf");
    EXPECT_EQ(f.edtKBA1->text(), "") << "no gas-system data";
    EXPECT_TRUE(f.rbLPG->isChecked());
    EXPECT_FALSE(f.dtpInitialregistration->HasDate()) << "1920-01-01 or earlier shows none";

    // The plate is changed after the first pick, so a cancelled picker that still filled the
    // fields would bring back the old plate.
    f.edtLicensePlate->setText("HH-NEU 2");
    responder.AnswerForm(
        [](QDialog& picker) { static_cast<TfrmAUVehicleSelectForm&>(picker).btnAbbrechen->click(); });
    f.BitBtn2->click();
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-NEU 2");
  });
  // The entry itself and two pickers: proof that both buttons really opened one, without which the
  // check after cancelling would pass for no reason.
  EXPECT_EQ(responder.Forms().size(), 3u);
}

}  // namespace
