/*
 * Runs a program with posix_spawn, waits for it to end and reports how it went. PkProgramRun sets
 * up the child's streams, signals and environment; then Collect empties the output pipe and Wait
 * looks for the exit, both against one deadline, so time spent reading shortens the wait. Reading
 * has to come first, since a child facing a full pipe would block and not end. The outcome gathers
 * in one PkRunResult, which PkRunReason puts into words.
 */
#include "panelkit/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  auto replaced = [&](const char* entry) {
    for (const std::string& e : extra) {
      const size_t eq = e.find('=');
      // Comparing up to and including the '=' keeps longer names apart: "PATH=/x" replaces PATH
      // but not PATHEXT. An entry without '=' replaces nothing, yet is still appended.
      if (eq != std::string::npos && std::strncmp(entry, e.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; e && *e; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings of v, so v must outlive them unchanged. posix_spawn finds the
// end of the list by the null.
std::vector<char*> Pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

int MsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  // Held at zero, since a negative timeout would make poll wait without end.
  return static_cast<int>(std::max<long long>(left, 0));
}

// Reads the pipe until the program closes it or the bound passes.
void Collect(int fd, const PkRunOptions& o, Clock::time_point until, PkRunResult* r) {
  char buf[4096];
  for (;;) {
    const int wait = o.boundMs < 0 ? -1 : MsLeft(until);
    if (o.boundMs >= 0 && wait == 0) return;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, wait);
    if (n < 0 && errno != EINTR) return;
    if (n <= 0) continue;
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    // Past outputKept the bytes are read and dropped, so the child does not block on a full pipe.
    if (r->output.size() < o.outputKept)
      r->output.append(buf, std::min(static_cast<size_t>(got), o.outputKept - r->output.size()));
  }
}

// 1 ended (status set), 0 still running at the bound, -1 lost.
int Wait(pid_t pid, const PkRunOptions& o, Clock::time_point until, int* status) {
  for (;;) {
    // Asked before the deadline is looked at, so a child that has already ended counts as ended
    // even when Collect used up the time.
    const pid_t w = waitpid(pid, status, o.boundMs < 0 ? 0 : WNOHANG);
    if (w == pid) return 1;
    if (w < 0 && errno != EINTR) return -1;
    if (w == 0) {
      if (MsLeft(until) == 0) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace

PkRunResult PkProgramRun(const std::vector<std::string>& argvIn, const PkRunOptions& o) {
  PkRunResult r;
  if (argvIn.empty() || argvIn[0].empty()) {
    r.error = ENOENT;
    return r;
  }
  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of spawned programs; the copies made by dup2 do not carry
  // the flag and stay open as the child's output.
  if (o.collectOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    r.error = errno;
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (o.collectOutput) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with the default dispositions, whatever the program set.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> args = argvIn, env = Environment(o.environment);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = -1;
  const int rc = o.searchPath ? posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data())
                              : posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While this end is open the pipe has a writer, and Collect would not see the end of the output.
  if (o.collectOutput) close(pipeFds[1]);
  if (rc != 0) {
    if (o.collectOutput) close(pipeFds[0]);
    r.error = rc;
    return r;
  }
  r.started = true;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(o.boundMs, 0));
  if (o.collectOutput) {
    Collect(pipeFds[0], o, until, &r);
    close(pipeFds[0]);
  }
  int status = 0;
  int ended = Wait(pid, o, until, &status);
  if (ended == 0) {
    r.timedOut = true;
    // The child is left running and not waited for. If its output was collected, the pipe is
    // closed by now, and writing to it raises SIGPIPE.
    if (!o.killAtBound) return r;
    kill(pid, SIGKILL);
    // Collects the killed child, which would otherwise stay as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return r;
  }
  if (ended == 1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  // Negated to tell a signal from the positive error numbers of a failed start: signal 11 gives
  // -11, which PkRunReason turns back into 11.
  if (ended == 1 && WIFSIGNALED(status)) r.error = -WTERMSIG(status);
  return r;
}

std::string PkRunReason(const PkRunResult& r) {
  if (!r.started) return r.error ? std::strerror(r.error) : "it could not start";
  if (r.timedOut) return "it did not finish in time";
  if (r.exitCode > 0) return "it ended with status " + std::to_string(r.exitCode);
  if (r.exitCode < 0) return r.error < 0 ? std::string("it was ended by signal ") + std::to_string(-r.error)
                                         : "it did not end normally";
  return "";
}
