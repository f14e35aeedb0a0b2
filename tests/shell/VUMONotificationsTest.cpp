#include "VUMONotifications.h"

#include "DateTime.h"
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "ReminderTestSupport.h"
#include "Taubadge.h"
#include "Tdbtoolkit_old.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void Set(const std::string& key, const std::string& value) { ASSERT_TRUE(SetConfigValue(key, value)) << key; }
void Exec(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

// Today is Friday 2025-03-14.
const TDateTime kToday = EncodeDate(2025, 3, 14);
std::string DaysAgo(int days) { return FormatDateTime("yyyy-mm-dd", kToday - days); }

// A receipt into stock ("Anfangsbestand").
void Book(TBadgesBase& badge, int count) {
  badge.Count = count;
  badge.BadgeReasonID = 12;
  badge.BadgeDate = kToday;
  ASSERT_TRUE(badge.InsertBadge());
}
void BookAUBadges(int count, int year) {
  TAUBadge badge;
  badge.BadgeYear = year;
  Book(badge, count);
}
void BookParticleBadges(int count, int32_t color) {
  TParticleBadge badge;
  badge.Color = color;
  Book(badge, count);
}
void AddDevice(int id, const std::string& name, const std::string& nextService,
               const std::string& nextCalibrate) {
  Exec("INSERT INTO Devices (ID, DevName, NextService, NextCalibrate) VALUES (" + std::to_string(id) + ", '" +
       name + "', '" + nextService + "', '" + nextCalibrate + "')");
}
void AddPerson(int id, const std::string& surname, const std::string& lastname, int deleted = 0) {
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (" + std::to_string(id) + ", '" +
       surname + "', '" + lastname + "', " + std::to_string(deleted) + ")");
}
void AddTraining(int personId, int permission, const std::string& nextTraining) {
  Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, LastTraining, NextTraining) VALUES (" +
       std::to_string(personId) + ", " + std::to_string(permission) + ", '2022-01-01', '" + nextTraining +
       "')");
}

const std::string kBackupDue = " Tagen durchgeführt. Bitte führen Sie eine Datensicherung durch!";
const std::string kNoBackup =
    "Es wurde noch keine Datensicherung durchgeführt. Bitte führen Sie eine Datensicherung durch!";

struct TCollectCase {
  const char* name;
  std::function<void()> arrange;
  std::vector<TNotification> expected;
};

