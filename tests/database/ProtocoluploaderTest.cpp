/*
 * Stores files through ProtocolUploader and reads the rows back through a TDBToolkit, so that what
 * lies in the Protocols table is checked and not just what Upload answers. Compressed data is
 * inflated again or compared with zlib's own output; data that does not shrink must come back byte
 * for byte. The lookup by name and bytes is tried against rows whose upload order matters. Each
 * test begins with a fixture of its own, whose folder supplies the connection.
 */
#include "Protocoluploader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoindexes.h"

namespace {

// Gives a text that matches no test file when zlib refuses the stream, so a damaged stream shows
// up as a failed comparison.
std::string Inflate(const std::string& stream, size_t expectedLength) {
  // The spare byte lets a stream that holds one byte too many inflate and differ in length; with
  // more than that, uncompress runs out of room and the result is "<broken>". It also leaves a
  // real buffer when the expected length is 0.
  std::string out(expectedLength + 1, '\0');
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                 stream.size()) != Z_OK)
    return "<broken>";
  out.resize(length);
  return out;
}

class ProtocolUploaderTest : public ::testing::Test {
 protected:
  int UncompressedRows(const std::string& name) {
    TDBRowList rows;
    return db.Query("SELECT compressed FROM Protocols WHERE filename = ? AND compressed = 0", rows, {name});
  }
  // Comes back empty unless the table holds exactly one row, so a second row written by mistake
  // cannot go unnoticed.
  AnsiStringHash StoredRow() {
    TDBRowList rows;
    if (!db.Select("SELECT * FROM Protocols", rows) || rows.size() != 1) return {};
    return rows[0];
  }

  // Must stay declared before db: members are built in this order and destroyed in reverse.
  TestProgramFolder folder;
  TDBToolkit db;
};

TEST_F(ProtocolUploaderTest, TextFileIsStoredCompressedAndInflatesBack) {
  std::string file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<AWN>\r\n";
  for (int i = 0; i < 100; ++i) file += "  <MEAS NAME=\"CO\" VALUE=\"0.0" + std::to_string(i) + "\"/>\r\n";
  file += "</AWN>\r\n";
  // The umlaut and the double quotes in the name must reach the table unchanged.
  ASSERT_TRUE(ProtocolUploader().Upload(42, "20240311_Prüfung \"1\".awn", file.data(),
                                        static_cast<uint32_t>(file.size()), true));
  AnsiStringHash row = StoredRow();
  EXPECT_EQ(row["id_AU"], "42");
  EXPECT_EQ(row["filename"], "20240311_Prüfung \"1\".awn");
  EXPECT_EQ(row["importSuccess"], "1");
  EXPECT_EQ(row["compressed"], "1");
  EXPECT_LT(row["data"].size(), file.size());
  EXPECT_EQ(Inflate(row["data"], file.size()), file);
  EXPECT_FALSE(row["datetimestamp"].empty());
  // SQLite's 'now' is UTC, so a stamp written in a local time two hours off would differ by 7200
  // seconds and match no row.
  EXPECT_TRUE(
      db.Select("SELECT ID FROM Protocols WHERE abs(strftime('%s', 'now') -"
                " strftime('%s', datetimestamp)) < 3600"));
}

TEST_F(ProtocolUploaderTest, EmptyFileIsTheShortStreamOfNoData) {
  ASSERT_TRUE(ProtocolUploader().Upload(1, "leer.awn", nullptr, 0, false));
  AnsiStringHash row = StoredRow();
  // Counts as compressed although the stream is longer than the file: zlib needs a few bytes even
  // for no data.
  EXPECT_EQ(row["compressed"], "1");
  EXPECT_EQ(row["importSuccess"], "0");
  EXPECT_FALSE(row["data"].empty());
  EXPECT_EQ(Inflate(row["data"], 0), "");
}

TEST_F(ProtocolUploaderTest, DataThatDoesNotShrinkIsStoredAsItIs) {
  // A fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  std::string file(1 << 20, '\0');
  for (char& c : file) c = static_cast<char>(random());
  ASSERT_TRUE(
      ProtocolUploader().Upload(3, "rauschen.bin", file.data(), static_cast<uint32_t>(file.size()), true));
  AnsiStringHash row = StoredRow();
  EXPECT_EQ(row["compressed"], "0");
  EXPECT_EQ(row["data"], file);
}

