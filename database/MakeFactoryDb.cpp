// Build tool: turns the factory script into the factory database. The script
// is UTF-8; its texts are stored as Windows-1252, the form of the database.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Encoding.h"

namespace fs = std::filesystem;

// The database is built in a ".tmp" file beside the target and renamed only once the script has
// committed, so a failing script leaves an earlier database untouched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <script.sql> <database>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream script;
  script << in.rdbuf();

  const fs::path target = argv[2];
  const fs::path temporary = target.string() + ".tmp";
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // A leftover of a run broken off would bring its old tables into this one; a missing file is no
  // error here.
  fs::remove(temporary, ec);

  sqlite3* db = nullptr;
  if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot create %s\n", temporary.c_str());
    // SQLite usually hands out a handle even when opening fails, and it must be closed too.
    sqlite3_close(db);
    return 1;
  }
  // The script must not begin a transaction itself, as SQLite does not nest them. The line break
  // before COMMIT ends a closing "--" comment, which would otherwise swallow it.
  const std::string sql = "BEGIN;\n" + Utf8ToCp1252(script.str()) + "\nCOMMIT;";
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error ? error : "error");
    sqlite3_free(error);
    sqlite3_close(db);
    fs::remove(temporary, ec);
    return 1;
  }
  sqlite3_close(db);
  fs::rename(temporary, target, ec);
  if (ec) {
    std::fprintf(stderr, "cannot write %s\n", target.c_str());
    return 1;
  }
  return 0;
}
