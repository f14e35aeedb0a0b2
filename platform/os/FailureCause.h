#pragma once
// Why the last load or store failed, in one short German sentence for the
// user ("Die Datenbank ist schreibgeschützt."). The database side installs
// the source; the failure boxes of the windows add the sentence to their
// text. Without a source no cause is known.
#include <string>
#include <string_view>

// Installs source (null: none); returns the one installed before.
using TFailureCauseSource = std::string (*)();
TFailureCauseSource SetFailureCauseSource(TFailureCauseSource source);

// The sentence, or empty when no cause is known.
std::string FailureCause();
// text, then the cause on a line of its own when one is known.
std::string WithFailureCause(std::string_view text);
// The same with a cause taken earlier, when the failure happened.
std::string WithFailureCause(std::string_view text, std::string_view cause);
