// Saving a document from its footer, on a session holding a stored
// document: what each kind writes, the receiving decision, the advance
// payment's item, the header rewrite met by a change elsewhere, and a failure
// inside the save leaving every file as it was.
#include <gtest/gtest.h>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "doc_session_fixture.h"
#include "docs/doc_footer.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "posting/documents/doc_post.h"
#include "screens.h"

namespace docsavetest {

std::string Trimmed(const char* text) {
  std::string t(text, strnlen(text, kOICodeSize));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

using DocSaveTest = docsessiontest::DocSessionFixture;

TEST_F(DocSaveTest, AnInvoiceWithAnAdvanceWritesBothItemsHistoryTotalsAuditRegisterAndLedger) {
  // The codes typed in the set-up are audited too.
  const size_t audited = All<AuditEntry>(kAuditFile).size();
  const TagBiPoHeader stored = TypedInvoice();
  EXPECT_DOUBLE_EQ(stored.total, 535.00);
  EXPECT_DOUBLE_EQ(stored.netToPay, 435.00);

  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 2u);
  const TagOpenInvoice& doc = items[0].type == 'I' ? items[0] : items[1];
  const TagOpenInvoice& adv = items[0].type == 'I' ? items[1] : items[0];
  EXPECT_EQ(std::string() + doc.type + doc.source + doc.kind, "IB1");
  EXPECT_DOUBLE_EQ(doc.amount, 535.00);
  EXPECT_EQ(doc.precedence, KyOIHeader::GetPrecedence(kOIFileReceivables, '1'));
  EXPECT_EQ(doc.origin, 'I');
  EXPECT_EQ(std::string() + adv.type + adv.source + adv.kind, "PB4");
  EXPECT_DOUBLE_EQ(adv.amount, 100.00);
  EXPECT_EQ(adv.precedence, KyOIHeader::GetPrecedence(kOIFileReceivables, '4'));
  EXPECT_STREQ(adv.reference2, "ADV1");

  EXPECT_EQ(All<TagHistDetail>(kCustHistoryFile).size(), 2u);
  const std::vector<SalesPersonRec> people = All<SalesPersonRec>(kSalesPersonFile);
  ASSERT_EQ(people.size(), 1u);
  EXPECT_DOUBLE_EQ(people[0].sales[0], 500.00);  // January, the first period

  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), audited + 1);
  EXPECT_EQ(audit.back().entity, kEntityInvoices);

  EXPECT_EQ(stored.openItemId, doc.recordId);
  EXPECT_EQ(stored.advOpenItemId, adv.recordId);
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
  EXPECT_GT(stored.regTranKey, 0);
  ASSERT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  EXPECT_GT(stored.glTranKey, 0);
  EXPECT_BOOKS_AGREE(dir_);

  // Opened and saved as it stands: the session keeps what is on file and
  // the audit mark is spent.
  OnWindow(kDocInvoice, stored, [&] {
    ScreenRecorder screen("F10 Esc Esc Esc Esc");
    ASSERT_EQ(DocFooterPage(&hooked_->form), kPkKeyF10) << screen.All();
    EXPECT_EQ(S().header.openItemId, doc.recordId);
    EXPECT_EQ(S().header.advOpenItemId, adv.recordId);
    EXPECT_EQ(S().header.regTranKey, stored.regTranKey);
    EXPECT_EQ(S().header.glTranKey, OnFile(stored).glTranKey);
    EXPECT_EQ(S().auditOp, -1);
  });

  // Saved again at 600.00: the old amounts leave the salesperson.
  Changed(kDocInvoice, stored, "Home Enter Enter Enter Enter " + Typed("600.00") + " F10 F10");
  EXPECT_DOUBLE_EQ(OnFile(stored).subtotal, 600.00);
  EXPECT_DOUBLE_EQ(All<SalesPersonRec>(kSalesPersonFile)[0].sales[0], 600.00);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);

  // The advance typed back to 0: its item, history and register entry go.
  Changed(kDocInvoice, stored, "F10 Enter Enter " + Typed("0.00") + " Enter F10");
  const std::vector<TagOpenInvoice> left = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].type, 'I');
  EXPECT_EQ(All<TagHistDetail>(kCustHistoryFile).size(), 1u);
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_EQ(OnFile(stored).advOpenItemId, 0);
  EXPECT_EQ(OnFile(stored).regTranKey, 0) << "the header keeps no key of a register entry that is gone";
  EXPECT_BOOKS_AGREE(dir_);

  // An advance typed again takes a register entry of its own.
  Changed(kDocInvoice, stored, "F10 Enter Enter " + Typed("50.00") + " Enter F10");
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_GT(OnFile(stored).regTranKey, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocSaveTest, ReceivingDecisionTable) {
  const struct {
    bool has;
    char loaded, now;
    int decision;
  } cases[] = {{false, 'Y', 'Y', 1}, {false, 'N', 'Y', 1}, {false, 'Y', 'N', 2}, {true, 'Y', 'Y', 3},
               {true, 'N', 'N', 4},  {true, 'Y', 'N', 5},  {true, 'N', 'Y', 6}, {true, 0, 'Y', 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string() + c.loaded + c.now + (c.has ? "+" : "-"));
    EXPECT_EQ(DocReceivingDecision(kDocReceiving, c.loaded, c.now, c.has), c.decision);
    EXPECT_EQ(DocReceivingDecision(kDocPurchaseReturn, c.loaded, c.now, c.has), c.decision);
    EXPECT_EQ(DocReceivingDecision(kDocInvoice, c.loaded, c.now, c.has), 0);
  }
}

