#include "Tvumoupdater.h"

#include "Qvformat.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupgradesteps.h"

TVUMOUpdater::TVUMOUpdater() { RegisterSteps(); }

TVUMOUpdater::TVUMOUpdater(const std::vector<TUpgradeStepEntry>& table) { Register(table); }

void TVUMOUpdater::RegisterSteps() { Register(UpgradeStepTable()); }

void TVUMOUpdater::Register(const std::vector<TUpgradeStepEntry>& table) {
  for (const TUpgradeStepEntry& entry : table) steps.insert({entry.from, entry.step});
}

namespace {

// The notices of the run going on; null outside a run.
std::vector<TUpgradeNotice>* runNotices = nullptr;

// Collects the notices of one run until End, also when a step throws.
class TRunNotices {
 public:
  TRunNotices() : outer_(runNotices) { runNotices = &notices_; }
  ~TRunNotices() { runNotices = outer_; }
  TRunNotices(const TRunNotices&) = delete;
  TRunNotices& operator=(const TRunNotices&) = delete;
  std::vector<TUpgradeNotice> End() {
    runNotices = outer_;
    return std::move(notices_);
  }

 private:
  std::vector<TUpgradeNotice> notices_;
  std::vector<TUpgradeNotice>* outer_;
};

}  // namespace

void TellAfterUpgrade(TUpgradeNotice notice) {
  if (runNotices)
    runNotices->push_back(std::move(notice));
  else
    notice(true);
}

int TVUMOUpdater::Run() {
  success = true;
  int count = 0;
  const qvt::QVVersion version{qvt::QVStringA(GetDBVersion())};
  auto it = steps.lower_bound(version);
  // Only a step of exactly this version starts a run.
  if (it == steps.end() || version < it->first) return 0;
  TRunNotices collected;
  // The start is fixed by the version read before the run: every later step
  // runs, whatever the earlier ones wrote.
  for (; it != steps.end(); ++it) {
    if (!it->second || !it->second()) {
      success = false;
      break;
    }
    ++count;
  }
  for (const TUpgradeNotice& notice : collected.End()) notice(success);
  return count;
}

std::string TVUMOUpdater::GetDBVersion() const {
  const AnsiStringHash configuration = ConfigMap;
  const auto it = configuration.find("DBVersion");
  return it == configuration.end() ? std::string() : it->second;
}

bool SetDBVersion(TDBToolkit& db, const qvt::QVVersion& version) {
  return db.Exec(qvt::Format("UPDATE %1 SET DBVersion = ?", "VUMOConfiguration").StdStr(),
                 {version.ToString(4).StdStr()});
}

bool RunLineScript(TDBToolkit& db, const std::string& script) {
  size_t pos = 0;
  while (pos <= script.size()) {
    size_t end = script.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = script.size();
    const std::string line = Trim(std::string_view(script).substr(pos, end - pos));
    if (!line.empty() && line.compare(0, 2, "--") != 0 && !db.Exec(line)) return false;
    if (end == script.size()) break;
    // CR LF is one break.
    pos = end + ((script[end] == '\r' && end + 1 < script.size() && script[end + 1] == '\n') ? 2 : 1);
  }
  return true;
}
