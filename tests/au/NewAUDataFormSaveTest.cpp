// OK in the AU entry dialog: the checks, the vehicle found or made, the
// defect bits and validity, new and edited AUs, the glue seal and the old
// vehicle removed.
#include "AUVehicleSelectForm.h"
#include "AuEntryTestSupport.h"
#include "GlueBadgeSelectForm.h"
#include "Strings.h"
#include "TFrmMultiFin.h"
#include "Tbitoolkit.h"
#include "Tgluebadge.h"
#include "WriteFaultSupport.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

// The expected texts are compared whole with the boxes the test recorded, so a changed word or
// line break in the dialog fails the case. This one stands both for a missing entry and for a
// badge month outside 1 to 12.
const char kFill[] = "Bitte füllen Sie alle benötigten Felder aus.";
const char kNIOWithoutDefect[] =
    "Es wurde \"n.I.O.\" ausgewählt, ohne dass ein Mangel existiert.\r\n\r\nSoll die Eingabe trotzdem "
    "akzeptiert "
    "werden?";
const char kFailedWithoutDefect[] =
    "Es wurde \"nicht bestanden\" ausgewählt, obwohl kein Mangel angegeben wurde.\r\n\r\nSoll die Eingabe "
    "trotzdem "
    "akzeptiert werden?";
const char kNoGlueSeal[] = "Es sind keine KFZ-Klebesiegel verfügbar.";

// Fixture for the tests that press OK. The helpers work in pairs: one group fills the dialog and
// queues answers for the forms it opens, the other reads the stored rows back with SQL. The tests
// judge the dialog by what is in the tables and by the boxes shown, and only now and then by its
// fields.
class AUEntrySave : public AuEntryTest {
 protected:
  // The openers live outside the fixture, so a picker installed by one test would still be there
  // for the next. Clearing them here keeps the tests independent of their order.
  ~AUEntrySave() override { AUEntryOpeners() = {}; }

  // COUNT(*) yields one row even for an empty table, so no row at all means the query failed. The
  // -1 keeps that apart from a count of 0. The table name goes into the SQL as it is.
  static int Count(const std::string& table) {
    TDBRowList rows;
    TDBToolkit().Select("SELECT COUNT(*) AS n FROM " + table, rows);
    return rows.empty() ? -1 : StrToInt(rows[0]["n"]);
  }
  // Gives the first row alone, or an empty hash when nothing was found. Callers that go on with
  // .at() rely on a row being there; those that expect none test empty() instead.
  static AnsiStringHash Row(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    TDBToolkit().Select(sql, rows, params);
    return rows.empty() ? AnsiStringHash{} : rows.front();
  }
  // AddAU's VINs made long enough to pass the dialog's check.
  static void LengthenVINs() { ASSERT_TRUE(TDBToolkit().Exec("UPDATE VINs SET vin = vin || '0000000000'")); }
  // The highest ID counts as the newest AU. Tests that store several AUs in a loop can therefore
  // read the one just written without clearing the table first.
  static AnsiStringHash LastAU() { return Row("SELECT * FROM AUs ORDER BY ID DESC LIMIT 1"); }

  // The VIN editor opened by the user, the VIN added and the editor closed.
  void EnterVIN(TfrmNewAUDataForm& f, const std::string& vin) {
    responder.AnswerForm([vin](QDialog& form) {
      auto& editor = static_cast<TfrmMultiFIN&>(form);
      editor.edtNewFIN->setText(QString::fromStdString(vin));
      editor.btnAdd->click();
      editor.close();
    });
    f.btnMultiVIN->click();
  }
  // A car that passes every check: plate, one VIN, the key numbers, a group
  // and a first registration.
  void FillCar(TfrmNewAUDataForm& f, int groupIndex = 1, const std::string& plate = "HH-XY 12") {
    f.edtLicensePlate->setFocus();
    QTest::keyClicks(f.edtLicensePlate, QString::fromStdString(plate));
    EnterVIN(f, "WVWZZZ1JZXW000001");
    f.edtKBA2->setText("0603");
    f.edtKBA3->setText("123");
    UserSetsDate(f.dtpInitialRegistration, QDate(2015, 3, 1));
    Choose(f.cbVehicleGroup, groupIndex);
  }
  // The glue seal picker as the program installs it.
  static void InstallGluePicker() {
    AUEntryOpeners().SelectGlueBadge = [](QWidget* owner, int32_t& sealID) {
      return OpenGlueBadgeSelect(owner, sealID);
    };
  }
  // Books one seal into stock. Seals received this way are free until an issue gives them a BIAID
  // other than 0, which is what the later queries look for. Each seal in a test gets its own
  // number, so it can be told which one was issued.
  static void ReceiveSeal(int32_t number) {
    TGlueBadge seal;
    seal.Count = 1;
    seal.NumberPrefix = "K-LM";
    seal.BadgeNumber = number;
    seal.BadgeReasonID = 11;
    seal.BadgeDate = EncodeDate(2019, 1, 5);
    ASSERT_TRUE(TBIToolkit().BookBadges(seal));
  }
  // The next vehicle picker: the IDs it lists are recorded; OK on the row
  // of pick, or Abbrechen when pick is 0.
  void AnswerVehiclePicker(int32_t pick) {
    responder.AnswerForm([this, pick](QDialog& form) {
      auto& picker = static_cast<TfrmAUVehicleSelectForm&>(form);
      // Row 0 is the heading, so the search starts at 1. An ID that is not in the list leaves row
      // at -1 and ends in Abbrechen just as pick 0 does; the test then fails on the result instead
      // of taking a wrong vehicle.
      std::vector<int32_t> listed;
      int row = -1;
      for (int r = 1; r < picker.sgVehicleSelect->RowCount(); ++r) {
        listed.push_back(StrToIntDef(picker.sgVehicleSelect->Cells(0, r), 0));
        if (listed.back() == pick) row = r;
      }
      // Sorted so that the expected lists can be written in ascending ID order, whatever order the
      // picker shows.
      std::sort(listed.begin(), listed.end());
      pickerIds.push_back(listed);
      if (row < 0) {
        picker.btnAbbrechen->click();
        return;
      }
      picker.sgVehicleSelect->SetRow(row);
      picker.btnOk->click();
    });
  }
  // One entry for each picker that was answered, so its size also tells how often the user was
  // asked to choose.
  std::vector<std::vector<int32_t>> pickerIds;
};

// --- New AUs ------------------------------------------------------------------------

