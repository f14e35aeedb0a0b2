// The stock book under faults: every operation that books, releases or moves
// a seal or badge, run with a failure at each of its writes in turn, leaves
// the whole database as it was and says it failed; without a fault it stores
// its records and the stock figures are the sums of the book. Run with a
// failure at each of its reads in turn, it says it failed and changes
// nothing, or it stores exactly what it stores without the fault.
#include <gtest/gtest.h>

#include "FormatSettings.h"
#include "Strings.h"
#include "Tautoolkit.h"
#include "Tbitoolkit.h"
#include "Tgaptoolkit.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"
#include "WriteFaultSupport.h"

namespace {

TDBToolkit db;

std::string Value(const std::string& sql, const TSQLParams& params = {}) {
  TDBRowList rows;
  if (db.Query(sql, rows, params) < 1) return "<none>";
  return rows[0].begin()->second;
}
int32_t Number(const std::string& sql, const TSQLParams& params = {}) {
  return StrToIntDef(Value(sql, params), -1);
}

// The stock figures equal SUM(Count) of the book per kind, per year for
// inspection and AU badges and per colour for particulate badges; the glue
// seal stock is the number of seals in stock.
void ExpectStockIsTheBookSum() {
  // The join narrows the movements to the year or colour of their detail row, and the params fill
  // the placeholders in the where text. COALESCE turns the NULL that SUM gives over no rows into
  // 0, so a kind without movements is expected to have a stock of 0. Movements marked as deleted
  // do not count.
  const auto sum = [](const std::string& join, const std::string& where, const TSQLParams& params) {
    return Number("SELECT COALESCE(SUM(bi.Count), 0) FROM BadgesInventory bi " + join +
                      " WHERE bi.Deleted != 1 AND " + where,
                  params);
  };
  // Starts from a figure that no booking here adds up to, so a call that reports success without
  // setting the value still fails the comparison. It uses EXPECT because the ASSERT macros cannot
  // be used in a function that returns a value.
  const auto stock = [](const TBadgesBase& badge) {
    int32_t value = -99999;
    EXPECT_TRUE(TBIToolkit().GetCurrentInventory(badge, value));
    return value;
  };
  // Year 0 asks for the inspection badge stock over all years. The other years cover the badges
  // the cases book, and a year without bookings has to give 0 on both sides.
  for (const int32_t year : {0, 2009, 2010, 2011, 2024}) {
    TInspectionBadge inspection;
    inspection.BadgeYear = year;
    EXPECT_EQ(stock(inspection), year == 0 ? sum("", "bi.BadgeTypeID = 1", {})
                                           : sum("JOIN InspectionBadge d ON d.BIID = bi.ID",
                                                 "bi.BadgeTypeID = 1 AND d.BadgeYear = ?", {year}))
        << "inspection badges " << year;
    TAUBadge au;
    au.BadgeYear = year;
    if (year != 0) {
      // The year is bound twice. For 2010 the second condition also lets in the rows with
      // BadgeYear 0, so those count towards 2010; for 2024 it is false and the rows of 2024 alone
      // are summed. Year 0 is not compared for AU badges.
      EXPECT_EQ(stock(au), sum("JOIN AUBadge d ON d.BIID = bi.ID",
                               "bi.BadgeTypeID = 2 AND (d.BadgeYear = ? OR (? = 2010 AND d.BadgeYear = 0))",
                               {year, year}))
          << "AU badges " << year;
    }
  }
  // Colour 0 compares the total over all colours, the others one colour each.
  for (const int32_t colour : {0, 2, 3, 4}) {
    TParticleBadge particle;
    particle.Color = colour;
    EXPECT_EQ(stock(particle), colour == 0 ? sum("", "bi.BadgeTypeID = 4", {})
                                           : sum("JOIN ParticleBadge d ON d.BIID = bi.ID",
                                                 "bi.BadgeTypeID = 4 AND d.Color = ?", {colour}))
        << "particulate badges " << colour;
  }
  TGlueBadge glue;
  EXPECT_EQ(stock(glue), sum("", "bi.BadgeTypeID = 3", {}));
  // A second, independent count of the same stock. A receipt of three seals adds 3 to the book and
  // three rows with BIAID 0; an issue books -1 and sets the BIAID of one row. A booking that
  // changes one side without the other passes the sum above and fails here, or the other way
  // round.
  EXPECT_EQ(stock(glue), Number("SELECT COUNT(*) FROM GlueBadge WHERE BIAID = 0")) << "glue seals in stock";
  TGAPBadge gap;
  EXPECT_EQ(stock(gap), sum("", "bi.BadgeTypeID = 5", {}));
}

// Set anew for each fresh database. The case lambdas read it when they run, not when the case
// table is built, so a table may be written down before the person is stored.
int32_t inspectorId = 0;

// The IdentString "PR" is what the case that finds its inspector by identity searches for, so the
// two must stay the same.
int32_t StorePerson() {
  TPerson person;
  person.Lastname = "Prüfer";
  person.IdentString = "PR";
  EXPECT_TRUE(person.InsertRecord());
  return person.ID;
}

// A fresh program folder per case, with the date settings and configuration
// of a running program and one inspector.
class StockBookUnderFaults : public ::testing::Test {
 protected:
  // Each case runs twice, first with write faults and then with read faults, each time in a new
  // folder, so that no pass sees the records of another. An ASSERT that fails here leaves Run and
  // so skips the remaining cases.
  void Run(const std::vector<TFaultCase>& cases) {
    for (const TFaultCase& c : cases) {
      for (const bool reads : {false, true}) {
        TestProgramFolder folder;
        folder.LoadConfiguration();
        // Set before the seed runs, so a case can override it: the one that tests for a stored
        // duplicate sets it back to "0" in its seed.
        ASSERT_TRUE(SetConfigValue("ignoreDuplicatedAUImport", "1"));
        ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "3"));
        TDateFormatScope dates{'-', "yyyy/mm/dd"};
        inspectorId = StorePerson();
        if (reads) {
          RunUnderReadFaults(folder, c);
        } else {
          // Wraps the verify step of the case so that the stock comparison follows it in each
          // write pass, even for a case without a verify of its own. The test for an empty
          // function is needed because calling one throws. Holding c by reference is sound, as the
          // vector outlives the call.
          RunUnderWriteFaults(folder, {c.name, c.seed, c.run, [&c] {
                                         if (c.verify) c.verify();
                                         ExpectStockIsTheBookSum();
                                       }});
        }
      }
    }
  }
};

