// The AU entry dialog: the new AU, the loading of a stored one, the test
// points and the result, the AU date and the badge fields.
#include "AuEntryTestSupport.h"
#include "TFrmMultiFin.h"

#include <initializer_list>

namespace {

using Strings = std::vector<std::string>;

// Drives the AU entry dialog as a user would and compares fields, labels, message boxes and result
// codes with expected values. Most tests store an AU with AddAU, pass its id to Open, or 0 for a
// new entry, and do their clicks and checks in the callback that receives the dialog. Message
// boxes and nested forms are answered through the shared responder, so an answer must be set
// before the action that brings the box up. Boxes collect there until Clear, which is why tests
// with several stages clear it before they compare texts again. The expectations rest on a today
// of 14 June 2019.
class AUEntry : public AuEntryTest {};

// The callback sees the dialog before any input. The badge values follow from today: the year list
// runs from 2019 to 2022, and the two-year interval of the first group selects 2021 with month 6.
TEST_F(AUEntry, ANewAUStartsOnTodayWithTheFirstInspectorAndGroup) {
  const int result = Open(0, [&](TfrmNewAUDataForm& f) {
    EXPECT_EQ(f.windowTitle(), "AU-Erfassung");
    EXPECT_EQ(f.dtpAUDate->date(), Day(2019, 6, 14));
    EXPECT_FALSE(f.dtpInitialRegistration->HasDate()) << "no first registration stands in";
    EXPECT_FALSE(IsRed(f.lblInitialRegistration));
    EXPECT_EQ(Items(f.cbGuideline), (Strings{"4", "5", "5.01"}));
    EXPECT_EQ(Text(f.cbGuideline), "4");
    EXPECT_EQ(Items(f.cbBadgeYear), (Strings{"2019", "2020", "2021", "2022"}));
    EXPECT_EQ(Text(f.cbBadgeYear), "2021");
    EXPECT_EQ(Text(f.edtBadgeMonth), "6");
    EXPECT_EQ(Items(f.cbPerson), (Strings{"Karl Meier", "Anna Schulz"}));
    EXPECT_EQ(f.cbPerson->currentIndex(), 0);
    EXPECT_EQ(f.cbVehicleGroup->count(), 7);
    EXPECT_EQ(Text(f.cbVehicleGroup), "Otto ohne G-Kat");
    EXPECT_TRUE(f.rbKFZ->isChecked());
    EXPECT_TRUE(f.rbMotorCycle->isEnabled());
    EXPECT_TRUE(f.rbPassed->isChecked());
    EXPECT_TRUE(f.rbPlateAssignedYes->isChecked());
    // The Otto box on "i.O." and, from 2010 on, a standard visual check
    // without caption or choice.
    EXPECT_TRUE(Shown(f.gb_FC_KFZOttoUKat));
    EXPECT_TRUE(f.rb_FC_IO_KOUK->isChecked());
    EXPECT_FALSE(Shown(f.cb_FC_IdleRPM_KOUK));
    EXPECT_TRUE(Shown(f.gb_VC_Standard));
    EXPECT_EQ(Title(f.gb_VC_Standard), "");
    EXPECT_FALSE(Shown(f.rbVisualCheckIO));
    EXPECT_FALSE(Shown(f.gb_VC_Standart_cbxSichtpruefungMIL));
    EXPECT_EQ(Text(f.lblPlateAssigned), "AU-Nachweissiegel zugeteilt:");
    EXPECT_EQ(Text(f.lblPlateUntil), "Ablauf Frist für nächste AU:");
    EXPECT_FALSE(Shown(f.rbPlateAssignedStVA));
    EXPECT_TRUE(Shown(f.cbBadgeYear));
    EXPECT_FALSE(Shown(f.pnlAuTimeLf5));
    EXPECT_FALSE(Shown(f.lblGlueBadge));
    EXPECT_EQ(f.ShowCount, 1);
    EXPECT_TRUE(responder.Boxes().empty());
    f.edtLicensePlate->setFocus();
    QTest::keyClick(f.edtLicensePlate, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Escape closes the dialog";
  });
  // Open returns the code the dialog ended with, so Escape inside the callback has to arrive here
  // as a cancel, not as an OK.
  EXPECT_EQ(result, mrCancel);
}

// One stored AU and the screen it must produce. A result of 0 selects rbDontPassed, 1 rbPassed and
// 2 rbPassedAfterRepair. The two box names are the group boxes that may be visible; any other box
// whose name starts with gb_ must be hidden.
struct TLoadCase {
  const char* name;
  int group;
  // Test points as a bit mask whose meaning depends on the group: 0x1 ticks cb_FC_IdleRPM_KOUK for
  // group 1 but cb_FC_IdleRPM_KOGK for group 2. Not each bit is a tick: in the first case 0x2000
  // just puts the OBD visual check on "n.i.O.", even though group 1 does not show that box.
  int bits;
  int result;
  bool motorcycle;
  const char* functionBox;
  const char* visualBox;
  Strings ticked;  // every test point ticked, shown or not
  Strings chosen;  // the radios of the boxes chosen on "n.i.O."
  const char* resultRadio;
};
// googletest finds this overload by argument-dependent lookup and prints the case name in its
// messages; without it a failing case would be shown as raw bytes.
void PrintTo(const TLoadCase& c, std::ostream* os) { *os << c.name; }

// The cases with 0x100 alone tick the readiness point but leave chosen empty, so readiness by
// itself does not put the box on "n.i.O.". The last case pairs a defect with result 1: choosing
// the "n.i.O." radio while loading must not move the stored result, as a click on it would.
const TLoadCase kLoadCases[] = {
    {"Group1IdleSpeedAndVisualCheck",
     1,
     0x1 | 0x2000,
     0,
     false,
     "gb_FC_KFZOttoUKat",
     "gb_VC_Standard",
     {"cb_FC_IdleRPM_KOUK"},
     {"rb_FC_NIO_KOUK", "rb_VC_NIO_KOGK_OBD"},
     "rbDontPassed"},
    {"Group2MILAndIdleCO",
     2,
     0x20000 | 0x10,
     0,
     false,
     "gb_FC_KFZOttoGKat",
     "gb_VC_Standard",
     {"gb_VC_Standart_cbxSichtpruefungMIL", "cb_FC_IdleCO_KOGK"},
     {"rbVisualCheckNIO", "rb_FC_NIO_KOGK"},
     "rbDontPassed"},
    {"Group3ReadinessOnly",
     3,
     0x100,
     1,
     false,
     "gb_FC_KFZOttoGKat_OBD",
     "gb_VC_KFZ_OBD",
     {"cb_FC_ReadyCheck_KOGK_OBD"},
     {},
     "rbPassed"},
    {"Group6ReadinessOnly",
     6,
     0x100,
     1,
     false,
     "gb_FC_KFZDiesel35_OBD",
     "gb_VC_KFZ_OBD",
     {"cb_FC_CheckReady_KD35_OBD"},
     {},
     "rbPassed"},
    {"Group6LampAndFaultMemory",
     6,
     0x80000 | 0x2000 | 0x200,
     2,
     false,
     "gb_FC_KFZDiesel35_OBD",
     "gb_VC_KFZ_OBD",
     {"cb_VC_StatusLamp_KOGK_OBD", "cb_FC_ErrorMemory_KD35_OBD"},
     {"rb_VC_NIO_KOGK_OBD", "rb_FC_NIO_KD35_OBD"},
     "rbPassedAfterRepair"},
    {"Group100IdleCO",
     100,
     0x10,
     0,
     true,
     "gb_FC_MotorcycleUKat",
     "gb_VC_Standard",
     {"cb_FC_IdleCO_MCUK"},
     {"rb_FC_NIO_MCUK"},
     "rbDontPassed"},
    {"Group101RaisedIdle",
     101,
     0x20,
     0,
     true,
     "gb_FC_MotorcycleGKat",
     "gb_VC_Standard",
     {"cb_FC_IncIdleRPM_MCGK"},
     {"rb_FC_NIO_MCGK"},
     "rbDontPassed"},
    {"StoredDefectsKeepAStoredPass",
     2,
     0x1,
     1,
     false,
     "gb_FC_KFZOttoGKat",
     "gb_VC_Standard",
     {"cb_FC_IdleRPM_KOGK"},
     {"rb_FC_NIO_KOGK"},
     "rbPassed"},
};

class AUEntryLoading : public AUEntry, public ::testing::WithParamInterface<TLoadCase> {};

// The first registration is left to the default of AddAU, and guideline 4 keeps month and year in
// use, so a plateUntil of 2021-05-01 must come back as year 2021 and month 5.
TEST_P(AUEntryLoading, ShowsTheStoredVehicleTypeGroupAndTestPoints) {
  const TLoadCase& c = GetParam();
  const int32_t id = AddAU({.date = "2019-05-02",
                            .group = c.group,
                            .plateUntil = "2021-05-01",
                            .guideline = 4,
                            .inspector = 2,
                            .result = c.result,
                            .resultBits = c.bits});
  Open(id, [&](TfrmNewAUDataForm& f) {
    EXPECT_EQ(f.rbMotorCycle->isChecked(), c.motorcycle);
    // A stored AU keeps its vehicle type: the radio of the other type is disabled, whereas a new
    // entry leaves the motorcycle radio enabled.
    EXPECT_EQ(f.rbKFZ->isEnabled(), c.motorcycle ? false : true);
    EXPECT_EQ(f.rbMotorCycle->isEnabled(), c.motorcycle);
    EXPECT_EQ(f.cbVehicleGroup->itemData(f.cbVehicleGroup->currentIndex()).toInt(), c.group);
    for (QGroupBox* box : f.findChildren<QGroupBox*>()) {
      const std::string name = box->objectName().toStdString();
      // rfind with position 0 can match at the start alone, so this is a prefix test. It leaves
      // out group boxes with other names, which have no entry in the table.
      if (name.rfind("gb_", 0) == 0) {
        // The comparison works in both directions: a missing box fails, and so does an extra one
        // left visible from another group.
        EXPECT_EQ(Shown(box), name == c.functionBox || name == c.visualBox) << name;
      }
    }
    Strings ticked, chosen;
    // Test points are recognised by a name starting with "c". cbxNoEmissionCode matches too but is
    // a vehicle field, so it is excluded by name.
    for (TCheckBox* box : f.findChildren<TCheckBox*>())
      if (box->isChecked() && box->objectName().startsWith("c") && box->objectName() != "cbxNoEmissionCode")
        ticked.push_back(box->objectName().toStdString());
    // The MIL tick box is named with gb_ although it is a check box, so the filter above misses it
    // and it is collected separately. Where it is inserted does not matter, as the list is sorted
    // below.
    for (TCheckBox* box : f.findChildren<TCheckBox*>())
      if (box->objectName() == "gb_VC_Standart_cbxSichtpruefungMIL" && box->isChecked())
        ticked.insert(ticked.begin(), box->objectName().toStdString());
    // Hidden boxes are searched as well, so a radio set in a box the group does not show still
    // counts. The search for "NIO" is case-sensitive and also finds rbVisualCheckNIO.
    for (TRadioButton* radio : f.findChildren<TRadioButton*>())
      if (radio->isChecked() && radio->objectName().contains("NIO"))
        chosen.push_back(radio->objectName().toStdString());
    // findChildren returns widgets in the order of the object tree, which need not match the
    // table, so both sides are sorted before the comparison.
    std::sort(ticked.begin(), ticked.end());
    std::sort(chosen.begin(), chosen.end());
    Strings expectedTicked = c.ticked, expectedChosen = c.chosen;
    std::sort(expectedTicked.begin(), expectedTicked.end());
    std::sort(expectedChosen.begin(), expectedChosen.end());
    EXPECT_EQ(ticked, expectedTicked);
    EXPECT_EQ(chosen, expectedChosen);
    // Being ticked is not enough, the point must be visible too. For the group 2 case this means
    // that a stored MIL defect shows its tick box under guideline 4, where a new entry offers no
    // MIL choice.
    for (const std::string& name : c.ticked) EXPECT_TRUE(Shown(Child<QWidget>(f, name))) << name;
    EXPECT_TRUE(Child<TRadioButton>(f, c.resultRadio)->isChecked());
    EXPECT_EQ(Text(f.cbBadgeYear), "2021");
    EXPECT_EQ(Text(f.edtBadgeMonth), "5");
    EXPECT_EQ(Text(f.cbPerson), "Anna Schulz");
    EXPECT_EQ(f.dtpAUDate->date(), Day(2019, 5, 2));
  });
}

// The case name becomes part of the test name. googletest requires such names to be unique and
// made of letters, digits or underscores, so a new case must not have blanks or hyphens in its
// name.
INSTANTIATE_TEST_SUITE_P(Groups, AUEntryLoading, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A vehicle stored with the group 0 or with a NULL group (as an older file
// may hold it) opens with no group chosen.
TEST_F(AUEntry, AnAUWithoutVehicleGroupOrANullGroupOpensWithNoGroupAndNoInterval) {
  for (const char* group : {"0", "NULL"}) {
    SCOPED_TRACE(group);
    responder.Clear();
    const int32_t id = AddAU({.date = "2019-05-02", .group = 0, .guideline = 5});
    // AddAU takes the group as a number and cannot store NULL, so the column is overwritten
    // afterwards. The value is a literal from the loop above and is joined into the SQL because a
    // bound text "NULL" would not be a NULL.
    ASSERT_TRUE(TDBToolkit().Exec(std::string("UPDATE Vehicle SET VehicleGroupID = ") + group +
                                      " WHERE ID = (SELECT VehicleID FROM AUs WHERE ID = ?)",
                                  {id}));
    // The checks stand inside the callback. If the dialog never opened they would not run and the
    // test would pass unnoticed, so this flag proves that they did.
    bool shown = false;
    Open(id, [&](TfrmNewAUDataForm& f) {
      shown = true;
      EXPECT_TRUE(f.rbKFZ->isChecked());
      EXPECT_EQ(f.cbVehicleGroup->currentIndex(), -1);
      EXPECT_TRUE(Shown(f.pnlAuTimeLf5));
      // Without a group there is no interval to propose: the years stay empty, and an empty number
      // takes the plural unit.
      EXPECT_EQ(Text(f.edtAuTimeLf5), "");
      EXPECT_EQ(Text(f.lblAuTimeLf5_2), "Jahre");
    });
    EXPECT_TRUE(shown);
    // The message after << is evaluated on failure only, so front() is not reached while the list
    // of boxes is empty.
    EXPECT_TRUE(responder.Boxes().empty()) << responder.Boxes().front().text;
  }
}

// The mask holds three bits and exactly three of the checked labels must be red. The labels for
// KBA3 and the inspector stay normal, which shows that the marking follows the bits and not the
// whole form.
TEST_F(AUEntry, EditingShowsTheStoredVehicleAndMarksWhatTheImportFoundMissing) {
  const int32_t id = AddAU({.date = "2019-05-02",
                            .plate = "HH-XY 77",
                            .vins = 2,
                            .mask = 0x2 | 0x20 | 0x200,
                            .comment = "Kunde wartet",
                            .kba2 = "0603",
                            .kba3 = "AB1"});
  // The setting must be in place before Open. With it on, the first opening still hides the glue
  // label, because the mask does not contain the bit that the second opening stores.
  ConfigMap["EnableGlueBadge"] = "2";
  Open(id, [&](TfrmNewAUDataForm& f) {
    const int32_t vehicle = f.LoadedAU.Vehicle.ID;
    EXPECT_EQ(Text(f.edtLicensePlate), "HH-XY 77");
    // With two VINs stored, the field shows the first one plus a suffix for further ones; the full
    // list is in VINEntries.
    EXPECT_EQ(Text(f.edtVin), "VIN" + std::to_string(vehicle) + "A  (Weitere...)");
    EXPECT_EQ(f.VINEntries.Count(), 2u);
    EXPECT_EQ(Text(f.edtKBA3), "AB1");
    EXPECT_EQ(f.memComment->Text(), "Kunde wartet");
    EXPECT_EQ(f.dtpInitialRegistration->date(), Day(2015, 3, 1));
    EXPECT_EQ(Text(f.cbGuideline), "5");
    EXPECT_TRUE(f.cbxNoEmissionCode->isChecked());
    EXPECT_FALSE(f.edtEmissionCode->isEnabled());
    EXPECT_TRUE(IsRed(f.lblVin));
    EXPECT_TRUE(IsRed(f.lblKBA2));
    EXPECT_TRUE(IsRed(f.lblPlateUntil));
    EXPECT_FALSE(IsRed(f.lblKBA3));
    EXPECT_FALSE(IsRed(f.lblPerson));
    EXPECT_FALSE(Shown(f.lblGlueBadge));
    EXPECT_EQ(f.DataChanged, 1) << "the loading fills the vehicle fields";
  });
  // 1024 is 0x400 and replaces the whole mask, so the three earlier bits are gone and the glue
  // label alone is tested.
  TDBToolkit().Exec("UPDATE AUs SET IncompleteMask = 1024 WHERE ID = ?", {id});
  Open(id, [&](TfrmNewAUDataForm& f) { EXPECT_TRUE(Shown(f.lblGlueBadge)); });
  EXPECT_TRUE(responder.Boxes().empty());
}

// Person 3 is deleted but has a permission, person 4 is active with permission 4. A new entry
// lists neither, and Karl Meier appears once despite his added permission. For a stored AU the
// inspector it names is added as a third item and selected, so opening an old AU does not lose
// him.
TEST_F(AUEntry, TheStoredInspectorIsListedWhateverHisQualification) {
  TDBToolkit db;
  ASSERT_TRUE(
      db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (3, 'Otto', 'Alt', 1), "
              "(4, 'Eva', 'Neu', 0)"));
  ASSERT_TRUE(
      db.Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 3), (3, 1), (4, 4)"));
  Open(0, [&](TfrmNewAUDataForm& f) {
    EXPECT_EQ(Items(f.cbPerson), (Strings{"Karl Meier", "Anna Schulz"}));
  });
  for (int inspector : {3, 4}) {
    const int32_t id = AddAU({.date = "2019-05-02", .inspector = inspector});
    Open(id, [&](TfrmNewAUDataForm& f) {
      EXPECT_EQ(f.cbPerson->count(), 3);
      EXPECT_EQ(f.cbPerson->itemData(f.cbPerson->currentIndex()).toInt(), inspector);
    });
  }
}

// A first registration up to 1920-01-01 is none: the field shows none, no
// date stands in for it, and its label marks it missing.
TEST_F(AUEntry, FirstRegistrationUpTo1920ShowsNoneMarkedMissing) {
  // The two dates lie on either side of the limit: 1920-01-01 still counts as none, while the day
  // after is shown as a real date. An empty stored value is treated like the first.
  const struct {
    const char* stored;
    QDate shown;  // invalid: none
  } cases[] = {{"", QDate()}, {"1920-01-01", QDate()}, {"1920-01-02", Day(1920, 1, 2)}};
  for (const auto& c : cases) {
    const int32_t id = AddAU({.date = "2019-05-02", .firstRegistration = c.stored});
    Open(id, [&](TfrmNewAUDataForm& f) {
      EXPECT_EQ(f.dtpInitialRegistration->HasDate(), c.shown.isValid()) << c.stored;
      if (c.shown.isValid()) {
        EXPECT_EQ(f.dtpInitialRegistration->date(), c.shown) << c.stored;
      }
      EXPECT_EQ(IsRed(f.lblInitialRegistration), !c.shown.isValid()) << c.stored;
    });
  }
}

// An AU of 2019 offers 2019 to 2022. A stored 2022 is selected, while 2023 and 2018 lie just
// outside and leave the year empty instead of extending the list. The month is kept in both cases;
// it is empty only when no date is stored.
TEST_F(AUEntry, ABadgeYearOutsideTheFourYearsOfTheAUIsNotSelected) {
  const struct {
    const char* until;
    const char* year;
    const char* month;
  } cases[] = {{"2022-11-01", "2022", "11"}, {"2023-05-01", "", "5"}, {"2018-05-01", "", "5"}, {"", "", ""}};
  for (const auto& c : cases) {
    const int32_t id = AddAU({.date = "2019-05-02", .plateUntil = c.until, .guideline = 4});
    Open(id, [&](TfrmNewAUDataForm& f) {
      EXPECT_EQ(Items(f.cbBadgeYear), (Strings{"2019", "2020", "2021", "2022"}));
      EXPECT_EQ(Text(f.cbBadgeYear), c.year) << c.until;
      EXPECT_EQ(Text(f.edtBadgeMonth), c.month) << c.until;
    });
  }
}

// The first key is filled to four characters and the second to three. "12 " becomes "0012", so the
// trailing blank is dropped before the zeros are added; an empty field becomes all zeros, and a
// full one such as "ABC" stays as it is.
TEST_F(AUEntry, KeyNumbersArePaddedWithZerosOnLeaving) {
  const struct {
    const char* kba2;
    const char* kba3;
    const char* shown2;
    const char* shown3;
  } cases[] = {{"12 ", "7", "0012", "007"}, {"", "", "0000", "000"}, {"0603", "ABC", "0603", "ABC"}};
  Open(0, [&](TfrmNewAUDataForm& f) {
    for (const auto& c : cases) {
      // Set to red again in each round, so that each case proves for itself that the mark is taken
      // away.
      SetFontColor(f.lblKBA2, clRed);
      f.edtKBA2->setText(c.kba2);
      f.edtKBA3->setText(c.kba3);
      Leave(f.edtKBA2, f.edtKBA3);
      Leave(f.edtKBA3, f.edtEmissionCode);
      EXPECT_EQ(Text(f.edtKBA2), c.shown2);
      EXPECT_EQ(Text(f.edtKBA3), c.shown3);
      EXPECT_FALSE(IsRed(f.lblKBA2));
    }
  });
}

// Comparing the whole list of texts with a single entry proves that the message came once. The two
// reasons are tested apart, with the responder cleared between them. A missing inspector locks OK
// but leaves the plate field usable.
TEST_F(AUEntry, OldVersionDataAndAMissingInspectorEachTellOnceAndLockOK) {
  const int32_t old = AddAU({.date = "2019-05-02", .mask = 0x2000000});
  Open(old, [&](TfrmNewAUDataForm& f) { EXPECT_FALSE(f.btnOk->isEnabled()); });
  EXPECT_EQ(BoxTexts(), Strings{"VUMO 4 Daten können nicht verändert werden."});
  responder.Clear();
  TDBToolkit().Exec("DELETE FROM PersonsRelAUCheckPermissions");
  Open(0, [&](TfrmNewAUDataForm& f) {
    EXPECT_FALSE(f.btnOk->isEnabled());
    EXPECT_TRUE(f.edtLicensePlate->isEnabled());
  });
  EXPECT_EQ(BoxTexts(),
            Strings{"Es wurden keine Prüfer gefunden oder keine Schulungen geplant.\nBitte legen Sie "
                    "zuerst mindestens einen Prüfer an bzw. überarbeiten Sie die Schulungsdaten."});
}

TEST_F(AUEntry, NoRegistrationEmptiesAndLocksThePlate) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    // Eleven characters are typed and the last is refused: "HH-AB 1234" has exactly ten, counting
    // hyphen and blank.
    QTest::keyClicks(f.edtLicensePlate, "hh-ab 12345");
    EXPECT_EQ(Text(f.edtLicensePlate), "HH-AB 1234") << "upper case, at most 10 characters";
    Click(f.cbxNoRegistration);
    EXPECT_EQ(Text(f.edtLicensePlate), "");
    EXPECT_FALSE(f.edtLicensePlate->isEnabled());
    Click(f.cbxNoRegistration);
    EXPECT_TRUE(f.edtLicensePlate->isEnabled());
    // "HH" alone is no complete plate, so leaving the field marks its label.
    f.edtLicensePlate->setText("HH");
    Leave(f.edtLicensePlate, f.edtKBA2);
    EXPECT_TRUE(IsRed(f.lblLicensePlate));
    EXPECT_TRUE(IsRed(f.lblVin)) << "a vehicle field changed while the VIN is missing";
  });
}

