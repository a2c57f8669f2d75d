// Verification of the transaction files: headers without lines and lines
// without a live header go (with the open items they own), receivables lines
// are renumbered, and the open items are made again from their sources in one
// transaction that a failure, a stop or another station's open file leaves
// without effect.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../checkreg_company.h"
#include "builders.h"
#include "transmenu.h"  // the Transactions library's export macro, before its screens
#include "inventory/assembly_screen.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/msglog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "posting/assembly/assembly_lines.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/runs/tran_remove.h"
#include "posting/runs/verify.h"
#include "posting/runs/verify_internal.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "msglogtext.h"
#include "settingstyped.h"

namespace verifytest {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A transaction number and a code in their stored forms.
std::string Number(const char* n) {
  char out[11] = {};
  GLNumberAlign(out, n);
  return std::string(out, 10);
}

std::string Code(const char* c) {
  char out[11] = {};
  CodeStoredForm(out, c, 10);
  return std::string(out, 10);
}

template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The register company (made as File > New makes it, its chart and
// interface accounts typed; parties and service typed by the tests that
// bill): the sound transactions around a fault are typed and saved on their
// screens; the faults the verification mends are written raw, each as a
// damaged or older file leaves it.
class Verify : public regtest::RegisterCompany {
 protected:
  // A deposit from C1 paying 40.00 of its invoice, typed on Deposits by a
  // supervisor; the keys and screens seen.
  static std::string DepositPayingForty() {
    ScreenRecorder keys(cashkeys::Paying(kCashKindDeposit, "C1", "40"));
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    return keys.All();
  }
  static TagBiPoHeader Stored(const TagBiPoHeader& h) {
    return ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize);
  }
  // The document's number as a user types it: its open items carry it so.
  static std::string TypedNumberOf(const TagBiPoHeader& h) { return dockeys::Number(h); }
  // The stored invoice's lines.
  static std::vector<TagBiPoDetail> LinesOf(const TagBiPoHeader& h) {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
      if (std::memcmp(&l, &h, kBiPoHeaderKeySize) == 0) out.push_back(l);
    return out;
  }
  // Planted: the stored invoice line changed in place.
  template <typename F>
  static void ChangeLine(const TagBiPoDetail& line, F change) {
    FileHandle h = company::Opened(kDocInvoiceLineFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &line, kBiPoHeaderKeySize + sizeof line.LineNo);
    TagBiPoDetail stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &stored, sizeof stored), 0);
    change(stored);  // the planted change
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &stored, sizeof stored), 0);  // planted
  }
  // Planted: a stored record of the file deleted by its key path 0.
  template <typename T>
  static void Removed(int file, const T& record, int keySize) {
    FileHandle h = company::Opened(file);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &record, keySize);
    T stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &stored, sizeof stored), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &stored, sizeof stored), 0);  // planted
  }
  // Planted: the item of the id gone from its file, its header kept.
  static void ItemLost(int file, int32_t id) {
    FileHandle h = company::Opened(file);
    NxSetDefaults(h.get(), kOIKeyRecordId, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &id, 4);
    TagOpenInvoice stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &stored, sizeof stored), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &stored, sizeof stored), 0);  // planted
  }
  void TearDown() override {
    NxFaultClear();
    RegisterCompany::TearDown();
  }

  static int Run(int (*family)(const VerifyCancel&, int), int file, int* flag = nullptr) {
    int none = 0;
    VerifyCancel run;
    run.flag = flag ? flag : &none;
    return family(run, file);
  }

  // A journal entry of 21 March saved through the ledger writer, its lines
  // the count asked for; the header as stored.
  static TagGLHeader Entry(int lines = 2) {
    std::vector<build::GLLine> l = {{"1000", kGLSideDebit, 10}};
    for (int i = 1; i < lines; ++i) l.push_back({"4000", kGLSideCredit, i == lines - 1 ? 10.0 - (lines - 2) : 1.0});
    return SavedEntry(l);
  }
  static std::vector<TagLedgerDetail> LinesOf(const TagGLHeader& h) {
    std::vector<TagLedgerDetail> out;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
      if (std::memcmp(&d, &h, kGLTranKeySize) == 0) out.push_back(d);
    return out;
  }
  // Planted: the entry's lines gone, its header kept.
  static void LinesLost(const TagGLHeader& h) {
    for (const TagLedgerDetail& d : LinesOf(h)) Removed(kGLLineFile, d, kGLTranKeySize + 2);
  }
  // Planted: the removal's mark written on the header, its lines left, as
  // an older program stopped in a removal leaves it.
  static void MarkedOnly(const TagGLHeader& h) {
    FileHandle f = company::Opened(kGLHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kGLTranKeySize);
    TagGLHeader stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, f.get(), key, &stored, sizeof stored), 0);
    SetText(stored.reference, "DELETED");
    stored.deletedFlag = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, &stored, sizeof stored), 0);  // planted
  }
  // The entry removed as Transaction Viewing removes it: lines gone, the
  // header kept with the removal's mark.
  static void RemovedKeepingHeader(TagGLHeader h) {
    FileHandle hh = company::Opened(kGLHeaderFile), lh = company::Opened(kGLLineFile);
    PostResult r{};
    TagGLHeader current{};
    ASSERT_EQ(GLTranHeaderCheck(hh.get(), h.journalCode, h.transNumber, &current, &r), 0);
    ASSERT_EQ(GLTranRemove(3, hh.get(), lh.get(), &current, &r), 0);
  }
  // An invoice typed on the receivables screen, then planted: its item lost
  // and its link cleared, as a source that never had an item.
  void WithoutItem(const char* invoice) {
    const TagRecPayHeader h = TypedRecPay(true, 'I', invoice, 100, "4000");
    ASSERT_GT(h.openItemId, 0);
    ItemLost(kOIFileReceivables, h.openItemId);
    Change(kRecHeaderFile, h, sizeof h.transNumber, [](TagRecPayHeader& r) { r.openItemId = 0; });
  }
  // Planted: the transaction's lines numbered from 1 as an older file
  // numbers them, in the order of the accounts given.
  void OlderNumbering(const TagRecPayHeader& h, const std::vector<const char*>& accounts) {
    const std::vector<TagLedgerDetail> lines = RegisterCompany::LinesOf(kRecLineFile, h);
    ASSERT_EQ(lines.size(), accounts.size());
    for (const TagLedgerDetail& l : lines) Removed(kRecLineFile, l, kGLTranKeySize + 2);
    FileHandle f = company::Opened(kRecLineFile);
    for (TagLedgerDetail l : lines) {
      for (size_t i = 0; i < accounts.size(); ++i)
        if (Text(l.account, sizeof l.account) == regtest::Account(accounts[i]))
          l.lineNumber = int16_t(i + 1);
      ASSERT_EQ(NxWrite(nx::kOpInsert, f.get(), nullptr, &l, sizeof l), 0);  // planted
    }
  }
  // An item as another program's posting left it (its callers say which),
  // put with its header.
  static TagOpenInvoice Item(int32_t id, char source, const char* invoice = "1001", double amount = 100) {
    build::OpenItem it;
    it.id = id;
    it.invoice = invoice;
    it.amount = amount;
    TagOpenInvoice d = build::OpenItemRecord(it);  // the other program's item (see above)
    d.source = source;
    FileHandle details = company::Opened(kOIFileReceivables), headers = company::Opened(kOIHdrFileReceivables);
    EXPECT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &d, sizeof d), 0);  // put as it comes
    KyOIHeader oih(kOIHdrFileReceivables, headers.get(), details.get());
    EXPECT_TRUE(oih.Init() && oih.UpdateDtlInsertion(d));
    return d;
  }
  static std::set<int32_t> ItemIds() {
    std::set<int32_t> ids;
    for (const TagOpenInvoice& d : All<TagOpenInvoice>(kOIFileReceivables)) ids.insert(d.recordId);
    return ids;
  }
};

