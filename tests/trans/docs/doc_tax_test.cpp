// The header's tax code with the freight in or out of the first tax base,
// and a stored document's header changes carried to its lines, products and
// serial-number movements.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_tax.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "records/taxcode_record.h"
#include "screens.h"

namespace doctaxtest {

TagTax Tax(const char* code, float billing, float purchase, char freight) {
  TagTax t{};
  TaxCodeForm(t.code, code);
  t.billingRate = billing;
  t.purchaseRate = purchase;
  t.freightTaxable = freight;
  return t;
}

class DocTax : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kTaxFile});
    Insert(kTaxFile, Tax("FR", 5, 4, 'Y'));
    Insert(kTaxFile, Tax("FR2", 6, 6, 'y'));
    Insert(kTaxFile, Tax("NOFR", 7, 3, 'N'));
    taxes_ = company::Opened(kTaxFile);
  }
  FileHandle taxes_;
};

TEST_F(DocTax, FreightMovesInAndOutOfTheFirstBaseOnlyWhenTheFlagChanges) {
  TagBiPoHeader h{};
  h.freight = 30.00;
  h.tax1.taxable = 200.00;
  DocTaxState state{1};  // loaded under a code that counts the freight
  struct Step {
    const char* code;
    double base;
    float rate;
    int flag;
  };
  const Step steps[] = {
      {"NOFR", 170.00, 7, 0},  // flag to none: out once
      {"NOFR", 170.00, 7, 0},  // none to none: nothing
      {"FR", 200.00, 5, 1},    // back in once
      {"FR2", 200.00, 6, 1},   // flag to flag: nothing
  };
  for (const Step& s : steps) {
    ASSERT_EQ(DocTaxCodeCheck(s.code, taxes_.get(), kDocInvoice, &h, &state), 0) << s.code;
    EXPECT_DOUBLE_EQ(h.tax1.taxable, s.base) << s.code;
    EXPECT_FLOAT_EQ(h.tax1.rate, s.rate) << s.code;
    EXPECT_EQ(state.freightInBase, s.flag) << s.code;
    EXPECT_EQ(std::strncmp(h.tax1.code, s.code, std::strlen(s.code)), 0);
  }
  // Purchasing kinds take the purchasing rate.
  ASSERT_EQ(TaxCodeLookup("FR", taxes_.get(), kDocReceiving, &h, &state), 0);
  EXPECT_FLOAT_EQ(h.tax1.rate, 4);
}

TEST_F(DocTax, UnknownCodeIsRefusedAndLeavesTheHeaderRecurringTakesAnyText) {
  TagBiPoHeader h{};
  h.freight = 30;
  h.tax1.taxable = 100;
  std::strcpy(h.tax1.code, "FR   ");
  h.tax1.rate = 5;
  DocTaxState state{1};
  const TagBiPoHeader before = h;
  {
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
    EXPECT_EQ(DocTaxCodeCheck("ZZ", taxes_.get(), kDocInvoice, &h, &state), 32);
    EXPECT_TRUE(screen.SawMessage(kMsgUnknownTaxCode));
  }
  EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
  EXPECT_EQ(state.freightInBase, 1);
  EXPECT_EQ(DocTaxCodeCheck("ZZ", taxes_.get(), kDocRecurringInvoice, &h, &state), 0);
  EXPECT_EQ(DocTaxCodeCheck("   ", taxes_.get(), kDocInvoice, &h, &state), 0);
  EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
}

TEST(LineTaxBlock, CodeAndRateFromTheHeaderTaxableFromTheItem) {
  TagBiPoHeaderTax from{};
  std::strcpy(from.code, "FR   ");
  from.rate = 5.5f;
  for (char item : {'Y', 'y', '\1', 'N', '\0'}) {
    TagBiPoDetailTax to{};
    EXPECT_EQ(LineTaxBlockFill(item, from, &to), 0);
    EXPECT_STREQ(to.code, "FR   ");
    EXPECT_FLOAT_EQ(to.rate, 5.5f);
    EXPECT_EQ(to.taxable, item == 'N' || item == 0 ? 'N' : 'Y') << int(item);
  }
}

