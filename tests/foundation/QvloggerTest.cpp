/*
 * Runs the process-wide logger against a temporary folder and checks the log files it leaves
 * there. A typical test calls Start, which settles the file name, then Log, whose lines a writer
 * thread puts into the file, and polls that file until the expected number of lines has arrived.
 * The logger object outlives each test, so the fixture stops the writer and resets the level mask
 * before and after it. The layout test starts no writer and formats hand-made records instead.
 */
#include "Qvlogger.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "platform/os/OtherUser.h"
#include "platform/os/TempFolder.h"

using namespace qvt;

namespace {

// Builds the log name from the running executable: the last extension is cut and ".QVLog" added,
// so "tests.bin" gives "tests.QVLog" and a name without a dot is kept whole.
std::string ProgramBaseName() {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  const size_t dot = exe.rfind('.');
  return (dot == std::string::npos ? exe : exe.substr(0, dot)) + ".QVLog";
}

// Splits the file at CR LF. Text after the last CR LF is left out, so a half-written line does not
// count yet, and a file that cannot be read gives an empty list, which lets callers poll before it
// exists.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = ReadText(path).value_or("");
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The message part of each line.
std::vector<std::string> Messages(const std::string& path) {
  std::vector<std::string> messages;
  // The first "] - " ends the header, because the fields before it are joined by "][" or "] [".
  // The 4 skips those four characters.
  for (const std::string& line : Lines(path)) messages.push_back(line.substr(line.find("] - ") + 4));
  return messages;
}

// Polls for a condition, at most five seconds.
template <class Condition>
bool Eventually(Condition condition) {
  // 2500 rounds of 2 ms make the five seconds; time spent inside the condition comes on top.
  for (int i = 0; i < 2500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One more look after the last sleep, so a condition that came true during it still counts.
  return condition();
}

// Gives each test a stopped logger with a full level mask and a folder of its own.
class QVLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger = QVLogger::Instance();
    ASSERT_NE(logger, nullptr);
    // An ASSERT inside this helper leaves only the helper, so SetUp goes on even when the stop
    // times out.
    StopWriter();
    // 63 is the sum of the six level bits 1, 2, 4, 8, 16 and 32, so each level is enabled.
    logger->SetLevel(63);
    // Has to be set before a test calls Start, because the tests look for the log files in this
    // folder.
    appDir = std::make_unique<EnvScope>("VUMO_APP_DIR", temp.path().c_str());
  }
  void TearDown() override {
    StopWriter();
    logger->SetLevel(63);
  }

  // A line after the stop request wakes the writer at once.
  void StopWriter() {
    // The request itself does not wait. The waiting happens in the second Stop below, after the
    // extra line has woken the writer.
    if (logger->IsRunning()) {
      logger->Stop(false, 0);
      // QVLogAlways gets through even when a test has left the mask at 0; a line of an ordinary
      // level would be dropped and wake nobody.
      logger->Log(QVLogAlways, QVStringA("stopping"));
    }
    // Also reached when no writer is running, so Stop must report success for an idle logger.
    ASSERT_TRUE(logger->Stop(true, 5000));
  }

  // Number 7 gives "000007_" and the program's log name, inside the temporary folder. Six digits,
  // the underscore and the terminator fit the 16 bytes.
  std::string NumberedPath(int n) const {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%06d_", n);
    return temp / (prefix + ProgramBaseName());
  }

  // Waits for at least count complete lines. More lines also satisfy it, so tests that need an
  // exact number compare it afterwards.
  bool WaitForLines(const std::string& path, size_t count) {
    return Eventually([&] { return Lines(path).size() >= count; });
  }

  // Declared before appDir and so destroyed after it: the environment variable is put back while
  // the folder object still exists.
  TempFolder temp;
  std::unique_ptr<EnvScope> appDir;
  QVLogger* logger = nullptr;
};

}  // namespace

