// The particulate badge issue window on a real stock book, offscreen.
#include "AUVehicleSelectForm.h"
#include "BadgeWindowTestSupport.h"
#include "GlueBadgeSelectForm.h"
#include "ParticleBadgeForm.h"
#include "Tbitoolkit.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"
#include "WriteFaultSupport.h"
#include "au/PickedInNewAU.h"

namespace {

using Strings = std::vector<std::string>;

// Tests act on the shown window inside WithWindow and afterwards compare what the database holds,
// mostly through Issued and SealTarget. Windows that open on top of it, such as the vehicle or
// seal picker, need their own OnNextWindow handler, registered before the click that opens them.
class ParticleBadgeWindow : public BadgeWindowTest {
 protected:
  // The pictures are plain colours so that PictureColour can tell which badge is shown. Glue seals
  // are switched off here; a test that needs them sets EnableGlueBadge to "1" before it opens the
  // window. EXPECT is used because a fatal ASSERT cannot stand in a constructor.
  ParticleBadgeWindow() {
    MakePicture("/Icons/Plaketten/feinstaub_rot_klein.bmp", Qt::red);
    MakePicture("/Icons/Plaketten/feinstaub_gelb_klein.bmp", Qt::yellow);
    MakePicture("/Icons/Plaketten/feinstaub_gruen_klein.bmp", Qt::green);
    EXPECT_TRUE(SetConfigValue("EnableGlueBadge", "0"));
  }

  // Runs act on the shown window; its modal result.
  int WithWindow(std::function<void(TfrmParticleBadge&)> act) {
    int result = mrNone;
    // The handler has to be registered before the window is opened below. It holds references to
    // act and result, which live until this method returns.
    OnNextWindow<TfrmParticleBadge>([&](TfrmParticleBadge& f) {
      Activate(f);
      act(f);
      // A window still visible after act was not closed by its last click, so a refused save
      // yields mrNone and cannot pass for mrOk.
      result = f.isVisible() ? mrNone : f.result();
    });
    OpenParticleBadgeWindow(nullptr);
    return result;
  }

  // A vehicle stored through its record, as a save would store it.
  static int32_t StoreVehicle(const std::string& plate, const std::string& vin, int group,
                              TDateTime registration = 0) {
    // A registration of 0 stands for a vehicle without a first registration. The returned ID lets
    // callers check which stored vehicle a badge went to.
    TVehicle vehicle;
    vehicle.LicensePlate = plate;
    vehicle.VINs.Add({vin, 1});
    vehicle.VehicleGroupID = group;
    vehicle.InitialRegistration = registration;
    EXPECT_TRUE(vehicle.InsertRecord());
    return vehicle.ID;
  }

  // Real key clicks pass through the field's own filter, which setText from code need not do. The
  // keys add to the text already there: "1" typed into "F-XY 9" gives "F-XY 91".
  static void Type(TEdit* edit, const char* text) {
    Focus(edit);
    QTest::keyClicks(edit, text);
  }
  // An empty key leaves edtKBA1 untouched, as is needed abroad, where that field is hidden. The
  // fields should be empty beforehand, since Type adds to their text.
  static void Enter(TfrmParticleBadge& f, const char* plate, const char* vin, const char* key) {
    Type(f.edtLicensePlate, plate);
    Type(f.edtVin, vin);
    if (*key) Type(f.edtKBA1, key);
  }