// ---------------------------------------------------------------- the families

TEST_F(Verify, JournalHeadersWithoutLinesAndLinesWithoutALiveHeaderGo) {
  // Entries 1 to 8 saved through the ledger writer (6 with three lines); the
  // faults planted on them.
  std::vector<TagGLHeader> e;
  for (int i = 1; i <= 8; ++i) e.push_back(Entry(i == 6 ? 3 : 2));
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Text(e[7].transNumber, 11), Number("8"));
  LinesLost(e[1]);                          // 2: no lines: goes
  RemovedKeepingHeader(e[2]);               // 3: no lines, but marked: stays
  Removed(kGLHeaderFile, e[4], kGLTranKeySize);  // 5: planted, no header
  Removed(kGLHeaderFile, e[5], kGLTranKeySize);  // 6: planted, no header: the scan goes on after 5
  MarkedOnly(e[7]);                         // 8: marked, with lines: the lines go
  EXPECT_EQ(Run(&VerifyJournal, kGLHeaderFile), 0);

  std::vector<std::string> headers;
  for (const TagGLHeader& h : All<TagGLHeader>(kGLHeaderFile)) headers.push_back(Text(h.transNumber, 11));
  EXPECT_EQ(headers, (std::vector<std::string>{Number("1"), Number("3"), Number("4"), Number("7"), Number("8")}));
  std::vector<std::string> lines;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile)) lines.push_back(Text(d.transNumber, 11));
  EXPECT_EQ(lines, (std::vector<std::string>{Number("1"), Number("1"), Number("4"), Number("4"), Number("7"),
                                             Number("7")}));
  const std::string log = msglogtext::Read();
  for (const char* n : {"2", "5", "6", "8"}) EXPECT_NE(log.find(Number(n)), std::string::npos) << n << "\n" << log;
  for (const char* n : {"3", "4", "7"}) EXPECT_EQ(log.find(Number(n)), std::string::npos) << n << "\n" << log;
}

