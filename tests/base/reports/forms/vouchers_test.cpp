// Ledger vouchers printed to a text file from entries typed on the journal,
// payables and receivables screens: the three layouts, comment lines,
// reports shared or ended per voucher, and a line file that cannot be read.
#include "reports/forms/vouchers.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filenew.h"
#include "maint/journal/journal_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/recpay_record.h"
#include "records/systempref_record.h"
#include "recpay_keys.h"
#include "screens.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "writertest.h"
#include "zormenu.h"

namespace vouchers_test {

using namespace wt;
using namespace ns_LEDGERS_PRINT;

// Handed to the report starter as an untyped pointer, so a test can count how many reports were
// opened and choose where each goes. path is read at each start, so changing it sends the next
// report to another file.
struct Starts {
  int count = 0;
  std::string path;
  uint8_t kind = kRepTextFile;
};

// Each start writes the text file anew (or opens the recording preview).
int StartVoucherFile(TagRepInfo* report, const char* title, void* argument) {
  auto* s = static_cast<Starts*>(argument);
  ++s->count;
  if (s->kind == kRepPreview) {
    *report = Direct(kRepPreview);
    // The preview needs no file, so path may stay empty for it.
    return ReportOutputStart(report, title);
  }
  int handle = -1;
  // Returning 0 tells the voucher printer that no report was started.
  if (PkFileCreate(s->path.c_str(), &handle) != 0) return 0;
  *report = Direct(kRepTextFile);
  // The open handle and its format are passed through globals, because ReportOutputStart has no
  // parameter for them, so both must be set before it is called.
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  return ReportOutputStart(report, title);
}

// A company made by File > New on 15 December 2026, December current: the
// bank 1010, office supplies 5000, receivables 1200, payables 2000, sales tax
// 2300, sales 4000 (returns 4100, cost 5100) typed on the account screen, journal GJ, payables
// numbered from 100, posting at once, customer C1 and vendor V1 on their
// screens.
class Vouchers : public WriterTest {
 protected:
  // The steps build on each other: accounts come before the interface settings and the tax code
  // that name them, and terms and tax code before the customer and vendor that use them. The
  // recording output is installed after the typing is done.
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion inside a helper leaves only that helper, so SetUp has to look for it and
    // stop by itself.
    if (HasFatalFailure()) return;
    // Fixes today, which the journal screen offers as the entry date; the expected 12/15/2026
    // rests on it.
    PkProgramDateSet(20261215);
    filenew::Made(dir_, "Voucher Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(12);
    mastertyped::Accounts({{"1010", "Operating Bank Account", "A"}, {"1200", "Receivables", "A"},
                           {"2000", "Accounts Payable", "L"}, {"2300", "Sales Tax", "L"}, {"4000", "Sales", "R"},
                           {"4100", "Sales Returns", "R"}, {"5000", "Office Supplies", "E"}, {"5100", "Cost of Sales", "E"}});
    // The customer screen asks for the sales accounts too.
    settingstyped::Interface({{kIfaceReceivables, "1200"}, {kIfacePayables, "2000"}, {kIfaceCostOfSales, "5100"},
                              {kIfaceSales, "4000"}, {kIfaceSalesReturns, "4100"}});
    // Payables transactions numbered on from 100 (typed while the ledger is
    // off line, as its screen shows the counter then).
    settingstyped::JournalCounter('P', 9, 4, 99);
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}, {kSysOptGLPostAtOnce, 'Y'}});
    if (HasFatalFailure()) return;
    {
      ScreenRecorder keys("\"GJ\" Enter \"0\" Enter F10 Esc");
      EditJournalCodes(nullptr);
    }
    // The party screens ask an open-item party for its tax code and terms.
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Customer("C1", {{kCVFieldName, "Harbor Supply"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                                 {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "Paper Mill Ltd"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                               {kVFieldTerms, "N30"}});
    starts_.path = dir_ + "/vouchers.txt";
    output_.Install();
    // Stays open for the whole test, because the three voucher layouts look up account names
    // through this handle.
    accounts_.OpenPath(FilePath(kAcctFile));
  }
  // The account file is closed before the base class takes the folder down, and the fixed date is
  // dropped so that it does not reach other tests.
  void TearDown() override {
    accounts_.Close();
    PkProgramDateSet(0);
    WriterTest::TearDown();
  }

  // A journal entry of GJ typed on its screen (reference R1, today) with
  // its lines: account, description and amount, a credit when negative; an
  // account "C" makes a comment line. The entry as stored.
  TagGLHeader Journal(const std::vector<std::tuple<const char*, const char*, double>>& lines) {
    std::string keys = "\"GJ\" Enter Enter \"R1\" Enter Enter Enter ";
    // An amount of 125.5 is typed in the debit field. For -125.5 one more Enter passes over the
    // debit and 125.50 goes into the credit field. A comment line takes just its text.
    for (const auto& [account, description, amount] : lines) {
      char text[160];
      if (std::string(account) == "C")
        std::snprintf(text, sizeof text, "\"C\" Enter \"%s\" Enter ", description);
      else if (amount >= 0)
        std::snprintf(text, sizeof text, "\"%s\" Enter \"%s\" Enter \"%.2f\" Enter ", account, description, amount);
      else
        std::snprintf(text, sizeof text, "\"%s\" Enter \"%s\" Enter Enter \"%.2f\" Enter ", account, description,
                      -amount);
      keys += text;
    }
    // Counting the entries first shows whether the screen saved exactly one more; without it, a
    // refused entry would return an older header.
    const size_t before = All<TagGLHeader>(kGLHeaderFile).size();
    ScreenRecorder typed(keys + "F10 Esc");
    // The dispatcher takes the screen to open from this shared command, so it has to be set before
    // the call. The scripted keys must be waiting by then too.
    SharedStateGet()->command = kCmdGeneralJournal;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagGLHeader> headers = All<TagGLHeader>(kGLHeaderFile);
    if (headers.size() != before + 1) {
      // A function that returns a value cannot use the fatal assertions, so the failure is
      // recorded with the screen contents and an empty header goes back.
      ADD_FAILURE() << "no entry saved\n" << typed.All();
      return {};
    }
    return headers.back();
  }
  // The party transaction saved last on its screen.
  TagRecPayHeader LastRecPay(bool receivables) {
    // Unlike Journal, this does not compare counts: it returns the last header on file, so call it
    // right after typing the transaction.
    const std::vector<TagRecPayHeader> all = All<TagRecPayHeader>(receivables ? kRecHeaderFile : kPayHeaderFile);
    if (all.empty()) {
      ADD_FAILURE() << "no transaction on file";
      return {};
    }
    return all.back();
  }
  // Trailing blanks and carriage returns are cut and page feeds dropped, so expected lines need no
  // padding. Leading blanks stay and hold the columns. Text after the last line feed is not
  // returned.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::string all = Read(starts_.path), l;
    for (char c : all) {
      if (c == '\n') {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
        out.push_back(l);
        l.clear();
      } else if (c != '\f') {
        l += c;
      }
    }
    return out;
  }
  // Compares the whole line, so a shifted column or one extra blank inside it fails.
  bool Has(const std::string& line) const {
    for (const std::string& l : Lines())
      if (l == line) return true;
    return false;
  }
  // The search moves on by one character, so overlapping hits count: a rule of 77 dashes would
  // count twice when 76 are looked for. A count of 2 therefore also watches the width of the two
  // rules.
  int Count(const std::string& text) const {
    const std::string all = Read(starts_.path);
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  FileHandle accounts_;
  Starts starts_;
};

