// Aging of open items: invoice totals from their items on file, advances,
// age periods, due dates, and the items that are left out.
#include "posting/openitems/aging.h"
#include "core/filehandle.h"

#include <cstring>
#include <string>
#include <vector>

#include "../checkreg_company.h"
#include "company.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace agingtest {

TagOpenInvoice Item(const char* invoice, char type, double amount, int32_t docDate, int32_t dueDate = 0) {
  TagOpenInvoice i{};
  PkTextPadCopy(i.code, "CUST", 10);
  PkTextPadCopy(i.invoiceNumber, invoice, 10);
  i.type = type;
  i.amount = amount;
  i.documentDate = docDate;
  i.dueDate = dueDate;
  return i;
}

}  // namespace agingtest

namespace {

using agingtest::Item;

TEST(AgingRecord, PeriodBounds) {
  AgingRec rec{};
  EXPECT_EQ(AgingSetPeriods(&rec, 20240601, 30, 5), 1);
  const int32_t want[] = {30, 60, 90, 120, kAgingLastBound};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rec.periods[i].bound, want[i]) << i;
  EXPECT_EQ(rec.agingDate, 20240601);

  AgingRec twelve{};
  AgingSetPeriods(&twelve, 20240601, 7, 12);
  EXPECT_EQ(twelve.periods[8].bound, 63);
  EXPECT_EQ(twelve.periods[9].bound, kAgingLastBound);

  // No period asked for: one period taking everything.
  struct Guarded {
    int32_t before = 0x5a5a5a5a;
    AgingRec rec{};
  } g;
  AgingSetPeriods(&g.rec, 20240601, 30, 0);
  EXPECT_EQ(g.before, 0x5a5a5a5a);
  EXPECT_EQ(g.rec.periods[0].bound, kAgingLastBound);
  AgingSetPeriods(&g.rec, 20240601, 30, -3);
  EXPECT_EQ(g.rec.periods[0].bound, kAgingLastBound);
}

TEST(AgingRecord, ItemsLandInTheirPeriods) {
  AgingRec rec{};
  AgingSetPeriods(&rec, 20240601, 30, 5);
  TagCustVend customer{};
  customer.creditLimit = 5000;
  AgingInit(&rec, &customer);
  const int32_t aging = 20240601;
  // 45 and 400 days past due, one not yet due, one overpaid (a credit balance).
  std::vector<TagOpenInvoice> items = {
      Item("A1", 'I', 100.0, 20240301, PkDateAddDays(aging, -45)),
      Item("A2", 'I', 250.0, 20230101, PkDateAddDays(aging, -400)),
      Item("A3", 'I', 70.0, 20240520, 20240620),
      Item("A4", 'I', 50.0, 20240101, 20240131),
      Item("A4", 'P', 80.0, 20240210),
      Item("A5", 'I', 999.0, 20240602, 20240630),  // after the aging date: left out
      Item("A6", 'T', 999.0, 20240101, 20240131),  // type T: left out
  };
  const int added[] = {1, 1, 1, 1, 1, 0, 0};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(AgingAddItem(&rec, &items[i], kOIFileReceivables), added[i]);
  EXPECT_EQ(AgingAddItem(&rec, nullptr, kOIFileReceivables), 1);
  EXPECT_DOUBLE_EQ(rec.periods[1].amount, 100.0);
  EXPECT_DOUBLE_EQ(rec.periods[4].amount, 250.0);
  EXPECT_DOUBLE_EQ(rec.periods[0].amount + rec.periods[2].amount + rec.periods[3].amount, 0.0);
  EXPECT_DOUBLE_EQ(rec.pastDue, 350.0);
  EXPECT_DOUBLE_EQ(rec.current, 70.0 - 30.0);
  EXPECT_DOUBLE_EQ(rec.balance, 390.0);
  EXPECT_DOUBLE_EQ(rec.creditAvailable, 4610.0);
  EXPECT_EQ(rec.lastChargeDate, 20240520);
  EXPECT_EQ(rec.lastPaymentDate, 20240210);
}

