/*
 * Stores and reloads TMeasurement records and checks how numbers survive the trip. Fractions are
 * written as text with the decimal separator set in FormatSettings at that moment, so a row has to
 * be read under the separator it was written with. DecimalSeparatorScope switches that global
 * setting for a block, and Column shows the stored text itself.
 */
#include "Tmeasurement.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"

namespace {

// Sets the decimal separator for one test and puts it back.
class DecimalSeparatorScope {
 public:
  // The old separator is copied in the initializer list, before the body overwrites it. The
  // destructor restores it even when an ASSERT leaves the test early or an exception passes
  // through.
  explicit DecimalSeparatorScope(char separator) : saved(FormatSettings.DecimalSeparator) {
    FormatSettings.DecimalSeparator = separator;
  }
  ~DecimalSeparatorScope() { FormatSettings.DecimalSeparator = saved; }

 private:
  char saved;
};

class TMeasurementTest : public ::testing::Test {
 protected:
  std::string Column(int32_t id, const std::string& column) {
    TDBRowList rows;
    if (!db.Select("SELECT " + column + " FROM Measurements WHERE ID = ?", rows, {id})) return "<none>";
    return rows[0][column];
  }

  TestProgramFolder folder;
  TDBToolkit db;
};

TEST_F(TMeasurementTest, FreshRecordStoresZeros) {
  TMeasurement m;
  ASSERT_TRUE(m.InsertRecord());
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT * FROM Measurements WHERE ID = ?", rows, {m.ID}));
  // ID plus the 13 values that the round trip below sets; a new column has to be added there too.
  EXPECT_EQ(rows[0].size(), 14u);
  for (const auto& [column, value] : rows[0])
    if (column != "ID") {
      EXPECT_EQ(value, "0") << column;
    }
}

TEST_F(TMeasurementTest, RoundTripOfAllValues) {
  for (char separator : {',', '.'}) {
    DecimalSeparatorScope scope(separator);
    TMeasurement m;
    m.IdleRPM = 820;
    // 0.1f has no exact binary form. Widened to double it is about 0.10000000149, so the stored
    // text is longer than the three characters of "0.1", and reading must narrow it back to the
    // same float.
    m.IgnitionTiming = 0.1f;
    m.CloseAngle = 45.5f;
    m.IdleCOEmission = 0.5;
    m.IncIdleRPM = 2500;
    m.IncIdleLambda = 1.003;
    m.IncIdleCO = 0.02;
    m.ClosedLoop = 1;
    m.CheckReady = 2;
    m.ErrorMemory = 3;
    m.Regulation = -4;
    m.Opacity = 0.75;
    m.AccTime = 1.25;
    ASSERT_TRUE(m.InsertRecord()) << separator;
    EXPECT_EQ(Column(m.ID, "IdleCOEmission"), std::string("0") + separator + "5");
    EXPECT_GT(Column(m.ID, "IgnitionTiming").size(), 3u);  // the widened value's digits

    TMeasurement r;
    r.ID = m.ID;
    ASSERT_TRUE(r.Load()) << separator;
    EXPECT_EQ(r.IdleRPM, 820);
    EXPECT_EQ(r.IgnitionTiming, 0.1f);
    EXPECT_EQ(r.CloseAngle, 45.5f);
    EXPECT_EQ(r.IdleCOEmission, 0.5);
    EXPECT_EQ(r.IncIdleRPM, 2500);
    // 1.003 and 0.02 are compared with a small tolerance; 0.5, 0.75 and 1.25 are exact in binary
    // and can be compared directly.
    EXPECT_DOUBLE_EQ(r.IncIdleLambda, 1.003);
    EXPECT_DOUBLE_EQ(r.IncIdleCO, 0.02);
    EXPECT_EQ(r.ClosedLoop, 1);
    EXPECT_EQ(r.CheckReady, 2);
    EXPECT_EQ(r.ErrorMemory, 3);
    EXPECT_EQ(r.Regulation, -4);
    EXPECT_EQ(r.Opacity, 0.75);
    EXPECT_EQ(r.AccTime, 1.25);
  }
}

TEST_F(TMeasurementTest, ReadUnderTheOtherSeparatorRaises) {
  TMeasurement m;
  m.IdleCOEmission = 0.5;
  {
    DecimalSeparatorScope scope(',');
    ASSERT_TRUE(m.InsertRecord());
  }
  DecimalSeparatorScope scope('.');
  TMeasurement r;
  r.ID = m.ID;
  // The column holds "0,5", which is no number while the separator is a point; the load raises
  // instead of returning a wrong value.
  EXPECT_THROW(r.Load(), EConvertError);
}

TEST_F(TMeasurementTest, LoadWithoutRowFails) {
  TMeasurement r;
  r.IdleRPM = 5;
  r.ID = 4711;
  EXPECT_FALSE(r.Load());
  // A load that finds no row leaves the fields as they were.
  EXPECT_EQ(r.IdleRPM, 5);
}

TEST_F(TMeasurementTest, AnEmptyOrNullValueReadsAsZeroAndOtherTextRaises) {
  const struct {
    const char* value;  // SQL literal
    bool raises;
  } cases[] = {{"''", false}, {"NULL", false}, {"'abc'", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TMeasurement m;
    m.IdleRPM = 900;
    // Opacity is a fraction and ErrorMemory an integer, so both conversions are tried; their
    // nonzero start values prove that the zeros come from the empty or NULL column.
    m.Opacity = 0.5;
    m.ErrorMemory = 3;
    ASSERT_TRUE(m.InsertRecord());
    ASSERT_TRUE(db.Exec(std::string("UPDATE Measurements SET Opacity = ") + c.value +
                            ", ErrorMemory = " + c.value + " WHERE ID = ?",
                        {m.ID}));
    TMeasurement r;
    r.ID = m.ID;
    if (c.raises) {
      EXPECT_THROW(r.Load(), EConvertError);
      continue;
    }
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.IdleRPM, 900);
    EXPECT_EQ(r.Opacity, 0.0);
    EXPECT_EQ(r.ErrorMemory, 0);
  }
}

}  // namespace
