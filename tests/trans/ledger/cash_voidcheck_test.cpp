// Void check over real company files: a check typed on the Checks screen and
// posted by cash posting is voided and its ledger, open items, party, cash
// transaction and register entry are back as before the payment (or
// untouched after a failure).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "posting/openitems/history_post.h"
#include "posting/cash/voidcheck.h"
#include "processes.h"
#include "records/vendpmt_record.h"
#include "voidcheck_files.h"

namespace voidchecktest {

using cashposttest::CashScreenCompany;
using cashposttest::Trim;

class VoidCheck : public CashScreenCompany {
 protected:
  // The void as F10 runs it, over the screen's files.
  int Void(const TagCheckRegister& entry, int32_t date = 0, VoidCheckJob* out = nullptr) {
    return files_.Void(entry, date, out);
  }
  void TearDown() override {
    files_.Close();
    CashScreenCompany::TearDown();
  }

  // A 1099 vendor typed on the vendor screen owing two invoices typed on the
  // payables screen, paid by one manual check of 300.00 with 6.00 discount
  // typed on the Checks screen (F7 on each invoice), posted.
  void PostVendorCheck() {
    const TagCustVend vendor = mastertyped::Vendor("VEND", {{kCVFieldName, "Acme Supplies"},
                                                            {kVFieldControlAcct, "2000"},
                                                            {kVFieldTax, "T0"},
                                                            {kVFieldTerms, "N30"},
                                                            {kVField1099, "Y"}});
    ASSERT_EQ(vendor.vendor1099, 'Y');
    Invoice(kOIFilePayables, "VEND", "INV1", 200, 4);
    Invoice(kOIFilePayables, "VEND", "INV2", 106, 2);
    before_ = PartyOf(kVendorFile, "VEND");
    ASSERT_EQ(Typed(kCashKindCheck,
                    "Enter Enter Enter Enter \"1044\" Enter Enter \"VEND\" Enter Enter Enter Enter Enter Enter Enter "
                    "Enter \"300\" Enter \"R1\" Enter F7 Down F7 F10 Esc"),
              "1");
    for (const TagCashDetail& d : Lines()) {
      const std::string invoice = Trim(d.invoiceNumber);
      (invoice == "INV1" ? pay1_ : pay2_) = d.openItemId;
    }
    ASSERT_DOUBLE_EQ(HeaderOf("1").amount, 300);
    ASSERT_DOUBLE_EQ(HeaderOf("1").discount, 6);
    ASSERT_NE(pay1_, 0);
    ASSERT_NE(pay2_, 0);
    ASSERT_DOUBLE_EQ(ItemOf(kOIFilePayables, pay1_).amount, 196);
    ASSERT_DOUBLE_EQ(ItemOf(kOIFilePayables, pay2_).amount, 104);
    ASSERT_EQ(RunPost(), 0) << recorder_.All();
    ASSERT_EQ(HeaderOf("1").posted, 'Y');
    RunGLBefore_ = All<TagGLHeader>(kGLHeaderFile).size();
  }
  // The vendor screen refuses a blank control account: the vendor as
  // another program leaves it.
  template <typename Change>
  void ChangeVendor(const char* code, Change change) {
    FileHandle h;
    ASSERT_EQ(h.Open(kVendorFile), 0);
    char key[256] = {};
    CodeStoredForm(key, code, kCustVendCodeChars);
    TagCustVend p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    change(p);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }
  double Total1099(const char* code) {
    double sum = 0;
    for (const TagVendPmt& v : All<TagVendPmt>(kVendPaymentFile))
      if (Trim(v.vendorCode) == code) sum += v.amount;
    return PkRound(sum);
  }
  std::vector<TagGLHeader> VoidHeaders() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (Trim(g.reference) == "VOID") out.push_back(g);
    return out;
  }
  std::vector<TagLedgerDetail> LinesOf(const TagGLHeader& g) {
    std::vector<TagLedgerDetail> out;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile))
      if (std::memcmp(l.transNumber, g.transNumber, sizeof g.transNumber) == 0 &&
          std::memcmp(l.journalCode, g.journalCode, sizeof g.journalCode) == 0)
        out.push_back(l);
    return out;
  }
  double SideOf(const std::vector<TagLedgerDetail>& lines, const char* account, char side) {
    double sum = 0;
    for (const TagLedgerDetail& l : lines)
      if (Trim(l.account) == account && l.side == side) sum += l.amount;
    return PkRound(sum);
  }
  // Everything a void changes, to compare before and after.
  template <typename T>
  void Add(std::string& s, int file, int16_t key = 0) {
    for (const T& r : All<T>(file, key)) s.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::string Snapshot() {
    std::string s;
    Add<TagCashHeader>(s, kCashHeaderFile);
    Add<TagCashDetail>(s, kCashLineFile);
    Add<TagGLHeader>(s, kGLHeaderFile);
    Add<TagLedgerDetail>(s, kGLLineFile);
    Add<TagOpenInvoice>(s, kOIFilePayables, kOIKeyRecordId);
    Add<TagCustVend>(s, kVendorFile);
    Add<TagCheckRegister>(s, kCheckRegFile);
    Add<TagAccount>(s, kAcctFile);
    Add<TagVendPmt>(s, kVendPaymentFile);
    return s;
  }
  // A posted check is never changed by this program: the header as another
  // program leaves it.
  void Update(const TagCashHeader& h) {
    FileHandle hh;
    ASSERT_EQ(hh.Open(kCashHeaderFile), 0);
    char key[256] = {};
    std::memcpy(key, &h, kCashKeySize);
    TagCashHeader old{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, hh.get(), key, &old, sizeof old), 0);
    TagCashHeader copy = h;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, hh.get(), nullptr, &copy, sizeof copy), 0);
  }

  // The entry as the check list held it, void now: refused, nothing written.
  void ExpectAlreadyVoid(const TagCheckRegister& held) {
    const std::string before = Snapshot();
    VoidCheckJob job;
    EXPECT_EQ(Void(held, 0, &job), kVoidRefused);
    EXPECT_EQ(job.message, kMsgVoidAlready);
    EXPECT_TRUE(Snapshot() == before);
  }
  // The register entry as it was, over the one now on file: a register
  // out of step with its transactions, as no screen leaves it.
  void PutBack(const TagCheckRegister& e) {
    FileHandle h;
    ASSERT_EQ(h.Open(kCheckRegFile), 0);
    NxSetDefaults(h.get(), kCheckRegKeyTranKey, -1);
    char key[256] = {};
    std::memcpy(key, &e.tranKey, sizeof e.tranKey);
    TagCheckRegister now{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &now, sizeof now), 0);
    TagCheckRegister copy = e;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &copy, sizeof copy), 0);
  }

  voidtest::VoidFiles files_;
  int32_t pay1_ = 0, pay2_ = 0;
  TagCustVend before_{};
  size_t RunGLBefore_ = 0;
};

TEST_F(VoidCheck, AVendorCheckWithDiscountIsReversedWhole) {
  PostVendorCheck();
  const double total1099 = Total1099("VEND");
  ASSERT_DOUBLE_EQ(total1099, 300) << "posting counted the payment";
  const TagCheckRegister entry = EntryOf("1");
  VoidCheckJob job;
  ASSERT_EQ(Void(entry, 0, &job), kVoidDone) << job.message << " " << job.result.status << " "
                                               << job.result.operation << " " << job.result.fileId;

  // A posted "CH" transaction referenced "VOID": bank D 300, discount D 6, control C 306.
  ASSERT_EQ(VoidHeaders().size(), 1u);
  const TagGLHeader g = VoidHeaders()[0];
  EXPECT_EQ(Trim(g.journalCode, sizeof g.journalCode), "CH");
  EXPECT_EQ(g.postedFlag, 'Y');
  EXPECT_EQ(g.transDate, PkDateMake(2024, 4, 10));
  const auto lines = LinesOf(g);
  EXPECT_DOUBLE_EQ(SideOf(lines, "1000", 'D'), 300);
  EXPECT_DOUBLE_EQ(SideOf(lines, "5900", 'D'), 6);
  EXPECT_DOUBLE_EQ(SideOf(lines, "2000", 'C'), 306);
  EXPECT_EQ(lines.size(), 3u);
  // The check number as the screen stores it: digits right-aligned.
  EXPECT_EQ(Trim(lines[0].description, sizeof lines[0].description), "Acme Supplies  -    1044");
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_DOUBLE_EQ(Balance("1000"), 0);
  EXPECT_DOUBLE_EQ(Balance("2000"), 0);
  EXPECT_DOUBLE_EQ(Balance("5900"), 0);

  // Both payment items are gone; the invoices stay.
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId)) {
    EXPECT_NE(i.recordId, pay1_);
    EXPECT_NE(i.recordId, pay2_);
  }
  EXPECT_EQ(All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId).size(), 2u);

  // The vendor as before the payment.
  const TagCustVend after = PartyOf(kVendorFile, "VEND");
  EXPECT_DOUBLE_EQ(after.balance, before_.balance);
  EXPECT_DOUBLE_EQ(after.periodDebits, before_.periodDebits);
  EXPECT_DOUBLE_EQ(after.historyPayments[2], before_.historyPayments[2]);
  EXPECT_DOUBLE_EQ(after.historySales[2], before_.historySales[2]);
  EXPECT_DOUBLE_EQ(Total1099("VEND"), 0);

  // The cash transaction and the register entry.
  const TagCashHeader h = HeaderOf("1");
  EXPECT_EQ(Trim(h.reference), "VOID");
  EXPECT_DOUBLE_EQ(h.amount, 0);
  EXPECT_DOUBLE_EQ(h.discount, 0);
  for (const TagCashDetail& d : All<TagCashDetail>(kCashLineFile)) EXPECT_DOUBLE_EQ(d.amount + d.discount, 0);
  const TagCheckRegister e = EntryOf("1");
  EXPECT_EQ(e.typeLetter, 'V');
  EXPECT_EQ(e.typeDigit, '5');
  EXPECT_DOUBLE_EQ(e.amount, 0);
  EXPECT_EQ(Trim(e.reference), "VOID");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheck, PaymentItemsAlreadyGoneGetReversingCreditMemos) {
  skipBooks_ = true;  // the vendor's items taken away behind its balance
  PostVendorCheck();
  {
    // Taken away behind the vendor's balance, as no screen of this program
    // does: the books cannot agree after it.
    FileHandle h;
    ASSERT_EQ(h.Open(kOIFilePayables), 0);
    NxSetDefaults(h.get(), kOIKeyRecordId, -1);
    for (int32_t id : {pay1_, pay2_}) {
      TagOpenInvoice buf{};
      ASSERT_EQ(OpenInvDelete(h.get(), kOIFilePayables, id, &buf, nullptr), 0);
    }
  }
  ASSERT_EQ(Void(EntryOf("1")), kVoidDone);
  std::vector<TagOpenInvoice> memos;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId))
    if (i.type == kOITypeCreditMemo) memos.push_back(i);
  ASSERT_EQ(memos.size(), 2u);
  double sum = 0;
  for (const TagOpenInvoice& m : memos) {
    EXPECT_EQ(m.kind, '3');
    EXPECT_EQ(m.source, 'P');
    EXPECT_EQ(m.origin, 'C');
    EXPECT_EQ(m.dueDate, PkDateMake(2024, 4, 10));
    EXPECT_EQ(Trim(m.reference), cashposttest::Number("1"));
    sum += m.amount;
  }
  EXPECT_DOUBLE_EQ(sum, 306);
  EXPECT_EQ(Trim(memos[0].invoiceNumber), "INV1");
}

