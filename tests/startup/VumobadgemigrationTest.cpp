#include "Vumobadgemigration.h"

#include <gtest/gtest.h>

#include <string>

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

  EXPECT_EQ(MigrateInspectionBadges(), TBadgeMigration::Done);
  EXPECT_FALSE(DBInTransaction());
  EXPECT_EQ(Bookings(1), "0|2:2011-03-04:-1:6:2010");
  EXPECT_EQ(QueryText("SELECT count(*) FROM BadgesInventory WHERE ID = 1"), "0");  // removed, not marked
  EXPECT_EQ(Bookings(2), "0|2:2011-03-05:-1:7:2011");
  for (int au : {3, 4, 5, 6}) EXPECT_EQ(Bookings(au), "1|") << au;
  EXPECT_EQ(Bookings(7), "0|");
}

TEST_F(MigrationTest, UnreadableDateStopsWithTheEarlierAUsMigrated) {
  AddAU(1, "2011-03-04", 1, 0, true);
  AddAU(2, "2011-99-04", 1, 0, true);
  AddAU(3, "2012-01-01", 1, 0, true);
  FormatSettings.DateSeparator = '/';
  FormatSettings.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(MigrateInspectionBadges(), TBadgeMigration::Stopped);
  // The caller's date settings are back.
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yyyy");
  FormatSettings = TFormatSettings();
  EXPECT_EQ(Bookings(1), "0|2:2011-03-04:-1:6:2010");
  EXPECT_EQ(Bookings(2), "1|");
  EXPECT_EQ(Bookings(3), "1|");
}

TEST_F(MigrationTest, FailedQueryChangesNothing) {
  AddAU(1, "2011-03-04", 1, 0, true);
  Exec("ALTER TABLE AUs RENAME TO AUs_away;");
  EXPECT_EQ(MigrateInspectionBadges(), TBadgeMigration::Stopped);
  EXPECT_EQ(QueryText("SELECT count(*) FROM InspectionBadge"), "1");
}

}  // namespace
