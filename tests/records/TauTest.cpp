/*
 * Checks how an AU record travels between its object and its row in the AUs table. The round trips
 * store a record, then read it back through a second object or through plain SQL, so that writing
 * and loading are judged apart. Further tests break stored columns, mark rows as deleted, combine
 * result bits and look for duplicates, down to the index the duplicate check uses.
 */
#include "Tau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

class TAUTest : public ::testing::Test {
 protected:
  // Reads the stored text of the row without TAU::Load, so a fault in writing cannot be hidden by
  // the same fault in reading. The list is empty when no row has the ID; callers that index [0]
  // rely on a successful insert.
  TDBRowList Row(int32_t id) {
    TDBRowList rows;
    db.Select("SELECT * FROM AUs WHERE ID = ?", rows, {id});
    return rows;
  }

  // Members are built from top to bottom and destroyed in reverse, so the folder exists before db
  // is built and outlives it.
  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

TEST_F(TAUTest, NewRecordRoundTrip) {
  TAU au;
  ASSERT_TRUE(au.InsertRecord());
  auto rows = Row(au.ID);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["Guideline"], "2147483647");
  // A date of 0 is day zero of TDateTime, 1899-12-30, and is stored as that text; the load below
  // turns it back into 0.
  EXPECT_EQ(rows[0]["AUDate"], "1899-12-30");
  EXPECT_EQ(rows[0]["PlateUntil"], "1899-12-30");
  EXPECT_EQ(rows[0]["UsingErsatzverfahren"], "0");
  EXPECT_EQ(rows[0]["IncompleteSurvey"], "0");

  TAU r;
  r.ID = au.ID;
  r.Comment = "vorher";
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.Comment, "");
  EXPECT_EQ(r.AUDate, 0);
  EXPECT_EQ(r.Guideline, 2147483647);
  EXPECT_FALSE(r.UsingErsatzverfahren);
}

TEST_F(TAUTest, AllColumnsRoundTripAndUpdate) {
  TAU au;
  au.VehicleID = 3;
  au.Comment = "Bemerkung \"mit\" Öl";
  au.InspectorID = 4;
  au.AUDate = EncodeDate(2019, 3, 17);
  au.AUResult = 2;
  au.PlateAssigned = 1;
  au.PlateUntil = EncodeDate(2021, 3, 1);
  au.SetResultBits(0x80000001u);
  au.MeasurementID = 5;
  au.IncompleteMask = 0x2000400u;
  au.UsingErsatzverfahren = true;
  au.Guideline = 501;
  au.IncompleteSurvey = true;
  ASSERT_TRUE(au.InsertRecord());
  auto rows = Row(au.ID);
  // The mask is kept as a signed 32-bit number: 0x80000001 is 2147483649, less 4294967296 gives
  // -2147483647. The load must turn it back into the same unsigned value.
  EXPECT_EQ(rows[0]["AUResultBitMask"], "-2147483647");
  EXPECT_EQ(rows[0]["AUDate"], "2019-03-17");

  TAU r;
  r.ID = au.ID;
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.VehicleID, 3);
  EXPECT_EQ(r.Comment, au.Comment);
  EXPECT_EQ(r.InspectorID, 4);
  EXPECT_EQ(r.AUDate, au.AUDate);
  EXPECT_EQ(r.AUResult, 2);
  EXPECT_EQ(r.PlateAssigned, 1);
  EXPECT_EQ(r.PlateUntil, au.PlateUntil);
  EXPECT_EQ(r.GetResultBitMask(), 0x80000001u);
  EXPECT_EQ(r.MeasurementID, 5);
  EXPECT_EQ(r.Deleted, 0);
  EXPECT_EQ(r.IncompleteMask, 0x2000400u);
  EXPECT_TRUE(r.UsingErsatzverfahren);
  EXPECT_EQ(r.Guideline, 501);
  EXPECT_TRUE(r.IncompleteSurvey);

  r.AUResult = 1;
  r.Comment = "geändert";
  ASSERT_TRUE(r.UpdateRecord());
  EXPECT_EQ(Row(au.ID)[0]["Comment"], "geändert");
  EXPECT_EQ(Row(au.ID)[0]["AUResult"], "1");
}

TEST_F(TAUTest, LoadConversions) {
  TAU au;
  ASSERT_TRUE(au.InsertRecord());
  ASSERT_TRUE(db.Exec("UPDATE AUs SET PlateUntil = 'bald' WHERE ID = ?", {au.ID}));
  TAU r;
  r.ID = au.ID;
  ASSERT_TRUE(r.Load());
  // Text that is no date loads as 0 without an error, whereas a number column with such text
  // raises EConvertError, as the next test shows.
  EXPECT_EQ(r.PlateUntil, 0);

  TAU ghost;
  ghost.ID = 4711;
  ghost.Comment = "bleibt";
  EXPECT_FALSE(ghost.Load());
  EXPECT_EQ(ghost.Comment, "bleibt");
}

