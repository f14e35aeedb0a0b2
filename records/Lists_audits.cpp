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

std::string AnswerWord(const std::string& value) {
  int answer = 0;
  if (value.empty() || !TryStrToInt(value, answer)) return std::string();
  return answer == 0 ? "nein" : answer == 1 ? "ja" : std::string();
}

}  // namespace

bool LoadAuditList(const TDBToolkit& db, TAuditKind kind, std::vector<TAuditRow>& rows) {
  const TAuditTables tables = TablesOf(kind);
  rows.clear();
  // An inner join: an audit without answers has no row. The answer rows,
  // ordered by audit and question, make one row per audit.
  const std::string sql = std::string(
                              "select r.id, strftime('%d.%m.%Y', r.revdate), strftime('%d.%m.%Y', "
                              "r.lastchanged), ra.answer from ") +
                          tables.audits + " r, " + tables.answers +
                          " ra where  r.ID = ra.RevisionID order by r.id asc, ra.QuestionID asc";
  const bool read = db.SelectEach(sql, {}, [&rows](const TDBRow& row) {
    const std::vector<std::string>& v = row.Values();
    const int32_t id = ListNumber(v[0]);
    if (rows.empty() || rows.back().id != id) rows.push_back({id, v[1], v[2], {}});
    rows.back().answers.push_back(AnswerWord(v[3]));
  }) >= 0;
  if (!read) rows.clear();
  return read;
}

bool LoadAuditDates(const TDBToolkit& db, TAuditKind kind, std::vector<TAuditDate>& rows) {
  rows.clear();
  const bool read = db.SelectEach(std::string("SELECT ID, strftime('%d.%m.%Y', RevDate) FROM ") +
                                      TablesOf(kind).audits + " ORDER BY RevDate DESC",
                                  {}, [&rows](const TDBRow& row) {
                                    rows.push_back({ListNumber(row.Values()[0]), row.Values()[1]});
                                  }) >= 0;
  if (!read) rows.clear();
  return read;
}
