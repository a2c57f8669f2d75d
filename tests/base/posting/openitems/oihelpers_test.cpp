// Open-invoice helpers: record ids from the counters, inserting and deleting
// items with their headers, saved positions, open-item balances and the first
// build of the header files.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "core/filehandle.h"
#include "oifolder.h"
#include "peer.h"
#include "screens.h"
#include "posting/register/checkreg.h"
#include "records/gltran_record.h"
#include "posting/openitems/oihelpers.h"
#include "records/history_record.h"
#include "screens.h"

namespace oitest {
namespace {

// The fixture gives a test a new company with its counters' file held open in gnrl_. Counters and
// Raw put records on file directly, so a test can set the counters and the items at odds;
// InsertNew then goes through OpenInvInsert, which draws the id from the counters, and Stored and
// Items read back what it left.
class OIHelpers : public oitest::OIFolder {
 protected:
  // A company made as File > New makes it.
  void SetUp() override {
    OIFolder::SetUp();
    // A fatal assertion returns only from the function it stands in, so each step is checked here;
    // otherwise the setup would go on with a company that was not made.
    if (HasFatalFailure()) return;
    MadeByFileNew("Open Items Co.");
    if (HasFatalFailure()) return;
    ASSERT_EQ(gnrl_.Open(kFileGnrl), 0);
  }
  void TearDown() override {
    gnrl_.Close();
    // A test that stops at an ASSERT while a fault is set never reaches its own clear; without
    // this one the fault could still be set during the clean-up below and in the next test.
    NxFaultClear();
    OIFolder::TearDown();
  }
  // The counters' record put as it stands: a new company's, or one left
  // behind its items (planted, as a restored older file leaves it).
  void Counters(int32_t receivables, int32_t payables = 0) {
    IndexValuesRec rec{};
    // The copy takes the full width of the key field, so the constant must be an array at least
    // that long.
    std::memcpy(rec.key, kPrefKeyIndexValues, sizeof rec.key);
    rec.receivablesItemId = receivables;
    rec.payablesItemId = payables;
    PutPref(kPrefKeyIndexValues, &rec, sizeof rec);
  }
  IndexValuesRec Stored() {
    IndexValuesRec rec{};
    // A function that returns a value cannot use ASSERT, so a failed read is only recorded and the
    // test goes on with whatever rec holds.
    EXPECT_EQ(IndexValuesRead(&rec, nx::kOpGetEqual, gnrl_.get()), 0);
    return rec;
  }
  // An item put on file as it stands, header and all, under an id chosen
  // here: the counters' record is missing or behind it, as in an older file.
  void Raw(int32_t id, const char* invoice = "1001") {
    Item it;
    it.id = id;
    it.invoice = invoice;
    it.amount = 10;
    ASSERT_TRUE(Insert(it));
  }
  int InsertNew(int16_t op, TagOpenInvoice* item) {
    return OpenInvInsert(op, gnrl_.get(), DtlHdl(kOIFileReceivables), kOIFileReceivables, item, nullptr);
  }
  std::vector<TagOpenInvoice> Items(int file = kOIFileReceivables) { return All<TagOpenInvoice>(file, kOIKeyRecordId); }

