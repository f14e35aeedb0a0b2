#include "Vumobadgemigration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "UpgradeTestSupport.h"

namespace {

class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.LoadConfiguration(); }
  void Exec(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

  // AU id with an inspection badge booking (inventory id = detail id = AU id).
  void AddAU(int id, const std::string& date, int plateAssigned, int deleted, bool inspectionBadge) {
    const std::string n = std::to_string(id);
    Exec("INSERT INTO AUs (ID, AUDate, PlateAssigned, Deleted) VALUES (" + n + ", '" + date + "', " +
         std::to_string(plateAssigned) + ", " + std::to_string(deleted) + ");");
    if (inspectionBadge)
      Exec("INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID) VALUES (" + n +
           ", 1, -1, '" + date + "', 6); INSERT INTO InspectionBadge (ID, BIID, AUID, BadgeYear) VALUES (" +
           n + ", " + n + ", " + n + ", 2011);");
  }
  // The AU's vehicle, with plate.
  void GiveVehicle(int au, const std::string& plate) {
    const std::string n = std::to_string(au);
    Exec("INSERT INTO Vehicle (ID, LicensePlate) VALUES (" + n + ", '" + plate +
         "'); UPDATE AUs SET VehicleID = " + n + " WHERE ID = " + n + ";");
  }
  std::string InspectionBadges(int au) {
    return QueryText("SELECT count(*) FROM InspectionBadge WHERE AUID = " + std::to_string(au));
  }
  std::string Bookings(int au) {
    const std::string n = std::to_string(au);
    return QueryText(
        "SELECT (SELECT count(*) FROM InspectionBadge WHERE AUID = " + n +
        ") || '|' || ifnull((SELECT group_concat(b.BadgeTypeID || ':' || b.BadgeDate || ':' || b.Count || "
        "':' || b.BadgeReasonID || ':' || a.BadgeYear, ' ') FROM AUBadge a JOIN BadgesInventory b ON "
        "b.ID = a.BIID WHERE a.AUID = " +
        n + "), '')");
  }

  TestProgramFolder folder;
};

TEST_F(MigrationTest, InspectionBadgesOfAUsFrom2010BecomeAUBadges) {
  AddAU(1, "2011-03-04", 1, 0, true);  // moved
  AddAU(2, "2011-03-05", 1, 0, true);  // has an AU badge already: only deleted
  Exec(
      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID) VALUES (50, 2, -1,"
      " '2011-03-05', 7); INSERT INTO AUBadge (ID, BIID, AUID, BadgeYear) VALUES (50, 50, 2, 2011);");
  AddAU(3, "2011-03-06", 0, 0, true);   // no badge assigned
  AddAU(4, "2011-03-07", 2, 0, true);   // by the registration office
  AddAU(5, "2011-03-08", 1, 1, true);   // deleted
  AddAU(6, "2009-12-31", 1, 0, true);   // before 2010
  AddAU(7, "2011-03-09", 1, 0, false);  // no inspection badge

  std::vector<TUnmigratedAU> left{{99, "old"}};
  EXPECT_EQ(MigrateInspectionBadges(left), TBadgeMigration::Done);
  EXPECT_TRUE(left.empty());
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(Bookings(1), "0|2:2011-03-04:-1:6:2010");
  EXPECT_EQ(QueryText("SELECT count(*) FROM BadgesInventory WHERE ID = 1"), "0");  // removed, not marked
  EXPECT_EQ(Bookings(2), "0|2:2011-03-05:-1:7:2011");
  for (int au : {3, 4, 5, 6}) EXPECT_EQ(Bookings(au), "1|") << au;
  EXPECT_EQ(Bookings(7), "0|");
}

