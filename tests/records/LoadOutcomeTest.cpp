// Every record's load tells its three outcomes apart: the row loaded, no row,
// and a read that failed, whichever of its reads it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Tau.h"
#include "Tautoolkit.h"
#include "Tcompany.h"
#include "Tdevice.h"
#include "Tgap.h"
#include "Tgaprevision.h"
#include "Tgaptoolkit.h"
#include "Tmeasurement.h"
#include "Tparticlebadge.h"
#include "Tperson.h"
#include "Trevision.h"
#include "Tvehicle.h"

namespace {

// The insert is checked with EXPECT, since gtest's ASSERT macros return from the function without
// a value and so do not compile where an ID is returned. After a failed insert the ID is still
// handed on, and the test runs on with it.
int32_t StoreVehicle() {
  TVehicle vehicle;
  vehicle.LicensePlate = "HB-AB 123";
  vehicle.VehicleGroupID = 1;
  vehicle.VINs.Add({"WVWZZZ1JZXW000001", 1});
  vehicle.ExtInfo.KBA1 = "1234";
  vehicle.ExtInfo.GASMode = 1;
  EXPECT_TRUE(vehicle.InsertRecord());
  return vehicle.ID;
}

int32_t StorePerson() {
  TPerson person;
  person.Surname = "Karl";
  person.Lastname = "Meier";
  TAUCheckPermission permission;
  permission.AUPermID = 1;
  person.AddPermission(permission);
  EXPECT_TRUE(person.InsertRecord());
  return person.ID;
}

// Fits the records that are keyed by ID and read by Load(). Each call makes a new record, so
// nothing from an earlier load can pass for a value just read. The AU, the GAP and the particle
// badge are read in other ways and bring their own lambdas.
template <class TRecord>
TLoadResult LoadRecord(int32_t id) {
  TRecord record;
  record.ID = id;
  return record.Load();
}

struct TLoadCase {
  const char* name;
  std::function<int32_t()> store;  // the stored record's ID
  std::function<TLoadResult(int32_t id)> load;
};

// Only builds the table. The store functions write to the database, so they may run only once the
// test has made its folder, and they run again for each case.
std::vector<TLoadCase> Cases() {
  return {
      {"Vehicle", StoreVehicle, LoadRecord<TVehicle>},
      {"Person", StorePerson, LoadRecord<TPerson>},
      {"AU",
       [] {
         TMeasurement measurement;
         EXPECT_TRUE(measurement.InsertRecord());
         TAU au;
         // The AU points at rows that do exist, unlike the one in the last test, so a load has the
         // linked rows to find.
         au.VehicleID = StoreVehicle();
         au.InspectorID = StorePerson();
         au.MeasurementID = measurement.ID;
         au.AUDate = EncodeDate(2025, 2, 1);
         EXPECT_TRUE(au.InsertRecord());
         return au.ID;
       },
       [](int32_t id) {
         TAUInfo info;
         return TAUToolkit().LoadAUInfo(info, id);
       }},
      {"GAP",
       [] {
         TGAP gap;
         gap.VehicleID = StoreVehicle();
         gap.InspectorID = StorePerson();
         gap.GAPDate = EncodeDate(2025, 2, 1);
         EXPECT_TRUE(gap.InsertRecord());
         return gap.ID;
       },
       [](int32_t id) {
         TGAPInfo info;
         return TGAPToolkit().LoadGAPInfo(info, id);
       }},
      {"Device",
       [] {
         TDevice device;
         device.DevName = "AU-Tester";
         EXPECT_TRUE(device.InsertRecord());
         return device.ID;
       },
       LoadRecord<TDevice>},
      {"Company",
       [] {
         TCompany company;
         company.Name = "Autohaus Muster";
         EXPECT_TRUE(company.InsertRecord());
         return company.ID;
       },
       LoadRecord<TCompany>},
      {"AURevision",
       [] {
         TRevision revision;
         revision.AddAnswer({11, "Prüfmittel fehlt", false, EncodeDate(2025, 4, 1)});
         EXPECT_TRUE(revision.InsertRecord());
         return revision.ID;
       },
       LoadRecord<TRevision>},
      {"GAPRevision",
       [] {
         TGAPRevision revision;
         revision.AddAnswer({11, "Lecksuchspray fehlt", false, EncodeDate(2025, 4, 1)});
         EXPECT_TRUE(revision.InsertRecord());
         return revision.ID;
       },
       LoadRecord<TGAPRevision>},
      {"ParticleBadge",
       [] {
         // A badge is stored by InsertBadge and found again by its BIID, so the case hands on BIID
         // where the others hand on ID.
         TParticleBadge badge;
         badge.Count = -1;
         badge.BadgeReasonID = 7;
         badge.VehicleID = StoreVehicle();
         EXPECT_TRUE(badge.InsertBadge());
         return badge.BIID;
       },
       [](int32_t biid) {
         TParticleBadge badge;
         badge.BIID = biid;
         return badge.LoadByBIID();
       }},
  };
}

TEST(LoadOutcome, LoadedAbsentAndEveryReadFailingAreToldApart) {
  for (const TLoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TestProgramFolder folder;
    const TDateFormatScope dates('-', "yyyy/mm/dd");
    const int32_t id = c.store();
    // Made after the store, so the count taken below is that of the one successful load and not of
    // the inserts.
    TReadFaults faults;
    EXPECT_EQ(c.load(id), TLoadResult::Loaded);
    const int32_t reads = faults.Reads();
    // With no read counted, the loop below would run zero times and the case would pass unchecked.
    ASSERT_GT(reads, 0);
    EXPECT_EQ(c.load(id + 1000), TLoadResult::Absent);
    for (int32_t k = 1; k <= reads; ++k) {
      // Fails the k-th read from here on. A load of three reads is run three times, failing at its
      // first, second and third read in turn, and no one of them may come out as Absent or Loaded.
      faults.Arm(k);
      EXPECT_EQ(c.load(id), TLoadResult::Failed) << "read " << k;
      // Shows that the outcome came from the planned fault and not from some other failure.
      EXPECT_TRUE(faults.Fired()) << "read " << k;
    }
  }
}

// An old AU may lack its inspector, vehicle and measured values: it loads as
// far as it goes, as before.
TEST(LoadOutcome, AnAUWithoutItsOptionalRowsStillLoads) {
  // No vehicle, person or measurement is stored here, so the three IDs point at nothing. The AU's
  // own row decides the outcome, and its VehicleID stays as stored although no vehicle answers to
  // it.
  TestProgramFolder folder;
  TAU au;
  au.VehicleID = 4711;
  au.InspectorID = 4712;
  au.MeasurementID = 4713;
  au.AUDate = EncodeDate(2025, 2, 1);
  ASSERT_TRUE(au.InsertRecord());
  TAUInfo info;
  EXPECT_EQ(TAUToolkit().LoadAUInfo(info, au.ID), TLoadResult::Loaded);
  EXPECT_EQ(info.AU.VehicleID, 4711);
}

}  // namespace