int32_t StoreVehicle(const std::string& plate, int32_t group = 2) {
  TVehicle vehicle;
  vehicle.LicensePlate = plate;
  // The plate is part of the VIN, so vehicles with different plates also differ in their VINs:
  // "HH1" gives WVWZZZ1JZXWHH1 and "HH2" gives WVWZZZ1JZXWHH2.
  vehicle.VINs.Add({"WVWZZZ1JZXW" + plate, 2});
  vehicle.KBA2 = "0603";
  vehicle.KBA3 = "123";
  vehicle.VehicleGroupID = group;
  vehicle.InitialRegistration = EncodeDate(2005, 6, 1);
  EXPECT_TRUE(vehicle.InsertRecord());
  return vehicle.ID;
}

// An AU of a car on the stored vehicle, or with a vehicle still to be stored
// (vehicleId 0), with a badge when date and group give one. Writes nothing;
// false when the stored vehicle does not load (as a window would stop).
bool CarAU(int32_t vehicleId, TDateTime date, TAUInfo& info) {
  // Starts from an empty bundle, so nothing from an earlier use of info is carried along. When the
  // load fails, the AU part is still empty.
  info = TAUInfo();
  info.Vehicle.ID = vehicleId;
  if (vehicleId != 0) {
    if (!info.Vehicle.Load()) return false;
  } else {
    info.Vehicle.LicensePlate = "HH-NEU 1";
    info.Vehicle.VINs.Add({"WVWZZZ1JZXW999999", 1});
    info.Vehicle.KBA2 = "0603";
    info.Vehicle.KBA3 = "123";
    info.Vehicle.VehicleGroupID = 2;
  }
  info.AU.VehicleID = vehicleId;
  info.AU.InspectorID = inspectorId;
  info.AU.AUResult = 1;
  info.AU.PlateAssigned = 1;
  info.AU.Guideline = 4;
  info.AU.AUDate = date;
  // The date decides which badge the checks look for. An AU of 2009-05-05 gets a plate until
  // 2011-05-01 and is expected to book an inspection badge of the year 2011, the year of the
  // plate. An AU of 2024-03-04 gets 2026-05-01 and is expected to book an AU badge of 2024, the
  // year of the AU itself.
  info.AU.PlateUntil = EncodeDate(YearOf(date) + 2, 5, 1);
  return true;
}

// Returns the ID that InsertAUInfo wrote into the bundle. As the function returns a value it can
// only use EXPECT, so after a failure it still returns whatever ID is there.
int32_t StoreAU(int32_t vehicleId, TDateTime date) {
  TAUInfo info;
  EXPECT_TRUE(CarAU(vehicleId, date, info));
  EXPECT_EQ(TAUToolkit().InsertAUInfo(info, false), TAUToolkit::rcOk);
  return info.AU.ID;
}

// Seals K-LM first .. first + count - 1 into stock.
void ReceiveSeals(int32_t first, int32_t count) {
  // ReceiveSeals(1, 3) takes in K-LM 1, 2 and 3 with one booking of +3. The reason 11 is checked
  // again by the case that moves an issue date, which expects to find it on the receipt.
  TGlueBadge receipt;
  receipt.Count = count;
  receipt.NumberPrefix = "K-LM";
  receipt.BadgeNumber = first;
  receipt.BadgeReasonID = 11;
  receipt.BadgeDate = EncodeDate(2019, 1, 5);
  ASSERT_TRUE(TBIToolkit().BookBadges(receipt));
}

// The seal's row, -1 when it cannot be read (the picker would say so).
int32_t SealID(int32_t number) { return Number("SELECT ID FROM GlueBadge WHERE BadgeNumber = ?", {number}); }

// The seal to issue is chosen by its ID, and Count -1 books one piece out. Callers give either an
// AU or a particulate badge as the receiver and pass 0 for the other.
bool IssueSeal(int32_t number, int32_t auId, int32_t particleBadgeId, TDateTime date) {
  TGlueBadge seal;
  seal.ID = SealID(number);
  seal.AUID = auId;
  seal.ParticleBadgeID = particleBadgeId;
  seal.Count = -1;
  seal.BadgeReasonID = 6;
  seal.BadgeDate = date;
  return TBIToolkit().BookBadges(seal);
}

// --- AU inspections -------------------------------------------------------------------

