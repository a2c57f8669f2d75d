// Deleting a whole document: the stock check, postings reversed, the header
// kept marked deleted, lines gone with their stock effect, all or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/codekeys.h"
#include "builders.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_delete.h"
#include "docs/doc_kinds.h"
#include "docs/doc_line.h"
#include "gnrlfile.h"
#include "records/periodspref_record.h"
#include "nexdb/nexdb.h"
#include "posting/openitems/oiheader.h"
#include "records/audit_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "screens.h"

namespace docdeletetest {

class DocDeleteTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile,
            kDocRecurringHeaderFile, kDocRecurringLineFile, kDocQuoteHeaderFile, kDocQuoteLineFile, kProductFile,
            kServiceFile, kOIFileReceivables, KyOIHeader::GetHdrFileId(kOIFileReceivables), kGLHeaderFile,
            kGLLineFile, kCheckRegFile, kSalesPersonFile, kSerialNumberFile, kSerialDetailFile,
            kDocOrderHeaderFile, kDocOrderLineFile, kJournalFile, kAcctFile, kTaxFile, kBillingCodeFile,
            kPurchaseCodeFile});
    SystemPref(true, true);
    TagProduct p{};
    ItemCodeForm(p.code, kP1);
    p.productType = kProdTypeNormal;
    p.buyFraction = p.sellFraction = 1;
    p.quantityOnHand = 10;
    Insert(kProductFile, p);
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  // Codes are kept blank-padded, as the documents' builder writes them.
  static constexpr char kP1[] = "P1            ";
  static TagProduct Product() { return ReadBack<TagProduct>(kProductFile, kP1, 15); }
  static void SetCommitted(double committed) {
    FileHandle h = company::Opened(kProductFile);
    char key[nx::kMaxKeyLength] = {};
    std::strcpy(key, kP1);
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    p.quantityCommitted = committed;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }
  static TagOpenInvoice Item(int32_t id, double amount, char type) {
    TagOpenInvoice d = build::OpenItemRecord({.code = "C1", .invoice = "1001", .type = type, .id = id,
                                              .amount = amount});
    d.source = kOISourceBilling;
    FileHandle details = company::Opened(kOIFileReceivables);
    FileHandle headers = company::Opened(KyOIHeader::GetHdrFileId(kOIFileReceivables));
    EXPECT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &d, sizeof d), 0);
    KyOIHeader oih(KyOIHeader::GetHdrFileId(kOIFileReceivables), headers.get(), details.get());
    EXPECT_TRUE(oih.Init() && oih.UpdateDtlInsertion(d));
    return d;
  }
  // An invoice of three lines for P1 with its document and advance-payment
  // items, its register entry and its GL transaction.
  build::Document Invoice() {
    SetCommitted(6);
    build::Document d = build::DocumentRecords(
        {.kind = kDocInvoice, .number = "1001", .lines = {{.item = "P1", .qty = 2, .price = 5},
                                                           {.item = "P1", .qty = 1, .price = 5},
                                                           {.item = "P1", .qty = 3, .price = 5}}});
    d.header.openItemId = Item(11, 30, kOITypeInvoice).recordId;
    d.header.advOpenItemId = Item(12, -10, kOITypePayment).recordId;
    d.header.advPayment = 10;
    TagCheckRegister reg{};
    reg.date = 20240315;
    FileHandle regs = company::Opened(kCheckRegFile);
    EXPECT_EQ(NxWrite(nx::kOpInsert, regs.get(), nullptr, &reg, sizeof reg), 0);
    d.header.regTranKey = All<TagCheckRegister>(kCheckRegFile).back().tranKey;
    build::GLEntryRecords gl = build::PutGLEntry({.journal = "BI", .number = "1001",
                                                  .lines = {{"1200", kGLSideDebit, 30}, {"4000", kGLSideCredit, 30}}});
    d.header.glTranKey = gl.header.tranKey;
    Insert(kDocInvoiceHeaderFile, d.header);
    for (const TagBiPoDetail& l : d.lines) Insert(kDocInvoiceLineFile, l);
    return d;
  }
  int Delete(int kind, TagBiPoHeader* h, int32_t periodStart = 0, int32_t periodEnd = 0, AuditLog* log = nullptr,
             int* pendingAuditOp = nullptr) {
    FileHandle header = company::Opened(DocKindInfoOf(kind)->headerFile);
    FileHandle detail = company::Opened(DocKindInfoOf(kind)->lineFile);
    FileHandle services = company::Opened(kServiceFile);
    FileHandle products = company::Opened(kProductFile);
    FileHandle items = company::Opened(kOIFileReceivables);
    FileHandle general = company::Opened(kFileGnrl);
    DocDeleteScope scope;
    scope.kind = kind;
    scope.periodStart = periodStart;
    scope.periodEnd = periodEnd;
    scope.log = log;
    scope.entity = DocKindInfoOf(kind)->auditEntity;
    scope.pendingAuditOp = pendingAuditOp;
    DocDeleteFiles files{header.get(), detail.get(), services.get(), products.get(), items.get(), general.get()};
    return DocDelete(scope, files, h);
  }
  // Every file deletion touches, as bytes.
  std::vector<std::vector<char>> Snapshot() {
    std::vector<std::vector<char>> out;
    auto add = [&](auto records) {
      std::vector<char> bytes;
      for (const auto& r : records) bytes.insert(bytes.end(), (const char*)&r, (const char*)&r + sizeof r);
      out.push_back(bytes);
    };
    add(All<TagBiPoHeader>(kDocInvoiceHeaderFile));
    add(All<TagBiPoDetail>(kDocInvoiceLineFile));
    add(All<TagProduct>(kProductFile));
    add(All<TagOpenInvoice>(kOIFileReceivables));
    add(All<TagCheckRegister>(kCheckRegFile));
    add(All<TagGLHeader>(kGLHeaderFile));
    add(All<TagLedgerDetail>(kGLLineFile));
    return out;
  }
};