const TCollectCase kCases[] = {
    {"AllSwitchesOff", [] { AddPerson(1, "Erna", "Erst"), AddTraining(1, 0, DaysAgo(10)); }, {}},
    {"BackupSevenDaysAgoWithIntervalSeven",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", DaysAgo(7)); },
     {{"Die letzte Datensicherung wurde vor 7" + kBackupDue, {kNotifyBackup, 0}}}},
    {"BackupSixDaysAgoWithIntervalSeven",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", DaysAgo(6)); },
     {}},
    {"IntervalZeroRemindsOnTheDayOfTheBackup",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "0"), Set("LastBackupDate", DaysAgo(0)); },
     {{"Die letzte Datensicherung wurde vor 0" + kBackupDue, {kNotifyBackup, 0}}}},
    {"BackupThousandDaysAgo",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", DaysAgo(1000)); },
     {{"Die letzte Datensicherung wurde vor 1000" + kBackupDue, {kNotifyBackup, 0}}}},
    {"BackupThousandAndOneDaysAgoCountsAsNone",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", DaysAgo(1001)); },
     {{kNoBackup, {kNotifyBackup, 0}}}},
    {"BrokenLastBackupDateCountsAsNone",
     [] { Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", "gestern"); },
     {{kNoBackup, {kNotifyBackup, 0}}}},
    {"ValueThatIsNoNumberCountsAsZero",
     [] {
       Set("BackupWarn", "1"), Set("BackupWarnInterval", "sieben"), Set("LastBackupDate", DaysAgo(3));
       Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "zehn");
       // A switch that is no number is off.
       Set("WarnTraining", "ja"), AddPerson(1, "Erna", "Erst"), AddTraining(1, 0, DaysAgo(1));
     },
     {{"Die letzte Datensicherung wurde vor 3" + kBackupDue, {kNotifyBackup, 0}},
      {"Sie besitzen nur noch 0 AU-Nachweissiegel für das Jahr 2025.", {kNotifyAUBadges, 0}}}},
    {"AUStockEqualToTheThreshold",
     [] {
       Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "5");
       BookAUBadges(5, 2025), BookAUBadges(40, 2024);
     },
     {{"Sie besitzen nur noch 5 AU-Nachweissiegel für das Jahr 2025.", {kNotifyAUBadges, 0}}}},
    {"AUStockOneAboveTheThreshold",
     [] { Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "4"), BookAUBadges(5, 2025); },
     {}},
    // Two bookings of 2,000,000,000 each: the sums pass what 32 bits hold.
    {"AStockPastTwoToTheThirtyOneIsAboveEveryThreshold",
     [] {
       Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "2147483647");
       BookAUBadges(2000000000, 2025), BookAUBadges(2000000000, 2025);
     },
     {}},
    {"AStockBelowMinusTwoToTheThirtyOneShowsWhole",
     [] {
       Set("WarnParticleBadgeInventory", "1"), Set("WarnParticleBadgeInventoryValue", "0");
       BookParticleBadges(-2000000000, pcRed), BookParticleBadges(-2000000000, pcRed);
       BookParticleBadges(1, pcYellow), BookParticleBadges(1, pcGreen);
     },
     {{"Sie besitzen nur noch -4000000000 rote Feinstaubplaketten.", {kNotifyParticleBadges, 0}}}},
    {"AStockThatCannotBeReadRemindsWithZero",
     [] {
       Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "5"), BookAUBadges(10, 2025);
       Exec("ALTER TABLE AUBadge RENAME TO AUBadgeGone");
     },
     {{"Sie besitzen nur noch 0 AU-Nachweissiegel für das Jahr 2025.", {kNotifyAUBadges, 0}}}},
    {"GlueThresholdZeroWithoutSeals",
     [] {
       Set("EnableGlueBadge", "2"), Set("WarnGlueBadgeInventory", "1"),
           Set("WarnGlueBadgeInventoryValue", "0");
     },
     {{"Sie besitzen nur noch 0 KFZ-Klebesiegel.", {kNotifyGlueBadges, 0}}}},
    {"GlueSealsNotManaged",
     [] {
       Set("EnableGlueBadge", "0"), Set("WarnGlueBadgeInventory", "1"),
           Set("WarnGlueBadgeInventoryValue", "5");
     },
     {}},
    {"GAPStockWithGAPSwitchedOff",
     [] {
       Set("WarnGAPBadgeInventory", "1"), Set("WarnGAPBadgeInventoryValue", "5"), Set("GAPActivated", "0");
     },
     {}},
    {"GAPStockWithGAPSwitchedOn",
     [] {
       Set("WarnGAPBadgeInventory", "1"), Set("WarnGAPBadgeInventoryValue", "5"), Set("GAPActivated", "1");
     },
     {{"Sie besitzen nur noch 0 GAP- / GSP-Nachweissiegel.", {kNotifyGAPBadges, 0}}}},
    {"ParticulateRedAndGreenShort",
     [] {
       Set("WarnParticleBadgeInventory", "1"), Set("WarnParticleBadgeInventoryValue", "5");
       BookParticleBadges(3, pcRed), BookParticleBadges(10, pcYellow);
     },
     {{"Sie besitzen nur noch 3 rote Feinstaubplaketten.", {kNotifyParticleBadges, 0}},
      {"Sie besitzen nur noch 0 grüne Feinstaubplaketten.", {kNotifyParticleBadges, 2}}}},
    {"DeviceThirtyDaysOverdueWithNoDaysAhead",
     [] {
       Set("WarnService", "1"), Set("WarnServiceDays", "0");
       AddDevice(4, "Abgastester", DaysAgo(30), DaysAgo(-400));
       // Due tomorrow, and one without a date.
       AddDevice(5, "Rauchgasmessgerät", DaysAgo(-1), DaysAgo(-1));
       AddDevice(6, "Ohne Termin", "1899-12-30", "");
     },
     {{"Für Gerät \"Abgastester\" ist am 12.02.2025 eine Wartung geplant.", {kNotifyDevice, 4}}}},
    {"DeviceDueForMaintenanceAndCalibration",
     [] {
       Set("WarnService", "1"), Set("WarnServiceDays", "14"), Set("WarnCalibration", "1"),
           Set("WarnCalibrationDays", "14");
       AddDevice(7, "Drehzahlmesser", DaysAgo(-14), DaysAgo(0));
       AddDevice(8, "Später", DaysAgo(-15), DaysAgo(-15));
     },
     {{"Für Gerät \"Drehzahlmesser\" ist am 28.03.2025 eine Wartung geplant.", {kNotifyDevice, 7}},
      {"Für Gerät \"Drehzahlmesser\" ist am 14.03.2025 eine Eichung geplant.", {kNotifyDevice, 7}}}},
    {"TrainingsOfOneInspector",
     [] {
       Set("WarnTraining", "1"), Set("WarnTrainingDays", "30"), Set("GAPActivated", "0");
       AddPerson(2, "Erna", "Erst");
       AddTraining(2, 0, DaysAgo(100));
       AddTraining(2, 2, DaysAgo(-30));
       AddTraining(2, 9, DaysAgo(0));
       // GSP while GAP/GSP is off, a date beyond the limit, no date.
       AddTraining(2, 5, DaysAgo(1));
       AddTraining(2, 1, DaysAgo(-31));
       AddTraining(2, 3, "1899-12-30");
       AddPerson(3, "Otto", "Gelöscht", 1), AddTraining(3, 0, DaysAgo(1));
     },
     {{"Für Prüfer \"Erst, Erna\" ist am 04.12.2024 eine OTTO Schulung geplant.", {kNotifyTraining, 2}},
      {"Für Prüfer \"Erst, Erna\" ist am 13.04.2025 eine Diesel über 2,8 t Schulung geplant.",
       {kNotifyTraining, 2}},
      {"Für Prüfer \"Erst, Erna\" ist am 14.03.2025 eine unbekannte Schulung geplant.",
       {kNotifyTraining, 2}}}},
    {"GAPTrainingWithGAPSwitchedOn",
     [] {
       Set("WarnTraining", "1"), Set("WarnTrainingDays", "0"), Set("GAPActivated", "1");
       AddPerson(2, "Erna", "Erst"), AddTraining(2, 4, DaysAgo(1));
     },
     {{"Für Prüfer \"Erst, Erna\" ist am 13.03.2025 eine GAP Schulung geplant.", {kNotifyTraining, 2}}}},
    {"BlocksInTheirOrder",
     [] {
       Set("WarnTraining", "1"), Set("WarnTrainingDays", "0"), AddPerson(2, "Erna", "Erst"),
           AddTraining(2, 0, DaysAgo(1));
       Set("WarnCalibration", "1"), Set("WarnCalibrationDays", "0");
       Set("WarnService", "1"), Set("WarnServiceDays", "0"), AddDevice(9, "Tester", DaysAgo(1), DaysAgo(1));
       Set("WarnParticleBadgeInventory", "1"), Set("WarnParticleBadgeInventoryValue", "0");
       BookParticleBadges(1, pcRed), BookParticleBadges(1, pcGreen);
       Set("GAPActivated", "1"), Set("WarnGAPBadgeInventory", "1"), Set("WarnGAPBadgeInventoryValue", "0");
       Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "0");
       Set("EnableGlueBadge", "1"), Set("WarnGlueBadgeInventory", "1"),
           Set("WarnGlueBadgeInventoryValue", "0");
       Set("BackupWarn", "1"), Set("BackupWarnInterval", "1"), Set("LastBackupDate", DaysAgo(2));
     },
     {{"Die letzte Datensicherung wurde vor 2" + kBackupDue, {kNotifyBackup, 0}},
      {"Sie besitzen nur noch 0 KFZ-Klebesiegel.", {kNotifyGlueBadges, 0}},
      {"Sie besitzen nur noch 0 AU-Nachweissiegel für das Jahr 2025.", {kNotifyAUBadges, 0}},
      {"Sie besitzen nur noch 0 GAP- / GSP-Nachweissiegel.", {kNotifyGAPBadges, 0}},
      {"Sie besitzen nur noch 0 gelbe Feinstaubplaketten.", {kNotifyParticleBadges, 1}},
      {"Für Gerät \"Tester\" ist am 13.03.2025 eine Wartung geplant.", {kNotifyDevice, 9}},
      {"Für Gerät \"Tester\" ist am 13.03.2025 eine Eichung geplant.", {kNotifyDevice, 9}},
      {"Für Prüfer \"Erst, Erna\" ist am 13.03.2025 eine OTTO Schulung geplant.", {kNotifyTraining, 2}}}},
};

void PrintTo(const TCollectCase& c, std::ostream* os) { *os << c.name; }

class CollectNotificationsTest : public ::testing::TestWithParam<TCollectCase> {
 protected:
  CollectNotificationsTest() : dates('-', "yyyy/mm/dd") {
    folder.LoadConfiguration();
    SwitchRemindersOff();
  }
  TestProgramFolder folder;
  TDateFormatScope dates;
};

TEST_P(CollectNotificationsTest, GivesTheDueLinesInOrder) {
  GetParam().arrange();
  // The collection reads the table, not the map the settings went through.
  ConfigMap.clear();
  const std::vector<TNotification> lines = CollectNotifications(kToday + 0.75);
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(line.Text);
  std::vector<std::string> expectedTexts;
  for (const auto& line : GetParam().expected) expectedTexts.push_back(line.Text);
  ASSERT_EQ(texts, expectedTexts);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Entry.Kind, GetParam().expected[i].Entry.Kind) << texts[i];
    EXPECT_EQ(lines[i].Entry.ID, GetParam().expected[i].Entry.ID) << texts[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Reminders, CollectNotificationsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
