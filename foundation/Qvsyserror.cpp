#include "Qvsyserror.h"

#include <cerrno>
#include <cstring>

namespace qvt {

namespace {

// Both strerror_r flavours: the GNU one returns its text, the POSIX one fills buffer.
[[maybe_unused]] const char* ErrorMessage(char* result, const char*) { return result; }
[[maybe_unused]] const char* ErrorMessage(int result, const char* buffer) {
  return result == 0 ? buffer : "";
}

}  // namespace

QVStringA GetErrorText(int code) {
  char buffer[1024] = {};
  QVStringA text(ErrorMessage(strerror_r(code, buffer, sizeof buffer), buffer));
  text.TrimRight();
  return text;
}

QVStringA GetLastErrorText() { return GetErrorText(errno); }

}  // namespace qvt
