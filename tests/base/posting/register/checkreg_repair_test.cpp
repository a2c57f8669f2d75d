// Integrity repair of the register and the on-line ledger: entries whose
// unposted source is gone or moved to another bank account are voided or
// deleted, ledger transactions whose source lost them are removed, and every
// repair is logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bookscheck.h"
#include "cash_post_company.h"
#include "checkreg_company.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/msglog.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "posting/register/checkreg_repair.h"
#include "reports/writer/repengine.h"
#include "reports/writer/repinfo.h"
#include "reptor/reptor.h"
#include "screens.h"
#include "msglogtext.h"

namespace regtest {
// This file's own: the register tests of other files share regtest.
namespace repairtest {

// Failure reports that came while a transaction was still open: the box
// would wait for a key with the company's files held.
int g_reportsInTxn = 0;
void CaptureOutsideTxn(const DbErrorReport& r) {
  const int16_t st = NxBegin();
  if (st == nx::kOk) NxAbort();
  g_reportsInTxn += st == nx::kTransactionActive;
  corefiles::Capture(r);
}
bool Reported(int status, const char* file) {
  for (const corefiles::Report& r : corefiles::Reports())
    if (r.status == status && r.path.find(file) != std::string::npos) return true;
  return false;
}
struct ReportsOutsideTxn {
  DbErrorHook previous;
  ReportsOutsideTxn() : previous(DbErrorHookSet(&CaptureOutsideTxn)) { g_reportsInTxn = 0; }
  ~ReportsOutsideTxn() { DbErrorHookSet(previous); }
};

}  // namespace repairtest

namespace {

// A report engine that keeps the bytes of every text it is sent: the
// preview as the user would read it.
std::string g_preview;
int32_t PreviewEngine(int32_t, int32_t op, void* packet) {
  if (op == rp::kRpOpOpen) return 7;
  if (op != rp::kRpOpCommand && op != rp::kRpOpQuery) return 0;
  rp::RpHeader h{};
  std::memcpy(&h, packet, sizeof h);
  if (op == rp::kRpOpQuery) {
    if (h.code != rp::kRpState) return -1;
    static_cast<rp::RpStateRecord*>(packet)->linesPerPage = 60;
    return 0;
  }
  if (h.code == rp::kRpText || h.code == rp::kRpPlainText)
    g_preview.append(static_cast<const char*>(packet), static_cast<size_t>(h.length)).push_back('\n');
  return 0;
}
int16_t PreviewPrinter(char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%s", "Test Printer");
  return 1;
}

// Puts the recording engine in place for a test.
struct PreviewScope {
  ReportEngineCalls previous;
  PreviewScope() {
    g_preview.clear();
    ReportEngineCalls calls;
    calls.engine = &PreviewEngine;
    calls.defaultPrinter = &PreviewPrinter;
    previous = ReportEngineCallsSet(calls);
  }
  ~PreviewScope() { ReportEngineCallsSet(previous); }
};

class Repair : public RegisterCompany {
 protected:
  static std::string FileText(std::FILE* f) {
    std::rewind(f);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
  }
  // The register's repair with the nth write or commit (kind) of file
  // failing: it fails, the failure is shown once no transaction is open,
  // and the log file's text is returned.
  std::string RepairFailing(const char* file, int16_t kind, int nth) {
    EXPECT_EQ(NxFaultSet((std::string(file) + ".DB").c_str(), kind, nth, nx::kDiskFull), 0);
    std::FILE* log = std::tmpfile();
    EXPECT_NE(log, nullptr);
    if (!log) return {};
    EscRecorder boxes;
    repairtest::ReportsOutsideTxn reports;
    CBaseCheckRegExt reg;
    reg.SetFileHandle(log);
    EXPECT_FALSE(reg.FixIntegrity());
    NxFaultClear();
    EXPECT_TRUE(repairtest::Reported(nx::kDiskFull, file));
    EXPECT_EQ(repairtest::g_reportsInTxn, 0) << "shown once the transaction ended";
    const std::string text = FileText(log);
    std::fclose(log);
    return text;
  }
  // A record taken away raw: the planted faults the repair mends.
  void Delete(int file, const void* record, int keySize, int size) {
    FileHandle h;
    ASSERT_EQ(h.Open(file), 0);
    char kb[256] = {};
    std::memcpy(kb, record, keySize);
    std::vector<char> r(size);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, r.data(), size), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, r.data(), size), 0);  // the planted fault
  }
};

