// The payment-terms screen run headless: the day entries by kind, the
// fields of days of the month, and a save the user has no right to.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookups/flymaster.h"
#include "maint/terms/terms_screen.h"
#include "screens.h"
#include "usersfolder.h"
#include "fieldtypist.h"
#include "mastertyped.h"

namespace termsscreentest {

TermsRec Terms(const char* code, char kind, int16_t discount, int16_t net, int16_t cutOff, char nextMonth) {
  TermsRec r{};
  CodeKeyForm(r.code, code);
  std::snprintf(r.description, sizeof r.description, "Terms %s", code);
  r.kind = kind;
  r.nextMonth = nextMonth;
  r.discountDays = discount;
  r.netDays = net;
  r.cutOffDay = cutOff;
  return r;
}

class TermsTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kTermsFile), 0);
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  // As another station adds it.
  void Add(TermsRec r) { ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &r, sizeof r), 0); }
  // Terms typed on their screen, described "Terms <code>": each field's keys
  // where the cursor reaches it. The terms as stored.
  TermsRec Typed(const char* code, std::vector<std::pair<int, std::string>> fields) {
    fields.push_back({kTermsFieldDescription, std::string("\"Terms ") + code + "\" Enter"});
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter", std::move(fields), "F10 Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    TermsRec r{};
    EXPECT_TRUE(Get(code, &r)) << typed.All();
    return r;
  }
  bool Get(const char* code, TermsRec* out) {
    char key[nx::kMaxKeyLength] = {};
    CodeKeyForm(key, code, sizeof(TermsRec::code) - 1);
    NxSetDefaults(h_.get(), 0, -1);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    screen_ = std::make_unique<TermsScreen>();
    return screen_->Run(nullptr);
  }
  size_t AuditEntries() {
    size_t n = 0;
    FileHandle h;
    if (h.Open(kAuditFile) != 0) return 0;
    AuditEntry e;
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &e, sizeof e); st == 0; st = NxRead(nx::kOpGetNext, h.get(), key, &e, sizeof e))
      ++n;
    h.Close();
    return n;
  }

  FileHandle h_;
  std::unique_ptr<ScreenRecorder> keys_;
  std::unique_ptr<TermsScreen> screen_;
};

// Fields in order: code, description, kind (N or D), percent, discount day,
// due day, cut-off day, next month. A new record shows 0 in each day.
struct DayCase {
  const char* name;
  const char* script;
  int message;                // 0: none expected
  const char* saved;          // the code on file afterwards, or null
  int16_t discount = 0, net = 0, cutOff = 0;  // read only when saved
};

TEST_F(TermsTest, DayEntriesByKind) {
  const DayCase cases[] = {
      {"a due day of 31 in days of the month is the last day",
       "\"D31\" Enter \"Month end\" Enter \"D\" Enter Enter \"5\" Enter \"31\" Enter \"10\" Enter Enter F10 Esc", 0,
       "D31", 5, kTermsLastDay, 10},
      {"45 net days stay 45", "\"N45\" Enter \"Net 45\" Enter \"N\" Enter Enter \"10\" Enter \"45\" Enter F10 Esc", 0,
       "N45", 10, 45, 0},
      {"an empty discount day of the month gives 63",
       "\"D0\" Enter Enter \"D\" Enter Enter End Backspace Enter Enter Esc Enter", kMsgTermsDayMissing, nullptr},
      {"an empty discount day in net days stores 0",
       "\"N0\" Enter Enter \"N\" Enter Enter End Backspace Enter \"30\" Enter F10 Esc", 0, "N0", 0, 30, 0},
      {"a letter in a net day gives 233", "\"NL\" Enter Enter \"N\" Enter Enter \"1A\" Enter Enter Esc Enter",
       kMsgTermsDayNotNumber, nullptr},
      {"a sign is no day either", "\"NM\" Enter Enter \"N\" Enter Enter \"-5\" Enter Enter Esc Enter",
       kMsgTermsDayNotNumber, nullptr},
      {"F10 checks the cut-off day of the month (0 gives 63)",
       "\"DC\" Enter Enter \"D\" Enter Enter \"5\" Enter \"20\" Enter F10 Enter Esc Enter", kMsgTermsDayMissing,
       nullptr},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.script);
    if (c.message) {
      EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    }
    if (!c.saved) continue;
    TermsRec r{};
    ASSERT_TRUE(Get(c.saved, &r)) << keys_->All();
    EXPECT_EQ(r.discountDays, c.discount);
    EXPECT_EQ(r.netDays, c.net);
    EXPECT_EQ(r.cutOffDay, c.cutOff);
  }
  std::vector<std::string> refused = {"D0", "NL", "NM", "DC"};
  for (const std::string& code : refused) {
    TermsRec r{};
    EXPECT_FALSE(Get(code.c_str(), &r)) << code;
  }
}