  // Issued particulate badges "colour/count/reason/country/KBA1/vehicle plate", oldest first.
  Strings Issued() {
    // "4/-1/6/1/AB/HH-AB 12" reads as green, one badge out, reason 6, country 1, key AB and the
    // plate. Vehicle is joined with LEFT JOIN so that a badge without a vehicle is still listed.
    // Deleting marks a row and keeps it, hence the "/deleted" ending.
    TDBRowList rows;
    db.Select(
        "SELECT pb.Color, bi.Count, bi.BadgeReasonID, pb.Country, pb.KBA1, v.LicensePlate, bi.Deleted"
        " FROM ParticleBadge pb JOIN BadgesInventory bi ON bi.ID = pb.BIID"
        " LEFT JOIN Vehicle v ON v.ID = pb.VehicleID ORDER BY pb.ID",
        rows);
    Strings out;
    for (auto& r : rows)
      out.push_back(r["Color"] + "/" + r["Count"] + "/" + r["BadgeReasonID"] + "/" + r["Country"] + "/" +
                    r["KBA1"] + "/" + r["LicensePlate"] + (r["Deleted"] == "1" ? "/deleted" : ""));
    return out;
  }
  // Row 0 is skipped as the heading. The result has one entry for each further row, so comparing
  // it with a list also checks how many badges are shown.
  static Strings GridColumn(const TfrmParticleBadge& f, int col) {
    Strings cells;
    for (int row = 1; row < f.sgBadge->RowCount(); ++row) cells.push_back(f.sgBadge->Cells(col, row));
    return cells;
  }
  // "AUID/ParticleBadgeID" of the seal, "-" while it is in stock.
  std::string SealTarget(int32_t number) {
    // BIAID decides whether the seal is taken, and the text returned for a taken seal is its
    // ParticleBadgeID alone. An unknown number gives "-" as well. The search ignores the prefix,
    // so a test should not use one number under two prefixes.
    TDBRowList rows;
    db.Select("SELECT BIAID, ParticleBadgeID FROM GlueBadge WHERE BadgeNumber = ?", rows, {number});
    if (rows.empty() || rows[0]["BIAID"] == "0") return "-";
    return rows[0]["ParticleBadgeID"];
  }
};

TEST_F(ParticleBadgeWindow, TheKeyTakesLettersAndDigitsAndProposesOnACompleteKey) {
  WithWindow([&](TfrmParticleBadge& f) {
    EXPECT_EQ(f.windowTitle(), "Feinstaubplaketten");
    EXPECT_EQ(Items(f.cbBadgeColor), (Strings{"keine", "Rot", "Gelb", "Grün"}));
    EXPECT_EQ(ColourEntries(f.cbBadgeColor, 1), StockBookColours());
    EXPECT_EQ(f.cbBadgeColor->currentIndex(), 0);
    EXPECT_FALSE(f.iBadge->isVisible());
    // The hyphen is dropped and the letters become capitals, so the key is complete with its
    // second letter and the colour is proposed at once.
    Type(f.edtKBA1, "a-b");
    EXPECT_EQ(f.edtKBA1->text(), "AB");
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Grün");
    EXPECT_EQ(PictureColour(f.iBadge), QColor(Qt::green));
    QTest::keyClicks(f.edtKBA1, "7");
    EXPECT_EQ(f.edtKBA1->text(), "AB") << "a third character is refused";
    // With one character left the key is incomplete again, so the proposal and its picture go
    // away. The next key completes it to A0 and brings a new proposal.
    QTest::keyClick(f.edtKBA1, Qt::Key_Backspace);
    EXPECT_EQ(f.cbBadgeColor->currentText(), "keine");
    EXPECT_FALSE(f.iBadge->isVisible());
    QTest::keyClicks(f.edtKBA1, "0");  // A0
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Grün");
    // The field must be emptied first: it already holds two characters and would refuse more.
    f.edtKBA1->clear();
    Type(f.edtKBA1, "29");
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Grün");
    // Key 29 stays as it is and only the engine changes, from the one set on opening to rbDiesel1,
    // which turns the proposal from green to red.
    f.rbDiesel1->click();  // the engine proposes anew
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Rot");
    EXPECT_EQ(PictureColour(f.iBadge), QColor(Qt::red));
  });
}

// The key is stored as typed, typed over Ctrl+A or pasted, what its filter
// rejects left out; the other fields keep theirs.
TEST_F(ParticleBadgeWindow, TheKeyIsStoredAsItsFilterTakesIt) {
  // The text in before is typed first, then keys is entered in the given way. In the second case
  // "A0" is selected whole and "01" replaces it; in the third the pasted "a-1" becomes "A1".
  struct Case {
    const char* name;
    const char* before;
    TKeyWay way;
    const char* keys;
    const char* stored;
  };
  const Case cases[] = {
      {"a sign between the letters", "", TKeyWay::Typed, "a-b", "AB"},
      {"Ctrl+A, then typing replaces", "A0", TKeyWay::AfterSelectAll, "01", "01"},
      {"a paste passes the filter", "A0", TKeyWay::Pasted, "a-1", "A1"},
  };
  for (const Case& c : cases) {
    // Badges of the previous case are removed so that exactly one row is left to check. The
    // vehicle stays, and later cases enter the same plate and VIN again.
    db.Exec("DELETE FROM ParticleBadge");
    WithWindow([&](TfrmParticleBadge& f) {
      // This is the fixture's Enter, which fills all three fields. The call after it needs the
      // leading :: to reach the free function of the same name, which the member would otherwise
      // hide.
      Enter(f, "HH-AB 12", "WDB1234567", c.before);
      ::Enter(f.edtKBA1, c.way, c.keys);
      EXPECT_EQ(f.edtKBA1->text(), c.stored) << c.name;
      EXPECT_EQ(f.edtVin->text(), "WDB1234567") << c.name;
      EXPECT_EQ(f.edtLicensePlate->text(), "HH-AB 12") << c.name;
      f.btnSaveAndClose->click();
    });
    TDBRowList rows;
    ASSERT_TRUE(db.Select("SELECT KBA1 FROM ParticleBadge", rows));
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0]["KBA1"], c.stored) << c.name;
  }
}

