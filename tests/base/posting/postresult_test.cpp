// The posting result block: what each record routine leaves in it, the
// account read up the parent chain, the key path switch, and the report that
// shows a failure once.
#include "core/filehandle.h"
#include "posting/postresult.h"

#include "builders.h"
#include "maint/account/account_screen.h"
#include "filenew.h"
#include "records/acctnumber.h"
#include "mastertyped.h"
#include "core/dbtable.h"
#include "core/heldnotices.h"
#include "oifolder.h"
#include "panelkit/panelkit.h"
#include "posting/ledger/acctutil.h"
#include "records/account_record.h"


// A namespace of its own: test sources may be compiled together.
namespace postresulttest {
using oitest::Item;
using oitest::OIFolder;

class PostBlock : public OIFolder {
 protected:
  // A company made as File > New makes it, whose chart is typed.
  void SetUp() override {
    OIFolder::SetUp();
    if (HasFatalFailure()) return;
    MadeByFileNew("Post Block Co.");
    if (HasFatalFailure()) return;
    ASSERT_EQ(acct_.Open(kAcctFile), 0);
  }
  void TearDown() override {
    acct_.Close();
    OIFolder::TearDown();
  }
  // Planted: an account the account screen refuses to save (its parent
  // missing, inactive or itself below), written as an older or damaged file
  // holds it.
  void Account(const char* number, const char* parent, char level) {
    TagAccount a = build::Account(number, parent, level, kAcctTypeAsset, kAcctClassGroup, kAcctActive);
    ASSERT_EQ(NxWrite(nx::kOpInsert, acct_.get(), nullptr, &a, sizeof a), 0);
  }
  // Group accounts of the asset type typed on the account screen by a
  // supervisor (a child after its parent).
  static void Typed(const std::vector<mastertyped::ChartRow>& rows) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Chart(rows);
    SharedStateGet()->accessLevel = level;
  }
  // An account on file made inactive on the account screen.
  static void Inactive(const char* number) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    AccountScreen screen;
    const TagAccount stored =
        mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), number, {{kAcctFieldInactive, "Y"}}, kAcctFile, key);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(stored.activeFlag, kAcctInactive);
  }
  static Item Pay(double amount) {
    Item it;
    it.code = "CUST";
    it.invoice = "1001";
    it.type = kOITypePayment;
    it.amount = amount;
    it.date = 20240120;
    return it;
  }
  // An account number in its key form.
  static std::string AccountKey(const char* number) {
    char key[kAcctNumberChars + 1] = {};
    return AcctNumberPut(key, number);
  }
  static PostResult Dirty() {
    PostResult r;
    std::memset(&r, 0x5A, sizeof r);
    return r;
  }
  FileHandle acct_;
};

