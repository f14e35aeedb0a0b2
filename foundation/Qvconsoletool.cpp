#include "Qvconsoletool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileSystem.h"
#include "Qvexception.h"
#include "Qvptr.h"

extern char** environ;

namespace qvt {

namespace {

using FdHolder = QVUniquePtr<int, ConsoleTool::HANDLEDeleter>;

FdHolder Hold(int fd) { return FdHolder(new int(fd)); }

int Fd(const FdHolder& holder) { return holder.Get() ? *holder.Get() : -1; }

// A pipe whose ends are closed on exec, so only the child's dup'ed copies survive.
void MakePipe(FdHolder& readEnd, FdHolder& writeEnd, const char* failure) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw QVException(QVStringA(failure));
  readEnd = Hold(ends[0]);
  writeEnd = Hold(ends[1]);
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The display form of the argument vector, for the failure message.
QVStringA CommandLine(const QVStringA& program, const std::vector<QVStringA>& arguments) {
  QVStringA line("\"");
  line.Append(program).Append("\"");
  for (const QVStringA& argument : arguments) line.Append(" ").Append(argument);
  return line;
}

}  // namespace

void ConsoleTool::HANDLEDeleter::operator()(int* fd) const {
  if (!fd) return;
  if (*fd >= 0) ::close(*fd);
  delete fd;
}

ConsoleTool::ConsoleTool(const QVStringA& program, const QVStringA& workingDirectory)
    : program_(program), workingDirectory_(workingDirectory) {}

void ConsoleTool::OnCreateProcessFailed(const QVStringA& commandLine, const QVStringA& workingDirectory) {
  throw QVException(
      QVStringA("Failed to create console process\r\nCommand line: %s\r\nWorking directory: %s"),
      commandLine.CStr(), workingDirectory.CStr());
}

void ConsoleTool::ReadPipe(int pipe, QVStringA& text) {
  int waiting = 0;
  if (ioctl(pipe, FIONREAD, &waiting) != 0) text.ThrowRangeError();
  if (waiting <= 0) return;
  std::string buffer(static_cast<size_t>(waiting), '\0');
  const ssize_t n = ::read(pipe, buffer.data(), buffer.size());
  if (n != static_cast<ssize_t>(waiting)) throw QVException(QVStringA("Read from pipe failed!"));
  text.Append(buffer.data(), static_cast<QVStringA::size_type>(n));
}

bool ConsoleTool::Run(const std::vector<QVStringA>& arguments, QVStringA& output, QVStringA& errors,
                      const QVStringA& workingDirectory, int* exitCode) {
  FdHolder outRead, outWrite, errRead, errWrite, inRead;
  MakePipe(outRead, outWrite, "Failed to create stdout pipe for redirection!");
  MakePipe(errRead, errWrite, "Failed to create stderror pipe for redirection!");
  // Standard input is the empty device: a child that reads it ends its input
  // at once instead of waiting for text that never comes.
  const int devNull = OpenFile("/dev/null", O_RDONLY);
  if (devNull < 0) throw QVException(QVStringA("Failed to create stdin pipe for redirection!"));
  inRead = Hold(devNull);

  const QVStringA& directory = workingDirectory.IsEmpty() ? workingDirectory_ : workingDirectory;
  const QVStringA commandLine = CommandLine(program_, arguments);

  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), Fd(inRead), 0);
  posix_spawn_file_actions_adddup2(actions.Get(), Fd(outWrite), 1);
  posix_spawn_file_actions_adddup2(actions.Get(), Fd(errWrite), 2);
  if (!directory.IsEmpty()) posix_spawn_file_actions_addchdir_np(actions.Get(), directory.CStr());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program_.CStr()));
  for (const QVStringA& argument : arguments) argv.push_back(const_cast<char*>(argument.CStr()));
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawnp(&child, program_.CStr(), actions.Get(), nullptr, argv.data(), environ) != 0) {
    OnCreateProcessFailed(commandLine, directory);
    return false;
  }
  // The child holds its own copies; ours would only keep the pipes open.
  outWrite = FdHolder();
  errWrite = FdHolder();
  inRead = FdHolder();

  pollfd fds[2] = {{Fd(errRead), POLLIN, 0}, {Fd(outRead), POLLIN, 0}};
  int status = 0;
  for (;;) {
    ::poll(fds, 2, 10);
    ReadPipe(Fd(errRead), errors);
    ReadPipe(Fd(outRead), output);
    // A pipe the child has closed and that is drained is watched no longer.
    for (pollfd& fd : fds)
      if (fd.fd >= 0 && (fd.revents & (POLLHUP | POLLERR)) && !(fd.revents & POLLIN)) fd.fd = -1;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
  }
  // What the ended child left in the pipes; a pipe still held by one of its
  // own children is not waited for.
  ReadPipe(Fd(errRead), errors);
  ReadPipe(Fd(outRead), output);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return errors.IsEmpty();
}

}  // namespace qvt
