/*
 * Tests ReadGzipFile and its bounded form ReadGzipFileUpTo on files made in a temporary folder.
 * Good archives are written with zlib; bad ones come from reading such an archive back as raw
 * bytes, altering them and writing them out again. The altered trailers use the last four bytes of
 * a gzip file, which hold the content's length in little-endian order. Output variables start with
 * stale values, so a reader that leaves them untouched is noticed.
 */
#include "Gzipfunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DbTestSupport.h"

namespace {

class GzipTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) { return folder.Dir() + "/" + name; }

  // gzwrite is skipped for empty content, and gzclose alone completes the file. The close must
  // come before the path is used, since it writes out what is still buffered.
  std::string WriteGzip(const std::string& name, const std::string& content) {
    const std::string path = PathOf(name);
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!content.empty()) gzwrite(gz, content.data(), static_cast<unsigned>(content.size()));
    gzclose(gz);
    return path;
  }
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream closes at the end of its statement, so the file is complete on return. An
  // existing file of that name is replaced.
  std::string WriteBytes(const std::string& name, const std::string& bytes) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // These tests need the folder but no database connection.
  TestProgramFolder folder{false};
  std::string buffer = "stale";
  uint32_t size = 99;
};

TEST_F(GzipTest, ReadsAGoodFile) {
  ASSERT_TRUE(ReadGzipFile(WriteGzip("abc.gz", "abc"), buffer, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(buffer, "abc");

  std::string lines;
  // 5000 lines make 243,890 bytes, and their CR LF endings must come back unchanged.
  for (int i = 0; i < 5000; ++i)
    lines += "INSERT INTO VehicleType (KBA2) VALUES ('" + std::to_string(i) + "');\r\n";
  ASSERT_TRUE(ReadGzipFile(WriteGzip("lines.gz", lines), buffer, size));
  EXPECT_EQ(size, lines.size());
  EXPECT_EQ(buffer, lines);
}

TEST_F(GzipTest, EmptyContent) {
  ASSERT_TRUE(ReadGzipFile(WriteGzip("empty.gz", ""), buffer, size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, "");
}

TEST_F(GzipTest, BadFilesGiveFalseAndNoData) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "Zeile " + std::to_string(i) + "\n";
  const std::string good = Bytes(WriteGzip("good.gz", content));
  // Ensures that bytes 12 to 29, overwritten below, lie between the 10-byte header and the 8-byte
  // trailer.
  ASSERT_GT(good.size(), 40u);

  std::string truncated = good.substr(0, good.size() / 2);
  // Leaves the checksum whole and cuts the length field in half.
  std::string cutInTrailer = good.substr(0, good.size() - 2);
  std::string largerTrailer = good;  // claims 256 MiB
  // Little-endian 00 00 00 10 is 0x10000000, or 268,435,456 bytes. The explicit length 4 is needed
  // because the literal contains zero bytes.
  largerTrailer.replace(largerTrailer.size() - 4, 4, std::string("\x00\x00\x00\x10", 4));
  std::string smallerTrailer = good;  // claims 3 bytes
  // Claims 3 bytes where the content has 20,890.
  smallerTrailer.replace(smallerTrailer.size() - 4, 4, std::string("\x03\x00\x00\x00", 4));
  std::string damaged = good;
  for (size_t i = 12; i < 30; ++i) damaged[i] = static_cast<char>(0xFF);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", truncated},
      {"cut in the trailer", cutInTrailer},
      {"trailer larger than the content", largerTrailer},
      {"trailer smaller than the content", smallerTrailer},
      {"damaged after the header", damaged},
      {"three bytes", "\x1f\x8b\x08"},
  };
  // The outputs are made stale again for each case, so a result cleared by the case before cannot
  // pass for this one.
  for (const auto& c : cases) {
    buffer = "stale";
    size = 99;
    EXPECT_FALSE(ReadGzipFile(WriteBytes("bad.gz", c.bytes), buffer, size)) << c.name;
    EXPECT_EQ(size, 0u) << c.name;
    EXPECT_TRUE(buffer.empty()) << c.name;
  }
  EXPECT_FALSE(ReadGzipFile(PathOf("missing.gz"), buffer, size));
  EXPECT_EQ(size, 0u);
}

// A bound on the content: what fits is read whole, a byte more is TooLarge
// and nothing is kept, also where the trailer claims less; a damaged file
// stays Failed.
TEST_F(GzipTest, ContentOverTheBoundIsTooLarge) {
  const std::string content(200'000, 'x');
  std::string lying = Bytes(WriteGzip("lying.gz", content));
  // The trailer now claims 3 bytes for 200,000, so a bound checked against the trailer alone would
  // let the file through.
  lying.replace(lying.size() - 4, 4, std::string("\x03\x00\x00\x00", 4));
  struct Case {
    const char* name;
    std::string path;
    uint64_t bound;
    TGzipRead outcome;
  };
  // All files are written before the first is read, so each case needs a name of its own.
  const Case cases[] = {
      {"exactly the bound", WriteGzip("exact.gz", content), content.size(), TGzipRead::Read},
      {"one byte more", WriteGzip("over.gz", content), content.size() - 1, TGzipRead::TooLarge},
      {"a trailer that claims 3 bytes", WriteBytes("lying.gz", lying), 1000, TGzipRead::TooLarge},
      {"a truncated file within the bound", WriteBytes("cut.gz", lying.substr(0, lying.size() / 2)),
       content.size(), TGzipRead::Failed},
  };
  for (const auto& c : cases) {
    buffer = "stale";
    EXPECT_EQ(ReadGzipFileUpTo(c.path, c.bound, buffer), c.outcome) << c.name;
    EXPECT_EQ(buffer, c.outcome == TGzipRead::Read ? content : std::string()) << c.name;
  }
}

// Only a regular file is read, never through a link, and a FIFO or a device
// fails at once instead of waiting for a writer.
TEST_F(GzipTest, NoRegularFileGivesFalseAtOnce) {
  const std::string good = WriteGzip("good.gz", "abc");
  struct Case {
    const char* name;
    // Runs inside the loop, so each link, FIFO or folder is made just before it is read.
    std::function<std::string()> place;
  };
  const Case cases[] = {
      {"link to a gzip file",
       [&] {
         // The target is a good archive, so the refusal comes from the link and not from the
         // content.
         std::filesystem::create_symlink(good, PathOf("link.gz"));
         return PathOf("link.gz");
       }},
      {"FIFO",
       [&] {
         EXPECT_EQ(mkfifo(PathOf("pipe.gz").c_str(), 0666), 0);
         return PathOf("pipe.gz");
       }},
      {"device", [] { return std::string("/dev/zero"); }},
      {"folder",
       [&] {
         std::filesystem::create_directory(PathOf("folder.gz"));
         return PathOf("folder.gz");
       }},
  };
  for (const auto& c : cases) {
    buffer = "stale";
    size = 99;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadGzipFile(c.place(), buffer, size)) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
    EXPECT_EQ(size, 0u) << c.name;
  }
}

// Text without gzip's leading bytes counts as content and is returned as it is, all 9 bytes,
// whereas the three-byte case above has those bytes and fails.
TEST_F(GzipTest, PlainFileIsReadAsItIs) {
  ASSERT_TRUE(ReadGzipFile(WriteBytes("plain.txt", "kein gzip"), buffer, size));
  EXPECT_EQ(buffer, "kein gzip");
  EXPECT_EQ(size, 9u);
}

}  // namespace
