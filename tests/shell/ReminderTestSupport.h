#pragma once
// Reminder tests switch every reminder off first and then on only what they
// look at.
#include "Tvumoconfiguration.h"

#include <gtest/gtest.h>

inline void SwitchRemindersOff() {
  for (const char* key :
       {"BackupWarn", "WarnGlueBadgeInventory", "WarnAUBadgeInventory", "WarnGAPBadgeInventory",
        "WarnParticleBadgeInventory", "WarnService", "WarnCalibration", "WarnTraining"})
    ASSERT_TRUE(SetConfigValue(key, "0")) << key;
}
