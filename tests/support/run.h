// Running the project's programs from tests: an argument vector, never a
// shell; standard output and error captured; and a tmux session for the
// terminal programs.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testrun {

struct Result {
  int exitCode = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) with its arguments; input, when given, is its
// standard input.
Result Run(const std::vector<std::string>& argv, const std::string& input = {});

// The full path of a program on PATH, empty when there is none.
std::string FindInPath(const std::string& name);

// A tmux server of its own, with one session running a shell command.
class Tmux {
 public:
  // Empty path: tmux is not installed (the caller skips).
  Tmux();
  ~Tmux();
  bool Available() const { return !tmux_.empty() && !dir_.empty(); }
  const std::string& Dir() const { return dir_; }

  bool Start(int columns, int rows, const std::string& shellCommand);
  std::string Pane();
  // Waits (a few seconds at most) until the pane shows the text.
  bool WaitFor(const std::string& text, int seconds = 5);
  // Waits the same way until the text has left the pane.
  bool WaitGone(const std::string& text, int seconds = 5);
  // tmux key names: "Escape", "F10", "S-F1", "M-p", "Down", or literal text.
  void Send(const std::string& keys);

 private:
  bool WaitUntil(const std::string& text, bool shown, int seconds);
  int Cmd(std::vector<std::string> args, std::string* out = nullptr);

  std::string tmux_, dir_, conf_, socket_;
};

}  // namespace testrun
