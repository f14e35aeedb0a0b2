/*
 * Takes log lines from any thread into a queue and lets one writer thread append them to the log
 * file. Log stamps a record and queues it under queueLock_; Run wakes on wakeUp_ or a timeout and
 * works in batches, where WriteRecord formats a record, converts it and appends it through
 * AppendLine. Start has to choose and clear the file before the thread runs, and Log drops lines
 * while no writer is running. The lock guards the queue and the file names but is not held during
 * file access, so a slow disk does not hold up callers of Log.
 */
#include "Qvlogger.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "AppPaths.h"
#include "Encoding.h"
#include "FileSystem.h"
#include "Qvfile.h"
#include "Qvformat.h"
#include "Qvstream.h"

namespace qvt {

namespace {

QVLogger* instance = nullptr;

constexpr int BatchSize = 15;
constexpr std::uint32_t WakeUpTimeout = 1000;

// Blanks appended until the text is width characters long.
void PadTo(QVStringA& text, QVStringA::size_type width) {
  while (text.Length() < width) text.Append(" ");
}

// Anything at all under the name, a link to nothing included: the log folder
// is shared, and a name someone else has put there is not ours to write.
bool FileExistsAt(const QVStringA& path) { return EntryKind(path.CStr()) != TEntryKind::Missing; }

// A message's control characters as visible escapes, so that one record
// stays one line whatever text it carries.
void AppendEscaped(QVStringA& line, const QVStringA& message) {
  // plain marks the start of the run not yet copied; a control character flushes that run before
  // its escape is added. For a, tab, b the loop appends "a" and the two characters "\t", and the
  // append after the loop adds "b".
  const char* text = message.CStr();
  const auto length = message.Length();
  QVStringA::size_type plain = 0;
  for (QVStringA::size_type i = 0; i < length; ++i) {
    // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and be taken
    // for control characters.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    line.Append(text + plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '\r':
        line.Append("\\r");
        break;
      case '\n':
        line.Append("\\n");
        break;
      case '\t':
        line.Append("\\t");
        break;
      default: {
        QVStringA code;
        line.Append(code.Format("\\x%02X", byte));
      }
    }
  }
  line.Append(text + plain, length - plain);
}

}  // namespace

QVLogger* QVLogger::Instance() {
  if (!instance) {
    try {
      instance = new QVLogger;
    } catch (...) {
      // A failed construction leaves the pointer null, so callers must test the result; the next
      // call tries again.
      instance = nullptr;
    }
  }
  return instance;
}

// The start tick is taken at construction, so elapsed times do not restart when Start chooses a
// new file.
QVLogger::QVLogger() : QVThread(false), startTick_(TickCount()) {}

// Stopped here and not left to the base class: Run uses the queue, the lock and the event, which
// are destroyed once this body ends.
QVLogger::~QVLogger() { Stop(true, QVInfinite); }

std::uint32_t QVLogger::TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t QVLogger::SetLevel(std::uint32_t mask) { return levelMask_.exchange(mask); }

bool QVLogger::FindLogDirectory(QVStringA& directory, QVStringA& programFileName) {
  const std::string program = GetAppFileName();
  if (program.empty()) return false;
  programFileName = ExtractFileName(QVStringA(program));
  // An installed program folder is not writable; its Log folder is.
  const std::string logFolder = JoinPath(GetAppDir(), "Log");
  // The separator at the end is required: the folder is joined to file names by plain
  // concatenation.
  directory = IncludeTrailingBackslash(QVStringA(DirectoryExists(logFolder) ? logFolder : GetAppDir()));
  return true;
}

// With numbers 0 and 1 taken, the result begins with "000002_". When all 10000 numbers are taken,
// the name without a number is returned, whether it exists or not. A name is free only at the
// moment of the look; AppendLine's exclusive creation catches one taken since.
QVStringA QVLogger::MakeLogFileName(const QVStringA& directory, const QVStringA& programFileName) {
  const QVStringA base = ChangeFileExt(programFileName, QVStringA(".QVLog"));
  for (int n = 0; n <= 9999; ++n) {
    QVStringA candidate;
    candidate.Format("%06d_%s", n, base.CStr());
    if (!FileExistsAt(directory + candidate)) return candidate;
  }
  return base;
}

bool QVLogger::DeleteLogFileIfExist(const QVStringA& directory, const QVStringA& name) {
  const QVStringA path = directory + name;
  if (!FileExistsAt(path)) return true;
  if (DeleteFile(path.CStr())) return true;
  // Read before the message is built, which may itself change errno.
  const int error = errno;
  Log(QVLogLevel::Warning,
      Format(QVStringA("QVLogger::DeleteLogFileIfExist(), DeleteFile() failed on <%1>, last error %2"), path,
             error));
  return false;
}

bool QVLogger::Start(const QVStringA& name) {
  QVStringA directory, programFileName;
  if (!FindLogDirectory(directory, programFileName)) {
    std::fprintf(stderr,
                 "VUMO: Der Ordner für die Protokolldatei ist unbekannt; es wird kein Protokoll "
                 "geschrieben.\n");
    return false;
  }
  const QVStringA fileName = name.IsEmpty() ? MakeLogFileName(directory, programFileName) : name;
  // Cleared before the writer may use it, so no new line is deleted with it.
  if (!DeleteLogFileIfExist(directory, fileName)) {
    std::fprintf(stderr,
                 "VUMO: Die Protokolldatei \"%s\" kann nicht neu angelegt werden; es wird kein "
                 "Protokoll geschrieben.\n",
                 (directory + fileName).CStr());
    return false;
  }
  {
    // WriteRecord copies these four values in one locked block, so they are replaced in one as
    // well; otherwise a line could combine the new folder with the old name.
    QVLock lock(queueLock_);
    logDirectory_ = directory;
    programFileName_ = programFileName;
    logFileName_ = fileName;
    numberedName_ = name.IsEmpty();
  }
  unwritableTold_ = false;  // a new file, told anew
  QVThread::Start(0);
  return true;
}

// Rewrites QVLogAlways to Info in the caller's variable, so the record is not named "Invalid"
// later, and does so before the mask is looked at, so it passes even with a mask of 0. A level
// with several bits passes when one of them is enabled.
bool QVLogger::IsLevelEnabled(std::uint32_t& level) const {
  if (level == QVLogAlways) {
    level = QVLogLevel::Info;
    return true;
  }
  return (level & levelMask_.load()) != 0;
}

void QVLogger::Log(std::uint32_t level, const QVStringA& message) {
  if (!IsLevelEnabled(level)) return;
  if (!IsRunning()) return;
  // Time, tick and thread id are taken on the calling thread, so they describe the call and not
  // the later write. This happens before the lock, so records of two threads can stand in the
  // queue in another order than their ticks.
  _simpleLog_s record;
  record.time = std::time(nullptr);
  record.tickCount = TickCount();
  record.threadId = CurrentThreadId();
  record.level = level;
  record.qvtMessage = message;
  QVLock lock(queueLock_);
  queue_.push_back(std::move(record));
  wakeUp_.Unlock();
}

bool QVLogger::QueueEmpty() {
  QVLock lock(queueLock_);
  return queue_.empty();
}

std::uint32_t QVLogger::Run() {
  try {
    while (!StopRequested()) {
      // Holds the loop to one batch per millisecond or slower, so to at most 15,000 lines a second
      // until a stop is requested.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // An unexpected wait result requests a stop from inside the writer itself; the queue is
      // still drained after the loop.
      if (!WaitAndWrite()) Stop(false, 0);
    }
    while (!QueueEmpty()) WriteBatch();
    // The closing lines pass through Log like others, so a mask without Info leaves them out. They
    // are queued after the drain and need the extra batch to reach the file.
    Log(QVLogLevel::Info, QVStringA("Logger thread is now terminating"));
    Log(QVLogLevel::Info, QVStringA("-------------------------- End of log --------------------------"));
    WriteBatch();
  } catch (...) {
  }
  return 0;
}

bool QVLogger::WaitAndWrite() {
  const std::uint32_t result = wakeUp_.Wait(WakeUpTimeout);
  const bool ok = result == QVWaitSignaled || result == QVWaitTimeout;
  if (ok) WriteBatch();
  QVLock lock(queueLock_);
  // A batch takes at most 15 records, so the event is set again for the rest instead of waiting
  // out the timeout. 40 queued records take three passes: 15, 15 and 10.
  if (!queue_.empty()) wakeUp_.Unlock();
  return ok;
}

void QVLogger::WriteBatch() {
  for (int i = 0; i < BatchSize; ++i) WriteRecord();
}

QVStringA QVLogger::FormatElapsed(std::uint32_t tickCount) const {
  // Unsigned subtraction stays right when the tick count has wrapped once: start 4294967000 and
  // tick 704 give 1000 ms. A difference of 3723004 is shown as 01h02m03s004ms.
  const std::uint32_t d = tickCount - startTick_;
  QVStringA text;
  text.Format("%02uh%02um%02us%03ums", d / 3600000u, (d % 3600000u) / 60000u, (d % 60000u) / 1000u,
              d % 1000u);
  return text;
}

QVStringA QVLogger::LevelName(std::uint32_t level) {
  switch (level) {
    case QVLogLevel::Error:
      return "Error";
    case QVLogLevel::Warning:
      return "Warning";
    case QVLogLevel::Info:
      return "Info";
    case QVLogLevel::DebugRaw:
      return "DebugRaw";
    case QVLogLevel::DebugMiddle:
      return "DebugMiddle";
    case QVLogLevel::DebugFine:
      return "DebugFine";
    default:
      return "Invalid";
  }
}

QVStringA QVLogger::FormatRecord(const _simpleLog_s& record) const {
  std::tm local{};
  localtime_r(&record.time, &local);
  QVStringA line;
  line.Format("[%04d-%02d-%02d %02d:%02d:%02d]", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec);
  line.Append("[").Append(FormatElapsed(record.tickCount)).Append("]");

  char digits[66];
  const int count = Int64ToChars(record.threadId, digits, 10);
  QVStringA thread("[TID ");
  thread.Append(digits, static_cast<QVStringA::size_type>(count));
  // Thread ids of up to seven digits keep the columns aligned; a longer one is not cut but shifts
  // the rest of the line. The level column below has the same width, which "[DebugMiddle" fills
  // exactly.
  PadTo(thread, 12);
  line.Append(thread).Append("] ");

  QVStringA level("[");
  level.Append(LevelName(record.level));
  PadTo(level, 12);
  line.Append(level).Append("]");

  if (record.qvtMessage.IsEmpty())
    line.Append(" - WARNING: tempLog.qvtMessage.Length() == 0");
  else
    AppendEscaped(line.Append(" - "), record.qvtMessage);
  line.Append("\r\n");
  return line;
}

void QVLogger::WriteRecord() {
  _simpleLog_s record;
  QVStringA directory, fileName, program;
  bool numbered = false;
  {
    QVLock lock(queueLock_);
    if (queue_.empty()) return;
    // Copied, not removed: the record stays at the front until it has been dealt with, so
    // QueueEmpty does not report an empty queue while its last line is still being written.
    record = queue_.front();
    directory = logDirectory_;
    fileName = logFileName_;
    numbered = numberedName_;
    program = programFileName_;
  }
  // The file is 8-bit text.
  const std::string line = Utf8ToCp1252(FormatRecord(record).View());

  TAppend outcome = AppendLine(directory + fileName, line);
  // Someone else's entry under a chosen number: the next free one is taken.
  for (int tries = 0; outcome == TAppend::NotOurs && numbered && tries < 100; ++tries) {
    // Only for numbered names: a name given to Start is kept, and its lines go to stderr instead.
    const QVStringA next = MakeLogFileName(directory, program);
    // The same name again means that nothing visible stands there now, so another round would only
    // repeat the attempt.
    if (next == fileName) break;
    fileName = next;
    {
      QVLock lock(queueLock_);
      // The lock was free during the write, so Start may have set another folder meanwhile; a name
      // picked for the old one must not replace its file name.
      if (logDirectory_ == directory) logFileName_ = fileName;
    }
    outcome = AppendLine(directory + fileName, line);
  }
  if (outcome != TAppend::Written) {
    // Said once; the lines themselves go to stderr instead of nowhere.
    if (!unwritableTold_.exchange(true)) {
      const QVStringA reason =
          outcome == TAppend::NotOurs ? QVStringA("dort steht keine eigene Datei") : GetLastErrorText();
      std::fprintf(stderr, "VUMO: Die Protokolldatei \"%s\" kann nicht geschrieben werden (%s).\n",
                   (directory + fileName).CStr(), reason.CStr());
    }
    // Formatted anew because line already holds the 8-bit text, while stderr gets UTF-8.
    const QVStringA text = FormatRecord(record);
    std::fwrite(text.CStr(), 1, text.Length(), stderr);
  }

  QVLock lock(queueLock_);
  // Removed even when the file could not be written, so one bad file does not block the queue. Log
  // only adds at the back and the writer alone removes, so the front is still the record copied
  // above.
  queue_.pop_front();
}