TEST_F(QVLoggerTest, LinesBeforeStartAreDropped) {
  logger->Log(QVLogLevel::Info, QVStringA("early"));
  // An empty name lets the logger pick a numbered file itself.
  ASSERT_TRUE(logger->Start(QVStringA()));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));  // a file only comes with a line
  logger->Log(QVLogLevel::Info, QVStringA("later"));
  // Waiting for one line is enough, since a kept "early" would have been written ahead of "later".
  ASSERT_TRUE(WaitForLines(NumberedPath(0), 1));
  EXPECT_EQ(Messages(NumberedPath(0)), std::vector<std::string>{"later"});
}

TEST_F(QVLoggerTest, FirstFreeNumberIsTaken) {
  // Number 1 is occupied in advance, so the first start gets 0 and the second has to step over
  // both 0 and 1 to reach 2.
  WriteText(NumberedPath(1), "");
  ASSERT_TRUE(logger->Start(QVStringA()));
  logger->Log(QVLogLevel::Info, QVStringA("first"));
  // The wait matters: a file only comes with its first line, and without file 0 on disk the second
  // start could find that number free again.
  ASSERT_TRUE(WaitForLines(NumberedPath(0), 1));
  // Started again while running: the next free number, later lines go there.
  ASSERT_TRUE(logger->Start(QVStringA()));
  logger->Log(QVLogLevel::Info, QVStringA("second"));
  ASSERT_TRUE(WaitForLines(NumberedPath(2), 1));
  EXPECT_EQ(Messages(NumberedPath(0)), std::vector<std::string>{"first"});
  EXPECT_EQ(Messages(NumberedPath(2)), std::vector<std::string>{"second"});
  // Still empty, so neither run wrote into the file it found.
  EXPECT_EQ(ReadText(NumberedPath(1)), "");
}

TEST_F(QVLoggerTest, ALogFolderOfTheProgramFolderTakesTheFiles) {
  // An installed program folder is not writable; its Log folder is.
  std::filesystem::create_directory(temp.path() + "/Log");
  ASSERT_TRUE(logger->Start(QVStringA()));
  logger->Log(QVLogLevel::Info, QVStringA("installed"));
  char name[16];
  std::snprintf(name, sizeof name, "%06d_", 0);
  // The numbering is the same as in the program folder, only one level deeper, where NumberedPath
  // does not reach.
  const std::string inLog = temp.path() + "/Log/" + name + ProgramBaseName();
  ASSERT_TRUE(WaitForLines(inLog, 1));
  EXPECT_EQ(Messages(inLog), std::vector<std::string>{"installed"});
  EXPECT_FALSE(std::filesystem::exists(NumberedPath(0)));
}

TEST_F(QVLoggerTest, AllNumbersTakenRestartsTheBaseName) {
  // Creates 10,000 empty files. Each stream is a temporary that closes at once, so the descriptors
  // do not pile up.
  for (int n = 0; n <= 9999; ++n) std::ofstream(NumberedPath(n));
  const std::string base = temp / ProgramBaseName();
  WriteText(base, "old content\r\n");
  ASSERT_TRUE(logger->Start(QVStringA()));
  // The old file goes at the start already, before a line is logged, so its content cannot end up
  // ahead of the new lines.
  EXPECT_FALSE(std::filesystem::exists(base));
  logger->Log(QVLogLevel::Info, QVStringA("fresh"));
  ASSERT_TRUE(WaitForLines(base, 1));
  EXPECT_EQ(Messages(base), std::vector<std::string>{"fresh"});
}

TEST_F(QVLoggerTest, NamedFileThatCannotBeDeletedRefusesStart) {
  // A folder with something in it cannot be removed like a file, so clearing the named log fails
  // and the start with it. The name is relative and resolves to the temporary folder.
  std::filesystem::create_directories(temp / "busy.QVLog/inside");
  EXPECT_FALSE(logger->Start(QVStringA("busy.QVLog")));
  EXPECT_FALSE(logger->IsRunning());
  logger->Log(QVLogLevel::Error, QVStringA("dropped"));
  // Neither the refused start nor the line after it may touch what is in the folder.
  EXPECT_TRUE(std::filesystem::is_directory(temp / "busy.QVLog/inside"));
}

