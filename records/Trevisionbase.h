#pragma once
// What the AU and the GAP/GSP internal audits share: the audit row with its
// date and last change, and one answer row per checklist question. The two
// record classes differ only in their tables and answer types.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DateTime.h"
#include "Strings.h"
#include "Tdbobject.h"

template <class TAnswer>
class TRevisionBase : public TVUMODBObject {
 public:
  using AnswerType = TAnswer;

  // Sets RevDate and LastChanged as "yyyy-mm-dd" (a time of day is dropped).
  void ToFields() override {
    SetDateField("RevDate", RevDate);
    SetDateField("LastChanged", LastChanged);
  }

  // Reads the audit row ID, then its answers ordered by question. True when
  // the row and its answers were read; without answer rows the answer list
  // stays as it was.
  // A stored QuestionID or Answer that is no integer, or an unfulfilled
  // answer without a readable date, raises EConvertError.
  TLoadResult Load() {
    if (const TLoadResult row = LoadByID(); !row) return row;
    RevDate = FieldDate("RevDate");
    LastChanged = FieldDate("LastChanged");

    TDBRowList rows;
    const int32_t found = DBToolkit.Query(
        "SELECT QuestionID, Comment, Answer, "
        "strftime('%Y-%m-%d', NextExamination) AS NextExaminationDate FROM " +
            AnswerTable + " WHERE RevisionID = ? ORDER BY QuestionID ASC",
        rows, {ID});
    if (found < 0) return TLoadResult::Failed;
    if (found > 0) {
      std::vector<TAnswer> loaded;
      for (const auto& row : rows) {
        TAnswer answer;
        answer.QuestionID = StrToInt(Column(row, "QuestionID"));
        answer.Comment = Column(row, "Comment");
        answer.Answer = StrToInt(Column(row, "Answer")) != 0;
        answer.NextExamination =
            Column(row, "Answer") == "1" ? 0 : StrToDate(Column(row, "NextExaminationDate"));
        loaded.push_back(std::move(answer));
      }
      Answers = std::move(loaded);
    }
    return TLoadResult::Loaded;
  }

  // The audit row and its answers, whole or not at all (nested in the
  // caller's transaction); the new row ID is in ID, 0 after a failure, since
  // a rolled-back row's ID is handed out again.
  bool InsertRecord() {
    ClearFields();
    ToFields();
    if (FieldText("RevDate").empty()) return false;
    TDBTransaction transaction;
    if (transaction.Started() && Insert() && WriteAnswers() && transaction.Commit()) return true;
    ID = 0;
    return false;
  }

  // Refused, writing nothing, unless the field map holds a RevDate from the
  // last load or store. The row and its answers change together or not at
  // all.
  bool UpdateRecord() {
    if (FieldText("RevDate").empty()) return false;
    ClearFields();
    ToFields();
    TDBTransaction transaction;
    return transaction.Started() && Update() && WriteAnswers() && transaction.Commit();
  }

  void AddAnswer(TAnswer answer) { Answers.push_back(std::move(answer)); }
  void ClearAnswers() { Answers.clear(); }

  // Question ID -> text of the catalogue; false (map untouched) when it
  // delivers no row or cannot be read.
  bool GetQuestions(std::map<int32_t, std::string>& questions) const {
    return static_cast<bool>(ReadQuestions(questions));
  }
  // As GetQuestions, telling an empty catalogue (absent) from a failed read.
  TLoadResult ReadQuestions(std::map<int32_t, std::string>& questions) const {
    TDBRowList rows;
    const TLoadResult read = TLoadResult::FromCount(
        DBToolkit.Query("SELECT ID, Question FROM " + QuestionTable + " ORDER BY ID", rows));
    if (!read) return read;
    questions.clear();
    for (const auto& row : rows) questions.emplace(StrToInt(Column(row, "ID")), Column(row, "Question"));
    return read;
  }

  // Question ID -> answer, the first of several to one question; false (map
  // untouched) when the list is empty.
  bool GetAnswers(std::map<int32_t, TAnswer>& answers) const {
    if (Answers.empty()) return false;
    answers.clear();
    for (const auto& answer : Answers) answers.emplace(answer.QuestionID, answer);
    return true;
  }

  // Replaces the answer rows of ID by the list, all in one transaction
  // (nested in the caller's), so a failure keeps the stored answers.
  bool WriteAnswers() {
    TDBTransaction transaction;
    if (!transaction.Started()) return false;
    bool ok = DBToolkit.Exec("DELETE FROM " + AnswerTable + " WHERE RevisionID = ?", {ID});
    for (auto it = Answers.begin(); ok && it != Answers.end(); ++it)
      ok = DBToolkit.Exec(
          "INSERT INTO " + AnswerTable +
              " (RevisionID, QuestionID, Comment, Answer, NextExamination) "
              "VALUES (?, ?, ?, ?, ?)",
          {ID, it->QuestionID, it->Comment, it->Answer ? 1 : 0, DBDateText(it->NextExamination)});
    return ok && transaction.Commit();
  }

  const std::vector<TAnswer>& GetAnswerList() const { return Answers; }

  TDateTime RevDate = 0;
  TDateTime LastChanged = 0;

 protected:
  TRevisionBase(std::string table, std::string answerTable, std::string questionTable)
      : AnswerTable(std::move(answerTable)), QuestionTable(std::move(questionTable)) {
    TableName = std::move(table);
  }
  ~TRevisionBase() = default;

 private:
  static std::string Column(const AnsiStringHash& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
  }

  std::vector<TAnswer> Answers;
  std::string AnswerTable;
  std::string QuestionTable;
};
