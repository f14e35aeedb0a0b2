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
