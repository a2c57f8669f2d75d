// The header's tax code with the freight in or out of the first tax base,
// and a stored document's header changes carried to its lines, products and
// serial-number movements.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bookscheck.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "doc_session_fixture.h"
#include "docs/doc_tax.h"
#include "gnrlfile.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "records/taxcode_record.h"
#include "screens.h"
#include "settings/companyinfo.h"

namespace doctaxtest {

TagTax Tax(const char* code, float billing, float purchase, char freight) {
  TagTax t{};
  TaxCodeForm(t.code, code);
  t.billingRate = billing;
  t.purchaseRate = purchase;
  t.freightTaxable = freight;
  return t;
}

// Tax codes typed on their screen, freight taxed or not.
class DocTax : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(mastertyped::Tax("FR", "2300", "5", "4", 'Y').freightTaxable, 'Y');
    ASSERT_EQ(mastertyped::Tax("NOFR", "2300", "7", "3", 'N').freightTaxable, 'N');
    // Older files carry the flag in lower case.
    Insert(kTaxFile, Tax("FR2", 6, 6, 'y'));
    taxes_ = company::Opened(kTaxFile);
  }
  void TearDown() override {
    taxes_.Close();
    DocSessionFixture::TearDown();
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
  TaxCodeForm(h.tax1.code, "FR");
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
  TaxCodeForm(from.code, "FR");
  from.rate = 5.5f;
  for (char item : {'Y', 'y', '\1', 'N', '\0'}) {
    TagBiPoDetailTax to{};
    EXPECT_EQ(LineTaxBlockFill(item, from, &to), 0);
    EXPECT_STREQ(to.code, from.code);
    EXPECT_FLOAT_EQ(to.rate, 5.5f);
    EXPECT_EQ(to.taxable, item == 'N' || item == 0 ? 'N' : 'Y') << int(item);
  }
}

// A receiving and an invoice typed on their windows, their headers changed
// on the reopened window: the lines, products and serial movements follow.
class HeaderChange : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile});
    ASSERT_EQ(mastertyped::Product("P1", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
    ASSERT_EQ(mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}, {kProdFieldType, "G"}}).productType,
              kProdTypeNegative);
  }
  static TagProduct ProductOf(const char* code) {
    char key[kItemCodeSize];
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  // Period n of this year (or of next year) made current with F3 on its row
  // of the company information screen, the year chosen in the question.
  static void Current(int n, bool nextYear) {
    if (!nextYear) return settingstyped::CurrentPeriod(n);
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    bool thisYearAmounts = false, nextYearAmounts = false;
    PeriodBalancesExist(periods.periodCount - 1, periods.periodCount + 12, &thisYearAmounts, &nextYearAmounts);
    const int toRow = 13 + n - (thisYearAmounts || nextYearAmounts ? 1 : 0);
    FormProbe keys("Enter*" + std::to_string(toRow) + " F3 Right Enter F10");
    EditCompanyId();
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    ASSERT_EQ(periods.currentPeriod, n + periods.periodCount) << keys.All();
  }
  // A row of P1 with its serial numbers typed in the list its quantity opens.
  static std::string SerialRow(const std::vector<const char*>& numbers, double price) {
    std::string keys = "\"P1\" Enter Enter " + Typed(std::to_string(numbers.size())) + " Enter";
    for (const char* n : numbers) keys += std::string(" \"") + n + "\" Enter";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    return keys + " F10" + dockeys::kToPrice + Typed(text) + " End ";
  }
  // The stored document reopened on its window: Enter on its header until
  // the cursor stands on the field, the keys there, F10 to the lines, F10
  // to the footer and F10 to save.
  class OnHeaderField : public FormProbe {
   public:
    OnHeaderField(int field, std::string keys) : FormProbe(""), field_(field), keys_(std::move(keys)) {}
    int32_t ReadKey() override {
      if (!typed_ && KeysLeft() == 0) {
        TagForm* form = PkFormCurrent();
        if (form && PkFieldCurrent(form) == field_) {
          Feed(keys_ + " F10 F10 F10 Esc Esc");
          typed_ = true;
        } else if (++enters_ > 40) {
          ADD_FAILURE() << "the cursor never reached field " << field_;
          typed_ = true;
          Feed("Esc Esc Esc");
        } else {
          Feed("Enter");
        }
      }
      return FormProbe::ReadKey();
    }

   private:
    int field_;
    std::string keys_;
    bool typed_ = false;
    int enters_ = 0;
  };
  static void HeaderTyped(int kind, const TagBiPoHeader& stored, int field, const std::string& keys) {
    OnHeaderField typed(field, keys);
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(("tranno='" + Number(stored) + "'").c_str())), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
  }
  // The stored document's date typed over on its reopened header (MMDDYY),
  // saved with F10 on its footer.
  static void DateChanged(int kind, const TagBiPoHeader& stored, const char* date) {
    HeaderTyped(kind, stored, kHfDate, Typed(date) + " Enter");
  }
};

