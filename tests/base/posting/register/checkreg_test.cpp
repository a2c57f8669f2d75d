// Check register entries: the on-line switch, inserting, replacing by
// transaction key, posting, changing the check number, deleting, and the
// files the updater opens and closes.
#include <cstring>

#include "company.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filenew.h"
#include "syspreftyped.h"
#include "posting/register/checkreg.h"
#include "records/acctnumber.h"
#include "core/filehandle.h"

namespace {

// A company made as File > New makes it; the ledger and register switches
// typed on System Preferences.
class CheckReg : public company::CompanyFolder {
 protected:
  // Each test starts from a freshly made company with supervisor access; the switches are left to
  // the test, which sets them through Switches.
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so it has to be asked
    // for here before a company is made in a folder that may not be there.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Register Test Company");
    SharedStateGet()->accessLevel = kAccessSupervisor;
  }
  // Both options are written on each call, so a test always states the pair. An updater built
  // earlier is told of a change through SetOnLine.
  static void Switches(bool ledger, bool reg) {
    syspreftyped::Change({{kSysOptGLOnLine, ledger ? 'Y' : 'N'}, {kSysOptCheckRegisterOnLine, reg ? 'Y' : 'N'}});
  }
  // The record starts zeroed, which keeps its strings terminated. The check number is copied
  // without a length test: keep it to 8 characters, the length the register stores.
  static TagCheckRegister Entry(char type, double amount, const char* check = "1001") {
    TagCheckRegister r{};
    AcctNumberPut(r.bankAccount, "1010");
    std::strcpy(r.checkNumber, check);
    std::strcpy(r.tranReference, "T-77");
    std::strcpy(r.payee, "Hardware Supply");
    r.status = kCheckRegOutstanding;
    r.typeLetter = type;
    // Derived from the letter, so that the two type fields of a test entry agree.
    r.typeDigit = CheckRegTypeDigit(type);
    r.date = 20240315;
    r.amount = amount;
    r.tranKey = 999;  // never taken as the new key
    r.sourceLetter = kCheckRegSourceCashHeader;
    r.postedFlag = 'N';
    return r;
  }
  // Read along the transaction key, so entries come in key order: with rising keys, index 0 is the
  // one inserted first.
  std::vector<TagCheckRegister> Stored() { return All<TagCheckRegister>(kCheckRegFile, kCheckRegKeyTranKey); }
  // An entry written by the updater, then given the bank reconciliation's
  // cleared mark in place: the updater's own test has no bank to reconcile
  // (the mark typed on that screen: RegisterUpdate.ClearedEntryStays...).
  int32_t ClearedEntry(double amount) {
    // InsertReg writes whatever the register switch says, so tests that run off line can plant an
    // entry with this too.
    CBaseCheckReg reg;
    EXPECT_TRUE(reg.InsertReg(Entry(kCheckRegTypeComputer, amount)));
    FileHandle h;
    EXPECT_EQ(h.Open(kCheckRegFile), 0);
    NxSetDefaults(h.get(), kCheckRegKeyTranKey, -1);
    int32_t key = reg.GetTranKey();
    char kb[256] = {};
    // The key is searched for as the four raw bytes of the integer, not as text.
    std::memcpy(kb, &key, 4);
    TagCheckRegister r{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &r, sizeof r), 0);
    r.status = kCheckRegCleared;  // the reconciliation's mark (see above)
    // The update passes no key: it rewrites the record the read above has just found, so the read
    // must come first on the same handle.
    EXPECT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r), 0);
    h.Close();
    return key;
  }
};

// Off line, key 0 and a key not on file count as success as well. On line the same calls with key
// 0 fail, see KeyZeroOnLine.
TEST_F(CheckReg, OffLineWritesNothingAndSucceeds) {
  Switches(false, false);
  CBaseCheckReg reg;
  EXPECT_FALSE(reg.IsOnLine());
  EXPECT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 50.0)));
  // Zero tells the caller that no entry was written; the 999 in the record handed over does not
  // show through.
  EXPECT_EQ(reg.GetTranKey(), 0);
  EXPECT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 50.0), 0));
  EXPECT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 50.0), 4711));  // not on file: a new entry, off line
  EXPECT_TRUE(reg.Update(0, true));
  EXPECT_TRUE(reg.Update(0, "1234"));
  EXPECT_TRUE(reg.Delete(0));
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(CheckReg, InsertRegWritesEvenOffLine) {
  Switches(false, false);
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.InsertReg(Entry(kCheckRegTypeDeposit, 80.0)));
  EXPECT_GT(reg.GetTranKey(), 0);
  EXPECT_FALSE(reg.IsOnLine());  // the switch is given back
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].tranKey, reg.GetTranKey());
  EXPECT_EQ(Stored()[0].amount, 80.0);
}

