// The reads the windows ask of the records besides their paged lists: the
// audit lists, the audit dates to choose from, what the reminders find due
// and an AU's guideline. Each gives its rows in the stored order, an empty
// database none, and a failed read is told and leaves no rows.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "Lists.h"
#include "Tautoolkit.h"

namespace {

void Exec(const std::string& sql) { EXPECT_TRUE(TDBToolkit().Exec(sql)) << sql; }

void AddAudits(const char* audits, const char* answers) {
  const std::string a = audits;
  const std::string r = answers;
  Exec("INSERT INTO " + a + " (ID, RevDate, LastChanged) VALUES (1, '2025-02-01', '2025-02-03')");
  Exec("INSERT INTO " + a + " (ID, RevDate, LastChanged) VALUES (2, '2025-06-01', '2025-06-01')");
  Exec("INSERT INTO " + a + " (ID, RevDate, LastChanged) VALUES (3, '2024-11-30', '2025-01-05')");
  // Stored out of question order; audit 2 has no answers.
  Exec("INSERT INTO " + r + " (RevisionID, QuestionID, Answer) VALUES (1, 2, 0)");
  Exec("INSERT INTO " + r + " (RevisionID, QuestionID, Answer) VALUES (1, 1, 1)");
  Exec("INSERT INTO " + r + " (RevisionID, QuestionID, Answer) VALUES (3, 1, 2)");
  Exec("INSERT INTO " + r + " (RevisionID, QuestionID, Answer) VALUES (3, 2, NULL)");
}

// A read's rows as the texts of their members, in order.
using TCells = std::vector<std::vector<std::string>>;

std::vector<std::string> CellsOf(const TAuditRow& r) {
  std::vector<std::string> cells = {std::to_string(r.id), r.date, r.lastChanged};
  cells.insert(cells.end(), r.answers.begin(), r.answers.end());
  return cells;
}
std::vector<std::string> CellsOf(const TAuditDate& r) { return {std::to_string(r.id), r.date}; }
std::vector<std::string> CellsOf(const TDeviceDue& r) { return {std::to_string(r.id), r.name, r.date}; }
std::vector<std::string> CellsOf(const TTrainingDue& r) {
  return {std::to_string(r.personId), r.surname, r.lastname, std::to_string(r.permission), r.date};
}

// A read into typed rows as cells; as many rows as cells held before stand
// in the rows before the read.
template <class Row>
std::function<bool(TCells&)> Cells(std::function<bool(std::vector<Row>&)> load) {
  return [load](TCells& cells) {
    std::vector<Row> rows(cells.size());
    const bool read = load(rows);
    cells.clear();
    for (const Row& row : rows) cells.push_back(CellsOf(row));
    return read;
  };
}

// ID, audit date, last change, the answers.
const TCells kAuditList = {
    {"1", "01.02.2025", "03.02.2025", "ja", "nein"},
    {"3", "30.11.2024", "05.01.2025", "", ""},
};

const TCells kAuditDates = {
    {"2", "01.06.2025"},
    {"1", "01.02.2025"},
    {"3", "30.11.2024"},
};

// The reminders look ten days ahead of 2026-03-01.
const TDateTime kLimit = EncodeDate(2026, 3, 11);

void AddDevices() {
  // Due on the limit, after it, never set, overdue.
  Exec(
      "INSERT INTO Devices (ID, DevName, NextService, NextCalibrate) VALUES (1, 'A', '2026-03-11', "
      "'2026-03-12')");
  Exec(
      "INSERT INTO Devices (ID, DevName, NextService, NextCalibrate) VALUES (2, 'B', '2026-03-12', "
      "'1899-12-30')");
  Exec(
      "INSERT INTO Devices (ID, DevName, NextService, NextCalibrate) VALUES (3, 'C', '1899-12-30', "
      "'2025-12-01')");
  Exec(
      "INSERT INTO Devices (ID, DevName, NextService, NextCalibrate) VALUES (4, 'D', '2026-01-02', "
      "'2026-03-01')");
}

void AddTrainings() {
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (1, 'Karl', 'Meier', 0)");
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (2, 'Gone', 'Away', 1)");
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (3, 'Ute', 'Busch', 0)");
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (4, 'Nie', 'Geplant', 0)");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (1, 0, "
      "'2026-03-11')");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (2, 0, "
      "'2026-03-01')");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (3, 4, "
      "'2026-02-01')");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (3, 1, "
      "'2026-03-12')");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (1, 3, "
      "'2025-01-01')");
  Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, NextTraining) VALUES (4, 2, "
      "'1899-12-30')");
}

