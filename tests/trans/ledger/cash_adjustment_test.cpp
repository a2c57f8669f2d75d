// Cash adjustments through command 212, headless: a credit memo netted
// against an invoice of the same customer, the items it writes by sign, and
// the numbers and parties the header refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "ledger/cash_adjustment_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/sysquery.h"
#include "posting/cash/cash_apply.h"
#include "records/audit_record.h"
#include "records/history_record.h"
#include "records/systempref_record.h"
#include "recpay_keys.h"
#include "screens.h"
#include "zormenu.h"

namespace cashadjtest {

using cashposttest::Trim;

class CashAdjustment : public cashposttest::CashScreenCompany {
 protected:
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    mastertyped::Accounts({{"1100", "Other receivables", "A"}});
  }
  // Customer C9 on 1100 with an invoice of 100.00 and, unless memo is null,
  // a credit memo of 40.00, typed and saved on the receivables screen.
  void Owing(const char* code = "C9", const char* invoice = "INV1", const char* memo = "CM1") {
    Party(kCustomerFile, code, "1100");
    recpaykeys::Enter({.party = code, .invoice = invoice, .amount = 100});
    if (memo) recpaykeys::Enter({.party = code, .type = 'C', .invoice = memo, .amount = 40});
  }
  static void Run(const std::string& number = "") { CashScreenCompany::Run(kCmdCashAdjustments, number); }
  // A new adjustment of the customer, its reference left: into its lines.
  static std::string NewAdjustment(const char* code) {
    return std::string("Enter Enter Enter \"") + code + "\" Enter \"R1\" Enter ";
  }
  // What the items of the invoice leave open (receivables' signs).
  double Owed(const char* invoice) {
    double owed = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId)) {
      if (Trim(i.invoiceNumber) != invoice) continue;
      const bool raises = i.type == kOITypeInvoice || i.type == kOITypeDebitMemo;
      owed += raises ? i.amount : -std::fabs(i.amount);
    }
    return std::round(owed * 100) / 100;
  }
};

TEST_F(CashAdjustment, ACreditMemoNetsAgainstAnInvoiceAndSaves) {
  SecurityOn();
  Owing();
  ASSERT_DOUBLE_EQ(Owed("CM1"), -40);
  // In invoice order: CM1, then INV1.
  ScreenRecorder keys(NewAdjustment("C9") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
  Run();
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  const TagCashHeader& h = headers[0];
  EXPECT_EQ(h.kind, kCashKindAdjustment);
  EXPECT_EQ(h.source, kCashSourceReceivables);
  EXPECT_DOUBLE_EQ(h.amount, 0);
  std::vector<TagOpenInvoice> written;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId))
    if (i.origin == kOIOriginCash && std::memcmp(i.reference, h.transNumber, sizeof i.reference) == 0)
      written.push_back(i);
  ASSERT_EQ(written.size(), 2u) << keys.All();
  for (const TagOpenInvoice& i : written) {
    SCOPED_TRACE(Trim(i.invoiceNumber));
    const bool invoice = Trim(i.invoiceNumber) == "INV1";
    EXPECT_EQ(i.type, invoice ? kOITypeCreditMemo : kOITypeDebitMemo);
    EXPECT_EQ(i.kind, invoice ? kOIKindCreditMemo : kOIKindDebitMemo);
    EXPECT_DOUBLE_EQ(i.amount, 40);
  }
  EXPECT_DOUBLE_EQ(Owed("INV1"), 60);
  EXPECT_DOUBLE_EQ(Owed("CM1"), 0);
  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit.back().entity, 24);
}

// With customer history kept, each item the adjustment writes is mirrored in
// the history as it is written.
TEST_F(CashAdjustment, EachItemWrittenHasItsHistoryDetail) {
  Option(kSysOptCustomerHistory, 'Y');
  Owing();
  ScreenRecorder keys(NewAdjustment("C9") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
  Run();
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  int written = 0;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId)) {
    if (i.origin != kOIOriginCash) continue;
    ++written;
    int details = 0;
    for (const TagHistDetail& d : All<TagHistDetail>(kCustHistoryFile))
      details += d.item.recordId == i.recordId && Trim(d.journal, kHistJournalSize) == "CH";
    EXPECT_EQ(details, 1) << Trim(i.invoiceNumber);
  }
  EXPECT_EQ(written, 2) << keys.All();
}

