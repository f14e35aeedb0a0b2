#pragma once
// The census spool of one ctest run: a folder below the build's spool named
// by the run's ctest process, the parent of every test process of it, so
// that two runs in one build folder never write into or empty each other's.
#include <unistd.h>

#include <string>

inline std::string CensusRunSpool(const std::string& spool) {
  return spool + "/run-" + std::to_string(getppid());
}
