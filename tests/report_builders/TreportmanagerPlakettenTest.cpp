// Lists of the badge stock book: receipts and special issues per badge
// type, the particulate badges and glue seals applied in a year, the free
// glue seals; and their projects printed.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "ReportBuilderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TRows = std::vector<std::vector<std::string>>;

// The column order of the expected rows for bookings. The last field holds the badge year or the
// colour, depending on the type.
const std::vector<std::string> kBookingFields = {"Datum", "Anzahl",      "Art",
                                                 "Grund", "Erläuterung", "Spezifizierung"};

// Seeds nothing itself; the tests that need bookings add their own.
class Plaketten : public ::testing::Test {
 protected:
  TestProgramFolder folder;
};

// A booking with its detail row, as the badge windows write them.
int Book(int type, TSQLParam count, const char* date, int reason, TSQLParam detail = TSQLParam(),
         TSQLParam deleted = 0, const std::string& comment = "") {
  // Receipts carry a positive count and issues a negative one. The lists derive "Zugang" or
  // "Abgang" from it, and a count of 0 reads "Zugang".
  const int id = AddMovement(type, count, date, deleted, reason);
  // AddMovement takes no comment, so it is set afterwards on the new row.
  if (!comment.empty()) InsertRow("UPDATE BadgesInventory SET Comment = ? WHERE ID = ?", {comment, id});
  // A null detail leaves the booking without a detail row. Tests use this to check such bookings,
  // or to add a fuller row themselves through the returned ID.
  if (detail.Kind() == TSQLParam::EKind::Null) return id;
  // Type 3 has no case, because its seals are rows of their own that AddGlueBadge writes.
  switch (type) {
    case 1:
      InsertRow("INSERT INTO InspectionBadge (BIID, BadgeYear) VALUES (?, ?)", {id, detail});
      break;
    case 2:
      // The AU is given as 0, so the row hangs on the booking alone.
      AddAUBadge(id, 0, detail);
      break;
    case 4:
      AddParticleBadge(id, detail);
      break;
    case 5:
      // The value of the detail plays no part here; it only has to be non-null for the row to be
      // written.
      InsertRow("INSERT INTO GAPBadge (BIID, GAPID) VALUES (?, 0)", {id});
      break;
  }
  return id;
}