// A vehicle stored by this window with a plate is a registered one: picked
// in a new AU it keeps its plate.
TEST_F(ParticleBadgeWindow, AVehicleStoredHereKeepsItsPlateWhenPickedInANewAU) {
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    f.btnSaveAndClose->click();
  });
  // The flag must be 0 because a plate was entered. The picker in the new AU is then expected to
  // show that plate in an enabled field, with the box for no registration unset.
  EXPECT_EQ(Column("Vehicle", "HasNoRegistration", 1), "0");
  EXPECT_EQ(Column("Vehicle", "HasNoEmissionCode", 1), "1") << "the window has no emission key field";
  const TPickedInNewAU shown = PickInNewAU(responder);
  EXPECT_TRUE(shown.picked);
  EXPECT_EQ(shown.plate, "HH-AB 12");
  EXPECT_FALSE(shown.noRegistration);
  EXPECT_TRUE(shown.plateEnabled);
}

TEST_F(ParticleBadgeWindow, AbroadTheDateDecidesAndTheEngineGroupShrinks) {
  WithWindow([&](TfrmParticleBadge& f) {
    // rbDiesel2 is chosen on purpose: it disappears abroad, so the window has to move the choice
    // to another button, here rbOtto.
    f.rbDiesel2->click();
    f.rbCountryAus->click();
    EXPECT_TRUE(f.rbOtto->isChecked());
    EXPECT_FALSE(f.edtKBA1->isVisible());
    EXPECT_TRUE(f.dtpRegistration->isVisible());
    EXPECT_FALSE(f.rbDiesel2->isVisible());
    EXPECT_EQ(f.rbDiesel1->text(), "Diesel");
    EXPECT_EQ(f.gbEngineType->size(), QSize(170, 50));
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Grün") << "today's Otto car";
    // A diesel first registered in 1999 gets red, whereas the Otto car with today's date got green
    // just before. OnChange is emitted by hand so that its handlers run as they would for a user's
    // change.
    f.dtpRegistration->setDate(QDate(1999, 5, 1));
    emit f.dtpRegistration->OnChange();  // the user's change
    f.rbDiesel1->click();
    EXPECT_EQ(f.cbBadgeColor->currentText(), "Rot");
    // Going back must undo the whole change: the long caption, the group height of 114 instead of
    // 50 and the hidden button.
    f.rbCountryIn->click();
    EXPECT_EQ(f.rbDiesel1->text(), "Diesel ohne Partikelfilter");
    EXPECT_EQ(f.gbEngineType->size(), QSize(170, 114));
    EXPECT_TRUE(f.rbDiesel2->isVisible());
  });
}

TEST_F(ParticleBadgeWindow, APickedVehicleSetsEngineAndFirstRegistration) {
  // The engine column is a pointer to member, so a case can name the button expected to be checked
  // before a window exists; f.*c.engine resolves it on the open one. The 1920 case expects no date
  // at all: the stored date is not taken over into the field.
  const struct {
    const char* name;
    int group;
    TDateTime registration;
    TRadioButton* TfrmParticleBadge::*engine;
    TDateTime shown;  // 0: no date
  } cases[] = {
      {"Otto, registered", 2, EncodeDate(2015, 3, 1), &TfrmParticleBadge::rbOtto, EncodeDate(2015, 3, 1)},
      {"Diesel, 1920", 5, EncodeDate(1920, 1, 1), &TfrmParticleBadge::rbDiesel1, 0},
      {"group 8 leaves the engine", 8, 0, &TfrmParticleBadge::rbDiesel2, 0},
  };
  for (const auto& c : cases) {
    // Both tables are emptied so that the picker offers just this case's vehicle and its OK button
    // takes it without a choice of row.
    db.Exec("DELETE FROM Vehicle");
    db.Exec("DELETE FROM VINs");
    StoreVehicle("HH-PK 1", "WDB1234567", c.group, c.registration);
    WithWindow([&](TfrmParticleBadge& f) {
      // Starting from rbDiesel2 makes each outcome visible: groups 2 and 5 must move the choice
      // away, while group 8 must leave it where it is.
      f.rbDiesel2->click();
      OnNextWindow<TfrmAUVehicleSelectForm>([](TfrmAUVehicleSelectForm& p) { p.btnOk->click(); });
      f.BitBtn2->click();
      EXPECT_EQ(f.edtLicensePlate->text(), "HH-PK 1") << c.name;
      EXPECT_EQ(f.edtVin->text(), "WDB1234567") << c.name;
      EXPECT_TRUE((f.*c.engine)->isChecked()) << c.name;
      EXPECT_EQ(f.dtpRegistration->HasDate(), c.shown != 0) << c.name;
      EXPECT_EQ(f.dtpRegistration->DateValue(), c.shown) << c.name;
      // Filling the fields from a picked vehicle must not count as an edit by the user.
      EXPECT_EQ(f.VehicleEdited, 0) << c.name;
    });
  }
}

