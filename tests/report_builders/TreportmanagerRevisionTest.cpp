// The checklists of the internal AU and GAP/GSP audits, and their projects
// printed from them.
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What differs between the two audits; each test of the suite runs once per row. The table names
// are pasted into the SQL text, as a table name cannot be bound like a value. fill is a pointer to
// a member function and needs a TReportManager to be called on.
struct Kind {
  const char* name;
  const char* audits;
  const char* answers;
  const char* questions;
  bool (TReportManager::*fill)(int);
  const char* project;
  const char* dateVariable;
  const char* title;
};

// googletest finds this by argument-dependent lookup and names the kind in its messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// The order counts: ReadsOnlyItsOwnTables picks the other kind by index, 1 for AU and 0 for
// GAPGSP. The names also end up in the test names, so they must be unique and free of blanks and
// hyphens.
const Kind kKinds[] = {
    {"AU", "Revisions", "RevisionAnswers", "RevisionQuestions", &TReportManager::FillRevision, "Revision.lst",
     "AURevision.RevisionsDatum", "Prüfliste zur internen AU-Revision"},
    {"GAPGSP", "GAPRevisions", "GAPRevisionAnswers", "GAPRevisionQuestions",
     &TReportManager::FillGAPGSPRevision, "GAPGSPRevision.lst", "GAPGSPRevision.RevisionsDatum",
     "Prüfliste zur internen GAP/GSP-Revision"},
};

using Records = std::vector<std::vector<std::string>>;

class RevisionChecklist : public ::testing::TestWithParam<Kind> {
 protected:
  RevisionChecklist() : dataSet(CreateReportDataSet("VTRevision")) {}

  const Kind& K() const { return GetParam(); }
  bool IsAU() const { return std::string(K().name) == "AU"; }
  void Exec(const std::string& sql, const TSQLParams& params = {}) {
    // ASSERT_TRUE leaves only this helper, not the test that called it: after a failed statement
    // the test is marked as failed but runs on.
    ASSERT_TRUE(TDBToolkit().Exec(sql, params)) << sql;
  }
  void Catalogue(const std::vector<std::pair<int, std::string>>& questions) {
    // Replaces the questions the database starts with. Tests that do not call Catalogue rely on
    // that starting catalogue holding the questions they answer, such as 11 and 12 in the print
    // test.
    Exec(std::string("DELETE FROM ") + K().questions);
    for (const auto& [id, text] : questions)
      Exec(std::string("INSERT INTO ") + K().questions + " (ID, Question) VALUES (?, ?)", {id, text});
  }
  // An audit of 2019-05-02 with answers (question, answer, comment, next examination).
  struct Answer {
    int question;
    int answer;
    const char* comment;
    const char* next;
  };
  // Returns the ID of the new audit. The two optional names send the audit and its answers to
  // other tables than those of the tested kind; they belong together, since an answer refers to
  // its audit by RevisionID.
  int AddAudit(const std::vector<Answer>& answers, const char* table = nullptr,
               const char* answerTable = nullptr) {
    TDBToolkit db;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(db.Exec(std::string("INSERT INTO ") + (table ? table : K().audits) +
                        " (RevDate, LastChanged) VALUES ('2019-05-02', '2019-05-03')"));
    TDBRowList rows;
    // The new ID is read back as the highest one, which holds as long as IDs grow with every
    // insert and nothing else writes to the table in between.
    db.Select(std::string("SELECT max(ID) AS id FROM ") + (table ? table : K().audits), rows);
    const int id = std::stoi(rows.at(0).at("id"));
    for (const Answer& a : answers)
      Exec(std::string("INSERT INTO ") + (answerTable ? answerTable : K().answers) +
               " (RevisionID, QuestionID, Answer, Comment, NextExamination) VALUES (?, ?, ?, ?, ?)",
           {id, a.question, a.answer, a.comment, a.next});
    return id;
  }
  // The outer parentheses are needed: a call binds tighter than .*, so without them (id) would
  // apply to the member pointer itself.
  bool Fill(int id) { return (TReportManager(dataSet.get()).*K().fill)(id); }
  Records AllRecords() {
    Records records;
    // Stops by the number of records read and not by an end-of-data test, so the loop ends even if
    // Next stays on the last record. It moves the cursor, so call First again before printing.
    for (dataSet->First(); records.size() < size_t(dataSet->RecordCount()); dataSet->Next()) {
      std::vector<std::string> fields;
      for (int i = 0; i < dataSet->FieldCount(); ++i) fields.push_back(dataSet->Fields(i)->AsString());
      records.push_back(fields);
    }
    return records;
  }

