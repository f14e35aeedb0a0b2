/*
 * Runs one set of tests against two audit record classes, TRevision and TGAPRevision, which store
 * the same structure in different tables. An audit row and its answers are saved as a unit: the
 * tests check the stored text, the order of the answers, the reload, and that a failure anywhere
 * in a save leaves the database as it was. Tables supplies what differs between the two classes,
 * and the fixture builds answers and reads rows back with raw SQL.
 */
#include "Trevision.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Tgaprevision.h"

namespace {

// Declared without a body, so that a record type added to the list below without its own
// specialization fails to compile.
template <class T>
struct Tables;
template <>
struct Tables<TRevision> {
  static constexpr const char* audit = "Revisions";
  static constexpr const char* answers = "RevisionAnswers";
  // The number of questions GetQuestions must return for this type. It changes together with the
  // catalogue.
  static constexpr size_t questions = 12;
};
template <>
struct Tables<TGAPRevision> {
  static constexpr const char* audit = "GAPRevisions";
  static constexpr const char* answers = "GAPRevisionAnswers";
  static constexpr size_t questions = 8;
};

// The test bodies are templates too, so they reach these members through this-> or TestFixture; a
// bare name would not be looked up in the dependent base class.
template <class T>
class RevisionTest : public ::testing::Test {
 protected:
  using Answer = typename T::AnswerType;

  // Leaves NextExamination unset, as a fulfilled question needs no further date.
  static Answer Fulfilled(int32_t question) {
    Answer a;
    a.QuestionID = question;
    a.Answer = true;
    return a;
  }
  // An unfulfilled answer carries a measure as its comment and the day of the next examination.
  static Answer Open(int32_t question, const std::string& measure, TDateTime next) {
    Answer a;
    a.QuestionID = question;
    a.Answer = false;
    a.Comment = measure;
    a.NextExamination = next;
    return a;
  }
  TDBRowList AnswerRows(int32_t id) {
    TDBRowList rows;
    // Ordering by rowid shows the order in which the answers were written, which Load does not
    // keep.
    db.Select(std::string("SELECT QuestionID, Comment, Answer, NextExamination FROM ") + Tables<T>::answers +
                  " WHERE RevisionID = ? ORDER BY rowid",
              rows, {id});
    return rows;
  }
  // Has no ORDER BY, so the index 0 used by the tests is meaningful because they store a single
  // audit each.
  TDBRowList AuditRows() {
    TDBRowList rows;
    db.Select(std::string("SELECT * FROM ") + Tables<T>::audit, rows);
    return rows;
  }

  // The order of declaration matters: the toolkit is constructed after the folder and the date
  // format and destroyed before them.
  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDBToolkit db;
};

using RevisionTypes = ::testing::Types<TRevision, TGAPRevision>;
// Each test below runs once per type, with TypeParam standing for the record class.
TYPED_TEST_SUITE(RevisionTest, RevisionTypes);

TYPED_TEST(RevisionTest, AuditWithItsAnswersRoundTrips) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 3, 4) + EncodeTime(15, 30, 0, 0);
  audit.LastChanged = EncodeDate(2024, 3, 5);
  audit.AddAnswer(this->Fulfilled(11));
  // The questions are added as 11, 21, 12, neither ascending nor descending, so that list order
  // and question order can be told apart. The quotes in the comment must arrive as text.
  audit.AddAnswer(this->Open(21, "Nachweis 'AU' nachtragen", EncodeDate(2024, 4, 1)));
  audit.AddAnswer(this->Fulfilled(12));
  ASSERT_TRUE(audit.InsertRecord());
  ASSERT_GT(audit.ID, 0);

  const TDBRowList auditRows = this->AuditRows();
  ASSERT_EQ(auditRows.size(), 1u);
  EXPECT_EQ(auditRows[0].at("RevDate"), "2024-03-04");  // the time of day is dropped
  EXPECT_EQ(auditRows[0].at("LastChanged"), "2024-03-05");

  const TDBRowList rows = this->AnswerRows(audit.ID);
  ASSERT_EQ(rows.size(), 3u);  // in list order
  EXPECT_EQ(rows[0].at("QuestionID"), "11");
  EXPECT_EQ(rows[0].at("Answer"), "1");
  // An unset date has the value 0, which is the TDateTime day 1899-12-30 and is stored as that
  // text.
  EXPECT_EQ(rows[0].at("NextExamination"), "1899-12-30");
  EXPECT_EQ(rows[1].at("QuestionID"), "21");
  EXPECT_EQ(rows[1].at("Answer"), "0");
  EXPECT_EQ(rows[1].at("Comment"), "Nachweis 'AU' nachtragen");
  EXPECT_EQ(rows[1].at("NextExamination"), "2024-04-01");

  TypeParam loaded;
  loaded.ID = audit.ID;
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.RevDate, EncodeDate(2024, 3, 4));
  EXPECT_EQ(loaded.LastChanged, EncodeDate(2024, 3, 5));
  const auto& list = loaded.GetAnswerList();
  ASSERT_EQ(list.size(), 3u);  // ordered by question
  // The rows were stored as 11, 21, 12, yet Load hands them out as 11, 12, 21.
  EXPECT_EQ(list[0].QuestionID, 11);
  EXPECT_EQ(list[1].QuestionID, 12);
  EXPECT_EQ(list[2].QuestionID, 21);
  EXPECT_TRUE(list[0].Answer);
  EXPECT_FALSE(list[2].Answer);
  EXPECT_EQ(list[2].Comment, "Nachweis 'AU' nachtragen");
  EXPECT_EQ(list[2].NextExamination, EncodeDate(2024, 4, 1));

  std::map<int32_t, typename TestFixture::Answer> answers;
  // The same answers as a map keyed by question, which saves searching the list.
  ASSERT_TRUE(loaded.GetAnswers(answers));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers.at(21).Comment, "Nachweis 'AU' nachtragen");
}