TEST_F(DocDeleteTest, AnInvoiceLosesItsPostingsAndLinesAndKeepsAMarkedHeader) {
  Create({kAuditFile});
  EntryPrefs("");
  Security(true);
  build::Document d = Invoice();
  TagBiPoHeader h = d.header;
  int pending = 2;
  {
    AuditLog log;
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
    ASSERT_EQ(Delete(kDocInvoice, &h, 0, 0, &log, &pending), 0) << screen.All();
  }
  EXPECT_EQ(pending, -1);
  // The header's change is logged as a deletion of the invoice.
  const std::vector<AuditEntry> entries = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entity, kEntityInvoices);
  EXPECT_EQ(entries[0].changeType, nx::kOpDelete);
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  // The GL transaction keeps only a header marked deleted.
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) EXPECT_TRUE(GLIsDeleted(g));
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  const TagBiPoHeader kept = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &d.header, kBiPoHeaderKeySize);
  EXPECT_EQ(kept.deleted, 'Y');
  EXPECT_STREQ(kept.yourRef, "DELETED");
  EXPECT_STREQ(kept.billTo.name, "DELETED");
  EXPECT_EQ(kept.total, 0);
  EXPECT_EQ(kept.subtotal, 0);
  EXPECT_EQ(kept.advPayment, 0);
  EXPECT_EQ(kept.netToPay, 0);
  EXPECT_EQ(kept.tax1.amount, 0);
  EXPECT_EQ(kept.openItemId, 0);
  EXPECT_EQ(kept.advOpenItemId, 0);
  EXPECT_EQ(kept.glTranKey, 0);
  EXPECT_EQ(kept.regTranKey, 0);
  EXPECT_EQ(std::memcmp(&h, &kept, sizeof h), 0);
  EXPECT_DOUBLE_EQ(Product().quantityCommitted, 0);  // the six shipped given back
}

