// Saving a document from its footer, on a session holding a stored
// document: what each kind writes, the receiving decision, the advance
// payment's item, the header rewrite met by a change elsewhere, and a failure
// inside the save leaving every file as it was.
#include <gtest/gtest.h>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "doc_session_fixture.h"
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
  build::Document d = Invoice();
  Store(d);
  Open(kDocInvoice, d.header);
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  ASSERT_EQ(Save(), 1) << screen.All();
  EXPECT_DOUBLE_EQ(S().header.total, 535.00);
  EXPECT_DOUBLE_EQ(S().header.netToPay, 435.00);

  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 2u) << screen.All();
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
  EXPECT_DOUBLE_EQ(people[0].sales[2], 500.00);  // March of the fiscal year

  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].entity, kEntityInvoices);
  EXPECT_EQ(S().auditOp, -1);

  const TagBiPoHeader stored = OnFile(d.header);
  EXPECT_EQ(stored.openItemId, doc.recordId);
  EXPECT_EQ(stored.advOpenItemId, adv.recordId);
  EXPECT_EQ(S().header.openItemId, doc.recordId);
  EXPECT_EQ(S().header.advOpenItemId, adv.recordId);
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
  EXPECT_GT(S().header.regTranKey, 0);
  EXPECT_EQ(stored.regTranKey, S().header.regTranKey);
  ASSERT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << screen.All();
  EXPECT_GT(S().header.glTranKey, 0);
  EXPECT_EQ(stored.glTranKey, S().header.glTranKey);

  // Saved again with a new subtotal: the old amounts leave the salesperson.
  S().header.subtotal = 600;
  ASSERT_EQ(Save(), 1) << screen.All();
  EXPECT_DOUBLE_EQ(All<SalesPersonRec>(kSalesPersonFile)[0].sales[2], 600.00);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);

  // The advance set back to 0: its item, history and register entry go.
  S().header.advPayment = 0;
  ASSERT_EQ(Save(), 1) << screen.All();
  const std::vector<TagOpenInvoice> left = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].type, 'I');
  EXPECT_EQ(All<TagHistDetail>(kCustHistoryFile).size(), 1u);
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_EQ(S().header.advOpenItemId, 0);
  EXPECT_EQ(S().header.regTranKey, 0);
  EXPECT_EQ(OnFile(d.header).advOpenItemId, 0);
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

TEST_F(DocSaveTest, AReceivingFromAnOrderWithAPostedItemMakesItsOwn) {
  build::Document r = build::DocumentRecords({.kind = kDocReceiving, .number = "R1", .party = "V1",
                                             .lines = {{.item = "P1", .qty = 1, .price = 40}}});
  TagOpenInvoice posted = build::OpenItemRecord({.file = kOIFilePayables, .code = "V1", .invoice = "R1", .type = 'I', .id = 7, .amount = 40});
  posted.source = kOISourcePosted;
  Insert(kOIFilePayables, posted);
  r.header.openItemId = 7;
  r.header.onAccount = 'Y';
  Store(r, kDocReceiving);
  Open(kDocReceiving, r.header);
  S().fromOrder = 1;
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  ASSERT_EQ(Save(), 1) << screen.All();
  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFilePayables);
  ASSERT_EQ(items.size(), 2u) << "the posted item stays, a new one is made";
  EXPECT_NE(S().header.openItemId, 7);
  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].entity, kEntityReceivings);
}

// A receiving and a purchase return on account typed on their window, then
// opened from their numbers and saved again twice with another quantity:
// each keeps its one open item, of the document's net to pay, and the books
// agree.
TEST_F(DocSaveTest, AStoredReceivingOrReturnSavedThreeTimesHoldsOneOpenItem) {
  TransInfoPref info{};
  std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
  for (TransInfoEntry& e : info.entries) e.numberingFlag = 'N';
  PutPref(kPrefKeyTransInfo, &info, sizeof info);
  TermsRec terms{};
  TermsCodeForm(terms.code, "N30");
  terms.kind = kTermsNetDays;
  terms.netDays = 30;
  Insert(kTermsFile, terms);
  build::PutVendor({.code = "V7", .controlAccount = "2000", .terms = "N30", .tax = "T5"});
  SignedOnAs(kAccessSupervisor, nullptr);
  Create({kPhysicalCountFile, kAssemblyHeaderFile, kUserFile, kUserWarehouseFile});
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

TEST_F(DocSaveTest, AnOrderOrQuoteWritesItsHeaderAndOneAuditEntryOnly) {
  for (int kind : {kDocPurchaseOrder, kDocQuote}) {
    SCOPED_TRACE(kind);
    build::Document d = build::DocumentRecords({.kind = kind, .number = "Q1", .party = kind == kDocQuote ? "C1" : "V1",
                                               .lines = {{.item = "P1", .qty = 1, .price = 40}}});
    Store(d, kind);
    const size_t auditBefore = All<AuditEntry>(kAuditFile).size();
    Open(kind, d.header);
    S().header.freight = 5;
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
    ASSERT_EQ(Save(), 1) << screen.All();
    Close();
    EXPECT_DOUBLE_EQ(OnFile(d.header, kind).total, S().header.subtotal + S().header.tax1.amount + 5);
    const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
    ASSERT_EQ(audit.size(), auditBefore + 1);
    EXPECT_EQ(audit.back().entity, kEntityNone);
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFilePayables).empty());
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
  }
}

TEST_F(DocSaveTest, APostedDocumentIsOnlyCheckedAndAChangedTaxIsRefused) {
  build::Document d = Invoice();
  d.header.posted = 'Y';
  Store(d);
  Open(kDocInvoice, d.header);
  S().posted = 'Y';
  const auto before = Snapshot();
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
  EXPECT_EQ(Save(), 1);
  EXPECT_TRUE(Snapshot() == before);
  S().footerKey = kPkKeyF10;
  S().footerTax = 30;
  EXPECT_EQ(DocSavePost(&w_->form), 32);
  EXPECT_TRUE(screen.SawMessage(kMsgPostedTaxChanged)) << screen.All();
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(DocSaveTest, AHeaderChangedElsewhereIsReadAgainAndWrittenOnce) {
  build::Document d = Invoice();
  Store(d);
  Open(kDocInvoice, d.header);
  {
    // Another station changes the stored header after this one read it.
    FileHandle other = company::Opened(kDocInvoiceHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &d.header, kBiPoHeaderKeySize);
    TagBiPoHeader h{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, other.get(), key, &h, sizeof h), 0);
    std::strcpy(h.ourRef, "ELSEWHERE");
    ASSERT_EQ(NxWrite(nx::kOpUpdate, other.get(), nullptr, &h, sizeof h), 0);
  }
  std::strcpy(S().header.ourRef, "HERE");
  ScreenRecorder screen({kPkKeyEsc});
  EXPECT_EQ(DocHeaderWrite(S().files[kDocSlotHeader], &S().header), 0);
  EXPECT_STREQ(OnFile(d.header).ourRef, "HERE");
  EXPECT_FALSE(screen.Saw("ZORINHD")) << screen.All();
}

TEST_F(DocSaveTest, AFailingOpenItemInsertLeavesEveryFileAsBeforeAndTheFooterOpen) {
  build::Document d = Invoice();
  Store(d);
  Open(kDocInvoice, d.header);
  const auto before = Snapshot();
  const TagBiPoHeader session = S().header;
  // The document item goes in, the advance item's insert fails.
  ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  {
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    EXPECT_EQ(Save(), 32);
    EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORAROP") || screen.Saw("ZORAROP")) << screen.All();
  }
  NxFaultClear();
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(S().header.openItemId, session.openItemId);
  EXPECT_EQ(S().header.advOpenItemId, 0);
}

TEST_F(DocSaveTest, AnAdvanceItemLockedElsewhereStopsTheSaveAndKeepsItsNumber) {
  build::Document d = Invoice();
  TagOpenInvoice adv = build::OpenItemRecord({.code = "C1", .invoice = "1001", .type = 'P', .id = 12, .amount = 100});
  adv.kind = '4';
  Insert(kOIFileReceivables, adv);
  Insert(kOIFileReceivables, build::OpenItemRecord({.code = "C1", .invoice = "1001", .type = 'I', .id = 11, .amount = 535}));
  d.header.openItemId = 11;
  d.header.advOpenItemId = 12;
  Store(d);
  Open(kDocInvoice, d.header);
  // The document item's read passes, the advance item's meets a lock.
  ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultRead, 2, nx::kRecordLocked), 0);
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  EXPECT_EQ(Save(), 32);
  NxFaultClear();
  EXPECT_EQ(S().header.advOpenItemId, 12);
  EXPECT_EQ(OnFile(d.header).advOpenItemId, 12);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
}

TEST_F(DocSaveTest, AnInvoiceOverTheCreditLimitIsStoppedAtTheSaveWhenTheHeaderPageAskedForIt) {
  {
    FileHandle customers = company::Opened(kCustomerFile);
    char key[nx::kMaxKeyLength] = {};
    PkTextPadCopy(key, "C1", 10);
    TagCustVend c{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, customers.get(), key, &c, sizeof c), 0);
    c.creditLimit = 100;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, customers.get(), nullptr, &c, sizeof c), 0);
  }
  SystemOptions({{kSysOptCreditLimitCheck, 'E'}, {kSysOptPastDueCheck, 'N'}, {24, 'N'}});  // no override
  build::Document d = Invoice();
  Store(d);
  Open(kDocInvoice, d.header);
  const auto before = Snapshot();
  {
    // The header page asked for the check again: the save refuses.
    S().creditRecheck = 1;
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    EXPECT_EQ(Save(), 32) << screen.All();
    EXPECT_TRUE(screen.Saw("100.00")) << "the credit limit shown: " << screen.All();
  }
  EXPECT_TRUE(Snapshot() == before);
  // Without the header page's recheck mark the save does not ask again.
  S().creditRecheck = 0;
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  EXPECT_EQ(Save(), 1) << screen.All();
}

TEST_F(DocSaveTest, AnInvoiceWhoseCustomerChangedKeepsItsItemAndMovesItsHistory) {
  build::PutCustomer({.code = "C2", .controlAccount = "1200"});
  build::Document d = Invoice();
  d.header.advPayment = 0;
  Store(d);
  Open(kDocInvoice, d.header);
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  ASSERT_EQ(Save(), 1) << screen.All();
  const int32_t id = S().header.openItemId;
  PkTextPadCopy(S().header.custVendCode, "C2", 10);
  ASSERT_EQ(Save(), 1) << screen.All();
  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].recordId, id);
  EXPECT_EQ(std::string(items[0].code, 2), "C2");
  const std::vector<TagHistDetail> history = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(std::string(history[0].item.code, 2), "C2");
}

}  // namespace docsavetest