// A column that is no number raises the conversion error, and the record
// keeps what it held: nothing of the broken row is half taken over.
TEST_F(TAUTest, ConversionErrorLeavesTheRecordAsItWas) {
  TAU stored;
  stored.Comment = "neu";
  stored.VehicleID = 9;
  ASSERT_TRUE(stored.InsertRecord());
  struct Case {
    const char* column;
    const char* text;
  };
  const Case cases[] = {
      {"VehicleID", "x"},       {"InspectorID", ""},          {"AUResult", "eins"},
      {"AUResultBitMask", "?"}, {"IncompleteMask", ""},       {"UsingErsatzverfahren", "ja"},
      {"Guideline", "5.01"},    {"IncompleteSurvey", "nein"}, {"Deleted", "-"},
      {"PlateAssigned", "1a"},  {"MeasurementID", " "}};
  for (const Case& c : cases) {
    // Puts valid numbers back into every listed column, since the column broken by the previous
    // case would otherwise raise the error in place of this one.
    ASSERT_TRUE(
        db.Exec("UPDATE AUs SET VehicleID = 9, InspectorID = 0, AUResult = 0, AUResultBitMask = 0, "
                "IncompleteMask = 0, UsingErsatzverfahren = 0, Guideline = 4, IncompleteSurvey = 0, "
                "Deleted = 0, PlateAssigned = 0, MeasurementID = 0 WHERE ID = ?",
                {stored.ID}));
    ASSERT_TRUE(
        db.Exec("UPDATE AUs SET " + std::string(c.column) + " = ? WHERE ID = ?", {c.text, stored.ID}));
    TAU r;
    r.ID = stored.ID;
    // These values differ from the stored 9, "neu" and 4, so a field taken over before the error
    // would show.
    r.VehicleID = 1;
    r.Comment = "alt";
    r.Guideline = 501;
    r.AUDate = EncodeDate(2020, 1, 1);
    EXPECT_THROW(r.Load(), EConvertError) << c.column;
    EXPECT_EQ(r.VehicleID, 1) << c.column;
    EXPECT_EQ(r.Comment, "alt") << c.column;
    EXPECT_EQ(r.Guideline, 501) << c.column;
    EXPECT_EQ(r.AUDate, EncodeDate(2020, 1, 1)) << c.column;
  }
}

TEST_F(TAUTest, MarkDeletedChangesOnlyDeleted) {
  TAU zero;
  EXPECT_FALSE(zero.MarkDeleted());

  TAU au;
  au.Comment = "bleibt";
  au.AUResult = 1;
  ASSERT_TRUE(au.InsertRecord());
  const auto before = Row(au.ID)[0];
  ASSERT_TRUE(au.MarkDeleted());
  EXPECT_EQ(au.Deleted, 1);
  auto after = Row(au.ID)[0];
  EXPECT_EQ(after["Deleted"], "1");
  after["Deleted"] = before.at("Deleted");
  EXPECT_EQ(after, before);

  TAU ghost;
  ghost.ID = 4711;
  EXPECT_FALSE(ghost.MarkDeleted());
  EXPECT_EQ(ghost.Deleted, 0);
}

TEST_F(TAUTest, ResultBits) {
  TAU au;
  EXPECT_TRUE(au.HasResultBits(0));
  au.SetResultBits(0x1);
  EXPECT_TRUE(au.HasResultBits(0x1));
  // 0x5 asks for 0x1 and 0x4 together; with 0x1 alone set the answer is no.
  EXPECT_FALSE(au.HasResultBits(0x5));
  // Setting adds to the bits already there: 0x1 with 0x80000000 gives 0x80000001, written as
  // -2147483647.
  au.SetResultBits(0x80000000u);
  au.ToFields();
  EXPECT_EQ(au.GetFields().at("AUResultBitMask"), "-2147483647");
  au.ClearResultBits();
  EXPECT_EQ(au.GetResultBitMask(), 0u);
}

TEST_F(TAUTest, IsUniqueComparesAllButTheInspector) {
  TAU stored;
  stored.VehicleID = 1;
  stored.InspectorID = 1;
  stored.AUDate = EncodeDate(2020, 5, 5);
  stored.Comment = "\"zitiert\"";
  ASSERT_TRUE(stored.InsertRecord());

  TAU repeat = stored;
  repeat.ID = 0;
  repeat.InspectorID = 9;
  bool unique = true;
  ASSERT_TRUE(repeat.IsUnique(unique));
  EXPECT_FALSE(unique);

  repeat.AUDate += 1;
  ASSERT_TRUE(repeat.IsUnique(unique));
  EXPECT_TRUE(unique);
}

TEST_F(TAUTest, IsUniqueReadsOnlyTheVehiclesAUsOfTheDay) {
  TAU au;
  au.VehicleID = 1;
  au.AUDate = EncodeDate(2020, 5, 5);
  bool unique = false;
  const std::vector<std::string> statements = StatementsRunBy([&] { ASSERT_TRUE(au.IsUnique(unique)); });
  ASSERT_EQ(statements.size(), 1u);
  const std::string& sql = statements[0];
  const std::vector<std::string> plan =
      QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?')));
  std::string lines;
  for (const std::string& line : plan) lines += line + "\n";
  // Both columns must narrow the search through the index; a scan of the table or a search by
  // vehicle alone would give other plan text.
  EXPECT_NE(lines.find("vumo_idx_AUs_VehicleDate (VehicleID=? AND AUDate=?)"), std::string::npos) << lines;
}

}  // namespace