TEST_F(DocDeleteTest, AFailingThirdLineDeleteOrLedgerRemovalChangesNothing) {
  const struct {
    const char* file;
    const char* named;
  } faults[] = {{"ZORINDT.DB", "ZORINDT"}, {"ZORGLTH.DB", "ZORGLTH"}};
  build::Document d = Invoice();
  for (const auto& f : faults) {
    SCOPED_TRACE(f.file);
    const auto before = Snapshot();
    TagBiPoHeader h = d.header;
    ASSERT_EQ(NxFaultSet(f.file, nx::kFaultWrite, std::strcmp(f.named, "ZORINDT") == 0 ? 3 : 1, nx::kDiskFull), 0);
    {
      ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
      EXPECT_EQ(Delete(kDocInvoice, &h), 1);
      EXPECT_TRUE(ReportedOn(nx::kDiskFull, f.named) || screen.Saw(f.named)) << screen.All();
    }
    NxFaultClear();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(std::memcmp(&h, &d.header, sizeof h), 0);
  }
}

TEST_F(DocDeleteTest, AReceivingBeyondFreeStockIsRefusedAndNothingChanges) {
  SetCommitted(6);
  build::Document r = build::PutDocument({.kind = kDocReceiving, .number = "R1", .party = "V1",
                                          .lines = {{.item = "P1", .qty = 5}}});
  const TagProduct before = Product();
  TagBiPoHeader h = r.header;
  {
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(Delete(kDocReceiving, &h), 1);
    EXPECT_TRUE(screen.SawMessage(kMsgShortStock)) << screen.All();
  }
  const TagProduct after = Product();
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), 1u);
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &r.header, kBiPoHeaderKeySize).deleted, 'N');
}

TEST_F(DocDeleteTest, LinesThatPassOneByOneButNotTogetherChangeNothing) {
  SetCommitted(6);
  build::Document r = build::PutDocument({.kind = kDocReceiving, .number = "R2", .party = "V1",
                                          .lines = {{.item = "P1", .qty = 3}, {.item = "P1", .qty = 3}}});
  const auto before = Snapshot();
  const auto receivings = All<TagBiPoDetail>(kDocReceivingLineFile);
  TagBiPoHeader h = r.header;
  {
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(Delete(kDocReceiving, &h), 1);
    EXPECT_TRUE(screen.SawMessage(kMsgShortStock));
  }
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), receivings.size());
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &r.header, kBiPoHeaderKeySize).deleted, 'N');
}

TEST_F(DocDeleteTest, RecurringInvoicesAndQuotesLoseTheirHeaders) {
  for (int kind : {kDocRecurringInvoice, kDocQuote}) {
    SCOPED_TRACE(kind);
    build::Document doc = build::PutDocument({.kind = kind, .number = "Q1", .lines = {{.item = "P1"}, {.item = "P1"}}});
    const TagProduct before = Product();
    TagBiPoHeader h = doc.header;
    ASSERT_EQ(Delete(kind, &h), 0);
    EXPECT_TRUE(All<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile).empty());
    EXPECT_TRUE(All<TagBiPoDetail>(DocKindInfoOf(kind)->lineFile).empty());
    const TagProduct after = Product();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  }
}

TEST_F(DocDeleteTest, ThePeriodsLastUnpostedDocumentLetsItGoInactive) {
  PeriodsRec periods = gnrlfile::TwelvePeriods(2024, 3);
  PutPref(kPrefKeyPeriods, &periods, sizeof periods);
  build::Document first = build::PutDocument({.kind = kDocInvoice, .number = "1001", .date = 20240305});
  build::Document second = build::PutDocument({.kind = kDocInvoice, .number = "1002", .date = 20240320});
  auto march = [] {
    const PeriodsRec p = ReadBack<PeriodsRec>(kFileGnrl, kPrefKeyPeriods, 16);
    return p.entries[2].activeMark;
  };
  TagBiPoHeader h = first.header;
  ASSERT_EQ(Delete(kDocInvoice, &h, 20240301, 20240331), 0);
  EXPECT_EQ(march(), 'A');  // the second invoice is still open in March
  h = second.header;
  ASSERT_EQ(Delete(kDocInvoice, &h, 20240301, 20240331), 0);
  EXPECT_EQ(march(), 'I');
  EXPECT_EQ(ReadBack<PeriodsRec>(kFileGnrl, kPrefKeyPeriods, 16).entries[1].activeMark, 'A');
}

}  // namespace docdeletetest
