#include "Gzipfunctions.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "FileSystem.h"

namespace {

// The trailer's size is only a hint for the first allocation, bounded by
// what deflate can make of the file (at most about 1032 : 1).
constexpr uint64_t kMaxReserve = 64u << 20;
constexpr uint64_t kMaxRatio = 1032;

bool ReadSizeHint(const TRegularFile& file, uint64_t& hint) {
  unsigned char trailer[4];
  const int64_t length = file.Size();
  if (length < 4 || pread(file.Descriptor(), trailer, 4, static_cast<off_t>(length - 4)) != 4) return false;
  const uint64_t isize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint64_t(trailer[3]) << 24);
  hint = std::min({isize, static_cast<uint64_t>(length) * kMaxRatio, kMaxReserve});
  return true;
}

}  // namespace

TGzipRead ReadGzipFileUpTo(const std::string& path, uint64_t maxBytes, std::string& buffer) {
  buffer.clear();
  // The catalogue lies in a folder the whole group writes: only a regular
  // file is read, never through a link, and a FIFO or device fails at once.
  TRegularFile file;
  if (file.Open(path) != TRegularFile::EOpen::Opened) return TGzipRead::Failed;
  uint64_t hint = 0;
  if (!ReadSizeHint(file, hint)) return TGzipRead::Failed;

  const int descriptor = dup(file.Descriptor());
  if (descriptor < 0) return TGzipRead::Failed;
  gzFile gz = gzdopen(descriptor, "rb");
  if (!gz) {
    close(descriptor);
    return TGzipRead::Failed;
  }
  std::string data;
  data.reserve(static_cast<size_t>(std::min(hint, maxBytes)));
  char chunk[64 * 1024];
  TGzipRead outcome = TGzipRead::Read;
  for (;;) {
    const int n = gzread(gz, chunk, sizeof chunk);
    if (n < 0) {
      outcome = TGzipRead::Failed;
      break;
    }
    if (n == 0) break;
    if (data.size() + n > maxBytes) {
      outcome = TGzipRead::TooLarge;
      break;
    }
    data.append(chunk, n);
  }
  int error = Z_OK;
  gzerror(gz, &error);  // a stream cut short ends the reads with Z_BUF_ERROR
  if (outcome == TGzipRead::Read && error != Z_OK) outcome = TGzipRead::Failed;
  if (gzclose(gz) != Z_OK && outcome == TGzipRead::Read) outcome = TGzipRead::Failed;
  if (outcome == TGzipRead::Read) buffer.swap(data);
  return outcome;
}

bool ReadGzipFile(const std::string& path, std::string& buffer, uint32_t& size) {
  size = 0;
  if (ReadGzipFileUpTo(path, std::numeric_limits<uint32_t>::max(), buffer) != TGzipRead::Read) return false;
  size = static_cast<uint32_t>(buffer.size());
  return true;
}
