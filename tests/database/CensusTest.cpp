// The census of statements. Every statement the program prepared in the
// tests before this one (written down by the statement layer of the test
// build, one file a process below the spool folder; not those a test writes
// and runs itself, see TStatementCaller) must stand on the list
// tests/fixtures/census/statements.txt, and every one on the list is planned
// as the program's files plan it (the schema, the lookup indexes and the
// statistics the start lays in, those of a large workshop: LookupStatistics,
// a million AUs) and judged by that shape. A statement fails that reads a large
// table whole (a scan, an automatic index) or searches one through an index
// whose key selects more than a hundredth of it (SelectedShare), and says so
// when it sorts what it read so in a temporary tree (not when only the ties
// of each value are sorted apart), unless the list names its reason; a reason
// its plan does not need fails as well, and so does one that leaves out a
// cause of its plan or names one the plan does not have (UntrueReason). A
// walk of an index to a page's end (the first loop of a statement with a
// limit and without a whole sort or a search of a text) reads no more than
// its page.
//
// Statements are told apart as written, with every text and number in them
// and every list of values counted as one: the list holds one of each. One a
// line (line breaks and tabs as blanks), then a tab and the reason where it
// needs one; "#" begins a comment line. With VUMO_CENSUS_UPDATE=1 in the
// environment the statements new to the list are added to it, without a
// reason, and each planned statement with a reason or a finding is written
// with its plan, what was found and a verdict to census-findings.txt in the
// build folder. With VUMO_CENSUS_PRUNE=1, after a whole run of the tests,
// the lines of statements no test prepared any more are dropped.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CensusSpool.h"
#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kLargeTables = {"aus", "vehicle", "vins", "badgesinventory", "protocols", "gap"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A statement as the census tells it: texts (in either quotes) '…', numbers N, a list of
// values or parameters as its first and ", …", blanks single.
std::string CensusKey(const std::string& sql) {
  std::vector<std::string> tokens;
  const auto word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
  };
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'' || c == '"') {
      size_t end = i + 1;
      while (end < sql.size() && !(sql[end] == c && (end + 1 >= sql.size() || sql[end + 1] != c)))
        end += sql[end] == c ? 2 : 1;
      tokens.push_back("'…'");
      i = end + 1;
    } else if (word(c)) {
      size_t end = i;
      while (end < sql.size() && word(sql[end])) ++end;
      const std::string token = sql.substr(i, end - i);
      const bool number =
          std::all_of(token.begin(), token.end(), [](char d) { return std::isdigit(d) || d == '.'; });
      tokens.push_back(number ? "N" : token);
      i = end;
    } else {
      tokens.push_back(std::string(1, c));
      ++i;
    }
  }
  std::string key;
  const auto value = [](const std::string& t) { return t == "?" || t == "N" || t == "'…'"; };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (value(tokens[i]) && i >= 2 && tokens[i - 1] == "," && value(tokens[i - 2])) {
      while (i + 2 < tokens.size() && tokens[i + 1] == "," && value(tokens[i + 2])) i += 2;
      key += " …";
      continue;
    }
    if (!key.empty()) key += ' ';
    key += tokens[i];
  }
  return key;
}

struct TListed {
  std::string sql, reason;
  int line = 0;
};

// By their keys.
std::map<std::string, TListed> ReadList(const std::string& path) {
  std::map<std::string, TListed> listed;
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string sql = line.substr(0, tab);
    listed[CensusKey(sql)] = {sql, tab == std::string::npos ? std::string() : line.substr(tab + 1), number};
  }
  return listed;
}

// By their keys, one statement of each.
std::map<std::string, std::string> ReadSpool(const std::string& folder) {
  std::map<std::string, std::string> spooled;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return spooled;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) spooled.emplace(CensusKey(line), line);
  }
  return spooled;
}

struct TPlanLine {
  int id = 0, parent = 0;
  std::string detail;
};