// Each type gets bookings that must be listed beside ones that must not. Reasons 6 and 7 are left
// out for types 1 to 4 where they occur, since these are not special issues, while the GAP list
// leaves out 6 and keeps 7.
TEST_F(Plaketten, ReceiptsAndSpecialIssuesOfEachType) {
  TDBTransaction seeding;
  Book(1, 50, "2019-01-15", 11, 2019);
  Book(1, -1, "2019-01-16", 7, 2019);
  Book(2, 100, "2019-02-01", 11, 2020);
  // A correction with count 0 has to stay on the list, so the direction cannot be tested with a
  // plain "greater than zero".
  Book(2, 0, "2019-02-01", 13, 2020);
  // The last day of the year is still inside, and the comment must come back in the "Erläuterung"
  // field.
  Book(2, -2, "2019-12-31", 2, 2020, 0, "zerrissen");
  for (int reason : {6, 7}) Book(2, -1, "2019-06-01", reason, 2020);
  // One day after the year ends, so it must be missing from 2019.
  Book(2, 5, "2020-01-01", 11, 2021);
  Book(2, 5, "2019-06-01", 11, 2020, 1);
  // A null deleted flag keeps the booking off the list just as 1 does.
  Book(2, 5, "2019-06-01", 11, 2020, TSQLParam());
  Book(3, 1000, "2019-01-02", 12);
  Book(3, -10, "2019-04-01", 5, TSQLParam(), 0, "Fehldruck");
  Book(3, -1, "2019-04-02", 6);
  Book(4, 20, "2019-05-01", 11, 3);
  // Colour 1 has no name and prints empty, while 3 gives "gelb".
  Book(4, -1, "2019-05-02", 3, 1);
  // No detail row exists for this receipt. It must still be listed, with an empty colour, so the
  // detail may not be a condition for the booking.
  Book(4, 3, "2019-05-03", 11);
  Book(4, -1, "2019-05-04", 6, 2);
  Book(5, 10, "2019-07-01", 11, 0);
  Book(5, -1, "2019-07-02", 7, 0);
  Book(5, -1, "2019-07-03", 6, 0);
  EXPECT_TRUE(seeding.Commit());

  // The function object lets the cases call two different methods, and one of them with different
  // types, through the same loop.
  struct TCase {
    const char* name;
    std::function<bool(TReportManager&)> fill;
    TRows rows;
  } cases[] = {
      {"InspectionSeals",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 1); },
       {{"15.01.2019", "50", "Zugang", "Lieferung", "", "2019"}}},
      {"AUSeals",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 2); },
       {{"01.02.2019", "100", "Zugang", "Lieferung", "", "2020"},
        {"01.02.2019", "0", "Zugang", "Fehleingabe", "", "2020"},
        {"31.12.2019", "-2", "Abgang", "Verlust", "zerrissen", "2020"}}},
      {"GlueSealsWithTheLongReason",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 3); },
       {{"02.01.2019", "1000", "Zugang", "Anfangsbestand", "", ""},
        {"01.04.2019", "-10", "Abgang", "Rückgabe an Lieferanten", "Fehldruck", ""}}},
      {"ParticulateBadgesByColour",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 4); },
       {{"01.05.2019", "20", "Zugang", "Lieferung", "", "gelb"},
        {"02.05.2019", "-1", "Abgang", "Beschädigung", "", ""},
        {"03.05.2019", "3", "Zugang", "Lieferung", "", ""}}},
      {"GAPSealsKeepReason7",
       [](TReportManager& m) { return m.FillGAPGSPPlakettenZuSonderabgaenge(2019); },
       {{"01.07.2019", "10", "Zugang", "Lieferung", "", ""},
        {"02.07.2019", "-1", "Abgang", "Siegel verklebt", "", ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dataSet = CreateReportDataSet("VTZuSonderabgaenge");
    TReportManager manager(dataSet.get());
    ASSERT_TRUE(c.fill(manager));
    EXPECT_EQ(DataRows(*dataSet, kBookingFields), c.rows);
  }

  const auto dataSet = CreateReportDataSet("VTZuSonderabgaenge");
  TReportManager manager(dataSet.get());
  // Type 5 has bookings in 2019, yet this method refuses it. They are reached through
  // FillGAPGSPPlakettenZuSonderabgaenge.
  for (int type : {0, 5}) EXPECT_FALSE(manager.FillZuSonderabgaenge(2019, type)) << type;
  EXPECT_FALSE(manager.FillZuSonderabgaenge(2018, 2));
  EXPECT_FALSE(manager.FillGAPGSPPlakettenZuSonderabgaenge(2018));
  // One data set serves the four refused calls, so a single stray record from one of them would
  // show here.
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

// Vehicles: HH-F 1 with two VINs, HH-K 2 without VIN.
class Applied : public Plaketten {
 protected:
  // Runs after the fixture it derives from is complete. "WVWZZZ1" is added first although
  // "AAAZZZ2" sorts before it, so the expected rows show that the VIN added first is taken, not
  // the alphabetically lower one.
  Applied() {
    TDBTransaction seeding;
    twoVINs = AddVehicle("HH-F 1", 3);
    AddVIN(twoVINs, "WVWZZZ1");
    AddVIN(twoVINs, "AAAZZZ2");
    noVIN = AddVehicle("HH-K 2", 3);
    EXPECT_TRUE(seeding.Commit());
  }
  // The IDs are filled in by the constructor. A 0 in their place means no vehicle in the calls
  // below.
  int twoVINs = 0, noVIN = 0;
};

// Book is called without a detail, so it writes no detail row, and AddParticleBadge adds the only
// one with its codes. Colour 4, vehicle type 1 and drive 3 become "grün", "PKW" and "Diesel mit
// Partikelfilter".
TEST_F(Applied, ParticulateBadgesWithTheirCodesAndVehicle) {
  TDBTransaction seeding;
  AddParticleBadge(Book(4, -1, "2019-05-05", 6), 4, twoVINs, 1, 3, "0603");
  // Codes without a text, here colour 1, vehicle type 3 and drive 0, give empty fields instead of
  // dropping the record.
  AddParticleBadge(Book(4, -1, "2019-05-06", 6), 1, noVIN, 3, 0, "");
  AddParticleBadge(Book(4, -1, "2019-05-07", 6), 2, 0, 2, 4, "");
  // A badge without a detail row is still listed, with nothing but its date.
  Book(4, -1, "2019-05-08", 6);
  // From here on each booking breaks one condition: another reason, then the deleted flag, then
  // the year.
  AddParticleBadge(Book(4, -1, "2019-05-09", 1), 2, twoVINs, 1, 1, "");
  AddParticleBadge(Book(4, -1, "2019-05-10", 6, TSQLParam(), 1), 2, twoVINs, 1, 1, "");
  AddParticleBadge(Book(4, -1, "2020-01-01", 6), 2, twoVINs, 1, 1, "");
  EXPECT_TRUE(seeding.Commit());

  const auto dataSet = CreateReportDataSet("VTVerklebteFeinstaub");
  ASSERT_TRUE(TReportManager(dataSet.get()).FillVerklebteFeinstaub(2019));
  EXPECT_EQ(
      DataRows(*dataSet, {"Datum", "Kennzeichen", "VIN", "Fahrzeugart", "Antriebsart", "KBA1", "Farbe"}),
      (TRows{{"05.05.2019", "HH-F 1", "WVWZZZ1", "PKW", "Diesel mit Partikelfilter", "0603", "grün"},
             {"06.05.2019", "HH-K 2", "", "", "", "", ""},
             {"07.05.2019", "", "", "LKW", "Elektrofahrzeug", "", "rot"},
             {"08.05.2019", "", "", "", "", "", ""}}));
  // The first fill left its records behind, so they must go before a count of 0 can prove
  // anything.
  dataSet->Clear();
  EXPECT_FALSE(TReportManager(dataSet.get()).FillVerklebteFeinstaub(2018));
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

// The list has one record per seal, not per booking. It is ordered by date and then by seal, and
// the number is padded to six digits behind the letter: 123 becomes K000123, while 1234567 has
// seven digits and stays whole.
TEST_F(Applied, OneRecordPerAppliedGlueSeal) {
  TDBTransaction seeding;
  const int receipt = Book(3, 100, "2019-01-01", 11);
  const int au = AddAU({"2019-03-01", noVIN});
  const int withAU = Book(3, -2, "2019-03-01", 6);
  // Number 124 is stored before 123, so the expected order cannot come from the order of
  // insertion.
  AddGlueBadge(receipt, withAU, au, 0, "K", 124);
  AddGlueBadge(receipt, withAU, au, 0, "K", 123);
  const int badge = AddParticleBadge(Book(4, -1, "2019-03-02", 6), 4, twoVINs, 1, 1, "");
  // This seal has no AU. Its plate and VIN come from the vehicle of the particulate badge, and its
  // use reads "Feinstaubplakette".
  AddGlueBadge(receipt, Book(3, -1, "2019-03-02", 6), 0, badge, "L", 1234567);
  const int unknown = Book(3, -2, "2019-03-03", 6);
  AddGlueBadge(receipt, unknown, 0, 0, "M", 2);
  // Null links must end up like the 0 links of the seal before: listed as "unbekannt", without a
  // vehicle.
  AddGlueBadge(receipt, unknown, TSQLParam(), TSQLParam(), "M", 1);
  // This seal belongs to a deleted issue. It is missing from the applied seals, yet it does not
  // count as free either.
  AddGlueBadge(receipt, Book(3, -1, "2019-03-04", 6, TSQLParam(), 1), au, 0, "X", 1);
  AddGlueBadge(receipt, Book(3, -1, "2019-03-05", 1), au, 0, "X", 2);
  AddGlueBadge(receipt, Book(3, -1, "2020-01-01", 6), au, 0, "X", 3);
  // A seal is free while its issue is 0 or null; this row and the next cover both forms.
  AddGlueBadge(receipt, 0, 0, 0, "A", 5);
  AddGlueBadge(receipt, TSQLParam(), 0, 0, "K", 999999);
  AddGlueBadge(Book(3, 1, "2019-01-01", 11, TSQLParam(), 1), 0, 0, 0, "A", 17);
  EXPECT_TRUE(seeding.Commit());

  const auto dataSet = CreateReportDataSet("VTVerklebteKlebesiegel");
  ASSERT_TRUE(TReportManager(dataSet.get()).FillVerklebteKlebesiegel(2019));
  EXPECT_EQ(DataRows(*dataSet, {"Datum", "Kennzeichen", "VIN", "SiegelNr", "Verwendung"}),
            (TRows{{"01.03.2019", "HH-K 2", "", "K000123", "Abgasuntersuchung"},
                   {"01.03.2019", "HH-K 2", "", "K000124", "Abgasuntersuchung"},
                   {"02.03.2019", "HH-F 1", "WVWZZZ1", "L1234567", "Feinstaubplakette"},
                   {"03.03.2019", "", "", "M000001", "unbekannt"},
                   {"03.03.2019", "", "", "M000002", "unbekannt"}}));

  const auto free = CreateReportDataSet("VTFreieKFZKlebesiegel");
  ASSERT_TRUE(TReportManager(free.get()).FillFreieKFZKlebesiegel());
  EXPECT_EQ(DataRows(*free, {"SiegelNr"}), (TRows{{"A000005"}, {"A000017"}, {"K999999"}}))
      << "a seal of a deleted receipt is free";

  dataSet->Clear();
  EXPECT_FALSE(TReportManager(dataSet.get()).FillVerklebteKlebesiegel(2018));
  // Removes exactly the free seals, so the last fill finds a table that has rows but none that
  // qualify.
  ASSERT_TRUE(TDBToolkit().Exec("DELETE FROM GlueBadge WHERE BIAID IS NULL OR BIAID = 0"));
  free->Clear();
  EXPECT_FALSE(TReportManager(free.get()).FillFreieKFZKlebesiegel());
  EXPECT_EQ(dataSet->RecordCount() + free->RecordCount(), 0);
}

// No bookings are seeded, so a fill that swallowed the error would return false and append
// nothing. The exception is what tells a failed statement from an empty list.
TEST_F(Plaketten, ARefusedStatementRaisesAndAppendsNothing) {
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE BadgesReasons"));
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE GlueBadge"));
  const auto bookings = CreateReportDataSet("VTZuSonderabgaenge");
  const auto seals = CreateReportDataSet("VTVerklebteKlebesiegel");
  const auto free = CreateReportDataSet("VTFreieKFZKlebesiegel");
  EXPECT_THROW(TReportManager(bookings.get()).FillZuSonderabgaenge(2019, 2), EDatabaseError);
  EXPECT_THROW(TReportManager(bookings.get()).FillGAPGSPPlakettenZuSonderabgaenge(2019), EDatabaseError);
  EXPECT_THROW(TReportManager(seals.get()).FillVerklebteKlebesiegel(2019), EDatabaseError);
  EXPECT_THROW(TReportManager(free.get()).FillFreieKFZKlebesiegel(), EDatabaseError);
  EXPECT_EQ(bookings->RecordCount() + seals->RecordCount() + free->RecordCount(), 0);
}

TEST_F(Applied, PrintsTheLists) {
  TDBTransaction seeding;
  const int receipt = Book(3, 100, "2019-01-01", 11);
  // C++ leaves open whether Book or AddAU runs first here. Neither needs the ID of the other, so
  // both orders give the same data.
  AddGlueBadge(receipt, Book(3, -1, "2019-03-01", 6), AddAU({"2019-03-01", twoVINs}), 0, "K", 123);
  AddGlueBadge(receipt, 0, 0, 0, "K", 124);
  AddParticleBadge(Book(4, -1, "2019-05-05", 6), 4, twoVINs, 1, 3, "0603");
  Book(2, -2, "2019-12-31", 2, 2020, 0, "zerrissen");
  Book(4, 20, "2019-05-01", 11, 3);
  Book(5, 10, "2019-07-01", 11, 0);
  EXPECT_TRUE(seeding.Commit());
  // Each case ties a project to the data set and the fill it prints from. The GAP project is
  // expected to show "GAP-0815" where others show "AU-4711".
  struct TCase {
    const char* project;
    const char* dataSet;
    std::function<bool(TReportManager&)> fill;
    std::vector<const char*> words;
  } cases[] = {
      {"NachweissiegelZuSonderabgaenge.lst",
       "VTZuSonderabgaenge",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 2); },
       {"Zu- und Sonderabgänge AU-Nachweissiegel 2019", "AU-4711", "31.12.2019", "-2", "Abgang", "Verlust",
        "zerrissen", "2020"}},
      {"KFZKlebesiegelZuSonderabgaenge.lst",
       "VTZuSonderabgaenge",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 3); },
       {"Zu- und Sonderabgänge KFZ-Klebesiegel 2019", "01.01.2019", "100", "Zugang", "Lieferung"}},
      {"FeinstaubZuSonderabgaenge.lst",
       "VTZuSonderabgaenge",
       [](TReportManager& m) { return m.FillZuSonderabgaenge(2019, 4); },
       {"Zu- und Sonderabgänge Feinstaubplaketten 2019", "20", "gelb"}},
      {"GAPGSPPlakettenZuSonderabgaenge.lst",
       "VTZuSonderabgaenge",
       [](TReportManager& m) { return m.FillGAPGSPPlakettenZuSonderabgaenge(2019); },
       {"Zu- und Sonderabgänge GAP/GSP-Plaketten 2019", "GAP-0815", "01.07.2019", "10"}},
      {"VerklebteFeinstaub.lst",
       "VTVerklebteFeinstaub",
       [](TReportManager& m) { return m.FillVerklebteFeinstaub(2019); },
       {"Verklebte Feinstaubplaketten 2019", "05.05.2019", "HH-F 1", "WVWZZZ1", "PKW",
        "Diesel mit Partikelfilter", "0603", "grün"}},
      {"VerklebteKFZKlebesiegel.lst",
       "VTVerklebteKlebesiegel",
       [](TReportManager& m) { return m.FillVerklebteKlebesiegel(2019); },
       {"Verklebte KFZ-Klebesiegel 2019", "01.03.2019", "HH-F 1", "WVWZZZ1", "K000123", "Abgasuntersuchung"}},
      {"FreieKFZKlebesiegel.lst",
       "VTFreieKFZKlebesiegel",
       [](TReportManager& m) { return m.FillFreieKFZKlebesiegel(); },
       {"Freie KFZ-Klebesiegelnummern", "K000124", "AU-4711"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.project);
    const auto dataSet = CreateReportDataSet(c.dataSet);
    TReportManager manager(dataSet.get());
    ASSERT_TRUE(c.fill(manager));
    const std::string text = PrintedText(c.project, *dataSet, 2019, {}, folder.Dir());
    // The whole text goes into the failure message, so a missing word can be judged without
    // opening the PDF.
    for (const char* word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  }
}

}  // namespace
