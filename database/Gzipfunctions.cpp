#include "Gzipfunctions.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The trailer's size is only a hint for the first allocation.
constexpr uint32_t kMaxReserve = 64u << 20;

bool ReadTrailerSize(const std::string& path, uint32_t& isize) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char trailer[4];
  const bool ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) >= 4 &&
                  std::fseek(file, -4, SEEK_END) == 0 && std::fread(trailer, 1, 4, file) == 4;
  std::fclose(file);
  if (ok)
    isize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint32_t(trailer[3]) << 24);
  return ok;
}

}  // namespace

bool ReadGzipFile(const std::string& path, std::string& buffer, uint32_t& size) {
  size = 0;
  buffer.clear();
  uint32_t isize = 0;
  if (!ReadTrailerSize(path, isize)) return false;

  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  std::string data;
  data.reserve(std::min(isize, kMaxReserve));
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
