#pragma once
// The run-time library's exception kinds. Event handlers and the program
// entry show Exception::Message() in an error box.
#include <exception>
#include <string>
#include <utility>

// Base of the run-time library's exceptions; what() gives the message.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

// A text that is no valid number or date (StrToInt, StrToDate, EncodeDate …).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An index or value outside its allowed range.
class ERangeError : public Exception {
 public:
  using Exception::Exception;
};

// A failure of the data-set layer, such as a field that does not exist.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};