TEST_F(QVLoggerTest, LineLayout) {
  // The expected lines hold fixed clock times, so the local zone must be UTC. The member is
  // initialised before the constructor body runs, so tzset already sees the new TZ.
  struct UtcScope {
    UtcScope() : tz("TZ", "UTC") { tzset(); }
    EnvScope tz;
  };
  // Without a second tzset the process would keep UTC for later tests, although TZ itself has its
  // old value again.
  struct Restore {
    ~Restore() { tzset(); }
  } restore;  // runs after the scope below has put TZ back
  UtcScope utc;
  // Elapsed time is counted from this tick. Adding it to each case makes the result independent of
  // when the logger was created.
  const std::uint32_t start = logger->GetStartTick();
  struct Case {
    const char* name;
    std::uint32_t elapsed, threadId, level;
    const char *message, *expected;
  };
  // 3723004 ms is 3600000 + 120000 + 3000 + 4, hence 01h02m03s004ms. Hours have two digits at
  // least and grow as needed: 360000000 ms is 100h. 0xFFFFFFFF ms comes to 1193h02m47s295ms. The
  // thread id is padded to 8 characters and the level name to 11. Level 3 is two bits at once and
  // so has no name of its own.
  const Case cases[] = {
      {"example", 3723004, 1234, 4, "Logger thread is now terminating",
       "[2019-03-06 14:05:09][01h02m03s004ms][TID 1234   ] [Info       ] - Logger thread is now "
       "terminating\r\n"},
      {"empty message", 0, 7, 1, "",
       "[2019-03-06 14:05:09][00h00m00s000ms][TID 7      ] [Error      ] - WARNING: "
       "tempLog.qvtMessage.Length() == 0\r\n"},
      {"eight-digit thread", 59999, 12345678, 16, "x",
       "[2019-03-06 14:05:09][00h00m59s999ms][TID 12345678] [DebugMiddle] - x\r\n"},
      {"invalid level", 60000, 1, 3, "x",
       "[2019-03-06 14:05:09][00h01m00s000ms][TID 1      ] [Invalid    ] - x\r\n"},
      {"hundred hours", 360000000, 1, 2, "x",
       "[2019-03-06 14:05:09][100h00m00s000ms][TID 1      ] [Warning    ] - x\r\n"},
      {"tick below the start tick", 0xFFFFFFFFu, 1, 8, "x",  // the 32-bit difference
       "[2019-03-06 14:05:09][1193h02m47s295ms][TID 1      ] [DebugRaw   ] - x\r\n"},
      // A text from the database cannot start a line of its own.
      {"control characters", 0, 1, 4, "AB-C 12\r\necho owned\t\x1b[2J\x7f\x01",
       "[2019-03-06 14:05:09][00h00m00s000ms][TID 1      ] [Info       ] - AB-C 12\\r\\necho "
       "owned\\t\\x1B[2J\\x7F\\x01\r\n"},
  };
  for (const Case& c : cases) {
    _simpleLog_s record;
    // Seconds since 1970 for 2019-03-06 14:05:09 UTC, the time at the head of each expected line.
    record.time = 1551881109;
    // Unsigned addition may wrap: start + 0xFFFFFFFF is start - 1, a tick just before the start.
    record.tickCount = start + c.elapsed;
    record.threadId = c.threadId;
    record.level = c.level;
    record.qvtMessage = QVStringA(c.message);
    EXPECT_EQ(logger->FormatRecord(record).StdStr(), c.expected) << c.name;
  }
  EXPECT_EQ(logger->FormatElapsed(start + 3723004).StdStr(), "01h02m03s004ms");
  EXPECT_EQ(QVLogger::LevelName(32).StdStr(), "DebugFine");
  EXPECT_EQ(QVLogger::LevelName(0).StdStr(), "Invalid");
}

