// The alternate-address list and its editor, run headless over real address
// files: adding, changing, the one-default rule, deleting, the keys the
// caller allows, the chosen record, and an address edited at another
// station.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/altaddress/altaddress_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "records/shipvia_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "mastertyped.h"
#include "core/codekeys.h"
#include "filenew.h"

namespace altaddresstest {

// The field is read by its size, not up to a terminator, so the padding takes part in every
// comparison made with it.
std::string Owner(const AltAddressRec& a) { return std::string(a.ownerCode, sizeof a.ownerCode); }
// An owner's code blank-padded, as the customer file holds it.
std::string Owner(const char* code) {
  // Going through a record gives a string exactly as long as the one the other overload makes, so
  // the two can be compared directly.
  AltAddressRec a{};
  CustVendCodeForm(a.ownerCode, code);
  return Owner(a);
}

// Every test gets its own company folder with the address file open in h_. Add and Run both drive
// EditAlternative with scripted keys over that handle, and All reads the file back through it, so
// a test types, leaves the screen, then checks what was stored.
class AltAddress : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in a called function returns from that function alone; without this check
    // the set-up would go on over a half-made folder.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Addresses Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    ASSERT_EQ(h_.Open(kCustAddressFile), 0);
  }
  void TearDown() override {
    // The handle is closed before the base class starts its own teardown of the folder.
    h_.Close();
    CompanyFolder::TearDown();
  }
  // An address added to the owner's list (F8): its name, the city five
  // fields on when given, and the default flag when it is the default.
  void Add(const char* owner, const char* name, char flag = 'N', const char* city = "") {
    std::string keys = std::string("F8 \"") + name + "\"";
    // The flag lies fourteen fields past the name: 5 to the city and 9 more, or Enter*14 at once.
    // A city with flag 'N' gives F8 "Beta" Enter*5 "Leeds" Enter*9 F10 Esc, passing over the flag
    // untouched.
    if (*city) keys += std::string(" Enter*5 \"") + city + "\" Enter*9";
    else if (flag == 'Y') keys += " Enter*14";
    if (flag == 'Y') keys += " \"Y\"";
    ScreenRecorder typed(keys + " F10 Esc");
    AltAddressRec out{};
    EditAlternative(1, owner, h_.get(), &out, 4, 5, 13, 68, kCustAddressFile, 1, 1);
    // Keys left over mean the screen closed sooner than the script expected.
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    // The search goes by name alone over all owners and stops at the first match, so names within
    // one test should differ.
    for (const AltAddressRec& a : All())
      if (std::string(a.address.name) == name) {
        EXPECT_EQ(a.defaultFlag, flag) << name << "\n" << typed.All();
        return;
      }
    ADD_FAILURE() << "no address " << name << "\n" << typed.All();
  }
  // The list of C1's addresses (or the whole file), every key allowed
  // unless told otherwise.
  bool Run(const std::string& script, AltAddressRec* out, int ownerOnly = 1, int allowDelete = 1,
           int allowAddChange = 1) {
    // The recorder outlives the call so that the test can ask what was shown; each Run replaces
    // it, and Saw, Count and Seen then speak of the latest run.
    keys_ = std::make_unique<ScreenRecorder>(script);
    return EditAlternative(ownerOnly, "C1", h_.get(), out, 4, 5, 13, 68, kCustAddressFile, allowDelete, allowAddChange);
  }
  // Every address in the order of key 1 (owner, name).
  std::vector<AltAddressRec> All() {
    std::vector<AltAddressRec> all;
    int16_t path = 0, lock = 0;
    // The handle's current key path is kept and put back below. Reading in key 1 order would
    // otherwise leave path 1 behind for the next user of h_, and one test checks that the path is
    // 0.
    NxGetDefaults(h_.get(), &path, &lock);
    NxSetDefaults(h_.get(), 1, -1);
    AltAddressRec a{};
    char key[nx::kMaxKeyLength] = {};
    // Any status but 0 ends the loop, so an empty file gives an empty vector.
    for (int16_t st = NxRead(nx::kOpGetFirst, h_.get(), key, &a, sizeof a); st == 0;
         st = NxRead(nx::kOpGetNext, h_.get(), key, &a, sizeof a))
      all.push_back(a);
    NxSetDefaults(h_.get(), path, -1);
    return all;
  }

  FileHandle h_;
  // Set by Run. Add uses a recorder of its own, so screens shown while adding never count here.
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(AltAddress, F8AddsAnAddressOwnedByTheCustomer) {
  Add("C2", "Other owner's dock");
  AltAddressRec out{};
  // Saving a new address is not choosing one: the list is left with Esc, so the answer is false.
  EXPECT_FALSE(Run("F8 \"North Dock\" F10 Esc", &out)) << keys_->All();
  ASSERT_GE(keys_->Waits(), 1u);
  EXPECT_EQ(keys_->Seen()[0].find("Other owner's dock"), std::string::npos) << "C1 has none\n" << keys_->Seen()[0];
  EXPECT_TRUE(keys_->Saw("Alternate Addresses"));
  const auto all = All();
  // C1 sorts before C2 in key 1, which puts the new address at index 0.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Owner(all[0]), Owner("C1")) << "blank-padded as the customer file holds it";
  EXPECT_STREQ(all[0].address.name, "North Dock");
  EXPECT_EQ(all[0].defaultFlag, 'N');
  EXPECT_TRUE(keys_->Saw("North Dock")) << "the list shows the new address\n" << keys_->All();
}