  // Members are built in this order, whatever the initializer list says: the folder and the date
  // format are in place before dataSet is created, and are given up after it.
  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  std::unique_ptr<TVirtualTable> dataSet;
};

INSTANTIATE_TEST_SUITE_P(Kinds, RevisionChecklist, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RevisionChecklist, OneRecordPerQuestionAfterTheEmptyOne) {
  Catalogue({{11, "Erste Frage?"}, {12, "Zweite Frage?"}, {21, "Dritte Frage?"}});
  // The answers go in as 21, 11, 12, 99 but are expected by ascending question ID. The number is
  // the ID split after its first digit, so 11 prints as 1.1 and 21 as 2.1. Answer 99 has no
  // question in the catalogue and yields no record.
  const int id = AddAudit({{21, 0, "", "1899-12-30"},
                           {11, 1, "", "2019-06-15"},
                           {12, 0, "Schulung nachholen", "2019-06-15"},
                           {99, 0, "ohne Frage", "2019-07-01"}});
  ASSERT_TRUE(Fill(id));
  // Pruefpunkt, Erfuellt, Massnahme, Nachpruefung
  const Records expected = {
      {"", "", "", ""},
      {"1.1\n\nErste Frage?", "1", "", ""},  // fulfilled: no date, whatever is stored
      {"1.2\n\nZweite Frage?", "0", "Schulung nachholen", "15.06.2019"},
      {"2.1\n\nDritte Frage?", "0", "", ""},  // a date never set prints empty
  };
  EXPECT_EQ(AllRecords(), expected);
}

TEST_P(RevisionChecklist, OneDigitIDsAndQuestionsAddedLater) {
  // The first digit is the chapter and the rest the point: 110 gives 1.10 and 31 gives 3.1, while
  // 5 has no rest and gives "5.". The expected order 5, 31, 110 is numeric; sorted as text, 110
  // would come first.
  Catalogue({{5, "Kurze Frage?"}, {110, "Kapitel eins, Punkt zehn?"}, {31, "Später aufgenommen?"}});
  // Question 31 gets no answer here. It is still printed, as not fulfilled ("0") with neither
  // measure nor date.
  const int id = AddAudit({{5, 1, "", "1899-12-30"}, {110, 1, "", "1899-12-30"}});
  ASSERT_TRUE(Fill(id));
  const Records expected = {
      {"", "", "", ""},
      {"5.\n\nKurze Frage?", "1", "", ""},
      {"3.1\n\nSpäter aufgenommen?", "0", "", ""},
      {"1.10\n\nKapitel eins, Punkt zehn?", "1", "", ""},
  };
  EXPECT_EQ(AllRecords(), expected);
}

// Nothing to print gives false; a read that fails raises, so the checklist
// is never printed empty: either way nothing is appended.
TEST_P(RevisionChecklist, NothingToPrintGivesFalseAndAppendsNothing) {
  // setup prepares the database and returns the ID to fill, so it must run before Fill; raises
  // tells an expected exception from a plain false.
  struct Case {
    const char* name;
    std::function<int()> setup;
    bool raises = false;
  };
  // The cases share one database, so their order counts: the last two empty and then drop the
  // catalogue, and a case placed after them would fail for that reason and not for its own.
  const Case cases[] = {
      {"no such audit", [] { return 4711; }},
      {"an audit without answers", [this] { return AddAudit({}); }},
      {"an empty catalogue",
       [this] {
         Catalogue({});
         return AddAudit({{11, 1, "", "1899-12-30"}});
       }},
      {"a catalogue that cannot be read",
       [this] {
         Exec(std::string("DROP TABLE ") + K().questions);
         return AddAudit({{11, 1, "", "1899-12-30"}});
       },
       true},
  };
  for (const Case& c : cases) {
    // Keeps records that a failed case may have left from being counted against the next one.
    dataSet->Clear();
    const int id = c.setup();
    if (c.raises) {
      EXPECT_THROW(Fill(id), EDatabaseError) << c.name;
    } else {
      EXPECT_FALSE(Fill(id)) << c.name;
    }
    EXPECT_EQ(dataSet->RecordCount(), 0) << c.name;
  }
}

