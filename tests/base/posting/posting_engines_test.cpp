// One month of mixed work through the posting code, into a company on a
// local folder and one on a database server: both must end with the same
// records in every data file, in the order of every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "../../trans/docs/doc_keys.h"
#include "bookscheck.h"
#include "glsave.h"
#include "mastertyped.h"
#include "core/sessiondates.h"
#include "cash_post_company.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "pgscratch.h"
#include "transmenu.h"
#include "zormenu.h"
#include "records/cash_record.h"
#include "records/audit_record.h"
#include "posting/ledger/glpost.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "voidcheck_files.h"

namespace postingengines {

using cashposttest::Trim;

// What a typed check or deposit gives beyond its party and amount: the
// payee's name, the check's number, the discount taken (else as offered).
struct CashTyped {
  const char* name = nullptr;
  const char* check = nullptr;
  const char* discount = nullptr;
};

// A company of the cash-posting tests on the engine given, with the
// document files beside it; the test drives SetUp and TearDown itself, so
// that two companies stand side by side.
class Month : public cashposttest::CashPost {
 public:
  using corefiles::FolderTest::Engine;
  explicit Month(Engine engine) { engine_ = engine; }
  void TestBody() override {}
  void SetUp() override {
    CashPost::SetUp();
    if (HasFatalFailure()) return;
    AuditTrail();
    // The month's documents are dated in the current period: March.
    CompanyScreen("", 3);
    // P1 and P2 typed on the product screen by a supervisor, 100 of each in
    // stock as a beginning balance at its cost on the first of March.
    const int32_t start = SharedStateGet()->startDate, working = SharedStateGet()->workingDate;
    SessionDatesSet(PkDayNumber(20240301), PkDayNumber(20240301));
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    for (const auto& [code, price, cost] : {std::tuple{"P1", "40", "25"}, std::tuple{"P2", "15", "9"}}) {
      mastertyped::Product(code, {{kProdFieldPrice, price}});
      const TagProduct stocked = mastertyped::Stock(code, "100", cost);
      EXPECT_DOUBLE_EQ(stocked.quantityOnHand, 100) << code;
    }
    SharedStateGet()->accessLevel = level;
    SessionDatesSet(start, working);
    // Documents write their GL transactions as they are saved.
    Ledger(true);
    Party(kCustomerFile, "C3", "1200");
    Party(kVendorFile, "V3", "2000");
  }
  void TearDown() override { CashPost::TearDown(); }
  const std::string& Folder() const { return dir_; }

  // The month: invoices and vendor bills typed on their windows and saved,
  // receipts and checks typed against them and posted by the cash posting
  // run, journal entries posted singly and by the batch form, and a check
  // voided.
  void Work() {
    const TagBiPoHeader inv1 = TypedDocument(kDocInvoice, "C1", "030424", Row("P1", 3, 40) + Row("P2", 2, 15));
    const TagBiPoHeader inv2 = TypedDocument(kDocInvoice, "C3", "031124", Row("P1", 5, 40));
    TypedDocument(kDocInvoice, "C1", "032224", Row("P2", 10, 15));
    const TagBiPoHeader bill1 = TypedDocument(kDocReceiving, "V3", "030524", Row("P1", 20, 25));
    const TagBiPoHeader bill2 = TypedDocument(kDocReceiving, "V2", "031224", Row("P2", 30, 9));
    if (HasFatalFailure()) return;

    // Receipts typed on Deposits: one invoice paid whole, one in part;
    // checks written by hand on Checks: a bill with a discount, and one
    // voided below.
    Typed(kCashKindDeposit, "C1", "031824", "150");
    Typed(kCashKindDeposit, "C3", "032024", "120", {.name = "Beta Inc", .check = "2207"});
    Typed(kCashKindCheck, "V3", "032524", "490", {.discount = "10"});
    const std::string check2 = Typed(kCashKindCheck, "V2", "032624", "270", {.check = "1045"});
    if (HasFatalFailure()) return;
    EXPECT_GT(inv1.openItemId * inv2.openItemId * bill1.openItemId * bill2.openItemId, 0)
        << "every document has its item";
    ASSERT_EQ(RunPost(), 0) << recorder_.All();

    // Journal entries saved through the ledger writer: one posted at once,
    // the others (an accrual reversed on the first of April among them) by
    // the batch form, as recurring entries are posted. The documents'
    // transactions wait for their documents' own posting.
    glsave::Save({.date = 20240329, .lines = {{"6000", kGLSideDebit, 250}, {"1010", kGLSideCredit, 250}}});
    glsave::Save({.date = 20240331,
                  .lines = {{"6100", kGLSideDebit, 80.5}, {"1300", kGLSideDebit, 19.5}, {"1010", kGLSideCredit, 100}}});
    glsave::Save({.date = 20240331,
                  .lines = {{"6000", kGLSideDebit, 75}, {"2010", kGLSideCredit, 75}},
                  .reversing = 'Y'});
    company::OpenedFiles gl({kGLHeaderFile, kGLLineFile, kAcctFile, kJournalFile});
    std::vector<TagGLHeader> open;
    size_t unposted = 0;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) {
      unposted += g.postedFlag != 'Y';
      if (g.postedFlag != 'Y' && Trim(g.journalCode) == "GJ") open.push_back(g);
    }
    ASSERT_EQ(unposted, 8u) << "five documents and three entries";
    ASSERT_EQ(open.size(), 3u);
    TagGLHeader first = open.front();
    open.erase(open.begin());
    EXPECT_EQ(PostGLTransaction(gl[0], gl[1], gl[2], gl[3], &first), 1) << recorder_.All();
    EXPECT_EQ(PostGLTransaction(gl[0], gl[1], gl[2], gl[3], open.data(), static_cast<int32_t>(open.size()), nullptr),
              static_cast<int>(open.size()))
        << recorder_.All();
    gl.Close();