// Main is C1's default; Second is not. Down F9 on Second, Yes: refused. Then
// Main itself saves again with Yes.
TEST_F(AltAddress, ASecondDefaultIsRefusedAndTheDefaultSavesAgain) {
  Add("C1", "Main", 'Y');
  Add("C1", "Second");
  // C2 gets a default although C1 has one, and Add checks that the 'Y' was stored: the rule holds
  // per owner.
  Add("C2", "Theirs", 'Y');
  AltAddressRec out{};
  // After the refusal, Enter Esc Enter lead back to the list with Second unsaved, and Up returns
  // to Main.
  Run("Down F9 Enter*14 \"Y\" F10 Enter Esc Enter Up F9 \"Main Yard\" F10 Esc", &out);
  // Exactly one refusal: the later save of Main, itself the default, must not raise a second.
  EXPECT_EQ(keys_->Count("already has a default address"), 1) << keys_->All();
  const auto all = All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_STREQ(all[0].address.name, "Main Yard");
  EXPECT_EQ(all[0].defaultFlag, 'Y');
  EXPECT_STREQ(all[1].address.name, "Second");
  EXPECT_EQ(all[1].defaultFlag, 'N');
}

TEST_F(AltAddress, F9OnAnotherOwnersAddressInTheWholeFileListAddsANewOne) {
  Add("C2", "Theirs");
  AltAddressRec out{};
  // With ownerOnly 0 the list shows C2's address, the one row on file, so F9 can act on nothing
  // else.
  Run("F9 \"Ours\" F10 Esc", &out, 0);
  const auto all = All();
  ASSERT_EQ(all.size(), 2u) << keys_->All();
  EXPECT_STREQ(all[0].address.name, "Ours");
  EXPECT_EQ(Owner(all[0]), Owner("C1"));
  EXPECT_STREQ(all[1].address.name, "Theirs");
  EXPECT_EQ(Owner(all[1]), Owner("C2"));
}