TEST_F(Repair, AnEmptyRegisterOrLedgerIsSoundAndNothingIsLogged) {
  EscRecorder boxes;
  CBaseCheckRegExt reg;
  EXPECT_TRUE(reg.FixIntegrity());
  EXPECT_EQ(reg.GetChkRgHdl(), -1) << "everything closed again";
  EXPECT_EQ(reg.GetCHHdrHdl(), -1);
  EXPECT_EQ(reg.GetGnrlHdl(), -1);
  EXPECT_EQ(reg.GetNumRecords(), 0);
}

TEST_F(Repair, EntriesOfMissingOrMovedSourcesAreVoidedOrDeletedAndLogged) {
  // Two checks written by hand and a deposit, typed and saved with their
  // entries, and a journal entry on the bank saved through the ledger
  // writer, given its entry by the verification.
  const TagCashHeader gone = TypedCash(kCashKindCheck, "60", {{"4000", "60"}});
  const TagCashHeader deposit = TypedCash(kCashKindDeposit, "70", {{"4000", "70"}}, "D7");
  const TagCashHeader moved = TypedCash(kCashKindCheck, "80", {{"4000", "80"}}, "1045");
  SavedEntry({{"1000", kGLSideDebit, 15}, {"4000", kGLSideCredit, 15}});
  ASSERT_FALSE(HasFailure());
  {
    EscRecorder boxes;
    CBaseCheckReg verify;
    ASSERT_TRUE(verify.Verify());
  }
  ASSERT_EQ(Entries().size(), 4u);
  const int32_t goneKey = StoredCash(gone).regTranKey;
  const int32_t depositKey = StoredCash(deposit).regTranKey;
  const int32_t movedKey = StoredCash(moved).regTranKey;
  const int32_t ledgerKey = Lines(kGLLineFile)[0].registerKey;
  const TagCheckRegister ledgerBefore = EntryOf(ledgerKey);

  // The faults: two sources gone and one moved to another bank behind the
  // register's back, as a damaged or older file leaves them.
  Delete(kCashHeaderFile, &gone, kCashKeySize, sizeof gone);
  Delete(kCashHeaderFile, &deposit, kCashKeySize, sizeof deposit);
  Change(kCashHeaderFile, moved, kCashKeySize, [](TagCashHeader& h) { AcctNumberPut(h.bankAccount, "1010"); });

  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  EscRecorder boxes;
  CBaseCheckRegExt reg;
  EXPECT_EQ(reg.SetFileHandle(log), nullptr);
  ASSERT_TRUE(reg.FixIntegrity()) << boxes.All();
  EXPECT_EQ(reg.GetFileHandle(), log);

  for (int32_t key : {goneKey, movedKey}) {
    SCOPED_TRACE(key);
    const TagCheckRegister e = EntryOf(key);
    EXPECT_EQ(e.typeLetter, 'V');
    EXPECT_EQ(e.typeDigit, '5');
    EXPECT_DOUBLE_EQ(e.amount, 0);
    EXPECT_EQ(Text(e.reference, 11), "VOID");
    EXPECT_EQ(e.postedFlag, 'Y');
  }
  for (const TagCheckRegister& e : Entries()) EXPECT_NE(e.tranKey, depositKey) << "the deposit entry is deleted";
  const TagCheckRegister ledgerAfter = EntryOf(ledgerKey);
  EXPECT_EQ(std::memcmp(&ledgerAfter, &ledgerBefore, sizeof ledgerBefore), 0) << "its line is still there";
  const TagCashHeader movedNow = StoredCash(moved);
  EXPECT_EQ(movedNow.regTranKey, 0);

  const std::string text = FileText(log);
  EXPECT_EQ(reg.GetNumRecords(), 3);
  EXPECT_NE(text.find("Voided check number 1044 from account 1000. Invalid source transaction.\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Deleted check number D7 from account 1000. Invalid source transaction.\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Voided check number 1045 from account 1000."), std::string::npos) << text;
  std::fclose(log);
  EXPECT_NE(msglogtext::Read().find("Deleted check number D7 from account 1000. Invalid source transaction."),
            std::string::npos);

  // The verification that follows writes the moved check's new entry.
  CBaseCheckReg verify;
  ASSERT_TRUE(verify.Verify());
  const TagCheckRegister fresh = EntryOf(StoredCash(moved).regTranKey);
  EXPECT_EQ(Text(fresh.bankAccount, 11), Account("1010"));
  EXPECT_DOUBLE_EQ(fresh.amount, 80);
}