// A pass's removals are committed in groups: a failed commit keeps none of
// the group, logs none of its removals and ends the family.
TEST_F(Verify, AFailedCommitOfAPassKeepsNoneOfItsRemovals) {
  // Entries 1 to 5 saved through the ledger writer; the faults planted on
  // them.
  std::vector<TagGLHeader> e;
  for (int i = 1; i <= 5; ++i) e.push_back(Entry());
  ASSERT_FALSE(HasFailure());
  LinesLost(e[1]);  // 2: no lines
  LinesLost(e[3]);  // 4: no lines
  Removed(kGLHeaderFile, e[4], kGLTranKeySize);  // 5: planted, no header
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_NE(Run(&VerifyJournal, kGLHeaderFile), 0);
  NxFaultClear();
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 4u);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 6u) << "the line pass did not run";
  const std::string log = msglogtext::Read();
  for (const char* n : {"2", "4", "5"}) EXPECT_EQ(log.find(Number(n)), std::string::npos) << n << "\n" << log;
}

TEST_F(Verify, EveryLineOfAnAssemblyWhoseHeaderWasDeletedGoes) {
  // Three builds of one KIT (a BOLT and a NUT, both in stock) saved on the
  // assembly transactions screen, numbered 1 to 3 as it offers them.
  Parties();
  {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    for (const char* code : {"KIT", "BOLT", "NUT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
    for (const char* code : {"BOLT", "NUT"}) mastertyped::Stock(code, "5", "2");
    mastertyped::Bill("KIT", {{"BOLT", "1"}, {"NUT", "1"}});
    for (int i = 0; i < 3; ++i) {
      ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"KIT\" Enter \"1\" Enter F10 Esc");
      EXPECT_EQ(AssemblyTranEntry(), 0);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    SharedStateGet()->accessLevel = level;
    ASSERT_EQ(All<TagAssmHeader>(kAssemblyHeaderFile).size(), 3u);
    ASSERT_EQ(All<TagAssmDetail>(kAssemblyLineFile).size(), 6u);
  }
  const auto header = [](const char* n) {
    char number[kAssmTranNumberSize] = {};
    AssmTranNumberForm(n, number);
    for (const TagAssmHeader& h : All<TagAssmHeader>(kAssemblyHeaderFile))
      if (Text(h.TranNumber, sizeof h.TranNumber) == number) return h;
    ADD_FAILURE() << "no build " << n;
    return TagAssmHeader{};
  };
  const TagAssmHeader sound = header("1");
  // Planted, as a damaged file or an older program stopped in a delete
  // leaves them (this program deletes the lines with the header's mark):
  // 2's header gone, 3's header marked with its lines left.
  Removed(kAssemblyHeaderFile, header("2"), sizeof sound.TranNumber);
  {
    FileHandle f = company::Opened(kAssemblyHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, header("3").TranNumber, sizeof sound.TranNumber);
    TagAssmHeader stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, f.get(), key, &stored, sizeof stored), 0);
    SetText(stored.Reference, "DELETED");
    ASSERT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, &stored, sizeof stored), 0);  // planted
  }
  EXPECT_EQ(Run(&VerifyAssemblies, kAssemblyHeaderFile), 0);
  std::vector<std::string> left;
  for (const TagAssmDetail& d : All<TagAssmDetail>(kAssemblyLineFile)) left.push_back(Text(d.TranNumber, 11));
  const std::string number = Text(sound.TranNumber, sizeof sound.TranNumber);
  EXPECT_EQ(left, (std::vector<std::string>{number, number}));
  EXPECT_EQ(All<TagAssmHeader>(kAssemblyHeaderFile).size(), 2u) << "the deleted header stays";
}

