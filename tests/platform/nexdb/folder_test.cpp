// One database per company folder: data files as a whole (exists, delete,
// rename, copy, size, list), transactions over several files when writes fail
// or the process dies, a full disk, two processes on one folder, scratch
// folders, and the move of old per-file databases into the folder's database.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>

#include "nxtest.h"
#include "peer.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::MakeOldFile;
using nxtest::Seg;

namespace {

// Key (int32, unique) at 0, amount (int64) at 4, count (int64) at 12, stamp
// (int32) at 20, the rest free.
Layout Amounts(int16_t recordLength = 32) {
  Layout l;
  l.recordLength = recordLength;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  return l;
}

int16_t Insert(int16_t h, int32_t key, int64_t amount, int32_t length = 32) {
  Rec r(length);
  r.Put<int32_t>(0, key).Put<int64_t>(4, amount);
  return NxWrite(kOpInsert, h, nullptr, r.data(), 0);
}

int16_t AddTo(int16_t h, int32_t key, int64_t delta) {
  Rec r(32);
  int16_t st = NxRead(kOpGetEqual, h, &key, r.data(), 0);
  if (st != kOk) return st;
  r.Put<int64_t>(4, r.Get<int64_t>(4) + delta);
  return NxWrite(kOpUpdate, h, nullptr, r.data(), 0);
}

// A handle closed on leaving the scope.
struct Opened {
  explicit Opened(const std::string& path, int16_t mode = kModeNormal) : status(NxOpen(&h, path.c_str(), mode)) {}
  ~Opened() {
    if (status == kOk) NxClose(h);
  }
  int16_t h = 0;
  int16_t status;
};

using Amountmap = std::map<int32_t, int64_t>;

// Key -> amount of every record, read along the key; {-status: 0} when a
// read fails.
Amountmap Records(const std::string& path) {
  Opened f(path);
  if (f.status != kOk) return {{-f.status, 0}};
  Amountmap out;
  Rec r(32);
  uint8_t k[kMaxKeyLength + 1];
  int16_t st = NxRead(kOpGetFirst, f.h, k, r.data(), 32);
  for (; st == kOk; st = NxRead(kOpGetNext, f.h, k, r.data(), 32)) out[r.Get<int32_t>(0)] = r.Get<int64_t>(4);
  if (st != kEndOfFile) return {{-st, 0}};
  return out;
}

int16_t Fill(const std::string& path, const Amountmap& records) {
  Opened f(path);
  if (f.status != kOk) return f.status;
  for (const auto& [k, v] : records)
    if (int16_t st = Insert(f.h, k, v)) return st;
  return kOk;
}

// Runs fn in a child process; the child's wait status.
int InChild(const std::function<int()>& fn) {
  NxIdle();
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

// ---- Creating a folder's database -------------------------------------------

// A process killed while it built a folder's database leaves it under its
// own name; the next creation removes it, but never one a live process is
// still building.
TEST(NewDatabase, LeftoversOfAKilledCreationAreRemovedByTheNextOne) {
  nxtest::TempDir dir;
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string gone = ".nexdb.new" + std::to_string(dead);
  const std::string alive = ".nexdb.new" + std::to_string(getppid());
  for (const std::string& name : {gone, gone + "-wal", gone + "-shm", alive, std::string(".nexdb.newer")})
    nxtest::WriteBytes(dir.File(name), std::string(100, 7));
  ASSERT_EQ(Amounts().Create(dir.File("A.DB")), kOk);
  NxIdle();
  std::vector<std::string> left;
  for (const std::string& name : dir.Entries())
    if (name.rfind(".nexdb.", 0) == 0) left.push_back(name);
  EXPECT_EQ(left, (std::vector<std::string>{".nexdb.new" + std::to_string(getppid()), ".nexdb.newer"}));
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), std::vector<std::string>{"A.DB"});
}

// ---- Data files as a whole -----------------------------------------------

class FolderOps : public ::testing::Test {
 protected:
  void SetUp() override {
    a = dir.File("A.DB");
    b = dir.File("B.DB");
    ASSERT_EQ(Amounts().Create(a), kOk);
    ASSERT_EQ(Amounts().Create(b), kOk);
    ASSERT_EQ(Fill(a, {{1, 10}, {2, 20}, {3, 30}}), kOk);
    ASSERT_EQ(Fill(b, {{7, 70}}), kOk);
    NxIdle();
  }

 public:
  std::string P(const std::string& name) const { return dir.File(name); }
  std::string Q(const std::string& name) const { return other.File(name); }
  nxtest::TempDir dir, other;
  std::string a, b;
};

TEST_F(FolderOps, NamesMatchInAnyLetterCase) {
  std::string ledger = P("Ledger.DB");
  ASSERT_EQ(Amounts().Create(ledger), kOk);
  ASSERT_EQ(Fill(ledger, {{1, 5}}), kOk);
  EXPECT_EQ(Amounts().Create(P("LEDGER.DB")), kFileExists);
  for (const char* name : {"Ledger.DB", "LEDGER.DB", "ledger.db", "lEdGeR.dB"}) {
    EXPECT_EQ(NxExists(P(name).c_str()), kOk) << name;
    EXPECT_EQ(Records(P(name)), (Amountmap{{1, 5}})) << name;
    int64_t bytes = 0;
    int32_t records = 0;
    EXPECT_EQ(NxFileSize(P(name).c_str(), &bytes, &records), kOk) << name;
    EXPECT_EQ(records, 1) << name;
  }
  // Listed as created.
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "B.DB", "Ledger.DB"}));
  EXPECT_EQ(NxDelete(P("lEDGER.db").c_str()), kOk);
  EXPECT_EQ(NxExists(ledger.c_str()), kFileNotFound);
}

TEST_F(FolderOps, SizeCopyRenameDeleteAndList) {
  int64_t small = 0, large = 0;
  int32_t records = 0;
  ASSERT_EQ(NxFileSize(a.c_str(), &small, &records), kOk);
  EXPECT_GT(small, 0);
  EXPECT_EQ(records, 3);
  Amountmap many;
  for (int32_t k = 100; k < 600; ++k) many[k] = k;
  ASSERT_EQ(Fill(a, many), kOk);
  ASSERT_EQ(NxFileSize(P("a.db").c_str(), &large, &records), kOk);
  EXPECT_EQ(records, 503);
  EXPECT_GT(large, small + 500 * 32);
  Amountmap allOfA = Records(a);
  ASSERT_EQ(allOfA.size(), 503u);

  // Copies, in this folder and into another, are whole and independent.
  ASSERT_EQ(NxCopy(P("a.db").c_str(), P("Copy.DB").c_str()), kOk);
  ASSERT_EQ(NxCopy(a.c_str(), Q("A.DB").c_str()), kOk);
  EXPECT_EQ(Records(P("COPY.DB")), allOfA);
  EXPECT_EQ(Records(Q("A.DB")), allOfA);
  ASSERT_EQ(Fill(P("Copy.DB"), {{9999, 1}}), kOk);
  EXPECT_EQ(Records(a), allOfA);
  ASSERT_EQ(NxCopy(b.c_str(), P("COPY.db").c_str(), 1), kOk);
  EXPECT_EQ(Records(P("Copy.DB")), (Amountmap{{7, 70}}));

  // Renamed within the folder and out of it.
  ASSERT_EQ(NxRename(P("b.db").c_str(), P("Renamed.DB").c_str()), kOk);
  EXPECT_EQ(NxExists(b.c_str()), kFileNotFound);
  EXPECT_EQ(Records(P("RENAMED.DB")), (Amountmap{{7, 70}}));
  ASSERT_EQ(NxRename(P("renamed.db").c_str(), Q("Moved.DB").c_str()), kOk);
  EXPECT_EQ(NxExists(P("Renamed.DB").c_str()), kFileNotFound);
  EXPECT_EQ(Records(Q("Moved.DB")), (Amountmap{{7, 70}}));

  // A deleted name can be created again, empty.
  ASSERT_EQ(NxDelete(P("COPY.DB").c_str()), kOk);
  EXPECT_EQ(NxExists(P("Copy.DB").c_str()), kFileNotFound);
  ASSERT_EQ(Amounts().Create(P("Copy.DB")), kOk);
  EXPECT_EQ(Records(P("Copy.DB")), Amountmap{});

  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "Copy.DB"}));
  EXPECT_EQ(nxtest::ListFiles(other.Path()), (std::vector<std::string>{"A.DB", "Moved.DB"}));
  for (const std::string& p : {a, P("Copy.DB"), Q("A.DB"), Q("Moved.DB")}) EXPECT_EQ(NxVerify(p.c_str()), kOk) << p;
  nxtest::ExpectOnlyFolderDatabase(dir);
  nxtest::ExpectOnlyFolderDatabase(other);
}