TEST_F(PostBlock, OpenItemReadAndUpdateFillTheBlockAndMoveTheHeader) {
  // The invoice and its payment saved through the program's insert helper.
  Item inv;
  inv.code = "CUST";
  inv.amount = 500;
  ASSERT_GT(Saved(inv), 0);
  const int32_t pay = Saved(Pay(100));
  ASSERT_GT(pay, 0);
  NxSetDefaults(arDtl_.get(), kOIKeyRecordId, -1);

  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());
  PostResult r = Dirty();
  TagOpenInvoice d{};
  ASSERT_EQ(PostOpenInvRead(arDtl_.get(), kOIFileReceivables, pay, &d, &r, &oih, true), 0);
  int32_t id = 0;
  std::memcpy(&id, r.keyText, 4);
  EXPECT_EQ(id, pay);
  EXPECT_EQ(r.keyText[4], 0);
  EXPECT_EQ(r.fileId, kOIFileReceivables);
  EXPECT_EQ(r.operation, nx::kOpGetEqual);
  EXPECT_EQ(r.ownError, 0);
  EXPECT_EQ(r.reportState, 0);

  // Posting the payment with a changed amount: source and precedence are set,
  // the header follows.
  d.amount = 120;
  d.kind = kOIKindPayment;
  d.precedence = 0;
  r = Dirty();
  ASSERT_EQ(PostOpenInvUpdate(arDtl_.get(), kOIFileReceivables, &d, &r, &oih, false, false), 0);
  EXPECT_EQ(std::string(r.keyText), oitest::Pad("1001").c_str());
  EXPECT_EQ(r.operation, nx::kOpUpdate);
  TagOpenInvoice stored{};
  ASSERT_TRUE(ReadById(kOIFileReceivables, pay, &stored));
  EXPECT_EQ(stored.source, kOISourcePosted);
  EXPECT_EQ(stored.precedence, kOIKindPayment);
  TagOpenInvoiceHdr h{};
  ASSERT_TRUE(Header(kOIFileReceivables, "CUST", "1001", &h));
  EXPECT_DOUBLE_EQ(h.payments, 120);
  EXPECT_DOUBLE_EQ(h.balance, 380);

  // Save first with reread: the stored detail is the old copy.
  NxSetDefaults(arDtl_.get(), kOIKeyRecordId, -1);
  ASSERT_EQ(PostOpenInvRead(arDtl_.get(), kOIFileReceivables, pay, &d, &r, &oih, false), 0);
  d.amount = 150;
  ASSERT_EQ(PostOpenInvUpdate(arDtl_.get(), kOIFileReceivables, &d, &r, &oih, true, true), 0);
  ASSERT_TRUE(Header(kOIFileReceivables, "CUST", "1001", &h));
  EXPECT_DOUBLE_EQ(h.payments, 150);

  // A missing detail; a detail whose header is gone.
  NxSetDefaults(arDtl_.get(), kOIKeyRecordId, -1);
  EXPECT_EQ(PostOpenInvRead(arDtl_.get(), kOIFileReceivables, 77, &d, &r, &oih, true), nx::kKeyNotFound);
  ASSERT_TRUE(Header(kOIFileReceivables, "CUST", "1001", &h));
  // Planted: the header lost, as a damaged file loses it.
  ASSERT_EQ(NxWrite(nx::kOpDelete, arHdr_.get(), nullptr, &h, sizeof h), 0);
  NxSetDefaults(arDtl_.get(), kOIKeyRecordId, -1);
  EXPECT_EQ(PostOpenInvRead(arDtl_.get(), kOIFileReceivables, pay, &d, &r, &oih, true), nx::kKeyNotFound);
  EXPECT_EQ(r.status, nx::kKeyNotFound);
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(PostBlock, UpdateThatCannotKeepTheOldDetailWritesNothing) {
  Item inv;
  inv.code = "CUST";
  inv.amount = 500;
  const int32_t id = Saved(inv);
  ASSERT_GT(id, 0);
  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());  // no header loaded: a reread detail belongs to none
  TagOpenInvoice d{};
  ASSERT_TRUE(ReadById(kOIFileReceivables, id, &d));
  d.amount = 900;
  PostResult r = Dirty();
  EXPECT_EQ(PostOpenInvUpdate(arDtl_.get(), kOIFileReceivables, &d, &r, &oih, true, true), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, 0x5A5A5A5A);  // the block is not cleared
  TagOpenInvoice stored{};
  ASSERT_TRUE(ReadById(kOIFileReceivables, id, &stored));
  EXPECT_DOUBLE_EQ(stored.amount, 500);
}

