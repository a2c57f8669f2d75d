/*
 * Runs a program with its standard streams on pipes, gathers both outputs until they close, then
 * takes its exit code. Tmux is built on that: its commands pass through Cmd, which names the
 * session's own socket and hands them to Run, so each one is a separate client process talking to
 * the same server. Start comes before Pane, Send and the waits, which need the session t it
 * creates.
 */
#include "run.h"

namespace testrun {

Result Run(const std::vector<std::string>& argv, const std::string& input) {
  Result r;
  int out[2], err[2], in[2];
  if (pipe(out) || pipe(err) || pipe(in)) return r;
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // A write end of in left open here would keep the program from seeing the end of its own
    // input.
    for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails.
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  // Both pipes are polled together, so a program that fills one is not stuck while the other is
  // being read.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the finished pipe drops out while the other goes
        // on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t s = 0;
  while (s <= p.size()) {
    size_t e = p.find(':', s);
    if (e == std::string::npos) e = p.size();
    std::string candidate = p.substr(s, e - s) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    // Past the last entry s exceeds the size and ends the loop: for "/usr/bin:/bin" (13 long) s
    // goes 0, 9, 14.
    s = e + 1;
  }
  return {};
}

Tmux::Tmux() : tmux_(FindInPath("tmux")) {
  if (tmux_.empty()) return;
  char dir[] = "/tmp/vantrel-tmux-XXXXXX";
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  conf_ = dir_ + "/tmux.conf";
  std::ofstream(conf_) << "set -g status off\n";
  // A socket of each session's own: a server told to end by the session
  // before may still be going away when the next one starts.
  socket_ = dir_ + "/socket";
}

Tmux::~Tmux() {
  if (tmux_.empty()) return;
  // The files go before the folder, since rmdir removes only an empty one.
  Cmd({"kill-server"});
  unlink(socket_.c_str());
  unlink(conf_.c_str());
  rmdir(dir_.c_str());
}

bool Tmux::Start(int columns, int rows, const std::string& shellCommand) {
  return Cmd({"new-session", "-d", "-s", "t", "-x", std::to_string(columns), "-y", std::to_string(rows), "/bin/sh",
              "-c", shellCommand}) == 0;
}

std::string Tmux::Pane() {
  std::string out;
  Cmd({"capture-pane", "-p", "-t", "t"}, &out);
  return out;
}

bool Tmux::WaitFor(const std::string& text, int seconds) { return WaitUntil(text, true, seconds); }

bool Tmux::WaitGone(const std::string& text, int seconds) { return WaitUntil(text, false, seconds); }

bool Tmux::WaitUntil(const std::string& text, bool shown, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // One comparison serves both waits: found must equal shown.
    if ((Pane().find(text) != std::string::npos) == shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return false;
}

void Tmux::Send(const std::string& keys) { Cmd({"send-keys", "-t", "t", keys}); }

int Tmux::Cmd(std::vector<std::string> args, std::string* out) {
  // The tmux path goes first because Run executes argv[0]; the options must precede the tmux
  // command.
  args.insert(args.begin(), {tmux_, "-S", socket_, "-f", conf_});
  Result r = Run(args);
  if (out) *out = r.out;
  return r.exitCode;
}

}  // namespace testrun