// The plan on the census database; false when the statement does not
// compile there (of an older schema an upgrade reads, or of a test's own
// table).
bool PlanOf(sqlite3* db, const std::string& sql, std::vector<TPlanLine>& plan) {
  plan.clear();
  sqlite3_stmt* statement = nullptr;
  const std::string text = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK || !statement) {
    sqlite3_finalize(statement);
    return false;
  }
  while (sqlite3_step(statement) == SQLITE_ROW)
    plan.push_back({sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))});
  sqlite3_finalize(statement);
  return true;
}

// The large tables a plan may name, by the names it gives them (their own
// and their aliases in the statement and in the views), lower case.
std::map<std::string, std::string> LargeNames(const std::string& sql, const std::string& views) {
  static const std::regex reference(R"(\b(from|join|update|into)\s+`?(\w+)`?(?:\s+(?:as\s+)?(\w+))?)",
                                    std::regex::icase);
  static const std::set<std::string> keywords = {"where",   "on",      "join",  "left",  "inner", "cross",
                                                 "natural", "group",   "order", "limit", "using", "union",
                                                 "outer",   "indexed", "not",   "as",    "set",   "values"};
  std::map<std::string, std::string> names;
  const std::string text = sql + " " + views;
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    const std::string table = Lower((*it)[2]);
    if (!kLargeTables.contains(table)) continue;
    names[table] = table;
    const std::string alias = Lower((*it)[3]);
    if (!alias.empty() && !keywords.contains(alias)) names[alias] = table;
  }
  return names;
}

// The object a SCAN or SEARCH line reads, lower case.
std::string ObjectOf(const std::string& detail) {
  const size_t start = detail.find(' ') + 1;
  return Lower(detail.substr(start, detail.find(' ', start) - start));
}

struct TStatistics {
  std::map<std::string, std::vector<double>> ofIndex;
};

TStatistics ReadStatistics() {
  TStatistics stats;
  for (const TLookupStatistic& s : LookupStatistics()) {
    if (!s.Index) continue;
    std::istringstream in(s.Stat);
    std::vector<double> numbers;
    for (double n; in >> n;) numbers.push_back(n);
    stats.ofIndex[s.Index] = numbers;
  }
  return stats;
}

// The share of its index's rows a search's key selects, as the engine's
// planner judges it without samples: the equality prefix by the statistics,
// then a range on the next column a quarter of that, a period between two
// bounds a sixty-fourth. Negative where no equality selects.
double SelectedShare(const std::string& keys, const std::vector<double>& stat) {
  std::vector<std::string> terms;
  for (size_t at = 0;;) {
    const size_t next = keys.find(" AND ", at);
    terms.push_back(keys.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 5;
  }
  static const std::regex equality(R"(^[\w.]+=\?$)"), range(R"(^([\w.]+)[<>]=?\?$)");
  size_t equal = 0;
  while (equal < terms.size() && std::regex_match(terms[equal], equality)) ++equal;
  if (equal == 0 || equal >= stat.size() || stat[0] <= 0) return -1;
  std::string ranged;
  int bounds = 0;
  for (size_t k = equal; k < terms.size() && bounds < 2; ++k) {
    std::smatch bound;
    if (!std::regex_match(terms[k], bound, range) || (!ranged.empty() && bound[1] != ranged)) break;
    ranged = bound[1];
    ++bounds;
  }
  return stat[equal] / (bounds == 2 ? 64 : bounds == 1 ? 4 : 1) / stat[0];
}

// Whether the statement itself (not a subquery) ends at a page: a limit of
// its rows that is not negative ("limit 0, -1" asks for every row).
bool EndsAtAPage(const std::string& lower) {
  int depth = 0;
  bool quoted = false;
  size_t limit = std::string::npos;
  for (size_t at = 0; at < lower.size(); ++at) {
    const char c = lower[at];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth == 0 && lower.compare(at, 7, " limit ") == 0) limit = at + 7;
  }
  if (limit == std::string::npos) return false;
  static const std::regex count(R"(^\s*(-?\d+|\?)(?:\s*,\s*(-?\d+|\?))?)");
  std::smatch match;
  const std::string rest = lower.substr(limit);
  if (!std::regex_search(rest, match, count)) return false;
  return (match[2].matched ? match[2] : match[1]).str()[0] != '-';
}

