/*
 * Lets one typed test body run against both kinds of audit. AUAudits and GAPAudits offer the same
 * member names for window types, table names, captions and question IDs, and AuditTest builds its
 * SQL from whichever it is given. A test stores audits with AddAudit, drives a window and reads
 * the result back with Audits and Answers. The fixture adds no fields of its own, so what a test
 * leaves behind lies in the database.
 */
#pragma once
// What the audit window tests share: the two kinds of audit with their
// windows and tables, for typed tests over both.
#include "AURevisionForm.h"
#include "GAPRevisionForm.h"
#include "InterneAURevisionForm.h"
#include "InterneGAPRevisionForm.h"
#include "gap_masterdata/MasterDataTestSupport.h"

#include <string>
#include <vector>

struct AUAudits {
  using Checklist = TfrmInterneAURevision;
  using List = TfrmAURevision;
  static constexpr const char* audits = "Revisions";
  static constexpr const char* answers = "RevisionAnswers";
  static constexpr const char* questions = "RevisionQuestions";
  static constexpr const char* listCaption = "AU-Revision";
  static constexpr const char* checklistCaption = "Interne Au-Revision";
  static constexpr int listWidth = 994;
  // Kept in ascending order: tests compare it index by index with rows sorted by QuestionID, and
  // take its last entry as the last question.
  static std::vector<int> QuestionIDs() { return {11, 12, 13, 14, 15, 21, 22, 31, 41, 42, 43, 51}; }
  static void OpenList(QWidget* owner) { OpenAURevisionWindow(owner); }
  // Returns a reference to the global window pointer, so the caller can pass on the variable
  // itself and not a copy of its value.
  static Checklist*& Slot() { return frmInterneAURevision; }
};

struct GAPAudits {
  using Checklist = TfrmInterneGAPRevision;
  using List = TfrmGAPRevision;
  static constexpr const char* audits = "GAPRevisions";
  static constexpr const char* answers = "GAPRevisionAnswers";
  static constexpr const char* questions = "GAPRevisionQuestions";
  static constexpr const char* listCaption = "GAP- / GSP-Revision";
  static constexpr const char* checklistCaption = "Interne GAP- / GSP-Revision";
  static constexpr int listWidth = 730;
  static std::vector<int> QuestionIDs() { return {11, 12, 13, 14, 15, 21, 22, 31}; }
  static void OpenList(QWidget* owner) { OpenGAPRevisionWindow(owner); }
  static Checklist*& Slot() { return frmInterneGAPRevision; }
};

template <class Kind>
class AuditTest : public MasterDataTest {
 protected:
  // An audit with the given answers (question, answer value, comment, next
  // examination); returns its ID.
  struct StoredAnswer {
    int question;
    const char* answer;  // the stored value; nullptr for NULL
    const char* comment;
    const char* next;
  };
  static int32_t AddAudit(const char* revDate, const char* lastChanged,
                          const std::vector<StoredAnswer>& answers) {
    TDBToolkit db;
    EXPECT_TRUE(db.Exec(std::string("INSERT INTO ") + Kind::audits + " (RevDate, LastChanged) VALUES (?, ?)",
                        {Nullable(revDate), Nullable(lastChanged)}));
    // Reads the new ID back as the highest one, which holds because nothing else inserts between
    // the two statements.
    const int32_t id = std::stoi(Rows(std::string("SELECT max(ID) AS id FROM ") + Kind::audits)[0]["id"]);
    for (const StoredAnswer& a : answers)
      EXPECT_TRUE(
          db.Exec(std::string("INSERT INTO ") + Kind::answers +
                      " (RevisionID, QuestionID, Answer, Comment, NextExamination) VALUES (?, ?, ?, ?, ?)",
                  {id, a.question, Nullable(a.answer), Nullable(a.comment), Nullable(a.next)}));
    return id;
  }
  // Every answer of every audit saying "Ja".
  static std::vector<StoredAnswer> AllFulfilled() {
    std::vector<StoredAnswer> answers;
    // A fulfilled answer is stored as 1 with an empty comment and 1899-12-30 as its date, the same
    // row the checklist writes for "Ja".
    for (int id : Kind::QuestionIDs()) answers.push_back({id, "1", "", "1899-12-30"});
    return answers;
  }
  static TDBRowList Audits() { return Rows(std::string("SELECT * FROM ") + Kind::audits + " ORDER BY ID"); }
  static TDBRowList Answers(int32_t id) {
    return Rows(std::string("SELECT QuestionID, Answer, Comment, NextExamination FROM ") + Kind::answers +
                " WHERE RevisionID = " + std::to_string(id) + " ORDER BY QuestionID");
  }
  static void ClearAudits() {
    // Both tables are emptied by hand, so no answers stay behind to join a later audit that gets
    // the same ID.
    Exec(std::string("DELETE FROM ") + Kind::audits);
    Exec(std::string("DELETE FROM ") + Kind::answers);
  }

 private:
  // A null pointer becomes a default parameter for SQL NULL, while "" stays an empty string; tests
  // need both.
  static TSQLParam Nullable(const char* text) { return text ? TSQLParam(std::string(text)) : TSQLParam(); }
};
