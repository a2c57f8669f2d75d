// AutoPay checks: the payments built from the work file, their check numbers
// and verification, and the cash payment transactions written for them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "autopay_typed.h"
#include "core/msglog.h"
#include "core/prefread.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/interfacepref_record.h"
#include "peer.h"
#include "settingstyped.h"
#include "msglogtext.h"

namespace autopaytest {
namespace {

// The tests here share one path: vendors and invoices go on file, SelectPaid fills the work file
// behind s_, and payments are then read, verified or generated from it. Results are judged by
// reading the company's files again, not by what the routines return alone.
class AutoPayChecks : public AutoPayTyped {
 protected:
  // Selected in full, without a limit.
  void SelectPaid(const char* settings = nullptr) {
    // Lines must be selected before AutoPayApplyPayments can give them amounts, and the mode and
    // credits are set in between so that the applying sees them. The ASSERT leaves just this
    // helper; the calling test goes on.
    Select(settings);
    s_.amountMode = kAutoPayNoLimit;
    s_.includeCredits = 1;
    ASSERT_EQ(AutoPayApplyPayments(&s_, nullptr), 0);
  }
  // Runs the whole work file without a progress hook. The audit log is local, so it is gone before
  // the caller reads Audit(). A single check that fails still gives 0; a failed group commit does
  // not.
  int Generate() {
    AuditLog log;
    return AutoPayGeneratePayments(&s_, nullptr, &log);
  }
  // A missing check is recorded as a test failure and an empty header is returned, so the caller's
  // later comparisons still run. Where a check is expected to be absent, HasCheck is the one to
  // use.
  TagCashHeader CheckOf(const char* vendor) {
    for (const TagCashHeader& h : Checks())
      if (Trim(h.custVendCode) == vendor) return h;
    ADD_FAILURE() << "no check for " << vendor;
    return {};
  }
  // Every application on file belongs to a written check line.
  void ExpectNoApplicationWithoutItsLine() {
    for (const TagOpenInvoice& a : Applications()) {
      // Applications of another source, such as those marked kOISourcePosted, are passed over, so
      // this says nothing about checks posted at once.
      if (a.source != kOISourceCash) continue;
      bool found = false;
      // The link is the line's openItemId, which holds the application's recordId. The test goes
      // one way: a line without an application is not noticed here.
      for (const TagCashDetail& d : CheckLines()) found = found || d.openItemId == a.recordId;
      EXPECT_TRUE(found) << "application " << a.recordId << " of " << Trim(a.invoiceNumber) << " without a line";
    }
  }
  // What the invoice received from the generated checks.
  double PaidByChecks(const char* invoice) {
    // Adds cash and discount, since both settle the invoice: 98.00 paid with 2.00 discount counts
    // as 100.00. The match is by invoice number without the vendor, so a test using this needs
    // numbers that differ between vendors.
    double paid = 0;
    for (const TagCashDetail& d : CheckLines())
      if (Trim(d.invoiceNumber) == invoice) paid += d.amount + d.discount;
    return paid;
  }
  // Asks without recording a failure, unlike CheckOf.
  bool HasCheck(const char* vendor) {
    for (const TagCashHeader& h : Checks())
      if (Trim(h.custVendCode) == vendor) return true;
    return false;
  }
};

// Twenty invoices of 10.00 for one vendor are split by the kind of check: 14 and 6 when printed,
// one payment of 20 when manual. The selection is made once; changing checkKind alone regroups the
// same lines.
TEST_F(AutoPayChecks, PrintedChecksHoldFourteenInvoicesManualOnesAll) {
  Vendor("V1", "Vendor One");
  for (int i = 1; i <= 20; ++i) {
    // A named string keeps the characters alive until Put returns. Starting at 101 gives each
    // number the same width, so they sort in numeric order.
    std::string n = "I" + std::to_string(100 + i);
    Put(Inv{"V1", n.c_str(), 10.00, 20240301});
  }
  SelectPaid();
  s_.checkKind = kAutoPayPrinted;
  EXPECT_EQ(Payments(), (std::vector<int>{14, 6}));
  s_.checkKind = kAutoPayManual;
  EXPECT_EQ(Payments(), (std::vector<int>{20}));
  // Starts again at the first payment after Payments() has run through them; 20 times 10.00 makes
  // the 200.00.
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  EXPECT_DOUBLE_EQ(payment_.paymentTotal, 200.00);
  EXPECT_EQ(Trim(payment_.vendorCode), "V1");
  EXPECT_EQ(std::string(payment_.vendorName), "Vendor One");
}

// The two vendors cleared are neighbours in the middle, so the step from V1 to V4 has to pass over
// two empty vendors in a row.
TEST_F(AutoPayChecks, VendorsWithoutSelectedLinesGiveNoPayment) {
  for (const char* v : {"V1", "V2", "V3", "V4"}) {
    Vendor(v, v);
    Put(Inv{v, "I1", 10.00, 20240301});
  }
  SelectPaid();
  for (const char* v : {"V2", "V3"}) {
    AutoPayLine l{};
    for (AutoPayLine x : Lines())
      if (Trim(x.vendorCode) == v) l = x;
    // The line is a copy taken from the list; AutoPayUpdateInvoice puts the cleared copy back in
    // the work file.
    AutoPayClearPayment(&s_, &l);
    ASSERT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
  }
  std::vector<std::string> vendors;
  int st;
  // The status is declared outside the loop so that the end of the file can be told from a read
  // error afterwards.
  for (st = AutoPayGetFirstPayment(&s_, &payment_); st == 0; st = AutoPayGetNextPayment(&s_, &payment_))
    vendors.push_back(Trim(payment_.vendorCode));
  EXPECT_EQ(st, nx::kEndOfFile);
  EXPECT_EQ(vendors, (std::vector<std::string>{"V1", "V4"}));
}

// An invoice of 100.00 and a credit of 100.00 net to 0.00, which is not a positive payment. The
// box names the first and last transaction of the payment.
TEST_F(AutoPayChecks, PaymentWithoutPositiveAmountIsRefusedNamingItsInvoices) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "1001", 100.00, 20240301}, {"V1", "C1", -100.00, 20240302}});
  SelectPaid();
  AutoPayPayment work{};
  EXPECT_EQ(AutoPayVerifyPayments(&s_, &work, nullptr), -1);
  EXPECT_TRUE(recorder_.Saw("The payment includes transaction number 1001 to C1.")) << recorder_.All();
  EXPECT_TRUE(recorder_.Saw("0.00"));

  // Only the credit left: one line, an empty second number.
  AutoPayLine l = LineOf("1001");
  // With the invoice cleared, the credit of -100.00 stands alone and the payment is negative
  // instead of zero.
  AutoPayClearPayment(&s_, &l);
  ASSERT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
  // Forgets the first refusal, so its box cannot satisfy the next search.
  recorder_.Clear();
  EXPECT_EQ(AutoPayVerifyPayments(&s_, &work, nullptr), -1);
  EXPECT_TRUE(recorder_.Saw("The payment includes transaction number C1 to .")) << recorder_.All();
  // The caller releases the work payment after a refusal just as after a success.
  AutoPayReleasePayment(&work);

  // Nothing refused once the invoice is paid again.
  AutoPayApplyPayment(&s_, &l, kAutoPayUnlimited);
  // 150.00 less the credit of 100.00 leaves 50.00, above zero. The 100.00 owed would net to 0.00
  // again and be refused.
  l.payment = 150;
  ASSERT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
  EXPECT_EQ(AutoPayVerifyPayments(&s_, &work, nullptr), 0);
  AutoPayReleasePayment(&work);
}

