// A forked second process for tests of what happens between users: fn runs
// there and its result is the exit code. One-byte messages go both ways, so
// neither side sleeps blind.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Inside a peer: leave with the failing line.
#define PEER_CHECK(x) \
  if (!(x)) return (__LINE__ % 250) + 1

class Peer {
 public:
  explicit Peer(const std::function<int(Peer&)>& fn) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      in_ = down[0];
      out_ = up[1];
      _exit(fn(*this));
    }
    close(down[0]);
    close(up[1]);
    in_ = up[0];
    out_ = down[1];
  }
  ~Peer() {
    if (pid_ > 0) Kill();
    close(in_);
    close(out_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Send(char c) { (void)!write(out_, &c, 1); }
  bool SendText(const std::string& s) { return write(out_, s.data(), s.size()) == static_cast<ssize_t>(s.size()); }
  // The next byte, or 0 after timeoutMs or when the other side is gone.
  char Recv(int timeoutMs = 20000) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return 0;
    char c = 0;
    return read(in_, &c, 1) == 1 ? c : 0;
  }
  // Everything the other side writes until it closes its end.
  std::string RecvAll(int timeoutMs = 60000) {
    std::string all;
    char c;
    while ((c = Recv(timeoutMs)) != 0) all += c;
    return all;
  }
  // Exit code of the peer (its failing line, 0 when all went well).
  int Join() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};
