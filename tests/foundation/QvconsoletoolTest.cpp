/*
 * Starts real programs through ConsoleTool and checks what Run hands back. Output is appended to
 * the caller's two strings, and the exit code comes through an optional pointer. Text on standard
 * error makes the result false even when the code is 0. A program that cannot be started raises a
 * QVException instead.
 */
#include "Qvconsoletool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Qvexception.h"
#include "platform/os/TempFolder.h"

using qvt::ConsoleTool;
using qvt::QVStringA;

namespace {

std::vector<QVStringA> Args(std::initializer_list<const char*> texts) {
  std::vector<QVStringA> out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

// The script is a single argument after -c, so the shell interprets it, not ConsoleTool.
// defaultDir goes to the constructor and dir to the single run.
bool RunShell(const char* script, QVStringA& out, QVStringA& err, int* code = nullptr,
              const QVStringA& dir = QVStringA(), const QVStringA& defaultDir = QVStringA()) {
  ConsoleTool tool(QVStringA("/bin/sh"), defaultDir);
  return tool.Run(Args({"-c", script}), out, err, dir, code);
}

}  // namespace

TEST(ConsoleTool, CapturesBothStreamsAndExitCode) {
  QVStringA out("before:"), err;
  // -1 is a value no script here exits with, so a code that was not filled in shows up.
  int code = -1;
  EXPECT_FALSE(RunShell("echo a; echo b >&2; exit 3", out, err, &code));
  EXPECT_EQ(out.StdStr(), "before:a\n");  // appended, not replaced
  EXPECT_EQ(err.StdStr(), "b\n");
  EXPECT_EQ(code, 3);
}

TEST(ConsoleTool, OnlyStandardOutputIsSuccess) {
  QVStringA out, err;
  int code = -1;
  EXPECT_TRUE(RunShell("printf abc", out, err, &code));
  EXPECT_EQ(out.StdStr(), "abc");
  EXPECT_TRUE(err.IsEmpty());
  EXPECT_EQ(code, 0);
}

TEST(ConsoleTool, ErrorsMakeTheResultFalseWhateverTheExitCode) {
  QVStringA out, err;
  int code = -1;
  EXPECT_FALSE(RunShell("echo warn >&2; exit 0", out, err, &code));
  EXPECT_EQ(err.StdStr(), "warn\n");
  EXPECT_EQ(code, 0);
}

TEST(ConsoleTool, ArgumentsReachTheProgramUnread) {
  QVStringA out, err;
  ConsoleTool tool(QVStringA("/bin/echo"), QVStringA());
  // With a shell in between, $HOME would be expanded and the semicolon would start a second
  // command.
  EXPECT_TRUE(tool.Run(Args({"a b", "$HOME", "; rm -rf x", "\"q\""}), out, err));
  EXPECT_EQ(out.StdStr(), "a b $HOME ; rm -rf x \"q\"\n");
}

TEST(ConsoleTool, LargeOutputArrivesCompleteInOrder) {
  QVStringA out, err;
  // The 40000 lines make 428890 bytes, more than a pipe usually holds. Run has to read while the
  // program writes, or the program would block and never end.
  EXPECT_TRUE(RunShell("i=0; while [ $i -lt 40000 ]; do echo \"line $i\"; i=$((i+1)); done", out, err));
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_GT(expected.size(), 400000u);
  EXPECT_EQ(out.StdStr(), expected);
}

TEST(ConsoleTool, ReadingStandardInputDoesNotHang) {
  QVStringA out, err;
  // cat ends only at the end of its input, so the program must find its standard input at the end
  // and not wait for a terminal.
  EXPECT_TRUE(RunShell("cat; echo done", out, err));
  EXPECT_EQ(out.StdStr(), "done\n");
}

TEST(ConsoleTool, WorkingDirectory) {
  TempFolder defaultDir, runDir;
  QVStringA out, err;
  EXPECT_TRUE(RunShell("pwd", out, err, nullptr, QVStringA(), QVStringA(defaultDir.path().c_str())));
  EXPECT_EQ(out.StdStr(), defaultDir.path() + "\n");
  // Run appends, so the first folder would still be in front of the second.
  out.Clear();
  // With both folders given, the one passed to Run wins over the default.
  EXPECT_TRUE(RunShell("pwd", out, err, nullptr, QVStringA(runDir.path().c_str()),
                       QVStringA(defaultDir.path().c_str())));
  EXPECT_EQ(out.StdStr(), runDir.path() + "\n");
}

TEST(ConsoleTool, MissingProgramRaises) {
  ConsoleTool tool(QVStringA("/nonexistent/tool"), QVStringA());
  QVStringA out, err;
  try {
    tool.Run(Args({"-x", "y"}), out, err);
    ADD_FAILURE() << "no exception";
  } catch (const qvt::QVException& e) {
    // The command line in the message quotes the program but not these plain arguments; without a
    // working directory the last line ends after the colon.
    EXPECT_STREQ(e.what(),
                 "Failed to create console process\r\nCommand line: \"/nonexistent/tool\" -x y\r\n"
                 "Working directory: ");
  }
}

TEST(ConsoleTool, MissingWorkingDirectoryRaises) {
  TempFolder temp;
  const std::string missing = temp / "missing";
  // The program exists here, so only the missing folder can be the cause.
  ConsoleTool tool(QVStringA("/bin/true"), QVStringA(missing.c_str()));
  QVStringA out, err;
  try {
    tool.Run({}, out, err);
    ADD_FAILURE() << "no exception";
  } catch (const qvt::QVException& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "Failed to create console process\r\nCommand line: \"/bin/true\"\r\nWorking directory: " + missing);
  }
}