TEST_F(AUEntrySave, ANewCarNoStoredVehicleMatchesIsStoredWithANewVehicle) {
  AddAU({.plate = "HH-XY 12"});  // same plate, other VIN: still a new vehicle
  const int result = Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f);
    f.memComment->setPlainText("Kat neu");
    Click(f.btnOk);
  });
  EXPECT_EQ(result, mrOk);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on
  // the empty list of a passing run.
  EXPECT_TRUE(responder.Boxes().empty()) << BoxTexts().front();
  EXPECT_EQ(Count("Vehicle"), 2);
  const AnsiStringHash au = LastAU();
  const AnsiStringHash vehicle = Row("SELECT * FROM Vehicle WHERE ID = ?", {au.at("VehicleID")});
  EXPECT_EQ(vehicle.at("LicensePlate"), "HH-XY 12");
  EXPECT_EQ(vehicle.at("KBA2"), "0603");
  EXPECT_EQ(vehicle.at("KBA3"), "123");
  // List index 1 in FillCar comes out as group 2.
  EXPECT_EQ(vehicle.at("VehicleGroupID"), "2");
  EXPECT_EQ(vehicle.at("InitialRegistration"), "2015-03-01");
  EXPECT_EQ(Row("SELECT vin, type FROM VINs WHERE id_vehicle = ?", {au.at("VehicleID")}),
            (AnsiStringHash{{"vin", "WVWZZZ1JZXW000001"}, {"type", "1"}}));
  EXPECT_EQ(au.at("AUDate"), "2019-06-14");
  EXPECT_EQ(au.at("InspectorID"), "1");
  EXPECT_EQ(au.at("AUResult"), "1");
  EXPECT_EQ(au.at("PlateAssigned"), "1");
  // The validity is stored as the first day of a month: the AU of June 2019 plus two years gives
  // 2021-06-01. No badge month or year was entered, so this is the dialog's own proposal.
  EXPECT_EQ(au.at("PlateUntil"), "2021-06-01");
  EXPECT_EQ(au.at("AUResultBitMask"), "0");
  EXPECT_EQ(au.at("IncompleteSurvey"), "0");
  EXPECT_EQ(au.at("IncompleteMask"), "0");
  EXPECT_EQ(au.at("Guideline"), "4");
  EXPECT_EQ(au.at("Comment"), "Kat neu");
  // Storing the AU also books its badge out of stock: an issue is a row with the count -1, not a
  // changed total.
  EXPECT_EQ(Row("SELECT BadgeTypeID, Count, BadgeReasonID FROM BadgesInventory"),
            (AnsiStringHash{{"BadgeTypeID", "2"}, {"Count", "-1"}, {"BadgeReasonID", "7"}}));
}

// Alt+N, Alt+C and Alt+I, which no button takes, change no field: the AU
// stores what was typed before them.
TEST_F(AUEntrySave, AltKeysChangeNoField) {
  const int result = Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f);
    f.memComment->setPlainText("Kat neu");
    // Done after the car is filled and the comment set, so that there is content in the fields
    // that a stray shortcut could change.
    EXPECT_TRUE(PressedInEveryFieldChangesNothing(f));
    Click(f.btnOk);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(BoxTexts(), Strings{});
  const AnsiStringHash au = LastAU();
  const AnsiStringHash vehicle = Row("SELECT * FROM Vehicle WHERE ID = ?", {au.at("VehicleID")});
  EXPECT_EQ(vehicle.at("LicensePlate"), "HH-XY 12");
  EXPECT_EQ(vehicle.at("KBA2"), "0603");
  EXPECT_EQ(vehicle.at("KBA3"), "123");
  EXPECT_EQ(vehicle.at("VehicleGroupID"), "2");
  EXPECT_EQ(au.at("AUDate"), "2019-06-14");
  EXPECT_EQ(au.at("InspectorID"), "1");
  EXPECT_EQ(au.at("Comment"), "Kat neu");
}

// The first registration typed as German users type it is stored with the
// new vehicle; the AU date beside it keeps its own.
TEST_F(AUEntrySave, TheFirstRegistrationIsStoredAsTyped) {
  SetToday(2025, 3, 14);
  for (const TDateTyping& typing : kDateTypings) {
    // Without this the vehicles of earlier rounds would stay and could take part in the match.
    // Each typing starts from empty tables, so the vehicle read below is its own.
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs; DELETE FROM Vehicle; DELETE FROM VINs"));
    responder.Clear();
    Open(0, [&](TfrmNewAUDataForm& f) {
      FillCar(f);
      // Every typing starts from the same known date, since a short typing may leave parts of the
      // old one standing. TypedDate below is given the same start and works out the expected
      // result from it.
      f.dtpInitialRegistration->setDate(QDate(2025, 3, 14));
      TypeDate(f.dtpInitialRegistration, typing);
      // Both fields hold 2025-03-14 before the typing, so a key that went to the wrong field would
      // show here.
      EXPECT_EQ(f.dtpAUDate->date(), QDate(2025, 3, 14)) << typing.name;
      EXPECT_NE(QApplication::focusWidget(), f.dtpInitialRegistration) << typing.name << ": Tab leaves";
      Click(f.btnOk);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << typing.name;
    const AnsiStringHash au = LastAU();
    ASSERT_FALSE(au.empty()) << typing.name;
    EXPECT_EQ(au.at("AUDate"), "2025-03-14") << typing.name;
    EXPECT_EQ(Row("SELECT InitialRegistration FROM Vehicle WHERE ID = ?", {au.at("VehicleID")})
                  .at("InitialRegistration"),
              TypedDate(typing, QDate(2025, 3, 14)).toString("yyyy-MM-dd").toStdString())
        << typing.name;
  }
}

// "Nachtrag" on an imported AU whose vehicle came without a first
// registration: the field shows none and is marked missing; OK stores none
// (never today) and keeps the AU marked as lacking it; a date typed there is
// stored, and one after the AU's date is refused.
TEST_F(AUEntrySave, NachtragOnAnAUWithoutFirstRegistrationStoresNoneOfItsOwn) {
  // Today lies far from every date in the cases, so a vehicle stored with 2026-12-16 can only come
  // from a field that fell back to today. The query for that date below relies on it.
  SetToday(2026, 12, 16);
  AUDataFormOpeners().OpenAUEntry = [](QWidget* owner, int32_t auId) {
    return OpenAUEntryDialog(owner, auId);
  };
  // The AU is dated 2015-10-10. Typed 1.2.12 becomes 2012-02-01 and is accepted; 1.2.16 becomes
  // 2016-02-01, lies after the AU and is refused, so the stored value stays empty.
  const struct {
    const char* name;
    const char* typed;  // nullptr: left as it is
    Strings boxes;
    const char* stored;
    bool markedLacking;
  } cases[] = {
      {"left empty", nullptr, {}, "", true},
      {"typed with a two-digit year", "1.2.12", {}, "2012-02-01", false},
      {"after the AU", "1.2.16", {"Die Erstzulassung darf nicht nach dem Datum der AU liegen."}, "", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs; DELETE FROM Vehicle; DELETE FROM VINs"));
    responder.Clear();
    const int32_t id = AddAU({.date = "2015-10-10",
                              .plate = "HH-IM 1",
                              .plateUntil = "2017-10-01",
                              .guideline = 4,
                              .firstRegistration = ""});
    LengthenVINs();
    // The whole row is kept so that the refused case can show that no column changed.
    const AnsiStringHash before = LastAU();
    Show([&](TfrmAuData& list) {
      list.sgAU->SetRow(RowOf(list, id));
      // Queued from inside the list's own handler, because the entry dialog opens on top of the
      // list when Nachtrag is clicked further down.
      responder.AnswerForm([&](QDialog& form) {
        auto& f = static_cast<TfrmNewAUDataForm&>(form);
        Activate(f);
        EXPECT_FALSE(f.dtpInitialRegistration->HasDate()) << c.name;
        EXPECT_TRUE(IsRed(f.lblInitialRegistration)) << c.name << ": marked missing";
        if (c.typed) TypeDate(f.dtpInitialRegistration, {c.name, -1, c.typed, 0, 0, 0});
        Click(f.btnOk);
      });
      list.btnNachtrag->click();
    });
    EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
    const AnsiStringHash au = LastAU();
    const AnsiStringHash vehicle = Row("SELECT * FROM Vehicle WHERE ID = ?", {au.at("VehicleID")});
    EXPECT_EQ(vehicle.at("InitialRegistration"), c.stored) << c.name;
    EXPECT_EQ(Count("Vehicle"), 1) << c.name;
    EXPECT_EQ(Row("SELECT COUNT(*) AS n FROM Vehicle WHERE InitialRegistration = '2026-12-16'").at("n"), "0")
        << c.name << ": nothing stored as today";
    // Bit 0x10 of IncompleteMask marks the missing first registration. It is checked only where OK
    // went through; a refused OK has to leave the whole AU row as it was.
    if (c.boxes.empty())
      EXPECT_EQ((StrToInt(au.at("IncompleteMask")) & 0x10) != 0, c.markedLacking) << c.name;
    else
      EXPECT_EQ(au, before) << c.name << ": refused, nothing stored";
  }
}

// A new AU left without a first registration stores none, marked lacking it.
TEST_F(AUEntrySave, ANewAUWithoutFirstRegistrationStoresNone) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    EXPECT_FALSE(f.dtpInitialRegistration->HasDate());
    EXPECT_FALSE(IsRed(f.lblInitialRegistration)) << "nothing lacks yet";
    FillCar(f);
    // FillCar has just entered a date, so it is taken out again. The rest of the car stays
    // complete, which leaves the first registration as the one thing lacking.
    f.dtpInitialRegistration->SetNoDate();
    Click(f.btnOk);
  });
  EXPECT_EQ(BoxTexts(), Strings{});
  const AnsiStringHash au = LastAU();
  EXPECT_EQ(Row("SELECT InitialRegistration FROM Vehicle WHERE ID = ?", {au.at("VehicleID")})
                .at("InitialRegistration"),
            "");
  // 16 is 0x10, the bit for the first registration, and no other bit is set beside it.
  EXPECT_EQ(au.at("IncompleteMask"), "16");
}

