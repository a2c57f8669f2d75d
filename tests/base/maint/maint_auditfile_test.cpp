// Maintenance screens in a company whose audit trail is gone: with security
// on no change can be audited, so a save or delete writes nothing, says why
// naming the audit trail, and the form keeps what was typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/users.h"
#include "corefiles.h"
#include "mastertyped.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/terms/terms_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "nexdb/nexdb.h"
#include "screens.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace maintauditfiletest {

// The records of a file as stored, in key order.
std::vector<std::string> OnFile(int file) {
  std::vector<std::string> out;
  FileHandle h;
  if (h.Open(file) != 0) return out;
  std::vector<char> rec(4096), key(nx::kMaxKeyLength + 1);
  uint16_t length = uint16_t(rec.size());
  for (int16_t st = NxRead(nx::kOpGetFirst, h.get(), key.data(), rec.data(), length); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key.data(), rec.data(), length), length = uint16_t(rec.size()))
    out.emplace_back(rec.data(), length);
  h.Close();
  return out;
}

class AuditFileGone : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::SecurityOn();
  }
  // Runs the screen on before + after: what was reported from the first key
  // of after on. The keys must all be taken.
  std::vector<corefiles::Report> ReportsFrom(const std::function<void()>& run, const std::string& before,
                                             const std::string& after) {
    keys_ = std::make_unique<ReportsAfter>(before, after);
    run();
    EXPECT_EQ(keys_->KeysLeft(), 0u) << keys_->All();
    return corefiles::Reports();
  }
  // Whether the screen at the read of the index-th key (0 first) held text.
  bool ShownAt(size_t index, const std::string& text) const {
    return index < keys_->Seen().size() && keys_->Seen()[index].find(text) != std::string::npos;
  }

  std::unique_ptr<HookRecorder> keys_;
};

struct ScreenCase {
  const char* name;
  int file;
  std::function<void()> run;
  const char* typed;  // a new code and its fields
  const char* shown;  // typed text the form keeps
};

TEST_F(AuditFileGone, NewRecordIsRefusedNamingTheAuditTrailAndTheFormKeepsIt) {
  AuditFileRemove();
  const ScreenCase cases[] = {
      {"terms", kTermsFile, [] { TermsScreen().Run(nullptr); }, "\"N45\" Enter \"Net in 45\"", "Net in 45"},
      {"message code", kMessageCodeFile, [] { MsgCodeScreen().Run(nullptr); }, "\"THX\" Enter \"Thank you\"", "Thank you"},
      {"ship via", kShipViaFile, [] { EditShipVia(nullptr); }, "\"UPS\" Enter \"Parcel van\"", "Parcel van"},
      {"weight unit", kWeightUnitFile, [] { WeightUnitScreen().Run(nullptr); }, "\"KG\" Enter \"Kilogram\" Enter \"1000\" Enter", "Kilogram"},
      {"warehouse", kWarehouseFile, [] { WarehouseScreen().Run(nullptr); }, "\"MN\" Enter \"Main Street\"", "Main Street"},
      {"sales person", kSalesPersonFile, [] { SalesPersonScreen().Run(nullptr); }, "\"S1\" Enter \"Sam Seller\"", "Sam Seller"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new company ships some of these (its weight units).
    const std::vector<std::string> shipped = OnFile(c.file);
    // F10, then Esc asks whether to leave the text unsaved: Yes.
    const auto reports = ReportsFrom(c.run, c.typed, "F10 Esc Enter");
    EXPECT_EQ(OnFile(c.file), shipped);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().status, nx::kFileNotFound);
    EXPECT_EQ(ReportedElsewhere("ZORAULG"), "");
    EXPECT_TRUE(ShownAt(keys_->Seen().size() - 2, c.shown)) << keys_->All();
    EXPECT_TRUE(keys_->SawMessage(1053)) << keys_->All();
  }
}

TEST_F(AuditFileGone, ChangeAndDeleteOfATypedRecordLeaveItAsStored) {
  mastertyped::Terms("N30", "Net in 30", 30);
  const std::vector<std::string> before = OnFile(kTermsFile);
  ASSERT_EQ(before.size(), 1u);
  AuditFileRemove();

  auto reports = ReportsFrom([] { TermsScreen().Run(nullptr); }, "\"N30\" Enter \"Net thirty\"", "F10 Esc Enter");
  EXPECT_EQ(OnFile(kTermsFile), before);
  EXPECT_EQ(ReportedElsewhere("ZORAULG"), "");
  EXPECT_FALSE(reports.empty());
  EXPECT_TRUE(ShownAt(keys_->Seen().size() - 2, "Net thirty")) << keys_->All();

  // F6 and Yes: refused the same way, the record still shown.
  reports = ReportsFrom([] { TermsScreen().Run(nullptr); }, "\"N30\" Enter", "F6 Enter Esc Enter");
  EXPECT_EQ(OnFile(kTermsFile), before);
  EXPECT_EQ(ReportedElsewhere("ZORAULG"), "");
  EXPECT_FALSE(reports.empty());
  EXPECT_TRUE(ShownAt(keys_->Seen().size() - 2, "Net in 30")) << keys_->All();
}

TEST_F(AuditFileGone, WithSecurityOffTheSaveNeedsNoAuditTrail) {
  settingstyped::Options({{kSysOptUserSecurity, 'N'}});
  AuditFileRemove();
  const TermsRec saved = mastertyped::Terms("N45", "Net in 45", 45);
  EXPECT_EQ(saved.netDays, 45);
  EXPECT_EQ(OnFile(kTermsFile).size(), 1u);
}

// A save or delete whose transaction cannot end is told once, by the end
// itself; the frame adds no report of its own on the same failure. The
// audit trail is there.
class FrameTransaction : public AuditFileGone {};

TEST_F(FrameTransaction, AFailedEndIsToldOnce) {
  mastertyped::Terms("N30", "Net in 30", 30);
  const std::vector<std::string> before = OnFile(kTermsFile);
  const struct {
    const char* name;
    const char* typed;
    const char* after;
  } cases[] = {{"save", "\"N30\" Enter \"Net thirty\"", "F10 Esc Enter"}, {"delete", "\"N30\" Enter", "F6 Enter Esc Enter"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(NxFaultSet("ZORTERM.DB", nx::kFaultCommit, 1, nx::kDiskFull), nx::kOk);
    const auto reports = ReportsFrom([] { TermsScreen().Run(nullptr); }, c.typed, c.after);
    NxFaultClear();
    EXPECT_EQ(OnFile(kTermsFile), before);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, nx::kDiskFull);
    EXPECT_EQ(reports[0].operation, 20) << "the transaction's end";
  }
}

}  // namespace maintauditfiletest
