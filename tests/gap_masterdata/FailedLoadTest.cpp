// Every edit dialog on a stored record whose load fails, with the database
// locked by another program beyond the busy timeout, with the record gone or
// with any one read of its load failing: it says so, closes with cancel, and
// nothing is stored, whatever is pressed.
#include "AUBadgeForm.h"
#include "CompanyDataForm.h"
#include "GAPBadgeForm.h"
#include "GlueBadgeSelectForm.h"
#include "GlueBadgesForm.h"
#include "InspectionBadgeForm.h"
#include "InterneAURevisionForm.h"
#include "InterneGAPRevisionForm.h"
#include "NewAUDataForm.h"
#include "NewDeviceDataForm.h"
#include "NewGAPDataForm.h"
#include "NewPersonDataForm.h"
#include "ParticleBadgeForm.h"
#include "ParticleBadgesForm.h"

#include "MasterDataTestSupport.h"
#include "Sqlclass.h"
#include "Tau.h"
#include "Tgap.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tperson.h"
#include "Tvehicle.h"
#include "Tvumoconfiguration.h"
#include "WriteFaultSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Each test starts with one inspector, ID 1, who holds the AU permissions 1 and 4. The AU and GAP
// records stored by Cases() refer to this person, and the inspector case opens the person
// directly.
class FailedLoad : public MasterDataTest {
 protected:
  FailedLoad() {
    Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, IdentString, AUResponsiblePerson, Deleted) "
        "VALUES (1, 'Karl', 'Meier', 'KM', 1, 0)");
    Exec(
        "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, LastTraining, NextTraining) "
        "VALUES (1, 1, '2024-01-10', '2026-01-10'), (1, 4, '2024-01-10', '2026-01-10')");
  }
};

