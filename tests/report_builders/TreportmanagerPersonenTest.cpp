// "Schulungsplan" and "Personaldaten": one record per inspector with the
// weeks or dates of its training classes, and the projects printed.
#include "DbTestSupport.h"
#include "Exceptions.h"
#include "ReportBuilderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Name, role, and the class fields that are not null.
struct TInspector {
  // The role is the text the list builds from the two numbers given to AddPerson: 1, 2 makes
  // "Verantwortliche Person, Stellv. AU Beauftragter" in the plan and "VP, stv. AUB" in the
  // personnel data.
  std::string name, role;
  // Keyed by field name, such as "Otto_E". The map sorts its keys, so a case may write its
  // expected fields in whatever order reads best.
  std::map<std::string, std::string> classes;
};

// Adler with GSP (last on 29 February) and a class the editor never
// writes; Berg, a skilled worker, Diesel over 2.8 t; the namesakes
// Mustermann with Otto, Diesel up to 7.5 t and Kraftrad, and GAP; Neumann
// without classes; the deleted Zander.
class Personen : public ::testing::Test {
 protected:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed commit
  // is reported with EXPECT and the test body still runs.
  Personen() {
    TDBTransaction seeding;
    // Max goes in before Erika, and both lists expect the two in that order. Sorting by first name
    // as well would swap them.
    const int max = AddPerson("Max", "Mustermann", 1, 1);
    // The class number selects the field group, here 0 for Otto. The first date gives _E, the
    // second _G, and _V is the first plus three years: 31.12.2018, 30.12.2019 and 31.12.2021. Both
    // stored dates lie in the last days of December, where the week already belongs to the next
    // year.
    AddTraining(max, 0, "2018-12-31", "2019-12-30");
    AddTraining(max, 1, "2016-05-10", "2019-07-01");
    // With 2010, 2012 and the derived 2013, this class lies outside the planned years and shows up
    // in the personnel data alone.
    AddTraining(max, 3, "2010-01-01", "2012-01-01");
    const int adler = AddPerson("Anna", "Adler", 1, 2);
    AddTraining(adler, 5, "2020-02-29", "2020-03-01");
    // The date lies in 2019, so Adler is listed in that year's plan although class 9 has no field
    // to fill.
    AddTraining(adler, 9, "2019-05-05", "2019-05-06");
    const int erika = AddPerson("Erika", "Mustermann", 0, 2);
    AddTraining(erika, 4, "2019-03-06", "2021-03-01");
    const int berg = AddPerson("Bernd", "Berg", 0, 0);
    // Three years after 2017-01-01 is 2020-01-01, week 1 of 2020, and 2021-01-03 is a Sunday that
    // still counts as week 53 of 2020.
    AddTraining(berg, 2, "2017-01-01", "2021-01-03");
    AddPerson("Nora", "Neumann", 0, 1);
    // The last argument marks the person as deleted. The class in June 2019 would otherwise bring
    // this person into the plan of 2019.
    const int zander = AddPerson("Zoe", "Zander", 1, 0, 1);
    AddTraining(zander, 0, "2019-06-01", "2019-06-02");
    EXPECT_TRUE(seeding.Commit());
  }

  // Each record as an inspector: name, role and its non-null class fields.
  static std::vector<TInspector> Inspectors(TDataSet& dataSet) {
    std::vector<TInspector> inspectors;
    for (const TRecordTexts& record : Records(dataSet)) {
      // Both data sets must carry these two fields, as at() throws for a missing name.
      TInspector inspector{record.at("PrueferName"), record.at("AUResponsibilities"), {}};
      // An underscore tells class fields from the rest. A null arrives as empty text and is
      // dropped, while "0" is kept, so the cases can tell a class without a date in the year from
      // a date that falls in another year.
      for (const auto& [field, value] : record)
        if (field.find('_') != std::string::npos && !value.empty()) inspector.classes[field] = value;
      inspectors.push_back(inspector);
    }
    return inspectors;
  }

  // As a member it is constructed before the constructor body seeds the database, and it lives
  // until the test is over.
  TestProgramFolder folder;
};

