// The time-billing allocation over the substitute link libraries: a slip
// waiting in the link, its rows and totals, the row checks, saving and
// deleting as one transaction each, and the pick lists it opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_screen_company.h"
#include "company.h"
#include "gridshown.h"
#include "inventory/timebill_alloc.h"
#include "inventory/timebill_lookup.h"
#include "layoutcheck.h"
#include "links/chrolink.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "peer.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/recpay_record.h"
#include "recpay_keys.h"
#include "run.h"
#include "screens.h"

namespace timebillalloctest {

constexpr int32_t kSlipDate = 20240315;

// The ledger company on line, linked to a time-billing folder: the slips
// come from payables invoices and checks typed with the slip choice Create,
// their allocations from the allocation screen.
class AllocTest : public cashposttest::CashScreenCompany {
 protected:
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    Create({kJournalFile});
    ChrolinkFolderSet(VANTREL_TIMELINK_DIR);
    ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
    ChrolinkReset();
    tb_ = dir_ + "/TB";
    const testrun::Result r = testrun::Run({VANTREL_PROG_DIR "/ctfolder", tb_, dir_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Party(kVendorFile, "V3", "2000", "Vendor One");
  }
  void TearDown() override {
    NxFaultClear();
    CLDbDisconnect(3, 0);
    ChrolinkRelease();
    ChrolinkReset();
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
    CashScreenCompany::TearDown();
  }
  // Connected as the command connects; the command disconnects at its end.
  void Connect() { ASSERT_EQ(CLDbConnect(3, dir_.c_str(), dir_.c_str(), 0), 0); }

  struct Line {
    const char* account;
    const char* amount;
  };
  // A payables invoice of Vendor One of 15 March referenced REF-1, typed
  // with Create on its slip choice and its expense lines, saved: its
  // number.
  std::string Payable(const char* invoice, const char* total, const std::vector<Line>& lines) {
    const std::string q = "\"";
    std::string keys = "Enter \"V3\" Enter Enter " + q + invoice + q +
                       " Enter \"REF-1\" Enter \"031524\" Enter Enter \"C\" Enter Enter \"031524\" Enter "
                       "\"041424\" Enter \"031524\" Enter Enter Enter " + q + total + q + " Enter";
    for (size_t i = 0; i < lines.size(); ++i)
      keys += std::string(i ? " Enter " : " ") + q + lines[i].account + q + " Enter Enter " + q + lines[i].amount + q;
    keys += " F10 Esc";
    const size_t before = All<TagRecPayHeader>(kPayHeaderFile).size();
    ScreenRecorder typed(keys);
    Run(kCmdPayablesTransactions);
    const std::vector<TagRecPayHeader> headers = All<TagRecPayHeader>(kPayHeaderFile);
    EXPECT_EQ(headers.size(), before + 1) << typed.All();
    if (headers.size() != before + 1) return "";
    const std::string n = cashposttest::Trim(headers.back().transNumber);
    return n.substr(n.find_first_not_of(' '));
  }
  std::string Payable(const char* total = "100") { return Payable("INV1", total, {{"6000", total}}); }
  // A check written by hand on 15 March to a ledger payee, typed with Create
  // on its slip choice and spread on the lines, saved: its number.
  std::string Check(const char* amount, const std::vector<Line>& lines) {
    const std::string q = "\"";
    const std::string checkNumber = std::to_string(1044 + checks_++);
    std::string keys = "Enter \"031524\" Enter \"M\" Enter \"1000\" Enter " + q + checkNumber + q +
                       " Enter \"G\" Enter Enter \"Walk-in\" "
                       "Enter Enter Enter Enter Enter Enter Enter " + q + amount + q + " Enter \"C\" Enter \"R1\" Enter ";
    for (const Line& l : lines) keys += q + l.account + q + " Enter Enter " + q + l.amount + q + " Enter Enter Enter ";
    return Typed(kCashKindCheck, keys + "F10 Esc");
  }
  // The slip of the journal's transaction as the allocation keys it.
  static CtSlipHeader Slip(const char* journal, const std::string& number) {
    CtSlipHeader h{};
    char n[kTransNumberSize];
    GLNumberAlign(n, number.c_str());
    CLDbCreatePrimaryIndex(&h, journal, n);
    return h;
  }
  // The rows typed on the allocation of the payables invoice and saved; the
  // invoice saved again on its screen, so that the slip waits once more
  // with these details.
  void Allocated(const std::string& number, const std::string& rows) {
    {
      ScreenRecorder keys("Enter \"" + number + "\" Enter " + rows + "F10 Esc Enter");
      CtAllocateScreen();
      EXPECT_TRUE(keys.Saw("Vendor One")) << keys.All();
    }
    ChrolinkReset();
    // Opened by its number, Enter through the header's fields to the lines.
    ScreenRecorder keys("\"" + number + "\" Enter Enter*10 F10 Esc");
    Run(kCmdPayablesTransactions);
    CtSlipHeader stored{};
    std::vector<CtSlipDetail> details;
    ASSERT_TRUE(Stored(Slip("AP", number), &stored, &details)) << keys.All();
    ASSERT_EQ(stored.allocated, 'N') << keys.All();
    ChrolinkReset();
  }
  // The slip on file (connected for the read) and its details.
  bool Stored(const CtSlipHeader& h, CtSlipHeader* out, std::vector<CtSlipDetail>* details) {
    Connect();
    CtSlipHeader key = h;
    const bool found = CLDbReadSlip(3, nx::kOpGetEqual, nullptr, &key) == 0;
    if (found) *out = *static_cast<CtSlipHeader*>(CLDbGetSlipHeader());
    details->clear();
    CtSlipDetail d{};
    for (int st = CLDbReadSlipDetail(nx::kOpGetFirst, out, &d); found && st == 0;
         st = CLDbReadSlipDetail(nx::kOpGetNext, out, &d))
      details->push_back(d);
    CLDbDisconnect(3, 0);
    return found;
  }
  void RightTakenAway(int right) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((tb_ + "/TIMEBILL.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "DELETE FROM rights WHERE number = " + std::to_string(right);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string tb_;
  int checks_ = 0;
};

// A row of the list typed whole: expense, client, activity, user, the
// slip's date, amount.
std::string Row(const char* amount, const char* client = "ACME") {
  return std::string("Enter \"") + client + "\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter \"" + amount + "\" Enter ";
}
// The transaction number typed on the header: the slip is loaded.
std::string Load(const std::string& number) { return "Enter \"" + number + "\" Enter "; }

TEST_F(AllocTest, WithoutSlipsTheCommandSaysSoAndEnds) {
  ScreenRecorder keys("Enter");
  EXPECT_EQ(CtAllocateScreen(), 0);
  EXPECT_TRUE(keys.Saw("There are no transactions in Vantrel Accounting")) << keys.All();
  ChrolinkUnload();
  ScreenRecorder unbound("Enter");
  EXPECT_EQ(CtAllocateScreen(), 0);
  EXPECT_TRUE(unbound.Saw("There are no transactions in Vantrel Accounting")) << unbound.All();
}

TEST_F(AllocTest, RowsAreTotalledF7FillsTheRestAndF10StoresThemAllocated) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  ScreenRecorder keys(Load(n) + Row("30") + Row("25") +
                      "F7 Enter \"ACME\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter F7 Enter F10 Esc Enter");
  EXPECT_EQ(CtAllocateScreen(), 0);
  EXPECT_TRUE(keys.Saw("Vendor One")) << keys.All();
  EXPECT_TRUE(keys.Saw("55.00")) << keys.All();
  EXPECT_TRUE(keys.Saw("45.00")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgCtFillInAmount)) << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(stored.allocated, 'Y');
  ASSERT_EQ(details.size(), 3u) << keys.All();
  EXPECT_DOUBLE_EQ(details[0].amount, 30);
  EXPECT_DOUBLE_EQ(details[1].amount, 25);
  EXPECT_DOUBLE_EQ(details[2].amount, 45);
  EXPECT_EQ(details[0].detail, 10);
  EXPECT_EQ(details[2].detail, 20);
  EXPECT_EQ(std::string(details[1].client), "ACME");
  EXPECT_EQ(details[1].type, 'E');
  EXPECT_EQ(details[1].date, kSlipDate);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AllocTest, RowChecksRefuseWhatTimeBillingDoesNotKnow) {
  const std::string n = Payable();
  const struct {
    const char* name;
    std::string keys;
    int message;
  } cases[] = {
      {"blank client", "Enter Enter", kMsgCtBlank},
      {"client", "Enter \"NOBODY\" Enter", kMsgCtUnknownClient},
      {"activity", "Enter \"ACME\" Enter \"NOTHING\" Enter", kMsgCtUnknownActivity},
      {"user", "Enter \"ACME\" Enter \"CONSULT\" Enter \"NOBODY\" Enter", kMsgCtUnknownUser},
      {"another client's fund", "\"W\" Enter \"ACME\" Enter \"RETAINER\" Enter", kMsgCtUnknownFund},
      {"amount 0", "Enter \"ACME\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter \"0\" Enter", kMsgCtAmountNotAbove0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChrolinkReset();
    ScreenRecorder keys(Load(n) + c.keys + " Esc Esc Enter Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  // Without right 22 F8 on the client creates nothing.
  RightTakenAway(22);
  ChrolinkReset();
  ScreenRecorder keys(Load(n) + "Enter F8 Enter Esc Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtNoRight)) << keys.All();
  EXPECT_FALSE(keys.Saw("Create in Chronotab")) << keys.All();
}

TEST_F(AllocTest, ATypeChangeClearsTheRowAndAWithdrawalHasNoUser) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  // The stored row of 30 becomes a withdrawal: its codes and amount go; the
  // user is skipped and F8 on the fund account opens nothing.
  ScreenRecorder keys(Load(n) + Row("30") +
                      "Up \"W\" Enter \"ACME\" Enter F8 \"TRUST\" Enter Enter \"20\" Enter F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_FALSE(keys.Saw("Create in Chronotab")) << keys.All();
  // The allocated total drops by the row's 30.00 when its type changes.
  const std::vector<std::string>& seen = keys.Seen();
  const std::string with30 = "Remaining:        70.00", without = "Remaining:       100.00";
  size_t at = 0;
  while (at < seen.size() && seen[at].find(with30) == std::string::npos) ++at;
  ASSERT_LT(at, seen.size()) << keys.All();
  while (at < seen.size() && seen[at].find(without) == std::string::npos) ++at;
  EXPECT_LT(at, seen.size()) << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 1u) << keys.All();
  EXPECT_EQ(details[0].type, 'W');
  EXPECT_EQ(std::string(details[0].activity), "TRUST");
  EXPECT_EQ(std::string(details[0].user), "");
  EXPECT_DOUBLE_EQ(details[0].amount, 20);
}

TEST_F(AllocTest, SavingReplacesStoredDetailsInOneTransaction) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  Allocated(n, Row("40") + Row("20"));
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 2u);
  Connect();
  CLDbSetSlipHeader(&stored);
  // A failure on the second detail written leaves the stored ones and the flag.
  std::vector<CtSlipDetail> rows = details;
  rows[0].amount = 60;
  rows[1].amount = 0;
  rows.push_back(rows[0]);
  rows[2].detail = 20;
  rows[2].amount = 40;
  ASSERT_EQ(NxFaultSet("KYCTSLDT.DB", nx::kFaultWrite, 4, nx::kIoError), 0);  // 2 deletes, then the inserts
  EXPECT_NE(CtAllocationSave(rows), 0);
  NxFaultClear();
  CLDbDisconnect(3, 0);
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(stored.allocated, 'N');
  ASSERT_EQ(details.size(), 2u);
  EXPECT_DOUBLE_EQ(details[0].amount, 40);

  Connect();
  CLDbSetSlipHeader(&stored);
  EXPECT_EQ(CtAllocationSave(rows), 0);
  CLDbDisconnect(3, 0);
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(stored.allocated, 'Y');
  ASSERT_EQ(details.size(), 2u) << "a row of 0 is not written";
  EXPECT_DOUBLE_EQ(details[0].amount, 60);
  EXPECT_DOUBLE_EQ(details[1].amount, 40);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AllocTest, F6RemovesTheSlipAndDetailsOrNothingWhenItFails) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  Allocated(n, Row("40"));
  {
    ASSERT_EQ(NxFaultSet("KYCTSLHD.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
    ScreenRecorder keys(Load(n) + "F6 Left Enter Enter Esc Enter Esc Enter");
    CtAllocateScreen();
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(kMsgCtDeleteAllocation)) << keys.All();
    EXPECT_TRUE(keys.SawMessage(kMsgCtDeleteFailed)) << keys.All();
  }
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(details.size(), 1u);
  ChrolinkReset();
  ScreenRecorder keys(Load(n) + "F6 Left Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_FALSE(Stored(slip, &stored, &details)) << keys.All();
  EXPECT_TRUE(details.empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// Run again in the same session, the command opens time billing again: the
// second run's codes are checked there, not refused as unknown.
TEST_F(AllocTest, ASecondRunChecksItsCodesInTimeBillingToo) {
  const std::string first = Payable();
  const std::string second = Payable("INV2", "50", {{"6000", "50"}});
  {
    ScreenRecorder keys(Load(first) + Row("30") + "F10 Esc Enter");
    CtAllocateScreen();
  }
  ScreenRecorder keys(Load(second) + Row("20") + "F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_FALSE(keys.SawMessage(kMsgCtUnknownClient)) << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(Slip("AP", second), &stored, &details));
  ASSERT_EQ(details.size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(details[0].amount, 20);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AllocTest, ASlipNotWaitingIsRefused) {
  Payable();
  ScreenRecorder keys("Enter \"999\" Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtSlipNotFound)) << keys.All();
}

}  // namespace timebillalloctest

namespace timebillalloctest {

TEST_F(AllocTest, HeaderAndListStandInTheWindow) {
  const std::string n = Payable();
  FormProbe keys(Load(n) + "Esc Enter Esc Enter");
  std::vector<std::string> offences;
  bool checked = false;
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2 || checked) return;
    checked = true;
    offences = FormOffences(form);
  };
  CtAllocateScreen();
  EXPECT_TRUE(checked) << keys.All();
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace timebillalloctest

namespace timebillalloctest {

// Each slip's own lines: a payables invoice of two expense lines beside
// another invoice and a receivables invoice, a check of two lines beside
// another check.
TEST_F(AllocTest, TheLineListsShowOnlyTheSlipsLinesAndGiveTheirAmount) {
  const std::string payable = Payable("INV1", "19.75", {{"6000", "12.50"}, {"6100", "7.25"}});
  Payable("INV2", "99.99", {{"6000", "99.99"}});
  recpaykeys::Enter({.receivables = true, .party = "C1", .invoice = "R55", .amount = 55.55});
  const std::string check = Check("80", {{"6000", "31.40"}, {"6100", "48.60"}});
  Check("66.60", {{"6000", "66.60"}});
  // The control line comes first; the amount is taken from the line below it.
  const std::string toAmount = "Enter \"ACME\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter F5 ";
  {
    ScreenRecorder keys(Load(payable) + toAmount + "Down Enter F10 Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.Saw("LookUp Transaction Details")) << keys.All();
    EXPECT_TRUE(keys.Saw("7.25")) << keys.All();
    EXPECT_FALSE(keys.Saw("99.99")) << keys.All();
    EXPECT_FALSE(keys.Saw("55.55")) << keys.All();
  }
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(Slip("AP", payable), &stored, &details));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_DOUBLE_EQ(details[0].amount, 12.50);
  ChrolinkReset();
  {
    ScreenRecorder keys("\"C\" " + Load(check) + toAmount + "Enter F10 Esc Enter");
    CtAllocateScreen();
    EXPECT_FALSE(keys.Saw("66.60")) << keys.All();
  }
  ASSERT_TRUE(Stored(Slip("CH", check), &stored, &details));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_DOUBLE_EQ(details[0].amount, 31.40);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AllocTest, AClientsFundListShowsOnlyItsAccountsAndCodesComeFromTheLists) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  // A withdrawal: client from its list (Acme first by name), its fund
  // accounts; then an expense with activity and user from theirs.
  ScreenRecorder keys(Load(n) + "\"W\" Enter F5 Enter F5 Enter Enter \"10\" Enter "
                      "Enter F5 Enter F5 Enter F5 Enter Enter \"5\" Enter F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("LookUp Fund Accounts")) << keys.All();
  EXPECT_FALSE(keys.Saw("RETAINER")) << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 2u) << keys.All();
  EXPECT_EQ(std::string(details[0].client), "ACME");
  EXPECT_EQ(std::string(details[0].activity), "TRUST");
  EXPECT_EQ(details[0].type, 'W');
  EXPECT_EQ(std::string(details[1].activity), "CONSULT");  // "Consulting" first by name
  EXPECT_EQ(std::string(details[1].user), "ADMIN");
}

TEST_F(AllocTest, WithoutAnOpenDatabaseTheListsSayLookupError) {
  const std::string n = Payable();
  // A current link: the command opens no database of its own.
  char link[60] = {};
  link[0] = 'A';
  std::strcpy(link + 1, "Time billing");
  CLDbSetCID(link);
  ScreenRecorder keys(Load(n) + "Enter \"AC\" F5 Enter Esc Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("LOOKUP ERROR")) << keys.All();
  EXPECT_FALSE(keys.Saw("LookUp Clients")) << keys.All();
}

TEST_F(AllocTest, F8CreatesTheCodeAndAltDKeepsTheDescription) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  ScreenRecorder keys(Load(n) + "Enter F8 \"DELTA\" Enter \"Delta\" Enter \"Delta Freight\" F10 Enter "
                      "\"CONSULT\" Enter \"ADMIN\" Enter Enter \"10\" Alt+D \"First line\" F10 Enter F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("Create in Chronotab")) << keys.All();
  ASSERT_NE(CTDbOpen(tb_.c_str(), nullptr), 0);
  EXPECT_NE(ChrolinkClientExists("DELTA"), 0) << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 1u) << keys.All();
  EXPECT_EQ(std::string(details[0].client), "DELTA");
  EXPECT_EQ(std::string(details[0].description[0]), "First line");
}

// A slip loaded again shows all its stored rows at once, not only the row the
// cursor lands on.
TEST_F(AllocTest, ALoadedSlipShowsEveryStoredRow) {
  const std::string n = Payable();
  Allocated(n, Row("40") + Row("20"));
  FormProbe keys(Load(n) + "Esc Enter");
  int listedAt = -1;
  keys.probe = [&](int at, TagForm* form) {
    if (form->mode == 2 && listedAt < 0) listedAt = at;
  };
  CtAllocateScreen();
  ASSERT_GE(listedAt, 0) << keys.All();
  ASSERT_LT(size_t(listedAt), keys.Seen().size());
  const std::string& listed = keys.Seen()[listedAt];
  const gridshown::Grid grid = gridshown::Read(listed, {"Client", "Activity/Fund", "Amount"}, "F10 Save");
  const struct {
    const char* client;
    const char* amount;
  } want[] = {{"ACME", "40.00"}, {"ACME", "20.00"}, {"", "0.00"}, {"", ""}};  // then the row for a new one
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Client"), want[i].client) << listed;
    EXPECT_EQ(grid.Under(i, "Amount"), want[i].amount) << listed;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AllocTest, ShiftF6DropsARowAndShiftF7ReloadsTheStoredOnes) {
  const std::string n = Payable();
  const CtSlipHeader slip = Slip("AP", n);
  Allocated(n, Row("40") + Row("20"));
  // Shift+F6 on the first row; F10 keeps the other. Shift+F7 first brings
  // back a row typed and dropped.
  ScreenRecorder keys(Load(n) + "Down Down Shift+F6 Enter Up Up Shift+F6 F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtLineNotStored)) << "nothing to delete on the new line\n" << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(details[0].amount, 20);
  ChrolinkReset();
  ScreenRecorder again(Load(n) + "Shift+F6 Shift+F7 F10 Esc Enter");
  CtAllocateScreen();
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(details.size(), 1u) << again.All();
}

}  // namespace timebillalloctest

namespace timebillalloctest {

TEST_F(AllocTest, F5OnTheTransactionPicksAWaitingSlip) {
  Payable();
  Check("80", {{"6000", "80"}});
  // The list opens at the journal's slips; the check chosen switches the
  // journal to CH and loads it.
  ScreenRecorder keys("Enter F5 Down Enter Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("LookUp Transaction Headers")) << keys.All();
  EXPECT_TRUE(keys.Saw("CH Cash Payments")) << keys.All();
  EXPECT_TRUE(keys.Saw("80.00")) << keys.All();
  EXPECT_TRUE(keys.Saw("F7 Fill")) << "the slip is loaded\n" << keys.All();
}

TEST_F(AllocTest, ASlipLoadedByAnotherStationCannotBeLoaded) {
  const std::string n = Payable();
  const std::string company = dir_;
  const CtSlipHeader slip = Slip("AP", n);
  Peer other([company, slip](Peer& self) {
    PEER_CHECK(CLDbConnect(3, company.c_str(), company.c_str(), 0) == 0);
    CtSlipHeader key = slip;
    PEER_CHECK(CLDbReadSlip(3, nx::kOpGetEqual + nx::kLockSingleNoWait, nullptr, &key) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    CLDbDisconnect(3, 0);
    return 0;
  });
  ASSERT_EQ(other.Recv(), 'L');
  {
    ScreenRecorder keys(Load(n) + "Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.Saw("Vendor One")) << keys.All();
    EXPECT_FALSE(keys.Saw("F7 Fill")) << "the slip stays with the other station\n" << keys.All();
  }
  other.Send('Q');
  EXPECT_EQ(other.Join(), 0);
  ChrolinkReset();
  ScreenRecorder keys(Load(n) + "Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("F7 Fill")) << "free again\n" << keys.All();
}

}  // namespace timebillalloctest