// --- Test points and results ---------------------------------------------------

TEST_F(AUEntry, TheMILChoiceNeedsGuideline5AGroupOf2To5AndRegistrationFrom2006) {
  const struct {
    int guideline;  // item of cbGuideline
    int group;      // item of cbVehicleGroup
    QDate registration;
    bool shown;
  } cases[] = {
      {0, 1, Day(2006, 1, 1), false},   {1, 1, Day(2006, 1, 1), true}, {2, 1, Day(2006, 1, 1), true},
      {1, 1, Day(2005, 12, 31), false}, {2, 4, Day(2010, 5, 1), true}, {1, 2, Day(2010, 5, 1), false},
      {1, 0, Day(2010, 5, 1), false},
  };
  for (const auto& c : cases) {
    Open(0, [&](TfrmNewAUDataForm& f) {
      f.cbGuideline->setCurrentIndex(c.guideline);
      UserSetsDate(f.dtpInitialRegistration, c.registration);
      Choose(f.cbVehicleGroup, c.group);
      const std::string what = std::to_string(c.guideline) + "/" + std::to_string(c.group);
      EXPECT_EQ(Title(f.gb_VC_Standard), c.shown ? "Sichtprüfung MIL" : "") << what;
      EXPECT_EQ(Shown(f.rbVisualCheckIO), c.shown) << what;
      EXPECT_EQ(Shown(f.rbVisualCheckNIO), c.shown) << what;
      // The radios can be clicked only where the choice is offered. The tick box for the defect
      // then follows the radio: visible on "n.i.O.", hidden again on "i.O.".
      if (c.shown) {
        Click(f.rbVisualCheckNIO);
        EXPECT_TRUE(Shown(f.gb_VC_Standart_cbxSichtpruefungMIL));
        Click(f.rbVisualCheckIO);
        EXPECT_FALSE(Shown(f.gb_VC_Standart_cbxSichtpruefungMIL));
      }
    });
  }
}