TEST_F(Verify, AnInvoiceLineTakesItsInvoicesCustomerAndAnEmptyUnpostedInvoiceLosesItsItems) {
  // The ledger on line, as the System Preferences screen sets it.
  settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  Billing();
  const TagBiPoHeader kept = TypedInvoice(0);
  const TagBiPoHeader empty = TypedInvoice(0);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(kept.openItemId, 0);
  ASSERT_GT(empty.openItemId, 0);
  // Planted: the kept invoice's line under another customer, and the other
  // invoice's lines gone while its item stays.
  ChangeLine(LinesOf(kept)[0], [](TagBiPoDetail& l) { CustVendCodeForm(l.CustVendCode, "OTHER"); });
  for (const TagBiPoDetail& l : LinesOf(empty)) Removed(kDocInvoiceLineFile, l, kBiPoHeaderKeySize + 2);
  EXPECT_EQ(Run(&VerifyDocuments, kDocInvoiceHeaderFile), 0);
  ASSERT_FALSE(LinesOf(kept).empty());
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
    EXPECT_EQ(Text(l.CustVendCode, 11), Code("C1")) << l.LineNo;
  ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u);
  EXPECT_EQ(ItemIds(), (std::set<int32_t>{kept.openItemId}));
  EXPECT_EQ(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables).size(), 1u);
  // The ledger entry its save wrote goes with it; the kept invoice's stays.
  ASSERT_GT(empty.glTranKey, 0);
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) {
    if (g.tranKey == empty.glTranKey) {
      EXPECT_TRUE(GLIsDeleted(g)) << "the emptied invoice's ledger entry";
    }
    if (g.tranKey == kept.glTranKey) {
      EXPECT_FALSE(GLIsDeleted(g)) << "the kept invoice's ledger entry";
    }
  }
}

TEST_F(Verify, AnEmptyReceivablesTransactionLosesItsOpenItemOnlyWhileUnposted) {
  // Invoices U1 and P1 typed and saved on the receivables screen, P1 marked
  // posted as only a conversion carries one.
  Parties();
  const TagRecPayHeader unposted = TypedRecPay(true, 'I', "U1", 100, "4100");
  TagRecPayHeader posted = TypedRecPay(true, 'I', "P1", 100, "4100");
  ASSERT_FALSE(HasFailure());
  recpaykeys::MarkedPosted(kRecHeaderFile, &posted);
  ASSERT_GT(unposted.openItemId, 0);
  ASSERT_GT(posted.openItemId, 0);
  // Planted: both headers' lines gone, their items kept.
  for (const TagRecPayHeader& h : {unposted, posted})
    for (const TagLedgerDetail& l : RegisterCompany::LinesOf(kRecLineFile, h)) Removed(kRecLineFile, l, kGLTranKeySize + 2);
  ASSERT_TRUE(All<TagLedgerDetail>(kRecLineFile).empty());
  EXPECT_EQ(Run(&VerifyRecPay, kRecHeaderFile), 0);
  EXPECT_TRUE(All<TagRecPayHeader>(kRecHeaderFile).empty());
  EXPECT_EQ(ItemIds(), (std::set<int32_t>{posted.openItemId}));
  const std::vector<TagOpenInvoiceHdr> headers = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(Text(headers[0].invoiceNumber, 11), Code("P1"));
}

TEST_F(Verify, ReceivablesLinesAreRenumberedFromTheLastWithTheControlLineFirst) {
  // Invoices R3 and R4 typed on the receivables screen, each with its
  // control line on 1200 and a line on 4000.
  Parties();
  const TagRecPayHeader r3 = TypedRecPay(true, 'I', "R3", 100, "4000");
  const TagRecPayHeader r4 = TypedRecPay(true, 'I', "R4", 100, "4000");
  ASSERT_FALSE(HasFailure());
  // Planted: their lines as an older file numbers them, from 1, R4's
  // control line not first.
  OlderNumbering(r3, {"1200", "4000"});
  OlderNumbering(r4, {"4000", "1200"});
  EXPECT_EQ(Run(&VerifyRecPay, kRecHeaderFile), 0);
  std::vector<std::pair<std::string, int>> got;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kRecLineFile)) {
    const char* tran = std::memcmp(d.transNumber, r3.transNumber, sizeof r3.transNumber) == 0 ? "R3" : "R4";
    got.emplace_back(Text(d.account, 11).substr(0, 4) + "/" + tran, d.lineNumber);
  }
  const std::vector<std::pair<std::string, int>> want = {{"1200/R3", 0}, {"4000/R3", 7}, {"1200/R4", 0}, {"4000/R4", 6}};
  EXPECT_EQ(got, want);
}