TEST_F(AUEntrySave, NoRegistrationStoresTheVehicleAsKeineZulassung) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f, 1, "");
    // The plate was left empty by FillCar, and the tick stands in for it. OK then writes the fixed
    // text into the plate column instead of an empty plate.
    Click(f.cbxNoRegistration);
    Click(f.btnOk);
  });
  EXPECT_EQ(Row("SELECT LicensePlate FROM Vehicle").at("LicensePlate"), "keine Zulassung");
}

// One way to spoil a complete car. The answers are used in the order the questions come, and boxes
// lists every box expected, questions included. A case without answers ends in a plain message.
struct TCheckCase {
  const char* name;
  std::function<void(TfrmNewAUDataForm&)> act;  // on a car that passes every check
  std::vector<int> answers;
  Strings boxes;
};
// GoogleTest finds this overload through the type's namespace and prints the case by its name
// instead of dumping its bytes.
void PrintTo(const TCheckCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from a car that would be stored, so the message can only come from what act
// changes. The two cases without a defect show the order of the questions: n.i.O. is asked about
// first, and only a yes there leads on to the question about the failed result.
const TCheckCase kCheckCases[] = {
    {"KeyNumberMissing", [](TfrmNewAUDataForm& f) { f.edtKBA3->clear(); }, {}, {kFill}},
    {"Month0", [](TfrmNewAUDataForm& f) { f.edtBadgeMonth->setText("0"); }, {}, {kFill}},
    {"Month13", [](TfrmNewAUDataForm& f) { f.edtBadgeMonth->setText("13"); }, {}, {kFill}},
    {"NIOWithoutDefectNo",
     [](TfrmNewAUDataForm& f) { Click(f.rb_FC_NIO_KOGK); },
     {mrNo},
     {kNIOWithoutDefect}},
    {"NIOWithoutDefectYesThenFailedWithoutDefect",
     [](TfrmNewAUDataForm& f) { Click(f.rb_FC_NIO_KOGK); },
     {mrYes, mrNo},
     {kNIOWithoutDefect, kFailedWithoutDefect}},
    {"PassedWithDefect",
     [](TfrmNewAUDataForm& f) {
       // The result is clicked last on purpose. Choosing n.i.O. already turns the result to
       // failed, as the case above shows by getting the second question without touching it, so an
       // earlier click on passed would not last.
       Click(f.rb_FC_NIO_KOGK);
       Click(f.cb_FC_IdleCO_KOGK);
       Click(f.rbPassed);
     },
     {},
     {"Das Fahrzeug hat einen Mangel! Bitte wählen Sie \"nicht bestanden\" oder \"nach Reparatur bestanden\" "
      "aus."}},
    {"FailedWithoutDefect",
     [](TfrmNewAUDataForm& f) { Click(f.rbDontPassed); },
     {mrNo},
     {kFailedWithoutDefect}},
    {"FailedWithOnlyTheReadinessCheck",
     [](TfrmNewAUDataForm& f) {
       // Index 2 is group 3, whose readiness check is a test point but does not count as a defect.
       // The dialog therefore asks back with its own text instead of the general one.
       Choose(f.cbVehicleGroup, 2);
       Click(f.rb_FC_NIO_KOGK_OBD);
       Click(f.cb_FC_ReadyCheck_KOGK_OBD);
     },
     {mrNo},
     {"Sie haben Funktionsprüfung n.i.O. ausgewählt und Prüfpunkt \"Prüfbereitschaft\" markiert.\r\nDas "
      "Gesamtergebnis ist \"nicht bestanden\".\r\n\r\nDer Prüfpunkt \"Prüfbereitschaft\" wird nicht als "
      "AU-Mangel "
      "gewertet. Sollte ausschließlich dieser Punkt ausgewählt worden sein, so ist \"bestanden\" "
      "auszuwählen.\r\n\r\nIst die AU wirklich \"nicht bestanden\"?\r\n\r\n\"Ja\"\tAU nicht "
      "bestanden\r\n\"Nein\"\t"
      "Eingabe fortführen\r\n\r\nHinweis: Nach dem 01.01.2006, entscheidet das Ergebnis des "
      "Prüfbereitschaftstests, "
      "ob zusätzlich eine Funktionsprüfung Abgas (Endrohrmessung) durchgeführt werden muss."}},
    {"RepairedWithoutDefect",
     [](TfrmNewAUDataForm& f) { Click(f.rbPassedAfterRepair); },
     {},
     {"Bitte tragen Sie mindestens einen Mangel ein, der vor Durchführung der AU behoben wurde."}},
    {"RepairedWithOnlyTheReadinessCheck",
     [](TfrmNewAUDataForm& f) {
       // Index 5 is group 6. The readiness check does not count as a repaired defect either, so
       // the dialog refuses with the longer text and leaves no choice to go on.
       Choose(f.cbVehicleGroup, 5);
       Click(f.rb_FC_NIO_KD35_OBD);
       Click(f.cb_FC_CheckReady_KD35_OBD);
       Click(f.rbPassedAfterRepair);
     },
     {},
     {"Bitte tragen Sie mindestens einen Mangel ein, der vor Durchführung der AU behoben "
      "wurde.\r\n\r\nHinweis: Der "
      "Prüfbereitschaftstest gilt nicht als Mangel im Sinne der Mängelstatistik. Sollte ausschließlich "
      "dieser Punkt "
      "ausgewählt worden sein, so ist \"bestanden\" auszuwählen."}},
    {"PassedWithoutSealNo",
     [](TfrmNewAUDataForm& f) { Click(f.rbPlateAssignedNo); },
     {mrNo},
     {"Sind Sie sicher, dass auf dem Prüfnachweis kein AU-Nachweissiegel verklebt wurde?"}},
    {"NoBadgeYear",
     [](TfrmNewAUDataForm& f) { f.cbBadgeYear->setCurrentIndex(-1); },
     {},
     {"Bitte geben Sie ein korrektes Plakettenjahr an."}},
    {"NoInspector",
     [](TfrmNewAUDataForm& f) { f.cbPerson->setCurrentIndex(-1); },
     {},
     {"Bitte wählen Sie einen Prüfer aus."}},
};

class AUEntryChecks : public AUEntrySave, public ::testing::WithParamInterface<TCheckCase> {};

// Each attempt has to stop before the first write: the vehicle table is checked as well as the
// AUs, because a vehicle without its AU would be left behind if the checks ran too late. The
// dialog stays open until the test cancels it, hence mrCancel.
TEST_P(AUEntryChecks, EndTheAttemptWithTheirMessageAndWriteNothing) {
  const TCheckCase& c = GetParam();
  const int result = Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f);
    c.act(f);
    for (int answer : c.answers) responder.Answer(answer);
    Click(f.btnOk);
    EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
    // Made a std::string because comparing two char pointers would compare addresses, not the
    // names.
    if (c.name == std::string("Month13")) {
      EXPECT_TRUE(IsRed(f.lblPlateUntil));
    }
    Click(f.btnAbbrechen);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(BoxTexts(), c.boxes);
  EXPECT_EQ(Count("Vehicle"), 0);
  EXPECT_EQ(Count("AUs"), 0);
}

