#include "peer.h"

Peer::Peer(const std::function<int(Peer&)>& fn) {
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
  // A word sent to a peer that has already ended is lost, not the end of the
  // test: the test reads the peer's own verdict from Join.
  signal(SIGPIPE, SIG_IGN);
}

Peer::~Peer() {
  if (pid_ > 0) Kill();
  close(in_);
  close(out_);
}

void Peer::Send(char c) { (void)!write(out_, &c, 1); }

bool Peer::SendText(const std::string& s) {
  return write(out_, s.data(), s.size()) == static_cast<ssize_t>(s.size());
}

char Peer::Recv(int timeoutMs) {
  pollfd p{in_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return 0;
  char c = 0;
  return read(in_, &c, 1) == 1 ? c : 0;
}

std::string Peer::RecvAll(int timeoutMs) {
  std::string all;
  char c;
  while ((c = Recv(timeoutMs)) != 0) all += c;
  return all;
}

int Peer::Join() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

void Peer::Kill() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