struct Refusal {
  const char* name;
  std::function<int16_t(FolderOps&)> op;
  int16_t status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

std::vector<Refusal> Refusals() {
  using F = FolderOps;
  return {
      {"ExistsMissing", [](F& f) { return NxExists(f.P("MISSING.DB").c_str()); }, kFileNotFound},
      {"ExistsInFolderWithoutDatabase", [](F& f) { return NxExists(f.Q("A.DB").c_str()); }, kFileNotFound},
      {"ExistsPlainFile",
       [](F& f) {
         nxtest::WriteBytes(f.P("PLAIN.DB"), "a plain file\n");
         int16_t st = NxExists(f.P("plain.db").c_str());
         unlink(f.P("PLAIN.DB").c_str());
         return st;
       },
       kNotRecordManagerFile},
      {"DeleteMissing", [](F& f) { return NxDelete(f.P("MISSING.DB").c_str()); }, kFileNotFound},
      {"DeleteOpen",
       [](F& f) {
         Opened o(f.a);
         return NxDelete(f.P("a.db").c_str());
       },
       kFileLocked},
      // A removal inside a transaction is part of it: the abort brings the file back.
      {"DeleteInsideAbortedTransaction",
       [](F& f) {
         NxBegin();
         int16_t st = NxDelete(f.a.c_str());
         NxAbort();
         return st;
       },
       kOk},
      {"RenameOntoExisting", [](F& f) { return NxRename(f.a.c_str(), f.P("b.db").c_str()); }, kFileExists},
      {"RenameMissing", [](F& f) { return NxRename(f.P("MISSING.DB").c_str(), f.P("C.DB").c_str()); }, kFileNotFound},
      {"RenameOpen",
       [](F& f) {
         Opened o(f.P("A.db"));
         return NxRename(f.a.c_str(), f.P("C.DB").c_str());
       },
       kFileLocked},
      {"RenameOpenToOtherFolder",
       [](F& f) {
         Opened o(f.a);
         return NxRename(f.a.c_str(), f.Q("C.DB").c_str());
       },
       kFileLocked},
      {"CopyOntoExisting", [](F& f) { return NxCopy(f.a.c_str(), f.P("B.db").c_str()); }, kFileExists},
      {"CopyOverOpenTarget",
       [](F& f) {
         Opened o(f.b);
         return NxCopy(f.a.c_str(), f.P("b.DB").c_str(), 1);
       },
       kFileLocked},
      {"CopyMissing", [](F& f) { return NxCopy(f.P("MISSING.DB").c_str(), f.P("C.DB").c_str()); }, kFileNotFound},
      {"SizeOfMissing",
       [](F& f) {
         int64_t bytes = 0;
         int32_t records = 0;
         return NxFileSize(f.P("MISSING.DB").c_str(), &bytes, &records);
       },
       kFileNotFound},
      {"ListFolderWithoutDatabase",
       [](F& f) {
         char names[256];
         int32_t count = 0;
         return NxListFiles(f.other.Path().c_str(), names, sizeof names, &count);
       },
       kFileNotFound},
      {"ListIntoShortBuffer",
       [](F& f) {
         char names[4];
         int32_t count = 0;
         int16_t st = NxListFiles(f.dir.Path().c_str(), names, sizeof names, &count);
         return count == 2 ? st : int16_t(-1);
       },
       kDataBufferLength},
  };
}

class Refused : public FolderOps, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, GivesItsStatusAndChangesNothing) {
  EXPECT_EQ(GetParam().op(*this), GetParam().status);
  EXPECT_EQ(Records(a), (Amountmap{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(Records(b), (Amountmap{{7, 70}}));
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "B.DB"}));
  EXPECT_EQ(NxExists(P("C.DB").c_str()), kFileNotFound);
  EXPECT_EQ(other.Entries(), std::vector<std::string>{});
  EXPECT_EQ(NxVerify(a.c_str()), kOk);
}

INSTANTIATE_TEST_SUITE_P(Files, Refused, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file rebuilt under a work name takes the place of the one it was read
// from in one transaction: both were open and closed again inside it, and the
// swap is all or nothing.
// A mark stays until the folder holds another data file under a name:
// each way one comes in drops it, inside or outside a transaction; writing
// records does not.
TEST_F(FolderOps, MarksLastUntilADataFileComesIntoTheFolder) {
  const std::string folder = dir.Path();
  // A transaction writes one folder: what comes from another comes alone.
  struct Coming {
    bool inTransaction;
    std::function<int16_t()> comes;
  };
  const Coming comings[] = {
      {true, [&] { return Amounts().Create(P("New.DB")); }},
      {true, [&] { return NxCopy(a.c_str(), P("Copy.DB").c_str()); }},
      {true, [&] { return NxCopy(b.c_str(), P("A.DB").c_str(), 1); }},
      {false, [&] { return NxCopy(Q("Elsewhere.DB").c_str(), P("Brought.DB").c_str()); }},
      {false, [&] { return NxRename(Q("Moved.DB").c_str(), P("Moved.DB").c_str()); }},
      {true, [&] { return NxRename(b.c_str(), P("Renamed.DB").c_str()); }},
  };
  ASSERT_EQ(Amounts().Create(Q("Elsewhere.DB")), kOk);
  ASSERT_EQ(Amounts().Create(Q("Moved.DB")), kOk);
  EXPECT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kKeyNotFound) << "a folder made anew has none";
  int i = 0;
  for (const Coming& c : comings) {
    SCOPED_TRACE(i++);
    ASSERT_EQ(NxFolderMark(folder.c_str(), "done", kMarkSet), kOk);
    ASSERT_EQ(NxFolderMark((folder + "/").c_str(), "DONE", kMarkGet), kOk);
    ASSERT_EQ(Fill(a, {{50 + i, 1}}), kOk);
    ASSERT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kOk) << "records written keep it";
    if (c.inTransaction) {
      ASSERT_EQ(NxBegin(), kOk);
    }
    const int16_t came = c.comes();
    if (c.inTransaction) {
      EXPECT_EQ(NxEnd(), kOk);
    }
    ASSERT_EQ(came, kOk);
    EXPECT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kKeyNotFound);
  }

  // Set and cleared inside a transaction: its end decides.
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(NxFolderMark(folder.c_str(), "done", kMarkSet), kOk);
  EXPECT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kOk);
  NxAbort();
  EXPECT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kKeyNotFound);
  ASSERT_EQ(NxFolderMark(folder.c_str(), "done", kMarkSet), kOk);
  ASSERT_EQ(NxFolderMark(folder.c_str(), "other", kMarkSet), kOk);
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(NxFolderMark(folder.c_str(), "done", kMarkClear), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(NxFolderMark(folder.c_str(), "done", kMarkGet), kKeyNotFound);
  EXPECT_EQ(NxFolderMark(folder.c_str(), "other", kMarkGet), kOk);
  EXPECT_EQ(nxtest::ListFiles(folder), (std::vector<std::string>{"A.DB", "Brought.DB", "Copy.DB", "Moved.DB", "New.DB",
                                                                 "Renamed.DB"}))
      << "marks are no data files";
}

TEST_F(FolderOps, FilesClosedInsideATransactionAreSwappedWithIt) {
  const std::string work = P("A.NEW");
  auto rebuild = [&]() -> int16_t {
    if (int16_t st = NxBegin()) return st;
    int16_t st = Amounts().Create(work);
    if (st == kOk) {
      Opened from(a, kModeExclusive);
      Opened to(work);
      st = from.status != kOk ? from.status : to.status;
      Rec r(32);
      for (int16_t rd = st == kOk ? NxRead(kOpStepFirst, from.h, nullptr, r.data(), 0) : kEndOfFile; rd == kOk && st == kOk;
           rd = NxRead(kOpStepNext, from.h, nullptr, r.data(), 0)) {
        r.Put<int64_t>(4, r.Get<int64_t>(4) + 1);
        st = NxWrite(kOpInsert, to.h, nullptr, r.data(), 0);
      }
    }
    if (st == kOk) st = NxDelete(a.c_str());
    if (st == kOk) st = NxRename(work.c_str(), a.c_str());
    if (st != kOk) {
      NxAbort();
      return st;
    }
    return NxEnd();
  };
  // The removal is A.DB's first write, the rename onto its name the second.
  ASSERT_EQ(NxFaultSet("A.DB", kFaultWrite, 2, kDiskFull), kOk);
  EXPECT_EQ(rebuild(), kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Records(a), (Amountmap{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(NxExists(work.c_str()), kFileNotFound);

  EXPECT_EQ(rebuild(), kOk);
  EXPECT_EQ(Records(a), (Amountmap{{1, 11}, {2, 21}, {3, 31}}));
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "B.DB"}));
  EXPECT_EQ(NxVerify(a.c_str()), kOk);
  // A handle still open inside the transaction keeps the file in place.
  ASSERT_EQ(NxBegin(), kOk);
  {
    Opened held(b);
    EXPECT_EQ(NxDelete(b.c_str()), kFileLocked);
  }
  EXPECT_EQ(NxAbort(), kOk);
}