// The guideline as a row, so that it reads as the lists do.
bool ReadGuideline(int32_t au, TCells& rows) {
  int32_t guideline = -1;
  const TLoadResult found = TAUToolkit().LoadGuideline(au, guideline);
  rows.clear();
  if (found) rows.push_back({std::to_string(guideline)});
  return !found.IsFailed();
}

struct TReadCase {
  const char* name;
  std::function<void()> seed;
  std::function<bool(TCells&)> read;
  TCells rows;  // what the seeded database gives, in order
};

const TReadCase kReads[] = {
    {"AUAuditList", [] { AddAudits("Revisions", "RevisionAnswers"); },
     Cells<TAuditRow>([](auto& rows) { return LoadAuditList(TDBToolkit(), TAuditKind::AU, rows); }),
     kAuditList},
    {"GAPGSPAuditList", [] { AddAudits("GAPRevisions", "GAPRevisionAnswers"); },
     Cells<TAuditRow>([](auto& rows) { return LoadAuditList(TDBToolkit(), TAuditKind::GAPGSP, rows); }),
     kAuditList},
    {"AUAuditDates", [] { AddAudits("Revisions", "RevisionAnswers"); },
     Cells<TAuditDate>([](auto& rows) { return LoadAuditDates(TDBToolkit(), TAuditKind::AU, rows); }),
     kAuditDates},
    {"GAPGSPAuditDates", [] { AddAudits("GAPRevisions", "GAPRevisionAnswers"); },
     Cells<TAuditDate>([](auto& rows) { return LoadAuditDates(TDBToolkit(), TAuditKind::GAPGSP, rows); }),
     kAuditDates},
    {"ServicesDue",
     AddDevices,
     Cells<TDeviceDue>(
         [](auto& rows) { return LoadDevicesDue(TDBToolkit(), TDeviceDuty::Service, kLimit, rows); }),
     {{"1", "A", "11.03.2026"}, {"4", "D", "02.01.2026"}}},
    {"CalibrationsDue",
     AddDevices,
     Cells<TDeviceDue>(
         [](auto& rows) { return LoadDevicesDue(TDBToolkit(), TDeviceDuty::Calibration, kLimit, rows); }),
     {{"3", "C", "01.12.2025"}, {"4", "D", "01.03.2026"}}},
    {"TrainingsDue",
     AddTrainings,
     Cells<TTrainingDue>([](auto& rows) { return LoadTrainingsDue(TDBToolkit(), kLimit, rows); }),
     // The person's ID, surname, last name, permission, date.
     {{"1", "Karl", "Meier", "0", "11.03.2026"},
      {"1", "Karl", "Meier", "3", "01.01.2025"},
      {"3", "Ute", "Busch", "4", "01.02.2026"}}},
    {"Guideline",
     [] { Exec("INSERT INTO AUs (ID, Guideline) VALUES (7, 4)"); },
     [](TCells& rows) { return ReadGuideline(7, rows); },
     {{"4"}}},
    {"GuidelineNoNumber",
     [] { Exec("INSERT INTO AUs (ID, Guideline) VALUES (7, '')"); },
     [](TCells& rows) { return ReadGuideline(7, rows); },
     {{"0"}}},
};

void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.name; }

class WindowReads : public ::testing::TestWithParam<TReadCase> {
 protected:
  TestProgramFolder folder;
};

TEST_P(WindowReads, GiveTheStoredRowsInOrder) {
  GetParam().seed();
  TCells rows;
  ASSERT_TRUE(GetParam().read(rows));
  EXPECT_EQ(rows, GetParam().rows);
}

TEST_P(WindowReads, GiveNoRowsOfAnEmptyDatabase) {
  TCells rows = {{"left over"}};
  ASSERT_TRUE(GetParam().read(rows));
  EXPECT_TRUE(rows.empty());
}

TEST_P(WindowReads, TellAFailedRead) {
  GetParam().seed();
  TCells rows;
  TReadFaults faults;
  ASSERT_TRUE(GetParam().read(rows));
  ASSERT_EQ(faults.Reads(), 1) << "one read";
  faults.Arm(1);
  EXPECT_FALSE(GetParam().read(rows));
  EXPECT_TRUE(faults.Fired());
  EXPECT_TRUE(rows.empty()) << "no rows of a failed read";
}

INSTANTIATE_TEST_SUITE_P(All, WindowReads, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