// Choosing "n.i.O." sets the result to failed, and going back to "i.O." restores the pass, but
// only while no other visible check is on "n.i.O.". The second half leaves the visual check
// failing, so the same step back must not give a pass.
TEST_F(AUEntry, NIOAndIOInAFunctionBoxMoveTheResultOnceShown) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    Click(f.rb_FC_NIO_KOUK);
    EXPECT_TRUE(f.rbDontPassed->isChecked());
    EXPECT_TRUE(Shown(f.cb_FC_IdleRPM_KOUK));
    Click(f.cb_FC_IdleRPM_KOUK);
    Click(f.rb_FC_IO_KOUK);
    EXPECT_TRUE(f.rbPassed->isChecked());
    EXPECT_FALSE(Shown(f.cb_FC_IdleRPM_KOUK));
    EXPECT_TRUE(f.cb_FC_IdleRPM_KOUK->isChecked()) << "a hidden point keeps its tick";
    // An open standard visual check on "n.i.O." keeps the failure.
    f.cbGuideline->setCurrentIndex(1);
    // Guideline 5, this date and group 2 together bring up the MIL choice; without it
    // rbVisualCheckNIO could not be clicked.
    UserSetsDate(f.dtpInitialRegistration, QDate(2012, 1, 1));
    Choose(f.cbVehicleGroup, 1);
    Click(f.rbVisualCheckNIO);
    Click(f.rb_FC_NIO_KOGK);
    Click(f.rb_FC_IO_KOGK);
    EXPECT_TRUE(f.rbDontPassed->isChecked());
  });
}

