// The price-break screen run headless: the order of the quantity levels, the
// kinds and their fields, a caller's block, and a break another station
// changed while the screen showed it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "callerblock.h"
#include "memberbytes.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "screens.h"
#include "usersfolder.h"
#include "filenew.h"

namespace pricebreaktest {

// Drives EditPriceBreaks with scripted keys and judges each run by the record left in the
// price-break file. A test builds a key script, Run or RunWithCaller puts a recorder in keys_ and
// calls the screen, and Get then reads the break back by its code through h_. The recorder stays
// in keys_ after the screen returns, so messages and shown text can still be checked. SetUp opens
// h_ only once the company and its user exist, and TearDown closes it before the base class has
// its turn.
class BreakTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // An ASSERT in a called function returns from that function only, so SetUp has to stop itself
    // here and again after the company is made.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Price Breaks Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    ASSERT_EQ(h_.Open(kPriceBreakFile), 0);
  }
  void TearDown() override {
    h_.Close();
    CompanyFolder::TearDown();
  }
  // The break deleted on the screen (F6, Yes).
  void Deleted(const char* code) {
    Run(std::string("\"") + code + "\" Enter F6 Enter Esc");
    PriceBreakRec gone{};
    // A failure here ends Deleted but not the test that called it, which runs on with the failure
    // recorded.
    ASSERT_FALSE(Get(code, &gone)) << keys_->All();
  }
  // Builds a break in memory only; nothing is stored. {10, 20} gives levels[0] and levels[1] those
  // quantities, both at 1.5. The loop has no bound of its own, so pass at most kPriceBreakLevels
  // quantities.
  static PriceBreakRec Rec(const char* code, char kind, std::initializer_list<int32_t> quantities = {}) {
    PriceBreakRec b{};
    PriceBreakClear(&b);
    PriceBreakCodeForm(b.code, code);
    std::snprintf(b.description, sizeof b.description, "Break %s", code);
    b.kind = kind;
    int i = 0;
    for (int32_t q : quantities) {
      b.levels[i].quantity = q;
      b.levels[i++].value = 1.5f;
    }
    return b;
  }
  // A quantity break typed on the screen, described "Break <code>": each
  // level's quantity at 1.5. The break as stored.
  PriceBreakRec Typed(const char* code, std::initializer_list<int32_t> quantities = {}) {
    // The three Enters after the description pass the description, the kind and the rounding,
    // which leaves the cursor on the first quantity. The code must be new: on a stored break the
    // same keys would change it.
    std::string keys = std::string("\"") + code + "\" Enter \"Break " + code + "\" Enter Enter Enter ";
    for (int32_t q : quantities) keys += "\"" + std::to_string(q) + "\" Enter \"1.5\" Enter ";
    Run(keys + "F10 Esc");
    PriceBreakRec stored{};
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. If the
    // read fails, the caller gets a zeroed record.
    EXPECT_TRUE(Get(code, &stored)) << keys_->All();
    EXPECT_EQ(stored.kind, kBreakQuantity);
    return stored;
  }
  // False means that the read gave a status other than 0, whether the code is missing or the file
  // failed.
  bool Get(const char* code, PriceBreakRec* out) {
    char key[nx::kMaxKeyLength] = {};
    PriceBreakCodeForm(key, code);
    // The key built here is the code, so the handle goes back to key path 0 whatever path a test
    // chose before. A test that checks the path must therefore do so before it calls Get.
    NxSetDefaults(h_.get(), 0, -1);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    return EditPriceBreaks(nullptr);
  }
  int32_t RunWithCaller(const std::string& script, int32_t key, PriceBreakRec* record) {
    keys_ = std::make_unique<HookRecorder>(script);
    // The block carries h_ itself, so the screen works on the handle whose key path the test set.
    // The key says how the caller came: F8 to add, F9 to change the record passed.
    TagLookUp* block = caller_.Set(kPriceBreakFile, kPriceBreakRecordSize, h_.get(), record, key);
    return EditPriceBreaks(block);
  }

  FileHandle h_;
  std::unique_ptr<HookRecorder> keys_;
  CallerBlock caller_;
};

