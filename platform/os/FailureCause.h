#pragma once
// Why the last load or store failed, in one short German sentence for the
// user ("Die Datenbank ist schreibgeschützt."). The database layer gives it
// once a connection is open; the failure boxes of the windows add it to
// their text.
#include <functional>
#include <string>
#include <string_view>

using TFailureCauseSource = std::function<std::string()>;
void SetFailureCauseSource(TFailureCauseSource source);

// The sentence, or empty when no cause is known.
std::string FailureCause();
// text, followed by the cause on a line of its own when one is known.
std::string WithFailureCause(std::string_view text);