// A receiving made from its purchase order on the window (the order's
// number, Yes to receive it), one of two received, then opened by its
// receipt and saved twice more with more received: it holds one payables
// item of its own, of its net to pay, through every save.
TEST_F(DocSaveTest, AReceivingMadeFromItsOrderHoldsOneOpenItemThroughItsSaves) {
  ProgramDate("01202024");
  const TagBiPoHeader po = Typed(kDocPurchaseOrder, "V1", Row("P1", 3, 40));
  const std::string order = Number(po);
  const size_t audited = All<AuditEntry>(kAuditFile).size();
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    const std::string keys = "F10 " + Received(pass) + "F10 F10 Esc Esc";
    Window(kDocReceiving, pass == 1 ? "" : Receipt(order, 1), pass == 1 ? "\"" + order + "\" Enter Enter " + keys : keys);
    std::vector<TagBiPoHeader> receipts;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocReceivingHeaderFile))
      if (Trimmed(h.docNumber) == order) receipts.push_back(h);
    ASSERT_EQ(receipts.size(), 1u);
    const TagBiPoHeader& r = receipts[0];
    EXPECT_EQ(r.receiptNumber, 1);
    EXPECT_DOUBLE_EQ(r.subtotal, 40.0 * pass);
    std::vector<TagOpenInvoice> items;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables))
      if (Trimmed(i.invoiceNumber) == order) items.push_back(i);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].recordId, r.openItemId);
    EXPECT_DOUBLE_EQ(items[0].amount, r.netToPay);
    EXPECT_BOOKS_AGREE(dir_);
  }
  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_GT(audit.size(), audited);
  EXPECT_EQ(audit.back().entity, kEntityReceivings);
}

