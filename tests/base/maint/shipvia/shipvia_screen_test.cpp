// The ship-via screen from a caller's block, run headless over a real file:
// the start on an empty record or a copy, and a caller's buffer that is
// never written.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "callerblock.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/shipvia/shipvia_screen.h"
#include "nexdb/nexdb.h"
#include "screens.h"
#include "usersfolder.h"
#include "mastertyped.h"

namespace shipviatest {

// Builds the record in memory only; nothing here reaches the file. The struct starts zeroed, so
// the bytes after each text are 0, and snprintf cuts a name too long for its field and still ends
// it with a null.
ShipViaRec Rec(const char* code, const char* name) {
  ShipViaRec r{};
  CodeKeyForm(r.code, code);
  std::snprintf(r.name, sizeof r.name, "%s", name);
  std::snprintf(r.phone, sizeof r.phone, "%s", kShipViaPhoneMask);
  return r;
}

// One handle, h_, serves both the caller's block and the checks in Get, so it has to stay open for
// the whole test.
class ShipVia : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kShipViaFile), 0);
    mastertyped::ShipVia("UPS", "Parcel service");
    ShipViaRec stored{};
    // Reads the typed record back before any test runs, so a failed set-up stops here and is not
    // mistaken for a fault of the screen under test.
    ASSERT_EQ(NxRead(nx::kOpGetFirst, h_.get(), nullptr, &stored, sizeof stored), 0);
    ASSERT_STREQ(stored.name, "Parcel service");
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  // The recorder stays in keys_ after the screen returns, because the tests read the screens it
  // saw. A second call replaces it.
  int32_t RunWithCaller(const std::string& script, int32_t key, ShipViaRec* record) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    TagLookUp* block = caller_.Set(kShipViaFile, kShipViaRecordSize, h_.get(), record, key);
    return EditShipVia(block);
  }
  // False for any nonzero status, so a missing record and a failed read look the same to the test.
  bool Get(const char* code, ShipViaRec* out) {
    char key[nx::kMaxKeyLength] = {};
    CodeKeyForm(key, code, sizeof(ShipViaRec::code) - 1);
    NxSetDefaults(h_.get(), 0, -1);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }

  FileHandle h_;
  std::unique_ptr<ScreenRecorder> keys_;
  CallerBlock caller_;
};

TEST_F(ShipVia, F8StartsEmptyWithThePhoneMask) {
  // The caller's record is filled on purpose: had the screen started on a copy, its name would
  // show on the first screen.
  ShipViaRec caller = Rec("UPS", "Parcel service");
  EXPECT_EQ(RunWithCaller("Esc Esc", kPkKeyF8, &caller), 0);
  ASSERT_GE(keys_->Waits(), 1u);
  const std::string& s = keys_->Seen()[0];
  EXPECT_EQ(s.find("Parcel service"), std::string::npos) << s;
  EXPECT_NE(s.find("(   )    -    "), std::string::npos) << s;
}

TEST_F(ShipVia, F9StartsOnACopyAndF10BeforeLeavingTheCodeUpdatesIt) {
  ShipViaRec caller = Rec("UPS", "Parcel service");
  // F10 is the first key, so the save comes while the cursor is still on the code.
  EXPECT_EQ(RunWithCaller("F10", kPkKeyF9, &caller), 0x4400) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Parcel service")) << keys_->All();
  ShipViaRec r{};
  ASSERT_TRUE(Get("UPS", &r));
  EXPECT_STREQ(r.name, "Parcel service");
}

TEST_F(ShipVia, SaveFromACallerLeavesTheCallersBufferAsItWas) {
  ShipViaRec caller = Rec("UPS", "Parcel service");
  // A copy taken before the run. The typed name must reach the file, while the whole struct here
  // still compares equal byte for byte.
  const ShipViaRec before = caller;
  EXPECT_EQ(RunWithCaller("Enter \"Ground\" Enter F10", kPkKeyF9, &caller), 0x4400) << keys_->All();
  EXPECT_EQ(std::memcmp(&caller, &before, sizeof caller), 0);
  ShipViaRec r{};
  ASSERT_TRUE(Get("UPS", &r));
  EXPECT_STREQ(r.name, "Ground");
}

TEST_F(ShipVia, DeleteMeetingAChangeShowsTheRecordAsOnFile) {
  ShipViaRec caller = Rec("UPS", "Parcel service");
  // Set only after SetUp has stored UPS, so that write is not the one that fails.
  ASSERT_EQ(NxFaultSet("ZORSVIA.DB", nx::kFaultWrite, 1, 80), 0);
  const int32_t result = RunWithCaller("Enter F6 Enter Enter Esc Esc Enter", kPkKeyF9, &caller);
  // Cleared before the checks, since a failing ASSERT leaves the test at once and would leave the
  // fault set.
  NxFaultClear();
  EXPECT_EQ(result, 0) << "nothing deleted\n" << keys_->All();
  ShipViaRec r{};
  EXPECT_TRUE(Get("UPS", &r));
  // After the error the form shows the record again, the cursor on the code.
  ASSERT_GE(keys_->Waits(), 4u) << keys_->All();
  // Seen() counts from 0, so index 3 is the fourth wait, which the ASSERT on Waits() guarantees.
  EXPECT_NE(keys_->Seen()[3].find("Parcel service"), std::string::npos) << keys_->Seen()[3];
}

TEST_F(ShipVia, F1ShowsTheScreensHelpWhereTheFieldHasNone) {
  ShipViaRec caller = Rec("UPS", "Parcel service");
  RunWithCaller("F1 Enter Esc Esc", kPkKeyF8, &caller);
  EXPECT_TRUE(keys_->Saw(" Shipping Methods ")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("The ship-via codes: code, description")) << keys_->All();
  EXPECT_FALSE(keys_->Saw("no help on topic")) << keys_->All();
}

}  // namespace shipviatest
