/*
 * Checks the operations that store, load, change and delete a whole AU with its vehicle, inspector
 * and badge bookings, and the vehicle searches beside them. The AU tests start from a bundle
 * without findings, change something in it and compare the return code, the bundle and the rows.
 * Triggers make single statements fail, and a text snapshot of the tables shows whether anything
 * was left behind. The searches run against stored cars, and one test compares their results with
 * and without the search tables. Clock and settings are fixed by the fixture, since masks,
 * duplicates and bookings depend on them.
 */
#include "Tautoolkit.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"

#include <algorithm>

namespace {

class TAUToolkitTest : public ::testing::Test {
 protected:
  // The configuration has to be loaded before the two settings are changed. With 0 the import
  // refuses duplicates and glue seals are off; single tests switch these over.
  TAUToolkitTest() {
    folder.LoadConfiguration();
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("EnableGlueBadge", "0");
    // Today is 2024-06-15 for every test, with 0.4 of a day, 09:36, on top, so a comparison by
    // date has a time of day to deal with.
    SetClock([] { return EncodeDate(2024, 6, 15) + 0.4; });
  }
  // The clock is set outside the fixture object, so it has to be given back, or later tests would
  // run on the fixed day.
  ~TAUToolkitTest() override { SetClock({}); }

  // A complete record: its mask is 0.
  static TAUInfo Complete() {
    TAUInfo info;
    TVehicle& v = info.Vehicle;
    v.LicensePlate = "B-AB 123";
    v.VINs.Add({"WVWZZZ1JZXW000001", 2});
    v.KBA2 = "0603";
    v.KBA3 = "123";
    v.VehicleGroupID = 2;
    v.InitialRegistration = EncodeDate(2015, 6, 1);
    v.EmissionCode = "0456";
    v.HasNoEmissionCode = false;
    v.HasNoRegistration = false;
    TAU& au = info.AU;
    au.AUResult = 1;
    au.PlateAssigned = 1;
    au.Guideline = 4;
    // A car before 2010-01-01, so its booking goes to InspectionBadge; tests that want an AUBadge
    // row for a car move the date to 2010 or later.
    au.AUDate = EncodeDate(2009, 5, 5);
    // Validity is judged by year against the AU year 2009: 2012-12-01 still passes, while
    // 2013-01-01 and 2008-12-01 do not. 2011 lies inside that range.
    au.PlateUntil = EncodeDate(2011, 5, 1);
    // The mask computation accepts this ID without a person being stored first.
    au.InspectorID = 1;
    return info;
  }
  int32_t StorePerson(const std::string& ident, bool isDefault = false) {
    TPerson p;
    p.Lastname = "Prüfer " + ident;
    p.IdentString = ident;
    EXPECT_TRUE(p.InsertRecord());
    if (isDefault) {
      EXPECT_TRUE(p.SetDefault());
    }
    return p.ID;
  }
  // Gives the first column of the first row as a number, so it serves any query with one column,
  // not only COUNT. -1 stands for a Select that returned false. SUM over no rows is NULL in SQL,
  // so the queries that may match none wrap it in COALESCE.
  int Count(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    if (!db.Select(sql, rows, params)) return -1;
    return std::stoi(rows[0].begin()->second);
  }
  std::string Value(const std::string& sql, const TSQLParams& params = {}) {
    TDBRowList rows;
    if (!db.Select(sql, rows, params)) return "<none>";
    return rows[0].begin()->second;
  }
  // A glue seal in stock, then issued to the AU, as the badge window books it.
  int32_t AssignGlueSeal(int32_t auId) {
    // Two stock movements and one seal: the receipt of +1 hangs on BIID, the issue of -1 on BIAID.
    // The two sum to 0 in stock until the issue is taken back.
    int32_t receipt = 0, issue = 0, seal = 0;
    EXPECT_TRUE(db.InsertGetId("BadgesInventory",
                               {{"BadgeTypeID", "3"},
                                {"Count", "1"},
                                {"BadgeReasonID", "12"},
                                {"Deleted", "0"},
                                {"BadgeDate", "2019-01-01"}},
                               receipt));
    EXPECT_TRUE(db.InsertGetId("BadgesInventory",
                               {{"BadgeTypeID", "3"},
                                {"Count", "-1"},
                                {"BadgeReasonID", "7"},
                                {"Deleted", "0"},
                                {"BadgeDate", "2019-01-02"}},
                               issue));
    EXPECT_TRUE(db.InsertGetId("GlueBadge",
                               {{"BIID", std::to_string(receipt)},
                                {"BIAID", std::to_string(issue)},
                                {"AUID", std::to_string(auId)},
                                {"ParticleBadgeID", "0"},
                                {"NumberPrefix", "K"},
                                {"BadgeNumber", "17"}},
                               seal));
    return seal;
  }
  // Every table the storing operations write, to compare before and after.
  std::string Snapshot() {
    // The rows are read in rowid order so that equal contents give equal text. Tables outside the
    // list, such as Devices, can change without showing here, which the failure test uses.
    std::string all;
    for (const char* table : {"AUs", "Vehicle", "VINs", "VehicleExtInfo", "BadgesInventory",
                              "InspectionBadge", "AUBadge", "GlueBadge"}) {
      TDBRowList rows;
      db.Select(std::string("SELECT * FROM ") + table + " ORDER BY rowid", rows);
      all += std::string(table) + ":";
      for (const auto& row : rows)
        for (const auto& [column, value] : row) all += column + "=" + value + ",";
      all += "\n";
    }
    return all;
  }
  void Refuse(const std::string& table) {
    // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open, so rows
    // written earlier vanish only if the toolkit rolls them back itself. The trigger name carries
    // the table, so a test can drop it again.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
  TAUToolkit toolkit;
};

// --- incomplete-record mask ----------------------------------------------

TEST_F(TAUToolkitTest, IncompleteMaskFindings) {
  struct Case {
    const char* name;
    void (*apply)(TAUInfo&);
    uint32_t expected;
  };
  // The cases sit on the edges of each rule: six characters of VIN after trimming are too few and
  // seven are enough; groups 8 and 100 pass while 9, 99 and 102 do not; a registration on
  // 1920-01-02 passes, one on 1920-01-01 or on the fixed today does not. The expected value is the
  // whole mask, so a second finding beside the wanted one fails the case.
  const Case cases[] = {
      {"complete", [](TAUInfo&) {}, 0},
      {"no VIN", [](TAUInfo& i) { i.Vehicle.VINs = VINList(); }, 0x2},
      {"VIN of six after trimming", [](TAUInfo& i) { i.Vehicle.VINs.At(0).vin = "  ABCDEF \t"; }, 0x2},
      {"VIN of seven", [](TAUInfo& i) { i.Vehicle.VINs.At(0).vin = "ABCDEFG"; }, 0},
      {"no plate", [](TAUInfo& i) { i.Vehicle.LicensePlate = "   "; }, 0x4},
      {"no plate without registration",
       [](TAUInfo& i) {
         // An empty plate counts as a finding only for a vehicle that has a registration.
         i.Vehicle.LicensePlate = "";
         i.Vehicle.HasNoRegistration = true;
       },
       0},
      {"group 0", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 0; }, 0x8},
      {"group 9", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 9; }, 0x8},
      {"group 99", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 99; }, 0x8},
      {"group 102", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 102; }, 0x8},
      {"group 8", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 8; }, 0},
      {"group 100", [](TAUInfo& i) { i.Vehicle.VehicleGroupID = 100; }, 0},
      {"first registration today",
       [](TAUInfo& i) { i.Vehicle.InitialRegistration = EncodeDate(2024, 6, 15); }, 0x10},
      {"no first registration", [](TAUInfo& i) { i.Vehicle.InitialRegistration = 0; }, 0x10},
      {"first registration 1920-01-01",
       [](TAUInfo& i) { i.Vehicle.InitialRegistration = EncodeDate(1920, 1, 1); }, 0x10},
      {"first registration 1920-01-02",
       [](TAUInfo& i) { i.Vehicle.InitialRegistration = EncodeDate(1920, 1, 2); }, 0},
      {"KBA2 missing", [](TAUInfo& i) { i.Vehicle.KBA2 = " "; }, 0x20},
      {"KBA2 too long", [](TAUInfo& i) { i.Vehicle.KBA2 = "12345"; }, 0x20},
      {"KBA3 missing", [](TAUInfo& i) { i.Vehicle.KBA3 = ""; }, 0x40},
      {"KBA3 too long", [](TAUInfo& i) { i.Vehicle.KBA3 = "1234"; }, 0x40},
      {"result 3", [](TAUInfo& i) { i.AU.AUResult = 3; }, 0x80},
      {"result -1", [](TAUInfo& i) { i.AU.AUResult = -1; }, 0x80},
      {"repaired without failure", [](TAUInfo& i) { i.AU.AUResult = 2; }, 0x80 | 0x1000000},
      {"repaired with failure",
       [](TAUInfo& i) {
         // Result 2 needs a recorded failure. Without one both 0x80 and 0x1000000 are set; with
         // bit 0x2 the record is complete.
         i.AU.AUResult = 2;
         i.AU.AUResultBitMask = 0x2;
       },
       0},
      {"failed without failure", [](TAUInfo& i) { i.AU.AUResult = 0; }, 0x80},
      {"failed with 0x100100",
       [](TAUInfo& i) {
         i.AU.AUResult = 0;
         // 0x100 alone is enough to explain a failed result, as the next case shows, but together
         // with 0x100000 the result is reported as invalid.
         i.AU.AUResultBitMask = 0x100100;
       },
       0x80},
      {"failed with 0x100",
       [](TAUInfo& i) {
         i.AU.AUResult = 0;
         i.AU.AUResultBitMask = 0x100;
       },
       0},
      {"passed with 0x2", [](TAUInfo& i) { i.AU.AUResultBitMask = 0x2; }, 0x80},
      {"passed with 0x100", [](TAUInfo& i) { i.AU.AUResultBitMask = 0x100; }, 0},
      {"badge value 3", [](TAUInfo& i) { i.AU.PlateAssigned = 3; }, 0x100},
      {"badge value -1", [](TAUInfo& i) { i.AU.PlateAssigned = -1; }, 0x100},
      {"badge without validity", [](TAUInfo& i) { i.AU.PlateUntil = 0; }, 0x200},
      {"no badge, no validity",
       [](TAUInfo& i) {
         i.AU.PlateAssigned = 0;
         // An empty validity is a finding even where no badge was assigned.
         i.AU.PlateUntil = 0;
       },
       0x200},
      {"validity year + 4", [](TAUInfo& i) { i.AU.PlateUntil = EncodeDate(2013, 1, 1); }, 0x200},
      {"validity year + 3", [](TAUInfo& i) { i.AU.PlateUntil = EncodeDate(2012, 12, 1); }, 0},
      {"validity before the AU year", [](TAUInfo& i) { i.AU.PlateUntil = EncodeDate(2008, 12, 1); }, 0x200},
      {"guideline 5 is not judged",
       [](TAUInfo& i) {
         i.AU.Guideline = 5;
         // The same empty validity that gives 0x200 under guideline 4 is not reported under
         // guideline 5.
         i.AU.PlateUntil = 0;
       },
       0},
      {"motorcycle is not judged",
       [](TAUInfo& i) {
         i.Vehicle.VehicleGroupID = 101;
         // Group 101 is a valid group, so 0x8 stays clear, and it is spared the validity rule as
         // well.
         i.AU.PlateUntil = 0;
       },
       0},
      {"no inspector",
       [](TAUInfo& i) {
         i.AU.InspectorID = 0;
         // No person with this identity and no default person is stored, so the inspector stays
         // unknown.
         i.Person.IdentString = "XY";
       },
       0x1},
      {"several at once",
       [](TAUInfo& i) {
         i.Vehicle.VINs = VINList();
         i.Vehicle.VehicleGroupID = 0;
       },
       0x2 | 0x8},
  };
  for (const auto& c : cases) {
    // A new bundle per case, because the mask computation itself writes to the bundle: it pads
    // keys and fills in the inspector.
    TAUInfo info = Complete();
    c.apply(info);
    EXPECT_EQ(toolkit.ComputeIncompleteMask(info), c.expected) << c.name;
  }
}

