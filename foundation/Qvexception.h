#pragma once
// The library's exceptions: thrown by value, caught by reference to QVException.
#include <exception>
#include <utility>

#include "Qvstring.h"

namespace qvt {

class QVException : public std::exception {
 public:
  // A format without further arguments is the message itself.
  explicit QVException(QVStringA message) : message_(std::move(message)) {}
  // printf-style message from a format and its arguments.
  template <class... Args>
  requires(sizeof...(Args) > 0) QVException(const QVStringA& format, Args... args) {
    message_.Format(format.CStr(), args...);
  }
  QVException(const QVException&) = default;
  QVException& operator=(const QVException&) = default;
  ~QVException() override = default;

  const char* what() const noexcept override { return message_.CStr(); }

 private:
  QVStringA message_;
};

// Position or length out of range in the string operations.
class QVERangeError : public QVException {
 public:
  using QVException::QVException;
  ~QVERangeError() override = default;
};

// A text that holds no number, or a number that overflows.
class QVEConvertError : public QVException {
 public:
  using QVException::QVException;
  ~QVEConvertError() override = default;
};

}  // namespace qvt
