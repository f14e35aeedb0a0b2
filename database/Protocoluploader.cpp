#include "Protocoluploader.h"

#include <zlib.h>

#include <new>
#include <vector>

#include "Tdbtoolkit_old.h"

bool ProtocolUploader::Upload(int32_t auId, const std::string& fileName, const void* data,
                              uint32_t length, bool importSuccess) {
  std::vector<Bytef> compressed;
  uLongf compressedLength = 0;
  bool isCompressed = false;
  try {
    // Room for the data plus zlib's header and check value; data that does
    // not shrink is stored as it is.
    compressed.resize(static_cast<size_t>(length) + 128);
    compressedLength = static_cast<uLongf>(compressed.size());
    isCompressed = compress2(compressed.data(), &compressedLength,
                             static_cast<const Bytef*>(data ? data : ""), length,
                             Z_DEFAULT_COMPRESSION) == Z_OK;
  } catch (const std::bad_alloc&) {
    isCompressed = false;
  }

  if (!DBConnection || !DBConnection->IsOpen()) return false;
  const TSQLParam bytes = isCompressed ? TSQLParam::Blob(compressed.data(), compressedLength)
                                       : TSQLParam::Blob(data, length);
  const std::string sql =
      "INSERT INTO Protocols (id_AU, filename, importSuccess, compressed, data) VALUES (" +
      std::to_string(auId) + ", ?, " + (importSuccess ? "1" : "0") + ", " +
      (isCompressed ? "1" : "0") + ", ?)";
  return TDBToolkit().Exec(sql, {fileName, bytes});
}