TEST_F(TAUToolkitTest, IncompleteMaskPadsTheKeys) {
  TAUInfo info = Complete();
  // The padding is done in the caller's record: "12" is filled with zeros to four characters, "7"
  // to three. A key that is already too long is reported and left as it was, as shown below.
  info.Vehicle.KBA2 = "12";
  info.Vehicle.KBA3 = "7";
  EXPECT_EQ(toolkit.ComputeIncompleteMask(info), 0u);
  EXPECT_EQ(info.Vehicle.KBA2, "0012");
  EXPECT_EQ(info.Vehicle.KBA3, "007");

  info.Vehicle.KBA2 = "12345";
  EXPECT_EQ(toolkit.ComputeIncompleteMask(info), 0x20u);
  EXPECT_EQ(info.Vehicle.KBA2, "12345");
}

TEST_F(TAUToolkitTest, IncompleteMaskFindsTheInspector) {
  TAUInfo noOne = Complete();
  noOne.AU.InspectorID = 0;
  noOne.Person.IdentString = "UNBEKANNT";
  EXPECT_EQ(toolkit.ComputeIncompleteMask(noOne), 0x1u);
  EXPECT_EQ(noOne.AU.InspectorID, 0);
  EXPECT_EQ(noOne.Person.ID, 0);

  // The text searched later, PR007, is only the end of this stored identity, so the lookup has to
  // match part of it.
  const int32_t known = StorePerson("WERK-PR007");
  const int32_t fallback = StorePerson("CHEF", true);

  TAUInfo bundlePerson = Complete();
  bundlePerson.AU.InspectorID = 0;
  // An ID already in the bundle is taken as it is; no person was stored under 42 here, and the
  // default is not used either.
  bundlePerson.Person.ID = 42;
  EXPECT_EQ(toolkit.ComputeIncompleteMask(bundlePerson), 0u);
  EXPECT_EQ(bundlePerson.AU.InspectorID, 42);

  struct Case {
    const char* name;
    const char* ident;
    int32_t expected;
  };
  // If the percent sign worked as a wildcard, it could match the other stored person and would not
  // have to fall to the default. Empty and blank text name nobody and take the default as well.
  const Case cases[] = {
      {"by identity", "PR007", known},
      {"unknown identity takes the default", "NIEMAND", fallback},
      {"empty identity takes the default", "", fallback},
      {"blank identity takes the default", "  ", fallback},
      {"percent takes the default", "%", fallback},
  };
  for (const auto& c : cases) {
    TAUInfo info = Complete();
    info.AU.InspectorID = 0;
    info.Person.IdentString = c.ident;
    EXPECT_EQ(toolkit.ComputeIncompleteMask(info), 0u) << c.name;
    EXPECT_EQ(info.AU.InspectorID, c.expected) << c.name;
    EXPECT_EQ(info.Person.ID, c.expected) << c.name;
  }
}

// A lookup that fails at any of its reads is told as failed, never as an AU
// without inspector, and the default does not stand in for an identity that
// could not be looked up.
TEST_F(TAUToolkitTest, IncompleteMaskTellsAFailedInspectorLookup) {
  StorePerson("WERK-PR007");
  StorePerson("CHEF", true);
  // PR007 is found by identity, while NIEMAND goes on to the default person, so the reads on both
  // ways are covered.
  for (const char* ident : {"PR007", "NIEMAND"}) {
    SCOPED_TRACE(ident);
    const auto judge = [&](TLoadResult& lookup) {
      TAUInfo info = Complete();
      info.AU.InspectorID = 0;
      info.Person.IdentString = ident;
      const uint32_t mask = toolkit.ComputeIncompleteMask(info, &lookup);
      return std::make_pair(mask, info.AU.InspectorID);
    };
    // Starts as Failed, so that Loaded has to be written by the call.
    TLoadResult lookup = TLoadResult::Failed;
    int32_t reads = 0;
    {
      // An undisturbed run counts the reads the lookup makes. The block ends this counter before
      // the loop arms new ones.
      TReadFaults faults;
      EXPECT_EQ(judge(lookup).first, 0u);
      EXPECT_EQ(lookup, TLoadResult::Loaded);
      reads = faults.Reads();
    }
    ASSERT_GT(reads, 0);
    // Each round makes the read with that number fail, so every read of the undisturbed run has
    // its turn. Mask and inspector both stay 0: bit 0x1 would claim that nobody was found, though
    // the search was not completed.
    for (int32_t k = 1; k <= reads; ++k) {
      TReadFaults faults;
      faults.Arm(k);
      EXPECT_EQ(judge(lookup), std::make_pair(0u, 0)) << "read " << k;
      EXPECT_EQ(lookup, TLoadResult::Failed) << "read " << k;
    }
  }
}

