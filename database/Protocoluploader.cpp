#include "Protocoluploader.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Encoding.h"
#include "Tdbtoolkit_old.h"

namespace {

// One deflate stream kept for the process: setting up a stream per file
// costs more than compressing a result file.
class TDeflater {
 public:
  TDeflater() { ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~TDeflater() {
    if (ready) deflateEnd(&stream);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The zlib stream of the bytes, as compress2 writes it; false when it does
  // not fit into out.
  bool Compress(const Bytef* in, uInt inLength, Bytef* out, uLongf& outLength) {
    if (!ready || deflateReset(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outLength);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return false;
    outLength = stream.total_out;
    return true;
  }

 private:
  z_stream stream{};
  bool ready = false;
};

}  // namespace

bool ProtocolUploader::Upload(int32_t auId, const std::string& fileName, const void* data, uint32_t length,
                              bool importSuccess) {
  std::vector<Bytef> compressed;
  uLongf compressedLength = 0;
  bool isCompressed = false;
  try {
    // Room for the data plus zlib's header and check value; data that does
    // not shrink is stored as it is.
    compressed.resize(static_cast<size_t>(length) + 128);
    compressedLength = static_cast<uLongf>(compressed.size());
    static thread_local TDeflater deflater;
    isCompressed = deflater.Compress(static_cast<const Bytef*>(data ? data : ""), length, compressed.data(),
                                     compressedLength);
  } catch (const std::bad_alloc&) {
    isCompressed = false;
  }

  if (!DBConnection || !DBConnection->IsOpen()) return false;
  const TSQLParam bytes =
      isCompressed ? TSQLParam::Blob(compressed.data(), compressedLength) : TSQLParam::Blob(data, length);
  return TDBToolkit().Exec(
      "INSERT INTO Protocols (id_AU, filename, importSuccess, compressed, data) VALUES (?, ?, ?, ?, ?)",
      {auId, fileName, importSuccess ? 1 : 0, isCompressed ? 1 : 0, bytes});
}

const char* const ProtocolUploader::RowsOfNameSql =
    "SELECT ID FROM Protocols WHERE filename = ? ORDER BY ID DESC";

bool ProtocolUploader::FindStored(const std::string& fileName, const std::string& bytes, EStored& stored) {
  stored = EStored::None;
  if (!DBConnection || !DBConnection->IsOpen()) return false;
  // The rows of that name from the file-name index alone, newest first; only
  // their own bytes are read, one row at a time, until one is the same.
  TDBToolkit db;
  TDBRowList ids;
  if (db.Query(RowsOfNameSql, ids, {fileName}) < 0) return false;
  std::vector<Bytef> inflated(bytes.size() + 1);
  for (auto& id : ids) {
    TDBRowList rows;
    const int32_t found = db.Query("SELECT importSuccess, compressed, data FROM Protocols WHERE ID = ?", rows,
                                   {std::stoll(id["ID"])});
    if (found < 0) return false;
    if (found == 0) continue;  // gone meanwhile
    AnsiStringHash& row = rows[0];
    const std::string& data = row["data"];
    bool same = false;
    if (row["compressed"] == "1") {
      // One byte of room more than the file: a longer original does not fit.
      uLongf length = static_cast<uLongf>(inflated.size());
      same = uncompress(inflated.data(), &length, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size())) == Z_OK &&
             length == bytes.size() &&
             std::equal(bytes.begin(), bytes.end(), inflated.begin(),
                        [](char a, Bytef b) { return static_cast<Bytef>(a) == b; });
    } else {
      same = data == bytes;
    }
    if (same) {
      stored = row["importSuccess"] == "1" ? EStored::Imported : EStored::Failed;
      return true;
    }
  }
  return true;
}

std::string ProtocolUploader::StoredName(std::string_view fileName, size_t maxLength) {
  static const char* const hex = "0123456789ABCDEF";
  std::string name;
  size_t pos = 0;
  while (pos < fileName.size()) {
    const size_t from = pos;
    char32_t c = 0;
    const bool decoded = DecodeUtf8(fileName, pos, c);
    std::string piece;
    if (decoded && c != U'%' && UnicodeToCp1252(c) >= 0) {
      piece = fileName.substr(from, pos - from);
    } else {
      for (size_t i = from; i < pos; ++i) {
        const auto byte = static_cast<unsigned char>(fileName[i]);
        piece += {'%', hex[byte >> 4], hex[byte & 0xF]};
      }
    }
    // Shortened by whole characters and whole escapes only.
    if (name.size() + piece.size() > maxLength) break;
    name += piece;
  }
  return name;
}