TEST_F(CheckReg, OnLineSwitchFollowsOption27) {
  // The ledger switch is set opposite to the register switch both times, so an updater following
  // the wrong option would fail here.
  Switches(false, true);
  CBaseCheckReg on;
  EXPECT_TRUE(on.IsOnLine());
  Switches(true, false);
  on.SetOnLine();
  EXPECT_FALSE(on.IsOnLine());
}

TEST_F(CheckReg, InsertTakesNewKeysAndVoidsCarryNoAmount) {
  Switches(false, true);
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 120.5)));
  int32_t first = reg.GetTranKey();
  // A void handed over with 75 is stored with 0 and type digit 5.
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeVoid, 75.0, "1002")));
  int32_t second = reg.GetTranKey();
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].amount, 120.5);
  EXPECT_EQ(all[1].typeLetter, kCheckRegTypeVoid);
  EXPECT_EQ(all[1].amount, 0.0);
  EXPECT_EQ(all[1].typeDigit, '5');
  // The operation opened the register itself and closed it again.
  EXPECT_EQ(reg.RegHdl(), 0);
}

TEST_F(CheckReg, KeyZeroOnLine) {
  Switches(false, true);
  CBaseCheckReg reg;
  // The calls by key carry no entry of their own; the insert at the end of this test writes the
  // one set here.
  reg.SetReg(Entry(kCheckRegTypeComputer, 10.0));
  // True asks for update only: a key that is not found is an error and must not turn into an
  // insert.
  EXPECT_FALSE(reg.Update(0, true));
  EXPECT_FALSE(reg.Update(0, "1234"));
  EXPECT_FALSE(reg.Delete(0));
  EXPECT_EQ(reg.GetResult(), nx::kKeyNotFound);
  EXPECT_FALSE(reg.Post(0, "REF"));
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(reg.Update(0, false));  // update-or-insert: a new entry
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CheckReg, ReplaceKeepsClearedStatusWhileAmountUnchanged) {
  Switches(false, true);
  int32_t key = ClearedEntry(200.0);
  CBaseCheckReg reg;
  TagCheckRegister changed = Entry(kCheckRegTypeComputer, 200.0);
  std::strcpy(changed.payee, "Renamed Payee");
  // The caller asks for outstanding, yet the stored cleared mark wins as long as the amount is
  // still 200.
  changed.status = kCheckRegOutstanding;
  ASSERT_TRUE(reg.Update(changed, key));
  EXPECT_EQ(reg.GetTranKey(), key);
  auto all = Stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, kCheckRegCleared);
  EXPECT_STREQ(all[0].payee, "Renamed Payee");

  // One cent more is a changed amount: the entry keeps its key but falls back to outstanding.
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 200.01), key));
  all = Stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].tranKey, key);
  EXPECT_EQ(all[0].status, kCheckRegOutstanding);
  EXPECT_EQ(all[0].amount, 200.01);
}

TEST_F(CheckReg, ReplaceWithVoidStoresZeroAndKeepsStatus) {
  Switches(false, true);
  int32_t key = ClearedEntry(200.0);
  CBaseCheckReg reg;
  // The void is handed over with 200, the amount on file. The entry stays cleared although its
  // stored amount drops from 200 to 0.
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeVoid, 200.0), key));
  auto all = Stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].amount, 0.0);
  EXPECT_EQ(all[0].status, kCheckRegCleared);
}

TEST_F(CheckReg, ReplaceOfMissingKey) {
  Switches(false, true);
  int32_t key = ClearedEntry(10.0);
  CBaseCheckReg reg;
  reg.SetReg(Entry(kCheckRegTypeComputer, 30.0));
  // The register holds one entry, so a key 50 above it is surely free.
  EXPECT_FALSE(reg.Update(key + 50, true));
  EXPECT_EQ(reg.GetResult(), nx::kKeyNotFound);
  EXPECT_EQ(Stored().size(), 1u);
  // Not update-only: a new entry under a new key, which the caller stores.
  ASSERT_TRUE(reg.Update(key + 50, false));
  EXPECT_NE(reg.GetTranKey(), key + 50);
  EXPECT_GT(reg.GetTranKey(), key);
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(CheckReg, PostMarksPostedAndTakesReference) {
  Switches(false, false);  // posting does not look at the switch
  int32_t key = ClearedEntry(10.0);
  CBaseCheckReg reg;
  // A null reference marks the entry posted and leaves the reference it had.
  ASSERT_TRUE(reg.Post(key, nullptr));
  EXPECT_EQ(Stored()[0].postedFlag, kCheckRegPosted);
  EXPECT_STREQ(Stored()[0].tranReference, "T-77");
  ASSERT_TRUE(reg.Post(key, "POSTING-REF-0123456"));
  // The 19 characters given are cut to the 14 that fit.
  EXPECT_STREQ(Stored()[0].tranReference, "POSTING-REF-01");
  ASSERT_TRUE(reg.Post(key, "R2"));
  EXPECT_STREQ(Stored()[0].tranReference, "R2");
  EXPECT_FALSE(reg.Post(key + 1, "X"));
  EXPECT_EQ(reg.GetResult(), nx::kKeyNotFound);
}

TEST_F(CheckReg, CheckNumberChange) {
  Switches(false, true);
  int32_t key = ClearedEntry(10.0);
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.Update(key, "123456789012"));
  // Twelve digits are cut to the first eight; the change touches the number and leaves the amount
  // alone.
  EXPECT_STREQ(Stored()[0].checkNumber, "12345678");
  EXPECT_EQ(Stored()[0].amount, 10.0);
  EXPECT_FALSE(reg.Update(key + 1, "5"));
}

