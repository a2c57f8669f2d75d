// The importers' checks, one table per record type: what each logs, what it
// quietly corrects, and what the check before writing completes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "import/importers.h"
#include "importfixture.h"
#include "core/codekeys.h"
#include "records/acctnumber.h"
#include "mastertyped.h"
#include "records/fixedasset_record.h"
#include "records/product_record.h"

namespace importers_test {

using Importers = importfixture::ImportTest;

// Runs each importer through a table of small import files. A case pairs a layout and its input
// with either a problem text the log must hold or, when that is null, a successful import whose
// stored record is then checked. RunCases empties the file under test, lets the case put its own
// records there, prepares the input and then validates or imports. The last test calls the
// importers' helper routines directly, with no company behind them.
struct Case {
  const char* what;
  // Field numbers in the order of the input's columns: {1, 12} with "S2,3" puts S2 in field 1, the
  // code, and 3 in field 12, the units.
  std::vector<int32_t> layout;
  std::string input;
  const char* logged = nullptr;  // a problem text the log holds; null: the file imports
  // Runs after the file is emptied and before the input is prepared, so what it writes is on file
  // when the importer looks.
  std::function<void()> before = nullptr;
  std::function<void()> after = nullptr;  // checks once imported
  const char* keys = "";                   // answers: a record on file asks first
};

// Record fields have a fixed size and may fill it without a terminator, so strnlen bounds the
// read. Trailing spaces are then dropped: "1200" padded to 11 characters gives "1200", and a field
// of spaces gives an empty string.
std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A wrong count fails the test but does not stop it, so an empty file yields a zeroed record
// rather than an index past the end, and the caller's own checks still run.
template <class Record>
Record Only(int file) {
  const std::vector<Record> all = company::CompanyFolder::All<Record>(file);
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? Record{} : all[0];
}

// Raw: the file emptied between the cases of a table; no screen clears one.
void Empty(int file, int keyLength) {
  FileHandle h = company::Opened(file);
  std::vector<uint8_t> record(1024);
  char key[64] = {};
  // Deleting the record just read makes the next one the first, so the loop always asks for the
  // first and ends when the read reports anything but success.
  while (NxRead(nx::kOpGetFirst, h.get(), key, record.data(), 1024) == 0)
    NxWrite(nx::kOpDelete, h.get(), nullptr, record.data(), 1024);
  (void)keyLength;
}

class ImporterTable : public Importers {
 protected:
  void RunCases(int type, int file, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Has to come before the case's own setup, or it would delete the records just made. Only
      // the file under test is emptied: a service typed for a product case stays on file for the
      // product cases after it, so codes must not collide between cases.
      Empty(file, 0);
      if (c.before) c.before();
      Prepare(type, c.layout, c.input);
      if (c.logged) {
        // The answers are passed here too, because a code already on file raises its question
        // during the check, before a problem such as changed buy units can be logged.
        EXPECT_FALSE(Validate(c.keys)) << seen_;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
      } else {
        EXPECT_EQ(Run(c.keys), 1) << seen_ << Log();
        if (c.after) c.after();
      }
    }
  }
};

// An input line has as many fields as its layout, so a trailing comma means a blank last field:
// "C1,One,T1,N30," leaves the control account blank, and ",," before a telephone does the same.
TEST_F(ImporterTable, CustomersAndVendors) {
  // Code, name, tax, terms, control account; vendors add the 1099 flag, the
  // customers' table the telephone.
  const std::vector<int32_t> cust = {1, 53, 2, 3, 67}, phone = {1, 53, 2, 3, 67, 61}, vend = {1, 53, 2, 3, 67, 16};
  RunCases(kImportCustomers, kCustomerFile,
           {
               {"a blank control account takes the interface's", cust, "C1,One,T1,N30,\n", nullptr, nullptr,
                [] { EXPECT_EQ(Trimmed(Only<TagCustVend>(kCustomerFile).controlAccount, 11), "1200"); }},
               {"a group control account", cust, "C1,One,T1,N30,1000\n", "The account is not a detail account."},
               {"an unknown control account", cust, "C1,One,T1,N30,9999\n", "AR Account not found in file."},
               {"a blank tax code", cust, "C1,One,,N30,\n", "The tax code is blank."},
               {"an unknown terms code", cust, "C1,One,T1,XX,\n", "Terms code not found in file."},
               {"a blank code", cust, ",One,T1,N30,\n", "The customer code is blank."},
               {"a telephone in its mask", phone, "C1,One,T1,N30,,(555) 123-4567\n", nullptr},
               {"a telephone out of its mask", phone, "C1,One,T1,N30,,555-1234\n",
                "Telephone number is not (nnn) nnn-nnnn."},
           });
  RunCases(kImportVendors, kVendorFile,
           {
               {"an X as 1099 flag becomes N unlogged", vend, "V1,One,T1,N30,,X\n", nullptr, nullptr,
                [] {
                  // One line shows two silent corrections: the X in the last column is stored as
                  // N, and the blank control account becomes 2100, where a customer's becomes
                  // 1200.
                  const TagCustVend v = Only<TagCustVend>(kVendorFile);
                  EXPECT_EQ(v.vendor1099, 'N');
                  EXPECT_EQ(Trimmed(v.controlAccount, 11), "2100");
                }},
               {"an unknown payables account", vend, "V1,One,T1,N30,9999,N\n", "AP Account not found in file."},
           });
}