// A picked car without its first registration is no car registered today:
// abroad it gets no colour, and edited into a new vehicle it is stored
// without a first registration.
TEST_F(ParticleBadgeWindow, APickedVehicleWithoutFirstRegistrationKeepsNone) {
  StoreVehicle("F-XY 9", "VF1234567", 4);
  WithWindow([&](TfrmParticleBadge& f) {
    OnNextWindow<TfrmAUVehicleSelectForm>([](TfrmAUVehicleSelectForm& p) { p.btnOk->click(); });
    f.BitBtn2->click();
    // No colour is proposed abroad without a date, even once an engine is chosen. Had the field
    // fallen back to today's date, the car would be judged as a new one.
    f.rbCountryAus->click();
    f.rbDiesel1->click();
    EXPECT_FALSE(f.dtpRegistration->HasDate());
    EXPECT_EQ(f.cbBadgeColor->currentText(), "keine");
    // The colour is set by hand because none was proposed; entry 2 is Gelb, stored as 3.
    f.cbBadgeColor->setCurrentIndex(2);
    // The added digit turns the plate into "F-XY 91". The entries no longer match the stored car,
    // so saving creates a second vehicle, whose first registration must stay empty as well.
    Type(f.edtLicensePlate, "1");
    f.btnSaveAndClose->click();
  });
  EXPECT_EQ(Issued(), Strings{"3/-1/6/2/0/F-XY 91"});
  EXPECT_EQ(Rows("Vehicle"), 2);
  EXPECT_EQ(Column("Vehicle", "InitialRegistration", 2), "");
}

// Plate and VIN are typed in small letters and the plate is stored in capitals. The badge leaves
// the stock as a movement of -1 with reason 6, and a successful save shows no message.
TEST_F(ParticleBadgeWindow, SavingANewVehicleBooksTheBadgeOntoIt) {
  EXPECT_EQ(WithWindow([&](TfrmParticleBadge& f) {
              Enter(f, "hh-ab 12", "wdb1234567", "AB");
              f.btnSaveAndClose->click();
            }),
            mrOk);
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(Issued(), Strings{"4/-1/6/1/AB/HH-AB 12"});
  // A new vehicle gets its group from the window; with the engine left as it was on opening this
  // is 1.
  EXPECT_EQ(Column("Vehicle", "VehicleGroupID", 1), "1");
  EXPECT_EQ(Movements(btParticleBadge), Strings{"-1/6/2025-03-14"});
}

TEST_F(ParticleBadgeWindow, NoBadgeBooksCountZeroWithoutAGlueSeal) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  // Seals 1 and 2 are received so that saving is enabled at all. They also show that the seal
  // picker stays away because of the missing colour and not for lack of seals.
  ReceiveSeals("K-LM", 1, 2);
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "03");
    EXPECT_EQ(f.cbBadgeColor->currentText(), "keine");
    f.btnSaveAndClose->click();
  });
  EXPECT_EQ(FormClasses(), Strings{"TfrmParticleBadge"});
  // Without a badge the row is still written, with colour 0, count 0 and reason 7, so the stock
  // does not change.
  EXPECT_EQ(Issued(), Strings{"0/0/7/1/03/HH-AB 12"});
  EXPECT_EQ(SealTarget(1), "-");
}

TEST_F(ParticleBadgeWindow, AForeignBadgeIsStoredWithKeyZeroAndListedAbroad) {
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    // Saving this way keeps the window open for the next badge, so the entries have to be emptied
    // and the colour set back to the first entry.
    f.btnSaveAndNew->click();
    EXPECT_EQ(f.edtLicensePlate->text(), "");
    EXPECT_EQ(f.cbBadgeColor->currentIndex(), 0);
    f.rbCountryAus->click();
    // No key is given because the field is hidden abroad. The badge is stored with key "0" and
    // country 2, and the list shows "Ausland" in the key column instead of the 0.
    Enter(f, "F-XY 9", "VF1234567", "");
    f.btnSaveAndNew->click();
    EXPECT_EQ(GridColumn(f, 6), (Strings{"AB", "Ausland"}));
    EXPECT_EQ(GridColumn(f, 3), (Strings{"Grün", "Grün"}));
    EXPECT_EQ(GridColumn(f, 4), (Strings{"HH-AB 12", "F-XY 9"}));
    EXPECT_EQ(GridColumn(f, 2), (Strings{"14.03.2025", "14.03.2025"}));
    EXPECT_TRUE(f.btnDelete->isEnabled());
  });
  EXPECT_EQ(Issued(), (Strings{"4/-1/6/1/AB/HH-AB 12", "4/-1/6/2/0/F-XY 9"}));
}

