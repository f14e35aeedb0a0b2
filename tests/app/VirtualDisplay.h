#pragma once
// A virtual display of an end-to-end test (Xvfb) and xdotool on it: find a
// program's window by its title, type, click.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "ChildProcess.h"

// Every wait is bounded: a program that hangs fails the test, never the run.
constexpr auto kDisplayDeadline = std::chrono::seconds(20);

// Whether done() comes true before the deadline.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kDisplayDeadline;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The output of a command run through the shell, without trailing blanks.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Its number comes through -displayfd; Name() is empty when it did not start.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    using Clock = std::chrono::steady_clock;
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<TChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = Clock::now() + kDisplayDeadline;
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
  }
  const std::string& Name() const { return name_; }
  // The environment of the program on this display with its program folder
  // dir (which holds the registry file and the run folder).
  std::vector<std::string> ProgramEnvironment(const std::string& dir) const {
    return {"DISPLAY=" + name_,         "LC_ALL=C.UTF-8",
            "VUMO_APP_DIR=" + dir,      "XDG_RUNTIME_DIR=" + dir + "/run",
            "VUMO_REGISTRY_DIR=" + dir, "HOME=" + dir};
  }

  std::string Xdotool(const std::string& args) const {
    return CommandOutput("DISPLAY=" + name_ + " xdotool " + args + " 2>/dev/null");
  }
  // The id of a visible window with exactly that title other than except
  // (windows may share a title), once it shows; empty when the program ends
  // or the deadline passes first.
  std::string WaitForWindow(const std::string& title, TChildProcess& program,
                            const std::string& except = "") const {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kDisplayDeadline;
    while (program.Running() && Clock::now() < until) {
      const std::string ids = Xdotool("search --onlyvisible --name '^" + title + "$'") + "\n";
      for (size_t at = 0, end; (end = ids.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string id = ids.substr(at, end - at);
        if (!id.empty() && id != except) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }
  // WaitForWindow, then the window gets the keyboard.
  std::string FocusWindow(const std::string& title, TChildProcess& program,
                          const std::string& except = "") const {
    const std::string id = WaitForWindow(title, program, except);
    if (!id.empty()) Xdotool("windowfocus --sync " + id);
    return id;
  }
  // Whether the visible windows of that title are gone before the deadline.
  bool WaitForWindowGone(const std::string& title) const {
    return WaitUntil([&] { return Xdotool("search --onlyvisible --name '^" + title + "$'").empty(); });
  }
  // The mouse moves to (cx, cy) inside the window and clicks there as the
  // xdotool words say ("click --repeat 2 1": a double-click).
  void ClickAt(const std::string& window, int cx, int cy, const std::string& click = "click 1") const {
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    Xdotool("mousemove --sync " + std::to_string(x + cx) + " " + std::to_string(y + cy) + " " + click);
  }
  // The window's top left corner on the screen.
  void WindowOrigin(const std::string& window, int& x, int& y) const {
    const std::string geometry = Xdotool("getwindowgeometry --shell " + window);
    x = y = 0;
    for (size_t at = 0; at < geometry.size();) {
      const size_t end = geometry.find('\n', at);
      const std::string line = geometry.substr(at, end - at);
      if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }

 private:
  std::unique_ptr<TChildProcess> server_;
  std::string name_;
};

// The real program (VUMO_PROGRAM of the test target) started on the display
// from the laid-out program folder dir: every end-to-end run starts and ends
// it this way.
class TProgramRun {
 public:
  TProgramRun(const VirtualDisplay& display, const std::string& dir)
      : display_(display), program_({VUMO_PROGRAM}, display.ProgramEnvironment(dir)) {}
  TChildProcess& Process() { return program_; }
  // The main window with the keyboard; empty when it did not show.
  std::string FocusMainWindow() { return display_.FocusWindow("VUMO Version 5", program_); }
  // The window of that title with the keyboard; empty when it did not show.
  std::string FocusWindow(const std::string& title) { return display_.FocusWindow(title, program_); }
  // Whether the program ends cleanly on SIGTERM before the deadline.
  bool Stop() {
    program_.Signal(SIGTERM);
    return program_.WaitForEnd(kDisplayDeadline) && program_.ExitedWith(0);
  }

 private:
  const VirtualDisplay& display_;
  TChildProcess program_;
};
