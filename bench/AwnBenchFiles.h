#pragma once
// The AWN result files of the import benchmarks, and their import written
// by hand, the baseline of the program's.
#include <fcntl.h>
#include <sqlite3.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// One file of a rotating kind (Otto with and without OBD, Diesel,
// motorcycle) for the vehicle of that number.
inline std::string AwnFile(int i, int vehicle) {
  static const char* methods[] = {"GAS_CL_CATALYST", "GAS_OBD_CATALYST", "SMOKE_OBD", "GAS_BIKE_CL_CATALYST"};
  char plate[32], vin[32], date[16];
  std::snprintf(plate, sizeof plate, "B-QA %d", 1000 + vehicle);
  std::snprintf(vin, sizeof vin, "WVWZZZ1JZXW%06d", vehicle);
  std::snprintf(date, sizeof date, "%02d.%02d.%d", 1 + i % 28, 1 + i % 12, 2010 + i % 12);
  const std::string method = methods[i % 4];
  return std::string(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)") + "\r\n" +
         "<RESULTS><RESULTSHEADER><VEHICLE><IDENT><REGISTRATION>" + plate +
         "</REGISTRATION><KEY2>0603</KEY2><KEY3>123</KEY3><VIN SOURCE=\"OBD\">" + vin +
         "</VIN><EMISSIONCODE>0456</EMISSIONCODE></IDENT><DATA><REGISTRATION_DATE>01.06.2005"
         "</REGISTRATION_DATE><TOTAL_WEIGHT_MAX>1800</TOTAL_WEIGHT_MAX></DATA></VEHICLE>"
         "</RESULTSHEADER><RESULT GL=\"5\" METHOD=\"" +
         method + "\"><HEADER><END_TEST>" + date +
         " 10:00:00</END_TEST><RESPONSIBLE_OPERATOR><NAME>Meier</NAME></RESPONSIBLE_OPERATOR>"
         "</HEADER>"
         "<SECTION OBJECT=\"VISUAL_INSPECTION\"><MEAS OBJECT=\"VISUAL_INSPECTION\"><VALUE "
         "RESULT=\"1\"/></MEAS></SECTION>"
         "<SECTION OBJECT=\"CONDITIONING\"><MEAS OBJECT=\"IGN_POINT\"><VALUE RESULT=\"1\">8"
         "</VALUE></MEAS><MEAS OBJECT=\"IDLE_SPEED\"><VALUE RESULT=\"1\">820</VALUE></MEAS>"
         "</SECTION><SECTION OBJECT=\"NATURAL_IDLE\"><MEAS OBJECT=\"SPEED\"><VALUE RESULT=\"1\">"
         "830</VALUE></MEAS><MEAS OBJECT=\"CO\"><VALUE RESULT=\"1\">0.02</VALUE></MEAS></SECTION>"
         "<SECTION OBJECT=\"OBD_CTRL\"><STEP OBJECT=\"TROUBLE_CODES\"><MEAS OBJECT=\"COUNT\">"
         "<VALUE RESULT=\"1\">0</VALUE></MEAS></STEP><STEP OBJECT=\"READINESS\"><SUMMARY><MEAS "
         "OBJECT=\"READINESS\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></STEP><SUMMARY><MEAS "
         "OBJECT=\"OBD_CTRL\"><VALUE RESULT=\"1\"/></MEAS></SUMMARY></SECTION>"
         "<SUMMARY><MEAS OBJECT=\"" +
         method +
         "\"><VALUE RESULT=\"1\"/></MEAS><MEAS "
         "OBJECT=\"PERMISSION\"><VALUE RESULT=\"1\"/></MEAS><MEAS OBJECT=\"NOTES\"><VALUE>"
         "Pr\xFC"
         "fung ohne Beanstandung</VALUE></MEAS></SUMMARY></RESULT></RESULTS>\r\n";
}

