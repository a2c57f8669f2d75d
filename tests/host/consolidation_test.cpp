// File > Consolidation Export and File > File Utilities' Transaction Viewing
// as a new user meets them in vantrel, headless on key scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "hostprog.h"
#include "records/gltran_record.h"
#include "run.h"

namespace consolidationhosttest {

class FileMenuRuns : public hostprog::CompanyTest {
 protected:
  FileMenuRuns() : CompanyTest("cons") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // The ledger on line and the entries of the general journal posted at
  // once, both switched on in System Preferences.
  void LedgerPostedAtOnce() {
    ASSERT_TRUE(LedgerOnLine());
    const testrun::Result r = Keys("Alt+S \"s\" Enter*7 \"Y\" F10");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Detail accounts on level 2, typed on the chart of accounts: "Account
  // <number>" under parent.
  void Accounts(std::initializer_list<std::pair<const char*, const char*>> numberParents) {
    std::string script = "Alt+E \"a\" ";
    for (const auto& [number, parent] : numberParents)
      script += std::string("\"") + number + "\" Enter \"Account " + number + "\" Enter Enter \"D\" Enter \"2\" Enter \"" +
                parent + "\" Enter F10 ";
    const testrun::Result r = Keys(script + "Esc");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // A general-journal entry of amount from debit to credit, typed and
  // saved with F10.
  void JournalEntry(const char* reference, const char* debit, const char* credit, const char* amount) {
    const testrun::Result r = Keys(std::string("Alt+T Enter \"GJ\" Enter Enter \"") + reference + "\" Enter Enter Enter \"" +
                                   debit + "\" Enter Enter \"" + amount + "\" Enter \"" + credit + "\" Enter Enter Enter \"" +
                                   amount + "\" F10");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), 1u) << r.out;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(FileMenuRuns, ConsolidationExportWritesTheBalancesFile) {
  // An asset and a liability account given balances of 250.00 by a posted
  // journal entry.
  LedgerPostedAtOnce();
  Accounts({{"8801", "1000"}, {"8802", "2000"}});
  JournalEntry("OPEN", "8801", "8802", "250");
  if (HasFatalFailure()) return;
  const std::string path = company_ + "/cons.txt";
  // Consolidation Export is the File menu's "n" entry.
  const testrun::Result r = Keys("Alt+F \"n\" \"CONS\" Enter Enter Enter \"" + path + "\" F10 Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string file = Read(path);
  EXPECT_NE(file.find("\"8801\",\"Account 8801\",D,250.00\r\n"), std::string::npos) << file << r.out;
  EXPECT_NE(file.find("\"8802\",\"Account 8802\",C,250.00\r\n"), std::string::npos) << file;
  EXPECT_BOOKS_AGREE(company_);
}

TEST_F(FileMenuRuns, TransactionViewingRemovesAJournalEntry) {
  // An entry of the general journal typed with the ledger on line and not
  // posted.
  ASSERT_TRUE(LedgerOnLine());
  JournalEntry("VIEWME", "1400", "2400", "50");
  if (HasFatalFailure()) return;
  const testrun::Result r = Keys("Alt+F \"u\" \"27\" Tab \"T\" F10 F6 Enter Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(All<TagGLHeader>("ZORGLTH.DB").empty()) << r.out;
  EXPECT_TRUE(All<TagLedgerDetail>("ZORGLTD.DB").empty());
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace consolidationhosttest