// A receiving and a purchase return on account typed on their window, then
// opened from their numbers and saved again twice with another quantity:
// each keeps its one open item, of the document's net to pay, and the books
// agree.
TEST_F(DocSaveTest, AStoredReceivingOrReturnSavedThreeTimesHoldsOneOpenItem) {
  mastertyped::Vendor("V7", {{kCVFieldName, "V7"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T5"},
                             {kVFieldTerms, "N30"}});
  const std::string quantity = "Del Del Del Del Del Del Del Del Del Del Del Del Del ";
  for (int kind : {kDocReceiving, kDocPurchaseReturn}) {
    SCOPED_TRACE(kind);
    const char item = kind == kDocReceiving ? 'I' : 'D';  // an invoice, a debit memo
    TagBiPoHeader typed{};
    for (int pass = 1; pass <= 3; ++pass) {
      SCOPED_TRACE(pass);
      const std::string number = Trimmed(typed.docNumber);
      const std::string row = "Enter Enter " + quantity + "\"" + std::to_string(pass) + "\" End F10 F10 Esc Esc";
      FormProbe keys(pass == 1 ? "Enter \"011524\" Enter \"V7\" Enter F10 \"P1\" " + row : "F10 Home " + row);
      keys.probe = [&](int, TagForm* form) {
        if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) typed = w->session.header;
      };
      const std::string launch = pass == 1 ? "" : "tranno='" + number + "'";
      EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
      const TagBiPoHeader stored = OnFile(typed, kind);
      ASSERT_GT(stored.netToPay, 0) << keys.All();
      std::vector<TagOpenInvoice> items;
      for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables))
        if (Trimmed(i.invoiceNumber) == Trimmed(stored.docNumber) && i.type == item) items.push_back(i);
      ASSERT_EQ(items.size(), 1u) << keys.All();
      EXPECT_EQ(items[0].recordId, stored.openItemId);
      EXPECT_DOUBLE_EQ(items[0].amount, stored.netToPay);
    }
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Goods received before their cost is known: the stock moves, the ledger
// has nothing to book, and the books agree.
TEST_F(DocSaveTest, AReceivingAtNoCostMovesStockAndBooksNothing) {
  ASSERT_DOUBLE_EQ(mastertyped::Product("NOCOST", {{kProdFieldDescription, "Item NOCOST"}}).averageCost, 0);
  const auto onHand = [&] {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (Trimmed(p.code) == "NOCOST") return p.quantityOnHand;
    return -1.0;
  };
  const TagBiPoHeader stored = Typed(kDocReceiving, "V1", Row("NOCOST", 4));
  EXPECT_DOUBLE_EQ(stored.total, 0);
  EXPECT_EQ(stored.glTranKey, 0);
  EXPECT_DOUBLE_EQ(onHand(), 4);
  EXPECT_BOOKS_AGREE(dir_);
}

// Typed on its window, then opened and saved again: each save writes the
// header and one audit entry, and nothing of items, ledger or history.
TEST_F(DocSaveTest, AnOrderOrQuoteWritesItsHeaderAndOneAuditEntryOnly) {
  for (int kind : {kDocPurchaseOrder, kDocQuote}) {
    SCOPED_TRACE(kind);
    const size_t auditBefore = All<AuditEntry>(kAuditFile).size();
    const TagBiPoHeader stored = Typed(kind, kind == kDocQuote ? "C1" : "V1", Row("P1", 1, 40));
    EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), auditBefore + 1);
    // The quote's footer starts on its freight; the order's has none.
    Changed(kind, stored, kind == kDocQuote ? "F10 " + Typed("5.00") + " Enter F10" : "F10 F10");
    const TagBiPoHeader again = OnFile(stored, kind);
    EXPECT_DOUBLE_EQ(again.total, again.subtotal + again.tax1.amount + (kind == kDocQuote ? 5 : 0));
    const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
    ASSERT_EQ(audit.size(), auditBefore + 2);
    EXPECT_EQ(audit.back().entity, kEntityNone);
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFilePayables).empty());
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A row typed with its price keeps that price on every kind, whatever
// quantity fields the kind shows between the quantity and the price; a
// service row too.
TEST_F(DocSaveTest, ARowsPriceIsTheLinesPriceOnEveryKind) {
  const struct {
    int kind;
    const char* item;
  } cases[] = {{kDocPurchaseOrder, "P1"}, {kDocReceiving, "P1"},       {kDocInvoice, "P1"}, {kDocInvoice, "SRV"},
               {kDocSalesReturn, "P1"},   {kDocPurchaseReturn, "P1"}, {kDocQuote, "P1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.item);
    const std::string row = Row(c.item, 3, 7.25);
    const TagBiPoHeader stored = Typed(c.kind, DocKindIsPurchase(c.kind) ? "V1" : "C1", row);
    std::vector<TagBiPoDetail> lines;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(DocKindInfoOf(c.kind)->lineFile))
      if (l.DocType == stored.docType && std::memcmp(l.DocNumber, stored.docNumber, sizeof l.DocNumber) == 0)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 7.25);
    EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 21.75);
    EXPECT_DOUBLE_EQ(stored.subtotal, 21.75);
  }
}