TEST_F(QVLoggerTest, WrittenLinesAndLevelMask) {
  ASSERT_TRUE(logger->Start(QVStringA()));
  // SetLevel returns the mask it replaces, here the 63 from SetUp. The new mask is 1 | 4 = 5, so
  // Warning with its bit 2 is filtered out.
  EXPECT_EQ(logger->SetLevel(QVLogLevel::Error | QVLogLevel::Info), 63u);
  logger->Log(QVLogLevel::Warning, QVStringA("not enabled"));
  logger->Log(QVLogLevel::Info, QVStringA("Prüfung bestanden"));
  // 3 & 5 is 1, so the line passes the mask, yet 3 matches no single level and is written as
  // "Invalid".
  logger->Log(3, QVStringA("shares a bit"));
  EXPECT_EQ(logger->SetLevel(0), unsigned(QVLogLevel::Error | QVLogLevel::Info));
  logger->Log(QVLogLevel::Error, QVStringA("masked out"));
  // Passes even a mask of 0 and appears under the name "Info".
  logger->Log(QVLogAlways, QVStringA("always"));
  const std::string path = NumberedPath(0);
  ASSERT_TRUE(WaitForLines(path, 3));

  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 3u);
  // The id in the line is that of the thread calling Log, not of the writer thread.
  const std::string tid = std::to_string(CurrentThreadId());
  // The groups catch thread id, level and message without their padding. regex_match needs the
  // whole line to fit, so extra text at either end fails.
  const std::regex layout(
      R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\[\d\dh\d\dm\d\ds\d{3}ms\]\[TID (\d+) *\] \[(\w+) *\] - (.*))");
  const char* levels[] = {"Info", "Invalid", "Info"};
  // The literal is split because the f of "fung" is a hex digit and would be read as part of the
  // \xFC escape. The two UTF-8 bytes of ü become this one byte in the file.
  const std::string messages[] = {
      "Pr\xFC"
      "fung bestanden",
      "shares a bit", "always"};  // Windows-1252
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, layout)) << lines[i];
    EXPECT_EQ(m[1], tid);
    EXPECT_EQ(m[2], levels[i]);
    EXPECT_EQ(m[3], messages[i]);
  }
  // Lines() ignores an unfinished tail, so the end of the file is checked separately.
  EXPECT_EQ(ReadText(path)->substr(ReadText(path)->size() - 2), "\r\n");
}

