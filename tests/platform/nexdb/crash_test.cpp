// A writer process is killed at random moments; every write it reported as
// done must be in the files afterwards, and the files must pass the check.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <random>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

enum Kind : int32_t { kInserted = 1, kUpdated = 2, kPairCommitted = 3 };

struct Report {
  int32_t kind;
  int32_t key;
  int32_t value;
};

// Key (int32, unique) at 0, value (int32) at 4, a group with duplicates at 8,
// text up to 200.
Layout CrashLayout() {
  Layout l;
  l.recordLength = 200;
  l.Key({Seg(1, 4, 0, kTypeInteger)}).Key({Seg(9, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger)});
  return l;
}

// The writer: inserts, updates with growing values and, now and then, a
// transaction over both files; each finished write is reported.
[[noreturn]] void Writer(const std::string& main, const std::string& side, int out, uint32_t seed, int32_t base) {
  int16_t h = 0, hs = 0;
  if (NxOpen(&h, main.c_str(), kModeNormal) != kOk || NxOpen(&hs, side.c_str(), kModeNormal) != kOk) _exit(2);
  Rec r(200);
  uint8_t k[16];
  int32_t next = 1;
  // On a busy server the insert of the writer killed before this one may
  // commit after this one has read the last key: a key found taken (or the
  // insert refused as a conflict with that commit) is skipped.
  auto after = [&] {
    if (NxRead(kOpGetLast, h, k, r.data(), 0) == kOk) next = r.Get<int32_t>(0) + 1;
  };
  after();
  std::mt19937 rng(seed);
  auto report = [out](int32_t kind, int32_t key, int32_t value) {
    Report rep{kind, key, value};
    if (write(out, &rep, sizeof rep) != sizeof rep) _exit(3);
  };
  // Values grow across rounds, so a later update always carries a larger one.
  for (int32_t value = base;; ++value) {
    int what = int(rng() % 10);
    if (what < 5 || next == 1) {
      Rec n(200);
      n.Put<int32_t>(0, next).Put<int32_t>(4, value).Put<int32_t>(8, int32_t(rng() % 7));
      n.Str(12, "record " + std::to_string(next), 188);
      const int16_t st = NxWrite(kOpInsert, h, nullptr, n.data(), 0);
      if (st == kDuplicateKey || st == kConflict) {
        after();
        continue;
      }
      if (st != kOk) _exit(4);
      report(kInserted, next++, value);
    } else if (what < 9) {
      int32_t key = 1 + int32_t(rng() % uint32_t(next - 1));
      if (NxRead(kOpGetEqual, h, &key, r.data(), 0) != kOk) _exit(5);
      r.Put<int32_t>(4, value).Put<int32_t>(8, int32_t(rng() % 7));
      if (NxWrite(kOpUpdate, h, nullptr, r.data(), 0) != kOk) _exit(6);
      report(kUpdated, key, value);
    } else {
      if (NxBegin() != kOk) _exit(7);
      Rec n(200);
      n.Put<int32_t>(0, next).Put<int32_t>(4, value);
      const int16_t st = NxWrite(kOpInsert, h, nullptr, n.data(), 0);
      if (st == kDuplicateKey || st == kConflict) {
        if (NxAbort() != kOk) _exit(11);
        after();
        continue;
      }
      if (st != kOk) _exit(8);
      if (NxWrite(kOpInsert, hs, nullptr, n.data(), 0) != kOk) _exit(9);
      if (NxEnd() != kOk) _exit(10);
      report(kPairCommitted, next++, value);
    }
  }
}

class Crash : public nxtest::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, Crash, NXTEST_ENGINES);

TEST_P(Crash, KilledWriterLosesNothingItReported) {
  std::string main = dir.File("MAIN.DB"), side = dir.File("SIDE.DB");
  ASSERT_EQ(CrashLayout().Create(main), kOk);
  ASSERT_EQ(CrashLayout().Create(side), kOk);
  std::map<int32_t, int32_t> lastValue;  // key -> last reported value
  std::map<int32_t, bool> inSide;
  std::mt19937 rng(20240611);
  const int rounds = 12;
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Writer(main, side, fds[1], rng() + uint32_t(round), (round + 1) * 1000000);
    }
    close(fds[1]);
    std::vector<uint8_t> bytes;
    bool ended = false;
    auto drain = [&](int timeoutMs) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
      uint8_t buf[4096];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) {
        ended = true;
        return false;
      }
      bytes.insert(bytes.end(), buf, buf + n);
      return true;
    };
    // The random while starts at the writer's first report, however long a
    // busy machine takes to get it there (at most a minute).
    const auto started = std::chrono::steady_clock::now();
    while (bytes.size() < sizeof(Report) && !ended &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
      drain(50);
    const bool reported = bytes.size() >= sizeof(Report);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + rng() % 120);
    while (reported && !ended && std::chrono::steady_clock::now() < until) drain(5);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with " << WEXITSTATUS(status);
    ASSERT_TRUE(reported) << "round " << round << ": no write reported within a minute";
    while (drain(0)) {
    }
    close(fds[0]);
    ASSERT_EQ(bytes.size() % sizeof(Report), 0u);
    for (size_t i = 0; i < bytes.size(); i += sizeof(Report)) {
      Report rep;
      std::memcpy(&rep, &bytes[i], sizeof rep);
      lastValue[rep.key] = rep.value;
      if (rep.kind == kPairCommitted) inSide[rep.key] = true;
    }

    ASSERT_EQ(NxVerify(main.c_str()), kOk) << "round " << round;
    ASSERT_EQ(NxVerify(side.c_str()), kOk) << "round " << round;
    int16_t h = 0, hs = 0;
    ASSERT_EQ(NxOpen(&h, main.c_str(), kModeNormal), kOk);
    ASSERT_EQ(NxOpen(&hs, side.c_str(), kModeNormal), kOk);
    for (const auto& [key, value] : lastValue) {
      Rec r(200);
      int32_t k = key;
      ASSERT_EQ(NxRead(kOpGetEqual, h, &k, r.data(), 0), kOk) << "round " << round << " key " << key;
      // A later write may have finished without its report reaching us.
      EXPECT_GE(r.Get<int32_t>(4), value) << "round " << round << " key " << key;
    }
    for (const auto& [key, yes] : inSide) {
      Rec r(200);
      int32_t k = key;
      EXPECT_EQ(NxRead(kOpGetEqual, hs, &k, r.data(), 0), kOk) << "round " << round << " key " << key;
    }
    ASSERT_EQ(NxClose(h), kOk);
    ASSERT_EQ(NxClose(hs), kOk);
  }
  EXPECT_FALSE(lastValue.empty());
}

}  // namespace