    // The hand check to V2 is voided in April.
    TagCheckRegister check{};
    for (const TagCheckRegister& e : All<TagCheckRegister>(kCheckRegFile))
      if (Trim(e.tranReference, sizeof e.tranReference) == check2 && e.sourceLetter == 'H') check = e;
    ASSERT_EQ(voidtest::VoidFiles().Void(check), kVoidDone);

    int reversals = 0, documents = 0;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) {
      const bool entry = Trim(g.journalCode) == "GJ";
      if (entry || Trim(g.journalCode) == "CH") {
        EXPECT_EQ(g.postedFlag, 'Y') << g.journalCode << g.transNumber;
      }
      documents += !entry && g.postedFlag != 'Y';
      reversals += entry && g.transDate == 20240401;
    }
    EXPECT_EQ(reversals, 1) << "the accrual's reversing entry";
    EXPECT_EQ(documents, 5) << "the documents' transactions, unposted with their documents";
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
    EXPECT_BOOKS_AGREE(dir_);
  }

 private:
  // A deposit from the customer ('R') or a check written by hand to the
  // vendor ('P') typed on its screen on the date (MMDDYY), applied with F7
  // to the party's first open document (the discount typed over the one the
  // line offers) and saved with F10: the transaction's number as stored.
  std::string Typed(char kind, const char* party, const char* date, const char* amount, CashTyped c = {}) {
    const bool deposit = kind == kCashKindDeposit;
    const auto q = [](const char* text) { return "\"" + std::string(text) + "\" "; };
    // Number, date, then the mode, account and check number of a check or
    // the account and number of a deposit.
    std::string script = "Enter " + q(date) + "Enter ";
    script += deposit ? "Enter Enter " : "\"M\" Enter Enter " + q(c.check ? c.check : "1044") + "Enter ";
    // The payee, its name and address, and the memo or the deposit's form and
    // check.
    script += "Enter " + q(party) + "Enter " + (c.name ? q(c.name) : "") + "Enter Enter Enter Enter Enter Enter Enter ";
    if (deposit) script += (c.check ? q(c.check) : "") + "Enter ";
    script += q(amount) + "Enter \"R1\" Enter F7 ";
    if (c.discount) script += "Enter Enter " + q(c.discount) + "Enter ";
    script += "F10 Esc";
    std::vector<std::string> before;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile)) before.emplace_back(h.transNumber, sizeof h.transNumber);
    ScreenRecorder keys(script);
    SharedStateGet()->command = deposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    TagCashHeader saved{};
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (std::find(before.begin(), before.end(), std::string(h.transNumber, sizeof h.transNumber)) == before.end())
        saved = h;
    EXPECT_NE(saved.transNumber[0], '\0') << keys.All();
    // The lines pay the amount typed, and the discount when one was typed.
    double paid = 0, discount = 0;
    for (const TagCashDetail& d : All<TagCashDetail>(kCashLineFile))
      if (std::memcmp(&d, &saved, kCashKeySize) == 0) paid += d.amount, discount += d.discount;
    EXPECT_DOUBLE_EQ(paid, std::atof(amount)) << keys.All();
    EXPECT_DOUBLE_EQ(discount, c.discount ? std::atof(c.discount) : 0) << keys.All();
    return Trim(saved.transNumber, sizeof saved.transNumber);
  }
  static std::string DocNumber(const TagBiPoHeader& h) { return dockeys::Number(h); }
  static std::string Row(const char* item, double qty, double price) { return dockeys::Row(item, qty, price); }
  // A document typed on its window and saved with F10 as a user saves it:
  // its date (MMDDYY), its party and its rows. The document as stored.
  static TagBiPoHeader TypedDocument(int kind, const char* party, const char* date, const std::string& rows) {
    dockeys::DocKeys keys(std::string("Enter \"") + date + "\" Enter \"" + party + "\" Enter F10 " + rows +
                          " F10 F10 Esc Esc");
    TagBiPoHeader h{};
    keys.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1) << keys.All();
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
    EXPECT_NE(stored.docNumber[0], '\0') << keys.All();
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
    return stored;
  }
};