TEST_F(AltAddress, AllowFlagsTakeTheirKeysOut) {
  Add("C1", "Main");
  struct Case {
    int allowDelete, allowAddChange;
    bool f6, f8f9;
  };
  for (const Case& c : {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false},
                        Case{0, 0, false, false}}) {
    SCOPED_TRACE(std::to_string(c.allowDelete) + "," + std::to_string(c.allowAddChange));
    AltAddressRec out{};
    // There are enough Esc keys to back out whether or not an editor opened. Leftover keys are not
    // checked here.
    Run("F8 F9 F6 Esc Esc Esc", &out, 1, c.allowDelete, c.allowAddChange);
    std::istringstream first(keys_->Seen().at(0));
    std::string bar;
    // Rows count from 0, so kPkKeyBarRow + 1 reads leave the key bar's own row in bar.
    for (int row = 0; row <= kPkKeyBarRow; ++row) std::getline(first, bar);
    // Proves the right row was cut out; on a wrong or empty one the checks for absent keys would
    // pass by themselves.
    ASSERT_NE(bar.find("F1 Help"), std::string::npos) << keys_->Seen().at(0);
    EXPECT_EQ(bar.find("Delete") != std::string::npos, c.f6) << bar;
    EXPECT_EQ(bar.find("Add") != std::string::npos, c.f8f9) << bar;
    EXPECT_EQ(bar.find("Edit") != std::string::npos, c.f8f9) << bar;
    EXPECT_EQ(keys_->Saw("Ship Via:"), c.f8f9) << "the editor opened\n" << keys_->All();
    // The four cases share this one address, so each must leave it as it was.
    EXPECT_EQ(All().size(), 1u) << "nothing deleted or added";
  }
}

TEST_F(AltAddress, AChoiceFillsTheBufferAndEscLeavesIt) {
  Add("C1", "Alpha");
  Add("C1", "Beta", 'N', "Leeds");
  const AltAddressRec second = All().at(1);
  ASSERT_STREQ(second.address.city, "Leeds");
  AltAddressRec out;
  // A filler that is neither zero nor blank shows up even a write that merely clears the buffer.
  std::memset(&out, 0xAB, sizeof out);
  const AltAddressRec untouched = out;
  EXPECT_FALSE(Run("Down Esc", &out));
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_TRUE(Run("Down Enter", &out));
  EXPECT_EQ(std::memcmp(&out, &second, sizeof out), 0) << out.address.name;
  int16_t path = -1, lock = -1;
  NxGetDefaults(h_.get(), &path, &lock);
  EXPECT_EQ(path, 0) << "the key path is put back";
}

// Owners whose codes share C1's first characters, before and after it.
TEST_F(AltAddress, TheListKeepsToTheOwnersRows) {
  // Padded with blanks the codes sort C, C1, C10, C2, so C1's rows have strangers directly on both
  // sides in key 1.
  for (const char* owner : {"C", "C10", "C2"}) Add(owner, (std::string("Of ") + owner).c_str());
  Add("C1", "Alpha");
  Add("C1", "Beta");
  AltAddressRec out{};
  EXPECT_TRUE(Run("End Down Enter", &out));
  EXPECT_STREQ(out.address.name, "Beta") << "End and moving past the last stay on C1's last";
  EXPECT_TRUE(Run("Home Up Enter", &out));
  EXPECT_STREQ(out.address.name, "Alpha");
  // The common start "Of C" catches the names of all three other owners.
  EXPECT_FALSE(keys_->Saw("Of C")) << keys_->All();
}

TEST_F(AltAddress, F6DeletesTheHighlightedAddressAfterYes) {
  Add("C1", "Alpha");
  Add("C1", "Beta");
  Add("C1", "Gamma");
  AltAddressRec out{};
  // Down reaches Beta, where Esc declines; the next Down reaches Gamma, where Enter takes Yes.
  // Alpha and Beta must remain.
  Run("Down F6 Esc Down F6 Enter Esc", &out);
  EXPECT_TRUE(keys_->Saw("Delete this address?")) << keys_->All();
  const auto all = All();
  ASSERT_EQ(all.size(), 2u) << "Esc to the question deletes nothing";
  EXPECT_STREQ(all[0].address.name, "Alpha");
  EXPECT_STREQ(all[1].address.name, "Beta");
}

