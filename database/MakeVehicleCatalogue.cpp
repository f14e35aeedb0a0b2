// Build tool: lays out the vehicle catalogue file of the program folder. The
// catalogue's statements are the installation's data; without them the file
// is a gzip stream holding no statement, so the upgrade that loads it runs
// and leaves the catalogue tables empty. A catalogue already in place is kept.
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <VUMO-Vehicledata.gz>\n", argv[0]);
    return 2;
  }
  const fs::path target = argv[1];
  std::error_code ec;
  if (fs::is_regular_file(target, ec)) {
    utime(target.c_str(), nullptr);  // up to date for the build
    return 0;
  }
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temporary = target.string() + ".tmp";
  gzFile file = gzopen(temporary.c_str(), "wb");
  if (!file || gzclose(file) != Z_OK) {
    std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
    fs::remove(temporary, ec);
    return 1;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    std::fprintf(stderr, "cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}
