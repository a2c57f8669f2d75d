// The time-billing allocation over the substitute link libraries: a slip
// waiting in the link, its rows and totals, the row checks, saving and
// deleting as one transaction each, and the pick lists it opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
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
#include "run.h"
#include "screens.h"

namespace timebillalloctest {

constexpr int32_t kSlipDate = 20240315;

class AllocTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kJournalFile, kCustomerFile, kVendorFile, kPayLineFile, kCashLineFile});
    ChrolinkFolderSet(VANTREL_TIMELINK_DIR);
    ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
    ChrolinkReset();
    tb_ = dir_ + "/TB";
    const testrun::Result r = testrun::Run({VANTREL_PROG_DIR "/ctfolder", tb_, dir_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TagCustVend v{};
    std::strcpy(v.code, "V1");
    std::strcpy(v.address.name, "Vendor One");
    Insert(kVendorFile, v);
  }
  void TearDown() override {
    NxFaultClear();
    CLDbDisconnect(3, 0);
    ChrolinkRelease();
    ChrolinkReset();
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
    CompanyFolder::TearDown();
  }
  // Connected as the command connects; the command disconnects at its end.
  void Connect() { ASSERT_EQ(CLDbConnect(3, dir_.c_str(), dir_.c_str(), 0), 0); }
  CtSlipHeader Slip(const char* journal, const char* number, double amount) {
    CtSlipHeader h{};
    char n[11] = {};
    std::snprintf(n, sizeof n, "%10s", number);
    CLDbCreatePrimaryIndex(&h, journal, n);
    std::strcpy(h.reference, "REF-1");
    std::strcpy(h.code, "V1");
    h.vendor = 'V';
    h.allocated = 'N';
    h.date = kSlipDate;
    h.amount = amount;
    return h;
  }
  void PutSlip(CtSlipHeader h, std::vector<CtSlipDetail> details = {}) {
    Connect();
    ASSERT_EQ(CLDbModifySlip(3, nx::kOpInsert, &h), 0);
    for (CtSlipDetail& d : details) ASSERT_EQ(CLDbModifySlipDetail(nx::kOpInsert, &h, &d), 0);
    CLDbDisconnect(3, 0);
  }
  static CtSlipDetail Detail(int16_t number, double amount, const char* client = "ACME") {
    CtSlipDetail d{};
    d.detail = number;
    d.type = 'E';
    std::strcpy(d.client, client);
    std::strcpy(d.activity, "CONSULT");
    std::strcpy(d.user, "ADMIN");
    d.amount = amount;
    return d;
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
};

// A row of the list typed whole: expense, client, activity, user, the
// slip's date, amount.
std::string Row(const char* amount, const char* client = "ACME") {
  return std::string("Enter \"") + client + "\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter \"" + amount + "\" Enter ";
}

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
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip);
  ScreenRecorder keys("Enter \"100\" Enter " + Row("30") + Row("25") +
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
}

