// The failure boxes of the windows say why a store failed: another
// program's lock, a full disk, a read-only file, a file deleted meanwhile.
// Each fault comes while the window is open, before the user's command.
#include "NewDeviceDataForm.h"
#include "PersonDataForm.h"

#include "MasterDataTestSupport.h"
#include "Sqlclass.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Declared ahead because the two structs take a reference to the fixture, while the fixture's
// parameter type needs both structs to be complete.
class FailureCause;

// One way to make a store fail. cause is a plain function pointer, so its lambda can capture
// nothing and reaches the database and the lock through test.
struct TFault {
  // Becomes part of the test's name, as does the command's name, so letters, digits and
  // underscores are what fits.
  const char* name;
  void (*cause)(FailureCause& test);
  const char* text;  // the line the box adds
};

struct TStoreCommand {
  const char* name;
  // Opens the window, lets fault come, gives the command and closes the window.
  void (*run)(FailureCause& test, const std::function<void()>& fault);
  const char* text;  // the box's own first line
};

// Runs each command against each fault, 2 times 4 tests, with a fresh fixture for each. That
// matters because the faults leave the database locked, full, read-only or gone.
class FailureCause : public MasterDataTest,
                     public ::testing::WithParamInterface<std::tuple<TStoreCommand, TFault>> {
 public:
  using MasterDataTest::folder;
  using MasterDataTest::responder;

  // Gives the persons window a record that can be deleted.
  FailureCause() {
    Exec(
        "INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) VALUES ('Max', "
        "'Muster', 1, 1, 0)");
  }

  // Writes no longer get room: each needs more than the file may grow.
  void FillTheDisk() {
    // Created while the file may still grow. A small row could fit into free space of an existing
    // page, so the triggers make each write to the two tables drag a blob of 1000000 bytes along,
    // some 245 pages if a page has 4096 bytes.
    Exec("CREATE TABLE Filler (Data blob)");
    for (const char* table : {"Devices", "Persons"})
      for (const char* event : {"INSERT", "UPDATE"})
        Exec(std::string("CREATE TEMP TRIGGER \"fill_") + table + event + "\" BEFORE " + event + " ON main." +
             table + " BEGIN INSERT INTO Filler VALUES (zeroblob(1000000)); END");
    // Read after the table and the triggers exist, so that the limit set below equals the size the
    // file has now.
    const TDBRowList pages = Rows("PRAGMA page_count");
    ASSERT_EQ(pages.size(), 1u);
    Exec("PRAGMA max_page_count = " + pages[0].at("page_count"));
  }

  // Kept in the fixture because the lock must outlive the fault function that takes it.
  std::unique_ptr<TOtherProgramLock> lock;
};

// Deleted removes a file that is still open, which POSIX systems allow: the connection keeps its
// handle although the name is gone.
const TFault kFaults[] = {
    {"Locked",
     [](FailureCause& t) {
       t.lock = std::make_unique<TOtherProgramLock>(t.folder.DatabasePath());
       ASSERT_TRUE(t.lock->Held());
     },
     "Die Datenbank ist durch ein anderes Programm gesperrt."},
    {"DiskFull", [](FailureCause& t) { t.FillTheDisk(); }, "Der Datenträger der Datenbank ist voll."},
    {"ReadOnly", [](FailureCause& t) { ASSERT_TRUE(DBConnection->OpenReadOnly(t.folder.DatabasePath())); },
     "Die Datenbank ist schreibgeschützt."},
    {"Deleted", [](FailureCause& t) { ASSERT_TRUE(fs::remove(t.folder.DatabasePath())); },
     "Die Datenbankdatei ist nicht mehr vorhanden."},
};

const TStoreCommand kCommands[] = {
    {"NewDevice",
     [](FailureCause& t, const std::function<void()>& fault) {
       t.responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmNewDeviceDataForm&>(form);
         f.edtGeraeteName->setText("AMX 5000");
         f.edtHersteller->setText("Bosch");
         // Comes after the typing and right before the click, so that the store is what meets the
         // fault and not the opening of the window.
         fault();
         f.btnOK->click();
         EXPECT_TRUE(f.isVisible()) << "stays open with what was typed";
       });
       ShowModalForm(frmNewDeviceDataForm, [] { return new TfrmNewDeviceDataForm(nullptr); });
     },
     "Eintragen der Gerätedaten fehlgeschlagen."},
    {"DeletePerson",
     [](FailureCause& t, const std::function<void()>& fault) {
       t.responder.AnswerForm([&](QDialog& form) {
         auto& f = static_cast<TfrmPersons&>(form);
         // Row 0 holds the captions, so 1 is the first person.
         f.sgPersons->SetRow(1);
         fault();
         f.btnLoeschen->click();
       });
       // Queued before the window opens, as the question appears while the delete button is being
       // handled.
       t.responder.Answer(mrOk);  // "Person wirklich löschen?"
       OpenPersonsWindow(nullptr);
     },
     "Person konnte nicht gelöscht werden."},
};

TEST_P(FailureCause, TheBoxAddsTheCauseToItsText) {
  const auto& [command, fault] = GetParam();
  command.run(*this, [&] { fault.cause(*this); });
  // Gives the database free again before the fixture is taken down. For the other faults the
  // pointer is empty and this does nothing.
  lock.reset();
  const std::vector<std::string> boxes = BoxTexts();
  const std::string expected = std::string(command.text) + "\n" + fault.text;
  // Searches the list instead of comparing it, since DeletePerson also records its question. For
  // DeletePerson with DiskFull the box looked for is "Person konnte nicht gelöscht werden.\nDer
  // Datenträger der Datenbank ist voll."
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), expected), boxes.end())
      << "boxes: " << ::testing::PrintToString(boxes);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailureCause,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                           // Gives names such as DeletePerson_DiskFull.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