TEST_F(ParticleBadgeWindow, TwoMatchingVehiclesAreOfferedAndNoPickBooksNothing) {
  const int32_t first = StoreVehicle("HH-AB 12", "WDB1234567", 2);
  const int32_t second = StoreVehicle("HH-AB 12", "WDB1234567", 4);
  // This VIN differs in its last digit alone, so the vehicle must not be among those offered.
  StoreVehicle("HH-AB 12", "WDB1234568", 2);
  std::vector<int32_t> offered;
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    // The save itself opens the picker when more than one stored vehicle matches, so the handler
    // is set before the click. Cancelling must end the save with the window still open, not fall
    // back to the first match or to a new vehicle.
    OnNextWindow<TfrmAUVehicleSelectForm>([&](TfrmAUVehicleSelectForm& p) {
      offered = p.IDList;
      p.btnAbbrechen->click();
    });
    f.btnSaveAndClose->click();
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(offered, (std::vector<int32_t>{first, second}));
  EXPECT_EQ(BoxTexts(), Strings{"Bitte wählen Sie ein Fahrzeug aus."});
  EXPECT_TRUE(Issued().empty());
}

// Every imported car has an emission code, which this window neither shows
// nor searches by: picked or typed, the badge goes onto the stored car.
TEST_F(ParticleBadgeWindow, ABadgeForAStoredCarWithAnEmissionCodeStoresNoSecondVehicle) {
  for (const bool picked : {true, false}) {
    SCOPED_TRACE(picked ? "picked" : "typed");
    // Each round starts without vehicles, so the count of one below shows that the save added
    // none.
    ASSERT_TRUE(db.Exec("DELETE FROM Vehicle"));
    const int32_t stored = StoreVehicle("HH-PK 1", "WDB1234567", 2, EncodeDate(2012, 4, 1));
    // The codes are written directly into the table, since this window has no field that could set
    // them.
    ASSERT_TRUE(db.Exec("UPDATE Vehicle SET EmissionCode = '0603', KBA2 = '0603', KBA3 = '123'"));
    WithWindow([&](TfrmParticleBadge& f) {
      if (picked) {
        OnNextWindow<TfrmAUVehicleSelectForm>([](TfrmAUVehicleSelectForm& p) { p.btnOk->click(); });
        f.BitBtn2->click();
        // A failing ASSERT here leaves just the lambda; the checks after WithWindow still run.
        ASSERT_EQ(f.edtLicensePlate->text(), "HH-PK 1");
        Type(f.edtKBA1, "AB");
      } else {
        Enter(f, "HH-PK 1", "WDB1234567", "AB");
      }
      f.btnSaveAndClose->click();
    });
    EXPECT_EQ(Rows("Vehicle"), 1);
    EXPECT_EQ(Rows("ParticleBadge", "VehicleID = " + std::to_string(stored)), 1);
    // The badge is removed so that the next round counts its own.
    ASSERT_TRUE(db.Exec("DELETE FROM ParticleBadge"));
  }
}

TEST_F(ParticleBadgeWindow, TypedTextMatchesAsTyped) {
  StoreVehicle("HH-AB 12", "WDB1234567", 2);
  WithWindow([&](TfrmParticleBadge& f) {
    // Used as a LIKE pattern, "WDB12345%" would match the stored "WDB1234567" and put the badge on
    // that car. Compared as plain text it matches nothing, so vehicle 2 is created.
    Enter(f, "HH-AB 12", "WDB12345%", "AB");
    f.btnSaveAndClose->click();
  });
  EXPECT_EQ(Rows("Vehicle"), 2) << "a % in the VIN finds nothing";
  EXPECT_EQ(Rows("ParticleBadge", "VehicleID = 2"), 1);
}

TEST_F(ParticleBadgeWindow, AForeignVehicleIsSearchedWithItsFirstRegistration) {
  const int32_t stored = StoreVehicle("F-XY 9", "VF1234567", 4, EncodeDate(2000, 5, 5));
  // Plate and VIN are the same in both rounds. The first date equals the stored one and the badge
  // goes onto that car; with the second date nothing matches and a new vehicle is stored with
  // 2003-01-01.
  for (const QDate date : {QDate(2000, 5, 5), QDate(2003, 1, 1)}) {
    WithWindow([&](TfrmParticleBadge& f) {
      f.rbCountryAus->click();
      f.dtpRegistration->setDate(date);
      Enter(f, "F-XY 9", "VF1234567", "");
      f.btnSaveAndClose->click();
    });
  }
  EXPECT_EQ(Rows("ParticleBadge", "VehicleID = " + std::to_string(stored)), 1);
  EXPECT_EQ(Rows("Vehicle"), 2) << "another date is another vehicle";
  EXPECT_EQ(Rows("Vehicle", "InitialRegistration = '2003-01-01'"), 1);
}

