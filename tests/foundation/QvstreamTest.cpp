/*
 * Tests the file stream on real files in temporary folders: opening, the shared read and write
 * position, access at a given offset, and the behaviour without an open file. Expected values
 * follow the file position from call to call, so the order of the calls within a test matters.
 */
#include "Qvstream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Qvexception.h"
#include "platform/os/TempFolder.h"

using qvt::QVFileStream;
using qvt::QVStream;
using qvt::QVStringA;

namespace {

QVStringA Path(const std::string& path) { return QVStringA(path.c_str()); }

}  // namespace

TEST(QVFileStream, OpenReadOnlyNeedsAnExistingFile) {
  TempFolder temp;
  QVFileStream stream;
  EXPECT_FALSE(stream.Open(Path(temp / "new.bin"), QVFileStream::OpenRead));
  EXPECT_FALSE(std::filesystem::exists(temp / "new.bin"));
  // The same name now succeeds, because opening for read and write creates the missing file.
  EXPECT_TRUE(stream.Open(Path(temp / "new.bin"), QVFileStream::OpenReadWrite));
  EXPECT_TRUE(std::filesystem::exists(temp / "new.bin"));
}

TEST(QVFileStream, FailedOpenClosesTheEarlierFile) {
  TempFolder temp;
  QVFileStream stream;
  ASSERT_TRUE(stream.Open(Path(temp / "a.bin"), QVFileStream::OpenReadWrite));
  EXPECT_FALSE(stream.Open(Path(temp / "missing.bin"), QVFileStream::OpenRead));
  // The throw shows that a.bin is no longer open: the failed open leaves the stream without a
  // file.
  EXPECT_THROW(stream.GetSize(), qvt::QVException);
}

TEST(QVFileStream, LastErrorTextIsTheSystemsOneLine) {
  TempFolder temp;
  QVFileStream stream;
  ASSERT_FALSE(stream.Open(Path(temp / "missing.bin"), QVFileStream::OpenRead));
  // Read right after the failed open, before another system call can replace the error code.
  const QVStringA text = qvt::GetLastErrorText();
  EXPECT_EQ(text.StdStr(), std::strerror(ENOENT));
  EXPECT_EQ(text.StdStr().find('\n'), std::string::npos);
}

TEST(QVFileStream, SeekReadWriteAndSize) {
  TempFolder temp;
  WriteText(temp / "ten.bin", "0123456789");
  QVFileStream stream;
  ASSERT_TRUE(stream.Open(Path(temp / "ten.bin"), QVFileStream::OpenRead | QVFileStream::OpenWrite));
  EXPECT_EQ(stream.GetSize(), 10);
  // The write at position 10 then lengthens the file to 12 bytes.
  EXPECT_EQ(stream.Seek(0, QVStream::FromEnd), 10);
  EXPECT_EQ(stream.GetPosition(), 10);
  EXPECT_EQ(stream.Write("ab", 2), 2u);
  EXPECT_EQ(stream.Seek(2, QVStream::FromBegin), 2);
  char buffer[4] = {};
  EXPECT_EQ(stream.Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "234");
  // The read of three bytes from 2 ended at 5, and 5 - 2 is 3.
  EXPECT_EQ(stream.Seek(-2, QVStream::FromCurrent), 3);
  // 7 is no known origin. The call returns -1 and the position stays at 3.
  EXPECT_EQ(stream.Seek(0, 7), -1);
  // Cuts the file at the current position, so "012" is left of the twelve bytes.
  EXPECT_TRUE(stream.SetEndOfFile());
  EXPECT_EQ(stream.GetSize(), 3);
  stream.Close();
  EXPECT_EQ(ReadText(temp / "ten.bin"), "012");
}

TEST(QVFileStream, ReadAndWriteAtSixtyFourBitPositions) {
  TempFolder temp;
  QVFileStream stream;
  ASSERT_TRUE(stream.Open(Path(temp / "big.bin"), QVFileStream::OpenReadWrite));
  // 4294967301, which does not fit 32 bits: a truncated offset would land at 5.
  const std::int64_t far = (std::int64_t(1) << 32) + 5;  // beyond 4 GiB: a sparse file
  EXPECT_EQ(stream.WriteAt(far, "xyz", 3), 3u);
  EXPECT_EQ(stream.GetSize(), far + 3);
  EXPECT_EQ(stream.Seek(7, QVStream::FromBegin), 7);
  char buffer[3] = {};
  // Only two bytes lie between far + 1 and the end, so the read comes back short.
  EXPECT_EQ(stream.ReadAt(far + 1, buffer, 3), 2u);
  EXPECT_EQ(std::string(buffer, 2), "yz");
  EXPECT_EQ(stream.GetPosition(), 7);  // ReadAt leaves the position
  EXPECT_EQ(stream.Seek(far, QVStream::FromBegin), far);
  EXPECT_EQ(stream.Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "xyz");
}

TEST(QVFileStream, OperationsWithoutFileThrow) {
  QVFileStream stream;
  char buffer[1];
  auto expectInvalid = [](auto call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const qvt::QVException& e) {
      EXPECT_STREQ(e.what(), "Invalid operation");
    }
  };
  expectInvalid([&] { stream.Read(buffer, 1); });
  expectInvalid([&] { stream.Write(buffer, 1); });
  expectInvalid([&] { stream.Seek(0, QVStream::FromBegin); });
  expectInvalid([&] { stream.GetPosition(); });
  expectInvalid([&] { stream.GetSize(); });
  expectInvalid([&] { stream.SetEndOfFile(); });
  expectInvalid([&] { stream.ReadAt(0, buffer, 1); });
  // WriteAt differs from the others: without a file it reports 0 bytes written and does not throw.
  EXPECT_EQ(stream.WriteAt(0, buffer, 1), 0u);
  // Closing a stream that has no file must do nothing.
  stream.Close();
}
