// File > Consolidation Export and File > File Utilities' Transaction Viewing
// as a new user meets them in vantrel, headless on key scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "hostprog.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace consolidationhosttest {

class FileMenuRuns : public hostprog::CompanyTest {
 protected:
  FileMenuRuns() : CompanyTest("cons") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  void PutAccount(const char* number, uint8_t type, double balance) {
    TagAccount a{};
    std::snprintf(a.accountNumber, sizeof a.accountNumber, "%-10s", number);
    std::snprintf(a.description, sizeof a.description, "Account %s", number);
    a.accountClass = kAcctClassDetail;
    a.accountType = type;
    a.level = '1';
    a.activeFlag = kAcctActive;
    a.balance = balance;
    Insert("ZORACCT.DB", &a, sizeof a);
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(FileMenuRuns, ConsolidationExportWritesTheBalancesFile) {
  PutAccount("8801", kAcctTypeAsset, 250);
  PutAccount("8802", kAcctTypeLiability, 250);
  const std::string path = company_ + "/cons.txt";
  // Consolidation Export is the File menu's "n" entry.
  const testrun::Result r = Keys("Alt+F \"n\" \"CONS\" Enter Enter Enter \"" + path + "\" F10 Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string file = Read(path);
  EXPECT_NE(file.find("\"8801\",\"Account 8801\",D,250.00\r\n"), std::string::npos) << file << r.out;
  EXPECT_NE(file.find("\"8802\",\"Account 8802\",C,250.00\r\n"), std::string::npos) << file;
}

TEST_F(FileMenuRuns, TransactionViewingRemovesAJournalEntry) {
  TagGLHeader h{};
  std::memcpy(h.journalCode, "GJ    ", 6);
  std::memcpy(h.transNumber, "         7", 10);
  std::memcpy(h.reference, "VIEWME", 6);
  Insert("ZORGLTH.DB", &h, sizeof h);
  TagLedgerDetail d{};
  std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
  std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
  Insert("ZORGLTD.DB", &d, sizeof d);
  const testrun::Result r = Keys("Alt+F \"u\" \"27\" Tab \"T\" F10 F6 Enter Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(All<TagGLHeader>("ZORGLTH.DB").empty()) << r.out;
  EXPECT_TRUE(All<TagLedgerDetail>("ZORGLTD.DB").empty());
}

}  // namespace consolidationhosttest