TEST_F(FolderOps, FileOpenInAnotherProcessIsNeitherDeletedNorReplaced) {
  std::string pa = a, pb = b;
  Peer peer([pa, pb](Peer& self) {
    int16_t ha = 0, hb = 0;
    PEER_CHECK(NxOpen(&ha, pa.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxOpen(&hb, pb.c_str(), kModeNormal) == kOk);
    self.Send('o');
    PEER_CHECK(self.Recv() == 'c');
    PEER_CHECK(NxClose(ha) == kOk);
    self.Send('c');
    self.Recv(30000);  // killed here, B still open
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  EXPECT_EQ(NxDelete(a.c_str()), kFileLocked);
  EXPECT_EQ(NxRename(a.c_str(), P("C.DB").c_str()), kFileLocked);
  EXPECT_EQ(NxCopy(b.c_str(), a.c_str(), 1), kFileLocked);
  EXPECT_EQ(Amounts().Create(a, 1), kFileLocked);
  EXPECT_EQ(Records(a), (Amountmap{{1, 10}, {2, 20}, {3, 30}}));
  peer.Send('c');
  ASSERT_EQ(peer.Recv(), 'c');
  EXPECT_EQ(NxDelete(a.c_str()), kOk);
  EXPECT_EQ(NxDelete(b.c_str()), kFileLocked);
  // What a dead process had open is free again.
  peer.Kill();
  EXPECT_EQ(NxDelete(b.c_str()), kOk);
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), std::vector<std::string>{});
}

// ---- Whole files between the two engines ----------------------------------

// Key -> position of every record.
std::map<int32_t, uint32_t> Positions(const std::string& path) {
  Opened f(path);
  std::map<int32_t, uint32_t> out;
  Rec r(32);
  for (int16_t st = NxRead(kOpStepFirst, f.h, nullptr, r.data(), 0); st == kOk;
       st = NxRead(kOpStepNext, f.h, nullptr, r.data(), 0)) {
    uint32_t pos = 0;
    NxPosition(kOpGetPosition, f.h, &pos);
    out[r.Get<int32_t>(0)] = pos;
  }
  return out;
}

// Keys in the order of the second key (a group at 21, duplicates in the order
// they came).
std::vector<int32_t> ByGroup(const std::string& path) {
  Opened f(path);
  std::vector<int32_t> out;
  if (NxSetDefaults(f.h, 1, -1) != kOk) return {-1};
  Rec r(32);
  uint8_t k[16];
  for (int16_t st = NxRead(kOpGetFirst, f.h, k, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, f.h, k, r.data(), 0))
    out.push_back(r.Get<int32_t>(0));
  return out;
}

// Copies and moves from a folder of one engine into a folder of the other
// (or into another company on the server), and within the source folder.
class AcrossEngines : public ::testing::TestWithParam<std::pair<nxtest::Engine, nxtest::Engine>> {
 protected:
  void SetUp() override {
    for (auto [engine, folder] : {std::pair{GetParam().first, &from}, std::pair{GetParam().second, &to}}) {
      if (engine != nxtest::Engine::kServer) continue;
      std::string why;
      ASSERT_TRUE(pgtest::Ready(&why)) << why;
      ASSERT_TRUE(nxtest::LinkToServer(*folder));
    }
    a = from.File("A.DB");
    b = from.File("B.DB");
    Layout grouped = Amounts();
    grouped.Key({Seg(21, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger)});
    ASSERT_EQ(grouped.Create(a), kOk);
    ASSERT_EQ(Amounts().Create(b), kOk);
    Opened f(a);
    for (int32_t key = 1; key <= 5; ++key) {
      Rec r(32);
      r.Put<int32_t>(0, key).Put<int64_t>(4, key * 10).Put<int32_t>(20, key % 2);
      ASSERT_EQ(NxWrite(kOpInsert, f.h, nullptr, r.data(), 0), kOk);
    }
    // 1 moves to the end of group 0, and the highest position given is no record's.
    int32_t one = 1;
    Rec r(32);
    ASSERT_EQ(NxRead(kOpGetEqual, f.h, &one, r.data(), 0), kOk);
    r.Put<int32_t>(20, 0);
    ASSERT_EQ(NxWrite(kOpUpdate, f.h, nullptr, r.data(), 0), kOk);
    int32_t four = 4;
    ASSERT_EQ(NxRead(kOpGetEqual, f.h, &four, r.data(), 0), kOk);
    ASSERT_EQ(NxWrite(kOpDelete, f.h, nullptr, r.data(), 0), kOk);
    ASSERT_EQ(Fill(b, {{7, 70}}), kOk);
  }
  nxtest::TempDir from, to;
  std::string a, b;
};

INSTANTIATE_TEST_SUITE_P(Engines, AcrossEngines,
                         ::testing::Values(std::pair{nxtest::Engine::kLocal, nxtest::Engine::kServer},
                                           std::pair{nxtest::Engine::kServer, nxtest::Engine::kLocal},
                                           std::pair{nxtest::Engine::kServer, nxtest::Engine::kServer}),
                         [](const auto& info) {
                           auto name = [](nxtest::Engine e) { return e == nxtest::Engine::kLocal ? "Local" : "Server"; };
                           return std::string(name(info.param.first)) + "To" + name(info.param.second);
                         });

// The number of keys NxStat gives for a file.
int16_t KeyCount(const std::string& path) {
  Opened f(path);
  uint8_t stat[1024] = {};
  uint16_t got = 0;
  NxStat(f.h, stat, sizeof stat, &got);
  int16_t n = -1;
  std::memcpy(&n, stat + 4, 2);
  return n;
}

TEST_P(AcrossEngines, CopiesAndMovesKeepRecordsPositionsAndDuplicateOrder) {
  // A folder's file may carry a supplemental key: a server keeps those with
  // the handle that makes them, so a copy onto one leaves it out.
  int16_t keys = 2;
  if (GetParam().first == nxtest::Engine::kLocal) {
    Opened f(a);
    NxKeySpec amount = Seg(5, 8, kKeyDuplicates, kTypeInteger);
    ASSERT_EQ(NxSupIndexCreate(f.h, 16, &amount), kOk);
    keys = 3;
  }
  ASSERT_EQ(KeyCount(a), keys);
  const Amountmap allOfA{{1, 10}, {2, 20}, {3, 30}, {5, 50}};
  const std::vector<int32_t> groups = ByGroup(a);
  ASSERT_EQ(groups, (std::vector<int32_t>{2, 1, 3, 5}));
  const auto positions = Positions(a);
  for (const std::string& copy : {to.File("A.DB"), from.File("Same.DB")}) {
    ASSERT_EQ(NxCopy(a.c_str(), copy.c_str()), kOk) << copy;
    EXPECT_EQ(Records(copy), allOfA) << copy;
    EXPECT_EQ(Positions(copy), positions) << copy;
    EXPECT_EQ(ByGroup(copy), groups) << copy;
    EXPECT_EQ(KeyCount(copy), copy.rfind(to.Path(), 0) == 0 && GetParam().second == nxtest::Engine::kServer ? 2 : keys)
        << copy;
    EXPECT_EQ(NxVerify(copy.c_str()), kOk) << copy;
    // The copy goes on from the source's positions and is a file of its own.
    ASSERT_EQ(Fill(copy, {{9, 90}}), kOk);
    EXPECT_GT(Positions(copy)[9], 5u) << copy;
    EXPECT_EQ(Records(a), allOfA);
  }

  // Refused as in one folder, changing nothing.
  const std::string target = to.File("A.DB");
  EXPECT_EQ(NxCopy(b.c_str(), target.c_str()), kFileExists);
  EXPECT_EQ(NxCopy(from.File("MISSING.DB").c_str(), to.File("M.DB").c_str()), kFileNotFound);
  {
    Opened held(target);
    EXPECT_EQ(NxCopy(b.c_str(), target.c_str(), 1), kFileLocked);
    Opened source(b);
    EXPECT_EQ(NxRename(b.c_str(), to.File("X.DB").c_str()), kFileLocked);
  }
  EXPECT_EQ(Records(target).count(9), 1u);
  ASSERT_EQ(NxCopy(b.c_str(), target.c_str(), 1), kOk);
  EXPECT_EQ(Records(target), (Amountmap{{7, 70}}));

  // A copy inside a transaction is part of it.
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(NxCopy(a.c_str(), to.File("T.DB").c_str()), kOk);
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_EQ(NxExists(to.File("T.DB").c_str()), kFileNotFound);

  // A move whose removal fails takes its copy back; then it goes, and back again.
  ASSERT_EQ(NxFaultSet("b.db", kFaultWrite, 1, kDiskFull), kOk);
  EXPECT_EQ(NxRename(b.c_str(), to.File("Moved.DB").c_str()), kDiskFull);
  NxFaultClear();
  EXPECT_EQ(NxExists(to.File("Moved.DB").c_str()), kFileNotFound);
  EXPECT_EQ(Records(b), (Amountmap{{7, 70}}));
  ASSERT_EQ(NxRename(b.c_str(), to.File("Moved.DB").c_str()), kOk);
  EXPECT_EQ(NxExists(b.c_str()), kFileNotFound);
  ASSERT_EQ(NxRename(to.File("moved.db").c_str(), from.File("Back.DB").c_str()), kOk);
  EXPECT_EQ(Records(from.File("BACK.DB")), (Amountmap{{7, 70}}));

  EXPECT_EQ(nxtest::ListFiles(from.Path()), (std::vector<std::string>{"A.DB", "Back.DB", "Same.DB"}));
  EXPECT_EQ(nxtest::ListFiles(to.Path()), (std::vector<std::string>{"A.DB"}));
  for (const std::string& p : {a, from.File("Back.DB"), target}) EXPECT_EQ(NxVerify(p.c_str()), kOk) << p;
}

// A ledger in one file: entries 1.. and, at key 0, their running total.
int16_t PostEntry(int16_t h, int32_t key, int64_t amount) {
  int16_t st = NxBegin();
  if (st == kOk) st = Insert(h, key, amount);
  if (st == kOk) st = AddTo(h, 0, amount);
  if (st != kOk) {
    NxAbort();
    return st;
  }
  return NxEnd();
}

// "" when the total at key 0 is the sum of the other records.
std::string Unbalanced(const Amountmap& recs) {
  if (recs.empty() || recs.begin()->first != 0) return "no total record";
  int64_t sum = 0;
  for (const auto& [k, v] : recs)
    if (k != 0) sum += v;
  if (sum == recs.begin()->second) return "";
  return "total " + std::to_string(recs.begin()->second) + " but entries add up to " + std::to_string(sum) + " in " +
         std::to_string(recs.size() - 1) + " entries";
}

TEST_F(FolderOps, CopyWhileAnotherProcessWritesIsOneConsistentState) {
  std::string ledger = P("LEDGER.DB");
  ASSERT_EQ(Amounts().Create(ledger), kOk);
  ASSERT_EQ(Fill(ledger, {{0, 0}}), kOk);
  NxIdle();
  Peer peer([ledger](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, ledger.c_str(), kModeNormal) == kOk);
    for (int32_t key = 1; key <= 20000; ++key) {
      PEER_CHECK(PostEntry(h, key, key % 97 + 1) == kOk);
      if (key % 20 == 0) self.Send('t');
      if (key % 5 == 0 && self.Recv(0) == 'Q') break;
    }
    NxClose(h);
    return 0;
  });
  size_t lastSize = 0;
  for (int n = 0; n < 8; ++n) {
    ASSERT_EQ(peer.Recv(), 't') << "the writer stopped";
    std::string copy = n % 2 ? Q("COPY" + std::to_string(n) + ".DB") : P("COPY" + std::to_string(n) + ".DB");
    ASSERT_EQ(NxCopy(ledger.c_str(), copy.c_str()), kOk) << n;
    EXPECT_EQ(NxVerify(copy.c_str()), kOk) << n;
    Amountmap recs = Records(copy);
    EXPECT_EQ(Unbalanced(recs), "") << "copy " << n;
    EXPECT_GE(recs.size(), lastSize) << "copy " << n;
    lastSize = recs.size();
  }
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_GT(lastSize, 1u);
  EXPECT_EQ(Unbalanced(Records(ledger)), "");
}

