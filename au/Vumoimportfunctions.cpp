// The import run over the import folder and the import of one AU result file.
#include "Vumoimportfunctions.h"

#include <sys/types.h>

#include <cstdio>

#include "AppPaths.h"
#include "DateTime.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Protocoluploader.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumofunctions.h"

namespace {

// A check before the first file failed; its text goes to panel 1.
class EImportRefused : public Exception {
 public:
  using Exception::Exception;
};

std::string FileNameOf(const std::string& path) {
  // Only the forward slash separates: "in/a.AWN" gives "a.AWN", a path without one is returned
  // whole, and one ending in a slash gives an empty name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// At most max bytes, not cutting a UTF-8 character.
std::string Shortened(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
  // lies inside a character and moves back: "aä" is 61 C3 A4, so with max 2 the cut goes from A4
  // to C3 and "a" remains.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The whole file; false when it cannot be opened. size is -1 when it cannot
// be determined.
bool ReadWholeFile(const std::string& path, std::string& bytes, int64_t& size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  size = -1;
  if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
  // An empty or oversized file is not read, yet the function still returns true with bytes
  // untouched. The caller has to judge size before using the content.
  if (size > 0 && static_cast<uint64_t>(size) <= kImportMaxFileSize &&
      fseeko(file, 0, SEEK_SET) == 0) {
    // Sized beforehand because fread writes straight into the string's buffer.
    bytes.resize(static_cast<size_t>(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    if (got != bytes.size()) size = -1;  // shrank or unreadable while we read
  }
  std::fclose(file);
  return true;
}

std::string StatusLineText(int32_t code, int32_t mask, const std::string& name,
                           const std::string& message) {
  // The mask matters only for code 0, where it separates a complete record from one that needs
  // additions; message is used only for codes without a text of their own.
  switch (code) {
    case 0:
      if (mask == 0) return "AU Datensatz aus Datei " + name + " wurde vollständig importiert.";
      return "AU Datensatz " + name + " benötigt Nachtrag: " +
             TAUToolkit::IncompleteMaskText(static_cast<uint32_t>(mask));
    case TAUToolkit::rcBadgeFailed:
      return name + ": Plakette konnte nicht zugewiesen werden!";
    case TAUToolkit::rcVehicleFailed:
      return name + ": Messdaten konnten nicht angelegt werden!";
    case TAUToolkit::rcAUFailed:
      return name + ": AU konnte nicht angelegt werden!";
    case kImportGuidelineUnsupported:
      return name +
             ": Die Datei konnte nicht gelesen werden - Der angegebene Leitfaden wird nicht "
             "unterstützt!";
    case TAUToolkit::rcDuplicate:
      return name + ": Die zu Importierende AU existierte bereits! Das Duplikat wird nicht "
                    "Importiert.";
    case kImportTooLarge:
      return name + ": Datei " + name + " ist größer als 10 MB und wird nicht eingelesen.";
    case kImportNotOpened:
      return name + ": Aus Datei " + name + " kann nicht gelesen werden.";
    case kImportUnknownSize:
      return name + ": Datei " + name + " besitzt unbekannte Größe.";
    case kImportUnreadable:
      return name + ": Datei " + name + " kann nicht eingelesen werden.";
    case kImportReadOnly:
      return name + ": Datei " + name + " ist schreibgeschützt.";
    default:
      if (!message.empty())
        return name + ": Datei " + name + " konnte nicht importiert werden: " + message;
      // Reached only with an empty message, for example code 99 gives "Unbekannter Fehlercode:
      // 99". The run fills in a message for each exception, so kImportException does not end here.
      return name + ": Unbekannter Fehlercode: " + std::to_string(code);
  }
}

// Codes whose line opens the stored AU.
bool LineCarriesAU(int32_t code) {
  return code == 0 || code == TAUToolkit::rcBadgeFailed || code == TAUToolkit::rcVehicleFailed;
}

// The run's code for a file whose import threw; its line shows the message.
constexpr int32_t kImportException = 0x1000000;

}  // namespace

bool CheckInspectors(std::string& message) {
  TDBToolkit toolkit;
  TDBRowList rows;
  const bool inspectors = toolkit.Select("SELECT ID FROM Persons WHERE Deleted == 0", rows);
  const bool defaultInspector =
      toolkit.Select("SELECT ID FROM Persons WHERE Deleted == 0 AND IsDefault == 1", rows);
  message.clear();
  // The missing inspector is reported ahead of the missing default one, since without any
  // inspector there can be no default either.
  if (!inspectors)
    message = "Kein Prüfer angelegt.";
  else if (!defaultInspector)
    message = "Kein Standardprüfer angelegt.";
  return message.empty();
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  // Directories whose name fits the pattern are left out. The names come without the folder, which
  // RunAUImport joins on again.
  for (const TFindEntry& entry : FindFiles(folder, "*." + extension))
    if (!entry.IsDirectory) names.push_back(entry.Name);
  return names;
}

// Reports expected failures as a code and lets other exceptions through to the caller. mask and
// auId are written only once InsertAUInfo has returned, so the caller must initialise them.
int32_t ImportAUFile(const std::string& path, int32_t& mask, int32_t& auId) {
  TAUToolkit toolkit;
  TAUInfo info;
  std::string content;
  int64_t size = -1;
  // These three exits come before any upload, as there is no usable content to keep. The size must
  // be tested for <= 0 before the unsigned cast, or -1 would pass for a huge file.
  if (!ReadWholeFile(path, content, size)) return kImportNotOpened;
  if (size <= 0) return kImportUnknownSize;
  if (static_cast<uint64_t>(size) > kImportMaxFileSize) return kImportTooLarge;

  // Prepared outside the try block because both the failure upload and the regular one need it.
  const std::string fileName = Shortened(FileNameOf(path), 260);
  int32_t code = 0;
  try {
    bool read = false;
    // A missing value becomes an ordinary code, so the file still reaches the regular upload
    // below. Other exceptions go to the outer handler, which uploads and rethrows.
    try {
      read = ReadAwnContent(content, &info);
    } catch (const AwnNoValueException&) {
      code = kImportUnreadable;
    }
    if (code == 0 && !read) {
      // When reading fails without an exception, the guideline left in info decides: one with no
      // text means the file was not understood, a known one that it is not supported.
      code = GuidelineToText(static_cast<ESupportedGuideLines>(info.AU.Guideline)).IsEmpty()
                 ? kImportUnreadable
                 : kImportGuidelineUnsupported;
    }

    if (code == 0) {
      TAU& au = info.AU;
      // Applies to inspections dated 1 January 2010 or later, that day included; the setting is
      // looked up only when the first two conditions hold. It must precede the insert to be
      // stored.
      if (au.PlateAssigned != 1 && au.AUDate >= EncodeDate(2010, 1, 1) &&
          StrToInt(GetConfigValue("AlwaysAssignAUBadge")) == 1)
        au.PlateAssigned = 1;
      // Three bits are ignored and 0x100 must be the only other one set. 0x4100 reduces to 0x100
      // and turns result 2 into 1; 0x4101 leaves 0x101 and keeps result 2.
      if (au.AUResult == 2 && (au.AUResultBitMask & ~uint32_t{0x4000 | 0x8000 | 0x100000}) == 0x100)
        au.AUResult = 1;
      // The mask and ID are read back whatever the code is, because a badge or vehicle failure can
      // still have an AU for its status line to open.
      code = toolkit.InsertAUInfo(info, true);
      mask = static_cast<int32_t>(au.IncompleteMask);
      auId = au.ID;
    }
  } catch (...) {
    // The bytes are kept for a failed file too; the run reports the error.
    ProtocolUploader().Upload(0, fileName, content.data(), static_cast<uint32_t>(content.size()),
                              false);
    throw;
  }

  // Files that could not be read are uploaded too, with auId as the caller set it and the success
  // flag false.
  ProtocolUploader().Upload(auId, fileName, content.data(), static_cast<uint32_t>(content.size()),
                            code == 0);
  return code;
}

void RunAUImport(int32_t mode, IImportStatus& status, const bool& closeRequested) {
  // Only bit 0 starts this import: mode 1 or 3 runs it, mode 2 returns without touching the
  // status.
  if ((mode & 1) == 0) return;
  try {
    if (!DBDirWritable || !ImportDirWritable)
      throw EImportRefused(
          "Keine Änderungsrechte auf AU Importverzeichnis oder Datenbank. AU Import (*.TAB) "
          "nicht durchgeführt.");

    std::string folder = GetConfigValue("TABFileDir");
    if (folder.empty() || !DirectoryExists(folder)) {
      const std::string fallback = JoinPath(GetAppDir(), "\\ZQTAB");
      if (!DirectoryExists(fallback))
        throw EImportRefused(
            "Einlesen der AU Importdateien (*.TAB) fehlgeschlagen. In der Konfiguration "
            "angegebener Pfad ist möglicherweise ungültig.");
      folder = fallback;
    }
    const std::string failedFolder = JoinPath(folder, "FAILED");
    // Created before the loop, since files that fail are moved there.
    if (!DirectoryExists(failedFolder)) CreateDir(failedFolder);

    std::vector<std::string> names = ListFiles(folder, "TAB");
    for (std::string& name : ListFiles(folder, "AWN")) names.push_back(std::move(name));

    std::string reason;
    // Checked only when there are files, so an empty folder raises no complaint about missing
    // inspectors.
    if (!names.empty() && !CheckInspectors(reason))
      throw EImportRefused(reason +
                           " Import von AU Importdateien (*.TAB | *.AWN | *.XML) nicht "
                           "durchgeführt.");

    const size_t n = names.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string& name = names[i];
      const std::string path = JoinPath(folder, name);
      status.SetProgressText("Importiere AU Datensatz " + std::to_string(i + 1) + " von " +
                             std::to_string(n) + ".");
      // Lets the progress text be painted and user input be handled during the run. closeRequested
      // is a reference, so a change made by a handler here is seen further down.
      ProcessMessages();

      int32_t code = kImportNotOpened;
      // Fresh for each file; otherwise one that fails before the insert would show the previous
      // file's mask or open its AU.
      int32_t mask = 0;
      int32_t auId = 0;
      std::string message;
      if (name.find(".AWN") != std::string::npos || name.find(".awn") != std::string::npos) {
        // One file's error must not hold back the files after it.
        try {
          code = ImportAUFile(path, mask, auId);
        } catch (const std::exception& e) {
          code = kImportException;
          message = e.what();
          if (message.empty()) message = "Unbekannter Fehler";
        } catch (...) {
          code = kImportException;
          message = "Unbekannter Fehler";
        }
      }

      // The first note stays: later files do not overwrite it, whether it reports an error or a
      // needed addition. The status lines still cover each file.
      if (code != 0 && status.GetNoteText().empty())
        status.SetNoteText("Es sind Fehler beim AU Datenimport aufgetreten.");
      std::unique_ptr<TMemStatusInfoBlock> info;
      // The code alone is not enough; without a valid ID the line is added with nothing to open.
      if (LineCarriesAU(code) && auId > 0)
        info = std::make_unique<TMemStatusInfoBlock>(kStatusInfoImportedAU, auId);
      status.AddStatusLine(StatusLineText(code, mask, name, message), std::move(info));
      if (code == 0 && mask != 0 && status.GetNoteText().empty())
        status.SetNoteText("Mindestens ein importierter AU Datensatz benötigt Nachtrag!");

      // A duplicate is deleted like a success because its AU is already stored. Other codes,
      // including those with a stored AU such as rcBadgeFailed, send the file to FAILED.
      if (code == 0 || code == TAUToolkit::rcDuplicate) {
        if (!DeleteFile(path))
          status.AddStatusLine("Löschen der Datei " + name + " schlug fehl.", nullptr);
        // Tested after the file has been dealt with, so stopping here leaves the remaining files
        // in the folder for another run.
        if (closeRequested) return;
      } else if (!MoveFileToFreeName(path, failedFolder)) {
        status.AddStatusLine("Verschieben der Datei " + name + " schlug fehl.", nullptr);
      }
    }
    status.SetProgressText("Bereit.");
  } catch (const std::exception& e) {
    // Unlike the notes in the loop, this replaces an earlier one, as the error has ended the whole
    // run. The progress text keeps its last state.
    status.SetNoteText(e.what());
  } catch (...) {
    status.SetNoteText("Unbekannter Fehler");
  }
}