TEST_F(TAUToolkitTest, IncompleteMaskTexts) {
  struct Case {
    uint32_t mask;
    const char* text;
  };
  // Texts follow the order of the bits and are joined with a comma. The bits 0x80 and 0x1000000
  // share one text, which appears once and ahead of the text for 0x400, as the case with 0x40
  // shows. Bits without a text, such as 0x800 or 0x2000000, give an empty result.
  const Case cases[] = {
      {0x1, "Prüfer konnte nicht ermittelt werden"},
      {0x2, "eingetragene VIN ist ungültig"},
      {0x4, "kein KFZ Kennzeichen eingetragen"},
      {0x8, "Fahrzeuggruppe nicht spezifiziert"},
      {0x10, "Erstzulassungsdatum nicht gültig"},
      {0x20, "KBA2 unvollständig"},
      {0x40, "KBA3 unvollständig"},
      {0x80, "AU Ergebnis ungültig"},
      {0x1000000, "AU Ergebnis ungültig"},
      {0x80 | 0x1000000, "AU Ergebnis ungültig"},
      {0x100, "Plakette zugeteilt besitzt ungültigen Wert"},
      {0x200, "Gültigkeitszeitraum der Plakette unplausibel"},
      {0x400, "KFZ-Klebesiegel muss zugewiesen werden"},
      {0x3, "Prüfer konnte nicht ermittelt werden, eingetragene VIN ist ungültig"},
      {0x1000000 | 0x400 | 0x40,
       "KBA3 unvollständig, AU Ergebnis ungültig, KFZ-Klebesiegel muss zugewiesen werden"},
      {0x2000000, ""},
      {0x800 | 0x80000000u, ""},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TAUToolkit::IncompleteMaskText(c.mask), c.text) << c.mask;
}

// --- storing an AU -------------------------------------------------------

TEST_F(TAUToolkitTest, InsertStoresAWholeAUWithANewVehicle) {
  TAUInfo info = Complete();
  info.AU.Comment = "Import";
  // The second argument asks for the glue seal check; with false, bit 0x400 stays out whatever the
  // setting says.
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  ASSERT_GT(info.AU.ID, 0);
  ASSERT_GT(info.AU.VehicleID, 0);
  EXPECT_EQ(info.Vehicle.ID, info.AU.VehicleID);

  TAUInfo loaded;
  ASSERT_TRUE(toolkit.LoadAUInfo(loaded, info.AU.ID));
  EXPECT_EQ(loaded.AU.Comment, "Import");
  EXPECT_EQ(loaded.AU.IncompleteMask, 0u);
  EXPECT_EQ(loaded.Vehicle.LicensePlate, "B-AB 123");
  EXPECT_EQ(loaded.Vehicle.VINs.At(0).vin, "WVWZZZ1JZXW000001");
  EXPECT_EQ(loaded.Vehicle.VINs.At(0).type, 2);

  // car, 2009, valid until 2011: an inspection badge of year 2011, reason 7
  EXPECT_GT(loaded.InspectionBadge.BIID, 0);
  EXPECT_EQ(loaded.InspectionBadge.BadgeYear, 2011);
  EXPECT_EQ(loaded.InspectionBadge.AUID, info.AU.ID);
  EXPECT_EQ(loaded.InspectionBadge.Count, -1);
  EXPECT_EQ(loaded.InspectionBadge.BadgeReasonID, 7);
  EXPECT_EQ(loaded.InspectionBadge.BadgeTypeID, 1);
  EXPECT_EQ(loaded.InspectionBadge.BadgeDate, EncodeDate(2009, 5, 5));
  EXPECT_EQ(loaded.AUBadge.BIID, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurements"), 0);
}

TEST_F(TAUToolkitTest, InsertReusesAStoredEqualVehicle) {
  TAUInfo first = Complete();
  // The registration differs, 2001 here and 2015 in the bundle, and the stored vehicle is still
  // taken, so this date does not take part in the match.
  first.Vehicle.InitialRegistration = EncodeDate(2001, 1, 1);
  ASSERT_TRUE(first.Vehicle.InsertRecord());

  TAUInfo info = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  EXPECT_EQ(info.AU.VehicleID, first.Vehicle.ID);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);

  SetConfigValue("ignoreDuplicatedAUImport", "1");  // the same path without the AU test
  TAUInfo again = Complete();
  again.AU.Comment = "anders";
  ASSERT_EQ(toolkit.InsertAUInfo(again, false), 0);
  EXPECT_EQ(again.AU.VehicleID, first.Vehicle.ID);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);
}

TEST_F(TAUToolkitTest, InsertRefusesAStoredDuplicateAU) {
  TAUInfo first = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(first, false), 0);

  TAUInfo repeat = Complete();
  repeat.AU.InspectorID = 7;  // the inspector is not compared
  EXPECT_EQ(toolkit.InsertAUInfo(repeat, false), TAUToolkit::rcDuplicate);
  // The refused record gets no ID, and the counts below show that neither a vehicle nor a booking
  // was added for it.
  EXPECT_EQ(repeat.AU.ID, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 1);

  TAUInfo otherDay = Complete();
  otherDay.AU.AUDate = EncodeDate(2009, 5, 6);
  EXPECT_EQ(toolkit.InsertAUInfo(otherDay, false), 0);

  SetConfigValue("ignoreDuplicatedAUImport", "1");
  TAUInfo allowed = Complete();
  EXPECT_EQ(toolkit.InsertAUInfo(allowed, false), 0);
  // Three rows: the first AU, the one of the other day and the repeat let in by the setting.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 3);
}

TEST_F(TAUToolkitTest, FailedBadgeBookingLeavesNothingBehind) {
  // The refused table holds only the detail of the booking, but the AU, the vehicle and the stock
  // movement have to go with it. The IDs in the bundle return to 0 too, or the caller would hold
  // IDs of rows that do not exist.
  Refuse("InspectionBadge");
  TAUInfo info = Complete();
  EXPECT_EQ(toolkit.InsertAUInfo(info, false), TAUToolkit::rcBadgeFailed);
  EXPECT_EQ(info.AU.ID, 0);
  EXPECT_EQ(info.AU.VehicleID, 0);
  EXPECT_EQ(info.Vehicle.ID, 0);
  EXPECT_FALSE(DBInTransaction());
  for (const char* table : {"AUs", "Vehicle", "VINs", "VehicleExtInfo", "BadgesInventory", "InspectionBadge"})
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;

  // once the booking works, the same record is no duplicate of a half-stored one
  ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_InspectionBadge"));
  TAUInfo retry = Complete();
  EXPECT_EQ(toolkit.InsertAUInfo(retry, false), 0);
}

TEST_F(TAUToolkitTest, FailedBadgeBookingKeepsAVehicleStoredBefore) {
  TAUInfo stored = Complete();
  ASSERT_TRUE(stored.Vehicle.InsertRecord());
  // The AU below is from 2012, so its badge goes to AUBadge and this trigger is the one that
  // fires.
  Refuse("AUBadge");
  TAUInfo info = Complete();
  info.AU.AUDate = EncodeDate(2012, 3, 3);
  info.AU.PlateUntil = EncodeDate(2014, 3, 1);
  EXPECT_EQ(toolkit.InsertAUInfo(info, false), TAUToolkit::rcBadgeFailed);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUs"), 0);
  // The vehicle was stored on its own before the call and is not part of what the failed insert
  // undoes.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Vehicle"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VINs"), 1);
}