// The repairs of a walk are committed in groups: a repair that fails is
// taken back whole and the others stay; a failed commit keeps none of the
// group, and each of its repairs is logged as failed.
class RepairGroups : public Repair {
 protected:
  // Three manual checks whose sources went, repaired with a fault on the
  // register: voided, which entries are void afterwards, each logged as it
  // ended.
  void Run(int16_t kind, int nth, std::vector<bool>* voided) {
    const char* numbers[] = {"50", "51", "52"};
    std::vector<TagCashHeader> checks;
    for (const char* n : numbers)
      checks.push_back(TypedCash(kCashKindCheck, "60", {{"4000", "60"}}, (std::string("20") + n).c_str()));
    ASSERT_FALSE(HasFailure());
    // Their sources gone behind the register's back.
    std::vector<int32_t> keys;
    for (const TagCashHeader& h : checks) {
      keys.push_back(StoredCash(h).regTranKey);
      Delete(kCashHeaderFile, &h, kCashKeySize, sizeof h);
    }
    const std::string text = RepairFailing("ZORCHCK", kind, nth);
    std::string expected;
    for (size_t i = 0; i < keys.size(); ++i) {
      voided->push_back(EntryOf(keys[i]).typeLetter == 'V');
      expected += std::string(voided->back() ? "Voided" : "Failed to void") + " check number 20" + numbers[i] +
                  " from account 1000. Invalid source transaction.\r\n";
    }
    EXPECT_EQ(text, expected);
  }
};

TEST_F(RepairGroups, AFailedRepairIsTakenBackAndTheOthersStay) {
  std::vector<bool> voided;
  Run(nx::kFaultWrite, 2, &voided);
  EXPECT_EQ(voided, (std::vector<bool>{true, false, true}));
}

TEST_F(RepairGroups, AFailedCommitKeepsNoneOfTheGroupAndLogsEachAsFailed) {
  // A group also closes after a while: on a slow machine the last checks
  // fall into a later group, which keeps them. The failed group is the first
  // checks, whole.
  std::vector<bool> voided;
  Run(nx::kFaultCommit, 1, &voided);
  ASSERT_EQ(voided.size(), 3u);
  EXPECT_FALSE(voided[0]);
  EXPECT_TRUE(std::is_sorted(voided.begin(), voided.end()));
}

TEST_F(Repair, WithoutALogFileOnlyTheMessageLogHearsOfIt) {
  const TagCashHeader gone = TypedCash(kCashKindCheck, "60", {{"4000", "60"}});
  ASSERT_FALSE(HasFailure());
  // Its source gone behind the register's back.
  Delete(kCashHeaderFile, &gone, kCashKeySize, sizeof gone);
  EscRecorder boxes;
  PreviewScope preview;
  CBaseCheckRegExt reg;
  ASSERT_TRUE(reg.FixIntegrity());
  EXPECT_EQ(reg.GetNumRecords(), 0);
  const char* line = "Voided check number 1044 from account 1000. Invalid source transaction.";
  EXPECT_NE(msglogtext::Read().find(line), std::string::npos) << msglogtext::Read();
  // The same lines through the report writer to the preview.
  EXPECT_NE(g_preview.find(line), std::string::npos) << g_preview;
}

TEST_F(Repair, AFailedVoidLeavesTheEntryAndTheSourceAsTheyWere) {
  const TagCashHeader moved = TypedCash(kCashKindCheck, "80", {{"4000", "80"}});
  ASSERT_FALSE(HasFailure());
  // Moved to another bank behind the register's back.
  Change(kCashHeaderFile, moved, kCashKeySize, [](TagCashHeader& h) { AcctNumberPut(h.bankAccount, "1010"); });
  const int32_t key = StoredCash(moved).regTranKey;
  const TagCheckRegister before = EntryOf(key);
  // The entry is voided, then the header's update fails: neither stays.
  const std::string text = RepairFailing("ZORCHTH", nx::kFaultWrite, 1);
  const TagCheckRegister after = EntryOf(key);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  EXPECT_EQ(StoredCash(moved).regTranKey, key);
  // The log tells what stayed, not what was tried.
  EXPECT_EQ(text, "Failed to void check number 1044 from account 1000. Invalid source transaction.\r\n");
}

}  // namespace

