// The office-automation loader: each case with a program folder of its own,
// stand-in libraries that count their loads, the cached probes, and the
// library found only outside the program folder left alone.
#include "links/mailmerge.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/sharedstate.h"
#include "screens.h"

namespace mailmergetest {

namespace fs = std::filesystem;

int Loads() {
  const char* n = getenv("KY_FAKE_LOADS");
  return n ? atoi(n) : 0;
}

class OfficeLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/officeXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Folder(dir_);
    OfficeDetach(true);
  }
  void TearDown() override {
    OfficeDetach(true);
    SharedStateGet()->officeFolder[0] = 0;
    fs::remove_all(dir_);
  }
  void Folder(const std::string& folder) {
    std::snprintf(SharedStateGet()->officeFolder, sizeof SharedStateGet()->officeFolder, "%s", folder.c_str());
  }
  void Install(const char* library) { fs::copy_file(library, Library(), fs::copy_options::overwrite_existing); }
  std::string Library() const { return dir_ + "/" + kKyOfficeLibrary; }
  // Whether the process holds the program folder's library.
  bool Resident() const {
    void* h = dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
  std::string dir_;
};

TEST_F(OfficeLoaderTest, ProbesWithAndWithoutTheLibraryAndItsEntries) {
  const struct {
    const char* library;  // null: none in the program folder
    bool show;
    int available;
    const char* box;  // null: no box
    bool loaded;
  } cases[] = {
      {nullptr, false, 0, nullptr, false},
      {nullptr, true, 0, "make sure that this DLL is installed in your program directory", false},
      {KY_FAKE_NO_MERGE, false, 0, nullptr, false},
      {KY_FAKE_NO_MERGE, true, 0, "Can't find Interface function 'KyMailMergeAutomation' in module KyOffice.so", false},
      // A file that is no library: said whatever the show flag.
      {"", false, 0, "Unable to load KyOffice.so.", false},
      {KY_FAKE_FULL, false, 1, nullptr, true},
      {KY_OFFICE, true, 1, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library ? (*c.library ? c.library : "no library") : "none") + (c.show ? ", show" : ""));
    fs::remove(Library());
    if (c.library && *c.library) Install(c.library);
    if (c.library && !*c.library) std::ofstream(Library()) << "not a library\n";
    const int before = Loads();
    ScreenRecorder keys("Enter Enter");
    EXPECT_EQ(MailMergeAvailable(c.show, false, true), c.available);
    EXPECT_EQ(c.box ? keys.Saw(c.box) : keys.Waits() == 0, true) << keys.All();
    EXPECT_EQ(OfficeLibraryPresent(), c.library != nullptr);
    EXPECT_EQ(OfficeLibraryLoaded(), c.loaded);
    EXPECT_EQ(Resident(), c.loaded);
    if (!c.loaded) {
      // Freed again with both entries cleared: the spreadsheet entry the
      // library has is no longer called.
      EXPECT_FALSE(OfficeLoaderGet().HasEntries());
      KySheetRecord sheet{};
      EXPECT_EQ(SheetCall(&sheet), -1);
    }
    if (c.library && c.library == std::string(KY_FAKE_NO_MERGE)) {
      EXPECT_EQ(Loads(), before + 1);
    }
    OfficeDetach(true);
  }
}

TEST_F(OfficeLoaderTest, TheProbeIsKeptUntilAskedAgainAndReleaseLetsGo) {
  Install(KY_FAKE_FULL);
  const int before = Loads();
  EXPECT_EQ(MailMergeAvailable(false, false, true), 1);
  EXPECT_EQ(Loads(), before + 1);
  EXPECT_TRUE(OfficeLibraryLoaded());
  EXPECT_EQ(OfficeComReady(), 1);

  OfficeDetach(true);
  EXPECT_EQ(OfficeComReady(), 0);
  fs::remove(Library());
  EXPECT_EQ(MailMergeAvailable(true, false, false), 1) << "the answer kept";
  EXPECT_EQ(Loads(), before + 1) << "nothing loaded for it";
  EXPECT_FALSE(OfficeLibraryLoaded());

  // Asked again with release: loaded for the probe, then let go with COM.
  Install(KY_FAKE_FULL);
  EXPECT_EQ(MailMergeAvailable(false, true, true), 1);
  EXPECT_EQ(Loads(), before + 2);
  EXPECT_FALSE(OfficeLibraryLoaded());
  EXPECT_FALSE(Resident());
  EXPECT_EQ(OfficeComReady(), 0);
  // What was there before the probe stays.
  ASSERT_EQ(OfficeAttach(false, true), 1);
  EXPECT_EQ(SheetAutomationAvailable(false, true, true), 1) << "the stand-in answers 7";
  EXPECT_TRUE(OfficeLibraryLoaded());
  EXPECT_EQ(OfficeComReady(), 1);
}

TEST_F(OfficeLoaderTest, TheRealLibraryOffersMailMergeAndTheSpreadsheet) {
  Install(KY_OFFICE);
  EXPECT_EQ(SheetAutomationAvailable(false, false, true), 1);
  EXPECT_EQ(MailMergeAvailable(false, false, true), 1);
  KyMailMergeRecord merge{};
  merge.command = 2;
  EXPECT_EQ(MailMergeCall(&merge), -1);
  OfficeDetach(true);
  merge.command = kKyCommandProbe;
  KySheetRecord sheet{};
  sheet.command = kKyCommandProbe;
  EXPECT_EQ(MailMergeCall(&merge), -1) << "not loaded";
  EXPECT_EQ(SheetCall(&sheet), -1);
}

TEST_F(OfficeLoaderTest, ALibraryOutsideTheProgramFolderIsNotLoaded) {
  const std::string elsewhere = dir_ + "/elsewhere";
  fs::create_directories(elsewhere + "/prog");
  fs::copy_file(KY_FAKE_FULL, elsewhere + "/" + kKyOfficeLibrary);
  const fs::path cwd = fs::current_path();
  fs::current_path(elsewhere);
  const int before = Loads();
  for (const std::string& folder : {elsewhere + "/prog", std::string("."), std::string("prog/..")}) {
    SCOPED_TRACE(folder);
    Folder(folder);
    EXPECT_EQ(MailMergeAvailable(false, false, true), 0);
    EXPECT_EQ(OfficeAttach(false, false), 0);
    EXPECT_EQ(Loads(), before);
  }
  fs::current_path(cwd);
}

// A merge library without the entry: the system's text names it, the call
// gives 0, and the library stays bound until the unload lets it go.
TEST_F(OfficeLoaderTest, TheMergeLibraryIsBoundOnceAndLetGoOnlyByTheUnload) {
  const std::string library = dir_ + "/" + kMailMergeLibrary;
  fs::copy_file(KY_FAKE_FULL, library);
  const int before = Loads();
  ScreenRecorder keys("Enter Enter");
  EXPECT_EQ(CustomerMailMerge("C1"), 0);
  EXPECT_EQ(VendorMailMerge("V1"), 0);
  EXPECT_EQ(keys.Count("undefined symbol: CustomerMailMerge"), 1) << keys.All();
  EXPECT_EQ(keys.Count("undefined symbol: VendorMailMerge"), 1) << keys.All();
  EXPECT_EQ(Loads(), before + 1);
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  dlclose(h);
  MailMergeUnload();
  EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  MailMergeUnload();
  EXPECT_EQ(keys.Waits(), 2u) << "nothing to free, nothing said";
}

}  // namespace mailmergetest
