// A program folder of a test's own: the program and its base folders copied
// (the company list and station file are written there), the libraries
// linked; and companies made from its sample company.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "progcopy.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "run.h"
#include "storedforms.h"

namespace hostprog {

// A text field of a record without the blanks around it.
inline std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

using progcopy::FolderCopy;
using progcopy::ProgramCopy;
using progcopy::Transient;

// A complete company in folder: the sample company's files.
inline void CompanyMake(const std::string& prog, const std::string& folder) {
  FolderCopy(prog + "/SAMPDATA", folder);
}

// A test with its own program folder and a company made from the sample in
// <dir>/ACME; the scratch folder "/tmp/vantrel-<tag>-XXXXXX" goes at the end.
class CompanyTest : public ::testing::Test {
 protected:
  explicit CompanyTest(const char* tag) : tag_(tag) {}

  void SetUp() override {
    std::string tmpl = "/tmp/vantrel-" + tag_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    prog_ = ProgramCopy(dir_);
    company_ = dir_ + "/ACME";
    CompanyMake(prog_, company_);
  }
  // Every folder the walk wrote (the company, the sample and the base files
  // of its program folder) ends in the stored forms.
  void TearDown() override {
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Vantrel() const { return prog_ + "/vantrel"; }

  // Every record of one of the company's files, in the order of its first key.
  template <typename T>
  std::vector<T> All(const std::string& file) {
    std::vector<T> out;
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/" + file).c_str()), 0) << file;
    if (!h.get()) return out;
    char key[nx::kMaxKeyLength + 1] = {};
    T record{};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &record, sizeof record); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, &record, sizeof record))
      out.push_back(record);
    h.Close();
    return out;
  }
  // What is still owed on the open items of a receivables or payables file.
  double Owed(const std::string& file) {
    double owed = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file))
      owed += i.type == kOITypeInvoice || i.type == kOITypeDebitMemo || i.type == kOITypeFinanceCharge ? i.amount : -i.amount;
    return owed;
  }
  // The company's interface accounts (the cash account among them).
  bool Interface(InterfacePref* iface) {
    FileHandle g;
    if (g.OpenPath((company_ + "/ZORGNRL.DB").c_str()) != 0) return false;
    char key[256] = {};
    std::memcpy(key, kPrefKeyInterface, sizeof kPrefKeyInterface);
    return NxRead(nx::kOpGetEqual, g.get(), key, iface, sizeof *iface) == 0;
  }
  // The interface cash account, trimmed; empty when it cannot be read.
  std::string CashAccount() {
    InterfacePref iface{};
    if (!Interface(&iface)) return {};
    std::string s(iface.accounts[kIfaceCash], strnlen(iface.accounts[kIfaceCash], sizeof iface.accounts[kIfaceCash]));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // A customer typed on Edit > Customers with the codes a new company ships
  // (STAX, N30), the city typed when one is given; true when it is on file.
  bool CustomerTyped(const std::string& code, const std::string& name, const std::string& city = "") {
    std::string script = "Alt+E \"c\" \"" + code + "\" Enter \"" + name + "\"";
    if (!city.empty()) script += " Enter*6 \"" + city + "\"";
    script += " F10 Enter \"STAX\" Enter \"N30\" F10 Esc";
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    for (const TagCustVend& c : All<TagCustVend>("ZORCUST.DB"))
      if (Trim(c.code, sizeof c.code) == code) {
        EXPECT_EQ(Trim(c.address.name, sizeof c.address.name), name) << r.out;
        EXPECT_EQ(Trim(c.address.city, sizeof c.address.city), city) << r.out;
        EXPECT_EQ(Trim(c.taxCode, sizeof c.taxCode), "STAX") << r.out;
        EXPECT_EQ(Trim(c.termsCode, sizeof c.termsCode), "N30") << r.out;
        return true;
      }
    ADD_FAILURE() << "customer " << code << " not saved\n" << r.out;
    return false;
  }
  // Products typed on Edit > Products, each with its description and sales
  // price; true when all of them are on file at their price.
  struct ProductTyping {
    std::string code, description;
    double price;
  };
  bool ProductsTyped(const std::vector<ProductTyping>& products) {
    std::string script = "Alt+E \"p\"";
    for (const ProductTyping& p : products) {
      char price[32];
      std::snprintf(price, sizeof price, "%.2f", p.price);
      script += " \"" + p.code + "\" Enter \"" + p.description + "\" Tab*23 \"" + price + "\" F10";
    }
    script += " Esc";
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    size_t found = 0;
    for (const TagProduct& stored : All<TagProduct>("ZORPROD.DB"))
      for (const ProductTyping& p : products)
        if (Trim(stored.code, sizeof stored.code) == p.code) {
          EXPECT_EQ(Trim(stored.description, sizeof stored.description), p.description) << r.out;
          EXPECT_DOUBLE_EQ(stored.salesPrice, p.price) << p.code << "\n" << r.out;
          ++found;
        }
    EXPECT_EQ(found, products.size()) << r.out;
    return found == products.size();
  }
  // Setup > System Preferences: the on-line ledger and check register
  // switched on as a user does, each question answered yes; true when both
  // are on afterwards.
  bool LedgerOnLine() {
    const testrun::Result r = testrun::Run(
        {Vantrel(), "--keys", "Alt+S \"s\" Enter*6 \"Y\" Enter*3 \"Y\" F10 Enter Enter Esc", company_});
    FileHandle g;
    if (r.exitCode != 0 || g.OpenPath((company_ + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly) != 0) return false;
    char key[256] = {};
    std::memcpy(key, kPrefKeySystem, sizeof kPrefKeySystem);
    TagSystemPref pref{};
    if (NxRead(nx::kOpGetEqual, g.get(), key, &pref, sizeof pref) != 0) return false;
    return pref.options[kSysOptGLOnLine] == 'Y' && pref.options[kSysOptCheckRegisterOnLine] == 'Y';
  }
  void Insert(const std::string& file, void* record, int size) {
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/" + file).c_str()), 0) << file;
    EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, record, size), 0) << file;
  }

  std::string tag_, dir_, prog_, company_;
};