TEST_P(RevisionChecklist, ReadsOnlyItsOwnTables) {
  const Kind& other = IsAU() ? kKinds[1] : kKinds[0];
  const int own = AddAudit({{11, 0, "eigene", "2019-06-15"}});
  // The same question and date under the other kind; only the comment, "fremde" against "eigene",
  // shows which table was read.
  const int foreign = AddAudit({{11, 0, "fremde", "2019-06-15"}}, other.audits, other.answers);
  AddAudit({{11, 0, "fremde", "2019-06-15"}}, other.audits, other.answers);
  // With equal IDs a query on the wrong table would still find an audit. If they differed, the
  // checks below would prove nothing.
  ASSERT_EQ(own, foreign) << "both kinds hold an audit of this number";
  ASSERT_TRUE(Fill(own));
  // Record 0 is the empty one, so record 1 belongs to the first question; field 2 is the measure.
  EXPECT_EQ(AllRecords().at(1).at(2), "eigene");
  dataSet->Clear();
  EXPECT_FALSE(Fill(own + 1)) << "the other kind's second audit is none of this one";
}

TEST_P(RevisionChecklist, ProjectPrintsNumbersQuestionsMeasuresAndDates) {
  const int id =
      AddAudit({{11, 1, "", "1899-12-30"}, {12, 0, "Benennung der Fachkraft nachholen", "2019-06-15"}});
  ASSERT_TRUE(Fill(id));
  TReportComponent LL;
  LL.DbAddTable(dataSet->Name(), dataSet->Name());
  // Both control numbers are defined for both kinds, and the project decides which is printed; the
  // check below looks for AB-1-23-4567-8 with AU and GAP-0815 otherwise.
  LL.OnDefineVariables = [this](TReportComponent& sender, bool, int&, bool&) {
    sender.DefineVariable("Globals.VUMOVersion", "5.8.38");
    sender.DefineVariable("Globals.Kontrollnummer", "AB-1-23-4567-8");
    sender.DefineVariable("Globals.Jahr", "2019");
    sender.DefineVariable("Globals.KontrollnummerGAPGSP", "GAP-0815");
    sender.DefineVariable(K().dateVariable, "02.05.2019");
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool, int& percentage, bool& last) {
    DefineFieldsFromRecord(sender, *dataSet, percentage, last);
  };
  // The field handler reads from the current record, so the cursor has to stand on the first one
  // before Print starts.
  dataSet->First();
  const std::string pdf = folder.Dir() + "/Revision.pdf";
  const std::string project = std::string(VUMO_SOURCE_DIR) + "/resources/Reports/" + K().project;
  ASSERT_EQ(LL.Print(project, {rtPdfFile, false, K().title, pdf, nullptr}), REPORT_OK)
      << LL.GetErrorText(REPORT_OK);
  const std::string text = PdfText(pdf);
  const std::string control = IsAU() ? "AB-1-23-4567-8" : "GAP-0815";
  for (const std::string& expected :
       {std::string(K().title), control, std::string("02.05.2019"), std::string("1.1"), std::string("1.2"),
        std::string("schriftlich"), std::string("Benennung der Fachkraft"), std::string("15.06.2019"),
        std::string("Ja"), std::string("Nein"), std::string("Nachprüfung")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_EQ(text.find("1899"), std::string::npos) << "a date never set prints empty";
  EXPECT_LT(text.find("1.1"), text.find("1.2"));
  // The variable holds a path prefix, not a folder: with "out" the runs leave out.AU.pdf and
  // out.GAPGSP.pdf. The kind's name keeps the two from replacing each other, while files of an
  // earlier run are overwritten.
  if (const char* keep = std::getenv("VUMO_KEEP_PDF"))
    std::filesystem::copy_file(pdf, std::string(keep) + "." + K().name + ".pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
