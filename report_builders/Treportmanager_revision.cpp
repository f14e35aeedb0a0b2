/*
 * Turns a stored audit into a printable checklist. One template serves both kinds of audit, which
 * differ only in their record type: it loads the audit, its answers and the question catalogue,
 * then walks the catalogue and pairs each question with its answer by ID.
 */
#include "Treportmanager.h"

#include "DateTime.h"
#include "Tgaprevision.h"
#include "Treportqueries.h"
#include "Trevision.h"
#include "VirtualTable.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// The checklist of one audit: a record per catalogue question, its number
// made of the question ID's first digit and the rest ("1.2").
template <class TRecord, class AppendEmpty>
bool FillChecklist(TDataSet& dataSet, int revisionID, AppendEmpty appendEmpty) {
  const char* const unreadable = "Die Revision konnte nicht gelesen werden.";
  TRecord revision;
  revision.ID = revisionID;
  const TLoadResult loaded = revision.Load();
  // The result goes to RequireReadable with the message first; the plain test after it ends the
  // fill with false.
  RequireReadable(loaded, unreadable);
  if (!loaded) return false;
  std::map<int32_t, typename TRecord::AnswerType> answers;
  if (!revision.GetAnswers(answers)) return false;
  std::map<int32_t, std::string> questions;
  const TLoadResult catalogue = revision.ReadQuestions(questions);
  RequireReadable(catalogue, unreadable);
  if (!catalogue) return false;

  // Nothing is appended until all three reads have succeeded, so a false result leaves the data
  // set unchanged.
  appendEmpty();
  for (const auto& [id, question] : questions) {
    const std::string number = std::to_string(id);
    char point[32];
    // Only the first digit goes before the point: 12 gives "1.2" and 110 gives "1.10".
    std::snprintf(point, sizeof point, "%s.%s\n\n", number.substr(0, 1).c_str(), number.substr(1).c_str());
    // A question the audit lacks counts as not fulfilled.
    const auto found = answers.find(id);
    const typename TRecord::AnswerType answer =
        found == answers.end() ? typename TRecord::AnswerType{} : found->second;
    dataSet.Append();
    dataSet.FieldByName("Pruefpunkt")->SetAsString(point + question);
    dataSet.FieldByName("Erfuellt")->SetAsInteger(answer.Answer ? 1 : 0);
    dataSet.FieldByName("Massnahme")->SetAsString(answer.Comment);
    // A date never set prints empty.
    dataSet.FieldByName("Nachpruefung")
        ->SetAsString(answer.Answer || answer.NextExamination == 0
                          ? std::string()
                          : FormatDateTime("dd.mm.yyyy", answer.NextExamination));
    dataSet.Post();
  }
  return true;
}

}  // namespace

bool TReportManager::FillRevision(int revisionID) {
  return FillChecklist<TRevision>(*DataSet, revisionID, [this] { AppendEmptyRecord(); });
}

bool TReportManager::FillGAPGSPRevision(int revisionID) {
  return FillChecklist<TGAPRevision>(*DataSet, revisionID, [this] { AppendEmptyRecord(); });
}