// A company of the sample's where documents are typed: a customer and
// products made on their own screens, and invoices typed on Documents >
// Invoices.
class TypedInvoices : public CompanyTest {
 protected:
  using CompanyTest::CompanyTest;
  // Customer ACME with the shipped STAX and N30, products ZWIDGET and ZBOLT,
  // 50 of each stocked: each made on its own screen.
  void PartyAndProducts() {
    for (const char* script :
         {"Alt+E \"c\" \"ACME\" Enter \"Acme Supply Company\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
          "Alt+E \"p\" \"ZWIDGET\" Enter \"Blue widget\" F10 \"ZBOLT\" Enter \"Steel bolt\" F10 Esc",
          "Alt+T Down*4 Enter Enter Enter Enter \"ZWIDGET\" Enter Enter \"R1\" Enter \"50\" Enter \"20.00\" Enter "
          "\"6100\" F10",
          "Alt+T Down*4 Enter Enter Enter Enter \"ZBOLT\" Enter Enter \"R2\" Enter \"50\" Enter \"1.00\" Enter "
          "\"6100\" F10"}) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }
  struct Line {
    const char* item;
    const char* quantity;
    const char* price;
  };
  // An invoice of ACME dated date (typed mmddyy) with a product line each,
  // typed on Documents > Invoices and saved with F10; its number.
  std::string InvoiceTyped(const char* date, const std::vector<Line>& lines) {
    std::string script = std::string("Alt+D \"i\" Enter \"") + date + "\" Enter \"ACME\" Enter F10";
    for (const Line& l : lines)
      script += std::string(" \"") + l.item + "\" Enter Enter \"" + l.quantity + "\" Enter Enter \"" + l.price +
                "\" Enter Enter";
    script += " F10 F10 Esc Esc Esc Esc Esc Esc";
    std::set<std::string> before;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB")) before.insert(hostprog::Trim(h.docNumber, 11));
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB"))
      if (!before.count(hostprog::Trim(h.docNumber, 11))) return hostprog::Trim(h.docNumber, 11);
    ADD_FAILURE() << "no invoice stored\n" << r.out;
    return {};
  }
};

// Every record of a data file in the order of its first key (none when it
// cannot be opened).
template <typename Rec>
std::vector<Rec> Records(const std::string& path) {
  std::vector<Rec> out;
  FileHandle h;
  if (h.OpenPath(path.c_str(), nx::kModeReadOnly) != 0) return out;
  char key[nx::kMaxKeyLength + 1] = {};
  Rec r{};
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &r, sizeof r); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, &r, sizeof r))
    out.push_back(r);
  return out;
}

}  // namespace hostprog