// Every record of the file, in the order of each of its keys in turn. The
// machine's clock stamps audit entries: the two months may fall in
// different minutes, so their date and time are left out.
std::vector<std::string> Records(const std::string& path) {
  const bool audit = path.find("/ZORAULG.") != std::string::npos;
  std::vector<std::string> out;
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, path.c_str(), nx::kModeNormal), 0) << path;
  if (h == 0) return out;
  std::vector<char> record(65536);
  for (int16_t keyPath = 0;; ++keyPath) {
    if (NxSetDefaults(h, keyPath, -1) != 0) break;
    char key[nx::kMaxKeyLength] = {};
    int16_t st = NxRead(nx::kOpGetFirst, h, key, record.data(), static_cast<int32_t>(record.size()));
    if (st == nx::kInvalidKeyNumber) break;
    out.push_back("key " + std::to_string(keyPath));
    for (; st == 0; st = NxRead(nx::kOpGetNext, h, key, record.data(), static_cast<int32_t>(record.size()))) {
      if (audit) {
        AuditEntry* entry = reinterpret_cast<AuditEntry*>(record.data());
        entry->date = entry->time = 0;
        std::memset(entry->timeText, 0, sizeof entry->timeText);
      }
      out.emplace_back(record.data(), static_cast<size_t>(NxLastLength(h)));
    }
    EXPECT_EQ(st, nx::kEndOfFile) << path << " key " << keyPath;
  }
  NxClose(h);
  return out;
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<char> names(65536);
  int32_t count = 0;
  EXPECT_EQ(NxListFiles(folder.c_str(), names.data(), static_cast<int32_t>(names.size()), &count), 0) << folder;
  std::vector<std::string> out;
  for (const char* p = names.data(); count-- > 0; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

TEST(PostingEngines, AMonthOfMixedWorkLeavesTheSameRecordsOnBothEngines) {
  std::string why;
  ASSERT_TRUE(pgtest::Ready(&why)) << why;
  // Each made when its turn comes: its screen recorder takes the boxes
  // from then on.
  Month local(Month::Engine::kLocal);
  local.SetUp();
  if (!::testing::Test::HasFatalFailure()) local.Work();
  Month server(Month::Engine::kServer);
  server.SetUp();
  if (!::testing::Test::HasFatalFailure()) server.Work();
  if (!::testing::Test::HasFatalFailure()) {
    EXPECT_TRUE(corefiles::Reports().empty()) << corefiles::Reports().front().path;
    uint64_t trips = 0;
    NxServerRoundTrips(server.Folder().c_str(), &trips);
    EXPECT_GT(trips, 0u) << "the second company is on the server";
    const std::vector<std::string> files = FileNames(local.Folder());
    EXPECT_EQ(files, FileNames(server.Folder()));
    for (const std::string& name : files) {
      const std::vector<std::string> a = Records(local.Folder() + "/" + name);
      const std::vector<std::string> b = Records(server.Folder() + "/" + name);
      ASSERT_EQ(a.size(), b.size()) << name;
      for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << name << ", record " << i << " of its walk";
    }
  }
  server.TearDown();
  local.TearDown();
}

}  // namespace postingengines
