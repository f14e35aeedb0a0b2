// Fuzz target: arbitrary bytes through the AWN reader and through the import
// of one file into a temporary database. Built only with clang and
// VUMO_BUILD_FUZZ (tools/fuzz).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "Vumoimportfunctions.h"

namespace {

// Built once, on the first input, and kept for the whole process: the settings, the database and
// the stored person are shared, so an input can meet records of earlier inputs until Clear removes
// them after every 1000th run.
struct TFuzzFolder {
  TFuzzFolder() {
    folder.LoadConfiguration();
    SetConfigValue("ignoreDuplicatedAUImport", "0");
    SetConfigValue("EnableGlueBadge", "2");
    SetConfigValue("AlwaysAssignAUBadge", "1");
    // Unlike the dotted dates in the files, so an import that leaves its own format behind shows;
    // the check after each run compares with exactly these two values.
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    // Only speed: the database is thrown away.
    db.Exec("PRAGMA synchronous = OFF");
    db.Exec("PRAGMA journal_mode = MEMORY");
    TPerson inspector;
    inspector.Lastname = inspector.IdentString = "Meier";
    inspector.InsertRecord();
    inspector.SetDefault();
    path = folder.Dir() + "/F.AWN";
  }
  // The person's table is not in this list, so the inspector stored by the constructor is still
  // there for the inputs that follow.
  void Clear() {
    db.Exec(
        "DELETE FROM AUs; DELETE FROM Vehicle; DELETE FROM VINs; DELETE FROM VehicleExtInfo; "
        "DELETE FROM BadgesInventory; DELETE FROM AUBadge; DELETE FROM InspectionBadge; "
        "DELETE FROM Protocols;");
  }
  TestProgramFolder folder;
  TDBToolkit db;
  std::string path;
  unsigned runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzFolder env;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  {
    // The four types caught here are the reader's expected refusals; an unrelated exception
    // escapes the function and stops the fuzzer as a finding.
    TAUInfo info;
    try {
      ReadAwnContent(bytes, &info);
    } catch (const AwnNoValueException&) {
    } catch (const AwnInvalidTestDateException&) {
    } catch (const AwnNoTestDateException&) {
    } catch (const AwnShapeException&) {
    }
  }

  if (std::FILE* f = std::fopen(env.path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  int32_t mask = 0;
  int32_t auId = 0;
  try {
    ImportAUFile(env.path, mask, auId);
  } catch (const Exception&) {
    // the run reports these as the file's failure
  }
  std::remove(env.path.c_str());
  if (FormatSettings.ShortDateFormat != "yyyy/mm/dd" || FormatSettings.DateSeparator != '-') __builtin_trap();
  if (++env.runs % 1000 == 0) env.Clear();
  return 0;
}