TYPED_TEST(RevisionTest, FulfilledAnswerReadsBackWithoutDate) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  ASSERT_TRUE(audit.InsertRecord());
  // Raw SQL pairs a fulfilled answer with a date. Load must drop the date and report 0.
  ASSERT_TRUE(this->db.Exec(std::string("INSERT INTO ") + Tables<TypeParam>::answers +
                                " (RevisionID, QuestionID, NextExamination, Comment, Answer) "
                                "VALUES (?, 13, '2030-01-01', '', 1)",
                            {audit.ID}));
  TypeParam loaded;
  loaded.ID = audit.ID;
  ASSERT_TRUE(loaded.Load());
  ASSERT_EQ(loaded.GetAnswerList().size(), 1u);
  EXPECT_EQ(loaded.GetAnswerList()[0].NextExamination, 0);
}

TYPED_TEST(RevisionTest, EmptyAnswerListWritesOnlyTheAudit) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  ASSERT_TRUE(audit.InsertRecord());
  EXPECT_EQ(this->AuditRows().size(), 1u);
  EXPECT_TRUE(this->AnswerRows(audit.ID).empty());

  // Loading an audit without answers keeps the list as it was.
  audit.AddAnswer(this->Fulfilled(15));
  // The list in memory still holds question 15, which was never saved. Finding no answer rows,
  // Load succeeds and does not empty it.
  ASSERT_TRUE(audit.Load());
  ASSERT_EQ(audit.GetAnswerList().size(), 1u);
  EXPECT_EQ(audit.GetAnswerList()[0].QuestionID, 15);

  TypeParam fresh;
  // The entry 99 is a marker. With no answers to give, GetAnswers returns false and leaves the
  // caller's map as it was.
  std::map<int32_t, typename TestFixture::Answer> answers{{99, {}}};
  EXPECT_FALSE(fresh.GetAnswers(answers));
  EXPECT_EQ(answers.size(), 1u);
}

TYPED_TEST(RevisionTest, SavingRewritesAllAnswersInListOrder) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  audit.AddAnswer(this->Fulfilled(11));
  audit.AddAnswer(this->Fulfilled(12));
  audit.AddAnswer(this->Fulfilled(13));
  ASSERT_TRUE(audit.InsertRecord());

  TypeParam edit;
  edit.ID = audit.ID;
  ASSERT_TRUE(edit.Load());
  // Load has filled the list with 11, 12 and 13, and AddAnswer appends. Without this call the old
  // answers would be saved again, and 11 twice.
  edit.ClearAnswers();
  edit.LastChanged = EncodeDate(2024, 2, 1);
  edit.AddAnswer(this->Open(22, "Schulung", EncodeDate(2024, 5, 6)));
  edit.AddAnswer(this->Fulfilled(11));
  ASSERT_TRUE(edit.UpdateRecord());

  const TDBRowList rows = this->AnswerRows(audit.ID);
  ASSERT_EQ(rows.size(), 2u);
  // Written as listed, 22 before 11, and not sorted by question.
  EXPECT_EQ(rows[0].at("QuestionID"), "22");
  EXPECT_EQ(rows[1].at("QuestionID"), "11");
  EXPECT_EQ(this->AuditRows()[0].at("LastChanged"), "2024-02-01");
  // Only LastChanged was edited; RevDate keeps the value that Load brought in.
  EXPECT_EQ(this->AuditRows()[0].at("RevDate"), "2024-01-02");
}