TEST_F(QVLoggerTest, HundredLinesArriveInOrder) {
  ASSERT_TRUE(logger->Start(QVStringA()));
  // One thread logs them all, so the order in the file has to be the order of the calls.
  for (int i = 0; i < 100; ++i) logger->Log(QVLogLevel::DebugFine, QVStringA(std::to_string(i)));
  ASSERT_TRUE(WaitForLines(NumberedPath(0), 100));
  const std::vector<std::string> messages = Messages(NumberedPath(0));
  ASSERT_EQ(messages.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(messages[i], std::to_string(i));
}

TEST_F(QVLoggerTest, LinesFromSeveralThreadsAllArrive) {
  ASSERT_TRUE(logger->Start(QVStringA()));
  constexpr int threads = 4, perThread = 50;
  std::vector<std::thread> writers;
  // Sized before the threads start, so each thread fills only its own element and no lock is
  // needed.
  std::vector<std::uint32_t> ids(threads);
  // t is captured by value, since the loop variable moves on while the threads run.
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([&, t] {
      ids[t] = CurrentThreadId();
      for (int i = 0; i < perThread; ++i)
        logger->Log(QVLogLevel::Info, QVStringA((std::to_string(t) + ":" + std::to_string(i)).c_str()));
    });
  // After the joins the ids are complete and may be read here.
  for (auto& w : writers) w.join();
  ASSERT_TRUE(WaitForLines(NumberedPath(0), threads * perThread));

  // next[t] is the number expected from thread t. Lines of different threads may mix freely, but
  // within one thread they must count up from 0 without a gap.
  std::vector<int> next(threads, 0);
  for (const std::string& line : Lines(NumberedPath(0))) {
    const std::string message = line.substr(line.find("] - ") + 4);
    // stoi stops at the colon, so "2:17" gives thread 2.
    const int t = std::stoi(message);
    ASSERT_LT(t, threads);
    EXPECT_NE(line.find("[TID " + std::to_string(ids[t])), std::string::npos);
    EXPECT_EQ(message, std::to_string(t) + ":" + std::to_string(next[t]));  // each thread in order
    ++next[t];
  }
  for (int t = 0; t < threads; ++t) EXPECT_EQ(next[t], perThread);
}

TEST_F(QVLoggerTest, StopWritesQueuedLinesThenClosingLines) {
  ASSERT_TRUE(logger->Start(QVStringA()));
  for (int i = 0; i < 40; ++i) logger->Log(QVLogLevel::Info, QVStringA(std::to_string(i)));
  // No polling here: a waiting Stop returns true only once the writer is done, so the file must be
  // complete. 40 queued lines and 2 closing lines make 42.
  ASSERT_TRUE(logger->Stop(true, 5000));
  const std::vector<std::string> messages = Messages(NumberedPath(0));
  ASSERT_EQ(messages.size(), 42u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(messages[i], std::to_string(i));
  EXPECT_EQ(messages[40], "Logger thread is now terminating");
  EXPECT_EQ(messages[41], "-------------------------- End of log --------------------------");
  EXPECT_NE(Lines(NumberedPath(0))[41].find("[Info       ]"), std::string::npos);
}

TEST_F(QVLoggerTest, AppendsToAnExistingFileAndRecreatesADeletedOne) {
  const std::string path = temp / "named.QVLog";
  WriteText(path, "stale\r\n");
  ASSERT_TRUE(logger->Start(QVStringA("named.QVLog")));
  EXPECT_FALSE(std::filesystem::exists(path));  // cleared by the start
  // Put back after the start has cleared the name, so the first write meets a file with content
  // and must add to it instead of truncating it.
  WriteText(path, "other program\r\n");
  logger->Log(QVLogLevel::Info, QVStringA("appended"));
  ASSERT_TRUE(WaitForLines(path, 2));
  // This line has no "] - " header, so it is compared whole and not through Messages.
  EXPECT_EQ(Lines(path)[0], "other program");
  EXPECT_EQ(Messages(path)[1], "appended");

  // A writer that kept the old descriptor would go on writing into the unlinked file, and "again"
  // would never show up under this path.
  std::filesystem::remove(path);
  logger->Log(QVLogLevel::Info, QVStringA("again"));
  ASSERT_TRUE(WaitForLines(path, 1));
  EXPECT_EQ(Messages(path), std::vector<std::string>{"again"});
}

// A log file that cannot be written is told once on stderr, and its lines go
// there instead of nowhere; the writer goes on, and once the file can be
// written again the next line is in it.
TEST_F(QVLoggerTest, AnUnwritableLogIsToldOnceAndItsLinesGoToStderr) {
  const std::string path = temp / "blocked.QVLog";
  ASSERT_TRUE(logger->Start(QVStringA("blocked.QVLog")));
  // Made after the start, so the start succeeds and it is the first write that fails.
  std::filesystem::create_directory(path);  // the writer cannot open a folder
  // From here to the end of the capture the checks are EXPECT, because an early return would leave
  // stderr captured.
  testing::internal::CaptureStderr();
  logger->Log(QVLogLevel::Info, QVStringA("first"));
  logger->Log(QVLogLevel::Error, QVStringA("second"));
  // Until both lines went to stderr (the capture's file, read beside it).
  EXPECT_TRUE(Eventually(
      [] { return ReadText("/proc/self/fd/2").value_or("").find("] - second\r\n") != std::string::npos; }));
  EXPECT_TRUE(logger->IsRunning());
  // Safe to do only after the wait above; otherwise "second" could still be pending and land in
  // the file.
  std::filesystem::remove(path);
  logger->Log(QVLogLevel::Info, QVStringA("writable again"));
  EXPECT_TRUE(WaitForLines(path, 1));
  EXPECT_EQ(Messages(path), std::vector<std::string>{"writable again"});
  // Stopped before the capture is read, so the writer adds nothing to stderr afterwards.
  StopWriter();
  const std::string told = testing::internal::GetCapturedStderr();
  const std::string notice = "Die Protokolldatei \"" + path + "\" kann nicht geschrieben werden";
  const size_t at = told.find(notice);
  ASSERT_NE(at, std::string::npos) << told;
  EXPECT_EQ(told.find(notice, at + 1), std::string::npos) << "told once: " << told;
  EXPECT_NE(told.find("] - first\r\n"), std::string::npos) << told;
  EXPECT_NE(told.find("] - second\r\n"), std::string::npos) << told;
  EXPECT_EQ(told.find("writable again"), std::string::npos) << told;

  // A fresh start on the same name clears the file again, so only "after" is left in it.
  ASSERT_TRUE(logger->Start(QVStringA("blocked.QVLog")));
  logger->Log(QVLogLevel::Info, QVStringA("after"));
  ASSERT_TRUE(WaitForLines(path, 1));
  EXPECT_EQ(Messages(path), std::vector<std::string>{"after"});
}

TEST_F(QVLoggerTest, HexDumpLayout) {
  ASSERT_TRUE(logger->Start(QVStringA()));
  // Twenty letters; the lengths below give full rows, a half row and short rows. Length 17 splits
  // into 16 + 1, and length 0 writes no line.
  const unsigned char letters[] = "ABCDEFGHIJKLMNOPQRST";
  const unsigned char high[] = {0x80};
  logger->HexDump(QVLogLevel::Info, letters, 20);
  logger->HexDump(QVLogLevel::Info, letters, 16);
  logger->HexDump(QVLogLevel::Info, letters, 8);
  logger->HexDump(QVLogLevel::Info, high, 1);
  logger->HexDump(QVLogLevel::Info, letters, 0);
  logger->HexDump(QVLogLevel::DebugRaw, letters, 17);
  // Called directly with an empty text part to reach its parameter check, which logs a warning in
  // place of the row. The size 16 is the length of "Hexdump 000000: ".
  HexDumpSingleLine(QVLogLevel::Info, QVStringA("Hexdump 000000: "), QVStringA());
  // The hex part is padded to 66 characters: 16 for the offset label, 16 times 3 for the bytes and
  // 2 for "| ". Four bytes use 16 + 12 = 28, which leaves 38 spaces. The bar and the gap in the
  // text part appear as soon as eight bytes are there. Offsets are hexadecimal, so the second row
  // is 000010, and byte 0x80 is shown as a dot.
  const std::vector<std::string> expected = {
      "Hexdump 000000: 41 42 43 44 45 46 47 48 | 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGH IJKLMNOP",
      "Hexdump 000010: 51 52 53 54 " + std::string(38, ' ') + " QRST",
      "Hexdump 000000: 41 42 43 44 45 46 47 48 | 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGH IJKLMNOP",
      "Hexdump 000000: 41 42 43 44 45 46 47 48 | " + std::string(24, ' ') + " ABCDEFGH ",
      "Hexdump 000000: 80 " + std::string(47, ' ') + " .",
      "Hexdump 000000: 41 42 43 44 45 46 47 48 | 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGH IJKLMNOP",
      "Hexdump 000010: 51 " + std::string(47, ' ') + " Q",
      "ZerelNgLoggingEngine::HexDumpSingleLine(), parameter check failed, pszHexBuffer.size = 16, "
      "pszAsciiBuffer.size = 0",
  };
  ASSERT_TRUE(WaitForLines(NumberedPath(0), expected.size()));
  const std::vector<std::string> messages = Messages(NumberedPath(0));
  ASSERT_EQ(messages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(messages[i], expected[i]) << i;
  // Position 65 is the blank that ends the hex part; the separating blank follows, then the text.
  EXPECT_EQ(messages[0].find("  ABCDEFGH"), 65u);  // the hex part is 66 characters
  EXPECT_NE(Lines(NumberedPath(0))[5].find("[DebugRaw   ]"), std::string::npos);
  EXPECT_NE(Lines(NumberedPath(0))[7].find("[Warning    ]"), std::string::npos);
}

// Whatever stands under the next log name that is not a file of ours is left
// alone, before the start or planted between the start and the first line:
// the next free number takes the lines, and no link leads them elsewhere.
TEST_F(QVLoggerTest, AnEntryNotOursUnderTheNextNameIsPassedOver) {
  // plant puts the obstacle at the log name; outside is the path that must not be reached through
  // it.
  struct Case {
    const char* name;
    std::function<void(const std::string& at, const std::string& outside)> plant;
  };
  const Case cases[] = {
      {"link to nothing", [](const std::string& at,
                             const std::string& outside) { std::filesystem::create_symlink(outside, at); }},
      {"link to a file",
       [](const std::string& at, const std::string& outside) {
         WriteText(outside, "private\n");
         std::filesystem::create_symlink(outside, at);
       }},
      {"FIFO", [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
      {"folder", [](const std::string& at, const std::string&) { std::filesystem::create_directory(at); }},
  };
  // Planted before, the obstacle is there for the start to find; planted after, it turns up only
  // when the writer creates the file for the first line.
  for (const bool afterStart : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (afterStart ? ", planted after the start" : ""));
      // The writer has to be idle before its folder is removed for the next round.
      StopWriter();
      std::filesystem::remove_all(temp.path());
      // Brings back the temporary folder as well, which remove_all has just deleted.
      std::filesystem::create_directories(temp / "home");
      const std::string outside = temp / "home/.profile";
      if (!afterStart) c.plant(NumberedPath(0), outside);
      ASSERT_TRUE(logger->Start(QVStringA()));
      if (afterStart) c.plant(NumberedPath(0), outside);
      logger->Log(QVLogLevel::Info, QVStringA("AB-C 12\r\necho owned"));
      ASSERT_TRUE(WaitForLines(NumberedPath(1), 1));
      EXPECT_EQ(Lines(NumberedPath(1)).size(), 1u);
      EXPECT_EQ(Messages(NumberedPath(1)), std::vector<std::string>{"AB-C 12\\r\\necho owned"});
      // The link target keeps its text, or, where it did not exist, has not been created through
      // the link.
      EXPECT_EQ(ReadText(outside), std::string(c.name) == "link to a file"
                                       ? std::optional<std::string>("private\n")
                                       : std::nullopt);
      // symlink_status looks at the entry itself, so a link is judged as a link and not by its
      // target.
      EXPECT_TRUE(std::filesystem::symlink_status(NumberedPath(0)).type() !=
                  std::filesystem::file_type::regular);
      struct stat made {};
      ASSERT_EQ(lstat(NumberedPath(1).c_str(), &made), 0);
      EXPECT_TRUE(S_ISREG(made.st_mode));
      // The lowest three mode bits are read, write and execute for others.
      EXPECT_EQ(made.st_mode & 0007, 0u) << "no access for others";
    }
  }
}

// Another member of the group plants a link to the user's file or a file
// of their own under the name the user's logger writes next: the user's
// file is not reached, and the other's file gets none of the user's lines.
TEST_F(QVLoggerTest, AnotherUsersEntryUnderTheLogNameGetsNothing) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "only root can act as a second user here";
  // Everyone may create entries in the folder, while the sticky bit keeps users from removing or
  // renaming those of others.
  std::filesystem::permissions(temp.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  std::filesystem::create_directories(temp / "home");
  std::filesystem::permissions(temp / "home", std::filesystem::perms::owner_all);
  const std::string privateFile = temp / "home/.bash_profile";
  ASSERT_TRUE(logger->Start(QVStringA()));
  const std::string first = NumberedPath(0), second = NumberedPath(1);
  // The second entry is a plain regular file, so it can be told from the logger's own only by its
  // owner. O_EXCL makes sure the other user really created it. Making the link needs no access to
  // its target.
  ASSERT_TRUE(AsOtherUser([&] {
    const int fd = ::open(second.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return symlink(privateFile.c_str(), first.c_str()) == 0 && fd >= 0 && ::close(fd) == 0;
  }));
  logger->Log(QVLogLevel::Info, QVStringA("only for the user"));
  // Numbers 0 and 1 are both passed over, so the line ends up in number 2.
  ASSERT_TRUE(WaitForLines(NumberedPath(2), 1));
  EXPECT_FALSE(std::filesystem::exists(privateFile));
  EXPECT_EQ(ReadText(second), "");
  EXPECT_EQ(Messages(NumberedPath(2)), std::vector<std::string>{"only for the user"});
}
