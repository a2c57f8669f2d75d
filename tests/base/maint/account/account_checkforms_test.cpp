// Edit Forms run headless over the account map: a custom form saved for a
// bank account, the form-name field's rule, its list and editor keys, the
// removal, the refusals of a blank account, and an entry changed by another
// station meanwhile.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "filenew.h"
#include "maint/account/account_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "reports/forms/checkform_settings.h"
#include "screens.h"
#include "records/acctnumber.h"
#include "usersfolder.h"

namespace accountcheckformstest {

class EditForms : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Check Forms Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    mastertyped::Accounts({{"1010", "Cash", "A"}});
    bank_ = mastertyped::BankAccount("1010", 1);
  }
  void Run(const std::string& keys) {
    keys_ = std::make_unique<ScreenRecorder>(keys);
    EditAcctTemplates(&bank_);
  }
  static TagAcctMap Entry(const char* account) {
    AcctMapFile map;
    map.ReadByAccount(account);
    return map.status == 0 ? map.record : TagAcctMap{};
  }
  void Form(const char* name) { std::ofstream(std::string(DataPath()) + "/" + name + ".FMT") << "CHECK\n"; }

  TagAccount bank_{};
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(EditForms, ACustomFormIsSavedForTheAccountInAFreshCompany) {
  // File > New makes the account map empty (not absent).
  EXPECT_TRUE(FileExists(nullptr, kAccountMapFile));
  EXPECT_EQ(Entry("1010").account[0], 0);
  // Among the forms File > New ships, this one is listed first.
  Form("ACHECK");
  // Custom; F5 in the kind field stays, in the form-name field it lists the
  // company's forms.
  Run("\"C\" F5 Enter F5 Enter F10");
  EXPECT_TRUE(keys_->Saw("Edit Forms")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("ACHECK.FMT")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("DEFCHECK.FMT")) << keys_->All();
  const TagAcctMap saved = Entry("1010");
  EXPECT_STREQ(saved.account, "1010");
  EXPECT_EQ(saved.kind, kAcctMapCustom);
  EXPECT_STREQ(saved.formName, "ACHECK");
  EXPECT_EQ(saved.comments, 'Y');
  ns_BASECHKFORM::CBaseChkForm form;
  form.SetAccount(bank_.accountNumber);
  EXPECT_TRUE(form.IsCustom());
  EXPECT_STREQ(form.CheckFormat(), "ACHECK");

  // Normal empties the name and locks the field; the entry keeps its kind.
  Run("\"N\" Enter \"X\" F10");
  const TagAcctMap normal = Entry("1010");
  EXPECT_EQ(normal.kind, kAcctMapNormal);
  EXPECT_STREQ(normal.formName, "");

  // F6 asks first; No keeps the entry, Yes removes it.
  Run("F6 Right Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(1123)) << keys_->All();
  EXPECT_EQ(Entry("1010").kind, kAcctMapNormal);
  Run("F6 Enter");
  EXPECT_EQ(Entry("1010").account[0], 0);
}

TEST_F(EditForms, ABlankAccountIsRefusedOnSaveAndRemoval) {
  Run("\"O\" F10");
  Run("Shift+Tab End Backspace*10 F10 Enter F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(21)) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(27)) << keys_->All();
  EXPECT_EQ(Entry("1010").kind, kAcctMapOcr);
}

TEST_F(EditForms, AnEntryChangedElsewhereMeanwhileIsReadAgain) {
  Run("\"O\" F10");
  ASSERT_EQ(Entry("1010").kind, kAcctMapOcr);
  // The other station saves its change while this one has the entry on
  // screen; this station's save gets 80 and shows the other's entry.
  Peer other([](Peer& p) {
    PEER_CHECK(p.Recv() == 'g');
    AcctMapFile map;
    PEER_CHECK(map.Open());
    PEER_CHECK(map.ReadByAccount("1010", map.Handle()));
    map.record.kind = kAcctMapNormal;
    // Another station's save, made between this one's read and write.
    PEER_CHECK(NxWrite(nx::kOpUpdate, map.Handle(), nullptr, &map.record, sizeof map.record) == 0);
    p.Send('d');
    return 0;
  });
  struct Hook : ScreenRecorder {
    Hook(Peer* peer) : ScreenRecorder("\"C\" Enter \"MINE\" F10 Enter Esc Enter"), peer_(peer) {}
    int32_t ReadKey() override {
      if (++n_ == 1) {
        peer_->Send('g');
        peer_->Recv();
      }
      return ScreenRecorder::ReadKey();
    }
    Peer* peer_;
    int n_ = 0;
  };
  Hook hook(&other);
  static int status;
  status = 0;
  const DbErrorHook before = DbErrorHookSet([](const DbErrorReport& r) { status = r.status; });
  EditAcctTemplates(&bank_);
  DbErrorHookSet(before);
  EXPECT_EQ(other.Join(), 0);
  EXPECT_EQ(status, 80);
  EXPECT_TRUE(hook.Saw("MINE"));
  EXPECT_EQ(Entry("1010").kind, kAcctMapNormal) << "the other station's change stands";
}

}  // namespace accountcheckformstest