TEST_F(DocSaveTest, APostedDocumentIsOnlyCheckedAndAChangedTaxIsRefused) {
  const TagBiPoHeader posted = MarkedPosted(TypedInvoice());
  const std::string shown = OnWindow(kDocInvoice, posted, [&] {
    EXPECT_EQ(S().posted, 'Y');
    const auto before = Snapshot();
    ScreenRecorder screen("Esc Esc");
    EXPECT_EQ(Save(), 1);
    EXPECT_TRUE(Snapshot() == before);
    // The footer keeps a posted document's tax: the guard is tried on a
    // session handed a changed one.
    S().footerKey = kPkKeyF10;
    S().footerTax = 30;
    EXPECT_EQ(DocSavePost(&hooked_->form), 32);
    EXPECT_TRUE(screen.SawMessage(kMsgPostedTaxChanged)) << screen.All();
    EXPECT_TRUE(Snapshot() == before);
  }, "F10");
}

TEST_F(DocSaveTest, AHeaderChangedElsewhereIsReadAgainAndWrittenOnce) {
  const TagBiPoHeader stored = TypedInvoice();
  OnWindow(kDocInvoice, stored, [&] {
    {
      // Another station changes the stored header after this one read it.
      // Its save writes through the same routine, on its own handle.
      FileHandle other = company::Opened(kDocInvoiceHeaderFile);
      TagBiPoHeader h = OnFile(stored);
      std::strcpy(h.ourRef, "ELSEWHERE");
      ASSERT_EQ(DocHeaderWrite(other.get(), &h), 0);
      ASSERT_STREQ(OnFile(stored).ourRef, "ELSEWHERE");
    }
    std::strcpy(S().header.ourRef, "HERE");
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(DocHeaderWrite(S().files[kDocSlotHeader], &S().header), 0);
    EXPECT_STREQ(OnFile(stored).ourRef, "HERE");
    EXPECT_FALSE(screen.Saw("ZORINHD")) << screen.All();
  });
}

