// File > Export Transactions as a new user meets it: the invoices of a date
// range written to the file typed on the screen, marked with the batch; the
// same dates again find nothing left to export.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "hostprog.h"
#include "records/doc_record.h"
#include "run.h"

namespace transexporthosttest {

class ExportMenu : public hostprog::CompanyTest {
 protected:
  ExportMenu() : CompanyTest("transexport") {}
  void SetUp() override {
    CompanyTest::SetUp();
    for (const char* number : {"9001", "9002"}) {
      TagBiPoHeader h{};
      h.docType = kDocTypeInvoice;
      DocNumberPut(h.docNumber, number);
      std::snprintf(h.custVendCode, sizeof h.custVendCode, "%-10s", "C1");
      h.deleted = h.posted = 'N';
      h.docDate = 20240310;
      h.subtotal = h.total = 12.5;
      Insert("ZORINHD.DB", &h, sizeof h);
    }
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  int32_t Mark(size_t i) {
    const auto all = All<TagBiPoHeader>("ZORINHD.DB");
    int32_t mark = -1;
    if (i < all.size()) std::memcpy(&mark, all[i].reserved1249, sizeof mark);
    return mark;
  }
};

TEST_F(ExportMenu, TheInvoicesOfADateRangeGoToTheFileOnce) {
  const std::string path = dir_ + "/host.txt";
  // Export Transactions is "t" of File; Enter keeps "by dates", the path is
  // typed, then the batch, the separator and quote kept, the two dates.
  const std::string form = "Alt+F \"t\" Enter \"" + path +
                           "\" Enter \"321\" Enter Enter Enter \"03/01/24\" Enter \"03/31/24\" F10";
  const testrun::Result first = Keys(form);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("The invoices were exported."), std::string::npos) << first.out;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("@,\"VantrelHOST\",\"Vantrel Accounting\",321,", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("H,\"      9001\",\"1\",0,"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("H,\"      9002\",\"1\",0,"), std::string::npos);
  EXPECT_EQ(Mark(0), 321);
  EXPECT_EQ(Mark(1), 321);

  // The file exists now: Yes replaces it; nothing is left to export.
  const testrun::Result second = Keys(form + " Right Enter");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("Nothing was found to"), std::string::npos) << second.out;
  std::ifstream again(path, std::ios::binary);
  std::stringstream held;
  held << again.rdbuf();
  EXPECT_EQ(held.str(), text.str()) << "the file of the first run stays";
}

}  // namespace transexporthosttest