// A temporary tree that sorts what was read whole; not one that only sorts
// the ties of each value a walk reads in order.
bool SortsWhole(const std::string& detail) {
  return detail.starts_with("USE TEMP B-TREE FOR ") &&
         !detail.starts_with("USE TEMP B-TREE FOR RIGHT PART OF ") &&
         !detail.starts_with("USE TEMP B-TREE FOR LAST TERM OF ");
}

// What is wrong with the plan; empty when nothing is.
std::vector<std::string> Findings(const std::string& sql, const std::vector<TPlanLine>& plan,
                                  const std::string& views, const TStatistics& stats) {
  std::vector<std::string> findings;
  const std::map<std::string, std::string> large = LargeNames(sql, views);
  const std::string lower = Lower(sql);
  const bool limited = EndsAtAPage(lower);
  const bool searched = lower.find(" like ") != std::string::npos;
  static const std::regex keyed(R"(USING (?:COVERING )?INDEX (\w+) \(([^)]*)\))");
  std::map<int, bool> sortedAt;  // parent of a temporary tree's line
  for (const TPlanLine& line : plan)
    if (SortsWhole(line.detail)) sortedAt[line.parent] = true;
  std::map<int, bool> looped;  // parent: a loop has been seen among its lines
  for (const TPlanLine& line : plan) {
    const bool scan = line.detail.starts_with("SCAN "), search = line.detail.starts_with("SEARCH ");
    if (!scan && !search) continue;
    const bool first = !looped[line.parent];
    looped[line.parent] = true;
    if (!large.contains(ObjectOf(line.detail))) continue;
    const bool automatic = line.detail.find("AUTOMATIC") != std::string::npos;
    if (scan || automatic) {
      if (scan && first && limited && !searched && !sortedAt[line.parent])
        continue;  // a walk to the page's end
      findings.push_back("reads whole: " + line.detail);
      if (sortedAt[line.parent]) findings.push_back("and sorts it in a temporary tree");
      continue;
    }
    std::smatch match;
    if (!std::regex_search(line.detail, match, keyed)) continue;
    const auto stat = stats.ofIndex.find(match[1]);
    if (stat == stats.ofIndex.end()) continue;
    if (SelectedShare(match[2], stat->second) > 0.01) {
      findings.push_back("searches a large share: " + line.detail);
      if (sortedAt[line.parent]) findings.push_back("and sorts it in a temporary tree");
    }
  }
  return findings;
}

// What a reason says of a finding: the words of its cause, any of which it
// names (a temporary tree is a sort; an index of the group or the inspector
// names that; else the table read).
std::vector<std::string> CauseWords(const std::string& finding,
                                    const std::map<std::string, std::string>& large) {
  static const std::map<std::string, std::vector<std::string>> ofTable = {{"aus", {"AU", "record", "histor"}},
                                                                          {"gap", {"GAP"}},
                                                                          {"vehicle", {"vehicle"}},
                                                                          {"vins", {"VIN"}},
                                                                          {"badgesinventory", {"movement"}},
                                                                          {"protocols", {"protocol"}}};
  if (finding.find("temporary tree") != std::string::npos) return {"sort"};
  if (finding.find("VehicleGroupID") != std::string::npos) return {"group"};
  if (finding.find("InspectorID") != std::string::npos || finding.find("InspectorDate") != std::string::npos)
    return {"inspector"};
  const auto name = large.find(ObjectOf(finding.substr(finding.find(": ") + 2)));
  const auto words = name == large.end() ? ofTable.end() : ofTable.find(name->second);
  return words == ofTable.end() ? std::vector<std::string>{} : words->second;
}