// ---- Failed and killed transactions over four files ----------------------

const std::vector<std::string> kFour = {"GL.DB", "AR.DB", "AP.DB", "INV.DB"};

// In each of the four files: insert key 50 (amount 5), add 1 to key 1 (100).
// The step that failed (writes 1..8, the commit 9; 0 none) and its status.
// A failed write aborts the transaction, as callers do.
std::pair<int, int16_t> PostToFour(const nxtest::TempDir& dir) {
  int16_t h[4] = {};
  int16_t st = kOk;
  for (int i = 0; i < 4 && st == kOk; ++i) st = NxOpen(&h[i], dir.File(kFour[i]).c_str(), kModeNormal);
  int step = 0;
  if (st == kOk) st = NxBegin();
  for (int i = 0; i < 4 && st == kOk; ++i) {
    ++step;
    st = Insert(h[i], 50, 5);
    if (st != kOk) break;
    ++step;
    st = AddTo(h[i], 1, 1);
  }
  if (st != kOk) {
    NxAbort();
  } else {
    step = 9;
    st = NxEnd();
    if (st == kOk) step = 0;
  }
  for (int16_t x : h)
    if (x) NxClose(x);
  return {step, st};
}

// How many of the four files hold the change; -1 when one holds part of it
// or cannot be read.
int Changed(const nxtest::TempDir& dir) {
  int n = 0;
  for (const std::string& name : kFour) {
    Amountmap recs = Records(dir.File(name));
    if (recs == Amountmap{{1, 101}, {2, 200}, {50, 5}})
      ++n;
    else if (recs != Amountmap{{1, 100}, {2, 200}})
      return -1;
  }
  return n;
}

struct Fault {
  std::string label;
  const char* file;  // null: every file
  int16_t kind;
  int32_t nth;
  int16_t status;
  int failStep;  // 0: the fault never applies
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.label; }

std::vector<Fault> Faults() {
  std::vector<Fault> v;
  for (int32_t nth = 1; nth <= 8; ++nth)
    v.push_back({"Write" + std::to_string(nth), nullptr, kFaultWrite, nth, nth % 2 ? kIoError : kDiskFull, nth});
  v.push_back({"Commit", nullptr, kFaultCommit, 1, kIoError, 9});
  // Counted per file, the name in any letter case: AP's writes are steps 5 and 6.
  v.push_back({"FirstWriteOnAP", "ap.db", kFaultWrite, 1, kIoError, 5});
  v.push_back({"SecondWriteOnAP", "Ap.Db", kFaultWrite, 2, kDiskFull, 6});
  v.push_back({"CommitOnINV", "inv.db", kFaultCommit, 1, kDiskFull, 9});
  v.push_back({"CommitOnAnotherFile", "OTHER.DB", kFaultCommit, 1, kIoError, 0});
  return v;
}

// Each fault on both engines.
class FourFiles : public ::testing::TestWithParam<std::tuple<Fault, nxtest::Engine>> {
 protected:
  void SetUp() override {
    if (std::get<1>(GetParam()) == nxtest::Engine::kServer) {
      std::string why;
      ASSERT_TRUE(pgtest::Ready(&why)) << why;
      ASSERT_TRUE(nxtest::LinkToServer(dir));
    }
    for (const std::string& name : kFour) {
      ASSERT_EQ(Amounts().Create(dir.File(name)), kOk);
      ASSERT_EQ(Fill(dir.File(name), {{1, 100}, {2, 200}}), kOk);
    }
    ASSERT_EQ(Amounts().Create(dir.File("OTHER.DB")), kOk);
    NxIdle();
  }
  void TearDown() override { NxFaultClear(); }
  void ExpectEveryFileVerifies() {
    for (const std::string& name : kFour) EXPECT_EQ(NxVerify(dir.File(name).c_str()), kOk) << name;
  }
  nxtest::TempDir dir;
};

TEST_P(FourFiles, FailedStepLeavesNoFileChanged) {
  const Fault& f = std::get<0>(GetParam());
  ASSERT_EQ(NxFaultSet(f.file, f.kind, f.nth, f.status), kOk);
  auto [step, st] = PostToFour(dir);
  NxFaultClear();
  EXPECT_EQ(step, f.failStep);
  if (f.failStep) {
    EXPECT_EQ(st, f.status);
  }
  EXPECT_EQ(Changed(dir), f.failStep ? 0 : 4);
  ExpectEveryFileVerifies();
  if (f.failStep == 0) return;
  // Without the fault the same transaction goes through.
  EXPECT_EQ(PostToFour(dir), std::make_pair(0, kOk));
  EXPECT_EQ(Changed(dir), 4);
}

TEST_P(FourFiles, KilledAtThatStepLeavesAllOrNone) {
  const Fault& f = std::get<0>(GetParam());
  const nxtest::TempDir& d = dir;
  int status = InChild([&f, &d] {
    if (NxFaultSet(f.file, f.kind, f.nth, kFaultKill) != kOk) return 90;
    return 100 + PostToFour(d).first;
  });
  if (f.failStep == 0) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 100) << Describe(status);
    EXPECT_EQ(Changed(dir), 4);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << Describe(status);
    int changed = Changed(dir);
    if (f.kind == kFaultWrite)
      EXPECT_EQ(changed, 0);
    else
      EXPECT_TRUE(changed == 0 || changed == 4) << changed << " of 4 files changed";
    // Nothing of the dead process stands in the way.
    if (changed == 0) {
      EXPECT_EQ(PostToFour(dir), std::make_pair(0, kOk));
      EXPECT_EQ(Changed(dir), 4);
    }
  }
  ExpectEveryFileVerifies();
}

