/*
 * Resolves what a report element shows for a given scope: it parses placeholders, fetches record
 * fields, variables, sums or page numbers, and passes the result through a map. The public entry
 * points catch data errors raised on the way and rethrow them with the project file and line,
 * while the private helpers throw them without a location. The page number is state set through
 * SetPage, so it has to be set before the texts of a page are expanded.
 */
#include "ReportValueContext.h"

#include <algorithm>

// A field that exists but is empty still hides a variable of the same name. A record out of range,
// such as the default -1, leaves only the variables.
std::string TReportValueContext::Lookup(const std::string& name, int record) const {
  if (record >= 0 && record < static_cast<int>(d_.records.size()))
    if (const std::string* v = d_.records[record].Find(name)) return *v;
  if (const std::string* v = d_.variables.Find(name)) return *v;
  return {};
}

// A line of 0 or less is left out of the message.
void TReportValueContext::Fault(int line, const EReportDataError& e) const {
  std::string where = p_.fileName;
  if (line > 0) where += " (Zeile " + std::to_string(line) + ")";
  throw EReportDataError("Fehler in den Daten zur Projektdatei " + where + ": " + e.Message());
}

// A map name the project does not know leaves the value unchanged.
std::string TReportValueContext::Mapped(const std::string& value, const std::string& map) const {
  if (map.empty()) return value;
  const TReportMap* m = p_.FindMap(map);
  return m ? m->Apply(value) : value;
}

// Uses running totals built on the first request for a name: values 3, 4, 5 give 0, 3, 7, 12, so
// records 1 to 2 sum to 12 - 3 = 9. The totals cover all records, so a non-integer value raises an
// error even outside the requested range. They are not rebuilt later, so the records must not
// change afterwards.
long long TReportValueContext::Sum(const std::string& name, int first, int last) const {
  last = std::min(last, static_cast<int>(d_.records.size()) - 1);
  if (last < first) return 0;
  auto it = prefix_.find(name);
  if (it == prefix_.end()) {
    // An empty value adds nothing, as a field that was never set.
    std::vector<long long> sums{0};
    for (size_t r = 0; r < d_.records.size(); ++r) {
      long long v = 0;
      const std::string* text = d_.records[r].Find(name);
      if (text && !text->empty() && !ParseReportInteger(*text, v))
        throw EReportDataError("Der Wert \"" + *text + "\" von " + name + " (Datensatz " +
                               std::to_string(r + 1) +
                               ") ist keine ganze Zahl und lässt sich nicht summieren.");
      sums.push_back(sums.back() + v);
    }
    it = prefix_.emplace(name, std::move(sums)).first;
  }
  return it->second[last + 1] - it->second[first];
}

std::string TReportValueContext::Value(const TReportPlaceholder& p, const TScope& scope) const {
  std::string v;
  switch (p.kind) {
    case TReportPlaceholder::pkValue:
      v = Lookup(p.name, scope.record);
      break;
    case TReportPlaceholder::pkSum:
      v = std::to_string(Sum(p.name, scope.first, scope.last));
      break;
    case TReportPlaceholder::pkRunning:
      v = std::to_string(Sum(p.name, 0, scope.record));
      break;
    case TReportPlaceholder::pkPage:
      v = std::to_string(page_);
      break;
    case TReportPlaceholder::pkPages:
      v = kPagesMark;
      break;
    case TReportPlaceholder::pkJobPage:
      v = kJobPageMark;
      break;
    case TReportPlaceholder::pkJobPages:
      v = kJobPagesMark;
      break;
  }
  return Mapped(v, p.map);
}

std::string TReportValueContext::ExpandUnlocated(const std::string& text, const TScope& scope) const {
  if (text.find("${") == std::string::npos) return text;
  return ExpandPlaceholders(text,
                            [&](const std::string& inner) { return Value(ParsePlaceholder(inner), scope); });
}

std::string TReportValueContext::Expand(const std::string& text, const TScope& scope, int line) const {
  try {
    return ExpandUnlocated(text, scope);
  } catch (const EReportDataError& e) {
    Fault(line, e);
  }
}

// An empty condition holds. The page name is resolved before any lookup, so a field or variable of
// that name is not seen here.
bool TReportValueContext::Holds(const TReportCondition& condition, const TScope& scope, int line) const {
  if (condition.Empty()) return true;
  try {
    return condition.Evaluate([&](const std::string& name) {
      return name == kReportPageName ? std::to_string(page_) : Lookup(name, scope.record);
    });
  } catch (const EReportDataError& e) {
    Fault(line, e);
  }
}

std::string TReportValueContext::CellValue(const std::string& dataset, const std::string& field,
                                           const std::string& text, const std::string& map,
                                           const TScope& scope, int line) const {
  try {
    // Calls ExpandUnlocated, not Expand: an error Expand had already located would be caught below
    // and given the file and line a second time.
    return Mapped(field.empty() ? ExpandUnlocated(text, scope) : Lookup(dataset + "." + field, scope.record),
                  map);
  } catch (const EReportDataError& e) {
    Fault(line, e);
  }
}