bool Names(const std::string& reason, const std::string& word) {
  return std::regex_search(reason, std::regex("\\b" + word, std::regex::icase));
}

// What a reason says that is not so, or leaves out: every finding's cause is
// named, and a cause only a few findings have (a VIN, a group, an inspector,
// a LIKE) only where the plan or the statement has it; what a reason says
// before its first colon is what the statement is for. A reason written for
// a group of lines names what some of them do not.
std::vector<std::string> UntrueReason(const std::string& sql, const std::vector<std::string>& findings,
                                      const std::string& views, const std::string& reason) {
  const std::map<std::string, std::string> large = LargeNames(sql, views);
  std::vector<std::string> untrue;
  std::set<std::string> causes;
  for (const std::string& finding : findings) {
    const std::vector<std::string> words = CauseWords(finding, large);
    causes.insert(words.begin(), words.end());
    if (!words.empty() && std::none_of(words.begin(), words.end(),
                                       [&reason](const std::string& w) { return Names(reason, w); }))
      untrue.push_back("the reason leaves out: " + finding);
  }
  const size_t colon = reason.find(": ");
  const std::string told = colon == std::string::npos ? reason : reason.substr(colon + 2);
  for (const char* word : {"VIN", "group", "inspector"})
    if (Names(told, word) && !causes.contains(word))
      untrue.push_back(std::string("the reason names a cause its plan does not have: ") + word);
  if (told.find("LIKE") != std::string::npos && Lower(sql).find(" like ") == std::string::npos)
    untrue.push_back("the reason names a LIKE the statement does not have");
  return untrue;
}

// The census database: the program's schema, lookup indexes and the
// statistics of a large workshop, opened for plans alone.
class TCensusDatabase {
 public:
  TCensusDatabase() {
    if (!CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)) ||
        !LayInLookupStatistics(*DBConnection))
      return;
    folder.CloseConnection();
    if (sqlite3_open_v2(folder.DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE type = 'view'", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
      views += std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + " ";
    sqlite3_finalize(statement);
    open = true;
  }
  ~TCensusDatabase() { sqlite3_close(db); }
  TCensusDatabase(const TCensusDatabase&) = delete;
  TCensusDatabase& operator=(const TCensusDatabase&) = delete;

  TestProgramFolder folder;
  sqlite3* db = nullptr;
  std::string views;
  bool open = false;
};

std::string Told(const std::vector<std::string>& findings) {
  std::string told;
  for (const std::string& f : findings) told += "\n  " + f;
  return told;
}

// The judge reads plans as the engine writes them.
struct TJudgedPlan {
  const char* name;
  const char* sql;
  std::vector<std::string> plan;  // the lines, all of one loop
  std::vector<std::string> findings;
};

