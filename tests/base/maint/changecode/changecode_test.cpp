// Change code over a company with records of the old code in every file
// that copies it: which files move, which stay, and that a failure anywhere
// leaves every file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/statuswin.h"
#include "corefiles.h"
#include "maint/changecode/changecode_rewrite.h"
#include "maint/changecode/changecode_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/product_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "maint/service/service_screen.h"
#include "core/datafiles.h"
#include "core/codekeys.h"

namespace changecodetest {

using Rec = std::vector<uint8_t>;
// Every record of every file, in key 0 order.
using Snapshot = std::map<int, std::vector<Rec>>;

constexpr int kCV = 11;    // bytes of a customer or vendor code
constexpr int kItem = 15;  // of a product or service code

std::string FieldText(const Rec& r, int offset, int bytes) {
  if (offset + bytes > int(r.size())) return "";
  const char* p = reinterpret_cast<const char*>(r.data() + offset);
  std::string s(p, strnlen(p, bytes - 1));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void PutCode(Rec& r, int offset, const char* code, int bytes) {
  PkTextPadCopy(reinterpret_cast<char*>(r.data() + offset), code, bytes - 1);
}

std::vector<const CodeRewriteEntry*> Entries(const CodeRewriteEntry* table) {
  std::vector<const CodeRewriteEntry*> out;
  for (const CodeRewriteEntry* e = table; e->fileNumber; ++e) out.push_back(e);
  return out;
}

// The texts written into status windows, with the window's status id.
struct StatusText {
  int statusId;
  int row;
  std::string text;
};
std::vector<StatusText> g_status;
void StatusHook(int row, const char* text) {
  const StatusWindowRec* w = StatusWindowTop();
  g_status.push_back({w ? w->statusId : 0, row, text});
}

// Whether a transaction is open: a box shown then waits for a key with the
// company's files held.
bool TxnOpen() {
  const int16_t st = NxBegin();
  if (st == nx::kOk) NxAbort();
  return st == nx::kTransactionActive;
}
int g_reportsInTxn = 0;
void CaptureOutsideTxn(const DbErrorReport& r) {
  g_reportsInTxn += TxnOpen();
  corefiles::Capture(r);
}
class TxnProbe : public ScreenRecorder {
 public:
  int32_t ReadKey() override {
    waitsInTxn += TxnOpen();
    return ScreenRecorder::ReadKey();
  }
  int waitsInTxn = 0;
};

class ChangeCodeTest : public company::CompanyFolder {
 protected:
  // A company made by File > New with what the customer and vendor screens
  // ask for: the sales accounts (typed by the item company), a tax code and
  // terms.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Change Code Test Company");
    if (HasFatalFailure()) return;
    mastertyped::Accounts({{"2200", "Sales tax", "L"}});
    mastertyped::Tax("ST", "2200", "0");
    mastertyped::Terms("N30", "Net 30", 30);
    users::Opened();
    std::set<int> files = {kCustomerFile, kVendorFile, kProductFile, kServiceFile};
    for (auto* e : Entries(kCustVendRewrites)) files.insert(e->fileNumber);
    for (auto* e : Entries(kProdServRewrites)) files.insert(e->fileNumber);
    for (int f : files) {
      if (!FileExists(nullptr, f)) {
        ASSERT_EQ(FileCreate(f, 0, nullptr, nullptr, nullptr), 0) << kDataFiles[f].name;
      }
    }
    files_ = files;
    g_status.clear();
  }
  void TearDown() override {
    NxFaultClear();
    StatusWindowSetHook(nullptr);
    CompanyFolder::TearDown();
  }

  // Records of every file the rewrite walks, as bytes at its table's offsets:
  // the table itself is under test, so no screen writes them.
  Rec Blank(int file) const { return Rec(kDataFiles[file].recordLength, 0); }
  void Put(int file, const Rec& r) {
    FileHandle h;
    ASSERT_EQ(h.Open(file), 0);
    Rec copy = r;
    EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, copy.data(), int(copy.size())), 0) << kDataFiles[file].name;
  }
  // A record of the file with code at offset; more sets other bytes.
  void PutWith(int file, int offset, const char* code, int bytes, const std::function<void(Rec&)>& more = nullptr) {
    Rec r = Blank(file);
    PutCode(r, offset, code, bytes);
    if (more) more(r);
    Put(file, r);
  }
  std::vector<Rec> All(int file) {
    std::vector<Rec> out;
    FileHandle h;
    if (h.Open(file) != 0) return out;
    uint8_t key[256] = {};
    Rec buf(4096);
    for (int16_t st = NxRead(nx::kOpGetFirst, h.get(), key, buf.data(), 4096); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, buf.data(), 4096))
      out.emplace_back(buf.begin(), buf.begin() + NxLastLength(h.get()));
    h.Close();
    return out;
  }
  Snapshot Take() {
    Snapshot s;
    for (int f : files_) s[f] = All(f);
    return s;
  }
  // How many records of the file hold code at offset.
  int Count(int file, int offset, int bytes, const std::string& code) {
    int n = 0;
    for (const Rec& r : All(file)) n += FieldText(r, offset, bytes) == code;
    return n;
  }

  // A customer, vendor or service typed on its screen.
  void Master(int file, const char* code, const char* name) {
    if (file == kServiceFile) {
      mastertyped::Service(code, {{kServFieldDescription, name}});
      return;
    }
    const bool customer = file == kCustomerFile;
    mastertyped::Party(customer, code,
                       {{kCVFieldName, name},
                        {customer ? kCFieldTax : kVFieldTax, "ST"},
                        {customer ? kCFieldTerms : kVFieldTerms, "N30"}});
    ASSERT_EQ(Count(file, 0, kCV, code), 1) << code;
  }
  // A product with its two alternatives, put directly: it names itself or
  // codes not on file, which the product screen refuses.
  void Product(const char* code, const char* alt1, const char* alt2) {
    Rec r = Blank(kProductFile);
    PutCode(r, 0, code, kItem);
    PutCode(r, offsetof(TagProduct, altProductCodes), alt1, kItem);
    PutCode(r, offsetof(TagProduct, altProductCodes) + kItem, alt2, kItem);
    Put(kProductFile, r);
  }
  // The caller's handle, standing on the master record.
  FileHandle OpenOn(int file, const char* code) {
    FileHandle h = company::Opened(file);
    Rec r(4096);
    EXPECT_EQ(CodeChangeReadMaster(file, h.get(), code, r.data()), 0);
    return h;
  }

  // One record of the code in every file of the customer/vendor table, two
  // where rows of one code follow each other on a key, a lower-case one in
  // a generic and in a key-ordered file of each kind, and a cash header and
  // a recurring one of each payee kind.
  void CustVendFixture() {
    Master(kCustomerFile, "A", "Alpha Customer");
    Master(kCustomerFile, "Z", "Zed Customer");
    Master(kVendorFile, "A", "Alpha Vendor");
    // Raw: the table's files at its offsets, as Blank says.
    for (auto* e : Entries(kCustVendRewrites)) {
      const int f = e->fileNumber;
      if (f == kCashHeaderFile || f == kRecurCashHeaderFile || f == kProductFile) continue;
      PutWith(f, e->codeOffset, "A", kCV);
      if (f == kCustHistoryFile || f == kVendHistoryFile || f == kCustAddressFile || f == kVendAddressFile)
        PutWith(f, e->codeOffset, "A", kCV, [](Rec& r) { r[kSpareByte] = '2'; });
      if (f == kVendPaymentFile) PutWith(f, 0, "A", kCV, [](Rec& r) { r[11] = 7; });
      // Transaction number "\0L": a key of its own.
      if (f == kRecHeaderFile || f == kPayHeaderFile) PutWith(f, e->codeOffset, "a", kCV, [](Rec& r) { r[1] = 'L'; });
      if (f == kCustAddressFile || f == kVendAddressFile) PutWith(f, 0, "a", kCV);
    }
    for (int f : {kCashHeaderFile, kRecurCashHeaderFile})
      for (char payee : {kCashPayeeCustomer, kCashPayeeVendor})
        PutWith(f, 49, "A", kCV, [payee](Rec& r) {
          r[offsetof(TagCashHeader, payeeType)] = payee;
          r[7] = payee;  // transaction numbers of their own
        });
    // Planted: a product of vendor codes twice and of one not on file.
    Rec p = Blank(kProductFile);
    PutCode(p, 0, "PV", kItem);
    for (int i = 0; i < 3; ++i) PutCode(p, offsetof(TagProduct, vendorCodes) + i * kCV, i == 2 ? "a" : "A", kCV);
    Put(kProductFile, p);
  }

  // Customer A to B, or vendor A to B.
  void KindMoves(int master);

  static constexpr int kSpareByte = 60;  // in no unique key of those files
  std::set<int> files_;
  std::unique_ptr<ScreenRecorder> keys_;
};

