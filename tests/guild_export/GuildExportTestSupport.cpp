/*
 * Reads what the guild export wrote, by ways that do not depend on the exporter. ReadZip gets
 * names, comments and contents from libzip and joins to them, by index, the flag bits that
 * CentralFlags picks out of the raw bytes. OutsideZipCheck hands the archive to the command line
 * tools it finds and gathers their complaints; a tool that is absent is passed over.
 */
#include "GuildExportTestSupport.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // Starts at the highest byte: 34 12 gives 0x12, then 0x1234. at() throws past the end of the
  // bytes instead of reading on.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// The general purpose bits of each central directory record, in order.
std::vector<std::uint16_t> CentralFlags(const std::string& zip) {
  std::vector<std::uint16_t> flags;
  // Searched from the back, as the end record closes the archive and the same four bytes may turn
  // up in the data before it.
  const std::size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) return flags;
  std::size_t at = Le(zip, eocd + 16, 4);
  for (unsigned i = 0, n = Le(zip, eocd + 10, 2); i < n; ++i) {
    flags.push_back(static_cast<std::uint16_t>(Le(zip, at + 8, 2)));
    // A record has 46 fixed bytes, followed by name, extra field and comment of varying length; a
    // 15-byte name alone makes the step 61.
    at += 46 + Le(zip, at + 28, 2) + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
  }
  return flags;
}

bool ToolPresent(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Output and exit status of a command.
std::string Run(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return "cannot run " + command;
  }
  char buffer[512];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

}  // namespace

TZipRead ReadZip(const std::string& path) {
  TZipRead result;
  int error = 0;
  // ZIP_CHECKCONS makes libzip refuse an archive whose headers disagree, rather than open it.
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!zip) return result;
  result.opened = true;
  int length = 0;
  if (const char* c = zip_get_archive_comment(zip, &length, ZIP_FL_ENC_RAW)) result.comment.assign(c, length);
  const std::vector<std::uint16_t> flags = CentralFlags(ReadBytes(path));
  for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i) {
    TZipEntryRead entry;
    entry.name = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_index(zip, i, 0, &st);
    entry.method = st.comp_method;
    entry.size = st.size;
    zip_uint32_t commentLength = 0;
    if (const char* c = zip_file_get_comment(zip, i, &commentLength, ZIP_FL_ENC_RAW))
      entry.comment.assign(c, commentLength);
    if (static_cast<std::size_t>(i) < flags.size()) entry.flags = flags[i];
    if (zip_file_t* file = zip_fopen_index(zip, i, 0)) {
      entry.content.resize(st.size);
      // A short or failed read puts a marker in place of the content, so that a comparison fails
      // visibly.
      if (zip_fread(file, entry.content.data(), st.size) != static_cast<zip_int64_t>(st.size))
        entry.content = "<unreadable>";
      zip_fclose(file);
    }
    result.entries.push_back(std::move(entry));
  }
  zip_close(zip);
  return result;
}

std::string OutsideZipCheck(const std::string& path) {
  std::string failures;
  int status = 0;
  if (ToolPresent("unzip")) {
    const std::string out = Run("unzip -tq '" + path + "'", status);
    if (status != 0) failures += "unzip -t: " + out;
  }
  if (ToolPresent("python3")) {
    // sys.exit with a string prints it to stderr and ends with status 1; Run joins stderr to the
    // output, so the string reaches the failure text.
    const std::string out =
        Run("python3 -c 'import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "bad = z.testzip()\n"
            "flagged = [i.filename for i in z.infolist() if i.flag_bits & 0x800]\n"
            "sys.exit(\"bad: %s, UTF-8 names: %s\" % (bad, flagged) if bad or flagged else 0)' '" +
                path + "'",
            status);
    if (status != 0) failures += "zipfile: " + out;
  }
  return failures;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator gives the names in no particular order.
  std::sort(names.begin(), names.end());
  return names;
}
