// File > Export Chart of Accounts and the ledger transfer waiting in the
// company folder, as a new user meets them in vantrel.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "hostprog.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace gltransferhosttest {

class LedgerFiles : public hostprog::CompanyTest {
 protected:
  LedgerFiles() : CompanyTest("glxfer") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // Detail accounts under Other Expenses, typed on Edit > Chart of Accounts,
  // each named "Account <number>"; true when all are on file.
  bool AccountsTyped(std::initializer_list<const char*> numbers) {
    std::string script = "Alt+E \"a\"";
    for (const char* n : numbers)
      script += std::string(" \"") + n + "\" Enter \"Account " + n + "\" Enter Enter \"D\" Enter \"2\" Enter \"8000\" Enter F10";
    const testrun::Result r = Keys(script + " Esc");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    size_t found = 0;
    for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
      for (const char* n : numbers)
        if (hostprog::Trim(a.accountNumber, sizeof a.accountNumber) == n) {
          EXPECT_EQ(hostprog::Trim(a.description, sizeof a.description), std::string("Account ") + n) << r.out;
          EXPECT_EQ(a.accountClass, kAcctClassDetail) << r.out;
          ++found;
        }
    EXPECT_EQ(found, numbers.size()) << r.out;
    return found == numbers.size();
  }
  std::string Read(const char* name) const {
    std::ifstream in(company_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(LedgerFiles, ExportChartOfAccountsWritesGLCOAT) {
  ASSERT_TRUE(AccountsTyped({"8801"}));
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

// With the ledger and register on: a transfer of 25.00 from the credited
// account to the typed 8801, waiting in the company folder, is imported as
// the company opens and again opened finds it done. One unposted "CT"
// transaction of its two lines; the register holds an entry only for a bank
// account's line; the books agree.
TEST_F(LedgerFiles, OpeningTheCompanyImportsAWaitingTransferOnce) {
  const struct {
    const char* credited;
    size_t registered;
  } cases[] = {{"8802", 0}, {"1120", 1}};  // a typed account, the sample's savings (a bank account)
  ASSERT_TRUE(LedgerOnLine());
  ASSERT_TRUE(AccountsTyped({"8801", "8802"}));
  char date[16] = {};
  PkDateText(PkToday(), date, false);
  auto record = [](std::initializer_list<std::pair<size_t, std::string>> fields) {
    std::string r(128, ' ');
    for (const auto& [at, text] : fields) r.replace(at, text.size(), text);
    return r;
  };
  std::set<int32_t> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.credited);
    const size_t registered = All<TagCheckRegister>("ZORCHCK.DB").size();
    std::ofstream(company_ + "/GLXFER.DAT", std::ios::binary)
        << record({{0, "GLXFER"}, {12, date}, {20, "     2"}}) + record({{8, "8801"}, {23, "Hours"}, {53, "25.00"}}) +
               record({{8, c.credited}, {23, "Billed"}, {65, "25.00"}});
    const testrun::Result first = Keys("Enter");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const testrun::Result second = Keys("Enter");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    std::vector<TagGLHeader> entries;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      if (hostprog::Trim(h.journalCode, sizeof h.journalCode) == "CT" && !seen.count(h.tranKey)) entries.push_back(h);
    ASSERT_EQ(entries.size(), 1u) << first.out;
    seen.insert(entries[0].tranKey);
    EXPECT_EQ(entries[0].postedFlag, 'N');
    EXPECT_DOUBLE_EQ(entries[0].total, 25.00);
    std::vector<std::string> lines;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
      if (GLLineOf(d, GLTranKeyOf(&entries[0])))
        lines.push_back(hostprog::Trim(d.account, sizeof d.account) + " " + d.side);
    EXPECT_EQ(lines, (std::vector<std::string>{"8801 D", std::string(c.credited) + " C"}));
    EXPECT_EQ(Read("GLXFER.DAT").substr(20, 6), "     0");
    EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), registered + c.registered) << first.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace gltransferhosttest