std::string SeamSuffix(nxtest::Engine e) {
  return e == nxtest::Engine::kLocal ? "" : "OnServer";
}

INSTANTIATE_TEST_SUITE_P(Seam, FourFiles,
                         ::testing::Combine(::testing::ValuesIn(Faults()),
                                            ::testing::Values(nxtest::Engine::kLocal, nxtest::Engine::kServer)),
                         [](const auto& info) {
                           return std::get<0>(info.param).label + SeamSuffix(std::get<1>(info.param));
                         });

// A read fault trips once, on the named file's nth read only.
class ReadFault : public nxtest::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, ReadFault, NXTEST_ENGINES);

TEST_P(ReadFault, FailsTheNthReadOfTheNamedFileOnce) {
  for (const char* name : {"AP.DB", "OTHER.DB"}) {
    ASSERT_EQ(Amounts().Create(dir.File(name)), kOk);
    ASSERT_EQ(Fill(dir.File(name), {{1, 100}, {2, 200}, {3, 300}}), kOk);
  }
  const Amountmap all{{1, 100}, {2, 200}, {3, 300}};
  ASSERT_EQ(NxFaultSet("ap.db", kFaultRead, 2, kIoError), kOk);
  EXPECT_EQ(Records(dir.File("OTHER.DB")), all);
  EXPECT_EQ(Records(dir.File("AP.DB")), (Amountmap{{-kIoError, 0}}));
  EXPECT_EQ(Records(dir.File("AP.DB")), all);
  NxFaultClear();
  EXPECT_EQ(NxFaultSet(nullptr, 3, 1, kIoError), kInvalidOperation);
}

// ---- Killed at random moments ----------------------------------------------

// Entry files and a TOTAL file whose record 0 holds the sum of every entry's
// amount (at 4), the number of entries (at 12) and the number of
// transactions (at 20).
struct Books {
  std::string total;
  std::vector<std::string> entries;
};

[[noreturn]] void KeepPosting(const Books& books, uint32_t seed, int out) {
  int16_t ht = 0;
  std::vector<int16_t> he(books.entries.size());
  if (NxOpen(&ht, books.total.c_str(), kModeNormal) != kOk) _exit(2);
  std::vector<int32_t> next(he.size(), 1);
  for (size_t i = 0; i < he.size(); ++i) {
    if (NxOpen(&he[i], books.entries[i].c_str(), kModeNormal) != kOk) _exit(3);
    Rec r(32);
    int32_t k = 0;
    if (NxRead(kOpGetLast, he[i], &k, r.data(), 0) == kOk) next[i] = r.Get<int32_t>(0) + 1;
  }
  std::mt19937 rng(seed);
  for (int n = 0; n < 1000000; ++n) {
    if (NxBegin() != kOk) _exit(4);
    Rec t(32);
    int32_t zero = 0;
    if (NxRead(kOpGetEqual, ht, &zero, t.data(), 0) != kOk) _exit(5);
    int64_t total = t.Get<int64_t>(4), count = t.Get<int64_t>(12);
    int what = int(rng() % 10);
    if (what < 7) {
      for (int j = 0, m = 1 + int(rng() % he.size()); j < m; ++j) {
        size_t f = rng() % he.size();
        int64_t amount = int64_t(rng() % 2000) - 500;
        if (Insert(he[f], next[f]++, amount) != kOk) _exit(6);
        total += amount;
        ++count;
      }
    } else {
      size_t f = rng() % he.size();
      int32_t key = 1 + int32_t(rng() % uint32_t(next[f]));
      Rec r(32);
      int16_t st = NxRead(kOpGetEqual, he[f], &key, r.data(), 0);
      if (st == kOk) {
        int64_t old = r.Get<int64_t>(4);
        if (what < 9) {
          int64_t now = int64_t(rng() % 1000);
          r.Put<int64_t>(4, now);
          if (NxWrite(kOpUpdate, he[f], nullptr, r.data(), 0) != kOk) _exit(7);
          total += now - old;
        } else {
          if (NxWrite(kOpDelete, he[f], nullptr, nullptr, 0) != kOk) _exit(8);
          total -= old;
          --count;
        }
      } else if (st != kKeyNotFound) {
        _exit(9);
      }
    }
    int32_t stamp = t.Get<int32_t>(20) + 1;
    t.Put<int64_t>(4, total).Put<int64_t>(12, count).Put<int32_t>(20, stamp);
    if (NxWrite(kOpUpdate, ht, nullptr, t.data(), 0) != kOk) _exit(10);
    if (NxEnd() != kOk) _exit(11);
    if (write(out, &stamp, sizeof stamp) != sizeof stamp) _exit(12);
  }
  _exit(13);
}

TEST(RandomKills, BooksBalanceAfterEveryKill) {
  for (uint32_t seed : {11u, 22u, 33u}) {
    nxtest::TempDir dir;
    Books books{dir.File("TOTAL.DB"), {}};
    size_t files = 2 + seed % 3;  // with TOTAL, 3 to 5 files
    for (size_t i = 0; i < files; ++i) books.entries.push_back(dir.File("ENTRY" + std::to_string(i) + ".DB"));
    ASSERT_EQ(Amounts().Create(books.total), kOk);
    ASSERT_EQ(Fill(books.total, {{0, 0}}), kOk);
    for (const std::string& e : books.entries) ASSERT_EQ(Amounts().Create(e), kOk);
    std::mt19937 rng(seed);
    int32_t reported = 0;
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      NxIdle();
      pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        KeepPosting(books, rng() ^ uint32_t(round), fds[1]);
      }
      close(fds[1]);
      auto drain = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        int32_t stamps[512];
        ssize_t n = read(fds[0], stamps, sizeof stamps);
        if (n <= 0) return false;
        // Whole stamps only: a pipe write of 4 bytes is never split.
        for (ssize_t i = 0; i < n / ssize_t(sizeof(int32_t)); ++i) reported = std::max(reported, stamps[i]);
        return true;
      };
      // On a busy machine the poster may need a while to start: the kill
      // falls at a random point once it has finished its first transaction.
      int32_t before = reported;
      for (int waited = 0; reported == before && waited < 100; ++waited) drain(100);
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + rng() % 60);
      while (std::chrono::steady_clock::now() < until) drain(2);
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      while (drain(0)) {
      }
      close(fds[0]);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the poster stopped by itself: " << Describe(status);

      for (const std::string& e : books.entries) ASSERT_EQ(NxVerify(e.c_str()), kOk) << e;
      ASSERT_EQ(NxVerify(books.total.c_str()), kOk);
      int64_t sum = 0, count = 0;
      for (const std::string& e : books.entries) {
        Amountmap recs = Records(e);
        ASSERT_TRUE(recs.empty() || recs.begin()->first > 0) << "read of " << e << " failed";
        for (const auto& [k, v] : recs) sum += v;
        count += int64_t(recs.size());
      }
      Opened t(books.total);
      ASSERT_EQ(t.status, kOk);
      Rec r(32);
      int32_t zero = 0;
      ASSERT_EQ(NxRead(kOpGetEqual, t.h, &zero, r.data(), 0), kOk);
      EXPECT_EQ(r.Get<int64_t>(4), sum);
      EXPECT_EQ(r.Get<int64_t>(12), count);
      // Every transaction reported done is there (a later one may be too).
      EXPECT_GE(r.Get<int32_t>(20), reported);
    }
    EXPECT_GT(reported, 0) << "seed " << seed << ": no transaction finished in any round";
  }
}

// ---- Disk full -------------------------------------------------------------

class DiskFull : public ::testing::Test {
 protected:
  static constexpr int16_t kLength = 1000;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    char tmpl[] = "/tmp/nexdb_full_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no mount point";
    mountPoint = tmpl;
    if (mount("tmpfs", tmpl, "tmpfs", 0, "size=16m") != 0) GTEST_SKIP() << "tmpfs mount failed: " << strerror(errno);
    mounted = true;
    folder = mountPoint + "/CO";
    filler = mountPoint + "/filler";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    base = folder + "/BASE.DB";
    ASSERT_EQ(Amounts(kLength).Create(base), kOk);
    Opened f(base);
    ASSERT_EQ(f.status, kOk);
    for (int32_t k = 1; k <= 10; ++k) ASSERT_EQ(Insert(f.h, k, k, kLength), kOk);
  }
  void TearDown() override {
    NxFaultClear();
    // Detached: this process may still hold the folder's database open.
    if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
    if (!mountPoint.empty()) rmdir(mountPoint.c_str());
  }
  // Empties the database's log, then takes every byte left with a plain file.
  void FillUp() {
    NxIdle();
    {
      nxtest::RawDb db(folder + "/" + kFolderDatabase);
      ASSERT_EQ(db.CheckpointTruncate(), SQLITE_OK);
    }
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> chunk(65536, 'x');
    bool full = false;
    for (int i = 0; i < 4096 && !full; ++i) full = write(fd, chunk.data(), chunk.size()) < 0;
    for (int i = 0; i < 64 && !full; ++i) full = write(fd, chunk.data(), 1) < 0;
    close(fd);
    ASSERT_TRUE(full) << "the file system never filled up";
  }
  void MakeRoom() { ASSERT_EQ(unlink(filler.c_str()), 0); }
  int32_t Count() {
    Opened f(base);
    return f.status == kOk ? NxRecordCount(f.h) : -f.status;
  }

  std::string mountPoint, folder, filler, base;
  bool mounted = false;
};

