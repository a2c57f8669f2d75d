// Deleting a whole document: the stock check, postings reversed, the header
// kept marked deleted, lines gone with their stock effect, all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "doc_session_fixture.h"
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

// Invoices typed on their window with the on-line ledger and register on,
// deleted with F6 on their header as a user deletes them.
class DocDeleteTypedTest : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    Create({kDocRecurringHeaderFile, kDocRecurringLineFile});
    mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"},
                                {kProdFieldStandardCost, "3"},
                                {kProdFieldAverageCost, "3"},
                                {kProdFieldLastCost, "3"},
                                {kProdFieldPrice, "5"}});
    Typed(kDocReceiving, "V1", Row("P2", 10, 3));
    glBefore_ = All<TagGLHeader>(kGLHeaderFile);
    linesBefore_ = All<TagLedgerDetail>(kGLLineFile);
  }
  static TagProduct Product() {
    char code[nx::kMaxKeyLength] = {};
    ItemCodeForm(code, "P2");
    return ReadBack<TagProduct>(kProductFile, code, 15);
  }
  // Three lines of P2 at 5.00, six in all, with an advance of 10.00 typed on
  // the footer into the bank account.
  TagBiPoHeader Invoice() {
    return Typed(kDocInvoice, "C1", Row("P2", 2, 5) + Row("P2", 1, 5) + Row("P2", 3, 5), InvoiceFooter(0, 10));
  }
  // Opens the stored document by its number and types F6 and the answer;
  // the window's header as last seen goes to seen_. The screens seen.
  std::string Deleted(int kind, const TagBiPoHeader& stored, const std::string& keys = "F6 Enter",
                      int message = 0) {
    std::string number(stored.docNumber, strnlen(stored.docNumber, sizeof stored.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    const std::string launch = "tranno='" + number + "'";
    FormProbe typed(keys + " Esc Esc Esc");
    typed.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form)) seen_ = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    sawMessage_ = message && typed.SawMessage(message);
    return typed.All();
  }
  std::vector<std::vector<char>> Snapshot() {
    std::vector<std::vector<char>> out = DocSessionFixture::Snapshot();
    auto add = [&](auto records) {
      std::vector<char> bytes;
      for (const auto& r : records) bytes.insert(bytes.end(), (const char*)&r, (const char*)&r + sizeof r);
      out.push_back(bytes);
    };
    add(All<TagBiPoDetail>(kDocInvoiceLineFile));
    add(All<TagProduct>(kProductFile));
    add(All<TagLedgerDetail>(kGLLineFile));
    return out;
  }
  TagBiPoHeader seen_{};
  bool sawMessage_ = false;
  // The ledger as the receiving that brought the stock left it.
  std::vector<TagGLHeader> glBefore_;
  std::vector<TagLedgerDetail> linesBefore_;
};

TEST_F(DocDeleteTypedTest, AnInvoiceLosesItsPostingsAndLinesAndKeepsAMarkedHeader) {
  const TagBiPoHeader stored = Invoice();
  ASSERT_NE(stored.glTranKey, 0);
  ASSERT_NE(stored.regTranKey, 0);
  ASSERT_NE(stored.advOpenItemId, 0);
  ASSERT_FALSE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  const double committed = Product().quantityCommitted;
  const size_t audited = All<AuditEntry>(kAuditFile).size();
  const std::string screens = Deleted(kDocInvoice, stored);
  EXPECT_EQ(screens.find("rror"), std::string::npos) << screens;
  // The header's change is logged once, as a deletion of the invoice.
  const std::vector<AuditEntry> entries = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(entries.size(), audited + 1) << screens;
  EXPECT_EQ(entries.back().entity, kEntityInvoices);
  EXPECT_EQ(entries.back().changeType, nx::kOpDelete);
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  // The invoice's GL transactions keep only headers marked deleted.
  const std::vector<TagGLHeader> gl = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_GT(gl.size(), glBefore_.size());
  for (const TagGLHeader& g : gl) {
    const bool earlier = std::any_of(glBefore_.begin(), glBefore_.end(),
                                     [&](const TagGLHeader& b) { return b.tranKey == g.tranKey; });
    EXPECT_EQ(GLIsDeleted(g), !earlier) << g.tranKey;
  }
  const std::vector<TagLedgerDetail> lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), linesBefore_.size());
  EXPECT_EQ(std::memcmp(lines.data(), linesBefore_.data(), lines.size() * sizeof lines[0]), 0);
  const TagBiPoHeader kept = OnFile(stored);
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
  // The window is left on a blank header: nothing of the invoice stays to be saved again.
  EXPECT_EQ(seen_.docNumber[0], '\0');
  EXPECT_EQ(seen_.glTranKey, 0);
  EXPECT_DOUBLE_EQ(Product().quantityCommitted, committed - 6);  // the six shipped given back
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocDeleteTypedTest, AFailingThirdLineDeleteOrLedgerRemovalChangesNothing) {
  const struct {
    const char* file;
    const char* named;
    int write;
  } faults[] = {{"ZORINDT.DB", "ZORINDT", 3}, {"ZORGLTH.DB", "ZORGLTH", 1}};
  const TagBiPoHeader stored = Invoice();
  for (const auto& f : faults) {
    SCOPED_TRACE(f.file);
    const auto before = Snapshot();
    ASSERT_EQ(NxFaultSet(f.file, nx::kFaultWrite, f.write, nx::kDiskFull), 0);
    const std::string screens = Deleted(kDocInvoice, stored, "F6 Enter Esc");
    EXPECT_TRUE(ReportedOn(nx::kDiskFull, f.named) || screens.find(f.named) != std::string::npos) << screens;
    NxFaultClear();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(std::memcmp(&seen_, &stored, sizeof stored), 0);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Security is on and the audit trail is lost: an invoice saved again or
// deleted cannot be audited, so nothing of it is written, and the one report
// names the audit trail, not the invoice's file.
TEST_F(DocDeleteTypedTest, WithTheAuditTrailGoneASaveOrDeleteWritesNothingAndNamesOnlyIt) {
  const TagBiPoHeader stored = Invoice();
  auto files = [&] {
    return std::vector<std::string>{
        RecordBytes<TagBiPoHeader>(kDocInvoiceHeaderFile), RecordBytes<TagBiPoDetail>(kDocInvoiceLineFile),
        RecordBytes<TagOpenInvoice>(kOIFileReceivables),   RecordBytes<TagCheckRegister>(kCheckRegFile),
        RecordBytes<TagGLHeader>(kGLHeaderFile),           RecordBytes<TagLedgerDetail>(kGLLineFile),
        RecordBytes<TagProduct>(kProductFile)};
  };
  const std::vector<std::string> before = files();
  AuditFileRemove();
  const std::string launch = "tranno='" + Number(stored) + "'";
  // Past the header and the lines, then F10 on the footer; or F6 and Yes.
  const struct {
    const char* before;
    const char* key;
  } cases[] = {{"F10 F10", "F10"}, {"", "F6 Enter"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ReportsAfter keys(c.before, std::string(c.key) + " Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse(launch.c_str())), 1);
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_EQ(files(), before);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Deleting a receiving that would leave less on hand than the invoices hold
// is refused, whether one line or only the lines together go below it.
TEST_F(DocDeleteTypedTest, AReceivingBeyondFreeStockIsRefusedAndNothingChanges) {
  const struct {
    const char* name;
    std::string rows;
  } cases[] = {{"one line", Row("P2", 5, 3)}, {"two lines together", Row("P2", 3, 3) + Row("P2", 3, 3)}};
  Invoice();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagBiPoHeader received = Typed(kDocReceiving, "V1", c.rows);
    // Another invoice leaves four free: one line of three could go, five
    // or six could not.
    const double spare = Product().quantityOnHand - Product().quantityCommitted;
    ASSERT_GT(spare, 4);
    Typed(kDocInvoice, "C1", Row("P2", spare - 4, 5), InvoiceFooter(0, 0, ""));
    ASSERT_DOUBLE_EQ(Product().quantityOnHand - Product().quantityCommitted, 4);
    const auto before = Snapshot();
    const std::string screens = Deleted(kDocReceiving, received, "F6 Enter", kMsgShortStock);
    EXPECT_TRUE(sawMessage_) << screens;
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(OnFile(received, kDocReceiving).deleted, 'N');
  }
  EXPECT_BOOKS_AGREE(dir_);
}
// A recurring invoice keeps no header once deleted, and its lines never
// held stock.
TEST_F(DocDeleteTypedTest, ARecurringInvoiceLosesItsHeaderAndLinesAndMovesNoStock) {
  const TagBiPoHeader recurring = docsessiontest::TypedRecurring("C1", Row("P2", 1) + Row("P2", 2));
  ASSERT_EQ(All<TagBiPoDetail>(kDocRecurringLineFile).size(), 2u);
  const TagProduct before = Product();
  const std::string screens = Deleted(kDocRecurringInvoice, recurring);
  EXPECT_TRUE(All<TagBiPoHeader>(kDocRecurringHeaderFile).empty()) << screens;
  EXPECT_TRUE(All<TagBiPoDetail>(kDocRecurringLineFile).empty());
  const TagProduct after = Product();
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocDeleteTypedTest, AQuoteLosesItsHeaderAndMovesNoStock) {
  const TagBiPoHeader quote = Typed(kDocQuote, "C1", Row("P2", 1, 5) + Row("P2", 1, 5));
  ASSERT_EQ(All<TagBiPoDetail>(kDocQuoteLineFile).size(), 2u);
  const TagProduct before = Product();
  const std::string screens = Deleted(kDocQuote, quote);
  EXPECT_TRUE(All<TagBiPoHeader>(kDocQuoteHeaderFile).empty()) << screens;
  EXPECT_TRUE(All<TagBiPoDetail>(kDocQuoteLineFile).empty());
  const TagProduct after = Product();
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocDeleteTypedTest, ThePeriodsLastUnpostedDocumentLetsItGoInactive) {
  CurrentPeriod(3);
  const TagBiPoHeader first = Typed(kDocInvoice, "C1", Row("SRV", 1), InvoiceFooter(0, 0, ""), "030524");
  const TagBiPoHeader second = Typed(kDocInvoice, "C1", Row("SRV", 1), InvoiceFooter(0, 0, ""), "032024");
  auto march = [] {
    const PeriodsRec p = ReadBack<PeriodsRec>(kFileGnrl, kPrefKeyPeriods, 16);
    return p.entries[2].activeMark;
  };
  ASSERT_EQ(march(), 'A');
  Deleted(kDocInvoice, first);
  ASSERT_EQ(OnFile(first).deleted, 'Y');
  EXPECT_EQ(march(), 'A');  // the second invoice is still open in March
  Deleted(kDocInvoice, second);
  ASSERT_EQ(OnFile(second).deleted, 'Y');
  EXPECT_EQ(march(), 'I');
  // February holds no document: a new company's period stays inactive.
  EXPECT_EQ(ReadBack<PeriodsRec>(kFileGnrl, kPrefKeyPeriods, 16).entries[1].activeMark, 'I');
  EXPECT_BOOKS_AGREE(dir_);
}
}  // namespace docdeletetest
