#pragma once
// The AU import: the run over the import folder, the import of one AU result
// file and the AWN reader that fills an AU bundle from the file's XML.
// No window code here: the run reports through IImportStatus, which the main
// window implements.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"
#include "Tautoolkit.h"

namespace tinyxml2 {
class XMLElement;
}

// The object a status line can carry: kind 1 is an imported AU with its ID
// as value.
class TMemStatusInfoBlock {
 public:
  TMemStatusInfoBlock(int32_t kind, int32_t value) : Kind(kind), Value(value) {}
  virtual ~TMemStatusInfoBlock() = default;

  int32_t Kind;
  int32_t Value;
};

constexpr int32_t kStatusInfoImportedAU = 1;

// What the import run shows: the status bar's two panels and the status list.
class IImportStatus {
 public:
  virtual ~IImportStatus() = default;
  // Panel 0: the progress text and "Bereit.".
  virtual void SetProgressText(const std::string& text) = 0;
  // Panel 1: the first error or attention note of a run.
  virtual std::string GetNoteText() const = 0;
  virtual void SetNoteText(const std::string& text) = 0;
  // Appends a line; the list owns info (may be null) from now on.
  virtual void AddStatusLine(const std::string& text, std::unique_ptr<TMemStatusInfoBlock> info) = 0;
};

// Result codes of ImportAUFile besides the toolkit's 0, -1, -3 and -5.
constexpr int32_t kImportGuidelineUnsupported = -4;
constexpr int32_t kImportTooMuchMarkup = 0x20000;     // above kAwnMaxAttributePairs: not parsed
constexpr int32_t kImportOutOfMemory = 0x40000;       // its reading ran out of memory
constexpr int32_t kImportNoTestDate = 0x80000;        // no HEADER or no END_TEST
constexpr int32_t kImportMisshapen = 0x100000;        // an element of more than kAwnMaxAttributes: not parsed
constexpr int32_t kImportNotSettled = 0x200000;       // judged unreadable while it may still change: left
constexpr int32_t kImportInvalidTestDate = 0x400000;  // END_TEST is no date of the calendar
constexpr int32_t kImportNameNotPlain = 0x800000;     // "/", "\\" or ".." in the name: not opened
constexpr int32_t kImportBrokeReading = 0x1000000;    // its reading ended the program twice
constexpr int32_t kImportNotRegular = 0x2000000;      // a link, FIFO, socket or device: not opened
constexpr int32_t kImportTooLarge = 0x4000000;        // above kImportMaxFileSize: not read
constexpr int32_t kImportNotOpened = 0x8000000;       // also every file the run does not read
constexpr int32_t kImportUnknownSize = 0x10000000;    // size 0 or unknown
constexpr int32_t kImportUnreadable = 0x20000000;     // the reading failed or lacked a value
constexpr int32_t kImportReadOnly = 0x40000000;

// Files above this size are failed unread: real result files stay far
// below it, and reading any file up to it costs well under a second.
constexpr uint64_t kImportMaxFileSize = 1024u * 1024u;

// A file with an element of more attributes than this is refused before it
// is parsed: the parser compares each attribute with every earlier one of
// its element, so their count on one element costs its square, and the
// file's size bounds what all elements together cost. Real elements hold a
// handful; a Diesel file's measurement series holds tens of thousands in
// all.
constexpr size_t kAwnMaxAttributes = 4000;
// Elements that large cost the parser about 50 ms each: a file of more
// work than four of them (the attributes each compares with the earlier
// ones of its element, summed over all elements) is refused as well, so no
// file of up to kImportMaxFileSize costs a second. A real file's work is a
// thousandth of this.
constexpr size_t kAwnMaxAttributePairs = 4 * (kAwnMaxAttributes * (kAwnMaxAttributes - 1) / 2);

// Elements nested deeper than this make a file unreadable: the parser
// refuses them rather than recurse per level (real files nest under ten).
constexpr size_t kAwnMaxDepth = 98;

// A file is read only once its content has not changed for this long: the
// device software may still be writing it.
constexpr double kImportSettleSeconds = 2.0;
// A file counts as finished once it has not changed for this long. Only
// such a file is claimed ahead of its turn, and only such a file judged
// unreadable is set aside; a younger one waits in the import folder, so a
// writer that pauses (up to this long) still finishes a file that is then
// imported, even one that reopens the file by its name to go on.
constexpr double kImportUnreadableSettleSeconds = 30.0;