// Up to the end of 2009 a click on rbPassed is turned back while the function box of the group is
// on "n.i.O.", even with no point ticked, as the Otto catalyst row shows. Readiness as the one
// ticked point is the exception; adding idle speed removes it. From 2010-01-01 the click stands.
TEST_F(AUEntry, BeforeAPassTheDefectsOfTheGroupTurnItBackUntil2010) {
  const struct {
    const char* name;
    const char* date;
    int group;
    Strings clicks;  // in order, after the dialog is shown
    bool passed;
  } cases[] = {
      {"Readiness only",
       "2009-06-01",
       3,
       {"rb_FC_NIO_KOGK_OBD", "cb_FC_ReadyCheck_KOGK_OBD", "rbPassed"},
       true},
      {"Readiness and idle",
       "2009-06-01",
       3,
       {"rb_FC_NIO_KOGK_OBD", "cb_FC_ReadyCheck_KOGK_OBD", "cb_FC_IdleRPM_KOGK_OBD", "rbPassed"},
       false},
      {"Diesel OBD readiness only",
       "2009-06-01",
       6,
       {"rb_FC_NIO_KD35_OBD", "cb_FC_CheckReady_KD35_OBD", "rbPassed"},
       true},
      {"Otto catalyst", "2009-06-01", 2, {"rb_FC_NIO_KOGK", "rbPassed"}, false},
      {"Motorcycle", "2009-06-01", 100, {"rb_FC_NIO_MCUK", "rbPassed"}, false},
      {"From 2010 nothing", "2010-01-01", 2, {"rb_FC_NIO_KOGK", "rbPassed"}, true},
  };
  for (const auto& c : cases) {
    const int32_t id = AddAU({.date = c.date, .group = c.group, .guideline = 4});
    Open(id, [&](TfrmNewAUDataForm& f) {
      // Looking the widget up as QAbstractButton lets one list name both radios and tick boxes.
      // The clicks must keep their order, as rbPassed is judged by what was chosen before it.
      for (const std::string& name : c.clicks) Click(Child<QAbstractButton>(f, name));
      EXPECT_EQ(f.rbPassed->isChecked(), c.passed) << c.name;
      EXPECT_EQ(f.rbDontPassed->isChecked(), !c.passed) << c.name;
    });
  }
}