// Customer A to B, and vendor A to B: every file of the kind moves (both
// rows of a code that follow each other on a key), the other kind's files
// and master stay, cash headers (recurring too) follow their payee kind, and a lower-case
// "a" moves in a generic file but not in a key-ordered one.
void ChangeCodeTest::KindMoves(int master) {
  {
    CustVendFixture();
    const uint8_t kind = master == kCustomerFile ? kCodeKindFirst : kCodeKindSecond;
    const int other = master == kCustomerFile ? kVendorFile : kCustomerFile;
    FileHandle h = OpenOn(master, "A");
    ASSERT_EQ(CodeChangeApply(master, h.get(), "A", "B"), CodeChangeResult::kDone);
    h.Close();

    for (auto* e : Entries(kCustVendRewrites)) {
      const int f = e->fileNumber;
      SCOPED_TRACE(kDataFiles[f].name);
      if (f == kCashHeaderFile || f == kRecurCashHeaderFile) continue;
      if (f == kProductFile) {
        const Rec p = All(kProductFile).at(0);
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(FieldText(p, offsetof(TagProduct, vendorCodes) + i * kCV, kCV), kind == kCodeKindSecond ? "B" : (i == 2 ? "a" : "A"));
        continue;
      }
      const bool moves = e->kinds & kind;
      const int rows = int(All(f).size());
      const bool keyOrdered = f == kCustAddressFile || f == kVendAddressFile || f == kVendPaymentFile;
      const int lower = Count(f, e->codeOffset, kCV, "a");
      EXPECT_EQ(Count(f, e->codeOffset, kCV, "A"), moves ? 0 : rows - lower);
      EXPECT_EQ(Count(f, e->codeOffset, kCV, "B"), moves ? rows - lower : 0);
      if (f == kRecHeaderFile || f == kPayHeaderFile) {
        EXPECT_EQ(lower, moves ? 0 : 1) << "generic: any case";
      }
      if (keyOrdered && f != kVendPaymentFile) {
        EXPECT_EQ(lower, 1) << "key-ordered: this case only";
      }
    }
    for (int f : {kCashHeaderFile, kRecurCashHeaderFile})
      for (const Rec& c : All(f)) {
        const bool own = c[offsetof(TagCashHeader, payeeType)] ==
                         (master == kCustomerFile ? kCashPayeeCustomer : kCashPayeeVendor);
        EXPECT_EQ(FieldText(c, 49, kCV), own ? "B" : "A") << kDataFiles[f].name;
      }
    EXPECT_EQ(Count(master, 0, kCV, "A"), 0);
    EXPECT_EQ(Count(master, 0, kCV, "B"), 1);
    const Rec moved = All(master).at(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), 11), std::string("B         \0", 11))
        << "padded as the old code was";
    EXPECT_EQ(Count(other, 0, kCV, "A"), 1);
  }
}