TEST_F(Verify, WithoutTheInterfaceRecordNoHeaderIsTouched) {
  // U1 and R3 typed on the receivables screen.
  Parties();
  const TagRecPayHeader u1 = TypedRecPay(true, 'I', "U1", 100, "4000");
  const TagRecPayHeader r3 = TypedRecPay(true, 'I', "R3", 100, "4000");
  ASSERT_FALSE(HasFailure());
  // Planted: U1's lines gone (the header pass is skipped), R3's numbered as
  // an older file numbers them, and the interface record gone as in an
  // older company.
  for (const TagLedgerDetail& l : RegisterCompany::LinesOf(kRecLineFile, u1)) Removed(kRecLineFile, l, kGLTranKeySize + 2);
  OlderNumbering(r3, {"4000", "1200"});
  DeletePref(kPrefKeyInterface);
  EXPECT_EQ(Run(&VerifyRecPay, kRecHeaderFile), 0);
  EXPECT_EQ(All<TagRecPayHeader>(kRecHeaderFile).size(), 2u);
  std::vector<int> numbers;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kRecLineFile)) numbers.push_back(d.lineNumber);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
}

TEST_F(Verify, CashLinesWithoutAHeaderGoWithTheirOpenItems) {
  // An invoice of 100.00 typed on the receivables screen and a deposit
  // paying 40.00 of it typed on Deposits.
  Parties();
  const TagRecPayHeader invoice = TypedRecPay(true, 'I', "I1", 100, "4100");
  {
    const std::string keys = DepositPayingForty();
    ASSERT_EQ(CashLines().size(), 1u) << keys;
    ASSERT_GT(CashLines()[0].openItemId, 0) << keys;
  }
  ASSERT_EQ(ItemIds().size(), 2u);
  const TagCashHeader paying = All<TagCashHeader>(kCashHeaderFile).at(0);
  // A check to a ledger payee typed on Checks.
  const TagCashHeader check = TypedCash(kCashKindCheck, "25", {{"4000", "25"}});
  ASSERT_FALSE(HasFailure());
  // Planted: the deposit's header gone, its line and item left; and the
  // check's lines gone, its header left.
  Removed(kCashHeaderFile, paying, kCashKeySize);
  for (const TagCashDetail& l : CashLinesOf(check)) Removed(kCashLineFile, l, kCashKeySize + 2);
  EXPECT_EQ(Run(&VerifyCash, kCashHeaderFile), 0);
  EXPECT_TRUE(All<TagCashDetail>(kCashLineFile).empty());
  EXPECT_TRUE(All<TagCashHeader>(kCashHeaderFile).empty());
  EXPECT_EQ(ItemIds(), (std::set<int32_t>{invoice.openItemId}));
  const std::vector<TagOpenInvoiceHdr> headers = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_DOUBLE_EQ(headers[0].balance, 100) << "the payment taken off the invoice's header";
}