TEST_F(AllocTest, RowChecksRefuseWhatTimeBillingDoesNotKnow) {
  PutSlip(Slip("AP", "100", 100.00));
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
    ScreenRecorder keys("Enter \"100\" Enter " + c.keys + " Esc Esc Enter Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  // Without right 22 F8 on the client creates nothing.
  RightTakenAway(22);
  ChrolinkReset();
  ScreenRecorder keys("Enter \"100\" Enter Enter F8 Enter Esc Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtNoRight)) << keys.All();
  EXPECT_FALSE(keys.Saw("Create in Chronotab")) << keys.All();
}

TEST_F(AllocTest, ATypeChangeClearsTheRowAndAWithdrawalHasNoUser) {
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip);
  // The stored row of 30 becomes a withdrawal: its codes and amount go; the
  // user is skipped and F8 on the fund account opens nothing.
  ScreenRecorder keys("Enter \"100\" Enter " + Row("30") +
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
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip, {Detail(10, 40), Detail(15, 0)});
  Connect();
  CLDbSetSlipHeader(&slip);
  // A failure on the second detail written leaves the stored ones and the flag.
  std::vector<CtSlipDetail> rows = {Detail(10, 60), Detail(15, 0), Detail(20, 40)};
  ASSERT_EQ(NxFaultSet("KYCTSLDT.DB", nx::kFaultWrite, 4, nx::kIoError), 0);  // 2 deletes, then the inserts
  EXPECT_NE(CtAllocationSave(rows), 0);
  NxFaultClear();
  CLDbDisconnect(3, 0);
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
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
}

TEST_F(AllocTest, F6RemovesTheSlipAndDetailsOrNothingWhenItFails) {
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip, {Detail(10, 40)});
  {
    ASSERT_EQ(NxFaultSet("KYCTSLHD.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
    ScreenRecorder keys("Enter \"100\" Enter F6 Left Enter Enter Esc Enter Esc Enter");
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
  ScreenRecorder keys("Enter \"100\" Enter F6 Left Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_FALSE(Stored(slip, &stored, &details)) << keys.All();
  EXPECT_TRUE(details.empty());
}

TEST_F(AllocTest, ASlipNotWaitingIsRefused) {
  PutSlip(Slip("AP", "100", 100.00));
  ScreenRecorder keys("Enter \"999\" Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtSlipNotFound)) << keys.All();
}

}  // namespace timebillalloctest

namespace timebillalloctest {

TEST_F(AllocTest, HeaderAndListStandInTheWindow) {
  PutSlip(Slip("AP", "100", 100.00));
  FormProbe keys("Enter \"100\" Enter Esc Enter Esc Enter");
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

TagLedgerDetail PayLine(const char* journal, const char* number, int16_t line, double amount) {
  TagLedgerDetail d{};
  std::snprintf(d.journalCode, sizeof d.journalCode, "%-6s", journal);
  std::snprintf(d.transNumber, sizeof d.transNumber, "%10s", number);
  d.lineNumber = line;
  d.side = 'D';
  d.amount = amount;
  return d;
}

TagCashDetail CheckLine(const char* number, int16_t line, double amount) {
  TagCashDetail d{};
  std::snprintf(d.recurCode, sizeof d.recurCode, "%-6s", "CH");
  std::snprintf(d.transNumber, sizeof d.transNumber, "%10s", number);
  d.lineNumber = line;
  d.amount = amount;
  return d;
}

TEST_F(AllocTest, TheLineListsShowOnlyTheSlipsLinesAndGiveTheirAmount) {
  const CtSlipHeader payable = Slip("AP", "100", 100.00);
  const CtSlipHeader check = Slip("CH", "100", 80.00);
  PutSlip(payable);
  PutSlip(check);
  Insert(kPayLineFile, PayLine("AP", "100", 1, 12.50));
  Insert(kPayLineFile, PayLine("AP", "100", 2, 7.25));
  Insert(kPayLineFile, PayLine("AP", "200", 1, 99.99));
  Insert(kPayLineFile, PayLine("GJ", "100", 1, 55.55));
  Insert(kCashLineFile, CheckLine("100", 1, 31.40));
  Insert(kCashLineFile, CheckLine("200", 1, 66.60));
  const std::string toAmount = "Enter \"ACME\" Enter \"CONSULT\" Enter \"ADMIN\" Enter Enter F5 ";
  {
    ScreenRecorder keys("Enter \"100\" Enter " + toAmount + "Enter F10 Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.Saw("LookUp Transaction Details")) << keys.All();
    EXPECT_TRUE(keys.Saw("7.25")) << keys.All();
    EXPECT_FALSE(keys.Saw("99.99")) << keys.All();
    EXPECT_FALSE(keys.Saw("55.55")) << keys.All();
  }
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(payable, &stored, &details));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_DOUBLE_EQ(details[0].amount, 12.50);
  ChrolinkReset();
  {
    ScreenRecorder keys("\"C\" Enter \"100\" Enter " + toAmount + "Enter F10 Esc Enter");
    CtAllocateScreen();
    EXPECT_FALSE(keys.Saw("66.60")) << keys.All();
  }
  ASSERT_TRUE(Stored(check, &stored, &details));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_DOUBLE_EQ(details[0].amount, 31.40);
}

TEST_F(AllocTest, AClientsFundListShowsOnlyItsAccountsAndCodesComeFromTheLists) {
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip);
  // A withdrawal: client from its list (Acme first by name), its fund
  // accounts; then an expense with activity and user from theirs.
  ScreenRecorder keys("Enter \"100\" Enter \"W\" Enter F5 Enter F5 Enter Enter \"10\" Enter "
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
  PutSlip(Slip("AP", "100", 100.00));
  // A current link: the command opens no database of its own.
  char link[60] = {};
  link[0] = 'A';
  std::strcpy(link + 1, "Time billing");
  CLDbSetCID(link);
  ScreenRecorder keys("Enter \"100\" Enter Enter \"AC\" F5 Enter Esc Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("LOOKUP ERROR")) << keys.All();
  EXPECT_FALSE(keys.Saw("LookUp Clients")) << keys.All();
}

TEST_F(AllocTest, F8CreatesTheCodeAndAltDKeepsTheDescription) {
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip);
  ScreenRecorder keys("Enter \"100\" Enter Enter F8 \"DELTA\" Enter \"Delta\" Enter \"Delta Freight\" F10 Enter "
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

TEST_F(AllocTest, ShiftF6DropsARowAndShiftF7ReloadsTheStoredOnes) {
  const CtSlipHeader slip = Slip("AP", "100", 100.00);
  PutSlip(slip, {Detail(10, 40), Detail(15, 20)});
  // Shift+F6 on the first row; F10 keeps the other. Shift+F7 first brings
  // back a row typed and dropped.
  ScreenRecorder keys("Enter \"100\" Enter Down Down Shift+F6 Enter Up Up Shift+F6 F10 Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgCtLineNotStored)) << "nothing to delete on the new line\n" << keys.All();
  CtSlipHeader stored{};
  std::vector<CtSlipDetail> details;
  ASSERT_TRUE(Stored(slip, &stored, &details));
  ASSERT_EQ(details.size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(details[0].amount, 20);
  ChrolinkReset();
  ScreenRecorder again("Enter \"100\" Enter Shift+F6 Shift+F7 F10 Esc Enter");
  CtAllocateScreen();
  ASSERT_TRUE(Stored(slip, &stored, &details));
  EXPECT_EQ(details.size(), 1u) << again.All();
}

}  // namespace timebillalloctest

namespace timebillalloctest {

TEST_F(AllocTest, F5OnTheTransactionPicksAWaitingSlip) {
  PutSlip(Slip("AP", "100", 100.00));
  PutSlip(Slip("CH", "200", 80.00));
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
  PutSlip(Slip("AP", "100", 100.00));
  const std::string company = dir_;
  Peer other([company](Peer& self) {
    PEER_CHECK(CLDbConnect(3, company.c_str(), company.c_str(), 0) == 0);
    char key[18] = {};
    CLDbCreatePrimaryIndex(key, "AP", "       100");
    PEER_CHECK(CLDbReadSlip(3, nx::kOpGetEqual + nx::kLockSingleNoWait, nullptr, key) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    CLDbDisconnect(3, 0);
    return 0;
  });
  ASSERT_EQ(other.Recv(), 'L');
  {
    ScreenRecorder keys("Enter \"100\" Enter Esc Enter");
    CtAllocateScreen();
    EXPECT_TRUE(keys.Saw("Vendor One")) << keys.All();
    EXPECT_FALSE(keys.Saw("F7 Fill")) << "the slip stays with the other station\n" << keys.All();
  }
  other.Send('Q');
  EXPECT_EQ(other.Join(), 0);
  ChrolinkReset();
  ScreenRecorder keys("Enter \"100\" Enter Esc Enter Esc Enter");
  CtAllocateScreen();
  EXPECT_TRUE(keys.Saw("F7 Fill")) << "free again\n" << keys.All();
}

}  // namespace timebillalloctest
