/*
 * Runs test functions in forked children that leave through _exit, so a child never returns into
 * the test runner.
 */
#include "processes.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace testproc {

bool InProcesses(int n, const std::function<int(int)>& fn) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn(i));
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as failed, like one with a nonzero code.
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

pid_t ForkStarted(const std::function<int()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const char started = 1;
    if (write(fds[1], &started, 1) != 1) _exit(120);
    close(fds[1]);
    _exit(fn());
  }
  // With this write end closed, a child that dies before writing gives end of file: read returns 0
  // and started stays false.
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  const bool started = pid > 0 && poll(&p, 1, 60000) == 1 && read(fds[0], &c, 1) == 1;
  close(fds[0]);
  if (pid > 0 && !started) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return started ? pid : -1;
}

}  // namespace testproc