TEST_F(ChangeCodeTest, CustomerCodeMovesInEveryFileOfItsKind) { KindMoves(kCustomerFile); }
TEST_F(ChangeCodeTest, VendorCodeMovesInEveryFileOfItsKind) { KindMoves(kVendorFile); }


TEST_F(ChangeCodeTest, ProductCodeMovesWithTheAlternativesOfEveryProduct) {
  Product("P", "X", "P");   // names itself
  Product("R", "P", "X");
  Product("S", "X", "p");
  Master(kServiceFile, "SV1", "A service");
  for (auto* e : Entries(kProdServRewrites)) PutWith(e->fileNumber, e->codeOffset, "P", kItem);
  // A component besides the assembly's own code, a product's own
  // alternatives besides another's, two transactions of one product.
  PutWith(kAssemblyFile, 0, "X", kItem, [](Rec& r) { PutCode(r, 17, "P", kItem); });
  PutWith(kProductAltFile, 0, "P", kItem, [](Rec& r) { PutCode(r, 17, "X", kItem); });
  PutWith(kProductHistoryFile, 0, "P", kItem, [](Rec& r) { r[31] = 9; });
  FileHandle h = OpenOn(kProductFile, "P");
  ASSERT_EQ(CodeChangeApply(kProductFile, h.get(), "P", "Q"), CodeChangeResult::kDone);
  h.Close();

  for (auto* e : Entries(kProdServRewrites)) {
    SCOPED_TRACE(kDataFiles[e->fileNumber].name);
    const bool moves = e->kinds & kCodeKindFirst;
    EXPECT_EQ(Count(e->fileNumber, e->codeOffset, kItem, "P"), moves ? 0 : 1);
  }
  EXPECT_EQ(Count(kAssemblyFile, 0, kItem, "Q"), 1);
  EXPECT_EQ(Count(kAssemblyFile, 17, kItem, "Q"), 1);
  EXPECT_EQ(Count(kProductHistoryFile, 0, kItem, "Q"), 2);
  EXPECT_EQ(Count(kPhysicalCountFile, 0, kItem, "Q"), 1);
  EXPECT_EQ(Count(kProductAltFile, 0, kItem, "Q"), 1);
  EXPECT_EQ(Count(kUDFServiceFile, 0, kItem, "P"), 1) << "a service file";

  std::map<std::string, Rec> products;
  for (const Rec& r : All(kProductFile)) products[FieldText(r, 0, kItem)] = r;
  ASSERT_EQ(products.count("P"), 0u);
  ASSERT_EQ(products.count("Q"), 1u);
  const int alt = offsetof(TagProduct, altProductCodes);
  EXPECT_EQ(FieldText(products["Q"], alt + kItem, kItem), "Q") << "the product names itself";
  EXPECT_EQ(FieldText(products["R"], alt, kItem), "Q");
  EXPECT_EQ(FieldText(products["S"], alt + kItem, kItem), "Q");
  EXPECT_EQ(FieldText(products["S"], alt, kItem), "X");
}