// The discount percent takes no minus and no letters, neither on Enter nor on
// F10: each is refused with its reason and the value typed after it is saved.
TEST_F(TermsTest, ARefusedDiscountPercentSaysWhyAndTheNextValueIsSaved) {
  Run("\"P5\" Enter \"Disc\" Enter \"N\" Enter \"-5\" Enter Enter \"1e1\" F10 Enter "
      "\"5\" Enter \"10\" Enter \"30\" Enter F10 Esc");
  EXPECT_EQ(keys_->Count("This is not a number the field takes."), 2) << keys_->All();
  TermsRec r{};
  ASSERT_TRUE(Get("P5", &r)) << keys_->All();
  EXPECT_FLOAT_EQ(r.discountPercent, 5);
  EXPECT_EQ(r.discountDays, 10);
  EXPECT_EQ(r.netDays, 30);
}

TEST_F(TermsTest, ADayAboveTwentyNineShowsLAndEscGivesTheLastKey) {
  keys_ = std::make_unique<ScreenRecorder>("\"D99\" Enter Enter \"D\" Enter Enter \"5\" Enter \"45\" Enter Esc Enter");
  EXPECT_EQ(EditTermsCode(nullptr), 27) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Net Due Days:   L   ")) << keys_->All();
}

// Net days disable the cut-off day and the next-month flag; what they show
// is saved all the same.
TEST_F(TermsTest, NetDaysDisableTheMonthFieldsAndKeepTheirValues) {
  const TermsRec m15 = Typed("M15", {{kTermsFieldKind, "\"D\" Enter"},
                                     {kTermsFieldDiscountDay, "\"5\" Enter"},
                                     {kTermsFieldNetDay, "\"25\" Enter"},
                                     {kTermsFieldCutOff, "\"15\" Enter"},
                                     {kTermsFieldNextMonth, "\"Y\" Enter"}});
  ASSERT_EQ(m15.kind, kTermsDayOfMonth);
  ASSERT_EQ(m15.cutOffDay, 15);
  ASSERT_EQ(m15.nextMonth, 'Y');
  // Ctrl+End goes to the last field open: the due day once 7 and 8 are off.
  Run("\"M15\" Enter Enter \"N\" Enter Ctrl+End \"40\" F10 Esc");
  TermsRec r{};
  ASSERT_TRUE(Get("M15", &r));
  EXPECT_EQ(r.kind, kTermsNetDays) << keys_->All();
  EXPECT_EQ(r.netDays, 40) << "the cursor went to the due day, past 7 and 8";
  EXPECT_EQ(r.cutOffDay, 15);
  EXPECT_EQ(r.nextMonth, 'Y');
}

// The same code added at another station before F10: the save meets 5,
// shows the record as now on file and puts the cursor on the due day.
TEST_F(TermsTest, ADuplicateShowsTheRecordOnFileWithTheCursorOnTheDueDay) {
  class Hooked : public ScreenRecorder {
   public:
    Hooked(const std::string& script, std::function<void()> hook) : ScreenRecorder(script), hook_(std::move(hook)) {}
    int32_t ReadKey() override {
      if (++reads_ == 10) hook_();  // the 10th key is F10
      return ScreenRecorder::ReadKey();
    }

   private:
    std::function<void()> hook_;
    int reads_ = 0;
  };
  auto theirs = Terms("DUP", kTermsNetDays, 0, 30, 0, 'N');
  keys_ = std::make_unique<Hooked>("\"DUP\" Enter \"Mine\" Enter F10 \"50\" F10 Esc", [&] { Add(theirs); });
  screen_ = std::make_unique<TermsScreen>();
  screen_->Run(nullptr);
  EXPECT_TRUE(keys_->Saw("Terms DUP")) << keys_->All();
  TermsRec r{};
  ASSERT_TRUE(Get("DUP", &r));
  EXPECT_STREQ(r.description, "Terms DUP") << "shown as on file, then saved";
  EXPECT_EQ(r.netDays, 50) << keys_->All();
}

int32_t g_handlerResult = -1;
int32_t Handler(TagLookUp* lookup) { return g_handlerResult = EditTermsCode(lookup); }

TEST_F(TermsTest, WithoutTheChangeRightAPickListGetsZeroAndNothingIsWritten) {
  mastertyped::Terms("N30", "Terms N30", 30, 10);
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddTerms});
  SignedOnAs(0, "CLERK");
  TermsRec before{};
  ASSERT_TRUE(Get("N30", &before));
  keys_ = std::make_unique<ScreenRecorder>("F9 Down \"Changed\" Enter F10 Enter Esc Enter Esc");
  TermsRec picked{};
  g_handlerResult = -1;
  FlyTerms("N30", 0, h_.get(), &picked, 5, 10, 10, 58, &Handler);
  EXPECT_EQ(g_handlerResult, 0) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(1865));
  TermsRec now{};
  ASSERT_TRUE(Get("N30", &now));
  EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
  EXPECT_EQ(AuditEntries(), 0u);
}

}  // namespace termsscreentest
