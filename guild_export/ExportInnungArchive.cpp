/*
 * Collects named entries in memory and writes them out as one zip file. AddZipEntry checks each
 * name and keeps it in Windows-1252; Commit has BuildZip pack all entries with libzip into a byte
 * string, and only a complete one goes to WriteOutputFile. Failures pass through Fail, which
 * stores the reason and returns false. The two control number functions serve the export that
 * names its entries after that number.
 */
#include "ExportInnungArchive.h"

#include <zip.h>

#include <cstdint>
#include <cstring>

#include "Encoding.h"
#include "FileSystem.h"
#include "Qvformat.h"
#include "Qvsyserror.h"

using qvt::QVStringA;

namespace {

// The parameter is unsigned on purpose: as a signed char, bytes from 0x80 up would be negative and
// count as control characters.
bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Zip numbers are little-endian: the bytes 50 4B give 0x4B50. The caller makes sure that both
// bytes exist.
std::uint16_t Read16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}

std::uint32_t Read32(const std::string& b, std::size_t at) {
  return Read16(b, at) | static_cast<std::uint32_t>(Read16(b, at + 2)) << 16;
}

// libzip marks a name that happens to read as UTF-8 with the UTF-8 flag; the
// guild reads every name as Windows-1252, so the flag goes again, in the
// central directory and in each local header. False for a layout not ours.
bool ClearUtf8NameFlags(std::string& zip) {
  constexpr std::uint16_t Utf8Flag = 0x0800;
  // The end record is 22 bytes long when the archive has no comment, so its signature must stand
  // exactly there. An archive with a comment is turned down.
  if (zip.size() < 22 || Read32(zip, zip.size() - 22) != 0x06054b50) return false;
  const std::size_t eocd = zip.size() - 22;
  const unsigned count = Read16(zip, eocd + 10);
  std::size_t at = Read32(zip, eocd + 16);
  for (unsigned i = 0; i < count; ++i) {
    // 46 and 30 are the fixed sizes of a central and a local header. Both are checked to fit
    // before a field is read, and a local header must end before its central one begins.
    if (at + 46 > eocd || Read32(zip, at) != 0x02014b50) return false;
    const std::size_t local = Read32(zip, at + 42);
    if (local + 30 > at || Read32(zip, local) != 0x04034b50) return false;
    // The flag word is at offset 8 in the central header and 6 in the local one. Bit 0x0800 lies
    // in its high byte as 0x08, hence offsets 9 and 7.
    zip[at + 9] = static_cast<char>(zip[at + 9] & ~(Utf8Flag >> 8));
    zip[local + 7] = static_cast<char>(zip[local + 7] & ~(Utf8Flag >> 8));
    // Name, extra field and comment follow the fixed part. A 12-byte name with neither of the
    // others puts the next header 58 bytes on.
    at += 46 + Read16(zip, at + 28) + Read16(zip, at + 30) + Read16(zip, at + 32);
  }
  return true;
}

}  // namespace

QVStringA NormalizeControlNumber(const QVStringA& number) {
  QVStringA result(number);
  // Trimming comes last, so a blank uncovered by a removed hyphen goes too. Blanks inside the
  // number stay.
  result.Replace("-", 1, "", 0, 0, 0);
  result.TrimRight();
  result.TrimLeft();
  return result;
}

bool CheckExportControlNumber(const std::string& number, const std::string& label, std::string& reason) {
  // An empty number passes; testing for it first also keeps front() off an empty string.
  // Spreadsheets read a cell that begins with one of these characters as a formula.
  bool refused = !number.empty() && std::strchr("=+@", number.front()) != nullptr;
  for (const unsigned char byte : number)
    if (IsControl(byte) || std::strchr(";/\\:", byte) != nullptr) refused = true;
  if (!refused) return true;
  reason = qvt::Format(
               "Die %1 in den Firmendaten (\xE2\x80\x9E%2\xE2\x80\x9C) kann nicht exportiert werden: "
               "Sie darf kein Steuerzeichen und keines der Zeichen ; / \\ : enthalten und nicht mit "
               "= + oder @ beginnen.\r\n\r\nBitte korrigieren Sie die Firmendaten.",
               label, number)
               .StdStr();
  return false;
}