  FileHandle gnrl_;
};

// The records of the six files are raw: a file from before the counters'
// record, which every save of the program would have made.
TEST_F(OIHelpers, CountersMissingAreBuiltFromTheLastRecordsOfTheSixFiles) {
  // The ids are planted so that the two sources disagree: receivables items end at 17 but customer
  // history at 25, and payables has no items while vendor history ends at 3.
  Raw(4);
  Raw(17, "1002");
  TagHistDetail hist{};
  hist.item = Make(Item{});
  hist.item.recordId = 25;
  CompanyFolder::Insert(kCustHistoryFile, hist);
  hist.item.recordId = 3;
  CompanyFolder::Insert(kVendHistoryFile, hist);
  CBaseCheckReg reg;
  TagCheckRegister entry{};
  ASSERT_TRUE(reg.InsertReg(entry));
  ASSERT_TRUE(reg.InsertReg(entry));
  TagGLHeader gl{};
  const GLTranKey key = GLTranKeyMake("GJ", "1");
  std::memcpy(gl.journalCode, key.journalCode, sizeof gl.journalCode);
  std::memcpy(gl.transNumber, key.transNumber, sizeof gl.transNumber);
  CompanyFolder::Insert(kGLHeaderFile, gl);

  TagOpenInvoice item = Make(Item{.invoice = "2001", .amount = 40});
  // No counters' record exists yet, so the insert has to build one first. The higher of 17 and 25
  // is taken and the new item gets the next number, 26.
  ASSERT_EQ(InsertNew(nx::kOpInsert, &item), 0);
  // The items' counter never stays below the history's.
  EXPECT_EQ(item.recordId, 26);
  IndexValuesRec rec = Stored();
  EXPECT_EQ(std::string(rec.key), kPrefKeyIndexValues);
  EXPECT_EQ(rec.receivablesItemId, 26);
  // Only the receivables counter moved on for the insert; the others stand at the last id found,
  // here 3 from vendor history, as there are no payables items.
  EXPECT_EQ(rec.payablesItemId, 3);
  EXPECT_EQ(rec.customerHistoryId, 25);
  EXPECT_EQ(rec.vendorHistoryId, 3);
  EXPECT_EQ(rec.checkRegisterId, 2);
  EXPECT_EQ(rec.glHeaderId, 1);
  TagOpenInvoiceHdr hdr{};
  ASSERT_TRUE(Header(kOIFileReceivables, "ACME", "2001", &hdr));
  EXPECT_EQ(hdr.mainRecordId, 26);
  EXPECT_DOUBLE_EQ(hdr.balance, 40);
}

TEST_F(OIHelpers, NextIdPerFileWrapsToOne) {
  for (int file : {kOIFileReceivables, kOIFilePayables, kCustHistoryFile, kVendHistoryFile, kCheckRegFile,
                   kGLHeaderFile}) {
    SCOPED_TRACE(file);
    IndexValuesRec rec{};
    // The counters are walked as an array from the first one, which relies on the six int32_t
    // fields lying next to each other in the record. A field put between them would break this
    // test.
    int32_t* counters = &rec.receivablesItemId;
    for (int i = 0; i < 6; ++i) counters[i] = 41;
    int32_t id = 0;
    EXPECT_EQ(IndexValuesNext(&rec, &id, file), 0);
    EXPECT_EQ(id, 42);
    int changed = 0;
    // Counts the fields that went from 41 to 42; exactly one may, so a file can't advance another
    // file's counter along with its own.
    for (int i = 0; i < 6; ++i) changed += counters[i] == 42;
    EXPECT_EQ(changed, 1);
    // At the largest int32_t the next id starts over at 1 and does not overflow into negative
    // numbers.
    for (int i = 0; i < 6; ++i) counters[i] = INT32_MAX;
    EXPECT_EQ(IndexValuesNext(&rec, &id, file), 0);
    EXPECT_EQ(id, 1);
  }
  // A file without a counter still gives status 0, but leaves both the id and the record
  // untouched, so the caller can't tell from the status that no number was given.
  IndexValuesRec rec{};
  rec.receivablesItemId = 5;
  int32_t id = -7;
  EXPECT_EQ(IndexValuesNext(&rec, &id, kCustomerFile), 0);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(rec.receivablesItemId, 5);
}

TEST_F(OIHelpers, DuplicateIdRebuildsTheCountersOnce) {
  Raw(6);
  Raw(7, "1002");
  // The counter at 5 hands out 6, which is on file. The duplicate makes the insert rebuild the
  // counters from the last records, giving 7, and the second try gets 8.
  Counters(5, 12);
  TagOpenInvoice item = Make(Item{.invoice = "3001", .amount = 1});
  ASSERT_EQ(InsertNew(nx::kOpInsert, &item), 0);
  EXPECT_EQ(item.recordId, 8);
  EXPECT_EQ(Stored().receivablesItemId, 8);
  EXPECT_EQ(Items().size(), 3u);
}

TEST_F(OIHelpers, CountersThatCannotBeRebuiltAreNotWrittenBackAsZeros) {
  Raw(6);
  Counters(5);
  // The rebuild reads the last record of vendor history too, so with that file gone it can't
  // finish.
  ASSERT_EQ(NxDelete(FilePath(kVendHistoryFile)), 0);
  corefiles::Reports().clear();
  TagOpenInvoice item = Make(Item{.invoice = "3002", .amount = 1});
  EXPECT_EQ(InsertNew(nx::kOpInsert, &item), nx::kFileNotFound);
  EXPECT_EQ(corefiles::Reports().size(), 1u);
  // The counter keeps the 6 handed out in the first try, which met the duplicate. Zeros written
  // here would make later inserts start again from ids already in use.
  EXPECT_EQ(Stored().receivablesItemId, 6);
  EXPECT_EQ(Items().size(), 1u);
}

TEST_F(OIHelpers, OtherOperationsOnlyReserveAndAFailedInsertStillMovesTheCounter) {
  Counters(10);
  TagOpenInvoice item = Make(Item{.invoice = "4001", .amount = 1});
  // An operation other than insert takes the next number and stores the counter, but writes
  // neither item nor header.
  ASSERT_EQ(InsertNew(0, &item), 0);
  EXPECT_EQ(item.recordId, 11);
  EXPECT_EQ(Stored().receivablesItemId, 11);
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(Headers(kOIFileReceivables).empty());

  ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(InsertNew(nx::kOpInsert, &item), nx::kDiskFull);
  NxFaultClear();
  // The counter is stored even though the item was not, so 12 is used up and the next insert would
  // get 13. Gaps in the ids are therefore normal.
  EXPECT_EQ(Stored().receivablesItemId, 12);
  EXPECT_TRUE(Items().empty());
  // The counters are free again for the next station.
  IndexValuesRec rec{};
  FileHandle other;
  ASSERT_EQ(other.Open(kFileGnrl), 0);
  // The no-wait lock read through a second handle succeeds only if the failed insert let go of its
  // lock on the counters' record.
  EXPECT_EQ(IndexValuesRead(&rec, nx::kOpGetEqual + nx::kLockMultipleNoWait, other.get()), 0);
  other.Close();

  corefiles::Reports().clear();
  EXPECT_EQ(OpenInvInsert(nx::kOpInsert, 0, DtlHdl(kOIFileReceivables), kOIFileReceivables, &item, nullptr), -1);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, -1);
}

TEST_F(OIHelpers, DeleteByIdTakesTheItemOutOfItsHeader) {
  Counters(0);
  TagOpenInvoice invoice = Make(Item{.invoice = "5001", .amount = 300});
  TagOpenInvoice payment = Make(Item{.invoice = "5001", .type = kOITypePayment, .amount = 120});
  // With the counters at 0 the two items get ids 1 and 2, and both go under the one header of
  // invoice 5001: 300 less the payment of 120 leaves 180.
  ASSERT_EQ(InsertNew(nx::kOpInsert, &invoice), 0);
  ASSERT_EQ(InsertNew(nx::kOpInsert, &payment), 0);
  TagOpenInvoiceHdr hdr{};
  ASSERT_TRUE(Header(kOIFileReceivables, "ACME", "5001", &hdr));
  EXPECT_DOUBLE_EQ(hdr.balance, 180);

  int16_t h = DtlHdl(kOIFileReceivables);
  NxSetDefaults(h, kOIKeyRecordId, -1);
  TagOpenInvoice buffer{};
  // An id of 0 means there is no item to delete: the call succeeds and changes nothing.
  EXPECT_EQ(OpenInvDelete(h, kOIFileReceivables, 0, &buffer, nullptr), 0);
  EXPECT_EQ(Items().size(), 2u);
  EXPECT_EQ(OpenInvDelete(h, kOIFileReceivables, payment.recordId, &buffer, nullptr), 0);
  // The buffer holds the deleted item afterwards. Taking out the payment of 120 brings the header
  // back from 180 to 300.
  EXPECT_EQ(buffer.recordId, payment.recordId);
  ASSERT_EQ(Items().size(), 1u);
  ASSERT_TRUE(Header(kOIFileReceivables, "ACME", "5001", &hdr));
  EXPECT_DOUBLE_EQ(hdr.balance, 300);

  corefiles::Reports().clear();
  EXPECT_EQ(OpenInvDelete(h, kOIFileReceivables, 999, &buffer, nullptr), nx::kKeyNotFound);
  EXPECT_EQ(corefiles::Reports().size(), 1u);
}

TEST_F(OIHelpers, TwoStationsInsertingGetDifferentIds) {
  // Each station is a process with handles of its own, so the fixture's are closed first and
  // opened again for the checks.
  CloseAll();
  gnrl_.Close();
  ASSERT_TRUE(oitest::InProcesses(2, [](int station) {
    FileHandle gnrl, dtl;
    PEER_CHECK(gnrl.Open(kFileGnrl) == 0);
    PEER_CHECK(dtl.Open(kOIFileReceivables) == 0);
    // n moves on only after a successful insert, so a station that met a lock tries the same
    // invoice again and each one ends with exactly 200 items.
    for (int n = 0; n < 200;) {
      char invoice[16];
      std::snprintf(invoice, sizeof invoice, "S%d-%d", station, n);
      TagOpenInvoice item = Make(Item{.invoice = invoice, .amount = 1});
      int st = OpenInvInsert(nx::kOpInsert, gnrl.get(), dtl.get(), kOIFileReceivables, &item, nullptr);
      if (st == nx::kRecordLocked || st == nx::kFileLocked) continue;  // the other station held the counters
      PEER_CHECK(st == 0);
      ++n;
    }
    dtl.Close();
    gnrl.Close();
    return 0;
  }));
  OpenAll();
  ASSERT_EQ(gnrl_.Open(kFileGnrl), 0);
  std::set<int32_t> ids;
  for (const TagOpenInvoice& it : Items()) ids.insert(it.recordId);
  // Two stations with 200 items each give 400 different ids, and the highest being 400 means that
  // no number was skipped: a try refused by a lock uses none up.
  EXPECT_EQ(ids.size(), 400u);
  EXPECT_EQ(*ids.rbegin(), 400);
  EXPECT_EQ(Stored().receivablesItemId, 400);
}

TEST_F(OIHelpers, CountersHeldElsewhereGiveTheLockStatusUnreportedAndNoItem) {
  Counters(3);
  CloseAll();
  gnrl_.Close();
  Peer holder([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kFileGnrl) == 0);
    IndexValuesRec rec{};
    PEER_CHECK(IndexValuesRead(&rec, nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get()) == 0);
    // L is sent once the lock is held, and the holder then waits for Q. Without this exchange the
    // insert below could run before the lock was taken or after it was released.
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    h.Close();
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  OpenAll();
  ASSERT_EQ(gnrl_.Open(kFileGnrl), 0);
  corefiles::Reports().clear();
  TagOpenInvoice item = Make(Item{.invoice = "6001", .amount = 1});
  EXPECT_EQ(InsertNew(nx::kOpInsert, &item), nx::kRecordLocked);
  // A lock held by another station is an expected state that the caller may try again, so unlike
  // other failures it leaves no report.
  EXPECT_TRUE(corefiles::Reports().empty());
  EXPECT_TRUE(Items().empty());
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
  // Join has waited for the holder to end, so the lock is gone. The id is 4, one above the planted
  // 3, which shows that the refused try did not move the counter.
  ASSERT_EQ(InsertNew(nx::kOpInsert, &item), 0);
  EXPECT_EQ(item.recordId, 4);
}

TEST_F(OIHelpers, PositionSavedAndRestored) {
  // Three items inserted by the program's helper, numbered 1 to 3.
  for (const char* invoice : {"1001", "1002", "1003"}) {
    TagOpenInvoice item = Make(Item{.invoice = invoice, .amount = 10});
    ASSERT_EQ(InsertNew(nx::kOpInsert, &item), 0);
  }
  int16_t h = DtlHdl(kOIFileReceivables);
  NxSetDefaults(h, kOIKeyRecordId, -1);
  char key[255] = {};
  TagOpenInvoice rec{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h, key, &rec, sizeof rec), 0);
  // The position to save is the second of three items in id order.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec), 0);
  int keyPath = -1;
  uint32_t position = 0;
  ASSERT_EQ(DbPosSaveRestore(h, kOIFileReceivables, kDbPosSave, &keyPath, &position), 0);
  EXPECT_EQ(keyPath, kOIKeyRecordId);
  EXPECT_NE(position, 0u);