TEST_F(PostBlock, ReadAndUpdateRecord) {
  Typed({{.number = "1000", .cls = "G"}});
  PostResult r = Dirty();
  TagAccount a{};
  const std::string key = AccountKey("1000");
  ASSERT_EQ(PostReadRecord(acct_.get(), kAcctFile, key.c_str(), &a, &r), 0);
  EXPECT_EQ(std::string(r.keyText), key.c_str());
  EXPECT_EQ(r.fileId, kAcctFile);
  EXPECT_EQ(r.operation, nx::kOpGetEqual);
  a.balance = 12.5;
  ASSERT_EQ(PostUpdateRecord(acct_.get(), kAcctFile, &a, &r), 0);
  EXPECT_EQ(r.operation, nx::kOpUpdate);
  EXPECT_EQ(r.keyText[0], 0);
  TagAccount back{};
  ASSERT_EQ(PostReadRecord(acct_.get(), kAcctFile, key.c_str(), &back, &r), 0);
  EXPECT_DOUBLE_EQ(back.balance, 12.5);
  EXPECT_EQ(PostReadRecord(acct_.get(), kAcctFile, AccountKey("9999").c_str(), &back, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.status, nx::kKeyNotFound);
}

TEST_F(PostBlock, AccountReadClimbsToTheTopAccount) {
  Typed({{.number = "1000", .cls = "G"},
         {.number = "1100", .cls = "G", .parent = "1000"},
         {.number = "1110", .cls = "G", .parent = "1100", .level = '3'},
         {.number = "2000", .cls = "G"},
         {.number = "5000", .cls = "G"}});
  Inactive("2000");
  // A sub-account under an inactive parent: the screen refuses to make a
  // parent inactive and to add under one; only an older file holds it.
  Account("2100", "2000", '2');
  Account("3100", "3200", '2');  // a chain that turns back on itself
  Account("3200", "3100", '2');
  Account("4100", "4000", '2');  // a parent that is missing
  Account("5100", "", '2');  // its parent kept short, as older records have it
  {
    char key[255] = {};
    AcctNumberPut(key, "5100");
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, acct_.get(), key, &a, sizeof a), 0);
    std::memset(a.parentNumber, 0, sizeof a.parentNumber);
    std::memcpy(a.parentNumber, "5000", 4);  // short, as older records hold it
    ASSERT_EQ(NxWrite(nx::kOpUpdate, acct_.get(), nullptr, &a, sizeof a), 0);
  }
  struct Case {
    int climb;
    const char* account;
    int status;
    const char* key;      // the key text left in the block
    const char* landed;   // the account in the buffer (null: not checked)
  };
  const Case cases[] = {
      {0, "1110", 0, "1110", "1110"},
      {1, "1110", 0, "1000", "1000"},
      {1, "1000", 0, "1000", "1000"},
      {1, "2100", kStatusInactiveRecord, "2000", nullptr},
      {0, "2000", kStatusInactiveRecord, "2000", nullptr},
      {1, "9999", nx::kKeyNotFound, "9999", nullptr},
      {1, "4100", nx::kKeyNotFound, "4000", nullptr},
      {1, "3100", kAcctStatusChainLoop, nullptr, nullptr},
      {1, "CASH NOTE", 0, "CASH NOTE", nullptr},
      {1, "5100", 0, "5000", "5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    TagAccount a{};
    PostResult r = Dirty();
    const std::string number = AccountKey(c.account);
    EXPECT_EQ(PostReadAcct(c.climb, acct_.get(), number.c_str(), &a, &r), c.status);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.fileId, kAcctFile);
    EXPECT_EQ(r.operation, nx::kOpGetEqual);
    if (c.key) {
      EXPECT_EQ(std::string(r.keyText), AccountKey(c.key));
    }
    if (c.landed) {
      EXPECT_EQ(std::string(a.accountNumber), AccountKey(c.landed));
    }
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(PostBlock, KeyPathSwitchAndRestore) {
  // B saved first: the last by id is A, the last by invoice key B.
  Item b;
  b.code = "B";
  b.amount = 1;
  ASSERT_GT(Saved(b), 0);
  Item a = b;
  a.code = "A";
  ASSERT_GT(Saved(a), 0);
  TagOpenInvoice d{};
  char key[255] = {};
  NxSetDefaults(arDtl_.get(), kOIKeyInvoice, -1);
  ASSERT_EQ(NxRead(nx::kOpGetLast, arDtl_.get(), key, &d, sizeof d), 0);  // "B"
  int32_t saved = -1;
  uint32_t pos = 77;
  ASSERT_EQ(PostKeyPathSwitch(&saved, kOIKeyInvoice, arDtl_.get(), &pos), 0);
  EXPECT_EQ(saved, kOIKeyInvoice);
  EXPECT_EQ(pos, 0u);  // already there: nothing kept
  ASSERT_EQ(PostKeyPathSwitch(&saved, kOIKeyRecordId, arDtl_.get(), &pos), 0);
  EXPECT_EQ(saved, kOIKeyInvoice);
  EXPECT_NE(pos, 0u);
  ASSERT_EQ(NxRead(nx::kOpGetLast, arDtl_.get(), key, &d, sizeof d), 0);  // the last id: "A"
  EXPECT_EQ(d.code[0], 'A');
  ASSERT_EQ(PostKeyPathRestore(saved, kOIKeyRecordId, arDtl_.get(), &pos, &d), 0);
  EXPECT_EQ(d.code[0], 'B');
  ASSERT_EQ(NxRead(nx::kOpGetPrevious, arDtl_.get(), key, &d, sizeof d), 0);  // walks key 0 again
  EXPECT_EQ(d.code[0], 'A');
}

// A posting reports from inside its caller's write transaction: the screen
// waits until the transaction has ended.
TEST_F(PostBlock, AReportInsideATransactionIsShownOnceItHasEnded) {
  oitest::Recorder recorder;
  TagGLHeader gl{};
  const GLTranKey key = GLTranKeyMake("GJ", "124");
  std::memcpy(&gl, &key, sizeof key);
  PostResult r{};
  r.status = nx::kIoError;
  r.operation = nx::kOpUpdate;
  r.fileId = kOIFileReceivables;
  {
    HeldNotices held;
    ASSERT_EQ(NxBegin(), 0);
    EXPECT_EQ(PostResultReport(10, 10, &gl, &r), kPostReportShown);
    EXPECT_EQ(recorder.Count("Database error 2 on the receivables open items, ZORAROP"), 0);
    ASSERT_EQ(NxAbort(), 0);
  }
  EXPECT_EQ(recorder.Count("Database error 2 on the receivables open items, ZORAROP"), 1);
}

TEST_F(PostBlock, ReportShowsAFailureOnceAndSaysWhatItDid) {
  oitest::Recorder recorder;
  TagGLHeader gl{};
  const GLTranKey key = GLTranKeyMake("GJ", "123");
  std::memcpy(&gl, &key, sizeof key);
  PostResult r{};
  EXPECT_EQ(PostResultReport(10, 10, &gl, &r), kPostReportNone);
  EXPECT_TRUE(recorder.Seen().empty());

  // A record-manager failure: the database error screen, once.
  r.status = nx::kIoError;
  r.operation = nx::kOpUpdate;
  r.fileId = kOIFileReceivables;
  EXPECT_EQ(PostResultReport(10, 10, &gl, &r), kPostReportShown);
  EXPECT_EQ(r.reportState, kPostReportShown);
  EXPECT_EQ(recorder.Count("Database error 2 on the receivables open items, ZORAROP"), 1);
  EXPECT_EQ(PostResultReport(10, 10, &gl, &r), kPostReportShown);
  EXPECT_EQ(recorder.Count("Database error 2 on the receivables open items, ZORAROP"), 1);

  struct Case {
    int status, ownError;
    const char* shows;  // null: nothing is shown
  };
  const Case cases[] = {
      {nx::kKeyNotFound, 0, "not in the chart of accounts"},
      {kPostErrUnbalanced, kPostErrUnbalanced, "does not balance"},
      {kPostErrDifferenceAcct, kPostErrDifferenceAcct, nullptr},
      {5, -99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    recorder.Clear();
    PostResult block{};
    std::strcpy(block.keyText, "4711");
    block.status = c.status;
    block.ownError = c.ownError;
    EXPECT_EQ(PostResultReport(125.5, 99.25, &gl, &block), kPostReportShown);
    if (c.shows) {
      ASSERT_FALSE(recorder.Seen().empty());
      EXPECT_GE(recorder.Count(c.shows), 1);
    }
    if (c.ownError == -99) {
      EXPECT_TRUE(recorder.Seen().empty());
    }
    if (c.status == nx::kKeyNotFound) {
      EXPECT_GE(recorder.Count("4711"), 1);
    }
    if (c.ownError == kPostErrUnbalanced) {
      EXPECT_GE(recorder.Count("125.50"), 1);
      EXPECT_GE(recorder.Count("99.25"), 1);
    }
  }
  // Back to nothing shown once the status is clean.
  r.status = 0;
  EXPECT_EQ(PostResultReport(0, 0, &gl, &r), kPostReportNone);
  EXPECT_EQ(r.reportState, kPostReportNone);
}

}  // namespace postresulttest
