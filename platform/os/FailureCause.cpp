#include "FailureCause.h"

#include <utility>

namespace {

TFailureCauseSource& Source() {
  static TFailureCauseSource source;
  return source;
}

}  // namespace

void SetFailureCauseSource(TFailureCauseSource source) { Source() = std::move(source); }

std::string FailureCause() { return Source() ? Source()() : std::string(); }

std::string WithFailureCause(std::string_view text) {
  const std::string cause = FailureCause();
  std::string result(text);
  if (!cause.empty()) result += "\n\n" + cause;
  return result;
}
