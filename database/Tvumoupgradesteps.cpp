#include "Tvumoupgradesteps.h"

const std::vector<TUpgradeStepEntry>& UpgradeStepTable() {
  // One entry per step, {DBVersion_x_y_z, UpgradeFrom_x_y_z}, ascending.
  static const std::vector<TUpgradeStepEntry> table = {};
  return table;
}
