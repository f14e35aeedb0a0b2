#include "DbTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace fs = std::filesystem;

std::string TestProgramFolder::FactoryDatabasePath() { return VUMO_FACTORY_DB_FILE; }

std::string TestProgramFolder::BuiltProgramDir() { return VUMO_BUILT_PROGRAM_DIR; }

void TestProgramFolder::CopyProgramFiles() {
  const fs::path built = BuiltProgramDir();
  const fs::path guide = built / "VUMO Installationsanleitung.pdf";
  if (!fs::is_directory(built / "Icons") || !fs::exists(guide))
    throw std::runtime_error("the build laid out no pictures or guide in " + built.string());
  fs::copy(built / "Icons", fs::path(dir) / "Icons",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(guide, fs::path(dir) / guide.filename(), fs::copy_options::overwrite_existing);
}

std::string TestProgramFolder::VehicleCataloguePath() { return VUMO_VEHICLE_CATALOGUE_FILE; }

TestProgramFolder::TestProgramFolder(bool openConnection) {
  std::string pattern = (fs::temp_directory_path() / "vumo-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  dir = buffer.data();

  std::error_code ec;
  fs::create_directories(dir + "/DB", ec);
  if (!fs::exists(FactoryDatabasePath()))
    throw std::runtime_error("factory database missing: " + FactoryDatabasePath());
  if (!fs::copy_file(FactoryDatabasePath(), DatabasePath(), ec))
    throw std::runtime_error("cannot copy the factory database");
  if (!fs::copy_file(VehicleCataloguePath(), dir + "/DB/VUMO-Vehicledata.gz", ec))
    throw std::runtime_error("cannot copy the vehicle catalogue: " + VehicleCataloguePath());
  // The folders of the build's program folder, as an installation has them:
  // a build that lacks one fails the tests that need it.
  for (const char* sub : {"Backups", "ZQTAB", "ZQTAB/FAILED"})
    if (fs::is_directory(BuiltProgramDir() + "/" + sub)) fs::create_directories(dir + "/" + sub, ec);

  if (const char* old = std::getenv("VUMO_APP_DIR")) {
    hadAppDir = true;
    oldAppDir = old;
  }
  setenv("VUMO_APP_DIR", dir.c_str(), 1);
  ConfigMap.clear();
  ConfigInitialized = false;
  if (openConnection) OpenConnection();
}

TestProgramFolder::~TestProgramFolder() {
  CloseConnection();
  ConfigMap.clear();
  ConfigInitialized = false;
  if (hadAppDir)
    setenv("VUMO_APP_DIR", oldAppDir.c_str(), 1);
  else
    unsetenv("VUMO_APP_DIR");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void TestProgramFolder::OpenConnection() {
  if (!DBConnection) DBConnection = new TSQL;
  if (!DBConnection->Open(DatabasePath())) throw std::runtime_error("cannot open " + DatabasePath());
}

void TestProgramFolder::CloseConnection() {
  delete DBConnection;
  DBConnection = nullptr;
}

void TestProgramFolder::LoadConfiguration() {
  if (!::LoadConfiguration()) throw std::runtime_error("cannot load the configuration");
  ConfigInitialized = true;
}

void DamageDatabaseFile(const std::string& path) {
  {
    TSQL file;
    if (!file.Open(path) ||
        file.Exec("CREATE TABLE Filler (Text text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                  "FROM n WHERE i < 3000) INSERT INTO Filler SELECT printf('%0200d', i) FROM n") < 0)
      throw std::runtime_error("cannot fill " + path);
  }
  const auto size = fs::file_size(path);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>((size / 4096 - 20) * 4096));
  const std::string junk(4096, '\xA5');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + path);
}

void DamageDatabaseSchema(const std::string& path) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  unsigned char size[2] = {};
  file.seekg(16);
  file.read(reinterpret_cast<char*>(size), 2);
  const std::size_t pageSize = size[0] * 256u + size[1] == 1 ? 65536 : size[0] * 256u + size[1];
  if (!file || pageSize < 512) throw std::runtime_error("no database header in " + path);
  const std::string junk(pageSize - 100, '\xA5');
  file.seekp(100);
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + path);
}