// EXPECT_EQ on two vectors of inspectors needs this comparison.
bool operator==(const TInspector& a, const TInspector& b) {
  return a.name == b.name && a.role == b.role && a.classes == b.classes;
}
// GoogleTest finds this by argument-dependent lookup and prints readable inspectors instead of raw
// bytes when a comparison fails.
void PrintTo(const TInspector& i, std::ostream* os) {
  *os << i.name << " (" << i.role << ")";
  for (const auto& [field, value] : i.classes) *os << " " << field << "=" << value;
}

// Both lists start with one record whose fields are empty, so the expected vectors start with this
// one.
const TInspector kEmpty{"", "", {}};

// An inspector is listed if a class has one of its three dates in the year. That class then gets
// the week of the matching date and "0" for the others, and a class with no date in the year
// leaves its three fields null. Max in 2019: 2016-05-10 plus three years is 2019-05-10, week 19,
// and 2019-07-01 is week 27.
TEST_F(Personen, TrainingPlanWeeksOfTheYear) {
  const std::string adler = "Adler, Anna", max = "Mustermann, Max", erika = "Mustermann, Erika",
                    berg = "Berg, Bernd";
  const std::string adlerRole = "Verantwortliche Person, Stellv. AU Beauftragter";
  const std::string maxRole = "Verantwortliche Person, AU Beauftragter";
  const std::string erikaRole = "Fachkraft, Stellv. AU Beauftragter";
  struct TCase {
    int year;
    std::vector<TInspector> inspectors;  // after the empty record
  } cases[] = {
      // 2018-12-31 to 2019-12-29; a class outside 0 to 5 fills nothing.
      {2019,
       {{adler, adlerRole, {}},
        {max,
         maxRole,
         {{"Otto_E", "1"},
          {"Otto_G", "0"},
          {"Otto_V", "0"},
          {"DieselBis75t_V", "19"},
          {"DieselBis75t_E", "0"},
          {"DieselBis75t_G", "27"}}},
        {erika, erikaRole, {{"GAP_E", "10"}, {"GAP_G", "0"}, {"GAP_V", "0"}}}}},
      // 2019-12-30 to 2021-01-03, week 53.
      {2020,
       {{adler, adlerRole, {{"GSP_E", "9"}, {"GSP_G", "9"}, {"GSP_V", "0"}}},
        {berg,
         "Fachkraft",
         {{"DieselUeber28t_V", "1"}, {"DieselUeber28t_G", "53"}, {"DieselUeber28t_E", "0"}}},
        {max, maxRole, {{"Otto_G", "1"}, {"Otto_E", "0"}, {"Otto_V", "0"}}}}},
      {2021,
       {{max, maxRole, {{"Otto_V", "52"}, {"Otto_E", "0"}, {"Otto_G", "0"}}},
        {erika, erikaRole, {{"GAP_G", "9"}, {"GAP_E", "0"}, {"GAP_V", "0"}}}}},
      // Due again three years after 29 February: on 28 February.
      {2023, {{adler, adlerRole, {{"GSP_V", "9"}, {"GSP_E", "0"}, {"GSP_G", "0"}}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.year);
    // A new data set for each year keeps the records of the previous case out of the comparison.
    const auto dataSet = CreateReportDataSet("VTSchulungsplan");
    ASSERT_TRUE(TReportManager(dataSet.get()).FillSchulungsplan(c.year));
    std::vector<TInspector> expected{kEmpty};
    expected.insert(expected.end(), c.inspectors.begin(), c.inspectors.end());
    EXPECT_EQ(Inspectors(*dataSet), expected);
  }
  const auto dataSet = CreateReportDataSet("VTSchulungsplan");
  // With no class date in 2030 the fill reports false and leaves out even the empty leading
  // record.
  EXPECT_FALSE(TReportManager(dataSet.get()).FillSchulungsplan(2030));
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

// This list takes no year, so Neumann appears without a class and old classes stay in. The roles
// are abbreviated here, unlike in the plan.
TEST_F(Personen, PersonnelDataDatesOfEveryInspector) {
  const auto dataSet = CreateReportDataSet("VTPersonaldaten");
  ASSERT_TRUE(TReportManager(dataSet.get()).FillPersonaldaten());
  const std::vector<TInspector> expected = {
      kEmpty,
      {"Adler, Anna",
       "VP, stv. AUB",
       {{"GSP_E", "29.02.2020"}, {"GSP_G", "01.03.2020"}, {"GSP_V", "28.02.2023"}}},  // as the plan
      {"Berg, Bernd",
       "Fk",
       {{"DieselUeber28t_E", "01.01.2017"},
        {"DieselUeber28t_G", "03.01.2021"},
        {"DieselUeber28t_V", "01.01.2020"}}},
      {"Mustermann, Max",
       "VP, AUB",
       {{"Otto_E", "31.12.2018"},
        {"Otto_G", "30.12.2019"},
        {"Otto_V", "31.12.2021"},
        {"DieselBis75t_E", "10.05.2016"},
        {"DieselBis75t_G", "01.07.2019"},
        {"DieselBis75t_V", "10.05.2019"},
        {"Kraftrad_E", "01.01.2010"},
        {"Kraftrad_G", "01.01.2012"},
        {"Kraftrad_V", "01.01.2013"}}},
      {"Mustermann, Erika",
       "Fk, stv. AUB",
       {{"GAP_E", "06.03.2019"}, {"GAP_G", "01.03.2021"}, {"GAP_V", "06.03.2022"}}},
      {"Neumann, Nora", "Fk, AUB", {}},
  };
  EXPECT_EQ(Inspectors(*dataSet), expected);
}

TEST_F(Personen, OnlyDeletedInspectorsGiveNothing) {
  // The classes stay in place, so the deleted flag alone has to empty both lists.
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET Deleted = 1"));
  const auto plan = CreateReportDataSet("VTSchulungsplan");
  const auto data = CreateReportDataSet("VTPersonaldaten");
  EXPECT_FALSE(TReportManager(plan.get()).FillSchulungsplan(2019));
  EXPECT_FALSE(TReportManager(data.get()).FillPersonaldaten());
  EXPECT_EQ(plan->RecordCount() + data->RecordCount(), 0);

  // Without this table the statements fail. That must surface as an exception, not as the false
  // that stands for an empty list.
  ASSERT_TRUE(TDBToolkit().Exec("DROP TABLE PersonsRelAUCheckPermissions"));
  EXPECT_THROW(TReportManager(plan.get()).FillSchulungsplan(2019), EDatabaseError);
  EXPECT_THROW(TReportManager(data.get()).FillPersonaldaten(), EDatabaseError);
  EXPECT_EQ(plan->RecordCount() + data->RecordCount(), 0);
}

TEST_F(Personen, PrintsThePlanAndThePersonnelData) {
  // The flag reaches the project as a variable while the data stays the same, so the difference in
  // the text comes from the project.
  for (const char* gap : {"0", "1"}) {
    SCOPED_TRACE(gap);
    const auto plan = CreateReportDataSet("VTSchulungsplan");
    ASSERT_TRUE(TReportManager(plan.get()).FillSchulungsplan(2019));
    const std::string planText =
        PrintedText("Schulungsplan.lst", *plan, 2019, {{"Globals.GAPActivated", gap}}, folder.Dir());
    for (const char* word :
         {"Schulungsplan 2019", "AU-4711", "Mustermann, Max", "Diesel bis 7,5 t", "19", "27"})
      EXPECT_NE(planText.find(word), std::string::npos) << word << "\n" << planText;
    // No inspector has a GSP week in 2019, so the text looked for is a label of the project and
    // not a value from a record.
    EXPECT_EQ(planText.find("GSP") != std::string::npos, std::string(gap) == "1") << planText;

    const auto data = CreateReportDataSet("VTPersonaldaten");
    ASSERT_TRUE(TReportManager(data.get()).FillPersonaldaten());
    const std::string dataText =
        PrintedText("Personaldaten.lst", *data, 2019, {{"Globals.GAPActivated", gap}}, folder.Dir());
    for (const char* word :
         {"Personaldaten", "AU-4711", "Neumann, Nora", "VP, AUB", "10.05.2019", "31.12.2021"})
      EXPECT_NE(dataText.find(word), std::string::npos) << word << "\n" << dataText;
    // This is the derived GSP date of Adler, who has no other class on the list, so it disappears
    // together with the GSP part.
    EXPECT_EQ(dataText.find("28.02.2023") != std::string::npos, std::string(gap) == "1") << dataText;
    EXPECT_EQ(dataText.find("29.02.2023"), std::string::npos) << "no day that is not";
  }
}

}  // namespace