TEST_F(Verify, AFileAnotherProcessHoldsOpenIsReportedAndNothingChanges) {
  Billing();
  const TagBiPoHeader h = TypedInvoice(0);
  ASSERT_FALSE(HasFailure());
  // Planted: its line under another customer.
  ChangeLine(LinesOf(h)[0], [](TagBiPoDetail& l) { CustVendCodeForm(l.CustVendCode, "OTHER"); });
  const std::string path = FilePath(kDocInvoiceHeaderFile);
  NxIdle();
  Peer peer([path](Peer& self) {
    int16_t handle = 0;
    PEER_CHECK(NxOpen(&handle, path.c_str(), nx::kModeNormal) == 0);
    self.Send('o');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  EXPECT_EQ(Run(&VerifyDocuments, kDocInvoiceHeaderFile), nx::kFileLocked);
  EXPECT_EQ(Text(All<TagBiPoDetail>(kDocInvoiceLineFile)[0].CustVendCode, 11), Code("OTHER"));
  peer.Send('x');
  EXPECT_EQ(peer.Join(), 0);
}

// ---------------------------------------------------------------- the open-item rebuild

class Rebuild : public Verify {
 protected:
  void SetUp() override {
    Verify::SetUp();
    if (HasFatalFailure()) return;
    Billing();
    // Invoices typed and saved, each with its item: KEPT first (the deposit
    // below pays it), LOST whose item is lost (planted), POSTED marked posted
    // as only a conversion carries one, GONE marked deleted with its item
    // left (planted).
    kept_ = TypedInvoice(0);
    lost_ = TypedInvoice(0);
    const TagBiPoHeader posted = TypedInvoice(0);
    const TagBiPoHeader gone = TypedInvoice(0);
    ASSERT_FALSE(HasFailure());
    ItemLost(kOIFileReceivables, lost_.openItemId);
    docsessiontest::MarkedPosted(posted);
    Change(kDocInvoiceHeaderFile, gone, kBiPoHeaderKeySize, [](TagBiPoHeader& h) { h.deleted = 'Y'; });
    // A receivables invoice typed and saved, and a deposit paying 40.00 of
    // KEPT typed on Deposits.
    r1_ = TypedRecPay(true, 'I', "R1", 50, "4000");
    {
      const std::string keys = DepositPayingForty();
      const std::vector<TagCashDetail> lines = CashLines();
      ASSERT_EQ(lines.size(), 1u) << keys;
      cashItem_ = lines[0].openItemId;
      ASSERT_GT(cashItem_, 0) << keys;
    }
    // Items a posting left whose sources are gone: another program's.
    for (auto [id, source] : {std::pair{600, kOISourcePosted}, {601, kOISourcePostedF}, {602, 'O'}})
      carried_.push_back(Item(id, source, "OLD", id / 10.0));
    wanted_ = {lost_.openItemId, kept_.openItemId, 600, 601, 602, r1_.openItemId, cashItem_};
  }
  // Everything a rebuild may change, byte for byte.
  static std::string Snapshot() {
    std::string s;
    const auto add = [&s](const auto& records) {
      for (const auto& r : records) s.append(reinterpret_cast<const char*>(&r), sizeof r);
      s += '|';
    };
    add(All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId));
    add(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables));
    add(All<TagBiPoHeader>(kDocInvoiceHeaderFile));
    add(All<TagRecPayHeader>(kRecHeaderFile));
    add(All<TagCashDetail>(kCashLineFile));
    return s;
  }
  // A rebuild that finds a key waiting at the nth look, answered with stop
  // (1) or go on (0).
  static int RunKeyAt(int nth, int answer, int* flag) {
    keyChecks_ = 0;
    keyAt_ = nth;
    answer_ = answer;
    VerifyCancel run;
    run.flag = flag;
    run.pending = [] { return ++keyChecks_ == keyAt_; };
    run.poll = [](TagForm*, int*) { return answer_; };
    return OpenItemsRebuild(run, kOIFileReceivables);
  }
  std::vector<TagOpenInvoice> carried_;
  TagBiPoHeader kept_{}, lost_{};
  TagRecPayHeader r1_{};
  int32_t cashItem_ = 0;
  std::set<int32_t> wanted_;  // the items a rebuild leaves
  static inline int keyChecks_ = 0, keyAt_ = 0, answer_ = 0;
};

TEST_F(Rebuild, ItemsOfUnpostedSourcesAreMadeAgainAndPostedOnesCarriedOver) {
  EXPECT_EQ(Run(&OpenItemsRebuild, kOIFileReceivables), 0);
  EXPECT_EQ(ItemIds(), wanted_);
  bool lostMade = false;
  for (const TagOpenInvoice& d : All<TagOpenInvoice>(kOIFileReceivables)) {
    for (const TagOpenInvoice& c : carried_)
      if (c.recordId == d.recordId) {
        EXPECT_EQ(std::memcmp(&c, &d, sizeof d), 0) << d.recordId;
      }
    if (d.recordId == lost_.openItemId) {
      lostMade = true;
      char typed[11];
      EXPECT_EQ(Text(d.invoiceNumber, 11), OIInvoiceNumberPut(typed, TypedNumberOf(lost_)));
      EXPECT_EQ(d.source, kOISourceBilling);
      EXPECT_EQ(d.type, kOITypeInvoice);
      EXPECT_EQ(d.amount, 100);
      EXPECT_EQ(d.discountAvailable, 0);
    }
  }
  EXPECT_TRUE(lostMade);
  EXPECT_EQ(Stored(lost_).openItemId, lost_.openItemId);
  const std::string log = msglogtext::Read();
  EXPECT_NE(log.find("invoice " + TypedNumberOf(lost_) + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("invoice " + TypedNumberOf(kept_) + "\n"), std::string::npos) << "found on file: not made again\n" << log;

  // The headers are what a build from the rebuilt items gives: one per
  // invoice (LOST, KEPT with its payment, OLD, R1).
  const std::vector<TagOpenInvoiceHdr> rebuilt = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  EXPECT_EQ(rebuilt.size(), 4u);
  ASSERT_EQ(OpenInvHeaderFileBuild(kOIHdrFileReceivables, nullptr), 0);
  const std::vector<TagOpenInvoiceHdr> built = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  ASSERT_EQ(built.size(), rebuilt.size());
  for (size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(Text(built[i].invoiceNumber, 11), Text(rebuilt[i].invoiceNumber, 11));
    EXPECT_EQ(built[i].balance, rebuilt[i].balance) << Text(built[i].invoiceNumber, 11);
    EXPECT_EQ(built[i].mainRecordId, rebuilt[i].mainRecordId);
  }
}

TEST_F(Rebuild, ASourceThatNeverHadAnItemGetsAFreshId) {
  // Planted: unposted transactions without their items.
  WithoutItem("R2");
  WithoutItem("R3");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Run(&OpenItemsRebuild, kOIFileReceivables), 0);
  std::set<int32_t> links;
  for (const TagRecPayHeader& h : All<TagRecPayHeader>(kRecHeaderFile)) links.insert(h.openItemId);
  EXPECT_EQ(links.size(), 3u);
  EXPECT_EQ(links.count(0), 0u);
  for (int32_t id : links) EXPECT_EQ(ItemIds().count(id), 1u) << id;
}