// Files stored one after another, one of them too random to shrink in
// between, are each the very stream compress2 writes: nothing of one file's
// compression carries over to the next.
TEST_F(ProtocolUploaderTest, EachFileOfARunIsCompressedOnItsOwn) {
  std::mt19937 random(11);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string text(5000, 'A');
  const std::string files[] = {text, noise, text + "B", "", noise.substr(0, 20) + text};
  for (const std::string& file : files)
    ASSERT_TRUE(ProtocolUploader().Upload(1, "a.awn", file.data(), static_cast<uint32_t>(file.size()), true));
  TDBRowList rows;
  // The order of the IDs is the order of the uploads, which pairs rows[i] with files[i].
  ASSERT_TRUE(db.Select("SELECT compressed, data FROM Protocols ORDER BY ID", rows));
  ASSERT_EQ(rows.size(), std::size(files));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& file = files[i];
    if (&file == &files[1]) {
      EXPECT_EQ(rows[i]["compressed"], "0");
      // Compared inside EXPECT_TRUE, so that a failure does not print a megabyte of noise.
      EXPECT_TRUE(rows[i]["data"] == file);
      continue;
    }
    // compressBound is the worst case, so compress2 cannot run out of room; length goes in as the
    // room and comes out as the size written.
    std::string expected(compressBound(file.size()), '\0');
    uLongf length = static_cast<uLongf>(expected.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &length,
                        reinterpret_cast<const Bytef*>(file.data()), file.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    expected.resize(length);
    EXPECT_EQ(rows[i]["compressed"], "1");
    EXPECT_TRUE(rows[i]["data"] == expected);
  }
}

// How a file of a name and exactly its bytes is stored: the newest row of
// that name with the same bytes tells, compressed or not. Another name, and
// other bytes (one more, one fewer, as many), are none; rows that cannot be
// read are no answer.
TEST_F(ProtocolUploaderTest, FindStoredTellsTheNewestRowOfTheNameWithTheSameBytes) {
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, LookupIndexes()));  // as the start makes them
  const std::string text = "<RESULTS><RESULT GL=\"5\"/></RESULTS>";
  std::string noise(1 << 20, '\0');  // too random to shrink: stored as it is
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  ProtocolUploader protocols;
  // A failed ASSERT_TRUE in here leaves only the lambda; the test itself runs on.
  const auto upload = [&](int32_t au, const char* name, const std::string& bytes, bool success) {
    ASSERT_TRUE(protocols.Upload(au, name, bytes.data(), static_cast<uint32_t>(bytes.size()), success));
  };
  // The order of the uploads decides the answers: for "a.AWN" the later, failed row wins, while
  // for "b.AWN" the newest row has other bytes and the older, imported one answers.
  upload(1, "a.AWN", text, true);
  upload(0, "a.AWN", text, false);
  upload(2, "b.AWN", text, true);
  upload(0, "b.AWN", text + "x", false);
  upload(0, "n.AWN", noise, false);
  // Makes sure the lookup is also tried on a row that is stored uncompressed.
  ASSERT_EQ(UncompressedRows("n.AWN"), 1);
  using EStored = ProtocolUploader::EStored;
  std::string changed = noise;
  // One flipped bit keeps the length, so only comparing the bytes can tell the two apart.
  changed[100] ^= 1;
  const struct {
    const char* name;
    std::string bytes;
    EStored stored;
  } cases[] = {
      {"a.AWN", text, EStored::Failed},
      {"b.AWN", text, EStored::Imported},
      {"c.AWN", text, EStored::None},
      {"a.AWN", text + " ", EStored::None},
      {"a.AWN", text.substr(1), EStored::None},
      {"a.AWN", "<RESULTS><RESULT GL=\"4\"/></RESULTS>", EStored::None},
      {"n.AWN", noise, EStored::Failed},
      {"n.AWN", changed, EStored::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(&c - cases));
    // Starts as something other than None, so a None must come from the call.
    EStored stored = EStored::Imported;
    ASSERT_TRUE(protocols.FindStored(c.name, c.bytes, stored));
    EXPECT_EQ(stored, c.stored);
  }
  // Without its table the lookup fails, and must still reset the answer to None.
  ASSERT_TRUE(db.Exec("ALTER TABLE Protocols RENAME TO Protokolle"));
  EStored stored = EStored::Imported;
  EXPECT_FALSE(protocols.FindStored("a.AWN", text, stored));
  EXPECT_EQ(stored, EStored::None);
}

// However many files are stored, the rows of a name come from the file-name
// index alone: no table is scanned and no stored bytes are read to find them.
TEST_F(ProtocolUploaderTest, TheRowsOfANameComeFromTheIndexAlone) {
  const std::vector<std::string> plan = QueryPlanWithLookupIndexes(ProtocolUploader::RowsOfNameSql, 1);
  ASSERT_EQ(plan.size(), 1u);
  // COVERING holds only while the statement asks for nothing outside the index; one more column,
  // such as data, would send SQLite to the table rows.
  EXPECT_EQ(plan[0], "SEARCH Protocols USING COVERING INDEX vumo_idx_Protocols_FileName (filename=?)");
}

TEST_F(ProtocolUploaderTest, WithoutConnectionNothingIsStored) {
  folder.CloseConnection();
  EXPECT_FALSE(ProtocolUploader().Upload(1, "a.awn", "abc", 3, true));
  folder.OpenConnection();
  // Select is false for a table without rows, seen here once the connection is open again. The
  // list is made on the heap only to have something to pass by reference.
  EXPECT_FALSE(db.Select("SELECT * FROM Protocols", *std::make_unique<TDBRowList>()));
}

}  // namespace
