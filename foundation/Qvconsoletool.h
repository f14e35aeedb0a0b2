#pragma once
// Runs a console program as a child process and captures what it writes to
// standard output and standard error.
#include <vector>

#include "Qvstring.h"

namespace qvt {

class ConsoleTool {
 public:
  // The pipe ends of a run; a negative descriptor is none.
  struct HANDLEDeleter {
    void operator()(int* fd) const;
  };

  // workingDirectory: the default for runs; empty is the caller's current one.
  ConsoleTool(const QVStringA& program, const QVStringA& workingDirectory);
  virtual ~ConsoleTool() = default;

  // Runs the program once with the arguments as an argument vector: the
  // program gets each text as one argument as it is, no shell reads them (the
  // safe form of a command line built by appending argument text). Appends the
  // child's standard output to output and its standard error to errors and
  // waits for its end; true when errors is empty then. A non-empty
  // workingDirectory replaces the default for this run. exitCode, when given,
  // receives the child's exit status (128 + signal number after a signal).
  bool Run(const std::vector<QVStringA>& arguments, QVStringA& output, QVStringA& errors,
           const QVStringA& workingDirectory = QVStringA::Empty(), int* exitCode = nullptr);

  // Moves what is waiting in the pipe into text without blocking.
  static void ReadPipe(int pipe, QVStringA& text);

 protected:
  // Raises QVException with the command line and the working directory.
  virtual void OnCreateProcessFailed(const QVStringA& commandLine, const QVStringA& workingDirectory);

 private:
  QVStringA program_;
  QVStringA workingDirectory_;
};

}  // namespace qvt
