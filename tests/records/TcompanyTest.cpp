/*
 * Stores, loads and updates a company record in the database of a temporary program folder. A
 * filled object is inserted first, then a second object with ID 1 loads that row, or the test
 * reads CompanyData directly. ID must be set before Load or UpdateRecord, and both return false
 * while the table has no such row.
 */
#include "Tcompany.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

class TCompanyTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the folder exists before the
  // toolkit and outlasts it.
  TestProgramFolder folder;
  TDBToolkit db;
};

TCompany Sample() {
  TCompany c;
  c.Name = "Autohaus Böhm & Söhne";
  c.Street = "Hauptstraße 5";
  c.ZIP = "01067";
  c.City = "Dresden";
  c.Phone = "0351 123456";
  c.Fax = "0351 123457";
  c.EMail = "werkstatt@example.de";
  c.AUControlNumber = "SN-1-23-4567-8";
  c.GAPControlNumber = "GAP-4711";
  c.GAPorGSP = "1";
  return c;
}

TEST_F(TCompanyTest, TheRowWithIdOne) {
  TCompany company;
  company.ID = 1;
  EXPECT_FALSE(company.Load());  // the factory database has no company row
  EXPECT_FALSE(company.UpdateRecord());
  EXPECT_EQ(company.Name, "");

  TCompany first = Sample();
  ASSERT_TRUE(first.InsertRecord());
  EXPECT_EQ(first.ID, 1);

  TCompany loaded;
  loaded.ID = 1;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.Name, "Autohaus Böhm & Söhne");
  EXPECT_EQ(loaded.Street, "Hauptstraße 5");
  EXPECT_EQ(loaded.ZIP, "01067");
  EXPECT_EQ(loaded.City, "Dresden");
  EXPECT_EQ(loaded.Phone, "0351 123456");
  EXPECT_EQ(loaded.Fax, "0351 123457");
  EXPECT_EQ(loaded.EMail, "werkstatt@example.de");
  EXPECT_EQ(loaded.AUControlNumber, "SN-1-23-4567-8");
  EXPECT_EQ(loaded.GAPControlNumber, "GAP-4711");
  EXPECT_EQ(loaded.GAPorGSP, "1");
}

TEST_F(TCompanyTest, UpdateWritesEveryColumnAlsoEmptyOnes) {
  TCompany first = Sample();
  ASSERT_TRUE(first.InsertRecord());

  TCompany edit;
  edit.ID = 1;
  ASSERT_TRUE(edit.Load());
  edit.Fax = "";
  edit.City = "Chemnitz";
  ASSERT_TRUE(edit.UpdateRecord());

  // Reading the table past TCompany shows what was really written: a skipped empty Fax would still
  // be 0351 123457.
  TDBRowList rows;
  ASSERT_TRUE(db.Select("SELECT * FROM CompanyData WHERE ID = 1", rows));
  EXPECT_EQ(rows[0]["Fax"], "");
  EXPECT_EQ(rows[0]["City"], "Chemnitz");
  EXPECT_EQ(rows[0]["GAPorGSP"], "1");
  EXPECT_EQ(rows[0]["AUControlNumber"], "SN-1-23-4567-8");
}

}  // namespace
