#pragma once
// For the guild export's tests: an archive read back with libzip, an outside
// check of it (unzip -t, Python's zipfile), and files and folders as bytes.
#include <cstdint>
#include <string>
#include <vector>

struct TZipEntryRead {
  std::string name;  // raw bytes
  std::string content;
  int method = -1;  // 8: deflate
  std::uint64_t size = 0;
  std::string comment;
  std::uint16_t flags = 0;  // general purpose bits of the central directory
};

struct TZipRead {
  bool opened = false;
  std::string comment;
  std::vector<TZipEntryRead> entries;
};

// Empty (opened false) when the file is missing or no consistent archive.
TZipRead ReadZip(const std::string& path);

// The output of every outside checker present (unzip -t, Python's zipfile,
// the latter also refusing a UTF-8 name flag) that refused the archive;
// empty when all present passed.
std::string OutsideZipCheck(const std::string& path);

std::string ReadBytes(const std::string& path);
// Names in the folder, sorted; hidden ones included.
std::vector<std::string> FolderContents(const std::string& folder);