TEST_F(StockBookUnderFaults, AUOperations) {
  // Static, so that the lambdas can use them without a capture and read their value at run time.
  // The case table is built before any seed has run, when the IDs are still 0; a copy taken then
  // would stay 0.
  static int32_t vehicle = 0, other = 0, au = 0;
  // Returns the seed as a function instead of running it, because the table only collects the
  // steps. The vehicles come first since the AU refers to one of them. The second vehicle is there
  // for the edit that changes the vehicle of the AU.
  const auto seedAU = [](TDateTime date) {
    return [date] {
      vehicle = StoreVehicle("HH1");
      other = StoreVehicle("HH2");
      au = StoreAU(vehicle, date);
      ReceiveSeals(1, 3);
    };
  };
  // The AU as its window loads it; false when the load fails.
  const auto rebooked = [](TAUInfo& info) { return static_cast<bool>(TAUToolkit().LoadAUInfo(info, au)); };
  // Each entry holds a name, a seed, the operation and a check. The operation returns false on
  // failure rather than asserting, because failing is the expected outcome of a run with a fault.
  // The [&] lambdas may refer to locals of this test, as Run finishes before the test body ends.
  Run({
      {"InsertAUInfo, inspection badge", [] { vehicle = StoreVehicle("HH1"); },
       [] {
         TAUInfo info;
         return CarAU(vehicle, EncodeDate(2009, 5, 5), info) &&
                TAUToolkit().InsertAUInfo(info, true) == TAUToolkit::rcOk;
       },
       [] {
         // Joining the badge to AUs proves that it carries the ID of the stored AU. The year is
         // 2011 because the plate of an AU of 2009 runs for two years.
         EXPECT_EQ(Number("SELECT COUNT(*) FROM InspectionBadge ib JOIN AUs a ON a.ID = ib.AUID "
                          "WHERE ib.BadgeYear = 2011"),
                   1);
       }},
      {"InsertAUInfo, tested for a stored duplicate",
       [] {
         ASSERT_TRUE(SetConfigValue("ignoreDuplicatedAUImport", "0"));
         vehicle = StoreVehicle("HH1");
       },
       [] {
         TAUInfo info;
         return CarAU(vehicle, EncodeDate(2024, 3, 4), info) &&
                TAUToolkit().InsertAUInfo(info, false) == TAUToolkit::rcOk;
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM AUBadge WHERE BadgeYear = 2024"), 1); }},
      {"InsertAUInfo, the inspector found by identity", [] { vehicle = StoreVehicle("HH1"); },
       [] {
         TAUInfo info;
         if (!CarAU(vehicle, EncodeDate(2024, 3, 4), info)) return false;
         // Cleared after CarAU has filled it in, so that the inspector has to be found through the
         // IdentString. The run counts as a success only if the ID found was also written back to
         // info.
         info.AU.InspectorID = 0;
         info.Person.IdentString = "PR";
         return TAUToolkit().InsertAUInfo(info, false) == TAUToolkit::rcOk &&
                info.AU.InspectorID == inspectorId;
       },
       [] { EXPECT_EQ(Number("SELECT IncompleteMask & 1 FROM AUs"), 0); }},
      {"InsertAUInfo, the default inspector",
       [] {
         vehicle = StoreVehicle("HH1");
         TPerson inspector;
         inspector.ID = inspectorId;
         ASSERT_TRUE(inspector.SetDefault());
       },
       [] {
         TAUInfo info;
         if (!CarAU(vehicle, EncodeDate(2024, 3, 4), info)) return false;
         info.AU.InspectorID = 0;
         // No stored person has this IdentString, so the search by identity finds nobody and the
         // inspector marked as default in the seed must be taken.
         info.Person.IdentString = "NIEMAND";
         return TAUToolkit().InsertAUInfo(info, false) == TAUToolkit::rcOk &&
                info.AU.InspectorID == inspectorId;
       },
       [] { EXPECT_EQ(Number("SELECT IncompleteMask & 1 FROM AUs"), 0); }},
      {"InsertAUInfo, AU badge with a new vehicle", [] {},
       [] {
         TAUInfo info;
         return CarAU(0, EncodeDate(2024, 3, 4), info) &&
                TAUToolkit().InsertAUInfo(info, false) == TAUToolkit::rcOk;
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM AUBadge WHERE BadgeYear = 2024"), 1); }},
      {"UpdateAU, the badge booked anew", seedAU(EncodeDate(2009, 5, 5)),
       [&] {
         TAUInfo info;
         if (!rebooked(info)) return false;
         // Moves the plate from 2011 to 2010, so the inspection badge has to be booked under
         // another year, not merely kept.
         info.AU.PlateUntil = EncodeDate(2010, 5, 1);
         return TAUToolkit().UpdateAU(info.AU) == TAUToolkit::rcOk;
       },
       [] { EXPECT_EQ(Value("SELECT BadgeYear FROM InspectionBadge WHERE AUID = ?", {au}), "2010"); }},
      {"UpdateAU, the badge taken away", seedAU(EncodeDate(2024, 5, 5)),
       [&] {
         TAUInfo info;
         if (!rebooked(info)) return false;
         info.AU.PlateAssigned = 0;
         return TAUToolkit().UpdateAU(info.AU) == TAUToolkit::rcOk;
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM AUBadge WHERE AUID = ?", {au}), 0); }},
      {"DeleteAU with its badge and glue seal",
       [&] {
         // The second pair of parentheses runs the seed that seedAU returns. The seal is issued
         // afterwards because it needs the ID of the AU.
         seedAU(EncodeDate(2024, 5, 5))();
         ASSERT_TRUE(IssueSeal(2, au, 0, EncodeDate(2024, 5, 5)));
       },
       [] { return TAUToolkit().DeleteAU(au) == TAUToolkit::rcOk; },
       [] {
         EXPECT_EQ(Value("SELECT Deleted FROM AUs WHERE ID = ?", {au}), "1");
         // BIAID 0 puts the seal back among those the stock comparison counts as in stock.
         EXPECT_EQ(Value("SELECT BIAID FROM GlueBadge WHERE BadgeNumber = 2"), "0");
       }},
      {"StoreAUEntry, a new AU on a new vehicle with its picked seal", [] { ReceiveSeals(1, 2); },
       [] {
         TAUInfo info;
         // The result needs no test here: with vehicle 0 nothing is loaded and CarAU returns true.
         CarAU(0, EncodeDate(2024, 3, 4), info);
         TAUEntry entry;
         entry.VehicleAction = TAUEntry::InsertVehicle;
         // Differs on purpose from the plate "HH-NEU 1" that CarAU puts into info. The check looks
         // for "HH-NEU 2", so the vehicle has to come from the entry.
         entry.NewVehicle.LicensePlate = "HH-NEU 2";
         entry.NewVehicle.VINs.Add({"WVWZZZ1JZXW999999", 1});
         entry.NewVehicle.VehicleGroupID = 2;
         entry.GlueSealID = SealID(2);
         // SealID gives -1 when its read fails. Stopping here reports the failure before anything
         // is written, instead of passing on an ID that names no seal.
         if (entry.GlueSealID < 1) return false;
         return TAUToolkit().StoreAUEntry(info, entry) == TAUToolkit::rcOk;
       },
       [] {
         // The comparison in the SELECT yields 1 when the seal points to the AU and 0 when it does
         // not. The condition on VehicleID finds a row only if that AU hangs on the new vehicle,
         // so one query covers vehicle, AU and seal.
         EXPECT_EQ(Value("SELECT a.ID = g.AUID FROM GlueBadge g, AUs a WHERE g.BadgeNumber = 2 "
                         "AND a.VehicleID = (SELECT ID FROM Vehicle WHERE LicensePlate = 'HH-NEU 2')"),
                   "1");
       }},
      {"StoreAUEntry, a new AU regrouping its vehicle, marked as lacking its seal",
       [] { vehicle = StoreVehicle("HH8", 8); },
       [] {
         TAUInfo info;
         if (!CarAU(vehicle, EncodeDate(2024, 3, 4), info)) return false;
         TAUEntry entry;
         entry.VehicleAction = TAUEntry::RegroupVehicle;
         entry.VehicleID = vehicle;
         // The vehicle was stored in group 8, so the check for group 2 can only succeed if the
         // regrouping was written.
         entry.VehicleGroupID = 2;
         entry.GlueSealMissing = true;
         return TAUToolkit().StoreAUEntry(info, entry) == TAUToolkit::rcOk;
       },
       [] {
         // The bit test gives 1024 when the mark is set and 0 when it is not, whatever other bits
         // the mask holds.
         EXPECT_EQ(Number("SELECT IncompleteMask & 1024 FROM AUs"), 1024);
         EXPECT_EQ(Number("SELECT VehicleGroupID FROM Vehicle WHERE ID = ?", {vehicle}), 2);
       }},
      {"StoreAUEntry, an edit: seal date moved, vehicle changed, old one removed",
       [&] {
         seedAU(EncodeDate(2024, 5, 5))();
         ASSERT_TRUE(IssueSeal(1, au, 0, EncodeDate(2024, 5, 5)));
       },
       [&] {
         TAUInfo info;
         if (!rebooked(info)) return false;
         // Takes over the AU part alone and leaves the vehicle in the bundle empty, so the change
         // of vehicle is described by the entry: VehicleID names the new one and OldVehicleID the
         // one to remove.
         TAUInfo entered;
         entered.AU = info.AU;
         entered.AU.AUDate = EncodeDate(2024, 5, 20);
         TAUEntry entry;
         entry.VehicleID = other;
         entry.OldVehicleID = vehicle;
         return TAUToolkit().StoreAUEntry(entered, entry) == TAUToolkit::rcOk;
       },
       [] {
         // BIAID names the issue booking of the seal, so this reads the date of the issue, which
         // must follow the AU from 2024-05-05 to 2024-05-20. The receipt is reached through BIID
         // instead.
         EXPECT_EQ(Value("SELECT bi.BadgeDate FROM GlueBadge g JOIN BadgesInventory bi ON bi.ID = g.BIAID "
                         "WHERE g.BadgeNumber = 1"),
                   "2024-05-20");
         EXPECT_EQ(Number("SELECT COUNT(*) FROM Vehicle WHERE ID = ?", {vehicle}), 0);
         EXPECT_EQ(Number("SELECT COUNT(*) FROM VINs WHERE id_vehicle = ?", {vehicle}), 0);
       }},
      {"StoreAUEntry, an edit completing the missing seal", seedAU(EncodeDate(2024, 5, 5)),
       [&] {
         TAUInfo info;
         if (!rebooked(info)) return false;
         TAUEntry entry;
         // The same vehicle as before, so the seal is the one thing this edit adds.
         entry.VehicleID = vehicle;
         entry.GlueSealID = SealID(3);
         if (entry.GlueSealID < 1) return false;
         return TAUToolkit().StoreAUEntry(info, entry) == TAUToolkit::rcOk;
       },
       [] { EXPECT_EQ(Number("SELECT AUID FROM GlueBadge WHERE BadgeNumber = 3"), au); }},
  });
}

// A seal issued once stays issued once: a failed edit takes its booking
// back, and the next attempt books it once.
TEST_F(StockBookUnderFaults, AFailedAUEditIssuesItsSealAtMostOnce) {
  // Sets up its own folder instead of going through Run, because both attempts must work on the
  // same database with the same info and entry.
  TestProgramFolder folder;
  folder.LoadConfiguration();
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  inspectorId = StorePerson();
  const int32_t vehicle = StoreVehicle("HH1");
  const int32_t au = StoreAU(vehicle, EncodeDate(2024, 5, 5));
  ReceiveSeals(1, 2);
  // Refuses every UPDATE on AUs while inserts and other tables still work. ABORT undoes just the
  // refused statement, so a seal booking written earlier in the same operation has to be rolled
  // back by StoreAUEntry itself. The trigger is created after the AU is stored, so the seed is not
  // affected.
  ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON AUs BEGIN SELECT RAISE(ABORT, 'x'); END"));
  TAUInfo info;
  ASSERT_TRUE(TAUToolkit().LoadAUInfo(info, au));
  TAUEntry entry;
  entry.VehicleID = vehicle;
  entry.GlueSealID = SealID(1);
  EXPECT_EQ(TAUToolkit().StoreAUEntry(info, entry), TAUToolkit::rcAUFailed);
  EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE BIAID <> 0"), 0);

  ASSERT_TRUE(db.Exec("DROP TRIGGER refuse"));
  // Reuses info and entry from the failed attempt, so a change which that attempt left behind in
  // them would show here.
  EXPECT_EQ(TAUToolkit().StoreAUEntry(info, entry), TAUToolkit::rcOk);
  EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE BIAID <> 0"), 1);
  // Counts the issue movements as well as the seals: a second booking of the same seal would leave
  // one issued seal but two movements of -1.
  EXPECT_EQ(Number("SELECT COUNT(*) FROM BadgesInventory WHERE BadgeTypeID = 3 AND Count = -1"), 1);
  ExpectStockIsTheBookSum();
}

// --- GAP/GSP inspections --------------------------------------------------------------

TEST_F(StockBookUnderFaults, GAPOperations) {
  static int32_t vehicle = 0, inspector = 0, gap = 0;
  // Builds a new bundle on each call, since InsertGAPInfo writes the new ID into the one it is
  // given. It reads vehicle and inspector when called, so the seed must have set them before.
  const auto bundle = [](int32_t plateAssigned) {
    TGAPInfo info;
    info.GAP.VehicleID = vehicle;
    info.GAP.InspectorID = inspector;
    info.GAP.GAPDate = EncodeDate(2022, 9, 12);
    info.GAP.PlateAssigned = plateAssigned;
    info.GAP.GAPResult = 1;
    return info;
  };
  const auto seed = [bundle](int32_t plateAssigned) {
    return [bundle, plateAssigned] {
      vehicle = StoreVehicle("DD8", 8);
      inspector = inspectorId;
      TGAPInfo info = bundle(plateAssigned);
      ASSERT_EQ(TGAPToolkit().InsertGAPInfo(info), TGAPToolkit::rcOk);
      gap = info.GAP.ID;
    };
  };
  // Loads the stored inspection, changes it and saves it. The date moves from 2022-09-12 to
  // 2022-10-01 in each variant, so the case that keeps its seal can check that the booking took
  // over the new date.
  const auto update = [](int32_t plateAssigned) {
    return [plateAssigned] {
      TGAPInfo info;
      if (!TGAPToolkit().LoadGAPInfo(info, gap)) return false;
      info.GAP.PlateAssigned = plateAssigned;
      info.GAP.GAPDate = EncodeDate(2022, 10, 1);
      return TGAPToolkit().UpdateGAP(info.GAP) == TGAPToolkit::rcOk;
    };
  };
  const auto seals = [](int32_t count) {
    return [count] { EXPECT_EQ(Number("SELECT COUNT(*) FROM GAPBadge WHERE GAPID = ?", {gap}), count); };
  };
  Run({
      {"InsertGAPInfo with its seal",
       [] {
         vehicle = StoreVehicle("DD8", 8);
         inspector = inspectorId;
       },
       [bundle] {
         TGAPInfo info = bundle(1);
         const bool ok = TGAPToolkit().InsertGAPInfo(info) == TGAPToolkit::rcOk;
         // Set here and not in the seed, because the inspection exists only after the operation;
         // the check then finds its badge by this ID.
         gap = info.GAP.ID;
         return ok;
       },
       seals(1)},
      {"UpdateGAP, the seal booking follows", seed(1), update(1),
       [] {
         EXPECT_EQ(Value("SELECT bi.BadgeDate FROM GAPBadge g JOIN BadgesInventory bi ON bi.ID = g.BIID "
                         "WHERE g.GAPID = ?",
                         {gap}),
                   "2022-10-01");
       }},
      {"UpdateGAP, corrected to Nein: the booking removed", seed(1), update(0), seals(0)},
      {"UpdateGAP, corrected to Ja: a seal booked", seed(0), update(1), seals(1)},
      {"DeleteGAP, the seal back in stock", seed(1),
       [] { return TGAPToolkit().DeleteGAP(gap) == TGAPToolkit::rcOk; },
       [] {
         EXPECT_EQ(Value("SELECT Deleted FROM GAP WHERE ID = ?", {gap}), "1");
         // Deleting the inspection keeps the GAPBadge row and marks its movement as deleted, which
         // takes it out of the stock sum. Correcting PlateAssigned to 0 is different: there the
         // check expects no GAPBadge row at all.
         EXPECT_EQ(Value("SELECT bi.Deleted FROM GAPBadge g JOIN BadgesInventory bi ON bi.ID = g.BIID "
                         "WHERE g.GAPID = ?",
                         {gap}),
                   "1");
       }},
      {"SaveGAPInfo, a new inspection on a new vehicle", [] { inspector = inspectorId; },
       [bundle] {
         TGAPInfo info = bundle(1);
         info.Vehicle.LicensePlate = "DD-NEU 1";
         info.Vehicle.VINs.Add({"WVWZZZ1JZXW123456", 1});
         info.Vehicle.VehicleGroupID = 8;
         info.Vehicle.ExtInfo.KBA1 = "0603";
         const bool ok = TGAPToolkit().SaveGAPInfo(info) == TGAPToolkit::rcOk;
         gap = info.GAP.ID;
         return ok;
       },
       [] {
         EXPECT_EQ(
             Value("SELECT v.LicensePlate FROM GAP g JOIN Vehicle v ON v.ID = g.VehicleID WHERE g.ID = ?",
                   {gap}),
             "DD-NEU 1");
         EXPECT_EQ(Number("SELECT COUNT(*) FROM VehicleExtInfo"), 1);
       }},
      {"SaveGAPInfo, a correction updating the vehicle", seed(0),
       [] {
         TGAPInfo info;
         if (!TGAPToolkit().LoadGAPInfo(info, gap)) return false;
         // The vehicle was loaded with the inspection, and the check reads the plate under its old
         // ID, so storing a second vehicle would not satisfy it.
         info.Vehicle.LicensePlate = "DD-NEU 2";
         info.GAP.PlateAssigned = 1;
         return TGAPToolkit().SaveGAPInfo(info) == TGAPToolkit::rcOk;
       },
       [] { EXPECT_EQ(Value("SELECT LicensePlate FROM Vehicle WHERE ID = ?", {vehicle}), "DD-NEU 2"); }},
  });
}

// --- Receipts, issues and returns of the stock book -----------------------------------

template <class TBadge>
std::function<bool()> Book(int32_t count, int32_t reason, std::function<void(TBadge&)> fill = {}) {
  // Captures by value, because count, reason and fill are gone by the time the function runs. Each
  // call books a new badge object, so repeated runs do not share state. A positive count is a
  // receipt, a negative one an issue. fill comes last and can override the values set above it.
  return [=] {
    TBadge badge;
    badge.Count = count;
    badge.BadgeReasonID = reason;
    badge.BadgeDate = EncodeDate(2024, 2, 2);
    badge.Comment = "Lieferung";
    if (fill) fill(badge);
    return TBIToolkit().BookBadges(badge);
  };
}

TEST_F(StockBookUnderFaults, StockMovements) {
  static int32_t movement = 0;
  const auto seals = [] { ReceiveSeals(1, 4); };
  Run({
      {"glue seal receipt of a number range",
       {},
       Book<TGlueBadge>(3, 11,
                        [](TGlueBadge& b) {
                          // Three seals from number 7 on make K-AB 7, 8 and 9, and the check
                          // counts the rows of this prefix.
                          b.NumberPrefix = "K-AB";
                          b.BadgeNumber = 7;
                        }),
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE NumberPrefix = 'K-AB'"), 3); }},
      {"glue seal receipt of one seal",
       {},
       Book<TGlueBadge>(1, 12,
                        [](TGlueBadge& b) {
                          b.NumberPrefix = "K-AB";
                          b.BadgeNumber = 9;
                        }),
       {}},
      {"glue seal issue of chosen seals", seals,
       [] {
         TGlueBadge badge;
         badge.Count = -2;
         badge.BadgeReasonID = 1;
         badge.BadgeDate = EncodeDate(2024, 2, 2);
         // Count -2 goes with exactly two chosen IDs. Seals 2 and 4 are not neighbours, so issuing
         // a run of numbers would not do; seals 1 and 3 stay in stock, which gives the expected 2.
         const std::vector<int32_t> chosen{SealID(2), SealID(4)};
         return TBIToolkit().BookBadges(badge, &chosen);
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE BIAID = 0"), 2); }},
      {"glue seal issue of the picked seal", seals,
       [] { return IssueSeal(3, 0, 77, EncodeDate(2024, 2, 2)); },
       [] { EXPECT_EQ(Number("SELECT ParticleBadgeID FROM GlueBadge WHERE BadgeNumber = 3"), 77); }},
      {"glue seal returned to stock",
       [seals] {
         seals();
         // 5 is just the key under which FindByAUID finds the seal again; no AU is stored in this
         // case.
         ASSERT_TRUE(IssueSeal(1, 5, 0, EncodeDate(2024, 2, 2)));
       },
       [] {
         TGlueBadge seal;
         seal.AUID = 5;
         return seal.FindByAUID() && seal.Release();
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE BIAID = 0"), 4); }},
      {"glue seal issue date moved",
       [seals] {
         seals();
         ASSERT_TRUE(IssueSeal(1, 5, 0, EncodeDate(2024, 2, 2)));
       },
       [] {
         TGlueBadge seal;
         seal.AUID = 5;
         if (!seal.FindByAUID()) return false;
         // Changed after FindByAUID has found the seal and before UpdateBadge stores it; with the
         // order reversed there would be no seal to update yet.
         seal.BadgeDate = EncodeDate(2024, 3, 3);
         return seal.UpdateBadge();
       },
       [] {
         // The seal keeps the receipt that took it in.
         EXPECT_EQ(Value("SELECT bi.BadgeReasonID FROM GlueBadge g JOIN BadgesInventory bi ON bi.ID = g.BIID "
                         "WHERE g.BadgeNumber = 1"),
                   "11");
         // The issue booking, reached through BIAID, has the new date, while the check above shows
         // that the receipt behind BIID is still the one with reason 11.
         EXPECT_EQ(Value("SELECT bi.BadgeDate FROM GlueBadge g JOIN BadgesInventory bi ON bi.ID = g.BIAID "
                         "WHERE g.BadgeNumber = 1"),
                   "2024-03-03");
       }},
      {"AU badge receipt", {}, Book<TAUBadge>(50, 11, [](TAUBadge& b) { b.BadgeYear = 2024; }), {}},
      {"AU badge special issue", {}, Book<TAUBadge>(-2, 1, [](TAUBadge& b) { b.BadgeYear = 2024; }), {}},
      {"inspection badge receipt",
       {},
       Book<TInspectionBadge>(20, 11, [](TInspectionBadge& b) { b.BadgeYear = 2011; }),
       {}},
      {"GAP/GSP seal receipt", {}, Book<TGAPBadge>(10, 11), {}},
      {"GAP/GSP seal special issue", {}, Book<TGAPBadge>(-1, 2), {}},
      {"particulate badge receipt",
       {},
       Book<TParticleBadge>(100, 11, [](TParticleBadge& b) { b.Color = pcGreen; }),
       {}},
      {"particulate badge special issue",
       {},
       Book<TParticleBadge>(-5, 1, [](TParticleBadge& b) { b.Color = pcRed; }),
       {}},
      {"particulate badges with their glue seals",
       {},
       [] {
         TParticleBadge badge;
         badge.Count = 3;
         badge.Color = pcYellow;
         badge.BadgeReasonID = 11;
         TGlueBadge seals;
         seals.Count = 3;
         seals.NumberPrefix = "K-FS";
         seals.BadgeNumber = 1;
         seals.BadgeReasonID = 11;
         // Three badges and three seals go into the book in one call, so a failure while the seals
         // are written must also take back the badges.
         return TBIToolkit().BookParticleBadges(badge, &seals);
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM GlueBadge WHERE NumberPrefix = 'K-FS'"), 3); }},
      {"a movement deleted with the service code",
       [] {
         TAUBadge badge;
         badge.Count = 50;
         badge.BadgeReasonID = 13;
         badge.BadgeYear = 2024;
         ASSERT_TRUE(badge.InsertBadge());
         // InsertBadge leaves the number of the new movement in BIID; the operation uses it to
         // load the same movement again.
         movement = badge.BIID;
       },
       [] {
         TAUBadge badge;
         badge.BIID = movement;
         // Remove runs only after a successful load. Unlike the deletions that mark a movement,
         // this one is expected to leave no AUBadge row behind.
         return badge.LoadByBIID() && badge.Remove();
       },
       [] { EXPECT_EQ(Number("SELECT COUNT(*) FROM AUBadge"), 0); }},
  });
}

// --- Particulate badges issued to vehicles --------------------------------------------

TEST_F(StockBookUnderFaults, ParticulateBadgeOperations) {
  static int32_t vehicle = 0, badgeId = 0, biid = 0;
  // Returns the operation for one combination of the two flags. These are copied, while vehicle is
  // a static and is read at run time, after the seed has stored it.
  const auto issue = [](bool newVehicle, bool withSeal) {
    return [=] {
      TParticleBadge badge;
      badge.Color = pcGreen;
      badge.Count = -1;
      badge.BadgeReasonID = 6;
      badge.BadgeDate = EncodeDate(2024, 4, 4);
      // Set even when a new vehicle is passed along. In that case the check expects the badge on
      // "HH-FS 1", so the new vehicle must take the place of this ID.
      badge.VehicleID = vehicle;
      badge.Country = 1;
      badge.KBA1 = "01";
      TVehicle fresh;
      fresh.LicensePlate = "HH-FS 1";
      fresh.VINs.Add({"WVWZZZ1JZXW424242", 1});
      fresh.VehicleGroupID = 1;
      // 0 stands for an issue without a seal, whereas -1 from SealID means the read failed. The
      // next line keeps the two apart, so a failed read is not mistaken for an issue without a
      // seal.
      const int32_t seal = withSeal ? SealID(2) : 0;
      if (withSeal && seal < 1) return false;
      const bool ok = TBIToolkit().IssueParticleBadge(badge, newVehicle ? &fresh : nullptr, seal);
      // The IDs are kept for the steps that follow: the checks look up the badge and its movement
      // by them, and the deletion case deletes what its seed issued.
      badgeId = badge.ID;
      biid = badge.BIID;
      return ok;
    };
  };
  const auto seed = [] {
    vehicle = StoreVehicle("HH1", 1);
    ReceiveSeals(1, 2);
  };
  Run({
      {"issue onto a new vehicle with its glue seal", seed, issue(true, true),
       [] {
         EXPECT_EQ(Number("SELECT ParticleBadgeID FROM GlueBadge WHERE BadgeNumber = 2"), badgeId);
         EXPECT_EQ(Value("SELECT v.LicensePlate FROM ParticleBadge p JOIN Vehicle v ON v.ID = p.VehicleID "
                         "WHERE p.ID = ?",
                         {badgeId}),
                   "HH-FS 1");
       }},
      {"issue onto a stored vehicle", seed, issue(false, false), {}},
      {"delete: the movement marked, the seal back in stock",
       [seed, issue] {
         seed();
         // Issues the badge with seal 2 straight away, as part of the seed, so that the deletion
         // has both a movement to mark and a seal to return.
         ASSERT_TRUE(issue(false, true)());
       },
       [] {
         TParticleBadge badge;
         badge.BIID = biid;
         return TBIToolkit().DeleteParticleBadge(badge, badgeId);
       },
       [] {
         EXPECT_EQ(Value("SELECT Deleted FROM BadgesInventory WHERE ID = ?", {biid}), "1");
         EXPECT_EQ(Value("SELECT BIAID FROM GlueBadge WHERE BadgeNumber = 2"), "0");
       }},
  });
}

// --- A booking that cannot be read ----------------------------------------------------

// The detail row of a booking names it by a BIID (a seal by its BIAID) that
// is no number: which booking it is cannot be told, so it is never taken
// for none. Every operation that would release, remove or book it anew
// fails and leaves the whole database as it was.
TEST(StockBookUnreadableBooking, EveryOperationOnItFailsAndChangesNothing) {
  static int32_t au = 0, gap = 0, badgeId = 0, biid = 0;
  // The date picks the kind of badge to be spoiled later: 2009 gives the AU an inspection badge,
  // 2024 an AU badge.
  const auto seedAU = [](TDateTime date, bool seal) {
    return [date, seal] {
      au = StoreAU(StoreVehicle("HH1"), date);
      if (!seal) return;
      ReceiveSeals(1, 2);
      ASSERT_TRUE(IssueSeal(2, au, 0, date));
    };
  };
  const auto seedGAP = [] {
    TGAPInfo info;
    info.GAP.VehicleID = StoreVehicle("DD8", 8);
    info.GAP.InspectorID = inspectorId;
    info.GAP.GAPDate = EncodeDate(2022, 9, 12);
    info.GAP.PlateAssigned = 1;
    info.GAP.GAPResult = 1;
    ASSERT_EQ(TGAPToolkit().InsertGAPInfo(info), TGAPToolkit::rcOk);
    gap = info.GAP.ID;
  };
  // The AU or GAP/GSP inspection as its window loads it, then saved.
  const auto updateAU = [] {
    // Saves the AU just as it was loaded. Even without a change this must fail, because the
    // booking its badge belongs to cannot be read.
    TAUInfo info;
    return TAUToolkit().LoadAUInfo(info, au) && TAUToolkit().UpdateAU(info.AU) == TAUToolkit::rcOk;
  };
  const auto updateGAP = [](int32_t plateAssigned) {
    return [plateAssigned] {
      TGAPInfo info;
      if (!TGAPToolkit().LoadGAPInfo(info, gap)) return false;
      info.GAP.PlateAssigned = plateAssigned;
      return TGAPToolkit().UpdateGAP(info.GAP) == TGAPToolkit::rcOk;
    };
  };
  const auto deleteAU = [] { return TAUToolkit().DeleteAU(au) == TAUToolkit::rcOk; };
  // Takes the ID by reference and captures it that way, because it is still 0 when the table is
  // built and the seed sets it later. Whatever is passed must therefore outlive the table; the
  // statics above do. The other arguments are string literals and can be copied as pointers.
  const auto spoil = [](const char* table, const char* column, const char* key, const int32_t& id) {
    return [=, &id] {
      ASSERT_TRUE(
          db.Exec(std::string("UPDATE ") + table + " SET " + column + " = 'x' WHERE " + key + " = ?", {id}));
      // Makes sure that one row was really spoiled. Without it, a seed that booked no badge would
      // leave the case running on an intact database.
      ASSERT_EQ(DBConnection->Changes(), 1);
    };
  };
  // The steps run in the order seed, spoil, run. Spoiling is kept apart from the seed so that the
  // same seed serves several cases.
  struct TCase {
    const char* name;
    std::function<void()> seed, spoil;
    std::function<bool()> run;
  };
  const TCase cases[] = {
      {"DeleteAU, its AU badge", seedAU(EncodeDate(2024, 5, 5), false), spoil("AUBadge", "BIID", "AUID", au),
       deleteAU},
      {"DeleteAU, its inspection badge", seedAU(EncodeDate(2009, 5, 5), false),
       spoil("InspectionBadge", "BIID", "AUID", au), deleteAU},
      {"DeleteAU, its glue seal", seedAU(EncodeDate(2024, 5, 5), true),
       spoil("GlueBadge", "BIAID", "AUID", au), deleteAU},
      {"UpdateAU, its AU badge", seedAU(EncodeDate(2024, 5, 5), false), spoil("AUBadge", "BIID", "AUID", au),
       updateAU},
      {"UpdateAU, its inspection badge", seedAU(EncodeDate(2009, 5, 5), false),
       spoil("InspectionBadge", "BIID", "AUID", au), updateAU},
      {"DeleteGAP", seedGAP, spoil("GAPBadge", "BIID", "GAPID", gap),
       [] { return TGAPToolkit().DeleteGAP(gap) == TGAPToolkit::rcOk; }},
      {"UpdateGAP, the seal kept", seedGAP, spoil("GAPBadge", "BIID", "GAPID", gap), updateGAP(1)},
      {"UpdateGAP, the seal taken away", seedGAP, spoil("GAPBadge", "BIID", "GAPID", gap), updateGAP(0)},
      {"DeleteParticleBadge, its glue seal",
       [] {
         ReceiveSeals(1, 2);
         TParticleBadge badge;
         badge.Color = pcGreen;
         badge.Count = -1;
         badge.BadgeReasonID = 6;
         badge.BadgeDate = EncodeDate(2024, 4, 4);
         badge.VehicleID = StoreVehicle("HH1", 1);
         ASSERT_TRUE(TBIToolkit().IssueParticleBadge(badge, nullptr, SealID(2)));
         badgeId = badge.ID;
         // Both IDs are needed later: badgeId finds the seal to spoil and names the badge to
         // delete, biid names its movement.
         biid = badge.BIID;
       },
       spoil("GlueBadge", "BIAID", "ParticleBadgeID", badgeId),
       [] {
         TParticleBadge badge;
         badge.BIID = biid;
         return TBIToolkit().DeleteParticleBadge(badge, badgeId);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgramFolder folder;
    folder.LoadConfiguration();
    ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "3"));
    TDateFormatScope dates{'-', "yyyy/mm/dd"};
    inspectorId = StorePerson();
    c.seed();
    c.spoil();
    // Taken after the spoiling, so the comparison is against the database with the unreadable
    // booking in it, and an operation that repaired the value would also count as a change.
    const std::string before = DumpDatabase();
    EXPECT_FALSE(c.run());
    // A failed operation must also have ended its transaction; one left open would take in the
    // later writes on the same connection.
    EXPECT_FALSE(DBInTransaction());
    // Compares inside EXPECT_TRUE so that a failure prints the short message instead of two whole
    // database dumps.
    EXPECT_TRUE(DumpDatabase() == before) << "the database changed";
  }
}

}  // namespace
