// Checks and deposits typed on the Transactions menu of a sample company: the
// party and its invoice of 250.00 made on their own screens, and the check or
// deposit paying it walked through its header and lines.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace hostprog {

class CashWalk : public CompanyTest {
 protected:
  using CompanyTest::CompanyTest;

  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  // The ledger and register on unless told; vendor ACE (STAX, N30) on its
  // own screen and its bill B77 of 250.00 on the payables screen.
  void VendorWithInvoice(bool ledgerOnLine = true) {
    PartyWithInvoice(ledgerOnLine,
                     {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                      "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter "
                      "\"250\" F10"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(All<TagRecPayHeader>("ZORAPTH.DB").size(), 1u);
  }
  // The same for customer SMITH and its invoice INV1 of 250.00.
  void CustomerWithInvoice(bool ledgerOnLine = true) {
    PartyWithInvoice(ledgerOnLine,
                     {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                      "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"250\" Enter \"4101\" Enter Enter "
                      "Enter \"250\" F10"});
  }

  // A new manual check 1044 to ACE (Checks is the seventh entry) or deposit
  // 501 of SMITH's check 4411 (Deposits, the sixth), 250.00 with reference
  // R1; F7 pays the invoice. The cursor is left in the lines, nothing saved.
  static std::string Applied(char kind) {
    return kind == kCashKindCheck
               ? "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter Enter Enter Enter "
                 "Enter Enter Enter Enter \"250\" Enter \"R1\" Enter F7"
               : "Alt+T Down*5 Enter Enter Enter Enter \"501\" Enter Enter \"SMITH\" Enter Enter*6 Enter \"4411\" "
                 "Enter \"250\" Enter \"R1\" Enter F7";
  }
  // System Preferences: the check register switched on alone.
  static constexpr const char* kRegisterOn = "Alt+S \"s\" Enter*9 \"Y\" F10 Enter Esc";
  // A manual check or a deposit opened by its number, through every field
  // of its header to its lines.
  static std::string Reopened(char kind, const char* number = "1") {
    return kind == kCashKindCheck ? std::string("Alt+T Down*6 Enter \"") + number + "\" Enter Enter*12"
                                  : std::string("Alt+T Down*5 Enter \"") + number + "\" Enter Enter*13";
  }
  // A new manual check 7301 of 80.00 to Harbour Cleaning, a ledger payee,
  // on 6100, saved.
  static constexpr const char* kLedgerPayeeCheck =
      "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"7301\" Enter \"G\" Enter Enter \"Harbour Cleaning\" Enter "
      "Enter*6 \"80\" Enter \"R1\" Enter \"6100\" Enter Enter \"80\" Enter F10 Esc";
  // Post Cash Transactions (two above the last entry) through today.
  static constexpr const char* kPostCash = "Alt+T End Up Up Enter F10 Enter Esc";
  // The open-item file of the transaction's payee.
  static const char* PayeeItems(char kind) { return kind == kCashKindCheck ? "ZORAPOP.DB" : "ZORAROP.DB"; }

  // What each save of PaidTwice leaves.
  struct CashSaved {
    bool ledger;             // the transaction has its GL transaction
    size_t registerEntries;  // in the check register
  };
  // The transaction applied, Up back to the reference (R1 becomes R2),
  // Enter down to the lines and F10, then `then` typed; opened again by its
  // number and saved once more. After each save: one transaction of 250.00
  // with its one line, the register entries and GL transaction told, the
  // invoice paid once, and the books agree. Each run's result.
  std::vector<testrun::Result> PaidTwice(char kind, const CashSaved& saved, const std::string& then = "Esc") {
    std::vector<testrun::Result> runs;
    const size_t ledger = LiveLedger();
    for (const std::string& script :
         {Applied(kind) + " Up \"R2\" Enter F10 " + then, Reopened(kind) + " F10 Esc"}) {
      SCOPED_TRACE(script);
      runs.push_back(Keys(script));
      const testrun::Result& r = runs.back();
      EXPECT_EQ(r.exitCode, 0) << r.err;
      const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
      if (headers.size() != 1u) {
        ADD_FAILURE() << headers.size() << " cash transactions\n" << r.out;
        return runs;
      }
      EXPECT_EQ(headers[0].kind, kind);
      EXPECT_DOUBLE_EQ(headers[0].amount, 250);
      EXPECT_EQ(Trim(headers[0].reference, sizeof headers[0].reference), "R2");
      EXPECT_EQ(headers[0].glTranKey > 0, saved.ledger) << r.out;
      EXPECT_EQ(All<TagCashDetail>("ZORCHTD.DB").size(), 1u);
      EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), saved.registerEntries) << r.out;
      EXPECT_NEAR(Owed(PayeeItems(kind)), 0, 0.005) << r.out;
      EXPECT_EQ(LiveLedger(), ledger + (saved.ledger ? 1 : 0));
      EXPECT_BOOKS_AGREE(company_);
    }
    return runs;
  }