bool TGuildArchive::Fail(std::string text) {
  reason = std::move(text);
  return false;
}

bool TGuildArchive::AddZipEntry(const QVStringA& name, std::string content) {
  bool refused = name.IsEmpty() || name.StdStr() == "." || name.StdStr() == "..";
  for (const unsigned char byte : name.StdStr())
    if (IsControl(byte) || byte == '/' || byte == '\\' || byte == ':') refused = true;
  if (refused)
    return Fail(qvt::Format("Der Eintrag \xE2\x80\x9E%1\xE2\x80\x9C kann nicht in das Archiv geschrieben "
                            "werden: Sein Name ist als Dateiname nicht zul\xC3\xA4ssig.",
                            name)
                    .StdStr());
  // Duplicates are looked for in the converted form, the one the archive will hold. The comparison
  // is by bytes, so names that differ only in case are both accepted.
  std::string stored = Utf8ToCp1252(name.StdStr());
  for (const TEntry& entry : entries)
    if (entry.name == stored)
      return Fail(qvt::Format("Der Eintrag \xE2\x80\x9E%1\xE2\x80\x9C ist schon im Archiv.", name).StdStr());
  entries.push_back({std::move(stored), std::move(content), std::time(nullptr)});
  return true;
}

// The whole archive in memory; the entries are small tables.
bool TGuildArchive::BuildZip(std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // Fail copies the text before zip_error_fini runs, because what may point into error.
  auto fail = [this, &error](const char* what) {
    Fail(std::string("Das Archiv konnte nicht erstellt werden: ") + what);
    zip_error_fini(&error);
    return false;
  };
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) return fail(zip_error_strerror(&error));
  // The archive gives up its own reference when it is closed or discarded. This extra one keeps
  // the buffer alive so that the finished bytes can be read from it below.
  zip_source_keep(target);
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_source_free(target);
    return fail(zip_error_strerror(&error));
  }
  for (const TEntry& entry : entries) {
    // The last argument 0 means libzip neither copies nor frees the content. It reads it during
    // zip_close, so entries must not change before then.
    zip_source_t* data = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = data ? zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_GUESS) : -1;
    if (index < 0) {
      // The archive owns the source only once zip_file_add has succeeded; until then it has to be
      // freed here.
      if (data) zip_source_free(data);
    } else if (zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, 9) == 0 &&
               zip_file_set_mtime(zip, index, entry.added, 0) == 0) {
      continue;
    }
    // The message belongs to zip, so it is copied before zip_discard frees that.
    const std::string text = zip_strerror(zip);
    zip_discard(zip);
    zip_source_free(target);
    return fail(text.c_str());
  }
  // Packing happens in this call. When it fails the archive stays open and must be discarded.
  if (zip_close(zip) != 0) {
    const std::string text = zip_strerror(zip);
    zip_discard(zip);
    zip_source_free(target);
    return fail(text.c_str());
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  bool ok =
      zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0;
  if (ok) {
    bytes.assign(stat.size, '\0');
    // A read that returns fewer bytes than the size reported counts as a failure.
    ok = zip_source_read(target, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_source_close(target);
  }
  if (ok && !ClearUtf8NameFlags(bytes)) ok = false;
  zip_source_free(target);
  zip_error_fini(&error);
  if (!ok) Fail("Das Archiv konnte nicht erstellt werden.");
  return ok;
}

bool TGuildArchive::Commit(const std::string& path) {
  if (entries.empty()) return Fail("Das Archiv enth\xC3\xA4lt keinen Eintrag.");
  std::string bytes;
  if (!BuildZip(bytes)) return false;
  int error = 0;
  std::string refusal;
  // Two kinds of failure come back: a refusal with a finished text, which is passed on as it is,
  // or an error code that is turned into text for the message.
  const bool written = WriteOutputFile(
      path, TOutputKind::Document, [&bytes](int descriptor) { return WriteAll(descriptor, bytes); }, &refusal,
      &error);
  if (!refusal.empty()) return Fail(refusal);
  if (!written)
    return Fail(qvt::Format("Die Archivdatei \xE2\x80\x9E%1\xE2\x80\x9C konnte nicht geschrieben werden: %2",
                            path, qvt::GetErrorText(error))
                    .StdStr());
  return true;
}