TEST_F(DiskFull, TransactionOfManyRecordsIsWholeOrNotAtAll) {
  FillUp();
  // The first status that is not 0; 0 when all went through.
  auto post = [this]() -> int16_t {
    Opened f(base);
    if (f.status != kOk) return f.status;
    if (int16_t st = NxBegin()) return st;
    for (int32_t k = 1000; k < 3000; ++k) {
      if (int16_t st = Insert(f.h, k, k, kLength)) {
        NxAbort();
        return st;
      }
    }
    return NxEnd();
  };
  EXPECT_EQ(post(), kDiskFull);
  EXPECT_EQ(Count(), 10);
  EXPECT_EQ(NxVerify(base.c_str()), kOk);
  MakeRoom();
  EXPECT_EQ(post(), kOk);
  EXPECT_EQ(Count(), 2010);
  EXPECT_EQ(NxVerify(base.c_str()), kOk);
}

TEST_F(DiskFull, SetOfFilesCreatedInATransactionAppearsWholeOrNotAtAll) {
  const std::vector<std::string> names = {"ONE.DB", "TWO.DB", "THREE.DB", "FOUR.DB", "FIVE.DB"};
  Layout l = Amounts(kLength);
  l.Key({Seg(5, 8, kKeyDuplicates, kTypeInteger)}).Key({Seg(25, 40, kKeyDuplicates)});
  auto create = [&]() -> int16_t {
    if (int16_t st = NxBegin()) return st;
    for (const std::string& n : names) {
      if (int16_t st = l.Create(folder + "/" + n)) {
        NxAbort();
        return st;
      }
    }
    return NxEnd();
  };
  FillUp();
  EXPECT_EQ(create(), kDiskFull);
  for (const std::string& n : names) EXPECT_EQ(NxExists((folder + "/" + n).c_str()), kFileNotFound) << n;
  EXPECT_EQ(nxtest::ListFiles(folder), std::vector<std::string>{"BASE.DB"});
  EXPECT_EQ(Count(), 10);
  MakeRoom();
  EXPECT_EQ(create(), kOk);
  for (const std::string& n : names) EXPECT_EQ(NxVerify((folder + "/" + n).c_str()), kOk) << n;
  EXPECT_EQ(nxtest::ListFiles(folder).size(), names.size() + 1);
}

// ---- Two processes on one company folder --------------------------------

class OneFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.DB", "B.DB", "C.DB"}) {
      ASSERT_EQ(Amounts().Create(dir.File(name)), kOk);
      ASSERT_EQ(Fill(dir.File(name), {{1, 10}, {2, 20}, {3, 30}}), kOk);
    }
    NxIdle();
  }
  static int16_t Lock(int16_t h, int32_t key, int16_t bias = kLockSingleNoWait) {
    Rec r(32);
    int16_t st = NxRead(int16_t(kOpGetEqual + bias), h, &key, r.data(), 0);
    NxUnlock(kOpUnlockAll, h, 0);
    NxUnlock(kOpUnlockSingle, h, 0);
    return st;
  }
  nxtest::TempDir dir;
};

TEST_F(OneFolder, LocksAndExclusiveOpensOfOneFileLeaveTheOthersFree) {
  std::string pa = dir.File("A.DB"), pc = dir.File("C.DB");
  Peer peer([pa, pc](Peer& self) {
    int16_t ha = 0, hc = 0;
    PEER_CHECK(NxOpen(&ha, pa.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxOpen(&hc, pc.c_str(), kModeExclusive) == kOk);
    Rec r(32);
    int32_t key = 1;
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, ha, &key, r.data(), 0) == kOk);
    key = 2;
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, ha, &key, r.data(), 0) == kOk);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'U');
    PEER_CHECK(NxUnlock(kOpUnlockSingle, ha, 0) == kOk);
    PEER_CHECK(NxUnlock(kOpUnlockAll, ha, 0) == kOk);
    PEER_CHECK(NxClose(hc) == kOk);
    self.Send('u');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  Opened a(dir.File("a.db")), b(dir.File("B.DB"));
  ASSERT_EQ(a.status, kOk);
  ASSERT_EQ(b.status, kOk);
  EXPECT_EQ(Lock(a.h, 1), kRecordLocked);
  EXPECT_EQ(Lock(a.h, 2, kLockMultipleNoWait), kRecordLocked);
  EXPECT_EQ(Lock(a.h, 3), kOk);
  // The same records of another file of the folder are free.
  EXPECT_EQ(Lock(b.h, 1), kOk);
  EXPECT_EQ(Lock(b.h, 2, kLockMultipleNoWait), kOk);
  EXPECT_EQ(Opened(dir.File("C.DB")).status, kFileLocked);
  EXPECT_EQ(Opened(dir.File("c.db"), kModeReadOnly).status, kFileLocked);
  peer.Send('U');
  ASSERT_EQ(peer.Recv(), 'u');
  EXPECT_EQ(Lock(a.h, 1), kOk);
  EXPECT_EQ(Lock(a.h, 2, kLockMultipleNoWait), kOk);
  EXPECT_EQ(Opened(dir.File("C.DB")).status, kOk);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
}

TEST_F(OneFolder, WriterInsideATransactionNeverHoldsUpReaders) {
  std::string pa = dir.File("A.DB"), pb = dir.File("B.DB");
  Peer peer([pa, pb](Peer& self) {
    int16_t ha = 0, hb = 0;
    PEER_CHECK(NxOpen(&ha, pa.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxOpen(&hb, pb.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxBegin() == kOk);
    PEER_CHECK(AddTo(ha, 1, 89) == kOk);
    PEER_CHECK(Insert(hb, 9, 90) == kOk);
    Rec r(32);
    int32_t key = 3;
    PEER_CHECK(NxRead(kOpGetEqual, ha, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxWrite(kOpDelete, ha, nullptr, nullptr, 0) == kOk);
    self.Send('w');
    PEER_CHECK(self.Recv() == 'e');
    PEER_CHECK(NxEnd() == kOk);
    self.Send('e');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'w');
  const Amountmap before{{1, 10}, {2, 20}, {3, 30}};
  // Twice: once fresh, once after any kept snapshot has run out.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Records(dir.File("A.DB")), before) << "pass " << pass;
    EXPECT_EQ(Records(dir.File("B.DB")), before) << "pass " << pass;
    EXPECT_EQ(Records(dir.File("C.DB")), before) << "pass " << pass;
    int64_t bytes = 0;
    int32_t records = 0;
    EXPECT_EQ(NxFileSize(dir.File("B.DB").c_str(), &bytes, &records), kOk);
    EXPECT_EQ(records, 3);
    EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "B.DB", "C.DB"}));
    NxIdle();
    usleep(200000);
  }
  peer.Send('e');
  ASSERT_EQ(peer.Recv(), 'e');
  NxIdle();
  EXPECT_EQ(Records(dir.File("A.DB")), (Amountmap{{1, 99}, {2, 20}}));
  EXPECT_EQ(Records(dir.File("B.DB")), (Amountmap{{1, 10}, {2, 20}, {3, 30}, {9, 90}}));
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
}