void DamageTablePage(const std::string& path, const std::string& table) {
  std::string root, pageSize;
  {
    TSQL file;
    if (!file.Open(path) ||
        file.ExecBound("SELECT rootpage FROM sqlite_master WHERE name = ?", {table}) != 1 ||
        file.GetValue(0, 0, root) != 1 || file.Exec("PRAGMA page_size") != 1 ||
        file.GetValue(0, 0, pageSize) != 1)
      throw std::runtime_error("no table " + table + " in " + path);
  }
  const std::size_t size = std::stoul(pageSize);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>((std::stoul(root) - 1) * size));
  const std::string junk(size, '\xA5');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  if (!file) throw std::runtime_error("cannot damage " + table + " in " + path);
}

const std::vector<TUnreadableDatabase>& UnreadableDatabases() {
  static const std::vector<TUnreadableDatabase> kinds = {
      {"DamagedSchema", [](const std::string& path) { DamageDatabaseSchema(path); }},
      {"RandomBytes",
       [](const std::string& path) {
         std::string bytes(64 * 1024, '\0');
         unsigned state = 12345;
         for (char& b : bytes) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"Zeros",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(64 * 1024, '\0');
       }},
      {"ZeroBytes", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc); }},
      {"HeaderDestroyed",
       [](const std::string& path) {
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.write(std::string(100, '\xA5').data(), 100);
       }},
      {"DamagedPersonsPage", [](const std::string& path) { DamageTablePage(path, "Persons"); }},
      {"DamagedConfigurationPage",
       [](const std::string& path) { DamageTablePage(path, "VUMOConfiguration"); }},
      {"EmptyConfiguration",
       [](const std::string& path) {
         TSQL file;
         if (!file.Open(path) || file.Exec("DELETE FROM VUMOConfiguration") < 0)
           throw std::runtime_error("cannot write " + path);
       }},
      {"NoConfigurationTable",
       [](const std::string& path) {
         fs::remove(path);
         TSQL other;
         if (!other.Open(path) || other.Exec("CREATE TABLE Kunden (Name text)") < 0)
           throw std::runtime_error("cannot write " + path);
       }},
  };
  return kinds;
}

TOtherProgramLock::TOtherProgramLock(const std::string& path) : other(std::make_unique<TSQL>()) {
  if (DBConnection) {
    keptBusyTimeout = DBConnection->BusyTimeout();
    DBConnection->SetBusyTimeout(50);
  }
  held = other->Open(path) && other->Exec("BEGIN EXCLUSIVE") >= 0;
}

TOtherProgramLock::~TOtherProgramLock() {
  other.reset();
  if (DBConnection) DBConnection->SetBusyTimeout(keptBusyTimeout);
}

const std::vector<TStoreFault>& StoreFaults() {
  static const std::vector<TStoreFault> faults = {
      {"Locked", "Die Datenbank ist durch ein anderes Programm gesperrt.",
       [](TestProgramFolder& folder) -> std::shared_ptr<void> {
         auto lock = std::make_shared<TOtherProgramLock>(folder.DatabasePath());
         if (!lock->Held()) throw std::runtime_error("no lock on " + folder.DatabasePath());
         return lock;
       }},
      // No page more may be added: a store of more than a page's free space fails.
      {"DiskFull", "Der Datenträger der Datenbank ist voll.",
       [](TestProgramFolder&) -> std::shared_ptr<void> {
         std::string pages;
         if (DBConnection->Exec("PRAGMA page_count") != 1 || DBConnection->GetValue(0, 0, pages) != 1 ||
             DBConnection->Exec("PRAGMA max_page_count = " + pages) != 1)
           throw std::runtime_error("cannot limit the pages");
         return std::shared_ptr<void>(nullptr, [](void*) {
           if (DBConnection) DBConnection->Exec("PRAGMA max_page_count = 1073741823");
         });
       }},
      {"ReadOnly", "Die Datenbank ist schreibgeschützt.",
       [](TestProgramFolder& folder) -> std::shared_ptr<void> {
         if (!DBConnection->OpenReadOnly(folder.DatabasePath()))
           throw std::runtime_error("cannot open " + folder.DatabasePath());
         return std::shared_ptr<void>(nullptr, [&folder](void*) { folder.OpenConnection(); });
       }},
      {"Deleted", "Die Datenbankdatei ist nicht mehr vorhanden.",
       [](TestProgramFolder& folder) -> std::shared_ptr<void> {
         // A read first, so the connection holds the file open.
         if (DBConnection->Exec("SELECT COUNT(*) FROM VUMOConfiguration") != 1 ||
             !fs::remove(folder.DatabasePath()))
           throw std::runtime_error("cannot delete " + folder.DatabasePath());
         return nullptr;
       }},
  };
  return faults;
}