TEST_F(TAUToolkitTest, InsertBooksTheBadgeKindByGroupAndDate) {
  struct Case {
    const char* name;
    int32_t group;
    TDateTime date;
    int32_t plateAssigned;
    // Put into the bundle before the insert. The motorcycle case finds its 2011 again in the row,
    // while the car of 2010, which gives 0, gets the year of its AU.
    int32_t callerYear;
    int inspectionRows;
    int auRows;
    int32_t auBadgeYear;
  };
  // Group 2 is booked as an inspection badge before 2010-01-01 and as an AU badge on that day;
  // group 101 gets an AU badge even in 2009. Group 8 in 2009 gets none, nor does a car with
  // PlateAssigned 0 or 2.
  const Case cases[] = {
      {"motorcycle 2009 keeps the caller's year", 101, EncodeDate(2009, 7, 1), 1, 2011, 0, 1, 2011},
      {"car on 2010-01-01", 2, EncodeDate(2010, 1, 1), 1, 0, 0, 1, 2010},
      {"car 2009", 2, EncodeDate(2009, 7, 1), 1, 0, 1, 0, 0},
      {"group 8 in 2009 books none", 8, EncodeDate(2009, 7, 1), 1, 0, 0, 0, 0},
      {"no badge", 2, EncodeDate(2012, 7, 1), 0, 0, 0, 0, 0},
      {"badge by the office", 2, EncodeDate(2012, 7, 1), 2, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    db.Exec("DELETE FROM InspectionBadge; DELETE FROM AUBadge; DELETE FROM BadgesInventory");
    TAUInfo info = Complete();
    info.Vehicle.VehicleGroupID = c.group;
    info.Vehicle.LicensePlate = c.name;  // a vehicle of its own per case
    info.AU.AUDate = c.date;
    // 400 days keep the validity inside the allowed years: 2009-07-01 leads to 2010-08-05.
    info.AU.PlateUntil = c.date + 400;
    info.AU.PlateAssigned = c.plateAssigned;
    info.AUBadge.BadgeYear = c.callerYear;
    ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InspectionBadge WHERE AUID = ?", {info.AU.ID}), c.inspectionRows)
        << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge WHERE AUID = ?", {info.AU.ID}), c.auRows) << c.name;
    // Where no AUBadge row is expected there is no year to read, so the year is compared only when
    // the case expects a row.
    if (c.auRows) {
      EXPECT_EQ(Count("SELECT BadgeYear FROM AUBadge WHERE AUID = ?", {info.AU.ID}), c.auBadgeYear) << c.name;
    }
  }
}

TEST_F(TAUToolkitTest, GlueSealFinding) {
  struct Case {
    const char* name;
    const char* setting;
    bool check;
    bool expected;
  };
  // The setting works as two bits: 2 switches the AU seals on, 1 the particulate seals, and 3
  // both. Bit 0x400 is stored only when the AU seals are on and the check is asked for.
  const Case cases[] = {
      {"AU seals on", "2", true, true},
      {"both on", "3", true, true},
      {"particulate seals only", "1", true, false},
      {"no check asked", "2", false, false},
  };
  // The cases store the same record again and again, which would be refused as a duplicate from
  // the second on.
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  for (const auto& c : cases) {
    SetConfigValue("EnableGlueBadge", c.setting);
    TAUInfo info = Complete();
    ASSERT_EQ(toolkit.InsertAUInfo(info, c.check), 0) << c.name;
    EXPECT_EQ(Count("SELECT IncompleteMask FROM AUs WHERE ID = ?", {info.AU.ID}), c.expected ? 0x400 : 0)
        << c.name;
  }
}

// --- loading -------------------------------------------------------------

TEST_F(TAUToolkitTest, LoadOfAnUnknownAULeavesTheBundle) {
  TAUInfo info = Complete();
  // A marker: a load that cleared the badges before it had found the AU would wipe it.
  info.InspectionBadge.BIID = 5;
  EXPECT_FALSE(toolkit.LoadAUInfo(info, 4711));
  EXPECT_EQ(info.Vehicle.LicensePlate, "B-AB 123");
  EXPECT_EQ(info.InspectionBadge.BIID, 5);
}

TEST_F(TAUToolkitTest, LoadReadsTheBadgeOfItsKind) {
  SetConfigValue("ignoreDuplicatedAUImport", "1");
  TAUInfo car2009 = Complete();
  car2009.Vehicle.VehicleGroupID = 3;
  car2009.AU.AUDate = EncodeDate(2009, 6, 1);
  ASSERT_EQ(toolkit.InsertAUInfo(car2009, false), 0);
  TAUInfo loaded;
  ASSERT_TRUE(toolkit.LoadAUInfo(loaded, car2009.AU.ID));
  EXPECT_GT(loaded.InspectionBadge.BIID, 0);
  EXPECT_EQ(loaded.AUBadge.BIID, 0);

  // the same AU moved to 2010-01-01 reads only AUBadge
  TAU moved = loaded.AU;
  // UpdateRecord writes the AU row alone and leaves the booking, unlike UpdateAU. The badge still
  // lies in InspectionBadge while the load for 2010 looks in AUBadge, so both come back empty.
  moved.AUDate = EncodeDate(2010, 1, 1);
  ASSERT_TRUE(moved.UpdateRecord());
  TAUInfo reread;
  ASSERT_TRUE(toolkit.LoadAUInfo(reread, car2009.AU.ID));
  EXPECT_EQ(reread.InspectionBadge.BIID, 0);
  EXPECT_EQ(reread.AUBadge.BIID, 0);

  // a group 0 AU before 2010 loads no badge, even when one is booked for it
  ASSERT_TRUE(db.Exec("UPDATE Vehicle SET VehicleGroupID = 0"));
  // Back before 2010, where the badge of this AU is booked; now the group alone keeps the load
  // from reading it.
  ASSERT_TRUE(db.Exec("UPDATE AUs SET AUDate = '2009-06-01'"));
  TAUInfo group0;
  ASSERT_TRUE(toolkit.LoadAUInfo(group0, car2009.AU.ID));
  EXPECT_EQ(group0.InspectionBadge.BIID, 0);
  EXPECT_EQ(group0.Vehicle.VehicleGroupID, 0);
}

TEST_F(TAUToolkitTest, LoadReadsPersonVehicleAndMeasurement) {
  const int32_t inspector = StorePerson("PR1");
  TMeasurement m;
  m.IdleRPM = 850;
  ASSERT_TRUE(m.InsertRecord());
  TAUInfo info = Complete();
  // The bundle carries only the two IDs. Person and measurement were stored on their own, and the
  // load has to fetch them by these.
  info.AU.InspectorID = inspector;
  info.AU.MeasurementID = m.ID;
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);

  TAUInfo loaded;
  ASSERT_TRUE(toolkit.LoadAUInfo(loaded, info.AU.ID));
  EXPECT_EQ(loaded.Person.ID, inspector);
  EXPECT_EQ(loaded.Person.IdentString, "PR1");
  EXPECT_EQ(loaded.Vehicle.ID, info.AU.VehicleID);
  EXPECT_EQ(loaded.Measurement.ID, m.ID);
  EXPECT_EQ(loaded.Measurement.IdleRPM, 850);
}

// --- saving an edited AU -------------------------------------------------