// A folder's database small enough for the page cache is read through it;
// one that outgrows it in a session is read through the memory map from
// then on. Each commit, its own or another process's, shows at once either way.
TEST_F(OneFolder, ADatabaseThatOutgrowsTheCacheShowsEveryCommit) {
  const std::string big = dir.File("BIG.DB");
  constexpr int32_t kLength = 1024;
  ASSERT_EQ(Amounts(kLength).Create(big), kOk);
  NxIdle();  // opened again below on a database the cache holds
  auto put = [](int16_t h, int16_t op, int32_t key, int64_t amount) {
    Rec r(kLength);
    for (int32_t i = 20; i < kLength; ++i) r.Put<uint8_t>(i, uint8_t(key + i) | 1);  // no zero runs to leave out
    r.Put<int32_t>(0, key).Put<int64_t>(4, amount);
    return NxWrite(op, h, nullptr, r.data(), 0);
  };
  auto amountOf = [](int16_t h, int32_t key) {
    Rec r(kLength);
    return NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk ? r.Get<int64_t>(4) : int64_t(-1);
  };
  constexpr int32_t kRecords = 6000;  // about 7 MB, past the 4 MB cache
  {
    Opened f(big);
    ASSERT_EQ(f.status, kOk);
    for (int32_t key = 1; key <= kRecords;) {
      ASSERT_EQ(NxBegin(), kOk);
      for (int n = 0; n < 500 && key <= kRecords; ++n, ++key) ASSERT_EQ(put(f.h, kOpInsert, key, key), kOk);
      ASSERT_EQ(NxEnd(), kOk);
      // Records of the first commit, read after each later one.
      ASSERT_EQ(amountOf(f.h, 1), 1) << "after key " << key;
    }
    Rec r(kLength);
    int32_t key = 7;
    ASSERT_EQ(NxRead(kOpGetEqual, f.h, &key, r.data(), 0), kOk);
    ASSERT_EQ(put(f.h, kOpUpdate, 7, 700), kOk);
    EXPECT_EQ(amountOf(f.h, 7), 700);
  }
  Peer peer([big, put, amountOf](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, big.c_str(), kModeNormal) == kOk);
    PEER_CHECK(amountOf(h, 7) == 700);
    Rec r(kLength);
    int32_t key = 5000;
    PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(put(h, kOpUpdate, 5000, 5555) == kOk);
    self.Send('w');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'w');
  Opened f(big);
  ASSERT_EQ(f.status, kOk);
  EXPECT_EQ(amountOf(f.h, 5000), 5555);
  int64_t sum = 0;
  int32_t seen = 0;
  Rec r(kLength);
  uint8_t k[kMaxKeyLength + 1];
  for (int16_t st = NxRead(kOpGetFirst, f.h, k, r.data(), kLength); st == kOk;
       st = NxRead(kOpGetNext, f.h, k, r.data(), kLength), ++seen)
    sum += r.Get<int64_t>(4);
  EXPECT_EQ(seen, kRecords);
  EXPECT_EQ(sum, int64_t(kRecords) * (kRecords + 1) / 2 + (700 - 7) + (5555 - 5000));
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
}

// Saves leave their log for SQLite to fold in at its length; a wait for a key
// (NxIdle) folds a long one in at once, and a short one stays for later.
TEST_F(OneFolder, AWaitForAKeyFoldsALongLogIntoTheDatabase) {
  const std::string file = dir.File("LOG.DB");
  constexpr int32_t kLength = 1024;
  ASSERT_EQ(Amounts(kLength).Create(file), kOk);
  Opened f(file);
  ASSERT_EQ(f.status, kOk);
  auto databaseBytes = [&] {
    struct stat st {};
    return stat(dir.Database().c_str(), &st) == 0 ? int64_t(st.st_size) : int64_t(-1);
  };
  auto save = [&](int32_t from, int32_t count) {
    ASSERT_EQ(NxBegin(), kOk);
    for (int32_t key = from; key < from + count; ++key) {
      Rec r(kLength);
      for (int32_t i = 20; i < kLength; ++i) r.Put<uint8_t>(i, uint8_t(key + i) | 1);
      r.Put<int32_t>(0, key).Put<int64_t>(4, key);
      ASSERT_EQ(NxWrite(kOpInsert, f.h, nullptr, r.data(), 0), kOk);
    }
    ASSERT_EQ(NxEnd(), kOk);
  };
  save(1, 20);  // some 50 frames
  const int64_t before = databaseBytes();
  NxIdle();
  EXPECT_EQ(databaseBytes(), before) << "a short log waits";
  for (int32_t key = 21; key <= 5000; key += 100) save(key, 100);  // some 6 MB of log
  EXPECT_EQ(databaseBytes(), before) << "a save below the checkpoint length folds nothing in";
  NxIdle();
  EXPECT_GT(databaseBytes(), before + 3'000'000);
  // Everything saved reads back, here and from another connection of the file.
  int32_t seen = 0;
  Rec r(kLength);
  uint8_t k[kMaxKeyLength + 1];
  for (int16_t st = NxRead(kOpGetFirst, f.h, k, r.data(), kLength); st == kOk;
       st = NxRead(kOpGetNext, f.h, k, r.data(), kLength))
    EXPECT_EQ(r.Get<int64_t>(4), ++seen);
  EXPECT_EQ(seen, 5020);
  Peer peer([file](Peer&) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, file.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxRecordCount(h) == 5020);
    return 0;
  });
  EXPECT_EQ(peer.Join(), 0);
}

// ---- Scratch folders ---------------------------------------------------------

TEST(ScratchFolders, SecondFolderJoinsATransactionOnlyAsScratch) {
  nxtest::TempDir company, work;
  ASSERT_EQ(Amounts().Create(company.File("A.DB")), kOk);
  ASSERT_EQ(Amounts().Create(work.File("W.DB")), kOk);
  {
    Opened a(company.File("A.DB")), w(work.File("W.DB"));
    ASSERT_EQ(a.status, kOk);
    ASSERT_EQ(w.status, kOk);
    ASSERT_EQ(NxBegin(), kOk);
    EXPECT_EQ(Insert(a.h, 1, 1), kOk);
    EXPECT_EQ(Insert(w.h, 1, 1), kTransactionActive);
    EXPECT_EQ(NxEnd(), kOk);
  }
  EXPECT_EQ(Records(company.File("A.DB")), (Amountmap{{1, 1}}));
  EXPECT_EQ(Records(work.File("W.DB")), Amountmap{});

  ASSERT_EQ(NxFolderScratch(work.Path().c_str()), kOk);
  {
    Opened a(company.File("A.DB")), w(work.File("W.DB"));
    ASSERT_EQ(NxBegin(), kOk);
    EXPECT_EQ(Insert(a.h, 2, 2), kOk);
    EXPECT_EQ(Insert(w.h, 2, 2), kOk);
    EXPECT_EQ(NxEnd(), kOk);
  }
  EXPECT_EQ(Records(company.File("A.DB")), (Amountmap{{1, 1}, {2, 2}}));
  EXPECT_EQ(Records(work.File("W.DB")), (Amountmap{{2, 2}}));
}

// ---- Old per-file databases ---------------------------------------------

TEST(Conversion, OldFilesOfAFolderMoveIntoItsDatabase) {
  nxtest::TempDir dir;
  MakeOldFile(dir.File("OLD.DB"), {"DELTA", "ALPHA", "CHARLIE", "BRAVO", "ECHO"});
  MakeOldFile(dir.File("OLD2.DB"), {"ONE", "TWO"});
  // Neither of these is ours; both stay as they are.
  nxtest::WriteBytes(dir.File("README.TXT"), "notes\n");
  sqlite3* foreign = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("NOTOURS.DB").c_str(), &foreign), SQLITE_OK);
  sqlite3_exec(foreign, "CREATE TABLE nx_rec(x); INSERT INTO nx_rec VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(foreign);
  std::string notOurs = nxtest::ReadBytes(dir.File("NOTOURS.DB"));

  {
    Opened f(dir.File("old.db"));
    ASSERT_EQ(f.status, kOk);
    EXPECT_EQ(NxRecordCount(f.h), 4);
    std::string walk;
    Rec r(32);
    char key[16] = {};
    for (int16_t st = NxRead(kOpGetFirst, f.h, key, r.data(), 0); st == kOk;
         st = NxRead(kOpGetNext, f.h, key, r.data(), 0))
      walk += r.Text(0, 8) + "|";
    EXPECT_EQ(walk, "ALPHA   |BRAVO   |CHARLIE |DELTA   |");
    // Positions callers kept still find their records.
    uint32_t pos = 2;
    ASSERT_EQ(NxRead(kOpGetDirect, f.h, &pos, r.data(), 0), kOk);
    EXPECT_EQ(r.Text(0, 8), "ALPHA   ");
    std::memcpy(key, "BRAVO   ", 8);
    ASSERT_EQ(NxRead(kOpGetEqual, f.h, key, r.data(), 0), kOk);
    ASSERT_EQ(NxPosition(kOpGetPosition, f.h, &pos), kOk);
    EXPECT_EQ(pos, 4u);
    // A new record never gets a position given before.
    Rec n(32);
    n.Str(0, "FOXTROT", 8);
    ASSERT_EQ(NxWrite(kOpInsert, f.h, nullptr, n.data(), 0), kOk);
    ASSERT_EQ(NxPosition(kOpGetPosition, f.h, &pos), kOk);
    EXPECT_GT(pos, 5u);
  }
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"OLD.DB", "OLD2.DB"}));
  EXPECT_EQ(NxVerify(dir.File("OLD.DB").c_str()), kOk);
  EXPECT_EQ(NxVerify(dir.File("OLD2.DB").c_str()), kOk);
  EXPECT_EQ(Records(dir.File("OLD2.DB")).size(), 1u);
  EXPECT_EQ(NxExists(dir.File("NOTOURS.DB").c_str()), kNotRecordManagerFile);
  EXPECT_EQ(nxtest::ReadBytes(dir.File("NOTOURS.DB")), notOurs);
  std::vector<std::string> entries = dir.Entries();
  for (const char* gone : {"OLD.DB", "OLD.DB-wal", "OLD.DB-shm", "OLD2.DB"})
    EXPECT_EQ(std::count(entries.begin(), entries.end(), gone), 0) << gone << " is still a plain file";
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "README.TXT"), 1);
}