// A typed number is kept with the payment in the work file for as long as the payment's amount
// stays the same.
TEST_F(AutoPayChecks, TypedCheckNumberStaysWithAnUnchangedPayment) {
  Vendor("V1", "Vendor One");
  Vendor("V2", "Vendor Two");
  Put({{"V1", "I1", 100.00, 20240301}, {"V2", "I2", 60.00, 20240301}});
  SelectPaid();
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  std::strcpy(payment_.checkNumber, "5001");
  EXPECT_EQ(AutoPayUpdatePayment(&s_, &payment_), 0);
  ASSERT_EQ(AutoPayGetNextPayment(&s_, &payment_), 0);
  // The same payment_ is filled again for V2, so a blank number shows that V1's 5001 was not
  // carried over.
  EXPECT_EQ(std::string(payment_.checkNumber), "");
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  EXPECT_EQ(std::string(payment_.checkNumber), "5001");

  AutoPayLine l = LineOf("I1");
  // Lowering the line from 100.00 to 90.00 changes the payment, and the number typed for the old
  // amount is dropped.
  l.payment = 90;
  ASSERT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  EXPECT_DOUBLE_EQ(payment_.paymentTotal, 90.00);
  EXPECT_EQ(std::string(payment_.checkNumber), "");
}

TEST_F(AutoPayChecks, CheckWritesLinesApplicationsHistoryRegisterAndLedger) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100.00, 20240301, 20240320, 2.00}, {"V1", "I2", 50.00, 20240302}});
  SelectPaid();
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  std::strcpy(payment_.checkNumber, "7001");
  AutoPayUpdatePayment(&s_, &payment_);
  ASSERT_EQ(Generate(), 0) << recorder_.All();

  ASSERT_EQ(Checks().size(), 1u);
  TagCashHeader h = Checks()[0];
  EXPECT_EQ(h.kind, kCashKindCheck);
  EXPECT_EQ(h.checkMode, kCashModeManual);
  EXPECT_EQ(h.payeeType, kCashPayeeVendor);
  EXPECT_EQ(h.source, kCashSourcePayables);
  EXPECT_EQ(h.posted, 'N');
  EXPECT_EQ(Trim(h.bankAccount), "1000");
  EXPECT_EQ(std::string(h.checkNumber), "7001");
  EXPECT_EQ(h.transDate, kToday);
  EXPECT_EQ(std::string(h.payee.name), "Vendor One");
  EXPECT_DOUBLE_EQ(h.amount, 148.00);
  EXPECT_DOUBLE_EQ(h.discount, 2.00);

  std::vector<TagCashDetail> lines = CheckLines();
  std::vector<TagOpenInvoice> apps = Applications();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(apps.size(), 2u);
  double sum = 0;
  for (const TagCashDetail& d : lines) {
    // Header and line both begin with the same key, so their first kCashKeySize bytes must be
    // equal. A field put ahead of the key in either record would break this.
    EXPECT_EQ(std::memcmp(&d, &h, kCashKeySize), 0);
    sum += d.amount;
    bool found = false;
    for (const TagOpenInvoice& a : apps)
      if (a.recordId == d.openItemId) {
        found = true;
        EXPECT_EQ(Trim(a.invoiceNumber), Trim(d.invoiceNumber));
        EXPECT_DOUBLE_EQ(a.amount, d.amount);
        EXPECT_DOUBLE_EQ(a.discountTaken, d.discount);
        EXPECT_EQ(a.source, kOISourceCash);
        EXPECT_EQ(a.origin, kOIOriginCash);
        EXPECT_EQ(a.documentDate, kToday);
        // Ten bytes are compared on each side, padding included, without relying on a terminating
        // zero.
        EXPECT_EQ(std::string(a.reference, 10), std::string(h.transNumber, 10));
      }
    EXPECT_TRUE(found) << Trim(d.invoiceNumber);
    EXPECT_EQ(Trim(d.description), "R-" + Trim(d.invoiceNumber));
  }
  // The header's amount is the cash of its lines; the discount is kept apart.
  EXPECT_DOUBLE_EQ(sum, h.amount);
  // The invoices' headers took the payments.
  EXPECT_NEAR(HeaderOf("V1", "I1").balanceLessDiscounts, 0.00, 0.001);
  EXPECT_NEAR(HeaderOf("V1", "I2").balance, 0.00, 0.001);
  EXPECT_EQ(PaymentHistory().size(), 2u);
  // Register and ledger entries, their keys on the check.
  EXPECT_NE(h.regTranKey, 0);
  EXPECT_NE(h.glTranKey, 0);
  ASSERT_EQ(Register().size(), 1u);
  EXPECT_NEAR(Register()[0].amount, 148.00, 0.005);
  ASSERT_EQ(RunGLHeaders().size(), 1u);
  // The ledger total is cash plus discount, 148.00 + 2.00, while the register holds the cash
  // alone.
  EXPECT_NEAR(RunGLHeaders()[0].total, 150.00, 0.005);
  EXPECT_EQ(RunGLHeaders()[0].tranKey, h.glTranKey);
  // The audit trail names the check.
  std::vector<AuditEntry> audit = Audit();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].entity, kEntityAutopayGenerate);
  EXPECT_EQ(audit[0].changeType, 2);
  std::string number = Trim(h.transNumber);
  // The transaction number can carry blanks on its left; they are taken off before it is looked
  // for in the audit text.
  number.erase(0, number.find_first_not_of(' '));
  // The length is bounded by strnlen because the key text may fill its field without a terminating
  // zero.
  EXPECT_NE(std::string(audit[0].keyText, strnlen(audit[0].keyText, sizeof audit[0].keyText)).find(number),
            std::string::npos);
}