// A stored receiving with its lines, products and serial movements.
class HeaderChange : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kDocReceivingHeaderFile, kDocReceivingLineFile, kProductFile, kSerialNumberFile, kSerialDetailFile,
            kDocInvoiceHeaderFile, kDocInvoiceLineFile});
    PeriodsRec p = gnrlfile::TwelvePeriods(2024);
    PutPref(kPrefKeyPeriods, &p, sizeof p);
  }

  static TagBiPoHeader Header(int kind, int32_t date) {
    TagBiPoHeader h;
    DocHeaderInit(&h, kind, 'Y', true);
    BiPoHeaderKey key = DocHeaderKeyBuild(kind, "R1", 1);
    std::memcpy(&h, &key, sizeof key);
    std::strcpy(h.custVendCode, "V1");
    h.docDate = date;
    h.period = date;
    std::strcpy(h.tax1.code, "T5   ");
    h.tax1.rate = 5;
    return h;
  }
  static TagBiPoDetail Line(const TagBiPoHeader& h, int kind, int16_t no, uint8_t lineKind, const char* item,
                            double qty, double amount) {
    TagBiPoDetail l{};
    BiPoLineKey key = DocLineKeyBuild(kind, DocHeaderKeyOf(h), no);
    std::memcpy(&l, &key, sizeof key);
    l.LineKind = lineKind;
    std::snprintf(l.ItemCode, sizeof l.ItemCode, "%-14s", item);
    l.QtyShipped = qty;
    l.QtyOrdered = qty;
    l.ExtendedAmount = amount;
    l.PeriodDate = h.period;
    std::memcpy(l.Tax1.code, h.tax1.code, sizeof l.Tax1.code);
    l.Tax1.taxable = 'Y';
    l.Tax1.rate = h.tax1.rate;
    return l;
  }
  static TagProduct Product(const char* code) {
    TagProduct p{};
    std::snprintf(p.code, sizeof p.code, "%-14s", code);
    p.historyQtyPurchased[2] = 10;
    p.historyPurchases[2] = 1000;
    return p;
  }
  static TagProduct ProductOf(const char* code) {
    char key[15];
    std::snprintf(key, sizeof key, "%-14s", code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  int Apply(int kind, TagBiPoHeader* h) {
    FileHandle headers = company::Opened(DocKindInfoOfFile(kind, true));
    FileHandle lines = company::Opened(DocKindInfoOfFile(kind, false));
    FileHandle products = company::Opened(kProductFile);
    EXPECT_EQ(NxBegin(), 0);
    DocWriteFailure failure;
    const int st = DocHeaderChangeApply(kind, {headers.get(), lines.get(), products.get()}, h, &failure);
    EXPECT_EQ(NxEnd(), 0);
    EXPECT_EQ(failure.Report(), 0);
    return st;
  }
  static int DocKindInfoOfFile(int kind, bool header) {
    return DocKindIsPurchase(kind) ? (header ? kDocReceivingHeaderFile : kDocReceivingLineFile)
                                   : (header ? kDocInvoiceHeaderFile : kDocInvoiceLineFile);
  }
};

TEST_F(HeaderChange, ReceivingIntoTheNextYearMovesStockLinesSlotsAndMovementDates) {
  TagBiPoHeader h = Header(kDocReceiving, 20241215);
  Insert(kDocReceivingHeaderFile, h);
  TagBiPoDetail normal = Line(h, kDocReceiving, 5, kLineProduct, "P1", 3, 300);
  normal.SerialLink = 7;
  Insert(kDocReceivingLineFile, normal);
  Insert(kDocReceivingLineFile, Line(h, kDocReceiving, 10, kLineNegativeStock, "P2", 2, 40));
  Insert(kDocReceivingLineFile, Line(h, kDocReceiving, 15, kLineNonInventory, "P3", 1, 10));
  Insert(kDocReceivingLineFile, Line(h, kDocReceiving, 20, kLineDescription, "", 0, 0));
  for (const char* p : {"P1", "P2", "P3"}) Insert(kProductFile, Product(p));
  SerialNumMove m{};
  std::snprintf(m.itemCode, sizeof m.itemCode, "%-14s", "P1");
  std::snprintf(m.serialNumber, sizeof m.serialNumber, "%-20s", "SN1");
  m.movement = 'A';
  m.date = 20241215;
  m.link = 7;
  Insert(kSerialDetailFile, m);
  SerialNumRec s{};
  std::memcpy(&s, &m, kSerialKeySize);
  s.inStock = 'Y';
  s.lastDate = 20241215;
  Insert(kSerialNumberFile, s);

  h.docDate = 20250105;
  h.period = 20250105;
  ASSERT_EQ(Apply(kDocReceiving, &h), 0);

  const struct {
    const char* code;
    double qty2, amount2, qty4, amount4;
  } want[] = {{"P1", 7, 700, 3, 300}, {"P2", 8, 960, 2, 40}, {"P3", 10, 1000, 0, 0}};
  for (const auto& w : want) {
    TagProduct p = ProductOf(w.code);
    EXPECT_DOUBLE_EQ(p.historyQtyPurchased[2], w.qty2) << w.code;
    EXPECT_DOUBLE_EQ(p.historyPurchases[2], w.amount2) << w.code;
    EXPECT_DOUBLE_EQ(p.historyQtyPurchased[4], w.qty4) << w.code;
    EXPECT_DOUBLE_EQ(p.historyPurchases[4], w.amount4) << w.code;
  }
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocReceivingLineFile)) EXPECT_EQ(l.PeriodDate, 20250105);
  EXPECT_EQ(All<SerialNumMove>(kSerialDetailFile).at(0).date, 20250105);
  EXPECT_EQ(All<SerialNumRec>(kSerialNumberFile).at(0).lastDate, 20250105);

  // Earlier again: the movement follows, the serial's latest date stays.
  h.docDate = 20240301;
  h.period = 20240301;
  ASSERT_EQ(Apply(kDocReceiving, &h), 0);
  EXPECT_EQ(All<SerialNumMove>(kSerialDetailFile).at(0).date, 20240301);
  EXPECT_EQ(All<SerialNumRec>(kSerialNumberFile).at(0).lastDate, 20250105);
}