// The case names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AUEntryChecks, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AUEntrySave, AnsweringYesToTheFailedQuestionStoresAFailWithoutBits) {
  Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f);
    Click(f.rbDontPassed);
    responder.Answer(mrYes);
    Click(f.btnOk);
  });
  EXPECT_EQ(LastAU().at("AUResult"), "0");
  // Result and bits are separate: a fail confirmed without a defect is stored with no bits at all,
  // not even 0x4000, which the functional test points bring along.
  EXPECT_EQ(LastAU().at("AUResultBitMask"), "0");
}

// --- Defect bits and the validity -----------------------------------------------

struct TBitsCase {
  const char* name;
  int groupIndex;
  bool motorcycle;
  std::function<void(TfrmNewAUDataForm&)> act;
  uint32_t bits;
  bool ersatz;
};
void PrintTo(const TBitsCase& c, std::ostream* os) { *os << c.name; }

// Before 2010 under guideline 5, a car first registered in 2007: the MIL
// check of groups 2, 4 and 5 is offered.
void MILOffered(TfrmNewAUDataForm& f) {
  f.cbGuideline->setCurrentIndex(1);
  // FillCar's registration in 2015 would lie after the AU date set next, and OK refuses that.
  UserSetsDate(f.dtpInitialRegistration, QDate(2007, 3, 1));
  UserSetsDate(f.dtpAUDate, QDate(2009, 6, 2));
  Leave(f.dtpAUDate, f.edtKBA2);
  // The same group is chosen once more, so that the choice comes after the guideline and the dates
  // on which the MIL check depends.
  Choose(f.cbVehicleGroup, f.cbVehicleGroup->currentIndex());
}

// The expected masks are written as the single bits they are made of. In the first case idle speed
// gives 0x1, idle CO 0x10, and 0x4000 comes along with any functional defect, together 0x4011. The
// groups with OBD add 0x100000 to it, and a defect in the visual check brings 0x2000.
const TBitsCase kBitsCases[] = {
    {"Group1IdleSpeedAndCO", 0, false,
     [](TfrmNewAUDataForm& f) {
       Click(f.rb_FC_NIO_KOUK);
       Click(f.cb_FC_IdleRPM_KOUK);
       Click(f.cb_FC_IdleCO_KOUK);
     },
     0x1 | 0x10 | 0x4000, false},
    {"Group2TicksUnderIOCountForNothing", 1, false,
     [](TfrmNewAUDataForm& f) {
       Click(f.rb_FC_NIO_KOGK);
       Click(f.cb_FC_CircleCheck_KOGK);
       // Going back to i.O. takes the ticked point out of the count, so the mask is 0. The
       // readiness check in the next case behaves differently: its bits are stored although n.i.O.
       // was not chosen.
       Click(f.rb_FC_IO_KOGK);
     },
     0, false},
    {"Group3ReadinessUnderIO", 2, false, [](TfrmNewAUDataForm& f) { Click(f.cb_FC_ReadyCheck_KOGK_OBD); },
     0x100 | 0x4000 | 0x100000, false},
    {"Group3ProbesAndNoCommunication", 2, false,
     [](TfrmNewAUDataForm& f) {
       // Two points together: each adds its own bit, and the shared bits 0x4000 and 0x100000 are
       // merged, not added twice. The result is 0x704000.
       Click(f.rb_FC_NIO_KOGK_OBD);
       Click(f.cb_FC_Sond_KOGK_OBD);
       Click(f.cb_FC_CommInterrupt_KOGK_OBD);
     },
     0x200000 | 0x400000 | 0x4000 | 0x100000, false},
    {"Group6FaultMemoryAndLampStatus", 5, false,
     [](TfrmNewAUDataForm& f) {
       // Both checks of the group have a defect here. The functional one gives 0x200, 0x4000 and
       // 0x100000, the visual one 0x80000 and 0x2000, together 0x186200.
       Click(f.rb_FC_NIO_KD35_OBD);
       Click(f.cb_FC_ErrorMemory_KD35_OBD);
       Click(f.rb_VC_NIO_KOGK_OBD);
       Click(f.cb_VC_StatusLamp_KOGK_OBD);
     },
     0x200 | 0x4000 | 0x100000 | 0x80000 | 0x2000, false},
    {"Group4Opacity", 3, false,
     [](TfrmNewAUDataForm& f) {
       Click(f.rb_FC_NIO_KD35);
       Click(f.cb_FC_Opacity_KD35);
     },
     0x800 | 0x4000, false},
    {"Group4MILShownAndTicked", 3, false,
     [](TfrmNewAUDataForm& f) {
       // Has to come first: the MIL box is ticked below, and it is offered only under this
       // guideline and these dates.
       MILOffered(f);
       Click(f.rbVisualCheckNIO);
       Click(f.gb_VC_Standart_cbxSichtpruefungMIL);
       Click(f.rbDontPassed);
     },
     0x2000 | 0x20000, true},
    {"Group5MILShownNotTicked", 4, false,
     [](TfrmNewAUDataForm& f) {
       // The counterpart to the case above: the box is shown but not ticked, so no bit is set, yet
       // UsingErsatzverfahren is stored as 1 in both. It follows the check being offered, not its
       // outcome.
       MILOffered(f);
       Click(f.rbVisualCheckNIO);
     },
     0, true},
    {"Motorcycle100IdleCO", 0, true,
     [](TfrmNewAUDataForm& f) {
       Click(f.rb_FC_NIO_MCUK);
       Click(f.cb_FC_IdleCO_MCUK);
     },
     0x10 | 0x4000, false},
    {"Motorcycle101RaisedIdle", 1, true,
     [](TfrmNewAUDataForm& f) {
       Click(f.rb_FC_NIO_MCGK);
       Click(f.cb_FC_IncIdleRPM_MCGK);
       Click(f.cb_FC_IncIdleCO_MCGK);
     },
     0x20 | 0x40 | 0x4000, false},
};

class AUEntryBits : public AUEntrySave, public ::testing::WithParamInterface<TBitsCase> {};

