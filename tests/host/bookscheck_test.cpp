// The books check of the tests: the sample company agrees as shipped and
// with the ledger on line; each fault planted into a company the program
// made is named by its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "bookscheck.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "run.h"

namespace bookscheckhost {

// Drives vantrel with scripted keystrokes on a sample company and compares what the books check
// reports with what is known to be true of the files. One test expects agreement before and after
// the ledger is switched on. The other makes a small company through the program, copies it once
// per fault, damages one copy through Change or Add, and expects the check to name the file and
// record at fault. The order matters: the company must agree before it is copied, so that a
// finding can only come from the planted fault.
class BooksCheckHost : public hostprog::CompanyTest {
 protected:
  BooksCheckHost() : CompanyTest("books") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

// Changes the first record of file in folder that pick accepts.
template <typename Rec>
bool Change(const std::string& folder, const char* file, const std::function<bool(const Rec&)>& pick,
            const std::function<void(Rec*)>& change) {
  FileHandle h;
  if (int st = h.OpenPath((folder + "/" + file).c_str())) {
    ADD_FAILURE() << file << ": " << st;
    return false;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  Rec r{};
  // Any nonzero status ends the walk, the end of the file included. When no record was accepted
  // the function returns false, which the caller's assertion on plant turns into a test failure.
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &r, sizeof r); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, &r, sizeof r))
    if (pick(r)) {
      change(&r);
      // The update follows the read of the same record on the same handle, with no other read
      // between, and the function returns at once, so one record at most is changed.
      const int st = NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r);
      EXPECT_EQ(st, 0) << file;
      return st == 0;
    }
  return false;
}

template <typename Rec>
bool Add(const std::string& folder, const char* file, Rec r) {
  FileHandle h;
  if (int st = h.OpenPath((folder + "/" + file).c_str())) {
    ADD_FAILURE() << file << ": " << st;
    return false;
  }
  return NxWrite(nx::kOpInsert, h.get(), nullptr, &r, sizeof r) == 0;
}

TEST_F(BooksCheckHost, TheSampleCompanyAgreesAsShippedAndWithTheLedgerOnLine) {
  EXPECT_BOOKS_AGREE(company_);
  ASSERT_TRUE(LedgerOnLine());
  EXPECT_BOOKS_AGREE(company_);
}

// A company the program made (ledger and register on line, a journal entry,
// a customer and a product) with one fault planted into a copy each time.
TEST_F(BooksCheckHost, EachPlantedFaultIsNamedWithItsFile) {
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result made =
      Keys("Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter \"1400\" Enter \"Prepaid\" Enter \"50.25\" Enter "
           "\"2400\" Enter Enter Enter \"50.25\" F10 Esc \"y\" "
           "Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc "
           "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The single-record counts matter later: the customer and product faults accept whichever record
  // comes first, and the expected text "journal GJ number 1" relies on this one entry.
  ASSERT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), 1u) << made.out;
  ASSERT_EQ(All<TagCustVend>("ZORCUST.DB").size(), 1u) << made.out;
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 1u) << made.out;
  EXPECT_BOOKS_AGREE(company_);

  // The cash and receivables accounts are looked up in the company, so the expected record names
  // follow its setup.
  const std::string cash = CashAccount();
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  const std::string receivables = hostprog::Trim(iface.accounts[kIfaceReceivables], 11);
  struct Case {
    const char* fault;
    std::function<bool(const std::string&)> plant;
    const char* file;
    std::string record;
  } cases[] = {
      {"an unbalanced ledger transaction",
       [](const std::string& f) {
         // Only the credit side is lowered, 50.25 to 50.24, so the debits exceed it by 0.01.
         return Change<TagLedgerDetail>(f, "ZORGLTD.DB", [](const TagLedgerDetail& l) { return l.side == 'C'; },
                                        [](TagLedgerDetail* l) { l->amount -= 0.01; });
       },
       "ZORGLTD.DB", "journal GJ number 1"},
      {"an account balance off by 0.01",
       [&](const std::string& f) {
         return Change<TagAccount>(
             f, "ZORACCT.DB", [&](const TagAccount& a) { return hostprog::Trim(a.accountNumber, 11) == cash; },
             [](TagAccount* a) { a->balance += 0.01; });
       },
       "ZORACCT.DB", "account " + cash},
      {"an open item without its control-account amount",
       [](const std::string& f) {
         TagOpenInvoice item{};
         std::snprintf(item.code, sizeof item.code, "%-10s", "SMITH");
         std::snprintf(item.invoiceNumber, sizeof item.invoiceNumber, "%10s", "77");
         item.type = kOITypeInvoice;
         item.source = kOISourcePosted;
         item.kind = kOIKindInvoice;
         item.recordId = 77;
         item.amount = 40;
         // The customer's balance rises by the same 40 as the new item, so those two still agree
         // and the receivables account is left as the one that differs. The balance is touched
         // only if the insert succeeded.
         return Add(f, "ZORAROP.DB", item) &&
                Change<TagCustVend>(f, "ZORCUST.DB", [](const TagCustVend&) { return true; },
                                    [](TagCustVend* c) { c->balance += 40; });
       },
       "ZORACCT.DB", "account " + receivables},
      {"an invoice saved with the ledger on and no ledger transaction",
       [](const std::string& f) {
         TagBiPoHeader inv{};
         inv.docType = kDocTypeInvoice;
         std::snprintf(inv.docNumber, sizeof inv.docNumber, "%10s", "900");
         std::snprintf(inv.custVendCode, sizeof inv.custVendCode, "%-10s", "SMITH");
         inv.deleted = inv.printed = inv.posted = 'N';
         inv.docDate = 20261210;
         // The three amounts are all 12, so the document is consistent in itself and what it lacks
         // is the ledger transaction.
         inv.subtotal = inv.total = inv.netToPay = 12;
         return Add(f, "ZORINHD.DB", inv);
       },
       "ZORINHD.DB", "document I 900 receipt 0"},
      {"a product quantity off by one",
       [](const std::string& f) {
         return Change<TagProduct>(f, "ZORPROD.DB", [](const TagProduct&) { return true; },
                                   [](TagProduct* p) { p->quantityOnHand += 1; });
       },
       "ZORPROD.DB", "product WIDGET"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, fault1 to fault5, so faults never add up.
    const std::filesystem::path copy = dir_ + "/fault" + std::to_string(++n);
    // The database whole, its write-ahead log with it: this process may
    // still hold the company open.
    std::filesystem::create_directories(copy);
    for (const auto& e : std::filesystem::directory_iterator(company_))
      if (e.path().filename() != "nexdb.lock") std::filesystem::copy_file(e.path(), copy / e.path().filename());
    ASSERT_TRUE(c.plant(copy)) << c.fault;
    const auto finding = books::BooksCheck(copy);
    // Stops here when nothing was found, because the lines below dereference the finding.
    ASSERT_TRUE(finding.has_value()) << c.fault;
    EXPECT_EQ(finding->file, c.file) << c.fault << ": " << finding->Text();
    EXPECT_EQ(finding->record, c.record) << c.fault << ": " << finding->Text();
  }
}

}  // namespace bookscheckhost