// The hidden sub-folder of the import folder that holds the file being
// imported. A file is renamed into it before its records are stored, so a
// crash after the commit cannot store it twice; the next run settles what
// it finds there by the bytes stored in Protocols.
constexpr const char* kImportClaimFolder = ".vumo-import";
// A claim also claims up to this many of the next files, so that one sync of
// the claim folder makes all their claims durable; a run that ends early
// puts back those it did not reach.
constexpr size_t kImportClaimsAhead = 16;

// The folder within kImportClaimFolder that holds the claims of this
// program's database, named by the database's import identity: a run
// settles only these as its own. Beside it its lock (the name + ".lock"),
// held from the first run on for as long as the program runs, and its note
// (the name + ".db": the database's path and the program folder), by which
// another database sharing the import folder settles the claims of a
// program that is gone against the database that made them. Throws
// EImportSystemError when the database folder cannot be looked at or the
// identity cannot be kept.
std::string OwnClaimFolder();

// The file in the database's folder that holds its import identity: a
// random token, which belongs to one database file. Beside the token it
// keeps the folder, the database file and the folder it was made for (their
// device and number), the computer, a generation and the tokens the file
// had before. The file keeps its token wherever its folder goes (renamed,
// moved to another disk, restored whole, a link left at its old place or
// not); another file in its place (a restored backup, which never carries
// the identity file) takes a new one and settles the old one's claims; a
// copy of the folder takes one of its own at its first start, before its
// first claim: on another computer (a second workstation set up from the
// first, at the same path too), beside its original, or when its original,
// renamed or moved, has claimed since the copy was made. Each run that
// claims raises the generation, here and in the claims' lock; a database
// below the lock's generation is such a copy. Of a copy and its original
// that was moved away before either claimed again, the one that claims
// first keeps the identity.
constexpr const char* kImportIdentityFile = "VUMO-Import.id";

// The computer an identity belongs to is told by this when set (tests);
// otherwise by the machine id and the host name. An empty hook restores
// that.
void SetImportMachineHook(std::function<std::string()> hook);

// How long a statement of the import run waits for another program's lock
// before the run ends, to be tried again by the next poll.
constexpr int32_t kImportBusyTimeoutMs = 250;

// The sub-folder of the claim folder with one mark per claimed file whose
// reading has begun and not ended: a file that ended the program while it
// was read goes back once and then to FAILED, so it cannot end every start.
// A claim another database takes over from a program that is gone takes its
// mark along, so the count holds whichever programs read the file.
constexpr const char* kImportAttemptFolder = "attempts";
// A mark is named by its file's name and this, so that no mark is ever
// taken for a result file (*.TAB, *.AWN) or a claim.
constexpr const char* kImportAttemptMarkSuffix = ".versuch";
// The mark's name of a claimed file: a name too long for the suffix keeps
// its start and a checksum of the whole.
std::string AttemptMarkName(const std::string& fileName);
// The run's spare mark in that folder, saying 1, moved to each file's name
// while it is read; not there once the run has ended.
constexpr const char* kImportSpareAttemptMark = ".frei";

// An error that is not the file's fault (a setting that is no number, a
// locked, read-only or full database, a folder that cannot be written): the
// run ends with its text, nothing of the file is stored and the file stays
// for the next run.
class EImportSystemError : public Exception {
 public:
  using Exception::Exception;
};

// A result value of the file is missing.
class AwnNoValueException : public std::exception {
 public:
  AwnNoValueException() = default;
  ~AwnNoValueException() override = default;
  const char* what() const noexcept override { return "Kein Wert vorhanden"; }
};

// The END_TEST of a result file is no date of the calendar (31.02., 00.00.,
// year 0 or past 9999): the file is not stored.
class AwnInvalidTestDateException : public std::exception {
 public:
  const char* what() const noexcept override { return "Prüfdatum ungültig"; }
};

// No HEADER or no END_TEST in a result file: the file is not stored.
class AwnNoTestDateException : public std::exception {
 public:
  const char* what() const noexcept override { return "Prüfdatum fehlt"; }
};

// A file of a shape no device writes (above kImportMaxFileSize, an element
// of more attributes than kAwnMaxAttributes, or more attribute pairs than
// kAwnMaxAttributePairs): refused before it is parsed.
class AwnShapeException : public std::exception {
 public:
  enum class EKind { TooLarge, TooManyAttributes, TooManyAttributePairs };
  explicit AwnShapeException(EKind kind) : Kind(kind) {}
  const char* what() const noexcept override {
    return Kind == EKind::TooLarge ? "zu groß" : "unzulässiger Aufbau";
  }
  EKind Kind;
};