TEST_F(ParticleBadgeWindow, TheGlueSealGoesWithTheBadgeOrTheBadgeGoes) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  ReceiveSeals("K-LM", 1, 2);
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    // Closing the picker without choosing a seal must fail the save as a whole: no badge is stored
    // and the entries stay.
    OnNextWindow<TfrmGlueBadgeSelect>([](TfrmGlueBadgeSelect& p) { p.close(); });
    f.btnSaveAndNew->click();
    EXPECT_EQ(f.edtLicensePlate->text(), "HH-AB 12") << "a failed save keeps the entries";
    EXPECT_TRUE(Issued().empty());
    // The second attempt types nothing and relies on the entries kept by the first. Checking the
    // first entry takes seal 1, and seal 2 must stay in stock.
    OnNextWindow<TfrmGlueBadgeSelect>([](TfrmGlueBadgeSelect& p) {
      p.CheckListBox1->SetChecked(0, true);
      p.btnOK->click();
    });
    f.btnSaveAndNew->click();
    EXPECT_EQ(GridColumn(f, 5), Strings{"K-LM000001"});
  });
  EXPECT_EQ(Issued(), Strings{"4/-1/6/1/AB/HH-AB 12"});
  TDBRowList rows;
  db.Select("SELECT ID FROM ParticleBadge", rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(SealTarget(1), rows[0]["ID"]);
  EXPECT_EQ(SealTarget(2), "-");
}

// No seals are received here, so the stock is empty when the window opens. The message comes
// without any click, and both save buttons are off.
TEST_F(ParticleBadgeWindow, NoFreeSealDisablesSaving) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  WithWindow([&](TfrmParticleBadge& f) {
    EXPECT_FALSE(f.btnSaveAndClose->isEnabled());
    EXPECT_FALSE(f.btnSaveAndNew->isEnabled());
  });
  EXPECT_EQ(BoxTexts(), Strings{"Es sind keine KFZ-Klebesiegel verfügbar."});
}

TEST_F(ParticleBadgeWindow, AFailedSaveLeavesNothingStored) {
  const struct {
    const char* name;
    const char* failingTable;
  } cases[] = {{"the new vehicle", "Vehicle"}, {"the badge", "ParticleBadge"}};
  for (const auto& c : cases) {
    // The trigger makes inserts into one table fail. The badge needs its vehicle's ID, so in the
    // second case the vehicle has already been written when the failure comes and must be taken
    // back with its VIN.
    FailInsertsInto(c.failingTable);
    responder.Clear();
    WithWindow([&](TfrmParticleBadge& f) {
      Enter(f, "HH-AB 12", "WDB1234567", "AB");
      f.btnSaveAndClose->click();
      EXPECT_TRUE(f.isVisible()) << c.name;
    });
    EXPECT_EQ(BoxTexts(), Strings{"Eintragen der Plaketten fehlgeschlagen."}) << c.name;
    EXPECT_EQ(Rows("Vehicle"), 0) << c.name;
    EXPECT_EQ(Rows("VINs"), 0) << c.name;
    EXPECT_EQ(Rows("BadgesInventory"), 0) << c.name;
    EXPECT_EQ(Rows("ParticleBadge"), 0) << c.name;
    // If the trigger stayed, the second case would stop at the vehicle again and never reach the
    // badge.
    db.Exec(std::string("DROP TRIGGER fail_") + c.failingTable);
  }
}

TEST_F(ParticleBadgeWindow, AGluePickerThatCannotOpenBooksNothing) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  ReceiveSeals("K-LM", 1, 1);
  TfrmGlueBadgeSelect open(nullptr);
  frmGlueBadgeSelect = &open;  // a picker already open: no second one
  WithWindow([&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    f.btnSaveAndClose->click();
    EXPECT_TRUE(f.isVisible());
  });
  // The pointer must be reset because the picker it points to is a local object that ends with
  // this test.
  frmGlueBadgeSelect = nullptr;
  EXPECT_EQ(BoxTexts(), Strings{"Formular konnte nicht erstellt werden."});
  EXPECT_EQ(Rows("ParticleBadge"), 0);
  // The filter on the type keeps movements of other badge types out of the count.
  EXPECT_EQ(Rows("BadgesInventory", "BadgeTypeID = 4"), 0);
  EXPECT_EQ(SealTarget(1), "-");
}

