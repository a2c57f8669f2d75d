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
  explicit Peer(const std::function<int(Peer&)>& fn);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Send(char c);
  bool SendText(const std::string& s);
  // The next byte, or 0 after timeoutMs or when the other side is gone.
  char Recv(int timeoutMs = 20000);
  // Everything the other side writes until it closes its end.
  std::string RecvAll(int timeoutMs = 60000);
  // Exit code of the peer (its failing line, 0 when all went well).
  int Join();
  void Kill();

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};
