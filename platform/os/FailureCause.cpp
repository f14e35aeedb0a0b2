/*
 * Keeps one process-wide function pointer, asks it afresh whenever a failure cause is wanted, and
 * appends the answer to message texts.
 */
#include "FailureCause.h"

#include <utility>

namespace {

// Returned by reference so that SetFailureCauseSource can swap the pointer in place.
TFailureCauseSource& Source() {
  static TFailureCauseSource source = nullptr;
  return source;
}

}  // namespace

TFailureCauseSource SetFailureCauseSource(TFailureCauseSource source) {
  return std::exchange(Source(), source);
}

std::string FailureCause() { return Source() ? Source()() : std::string(); }

std::string WithFailureCause(std::string_view text) { return WithFailureCause(text, FailureCause()); }

std::string WithFailureCause(std::string_view text, std::string_view cause) {
  std::string result(text);
  // An empty cause adds no line break either, so the text comes back unchanged.
  if (!cause.empty()) {
    result += "\n";
    result += cause;
  }
  return result;
}
