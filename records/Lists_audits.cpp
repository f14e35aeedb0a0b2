// The lists of the internal audits: the audit list window's and the
// statistics window's choice of an audit.
#include "Lists.h"

#include "Strings.h"

namespace {

struct TAuditTables {
  const char* audits;
  const char* answers;
};

TAuditTables TablesOf(TAuditKind kind) {
  return kind == TAuditKind::AU ? TAuditTables{"Revisions", "RevisionAnswers"}
                                : TAuditTables{"GAPRevisions", "GAPRevisionAnswers"};
}

std::string Cell(const AnsiStringHash& row, const char* column) {
  const auto it = row.find(column);
  return it == row.end() ? std::string() : it->second;
}

std::string AnswerWord(const std::string& value) {
  int answer = 0;
  if (value.empty() || !TryStrToInt(value, answer)) return std::string();
  return answer == 0 ? "nein" : answer == 1 ? "ja" : std::string();
}

// The answer rows, ordered by audit and question, as one row per audit.
TDBRowList FoldAudits(const TDBRowList& answers) {
  TDBRowList audits;
  int previousID = -1;
  size_t counter = 1;
  for (const AnsiStringHash& row : answers) {
    const int id = StrToIntDef(Cell(row, "ID"), 0);
    if (audits.empty() || id != previousID) {
      audits.emplace_back();
      counter = 1;
      AnsiStringHash& audit = audits.back();
      audit["ID"] = Cell(row, "ID");
      audit["Revisions Datum"] = Cell(row, "revdate");
      audit["Letzt Änderung"] = Cell(row, "lastchanged");
    }
    previousID = id;
    audits.back()[AuditAnswerKey(counter++)] = AnswerWord(Cell(row, "Answer"));
  }
  return audits;
}

}  // namespace

std::string AuditAnswerKey(size_t k) { return "Answer" + std::to_string(k); }

bool LoadAuditList(const TDBToolkit& db, TAuditKind kind, TDBRowList& rows) {
  const TAuditTables tables = TablesOf(kind);
  // An inner join: an audit without answers has no row.
  const std::string sql =
      std::string(
          "select r.id, strftime('%d.%m.%Y', r.revdate) as revdate , strftime('%d.%m.%Y', "
          "r.lastchanged) as lastchanged, ra.QuestionID, ra.answer, ra.comment, "
          "ra.nextexamination from ") +
      tables.audits + " r, " + tables.answers +
      " ra where  r.ID = ra.RevisionID order by r.id asc, ra.QuestionID asc";
  TDBRowList answers;
  if (db.Query(sql, answers) < 0) {
    rows.clear();
    return false;
  }
  rows = FoldAudits(answers);
  return true;
}

bool LoadAuditDates(const TDBToolkit& db, TAuditKind kind, TDBRowList& rows) {
  if (db.Query(std::string("SELECT ID, strftime('%d.%m.%Y', RevDate) AS RevisionDate FROM ") +
                   TablesOf(kind).audits + " ORDER BY RevDate DESC",
               rows) >= 0)
    return true;
  rows.clear();
  return false;
}