TEST_F(TAUToolkitTest, UpdateRemovesTheBookingWhenTheBadgeGoes) {
  TAUInfo info = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  ASSERT_EQ(Count("SELECT SUM(Count) FROM BadgesInventory WHERE BadgeTypeID = 1"), -1);

  // Without a badge the detail row and the stock movement both have to go; a movement left behind
  // would keep the stock at -1.
  info.AU.PlateAssigned = 0;
  EXPECT_EQ(toolkit.UpdateAU(info.AU), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM InspectionBadge"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 0);  // in stock again
  EXPECT_EQ(Count("SELECT PlateAssigned FROM AUs WHERE ID = ?", {info.AU.ID}), 0);
}

TEST_F(TAUToolkitTest, UpdateReplacesTheBookingWithStandardValues) {
  TAUInfo info = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  // Values set by hand on the booking do not survive the update: it books anew, with reason 7 and
  // an empty comment, instead of adjusting the old rows.
  ASSERT_TRUE(db.Exec("UPDATE BadgesInventory SET Comment = 'Hand', BadgeReasonID = 6"));

  // The year of an inspection badge comes from PlateUntil, 2010 here; the AU badge further down
  // takes the year of AUDate, 2012, although its PlateUntil is in 2014.
  info.AU.PlateUntil = EncodeDate(2010, 5, 1);
  ASSERT_EQ(toolkit.UpdateAU(info.AU), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM InspectionBadge WHERE AUID = ?", {info.AU.ID}), 1);
  EXPECT_EQ(Count("SELECT BadgeYear FROM InspectionBadge WHERE AUID = ?", {info.AU.ID}), 2010);
  EXPECT_EQ(Count("SELECT BadgeReasonID FROM BadgesInventory"), 7);
  EXPECT_EQ(Value("SELECT Comment FROM BadgesInventory"), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 1);

  // moved to 2012: the inspection badge gives way to an AU badge of 2012
  info.AU.AUDate = EncodeDate(2012, 2, 2);
  info.AU.PlateUntil = EncodeDate(2014, 2, 1);
  ASSERT_EQ(toolkit.UpdateAU(info.AU), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM InspectionBadge"), 0);
  EXPECT_EQ(Count("SELECT BadgeYear FROM AUBadge WHERE AUID = ?", {info.AU.ID}), 2012);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 1);
}

TEST_F(TAUToolkitTest, UpdateOfAGroup0AUBefore2010BooksAnInspectionBadge) {
  TAUInfo info = Complete();
  // Insert and update differ for group 0 before 2010: the insert books nothing, the update books
  // an inspection badge with the year of PlateUntil, 2011.
  info.Vehicle.VehicleGroupID = 0;
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM BadgesInventory"), 0);  // the insert books none
  ASSERT_EQ(toolkit.UpdateAU(info.AU), 0);
  EXPECT_EQ(Count("SELECT BadgeYear FROM InspectionBadge WHERE AUID = ?", {info.AU.ID}), 2011);
}

TEST_F(TAUToolkitTest, UpdateInsideACallersTransactionIsTheCallersToUndo) {
  TAUInfo info = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  // UpdateAU works inside the transaction it finds open, so its rcOk is not final: the caller's
  // rollback takes the new booking back and restores the first one.
  ASSERT_TRUE(db.BeginTransaction());
  EXPECT_EQ(toolkit.UpdateAU(info.AU), TAUToolkit::rcOk);
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Count("SELECT MAX(ID) FROM BadgesInventory"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM InspectionBadge"), 1);
}

// --- deleting ------------------------------------------------------------

TEST_F(TAUToolkitTest, DeletePutsTheBadgesBack) {
  TAUInfo info = Complete();
  // In 2015 a car gets an AU badge, so the delete has to deal with two bookings, this badge and
  // the glue seal assigned below.
  info.AU.AUDate = EncodeDate(2015, 3, 3);
  info.AU.PlateUntil = EncodeDate(2017, 3, 1);
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  const int32_t seal = AssignGlueSeal(info.AU.ID);
  ASSERT_EQ(Count("SELECT SUM(Count) FROM BadgesInventory WHERE Deleted <> 1 AND BadgeTypeID = 2"), -1);

  EXPECT_EQ(toolkit.DeleteAU(info.AU.ID), 0);
  EXPECT_EQ(Count("SELECT Deleted FROM AUs WHERE ID = ?", {info.AU.ID}), 1);
  // The detail row stays and so does its movement; the Deleted mark on the movement is what takes
  // it out of the stock sum, which goes from -1 to 0.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM AUBadge WHERE AUID = ?", {info.AU.ID}), 1);
  EXPECT_EQ(Count("SELECT b.Deleted FROM BadgesInventory b JOIN AUBadge a ON a.BIID = b.ID"), 1);
  EXPECT_EQ(Count("SELECT COALESCE(SUM(Count), 0) FROM BadgesInventory WHERE Deleted <> 1 AND "
                  "BadgeTypeID = 2"),
            0);
  // The seal is freed by setting both links to 0. Its issue row is deleted, not marked, so the sum
  // without a Deleted filter is 1, the receipt alone.
  EXPECT_EQ(Count("SELECT BIAID FROM GlueBadge WHERE ID = ?", {seal}), 0);
  EXPECT_EQ(Count("SELECT AUID FROM GlueBadge WHERE ID = ?", {seal}), 0);
  EXPECT_EQ(Count("SELECT SUM(Count) FROM BadgesInventory WHERE BadgeTypeID = 3"), 1);
}

TEST_F(TAUToolkitTest, DeleteOfAnInspectionBadgeAU) {
  TAUInfo info = Complete();
  ASSERT_EQ(toolkit.InsertAUInfo(info, false), 0);
  EXPECT_EQ(toolkit.DeleteAU(info.AU.ID), 0);
  EXPECT_EQ(Count("SELECT COALESCE(SUM(Count), 0) FROM BadgesInventory WHERE Deleted <> 1"), 0);
}

TEST_F(TAUToolkitTest, DeleteOfAnUnknownAU) {
  const std::string before = Snapshot();
  // An unknown ID and the ID 0 both end with this code, and the tables stay unchanged.
  EXPECT_EQ(toolkit.DeleteAU(4711), TAUToolkit::rcVehicleFailed);
  EXPECT_EQ(toolkit.DeleteAU(0), TAUToolkit::rcVehicleFailed);
  EXPECT_EQ(Snapshot(), before);
}

// --- whole or nothing ------------------------------------------------------

// A failure injected at one step of a storing operation: the operation
// answers with its code and the database is exactly as before, on its own
// and inside a caller's transaction, whose earlier work survives.
struct TFailurePoint {
  // Also becomes part of the test's name, so it must be unique and made of characters that
  // GoogleTest accepts there, such as letters and digits.
  const char* name;
  enum EOperation { Insert, Update, Delete } operation;
  const char* trigger;  // "BEFORE INSERT ON AUs"; empty: none
  // The expected return code. Insert and update give -1 for a badge step, -2 for the vehicle and
  // -3 for the AU row or the commit. A delete gives -1 for the badges and -2 for both the AU row
  // and the commit.
  int32_t code;
  bool commit = false;       // the failing statement is the commit
  bool vehicleGone = false;  // the edited AU names a vehicle that does not exist
};

// An update is made to fail on both halves of the exchange, the removal of the old booking and the
// insert of the new one. For a delete, the AU and its badge movement are caught by UPDATE triggers
// because they are only marked, the seal's issue by a DELETE trigger because that row goes.
const TFailurePoint kFailurePoints[] = {
    {"InsertVehicle", TFailurePoint::Insert, "BEFORE INSERT ON Vehicle", -2},
    {"InsertVIN", TFailurePoint::Insert, "BEFORE INSERT ON VINs", -2},
    {"InsertVehicleExtInfo", TFailurePoint::Insert, "BEFORE INSERT ON VehicleExtInfo", -2},
    {"InsertAURow", TFailurePoint::Insert, "BEFORE INSERT ON AUs", -3},
    {"InsertBooking", TFailurePoint::Insert, "BEFORE INSERT ON BadgesInventory", -1},
    {"InsertBadgeDetail", TFailurePoint::Insert, "BEFORE INSERT ON AUBadge", -1},
    {"InsertCommit", TFailurePoint::Insert, "AFTER INSERT ON AUs", -3, true},
    {"UpdateRemoveDetail", TFailurePoint::Update, "BEFORE DELETE ON InspectionBadge", -1},
    {"UpdateRemoveBooking", TFailurePoint::Update, "BEFORE DELETE ON BadgesInventory", -1},
    {"UpdateVehicleGone", TFailurePoint::Update, "", -2, false, true},
    {"UpdateNewBooking", TFailurePoint::Update, "BEFORE INSERT ON BadgesInventory", -1},
    {"UpdateNewDetail", TFailurePoint::Update, "BEFORE INSERT ON AUBadge", -1},
    {"UpdateAURow", TFailurePoint::Update, "BEFORE UPDATE ON AUs", -3},
    {"UpdateCommit", TFailurePoint::Update, "AFTER UPDATE ON AUs", -3, true},
    {"DeleteBooking", TFailurePoint::Delete, "BEFORE UPDATE ON BadgesInventory", -1},
    {"DeleteReleaseSeal", TFailurePoint::Delete, "BEFORE UPDATE ON GlueBadge", -1},
    {"DeleteSealIssue", TFailurePoint::Delete, "BEFORE DELETE ON BadgesInventory", -1},
    {"DeleteMarkAU", TFailurePoint::Delete, "BEFORE UPDATE ON AUs", -2},
    {"DeleteCommit", TFailurePoint::Delete, "AFTER UPDATE ON AUs", -2, true},
};

class TAUToolkitFailureTest : public TAUToolkitTest, public ::testing::WithParamInterface<TFailurePoint> {};

TEST_P(TAUToolkitFailureTest, LeavesEverythingAsItWas) {
  const TFailurePoint& p = GetParam();
  // An edited AU moves from an inspection badge of 2009 to an AU badge of
  // 2012; a deleted one has an AU badge and a glue seal.
  TAUInfo stored = Complete();
  if (p.operation == TFailurePoint::Delete) stored.AU.AUDate = EncodeDate(2015, 3, 3);
  if (p.operation != TFailurePoint::Insert) {
    // Stored before the trigger exists, so this preparation succeeds whatever the failure point.
    ASSERT_EQ(toolkit.InsertAUInfo(stored, false), 0);
    if (p.operation == TFailurePoint::Delete) AssignGlueSeal(stored.AU.ID);
  }
  TAU edited = stored.AU;
  edited.AUDate = EncodeDate(2012, 2, 2);
  edited.PlateUntil = EncodeDate(2014, 2, 1);
  // UpdateAU is given only the AU, so the vehicle's group has to come from the stored vehicle; an
  // ID without a row makes that step fail.
  if (p.vehicleGone) edited.VehicleID = 4711;

  if (p.commit) {
    // SQLite checks a deferred foreign key at the commit, and only with this switch on. The switch
    // has no effect inside a transaction, so it is set before one begins.
    ASSERT_TRUE(db.Exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(
        db.Exec("CREATE TABLE CommitParent (ID integer PRIMARY KEY);"
                "CREATE TABLE CommitChild (ParentID integer REFERENCES "
                "CommitParent(ID) DEFERRABLE INITIALLY DEFERRED)"));
  }
  if (*p.trigger) {
    // For a commit point the trigger adds a child row whose parent 1 does not exist: the statement
    // itself succeeds and the commit fails. For the other points the trigger stops the named
    // statement.
    ASSERT_TRUE(db.Exec(
        std::string("CREATE TRIGGER inject ") + p.trigger + " BEGIN " +
        (p.commit ? "INSERT INTO CommitChild VALUES (1);" : "SELECT RAISE(ABORT, 'refused');") + " END"));
  }
  // Taken after all preparation. Both rounds are compared with it, so the second also shows that
  // the first left nothing.
  const std::string before = Snapshot();

  // A caller's transaction decides the commit, so that point is tried alone.
  for (const bool nested : {false, true}) {
    if (nested && p.commit) continue;
    SCOPED_TRACE(nested ? "nested" : "alone");
    if (nested) {
      ASSERT_TRUE(db.BeginTransaction());
      // Earlier work of the caller, put into a table that Snapshot does not read, so the
      // comparison still holds while the row waits for the commit.
      ASSERT_TRUE(db.Insert("Devices", {{"DevName", "vorher"}}));
    }
    TAUInfo fresh = Complete();
    fresh.AU.AUDate = EncodeDate(2012, 2, 2);
    fresh.AU.PlateUntil = EncodeDate(2014, 2, 1);
    // With a KBA1 the vehicle gets a VehicleExtInfo row, which the point InsertVehicleExtInfo
    // needs for its trigger to fire.
    fresh.Vehicle.ExtInfo.KBA1 = "1234";
    // A copy for each round, so that both start from the same edit.
    TAU edit = edited;
    int32_t code = 0;
    switch (p.operation) {
      case TFailurePoint::Insert:
        code = toolkit.InsertAUInfo(fresh, false);
        // IDs given before the failing step are taken back, such as that of a vehicle whose row
        // has been undone.
        EXPECT_EQ(fresh.AU.ID, 0);
        EXPECT_EQ(fresh.AU.VehicleID, 0);
        EXPECT_EQ(fresh.Vehicle.ID, 0);
        EXPECT_EQ(fresh.AUBadge.BIID, 0);
        break;
      case TFailurePoint::Update:
        code = toolkit.UpdateAU(edit);
        break;
      case TFailurePoint::Delete:
        code = toolkit.DeleteAU(stored.AU.ID);
        break;
    }
    EXPECT_EQ(code, p.code);
    EXPECT_EQ(Snapshot(), before);
    if (nested) {
      // The toolkit undoes its own part and leaves the caller's transaction open and able to
      // commit; a full rollback would have lost the row in Devices.
      EXPECT_TRUE(DBInTransaction());
      ASSERT_TRUE(db.Commit());
      EXPECT_EQ(Count("SELECT COUNT(*) FROM Devices WHERE DevName = 'vorher'"), 1);
      ASSERT_TRUE(db.Exec("DELETE FROM Devices"));
    }
    // Holds for both rounds: a failed commit, too, must not leave its transaction open.
    EXPECT_FALSE(DBInTransaction());
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TAUToolkitFailureTest, ::testing::ValuesIn(kFailurePoints),
                         [](const auto& info) { return std::string(info.param.name); });

// --- vehicle search and counts -------------------------------------------

class TAUToolkitSearchTest : public TAUToolkitTest {
 protected:
  // Stores a vehicle that differs from the others only in what the arguments say. The defaults for
  // KBA1 and gas mode write no extended information, and the search by it relies on that.
  int32_t StoreVehicle(const std::string& plate, std::vector<std::string> vins,
                       const std::string& emissionCode = "", const std::string& kba1 = "0",
                       int32_t gasMode = 0, int32_t group = 2) {
    TVehicle v;
    v.LicensePlate = plate;
    for (const auto& vin : vins) v.VINs.Add({vin, 1});
    v.KBA2 = "0603";
    v.KBA3 = "123";
    v.VehicleGroupID = group;
    v.InitialRegistration = EncodeDate(2015, 6, 1);
    v.EmissionCode = emissionCode;
    v.ExtInfo.KBA1 = kba1;
    v.ExtInfo.GASMode = gasMode;
    EXPECT_TRUE(v.InsertRecord());
    return v.ID;
  }
  static std::vector<int32_t> Ids(const std::vector<TVehicle>& found) {
    std::vector<int32_t> ids;
    for (const auto& v : found) ids.push_back(v.ID);
    return ids;
  }
  // Filled by the searches. Their arguments run: result, plate, VIN list or pattern, registration,
  // KBA2, KBA3, group, KBA1, gas mode, emission code. An empty text, apart from the VIN pattern, a
  // group of 0 or -1 and a gas mode of -1 leave that criterion out.
  std::vector<TVehicle> found;
};

TEST_F(TAUToolkitSearchTest, NothingToSearch) {
  StoreVehicle("A", {"VIN1"}, "0456");
  // Two entries as a marker: a search refused for want of criteria returns false and leaves the
  // list as it was. An emission code alone is not enough to search by.
  found.resize(2);
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "", "", 0, "", -1, "0456"));
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "1899-12-30", "", "", 0, "", -1, ""))
      << "the zero date is no registration to search by";
  EXPECT_EQ(found.size(), 2u);
  EXPECT_FALSE(toolkit.FindVehicles(nullptr, "A", "", "", "", 0, "", -1, {}, ""));
}

TEST_F(TAUToolkitSearchTest, ByPlateWithTheEmissionCodeWhenOneIsGiven) {
  const int32_t plain = StoreVehicle("B-AB 1", {"VIN1"});
  const int32_t coded = StoreVehicle("B-AB 1", {"VIN2"}, "0456");
  StoreVehicle("B-AB 2", {"VIN3"});

  // No code given excludes no stored car, a coded one included.
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "B-AB 1", VINList(), "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{plain, coded}));
  EXPECT_EQ(found[0].LicensePlate, "B-AB 1");
  EXPECT_EQ(found[0].VINs.At(0).vin, "VIN1");  // loaded in full

  // A given code narrows the search to cars with that code, so the car stored without one drops
  // out.
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "B-AB 1", VINList(), "", "", "", 0, "", -1, "0456"));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{coded}));

  // Plates are compared with case. This search did run, so its empty result replaces the earlier
  // list, unlike a refused one.
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "b-ab 1", VINList(), "", "", "", 0, "", -1, ""));
  EXPECT_TRUE(found.empty());
}