TEST(CensusJudge, ReadsEachPlanAsTheEngineRunsIt) {
  const TJudgedPlan cases[] = {
      {"AKindsYearThroughItsDateIndex",
       "SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? AND BadgeDate > ? AND BadgeDate < ?",
       {"SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=? AND BadgeDate>? "
        "AND "
        "BadgeDate<?)"},
       {}},
      {"AYearBetweenBoundsThatHoldTheirDays",
       "SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? AND BadgeDate >= ? AND BadgeDate <= ?",
       {"SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=? AND BadgeDate>? "
        "AND "
        "BadgeDate<=?)"},
       {}},
      {"AKindFromADateOn",
       "SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? AND BadgeDate >= ?",
       {"SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=? AND BadgeDate>=?)"},
       {"searches a large share: SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock "
        "(BadgeTypeID=? AND BadgeDate>=?)"}},
      {"AKindsMovementsAll",
       "SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? ORDER BY Comment",
       {"SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Kind (BadgeTypeID=?)",
        "USE TEMP B-TREE FOR ORDER BY"},
       {"searches a large share: SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Kind "
        "(BadgeTypeID=?)",
        "and sorts it in a temporary tree"}},
      {"AKindsMovementsWalkedWithTheirTiesSortedApart",
       "SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? ORDER BY BadgeDate, ID",
       {"SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock (BadgeTypeID=?)",
        "USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"},
       {"searches a large share: SEARCH BadgesInventory USING INDEX vumo_idx_BadgesInventory_Stock "
        "(BadgeTypeID=?)"}},
      {"APageWalkedWithItsTiesSortedApart",
       "SELECT A.ID FROM AUs A ORDER BY A.AUDate, A.ID LIMIT ? OFFSET ?",
       {"SCAN A USING INDEX vumo_idx_AUs_AUDate", "USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"},
       {}},
      {"APageWalkedWithItsLastTermSortedApart",
       "SELECT A.ID FROM AUs A ORDER BY A.AUDate, +A.ID LIMIT ?",
       {"SCAN A USING INDEX vumo_idx_AUs_AUDate", "USE TEMP B-TREE FOR LAST TERM OF ORDER BY"},
       {}},
      {"APageOfAWholeSort",
       "SELECT A.ID FROM AUs A ORDER BY A.Comment LIMIT ?",
       {"SCAN A", "USE TEMP B-TREE FOR ORDER BY"},
       {"reads whole: SCAN A", "and sorts it in a temporary tree"}},
      {"AWalkOfEveryRecordWithItsTiesSortedApart",
       "SELECT A.ID FROM AUs A ORDER BY A.AUDate, A.ID",
       {"SCAN A USING INDEX vumo_idx_AUs_AUDate", "USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"},
       {"reads whole: SCAN A USING INDEX vumo_idx_AUs_AUDate"}},
      {"TheWholeListAskedForAsAPage",
       "SELECT A.ID FROM AUs A ORDER BY A.AUDate, A.ID limit 0, -1",
       {"SCAN A USING INDEX vumo_idx_AUs_AUDate", "USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"},
       {"reads whole: SCAN A USING INDEX vumo_idx_AUs_AUDate"}},
      {"ALimitOfASubqueryEndsNoWalk",
       "SELECT A.ID FROM AUs A WHERE A.InspectorID = (SELECT ID FROM Persons LIMIT 1) ORDER BY A.AUDate",
       {"SCAN A USING INDEX vumo_idx_AUs_AUDate"},
       {"reads whole: SCAN A USING INDEX vumo_idx_AUs_AUDate"}},
      {"APageOfASearch",
       "SELECT A.ID FROM AUs A WHERE A.Comment like ? ORDER BY A.ID LIMIT ?",
       {"SCAN A"},
       {"reads whole: SCAN A"}},
      {"AnAutomaticIndex",
       "SELECT V.ID FROM AUs A JOIN Vehicle V ON V.EmissionCode = A.Comment",
       {"SCAN A", "SEARCH V USING AUTOMATIC COVERING INDEX (EmissionCode=?)"},
       {"reads whole: SCAN A", "reads whole: SEARCH V USING AUTOMATIC COVERING INDEX (EmissionCode=?)"}},
      {"ASmallTableReadWhole", "SELECT ID FROM Persons WHERE Surname = ?", {"SCAN Persons"}, {}},
      {"AVINByItsText",
       "SELECT id_vehicle FROM VINs WHERE vin = ?",
       {"SEARCH VINs USING COVERING INDEX vumo_idx_VINs_vin (vin=?)"},
       {}},
      {"ARangeOfTheKeysFirstColumnIsNotJudged",
       "SELECT ID FROM AUs WHERE AUDate > ?",
       {"SEARCH AUs USING INDEX vumo_idx_AUs_AUDate (AUDate>?)"},
       {}},
  };
  const TStatistics stats = ReadStatistics();
  for (const TJudgedPlan& c : cases) {
    std::vector<TPlanLine> plan;
    for (const std::string& detail : c.plan) plan.push_back({int(plan.size()) + 2, 0, detail});
    EXPECT_EQ(Findings(c.sql, plan, "", stats), c.findings) << c.name;
  }
}