// NIOHasDefect is false when a box is on "n.i.O." without a ticked point, and true when no box is
// on "n.i.O." at all. Readiness satisfies it but does not count for HasMarkedDefect.
// IsReadyCheckMarked needs the box on "n.i.O." as well: readiness ticked on "i.O." gives false.
TEST_F(AUEntry, TheDefectChecksOfTheOKHandler) {
  const struct {
    const char* name;
    int group;  // vehicle group chosen on a new AU (guideline 5, registered 2012)
    Strings clicks;
    bool nioHasDefect;
    bool hasMarkedDefect;
    bool readyCheckMarked;
  } cases[] = {
      {"OBD box n.i.O. without point", 3, {"rb_FC_NIO_KOGK_OBD"}, false, false, false},
      {"OBD box n.i.O. readiness only",
       3,
       {"rb_FC_NIO_KOGK_OBD", "cb_FC_ReadyCheck_KOGK_OBD"},
       true,
       false,
       true},
      {"OBD box i.O. readiness ticked", 3, {"cb_FC_ReadyCheck_KOGK_OBD"}, true, false, false},
      {"Diesel OBD readiness and opacity",
       6,
       {"rb_FC_NIO_KD35_OBD", "cb_FC_CheckReady_KD35_OBD", "cb_FC_Opacity_KD35_OBD"},
       true,
       true,
       true},
      {"Diesel OBD i.O. readiness ticked", 6, {"cb_FC_CheckReady_KD35_OBD"}, true, false, false},
      {"OBD visual n.i.O. without point", 6, {"rb_VC_NIO_KOGK_OBD"}, false, false, false},
      {"OBD visual lamp", 6, {"rb_VC_NIO_KOGK_OBD", "cb_VC_ControlLamp_KOGK_OBD"}, true, true, false},
      {"MIL ticked", 2, {"rbVisualCheckNIO", "gb_VC_Standart_cbxSichtpruefungMIL"}, true, true, false},
      {"Otto n.i.O. without point", 1, {"rb_FC_NIO_KOUK"}, false, false, false},
      {"Motorcycle n.i.O. without point", 100, {"rb_FC_NIO_MCUK"}, false, false, false},
      {"Motorcycle CO", 100, {"rb_FC_NIO_MCUK", "cb_FC_IdleCO_MCUK"}, true, true, false},
      {"Nothing", 4, {}, true, false, false},
  };
  for (const auto& c : cases) {
    Open(0, [&](TfrmNewAUDataForm& f) {
      f.cbGuideline->setCurrentIndex(1);
      UserSetsDate(f.dtpInitialRegistration, QDate(2012, 1, 1));
      // The type is chosen before the group because the items of the group list depend on it.
      if (c.group >= 100) Click(f.rbMotorCycle);
      // Turns a group number into a list position: cars start at 1, so group 6 is item 5, and
      // motorcycles start at 100, so group 100 is item 0.
      Choose(f.cbVehicleGroup, c.group >= 100 ? c.group - 100 : c.group - 1);
      for (const std::string& name : c.clicks) Click(Child<QAbstractButton>(f, name));
      EXPECT_EQ(f.NIOHasDefect(), c.nioHasDefect) << c.name;
      EXPECT_EQ(f.HasMarkedDefect(), c.hasMarkedDefect) << c.name;
      EXPECT_EQ(f.IsReadyCheckMarked(), c.readyCheckMarked) << c.name;
    });
  }
}