TEST_F(TAUToolkitSearchTest, ByKeysGroupAndFirstRegistration) {
  const int32_t car = StoreVehicle("A", {"VIN1"});
  const int32_t bike = StoreVehicle("B", {"VIN2"}, "", "0", 0, 101);

  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "0603", "123", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{car, bike}));
  // Both values stand for no group, so car and motorcycle are found by KBA2 alone.
  for (int32_t unused : {0, -1}) {
    ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "0603", "", unused, "", -1, ""));
    EXPECT_EQ(found.size(), 2u) << unused;
  }
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "", "", 101, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{bike}));
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "2015-06-01", "", "", 0, "", -1, ""));
  EXPECT_EQ(found.size(), 2u);
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "2015-06-02", "", "", 0, "", -1, ""));
}

TEST_F(TAUToolkitSearchTest, ByExtendedInformation) {
  StoreVehicle("A", {"VIN1"});  // no VehicleExtInfo row
  const int32_t lpg = StoreVehicle("B", {"VIN2"}, "", "1234", 1);
  const int32_t cng = StoreVehicle("C", {"VIN3"}, "", "1234", 0);

  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "", "", 0, "1234", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{lpg, cng}));
  // Gas mode 0 is a real criterion, while -1 leaves it out. Vehicle A is not found by mode 0, as
  // it has no row to compare.
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", VINList(), "", "", "", 0, "", 0, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{cng}));
  EXPECT_EQ(found[0].ExtInfo.KBA1, "1234");
  // KBA1 "0" is searched as a value like others, and the vehicle with this plate has no row that
  // holds it.
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "A", VINList(), "", "", "", 0, "0", -1, ""));
}