// ASSERT ends Run alone: a failed statement is recorded, and the calling store still returns its
// ID.
void Run(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

// Stores the vehicle that the AU, GAP and particle badge cases attach their records to, so a test
// that goes through all cases stores the same plate and VIN several times. KBA2 and KBA3 match
// catalogue rows that the damaged page test inserts, so change them together.
int32_t StoreVehicle() {
  TVehicle vehicle;
  vehicle.LicensePlate = "HB-AB 123";
  vehicle.KBA2 = "0603";
  vehicle.KBA3 = "ABC";
  vehicle.EmissionCode = "0434";
  vehicle.VehicleGroupID = 1;
  vehicle.InitialRegistration = EncodeDate(2015, 5, 4);
  vehicle.VINs.Add({"WVWZZZ1JZXW000001", 1});
  EXPECT_TRUE(vehicle.InsertRecord());
  return vehicle.ID;
}

// A list a dialog reads besides its first one, with its own text.
struct TListText {
  const char* from;  // in the text of the list's query
  const char* text;
};

// One glue seal more in stock, for the seal lists.
int32_t ReceiveOneSeal() {
  // Lives as long as the process, so each call takes a fresh number: 101 first, then 102, even
  // across tests.
  static int32_t number = 100;
  TGlueBadge seal;
  seal.Count = 1;
  seal.NumberPrefix = "K-LM";
  seal.BadgeNumber = ++number;
  seal.BadgeReasonID = 11;
  seal.BadgeDate = EncodeDate(2025, 1, 2);
  EXPECT_TRUE(seal.InsertBadge());
  // There is no record to open by ID; the open functions of the seal cases ignore this value.
  return 0;
}

// Cases() fills the fields by position, so their order matters. Entries may leave out trailing
// fields, which then keep their defaults.
struct TLoadCase {
  const char* name;
  std::function<int32_t()> store;       // the stored record's ID
  std::function<int(int32_t id)> open;  // opens the dialog on it as its list does
  // Holds the text without the second line that a locked or damaged database adds; the tests
  // append that themselves.
  std::string text;
  bool goneFails = true;  // the company data without a row is a first entry
  bool stored = true;     // false: the window shows what is stored, no record of its own
  std::vector<TListText> lists = {};

  // The box's text when the read sql failed.
  std::string TextFor(const std::string& sql) const {
    // The first entry found in the query wins, and the match is case sensitive. For the glue
    // seals, a failed query containing "FROM GlueBadge" gives the seal text, and another read
    // falls back to text.
    for (const TListText& list : lists)
      if (sql.find(list.from) != std::string::npos) return list.text;
    return text;
  }
};

// Makes an open function for a dialog kept in a global pointer. The slot is captured by reference
// and must outlive the function, as the globals do, while setId is copied. Callers name TWindow
// themselves, because it cannot be deduced from a lambda passed as std::function.
template <class TWindow>
std::function<int(int32_t)> Opener(TWindow*& slot, std::function<void(TWindow&, int32_t)> setId) {
  return [&slot, setId](int32_t id) {
    return ShowModalForm(
        slot, [] { return new TWindow(nullptr); }, [&](TWindow& form) { setId(form, id); });
  };
}

// Building the list stores nothing yet; a test calls store when it reaches the case. The device,
// company and revision records have fixed IDs, so their store is run once per test. A later test
// takes the first two entries by index, so they have to stay in front.
std::vector<TLoadCase> Cases() {
  return {
      {"AUEntry",
       [] {
         TAU au;
         au.VehicleID = StoreVehicle();
         au.InspectorID = 1;
         au.AUDate = EncodeDate(2025, 2, 1);
         au.Guideline = 501;
         au.AUResult = 1;
         au.Comment = "Kat erneuert";
         EXPECT_TRUE(au.InsertRecord());
         return au.ID;
       },
       [](int32_t id) { return OpenAUEntryDialog(nullptr, id); }, "Die AU konnte nicht geladen werden."},
      {"GAPEntry",
       [] {
         TGAP gap;
         gap.VehicleID = StoreVehicle();
         gap.InspectorID = 1;
         gap.GAPDate = EncodeDate(2025, 2, 1);
         gap.GAPResult = 1;
         EXPECT_TRUE(gap.InsertRecord());
         return gap.ID;
       },
       [](int32_t id) { return OpenNewGAPData(nullptr, id); },
       "Die GAP/GSP-Prüfung konnte nicht geladen werden."},
      {"Inspector", [] { return 1; },
       Opener<TfrmNewPersonDataForm>(frmNewPersonDataForm, [](auto& f, int32_t id) { f.PersonID = id; }),
       "Die Prüferdaten konnten nicht geladen werden."},
      {"Device",
       [] {
         Run("INSERT INTO Devices (ID, DevName, Manufacturer, InternalName, Description, IntervalService, "
             "LastService, NextService, IntervalCalibrate, LastCalibrate, NextCalibrate) VALUES (7, "
             "'AU-Tester', "
             "'Bosch', 'T1', 'Werkstatt', 12, '2024-06-01', '2025-06-01', 24, '2024-06-01', '2026-06-01')");
         return 7;
       },
       Opener<TfrmNewDeviceDataForm>(frmNewDeviceDataForm, [](auto& f, int32_t id) { f.DeviceID = id; }),
       "Die Gerätedaten konnten nicht geladen werden."},
      {"CompanyData",
       [] {
         Run("INSERT INTO CompanyData (ID, Name, Street, ZIP, City, Phone, Fax, EMail, AUControlNumber, "
             "GAPControlNumber, GAPorGSP) VALUES (1, 'Autohaus Muster', 'Hafenstraße 5', '28195', 'Bremen', "
             "'0421 12345', '0421 12346', 'info@muster.de', 'HB-1-23-4567-8', 'HB-9-87-6543', 1)");
         return 1;
       },
       Opener<TfrmCompanyData>(frmCompanyData, [](auto&, int32_t) {}),
       "Die Firmendaten konnten nicht geladen werden.", false},
      {"AUChecklist",
       [] {
         Run("INSERT INTO Revisions (ID, RevDate, LastChanged) VALUES (3, '2025-01-02', '2025-01-03')");
         Run("INSERT INTO RevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
             "VALUES (3, 11, 0, 'Prüfmittel fehlt', '2025-04-01')");
         return 3;
       },
       Opener<TfrmInterneAURevision>(frmInterneAURevision, [](auto& f, int32_t id) { f.RevisionID = id; }),
       "Die Revision konnte nicht geladen werden."},
      {"GAPChecklist",
       [] {
         // The ID must differ from the 3 of the AU revision, because the first test picks the
         // answer table by it.
         Run("INSERT INTO GAPRevisions (ID, RevDate, LastChanged) VALUES (4, '2025-01-02', '2025-01-03')");
         Run("INSERT INTO GAPRevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
             "VALUES (4, 11, 0, 'Lecksuchspray fehlt', '2025-04-01')");
         return 4;
       },
       Opener<TfrmInterneGAPRevision>(frmInterneGAPRevision, [](auto& f, int32_t id) { f.RevisionID = id; }),
       "Die Revision konnte nicht geladen werden."},
      {"ParticleBadge",
       [] {
         // An issued badge in the list and glue seals in use, with one in stock.
         EXPECT_TRUE(SetConfigValue("EnableGlueBadge", "1"));
         TParticleBadge badge;
         // -1 books one badge out to the vehicle; the seal below has 1, which books one in.
         badge.Count = -1;
         badge.BadgeReasonID = 7;
         badge.Color = 4;
         badge.VehicleID = StoreVehicle();
         badge.BadgeDate = EncodeDate(2025, 2, 1);
         EXPECT_TRUE(badge.InsertBadge());
         TGlueBadge seal;
         seal.Count = 1;
         seal.NumberPrefix = "HB";
         seal.BadgeNumber = 4711;
         seal.BadgeDate = EncodeDate(2025, 1, 2);
         EXPECT_TRUE(seal.InsertBadge());
         return 0;
       },
       Opener<TfrmParticleBadge>(frmParticleBadge, [](auto&, int32_t) {}),
       "Die Feinstaubplaketten konnten nicht geladen werden.", false, false},
      // The booking dialogs: a reason list or a seal list unread offers no
      // booking.
      {"AUBadgeReceipt", [] { return 0; }, [](int32_t) { return OpenAUBadgeDialog(nullptr); },
       kMsgReasonsUnreadable, false, false},
      {"GAPBadgeReceipt", [] { return 0; }, [](int32_t) { return OpenGAPBadgeDialog(nullptr); },
       kMsgReasonsUnreadable, false, false},
      {"ParticleBadgeReceipt", [] { return 0; }, [](int32_t) { return OpenParticleBadgesDialog(nullptr); },
       kMsgReasonsUnreadable, false, false},
      {"InspectionBadges", [] { return 0; },
       Opener<TfrmInspectionBadge>(frmInspectionBadge, [](auto&, int32_t) {}), kMsgReasonsUnreadable, false,
       false},
      {"GlueSeals",
       ReceiveOneSeal,
       [](int32_t) { return OpenGlueBadgeDialog(nullptr); },
       kMsgReasonsUnreadable,
       false,
       false,
       {{"FROM GlueBadge", kMsgFreeSealsUnreadable}}},
      {"GlueSealPicker", ReceiveOneSeal,
       [](int32_t) {
         // The picked seal is not looked at; the tests go by the result and the boxes.
         int32_t chosen = 0;
         return OpenGlueBadgeSelect(nullptr, chosen);
       },
       kMsgFreeSealsUnreadable, false, false},
  };
}

TEST_F(FailedLoad, DialogSaysSoClosesWithCancelAndStoresNothing) {
  enum class EFault { Locked, Gone, UnreadableAnswer };
  for (const TLoadCase& c : Cases()) {
    // Stored once for all faults of the case, so each round has to leave the record as it found
    // it.
    const int32_t id = c.store();
    for (EFault fault : {EFault::Locked, EFault::Gone, EFault::UnreadableAnswer}) {
      // Recognised by the text, which the two checklists share and no other case uses. Changing it
      // in Cases() alone would silently drop their unreadable answers from the test.
      const bool checklist = c.text == "Die Revision konnte nicht geladen werden.";
      // These three lines decide which faults fit a case. The AU entry gets Locked and Gone, the
      // checklists get all three, and the company data and the windows without a record of their
      // own get Locked alone.
      if (fault == EFault::Gone && !c.goneFails) continue;
      if (fault != EFault::Locked && !c.stored) continue;
      if (fault == EFault::UnreadableAnswer && !checklist) continue;
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(fault)));
      std::string breakAnswer;
      if (fault == EFault::UnreadableAnswer) {
        // SQLite can keep a word in a column meant for numbers, so the load meets text where a
        // number belongs. ID 3 is the AU revision; the other checklist has 4.
        breakAnswer = std::string("UPDATE ") + (id == 3 ? "RevisionAnswers" : "GAPRevisionAnswers") +
                      " SET Answer = 'ja'";
        Exec(breakAnswer);
      }
      // Taken after the answer is broken and before the lock is held, so the comparison at the end
      // shows just what the dialog changed.
      const std::string before = DumpDatabase();
      responder.Clear();

      std::optional<TOtherProgramLock> other;
      if (fault == EFault::Locked) {
        // Without the lock the dialog would load normally and the round would prove nothing, so
        // the test stops here.
        ASSERT_TRUE(other.emplace(folder.DatabasePath()).Held());
      }
      bool disabled = false;
      bool closedByItself = false;
      responder.AnswerForm([&](QDialog& form) {
        // Looked at before any click or event: the failed load must already have disabled the
        // form.
        disabled = !form.isEnabled();
        // Whatever the user presses before the window goes stores nothing.
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) button->click();
        // Lets a close that is still queued take effect. The clicks come first so that they reach
        // the form while it may still be open; on a disabled button click() does nothing.
        QCoreApplication::processEvents();
        closedByItself = !form.isVisible();
      });
      // Adding 1000 to the stored ID asks for a record that does not exist.
      const int result = c.open(fault == EFault::Gone ? id + 1000 : id);
      // The lock has to go before the database is dumped again below.
      other.reset();

      // A lock is the cause the box adds.
      const std::string text =
          c.text +
          (fault == EFault::Locked ? "\nDie Datenbank ist durch ein anderes Programm gesperrt." : "");
      EXPECT_EQ(result, mrCancel);
      EXPECT_TRUE(disabled);
      EXPECT_TRUE(closedByItself);
      // Guards the back() calls that follow. The whole list is compared as well, so a second box
      // would fail the test.
      ASSERT_FALSE(responder.Boxes().empty());
      EXPECT_EQ(responder.Boxes().back().text, text);
      EXPECT_EQ(responder.Boxes().back().kind, mtError);
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{text});
      EXPECT_EQ(DumpDatabase(), before);
      // Puts the stored answer back: 'ja', four characters with its quotes, becomes 0 in the same
      // statement.
      if (fault == EFault::UnreadableAnswer) Exec(breakAnswer.replace(breakAnswer.find("'ja'"), 4, "0"));
    }
  }
}

