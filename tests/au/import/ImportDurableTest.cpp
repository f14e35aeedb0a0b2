// What reaches the disk in which order: the file calls of this process
// (unlink, unlinkat, fsync, fdatasync, also those of the SQLite library) are
// recorded, and a commit counts as durable only once its journal's deletion
// is followed by a sync of the database's folder. An imported file may go
// from its claim only after the commit that stored it is durable, and every
// save of the program is durable when it returns.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AuImportTestSupport.h"
#include "FileSystem.h"
#include "Tvumoconfiguration.h"

namespace {

namespace fs = std::filesystem;

struct TFileCall {
  std::string op;  // "unlink", "move" (from path) or "sync"
  std::string path;
};

bool gRecording = false;
std::vector<TFileCall>& Calls() {
  static std::vector<TFileCall> calls;
  return calls;
}

std::string PathOfDescriptor(int fd) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string Absolute(const char* path) {
  if (!path) return {};
  std::error_code ec;
  const fs::path parent = fs::weakly_canonical(fs::absolute(path).parent_path(), ec);
  return (parent / fs::path(path).filename()).string();
}

void Record(const char* op, std::string path) {
  if (gRecording) Calls().push_back({op, std::move(path)});
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void RecordSync(int fd, int rc) {
  struct stat st {};
  if (rc == 0 && gRecording && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    Record("sync", PathOfDescriptor(fd));
}

}  // namespace

// The recording file layer: each call goes on to the C library's own, and is
// recorded once it succeeded.
extern "C" int unlink(const char* path) noexcept {
  static const auto real = Real<int (*)(const char*)>("unlink");
  const int rc = real(path);
  if (rc == 0 && gRecording) Record("unlink", Absolute(path));
  return rc;
}
extern "C" int unlinkat(int dir, const char* name, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  const int rc = real(dir, name, flags);
  if (rc == 0 && gRecording)
    Record("unlink", dir == AT_FDCWD ? Absolute(name) : PathOfDescriptor(dir) + "/" + name);
  return rc;
}
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  const int rc = real(fromDir, from, toDir, to, flags);
  if (rc == 0 && gRecording)
    Record("move", fromDir == AT_FDCWD ? Absolute(from) : PathOfDescriptor(fromDir) + "/" + from);
  return rc;
}
extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  const int rc = real(fd);
  RecordSync(fd, rc);
  return rc;
}
extern "C" int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  const int rc = real(fd);
  RecordSync(fd, rc);
  return rc;
}

namespace {

// A passed AU of 2015 with its badge; the plate and VIN tell files apart.
std::string ResultFile(int i, const std::string& guideline = "5") {
  char vin[32];
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", i);
  return R"(<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>B-D )" + std::to_string(i) +
         R"(</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE="OBD">)" + vin +
         R"(</VIN></IDENT></VEHICLE></RESULTSHEADER><RESULT GL=")" + guideline +
         R"(" METHOD="GAS_OBD_CATALYST">)"
         R"(<HEADER><END_TEST>02.03.2015</END_TEST><OPERATOR><NAME>Meier</NAME></OPERATOR>)"
         R"(</HEADER><SUMMARY><MEAS OBJECT="GAS_OBD"><VALUE RESULT="1"/></MEAS>)"
         R"(<MEAS OBJECT="PERMISSION"><VALUE RESULT="1"/></MEAS></SUMMARY></RESULT></RESULTS>)";
}

class ImportDurableTest : public AuImportTest {
 protected:
  ImportDurableTest() : dbFolder(fs::canonical(FolderOf(folder.DatabasePath())).string()) {}
  ~ImportDurableTest() override { gRecording = false; }

  std::vector<TFileCall> Recorded(const std::function<void()>& call) {
    Calls().clear();
    gRecording = true;
    call();
    gRecording = false;
    return Calls();
  }
  bool IsJournal(const TFileCall& c) const {
    return c.op == "unlink" && c.path == dbFolder + "/VUMO.db-journal";
  }
  bool IsFolderSync(const TFileCall& c) const { return c.op == "sync" && c.path == dbFolder; }
  // Whether the last journal deletion before calls[end] is followed by a sync
  // of the database's folder before it; false without a journal deletion.
  bool DurableBefore(const std::vector<TFileCall>& calls, size_t end) const {
    size_t journal = end;
    for (size_t i = 0; i < end; ++i)
      if (IsJournal(calls[i])) journal = i;
    if (journal == end) return false;
    for (size_t i = journal + 1; i < end; ++i)
      if (IsFolderSync(calls[i])) return true;
    return false;
  }
  static std::string Trace(const std::vector<TFileCall>& calls) {
    std::string text;
    for (const TFileCall& c : calls) text += c.op + " " + c.path + "\n";
    return text;
  }

  const std::string dbFolder;
};

// Every file leaves its claim, deleted (imported) or moved to FAILED (stored
// as failed), only after the commit that stored it reached the disk: the
// journal's deletion, then the sync of the database's folder, then the
// file's deletion from the claim folder.
TEST_F(ImportDurableTest, AStoredFileLeavesItsClaimOnlyOnceItsCommitIsDurable) {
  StoreInspectors();
  DropText("D1.AWN", ResultFile(1));
  DropText("D2.AWN", ResultFile(2, "6"));  // no supported guideline: stored as failed
  DropText("D3.AWN", ResultFile(3));
  const std::vector<TFileCall> calls = Recorded([&] { Run(); });
  ASSERT_EQ(status.progress, "Bereit.") << status.note;
  ASSERT_EQ(Count("SELECT COUNT(*) FROM AUs"), 2);
  ASSERT_TRUE(InFailed("D2.AWN"));
  const std::string claims =
      fs::canonical(importDir).string() + "/" + kImportClaimFolder + "/" + OwnClaimFolder() + "/";
  for (const char* name : {"D1.AWN", "D2.AWN", "D3.AWN"}) {
    SCOPED_TRACE(name);
    size_t gone = calls.size();
    for (size_t i = 0; i < calls.size() && gone == calls.size(); ++i)
      if ((calls[i].op == "unlink" || calls[i].op == "move") && calls[i].path == claims + name) gone = i;
    ASSERT_LT(gone, calls.size()) << Trace(calls);
    EXPECT_TRUE(DurableBefore(calls, gone)) << Trace(calls);
  }
}

// A save the program reports done is on the disk when it returns: a
// configuration value, an inspector, a transaction's commit.
TEST_F(ImportDurableTest, EverySaveIsDurableWhenItReturns) {
  const struct {
    const char* name;
    std::function<bool()> save;
  } cases[] = {
      {"a configuration value", [] { return SetConfigValue("LastBackupDate", "2024-06-15"); }},
      {"an inspector",
       [] {
         TPerson p;
         p.Lastname = "Neu";
         p.IdentString = "Neu";
         return static_cast<bool>(p.InsertRecord());
       }},
      {"a transaction",
       [] {
         TDBTransaction transaction(true);
         TDBToolkit db;
         const AnsiStringHash values{{"Lastname", "Zwei"}, {"IdentString", "Zwei"}};
         return transaction.Started() && db.Insert("Persons", values) && transaction.Commit();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool saved = false;
    const std::vector<TFileCall> calls = Recorded([&] { saved = c.save(); });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(DurableBefore(calls, calls.size())) << Trace(calls);
  }
}

}  // namespace
