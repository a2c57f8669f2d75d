// A company folder holding ZORGNRL, records put into it and read back, the
// messages and screens the code shows, and a forked second user.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"

namespace prefs {

inline constexpr int kGnrl = 29;

class CompanyFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", dir_.c_str());
    ASSERT_EQ(FileCreate(kGnrl, 0, nullptr, nullptr, nullptr), 0);
  }

  // Inserts or replaces a preference record (its key is its first 16 bytes).
  template <typename Record>
  void Put(const Record& record) {
    int16_t h;
    ASSERT_EQ(NxOpen(&h, FilePath(kGnrl), nx::kModeNormal), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, &record, 15);
    Record copy = record;
    Record old;
    int16_t st = NxRead(nx::kOpGetEqual, h, key, &old, sizeof old);
    st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, &copy, sizeof copy);
    NxClose(h);
    ASSERT_EQ(st, 0);
  }

  // Reads a record back as it is on file; false when it is not there.
  template <typename Record>
  bool Stored(const char* keyText, Record* record) {
    int16_t h;
    if (NxOpen(&h, FilePath(kGnrl), nx::kModeNormal)) return false;
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, keyText, 15);
    int16_t st = NxRead(nx::kOpGetEqual, h, key, record, sizeof *record);
    NxClose(h);
    return st == 0;
  }

  template <typename Record>
  static Record Keyed(const char* keyText) {
    Record r{};
    std::memcpy(&r, keyText, 16);
    return r;
  }
};

// Front end that remembers the screen at every key read and answers with the
// keys given; when they run out, boxes and screens are left as after Esc.
class Screens : public PkFrontEnd {
 public:
  explicit Screens(std::vector<int32_t> keys = {}) : keys_(std::move(keys)) {
    previous_ = PkFrontEndGet();
    PkFrontEndSet(this);
  }
  ~Screens() override { PkFrontEndSet(previous_); }
  int32_t ReadKey() override {
    seen_.push_back(PkScreenDump());
    return next_ < keys_.size() ? keys_[next_++] : kPkKeyNone;
  }
  // Whether any screen shown while a key was awaited held the text.
  bool Saw(const std::string& text) const {
    for (const std::string& s : seen_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  size_t Waits() const { return seen_.size(); }

 private:
  std::vector<int32_t> keys_;
  size_t next_ = 0;
  std::vector<std::string> seen_;
  PkFrontEnd* previous_ = nullptr;
};

// A forked process: fn runs there and its result is the exit code. One-byte
// messages go both ways, so neither side sleeps blind.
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
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(in_);
    close(out_);
  }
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
  int Join() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

}  // namespace prefs