// Presses the form's OK button, as a user would on what is shown.
void PressOk(QDialog& form) {
  // text() returns a copy, so removing the & leaves the button unchanged. "&OK" is then compared
  // as "OK", ignoring case.
  for (QPushButton* button : form.findChildren<QPushButton*>())
    if (button->text().remove('&').compare("ok", Qt::CaseInsensitive) == 0) button->click();
}

// The k-th read of the load fails, for every k, and OK is pressed: the load's
// box alone, and the database as before; never a dialog shown half filled.
TEST_F(FailedLoad, AnyOneReadOfTheLoadFailingClosesTheDialogAndStoresNothing) {
  for (const TLoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const int32_t id = c.store();
    TReadFaults faults;
    // A first, undisturbed opening counts the reads of the load. The count is taken before
    // reject(), so reads made on closing are left out.
    int32_t loadReads = 0;
    responder.AnswerForm([&](QDialog& form) {
      QCoreApplication::processEvents();
      loadReads = faults.Reads();
      form.reject();
    });
    ASSERT_EQ(c.open(id), mrCancel);
    // With no reads counted, the loop below would pass without testing anything.
    ASSERT_GT(loadReads, 0);
    for (int32_t k = 1; k <= loadReads; ++k) {
      // The order matters: faults are off while the dump reads the database, and Arm(k) follows
      // it, so the dump cannot use up the count meant for the load.
      faults.Arm(0);
      const std::string before = DumpDatabase();
      responder.Clear();
      faults.Arm(k);
      bool closedByItself = false;
      responder.AnswerForm([&](QDialog& form) {
        QCoreApplication::processEvents();
        PressOk(form);
        QCoreApplication::processEvents();
        // Noted before the reject() below, which closes the form too and would hide that it had
        // stayed open.
        closedByItself = !form.isVisible();
        if (form.isVisible()) form.reject();
      });
      const int result = c.open(id);
      // Fetched while the fault is still armed; Arm(0) then lets the dump below read undisturbed.
      const std::string failedRead = faults.FailedRead();
      faults.Arm(0);
      SCOPED_TRACE("read " + std::to_string(k) + ": " + failedRead);
      // An empty text means that the k-th read never came, so this opening made fewer reads than
      // the counted one.
      ASSERT_FALSE(failedRead.empty());
      EXPECT_EQ(result, mrCancel);
      EXPECT_TRUE(closedByItself);
      // Unlike with a lock, the text stands alone, with no second line naming a cause.
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.TextFor(failedRead)});
      EXPECT_EQ(DumpDatabase(), before);
    }
  }
}