  // Both the key and the current record are moved away, so the restore has to bring back the two
  // together. The next record is item 3 only if it follows item 2 on the id key.
  NxSetDefaults(h, kOIKeyInvoice, -1);
  ASSERT_EQ(NxRead(nx::kOpGetLast, h, key, &rec, sizeof rec), 0);
  ASSERT_EQ(DbPosSaveRestore(h, kOIFileReceivables, kDbPosRestore, &keyPath, &position), 0);
  ASSERT_EQ(NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec), 0);
  EXPECT_EQ(rec.recordId, 3);
  // An operation that is neither save nor restore is ignored and gives status 0.
  EXPECT_EQ(DbPosSaveRestore(h, kOIFileReceivables, 7, &keyPath, &position), 0);
}

// Adds items through the program's helper for the balance tests. lastId_ runs alongside the
// counter, and as each file has its own counter, a test may Put into one file only: the first item
// of a second file would get id 1 and fail the check on recordId.
class OpenItemTotals : public OIHelpers {
 protected:
  void Put(int file, const char* code, const char* invoice, char type, double amount, int32_t date, int32_t due,
           double discountTaken = 0, char source = kOISourceArAp) {
    TagOpenInvoice d =
        Make(Item{.file = file, .code = code, .invoice = invoice, .type = type, .id = ++lastId_, .date = date,
                  .amount = amount, .discountTaken = discountTaken, .due = due});
    d.source = source;
    // Inserted by the program's own helper: numbered by the counter, with
    // its header.
    ASSERT_EQ(OpenInvInsert(nx::kOpInsert, gnrl_.get(), DtlHdl(file), file, &d, nullptr), 0);
    ASSERT_EQ(d.recordId, lastId_);
  }
  int32_t lastId_ = 0;
};

TEST_F(OpenItemTotals, CustomerBalanceSplitsByDueDateAndOverpaidInvoicesCountAsCurrent) {
  Put(kOIFileReceivables, "ACME", "1001", kOITypeInvoice, 500, 20240110, 20240209, 0, kOISourcePosted);
  Put(kOIFileReceivables, "ACME", "1001", kOITypePayment, 100, 20240201, 0);
  Put(kOIFileReceivables, "ACME", "1002", kOITypeInvoice, 100, 20240115, 20240214);
  Put(kOIFileReceivables, "ACME", "1002", kOITypePayment, 150, 20240202, 0);  // overpaid
  Put(kOIFileReceivables, "ACME", "1003", kOITypeInvoice, 300, 20240220, 20240321);
  Put(kOIFileReceivables, "ACME", "1003", kOITypePayment, 90, 20240225, 0, 10);
  Put(kOIFileReceivables, "BETA", "1004", kOITypeInvoice, 999, 20240228, 20240301);

  int16_t h = DtlHdl(kOIFileReceivables);
  NxSetDefaults(h, kOIKeyRecordId, -1);
  char key[255] = {};
  TagOpenInvoice rec{};
  // The handle is left on the last item by id, so that the checks after the call can show that the
  // totals gave back both its key and its position.
  ASSERT_EQ(NxRead(nx::kOpGetLast, h, key, &rec, sizeof rec), 0);
  uint32_t before = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, h, &before), 0);

  TagCustVend cust{};
  std::memcpy(cust.code, Pad("ACME").data(), kOICodeSize);
  cust.balance = 1000;
  double current = -1, pastDue = -1, latest = -1;
  int32_t latestDate = -1;
  EXPECT_EQ(CustOpenItemTotals(h, &cust, &current, &pastDue, &latest, &latestDate, 20240301), 0);
  // As of 20240301, invoice 1001 has 500 - 100 = 400 open and was due on 20240209, so it is past
  // due. Invoice 1002 was due as well, but at 100 - 150 = -50 it is overpaid and goes to current,
  // next to 300 - 90 - 10 = 200 of invoice 1003, due later.
  EXPECT_DOUBLE_EQ(pastDue, 400);
  EXPECT_DOUBLE_EQ(current, -50 + 200);
  // The latest amount and date come from invoices only: the payment of 20240225 is newer than
  // invoice 1003 but is passed over.
  EXPECT_DOUBLE_EQ(latest, 300);
  EXPECT_EQ(latestDate, 20240220);
  // The posted invoice is in the balance already; the rest is added.
  EXPECT_DOUBLE_EQ(cust.balance, 1000 - 100 + 100 - 150 + 300 - 100);

  int16_t keyPath = -1, lock = 0;
  NxGetDefaults(h, &keyPath, &lock);
  EXPECT_EQ(keyPath, kOIKeyRecordId);
  uint32_t after = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, h, &after), 0);
  EXPECT_EQ(after, before);

  // The last customer's walk ends at the end of the file.
  TagCustVend beta{};
  std::memcpy(beta.code, Pad("BETA").data(), kOICodeSize);
  // A handle of 0 is accepted too. The result is 1 here because no item follows BETA's, whereas
  // ACME's walk stopped at BETA's item and gave 0; so 0 alone does not mean that the user stopped
  // it. Due on 20240301 and seen a day later, the 999 is past due.
  EXPECT_EQ(CustOpenItemTotals(0, &beta, &current, &pastDue, &latest, &latestDate, 20240302), 1);
  EXPECT_DOUBLE_EQ(pastDue, 999);
  EXPECT_DOUBLE_EQ(current, 0);
}