// Imports the *.TAB and *.AWN files of the import folder when bit 0 of mode
// is set. closeRequested is read after every deleted file: set, the run ends
// there. Never throws; failures show in the status. Only regular files are
// read; a link, FIFO, socket or device under a result-file name is moved to
// FAILED unopened (a link as itself), a folder is left alone. A file
// changed within kImportSettleSeconds, and one changed within
// kImportUnreadableSettleSeconds whose root element is not closed yet, waits
// where it is for a later run; a file claimed ahead of its turn that changed
// meanwhile goes back whole for the next run. The import folder is opened
// once per run, never through a link, and refused as the start refuses it
// (IsForbiddenImportDir); every entry is reached relative to it, so what the
// run claimed goes back into the folder it came from, even one renamed or
// replaced by a link meanwhile.
void RunAUImport(int32_t mode, IImportStatus& status, const bool& closeRequested);

// True when an inspector and a default inspector are stored; otherwise the
// reason in message.
bool CheckInspectors(std::string& message);

// Names (without folder) of the files in folder matching "*." + extension,
// letter case ignored; folders are skipped.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension);

// Reads, judges and stores one AU result file and keeps its bytes in
// Protocols, all in one transaction that is committed before it returns.
// mask and auId are written once the AU reaches the toolkit. An error that is
// not the file's fault rolls everything back and leaves as an exception
// (EImportSystemError, or the record layer's own for a setting that is no
// number). attemptMark, when given, is the file that counts readings of this
// file that began and never ended; it is counted up before the reading and
// removed after it. A file judged unreadable that changed less than
// settleSeconds ago gives kImportNotSettled and nothing is stored. A file
// whose failed protocol row (same name, same bytes) is stored already is
// not stored again.
[[nodiscard]] int32_t ImportAUFile(const std::string& path, int32_t& mask, int32_t& auId,
                                   const std::string& attemptMark = {}, double settleSeconds = 0);

// Readings counted in an attempt mark (0 when there is none).
int32_t ReadAttemptMark(const std::string& path);

// Fills the empty bundle from the AWN file at path. False when the file is
// no regular file, cannot be read (above kImportMaxFileSize too) or parsed,
// its root is no RESULTS, it holds no RESULT, nests deeper than
// kAwnMaxDepth or a RESULT names an unsupported guideline. Throws
// AwnShapeException for a file refused before the parse (too many
// attributes on one element or in all), AwnNoValueException for a missing result value,
// AwnInvalidTestDateException for an END_TEST that is no date (or one so
// late that its badge's validity is none) and AwnNoTestDateException when
// no END_TEST was read. The date settings are the same afterwards.
bool ReadAwnFile(const std::string& path, TAUInfo* info);
// The same on the file's bytes. A file declaring UTF-8 (or starting with its
// byte-order mark) is read as it is when its bytes are valid UTF-8; one
// declaring another encoding, and one declaring UTF-8 whose bytes are not,
// is read as Windows-1252; a file declaring none is UTF-8 when its bytes are
// valid UTF-8, else Windows-1252. Notes keep their white space as written
// (line ends inside a text read as LF). Whatever follows the root element's
// end (white space, NULs, an end-of-file byte, comments, processing
// instructions, text) is not read.
bool ReadAwnContent(std::string_view bytes, TAUInfo* info);

// What the reader sees of a file's bytes before it parses them, by the
// parser's own rules: text runs to the next "<", comments, CDATA sections,
// declarations and other "<!" nodes to their ends, tags to their ">"
// outside quoted values.
struct TAwnShape {
  // The "=" bytes inside tags outside quoted values, up to the root
  // element's end: each attribute needs one, so none can hide.
  size_t attributes = 0;
  // The most of them in one tag.
  size_t mostOnOneElement = 0;
  // The pairs of attributes of one element, summed over all elements: the
  // parser's work on them.
  size_t attributePairs = 0;
  // Just past the root element's end; npos while it is not closed.
  size_t documentEnd = std::string_view::npos;
};
TAwnShape AwnShapeOf(std::string_view bytes);

// Called by the reader with a file's bytes just before it parses them; tests
// make it throw (std::bad_alloc standing for a file that exhausts memory).
// An empty hook does nothing.
void SetAwnParseHook(std::function<void(std::string_view)> hook);

// The defect bits of one test object element (expectedName "SECTION", or
// "DEFECT" inside a repaired-defects section). May set UsingErsatzverfahren
// and bits of the AU directly, and *repairedDefects to 1.
int32_t ReadAwnMeasurements(const std::string& expectedName, const tinyxml2::XMLElement* element,
                            TAUInfo* info, int32_t* repairedDefects);

// "3" and "5" are failed; the empty text throws AwnNoValueException.
bool IsAwnResultFailed(const std::string& result);
