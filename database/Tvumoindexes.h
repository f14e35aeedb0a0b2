#pragma once
// The indexes the program's lookups need beside those of the schema: the
// duplicate search of the import, the badge of an AU, the periods of the
// statistics, the due list, the range check of a seal receipt, the count
// of the AU list's hidden records, a kind's movements of the stock proofs
// (read from the index alone) and of the stock book's list in booking order, the badge rows the movement
// lists join to each movement (without them a list read through the stock index scans the badge table once
// per movement), the AU seals of a badge year, the stored protocols of a file name, the vehicles and records
// of the lists' sorts. They are no part of a schema version, so an older program opens the file as before; a
// file without them (an older one, a restored backup) gets them at the next start.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSQL;

struct TLookupIndex {
  const char* Name;  // every name starts with "vumo_idx_"
  const char* Table;
  const char* Columns;
  const char* Where = nullptr;  // of a partial index: the rows it holds
};

// The AUs the AU list leaves out unless asked (deleted or set aside, or
// either code unknown): the exact complement of the records it shows, in the
// words its partial index is made with, so that a count can use it.
inline constexpr const char* kHiddenAUCondition =
    "Deleted IS NULL OR Deleted = 1 OR IncompleteMask IS NULL OR IncompleteMask & 33554432 != 0";

const std::vector<TLookupIndex>& LookupIndexes();

// The statement that creates the index when it is missing.
std::string CreateIndexStatement(const TLookupIndex& index);

// The lookup indexes the database does not hold yet; every one when the
// schema cannot be read.
std::vector<TLookupIndex> MissingLookupIndexes(TSQL& connection);

// Creates the missing ones, each in its own statement, and calls done after
// each; false when one could not be created (it is tried again next time).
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
