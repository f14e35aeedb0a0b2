#include "Gzipfunctions.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The trailer's size is only a hint for the first allocation, bounded by
// what deflate can make of the file (at most about 1032 : 1).
constexpr uint64_t kMaxReserve = 64u << 20;
constexpr uint64_t kMaxRatio = 1032;

bool ReadSizeHint(const std::string& path, uint64_t& hint) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char trailer[4];
  long length = -1;
  bool ok = std::fseek(file, 0, SEEK_END) == 0 && (length = std::ftell(file)) >= 4 &&
            std::fseek(file, -4, SEEK_END) == 0 && std::fread(trailer, 1, 4, file) == 4;
  std::fclose(file);
  if (ok) {
    const uint64_t isize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint64_t(trailer[3]) << 24);
    hint = std::min({isize, static_cast<uint64_t>(length) * kMaxRatio, kMaxReserve});
  }
  return ok;
}

}  // namespace

bool ReadGzipFile(const std::string& path, std::string& buffer, uint32_t& size) {
  size = 0;
  buffer.clear();
  uint64_t hint = 0;
  if (!ReadSizeHint(path, hint)) return false;

  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  std::string data;
  data.reserve(static_cast<size_t>(hint));
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    const int n = gzread(gz, chunk, sizeof chunk);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (data.size() + n > std::numeric_limits<uint32_t>::max()) {
      ok = false;
      break;
    }
    data.append(chunk, n);
  }
  int error = Z_OK;
  gzerror(gz, &error);  // a stream cut short ends the reads with Z_BUF_ERROR
  if (error != Z_OK) ok = false;
  if (gzclose(gz) != Z_OK) ok = false;
  if (!ok) return false;

  buffer.swap(data);
  size = static_cast<uint32_t>(buffer.size());
  return true;
}