TEST_F(Vouchers, AJournalEntryPrintsItsHeaderLinesCommentAndTotals) {
  const TagGLHeader h =
      Journal({{"1010", "Deposit", 125.5}, {"5000", "Paper", -125.5}, {"C", "A note for the file", 0}});
  // Posting at once is switched on in SetUp, so the entry is already posted when it is printed,
  // and the voucher says so.
  ASSERT_EQ(h.postedFlag, kGLPosted);
  FileHandle lines;
  ASSERT_EQ(lines.OpenPath(FilePath(kGLLineFile)), 0);
  {
    // The printers live in a block of their own, so they are gone before the text file is checked;
    // no call here ends the report explicitly.
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    // The voucher header comes as a record through SetHeader, so the first handle stays 0, and a
    // journal entry has no party file for the last one.
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    gl.SetHeader(&h);
    EXPECT_TRUE(gl.LedgerPrint());
    EXPECT_STREQ(gl.ReportTitle(), "General Ledger Transaction");
  }
  EXPECT_TRUE(Has("Journal Code:  GJ              Transaction: 1               Date:  12/15/2026")) << Read(starts_.path);
  EXPECT_TRUE(Has("Posted                         Reverse:  N"));
  EXPECT_TRUE(Has("Account #. Name           Description              Debits       Credits"));
  EXPECT_TRUE(Has("1010       Operating Bank Deposit                        125.50"));
  // The name column holds 14 characters, so Office Supplies loses its last letter. The amount
  // typed as -125.5 stands without a sign under Credits.
  EXPECT_TRUE(Has("5000       Office Supplie Paper                                       125.50"));
  EXPECT_TRUE(Has("                          A note for the file"));
  EXPECT_TRUE(Has("                          Totals:                        125.50       125.50")) << Read(starts_.path);
  EXPECT_EQ(Count(std::string(76, '-')), 2);
  EXPECT_BOOKS_AGREE(dir_);
}

// A payables invoice and a receivables invoice typed on their screens, each
// printed on its own layout with its control line and the other side. (No
// screen saves a transaction without lines or of a party not on file, and
// only a document's save gives one its order number: those are not shown.)
TEST_F(Vouchers, PayablesAndReceivablesHeadersAndLines) {
  recpaykeys::Enter({.receivables = false, .party = "V1", .invoice = "INV-9", .amount = 400, .discount = 10,
                     .date = "120126", .due = "123126", .discountDate = "121126", .account = "5000",
                     .reference = "REF-1"});
  const TagRecPayHeader h = LastRecPay(false);
  FileHandle lines, vendors;
  ASSERT_EQ(lines.OpenPath(FilePath(kPayLineFile)), 0);
  ASSERT_EQ(vendors.OpenPath(FilePath(kVendorFile)), 0);
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersAP& ap = printers.VoucherAP();
    ap.SetReportStarter(&StartVoucherFile, &starts_);
    // The last handle is the party file here; the vendor name on the voucher is looked up there.
    ap.SetHandles(0, lines.get(), accounts_.get(), vendors.get());
    ap.SetHeader(&h);
    EXPECT_TRUE(ap.LedgerPrint());
  }
  EXPECT_TRUE(Has("Transaction: 100       Date:  12/01/2026          Type: Invoice      Not Posted")) << Read(starts_.path);
  EXPECT_TRUE(Has("Invoice: INV-9         Reference:  REF-1          From Order:"));
  EXPECT_TRUE(Has("Vendor:    V1          Name:   Paper Mill Ltd"));
  EXPECT_TRUE(Has("                          --- Invoice Information ---"));
  EXPECT_TRUE(Has("Type:           Original Date:  12/01/2026     Due Date:          12/31/2026"));
  // The rate is worked out from the amounts typed: 10 of 400 is 2.5 percent. Its three decimals
  // run right up to the next label.
  EXPECT_TRUE(Has("Discount Date:   12/11/2026    Disc.Rate: 2.500Disc.Avail.:            10.00")) << Read(starts_.path);
  EXPECT_EQ(Count(std::string(76, '-')), 2);
  // One line was typed for 400.00, and the control line brings the other side, so both columns
  // reach the same total.
  EXPECT_TRUE(Has("                          Totals:                        400.00       400.00"));

  recpaykeys::Enter({.party = "C1", .invoice = "S-5", .amount = 80, .date = "120326", .due = "010227",
                     .discountDate = "121326"});
  const TagRecPayHeader r = LastRecPay(true);
  FileHandle arLines, customers;
  ASSERT_EQ(arLines.OpenPath(FilePath(kRecLineFile)), 0);
  ASSERT_EQ(customers.OpenPath(FilePath(kCustomerFile)), 0);
  // A new path before the second voucher keeps the payables text out of the checks, since Has
  // reads whatever path names now.
  starts_.path = dir_ + "/ar.txt";
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersAR& ar = printers.VoucherAR();
    ar.SetReportStarter(&StartVoucherFile, &starts_);
    ar.SetHandles(0, arLines.get(), accounts_.get(), customers.get());
    ar.SetHeader(&r);
    EXPECT_TRUE(ar.LedgerPrint());
    EXPECT_STREQ(ar.ReportTitle(), "Accounts Receivable Transaction");
  }
  EXPECT_TRUE(Has("Customer:  C1          Name:   Harbor Supply")) << Read(starts_.path);
  EXPECT_TRUE(Has("                          Totals:                         80.00        80.00"));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Vouchers, VouchersShareAReportUnlessEachFeedsAPageOrGoesToThePreview) {
  std::vector<TagGLHeader> entries;
  // Each entry is 1.00 on both sides and three lines long with its totals aside, so the layout
  // stays small enough for three on one page.
  for (int i = 0; i < 3; ++i) entries.push_back(Journal({{"5000", "Paper", 1}, {"1010", "Paid", -1}}));
  FileHandle lines;
  ASSERT_EQ(lines.OpenPath(FilePath(kGLLineFile)), 0);
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    for (const TagGLHeader& h : entries) {
      gl.SetHeader(&h);
      EXPECT_TRUE(gl.LedgerPrint());
      // The report stays open after a voucher, and this is what lets the next one join it without
      // another start.
      EXPECT_TRUE(gl.ReportStarted());
    }
    EXPECT_EQ(starts_.count, 1);
    EXPECT_EQ(Count("\f"), 0) << "three short vouchers fit one page";
  }
  EXPECT_EQ(Count("General Ledger Transaction"), 1);
  EXPECT_EQ(Count("Totals:"), 3);

  // The object is replaced in place, so the pointer handed to the starter stays good while the
  // count begins again at 0.
  starts_ = Starts{0, dir_ + "/feed.txt"};
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    // With page feed on, each voucher ends its own report, so two vouchers need two starts and
    // none is left open in between.
    gl.SetFeedPage(true);
    for (size_t i = 0; i < 2; ++i) {
      gl.SetHeader(&entries[i]);
      EXPECT_TRUE(gl.LedgerPrint());
      EXPECT_FALSE(gl.ReportStarted());
    }
  }
  EXPECT_EQ(starts_.count, 2);

  // Page feed is left off here: the preview alone has to be enough to end the report after each
  // voucher.
  starts_ = Starts{0, "", kRepPreview};
  CLedgersPrint printers;
  CLedgersPrintVouchersGL& gl = printers.VoucherGL();
  gl.SetReportStarter(&StartVoucherFile, &starts_);
  gl.SetHandles(0, lines.get(), accounts_.get(), 0);
  for (size_t i = 0; i < 2; ++i) {
    gl.SetHeader(&entries[i]);
    EXPECT_TRUE(gl.LedgerPrint());
    EXPECT_FALSE(gl.ReportStarted()) << "each preview is its own report";
  }
  EXPECT_EQ(starts_.count, 2);
}

TEST_F(Vouchers, ALineFileThatIsNotOpenIsShownAndTheVoucherFails) {
  CLedgersPrint printers;
  CLedgersPrintVouchersGL& gl = printers.VoucherGL();
  gl.SetReportStarter(&StartVoucherFile, &starts_);
  const TagGLHeader h = Journal({{"5000", "Paper", 1}, {"1010", "Paid", -1}});
  // 999 stands for a line file that is not open, while the header and the account file are good,
  // so the failure can come only from reading the lines.
  gl.SetHandles(0, 999, accounts_.get(), 0);
  gl.SetHeader(&h);
  // Static, because the hook is a lambda without captures and can reach only such a variable. It
  // is cleared because its value would outlast one run of the test.
  static std::string reported;
  reported.clear();
  const DbErrorHook before = DbErrorHookSet([](const DbErrorReport& r) { reported = r.path; });
  EXPECT_FALSE(gl.LedgerPrint());
  // The earlier hook goes back before the checks, so later errors do not end up in this test's
  // string.
  DbErrorHookSet(before);
  EXPECT_NE(reported.find("ZORGLTD"), std::string::npos) << reported;
  // A report that cannot start prints nothing.
  CLedgersPrint none;
  // A starter that returns 0 refuses the report. No handles are set on this printer, so
  // LedgerPrint has to stop at the refusal, return false and leave no report marked as started.
  none.VoucherGL().SetReportStarter([](TagRepInfo*, const char*, void*) { return 0; }, nullptr);
  none.VoucherGL().SetHeader(&h);
  EXPECT_FALSE(none.VoucherGL().LedgerPrint());
  EXPECT_FALSE(none.VoucherGL().ReportStarted());
}

}  // namespace vouchers_test