TEST(AgingRecord, SidesAdvancesAndReferences) {
  // Memos lower the balance on opposite sides of the ledger.
  TagOpenInvoice credit = Item("X", 'C', 1, 0), debit = Item("X", 'D', 1, 0), pay = Item("X", 'P', 1, 0);
  EXPECT_TRUE(OpenItemIsCredit(kOIFileReceivables, &credit));
  EXPECT_FALSE(OpenItemIsCredit(kOIFileReceivables, &debit));
  EXPECT_TRUE(OpenItemIsCredit(kOIFilePayables, &debit));
  EXPECT_FALSE(OpenItemIsCredit(kOIFilePayables, &credit));
  EXPECT_TRUE(OpenItemIsCredit(kOIFilePayables, &pay));

  struct Case {
    const char* number;
    bool advance;
  };
  const Case cases[] = {{"  advance 12", true}, {"ADVANCE", true}, {"ADVANC", false}, {"", false}, {"X ADVANCE", false}};
  for (const Case& c : cases) {
    TagOpenInvoice i{};
    std::strncpy(i.invoiceNumber, c.number, sizeof i.invoiceNumber - 1);
    EXPECT_EQ(OpenItemIsAdvance(&i), c.advance) << "'" << c.number << "'";
  }

  // A reference is blank-padded to 10, as the screens keep a typed invoice
  // number; the document's number (kept right-aligned) as a user types it.
  TagBiPoHeader h{};
  DocNumberPut(h.docNumber, "R-100");
  std::strcpy(h.yourRef, "   ");
  char out[11], typed[11];
  OpenItemRefFromHeader(2, out, &h);  // a receiving with both references blank
  EXPECT_STREQ(out, OIInvoiceNumberPut(typed, "R-100"));
  std::strcpy(h.yourRef, "YOURS");
  std::strcpy(h.ourRef, "OURS");
  OpenItemRefFromHeader(1, out, &h);
  EXPECT_STREQ(out, OIInvoiceNumberPut(typed, "YOURS"));
  OpenItemRefFromHeader(5, out, &h);
  EXPECT_STREQ(out, OIInvoiceNumberPut(typed, "OURS"));
  OpenItemRefFromHeader(4, out, &h);
  EXPECT_STREQ(out, OIInvoiceNumberPut(typed, "R-100"));
}

// The register company with C1's receivables typed in March 2024: invoice
// 1001 of 1000.00 (5 March, due 5 April, 20.00 off until the 15th) paid on
// the 12th with 980.00 and the discount on Deposits; invoice 1002 of 300.00
// (6 March, due 6 April, 6.00 off until the 16th) and a credit memo of 100.00
// against it of the 20th (a receivables memo offers no discount); an advance
// of 75.00 deposited on the 1st.
class AgingTyped : public regtest::RegisterCompany {
 protected:
  void SetUp() override {
    RegisterCompany::SetUp();
    if (HasFatalFailure()) return;
    Parties();
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    recpaykeys::Enter({.invoice = "1001", .amount = 1000, .discount = 20, .date = "030524", .due = "040524",
                       .discountDate = "031524", .account = "4100"});
    recpaykeys::Enter({.invoice = "1002", .amount = 300, .discount = 6, .date = "030624", .due = "040624",
                       .discountDate = "031624", .account = "4100"});
    recpaykeys::Enter({.type = 'C', .invoice = "1002", .amount = 100, .date = "032024",
                       .due = "032024", .discountDate = "032024", .account = "4100"});
    Deposit(20240312, "\"980\" Enter \"R1\" Enter F7 ");
    Deposit(20240301, "\"75\" Enter \"R1\" Enter F3 ");
    SharedStateGet()->accessLevel = level;
    PkProgramDateSet(20240315);
  }
  // A deposit from C1 typed on its date: the header to its amount, then the
  // keys given (amount, reference, the lines), saved.
  void Deposit(int32_t date, const std::string& rest) {
    PkProgramDateSet(date);
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys("Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter " +
                        rest + "F10 Esc");
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), before + 1) << keys.All();
  }
  TagOpenInvoice ItemOf(const char* invoice, char type) {
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables))
      if (FieldTextOf(i.invoiceNumber, sizeof i.invoiceNumber) == invoice && i.type == type) return i;
    ADD_FAILURE() << "no item " << invoice << " " << type;
    return {};
  }
};

TEST_F(AgingTyped, InvoiceTotalsFromTheItemsOnFile) {
  const TagOpenInvoice inv = ItemOf("1001", 'I');
  ASSERT_DOUBLE_EQ(inv.discountAvailable, 20.0);
  ASSERT_DOUBLE_EQ(ItemOf("1001", 'P').discountTaken, 20.0);
  TagOpenInvoice adv{};
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables))
    if (OpenItemIsAdvance(&i)) adv = i;
  ASSERT_DOUBLE_EQ(adv.amount, 75.0);

  FileHandle h;
  ASSERT_EQ(h.Open(kOIFileReceivables), 0);
  NxSetDefaults(h.get(), 0, -1);
  char key[256] = {};
  std::memcpy(key, inv.code, 11);
  std::memcpy(key + 11, inv.invoiceNumber, 11);
  TagOpenInvoice first{}, total{};
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h.get(), key, &first, sizeof first), 0);
  // A paid-up invoice with its discount taken: nothing left of either.
  ASSERT_EQ(OpenItemBalance(kOIFileReceivables, h.get(), 20240310, key, &first, &total), 0);
  EXPECT_EQ(std::string(total.invoiceNumber, 4), "1001");
  EXPECT_DOUBLE_EQ(total.amount, 0.0);
  EXPECT_DOUBLE_EQ(total.discountAvailable, 0.0);
  EXPECT_DOUBLE_EQ(total.discountTaken, 20.0);
  EXPECT_EQ(total.dueDate, 20240405);

  // The handle stays on the invoice's last item: the next read finds the next invoice.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h.get(), key, &first, sizeof first), 0);
  ASSERT_EQ(std::string(first.invoiceNumber, 4), "1002");
  ASSERT_EQ(OpenItemBalance(kOIFileReceivables, h.get(), 20240310, key, &first, &total), 0);
  EXPECT_DOUBLE_EQ(total.amount, 200.0);
  EXPECT_DOUBLE_EQ(total.discountAvailable, 6.0);

  // As of a date before the memo it does not count.
  NxSetDefaults(h.get(), 0, -1);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, first.code, 11);
  std::memcpy(key + 11, first.invoiceNumber, 11);
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h.get(), key, &first, sizeof first), 0);
  ASSERT_EQ(OpenItemBalanceAsOf(kOIFileReceivables, h.get(), 20240310, key, &first, &total), 0);
  EXPECT_DOUBLE_EQ(total.amount, 300.0);

  // An advance stands alone, negated.
  TagOpenInvoice total2{};
  ASSERT_EQ(OpenItemBalance(kOIFileReceivables, h.get(), 20240310, key, &adv, &total2), 0);
  EXPECT_DOUBLE_EQ(total2.amount, -75.0);
  h.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST(AgingRecord, ApplyUsesTheItemsOwnDiscountDate) {
  TagOpenInvoice total{};
  TagOpenInvoice inv = Item("1", 'I', 100.0, 20240601);
  inv.discountDate = 20240610;
  inv.discountAvailable = 2.0;
  OpenItemApply(kOIFileReceivables, 20240611, &total, &inv);
  EXPECT_DOUBLE_EQ(total.amount, 100.0);
  EXPECT_DOUBLE_EQ(total.discountAvailable, 0.0);
  OpenItemApply(kOIFileReceivables, 20240610, &total, &inv);
  EXPECT_DOUBLE_EQ(total.discountAvailable, 2.0);
}

