// Void check through command 214 of the Transactions menu, headless, with
// the on-line ledger and register on: a check typed on the Checks screen to
// pay an invoice typed on the payables screen, posted, then one picked from
// the outstanding checks and voided with F10; a check voided behind the list,
// and a void date outside the open periods.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_screen_company.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "panelkit/util.h"
#include "posting/cash/voidcheck.h"
#include "posting/openitems/oiheader.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/recpay_record.h"
#include "records/pref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace voidcheckscreen {

using cashposttest::Trim;

// Keeps the field under the cursor of the waiting form at every key read,
// and runs hook before the key is handed over.
class Probe : public ScreenRecorder {
 public:
  explicit Probe(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override {
    TagForm* form = PkFormCurrent();
    fields.push_back(form ? PkFieldCurrent(form) : -1);
    if (hook) hook();
    return ScreenRecorder::ReadKey();
  }
  std::vector<int> fields;
  std::function<void()> hook;
};

class VoidCheckMenu : public cashposttest::CashScreenCompany {
 protected:
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    // The vendors' control account is a liability, as the books check reads it.
    AccountType("2000", kAcctTypeLiability);
    // The vendor's invoice of 200.00 typed on the payables screen, and a
    // manual check of 200.00 paying it typed on the Checks screen, posted.
    Party(kVendorFile, "VEND", "2000", "Acme Supplies");
    {
      ScreenRecorder keys(
          "Enter \"VEND\" Enter Enter \"INV1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter "
          "Enter \"200\" Enter \"6000\" Enter Enter \"200\" F10 Esc");
      Run(kCmdPayablesTransactions);
      ASSERT_EQ(All<TagOpenInvoice>(kOIFilePayables).size(), 1u) << keys.All();
      ASSERT_NE(All<TagRecPayHeader>(kPayHeaderFile).at(0).glTranKey, 0) << keys.All();
    }
    {
      ScreenRecorder keys(
          "Enter Enter Enter Enter \"1044\" Enter Enter \"VEND\" Enter Enter Enter Enter Enter Enter Enter Enter "
          "\"200\" Enter Enter F7 F10 Esc");
      Run(kCmdChecks);
      ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
      ASSERT_EQ(All<TagCashDetail>(kCashLineFile).size(), 1u) << keys.All();
    }
    ASSERT_EQ(RunPost(), 0) << recorder_.All();
    ASSERT_EQ(HeaderOf("1").posted, 'Y');
    ASSERT_DOUBLE_EQ(PartyOf(kVendorFile, "VEND").balance, -200);
    // April made the current period on the company screen: the void date
    // must lie in it.
    CompanyScreen("", 4);
    PkProgramDateSet(PkDateMake(2024, 4, 10));
  }
  static int Command214() { return Run(kCmdVoidCheck); }
  static int Run(int32_t command) {
    SharedStateGet()->command = command;
    return TransMenuDispatch("");
  }
  TagCheckRegister Entry() {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (r.sourceLetter == 'H') return r;
    ADD_FAILURE() << "no register entry of the check";
    return {};
  }
  std::vector<TagGLHeader> VoidHeaders() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (Trim(g.reference) == "VOID") out.push_back(g);
    return out;
  }
  // Another station voids the check on its own Void Check screen: the
  // routine that screen's F10 runs, on the working date, over files of its
  // own.
  void VoidedElsewhere() {
    company::OpenedFiles files;
    files.Open({kAcctFile, kFileGnrl, kCashHeaderFile, kCashLineFile, kGLHeaderFile, kGLLineFile, kJournalFile,
                kOIFileReceivables, kOIFilePayables, kCustomerFile, kVendorFile, kCheckRegFile});
    ASSERT_EQ(files.size(), size_t(kVoidHandleCount));
    NxSetDefaults(files[kVoidHdlAPOpen], kOIKeyRecordId, -1);
    NxSetDefaults(files[kVoidHdlAROpen], kOIKeyRecordId, -1);
    FileHandle apHeaders = company::Opened(kOIHdrFilePayables), arHeaders = company::Opened(kOIHdrFileReceivables);
    KyOIHeader ap(kOIHdrFilePayables, apHeaders.get(), files[kVoidHdlAPOpen]);
    KyOIHeader ar(kOIHdrFileReceivables, arHeaders.get(), files[kVoidHdlAROpen]);
    ASSERT_TRUE(ap.Init());
    ASSERT_TRUE(ar.Init());
    VoidCheckJob job;
    std::memcpy(job.handles, files.data(), sizeof job.handles);
    job.apOI = &ap;
    job.arOI = &ar;
    job.entry = Entry();
    job.voidDate = PkDateMake(2024, 4, 10);
    ASSERT_EQ(PeriodInfoGet(0, job.voidDate, &job.period), 0);
    VoidCheckText(&job.entry, job.description);
    job.iface = ReadBack<InterfacePref>(kFileGnrl, kPrefKeyInterface, kPrefKeySize);
    job.quiet = true;
    ASSERT_EQ(VoidCheckApply(&job), kVoidDone) << job.message;
  }
  static constexpr const char* kScreenText = "Void date:";
};