TYPED_TEST(RevisionTest, UpdateOfARecordNeverLoadedIsRefused) {
  TypeParam stored;
  stored.RevDate = EncodeDate(2024, 1, 2);
  ASSERT_TRUE(stored.InsertRecord());

  TypeParam unloaded;
  // Setting the ID by hand is not enough for an update. The object knows nothing of the stored
  // answers, and saving it would replace them with its own list, so the call is refused and the
  // row and its answers stay as they are.
  unloaded.ID = stored.ID;
  unloaded.RevDate = EncodeDate(2025, 1, 1);
  unloaded.AddAnswer(this->Fulfilled(11));
  EXPECT_FALSE(unloaded.UpdateRecord());
  EXPECT_EQ(this->AuditRows()[0].at("RevDate"), "2024-01-02");
  EXPECT_TRUE(this->AnswerRows(stored.ID).empty());
}

TYPED_TEST(RevisionTest, FailingAnswerKeepsTheStoredAnswers) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  audit.AddAnswer(this->Fulfilled(11));
  audit.AddAnswer(this->Fulfilled(12));
  ASSERT_TRUE(audit.InsertRecord());

  // A second answer to one question breaks the table's key.
  audit.ClearAnswers();
  audit.LastChanged = EncodeDate(2024, 5, 5);
  // The first answer to question 31 is acceptable and the second is not, so the save fails after
  // it has begun to write. The rollback must bring back answers 11 and 12.
  audit.AddAnswer(this->Fulfilled(31));
  audit.AddAnswer(this->Open(31, "doppelt", EncodeDate(2024, 6, 1)));
  EXPECT_FALSE(audit.UpdateRecord());
  EXPECT_FALSE(DBInTransaction());
  // LastChanged was not set before the first insert, so the stored value is still day zero and not
  // 2024-05-05.
  EXPECT_EQ(this->AuditRows()[0].at("LastChanged"), "1899-12-30") << "the row changes with its answers only";

  const TDBRowList rows = this->AnswerRows(audit.ID);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("QuestionID"), "11");
  EXPECT_EQ(rows[1].at("QuestionID"), "12");
}

TYPED_TEST(RevisionTest, FailingAnswerLeavesNoNewAudit) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  audit.AddAnswer(this->Fulfilled(31));
  audit.AddAnswer(this->Fulfilled(31));
  EXPECT_FALSE(audit.InsertRecord());
  EXPECT_FALSE(DBInTransaction());
  // If the object kept the ID, it would later point at whichever audit receives that number next.
  EXPECT_EQ(audit.ID, 0) << "the rolled-back row's ID is handed out again";
  EXPECT_TRUE(this->AuditRows().empty());

  // After a failed insert the same object can be corrected and inserted again.
  audit.ClearAnswers();
  audit.AddAnswer(this->Fulfilled(31));
  ASSERT_TRUE(audit.InsertRecord());
  EXPECT_EQ(this->AuditRows().size(), 1u);
  EXPECT_EQ(this->AnswerRows(audit.ID).size(), 1u);
}

TYPED_TEST(RevisionTest, AnswersJoinTheCallersTransaction) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  audit.AddAnswer(this->Fulfilled(11));
  {
    // Never committed, so leaving the block rolls it back. InsertRecord must neither commit nor
    // close a transaction that it did not open.
    TDBTransaction outer;
    ASSERT_TRUE(outer.Started());
    ASSERT_TRUE(audit.InsertRecord());
    EXPECT_TRUE(DBInTransaction());
  }  // rolled back
  // Had the insert committed on its own, the audit would still be here.
  EXPECT_TRUE(this->AuditRows().empty());
  EXPECT_TRUE(this->AnswerRows(audit.ID).empty());
}

TYPED_TEST(RevisionTest, QuestionsOfTheCatalogue) {
  TypeParam audit;
  std::map<int32_t, std::string> questions;
  ASSERT_TRUE(audit.GetQuestions(questions));
  EXPECT_EQ(questions.size(), Tables<TypeParam>::questions);
  // Question numbers start at 11, the lowest key in both catalogues.
  EXPECT_EQ(questions.begin()->first, 11);
  // Question 15 has the same text in both catalogues, so one expectation serves both types.
  EXPECT_EQ(questions.at(15), "Liegen die Schulungsbescheinigungen vor?");
}

TYPED_TEST(RevisionTest, UnreadableAnswerDateThrows) {
  TypeParam audit;
  audit.RevDate = EncodeDate(2024, 1, 2);
  // The answer is left open because Load hands on the date of an open answer, whereas it reports 0
  // for a fulfilled one.
  audit.AddAnswer(this->Open(11, "offen", EncodeDate(2024, 6, 1)));
  ASSERT_TRUE(audit.InsertRecord());
  // An empty text is no date. It must raise an error instead of passing silently as "no
  // examination due".
  ASSERT_TRUE(this->db.Exec(
      std::string("UPDATE ") + Tables<TypeParam>::answers + " SET NextExamination = '' WHERE RevisionID = ?",
      {audit.ID}));
  TypeParam loaded;
  loaded.ID = audit.ID;
  EXPECT_THROW((void)loaded.Load(), EConvertError);
}

}  // namespace