TEST_F(OpenItemTotals, VendorChargesAreInvoicesAndCreditMemos) {
  Put(kOIFilePayables, "V1", "7001", kOITypeInvoice, 200, 20240110, 20240410);
  Put(kOIFilePayables, "V1", "7001", kOITypeCreditMemo, 50, 20240111, 0);
  Put(kOIFilePayables, "V1", "7001", kOITypeDebitMemo, 30, 20240112, 0);
  TagCustVend vend{};
  std::memcpy(vend.code, Pad("V1").data(), kOICodeSize);
  double current = 0, pastDue = 0, latest = 0;
  int32_t latestDate = 0;
  EXPECT_EQ(VendOpenItemTotals(DtlHdl(kOIFilePayables), &vend, &current, &pastDue, &latest, &latestDate, 20240301),
            1);
  // For a vendor the credit memo adds to what is owed and the debit memo takes from it: 200 + 50 -
  // 30 = 220. The invoice is due on 20240410, after the given date, so all of it is current.
  EXPECT_DOUBLE_EQ(current, 220);
  EXPECT_DOUBLE_EQ(pastDue, 0);
  EXPECT_DOUBLE_EQ(vend.balance, 220);
}

TEST_F(OpenItemTotals, AStopAnsweredPutsTheBalanceBack) {
  Put(kOIFileReceivables, "ACME", "1001", kOITypeInvoice, 500, 20240110, 20240209);
  Put(kOIFileReceivables, "ACME", "1002", kOITypeInvoice, 100, 20240115, 20240214);
  struct Case {
    int32_t answer;
    double balance;
    int result;
  };
  // Enter takes "Stop", the first answer; Esc goes on.
  for (const Case& c : {Case{kPkKeyEnter, 1000, 0}, Case{kPkKeyEsc, 1600, 1}}) {
    SCOPED_TRACE(c.answer);
    ScreenRecorder screens({c.answer});
    // A key waiting in the queue is what interrupts the walk and brings up the question, message
    // 1057.
    PkKeyQueue('x');
    TagCustVend cust{};
    std::memcpy(cust.code, Pad("ACME").data(), kOICodeSize);
    cust.balance = 1000;
    double current = 0, pastDue = 0, latest = 0;
    int32_t latestDate = 0;
    // Stopping leaves the balance at its starting 1000, with no part of the items added. Going on
    // adds both invoices, 1000 + 500 + 100 = 1600, and the walk runs to the end of the file.
    EXPECT_EQ(CustOpenItemTotals(DtlHdl(kOIFileReceivables), &cust, &current, &pastDue, &latest, &latestDate,
                                 20240301),
              c.result);
    EXPECT_TRUE(screens.SawMessage(1057)) << screens.All();
    EXPECT_DOUBLE_EQ(cust.balance, c.balance);
  }
}