// A failure in the tenth file, in moving the master or in the commit: every
// file, the master included, stays as it was.
TEST_F(ChangeCodeTest, AFailureAnywhereLeavesEveryFileUnderTheOldCode) {
  CustVendFixture();
  const Snapshot before = Take();
  const struct {
    const char* file;
    int16_t kind;
    int nth;
    const char* shownOn;
  } cases[] = {
      {"ZORCUHD.DB", nx::kFaultWrite, 2, "ZORCUHD"},  // the tenth file, its second row
      {"ZORCUST.DB", nx::kFaultWrite, 1, "ZORCUST"},  // the master under the new code
      {"ZORCUST.DB", nx::kFaultWrite, 2, "ZORCUST"},  // the master under the old code going
      {nullptr, nx::kFaultCommit, 1, "ZORCUST"},
  };
  ASSERT_EQ(std::string(kDataFiles[kCustVendRewrites[9].fileNumber].name), "ZORCUHD");
  g_reportsInTxn = 0;
  const DbErrorHook previous = DbErrorHookSet(&CaptureOutsideTxn);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "commit") + " #" + std::to_string(c.nth));
    ASSERT_EQ(NxFaultSet(c.file, c.kind, c.nth, nx::kDiskFull), 0);
    FileHandle h = OpenOn(kCustomerFile, "A");
    EXPECT_EQ(CodeChangeApply(kCustomerFile, h.get(), "A", "B"), CodeChangeResult::kFailed);
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kDiskFull, c.shownOn)) << "shown";
    EXPECT_EQ(g_reportsInTxn, 0) << "shown after the rollback";
    EXPECT_EQ(Take(), before);
    // The master's lock is gone with the change.
    FileHandle other;
    ASSERT_EQ(other.Open(kCustomerFile), 0);
    Rec r(4096);
    char key[kCV] = {};
    CustVendCodeForm(key, "A");
    EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, other.get(), key, r.data(), 4096), 0);
    other.Close();
    h.Close();
  }
  DbErrorHookSet(previous);
  FileHandle h = OpenOn(kCustomerFile, "A");
  EXPECT_EQ(CodeChangeApply(kCustomerFile, h.get(), "A", "B"), CodeChangeResult::kDone) << "and it can be done after";
}

// A code taken after the screen asked (by another station) is refused by
// the check inside the change's transaction.
TEST_F(ChangeCodeTest, ACodeTakenMeanwhileIsRefusedInsideTheChange) {
  CustVendFixture();
  const Snapshot before = Take();
  auto probe = std::make_unique<TxnProbe>();
  TxnProbe* keys = probe.get();
  keys_ = std::move(probe);
  FileHandle h = OpenOn(kCustomerFile, "A");
  EXPECT_EQ(CodeChangeApply(kCustomerFile, h.get(), "A", "Z"), CodeChangeResult::kRefused);
  h.Close();
  EXPECT_TRUE(keys_->SawMessage(kMsgCodeExists)) << keys_->All();
  EXPECT_EQ(keys->waitsInTxn, 0) << "shown after the rollback";
  EXPECT_EQ(Take(), before);
}