// A new code, its description, kind and rounding passed: the cursor on the
// first quantity.
const char kToLevels[] = "\"PB1\" Enter \"Tiers\" Enter Enter Enter ";

struct LevelCase {
  const char* name;
  std::string keys;  // from the first quantity on
  int message;       // 0: none shown
  bool saved;
  // Levels not listed are 0, so {10} expects 10 and then nothing but unused levels. Not looked at
  // when saved is false.
  int32_t quantities[kPriceBreakLevels];
};

// Quantities in use must rise strictly, and unused levels, held as 0, may only follow them: 10,
// 20, 50, 0, 0 is stored, while 10, 20, 20 and 10, 0, 30 are refused.
TEST_F(BreakTest, QuantityLevels) {
  // Message and saved are separate expectations. A 0 left with Enter brings kMsgBreakQuantityZero
  // and the break is still saved with its one level; the same 0 left with Up brings no message.
  const LevelCase cases[] = {
      {"a level equal to the one before", "\"10\" Enter \"1\" Enter \"20\" Enter \"1\" Enter \"20\" Enter F10",
       kMsgBreakLevelsOrder, false, {}},
      {"three rising levels and two unused",
       "\"10\" Enter \"3\" Enter \"20\" Enter \"2\" Enter \"50\" Enter \"1\" Enter F10", 0, true, {10, 20, 50, 0, 0}},
      {"an unused level left with Tab before one in use", "\"10\" Enter \"1\" Enter Tab Tab \"30\" Enter F10",
       kMsgBreakLevelsOrder, false, {}},
      {"a 0 left with Enter", "\"10\" Enter \"1\" Enter Enter Enter F10", kMsgBreakQuantityZero, true, {10}},
      {"a 0 left with Up", "\"10\" Enter \"1\" Enter Up F10", 0, true, {10}},
      {"levels out of order saved at once", "\"30\" Enter \"1\" Enter \"20\" F10", kMsgBreakLevelsOrder, false, {}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(kToLevels + c.keys);
    if (c.message)
      EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    else
      EXPECT_FALSE(keys_->SawMessage(kMsgBreakQuantityZero) || keys_->SawMessage(kMsgBreakLevelsOrder))
          << keys_->All();
    PriceBreakRec stored{};
    const bool found = Get("PB1", &stored);
    ASSERT_EQ(found, c.saved) << keys_->All();
    // A refused case left nothing on file, so there is nothing to compare or delete.
    if (!found) continue;
    for (int i = 0; i < kPriceBreakLevels; ++i) EXPECT_EQ(stored.levels[i].quantity, c.quantities[i]) << i;
    EXPECT_EQ(stored.kind, kBreakQuantity);
    EXPECT_EQ(stored.rounding, kRoundPenny);
    // Each script types PB1 as a new code, so a saved one has to go before the next case.
    Deleted("PB1");
  }
}

TEST_F(BreakTest, APercentageUpToAHundred) {
  // A percentage still stops at the rounding: one Enter passes the kind, the next the rounding,
  // and 100 lands in the amount. The limit itself is accepted.
  Run("\"PC\" Enter \"Ten off\" Enter \"P\" Enter Enter \"100\" F10");
  PriceBreakRec stored{};
  ASSERT_TRUE(Get("PC", &stored)) << keys_->All();
  EXPECT_EQ(stored.kind, kBreakPercent);
  EXPECT_DOUBLE_EQ(stored.amount, 100);

  Run("\"PD\" Enter \"Too much\" Enter \"P\" Enter Enter \"100.0001\" Enter F10");
  EXPECT_TRUE(keys_->SawMessage(kMsgBreakPercentLimit)) << keys_->All();
  EXPECT_FALSE(Get("PD", &stored)) << "refused on leaving the field and on F10";
}

// From quantity levels to a percentage: the amount starts at 0 and the
// cursor passes over the levels, which stay as stored.
TEST_F(BreakTest, SwitchingToAPercentageZeroesTheAmountAndProtectsTheLevels) {
  // The screen keeps no amount on a quantity break; an older file's may
  // carry one.
  const auto withAmount = [this] {
    PriceBreakRec b = Typed("QP", {10, 20});
    b.amount = 7;
    // The update passes no key; the Get that ends Typed has just read this record on the same
    // handle.
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h_.get(), nullptr, &b, sizeof b), 0);
  };
  withAmount();
  // F10 comes before the cursor reaches the amount, so the 0 expected below comes from the change
  // of kind and not from typing. Without it the old 7 would be stored as a percentage.
  Run("\"QP\" Enter Enter \"P\" Enter F10");
  PriceBreakRec stored{};
  ASSERT_TRUE(Get("QP", &stored));
  EXPECT_EQ(stored.kind, kBreakPercent);
  EXPECT_DOUBLE_EQ(stored.amount, 0);

  // withAmount types QP as a new code, so the changed one is deleted first.
  Deleted("QP");
  withAmount();
  // One more Enter passes the rounding. Had the cursor stopped at the levels, 55 would have
  // replaced the 10 checked below.
  Run("\"QP\" Enter Enter \"P\" Enter Enter \"55\" F10");
  ASSERT_TRUE(Get("QP", &stored));
  EXPECT_DOUBLE_EQ(stored.amount, 55) << keys_->All();
  EXPECT_EQ(stored.levels[0].quantity, 10);
  EXPECT_EQ(stored.levels[1].quantity, 20);
}