// --- AU date, badge and plate fields ---------------------------------------------

TEST_F(AUEntry, TheAUDateSetsTheBadgeCaptions) {
  const struct {
    const char* date;
    const char* plateLabel;
    const char* untilLabel;
    bool byOffice;
    const char* obdCaption;
  } cases[] = {
      {"2006-03-31", "Plakette zugeteilt:", "Plakette gültig bis:", true, "Sichtkontrolle"},
      {"2006-04-01", "Plakette zugeteilt:", "Plakette gültig bis:", true, "Funktionsprüfung Kontrollleuchte"},
      {"2009-12-31", "Plakette zugeteilt:", "Plakette gültig bis:", true, "Funktionsprüfung Kontrollleuchte"},
      {"2010-01-01", "AU-Nachweissiegel zugeteilt:", "Ablauf Frist für nächste AU:", false,
       "Funktionsprüfung Kontrollleuchte"},
  };
  for (const auto& c : cases) {
    const int32_t id = AddAU({.date = c.date, .group = 3, .guideline = 4});
    Open(id, [&](TfrmNewAUDataForm& f) {
      EXPECT_EQ(Text(f.lblPlateAssigned), c.plateLabel) << c.date;
      EXPECT_EQ(Text(f.lblPlateUntil), c.untilLabel) << c.date;
      EXPECT_EQ(Shown(f.rbPlateAssignedStVA), c.byOffice) << c.date;
      EXPECT_EQ(Title(f.gb_VC_KFZ_OBD), c.obdCaption) << c.date;
    });
  }
}

TEST_F(AUEntry, AnAUDateInTheFutureGoesBackToToday) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    // One day after today, the smallest date that must be refused.
    UserSetsDate(f.dtpAUDate, QDate(2019, 6, 15));
    Leave(f.dtpAUDate, f.edtKBA2);
    EXPECT_EQ(f.dtpAUDate->date(), Day(2019, 6, 14));
    EXPECT_EQ(Text(f.cbBadgeYear), "2021");
  });
  EXPECT_EQ(BoxTexts(), Strings{"Das Datum der AU darf nicht in der Zukunft liegen."});
  responder.Clear();
  const int32_t id = AddAU({.date = "2015-05-02", .plateUntil = "2017-05-01", .guideline = 4});
  // Prepared for the first box of the edit. Even with a Yes the badge fields keep the years from
  // 2015 on, because the refused date is set back to today without a new year list; the refusal
  // itself is the second box.
  responder.Answer(mrYes);
  Open(id, [&](TfrmNewAUDataForm& f) {
    UserSetsDate(f.dtpAUDate, QDate(2019, 6, 15));
    Leave(f.dtpAUDate, f.edtKBA2);
    EXPECT_EQ(f.dtpAUDate->date(), Day(2019, 6, 14));
    EXPECT_EQ(Items(f.cbBadgeYear), (Strings{"2015", "2016", "2017", "2018"})) << "edit mode: nothing else";
    EXPECT_EQ(Text(f.cbBadgeYear), "2017");
  });
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[1].text, "Das Datum der AU darf nicht in der Zukunft liegen.");
}

