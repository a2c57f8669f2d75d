// A company with the ledger on line: chart of accounts, interface accounts,
// customers and vendors, and the cash, receivables, payables and invoice
// files; a front end that closes every message box and keeps what it showed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/syspref.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/acctutil.h"
#include "posting/basegl.h"
#include "posting/glrecords.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "screens.h"
#include "settings/prefrecords.h"

namespace gltest {

using Recorder = EscRecorder;

// The result ends at the first zero byte in the buffer, and width has to fit within its 64 bytes.
inline std::string Pad(const char* text, int width = 10) {
  char out[64];
  PkTextPadCopy(out, text, width);
  return out;
}

// The part of a ledger line that tests compare: account, side and amount, without key or date.
struct Line {
  std::string account;
  char side;
  double amount;
  bool operator==(const Line& o) const {
    // Amounts are doubles, so they match within half a cent: 10.00 equals 10.004 but not 10.01.
    return account == o.account && side == o.side && std::abs(amount - o.amount) < 0.005;
  }
};
// Lets a failed comparison print the lines in readable form instead of as raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.account << " " << l.side << " " << l.amount << "}";
}

// SetUp creates the files and fills in preferences, accounts and parties; a test then adds its
// documents and reads the postings back. Each helper opens its file, does its work and closes it
// again, so no handle is carried from one call to the next. Helpers that return a value use
// EXPECT, because ASSERT compiles only in functions returning void.
class GLCompany : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    corefiles::FolderTest::SetUp();
    // The paths come first, as the helpers below find their files through FilePath.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    for (int n : {1, 3, 4, 6, 7, 12, 17, 18, 22, 23, 26, 27, 29, 31, 32, 37, 41, 43, 52, 58, 66})
      ASSERT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n;
    SetOnLineOption('Y');
    InterfacePref iface{};
    std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
    iface.departmentMode = 'N';
    struct {
      int slot;
      const char* account;
    } slots[] = {{kIfaceCash, "1000"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"},
                 {kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                 {kIfaceSalesReturns, "4100"}, {kIfaceReceiptDiscounts, "4900"}, {kIfacePaymentDiscounts, "5900"}};
    // Slots not listed stay zero from the initializer, so a test that needs another interface
    // account has to set it.
    for (auto& s : slots) PkTextPadCopy(iface.accounts[s.slot], s.account, 10);
    Gnrl(&iface, sizeof iface);
    for (const char* a : {"1000", "1010", "1200", "1210", "1300", "2000", "2010", "4000", "4100", "4900", "5000",
                          "5900", "6000", "6100", "4000AB", "5000AB", "4100AB"})
      Account(a, 'D');
    Account("1900", 'G');
    Account("4100XY", 'G');
    // C1 and V2 carry control accounts of their own, C2 and V1 none. A posting for C1 to 1210
    // instead of the interface's 1200 therefore shows which of the two was used; for V2 the pair
    // is 2010 and 2000.
    Party(22, "C1", "1210");
    Party(22, "C2", "");
    Party(66, "V1", "");
    Party(66, "V2", "2010");
  }

  // Writes a default record with this one flag changed, so any other option set earlier goes back
  // to its default.
  void SetOnLineOption(char flag) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(29), 0), 0);
    char rec[kSystemPrefSize];
    SysPrefDefault(rec);
    rec[kSysPrefCacheStart + kSysOptOnlineGL] = flag;
    char kb[256] = {};
    std::memcpy(kb, kPrefKeySystem, 15);
    char old[kSystemPrefSize];
    // The read decides between update and insert, and on a hit it also sets the position that the
    // update works on; the old contents are not used.
    if (NxRead(nx::kOpGetEqual, h, kb, old, sizeof old) == 0)
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h, nullptr, rec, sizeof rec), 0);
    else
      ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, rec, sizeof rec), 0);
    NxClose(h);
    // The options are held in a process cache, so without this reload the code under test would go
    // on with the earlier flag.
    SysPrefLoad(0, nullptr);
  }

  // Inserts only and expects success; SetOnLineOption is the one that can also replace its record.
  void Gnrl(const void* rec, int size) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(29), 0), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, const_cast<void*>(rec), size), 0);
    NxClose(h);
  }

  void Insert(int file, const void* rec, int size) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, const_cast<void*>(rec), size), 0) << file;
    NxClose(h);
  }

  void Account(const char* number, char cls) {
    TagAccount a;
    // The defaults go in first, since the call would otherwise overwrite the fields set below.
    AcctInitRecord(&a);
    PkTextPadCopy(a.accountNumber, number, 10);
    std::strcpy(a.description, number);
    a.level = '1';
    a.accountClass = cls;
    Insert(1, &a, sizeof a);
  }

  void Party(int file, const char* code, const char* account, const char* second = "") {
    TagCustVend p{};
    PkTextPadCopy(p.code, code, 10);
    // An empty account leaves the field as zero bytes, not as blanks.
    if (*account) PkTextPadCopy(p.controlAccount, account, 10);
    if (*second) PkTextPadCopy(p.secondAccount, second, 10);
    std::strcpy(p.address.name, code);
    Insert(file, &p, sizeof p);
  }

  // Builds the header in memory only; the test changes what it needs and then puts it on file with
  // Insert.
  static TagCashHeader Cash(const char* number, char mode, char payee, char source, const char* party,
                            double amount, double discount) {
    TagCashHeader h{};
    PkTextPadCopy(h.transNumber, number, 10);
    // Padded first, then shifted: "7" becomes nine blanks and a 7.
    PkTextRightJustify(h.transNumber, 10);
    PkTextPadCopy(h.bankAccount, "1000", 10);
    std::strcpy(h.checkNumber, "1044");
    if (*party) PkTextPadCopy(h.custVendCode, party, 10);
    // Source 'R' gives kind 'R'; every other source gives 'P'.
    h.kind = source == 'R' ? 'R' : 'P';
    h.checkMode = mode;
    h.payeeType = payee;
    h.source = source;
    h.posted = 'N';
    h.deleted = 'N';
    h.transDate = 20240315;
    h.amount = amount;
    h.discount = discount;
    std::strcpy(h.payee.name, "Acme Supplies");
    return h;
  }

  static TagCashDetail CashLine(const TagCashHeader& h, int16_t n, const char* account, double amount) {
    TagCashDetail d{};
    // The line takes the header's leading key bytes, which tie it to its transaction; the line
    // number then tells it from its sisters. Its amount is given separately and need not add up to
    // the header's.
    std::memcpy(&d, &h, kCashKeySize);
    d.lineNumber = n;
    PkTextPadCopy(d.account, account, 10);
    d.kind = h.kind;
    d.source = h.source;
    d.amount = amount;
    return d;
  }

  // An invoice to party with one product line, on file with its line.
  TagBiPoHeader Invoice(const char* number, const char* party, double amount) {
    TagProduct p{};
    PkTextPadCopy(p.code, "P1", 14);
    p.buyFraction = 1;
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(43), 0), 0);
    // The result is left unchecked so that a test can make several invoices, all sharing product
    // P1.
    NxWrite(nx::kOpInsert, h, nullptr, &p, sizeof p);  // 5 once it is there
    NxClose(h);
    TagBiPoHeader doc{};
    doc.docType = kDocTypeInvoice;
    PkTextPadCopy(doc.docNumber, number, 10);
    PkTextPadCopy(doc.custVendCode, party, 10);
    doc.posted = 'N';
    doc.onAccount = 'Y';
    doc.docDate = 20240315;
    // All three amounts are equal, so the invoice has no tax, discount or deposit between subtotal
    // and net.
    doc.subtotal = doc.total = doc.netToPay = amount;
    Insert(kDocInvoiceHeaderFile, &doc, sizeof doc);
    TagBiPoDetail d{};
    // Copies the type and number from the header's key, so the line has to be built after those
    // are set.
    std::memcpy(&d, &doc, kBiPoHeaderKeySize);
    d.LineNo = 1;
    d.LineKind = kLineProduct;
    PkTextPadCopy(d.ItemCode, "P1", 14);
    d.ExtendedAmount = amount;
    d.QtyShipped = 1;
    Insert(kDocInvoiceLineFile, &d, sizeof d);
    return doc;
  }

  // The key must be given as stored, padding included, and fit in 256 bytes. If nothing is found
  // the test is marked failed and a zeroed record comes back.
  template <typename T>
  T ReadBack(int file, const void* key, int keySize) {
    T rec{};
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    char kb[256] = {};
    std::memcpy(kb, key, keySize);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h, kb, &rec, sizeof rec), 0);
    NxClose(h);
    return rec;
  }

  template <typename T>
  std::vector<T> All(int file) {
    std::vector<T> out;
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    char kb[256] = {};
    T rec{};
    // The same key buffer goes through every read, and the loop ends at the first status other
    // than 0; an empty file gives an empty vector.
    for (int16_t st = NxRead(nx::kOpGetFirst, h, kb, &rec, sizeof rec); st == 0;
         st = NxRead(nx::kOpGetNext, h, kb, &rec, sizeof rec))
      out.push_back(rec);
    NxClose(h);
    return out;
  }

  // Lines of a GL transaction in the order written.
  std::vector<Line> GLLines(const TagGLHeader& header) {
    std::vector<Line> out;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
      if (std::memcmp(d.journalCode, header.journalCode, kGLTranKeySize) == 0)
        out.push_back({std::string(d.account, strnlen(d.account, 10)), d.side, d.amount});
    return out;
  }

  // As a member it exists before SetUp runs and until TearDown has finished, so boxes shown in
  // either are met as well.
  Recorder recorder_;
};

}  // namespace gltest