// One pass over two payments, with the kind switched between them, so that the same options meet a
// manual and a printed check.
TEST_F(AutoPayChecks, PostingAtOnceTakesManualChecksOnly) {
  Options('M', 'Y');
  Vendor("V1", "Vendor One");
  Vendor("V2", "Vendor Two");
  Put({{"V1", "I1", 100.00, 20240301}, {"V2", "I2", 60.00, 20240301}});
  SelectPaid();
  AuditLog log;
  s_.checkKind = kAutoPayManual;
  ASSERT_EQ(AutoPayGetFirstPayment(&s_, &payment_), 0);
  EXPECT_EQ(AutoPayGeneratePayment(&s_, &payment_, &log), 0);
  // The kind is read when a payment is handled: V1 is already written as a manual check, and V2
  // alone becomes a printed one, left unposted.
  s_.checkKind = kAutoPayPrinted;
  ASSERT_EQ(AutoPayGetNextPayment(&s_, &payment_), 0);
  EXPECT_EQ(AutoPayGeneratePayment(&s_, &payment_, &log), 0);
  EXPECT_EQ(CheckOf("V1").posted, 'Y') << recorder_.All();
  EXPECT_EQ(CheckOf("V1").checkMode, kCashModeManual);
  EXPECT_EQ(CheckOf("V2").posted, 'N');
  EXPECT_EQ(CheckOf("V2").checkMode, kCashModeComputer);
  // The posted check's application is marked posted too.
  for (const TagOpenInvoice& a : Applications())
    EXPECT_EQ(a.source, Trim(a.code) == "V1" ? kOISourcePosted : kOISourceCash) << Trim(a.code);
}

