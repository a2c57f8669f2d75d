// The billing- and purchase-code screen run headless: the account refusals,
// the purchase screen's hidden flag, delete, and the launch by code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "maint/bipocode/bipocode_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "fieldtypist.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "posting/ledger/acctutil.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"

namespace bipocodetest {

// The fixture makes a company whose chart holds one account for each kind of refusal. Typed enters
// a code through the real screen and returns it as stored, Code builds a record without the
// screen, and Get reads one back, so tests can compare what was typed, shown and filed.
class BiPoCodeTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // Receivables 1200 and sales 4000 among the interface accounts.
    itemcompany::Made(dir_, "Code Test Company");
    if (HasFatalFailure()) return;
    // "4" is a group account, 4900 a detail account nothing else uses, and 1210 is there to be
    // taken by the customer below. The chart must come first, as the customer names 1210.
    mastertyped::Chart({{.number = "4", .type = "R", .cls = "G"},
                        {.number = "4900", .type = "R", .description = "Other sales"},
                        {.number = "1210", .type = "A", .description = "Customer control"}});
    mastertyped::Customer("C1", {{kCVFieldName, "C1"}, {kCVFieldMethod, "C"}, {kCFieldControlAcct, "1210"}});
    users::Opened();
    FileHandle accounts;
    ASSERT_EQ(accounts.Open(kAcctFile), 0);
    TagAccount difference{};
    // The difference account is fetched here because one refusal case types its number and expects
    // a message of its own.
    ASSERT_TRUE(AcctDifferenceGet(accounts.get(), 0, &difference));
  }
  // A code typed on the billing or purchase code screen, on 4900, with the
  // other fields' keys where the cursor reaches them. The code as stored.
  BiPoCodeRec Typed(int file, const char* code, std::vector<std::pair<int, std::string>> fields = {}) {
    // The description and account join the caller's fields, and the typist enters each when the
    // cursor gets there. An empty Missed() below proves that none was passed by.
    fields.push_back({kBiPoFieldDescription, std::string("\"Code ") + code + "\" Enter"});
    fields.push_back({kBiPoFieldAccount, "\"4900\" Enter"});
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter", std::move(fields), "F10 Esc");
    file == kBillingCodeFile ? EditBillCode(nullptr) : EditPOCode(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    BiPoCodeRec r{};
    EXPECT_TRUE(Get(file, code, &r)) << typed.All();
    return r;
  }
  // Writes past the screen's own rules, for a record the screen would not store itself.
  static BiPoCodeRec Code(const char* code, const char* account) {
    BiPoCodeRec r{};
    BiPoCodeInit(&r);
    CodeStoredForm(r.code, code, kBiPoCodeChars);
    std::snprintf(r.description, sizeof r.description, "Code %s", code);
    AcctNumberPut(r.account, account);
    return r;
  }
  bool Get(int file, const char* code, BiPoCodeRec* out) {
    FileHandle h;
    EXPECT_EQ(h.Open(file), 0);
    char key[nx::kMaxKeyLength] = {};
    // The key must be in stored form, as the file holds it; the bare text would not match.
    CodeStoredForm(key, code, kBiPoCodeChars);
    return NxRead(nx::kOpGetEqual, h.get(), key, out, sizeof *out) == 0;
  }
  void Keys(const std::string& script) { keys_ = std::make_unique<ScreenRecorder>(script); }
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(BiPoCodeTest, TheAccountMustBeAFreeDetailAccount) {
  // Message 0 marks the account that is accepted. It stands last because it stores X1: the cases
  // before it expect no X1 on file.
  const struct {
    const char* account;
    int message;
  } cases[] = {
      {"", kMsgBiPoAccountMissing},
      {"9999", kMsgBiPoAccountMissing},
      {"4", kMsgBiPoGroupAccount},
      {"1210", kMsgIfaceAcctUsed},  // a customer's control account
      {"1200", kMsgIfaceAcctUsed},  // "0Interface" receivables
      {kAcctDifferenceNumber, kMsgBiPoDifference},
      {"4900", 0},
  };
  for (int file : {kBillingCodeFile, kPurchaseCodeFile}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(file == kBillingCodeFile ? "billing " : "purchase ") + c.account);
      // Moving through the fields passes an empty account; the save does not.
      Keys(std::string("\"X1\" Enter Enter ") + (*c.account ? "\"" + std::string(c.account) + "\" " : "") +
           "F10 Enter Esc Enter");
      file == kBillingCodeFile ? EditBillCode(nullptr) : EditPOCode(nullptr);
      // Each case checks all four messages: the expected one must appear and the other three must
      // not. With message 0 none may appear.
      for (int m : {kMsgBiPoAccountMissing, kMsgBiPoGroupAccount, kMsgIfaceAcctUsed, kMsgBiPoDifference})
        EXPECT_EQ(keys_->SawMessage(m), m == c.message) << m << keys_->All();
      BiPoCodeRec r{};
      EXPECT_EQ(Get(file, "X1", &r), c.message == 0);
      if (c.message == 0) {
        EXPECT_EQ(FieldTextOf(r.account, sizeof r.account), "4900");
        EXPECT_TRUE(keys_->Saw("4900")) << keys_->All();
      }
    }
  }
}

