#pragma once
// Reads a whole gzip file into memory.
#include <cstdint>
#include <string>

// The uncompressed bytes go to buffer, their count to size. The size in the
// file's trailer is not trusted: the stream is read to its end and checked by
// zlib. False for a missing file, one under 4 bytes, a damaged, truncated or
// lying one and content over 4 GiB; buffer is then empty and size 0. A file
// that is no gzip at all is read as it is.
bool ReadGzipFile(const std::string& path, std::string& buffer, uint32_t& size);

// As ReadGzipFile, but never more than maxBytes of content: a longer one is
// TooLarge as soon as its first byte past the bound is read, so no more
// than that is ever held. buffer is empty on every outcome but Read.
enum class TGzipRead { Read, Failed, TooLarge };
TGzipRead ReadGzipFileUpTo(const std::string& path, uint64_t maxBytes, std::string& buffer);