// With Yes, 5 March 2012 plus the two years of group 2 gives 2014 and month 3, and the captions
// change to those in use from 2010. With No the new date leaves year, month and captions as
// stored. Two boxes for two openings prove that each edit asks once.
TEST_F(AUEntry, AnEditedAUDateAsksBeforeTheBadgeYearFollows) {
  const int32_t id = AddAU({.date = "2009-05-02", .group = 2, .plateUntil = "2011-05-01", .guideline = 4});
  for (int answer : {mrNo, mrYes}) {
    responder.Answer(answer);
    Open(id, [&](TfrmNewAUDataForm& f) {
      UserSetsDate(f.dtpAUDate, QDate(2012, 3, 5));
      Leave(f.dtpAUDate, f.edtKBA2);
      const bool followed = answer == mrYes;
      EXPECT_EQ(Text(f.cbBadgeYear), followed ? "2014" : "2011");
      EXPECT_EQ(Text(f.edtBadgeMonth), followed ? "3" : "5");
      EXPECT_EQ(Text(f.lblPlateAssigned), followed ? "AU-Nachweissiegel zugeteilt:" : "Plakette zugeteilt:");
    });
  }
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Sie haben das Datum der AU geändert. Soll das Plakettenjahr, \nder Änderung "
            "entsprechend, angepasst werden?");
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
}

// Counted from today in 2019, items 4 and 6 have an interval of one year and give 2020, items 0
// and 1 have two and give 2021. The years field is filled along with it even though guideline 4
// keeps its panel hidden.
TEST_F(AUEntry, TheBadgeYearFollowsTheIntervalOfTheGroup) {
  const struct {
    int index;
    const char* year;
    const char* years;
  } cases[] = {{4, "2020", "1"}, {6, "2020", "1"}, {1, "2021", "2"}, {0, "2021", "2"}};
  for (const auto& c : cases) {
    Open(0, [&](TfrmNewAUDataForm& f) {
      Choose(f.cbVehicleGroup, c.index);
      EXPECT_EQ(Text(f.cbBadgeYear), c.year);
      EXPECT_EQ(Text(f.edtAuTimeLf5), c.years);
    });
  }
}

// The two dates are neighbouring days, so they fix the change exactly: on the last day of 2009 a
// failure selects "no badge", a day later it leaves that choice alone.
TEST_F(AUEntry, AFailedAUBefore2010GetsNoBadge) {
  for (const char* date : {"2009-12-31", "2010-01-01"}) {
    const int32_t id = AddAU({.date = date, .guideline = 4});
    Open(id, [&](TfrmNewAUDataForm& f) {
      Click(f.rbDontPassed);
      EXPECT_EQ(f.rbPlateAssignedNo->isChecked(), std::string(date) == "2009-12-31") << date;
    });
  }
}

// Letters are dropped during typing, so "1a2" is 12 before the field is left. Leaving then turns
// an empty field into 1 and lowers anything above 12 to 12; a typed 0 is not corrected and stays.
TEST_F(AUEntry, TheBadgeMonthTakesDigitsAndIsCorrectedOnLeaving) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"", "1"}, {"13", "12"}, {"0", "0"}, {"7", "7"}, {"1a2", "12"}, {"99", "12"}};
  Open(0, [&](TfrmNewAUDataForm& f) {
    for (const auto& c : cases) {
      f.edtBadgeMonth->clear();
      QTest::keyClicks(f.edtBadgeMonth, c.typed);
      Leave(f.edtBadgeMonth, f.edtKBA2);
      EXPECT_EQ(Text(f.edtBadgeMonth), c.shown) << c.typed;
    }
    f.edtBadgeMonth->clear();
    f.edtBadgeMonth->insert("x5");
    EXPECT_EQ(Text(f.edtBadgeMonth), "5") << "pasted text is filtered as typed text is";
    f.edtBadgeMonth->clear();
    // Here the field is not left: typing one digit must already take the red mark away.
    SetFontColor(f.lblPlateUntil, clRed);
    QTest::keyClicks(f.edtBadgeMonth, "4");
    EXPECT_FALSE(IsRed(f.lblPlateUntil));
  });
}

// Guideline 501 is the stored form of 5.01, under which the validity is given as a number of years
// instead of month and year. Group 5 proposes one year. The unit is singular for "1" alone, and
// the panel disappears with a failed result and returns with a pass.
TEST_F(AUEntry, Guideline5GivesTheValidityInYears) {
  const int32_t id = AddAU({.date = "2019-05-02", .group = 5, .guideline = 501});
  Open(id, [&](TfrmNewAUDataForm& f) {
    EXPECT_TRUE(Shown(f.pnlAuTimeLf5));
    EXPECT_FALSE(Shown(f.cbBadgeYear));
    EXPECT_FALSE(Shown(f.edtBadgeMonth));
    EXPECT_EQ(Text(f.edtAuTimeLf5), "1");
    EXPECT_EQ(Text(f.lblAuTimeLf5_2), "Jahr");
    const struct {
      const char* typed;
      const char* unit;
    } cases[] = {{"2", "Jahre"}, {"1", "Jahr"}, {"", "Jahre"}};
    for (const auto& c : cases) {
      f.edtAuTimeLf5->clear();
      QTest::keyClicks(f.edtAuTimeLf5, c.typed);
      EXPECT_EQ(Text(f.lblAuTimeLf5_2), c.unit) << c.typed;
    }
    Click(f.rbDontPassed);
    EXPECT_FALSE(Shown(f.pnlAuTimeLf5));
    Click(f.rbPassed);
    EXPECT_TRUE(Shown(f.pnlAuTimeLf5));
  });
  // Guideline 5.01 chosen in a new entry: the years take the place of month
  // and year, which are not left showing underneath.
  Open(0, [&](TfrmNewAUDataForm& f) {
    EXPECT_TRUE(Shown(f.edtBadgeMonth));
    f.cbGuideline->setCurrentIndex(2);
    // Failing and passing again hides and shows the validity fields once more. This is the moment
    // at which month and year could come back beside the panel, so the check follows it.
    Click(f.rbDontPassed);
    Click(f.rbPassed);
    EXPECT_TRUE(Shown(f.pnlAuTimeLf5));
    // The element type is written out because the pointers have different widget types, from which
    // a braced list could not deduce a common one.
    for (QWidget* replaced :
         std::initializer_list<QWidget*>{f.edtBadgeMonth, f.UpDown1, f.cbBadgeYear, f.lblPlateUntil})
      EXPECT_FALSE(Shown(replaced)) << replaced->objectName().toStdString();
  });
}