// A new entry whose choice lists cannot be read says which and closes, for
// every read of its showing: never "no inspector found", never an OK that
// does nothing.
TEST_F(FailedLoad, ANewEntryWithAListUnreadSaysSoAndCloses) {
  struct TList {
    const char* from;  // in the text of the list's query
    const char* text;
  };
  struct Case {
    const char* name;
    std::function<int()> open;
    std::vector<TList> lists;
  };
  // The search texts must match the queries in upper and lower case too: the inspector query is
  // found by a lower case "from", the other lists by an upper case one.
  const Case cases[] = {
      {"AU",
       [] { return ShowModalForm(frmNewAUDataForm, [] { return new TfrmNewAUDataForm(nullptr); }); },
       {{"from Persons p", kInspectorChoicesUnreadable},
        {"FROM VehicleGroups", "Die Fahrzeuggruppen konnten nicht gelesen werden."}}},
      {"GAP",
       [] { return ShowModalForm(frmNewGAPDataForm, [] { return new TfrmNewGAPDataForm(nullptr); }); },
       {{"from Persons p", kInspectorChoicesUnreadable},
        {"FROM Propulsion", "Die Antriebsarten konnten nicht gelesen werden."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReadFaults faults;
    int32_t showReads = 0;
    responder.Clear();
    responder.AnswerForm([&](QDialog& form) {
      QCoreApplication::processEvents();
      showReads = faults.Reads();
      form.reject();
    });
    ASSERT_EQ(c.open(), mrCancel);
    // An undisturbed showing brings no box, so boxes seen in the loop come from the fault.
    ASSERT_TRUE(BoxTexts().empty());
    std::vector<std::string> told;
    for (int32_t k = 1; k <= showReads; ++k) {
      responder.Clear();
      faults.Arm(k);
      bool closedByItself = false;
      responder.AnswerForm([&](QDialog& form) {
        QCoreApplication::processEvents();
        closedByItself = !form.isVisible();
        if (form.isVisible()) form.reject();
      });
      const int result = c.open();
      const std::string failedRead = faults.FailedRead();
      faults.Arm(0);
      SCOPED_TRACE("read " + std::to_string(k) + ": " + failedRead);
      // A failed read that matches neither list is not judged by this loop; for it, the check on
      // the inspector message below is what remains.
      for (const TList& list : c.lists) {
        if (failedRead.find(list.from) == std::string::npos) continue;
        told.push_back(list.from);
        EXPECT_EQ(result, mrCancel);
        EXPECT_TRUE(closedByItself);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{list.text});
      }
      for (const std::string& text : BoxTexts())
        EXPECT_EQ(text.find("Es wurden keine Prüfer gefunden"), std::string::npos);
    }
    // told gets one entry per failed list read, so two lists must give two entries. A list that is
    // skipped, or read twice, shifts the count.
    EXPECT_EQ(told.size(), c.lists.size()) << "each list is read at the showing";
  }
}

// A special issue whose reasons cannot be read when "Abgang" is chosen: the
// dialog says so and closes, offering no booking.
TEST_F(FailedLoad, AnIssueWithItsReasonsUnreadOffersNoBooking) {
  const std::function<int()> dialogs[] = {
      [] { return OpenAUBadgeDialog(nullptr); },
      [] { return OpenGAPBadgeDialog(nullptr); },
      [] { return OpenGlueBadgeDialog(nullptr); },
      [] { return OpenParticleBadgesDialog(nullptr); },
  };
  for (const auto& open : dialogs) {
    const std::string before = DumpDatabase();
    responder.Clear();
    TReadFaults faults;
    bool closedByItself = false;
    std::string failedRead;
    responder.AnswerForm([&](QDialog& form) {
      // Lets the showing finish its reads first, so that the read failed by Arm(1) is one caused
      // by the click.
      QCoreApplication::processEvents();
      faults.Arm(1);
      // Found by object name, which the four dialogs must share; a renamed button would give a
      // null pointer here.
      form.findChild<QAbstractButton*>("rbAbgang")->click();
      failedRead = faults.FailedRead();
      // Faults are off before OK is pressed, so a booking that was still possible would go through
      // and show up in the dump.
      faults.Arm(0);
      PressOk(form);
      QCoreApplication::processEvents();
      closedByItself = !form.isVisible();
      if (form.isVisible()) form.reject();
    });
    EXPECT_EQ(open(), mrCancel);
    // Proves that the fault hit the reasons and not some other query.
    EXPECT_NE(failedRead.find("BadgesReasons"), std::string::npos) << failedRead;
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kMsgReasonsUnreadable});
    EXPECT_EQ(DumpDatabase(), before);
  }
}