// The import of a folder's AWN files the best raw way a developer would
// write it for the same records, without the program's code: the files
// claimed into a folder of their own, up to 16 with one sync of it as the
// program claims them; each read, parsed with TinyXML-2 and stored in one
// transaction whose commit is durable when it returns, as the program's
// are (synchronous = EXTRA: the journal's deletion synced in the
// database's folder): the inspector and the vehicle looked up through their
// indexes, a returning vehicle's AUs of the day compared for a duplicate, a
// new vehicle with its VIN, the AU, its badge issue and the file
// compressed into Protocols, with the values the program stores (the AU's
// due date, the badge's year); then the file deleted. Every statement is
// prepared once.
class TRawImport {
 public:
  explicit TRawImport(const std::string& database) {
    if (sqlite3_open(database.c_str(), &db_) != SQLITE_OK) Fail("open");
    // The page cache a desktop program gives a large file.
    if (sqlite3_exec(db_, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail("cache");
    if (sqlite3_exec(db_, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail("synchronous");
    static const char* const sql[kStatements] = {
        "BEGIN IMMEDIATE",
        "COMMIT",
        "SELECT ID FROM Persons WHERE IdentString = ? AND Deleted = 0 LIMIT 1",
        // Through the VIN's index, never the group's, which many vehicles share.
        "SELECT V.ID FROM VINs N CROSS JOIN Vehicle V ON V.ID = N.id_vehicle WHERE N.vin = ? AND "
        "V.LicensePlate = "
        "? "
        "AND V.KBA2 = ? AND V.KBA3 = ? AND V.VehicleGroupID = ? ORDER BY V.ID LIMIT 1",
        "INSERT INTO Vehicle (LicensePlate, KBA2, KBA3, VehicleGroupID, InitialRegistration, EmissionCode, "
        "HasNoEmissionCode) VALUES (?, ?, ?, ?, ?, ?, ?)",
        "INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 2)",
        "SELECT 1 FROM AUs WHERE VehicleID = ? AND AUDate = ? AND Comment = ? AND AUResult = ? AND "
        "PlateAssigned = ? AND AUResultBitMask = ? AND Guideline = ? LIMIT 1",
        "INSERT INTO AUs (VehicleID, Comment, InspectorID, AUDate, AUResult, PlateAssigned, AUResultBitMask, "
        "Guideline, PlateUntil) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        "INSERT INTO BadgesInventory (BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) VALUES "
        "(2, -1, '', ?, 7, 0)",
        "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)",
        "INSERT INTO Protocols (id_AU, filename, importSuccess, compressed, data) VALUES (?, ?, 1, 1, ?)",
    };
    for (int i = 0; i < kStatements; ++i)
      if (sqlite3_prepare_v2(db_, sql[i], -1, &statements_[i], nullptr) != SQLITE_OK) Fail(sql[i]);
    if (deflateInit(&deflater_, Z_DEFAULT_COMPRESSION) != Z_OK) Fail("compressor");
  }
  ~TRawImport() {
    deflateEnd(&deflater_);
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  TRawImport(const TRawImport&) = delete;
  TRawImport& operator=(const TRawImport&) = delete;

  // The files stored.
  int Run(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".AWN")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string claims = folder + "/.claimed";
    fs::create_directories(claims);
    int stored = 0;
    for (size_t first = 0; first < names.size(); first += 16) {
      const size_t end = std::min(names.size(), first + 16);
      for (size_t i = first; i < end; ++i)
        if (std::rename((folder + "/" + names[i]).c_str(), (claims + "/" + names[i]).c_str()) != 0)
          Fail("claim");
      const int dir = open(claims.c_str(), O_RDONLY | O_DIRECTORY);
      if (dir < 0 || fsync(dir) != 0) Fail("claim sync");
      close(dir);
      for (size_t i = first; i < end; ++i) {
        const std::string path = claims + "/" + names[i];
        if (StoreFile(path, names[i])) ++stored;
        std::remove(path.c_str());
      }
    }
    return stored;
  }

 private:
  enum {
    kBegin,
    kCommit,
    kInspector,
    kFindVehicle,
    kVehicle,
    kVIN,
    kDuplicate,
    kAU,
    kMovement,
    kBadge,
    kProtocol
  };
  static constexpr int kStatements = 11;

  [[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "raw import, %s: %s\n", what, sqlite3_errmsg(db_));
    std::exit(1);
  }

  // Binds the texts in order, steps; the first column of a row, else the
  // new row's ID.
  template <typename... T>
  // Reset at once, as a statement left at a row would hold the database's
  // read lock past the commit, which no program sharing the file may do.
  sqlite3_int64 Step(int which, const T&... texts) {
    sqlite3_stmt* statement = statements_[which];
    int i = 0;
    (Bind(statement, ++i, texts), ...);
    const int rc = sqlite3_step(statement);
    const sqlite3_int64 result = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0)
                                 : which == kFindVehicle || which == kInspector || which == kDuplicate
                                     ? 0
                                     : sqlite3_last_insert_rowid(db_);
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(sqlite3_sql(statement));
    return result;
  }
  static void Bind(sqlite3_stmt* statement, int i, const std::string& text) {
    sqlite3_bind_text(statement, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
  }
  static void Bind(sqlite3_stmt* statement, int i, sqlite3_int64 value) {
    sqlite3_bind_int64(statement, i, value);
  }

  static std::string Text(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }
  // "dd.mm.yyyy…" as "yyyy-mm-dd".
  static std::string Day(const std::string& german) {
    return german.size() < 10 ? std::string()
                              : german.substr(6, 4) + "-" + german.substr(3, 2) + "-" + german.substr(0, 2);
  }

  struct TResults {
    sqlite3_int64 failed = 0, bits = 0, plate = 0;
    std::string notes;
  };
  static void Walk(const tinyxml2::XMLElement* parent, TResults& r) {
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (std::strcmp(e->Name(), "MEAS") == 0) {
        const char* object = e->Attribute("OBJECT");
        const tinyxml2::XMLElement* value = e->FirstChildElement("VALUE");
        const char* code = value ? value->Attribute("RESULT") : nullptr;
        if (code && std::strcmp(code, "1") != 0) r.failed = 1, r.bits |= 1;
        if (object && std::strcmp(object, "PERMISSION") == 0) r.plate = code && std::strcmp(code, "1") == 0;
        if (object && std::strcmp(object, "NOTES") == 0) r.notes += Text(value) + "\r\n";
      }
      Walk(e, r);
    }
  }

  // False for a duplicate.
  bool StoreFile(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    tinyxml2::XMLDocument& doc = document_;
    doc.Clear();
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) Fail("parse");
    const tinyxml2::XMLElement* root = doc.RootElement();
    const tinyxml2::XMLElement* vehicle =
        root->FirstChildElement("RESULTSHEADER")->FirstChildElement("VEHICLE");
    const tinyxml2::XMLElement* ident = vehicle->FirstChildElement("IDENT");
    const tinyxml2::XMLElement* result = root->FirstChildElement("RESULT");
    const tinyxml2::XMLElement* header = result->FirstChildElement("HEADER");
    const std::string method = result->Attribute("METHOD") ? result->Attribute("METHOD") : "";
    const sqlite3_int64 group = method == "GAS_CL_CATALYST"        ? 2
                                : method == "GAS_OBD_CATALYST"     ? 3
                                : method == "SMOKE_OBD"            ? 6
                                : method == "GAS_BIKE_CL_CATALYST" ? 101
                                                                   : 8;
    // Every measured value's result: the AU's result and its bits.
    TResults results;
    Walk(result, results);
    const std::string date = Day(Text(header->FirstChildElement("END_TEST")));
    const sqlite3_int64 year = std::atoi(date.substr(0, 4).c_str());
    // Due again in the month of the test, one year later for groups 5 and 7,
    // two for the others; a failed test is due at once.
    const sqlite3_int64 dueYear = year + (results.failed ? 0 : group == 5 || group == 7 ? 1 : 2);
    const std::string plateUntil = std::to_string(dueYear) + date.substr(4, 3) + "-01";

    // One compressor for every file, as its state is large.
    packed_.resize(deflateBound(&deflater_, bytes.size()));
    deflater_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    deflater_.avail_in = uInt(bytes.size());
    deflater_.next_out = packed_.data();
    deflater_.avail_out = uInt(packed_.size());
    if (deflate(&deflater_, Z_FINISH) != Z_STREAM_END) Fail("compress");
    const uLongf packedSize = deflater_.total_out;
    deflateReset(&deflater_);

    Step(kBegin);
    const sqlite3_int64 inspector =
        Step(kInspector, Text(header->FirstChildElement("RESPONSIBLE_OPERATOR")->FirstChildElement("NAME")));
    const std::string vin = Text(ident->FirstChildElement("VIN")),
                      registration = Text(ident->FirstChildElement("REGISTRATION"));
    const std::string kba2 = Text(ident->FirstChildElement("KEY2")),
                      kba3 = Text(ident->FirstChildElement("KEY3"));
    sqlite3_int64 vehicleId = Step(kFindVehicle, vin, registration, kba2, kba3, group);
    if (vehicleId == 0) {
      const std::string emissionCode = Text(ident->FirstChildElement("EMISSIONCODE"));
      vehicleId = Step(kVehicle, registration, kba2, kba3, group,
                       Day(Text(vehicle->FirstChildElement("DATA")->FirstChildElement("REGISTRATION_DATE"))),
                       emissionCode, sqlite3_int64(emissionCode.empty() ? 1 : 0));
      Step(kVIN, vehicleId, vin);
    } else if (Step(kDuplicate, vehicleId, date, results.notes, 1 - results.failed, results.plate,
                    results.bits, sqlite3_int64(5)) != 0) {
      // The same AU stored before: the file is set aside, nothing stored.
      Step(kCommit);
      return false;
    }
    const sqlite3_int64 au = Step(kAU, vehicleId, results.notes, inspector, date, 1 - results.failed,
                                  results.plate, results.bits, sqlite3_int64(5), plateUntil);
    if (results.plate) Step(kBadge, Step(kMovement, date), au, year);
    sqlite3_stmt* protocol = statements_[kProtocol];
    sqlite3_bind_int64(protocol, 1, au);
    sqlite3_bind_text(protocol, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(protocol, 3, packed_.data(), int(packedSize), SQLITE_STATIC);
    const int stored = sqlite3_step(protocol);
    sqlite3_reset(protocol);
    if (stored != SQLITE_DONE) Fail("protocol");
    Step(kCommit);
    return true;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[kStatements] = {};
  tinyxml2::XMLDocument document_{true, tinyxml2::PRESERVE_WHITESPACE};
  z_stream deflater_{};
  std::vector<Bytef> packed_;
};