// --- The several-VIN editor from the dialog --------------------------------------

TEST_F(AUEntry, TheVINEditorHandsItsListBackHoweverItCloses) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    // Loading and setting up may already have changed this value, so it is reset here; the 1
    // checked below then belongs to the editor.
    f.DataChanged = 0;
    responder.AnswerForm([](QDialog& form) {
      auto& editor = static_cast<TfrmMultiFIN&>(form);
      // Typed in lower case and handed back in upper case. The second entry goes in with Return
      // instead of the button and is far shorter than a full VIN, yet is accepted.
      QTest::keyClicks(editor.edtNewFIN, "wvwzzz1jz3w386752");
      Click(editor.btnAdd);
      QTest::keyClicks(editor.edtNewFIN, "OBD0815");
      QTest::keyClick(editor.edtNewFIN, Qt::Key_Return);
      Click(editor.btnClose);
    });
    Click(f.btnMultiVIN);
    EXPECT_EQ(Text(f.edtVin), "WVWZZZ1JZ3W386752  (Weitere...)");
    ASSERT_EQ(f.VINEntries.Count(), 2u);
    EXPECT_EQ(f.VINEntries.At(1).vin, "OBD0815");
    EXPECT_EQ(f.DataChanged, 1);
    // A fresh editor on the list as it now is; its close box hands it back too.
    responder.AnswerForm([](QDialog& form) {
      auto& editor = static_cast<TfrmMultiFIN&>(form);
      EXPECT_EQ(editor.Entries.Count(), 2u);
      // Row 1 is the first entry: removing it leaves OBD0815, and with one VIN left the suffix for
      // further ones disappears.
      editor.lbFINEntrys->SetRow(1);
      Click(editor.btnRemove);
      editor.close();
    });
    QTest::mouseDClick(f.edtVin, Qt::LeftButton);
    EXPECT_EQ(Text(f.edtVin), "OBD0815");
  });
}

}  // namespace

namespace {

// --- Opened from the AU list -------------------------------------------------------

TEST_F(AUEntry, TheListReloadsAfterTheDialogUnlessItWasCancelled) {
  // Connects the list to the real entry dialog, so its buttons open the form that the handlers
  // below cast to TfrmNewAUDataForm.
  AUDataFormOpeners().OpenAUEntry = [](QWidget* owner, int32_t auId) {
    return OpenAUEntryDialog(owner, auId);
  };
  const int32_t id = AddAU({.date = "2019-05-02", .plate = "HH-A 1"});
  const int32_t deleted = AddAU({.date = "2019-05-03", .plate = "HH-D 1", .deleted = 1});
  Show([&](TfrmAuData& f) {
    auto plateShown = [&](const std::string& plate) {
      // Starts at 1 because row 0 is the heading; column 5 holds the plate.
      for (int row = 1; row < f.sgAU->RowCount(); ++row)
        if (f.sgAU->Cells(5, row) == plate) return true;
      return false;
    };
    TDBToolkit().Exec(
        "UPDATE Vehicle SET LicensePlate = 'HH-B 2' WHERE ID = (SELECT VehicleID FROM AUs WHERE ID = ?)",
        {id});
    responder.AnswerForm(mrCancel);
    f.btnNeu->click();
    EXPECT_TRUE(plateShown("HH-A 1")) << "cancelled: the page stays";
    responder.AnswerForm([](QDialog& form) {
      EXPECT_EQ(static_cast<TfrmNewAUDataForm&>(form).EditAUID, 0);
      form.done(mrOk);
    });
    f.btnNeu->click();
    EXPECT_TRUE(plateShown("HH-B 2")) << "ended with OK: reloaded";
    // The deleted AU must be listed before its row can be selected. Editing it brings a message
    // and opens no form, so no form answer is prepared for that click.
    f.cbIsDeleted->setChecked(true);
    f.sgAU->SetRow(RowOf(f, deleted));
    f.btnNachtrag->click();
    // The row is looked up by id right before its use, since reloading and showing deleted AUs can
    // move it.
    f.sgAU->SetRow(RowOf(f, id));
    responder.AnswerForm([id](QDialog& form) {
      EXPECT_EQ(static_cast<TfrmNewAUDataForm&>(form).EditAUID, id);
      form.done(mrCancel);
    });
    f.btnNachtrag->click();
  });
  std::vector<std::string> classes;
  for (const auto& form : responder.Forms()) classes.push_back(form.className);
  // Three entry dialogs for four clicks: cancelled, ended with OK, and edited, with none for the
  // deleted AU. The list form comes last although it was opened first.
  EXPECT_EQ(classes, (Strings{"TfrmNewAUDataForm", "TfrmNewAUDataForm", "TfrmNewAUDataForm", "TfrmAuData"}));
  EXPECT_EQ(BoxTexts(), Strings{"Gelöschte Datensätze können nicht mehr editiert werden."});
}

}  // namespace