// C1 has none: F6 finds no highlighted row, whatever the file stands on.
TEST_F(AltAddress, F6OnAnEmptyListDeletesNothing) {
  Add("C2", "Theirs");
  AltAddressRec out{};
  // Had the question opened, Enter would answer Yes and C2's address would be gone.
  Run("End F6 Enter Esc", &out);
  EXPECT_EQ(All().size(), 1u) << keys_->All();
}

TEST_F(AltAddress, ADuplicateKeyKeepsTheEditorOpenOnTheContact) {
  // The fault hits the first write, so the first F10 fails and the second, after "Jo" is typed,
  // goes through.
  ASSERT_EQ(NxFaultSet("ZORCUSA.DB", nx::kFaultWrite, 1, nx::kDuplicateKey), 0);
  AltAddressRec out{};
  Run("F8 \"North\" F10 \"Jo\" F10 Esc", &out);
  // Cleared before the assertions, since a failing ASSERT would leave the test with the fault
  // still set.
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDuplicateKey, "ZORCUSA")) << keys_->All();
  const auto all = All();
  ASSERT_EQ(all.size(), 1u) << keys_->All();
  EXPECT_STREQ(all[0].address.name, "North");
  EXPECT_STREQ(all[0].address.contact, "Jo");
}

TEST_F(AltAddress, F5OnShipViaTakesTheChosenCode) {
  mastertyped::ShipVia("UPS", "Parcel service");
  Add("C1", "Main");
  AltAddressRec out{};
  // The first F5 is pressed on the name, where F9 puts the cursor; Enter*12 then moves to Ship Via
  // for the second.
  Run("F9 F5 Enter*12 F5 Enter F10 Esc", &out);
  EXPECT_TRUE(keys_->Saw("Parcel service")) << keys_->All();
  const auto all = All();
  ASSERT_EQ(all.size(), 1u);
  char ups[sizeof all[0].shipVia];
  ShipViaCodeForm(ups, "UPS");
  EXPECT_STREQ(all[0].shipVia, ups) << keys_->All();
}

// Another process holds the address in its editor: this editor's start meets
// the lock (84), shows it and closes; the address is as the other left it.
TEST_F(AltAddress, AnAddressEditedAtAnotherStationIsNotOpened) {
  Add("C1", "Main");
  Peer other([](Peer& p) {
    class Holder : public ScreenRecorder {
     public:
      Holder(Peer& p) : ScreenRecorder("F9 Esc Esc Esc"), p_(p) {}
      int32_t ReadKey() override {
        // The first key read with the editor on screen sends 'e' and then blocks, which keeps the
        // address locked. held_ makes this happen once; a second Recv would wait for a byte nobody
        // sends.
        if (!held_ && PkScreenContains("Ship Via:")) {
          held_ = true;
          p_.Send('e');
          p_.Recv();
        }
        return ScreenRecorder::ReadKey();
      }

     private:
      Peer& p_;
      bool held_ = false;
    } keys(p);
    FileHandle h;
    PEER_CHECK(h.Open(kCustAddressFile) == 0);
    AltAddressRec out{};
    EditAlternative(1, "C1", h.get(), &out, 4, 5, 13, 68, kCustAddressFile, 1, 1);
    PEER_CHECK(keys.Saw("Main"));
    h.Close();
    return 0;
  });
  // Waiting for 'e' makes sure the lock is held before this station tries F9.
  ASSERT_EQ(other.Recv(), 'e');
  AltAddressRec out{};
  Run("F9 Enter Esc", &out);
  // Sent after Run has returned, so the lock lasts through the whole attempt; Join then waits
  // until the other process has ended.
  other.Send('g');
  EXPECT_EQ(other.Join(), 0);
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORCUSA")) << keys_->All();
  const auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].address.name, "Main");

  // Once the other station let go, the same keys change it.
  Run("F9 \"Changed\" F10 Esc", &out);
  EXPECT_STREQ(All().at(0).address.name, "Changed") << keys_->All();
}

}  // namespace altaddresstest
