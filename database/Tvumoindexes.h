#pragma once
// The indexes the program's lookups need beside those of the schema: the
// duplicate search of the import, a vehicle's VINs in their order, the badge of an AU, the periods of the
// statistics, the due list, the range check of a seal receipt, the count
// of the AU list's hidden records, a kind's movements of the stock proofs
// (read from the index alone, those not dated in a plain day apart) and of the stock book's list in booking
// order, a record's seal or badge by its record, the badge rows the movement lists join to each movement
// (without them a list read through the stock index scans the badge table once per movement), the AU seals of
// a badge year, the stored protocols of a file name, the vehicles and records of the lists' sorts, the
// movements of the badge window's lists in each of their sorts; the search tables and the tables kept beside
// the records (Tvumokepttables.h). They are no part of a schema version, so an older program opens the file
// as before; a file without them (an older one, a restored backup, which never brings them) gets them at the
// next start, and a restored one at once in the running program.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TSQL;
struct TKeptTable;

struct TLookupIndex {
  const char* Name;  // every name starts with "vumo_idx_"
  const char* Table;
  const char* Columns;
  const char* Where = nullptr;  // of a partial index: the rows it holds
  // A search table instead of an index: the engine's trigram index of the
  // texts of Columns (no copy of them), whose rowid is the row's Key; the
  // table's triggers keep it in step with every write. nullptr: an index.
  const char* Key = nullptr;
  // A table kept beside the records instead (Tvumokepttables.h), of the
  // rows of Table by Columns; nullptr for an index or a search table.
  const TKeptTable* Kept = nullptr;
};

// A search table's triggers after a row's insert, delete and change.
std::vector<std::string> SearchTriggerNames(const TLookupIndex& table);

// Whether it is a table that triggers keep in step (a search table or a
// kept table), not an index.
bool KeptInStep(const TLookupIndex& index);

// The AUs the AU list leaves out unless asked (deleted or set aside, or
// either code unknown): the exact complement of the records it shows, in the
// words its partial index is made with, so that a count can use it.
inline constexpr const char* kHiddenAUCondition =
    "Deleted IS NULL OR Deleted = 1 OR IncompleteMask IS NULL OR IncompleteMask & 33554432 != 0";

// That a stored date is not a plain day "yyyy-mm-dd" (month 01 to 12, day 01
// to 31), the only text the engine's date() gives back as it is: a time
// after the day, another form, a number, an empty text. NULL for NULL.
// Without date() itself, which an index may not hold for a text "now".
std::string OddDayCondition(const std::string& column);

const std::vector<TLookupIndex>& LookupIndexes();

// The statement that creates the index when it is missing; of a table kept
// in step, the statements that make it anew from its records with its
// triggers, to run in one transaction.
std::string CreateIndexStatement(const TLookupIndex& index);

// Whether a name of a file's schema is one the program keeps what it derives
// from the records under: the lookup indexes, the search tables with the
// engine's tables behind them, the kept tables and their triggers
// ("vumo_idx_" on), and the planner's statistics ("sqlite_stat"); letter
// case aside, as the engine reads names.
bool IsDerivedDataName(const std::string& name);

// Drops from the file open on connection every table, view, trigger and
// index under those names, whatever SQL it was made with, so that the start
// makes them anew from the records. No SQL of the file runs: the names are
// read from its schema and quoted, and a table without pages of its own (a
// virtual table, whatever module it names) loses its schema row alone, so
// no module's code reads what the file holds. False when something under
// those names could not be dropped.
bool DropDerivedData(TSQL& connection);

// The rowids of the records whose column the search table of table finds
// for its query ("?"): the vehicles' or VINs' IDs. LIKE judges them after.
std::string SearchTableMatches(const std::string& table, const std::string& column);

// The search tables and kept tables in place with all their triggers: only
// those do the lists read; with indexes, the lookup indexes in place too.
// None when the schema cannot be read.
std::set<std::string> TablesInPlace(TSQL& connection, bool indexes = false);

// Whether every search table is in place with its triggers: only then do
// the lists search through them. A statement that fails says no.
bool SearchTablesInPlace(TSQL& connection);

// The lookup indexes the database does not hold yet (a table kept in step
// also when one of its triggers is gone); every index, and no table, when
// the schema cannot be read.
std::vector<TLookupIndex> MissingLookupIndexes(TSQL& connection);

// Creates the missing ones, each in its own transaction, and calls done
// after each; false when one could not be created (it is tried again next
// time).
bool CreateLookupIndexes(TSQL& connection, const std::vector<TLookupIndex>& missing,
                         const std::function<void()>& done = {});

// What the planner is told of the tables: the shape of a large workshop's
// (a million AUs over the years, their vehicles, protocols, badges and
// movements), the same in every file whatever it holds, so that every file
// gets the plans the program is tested with. Rows of sqlite_stat1; a file
// is never analysed.
struct TLookupStatistic {
  const char* Table;
  const char* Index;  // nullptr: the table's row count alone
  const char* Stat;
};
const std::vector<TLookupStatistic>& LookupStatistics();

// Whether the file's sqlite_stat1 holds exactly these rows.
bool LookupStatisticsLaidIn(TSQL& connection);

// Replaces what the file's sqlite_stat1 holds with these rows, in one
// transaction, and has every connection to the file plan with them from
// its next statement on. False when they could not be written.
bool LayInLookupStatistics(TSQL& connection);