TEST_F(BreakTest, DollarAndFlatBreaksRoundToNothingAndGoStraightToTheAmount) {
  for (const char* kind : {"D", "F"}) {
    SCOPED_TRACE(kind);
    const std::string code = std::string("K") + kind;
    Typed(code.c_str());
    // Only one Enter stands between the kind and 12.5, so the amount is right only if the rounding
    // is passed over. The break starts as a quantity break, and its kind and rounding both have to
    // change.
    Run("\"" + code + "\" Enter Enter \"" + kind + "\" Enter \"12.5\" F10");
    PriceBreakRec stored{};
    ASSERT_TRUE(Get(code.c_str(), &stored));
    EXPECT_EQ(stored.kind, kind[0]);
    EXPECT_EQ(stored.rounding, kRoundNone);
    EXPECT_DOUBLE_EQ(stored.amount, 12.5) << keys_->All();
    EXPECT_EQ(stored.levels[0].quantity, 0);
  }
}

// ---- A caller's block ---------------------------------------------------------------

TEST_F(BreakTest, F8StartsClearedAndASaveHandsBackTheRecordAndTheKeyPath) {
  // Flat, dime and a first level of 5 all differ from what a new break gets, so anything carried
  // over from the caller's record would show.
  PriceBreakRec caller = Rec("OLD", kBreakFlat, {5});
  caller.rounding = kRoundDime;
  // A path other than the one for codes, so that the check after the run can tell whether the
  // screen put it back.
  NxSetDefaults(h_.get(), kPriceBreakKeyDescription, -1);
  const int32_t result = RunWithCaller("\"NEW\" Enter \"Fresh\" Enter Enter Enter \"10\" Enter \"1\" Enter F10",
                                       kPkKeyF8, &caller);
  EXPECT_EQ(result, kPkKeyF10) << keys_->All();
  EXPECT_EQ(MemberBytes(caller.code), MemberBytes("NEW  ", 6)) << "kept as its file keys it";
  EXPECT_EQ(caller.kind, kBreakQuantity);
  EXPECT_EQ(caller.rounding, kRoundPenny);
  EXPECT_EQ(caller.levels[0].quantity, 10);
  EXPECT_EQ(caller.levels[1].quantity, 0) << "the old levels were cleared";
  int16_t path = -1, lock = -1;
  // Read before Get, which would set the path to 0.
  ASSERT_EQ(NxGetDefaults(h_.get(), &path, &lock), 0);
  EXPECT_EQ(path, kPriceBreakKeyDescription);
  PriceBreakRec stored{};
  ASSERT_TRUE(Get("NEW", &stored));
  // Compares every byte, so the record handed back must be exactly the one on file, down to the
  // filling of its text fields.
  EXPECT_EQ(std::memcmp(&stored, &caller, sizeof stored), 0);
}