TEST_F(Rebuild, AFailedInstallOrAStopLeavesTheItemsTheirHeadersAndEverySource) {
  // Every link is lost, so that a rebuild would change each source.
  for (const TagOpenInvoice& d : All<TagOpenInvoice>(kOIFileReceivables))
    if (d.source != kOISourcePosted && d.source != kOISourcePostedF && d.source != 'O') {
      FileHandle h = company::Opened(kOIFileReceivables);
      NxSetDefaults(h.get(), kOIKeyRecordId, -1);
      char kb[255] = {};
      std::memcpy(kb, &d.recordId, 4);
      TagOpenInvoice stored{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &stored, sizeof stored), 0);
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &stored, sizeof stored), 0);  // planted: the link lost
    }
  const std::string before = Snapshot();

  ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultCommit, 1, nx::kIoError), 0);
  EXPECT_NE(Run(&OpenItemsRebuild, kOIFileReceivables), 0);
  NxFaultClear();
  EXPECT_EQ(Snapshot(), before) << "a failed commit of the install";

  int flag = 0;
  EXPECT_EQ(RunKeyAt(3, 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(keyChecks_, 3);
  EXPECT_EQ(Snapshot(), before) << "a stop at the third source";
  EXPECT_FALSE(NxExists((std::string(DataPath()) + "/ZORAROP.NEW").c_str()) == nx::kOk);
}

TEST_F(Rebuild, AProcessKilledAtTheInstallLeavesEverythingAsItWas) {
  WithoutItem("R2");
  ASSERT_FALSE(HasFailure());
  const std::string before = Snapshot();
  NxIdle();
  Peer peer([](Peer&) {
    NxFaultSet(nullptr, nx::kFaultCommit, 1, nx::kFaultKill);
    int flag = 0;
    VerifyCancel run;
    run.flag = &flag;
    OpenItemsRebuild(run, kOIFileReceivables);
    return 1;  // not reached: the commit kills the process
  });
  EXPECT_NE(peer.Join(), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_NE(NxExists((std::string(DataPath()) + "/ZORAROP.NEW").c_str()), nx::kOk);
}

TEST_F(Rebuild, AKeyAnsweredNoStartsTheRebuildAgain) {
  int flag = 0;
  EXPECT_EQ(RunKeyAt(2, 0, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(ItemIds(), wanted_);
}

TEST_F(Verify, ThePayablesSideIsRebuiltFromReceivingsAndPayablesTransactions) {
  // A receiving of eight P1 at their last cost of 10.00 from V1 typed on
  // its window with the vendor's number as its reference, its item lost
  // (planted).
  Parties();
  PartAtTen();
  const TagBiPoHeader receiving = TypedReceiving("V1", "THEIRS", dockeys::Row("P1", 8));
  ASSERT_FALSE(HasFailure());
  ASSERT_STREQ(receiving.yourRef, "THEIRS");
  ASSERT_DOUBLE_EQ(receiving.total, 80);
  ASSERT_GT(receiving.openItemId, 0);
  ItemLost(kOIFilePayables, receiving.openItemId);
  // A vendor's credit memo typed and saved, its item lost (planted).
  const TagRecPayHeader memo = TypedRecPay(false, 'C', "P1", 15, "5000");
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(memo.openItemId, 0);
  ItemLost(kOIFilePayables, memo.openItemId);
  EXPECT_EQ(Run(&OpenItemsRebuild, kOIFilePayables), 0);
  std::map<int32_t, TagOpenInvoice> items;
  for (const TagOpenInvoice& d : All<TagOpenInvoice>(kOIFilePayables)) items[d.recordId] = d;
  ASSERT_EQ(items.size(), 2u);
  char theirs[11];
  EXPECT_EQ(Text(items[receiving.openItemId].invoiceNumber, 11), OIInvoiceNumberPut(theirs, "THEIRS"))
      << "a receiving's item carries the vendor's number as a typed invoice number is kept";
  EXPECT_EQ(items[receiving.openItemId].type, kOITypeInvoice);
  EXPECT_EQ(items[receiving.openItemId].amount, 80);
  const TagOpenInvoice& made = items[memo.openItemId];
  EXPECT_EQ(made.type, kOITypeCreditMemo);
  EXPECT_EQ(made.amount, 15);
  EXPECT_EQ(made.precedence, KyOIHeader::GetPrecedence(kOIFilePayables, made.kind));
  EXPECT_EQ(All<TagOpenInvoiceHdr>(kOIHdrFilePayables).size(), 2u);
  EXPECT_TRUE(ItemIds().empty()) << "the receivables side is not touched";
}

// ---------------------------------------------------------------- items built from sources

TEST(VerifyItems, DocumentPartsAndCashLinesGiveTheirTypesAndSigns) {
  TagBiPoHeader h{};
  h.docType = kDocTypeInvoice;
  SetText(h.docNumber, Code("D1"));
  SetText(h.advRef, "ADV");
  h.total = 300;
  h.advPayment = 75;
  h.taxableTotal2 = 1000;
  const struct {
    int kind, part;
    char type, sort;
    double amount;
  } docs[] = {{4, 0, 'I', '1', 300}, {5, 0, 'C', '3', 300}, {2, 0, 'I', '1', 300},
              {3, 0, 'D', '2', 300}, {4, 1, 'P', '4', 75}};
  for (const auto& c : docs) {
    const TagOpenInvoice d = OpenItemFromDocument(h, c.kind, c.part, kOIFileReceivables);
    EXPECT_EQ(d.type, c.type) << c.kind << "/" << c.part;
    EXPECT_EQ(d.kind, c.sort) << c.kind << "/" << c.part;
    EXPECT_EQ(d.amount, c.amount) << c.kind << "/" << c.part;
    EXPECT_EQ(d.discountAvailable, 0) << "the percent read is the item's own, still zero";
    EXPECT_EQ(d.source, kOISourceBilling);
  }
  EXPECT_EQ(Text(OpenItemFromDocument(h, 4, 1, kOIFileReceivables).reference2, 11), "ADV");

  const struct {
    char kind, mode, payee;
    double amount;
    char type;
    double want, wantDiscount;
  } cash[] = {
      {'A', 'M', 'C', 20, 'D', 20, 0},  {'A', 'M', 'C', -20, 'C', 20, 0}, {'A', 'M', 'V', -20, 'D', 20, 0},
      {'A', 'M', 'V', 20, 'C', 20, 0},  {'R', 'D', 'C', 20, 'P', 20, 2},  {'R', 'D', 'V', 20, 'P', -20, -2},
      {'P', 'M', 'C', 20, 'P', -20, -2}, {'P', 'M', 'V', 20, 'P', 20, 2},
  };
  for (const auto& c : cash) {
    TagCashHeader ch{};
    ch.kind = c.kind;
    ch.checkMode = c.mode;
    ch.payeeType = c.payee;
    ch.transDate = 20240301;
    TagCashDetail l{};
    l.amount = c.amount;
    l.discount = 2;
    const TagOpenInvoice d = OpenItemFromCashLine(ch, l, kOIFileReceivables);
    EXPECT_EQ(d.type, c.type) << c.kind << c.mode << c.payee << c.amount;
    EXPECT_EQ(d.amount, c.want) << c.kind << c.mode << c.payee << c.amount;
    EXPECT_EQ(d.discountTaken, c.wantDiscount) << c.kind << c.mode << c.payee << c.amount;
    EXPECT_EQ(d.dueDate, 20240301);
    EXPECT_EQ(d.source, kOISourceCash);
  }
}

}  // namespace verifytest