// The posting's set-up refuses inside the check's transaction: its box waits
// for the end, and the check stays written, to be posted later.
TEST_F(AutoPayChecks, PostingAtOnceRefusedBySetUpShowsItsBoxAfterTheCheck) {
  Options('M', 'Y');
  // The receipt discounts' account blanked on the interface accounts screen.
  settingstyped::Interface({{kIfaceReceiptDiscounts, ""}});
  Vendor("V1", "Vendor One");
  Put(Inv{"V1", "I1", 100.00, 20240301});
  SelectPaid();
  s_.checkKind = kAutoPayManual;
  // A refused posting does not fail the run, since the check itself was written.
  EXPECT_EQ(Generate(), 0);
  EXPECT_TRUE(recorder_.SawMessage(kMsgIfaceSlotEmpty)) << recorder_.All();
  EXPECT_EQ(CheckOf("V1").posted, 'N');
  // The register entry belongs to writing the check, not to posting it, so it is there although
  // the check is unposted.
  EXPECT_EQ(Register().size(), 1u);
}

// The posting's refusal of a payment date outside the periods comes from
// inside the check's transaction: it waits until the check is written.
TEST_F(AutoPayChecks, PostingAtOnceRefusedByTheDateShowsItsBoxAfterTheCheck) {
  Options('M', 'Y');
  Vendor("V1", "Vendor One");
  Put(Inv{"V1", "I1", 100.00, 20240301});
  SelectPaid();
  s_.checkKind = kAutoPayManual;
  // Set after the lines are selected, so the late date meets the generating and not the selection.
  s_.paymentDate = 20300115;
  EXPECT_EQ(Generate(), 0);
  EXPECT_TRUE(recorder_.SawMessage(19)) << recorder_.All();  // outside the fiscal periods
  EXPECT_EQ(CheckOf("V1").posted, 'N');
}

