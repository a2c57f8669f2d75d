// File > Export Chart of Accounts and the ledger transfer waiting in the
// company folder, as a new user meets them in vantrel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "hostprog.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace gltransferhosttest {

class LedgerFiles : public hostprog::CompanyTest {
 protected:
  LedgerFiles() : CompanyTest("glxfer") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  void PutAccount(const char* number, char bank) {
    TagAccount account{};
    std::snprintf(account.accountNumber, sizeof account.accountNumber, "%-10s", number);
    std::snprintf(account.description, sizeof account.description, "Account %s", number);
    account.accountClass = kAcctClassDetail;
    account.level = '1';
    account.bankFlag = bank;
    account.activeFlag = kAcctActive;
    Insert("ZORACCT.DB", &account, sizeof account);
  }
  std::string Read(const char* name) const {
    std::ifstream in(company_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(LedgerFiles, ExportChartOfAccountsWritesGLCOAT) {
  PutAccount("8801", 'N');
  // Export Chart of Accounts is the File menu's "c" entry.
  const testrun::Result r = Keys("Alt+F \"c\"");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The chart of accounts was exported to GLCOAT.DAT."), std::string::npos) << r.out;
  const std::string file = Read("GLCOAT.DAT");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.size() % 64, 0u);
  EXPECT_EQ(file.compare(0, 12, "GLCOAT.DAT  "), 0) << file.substr(0, 64);
  EXPECT_NE(file.find("8801           Account 8801"), std::string::npos);
}

TEST_F(LedgerFiles, OpeningTheCompanyImportsAWaitingTransferOnce) {
  PutAccount("8801", 'N');
  PutAccount("8802", 'N');
  char date[16] = {};
  PkDateText(PkToday(), date, false);
  auto record = [](std::initializer_list<std::pair<size_t, std::string>> fields) {
    std::string r(128, ' ');
    for (const auto& [at, text] : fields) r.replace(at, text.size(), text);
    return r;
  };
  std::ofstream(company_ + "/GLXFER.DAT", std::ios::binary)
      << record({{0, "GLXFER"}, {12, date}, {20, "     2"}}) + record({{8, "8801"}, {23, "Hours"}, {53, "25.00"}}) +
             record({{8, "8802"}, {23, "Billed"}, {65, "25.00"}});
  const testrun::Result first = Keys("Enter");
  EXPECT_EQ(first.exitCode, 0) << first.err;
  const testrun::Result second = Keys("Enter");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  int entries = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(h.journalCode, "CT    ", 6) == 0) ++entries;
  EXPECT_EQ(entries, 1) << first.out;
  EXPECT_EQ(Read("GLXFER.DAT").substr(20, 6), "     0");
}

}  // namespace gltransferhosttest