TEST_F(VoidCheckMenu, APickedCheckIsVoidedWithF10) {
  // The list opens on the check; Enter picks it, F10 voids on the working
  // date, Enter leaves the summary and the list is back; Enter there finds
  // nothing to pick.
  Probe keys("Enter F10 Enter Enter");
  EXPECT_EQ(Command214(), 0);
  EXPECT_TRUE(keys.Saw("Acme Supplies")) << keys.All();
  EXPECT_TRUE(keys.Saw(kScreenText)) << keys.All();
  // A void that went through has nothing for the Message Log.
  EXPECT_FALSE(keys.Saw("Message Log")) << keys.All();
  // The list no longer offers the voided check.
  ASSERT_GE(keys.Waits(), 4u) << keys.All();
  EXPECT_NE(keys.Seen()[3].find("Open Checks"), std::string::npos) << keys.Seen()[3];
  EXPECT_EQ(keys.Seen()[3].find("Acme Supplies"), std::string::npos) << keys.Seen()[3];
  EXPECT_FALSE(keys.SawMessage(kMsgVoidAlready)) << keys.All();
  const TagCheckRegister e = Entry();
  EXPECT_EQ(e.typeLetter, 'V') << keys.All();
  EXPECT_DOUBLE_EQ(e.amount, 0);
  ASSERT_EQ(VoidHeaders().size(), 1u);
  EXPECT_EQ(VoidHeaders()[0].transDate, PkDateMake(2024, 4, 10));
  EXPECT_EQ(VoidHeaders()[0].postedFlag, 'Y');
  EXPECT_EQ(Trim(HeaderOf("1").reference), "VOID");
  EXPECT_DOUBLE_EQ(PartyOf(kVendorFile, "VEND").balance, 0) << "the payment is taken back";
  EXPECT_DOUBLE_EQ(Balance("1000"), 0);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheckMenu, ACheckVoidedBehindTheListGives1449WithoutTheScreen) {
  // Another station voids the entry while the list shows it.
  Probe keys("Enter Enter");
  keys.hook = [&] {
    if (keys.fields.size() == 1) VoidedElsewhere();
  };
  const size_t before = All<TagGLHeader>(kGLHeaderFile).size();
  EXPECT_EQ(Command214(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgVoidAlready)) << keys.All();
  EXPECT_FALSE(keys.Saw(kScreenText)) << keys.All();
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), before + 1) << "the other station's void only";
  EXPECT_EQ(VoidHeaders().size(), 1u);
  EXPECT_EQ(Entry().typeLetter, 'V');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(VoidCheckMenu, RefusalsOnF10ShowTheirMessageAndVoidNothing) {
  skipBooks_ = true;  // files changed by another program: a posted check and a vendor under its items
  // Each case changes the files behind the picked check; the vendor's error
  // screen names the vendor and the transaction. No books check: the vendor
  // deleted behind its open items stays gone.
  struct Case {
    const char* name;
    int file;
    int message;
    const char* shown;
  } cases[] = {{"the amount differs", kCashHeaderFile, kMsgVoidNoMatch, nullptr},
               {"the vendor is gone", kVendorFile, kMsgVoidVendMissing, "VEND"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle h;
    ASSERT_EQ(h.Open(c.file), 0);
    char key[256] = {};
    std::vector<char> record(1024);
    // No station of this program does either (a posted check is never
    // changed; maintenance keeps a vendor with a balance): files changed by
    // another program.
    if (c.file == kCashHeaderFile) {
      TagCashHeader cash = HeaderOf("1");
      cash.amount = 199.99;
      std::memcpy(key, &cash, kCashKeySize);
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, record.data(), sizeof cash), 0);
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &cash, sizeof cash), 0);
    } else {
      PkTextPadCopy(key, "VEND", 10);
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, record.data(), sizeof(TagCustVend)), 0);
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, record.data(), 0), 0);
    }
    h.Close();
    Probe keys("Enter F10 Enter");
    EXPECT_EQ(Command214(), 0);
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    if (c.shown) {
      EXPECT_TRUE(keys.Saw(c.shown)) << keys.All();
      // The error screen's copy is what the Message Log is shown for.
      EXPECT_TRUE(keys.Saw("Message Log")) << keys.All();
    }
    EXPECT_EQ(Entry().typeLetter, 'M');
    EXPECT_TRUE(VoidHeaders().empty());
    EXPECT_EQ(Trim(HeaderOf("1").reference), "");
    if (c.file == kCashHeaderFile) {
      TagCashHeader cash = HeaderOf("1");
      cash.amount = 200;
      ASSERT_EQ(h.Open(kCashHeaderFile), 0);
      std::memcpy(key, &cash, kCashKeySize);
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, record.data(), sizeof cash), 0);
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &cash, sizeof cash), 0);
    }
  }
}

TEST_F(VoidCheckMenu, AVoidDateOutsideTheOpenPeriodsKeepsTheCursorInTheDate) {
  // 15 January 2023 lies before the first period: refused on F10, the
  // cursor stays in field 7, and nothing is voided.
  Probe keys("Enter \"011523\" F10 Enter");
  EXPECT_EQ(Command214(), 0);
  EXPECT_TRUE(keys.SawMessage(19)) << keys.All();
  // Read 10 is the first after the message: the form still waits in field 7.
  ASSERT_GE(keys.fields.size(), 10u) << keys.All();
  EXPECT_EQ(keys.fields[9], 7);
  EXPECT_NE(keys.Seen()[9].find(kScreenText), std::string::npos) << keys.Seen()[9];
  EXPECT_EQ(Entry().typeLetter, 'M');
  EXPECT_TRUE(VoidHeaders().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace voidcheckscreen