// Each vendor has one invoice and so one check line, which makes the second write to the line file
// V2's.
TEST_F(AutoPayChecks, FailedCheckLeavesTheOthersWholeAndNothingOfItself) {
  for (const char* v : {"V1", "V2", "V3"}) {
    Vendor(v, v);
    Put(Inv{v, (std::string("I") + v).c_str(), 40.00, 20240301});
  }
  SelectPaid();
  // The second check's line cannot be written.
  ASSERT_EQ(NxFaultSet("ZORCHTD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  // The failure of one check is not the run's failure: the result is 0 and V3 is still written.
  EXPECT_EQ(Generate(), 0);
  NxFaultClear();
  EXPECT_TRUE(HasCheck("V1"));
  EXPECT_FALSE(HasCheck("V2"));
  EXPECT_TRUE(HasCheck("V3"));
  EXPECT_EQ(CheckLines().size(), 2u);
  EXPECT_EQ(Applications().size(), 2u);
  for (const TagOpenInvoice& a : Applications()) EXPECT_NE(Trim(a.code), "V2");
  // The invoice still owes its full 40.00, so nothing of the failed check's application reached
  // its header.
  EXPECT_NEAR(HeaderOf("V2", "IV2").balance, 40.00, 0.001);
  EXPECT_EQ(Register().size(), 2u);
  EXPECT_EQ(RunGLHeaders().size(), 2u);
  EXPECT_EQ(PaymentHistory().size(), 2u);
  // The checks share a group: the failed one's number was taken back with it.
  EXPECT_EQ(std::atoi(CheckOf("V3").transNumber), std::atoi(CheckOf("V1").transNumber) + 1);
}

// Checks are committed in groups. A failed commit keeps none of its group:
// no check, application or audit line, no line in the Message Log, and the
// number counters as they were; the run ends with the failure.
TEST_F(AutoPayChecks, AFailedGroupCommitKeepsNoneOfItsChecksNorTheirLogAndAudit) {
  for (const char* v : {"V1", "V2"}) {
    Vendor(v, v);
    Put(Inv{v, (std::string("I") + v).c_str(), 40.00, 20240301});
  }
  SelectPaid();
  // With 15.00 of the 40.00 paid, V2's check is lowered to 25.00, which gives the run a log line
  // to lose. Without it the search of the Message Log below would prove nothing.
  PaidMeanwhile("V2", "IV2", 15.00);  // a lowered payment is logged
  TransInfoPref before{};
  // The counters are read after PaidMeanwhile, so a difference later can come from the generating
  // alone.
  ASSERT_EQ(PrefRead(0, &before), 0);
  // The fault strikes the commit, not a write, so the checks of the group have been built by the
  // time it fails.
  ASSERT_EQ(NxFaultSet("ZORCHTD.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_NE(Generate(), 0);
  NxFaultClear();
  EXPECT_TRUE(Checks().empty());
  EXPECT_TRUE(CheckLines().empty());
  // The list need not be empty, because V2's other payment was made before the run; no application
  // may come from a check.
  for (const TagOpenInvoice& a : Applications()) EXPECT_NE(a.source, kOISourceCash) << Trim(a.invoiceNumber);
  EXPECT_TRUE(Register().empty());
  EXPECT_TRUE(Audit().empty());
  EXPECT_EQ(msglogtext::Read().find("paid by check"), std::string::npos) << msglogtext::Read();
  EXPECT_NEAR(HeaderOf("V1", "IV1").balance, 40.00, 0.001);
  TransInfoPref after{};
  ASSERT_EQ(PrefRead(0, &after), 0);
  EXPECT_EQ(std::memcmp(after.lastNumbers, before.lastNumbers, sizeof after.lastNumbers), 0);
}

// A check refused while its group is open shows its box once the group has
// ended, never inside its write transaction; the check before it stays.
TEST_F(AutoPayChecks, NothingAsksWhileAGroupOfChecksIsOpen) {
  for (const char* v : {"V1", "V2"}) {
    Vendor(v, v);
    Put(Inv{v, (std::string("I") + v).c_str(), 40.00, 20240301});
  }
  SelectPaid();
  // Made after the selection, so it watches the generating alone. insideTxn must stay 0, meaning
  // no box came up while a write transaction was open.
  TxnWatch watch;
  // Each check makes one register entry, so the second write is V2's and V1's check is complete by
  // then.
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  EXPECT_EQ(Generate(), 0);
  NxFaultClear();
  EXPECT_TRUE(watch.SawMessage(kMsgAutoPayRegisterFailed)) << watch.All();
  EXPECT_EQ(watch.insideTxn, 0);
  EXPECT_TRUE(HasCheck("V1"));
  EXPECT_FALSE(HasCheck("V2"));
}

// The register entry is part of the check: when it fails, the lines, the application and the
// ledger entry go too, and the invoice owes 40.00 as before.
TEST_F(AutoPayChecks, CheckWithoutItsRegisterEntryIsNotWritten) {
  Vendor("V1", "Vendor One");
  Put(Inv{"V1", "I1", 40.00, 20240301});
  SelectPaid();
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(Generate(), 0);
  NxFaultClear();
  EXPECT_TRUE(recorder_.SawMessage(kMsgAutoPayRegisterFailed)) << recorder_.All();
  EXPECT_TRUE(Checks().empty());
  EXPECT_TRUE(CheckLines().empty());
  EXPECT_TRUE(Applications().empty());
  EXPECT_TRUE(RunGLHeaders().empty());
  EXPECT_NEAR(HeaderOf("V1", "I1").balance, 40.00, 0.001);
}

// As with the register, a failed ledger entry takes the whole check back, including the register
// entry.
TEST_F(AutoPayChecks, CheckWithoutItsLedgerEntryIsNotWritten) {
  Vendor("V1", "Vendor One");
  Put(Inv{"V1", "I1", 40.00, 20240301});
  SelectPaid();
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(Generate(), 0);
  NxFaultClear();
  EXPECT_TRUE(recorder_.SawMessage(kMsgAutoPayLedgerFailed)) << recorder_.All();
  EXPECT_TRUE(Checks().empty());
  EXPECT_TRUE(Register().empty());
  EXPECT_TRUE(Applications().empty());
}

// A refused application costs the check that one invoice and not the whole check, unlike a check
// line that cannot be written. Of 130.00 selected, 100.00 is paid.
TEST_F(AutoPayChecks, LineWhoseApplicationIsRefusedIsLeftOutOfTheTotals) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100.00, 20240301}, {"V1", "I2", 30.00, 20240302}});
  SelectPaid();
  // The second application cannot be inserted.
  ASSERT_EQ(NxFaultSet("ZORAPOP.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  EXPECT_EQ(Generate(), 0);
  NxFaultClear();
  ASSERT_EQ(Checks().size(), 1u);
  TagCashHeader h = Checks()[0];
  ASSERT_EQ(CheckLines().size(), 1u);
  // The header must agree with the lines that remain, and so must the register and the ledger
  // below, or the check would claim money for an invoice it did not pay.
  EXPECT_DOUBLE_EQ(h.amount, CheckLines()[0].amount);
  EXPECT_DOUBLE_EQ(h.amount, 100.00);
  ASSERT_EQ(Register().size(), 1u);
  EXPECT_NEAR(Register()[0].amount, 100.00, 0.005);
  ASSERT_EQ(RunGLHeaders().size(), 1u);
  EXPECT_NEAR(RunGLHeaders()[0].total, 100.00, 0.005);
  EXPECT_NEAR(HeaderOf("V1", "I2").balance, 30.00, 0.001);
}

// What is owed is looked at again when the check is written: I1 has nothing left and is dropped,
// I2 owes 100.00 - 60.00 = 40.00, I3 its full 50.00, so the check is 90.00.
TEST_F(AutoPayChecks, InvoicePaidMeanwhileIsLeftOutAndAPartPaidOneGetsWhatIsOwed) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100.00, 20240301}, {"V1", "I2", 100.00, 20240302}, {"V1", "I3", 50.00, 20240303}});
  SelectPaid();
  PaidMeanwhile("V1", "I1", 100.00);
  PaidMeanwhile("V1", "I2", 60.00);
  ASSERT_EQ(Generate(), 0) << recorder_.All();

  ASSERT_EQ(Checks().size(), 1u);
  EXPECT_DOUBLE_EQ(Checks()[0].amount, 90.00);
  EXPECT_DOUBLE_EQ(PaidByChecks("I1"), 0.00);
  EXPECT_DOUBLE_EQ(PaidByChecks("I2"), 40.00);
  EXPECT_DOUBLE_EQ(PaidByChecks("I3"), 50.00);
  for (const char* i : {"I1", "I2", "I3"}) EXPECT_NEAR(HeaderOf("V1", i).balance, 0.00, 0.001) << i;
  ExpectNoApplicationWithoutItsLine();
  // One entry each for I2 and I3, none for the invoice left out.
  EXPECT_EQ(PaymentHistory().size(), 2u);
  ASSERT_EQ(Register().size(), 1u);
  EXPECT_NEAR(Register()[0].amount, 90.00, 0.005);
  const std::string log = msglogtext::Read();
  EXPECT_NE(log.find("invoice I1: paid meanwhile"), std::string::npos) << log;
  EXPECT_NE(log.find("invoice I2: 40.00 paid"), std::string::npos) << log;
}

// When the last line drops out there is no check at all, not one of 0.00, and the run still
// returns 0.
TEST_F(AutoPayChecks, CheckWhoseInvoicesWerePaidMeanwhileIsNotWritten) {
  Vendor("V1", "Vendor One");
  Put(Inv{"V1", "I1", 100.00, 20240301});
  SelectPaid();
  PaidMeanwhile("V1", "I1", 100.00);
  ASSERT_EQ(Generate(), 0) << recorder_.All();
  EXPECT_TRUE(Checks().empty());
  EXPECT_TRUE(CheckLines().empty());
  EXPECT_TRUE(Register().empty());
  EXPECT_NEAR(HeaderOf("V1", "I1").balance, 0.00, 0.001);
}

// The application is written, then its invoice's header or the counters
// are not: the check goes on without that invoice and keeps nothing of it.
TEST_F(AutoPayChecks, ApplicationHalfWrittenIsTakenBackWithItsLine) {
  // Names the file whose nth write fails. The counts follow the order and number of writes made
  // for a check, so a change there moves the fault to another step.
  struct Case {
    const char* file;
    int nth;
    const char* what;
  };
  for (const Case& c : {Case{"ZORAPOH.DB", 2, "second invoice's header"},
                        Case{"ZORGNRL.DB", 3, "counters after the second application"}}) {
    SCOPED_TRACE(c.what);
    // Each case needs a company of its own, because the first case leaves I1 paid and a check on
    // file.
    Fresh();
    // An ASSERT inside Fresh leaves Fresh alone, so the failure is asked for here.
    ASSERT_FALSE(HasFatalFailure());
    Vendor("V1", "Vendor One");
    Put({{"V1", "I1", 100.00, 20240301}, {"V1", "I2", 30.00, 20240302}});
    SelectPaid();
    // Taken before the fault, to compare balance and payments with what is on file once the
    // application is taken back.
    const TagOpenInvoiceHdr before = HeaderOf("V1", "I2");
    ASSERT_EQ(NxFaultSet(c.file, nx::kFaultWrite, c.nth, nx::kDiskFull), 0);
    EXPECT_EQ(Generate(), 0);
    NxFaultClear();
    ExpectNoApplicationWithoutItsLine();
    ASSERT_EQ(Checks().size(), 1u);
    ASSERT_EQ(CheckLines().size(), 1u);
    EXPECT_EQ(Trim(CheckLines()[0].invoiceNumber), "I1");
    EXPECT_DOUBLE_EQ(Checks()[0].amount, 100.00);
    const TagOpenInvoiceHdr after = HeaderOf("V1", "I2");
    EXPECT_DOUBLE_EQ(after.balance, before.balance);
    EXPECT_DOUBLE_EQ(after.payments, before.payments);
    EXPECT_NEAR(HeaderOf("V1", "I1").balance, 0.00, 0.001);
    for (const TagOpenInvoice& a : Applications()) EXPECT_NE(Trim(a.invoiceNumber), "I2");
  }
}