TEST_F(ImporterTable, ProductsAndServices) {
  // What the product and service screens read.
  Create({kAssemblyFile, kProductAltFile, kProductHistoryFile, kUDFProductFile, kProductPictureFile, kUDFServiceFile,
          kWarehouseFile, kFileItemDetail, kCheckRegFile});
  // Services and products typed on their screens; stock entered as the
  // product's beginning balance.
  auto service = [](const char* code) { mastertyped::Service(code, {{kServFieldDescription, code}}); };
  auto product = [](const char* code, const char* onHand = "") {
    mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}});
    // Stock is entered only when a quantity is given. product("P1", "5") and product("P1") thus
    // make the same product with and without stock, and the two buy unit cases differ in nothing
    // else.
    if (*onHand) {
      EXPECT_DOUBLE_EQ(mastertyped::Stock(code, onHand, "1").quantityOnHand, std::stod(onHand));
    }
  };
  // Code, buy units, type, taxable.
  const std::vector<int32_t> prod = {1, 33, 31, 26};
  // "Right Enter" answers the question about a code on file with overwrite all. Without it, the
  // cases that change a product on file would not get as far as the rule they test.
  RunCases(kImportProducts, kProductFile,
           {
               {"a new product takes the defaults", prod, "P1,1,1,Y\n", nullptr, nullptr,
                [] {
                  // Neither field is in the layout, so these values can only have come from the
                  // importer's defaults.
                  const TagProduct p = Only<TagProduct>(kProductFile);
                  EXPECT_EQ(p.sellFraction, 1);
                  EXPECT_EQ(p.codePrinting, 'Y');
                }},
               {"the buy units of a product in stock", prod, "P1,12,1,Y\n",
                "Buy units cannot change while there is stock.",
                [&] { product("P1", "5"); }, nullptr, "Right Enter"},
               {"the buy units of a product without stock", prod, "P1,12,1,Y\n", nullptr,
                [&] { product("P1"); },
                [] { EXPECT_EQ(Only<TagProduct>(kProductFile).buyFraction, 12); }, "Right Enter"},
               {"buy units out of range", prod, "P1,0,1,Y\n", "Buy units must be 1 to 9999."},
               {"a type other than 1 to 3", prod, "P1,1,7,Y\n", "Type must be 1, 2 or 3."},
               {"a taxable flag other than Y or N", prod, "P1,1,1,Q\n", "Taxable must be Y or N."},
               {"a product code that is a service code", prod, "S1,1,1,Y\n", "This code is a service code.",
                [&] { service("S1"); }},
               {"a number that does not convert", prod, "P1,abc,1,Y\n", "Number not valid: "},
           });
  Empty(kServiceFile, 0);
  // Code, units.
  RunCases(kImportServices, kServiceFile,
           {
               {"a new service", {1, 12}, "S2,3\n", nullptr, nullptr,
                [] {
                  // The units come from the input, but the layout has no taxable column, so the Y
                  // is a default.
                  const ServiceRec s = Only<ServiceRec>(kServiceFile);
                  EXPECT_EQ(s.unitsCount, 3);
                  EXPECT_EQ(s.taxableFlag, 'Y');
                }},
               {"units default to 1", {1, 2}, "S4,Repairs\n", nullptr, nullptr,
                [] { EXPECT_EQ(Only<ServiceRec>(kServiceFile).unitsCount, 1); }},
               {"a service code that is a product code", {1, 12}, "P9,1\n", "This code is a product code.",
                [&] { product("P9"); }},
               {"units changed on a service on file", {1, 12}, "S3,4\n", "Units cannot change on a service on file.",
                [&] { service("S3"); }, nullptr, "Right Enter"},
           });
}