TEST_F(ParticleBadgeWindow, TheSealColumnIsPaddedToSixDigits) {
  const int32_t vehicle = StoreVehicle("HH-AB 12", "WDB1234567", 2);
  ReceiveSeals("A-B", 12, 1);
  ReceiveSeals("A-C", 1234567, 1);
  // A number of 0 stands for a badge without a seal, whose cell must stay empty. 12 is filled up
  // to 000012, while 1234567 is already longer than six digits and must not be cut.
  for (const auto& [seal, colour] :
       {std::pair{12, pcGreen}, std::pair{1234567, pcYellow}, std::pair{0, pcRed}}) {
    TParticleBadge badge;
    badge.Count = -1;
    badge.BadgeReasonID = 6;
    badge.Color = colour;
    badge.VehicleID = vehicle;
    badge.KBA1 = "AB";
    badge.BadgeDate = EncodeDate(2025, 2, 1);
    // Booking fills in BIID and ID of the badge, which the update below needs to tie the seal to
    // it.
    ASSERT_TRUE(TBIToolkit().BookBadges(badge));
    if (seal)
      db.Exec("UPDATE GlueBadge SET BIAID = ?, ParticleBadgeID = ? WHERE BadgeNumber = ?",
              {badge.BIID, badge.ID, seal});
  }
  WithWindow([&](TfrmParticleBadge& f) {
    EXPECT_EQ(GridColumn(f, 5), (Strings{"A-B000012", "A-C1234567", ""}));
    EXPECT_EQ(GridColumn(f, 3), (Strings{"Grün", "Gelb", "Rot"}));
    f.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    // Columns 0 and 1 hold the ID and BIID that deleting reads from the selected row. Their width
    // has to stay -1 after the change of tab too.
    EXPECT_EQ(f.sgBadge->ColWidths(0), -1);
    EXPECT_EQ(f.sgBadge->ColWidths(1), -1);
  });
}

// Saving and deleting under a failure at each of their writes: the vehicle,
// the badge and its seal are stored or taken back together or not at all,
// and a failure is told.
TEST_F(ParticleBadgeWindow, SaveAndDeleteAreWholeOrNothingUnderFaults) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  const auto errorTold = [this] {
    for (const auto& box : responder.Boxes())
      if (box.kind == mtError) return true;
    return false;
  };
  // A case consists of a name, the preparation, the action, which returns whether it succeeded,
  // and the check of the finished state.
  const std::vector<TFaultCase> cases = {
      {"save onto a new vehicle with its glue seal", [] { ReceiveSeals("K-LM", 1, 2); },
       [&] {
         // Messages of an earlier run would otherwise be found by errorTold and counted for this
         // one.
         responder.Clear();
         const int result = WithWindow([&](TfrmParticleBadge& f) {
           Enter(f, "HH-AB 12", "WDB1234567", "AB");
           OnNextWindow<TfrmGlueBadgeSelect>([](TfrmGlueBadgeSelect& p) {
             // Entry 1 is the second seal in the list, which is why the check below asks for
             // number 2.
             p.CheckListBox1->SetChecked(1, true);
             p.btnOK->click();
           });
           f.btnSaveAndClose->click();
           // A failed save leaves the window open, so it is closed here to end the run.
           if (f.isVisible()) f.close();
         });
         // Exactly one of the two must hold: the save succeeded or an error was shown. A silent
         // failure fails this check, and so does an error after a success.
         EXPECT_NE(result == mrOk, errorTold());
         return result == mrOk;
       },
       [&] {
         EXPECT_EQ(Issued(), Strings{"4/-1/6/1/AB/HH-AB 12"});
         EXPECT_NE(SealTarget(2), "-");
       }},
      {"delete of a badge with its glue seal",
       [] {
         // This lambda captures nothing and so cannot reach the fixture's db; it works through
         // toolkit objects of its own. The badge is issued without the window, together with a
         // seal whose BIAID of 0 marks it as in stock.
         TParticleBadge badge;
         badge.Color = pcGreen;
         badge.Count = -1;
         badge.BadgeReasonID = 6;
         badge.Country = 1;
         badge.KBA1 = "AB";
         badge.VehicleID = StoreVehicle("HH-CD 34", "WDB7654321", 1);
         TDBRowList free;
         ASSERT_TRUE(TDBToolkit().Select("SELECT ID FROM GlueBadge WHERE BIAID = 0 LIMIT 1", free));
         ASSERT_TRUE(TBIToolkit().IssueParticleBadge(badge, nullptr, StrToInt(free[0]["ID"])));
       },
       [&] {
         responder.Clear();
         bool deleted = false;
         WithWindow([&](TfrmParticleBadge& f) {
           f.sgBadge->SetRow(1);
           // Deleting asks first, so the answer has to be ready before the call.
           responder.Answer(mrYes);
           deleted = f.DeleteSelectedBadge();
         });
         EXPECT_NE(deleted, errorTold());
         return deleted;
       },
       [&] { EXPECT_EQ(Rows("GlueBadge", "BIAID <> 0"), 0); }},
  };
  for (const TFaultCase& c : cases) RunUnderWriteFaults(folder, c);
}