TEST_F(HeaderChange, ReceivingIntoTheNextYearMovesStockLinesSlotsAndMovementDates) {
  CurrentPeriod(12);
  // Stock of this year that stays in this year's slot.
  Typed(kDocReceiving, "V1", SerialRow({"B1", "B2"}, 100) + Row("P2", 8, 20), "", "121024");
  const TagBiPoHeader stored = Typed(kDocReceiving, "V1",
                                     SerialRow({"SN1", "SN2", "SN3"}, 100) + Row("P2", 2, 20) +
                                         "\"D\" Enter \"Received in good order\" End ",
                                     "", "121524");
  ASSERT_DOUBLE_EQ(ProductOf("P1").historyQtyPurchased[2], 5);
  ASSERT_DOUBLE_EQ(ProductOf("P2").historyPurchases[2], 200);

  Current(1, true);
  DateChanged(kDocReceiving, stored, "010525");
  const TagBiPoHeader moved = OnFile(stored, kDocReceiving);
  ASSERT_EQ(moved.docDate, 20250105);
  EXPECT_EQ(moved.period, 20250101) << "the period's own date";

  const struct {
    const char* code;
    double qty2, amount2, qty4, amount4;
  } want[] = {{"P1", 2, 200, 3, 300}, {"P2", 8, 160, 2, 40}};
  for (const auto& w : want) {
    TagProduct p = ProductOf(w.code);
    EXPECT_DOUBLE_EQ(p.historyQtyPurchased[2], w.qty2) << w.code;
    EXPECT_DOUBLE_EQ(p.historyPurchases[2], w.amount2) << w.code;
    EXPECT_DOUBLE_EQ(p.historyQtyPurchased[4], w.qty4) << w.code;
    EXPECT_DOUBLE_EQ(p.historyPurchases[4], w.amount4) << w.code;
  }
  size_t lines = 0;
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocReceivingLineFile)) {
    if (std::memcmp(&l, &stored, kBiPoHeaderKeySize) != 0) continue;
    ++lines;
    EXPECT_EQ(l.PeriodDate, moved.period) << l.LineNo;
  }
  EXPECT_EQ(lines, 3u);
  auto serial = [](const char* number) {
    for (const SerialNumRec& s : All<SerialNumRec>(kSerialNumberFile))
      if (FieldTextOf(s.serialNumber, sizeof s.serialNumber) == number) return s;
    ADD_FAILURE() << "no serial " << number;
    return SerialNumRec{};
  };
  auto movedOn = [](const char* number) {
    for (const SerialNumMove& m : All<SerialNumMove>(kSerialDetailFile))
      if (FieldTextOf(m.serialNumber, sizeof m.serialNumber) == number) return m.date;
    ADD_FAILURE() << "no movement of " << number;
    return 0;
  };
  for (const char* n : {"SN1", "SN2", "SN3"}) {
    EXPECT_EQ(movedOn(n), 20250105) << n;
    EXPECT_EQ(serial(n).lastDate, 20250105) << n;
  }
  EXPECT_EQ(movedOn("B1"), 20241210);
  EXPECT_EQ(serial("B1").lastDate, 20241210);
  EXPECT_BOOKS_AGREE(dir_);

  // Earlier again: the movement follows, the serial's latest date stays.
  CurrentPeriod(3);
  DateChanged(kDocReceiving, stored, "030124");
  ASSERT_EQ(OnFile(stored, kDocReceiving).docDate, 20240301);
  EXPECT_EQ(movedOn("SN1"), 20240301);
  EXPECT_EQ(serial("SN1").lastDate, 20250105);
  EXPECT_DOUBLE_EQ(ProductOf("P1").historyQtyPurchased[2], 5);
  EXPECT_DOUBLE_EQ(ProductOf("P1").historyQtyPurchased[4], 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(HeaderChange, TaxChangeRetaxesTheLinesAndTheHeaderCustomerAloneChangesNothing) {
  mastertyped::Tax("T8", "2300", "8", "8");
  mastertyped::Customer("C2", {{kCVFieldName, "C2"},
                               {kCFieldControlAcct, "1200"},
                               {kCFieldTax, "T5"},
                               {kCFieldTerms, "N30"},
                               {kCFieldSalesPerson, "S1"}});
  mastertyped::Service("LAB", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "100"}});
  mastertyped::Service("FIT", {{kServFieldDescription, "Fitting"}, {kServFieldPrice, "50"}});
  const TagBiPoHeader stored = Typed(kDocInvoice, "C1", Row("LAB", 1) + Row("FIT", 1), "", "011024");
  ASSERT_DOUBLE_EQ(stored.tax1.taxable, 150);
  ASSERT_DOUBLE_EQ(stored.tax1.amount, 7.5);
  const std::vector<TagBiPoDetail> before = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(before.size(), 2u);

  // The customer alone: the lines follow its code and nothing else.
  HeaderTyped(kDocInvoice, stored, kHfParty, Typed("C2") + " Enter");
  const TagBiPoHeader moved = OnFile(stored);
  ASSERT_EQ(FieldTextOf(moved.custVendCode, sizeof moved.custVendCode), "C2");
  std::vector<TagBiPoDetail> lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    TagBiPoDetail want = before[i];
    std::memcpy(want.CustVendCode, moved.custVendCode, sizeof want.CustVendCode);
    EXPECT_EQ(std::memcmp(&lines[i], &want, sizeof want), 0) << i;
  }
  EXPECT_DOUBLE_EQ(moved.tax1.amount, 7.5);

  HeaderTyped(kDocInvoice, stored, kHfTaxCode, Typed("T8") + " Enter");
  const TagBiPoHeader retaxed = OnFile(stored);
  EXPECT_EQ(FieldTextOf(retaxed.tax1.code, sizeof retaxed.tax1.code), "T8");
  EXPECT_DOUBLE_EQ(retaxed.tax1.amount, 12.00);
  lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines[0].Tax1.code, retaxed.tax1.code);
  EXPECT_DOUBLE_EQ(lines[0].Tax1.amount, 8.00);
  EXPECT_DOUBLE_EQ(lines[1].Tax1.amount, 4.00);
  EXPECT_BOOKS_AGREE(dir_);
}

// A failure planted in the line file: no screen makes one, so the change
// runs in a transaction of the test's own, over a receiving typed as usual.
TEST_F(HeaderChange, AFailedLineUpdateInTheCallersTransactionLeavesEverythingAsItWas) {
  TagBiPoHeader h = Typed(kDocReceiving, "V1", Row("P2", 3, 100) + Row("P2", 2, 20), "", "011524");
  const std::vector<TagBiPoDetail> before = All<TagBiPoDetail>(kDocReceivingLineFile);
  ASSERT_EQ(before.size(), 2u);
  const TagProduct p2 = ProductOf("P2");

  h.docDate = 20250105;
  h.period = 20250101;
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
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].PeriodDate, before[i].PeriodDate);
  const TagProduct p2After = ProductOf("P2");
  EXPECT_DOUBLE_EQ(p2After.historyQtyPurchased[2], p2.historyQtyPurchased[2]);
  EXPECT_DOUBLE_EQ(p2After.historyQtyPurchased[2], 5);
  EXPECT_DOUBLE_EQ(p2After.historyQtyPurchased[4], 0);
}

}  // namespace doctaxtest