// An adjustment raises or lowers a balance by the sign of its amount: on the
// receivables a positive amount is a debit memo, on the payables a credit.
TEST(CashAdjustmentItems, TheSignOfTheAmountChoosesTheMemo) {
  const struct {
    int file;
    double amount;
    char type, kind;
  } cases[] = {
      {kOIFileReceivables, 40, kOITypeDebitMemo, kOIKindDebitMemo},
      {kOIFileReceivables, -40, kOITypeCreditMemo, kOIKindCreditMemo},
      {kOIFilePayables, 40, kOITypeCreditMemo, kOIKindCreditMemo},
      {kOIFilePayables, -40, kOITypeDebitMemo, kOIKindDebitMemo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.file) + " " + std::to_string(c.amount));
    TagCashHeader h{};
    h.kind = kCashKindAdjustment;
    TagCashDetail l{};
    l.amount = c.amount;
    const TagOpenInvoice item = CashApplicationItem(h, l, CashOpenInvoice{}, c.file);
    EXPECT_EQ(item.type, c.type);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_DOUBLE_EQ(item.amount, 40) << "stored positive";
  }
}

TEST_F(CashAdjustment, TheHeaderRefusesOtherKindsDeletedNumbersAndCashBalanceParties) {
  // A check typed on the Checks screen, from the bank account 1000.
  {
    ScreenRecorder keys(cashkeys::Distributed(kCashKindCheck, kCashModeManual));
    CashScreenCompany::Run(kCmdChecks);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  // An adjustment of C9 stored and deleted with F6.
  Owing("C9", "INV1", nullptr);
  {
    ScreenRecorder keys(NewAdjustment("C9") + "Esc Enter F6 Enter Esc");
    Run();
    ASSERT_EQ(Headers().size(), 2u) << keys.All();
  }
  // An adjustment of CASH saved while it kept open items; the customer then
  // goes over to the cash method on its own screen.
  // (F10 saves only an adjustment with lines: its memo netted against the
  // invoice; one never saved goes when the input ends.)
  Owing("CASH", "INV2", "CM2");
  {
    ScreenRecorder keys(NewAdjustment("CASH") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
    Run();
    ASSERT_EQ(Headers().size(), 3u) << keys.All();
  }
  {
    // From the code down to the method, then Continue past the question
    // about its open items.
    Create({kTaxFile, kMessageCodeFile, kShipViaFile, kCustAddressFile, kUDFCustomerFile});
    std::string down;
    for (int field = 1; field < 16; ++field) down += "Enter ";
    ScreenRecorder keys(down + "\"C\" F10 Enter Esc");
    EditCustVendByParams("cdno='CASH'", 1);
    ASSERT_EQ(PartyOf(kCustomerFile, "CASH").balanceMethod, kBalanceCash) << keys.All();
  }
  std::string numbers[3];
  for (const TagCashHeader& h : Headers()) {
    const std::string n = Trim(h.transNumber);
    const std::string shown = n.substr(n.find_first_not_of(' '));
    if (h.kind == kCashKindCheck) numbers[0] = shown;
    else if (CashIsDeleted(h)) numbers[1] = shown;
    else numbers[2] = shown;
  }
  const struct {
    std::string keys;
    int message;
  } cases[] = {
      {"\"" + numbers[0] + "\" Enter Esc Esc", 313},
      {"\"" + numbers[1] + "\" Enter Esc Esc", 255},
      {"\"" + numbers[2] + "\" Enter Esc Esc", 493},
      {"Enter Enter Enter \"CASH\" Enter Esc Enter Esc", 425},
      {"Enter Enter Enter Enter Esc Enter Esc", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(c.keys);
    Run();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  // Up past a blank code is no refusal.
  ScreenRecorder keys("Enter Enter Enter Up Up Esc Enter Esc");
  Run();
  EXPECT_FALSE(keys.SawMessage(31)) << keys.All();
}

// A number the counter gives that is on file already (taken outside it):
// Enter on a blank number moves the counter past it and opens that one.
TEST_F(CashAdjustment, AGeneratedNumberOnFileOpensThatAdjustment) {
  Party(kCustomerFile, "C9", "1100");
  TagCashHeader taken = Base(std::to_string(Counter() + 1).c_str(), "C9", 0, 0);
  taken.kind = kCashKindAdjustment;
  taken.payeeType = kCashPayeeCustomer;
  taken.source = kCashSourceReceivables;
  std::strcpy(taken.reference, "TAKEN");
  // Only an import or a conversion of older files leaves one: every screen
  // and run draws its number from the counter.
  Put(taken, {});
  const uint32_t counter = Counter();
  ScreenRecorder keys("Enter Esc Enter Esc");
  Run();
  EXPECT_TRUE(keys.Saw("TAKEN")) << keys.All();
  EXPECT_EQ(Counter(), counter + 1);
  EXPECT_EQ(Headers().size(), 1u) << "nothing new written";
}

// A posted adjustment opens straight into its lines, display only: typing
// in them changes nothing, F10 saves nothing and Esc leaves freely.
TEST_F(CashAdjustment, APostedAdjustmentOpensDisplayOnly) {
  // The credit memo netted against the invoice, saved and posted.
  Owing();
  {
    ScreenRecorder keys(NewAdjustment("C9") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
    Run();
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  const std::string number = Trim(Headers()[0].transNumber);
  ASSERT_EQ(Headers()[0].posted, 'Y');
  const std::vector<TagCashHeader> headersBefore = Headers();
  const std::vector<TagCashDetail> linesBefore = All<TagCashDetail>(kCashLineFile);
  ASSERT_EQ(linesBefore.size(), 2u);
  const size_t auditBefore = All<AuditEntry>(kAuditFile).size();
  ScreenRecorder keys("\"" + number.substr(number.find_first_not_of(' ')) + "\" Enter Enter \"99.00\" Enter Down Enter \"-99.00\" Enter F10 Esc Esc Enter Esc");
  Run();
  EXPECT_TRUE(keys.Saw("Posted")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(275)) << keys.All();
  const std::vector<TagCashDetail> linesAfter = All<TagCashDetail>(kCashLineFile);
  ASSERT_EQ(linesAfter.size(), linesBefore.size());
  for (size_t i = 0; i < linesAfter.size(); ++i) EXPECT_DOUBLE_EQ(linesAfter[i].amount, linesBefore[i].amount);
  const std::vector<TagCashHeader> headersAfter = Headers();
  ASSERT_EQ(headersAfter.size(), 1u);
  EXPECT_EQ(std::memcmp(&headersAfter[0], &headersBefore[0], sizeof(TagCashHeader)), 0);
  EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), auditBefore);
  EXPECT_BOOKS_AGREE(dir_);
}

// Once its header is stored an adjustment is left only by F10 or F6: Esc
// in its lines says so (275); F6 then deletes it.
TEST_F(CashAdjustment, AStoredAdjustmentIsLeftOnlyBySavingOrDeleting) {
  SecurityOn();
  Owing("C9", "INV1", nullptr);
  ScreenRecorder keys(NewAdjustment("C9") + "Esc Enter F6 Enter Esc");
  Run();
  EXPECT_TRUE(keys.SawMessage(275)) << keys.All();
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_TRUE(CashIsDeleted(headers[0])) << keys.All();
  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit.back().entity, kCashAdjEntity);
}

// Up to the header and back into the lines keeps the one adjustment that
// holds the items applied: Esc there is refused, F10 saves it whole, F6
// deletes it and takes its items back.
TEST_F(CashAdjustment, BackThroughTheHeaderKeepsTheAdjustmentThatHoldsTheItems) {
  const struct {
    const char* name;
    const char* ending;
    bool deleted;
    double owedInvoice, owedMemo;
  } cases[] = {
      {"saved", "Down Enter \"-40.00\" Enter F10 Esc", false, 60, 0},
      {"deleted", "F6 Enter Esc", true, 100, -40},
  };
  // Each case its own customer and items.
  const char* parties[][3] = {{"C9", "INV1", "CM1"}, {"C8", "INV2", "CM2"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& [code, invoice, memo] = parties[n++];
    Owing(code, invoice, memo);
    const size_t before = Headers().size();
    FormProbe keys(NewAdjustment(code) + "Enter \"40.00\" Enter Up Up Esc Enter Enter " + c.ending);
    std::string sections;
    keys.probe = [&](int, TagForm* form) { sections += form->currentSlot ? 'L' : 'H'; };
    Run();
    const size_t up = sections.find("LH");
    EXPECT_TRUE(up != std::string::npos && sections.find('L', up + 1) != std::string::npos)
        << "lines, the header, the lines again: " << sections;
    EXPECT_TRUE(keys.SawMessage(275)) << keys.All();
    const std::vector<TagCashHeader> headers = Headers();
    ASSERT_EQ(headers.size(), before + 1) << keys.All();
    EXPECT_EQ(CashIsDeleted(headers.back()), c.deleted);
    EXPECT_DOUBLE_EQ(Owed(invoice), c.owedInvoice) << keys.All();
    EXPECT_DOUBLE_EQ(Owed(memo), c.owedMemo);
  }
}

// F10 writes the header with its audit entry and moves the applied items to
// a changed date in one transaction: an audit write that fails leaves the
// items where they were, no audit entry, and the adjustment on screen, to be
// saved or deleted.
TEST_F(CashAdjustment, ASaveThatFailsLeavesTheHeaderAndItsItemsAsTheyWere) {
  SecurityOn();
  Owing();
  {
    ScreenRecorder keys(NewAdjustment("C9") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
    Run();
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  const std::string number = Trim(Headers()[0].transNumber);
  const std::string items = Bytes<TagOpenInvoice>(kOIFileReceivables);
  const size_t audit = All<AuditEntry>(kAuditFile).size();
  NxFaultSet("ZORAULG.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  ScreenRecorder keys("\"" + number + "\" Enter \"032024\" Enter Enter Enter F10 Enter Esc Enter Esc");
  Run();
  NxFaultClear();
  EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(275)) << "still to be saved or deleted" << keys.All();
  // Leaving the header stored its new date; the items wait for the save.
  ASSERT_EQ(Headers().size(), 1u);
  EXPECT_EQ(Headers()[0].transDate, 20240320) << keys.All();
  EXPECT_EQ(Bytes<TagOpenInvoice>(kOIFileReceivables), items);
  EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), audit);
}

// The header cannot be stored once the open items were listed (another
// station's work in the way, here a full disk): the cursor stays in the
// header and the list is let go. Its rows went on pointing into it, and
// leaving the header again drew them from memory already given back (a
// crash of the station). Left again, the header lists the items afresh.
TEST_F(CashAdjustment, AHeaderNotStoredAfterTheItemsWereListedLeavesNoRowsOfThatList) {
  Owing();
  ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  // The number the failed store took is on no transaction: it is refused
  // (Enter on its box), and the header is gone through again.
  ScreenRecorder keys(NewAdjustment("C9") + "Enter Enter Enter Enter Enter Enter Enter " +
                      "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
  Run();
  NxFaultClear();
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(Owed("INV1"), 60) << keys.All();
  EXPECT_DOUBLE_EQ(Owed("CM1"), 0);
}

// Security is on and the audit trail is lost: the adjustment's save or
// deletion writes nothing, and the one report names the audit trail, not
// the cash file.
TEST_F(CashAdjustment, WithTheAuditTrailGoneASaveOrDeletionIsRefusedNamingOnlyIt) {
  SecurityOn();
  Owing();
  {
    ScreenRecorder keys(NewAdjustment("C9") + "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc");
    Run();
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  const std::string number = NumberOf(Headers()[0]);
  auto files = [&] {
    return std::vector<std::string>{Bytes<TagCashHeader>(kCashHeaderFile), Bytes<TagCashDetail>(kCashLineFile),
                                    Bytes<TagOpenInvoice>(kOIFileReceivables)};
  };
  const std::vector<std::string> before = files();
  AuditFileRemove();
  for (const char* key : {"F10 Enter", "F6 Enter Enter"}) {
    SCOPED_TRACE(key);
    ReportsAfter keys("\"" + number + "\" Enter Enter Enter Enter", std::string(key) + " Esc Enter Esc");
    Run();
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
    EXPECT_EQ(files(), before);
  }
}

}  // namespace cashadjtest