// Starts from a company folder with the two item files but no header files, since making those is
// the work of the build under test.
class HeaderFiles : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kOIFilePayables, kOIFileReceivables});
  }
  std::vector<TagOpenInvoiceHdr> HeadersOf(int file) { return All<TagOpenInvoiceHdr>(file); }
};

// The items are raw: an older company's, from before its header files.
TEST_F(HeaderFiles, BuiltFromTheItemsOnFileInTheCompanyOrAGivenFolder) {
  TagOpenInvoice d = Make(Item{.invoice = "1001", .id = 1, .amount = 250});
  Insert(kOIFileReceivables, d);
  d = Make(Item{.invoice = "1001", .type = kOITypePayment, .id = 2, .amount = 50});
  Insert(kOIFileReceivables, d);
  d = Make(Item{.invoice = "1002", .id = 3, .amount = 75});
  Insert(kOIFileReceivables, d);

  // No payables items: its header file is made empty.
  ASSERT_EQ(OpenInvHeadersBuild(nullptr), 0);
  EXPECT_TRUE(corefiles::DataFileExists(FilePath(kOIHdrFilePayables)));
  EXPECT_TRUE(HeadersOf(kOIHdrFilePayables).empty());
  auto headers = HeadersOf(kOIHdrFileReceivables);
  // One header is made for each invoice, not for each item: the payment goes into 1001, 250 - 50 =
  // 200, and 1002 keeps its 75.
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_DOUBLE_EQ(headers[0].balance, 200);
  EXPECT_DOUBLE_EQ(headers[1].balance, 75);

  // A folder named without its separator, blanks around it.
  std::string folder = "  " + dir_;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  char path[512];
  // The blanks are trimmed and the missing separator is added, so the path is the folder, exactly
  // one separator and the file name. A null folder stands for the company's own.
  EXPECT_EQ(std::string(OpenInvFolderPath((folder + " ").c_str(), kOIFileReceivables, path, sizeof path)),
            std::string(dir_).append(dir_.back() == '/' ? "" : "/") + FileName(kOIFileReceivables));
  EXPECT_EQ(std::string(OpenInvFolderPath(nullptr, kOIFileReceivables, path, sizeof path)),
            FilePath(kOIFileReceivables));
  ASSERT_EQ(OpenInvHeadersBuild((folder + " ").c_str()), 0);
  // The folder is the same company's, so this build meets the header files of the first one. There
  // are still two headers: a repeated build does not add to what is there.
  EXPECT_EQ(HeadersOf(kOIHdrFileReceivables).size(), 2u);
}

}  // namespace
}  // namespace oitest