// A file of the table missing from the folder: the open fails, nothing moves.
TEST_F(ChangeCodeTest, AMissingDependentFileChangesNothing) {
  mastertyped::Product("P", {});
  for (auto* e : Entries(kProdServRewrites))
    if (e->fileNumber != kSerialNumberFile) PutWith(e->fileNumber, e->codeOffset, "P", kItem);
  ASSERT_EQ(NxDelete(FilePath(kSerialNumberFile)), 0);
  files_.erase(kSerialNumberFile);
  const Snapshot before = Take();
  FileHandle h = OpenOn(kProductFile, "P");
  EXPECT_EQ(CodeChangeApply(kProductFile, h.get(), "P", "Q"), CodeChangeResult::kOpenFailed);
  h.Close();
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORSNUM"));
  EXPECT_EQ(Take(), before);
}

// The screen: refusals keep the form and change nothing; a confirmed change
// shows the status window, then 1453; the caller's handle keeps its path.
TEST_F(ChangeCodeTest, ScreenRefusesOrChangesAndReportsAfterTheCommit) {
  CustVendFixture();
  mastertyped::Product("P", {});
  Master(kServiceFile, "SV1", "A service");
  const Snapshot before = Take();
  const struct {
    int file;
    const char* code;
    const char* keys;
    int message;
  } refusals[] = {
      {kCustomerFile, "A", "Enter", kMsgCodeBlank},
      {kCustomerFile, "A", "\"Z\" Enter", kMsgCodeExists},
      {kCustomerFile, "A", "\"z\" Enter", kMsgCodeExists},
      {kProductFile, "P", "\"SV1\" Enter", kMsgCodeItemExists},
      {kServiceFile, "SV1", "\"P\" Enter", kMsgCodeItemExists},
      {kCustomerFile, "A", "\"B\" Enter Enter", kMsgCodeChangeQuestion},  // its first button keeps all
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.keys);
    FileHandle h = OpenOn(r.file, r.code);
    keys_ = std::make_unique<ScreenRecorder>(r.keys);
    EXPECT_EQ(SearchReplaceCode(r.file, h.get(), r.code), 0);
    h.Close();
    EXPECT_TRUE(keys_->SawMessage(r.message)) << keys_->All();
    EXPECT_FALSE(keys_->SawMessage(kMsgCodeChanged));
    EXPECT_EQ(Take(), before);
  }

  // A failed commit: the error, no 1453.
  FileHandle h = OpenOn(kCustomerFile, "A");
  ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultCommit, 1, nx::kDiskFull), 0);
  keys_ = std::make_unique<ScreenRecorder>("\"B\" Enter Right Enter Enter Enter");
  SearchReplaceCode(kCustomerFile, h.get(), "A");
  NxFaultClear();
  EXPECT_FALSE(keys_->SawMessage(kMsgCodeChanged)) << keys_->All();
  EXPECT_EQ(Take(), before);

  // Done: the status window names the files, 1453 follows; the caller's
  // path is its own again and the handle stands on the moved record.
  StatusWindowSetHook(&StatusHook);
  NxSetDefaults(h.get(), 1, -1);
  keys_ = std::make_unique<ScreenRecorder>("\"B\" Enter Right Enter Enter");
  EXPECT_EQ(SearchReplaceCode(kCustomerFile, h.get(), "A"), 0);
  EXPECT_TRUE(keys_->SawMessage(kMsgCodeChanged)) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Alpha Customer")) << keys_->All();
  std::set<std::string> named;
  for (const auto& s : g_status) {
    EXPECT_EQ(s.statusId, 560);
    if (s.row == 1) named.insert(s.text);
  }
  EXPECT_TRUE(named.count("ZORCUSA     ")) << "file names in the first field";
  EXPECT_TRUE(named.count("ZORCHTH     "));
  EXPECT_FALSE(named.count("ZORVENA     ")) << "a vendor file";
  EXPECT_EQ(StatusWindowCount(), 0);
  int16_t path = -1, lock = -1;
  NxGetDefaults(h.get(), &path, &lock);
  EXPECT_EQ(path, 1);
  uint32_t pos = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, h.get(), &pos), 0);
  Rec r(4096);
  ASSERT_EQ(NxRead(nx::kOpGetDirect, h.get(), &pos, r.data(), 4096), 0);
  EXPECT_EQ(FieldText(r, 0, kCV), "B");
  h.Close();
  EXPECT_EQ(Count(kCustomerFile, 0, kCV, "B"), 1);
}

}  // namespace changecodetest
