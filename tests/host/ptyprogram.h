// A program on a pseudo-terminal of its own: the test reads what it writes,
// types to it, sets the window size as a terminal would, and hangs up.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace testpty {

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    Close();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts argv[0] (a path) on a terminal of cols x rows with TERM=xterm.
  // blockHangup: the program starts with SIGHUP blocked, as under some
  // session managers, so that only the end of input can tell it the
  // terminal is gone.
  bool Start(const std::vector<std::string>& argv, int cols, int rows, bool blockHangup = false) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // Signals as a shell hands them to a program it runs in the
      // foreground, whatever this test was started with (a background job
      // starts with Ctrl+C ignored).
      for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU}) signal(s, SIG_DFL);
      sigset_t set;
      sigemptyset(&set);
      if (blockHangup) sigaddset(&set, SIGHUP);
      sigprocmask(SIG_SETMASK, &set, nullptr);
      setenv("TERM", "xterm", 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    return true;
  }

  // Reads until the output holds text (a few seconds at most).
  bool WaitForOutput(const std::string& text, int seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (out_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      if (!ReadSome(50)) usleep(10000);
    }
    return true;
  }

  void Type(const std::string& bytes) {
    if (master_ >= 0 && write(master_, bytes.data(), bytes.size()) < 0) {
    }
  }

  // The window size changes as when the terminal honours a resize request.
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Hangs up: the terminal goes away.
  void Close() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // The exit code; -1 when a signal ended the program (its number in
  // *signal); -2 when it still runs after the wait.
  int WaitExit(int seconds, int* signal = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      if (!exited_) {
        pid_t r = waitpid(pid_, &status_, WNOHANG);
        exited_ = r == pid_;
      }
      if (exited_) {
        while (ReadSome(0)) {
        }
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return -2;
      if (!ReadSome(20)) usleep(20000);
    }
    if (WIFSIGNALED(status_)) {
      if (signal) *signal = WTERMSIG(status_);
      return -1;
    }
    return WEXITSTATUS(status_);
  }

  const std::string& Output() const { return out_; }

 private:
  // False when nothing more can be read (timeout, or the program's side closed).
  bool ReadSome(int ms) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = 0;
  bool exited_ = false;
  std::string out_;
};

}  // namespace testpty