  // The same with the on-line ledger off, `settings` typed first (empty
  // leaves the sample's): no GL transaction, and `entries` register entries.
  void PaidTwiceLedgerOff(char kind, const char* settings, size_t entries) {
    if (*settings) {
      ASSERT_EQ(Keys(settings).exitCode, 0);
    }
    if (kind == kCashKindCheck)
      VendorWithInvoice(false);
    else
      CustomerWithInvoice(false);
    if (HasFatalFailure()) return;
    PaidTwice(kind, {false, entries});
  }

  // Transaction 1 opened by its number (through `reopened` when given) and
  // deleted with F6 (Yes): its header stays marked deleted, its line, open
  // item and GL transaction go, and the invoice is owed again. The register
  // keeps `entries` entries of it, each void. The books agree.
  void Deleted(char kind, size_t entries, const std::string& reopened = "") {
    const size_t ledger = LiveLedger();
    const bool booked = All<TagCashHeader>("ZORCHTH.DB").at(0).glTranKey > 0;
    const testrun::Result r = Keys((reopened.empty() ? Reopened(kind) : reopened) + " F6 Enter Esc");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
    ASSERT_EQ(headers.size(), 1u) << r.out;
    EXPECT_TRUE(CashIsDeleted(headers[0])) << r.out;
    EXPECT_EQ(Trim(headers[0].reference, sizeof headers[0].reference), kCashDeletedReference);
    EXPECT_EQ(All<TagCashDetail>("ZORCHTD.DB").size(), 0u) << r.out;
    const std::vector<TagCheckRegister> reg = All<TagCheckRegister>("ZORCHCK.DB");
    EXPECT_EQ(reg.size(), entries) << r.out;
    for (const TagCheckRegister& e : reg) {
      EXPECT_EQ(e.typeLetter, kCheckRegTypeVoid);
      EXPECT_DOUBLE_EQ(e.amount, 0);
    }
    EXPECT_EQ(LiveLedger(), ledger - (booked ? 1 : 0)) << r.out;
    EXPECT_NEAR(Owed(PayeeItems(kind)), 250, 0.005) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }

  // What is still owed on one invoice number of an open-item file, by the
  // file's own signs: in receivables a debit memo adds, in payables a credit
  // memo does; payments and the other memo take off.
  double OwedOn(const char* file, const std::string& invoice) {
    const bool vendors = std::string(file) == "ZORAPOP.DB";
    double owed = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file)) {
      if (Trim(i.invoiceNumber, sizeof i.invoiceNumber) != invoice) continue;
      const bool charge = i.type == kOITypeInvoice || i.type == (vendors ? kOITypeCreditMemo : kOITypeDebitMemo);
      owed += charge ? i.amount : -(i.amount + i.discountTaken);
    }
    return owed;
  }

  // `typed`, a new check or deposit saved with F10; transaction `number`
  // opened again and saved; then posted. After each: one live transaction of
  // the kind for `amount`, one GL transaction more than before, `also`
  // holds and the books agree. Posted at the end.
  void SavedTwiceAndPosted(char kind, const std::string& typed, const char* number, double amount,
                           const std::function<void(const testrun::Result&)>& also) {
    const size_t ledger = LiveLedger();
    for (const std::string& script : {typed, Reopened(kind, number) + " F10 Esc", std::string(kPostCash)}) {
      SCOPED_TRACE(script);
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      ASSERT_EQ(LiveCash(kind), 1u) << r.out;
      for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
        if (h.kind == kind && !CashIsDeleted(h)) {
          EXPECT_DOUBLE_EQ(h.amount, amount) << r.out;
          if (script == kPostCash) {
            EXPECT_EQ(h.posted, 'Y') << r.out;
          }
        }
      EXPECT_EQ(LiveLedger(), ledger + 1) << r.out;
      also(r);
      EXPECT_BOOKS_AGREE(company_);
    }
  }

  // GL transactions on file and not deleted.
  size_t LiveLedger() {
    size_t live = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
    return live;
  }
  // Cash transactions of one kind on file and not deleted.
  size_t LiveCash(char kind) {
    size_t live = 0;
    for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB")) live += h.kind == kind && !CashIsDeleted(h);
    return live;
  }

 private:
  void PartyWithInvoice(bool ledgerOnLine, const std::vector<std::string>& scripts) {
    if (ledgerOnLine) {
      ASSERT_TRUE(LedgerOnLine());
    }
    for (const std::string& script : scripts) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }
};

}  // namespace hostprog