TEST_F(HeaderChange, TaxChangeRetaxesTheLinesAndTheHeaderCustomerAloneChangesNothing) {
  TagBiPoHeader h = Header(kDocInvoice, 20240310);
  TagBiPoDetail a = Line(h, kDocInvoice, 5, kLineProduct, "P1", 1, 100);
  TagBiPoDetail b = Line(h, kDocInvoice, 10, kLineProduct, "P2", 1, 50);
  h.tax1.taxable = 150;
  h.tax1.amount = 7.5;
  Insert(kDocInvoiceHeaderFile, h);
  Insert(kDocInvoiceLineFile, a);
  Insert(kDocInvoiceLineFile, b);

  std::strcpy(h.custVendCode, "OTHER");
  ASSERT_EQ(Apply(kDocInvoice, &h), 0);
  std::vector<TagBiPoDetail> lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::memcmp(&lines[0], &a, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&lines[1], &b, sizeof b), 0);

  std::strcpy(h.tax1.code, "T8   ");
  h.tax1.rate = 8;
  ASSERT_EQ(Apply(kDocInvoice, &h), 0);
  EXPECT_DOUBLE_EQ(h.tax1.amount, 12.00);
  lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  EXPECT_STREQ(lines[0].Tax1.code, "T8   ");
  EXPECT_DOUBLE_EQ(lines[0].Tax1.amount, 8.00);
  EXPECT_DOUBLE_EQ(lines[1].Tax1.amount, 4.00);
}

TEST_F(HeaderChange, AFailedLineUpdateInTheCallersTransactionLeavesEverythingAsItWas) {
  TagBiPoHeader h = Header(kDocReceiving, 20241215);
  Insert(kDocReceivingHeaderFile, h);
  Insert(kDocReceivingLineFile, Line(h, kDocReceiving, 5, kLineProduct, "P1", 3, 300));
  Insert(kDocReceivingLineFile, Line(h, kDocReceiving, 10, kLineProduct, "P2", 2, 40));
  for (const char* p : {"P1", "P2"}) Insert(kProductFile, Product(p));
  const std::vector<TagBiPoDetail> before = All<TagBiPoDetail>(kDocReceivingLineFile);

  h.docDate = h.period = 20250105;
  FileHandle headers = company::Opened(kDocReceivingHeaderFile);
  FileHandle lines = company::Opened(kDocReceivingLineFile);
  FileHandle products = company::Opened(kProductFile);
  ASSERT_EQ(NxFaultSet("ZORPODT.DB", nx::kFaultWrite, 2, nx::kIoError), 0);
  ASSERT_EQ(NxBegin(), 0);
  DocWriteFailure failure;
  EXPECT_EQ(DocHeaderChangeApply(kDocReceiving, {headers.get(), lines.get(), products.get()}, &h, &failure),
            nx::kIoError);
  ASSERT_EQ(NxAbort(), 0);
  NxFaultClear();
  EXPECT_EQ(failure.Report(), nx::kIoError);
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORPODT"));

  const std::vector<TagBiPoDetail> after = All<TagBiPoDetail>(kDocReceivingLineFile);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].PeriodDate, 20241215);
  EXPECT_DOUBLE_EQ(ProductOf("P1").historyQtyPurchased[2], 10);
  EXPECT_DOUBLE_EQ(ProductOf("P1").historyQtyPurchased[4], 0);
}

}  // namespace doctaxtest