TEST_P(AUEntryBits, TheTestPointsOfTheGroupMakeTheDefectBits) {
  const TBitsCase& c = GetParam();
  Open(0, [&](TfrmNewAUDataForm& f) {
    FillCar(f);
    // Before the group is chosen, because the list then holds the motorcycle groups and the same
    // index means another group.
    if (c.motorcycle) Click(f.rbMotorCycle);
    Choose(f.cbVehicleGroup, c.groupIndex);
    c.act(f);
    responder.Answer(mrYes);  // a fail without defect, where asked
    Click(f.btnOk);
    EXPECT_FALSE(f.isVisible()) << (BoxTexts().empty() ? "" : BoxTexts().back());
  });
  const AnsiStringHash au = LastAU();
  EXPECT_EQ(StrToInt(au.at("AUResultBitMask")), static_cast<int>(c.bits));
  EXPECT_EQ(au.at("UsingErsatzverfahren"), c.ersatz ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Cases, AUEntryBits, ::testing::ValuesIn(kBitsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each point of the test-point table, in each of its groups, ticked and
// stored, writes its bits, and the stored AU opens with the point ticked.
// The MIL box has its own rule for both (the cases above).
class TestPointTableRoundTrip : public AUEntrySave {};

TEST_F(TestPointTableRoundTrip, EveryPointIsStoredAndShownAgain) {
  for (const TTestPointBits& row : TestPointTable()) {
    // Its bit also depends on guideline and dates, which this loop leaves at their defaults.
    if (row.read == TPointRead::MILShown) continue;
    for (const int32_t group : row.groups) {
      SCOPED_TRACE(std::string(row.point) + " in group " + std::to_string(group));
      const bool motorcycle = group >= 100;
      Open(0, [&](TfrmNewAUDataForm& f) {
        FillCar(f);
        if (motorcycle) Click(f.rbMotorCycle);
        // Turns the group number back into a list position: group 6 is index 5 of the cars, group
        // 101 is index 1 of the motorcycles.
        Choose(f.cbVehicleGroup, motorcycle ? group - 100 : group - 1);
        // The table names the dialog's controls as text. A row without an n.i.O. button has a
        // point that counts by itself, so there is nothing to choose first.
        if (row.nio) Click(Child<TRadioButton>(f, row.nio));
        Click(Child<TCheckBox>(f, row.point));
        responder.Answer(mrYes);  // a fail without defect, where asked
        Click(f.btnOk);
        EXPECT_FALSE(f.isVisible()) << (BoxTexts().empty() ? "" : BoxTexts().back());
      });
      const AnsiStringHash au = LastAU();
      // The point's own bit and those stored along with it have to be the whole mask. A bit of
      // another point would show here too.
      EXPECT_EQ(StrToInt(au.at("AUResultBitMask")), static_cast<int>(row.bit | row.along));
      // Opened again by its ID, the dialog has to turn the mask back into ticks. This tests the
      // reading direction of the same table row, so the two directions cannot drift apart
      // unnoticed.
      Open(StrToInt(au.at("ID")), [&](TfrmNewAUDataForm& f) {
        EXPECT_TRUE(Child<TCheckBox>(f, row.point)->isChecked());
        if (row.nio) {
          EXPECT_TRUE(Child<TRadioButton>(f, row.nio)->isChecked());
        }
        f.close();
      });
    }
  }
}

TEST_F(AUEntrySave, TheValidityIsTheBadgeMonthTheYearsOrTheNextDueDate) {
  // All cases start from the AU date 2019-06-14 and end on the first of a month. Three years under
  // guideline 5.01 give 2022-06-01, a passed motorcycle two years later 2021-06-01, a failed one
  // its own month 2019-06-01, and group 5 one year later 2020-06-01.
  const struct {
    const char* name;
    std::function<void(TfrmNewAUDataForm&)> act;
    const char* plateUntil;
  } cases[] = {
      {"badge month and year", [](TfrmNewAUDataForm& f) { f.edtBadgeMonth->setText("9"); }, "2021-09-01"},
      {"guideline 5.01: years from the AU month",
       [](TfrmNewAUDataForm& f) {
         f.cbGuideline->setCurrentIndex(2);
         Choose(f.cbVehicleGroup, 1);
         f.edtAuTimeLf5->setText("3");
       },
       "2022-06-01"},
      {"motorcycle passed: due in two years", [](TfrmNewAUDataForm& f) { Click(f.rbMotorCycle); },
       "2021-06-01"},
      {"motorcycle failed: due this month",
       [](TfrmNewAUDataForm& f) {
         Click(f.rbMotorCycle);
         Click(f.rbDontPassed);
       },
       "2019-06-01"},
      {"group 5 without the month field: due in a year",
       [](TfrmNewAUDataForm& f) {
         Choose(f.cbVehicleGroup, 4);
         f.ShowBadgeValidity(false);
       },
       "2020-06-01"},
  };
  for (const auto& c : cases) {
    responder.Clear();
    // Meant for the failed motorcycle, which has no defect ticked and may be asked about it.
    responder.Answer(mrYes);
    Open(0, [&](TfrmNewAUDataForm& f) {
      FillCar(f);
      c.act(f);
      Click(f.btnOk);
    });
    EXPECT_EQ(LastAU().at("PlateUntil"), c.plateUntil) << c.name;
  }
}

// --- The vehicle match --------------------------------------------------------------

TEST_F(AUEntrySave, SeveralMatchingVehiclesAreOfferedInThePicker) {
  const int32_t id = AddAU({.date = "2019-05-02", .plate = "HH-AB 1", .vins = 1});
  LengthenVINs();
  const int32_t loaded = StrToInt(Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID"));
  // A second vehicle with the same data and VIN, without records of its own.
  int32_t twin = 0;
  ASSERT_TRUE(TDBToolkit().InsertGetId("Vehicle",
                                       {{"LicensePlate", "HH-AB 1"},
                                        {"KBA2", "0603"},
                                        {"KBA3", "123"},
                                        {"VehicleGroupID", "2"},
                                        {"InitialRegistration", "2015-03-01"}},
                                       twin));
  // The VIN carries the ID of the loaded vehicle, not that of the twin. Both vehicles then agree
  // in every value compared, and the program cannot decide between them by itself.
  ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)",
                                {twin, "VIN" + std::to_string(loaded) + "A0000000000"}));
  const std::string before = Row("SELECT * FROM AUs WHERE ID = ?", {id}).at("VehicleID");

  Open(id, [&](TfrmNewAUDataForm& f) {
    f.PickedVehicle.ID = twin;  // an earlier pick is never taken
    // Leaving the picker is no choice: OK ends with a message, the dialog stays open and the AU
    // keeps its vehicle.
    AnswerVehiclePicker(0);
    Click(f.btnOk);
    EXPECT_TRUE(f.isVisible());
    Click(f.btnAbbrechen);
  });
  EXPECT_EQ(BoxTexts(), Strings{"Bitte wählen Sie ein Fahrzeug aus."});
  // One picker with both vehicles in it. The twin was inserted later and has the higher ID, so it
  // comes second in the sorted list.
  EXPECT_EQ(pickerIds, (std::vector<std::vector<int32_t>>{{loaded, twin}}));
  EXPECT_EQ(Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID"), before);

  // The twin picked: the AU moves to it and the vehicle left without
  // records goes, with its VINs.
  responder.Clear();
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   AnswerVehiclePicker(twin);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{});
  EXPECT_EQ(Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID"), std::to_string(twin));
  // Only the twin is left. The loaded vehicle had this AU as its one record, so moving the AU away
  // makes it an orphan, and its VINs and extra data have to go with it.
  EXPECT_EQ(Count("Vehicle"), 1);
  EXPECT_TRUE(Row("SELECT * FROM VINs WHERE id_vehicle = ?", {loaded}).empty());
  EXPECT_TRUE(Row("SELECT * FROM VehicleExtInfo WHERE VehicleID = ?", {loaded}).empty());
}

// A vehicle stored without its group (8), or with a NULL group as an older
// file may hold it, opens with none chosen; OK stores the AU with the group
// then entered. One stored without its group is taken and given it.
TEST_F(AUEntrySave, AVehicleStoredWithoutGroupOrANullGroupGetsTheEnteredGroup) {
  for (const char* stored : {"8", "NULL"}) {
    SCOPED_TRACE(stored);
    // Emptied for each round so that the UPDATE without a WHERE below touches one vehicle only,
    // and so that the count of 1 at the end means something.
    for (const char* table : {"AUs", "VINs", "Vehicle"})
      ASSERT_TRUE(TDBToolkit().Exec(std::string("DELETE FROM ") + table));
    responder.Clear();
    const int32_t id = AddAU({.date = "2019-05-02", .plate = "HH-G 8"});
    LengthenVINs();
    ASSERT_TRUE(TDBToolkit().Exec(std::string("UPDATE Vehicle SET VehicleGroupID = ") + stored));
    const std::string loaded = Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID");
    EXPECT_EQ(Open(id,
                   [&](TfrmNewAUDataForm& f) {
                     EXPECT_EQ(f.cbVehicleGroup->currentIndex(), -1);
                     Choose(f.cbVehicleGroup, 1);
                     Click(f.btnOk);
                   }),
              mrOk);
    EXPECT_EQ(BoxTexts(), Strings{});
    const std::string vehicle = Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID");
    EXPECT_EQ(Row("SELECT VehicleGroupID FROM Vehicle WHERE ID = ?", {vehicle}).at("VehicleGroupID"), "2");
    // The NULL one is stored anew with it, as for any other group changed,
    // and the one no record names any more goes.
    EXPECT_EQ(Count("Vehicle"), 1);
    // Only the vehicle stored with group 8 must keep its ID. With NULL the AU may point to a new
    // vehicle, which is why the group above is read through the AU and not through the ID loaded
    // at the start.
    if (std::string(stored) == "8") {
      EXPECT_EQ(vehicle, loaded);
    }
  }
}

TEST_F(AUEntrySave, APickedVehicleFillsTheFieldsAndIsTakenAsItIs) {
  const int32_t id = AddAU({.date = "2019-05-02", .plate = "KI-P 7", .group = 5, .vins = 2});
  LengthenVINs();
  const std::string vehicle = Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID");
  EXPECT_EQ(Open(0,
                 [&](TfrmNewAUDataForm& f) {
                   // Ticked first so that the pick has something to undo: it must clear the tick
                   // and bring the plate back, although the dialog was set to a car without
                   // registration.
                   Click(f.cbxNoRegistration);
                   EXPECT_FALSE(f.BitBtn1->isEnabled());
                   AnswerVehiclePicker(StrToInt(vehicle));
                   Click(f.BitBtn2);
                   EXPECT_FALSE(f.cbxNoRegistration->isChecked());
                   EXPECT_EQ(Text(f.edtLicensePlate), "KI-P 7");
                   // The field shows the first VIN and a note that there are more, since this
                   // vehicle was stored with two.
                   EXPECT_EQ(Text(f.edtVin), "VIN" + vehicle + "A0000000000  (Weitere...)");
                   EXPECT_EQ(Text(f.cbVehicleGroup), "Diesel über 3,5 t");
                   EXPECT_EQ(f.dtpInitialRegistration->date(), Day(2015, 3, 1));
                   EXPECT_TRUE(Shown(f.gb_FC_KFZDiesel35));
                   // Filling the fields from the picked vehicle must not count as an edit. If it
                   // did, OK would look for a match or store a new vehicle instead of taking the
                   // picked one.
                   EXPECT_EQ(f.DataChanged, 0);
                   EXPECT_TRUE(f.VehiclePicked);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(pickerIds.size(), 1u);
  EXPECT_EQ(Count("Vehicle"), 1);
  EXPECT_EQ(LastAU().at("VehicleID"), vehicle);
}

TEST_F(AUEntrySave, APickAmongSeveralStandsForTheNextOKAfterAFailedOne) {
  const int32_t id = AddAU({.date = "2019-05-02", .plate = "HH-AB 1", .vins = 1});
  LengthenVINs();
  const std::string loaded = Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID");
  const int32_t twin = AddVehicle({.plate = "HH-AB 1", .vin = "VIN" + loaded + "A0000000000"});
  // SQLite's RAISE(ABORT) makes every UPDATE on AUs fail until the trigger is dropped, so the
  // first OK gets past the vehicle choice and fails only at the AU itself.
  ASSERT_TRUE(
      TDBToolkit().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON AUs BEGIN SELECT RAISE(ABORT, 'x'); END"));
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   // One answer for two clicks on OK. The second click has to use the twin already
                   // chosen; a second picker would find no answer waiting.
                   AnswerVehiclePicker(twin);
                   Click(f.btnOk);
                   EXPECT_TRUE(f.isVisible());
                   ASSERT_TRUE(TDBToolkit().Exec("DROP TRIGGER refuse"));
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{"Die Aktualisierung der AU Daten schlug fehl."});
  EXPECT_EQ(pickerIds.size(), 1u) << "the pick is not asked again";
  EXPECT_EQ(Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID"), std::to_string(twin));
}

// A stored car with an emission code and no first registration (empty,
// NULL or the zero date), loaded with its AU or picked for a new one: OK
// without an edit keeps that car and stores no second one.
TEST_F(AUEntrySave, AnUnchangedCarWithoutRegistrationIsKeptAsStored) {
  // These are SQL literals, quotes included, because they are pasted into the UPDATE below. All
  // three mean no date to the dialog and have to compare as equal to its empty field.
  for (const char* registration : {"''", "NULL", "'1899-12-30'"}) {
    for (const bool picked : {false, true}) {
      SCOPED_TRACE(std::string(registration) + (picked ? " picked" : " loaded"));
      ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM AUs"));
      ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM Vehicle"));
      ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM VINs"));
      responder.Clear();
      const int32_t id = AddAU({.date = "2019-05-02", .plate = "HH-R 1"});
      LengthenVINs();
      const std::string vehicle = Row("SELECT VehicleID FROM AUs WHERE ID = ?", {id}).at("VehicleID");
      ASSERT_TRUE(TDBToolkit().Exec(
          std::string("UPDATE Vehicle SET EmissionCode = '0603', InitialRegistration = ") + registration));
      const int result = Open(picked ? 0 : id, [&](TfrmNewAUDataForm& f) {
        if (picked) {
          AnswerVehiclePicker(StrToInt(vehicle));
          Click(f.BitBtn2);
        }
        Click(f.btnOk);
      });
      EXPECT_EQ(result, mrOk) << (BoxTexts().empty() ? "" : BoxTexts().front());
      EXPECT_EQ(Count("Vehicle"), 1);
      // With a pick the newest AU is the one just stored, otherwise it is the one that was loaded.
      // Either way it has to name the car that was there before.
      EXPECT_EQ(LastAU().at("VehicleID"), vehicle);
    }
  }
}

// --- Edited AUs ---------------------------------------------------------------------

TEST_F(AUEntrySave, AnEditStoresWhatWasEnteredAndKeepsWhatTheDialogDoesNotShow) {
  const int32_t id = AddAU({.date = "2019-05-02",
                            .group = 1,
                            .mask = 0x1 | 0x20,
                            .survey = 1,
                            .result = 0,
                            .resultBits = 0x1 | 0x4000});
  LengthenVINs();
  // The dialog has no field for this column. An edit that rewrote the row from the fields alone
  // would lose the value.
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE AUs SET MeasurementID = 77 WHERE ID = ?", {id}));
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   EXPECT_TRUE(f.cb_FC_IdleRPM_KOUK->isChecked());
                   Click(f.cb_FC_IdleRPM_KOUK);
                   Click(f.cb_FC_IdleCO_KOUK);
                   f.memComment->setPlainText("korrigiert");
                   Click(f.btnOk);
                 }),
            mrOk);
  const AnsiStringHash au = Row("SELECT * FROM AUs WHERE ID = ?", {id});
  // The AU came with 0x1 and 0x4000. Idle speed is unticked and idle CO ticked, so the mask is
  // built anew as 0x10 and 0x4000, 16400, without the old 0x1.
  EXPECT_EQ(au.at("AUResultBitMask"), std::to_string(0x10 | 0x4000)) << "the new bits alone";
  EXPECT_EQ(au.at("MeasurementID"), "77");
  // The bits 0x1 and 0x20 are dropped because the complete entry no longer lacks anything, while
  // the survey mark beside them is kept.
  EXPECT_EQ(au.at("IncompleteMask"), "0");
  EXPECT_EQ(au.at("IncompleteSurvey"), "1");
  EXPECT_EQ(au.at("Comment"), "korrigiert");
  EXPECT_EQ(Count("AUs"), 1);
}

TEST_F(AUEntrySave, TheCommentKeepsItsCrLfLineEnds) {
  const int32_t id = AddAU({.date = "2019-05-02",
                            .group = 1,
                            .result = 0,
                            .resultBits = 0x1 | 0x4000,
                            .comment = "Kat erneuert\r\nSonde getauscht"});
  LengthenVINs();
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   // The text field works with plain line feeds, the database with CR LF, so the
                   // dialog converts both ways. A missed step would change the comment on every
                   // save, even one without an edit.
                   EXPECT_EQ(f.memComment->toPlainText(), "Kat erneuert\nSonde getauscht");
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(Row("SELECT Comment FROM AUs WHERE ID = ?", {id}).at("Comment"),
            "Kat erneuert\r\nSonde getauscht")
      << "an unchanged save leaves the comment as it was";
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   f.memComment->setPlainText("Zeile 1\nZeile 2\n");
                   Click(f.btnOk);
                 }),
            mrOk);
  // The line end after the last line is converted and kept as well, not trimmed.
  EXPECT_EQ(Row("SELECT Comment FROM AUs WHERE ID = ?", {id}).at("Comment"), "Zeile 1\r\nZeile 2\r\n");
}