// The O and N in the case names are the third column, the status; the S beside it is the method.
// Status N passes with life 0 and blank accounts, while O is refused for either.
TEST_F(ImporterTable, FixedAssets) {
  // Code, description, status, method, acquired, life, the three accounts.
  const std::vector<int32_t> asset = {1, 2, 13, 14, 15, 19, 8, 9, 10};
  RunCases(kImportAssets, kFixedAssetFile,
           {
               {"method N needs no accounts", asset, "F1,Desk,N,S,01/15/2026,0,,,\n", nullptr, nullptr,
                [] {
                  const TagFixedAsset a = Only<TagFixedAsset>(kFixedAssetFile);
                  EXPECT_EQ(a.endDate, 0);
                  EXPECT_EQ(a.life, 0);
                }},
               {"method O needs a life", asset, "F1,Desk,O,S,01/15/2026,0,1500,1600,6100\n",
                "Life in months must be at least 1."},
               {"method O needs the accounts", asset, "F1,Desk,O,S,01/15/2026,12,,,\n", "Account not found in file."},
               {"method O needs detail accounts", asset, "F1,Desk,O,S,01/15/2026,12,1000,1600,6100\n",
                "The account is not a detail account."},
               {"method O with its accounts and life", asset, "F1,Desk,O,S,01/15/2026,12,1500,1600,6100\n", nullptr,
                nullptr,
                [] {
                  const TagFixedAsset a = Only<TagFixedAsset>(kFixedAssetFile);
                  // The expected code and account are built with the routines that give stored
                  // fields their form, and then compared over the whole field, so padding counts
                  // as well as the visible characters.
                  TagFixedAsset want{};
                  FixedAssetCodeForm(want.code, "F1");
                  AcctNumberPut(want.accumAccount, "1600");
                  EXPECT_EQ(std::string(a.code, sizeof a.code), std::string(want.code, sizeof want.code));
                  EXPECT_EQ(std::string(a.accumAccount, sizeof a.accumAccount),
                            std::string(want.accumAccount, sizeof want.accumAccount));
                  EXPECT_EQ(a.acquisitionDate, 20260115);
                  // The acquisition date 01/15/2026 is stored as the number 20260115, and a life
                  // of 12 months puts the end at 20270115.
                  EXPECT_EQ(a.endDate, 20270115);
                }},
               {"a status other than O, R or N", asset, "F1,Desk,X,S,01/15/2026,12,1500,1600,6100\n",
                "Status must be O, R or N."},
               {"a method other than S or A", asset, "F1,Desk,O,Z,01/15/2026,12,1500,1600,6100\n",
                "Method must be S or A."},
           });
}

TEST(ImporterRoutines, PhoneMaskLettersAndInterfaceSlots) {
  struct Phone {
    const char* text;
    int ok;
  };
  // "(555)123-4567 " has the same 14 characters as the valid number, so it has to fail on position
  // and not on length. An empty text is refused too.
  for (const Phone& p : {Phone{"(555) 123-4567", 1}, Phone{"(555)123-4567 ", 0}, Phone{"(555) 123-456", 0},
                         Phone{"(5a5) 123-4567", 0}, Phone{"555 123-45678", 0}, Phone{"", 0}}) {
    EXPECT_EQ(ImportPhoneCheck(p.text), p.ok) << p.text;
  }
  EXPECT_EQ(ImportCharInSet('N', "ABCDEFN", 7), 1);
  // N is the seventh character, so a length of 6 hides it although the string goes on.
  EXPECT_EQ(ImportCharInSet('N', "ABCDEFN", 6), 0) << "only the first length characters";
  // A zero character must not match, as it would with strchr, which also finds the terminator.
  EXPECT_EQ(ImportCharInSet(0, "YN", 2), 0);
  // Slot 1 alone is filled and the others stay zero, which gives one slot that succeeds and one
  // that is empty.
  InterfacePref iface{};
  AcctNumberPut(iface.accounts[1], "1200");
  char target[11] = {};
  EXPECT_TRUE(ImportInterfaceAccount(iface, 1, target));
  EXPECT_STREQ(target, iface.accounts[1]);
  EXPECT_FALSE(ImportInterfaceAccount(iface, 2, target));
  // A slot number past the table has to be refused before the target is touched, since the target
  // here is null.
  EXPECT_FALSE(ImportInterfaceAccount(iface, 99, nullptr));
}

}  // namespace importers_test