TEST_F(BreakTest, EscWithACallerGivesZero) {
  PriceBreakRec b = Typed("PB9", {10});
  // The first Enter passes the code already shown for F9. The result 0 tells the caller that
  // nothing was saved, where a save gives kPkKeyF10.
  EXPECT_EQ(RunWithCaller("Enter \"Changed\" Esc Enter", kPkKeyF9, &b), 0) << keys_->All();
  PriceBreakRec stored{};
  ASSERT_TRUE(Get("PB9", &stored));
  EXPECT_STREQ(stored.description, "Break PB9");
}

// ---- Two stations ---------------------------------------------------------------------

// Keeps the field under the cursor of the running form at one key read.
class CursorAt : public HookRecorder {
 public:
  CursorAt(const std::string& script, size_t at) : HookRecorder(script), at_(at) {}
  int32_t ReadKey() override {
    // Counts from 1 and looks before the key is handed out, so the field is where the previous key
    // left the cursor. It stays 0 if no form is running at that read.
    if (++reads_ == at_ && PkFormCurrent()) field = PkFieldCurrent(PkFormCurrent());
    return HookRecorder::ReadKey();
  }
  int field = 0;

 private:
  size_t at_, reads_ = 0;
};

TEST_F(BreakTest, ABreakAPeerChangedGives80AndShowsTheStoredOne) {
  Typed("PB1", {10, 20});
  const std::string path = FilePath(kPriceBreakFile);
  // Reads 1-9 the code and description, 10 F10, 11 the form after the report.
  auto keys = std::make_unique<CursorAt>("\"PB1\" Enter \"Mine\" Enter F10 Esc Enter", 11);
  // keys_ holds the recorder by its base type, so this pointer is kept to reach field. It is good
  // as long as keys_ is not replaced.
  CursorAt* cursor = keys.get();
  keys_ = std::move(keys);
  keys_->hookAt = 10;  // the description typed (one read a character), before F10
  // By now the screen has read the break, so the peer's write through its own handle falls between
  // that read and the save.
  keys_->hook = [path] {
    Peer peer([path](Peer&) {
      FileHandle h;
      PEER_CHECK(h.OpenPath(path.c_str()) == 0);
      PriceBreakRec r{};
      char key[nx::kMaxKeyLength] = {};
      PriceBreakCodeForm(key, "PB1");
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r) == 0);
      std::snprintf(r.description, sizeof r.description, "Changed by peer");
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r) == 0);
      h.Close();
      return 0;
    });
    EXPECT_EQ(peer.Join(), 0);
  };
  // Called directly, as Run would replace the recorder and its hook.
  EditPriceBreaks(nullptr);
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == kMaintResultStatusChanged;
  EXPECT_TRUE(reported) << keys_->All();
  EXPECT_EQ(cursor->field, kBreakFieldCode);
  EXPECT_TRUE(keys_->Saw("Changed by peer")) << "shown as now on file\n" << keys_->All();
  PriceBreakRec stored{};
  ASSERT_TRUE(Get("PB1", &stored));
  // The peer's text and not "Mine": the refused save wrote nothing over it.
  EXPECT_STREQ(stored.description, "Changed by peer");
}

}  // namespace pricebreaktest