// Two stations select the same invoices, then both write their checks.
TEST_F(AutoPayChecks, TwoStationsPayAnInvoiceOnce) {
  Vendor("V1", "Vendor One");
  Vendor("V2", "Vendor Two");
  Put({{"V1", "I1", 100.00, 20240301}, {"V1", "I2", 30.00, 20240302}, {"V2", "I3", 70.00, 20240301}});
  // Closed before the other station starts, after which each side makes its own selection.
  Close();
  Peer other([&](Peer& me) {
    // The letters set the order: this side selects, then sends 's'; the other selects and answers
    // 'r'; 'g' lets it generate. Both therefore hold the same invoices as selected before either
    // writes a check.
    PEER_CHECK(me.Recv() == 's');
    SelectPaid();
    PEER_CHECK(!HasFailure());
    me.Send('r');
    PEER_CHECK(me.Recv() == 'g');
    PEER_CHECK(Generate() == 0);
    AutoPayFinalize(&s_);
    return 0;
  });
  SelectPaid();
  other.Send('s');
  ASSERT_EQ(other.Recv(), 'r');
  other.Send('g');
  // Runs alongside the other station's generating, with no order between them, so either may pay a
  // given invoice.
  EXPECT_EQ(Generate(), 0);
  EXPECT_EQ(other.Join(), 0);

  for (const auto& [vendor, invoice, amount] :
       {std::tuple{"V1", "I1", 100.00}, std::tuple{"V1", "I2", 30.00}, std::tuple{"V2", "I3", 70.00}}) {
    // The sum over both stations' checks is compared, since which of them paid is open. An invoice
    // paid twice would show double its amount.
    EXPECT_DOUBLE_EQ(PaidByChecks(invoice), amount) << invoice;
    EXPECT_NEAR(HeaderOf(vendor, invoice).balance, 0.00, 0.001) << invoice;
  }
  ExpectNoApplicationWithoutItsLine();
  double checks = 0;
  for (const TagCashHeader& h : Checks()) checks += h.amount;
  // 100.00 + 30.00 + 70.00, whichever station wrote the checks.
  EXPECT_DOUBLE_EQ(checks, 200.00);
}