// A debit memo typed on the payables screen against the number a receiving
// carries (the vendor's reference), or a check paying it from the list,
// belongs to that receiving's invoice: one item group, one balance.
class AgingReference : public regtest::RegisterCompany {};

TEST_F(AgingReference, AMemoTypedAgainstAReceivingsReferenceReducesThatInvoice) {
  Parties();
  PartAtTen();
  const TagBiPoHeader receiving = TypedReceiving("V1", "THEIRS", dockeys::Row("P1", 8));
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(receiving.openItemId, 0);
  const TagRecPayHeader memo = TypedRecPay(false, 'D', "THEIRS", 15, "5000");
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(memo.openItemId, 0);
  TagOpenInvoice invoice{}, credit{};
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables)) {
    if (i.recordId == receiving.openItemId) invoice = i;
    if (i.recordId == memo.openItemId) credit = i;
  }
  EXPECT_EQ(std::string(invoice.invoiceNumber, sizeof invoice.invoiceNumber),
            std::string(credit.invoiceNumber, sizeof credit.invoiceNumber));

  FileHandle h;
  ASSERT_EQ(h.Open(kOIFilePayables), 0);
  NxSetDefaults(h.get(), 0, -1);
  char key[256] = {};
  std::memcpy(key, invoice.code, 11);
  std::memcpy(key + 11, invoice.invoiceNumber, 11);
  TagOpenInvoice first{}, total{};
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h.get(), key, &first, sizeof first), 0);
  ASSERT_EQ(OpenItemBalance(kOIFilePayables, h.get(), 20240331, key, &first, &total), 0);
  EXPECT_DOUBLE_EQ(total.amount, 65.0);
  EXPECT_NE(NxRead(nx::kOpGetNext, h.get(), key, &first, sizeof first), 0) << "one invoice on file";
  h.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AgingReference, ACheckPayingAReceivingsReferenceSettlesIt) {
  Parties();
  PartAtTen();
  ASSERT_GT(TypedReceiving("V1", "THEIRS", dockeys::Row("P1", 8)).openItemId, 0);
  ASSERT_FALSE(HasFailure());
  {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // Written by hand (a new company's checks are by computer), paying the
    // first invoice listed.
    std::string script = cashkeys::Paying(kCashKindCheck, "V1", "80", "1044");
    script.replace(0, std::string("Enter Enter Enter").size(), "Enter Enter \"M\" Enter");
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
  }
  std::vector<std::string> numbers;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables))
    numbers.push_back(std::string(i.invoiceNumber, sizeof i.invoiceNumber));
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], numbers[1]) << "the payment joins the receiving's invoice";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AgingReference, ACreditMemoTypedAgainstAnInvoicesNumberReducesThatInvoice) {
  Billing();
  const TagBiPoHeader invoice = TypedInvoice(0);
  ASSERT_FALSE(HasFailure());
  std::string number(invoice.docNumber, strnlen(invoice.docNumber, sizeof invoice.docNumber));
  number.erase(0, number.find_first_not_of(' '));
  const TagRecPayHeader memo = TypedRecPay(true, 'C', number.c_str(), 30, "4200");
  ASSERT_FALSE(HasFailure());
  std::vector<std::string> numbers;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables))
    numbers.push_back(std::string(i.invoiceNumber, sizeof i.invoiceNumber));
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], numbers[1]) << "the memo joins the invoice " << number << " " << memo.openItemId;
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace
