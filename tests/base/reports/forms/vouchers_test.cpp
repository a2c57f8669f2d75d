// Ledger vouchers printed to a text file: the journal, payables and
// receivables layouts, comment lines, an entry without lines, reports shared
// or ended per voucher, and a line that cannot be read.
#include "reports/forms/vouchers.h"

#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "builders.h"
#include "glsave.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/periodspref_record.h"
#include "writertest.h"

namespace vouchers_test {

using namespace wt;
using namespace ns_LEDGERS_PRINT;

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
    return ReportOutputStart(report, title);
  }
  int handle = -1;
  if (PkFileCreate(s->path.c_str(), &handle) != 0) return 0;
  *report = Direct(kRepTextFile);
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  return ReportOutputStart(report, title);
}

class Vouchers : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    PutCompany();
    Create({kAcctFile, kGLLineFile, kGLHeaderFile, kJournalFile, kTaxFile, kProductFile, kServiceFile,
            kBillingCodeFile, kPurchaseCodeFile, kPayLineFile, kRecLineFile, kVendorFile, kCustomerFile});
    PeriodsRec periods = gnrlfile::TwelvePeriods(2026);
    PutPref(kPrefKeyPeriods, &periods, sizeof periods);
    EntryPrefs("1010", "", "");
    Account("1010", "Operating Bank Account");
    Account("5000", "Office Supplies");
    starts_.path = dir_ + "/vouchers.txt";
    accounts_.OpenPath(FilePath(kAcctFile));
  }
  void Account(const char* number, const char* description) {
    TagAccount a = build::Account(number);
    std::snprintf(a.description, sizeof a.description, "%s", description);
    Insert(kAcctFile, a);
  }
  static TagGLHeader GLHeader(const char* number, double total) {
    TagGLHeader h{};
    CodeFormPut(h.journalCode, "GJ", kJournalCodeChars);
    std::snprintf(h.transNumber, sizeof h.transNumber, "%10s", number);
    h.transDate = 20261215;
    h.postedFlag = 'Y';
    h.reversingFlag = 'N';
    h.total = total;
    return h;
  }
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
  bool Has(const std::string& line) const {
    for (const std::string& l : Lines())
      if (l == line) return true;
    return false;
  }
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
  const TagGLHeader h = glsave::Save({.date = 20261215,
                                      .lines = {{"1010", 'D', 125.5, "Deposit"},
                                                {"5000", 'C', 125.5, "Paper"},
                                                {"C", 'D', 0, "A note for the file"}},
                                      .posted = kGLPosted})
                            .header;
  ASSERT_EQ(h.postedFlag, kGLPosted);
  FileHandle lines;
  ASSERT_EQ(lines.OpenPath(FilePath(kGLLineFile)), 0);
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    gl.SetHeader(&h);
    EXPECT_TRUE(gl.LedgerPrint());
    EXPECT_STREQ(gl.ReportTitle(), "General Ledger Transaction");
  }
  EXPECT_TRUE(Has("Journal Code:  GJ              Transaction: 1               Date:  12/15/2026")) << Read(starts_.path);
  EXPECT_TRUE(Has("Posted                         Reverse:  N"));
  EXPECT_TRUE(Has("Account #. Name           Description              Debits       Credits"));
  EXPECT_TRUE(Has("1010       Operating Bank Deposit                        125.50"));
  EXPECT_TRUE(Has("5000       Office Supplie Paper                                       125.50"));
  EXPECT_TRUE(Has("                          A note for the file"));
  EXPECT_TRUE(Has("                          Totals:                        125.50       125.50")) << Read(starts_.path);
  EXPECT_EQ(Count(std::string(76, '-')), 2);
}

TEST_F(Vouchers, PayablesAndReceivablesHeadersAndAnEntryWithoutLines) {
  TagCustVend vendor{};
  PkTextPadCopy(vendor.code, "V1", 10);
  std::snprintf(vendor.address.name, sizeof vendor.address.name, "%s", "Paper Mill Ltd");
  Insert(kVendorFile, vendor);
  FileHandle lines, vendors;
  ASSERT_EQ(lines.OpenPath(FilePath(kPayLineFile)), 0);
  ASSERT_EQ(vendors.OpenPath(FilePath(kVendorFile)), 0);
  TagRecPayHeader h{};
  std::snprintf(h.transNumber, sizeof h.transNumber, "%s", "P100");
  PkTextPadCopy(h.custVendCode, "V1", 10);
  std::snprintf(h.invoiceNumber, sizeof h.invoiceNumber, "%s", "INV-9");
  std::snprintf(h.salesOrType, sizeof h.salesOrType, "%s", "SUP");
  std::snprintf(h.reference, sizeof h.reference, "%s", "REF-1");
  std::snprintf(h.sourceDocNumber, sizeof h.sourceDocNumber, "%s", "PO-77");
  h.transType = 'I';
  h.posted = 'N';
  h.transDate = h.originalDate = 20261201;
  h.dueDate = 20261231;
  h.discountDate = 20261211;
  h.discountRate = 2.5f;
  h.discountAvailable = 10;
  h.transTotal = 400;
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersAP& ap = printers.VoucherAP();
    ap.SetReportStarter(&StartVoucherFile, &starts_);
    ap.SetHandles(0, lines.get(), accounts_.get(), vendors.get());
    ap.SetHeader(&h);
    EXPECT_TRUE(ap.LedgerPrint());
  }
  EXPECT_TRUE(Has("Transaction: P100      Date:  12/01/2026          Type: Invoice      Not Posted")) << Read(starts_.path);
  EXPECT_TRUE(Has("Invoice: INV-9         Reference:  REF-1          From Order: PO-77"));
  EXPECT_TRUE(Has("Vendor:    V1          Name:   Paper Mill Ltd"));
  EXPECT_TRUE(Has("                          --- Invoice Information ---"));
  EXPECT_TRUE(Has("Type: SUP       Original Date:  12/01/2026     Due Date:          12/31/2026"));
  EXPECT_TRUE(Has("Discount Date:   12/11/2026    Disc.Rate: 2.500Disc.Avail.:            10.00")) << Read(starts_.path);
  // No lines: the headings, both rules and the totals.
  EXPECT_EQ(Count(std::string(76, '-')), 2);
  EXPECT_TRUE(Has("                          Totals:                        400.00       400.00"));

  // Receivables: a customer the file does not hold leaves the name blank.
  FileHandle arLines, customers;
  ASSERT_EQ(arLines.OpenPath(FilePath(kRecLineFile)), 0);
  ASSERT_EQ(customers.OpenPath(FilePath(kCustomerFile)), 0);
  starts_.path = dir_ + "/ar.txt";
  ScreenRecorder boxes("Enter");
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersAR& ar = printers.VoucherAR();
    ar.SetReportStarter(&StartVoucherFile, &starts_);
    ar.SetHandles(0, arLines.get(), accounts_.get(), customers.get());
    ar.SetHeader(&h);
    EXPECT_TRUE(ar.LedgerPrint());
    EXPECT_STREQ(ar.ReportTitle(), "Accounts Receivable Transaction");
  }
  EXPECT_TRUE(Has("Transaction: P100       Date:  12/01/2026         Type: Invoice      Not Posted")) << Read(starts_.path);
  EXPECT_TRUE(Has("Customer:  V1          Name:"));
  EXPECT_TRUE(Has("Vendor:   SUP       Original Date:  12/01/2026     Due Date:          12/31/2026"));
  EXPECT_TRUE(Has("Disc. Date:      12/11/2026    Disc.Rate: 2.500Disc.Avail:             10.00"));
}

TEST_F(Vouchers, VouchersShareAReportUnlessEachFeedsAPageOrGoesToThePreview) {
  FileHandle lines;
  ASSERT_EQ(lines.OpenPath(FilePath(kGLLineFile)), 0);
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    for (const char* n : {"1", "2", "3"}) {
      const TagGLHeader h = GLHeader(n, 1);
      gl.SetHeader(&h);
      EXPECT_TRUE(gl.LedgerPrint());
      EXPECT_TRUE(gl.ReportStarted());
    }
    EXPECT_EQ(starts_.count, 1);
    EXPECT_EQ(Count("\f"), 0) << "three short vouchers fit one page";
  }
  EXPECT_EQ(Count("General Ledger Transaction"), 1);
  EXPECT_EQ(Count("Totals:"), 3);

  starts_ = Starts{0, dir_ + "/feed.txt"};
  {
    CLedgersPrint printers;
    CLedgersPrintVouchersGL& gl = printers.VoucherGL();
    gl.SetReportStarter(&StartVoucherFile, &starts_);
    gl.SetHandles(0, lines.get(), accounts_.get(), 0);
    gl.SetFeedPage(true);
    for (const char* n : {"1", "2"}) {
      const TagGLHeader h = GLHeader(n, 1);
      gl.SetHeader(&h);
      EXPECT_TRUE(gl.LedgerPrint());
      EXPECT_FALSE(gl.ReportStarted());
    }
  }
  EXPECT_EQ(starts_.count, 2);

  starts_ = Starts{0, "", kRepPreview};
  CLedgersPrint printers;
  CLedgersPrintVouchersGL& gl = printers.VoucherGL();
  gl.SetReportStarter(&StartVoucherFile, &starts_);
  gl.SetHandles(0, lines.get(), accounts_.get(), 0);
  for (const char* n : {"1", "2"}) {
    const TagGLHeader h = GLHeader(n, 1);
    gl.SetHeader(&h);
    EXPECT_TRUE(gl.LedgerPrint());
    EXPECT_FALSE(gl.ReportStarted()) << "each preview is its own report";
  }
  EXPECT_EQ(starts_.count, 2);
}

TEST_F(Vouchers, ALineFileThatIsNotOpenIsShownAndTheVoucherFails) {
  CLedgersPrint printers;
  CLedgersPrintVouchersGL& gl = printers.VoucherGL();
  gl.SetReportStarter(&StartVoucherFile, &starts_);
  gl.SetHandles(0, 999, accounts_.get(), 0);
  const TagGLHeader h = GLHeader("1", 1);
  gl.SetHeader(&h);
  static std::string reported;
  reported.clear();
  const DbErrorHook before = DbErrorHookSet([](const DbErrorReport& r) { reported = r.path; });
  EXPECT_FALSE(gl.LedgerPrint());
  DbErrorHookSet(before);
  EXPECT_NE(reported.find("ZORGLTD"), std::string::npos) << reported;
  // A report that cannot start prints nothing.
  CLedgersPrint none;
  none.VoucherGL().SetReportStarter([](TagRepInfo*, const char*, void*) { return 0; }, nullptr);
  none.VoucherGL().SetHeader(&h);
  EXPECT_FALSE(none.VoucherGL().LedgerPrint());
  EXPECT_FALSE(none.VoucherGL().ReportStarted());
}

}  // namespace vouchers_test
