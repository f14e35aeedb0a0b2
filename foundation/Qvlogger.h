#pragma once
// The process-wide asynchronous file logger. Log queues a line and returns;
// the logger's writer thread appends the queued lines, oldest first, to one
// log file in the program folder, as Windows-1252 text with CR LF lines. A
// log that cannot be written is said once on stderr, and its lines go there.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>

#include "Qvexception.h"
#include "Qvstring.h"
#include "Qvsync.h"
#include "Qvthread.h"

namespace qvt {

// The levels as bits of the level mask: QVLogLevel::Error …
struct QVLogLevel {
  enum : std::uint32_t {
    Error = 1,
    Warning = 2,
    Info = 4,
    DebugRaw = 8,
    DebugMiddle = 16,
    DebugFine = 32,
  };
};

// A level that is written whatever the mask holds, as Info.
constexpr std::uint32_t QVLogAlways = 255;

// One queued line.
struct _simpleLog_s {
  std::time_t time = 0;         // seconds since 1970 (UTC)
  std::uint32_t tickCount = 0;  // milliseconds of the monotonic clock
  std::uint32_t threadId = 0;
  std::uint32_t level = 0;
  QVStringA qvtMessage;
};

// A line that was not written whole.
class QVEWriteError : public QVException {
 public:
  using QVException::QVException;
  ~QVEWriteError() override = default;
};

class QVLogger : public QVThread {
 public:
  // The process-wide logger, made by the first call; none when it cannot be
  // made. The first call must come before a second thread uses the logger.
  static QVLogger* Instance();

  // Stops the writer first, which writes what is still queued.
  ~QVLogger() override;

  // Replaces the level mask; returns the previous one.
  std::uint32_t SetLevel(std::uint32_t mask);
  // Finds the program folder and chooses the log file: name is a file name
  // in the program folder, empty for the first free "%06d_<program>.QVLog".
  // Deletes an existing file of the chosen name and starts the writer; false
  // (writer not started) when the folder is unknown or the file cannot be deleted.
  bool Start(const QVStringA& name);
  // Queues one line from any thread; dropped when the level is not enabled
  // or the writer does not run.
  void Log(std::uint32_t level, const QVStringA& message);
  // Logs the bytes as hex-dump lines of 16 bytes.
  void HexDump(std::uint32_t level, const void* data, std::uint32_t length);

  // The elapsed text "%02dh%02dm%02ds%03dms" from the logger's start tick.
  QVStringA FormatElapsed(std::uint32_t tickCount) const;
  static QVStringA LevelName(std::uint32_t level);
  // The line of one record, with CR LF, as UTF-8 text.
  QVStringA FormatRecord(const _simpleLog_s& record) const;
  std::uint32_t GetStartTick() const { return startTick_; }

  // Milliseconds of the monotonic clock, as 32 bits (wraps after 49.7 days).
  static std::uint32_t TickCount();

 protected:
  std::uint32_t Run() override;

 private:
  QVLogger();

  bool FindLogDirectory(QVStringA& directory, QVStringA& programFileName);
  static QVStringA MakeLogFileName(const QVStringA& directory, const QVStringA& programFileName);
  bool DeleteLogFileIfExist(const QVStringA& directory, const QVStringA& name);
  bool IsLevelEnabled(std::uint32_t& level) const;
  bool WaitAndWrite();
  void WriteBatch();
  void WriteRecord();
  // Appends the line to the file: a new file is created exclusively, an
  // existing one is written only when it is a regular file of the running
  // user (NotOurs otherwise); no link is followed.
  enum class TAppend { Written, NotOurs, Failed };
  static TAppend AppendLine(const QVStringA& path, const std::string& line);
  bool QueueEmpty();

  QVCriticalSection queueLock_{4000};
  std::deque<_simpleLog_s> queue_;
  std::atomic<std::uint32_t> levelMask_{63};
  QVStringA logDirectory_;
  QVStringA logFileName_;
  QVStringA programFileName_;
  // The file name is the first free number, not one given to Start.
  bool numberedName_ = false;
  QVEvent wakeUp_;
  std::uint32_t startTick_;
  // Whether stderr has been told that the current log file cannot be written.
  std::atomic<bool> unwritableTold_{false};
};

// Logs hex part and text part as one line, joined by a blank; a warning
// instead when either is empty.
void HexDumpSingleLine(std::uint32_t level, const QVStringA& hexPart, const QVStringA& textPart);

}  // namespace qvt