TEST_F(CheckReg, DeleteByKeyGivesBackKeyPath) {
  Switches(false, true);
  int32_t first = ClearedEntry(10.0);
  int32_t second = ClearedEntry(20.0);
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.TableOpen());
  // Delete finds its entry by transaction key. Another key path is set beforehand, so that the
  // test can see it given back.
  NxSetDefaults(reg.RegHdl(), kCheckRegKeyBankStatus, -1);
  EXPECT_TRUE(reg.Delete(first));
  // Preset to -1, so a call that fills in nothing cannot pass for a restored path.
  int16_t path = -1, lock = -1;
  NxGetDefaults(reg.RegHdl(), &path, &lock);
  EXPECT_EQ(path, kCheckRegKeyBankStatus);
  EXPECT_FALSE(reg.Delete(first));
  EXPECT_EQ(reg.GetResult(), nx::kKeyNotFound);
  reg.TableClose();
  auto all = Stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].tranKey, second);
}

TEST_F(CheckReg, OpeningSourcesAndClosing) {
  Switches(false, true);
  // Planted: the detail file gone, as a damaged folder has it.
  ASSERT_EQ(NxDelete(FilePath(17)), 0);
  CBaseCheckReg reg;
  // A missing detail file: nothing stays open.
  EXPECT_FALSE(reg.TableOpen(18, 17));
  EXPECT_EQ(reg.GetResult(), nx::kFileNotFound);
  // The closed state differs by handle: -1 for header and detail, 0 for the register.
  EXPECT_EQ(reg.HdrHdl(), -1);
  EXPECT_EQ(reg.DtlHdl(), -1);
  EXPECT_EQ(reg.RegHdl(), 0);
  // With the file made anew, the same updater must open all its tables after its failed attempt.
  ASSERT_EQ(FileCreate(17, 0, dir_.c_str(), nullptr, nullptr), 0);
  ASSERT_TRUE(reg.TableOpen(18, 17));
  EXPECT_GE(reg.HdrHdl(), 0);
  EXPECT_GE(reg.DtlHdl(), 0);
  EXPECT_NE(reg.RegHdl(), 0);
  EXPECT_NE(reg.GenHdl(), 0);
  // Operations on open tables leave them open.
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 5.0)));
  // The count doubles as a test for an open handle: a closed one gives -1, as checked after
  // TableClose.
  EXPECT_GE(NxRecordCount(reg.RegHdl()), 1);
  reg.TableClose();
  EXPECT_EQ(reg.HdrHdl(), -1);
  EXPECT_EQ(NxRecordCount(reg.RegHdl()), -1);
  reg.TableClose();  // safe twice
}

TEST_F(CheckReg, MissingRegisterFails) {
  // The register must be on line here: off line, Update succeeds without writing, so the missing
  // file would go unnoticed.
  Switches(false, true);
  ASSERT_EQ(NxDelete(FilePath(kCheckRegFile)), 0);
  CBaseCheckReg reg;
  EXPECT_FALSE(reg.Update(Entry(kCheckRegTypeComputer, 5.0)));
  EXPECT_EQ(reg.GetResult(), nx::kFileNotFound);
  EXPECT_FALSE(reg.InsertReg());
}

TEST_F(CheckReg, CopyNeverClosesTheOriginalsFiles) {
  Switches(false, true);
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.TableOpen());
  {
    // The copy lives in an inner block, so its destructor runs while the original still works with
    // the shared handle.
    CBaseCheckReg copy;
    copy = reg;
    EXPECT_EQ(copy.RegHdl(), reg.RegHdl());
  }
  EXPECT_GE(NxRecordCount(reg.RegHdl()), 0);  // still open
  ASSERT_TRUE(reg.Update(Entry(kCheckRegTypeComputer, 5.0)));
  reg.TableClose();
  EXPECT_EQ(Stored().size(), 1u);
}

TEST(CheckRegRecord, TypeDigits) {
  // Case matters: C gives 3 but c gives 4. C and M share a digit, and an unknown letter gives the
  // number zero, not the character 0.
  const struct {
    char letter, digit;
  } cases[] = {{'D', '1'}, {'b', '2'}, {'C', '3'}, {'M', '3'}, {'c', '4'}, {'V', '5'}, {'X', 0}};
  for (const auto& c : cases) EXPECT_EQ(CheckRegTypeDigit(c.letter), c.digit) << c.letter;
}

}  // namespace
