#pragma once
// Keeps every imported AU result file in table Protocols, zlib-compressed.
#include <cstdint>
#include <string>
#include <string_view>

class ProtocolUploader {
 public:
  // Stores the file's bytes compressed (compressed = 1) or, when compression
  // does not pay or fails, as they are (compressed = 0). False when no
  // connection is open or the row could not be written.
  bool Upload(int32_t auId, const std::string& fileName, const void* data, uint32_t length,
              bool importSuccess);

  // How a file of that name and exactly these bytes is stored, the newest
  // row first.
  enum class EStored { None, Imported, Failed };
  // False when the rows cannot be read. The rows of the name are found by
  // the file-name index alone (a lookup index of the start); only their own
  // bytes are read.
  bool FindStored(const std::string& fileName, const std::string& bytes, EStored& stored);

  // The name a file is kept under, of at most maxLength bytes: its name
  // where that is UTF-8 that Windows-1252 holds (the database's text), and
  // every other byte and the "%" itself as "%" and two hex digits, so two
  // names never fall together.
  static std::string StoredName(std::string_view fileName, size_t maxLength);

  // The rows of a file name (one value), newest first.
  static const char* const RowsOfNameSql;
};