// A read that fails with a cause the user can act on, followed by reads of
// the showing that succeed before the box comes: the box names the cause of
// the read that failed.
TEST_F(FailedLoad, TheBoxNamesTheCauseOfTheFailedReadNotOfTheLaterOnes) {
  // Kept in a local variable because the cases below hold references and pointers into it.
  const std::vector<TLoadCase> loads = Cases();
  const TLoadCase& auEntry = loads[0];
  const TLoadCase& gapEntry = loads[1];
  const auto newAU = [](int32_t) {
    return ShowModalForm(frmNewAUDataForm, [] { return new TfrmNewAUDataForm(nullptr); });
  };
  const auto newGAP = [](int32_t) {
    return ShowModalForm(frmNewGAPDataForm, [] { return new TfrmNewGAPDataForm(nullptr); });
  };
  struct Case {
    const char* table;  // whose only page is damaged
    const TLoadCase* load;
    std::function<int(int32_t)> open;
    std::string text;
    const char* row = "";  // a catalogue row the lookup finds through its index
  };
  // A lookup through an index reaches the damaged table page when an entry matches. The rows for
  // manufacturer and type therefore carry the 0603 and ABC that StoreVehicle gives its vehicle.
  const Case cases[] = {
      {"VehicleGroups", &auEntry, auEntry.open, auEntry.text},
      {"VehicleGroups", nullptr, newAU, "Die Fahrzeuggruppen konnten nicht gelesen werden."},
      {"Propulsion", &gapEntry, gapEntry.open, gapEntry.text},
      {"Propulsion", nullptr, newGAP, "Die Antriebsarten konnten nicht gelesen werden."},
      {"VehicleManufacturer", &gapEntry, gapEntry.open, gapEntry.text,
       "INSERT INTO VehicleManufacturer (KBA2, Manufacturer) VALUES ('0603', 'x')"},
      {"VehicleType", &gapEntry, gapEntry.open, gapEntry.text,
       "INSERT INTO VehicleType (KBA2, KBA3, Type) VALUES ('0603', 'ABC', 'x')"},
      {"VehicleMode", &gapEntry, gapEntry.open, gapEntry.text,
       "INSERT INTO VehicleMode (KBA1, Mode) VALUES ('0', 'x')"},
  };
  const std::string kept = folder.DatabasePath() + ".kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.load ? " " + std::string(c.load->name) : " new"));
    // The connection is closed around each change to the file: before the copy, so that the file
    // is complete on disk, and before the damage, so that the page is read from disk and not from
    // the connection's cache.
    folder.CloseConnection();
    std::filesystem::copy_file(folder.DatabasePath(), kept,
                               std::filesystem::copy_options::overwrite_existing);
    folder.OpenConnection();
    // A new entry has no stored record, and its open function ignores the 0.
    const int32_t id = c.load ? c.load->store() : 0;
    if (*c.row) Exec(c.row);
    folder.CloseConnection();
    DamageTablePage(folder.DatabasePath(), c.table);
    folder.OpenConnection();
    responder.Clear();
    responder.AnswerForm([](QDialog& form) {
      QCoreApplication::processEvents();
      // The form may have closed itself already while the events were processed.
      if (form.isVisible()) form.reject();
    });
    EXPECT_EQ(c.open(id), mrCancel);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text + "\nDie Datenbankdatei ist beschädigt."});
    // Restoring the copy undoes the damage together with the stored record and the catalogue row,
    // so the next case starts from the same database.
    folder.CloseConnection();
    std::filesystem::copy_file(kept, folder.DatabasePath(),
                               std::filesystem::copy_options::overwrite_existing);
    folder.OpenConnection();
  }
}

// The same dialogs open a readable record as before: the guard is no refusal.
TEST_F(FailedLoad, ReadableRecordsStillOpen) {
  for (const TLoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const int32_t id = c.store();
    responder.Clear();
    bool usable = false;
    responder.AnswerForm([&](QDialog& form) {
      QCoreApplication::processEvents();
      // Checked after the events were processed, so a close that was merely queued would already
      // have taken effect.
      usable = form.isEnabled() && form.isVisible();
    });
    EXPECT_EQ(c.open(id), mrCancel);
    EXPECT_TRUE(usable);
    // Boxes with other texts are tolerated here; what must not appear is the case's own failure
    // text.
    for (const std::string& text : BoxTexts()) EXPECT_NE(text, c.text);
  }
}

}  // namespace
