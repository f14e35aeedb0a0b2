#pragma once
// The guild archive: one ZIP file of CSV tables that the workshop sends its
// guild once a year, and the control numbers that go into its names.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "Qvstring.h"

// A copy without any "-", then without codes 1..32 at both ends; inner blanks
// and the case stay.
qvt::QVStringA NormalizeControlNumber(const qvt::QVStringA& number);

// The guild's files have no quoting, so a control number holding a control
// character, ";", "/", "\" or ":", or beginning with "=", "+" or "@", cannot
// be written. False for such a number, with a German reason that names the
// company data; label names the number ("AU-Kontrollnummer").
bool CheckExportControlNumber(const std::string& number, const std::string& label, std::string& reason);

// The entries of one archive, collected in memory and written once: the file
// at the path is replaced only by a complete archive, never appended to.
class TGuildArchive {
 public:
  // Adds an entry behind the others. The name (UTF-8) is stored as its
  // Windows-1252 bytes, the content byte for byte. Refused, with a reason:
  // an empty name, "." or "..", any "/", "\" or ":", a control character, and
  // a name already added.
  bool AddZipEntry(const qvt::QVStringA& name, std::string content);

  // Writes the entries in the order added, deflated at level 9, without
  // comments, as a file for the user (WriteOutputFile: a fresh file beside
  // path, renamed over it). False, with the refusal or the system's reason,
  // when anything fails; path is then as it was.
  bool Commit(const std::string& path);

  // The German text of the last refusal or failure.
  const std::string& Reason() const { return reason; }
  std::size_t EntryCount() const { return entries.size(); }

 private:
  struct TEntry {
    std::string name;  // Windows-1252
    std::string content;
    std::time_t added;
  };

  bool Fail(std::string text);
  bool BuildZip(std::string& bytes);

  std::vector<TEntry> entries;
  std::string reason;
};
