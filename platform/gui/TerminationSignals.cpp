/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop: the signal handler writes a
 * byte to a pipe, whose notifier drains it and runs the stored handler.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}

extern "C" void WriteSignal(int signal) {
  const char byte = static_cast<char>(signal);
  // Nothing else is safe here; a full pipe already holds a request.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

bool OnTerminationSignal(std::function<void()> handler) {
  Handler() = std::move(handler);
  if (signalPipe[0] >= 0) return true;
  // Non-blocking at both ends: the drain loop below ends once the pipe is empty, and a write to a
  // full pipe returns instead of hanging the signal handler.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char buffer[16];
    // Signals that pile up before the loop gets here are drained together and give one call.
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (Handler()) Handler()();
  });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  return true;
}