TEST_F(TAUToolkitSearchTest, ByVINList) {
  const int32_t two = StoreVehicle("A", {"VIN-A1", "VIN-A2"});
  const int32_t other = StoreVehicle("B", {"VIN-B1"});
  StoreVehicle("C", {"VIN-C1"});

  VINList both;
  both.Add({"VIN-A2", 2});
  both.Add({"VIN-A1", 1});
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", both, "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{two}));  // once

  // One matching VIN is enough for a vehicle. The result follows the order of storing, not that of
  // the list, and a VIN that no car has does not spoil the search.
  VINList either;
  either.Add({"VIN-B1", 1});
  either.Add({"VIN-A2", 1});
  either.Add({"\"quoted\"", 1});
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "", either, "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{two, other}));

  VINList none;
  none.Add({"%", 1});  // a character, not a wildcard
  EXPECT_FALSE(toolkit.FindVehiclesByVINList(&found, "", none, "", "", "", 0, "", -1, ""));
}

TEST_F(TAUToolkitSearchTest, ByVINPattern) {
  const int32_t wvw = StoreVehicle("A", {"WVWZZZ1JZ"});
  const int32_t plain = StoreVehicle("B", {"WVW_ZZ"});
  const int32_t empty = StoreVehicle("C", {""});

  // LIKE ignores the case of ASCII letters, so the small letters find both VINs.
  ASSERT_TRUE(toolkit.FindVehiclesByVINPattern(&found, "", "wvw%", "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{wvw, plain}));
  ASSERT_TRUE(
      toolkit.FindVehiclesByVINPattern(&found, "", EscapeLikeText("WVW_") + "%", "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{plain}));
  // A pattern without wildcards has to match the whole VIN.
  ASSERT_TRUE(toolkit.FindVehiclesByVINPattern(&found, "", "WVWZZZ1JZ", "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{wvw}));

  // an empty VIN text still searches, and finds only a VIN stored as empty
  EXPECT_FALSE(toolkit.FindVehiclesByVINPattern(&found, "A", "", "", "", "", 0, "", -1, ""));
  ASSERT_TRUE(toolkit.FindVehiclesByVINPattern(&found, "C", "", "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{empty}));
}

// A VIN pattern without a plate finds its VINs through the search table
// first, as many as LIKE alone finds: wildcards, escapes, case, bytes
// beyond ASCII, runs too short for the table, a vehicle found through its
// second VIN once.
TEST_F(TAUToolkitSearchTest, ByVINPatternThroughTheSearchTableWhatLikeAloneFinds) {
  StoreVehicle("A", {"WVWZZZ1JZXW000001"});
  StoreVehicle("B", {"wvwzzz1jzxw000002"});
  StoreVehicle("C", {"WVW_ZZ1", "WVWXZZ2"});
  StoreVehicle("D", {"WVW%ZZ1"});
  StoreVehicle("E", {"AB\\CDE"});
  StoreVehicle("F", {"WÄGEN123"});
  StoreVehicle("G", {"XAB1234", "YCD5678"});
  StoreVehicle("H", {"QUO\"TE12"});
  StoreVehicle("I", {""});
  StoreVehicle("J", {});
  // Done after the vehicles are stored, so the search tables have to take in rows that already
  // exist.
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const std::string patterns[] = {"WVWZZZ1JZXW000001",
                                  "wvw%",
                                  "%ZZZ1%",
                                  "%1JZ_W%",
                                  EscapeLikeText("WVW_") + "%",
                                  EscapeLikeText("WVW_ZZ1"),
                                  EscapeLikeText("WVW%ZZ1"),
                                  "WVW_ZZ_",
                                  EscapeLikeText("AB\\CDE"),
                                  "AB\\",
                                  "%gen1%",
                                  "%ÄGEN%",
                                  "%äGEN%",
                                  "%YCD%",
                                  "%AB%",
                                  "QUO\"%",
                                  "",
                                  "%",
                                  "___",
                                  "%ZZZ1JZXW00000_"};
  // Runs all patterns and keeps the vehicles found for each, together with the number of
  // statements that asked the search table. It is called twice, with the tables and after they are
  // dropped.
  const auto ids = [&] {
    std::vector<std::vector<int32_t>> all;
    int matched = 0;
    for (const std::string& pattern : patterns) {
      const std::vector<std::string> run = StatementsRunBy(
          [&] { toolkit.FindVehiclesByVINPattern(&found, "", pattern, "", "", "", 0, "", -1, ""); });
      // The text of the statements shows the route taken, as the results should be the same on
      // either one.
      matched += int(std::count_if(run.begin(), run.end(), [](const std::string& sql) {
        return sql.find("vumo_idx_search_VINs where vin match ?") != std::string::npos;
      }));
      all.push_back(Ids(found));
      // A refused search leaves the list untouched, so it is emptied here, or the next pattern
      // could show the cars of this one.
      found.clear();
    }
    return std::pair{all, matched};
  };
  const auto [through, matched] = ids();
  // 15 of the 20 patterns have three plain characters in a row. The other five are AB\, %AB%, the
  // empty text, % and ___, which are too short for the table.
  EXPECT_EQ(matched, 15) << "the search table read for each pattern with a run of three";
  // The plate's own index finds its vehicle: no search table asked.
  const std::vector<std::string> byPlate = StatementsRunBy(
      [&] { toolkit.FindVehiclesByVINPattern(&found, "A", "WVWZZZ1JZXW000001", "", "", "", 0, "", -1, ""); });
  EXPECT_EQ(std::count_if(byPlate.begin(), byPlate.end(),
                          [](const std::string& sql) { return sql.find(" match ?") != std::string::npos; }),
            0);
  EXPECT_EQ(found.size(), 1u);

  for (const TLookupIndex& table : LookupIndexes()) {
    // Entries without a Key stay as they are; the others are search tables, which are dropped
    // after their triggers.
    if (!table.Key) continue;
    for (const std::string& trigger : SearchTriggerNames(table))
      ASSERT_GE(DBConnection->Exec("DROP TRIGGER " + trigger), 0);
    ASSERT_GE(DBConnection->Exec(std::string("DROP TABLE ") + table.Name), 0);
  }
  const auto [alone, none] = ids();
  // Shows that the second run did without the table; otherwise the comparison below would set the
  // search table against itself.
  EXPECT_EQ(none, 0);
  ASSERT_EQ(through.size(), alone.size());
  int foundSome = 0;
  for (size_t k = 0; k < through.size(); ++k) {
    EXPECT_EQ(through[k], alone[k]) << patterns[k];
    foundSome += alone[k].empty() ? 0 : 1;
  }
  // Two empty results are equal too, so a minimum number of patterns with hits keeps the
  // comparison meaningful.
  EXPECT_GE(foundSome, 15);
}

// Every window's search of a stored car: an empty emission code or a
// registration that names no date (empty, NULL, 1899-12-30) excludes no
// stored car; a real one still does.
struct TStoredCarCase {
  const char* name;
  const char* emissionCode;     // stored
  const char* registrationSql;  // stored, as an SQL expression
  const char* searchedCode;
  const char* searchedRegistration;
  bool found;
};
// GoogleTest finds this function by its name and parameter type and prints the case name in place
// of the raw bytes of the struct.
void PrintTo(const TStoredCarCase& c, std::ostream* os) { *os << c.name; }

// Two cases must miss: another emission code, and a real date against an empty stored one. Without
// them a search that ignored both criteria would pass.
const TStoredCarCase kStoredCarCases[] = {
    {"CodedCarSearchedWithoutCode", "0603", "'2015-06-01'", "", "", true},
    {"CodedCarSearchedWithItsCode", "0603", "'2015-06-01'", "0603", "2015-06-01", true},
    {"CodedCarSearchedWithAnotherCode", "0603", "'2015-06-01'", "0999", "", false},
    {"EmptyRegistrationSearchedByZeroDate", "0603", "''", "", "1899-12-30", true},
    {"NullRegistrationSearchedByZeroDate", "", "NULL", "", "1899-12-30", true},
    {"ZeroDateRegistrationSearchedWithout", "", "'1899-12-30'", "", "", true},
    {"EmptyRegistrationSearchedByARealDate", "", "''", "", "2015-06-01", false},
};

class TStoredCarSearch : public TAUToolkitSearchTest, public ::testing::WithParamInterface<TStoredCarCase> {
 protected:
  int32_t StoreCase(const TStoredCarCase& c) {
    const int32_t id = StoreVehicle("HH-AB 1", {"WVWZZZ1JZXW000001"}, c.emissionCode, "1234", 1);
    // Written by SQL, since a TDateTime in the record cannot hold an empty text or NULL. The
    // expression is made part of the statement, because NULL bound as text would arrive as a word.
    EXPECT_TRUE(db.Exec(
        std::string("UPDATE Vehicle SET InitialRegistration = ") + c.registrationSql + " WHERE ID = ?",
        {id}));
    return id;
  }
};

TEST_P(TStoredCarSearch, FindsTheStoredCarInEverySearch) {
  const TStoredCarCase& c = GetParam();
  const int32_t id = StoreCase(c);
  const std::vector<int32_t> expected = c.found ? std::vector<int32_t>{id} : std::vector<int32_t>{};
  VINList vins;
  vins.Add({"WVWZZZ1JZXW000001", 1});
  // AU entry: plate, VIN list, registration, keys, group, code.
  toolkit.FindVehiclesByVINList(&found, "HH-AB 1", vins, c.searchedRegistration, "0603", "123", 2, "", -1,
                                c.searchedCode);
  EXPECT_EQ(Ids(found), expected) << "AU entry";
  found.clear();
  // GAP/GSP entry: plate, VIN, registration, keys, KBA1, gas mode, code.
  toolkit.FindVehiclesByVINPattern(&found, "HH-AB 1", "WVWZZZ1JZXW000001", c.searchedRegistration, "0603",
                                   "123", -1, "1234", 1, c.searchedCode);
  EXPECT_EQ(Ids(found), expected) << "GAP/GSP entry";
  found.clear();
  // Particulate badge: plate, VIN and, abroad, the registration.
  toolkit.FindVehiclesByVINPattern(&found, "HH-AB 1", "WVWZZZ1JZXW000001", c.searchedRegistration, "", "", -1,
                                   "", -1, c.searchedCode);
  EXPECT_EQ(Ids(found), expected) << "particulate badge";
  // Import: the car read from a result file, which names no registration.
  if (*c.searchedRegistration) return;
  TVehicle read;
  read.LicensePlate = "HH-AB 1";
  read.VINs.Add({"WVWZZZ1JZXW000001", 2});
  read.KBA2 = "0603";
  read.KBA3 = "123";
  read.VehicleGroupID = 2;
  read.EmissionCode = c.searchedCode;
  // The import answers with an ID or 0 instead of a list, but has to follow the same rule: a car
  // read without a code still finds a stored one that has a code.
  EXPECT_EQ(read.FindDuplicate(), c.found ? id : 0) << "import";
}

INSTANTIATE_TEST_SUITE_P(Cases, TStoredCarSearch, ::testing::ValuesIn(kStoredCarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TAUToolkitSearchTest, QuotesAreSearchedLiterally) {
  const int32_t quoted = StoreVehicle("B-\"X\" 1", {"VIN1"});
  StoreVehicle("B-X 1", {"VIN2"});
  ASSERT_TRUE(toolkit.FindVehiclesByVINList(&found, "B-\"X\" 1", VINList(), "", "", "", 0, "", -1, ""));
  EXPECT_EQ(Ids(found), (std::vector<int32_t>{quoted}));
  // The whole text is one plate to look up. Pasted into the statement, its quotes would end the
  // value and the rest would become a condition that holds for every vehicle.
  EXPECT_FALSE(
      toolkit.FindVehiclesByVINList(&found, "x\" OR \"1\"=\"1", VINList(), "", "", "", 0, "", -1, ""));
}

TEST_F(TAUToolkitSearchTest, CountVehicleRecords) {
  const int32_t vehicle = StoreVehicle("A", {"VIN1"});
  const int32_t lonely = StoreVehicle("B", {"VIN2"});
  TAU au;
  au.VehicleID = vehicle;
  ASSERT_TRUE(au.InsertRecord());
  TAU deleted;
  deleted.VehicleID = vehicle;
  ASSERT_TRUE(deleted.InsertRecord());
  ASSERT_TRUE(deleted.MarkDeleted());
  ASSERT_TRUE(db.Exec("INSERT INTO ParticleBadge (BIID, Color, VehicleID) VALUES (1, 4, ?)", {vehicle}));

  // The deleted AU counts as well, so the sum is 3: two AUs and one particulate badge.
  EXPECT_EQ(toolkit.CountVehicleRecords(vehicle), 3);
  EXPECT_EQ(toolkit.CountVehicleRecords(lonely), 0);
  // GAP is among the tables counted, so its loss makes the count fail for a vehicle that gave 0
  // just before.
  ASSERT_TRUE(db.Exec("DROP TABLE GAP"));
  EXPECT_EQ(toolkit.CountVehicleRecords(lonely), -1);  // never 0 when it cannot count
}

}  // namespace
