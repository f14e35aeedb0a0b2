/*
 * Ties the upgrade steps together: the table that registers them, the transaction they share, and
 * the one set of record services that a step such as 5.0.1 looks up when it runs.
 */
#include "Tvumoupgradesteps.h"

#include <utility>

// 5.8.0 has no entry, so a database already at that version runs no step.
const std::vector<TUpgradeStepEntry>& UpgradeStepTable() {
  // One entry per step, {DBVersion_x_y_z, UpgradeFrom_x_y_z}, ascending.
  static const std::vector<TUpgradeStepEntry> table = {
      {DBVersion_4_9_0, UpgradeFrom_4_9_0}, {DBVersion_5_0_0, UpgradeFrom_5_0_0},
      {DBVersion_5_0_1, UpgradeFrom_5_0_1}, {DBVersion_5_0_2, UpgradeFrom_5_0_2},
      {DBVersion_5_1_0, UpgradeFrom_5_1_0}, {DBVersion_5_1_1, UpgradeFrom_5_1_1},
      {DBVersion_5_1_2, UpgradeFrom_5_1_2}, {DBVersion_5_2_0, UpgradeFrom_5_2_0},
      {DBVersion_5_2_1, UpgradeFrom_5_2_1}, {DBVersion_5_3_0, UpgradeFrom_5_3_0},
      {DBVersion_5_3_1, UpgradeFrom_5_3_1}, {DBVersion_5_4_0, UpgradeFrom_5_4_0},
      {DBVersion_5_5_0, UpgradeFrom_5_5_0}, {DBVersion_5_5_1, UpgradeFrom_5_5_1},
      {DBVersion_5_5_2, UpgradeFrom_5_5_2}, {DBVersion_5_6_0, UpgradeFrom_5_6_0},
      {DBVersion_5_6_1, UpgradeFrom_5_6_1}, {DBVersion_5_7_0, UpgradeFrom_5_7_0},
  };
  return table;
}

bool RunUpgradeTransaction(const std::function<bool(TDBToolkit&)>& work, const qvt::QVVersion& next) {
  // Declared before db, so it is destroyed after it. The version is written only once work has
  // succeeded.
  TDBTransaction transaction;
  if (!transaction.Started()) return false;
  TDBToolkit db;
  // The guard rolls back whatever ran when a part fails.
  if (!work(db) || !SetDBVersion(db, next)) return false;
  return transaction.Commit();
}

namespace {

TUpgradeRecordServices& RecordServices() {
  static TUpgradeRecordServices services;
  return services;
}

}  // namespace

TUpgradeRecordServices SetUpgradeRecordServices(TUpgradeRecordServices services) {
  // Replaces the whole set: a function left empty in the argument is empty afterwards, not kept.
  return std::exchange(RecordServices(), std::move(services));
}

// The reference is to the live set, so a later SetUpgradeRecordServices changes what its holder
// sees.
const TUpgradeRecordServices& GetUpgradeRecordServices() { return RecordServices(); }
