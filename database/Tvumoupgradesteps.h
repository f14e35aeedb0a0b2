#pragma once
// The program's upgrade steps, one per schema version from 4.9.0 to 5.7.0.
#include <vector>

#include "Tvumoupdater.h"

// The registrations in ascending version order; TVUMOUpdater::RegisterSteps
// inserts them in this order.
const std::vector<TUpgradeStepEntry>& UpgradeStepTable();