// ---- Progress ------------------------------------------------------------------------

struct HookCounts {
  // depth is the opens not yet closed, and maxDepth the most that were open together; 1 means the
  // progress boxes were not nested.
  int opens = 0, closes = 0, depth = 0, maxDepth = 0;
  std::vector<std::string> texts;
};
// The user value carries the address of the test's HookCounts. Texts are copied into strings, so
// they do not depend on the caller's buffer.
int CountHook(intptr_t user, int32_t type, intptr_t a, intptr_t) {
  auto* c = reinterpret_cast<HookCounts*>(user);
  // The comma keeps both updates under the one if, and depth is raised before maxDepth is compared
  // with it.
  if (type == kHookOpen) c->maxDepth = std::max(c->maxDepth, ++c->depth), ++c->opens;
  if (type == kHookClose) --c->depth, ++c->closes;
  if (type == kHookText) c->texts.push_back(reinterpret_cast<const char*>(a));
  return 0;
}

// Invoice and credit net to 0.00, so the verifying is refused and leaves early; the box it opened
// must be closed all the same.
TEST_F(AutoPayChecks, HookSeesOneCloseForEveryOpen) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100.00, 20240301}, {"V1", "C1", -100.00, 20240302}});
  HookCounts counts;
  ProgressHook hook{CountHook, reinterpret_cast<intptr_t>(&counts)};
  ASSERT_EQ(Start(), 0);
  ASSERT_EQ(AutoPaySelectInvoices(&s_, &hook), 0);
  s_.includeCredits = 1;
  ASSERT_EQ(AutoPayApplyPayments(&s_, &hook), 0);
  AutoPayPayment work{};
  EXPECT_EQ(AutoPayVerifyPayments(&s_, &work, &hook), -1);  // leaves half-way
  AutoPayReleasePayment(&work);
  AuditLog log;
  EXPECT_EQ(AutoPayGeneratePayments(&s_, &hook, &log), 0);
  // Four calls are given the hook and five boxes are opened, so one call opens two, one after the
  // other.
  EXPECT_EQ(counts.opens, 5);
  EXPECT_EQ(counts.closes, counts.opens);
  EXPECT_EQ(counts.depth, 0);
  EXPECT_EQ(counts.maxDepth, 1);
  EXPECT_EQ(counts.texts, (std::vector<std::string>{kAutoPayTextVerifying, kAutoPayTextSelecting,
                                                    kAutoPayTextApplying, kAutoPayTextChecking,
                                                    kAutoPayTextGenerating}));
}

}  // namespace
}  // namespace autopaytest