// Field 7 is the billing codes' own: a purchase code stores 'N' whatever it held.
TEST_F(BiPoCodeTest, PurchaseCodesNeverShowOrKeepTheThirdFlag) {
  // The purchase code screen never sets the flag; an older file's code may
  // hold it.
  BiPoCodeRec po = Code("P1", "4900");
  // Set directly in the record, so that the file starts with a 'Y' the purchase screen has to turn
  // into 'N'.
  po.flag72 = 'Y';
  Insert(kPurchaseCodeFile, po);
  // The counterpart: the same flag typed on a billing code is kept.
  ASSERT_EQ(Typed(kBillingCodeFile, "B1", {{kBiPoFieldFlag72, "\"Y\" Enter"}}).flag72, 'Y');
  // Nothing is changed on P1; opening and saving it is enough to reset the flag.
  Keys("\"P1\" Enter F10 Esc");
  EditPOCode(nullptr);
  EXPECT_FALSE(keys_->Saw("Taxable Total")) << keys_->All();
  for (const std::string& screen : keys_->Seen()) {
    const size_t at = screen.find("Discountable:");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the row below "Discountable:", from just after its line end to the next one. A
    // hidden field shows neither Yes nor No there.
    const size_t row = screen.find('\n', at) + 1;
    const std::string next = screen.substr(row, screen.find('\n', row) - row);
    EXPECT_EQ(next.find("No"), std::string::npos) << "field 7 is hidden: " << next;
    EXPECT_EQ(next.find("Yes"), std::string::npos) << next;
  }
  Keys("\"B1\" Enter F10 Esc");
  EditBillCode(nullptr);
  EXPECT_TRUE(keys_->Saw("Taxable Total"));
  BiPoCodeRec r{};
  ASSERT_TRUE(Get(kPurchaseCodeFile, "P1", &r));
  EXPECT_EQ(r.flag72, 'N');
  ASSERT_TRUE(Get(kBillingCodeFile, "B1", &r));
  EXPECT_EQ(r.flag72, 'Y');
}

TEST_F(BiPoCodeTest, ACodeIsDeletedWithoutLookingForItsUses) {
  Typed(kBillingCodeFile, "B1");
  // F6 raises the question and Enter takes Yes.
  Keys("\"B1\" Enter F6 Enter Esc");
  EditBillCode(nullptr);
  EXPECT_TRUE(keys_->SawMessage(kMsgBiPoDeleteQuestion)) << keys_->All();
  BiPoCodeRec r{};
  EXPECT_FALSE(Get(kBillingCodeFile, "B1", &r));
}

TEST_F(BiPoCodeTest, LaunchByCode) {
  Typed(kBillingCodeFile, "ABC");
  // No code is typed, since the parameter supplies it: Enter moves on to the description, where
  // "Launched" replaces "Code ABC".
  Keys("Enter \"Launched\" F10");
  EXPECT_EQ(EditBillCodeByParams("cdno='ABC'"), 0);
  BiPoCodeRec r{};
  ASSERT_TRUE(Get(kBillingCodeFile, "ABC", &r));
  EXPECT_STREQ(r.description, "Launched") << keys_->All();

  // Emptied first, so a not-found report seen below can come from this launch alone.
  corefiles::Reports().clear();
  Keys("Enter");
  // The launch returns 0 here too, so the missing code shows in the reports and not in the result.
  EXPECT_EQ(EditBillCodeByParams("cdno='NONE'"), 0);
  bool notFound = false;
  for (const auto& report : corefiles::Reports()) notFound = notFound || report.status == nx::kKeyNotFound;
  EXPECT_TRUE(notFound) << "a code not on file is reported";
  EXPECT_FALSE(keys_->Saw(" Billing Codes ")) << "and no screen opens";
}

}  // namespace bipocodetest