// A reason names each cause of its findings, and none they do not have.
TEST(CensusJudge, AReasonTellsItsPlansCausesAndNoOthers) {
  const std::string plate = "SELECT ID FROM Vehicle AS V WHERE V.LicensePlate like ? ORDER BY V.KBA2";
  const std::vector<std::string> plateFindings = {
      "reads whole: SCAN V USING COVERING INDEX vumo_idx_Vehicle_LicensePlate",
      "and sorts it in a temporary tree"};
  const std::string group =
      "SELECT A.ID FROM AUs AS A WHERE A.VehicleID IN (SELECT ID FROM Vehicle WHERE VehicleGroupID = ?)";
  const std::vector<std::string> groupFindings = {
      "searches a large share: SEARCH Vehicle USING COVERING INDEX vumo_idx_Vehicle_VehicleGroupID "
      "(VehicleGroupID=?)"};
  struct TCase {
    const std::string& sql;
    const std::vector<std::string>& findings;
    const char* reason;
    std::vector<std::string> untrue;
  };
  const TCase cases[] = {
      {plate,
       plateFindings,
       "search: LIKE reads every vehicle's plate for its matches; sorted in a temporary tree",
       {}},
      {plate,
       plateFindings,
       "search: LIKE reads every vehicle's plate for its matches",
       {"the reason leaves out: and sorts it in a temporary tree"}},
      {plate,
       plateFindings,
       "search: LIKE reads every vehicle's or VIN's text for its matches, sorted",
       {"the reason names a cause its plan does not have: VIN"}},
      {group,
       groupFindings,
       "search: LIKE reads every vehicle's group ID for its matches",
       {"the reason names a LIKE the statement does not have"}},
      {group, groupFindings, "list: every AU read", {"the reason leaves out: " + groupFindings[0]}},
      // What the statement is for may name what its plan does not read.
      {group, groupFindings, "an inspector's records by group: a group's vehicles, a ninth of them", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(UntrueReason(c.sql, c.findings, "", c.reason), c.untrue) << c.reason;
}

// The same judgement of plans the engine makes on the census database.
TEST(CensusJudge, PassesAYearsReadAndFailsARealScan) {
  ::unsetenv("VUMO_CENSUS_SPOOL");
  TCensusDatabase census;
  ASSERT_TRUE(census.open);
  const std::pair<const char*, bool> cases[] = {
      {"SELECT SUM(Count) FROM BadgesInventory WHERE BadgeTypeID = 2 AND BadgeDate >= ? AND BadgeDate < ? "
       "AND Deleted = 0",
       false},
      {"SELECT ID FROM AUs WHERE AUDate >= ? AND AUDate < ? ORDER BY AUDate", false},
      {"SELECT ID FROM AUs WHERE Deleted = 0 ORDER BY AUDate, ID LIMIT 250", false},
      {"SELECT ID FROM AUs WHERE AUResult = ?", true},
      {"SELECT ID FROM BadgesInventory WHERE BadgeTypeID = ? AND Deleted = 0 ORDER BY Comment", true},
  };
  const TStatistics stats = ReadStatistics();
  for (const auto& [sql, fails] : cases) {
    std::vector<TPlanLine> plan;
    ASSERT_TRUE(PlanOf(census.db, sql, plan)) << sql;
    std::string shown;
    for (const TPlanLine& line : plan) shown += "\n  " + line.detail;
    EXPECT_EQ(!Findings(sql, plan, census.views, stats).empty(), fails) << sql << shown;
  }
}

TEST(Census, EveryStatementIsListedAndPlannedForALargeWorkshop) {
  ::unsetenv("VUMO_CENSUS_SPOOL");  // what this test prepares is no statement of the program
  TCensusDatabase census;
  ASSERT_TRUE(census.open);
  sqlite3* db = census.db;
  const std::string& views = census.views;

  const bool update = std::getenv("VUMO_CENSUS_UPDATE") != nullptr;
  std::map<std::string, TListed> listed = ReadList(VUMO_CENSUS_LIST);
  std::vector<std::string> fresh;
  for (const auto& [key, sql] : ReadSpool(CensusRunSpool(VUMO_CENSUS_SPOOL_DIR)))
    if (!listed.contains(key)) fresh.push_back(sql);
  if (update) {
    std::ofstream out(VUMO_CENSUS_LIST, std::ios::app);
    for (const std::string& sql : fresh) {
      out << sql << "\n";
      listed[CensusKey(sql)] = {sql, "", 0};
    }
  } else {
    for (const std::string& sql : fresh)
      ADD_FAILURE() << "A statement new to tests/fixtures/census/statements.txt (run the tests with "
                       "VUMO_CENSUS_UPDATE=1 to add it, then give a reason where it needs one):\n"
                    << sql;
  }

  // After a whole run only: a line that no statement of the run has is gone.
  if (std::getenv("VUMO_CENSUS_PRUNE") != nullptr) {
    std::set<std::string> seen;
    for (const auto& [key, sql] : ReadSpool(CensusRunSpool(VUMO_CENSUS_SPOOL_DIR))) seen.insert(key);
    // One line a statement: the one that gives a reason where two do not agree.
    std::vector<std::string> lines;
    std::map<std::string, size_t> first;
    {
      std::ifstream in(VUMO_CENSUS_LIST);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
          const std::string key = CensusKey(line.substr(0, line.find('\t')));
          if (!seen.contains(key)) continue;
          if (const auto had = first.find(key); had != first.end()) {
            if (line.find('\t') != std::string::npos && lines[had->second].find('\t') == std::string::npos)
              lines[had->second] = line;
            continue;
          }
          first[key] = lines.size();
        }
        lines.push_back(line);
      }
    }
    std::ofstream out(VUMO_CENSUS_LIST, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
  }

  const TStatistics stats = ReadStatistics();
  std::ofstream found;
  if (update) found.open(fs::path(VUMO_CENSUS_SPOOL_DIR).parent_path() / "census-findings.txt");
  int planned = 0;
  for (const auto& [key, entry] : listed) {
    std::vector<TPlanLine> plan;
    if (!PlanOf(db, entry.sql, plan)) continue;
    ++planned;
    const std::vector<std::string> findings = Findings(entry.sql, plan, views, stats);
    const std::vector<std::string> untrue = findings.empty() || entry.reason.empty()
                                                ? std::vector<std::string>{}
                                                : UntrueReason(entry.sql, findings, views, entry.reason);
    if (update && (!findings.empty() || !entry.reason.empty())) {
      found << "statements.txt:" << entry.line << ": " << entry.sql;
      if (!entry.reason.empty()) found << "\n  reason: " << entry.reason;
      for (const TPlanLine& line : plan) found << "\n  plan: " << line.detail;
      found << Told(findings) << "\n  verdict: "
            << (findings.empty()       ? "the reason is not needed"
                : entry.reason.empty() ? "needs a reason"
                : untrue.empty()       ? "the reason holds"
                                       : "the reason is untrue")
            << Told(untrue) << "\n";
    }
    if (!untrue.empty() && !update)
      ADD_FAILURE() << "statements.txt:" << entry.line << ": " << entry.sql << "\n  reason: " << entry.reason
                    << Told(untrue);
    if (findings.empty() == entry.reason.empty()) continue;
    if (update) continue;
    if (findings.empty())
      // A reason the plan does not need would hide a finding to come.
      ADD_FAILURE() << "statements.txt:" << entry.line
                    << ": a reason its plan does not need (drop it): " << entry.sql << "\n  " << entry.reason;
    else
      ADD_FAILURE() << "statements.txt:" << entry.line << ": " << entry.sql << Told(findings);
  }
  EXPECT_GT(planned, 0);
}

}  // namespace