TEST_F(ParticleBadgeWindow, DeletingMarksTheBadgeAndReleasesItsSealTogether) {
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
  ReceiveSeals("K-LM", 1, 1);
  // Used twice: for the badge that gets deleted, and again to show that its seal can be issued
  // once more.
  const auto issueWithSeal = [&](TfrmParticleBadge& f) {
    Enter(f, "HH-AB 12", "WDB1234567", "AB");
    OnNextWindow<TfrmGlueBadgeSelect>([](TfrmGlueBadgeSelect& p) {
      p.CheckListBox1->SetChecked(0, true);
      p.btnOK->click();
    });
    f.btnSaveAndNew->click();
  };
  WithWindow([&](TfrmParticleBadge& f) {
    issueWithSeal(f);
    f.sgBadge->SetRow(1);
    // With updates of GlueBadge failing, the seal cannot be released. The badge must then lose its
    // deletion mark again, or a deleted badge would keep a seal bound.
    FailUpdatesOf("GlueBadge");
    responder.Answer(mrYes);
    EXPECT_FALSE(f.DeleteSelectedBadge());
    EXPECT_EQ(BoxTexts().back(), "Plakette konnte nicht gelöscht werden.");
    EXPECT_EQ(Issued(), Strings{"4/-1/6/1/AB/HH-AB 12"}) << "the mark is taken back";
    EXPECT_NE(SealTarget(1), "-");
    db.Exec("DROP TRIGGER failupd_GlueBadge");

    responder.Answer(mrNo);
    EXPECT_FALSE(f.DeleteSelectedBadge());
    EXPECT_EQ(Issued(), Strings{"4/-1/6/1/AB/HH-AB 12"});
    responder.Answer(mrYes);
    // The released seal returns to stock, and the delete button goes off because no badge is left
    // in the list.
    EXPECT_TRUE(f.DeleteSelectedBadge());
    EXPECT_EQ(SealTarget(1), "-");
    EXPECT_FALSE(f.btnDelete->isEnabled());
    issueWithSeal(f);  // the seal is free again and the next badge counts
    // One entry shows that the list leaves out the deleted badge, although Issued still finds it
    // in the table.
    EXPECT_EQ(GridColumn(f, 5), Strings{"K-LM000001"});
  });
  EXPECT_EQ(Issued(), (Strings{"4/-1/6/1/AB/HH-AB 12/deleted", "4/-1/6/1/AB/HH-AB 12"}));
}

TEST_F(ParticleBadgeWindow, DeletingNeedsALoadableRow) {
  // The first three rows are refused before any question because an ID is empty or not a number.
  // The last has proper numbers, so the user is asked and the failure shows when no such badge is
  // found.
  const struct {
    const char* name;
    const char* id;
    const char* biid;
    bool asked;
  } cases[] = {{"empty ID", "", "1", false},
               {"empty BIID", "1", "", false},
               {"BIID no number", "1", "x", false},
               {"no such badge", "77", "99", true}};
  for (const auto& c : cases) {
    responder.Clear();
    WithWindow([&](TfrmParticleBadge& f) {
      f.sgBadge->SetCells(0, 1, c.id);
      f.sgBadge->SetCells(1, 1, c.biid);
      f.sgBadge->SetRow(1);
      if (c.asked) responder.Answer(mrYes);
      // The list has no badge, so the button is enabled by hand to make the click count.
      f.btnDelete->setEnabled(true);
      f.btnDelete->click();
    });
    Strings expected;
    // The wording of the question is taken from the box itself; what is checked is that it comes
    // first, is a confirmation and is followed by the failure message.
    if (c.asked) expected.push_back(responder.Boxes().front().text);
    expected.push_back("Plakette konnte nicht gelöscht werden.");
    EXPECT_EQ(BoxTexts(), expected) << c.name;
    if (c.asked) {
      EXPECT_EQ(responder.Boxes().front().kind, mtConfirmation);
    }
  }
}

TEST_F(ParticleBadgeWindow, RequiredFieldsAndEscape) {
  EXPECT_EQ(WithWindow([&](TfrmParticleBadge& f) {
              // Plate and VIN are not empty but incomplete, and the key is missing. All three
              // labels must turn red, with the focus on the plate, from where Escape closes the
              // window with mrCancel.
              Type(f.edtLicensePlate, "HH");
              Type(f.edtVin, "WDB");
              f.btnSaveAndClose->click();
              EXPECT_EQ(TextColour(f.lblKBA1), QColor(Qt::red));
              EXPECT_EQ(TextColour(f.lblVIN), QColor(Qt::red));
              EXPECT_EQ(TextColour(f.lblLicensePlate), QColor(Qt::red));
              EXPECT_TRUE(f.edtLicensePlate->hasFocus());
              QTest::keyClick(f.edtLicensePlate, Qt::Key_Escape);
            }),
            mrCancel);
  EXPECT_EQ(BoxTexts(), Strings{"Bitte füllen Sie alle benötigten Felder aus."});
  EXPECT_TRUE(Issued().empty());
}

}  // namespace