// An invoice typed without an advance, then one of 100.00 typed on its
// footer and F10: the document's item is rewritten, the advance item's
// insert fails.
TEST_F(DocSaveTest, AFailingOpenItemInsertLeavesEveryFileAsBeforeAndTheFooterOpen) {
  const TagBiPoHeader stored = TypedInvoice(0);
  OnWindow(kDocInvoice, stored, [&] {
    const auto before = Snapshot();
    const TagBiPoHeader session = S().header;
    ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
    {
      // The save fails and the footer stays: the script runs dry there.
      dockeys::DocKeys screen(InvoiceFooter(10, 100, "") + " F10 Esc Esc");
      DocFooterPage(&hooked_->form);
      EXPECT_DOUBLE_EQ(S().header.advPayment, 100) << screen.All();
      EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORAROP") || screen.Saw("ZORAROP")) << screen.All();
      EXPECT_TRUE(screen.SawMessage(kMsgFooterSaveOrDelete)) << "the footer stayed open\n" << screen.All();
    }
    NxFaultClear();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(S().header.openItemId, session.openItemId);
    EXPECT_EQ(S().header.advOpenItemId, 0);
  });
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocSaveTest, AnAdvanceItemLockedElsewhereStopsTheSaveAndKeepsItsNumber) {
  const TagBiPoHeader stored = TypedInvoice();
  ASSERT_NE(stored.advOpenItemId, 0);
  OnWindow(kDocInvoice, stored, [&] {
    // The document item's read passes, the advance item's meets a lock.
    ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultRead, 2, nx::kRecordLocked), 0);
    // F10 on the footer as it stands; the save stops and the footer stays.
    dockeys::DocKeys screen("F10 Esc Esc Esc");
    DocFooterPage(&hooked_->form);
    EXPECT_TRUE(screen.SawMessage(kMsgFooterSaveOrDelete)) << "the footer stayed open\n" << screen.All();
    NxFaultClear();
    EXPECT_EQ(S().header.advOpenItemId, stored.advOpenItemId);
  });
  EXPECT_EQ(OnFile(stored).advOpenItemId, stored.advOpenItemId);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// An invoice typed while the customer had no limit, opened again after
// the limit was set and raised: the save checks it again and refuses. A new invoice
// is checked on its own pages and never reaches the save.
TEST_F(DocSaveTest, AnInvoiceOverTheCreditLimitIsStoppedAtTheSaveWhenTheHeaderPageAskedForIt) {
  const TagBiPoHeader stored = TypedInvoice();
  ASSERT_DOUBLE_EQ(mastertyped::Customer("C1", {{kCFieldCreditLimit, "100"}}).creditLimit, 100);
  SessionOptions('E', 'N', 'N');
  // Opened and raised to 600.00 on its lines: the save asks again and
  // stops; the price typed back, the save passes.
  const std::vector<TagOpenInvoice> before = All<TagOpenInvoice>(kOIFileReceivables);
  const std::string raised = "Home Enter Enter Enter Enter " + Typed("600.00") + " F10 F10";
  const std::string back = "Esc Up Home Enter Enter Enter Enter " + Typed("500.00") + " F10 F10";
  const std::string shown = Changed(kDocInvoice, stored, raised + " " + back);
  EXPECT_NE(shown.find("100.00"), std::string::npos) << "the credit limit shown: " << shown;
  EXPECT_DOUBLE_EQ(OnFile(stored).subtotal, 500.00) << shown;
  const std::vector<TagOpenInvoice> after = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_DOUBLE_EQ(after[i].amount, before[i].amount);
  const size_t items = All<TagOpenInvoice>(kOIFileReceivables).size();
  {
    ScreenRecorder typed("Enter \"011524\" Enter \"C1\" Enter F10 " + Row("SRV", 1) + " F10 F10 Esc Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_TRUE(typed.Saw("over his credit limit")) << typed.All();
  }
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), items);
  EXPECT_BOOKS_AGREE(dir_);
}

// The customer typed over on the stored invoice's header page, where the
// window opened on its number starts after the date.
TEST_F(DocSaveTest, AnInvoiceWhoseCustomerChangedKeepsItsItemAndMovesItsHistory) {
  mastertyped::Customer("C2", {{kCVFieldName, "C2"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                               {kCFieldTerms, "N30"}, {kCFieldSalesPerson, "S1"}});
  const TagBiPoHeader stored = TypedInvoice(0);
  const int32_t id = stored.openItemId;
  ASSERT_NE(id, 0);
  Changed(kDocInvoice, stored, "", "Enter " + Typed("C2") + " Enter F10 F10 F10");
  EXPECT_EQ(std::string(OnFile(stored).custVendCode, 2), "C2");
  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].recordId, id);
  EXPECT_EQ(std::string(items[0].code, 2), "C2");
  const std::vector<TagHistDetail> history = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(std::string(history[0].item.code, 2), "C2");
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docsavetest