// Opens and closes the file for each line, so no descriptor is kept between lines and a changed
// file name takes effect with the next record.
QVLogger::TAppend QVLogger::AppendLine(const QVStringA& path, const std::string& line) {
  // A new file is made only where nothing stands; an existing one is only
  // ever our own regular file, reached without a link.
  const bool existed = FileExistsAt(path);
  unsigned flags = QVFileStream::OpenWrite | QVFileStream::OpenShareRead;
  if (!existed) flags |= QVFileStream::OpenCreateNew;
  QVFileStream file;
  try {
    // EEXIST means that an entry appeared between the look and the exclusive creation. It counts
    // as foreign, as does an existing entry that cannot be opened.
    if (!file.Open(path, flags)) return existed || errno == EEXIST ? TAppend::NotOurs : TAppend::Failed;
    // Asked of the open descriptor, not of the path, so the file examined is the one written to.
    if (!file.IsOwnRegularFile()) return TAppend::NotOurs;
    file.Seek(0, QVStream::FromEnd);
    const auto length = static_cast<std::uint32_t>(line.size());
    // A short write counts as failed; the caller then sends the whole line to stderr.
    const bool written = file.Write(line.data(), length) == length;
    file.Close();
    return written ? TAppend::Written : TAppend::Failed;
  } catch (...) {
    return TAppend::Failed;
  }
}

// data must point to length readable bytes; a length of 0 logs nothing. 20 bytes give two lines,
// at offsets 000000 and 000010, the second with 4 cells filled and 12 blank.
void QVLogger::HexDump(std::uint32_t level, const void* data, std::uint32_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::uint32_t offset = 0; offset < length; offset += 16) {
    QVStringA hexPart, textPart, cell;
    hexPart.Format("Hexdump %06X: ", offset);
    for (std::uint32_t i = 0; i < 16; ++i) {
      const bool exists = offset + i < length;
      const unsigned char byte = exists ? bytes[offset + i] : 0;
      if (exists) {
        hexPart.Append(cell.Format("%02X ", byte));
        const char shown = byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
        textPart.Append(&shown, 1);
      } else {
        // Missing bytes take the width of a cell, and the middle mark below is replaced by two
        // blanks, so the text part of a short last line starts in the same column.
        hexPart.Append("   ");
      }
      if (i == 7) {
        hexPart.Append(exists ? "| " : "  ");
        if (exists) textPart.Append(" ");
      }
    }
    HexDumpSingleLine(level, hexPart, textPart);
  }
}

void HexDumpSingleLine(std::uint32_t level, const QVStringA& hexPart, const QVStringA& textPart) {
  QVLogger* logger = QVLogger::Instance();
  if (!logger) return;
  // Checked because either part may come from other callers; HexDump itself passes at least one
  // byte in each.
  if (hexPart.IsEmpty() || textPart.IsEmpty()) {
    logger->Log(QVLogLevel::Warning,
                Format(QVStringA("ZerelNgLoggingEngine::HexDumpSingleLine(), parameter check failed, "
                                 "pszHexBuffer.size = %1, pszAsciiBuffer.size = %2"),
                       hexPart.Length(), textPart.Length()));
    return;
  }
  logger->Log(level, Format(QVStringA("%1 %2"), hexPart, textPart));
}

}  // namespace qvt