// No screen leaves a live register entry on a deleted or void transaction:
// F6 and the void make the entry void with it, and a void of the entry the
// list still held is refused as already void. The refusal of the
// transaction itself guards a register out of step with the transactions,
// so there the entry the check had before is put back.
TEST_F(VoidCheck, RefusalsWriteNothing) {
  PostVendorCheck();
  const TagCheckRegister entry = EntryOf("1");
  struct Case {
    const char* name;
    std::function<TagCheckRegister()> make;
    int message;
  } cases[] = {
      {"entry already void",
       [&] {
         TagCheckRegister e = entry;
         e.typeLetter = kCheckRegTypeVoid;
         return e;
       },
       kMsgVoidAlready},
      {"amounts differ",
       [&] {
         TagCashHeader h = HeaderOf("1");
         h.amount = 299.99;
         Update(h);
         return entry;
       },
       kMsgVoidNoMatch},
      {"transaction deleted on its screen",
       [&] {
         Ledger(false, true);
         const std::string number = Typed(
             kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "150", {{"6000", "150"}}, "Walk-in", "1045"));
         const TagCheckRegister held = EntryOf(number.c_str());
         EXPECT_EQ(held.typeLetter, kCheckRegTypeManual);
         ScreenRecorder keys("F6 Enter Esc");
         Run(kCmdChecks, number);
         EXPECT_EQ(Trim(HeaderOf(number.c_str()).reference), kCashDeletedReference) << keys.All();
         ExpectAlreadyVoid(held);
         PutBack(held);
         return held;
       },
       kMsgVoidTranVoid},
      {"transaction void",
       [&] {
         EXPECT_EQ(Void(entry), kVoidDone);
         ExpectAlreadyVoid(entry);
         PutBack(entry);
         return entry;
       },
       kMsgVoidTranVoid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TagCashHeader original = HeaderOf("1");
    const TagCheckRegister e = c.make();
    const std::string before = Snapshot();
    VoidCheckJob job;
    EXPECT_EQ(Void(e, 0, &job), kVoidRefused);
    EXPECT_EQ(job.message, c.message);
    EXPECT_TRUE(Snapshot() == before);
    // Only the planted amount is taken back; the others are the program's.
    if (c.message == kMsgVoidNoMatch) Update(original);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A vendor whose own account went blank after the check was posted: the
// void is refused as cash posting refuses the party, not reversed against
// the interface account.
TEST_F(VoidCheck, APartyWithABlankOwnAccountIsRefusedAndNamed) {
  PostVendorCheck();
  ChangeVendor("VEND", [](TagCustVend& p) { std::memset(p.controlAccount, 0, sizeof p.controlAccount); });
  const std::string before = Snapshot();
  VoidCheckJob job;
  EXPECT_EQ(Void(EntryOf("1"), 0, &job), kVoidRefused);
  EXPECT_EQ(job.message, kVoidPartyAccountBlank);
  EXPECT_EQ(job.result.fileId, kVendorFile);
  EXPECT_EQ(Trim(job.result.keyText), "VEND");
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheck, AFailureAtTheRegisterLeavesEverythingAndASecondVoidIsRefused) {
  PostVendorCheck();
  const std::string before = Snapshot();
  // The first register write claims the entry; the second makes it void.
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  VoidCheckJob job;
  EXPECT_EQ(Void(EntryOf("1"), 0, &job), kVoidFailed);
  NxFaultClear();
  EXPECT_EQ(job.result.fileId, kCheckRegFile);
  EXPECT_EQ(job.result.status, nx::kDiskFull);
  EXPECT_TRUE(Snapshot() == before);

  // The check can be voided later, and only once.
  const TagCheckRegister entry = EntryOf("1");
  ASSERT_EQ(Void(entry), kVoidDone);
  EXPECT_EQ(Void(entry, 0, &job), kVoidRefused) << "the stale entry is read again";
  EXPECT_EQ(job.message, kMsgVoidAlready);
  EXPECT_EQ(VoidHeaders().size(), 1u);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheck, TwoStationsVoidingOneCheckGiveOneReversal) {
  PostVendorCheck();
  const TagCheckRegister entry = EntryOf("1");
  ASSERT_TRUE(testproc::InProcesses(2, [&](int) {
    VoidCheckJob job;
    const int rc = Void(entry, 0, &job);
    return rc == kVoidDone || (rc == kVoidRefused && job.message == kMsgVoidAlready) ? 0 : 1;
  }));
  EXPECT_EQ(VoidHeaders().size(), 1u);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_DOUBLE_EQ(Balance("2000"), 0);
  EXPECT_DOUBLE_EQ(PartyOf(kVendorFile, "VEND").balance, before_.balance);
  EXPECT_EQ(EntryOf("1").typeLetter, 'V');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheck, ADistributionCheckCreditsItsAccountsBack) {
  const std::string number = Typed(
      kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "150", {{"6000", "100"}, {"6100", "50"}},
                                            "Walk-in", "1044"));
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  ASSERT_DOUBLE_EQ(Balance("6000"), 100);
  ASSERT_EQ(Void(EntryOf(number.c_str())), kVoidDone);
  EXPECT_DOUBLE_EQ(Balance("6000"), 0);
  EXPECT_DOUBLE_EQ(Balance("6100"), 0);
  EXPECT_DOUBLE_EQ(Balance("1000"), 0);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// A transfer between two bank accounts: each bank's register holds its side
// whichever options are on line, so the void finds both.
TEST_F(VoidCheck, ATransferIsVoidedInEveryCombinationOfTheOnLineOptions) {
  for (bool ledger : {false, true})
    for (bool reg : {false, true}) {
      SCOPED_TRACE(std::string("ledger ") + (ledger ? "on" : "off") + ", register " + (reg ? "on" : "off"));
      Fresh();
      ASSERT_FALSE(HasFatalFailure());
      Ledger(ledger, reg);
      Bank("1010");
      const std::string number = Typed(
          kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "75", {{"1010", "75"}}, "Walk-in", "1044"));
      ASSERT_EQ(RunPost(), 0) << recorder_.All();
      EXPECT_TRUE(RegisterHas("1010", 'D', 75)) << "the receiving bank's entry";
      VoidCheckJob job;
      ASSERT_EQ(Void(EntryOf(number.c_str()), 0, &job), kVoidDone)
          << "status " << job.result.status << " op " << job.result.operation << " file " << job.result.fileId;
      EXPECT_FALSE(RegisterHas("1010", 'D', 75));
      EXPECT_DOUBLE_EQ(Balance("1000"), 0);
      EXPECT_DOUBLE_EQ(Balance("1010"), 0);
      EXPECT_DOUBLE_EQ(TrialBalance(), 0);
      EXPECT_BOOKS_AGREE(dir_);
    }
}

}  // namespace voidchecktest
