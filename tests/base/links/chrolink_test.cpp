// The time-billing link's loader and forwarders, tried on the substitute
// libraries in their recording mode.
#include "links/chrolink.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "timelink.h"

namespace chrolinktest {

namespace fs = std::filesystem;

const std::string kBuilt = VANTREL_TIMELINK_DIR;

// One buffer serves every pointer argument that is not a const char*, so what the recorder has to
// match is its address, not its contents.
char g_buffer[64];
char g_text[] = "CODE";

// The value passed for an argument of each type: widths that a careless
// forwarder would clip (an int16 of -2, a byte of 255, an int32 past 16
// bits) and the caller's own buffers.
template <class A>
A Sample() {
  // Clipping would show in the recorded value: 70001 cut to 16 bits is 4465, -2 widened without
  // its sign is 65534, and 255 read as a signed byte is -1.
  if constexpr (std::is_same_v<A, int16_t>) return -2;
  else if constexpr (std::is_same_v<A, uint8_t>) return 255;
  else if constexpr (std::is_same_v<A, int32_t>) return 70001;
  else if constexpr (std::is_same_v<A, const char*>) return g_text;
  else return g_buffer;
}

struct Reached {
  std::string name;
  int64_t result;
  std::vector<int64_t> args;
};

template <class R, class... A>
Reached Try(const char* name, R (*forwarder)(A...)) {
  // Sample gives the same value for a type each time, so the arguments widened here equal those
  // passed to the forwarder below. They are what a recording library should report for this call.
  Reached r{name, 0, {TimelinkWiden(Sample<A>())...}};
  // A forwarder that returns nothing keeps the result 0 set above.
  if constexpr (std::is_void_v<R>)
    forwarder(Sample<A>()...);
  else
    r.result = TimelinkWiden(forwarder(Sample<A>()...));
  return r;
}

struct Entry {
  Reached reached;  // the forwarder called with the samples
  int library;
  bool answers;      // has a result
  int64_t unbound;
};

// Calls every forwarder once, in the table's order.
std::vector<Entry> CallEvery() {
  std::vector<Entry> out;
// The cast to the entry's own pointer type makes a forwarder with a different signature fail to
// compile. The unbound value goes through R before it is widened, so it is converted just as a
// returned result is.
#define TRY_F(no, R, name, lib, params, args, unbound)                                       \
  out.push_back({Try(#name, static_cast<ChrolinkEntry_##name>(&name)), lib, true, \
                 TimelinkWiden(static_cast<R>(unbound))});
// Result and unbound value are both 0 here, so a comparison of the two holds for these entries
// without telling anything.
#define TRY_P(no, name, lib, params, args) \
  out.push_back({Try(#name, static_cast<ChrolinkEntry_##name>(&name)), lib, false, 0});
  CHROLINK_ENTRIES(TRY_F, TRY_P)
#undef TRY_F
#undef TRY_P
  return out;
}

void ExpectEveryUnbound() {
  for (const Entry& e : CallEvery()) EXPECT_EQ(e.reached.result, e.unbound) << e.reached.name;
}

// A folder of its own holding the chosen libraries.
class Folder {
 public:
  explicit Folder(std::initializer_list<std::string> libraries, const std::string& from = kBuilt) {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/chrolinkXXXXXX";
    path_ = mkdtemp(name);
    for (const auto& l : libraries) fs::copy_file(from + "/" + l, path_ + "/" + l);
  }
  ~Folder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string Of(const char* library) const { return path_ + "/" + library; }

 private:
  std::string path_;
};

// The recording controls of a library the loader holds.
class Recorder {
 public:
  // RTLD_NOLOAD gives a handle only if the library is already resident, so a recorder never loads
  // one itself. The handle still counts as a reference: while a Recorder lives, its library stays
  // in the process even after ChrolinkUnload.
  explicit Recorder(const std::string& path) : h_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    if (h_) Get("TimelinkRecord", record_), Get("TimelinkAnswerSet", answer_), Get("TimelinkCallCount", count_),
        Get("TimelinkCallName", name_), Get("TimelinkCallArgs", args_);
    // Recording is switched on here, so only calls made after the recorder exists can be expected
    // in its list.
    if (record_) record_(1);
  }
  ~Recorder() {
    if (h_) dlclose(h_);
  }
  bool ok() const { return h_ && record_ && answer_ && count_ && name_ && args_; }
  void Answer(const char* entry, int64_t v) { answer_(entry, v); }
  std::vector<Reached> Calls() const {
    std::vector<Reached> out;
    for (int32_t i = 0; i < count_(); ++i) {
      // The first call, with no buffer, only asks for the number of arguments; the second fills
      // the vector sized by it. The result stays 0, so tests compare names and arguments of these
      // entries and not results.
      Reached r{name_(i), 0, std::vector<int64_t>(static_cast<size_t>(args_(i, nullptr, 0)))};
      args_(i, r.args.data(), static_cast<int32_t>(r.args.size()));
      out.push_back(r);
    }
    return out;
  }

 private:
  template <class F>
  void Get(const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(h_, name));
  }
  void* h_;
  decltype(&TimelinkRecord) record_ = nullptr;
  decltype(&TimelinkAnswerSet) answer_ = nullptr;
  decltype(&TimelinkCallCount) count_ = nullptr;
  decltype(&TimelinkCallName) name_ = nullptr;
  decltype(&TimelinkCallArgs) args_ = nullptr;
};

bool Loaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // The probe's own reference has to go back, or asking would itself keep the library resident and
  // spoil later checks.
  if (h) dlclose(h);
  return h != nullptr;
}

class Chrolink : public testing::Test {
 protected:
  // The loader's folder and libraries belong to the process, not to the fixture, so they are reset
  // here before the next test.
  void TearDown() override {
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
  }
  // The folder has to be set before the load, which looks there. The tests below expect 0 when
  // both libraries load and 1 otherwise, even if the link library alone was found and is in use.
  int Load(const Folder& f, int32_t v1 = 0, int32_t v2 = 0) {
    ChrolinkFolderSet(f.path().c_str());
    return ChrolinkLoad(v1, v2);
  }
};

TEST_F(Chrolink, WithoutTheLibrariesEveryForwarderGivesItsUnboundAnswer) {
  Folder none({});
  EXPECT_EQ(Load(none), 1);
  EXPECT_STREQ(ChrolinkLoadError(), "");  // absent is not a failure
  // ExpectEveryUnbound takes its expected values from CHROLINK_ENTRIES itself; these are written
  // out by hand, so a changed value in the table is noticed.
  const struct {
    const char* what;
    int64_t got, want;
  } cases[] = {
      {"ChrolinkActive", ChrolinkActive(), 0},
      {"ChrolinkInit", ChrolinkInit(), 1},
      {"CLDbReadSlip", CLDbReadSlip(2, 5, g_buffer, g_buffer), 1},
      {"CLDbReadActiveCID", CLDbReadActiveCID(), -1},
      {"CLDbIsEmptyCID", CLDbIsEmptyCID(), 1},
      {"CLDbGetHandle", CLDbGetHandle(0), 0},
      {"ChrolinkGetClientID", ChrolinkGetClientID("C"), -1},
      {"ChrolinkTestPostSecurity", ChrolinkTestPostSecurity(), 0},
      {"DB_HeaderRecords", DB_HeaderRecords(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  ExpectEveryUnbound();
  // Those that answer nothing leave the caller's buffers alone.
  char key[8] = "key", text[8] = "text";
  CLDbCreatePrimaryIndex(key, "AP", "1");
  ChrolinkGetErrorMsg(text, sizeof text);
  EXPECT_STREQ(key, "key");
  EXPECT_STREQ(text, "text");
}

TEST_F(Chrolink, OnlyTheProgramFolderIsSearched) {
  // Relative folders and libraries on the search path or in the working
  // folder are never loaded.
  Folder none({});
  Folder both({CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE});
  const std::string cwd = fs::current_path();
  fs::current_path(both.path());
  setenv("LD_LIBRARY_PATH", both.path().c_str(), 1);
  EXPECT_EQ(Load(none), 1);
  // The working folder now holds both libraries, so a loader that accepted "." would find them and
  // return 0.
  ChrolinkFolderSet(".");
  EXPECT_EQ(ChrolinkLoad(0, 0), 1);
  unsetenv("LD_LIBRARY_PATH");
  // The working folder is put back before the destructor of both removes the folder it stood in.
  fs::current_path(cwd);
  EXPECT_FALSE(Loaded(both.Of(CHROLINK_LIBRARY_LINK)));
  EXPECT_EQ(ChrolinkActive(), 0);
}

TEST_F(Chrolink, AnUnusableLibraryIsReportedWithTheLoadersReason) {
  Folder f({});
  // A text file under the library's name exists but cannot be loaded, which, unlike an absent
  // library, has to leave an error text.
  fs::copy_file(VANTREL_SOURCE_DIR "/inc/chrolink.h", f.Of(CHROLINK_LIBRARY_LINK));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(f), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string(ChrolinkLoadError()).find(CHROLINK_LIBRARY_LINK), std::string::npos) << ChrolinkLoadError();
  EXPECT_NE(err.find(ChrolinkLoadError()), std::string::npos) << err;
}

TEST_F(Chrolink, WithOnlyTheLinkLibraryEachLinkEntryIsReachedOnceWithItsArguments) {
  Folder f({CHROLINK_LIBRARY_LINK});
  EXPECT_EQ(Load(f), 1);
  Recorder link(f.Of(CHROLINK_LIBRARY_LINK));
  ASSERT_TRUE(link.ok());
  std::vector<Reached> expected;
  for (const Entry& e : CallEvery()) {
    if (e.library == CHROLINK_LINK) {
      // CallEvery and the library's record both run in call order, so the two lists can be
      // compared index by index.
      expected.push_back(e.reached);
    } else {
      EXPECT_EQ(e.reached.result, 0) << e.reached.name;
    }
  }
  const std::vector<Reached> calls = link.Calls();
  ASSERT_EQ(calls.size(), expected.size());
  // The fixed count catches an entry dropped from the table, which would shorten both lists alike.
  EXPECT_EQ(calls.size(), 57u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].name);
    EXPECT_EQ(calls[i].args, expected[i].args) << expected[i].name;
  }
}

TEST_F(Chrolink, WithBothEveryEntryForwardsItsResult) {
  Folder f({CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE});
  ASSERT_EQ(Load(f, 5, 9), 0) << ChrolinkLoadError();
  Recorder link(f.Of(CHROLINK_LIBRARY_LINK)), database(f.Of(CHROLINK_LIBRARY_DATABASE));
  ASSERT_TRUE(link.ok() && database.ok());
  size_t n = 0;
// Each entry is given 40 plus its place in the table, so a forwarder bound to a neighbour's entry
// gives a wrong number. The third entry answers 42, for example. ANSWER_P counts too, which keeps
// the places in step with CallEvery, where entries without a result also take a place.
#define ANSWER_F(no, R, name, lib, params, args, unbound) \
  (lib == CHROLINK_LINK ? link : database).Answer(#name, 40 + n++);
#define ANSWER_P(no, name, lib, params, args) ++n;
  CHROLINK_ENTRIES(ANSWER_F, ANSWER_P)
#undef ANSWER_F
#undef ANSWER_P
  n = 0;
  for (const Entry& e : CallEvery()) {
    // The count moves on before entries without a result are skipped; otherwise the numbers after
    // the first such entry would be off by one.
    const int64_t own = 40 + static_cast<int64_t>(n++);
    if (!e.answers) continue;
    // Attaching a template answers 0 whatever the library says.
    EXPECT_EQ(e.reached.result, e.reached.name == "DB_AttachTemplate" ? 0 : own) << e.reached.name;
  }
  EXPECT_EQ(database.Calls().size(), 30u);
  // The second export of the default database forwards the same entry.
  database.Answer("DB_CTOpenDefaultDatabase", 0);
  EXPECT_EQ(DB_CTOpenDefaultDatabase2("F", nullptr), nullptr);
  EXPECT_EQ(database.Calls().back().name, "DB_CTOpenDefaultDatabase");

  // The loader's two values reach DB_HeaderRecords.
  DB_HeaderRecords();
  // DB_HeaderRecords is looked for in the link library's record, despite a prefix it shares with
  // database entries. The caller passes no arguments; the 5 and 9 come from the Load above.
  EXPECT_EQ(link.Calls().back().name, "DB_HeaderRecords");
  EXPECT_EQ(link.Calls().back().args, (std::vector<int64_t>{5, 9}));
}

TEST_F(Chrolink, PostingNeedsRights60And63OfTheCurrentDatabase) {
  Folder f({CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE});
  ASSERT_EQ(Load(f), 0);
  const int64_t db = TimelinkWiden(&g_buffer[0]);
  const struct {
    std::vector<int64_t> held;  // answers to the asks in turn
    int result;
    std::vector<int64_t> rights;
  } cases[] = {{{1, 1}, 1, {60, 63}}, {{1, 0}, 0, {60, 63}}, {{0}, 0, {60}}};
  for (const auto& c : cases) {
    // New recorders for each case have to start with an empty record, since the rights compared
    // below are those of this case alone.
    Recorder link(f.Of(CHROLINK_LIBRARY_LINK)), database(f.Of(CHROLINK_LIBRARY_DATABASE));
    link.Answer("ChrolinkGetCurrentDatabase", db);
    for (int64_t h : c.held) database.Answer("DB_CTTestSecurity", h);
    EXPECT_EQ(ChrolinkTestPostSecurity(), c.result);
    std::vector<int64_t> rights;
    for (const Reached& r : database.Calls()) {
      EXPECT_EQ(r.name, "DB_CTTestSecurity");
      EXPECT_EQ(r.args[0], db);
      EXPECT_EQ(r.args[2], 1);
      rights.push_back(r.args[1]);
    }
    EXPECT_EQ(rights, c.rights);
  }
}

TEST_F(Chrolink, AnEntryTheLibraryLacksGivesItsUnboundAnswer) {
  Folder f({CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE}, kBuilt + "/partial");
  ASSERT_EQ(Load(f), 0);
  Recorder link(f.Of(CHROLINK_LIBRARY_LINK)), database(f.Of(CHROLINK_LIBRARY_DATABASE));
  // Entries absent from the partial libraries are given 5 as well, so a -1 or 0 below shows that
  // the unbound answer was used. The 5 from ChrolinkActive and DB_First shows that the remaining
  // entries are still bound.
  for (const char* e : {"ChrolinkGetClientID", "CLDbReadActiveCID", "ChrolinkActive"}) link.Answer(e, 5);
  for (const char* e : {"DB_GetNumRecords", "DB_First"}) database.Answer(e, 5);
  EXPECT_EQ(ChrolinkGetClientID("C"), -1);
  EXPECT_EQ(CLDbReadActiveCID(), -1);
  EXPECT_EQ(DB_GetNumRecords(g_buffer), 0);
  EXPECT_EQ(ChrolinkActive(), 5);
  EXPECT_EQ(DB_First(g_buffer, 1), 5);
}

TEST_F(Chrolink, UnloadingOrLoadingAgainLeavesNothingOfTheEarlierLibraries) {
  Folder f({CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE});
  Folder none({});
  // Pass 0 lets go by ChrolinkUnload, pass 1 by loading from an empty folder; both have to end in
  // the same state.
  for (int again : {0, 1}) {
    SCOPED_TRACE(again);
    ASSERT_EQ(Load(f), 0);
    {
      // The inner block ends the recorder before the Loaded checks, because its handle would keep
      // the library resident.
      Recorder link(f.Of(CHROLINK_LIBRARY_LINK));
      link.Answer("ChrolinkActive", 1);
      ASSERT_EQ(ChrolinkActive(), 1);
    }
    if (again)
      EXPECT_EQ(Load(none), 1);
    else
      ChrolinkUnload();
    EXPECT_FALSE(Loaded(f.Of(CHROLINK_LIBRARY_LINK)));
    EXPECT_FALSE(Loaded(f.Of(CHROLINK_LIBRARY_DATABASE)));
    ExpectEveryUnbound();
  }
  // Loading twice from the same folder holds each library once.
  ASSERT_EQ(Load(f), 0);
  // dlopen counts references, so a second load that kept the first one's handles would leave the
  // library resident after the single unload below.
  ASSERT_EQ(Load(f), 0);
  ChrolinkUnload();
  EXPECT_FALSE(Loaded(f.Of(CHROLINK_LIBRARY_LINK)));
}

}  // namespace chrolinktest
