// The GL transactions that checks and deposits typed on their screens leave
// with the on-line ledger on: the lines of a receipt with a discount, of a
// payment and of a ledger distribution, a transaction saved again, a party
// without its own account, a write that fails half-way, a posted GL
// transaction, and the ledger off.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_screen_company.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "posting/ledger/glpost.h"
#include "records/acctnumber.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "zormenu.h"

namespace cashgltest {

using cashposttest::Trim;
using gltest::Line;

using gltest::Acct;

class CashGL : public cashposttest::CashScreenCompany {
 protected:
  // The keys of a new deposit of the customer, or a manual check of the
  // vendor, for the amount, that pays the first invoice listed and is saved.
  static std::string Paying(bool deposit, const char* party, const char* amount) {
    const std::string q = "\"";
    if (deposit)
      return "Enter Enter Enter Enter Enter " + q + party +
             q + " Enter Enter Enter Enter Enter Enter Enter Enter Enter " + q + amount + q + " Enter \"R\" Enter F7 F10 ";
    return "Enter Enter Enter Enter \"1044\" Enter Enter " + q + party + q +
           " Enter Enter Enter Enter Enter Enter Enter Enter " + q + amount + q + " Enter \"R1\" Enter F7 F10 ";
  }
  // The cash transactions' GL transactions ("CH").
  std::vector<TagGLHeader> CashGLHeaders() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (std::strncmp(g.journalCode, "CH", 2) == 0) out.push_back(g);
    return out;
  }
  // The GL transaction the header's key names.
  TagGLHeader GLOf(const TagCashHeader& h) {
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (h.glTranKey != 0 && g.tranKey == h.glTranKey) return g;
    ADD_FAILURE() << "no GL transaction of cash transaction " << Trim(h.transNumber);
    return {};
  }
};

// What each kind of typed transaction books: the party's own account or the
// payables slot, the discount, the bank; a distribution skips its lines of 0
// and its comment lines.
TEST_F(CashGL, EachTransactionBooksItsControlDiscountAndBankLines) {
  Invoice(kOIFileReceivables, "C1", "INV1", 102, 2);
  Invoice(kOIFilePayables, "V2", "INV2", 50, 0);
  const struct {
    const char* name;
    int32_t command;
    std::string keys;
    size_t typedLines;
    double total;
    std::vector<Line> lines;
  } cases[] = {
      {"a receipt with a discount, from a customer with its own account", kCmdDeposits, Paying(true, "C1", "100"), 1,
       102.00, {{Acct("1210"), 'C', 102.00}, {Acct("4900"), 'D', 2.00}, {Acct("1000"), 'D', 100.00}}},
      {"a payment to a vendor with its own account", kCmdChecks, Paying(false, "V2", "50"), 1, 50.00,
       {{Acct("2010"), 'D', 50.00}, {Acct("1000"), 'C', 50.00}}},
      {"a distribution with a line of 0 and a comment line", kCmdChecks,
       "Enter Enter Enter Enter \"1044\" Enter \"G\" Enter Enter \"Walk-in\" Enter Enter Enter Enter Enter Enter "
       "Enter \"80\" Enter \"R1\" Enter \"6000\" Enter Enter \"30\" Enter Enter Enter \"6100\" Enter Enter \"0\" "
       "Enter Enter Enter \"C\" Enter \"Note\" Enter \"6100\" Enter Enter \"50\" Enter Enter Enter F10 ",
       4, 80.00, {{Acct("6000"), 'D', 30.00}, {Acct("6100"), 'D', 50.00}, {Acct("1000"), 'C', 80.00}}},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(c.keys + "Esc");
    Run(c.command);
    const std::vector<TagCashHeader> headers = Headers();
    ASSERT_EQ(headers.size(), ++n) << keys.All();
    const TagCashHeader& h = headers.back();
    EXPECT_EQ(LinesOf(h).size(), c.typedLines) << keys.All();
    ASSERT_NE(h.glTranKey, 0) << keys.All();
    const TagGLHeader g = GLOf(h);
    EXPECT_EQ(std::string(g.journalCode), "CH    ");
    EXPECT_EQ(std::string(g.transNumber), cashposttest::Number(std::to_string(n).c_str()));
    EXPECT_EQ(std::string(g.reference), std::string(h.transNumber));
    EXPECT_EQ(g.transDate, 20240315);
    EXPECT_NEAR(g.total, c.total, 0.001);
    EXPECT_EQ(GLLines(g), c.lines) << keys.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Saved again, a transaction keeps one GL transaction under its number, built
// from its own lines only: not from the next transaction's, right after it on
// file.
TEST_F(CashGL, SavedAgainItsGLTransactionIsReplacedFromItsOwnLines) {
  const std::string check = "Enter Enter Enter Enter \"1044\" Enter \"G\" Enter Enter \"Walk-in\" Enter Enter Enter "
                            "Enter Enter Enter Enter \"80\" Enter \"R1\" Enter \"6000\" Enter Enter \"30\" Enter Enter "
                            "Enter \"6100\" Enter Enter \"50\" Enter Enter Enter F10 ";
  {
    ScreenRecorder keys(check + check + "Esc");
    Run(kCmdChecks);
    ASSERT_EQ(Headers().size(), 2u) << keys.All();
    ASSERT_EQ(LinesOf(HeaderOf("2")).size(), 2u) << keys.All();
  }
  const TagGLHeader first = GLOf(HeaderOf("1"));
  {
    ScreenRecorder keys("F10 Esc");
    Run(kCmdChecks, "1");
    EXPECT_FALSE(keys.SawMessage(6801)) << keys.All();
  }
  const TagCashHeader h = HeaderOf("1");
  const TagGLHeader g = GLOf(h);
  EXPECT_EQ(std::string(g.transNumber), std::string(first.transNumber));
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("6000"), 'D', 30.00},
                                          {Acct("6100"), 'D', 50.00},
                                          {Acct("1000"), 'C', 80.00}}));
  EXPECT_NEAR(g.total, 80.00, 0.001);
  EXPECT_EQ(CashGLHeaders().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A party on file whose own account is blank (the ledger company's C2 and V1:
// only older files bring one, the screens refuse it): the save is refused
// naming the party, and nothing of the transaction stays.
TEST_F(CashGL, APartyWithABlankAccountIsRefusedByName) {
  Invoice(kOIFilePayables, "V1", "INV1", 100, 0);
  Invoice(kOIFileReceivables, "C2", "INV2", 100, 0);
  const struct {
    const char* name;
    int32_t command;
    std::string keys;
    const char* text;
  } cases[] = {
      {"receipt", kCmdDeposits, Paying(true, "C2", "100"), "Customer C2 has a blank account"},
      {"payment", kCmdChecks, Paying(false, "V1", "100"), "Vendor V1 has a blank account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(c.keys + "Esc Enter");
    Run(c.command);
    EXPECT_TRUE(keys.Saw(c.text)) << keys.All();
    EXPECT_FALSE(keys.Saw("Account not found")) << keys.All();
    EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
  }
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(All<TagCashDetail>(kCashLineFile).empty());
  EXPECT_TRUE(CashGLHeaders().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// Reads the keys and hands the test each read's count first.
class CountingKeys : public ScreenRecorder {
 public:
  explicit CountingKeys(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override {
    if (at) at(++reads_);
    return ScreenRecorder::ReadKey();
  }
  std::function<void(size_t)> at;

 private:
  size_t reads_ = 0;
};

// The third GL line fails: the save is taken back with no GL record left and
// no GL number used; saved again, the transaction takes the first number.
TEST_F(CashGL, AFailedLineWriteLeavesNoGLRecordsAndNoNumberUsed) {
  Invoice(kOIFileReceivables, "C1", "INV1", 102, 2);
  const std::string glHeaders = Bytes<TagGLHeader>(kGLHeaderFile);
  const std::string glLines = Bytes<TagLedgerDetail>(kGLLineFile);
  CountingKeys keys(Paying(true, "C1", "100") + "Enter Enter Enter F10 Esc");
  bool failed = false;
  keys.at = [&](size_t read) {
    if (read == 1) NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 3, nx::kDiskFull);
    if (failed || !keys.SawMessage(6801)) return;
    // The save was taken back: the GL files as before it.
    failed = true;
    NxFaultClear();
    EXPECT_EQ(Bytes<TagGLHeader>(kGLHeaderFile), glHeaders);
    EXPECT_EQ(Bytes<TagLedgerDetail>(kGLLineFile), glLines);
  };
  Run(kCmdDeposits);
  NxFaultClear();
  EXPECT_TRUE(failed) << keys.All();
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  const TagGLHeader g = GLOf(headers[0]);
  EXPECT_EQ(std::string(g.transNumber), "         1");
  EXPECT_EQ(GLLines(g).size(), 3u);
  EXPECT_EQ(CashGLHeaders().size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Once posted, a GL transaction is in the account balances: saving its
// check again is refused and leaves transaction, balances and check as they
// are.
TEST_F(CashGL, APostedGLTransactionIsNeverReplaced) {
  {
    ScreenRecorder keys(
        "Enter Enter Enter Enter \"1044\" Enter \"G\" Enter Enter \"Walk-in\" Enter Enter Enter Enter Enter Enter "
        "Enter \"40\" Enter \"R1\" Enter \"6000\" Enter Enter \"40\" Enter Enter Enter F10 Esc");
    Run(kCmdChecks);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  // Posted by the ledger's own posting, before the cash posting run.
  TagGLHeader posted = GLOf(HeaderOf("1"));
  {
    FileHandle hh, lh, ah, jh;
    ASSERT_EQ(hh.Open(kGLHeaderFile), 0);
    ASSERT_EQ(lh.Open(kGLLineFile), 0);
    ASSERT_EQ(ah.Open(kAcctFile), 0);
    ASSERT_EQ(jh.Open(kJournalFile), 0);
    ASSERT_EQ(PostGLTransaction(hh.get(), lh.get(), ah.get(), jh.get(), &posted), 1);
  }
  posted = GLOf(HeaderOf("1"));
  ASSERT_EQ(posted.postedFlag, 'Y');
  const std::string accounts = Bytes<TagAccount>(kAcctFile);
  const std::string glHeaders = Bytes<TagGLHeader>(kGLHeaderFile);
  const std::string glLines = Bytes<TagLedgerDetail>(kGLLineFile);
  const std::string cash = Bytes<TagCashHeader>(kCashHeaderFile);

  ScreenRecorder keys("F10 Enter Enter Esc Enter");
  Run(kCmdChecks, "1");
  EXPECT_TRUE(keys.Saw("GL transaction CH 1 is posted and cannot be changed")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
  EXPECT_EQ(Bytes<TagGLHeader>(kGLHeaderFile), glHeaders);
  EXPECT_EQ(Bytes<TagLedgerDetail>(kGLLineFile), glLines);
  EXPECT_EQ(Bytes<TagAccount>(kAcctFile), accounts);
  EXPECT_EQ(Bytes<TagCashHeader>(kCashHeaderFile), cash);

  // Replacing it by journal and number is refused the same way.
  CBaseGL gl;
  ASSERT_TRUE(gl.OpenTables());
  ASSERT_TRUE(gl.BeginTran());
  gl.InsertHeader(&posted);
  EXPECT_FALSE(gl.UpdateTran(posted.journalCode, posted.transNumber));
  EXPECT_EQ(gl.GetError(), kGLErrPosted);
  gl.EndTran();
  EXPECT_EQ(Bytes<TagLedgerDetail>(kGLLineFile), glLines);
  EXPECT_BOOKS_AGREE(dir_);
}

// With the ledger off a save writes no GL transaction and no key.
TEST_F(CashGL, OffLineASaveWritesNoGLTransaction) {
  Invoice(kOIFileReceivables, "C1", "INV1", 102, 2);
  Ledger(false, true);
  ScreenRecorder keys(Paying(true, "C1", "100") + "Esc");
  Run(kCmdDeposits);
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_EQ(headers[0].glTranKey, 0);
  EXPECT_TRUE(CashGLHeaders().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashgltest
