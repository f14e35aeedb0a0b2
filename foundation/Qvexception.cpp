/*
 * Turns two kinds of string failure into typed exceptions with fixed messages.
 */
#include "Qvexception.h"

namespace qvt::detail {

void ThrowRangeError() { throw QVERangeError(QVStringA("invalid string position")); }

void ThrowConvertError() { throw QVEConvertError(QVStringA("invalid argument in string")); }

}  // namespace qvt::detail
