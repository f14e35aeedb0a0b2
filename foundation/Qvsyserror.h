#pragma once
// The system's text for an error code (errno values here).
#include "Qvstring.h"

namespace qvt {

// strerror text of code, trailing blanks and line breaks removed; empty when
// the system has none.
QVStringA GetErrorText(int code);

// GetErrorText of the calling thread's last error (errno).
QVStringA GetLastErrorText();

}  // namespace qvt