// A folder whose plain files were all read once is not read again while they
// stay; an old data file brought in afterwards, under a new name or moved
// over a plain file's name, is still converted by the next session.
TEST(Conversion, OldFilesBroughtInAfterTheFolderWasReadAreConvertedByTheNextSession) {
  nxtest::TempDir dir;
  nxtest::WriteBytes(dir.File("README.TXT"), std::string(100, 'n'));
  auto session = [&](const std::string& file, int32_t records) {
    return InChild([&] {
      Opened f(dir.File(file));
      return f.status == kOk && NxRecordCount(f.h) == records ? 0 : 1;
    });
  };
  ASSERT_EQ(InChild([&] { return Amounts().Create(dir.File("A.DB")) == kOk ? 0 : 1; }), 0);
  ASSERT_EQ(session("A.DB", 0), 0);

  MakeOldFile(dir.File("OLD.DB"), {"ALPHA", "BRAVO", "CHARLIE"});
  EXPECT_EQ(session("OLD.DB", 2), 0);
  ASSERT_EQ(session("A.DB", 0), 0);

  // The same names as before, one of them now another file.
  MakeOldFile(dir.File(".incoming"), {"ONE", "TWO"});
  ASSERT_EQ(std::rename(dir.File(".incoming").c_str(), dir.File("README.TXT").c_str()), 0);
  EXPECT_EQ(session("README.TXT", 1), 0);
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"A.DB", "OLD.DB", "README.TXT"}));
  const std::vector<std::string> entries = dir.Entries();
  for (const char* gone : {"OLD.DB", "README.TXT"})
    EXPECT_EQ(std::count(entries.begin(), entries.end(), gone), 0) << gone << " is still a plain file";
}

// A folder database of 1 KB pages, as earlier versions made them, is read and
// written as before and keeps its pages: nothing rewrites a company whole.
TEST(Conversion, AFolderOfLargerPagesMadeBeforeIsUsedAsItIs) {
  nxtest::TempDir dir;
  const std::string a = dir.File("A.DB");
  Amountmap first, all;
  for (int32_t k = 1; k <= 300; ++k) (k <= 150 ? first : all)[k] = k * 7;
  ASSERT_EQ(InChild([&] { return Amounts().Create(a) == kOk && Fill(a, first) == kOk ? 0 : 1; }), 0);
  {
    nxtest::RawDb raw(dir.Database());
    ASSERT_EQ(raw.Exec("PRAGMA journal_mode=DELETE; PRAGMA page_size=1024; VACUUM; PRAGMA journal_mode=WAL"),
              SQLITE_OK);
    ASSERT_EQ(raw.Int("PRAGMA page_size"), 1024);
  }
  ASSERT_EQ(Records(a), first);
  ASSERT_EQ(Fill(a, all), kOk);
  all.insert(first.begin(), first.end());
  {
    Opened f(a);
    ASSERT_EQ(f.status, kOk);
    for (int32_t k = 1; k <= 300; k += 3) ASSERT_EQ(AddTo(f.h, k, 1), kOk) << k;
  }
  for (int32_t k = 1; k <= 300; k += 3) all[k] += 1;
  EXPECT_EQ(Records(a), all);
  EXPECT_EQ(NxVerify(a.c_str()), kOk);
  NxIdle();
  nxtest::RawDb raw(dir.Database());
  EXPECT_EQ(raw.Int("PRAGMA page_size"), 1024);
}

}  // namespace

namespace {

// A program that ends leaves its folders without a log, so a folder it built
// opens later for users who may only read it.
TEST(FolderEnd, ProgramEndFoldsTheLogIntoTheDatabase) {
  nxtest::TempDir dir;
  int status = InChild([&] {
    if (Amounts().Create(dir.File("A.DB")) != kOk || Fill(dir.File("A.DB"), {{1, 10}}) != kOk) return 1;
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"nexdb.sqlite"}));
  EXPECT_EQ(Records(dir.File("A.DB")), (Amountmap{{1, 10}}));
}

// A session that wrote marks its database sound as it ends, so that the next
// start need not check it whole. The mark of a write that recent holds a
// digest of the bytes: damage written in the same tick of the clock, which
// leaves the length and the time as they were, is still found. A session
// that met damage leaves no mark that would hide it.
TEST(FolderEnd, TheMarkLeftAtTheEndHidesNoDamage) {
  nxtest::TempDir dir;
  const std::string a = dir.File("A.DB"), db = dir.Database();
  Amountmap many;
  for (int32_t k = 1; k <= 400; ++k) many[k] = k;
  int status = InChild([&] {
    if (Amounts().Create(a) != kOk || Fill(a, many) != kOk) return 1;
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  if (getxattr(db.c_str(), "user.vantrel.checked", nullptr, 0) <= 0)
    GTEST_SKIP() << "this file system keeps no mark of the check";
  struct stat ended;
  ASSERT_EQ(stat(db.c_str(), &ended), 0);
  const std::string sound = nxtest::ReadBytes(db);
  int64_t page = 0, pageSize = 0;
  {
    nxtest::RawDb raw(db);
    page = raw.Int("SELECT pageno FROM dbstat WHERE name = '" + raw.RecordTable("A.DB") +
                   "_i0' AND pagetype = 'leaf' LIMIT 1 OFFSET 1");
    pageSize = raw.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  std::string damaged = sound;
  damaged.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0x5A));
  // Written with the time the session's end left, as a write in the same
  // tick of the clock leaves it.
  auto write = [&](const std::string& image) {
    nxtest::WriteBytes(db, image);
    const timespec kept[2] = {ended.st_atim, ended.st_mtim};
    return utimensat(AT_FDCWD, db.c_str(), kept, 0) == 0;
  };
  auto opensDamaged = [&] {
    return InChild([&] {
      int16_t h = 0;
      return NxOpen(&h, a.c_str(), kModeNormal) == kFileDamaged ? 0 : 1;
    });
  };
  ASSERT_TRUE(write(damaged));
  EXPECT_EQ(opensDamaged(), 0);

  // Damage written while a session holds the folder, met by its reads.
  ASSERT_TRUE(write(sound));
  status = InChild([&] {
    bool met = false;
    {
      Opened f(a);
      if (f.status != kOk) return 1;
      nxtest::WriteBytes(db, damaged);
      met = Records(a).count(-kFileDamaged) > 0;
    }
    if (!met) return 2;
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(opensDamaged(), 0);
}


// A session that only read a database whose mark holds a digest leaves that
// mark as it found it: damage another writer put there meanwhile, in the
// same tick and never read by the session, is still found by the next open.
TEST(FolderEnd, ASessionThatOnlyReadBlessesNoDamageWrittenMeanwhile) {
  nxtest::TempDir dir;
  const std::string a = dir.File("A.DB"), db = dir.Database();
  Amountmap many;
  for (int32_t k = 1; k <= 400; ++k) many[k] = k;
  auto ends = [&](const std::function<bool()>& session) {
    const int status = InChild([&] {
      if (!session()) return 1;
      std::exit(0);
    });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(ends([&] { return Amounts().Create(a) == kOk && Fill(a, many) == kOk; }));
  // Its last write an hour ahead of the clock: every end of a session below
  // falls within the tick of that write, however slowly the machine runs.
  struct timespec tick[2] = {{0, UTIME_OMIT}, {0, 0}};
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &tick[1]), 0);
  tick[1].tv_sec += 3600;
  ASSERT_EQ(utimensat(AT_FDCWD, db.c_str(), tick, 0), 0);
  // Checked whole, and marked with the digest at the end.
  ASSERT_TRUE(ends([&] { return Opened(a).status == kOk; }));
  if (getxattr(db.c_str(), "user.vantrel.checked", nullptr, 0) <= 0)
    GTEST_SKIP() << "this file system keeps no mark of the check";

  int64_t page = 0, pageSize = 0;
  {
    nxtest::RawDb raw(db);
    page = raw.Int("SELECT pageno FROM dbstat WHERE name = '" + raw.RecordTable("A.DB") +
                   "_i0' AND pagetype = 'leaf' LIMIT 1 OFFSET 1");
    pageSize = raw.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  ASSERT_EQ(utimensat(AT_FDCWD, db.c_str(), tick, 0), 0);
  std::string damaged = nxtest::ReadBytes(db);
  damaged.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0x5A));
  ASSERT_TRUE(ends([&] {
    Opened f(a);
    nxtest::WriteBytes(db, damaged);
    return f.status == kOk && utimensat(AT_FDCWD, db.c_str(), tick, 0) == 0;
  }));
  EXPECT_EQ(InChild([&] {
              int16_t h = 0;
              return NxOpen(&h, a.c_str(), kModeNormal) == kFileDamaged ? 0 : 1;
            }),
            0);
}

}  // namespace