namespace repairtest {

// The register company with the on-line ledger switched on: a check typed
// and saved writes its own GL transaction.
class LedgerRepair : public RegisterCompany {
 protected:
  void SetUp() override {
    RegisterCompany::SetUp();
    if (HasFatalFailure()) return;
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    SharedStateGet()->accessLevel = level;
  }
  // A check typed and saved with its GL transaction, then the fault: the
  // check's header gone, as a damaged file leaves it, so that no source
  // carries the GL transaction. The GL transaction's number.
  std::string Orphaned(const char* amount) {
    const TagCashHeader check = TypedCash(kCashKindCheck, amount, {{"4000", amount}}, "1050");
    if (check.glTranKey <= 0) {
      ADD_FAILURE() << "no GL transaction";
      return {};
    }
    FileHandle h = company::Opened(kCashHeaderFile);
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, &check, kCashKeySize);
    TagCashHeader stored{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &stored, sizeof stored), 0);
    EXPECT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &stored, sizeof stored), 0);  // the planted fault
    const TagGLHeader gl = GLOf(check.glTranKey);
    std::string number = Text(gl.transNumber, sizeof gl.transNumber);
    return number.erase(0, number.find_first_not_of(' '));
  }
  // A journal entry saved through the ledger writer, then said to be made
  // from the cash transaction numbered source (planted, as an import leaves
  // it): the GJ journal is not one the repair checks.
  void JournalFrom(const char* source) {
    const TagGLHeader e = SavedEntry({{"1000", kGLSideDebit, 10}, {"4000", kGLSideCredit, 10}});
    Change(kGLHeaderFile, e, kGLTranKeySize, [&](TagGLHeader& h) { std::memcpy(h.sourceNumber, source, 10); });
  }
  TagGLHeader GLOf(const char* number) {
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (std::memcmp(g.transNumber, GLTranKeyMake("CH", number).transNumber, sizeof g.transNumber) == 0) return g;
    ADD_FAILURE() << number;
    return {};
  }
  TagGLHeader GLOf(int32_t key) {
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (g.tranKey == key) return g;
    ADD_FAILURE() << key;
    return {};
  }
  size_t LinesOf(const TagGLHeader& h) {
    size_t n = 0;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile))
      n += std::memcmp(l.journalCode, h.journalCode, kGLTranKeySize) == 0;
    return n;
  }
};

TEST_F(LedgerRepair, AnUnpostedCashTransactionWhoseSourceLostItIsMarkedDeletedAndLogged) {
  const TagCashHeader kept = TypedCash(kCashKindCheck, "10", {{"4000", "10"}});
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(kept.glTranKey, 0);
  const size_t keptLines = LinesOf(GLOf(kept.glTranKey));
  ASSERT_GT(keptLines, 0u);
  const std::string lost = Orphaned("12");
  JournalFrom(kept.transNumber);
  ASSERT_FALSE(HasFailure());

  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  EscRecorder boxes;
  CBaseGLExt gl;
  gl.SetFileHandle(log);
  ASSERT_TRUE(gl.FixIntegrity()) << boxes.All();
  EXPECT_EQ(gl.GetARHdrHdl(), -1) << "closed again";

  EXPECT_EQ(GLOf(kept.glTranKey).deletedFlag, 'N');
  EXPECT_EQ(LinesOf(GLOf(kept.glTranKey)), keptLines);
  EXPECT_EQ(GLOf(lost.c_str()).deletedFlag, 'Y');
  EXPECT_EQ(LinesOf(GLOf(lost.c_str())), 0u);
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
    EXPECT_TRUE(Text(g.journalCode, 2) != "GJ" || g.deletedFlag == 'N') << "not a journal the repair checks";
  EXPECT_EQ(gl.GetNumRecords(), 1);
  std::rewind(log);
  char text[256] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(text), "Deleted GL transaction number " + lost + ", journal code CH. Invalid source transaction.\r\n");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(LedgerRepair, AFailedRemovalLeavesTheTransactionWhole) {
  const std::string lost = Orphaned("10");
  ASSERT_FALSE(HasFailure());
  const size_t lines = LinesOf(GLOf(lost.c_str()));
  ASSERT_GT(lines, 0u);
  ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ReportsOutsideTxn reports;
  CBaseGLExt gl;
  gl.SetFileHandle(log);
  EXPECT_FALSE(gl.FixIntegrity());
  NxFaultClear();
  EXPECT_TRUE(Reported(nx::kDiskFull, "ZORGLTD"));
  EXPECT_EQ(g_reportsInTxn, 0) << "shown after the rollback";
  EXPECT_EQ(GLOf(lost.c_str()).deletedFlag, 'N');
  EXPECT_EQ(LinesOf(GLOf(lost.c_str())), lines);
  std::rewind(log);
  char text[256] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(text),
            "Failed to delete GL transaction number " + lost + ", journal code CH. Invalid source transaction.\r\n");
}

TEST_F(LedgerRepair, AnEmptyLedgerIsSound) {
  CBaseGLExt gl;
  EXPECT_TRUE(gl.FixIntegrity());
  EXPECT_EQ(gl.GetNumRecords(), 0);
  // Closed again: the indexes were the handles' own and went with them.
  EXPECT_EQ(gl.GetARHdrHdl(), -1);
  EXPECT_EQ(gl.GetPOHdrHdl(), -1);
}

}  // namespace repairtest
}  // namespace regtest