// One AU whose date is no date keeps its booking; the AUs after it are
// moved all the same, and it is named with its plate.
TEST_F(MigrationTest, AnAUWithAnUnreadableDateKeepsItsBadgeAndTheOthersMove) {
  AddAU(1, "2011-03-04", 1, 0, true);
  AddAU(2, "2011-99-04", 1, 0, true);
  GiveVehicle(2, "HB-XY 2");
  AddAU(3, "2012-01-01", 1, 0, true);
  AddAU(4, "2013-13-13", 1, 0, true);  // without a vehicle
  FormatSettings.DateSeparator = '/';
  FormatSettings.ShortDateFormat = "mm/dd/yyyy";
  std::vector<TUnmigratedAU> left;
  EXPECT_EQ(MigrateInspectionBadges(left), TBadgeMigration::Done);
  // The caller's date settings are back.
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yyyy");
  FormatSettings = TFormatSettings();
  EXPECT_EQ(Bookings(1), "0|2:2011-03-04:-1:6:2010");
  EXPECT_EQ(Bookings(2), "1|");
  EXPECT_EQ(Bookings(3), "0|2:2012-01-01:-1:6:2010");
  EXPECT_EQ(Bookings(4), "1|");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].id, 2);
  EXPECT_EQ(left[0].licensePlate, "HB-XY 2");
  EXPECT_EQ(left[1].id, 4);
  EXPECT_EQ(left[1].licensePlate, "");
}

// A booking whose stored values cannot be read is left whole, its removal
// taken back, and the AU is named; the next AU is moved.
TEST_F(MigrationTest, ABookingItCannotReadIsLeftWholeAndNamed) {
  AddAU(1, "2011-03-04", 1, 0, true);
  Exec(
      "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID) VALUES (50, 2, -1,"
      " '2011-03-04', 7); INSERT INTO AUBadge (ID, BIID, AUID, BadgeYear) VALUES (50, 50, 1, 'elf');");
  AddAU(2, "2011-03-05", 1, 0, true);
  std::vector<TUnmigratedAU> left;
  EXPECT_EQ(MigrateInspectionBadges(left), TBadgeMigration::Done);
  EXPECT_EQ(InspectionBadges(1), "1");
  EXPECT_EQ(QueryText("SELECT count(*) FROM BadgesInventory WHERE ID = 1"), "1");
  EXPECT_EQ(Bookings(2), "0|2:2011-03-05:-1:6:2010");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, 1);
}

// A read, a removal, a booking or an AU's commit refused fails the whole
// migration: the AU's part is undone, the caller rolls back the rest.
TEST_F(MigrationTest, ARefusedStepFailsTheMigration) {
  struct Case {
    const char* name;
    std::function<void()> refuse;
  };
  std::unique_ptr<TReadFaults> faults;
  const Case cases[] = {
      {"the removal",
       [&] {
         Exec(
             "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.InspectionBadge BEGIN SELECT RAISE(ABORT, "
             "'x'); END");
       }},
      {"the booking",
       [&] {
         Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.AUBadge BEGIN SELECT RAISE(ABORT, 'x'); END");
       }},
      {"the AU's commit",
       [&] {
         faults = std::make_unique<TReadFaults>(std::vector<std::string>{"RELEASE VUMO_LEVEL_1"});
         faults->Arm(1);
       }},
      {"the lookup of its inspection badge",
       [&] {
         faults = std::make_unique<TReadFaults>();
         faults->Arm(2);  // after the AU query
       }},
      {"the lookup of an AU badge it has",
       [&] {
         faults = std::make_unique<TReadFaults>(std::vector<std::string>{"SELECT BIID FROM AUBADGE"});
         faults->Arm(1);
       }},
  };
  AddAU(1, "2011-03-04", 1, 0, true);
  AddAU(2, "2011-03-05", 1, 0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bookings(1) + Bookings(2);
    {
      // As the step runs it: inside its transaction.
      TDBTransaction step;
      ASSERT_TRUE(step.Started());
      c.refuse();
      std::vector<TUnmigratedAU> left;
      EXPECT_EQ(MigrateInspectionBadges(left), TBadgeMigration::Failed);
      if (faults) {
        EXPECT_TRUE(faults->Fired());
      }
      faults.reset();
      EXPECT_EQ(Bookings(1), "1|") << "the first AU's part is undone";
    }
    TDBToolkit().Exec("DROP TRIGGER IF EXISTS temp.refuse");
    EXPECT_EQ(Bookings(1) + Bookings(2), before);
  }
}

TEST_F(MigrationTest, FailedQueryChangesNothing) {
  AddAU(1, "2011-03-04", 1, 0, true);
  Exec("ALTER TABLE AUs RENAME TO AUs_away;");
  std::vector<TUnmigratedAU> left;
  EXPECT_EQ(MigrateInspectionBadges(left), TBadgeMigration::Failed);
  EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge"), "1");
}

}  // namespace