TEST_F(AUEntrySave, AFailedStoreTellsKeepsTheDialogOpenAndTheNextOKStoresOnlyItsOwnEntry) {
  // A failing write stands for a full or locked database.
  const int32_t id = AddAU({.date = "2019-05-02", .group = 1, .result = 0, .resultBits = 0x1 | 0x4000});
  LengthenVINs();
  ASSERT_TRUE(
      TDBToolkit().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON AUs BEGIN SELECT RAISE(ABORT, 'x'); END"));
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   Click(f.cb_FC_IgnitionTiming_KOUK);
                   Click(f.btnOk);
                   EXPECT_TRUE(f.isVisible());
                   ASSERT_TRUE(TDBToolkit().Exec("DROP TRIGGER refuse"));
                   // Unticks the point the AU was loaded with, after the failed attempt had
                   // already worked out a mask with it. Stored are only the ticks at the second
                   // OK, 0x4 and 0x4000; a mask added to the earlier one would still hold 0x1.
                   Click(f.cb_FC_IdleRPM_KOUK);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{"Die Aktualisierung der AU Daten schlug fehl."});
  EXPECT_EQ(Row("SELECT AUResultBitMask FROM AUs WHERE ID = ?", {id}).at("AUResultBitMask"),
            std::to_string(0x4 | 0x4000));

  responder.Clear();
  ASSERT_TRUE(
      TDBToolkit().Exec("CREATE TRIGGER refuse BEFORE INSERT ON AUs BEGIN SELECT RAISE(ABORT, 'x'); END"));
  EXPECT_EQ(Open(0,
                 [&](TfrmNewAUDataForm& f) {
                   FillCar(f);
                   Click(f.btnOk);
                   EXPECT_TRUE(f.isVisible());
                   // The one vehicle belongs to the AU stored at the start. The new vehicle is
                   // written before the AU, so it has to be taken back when the AU's insert fails.
                   EXPECT_EQ(Count("Vehicle"), 1) << "nothing of the attempt stays";
                   ASSERT_TRUE(TDBToolkit().Exec("DROP TRIGGER refuse"));
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{"Eintragen der AU fehlgeschlagen."});
  EXPECT_EQ(Count("AUs"), 2);
  // The second OK stores one AU with one vehicle. A third vehicle would be a leftover of the
  // failed attempt.
  EXPECT_EQ(Count("Vehicle"), 2);
}

// --- The glue seal ------------------------------------------------------------------

TEST_F(AUEntrySave, EveryCarAUAsksForItsGlueSeal) {
  SetConfig("EnableGlueBadge", "2");
  // Without a seal the AU is still stored, and missing says whether it is marked as lacking one. A
  // motorcycle needs no seal, so it is neither asked for one nor marked, although one is free.
  const struct {
    const char* name;
    int freeSeals;
    bool installed;
    std::function<void(QDialog&)> picker;  // none: the picker is not opened
    bool motorcycle;
    Strings boxes;
    bool missing;
    bool unreadable = false;  // the free-seal query fails
  } cases[] = {
      {"none free", 0, true, nullptr, false, {kNoGlueSeal}, true},
      {"seals unreadable",
       1,
       true,
       nullptr,
       false,
       {"Die freien KFZ-Klebesiegel konnten nicht gelesen werden. Die AU wird als ohne Klebesiegel "
        "vermerkt."},
       true,
       true},
      {"seal picked",
       1,
       true,
       [](QDialog& form) {
         // A cast to a reference throws if another form has opened, so a wrong dialog cannot pass
         // for the picker.
         auto& picker = dynamic_cast<TfrmGlueBadgeSelect&>(form);
         picker.CheckListBox1->SetChecked(0, true);
         picker.btnOK->click();
       },
       false,
       {},
       false},
      {"picker left with Esc", 1, true, [](QDialog& form) { form.done(mrCancel); }, false, {}, true},
      {"no picker installed", 1, false, nullptr, false, {}, true},
      {"motorcycle", 1, true, nullptr, true, {}, false},
  };
  for (const auto& c : cases) {
    responder.Clear();
    TDBToolkit().Exec("DELETE FROM GlueBadge");
    // Stocked before the table is renamed, since the booking needs it. The seals of earlier rounds
    // are gone by then, so the number of free seals is exactly that of the case.
    for (int i = 0; i < c.freeSeals; ++i) ReceiveSeal(100 + i);
    AUEntryOpeners().SelectGlueBadge = {};
    if (c.installed) InstallGluePicker();
    if (c.unreadable) {
      // Renaming the table makes the query for free seals fail, which is not the same as finding
      // none: the user gets another message, but the AU is stored and marked in the same way. The
      // name is put back before the result is read.
      ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE GlueBadge RENAME TO GlueBadgeGone"));
    }
    EXPECT_EQ(Open(0,
                   [&](TfrmNewAUDataForm& f) {
                     FillCar(f);
                     if (c.motorcycle) Click(f.rbMotorCycle);
                     if (c.picker) responder.AnswerForm(c.picker);
                     Click(f.btnOk);
                   }),
              mrOk)
        << c.name;
    if (c.unreadable) {
      ASSERT_TRUE(TDBToolkit().Exec("ALTER TABLE GlueBadgeGone RENAME TO GlueBadge"));
    }
    EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
    const AnsiStringHash au = LastAU();
    // 0x400 is the bit for the missing glue seal, 1024 in the column.
    EXPECT_EQ((StrToInt(au.at("IncompleteMask")) & 0x400) != 0, c.missing) << c.name;
    const AnsiStringHash seal = Row("SELECT AUID FROM GlueBadge WHERE BIAID <> 0");
    // An issued seal must carry the ID of this AU. Where no seal was picked, no issued one may
    // exist at all.
    EXPECT_EQ(seal.empty() ? "" : seal.at("AUID"), c.picker && !c.missing ? au.at("ID") : "") << c.name;
  }
}

TEST_F(AUEntrySave, APickerThatCannotBeCreatedLeavesTheAUStoredOnceAndLackingItsSeal) {
  SetConfig("EnableGlueBadge", "2");
  ReceiveSeal(1);
  // mrNone stands for a picker that never came up, unlike mrCancel, where the user left it. The
  // user is told, but the AU is already good to be stored and must not be stored a second time by
  // another attempt.
  AUEntryOpeners().SelectGlueBadge = [](QWidget*, int32_t&) { return static_cast<int>(mrNone); };
  EXPECT_EQ(Open(0,
                 [&](TfrmNewAUDataForm& f) {
                   FillCar(f);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{"Formular konnte nicht erstellt werden."});
  EXPECT_EQ(Count("AUs"), 1);
  EXPECT_EQ(LastAU().at("IncompleteMask"), "1024");
}

TEST_F(AUEntrySave, AnEditCompletesTheMissingSealAndTheIssueFollowsTheAUDate) {
  SetConfig("EnableGlueBadge", "2");
  ReceiveSeal(1);
  InstallGluePicker();
  // The AU starts with the seal bit 0x400 and a further bit 0x4. After the edit the mask is 0, so
  // both have been settled by the one OK.
  const int32_t id = AddAU({.date = "2019-05-02", .mask = 0x400 | 0x4});
  LengthenVINs();
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   responder.AnswerForm([](QDialog& form) {
                     auto& picker = dynamic_cast<TfrmGlueBadgeSelect&>(form);
                     picker.CheckListBox1->SetChecked(0, true);
                     picker.btnOK->click();
                   });
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(Row("SELECT IncompleteMask FROM AUs WHERE ID = ?", {id}).at("IncompleteMask"), "0");
  // BIAID leads from the seal to its issue in the stock book. The date is kept there, so moving
  // the AU date has to update that row.
  const std::string issue =
      "SELECT b.BadgeDate FROM GlueBadge g JOIN BadgesInventory b ON b.ID = g.BIAID "
      "WHERE g.AUID = ?";
  // The issue bears the date of the AU, not the day of the edit.
  EXPECT_EQ(Row(issue, {id}).at("BadgeDate"), "2019-05-02");

  // A later edit of the AU date moves the seal's issue with it.
  responder.Answer(mrYes);  // the badge year follows the new date
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   UserSetsDate(f.dtpAUDate, QDate(2019, 5, 20));
                   Leave(f.dtpAUDate, f.edtKBA2);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(Row(issue, {id}).at("BadgeDate"), "2019-05-20");
}

// OK under a failure at each of its writes: the new vehicle, the AU with its
// badge and the picked glue seal are stored together or not at all, and a
// failure is told with the dialog left open.
TEST_F(AUEntrySave, ANewAUWithItsSealIsStoredWholeOrNotAtAllUnderFaults) {
  SetConfig("EnableGlueBadge", "2");
  InstallGluePicker();
  RunUnderWriteFaults(
      folder, {"a new car AU with its vehicle, badge and glue seal",
               [] {
                 ReceiveSeal(1);
                 ReceiveSeal(2);
               },
               [&] {
                 // Cleared for each attempt, so that the boxes compared below are those of this
                 // attempt alone.
                 responder.Clear();
                 const int result = Open(0, [&](TfrmNewAUDataForm& f) {
                   FillCar(f);
                   responder.AnswerForm([](QDialog& form) {
                     auto& picker = dynamic_cast<TfrmGlueBadgeSelect&>(form);
                     // The second seal is taken, not the first, so that the check on number 2
                     // shows that the picked seal was issued and not simply the next free one.
                     picker.CheckListBox1->SetChecked(1, true);
                     picker.btnOK->click();
                   });
                   Click(f.btnOk);
                   // After a failure the dialog stays open, and Open does not return before it is
                   // closed.
                   if (f.isVisible()) f.close();
                 });
                 const bool told = BoxTexts() == Strings{"Eintragen der AU fehlgeschlagen."};
                 // Exactly one of the two must hold: stored without a message, or not stored and
                 // told. A silent failure fails here, and so does a success with an error box.
                 EXPECT_NE(result == mrOk, told);
                 return result == mrOk;
               },
               [] {
                 const AnsiStringHash au = LastAU();
                 EXPECT_EQ(Row("SELECT AUID FROM GlueBadge WHERE BadgeNumber = 2").at("AUID"), au.at("ID"));
                 EXPECT_EQ(Row("SELECT COUNT(*) AS n FROM AUBadge WHERE AUID = ?", {au.at("ID")}).at("n"),
                           "1");
               }});
}

// The seal of an edit is issued in the transaction that saves the AU: a
// failed save takes the issue back, and the next attempt issues it once.
TEST_F(AUEntrySave, AFailedEditLeavesItsSealInStockAndTheNextOKIssuesItOnce) {
  SetConfig("EnableGlueBadge", "2");
  ReceiveSeal(1);
  ReceiveSeal(2);
  InstallGluePicker();
  const int32_t id = AddAU({.date = "2019-05-02", .mask = 0x400});
  LengthenVINs();
  const auto pickFirst = [](QDialog& form) {
    auto& picker = dynamic_cast<TfrmGlueBadgeSelect&>(form);
    picker.CheckListBox1->SetChecked(0, true);
    picker.btnOK->click();
  };
  // A free seal has the BIAID 0, so this counts the issued ones. It is asked once inside the open
  // dialog and once after it.
  const std::string issued = "SELECT COUNT(*) AS n FROM GlueBadge WHERE BIAID <> 0";
  ASSERT_TRUE(
      TDBToolkit().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON AUs BEGIN SELECT RAISE(ABORT, 'x'); END"));
  EXPECT_EQ(Open(id,
                 [&](TfrmNewAUDataForm& f) {
                   responder.AnswerForm(pickFirst);
                   Click(f.btnOk);
                   EXPECT_TRUE(f.isVisible());
                   EXPECT_EQ(Row(issued).at("n"), "0") << "the issue went with the failed save";
                   ASSERT_TRUE(TDBToolkit().Exec("DROP TRIGGER refuse"));
                   // The failed save took the issue back, so the seal has to be picked again and a
                   // second answer is needed.
                   responder.AnswerForm(pickFirst);
                   Click(f.btnOk);
                 }),
            mrOk);
  EXPECT_EQ(BoxTexts(), Strings{"Die Aktualisierung der AU Daten schlug fehl."});
  EXPECT_EQ(Row(issued).at("n"), "1");
  // The stock book must hold one issue of a glue seal. A second row would mean that the failed
  // attempt had left its booking behind although the seal itself looks right.
  EXPECT_EQ(Row("SELECT COUNT(*) AS n FROM BadgesInventory WHERE BadgeTypeID = 3 AND Count = -1").at("n"),
            "1");
  EXPECT_EQ(Row("SELECT AUID FROM GlueBadge WHERE BIAID <> 0").at("AUID"), std::to_string(id));
  EXPECT_EQ(Row("SELECT IncompleteMask FROM AUs WHERE ID = ?", {id}).at("IncompleteMask"), "0");
}

}  // namespace
