// The writes of the check, deposit and recurring-check screen. A save or a
// deletion is one
// record-manager transaction (header with its audit entry, register, GL
// transaction, lines, applied items' dates): a failure takes all of it back
// and leaves the transaction on screen. Nothing waits on the user inside
// one: record-manager reports and messages wait until it has ended.
#include <cstring>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "ledger/cash_tran_screen.h"
#include "ledger/check_print.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cash_apply.h"
#include "posting/cash/cash_tran.h"
#include "posting/register/checkreg.h"
#include "records/formatpref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/checkform.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kMsgNumberUnavailable = 271;
constexpr int kMsgDeleteAsk = 1229;
constexpr int kMsgNotSaved = 6801;
constexpr int kEntityPayment = 23;
constexpr int kEntityReceipt = 21;

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

int Entity(const CashTranScreen* s) { return s->Deposit() ? kEntityReceipt : kEntityPayment; }

// The header as on file, under the screen's lock, into onFile.
int HeaderHold(CashTranScreen* s, TagCashHeader* onFile) {
  CashTranKey key = CashTranKeyOf(s->cash);
  const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, s->HeaderHandle(), &key, onFile, sizeof *onFile);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, s->HeaderFile(), 0);
  return st;
}

// A pattern is saved or removed as it stands: no audit entry, no postings.
int RecurSave(CashTranScreen* s, bool deleting) {
  if (!deleting) s->cash.amount = PkRound(PkFieldNumber(s->header, kCashFieldAmount));
  const int op = deleting ? nx::kOpDelete : nx::kOpUpdate;
  const int st = NxWrite(op, s->HeaderHandle(), nullptr, &s->cash, sizeof s->cash);
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, s->HeaderFile(), 0);
    return st;
  }
  NxUnlock(nx::kOpUnlockAll, s->HeaderHandle(), 0);
  return 0;
}

// The header with its audit entry, register and GL transaction, inside the
// caller's transaction; a deletion marks it first. 0, or a message number
// or status (reported or to be shown).
int HeaderSaveWithPostings(CashTranScreen* s, bool deleting) {
  TagCashHeader onFile{};
  if (int st = HeaderHold(s, &onFile)) return st;
  if (s->Recurring()) return RecurSave(s, deleting);
  // The keys are the updaters' to keep: never put back from the screen.
  s->cash.glTranKey = onFile.glTranKey;
  s->cash.regTranKey = onFile.regTranKey;
  if (deleting) {
    CashMarkDeleted(&s->cash);
    s->auditOp = kAuditDelete;
    // The slip goes with the transaction, outside the company's database.
    CashSlipHook(nx::kOpDelete, s->slipCreate, &s->slip, &s->cash);
  } else {
    s->cash.amount = PkRound(PkFieldNumber(s->header, kCashFieldAmount));
    s->cash.discount = s->state.discountTotal;
    CashSlipHook(nx::kOpUpdate, s->slipCreate, &s->slip, &s->cash);
  }
  CashTranKey key = CashTranKeyOf(s->cash);
  const std::string keyText = Text(s->cash.transNumber, sizeof s->cash.transNumber);
  int st = s->audit.ADbModify(Entity(s), keyText.c_str(), nx::kOpUpdate, s->HeaderHandle(), &key, &s->cash,
                              sizeof s->cash, static_cast<int16_t>(s->auditOp));
  if (st != nx::kOk) {
    // A refused audit entry was told naming the audit trail, not this file.
    if (!s->audit.EntryFailureShown()) MsgDbError(st, 1, nx::kOpUpdate, kCashHeaderFile, 0);
    return st;
  }
  NxUnlock(nx::kOpUnlockAll, s->HeaderHandle(), 0);
  return deleting ? CashTranPostingsRemove(s->HeaderHandle(), &s->cash)
                  : CashTranPostingsWrite(s->HeaderHandle(), &s->cash);
}

// A save or deletion taken back: the files as they were, the screen too.
int32_t NotSaved(CashTranScreen* s, TxnScope* txn, HeldNotices* held, const TagCashHeader& kept, int keptOp,
                 int message) {
  txn->Abort();
  s->cash = kept;
  s->auditOp = keptOp;
  // The lock the save let go of is taken again.
  TagCashHeader onFile{};
  HeaderHold(s, &onFile);
  held->Show();
  if (message > 0 && message != nx::kOk && (message == kMsgCashRegisterFailed || message == kMsgCashLedgerFailed))
    MsgShow(message, kMsgOwnHelp);
  MsgShow(kMsgNotSaved, kMsgOwnHelp);
  return kPkStay;
}

// F10 steps 1 and 2: the header with its postings and the applied items'
// new date, in one transaction. True when saved (or posted: nothing to do).
bool SaveWhole(CashTranScreen* s) {
  if (s->Posted()) return true;
  // F10 may come from the header, past the rows' own check.
  if (!CashLinesAgree(s)) return false;
  const TagCashHeader kept = s->cash;
  const int keptOp = s->auditOp;
  HeldNotices held;
  TxnScope txn(s->HeaderFile());
  if (txn.Begin() != 0) {
    NotSaved(s, &txn, &held, kept, keptOp, 0);
    return false;
  }
  int st = HeaderSaveWithPostings(s, false);
  if (st == 0 && s->state.dateChanged && s->Applying()) st = CashAppliedDatesChange(s);
  if (st == 0) st = txn.Commit();
  if (st != 0) {
    NotSaved(s, &txn, &held, kept, keptOp, st);
    return false;
  }
  held.Show();
  s->auditOp = kAuditInsert;
  s->written = s->begun = false;
  return true;
}

// Posting at once when the company asks for it; a computer check waits for
// its print. True when the screen may go on to the next transaction.
bool PostNow(CashTranScreen* s) {
  if (s->Recurring() || s->Posted() || SysPrefGetChar(kSysOptCashPostAtOnce) != 'Y') return true;
  if (s->ComputerCheck() && s->cash.printDate == 0) return true;
  return CashTranPostNow(CashPostFilesOf(s->form.handles), PkFieldDate(s->header, kCashFieldDate), s->cash) == 1;
}

// The deposit's receipt on the company's receipt form. 1 printed; 32 when
// the form record could not be read or the report was not started.
int32_t CashReceiptPrint(CashTranScreen* s) {
  if (!s->Deposit()) return kPkStay;
  FormatPref formats{};
  if (FormFormatsGet(s->form.handles[kCashSlotGnrl], &formats) != 0) return kPkStay;
  char name[kFormPathSize] = {};
  if (FormFileName(FormTypeMap(kDocumentTypeCashReceipt), name, &formats) != 0) return kPkStay;
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  if (!(ReportOutputStart(&report, name) & 0xFFFF)) return kPkStay;
  PrintReceipt(&report, &s->cash, name);
  ReportEnd(&report);
  return 1;
}

int32_t Next(CashTranScreen* s) {
  s->list.Free();
  CashScreenReset(s);
  return kPkGridEmptyLeave;
}

}  // namespace

int CashHeaderWrite(CashTranScreen* s) {
  const int16_t h = s->HeaderHandle();
  int st = nx::kOk;
  int op = nx::kOpUpdate;
  if (s->existing) {
    TagCashHeader onFile{};
    st = HeaderHold(s, &onFile);
    if (st != nx::kOk) return st;
    if (!s->Recurring()) {
      s->cash.glTranKey = onFile.glTranKey;
      s->cash.regTranKey = onFile.regTranKey;
      CashSlipHook(nx::kOpUpdate, s->slipCreate, &s->slip, &s->cash);
      s->auditOp = kAuditUpdate;
    }
    st = NxWrite(nx::kOpUpdate, h, nullptr, &s->cash, sizeof s->cash);
  } else if (s->Recurring()) {
    // Another station may have taken the code and sequence since they were typed.
    op = nx::kOpInsert;
    st = NxWrite(nx::kOpInsert, h, nullptr, &s->cash, sizeof s->cash);
    if (st == nx::kDuplicateKey) {
      MsgDbError(st, 1, op, s->HeaderFile(), 0);
      return kCashRecurTaken;
    }
  } else {
    char number[kCashTransNumberSize] = {};
    if (!CashTranNumberNext(s->form.handles[kCashSlotGnrl], true, number)) {
      MsgShow(kMsgNumberUnavailable, kMsgOwnHelp);
      return -1;
    }
    CashNumberAlign(s->cash.transNumber, number);
    PkFieldSet(s->header, kCashFieldNumber, Text(number, sizeof number).c_str());
    PkFieldRedisplay(s->header, kCashFieldNumber);
    op = nx::kOpInsert;
    CashSlipHook(nx::kOpInsert, s->slipCreate, &s->slip, &s->cash);
    st = NxWrite(nx::kOpInsert, h, nullptr, &s->cash, sizeof s->cash);
    s->begun = st == nx::kOk;
    if (st == nx::kOk && s->Deposit()) {
      char next[16];
      std::snprintf(next, sizeof next, "%8d", s->account.nextTransNumber);
      s->depositNumberTaken = std::strncmp(next, s->cash.checkNumber, 8) == 0;
    }
    s->auditOp = kAuditInsert;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, s->HeaderFile(), 0);
    return st;
  }
  s->existing = true;
  TagCashHeader onFile{};
  if ((st = HeaderHold(s, &onFile)) != nx::kOk) return st;
  s->written = !s->Posted();
  return 0;
}

int CashLinesDelete(CashScreen* s) {
  const int16_t h = s->form.handles[kCashSlotLines];
  std::vector<uint32_t> positions;
  CashDetailKey key = CashLinesStart(s->cash);
  TagCashDetail l{};
  NxSetDefaults(h, kCashLineKeyTran, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, h, &key, &l, sizeof l);
  while (st == nx::kOk && CashLineOfHeader(l, s->cash)) {
    uint32_t position = 0;
    NxPosition(nx::kOpGetPosition, h, &position);
    positions.push_back(position);
    st = NxRead(nx::kOpGetNext, h, &key, &l, sizeof l);
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, s->LineFile(), 0);
    return st;
  }
  const bool applied = s->cash.source != kCashSourceGL;
  for (uint32_t position : positions) {
    if (applied) {
      TagCashDetail removed{};
      if (int rs = CashLineRemove(s->Files(), &s->payee, position, &removed)) return rs;
      continue;
    }
    uint32_t at = position;
    st = NxRead(nx::kOpGetDirect, h, &at, &l, sizeof l);
    if (st == nx::kOk && l.regTranKey > 0) {
      CBaseCheckReg reg;
      if (!reg.Delete(l.regTranKey)) return -1;
    }
    if (st == nx::kOk) st = NxWrite(nx::kOpDelete, h, nullptr, &l, sizeof l);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpDelete, s->LineFile(), 0);
      return st;
    }
  }
  return 0;
}

int CashReprocessVoid(CashTranScreen* s) {
  const int handle = PkWorkingOpen("RSMsgCashChkVoid");
  HeldNotices held;
  int st;
  {
    TxnScope txn(kCashHeaderFile);
    st = txn.Begin();
    if (st == 0) st = CashTranReprocessEntry(s->cash);
    TagCashHeader onFile{};
    if (st == 0) st = HeaderHold(s, &onFile);
    if (st == 0) {
      // The keys stay as the register left them.
      TagCashHeader changed = onFile;
      changed.printDate = 0;
      std::memset(changed.checkNumber, 0, sizeof changed.checkNumber);
      st = NxWrite(nx::kOpUpdate, s->HeaderHandle(), nullptr, &changed, sizeof changed);
      if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kCashHeaderFile, 0);
      else s->cash = changed;
    }
    if (st == 0) st = txn.Commit();
  }
  PkWorkingClose(handle);
  held.Show();
  if (st == 0) {
    PkFieldSet(s->header, kCashFieldCheckNumber, "");
    PkFieldRedisplay(s->header, kCashFieldCheckNumber);
    s->reprocess = false;
  }
  return st;
}

CashTranPostFiles CashPostFilesOf(const int16_t* f) {
  return {f[kCashSlotJournals], f[kCashSlotReceivables], f[kCashSlotPayables], f[kCashSlotHeader],
          f[kCashSlotLines],    f[kCashSlotCheckReg],    f[kCashSlotGLHeader], f[kCashSlotGLLines],
          f[kCashSlotCustomers], f[kCashSlotVendors],     f[kCashSlotAccounts]};
}

int32_t CashTranScreen::Save() { return CashSaveKey(&form); }

int32_t CashSaveKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  if (!SaveWhole(s)) return kPkStay;
  if (!PostNow(s)) return kPkStay;
  return Next(s);
}

int32_t CashSavePrintKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  if (!SaveWhole(s)) return kPkStay;
  if (s->Deposit()) {
    // The deposit stands saved whether or not its receipt printed.
    CashReceiptPrint(s);
    if (!PostNow(s)) return kPkStay;
    return Next(s);
  }
  if (s->Posted()) return Next(s);
  if (CashTranRegisterKey(s->HeaderHandle(), &s->cash) != 0) {
    MsgShow(kMsgCashRegisterFailed, kMsgOwnHelp);
    return kPkStay;
  }
  TagAccount account = s->account;
  int32_t date = PkFieldDate(s->header, kCashFieldDate);
  CheckPrintOnline(&account, &s->cash, &date);
  // The print numbered and dated the check on file.
  CashTranKey key = CashTranKeyOf(s->cash);
  TagCashHeader onFile{};
  if (NxRead(nx::kOpGetEqual, s->HeaderHandle(), &key, &onFile, sizeof onFile) == nx::kOk) s->cash = onFile;
  if (!PostNow(s)) return kPkStay;
  return Next(s);
}

int32_t CashDeleteKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || s->state.linesLocked) return kPkStay;
  // Yes first, as the journal's deletion asks.
  int choice = 1;
  if (MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  const TagCashHeader kept = s->cash;
  const int keptOp = s->auditOp;
  HeldNotices held;
  TxnScope txn(s->HeaderFile());
  int st = txn.Begin();
  if (st == 0) st = HeaderSaveWithPostings(s, true);
  if (st == 0) {
    const int box = PkWorkingOpen("RSDeletingLedger");
    st = CashLinesDelete(s);
    PkWorkingClose(box);
  }
  if (st == 0) st = txn.Commit();
  if (st != 0) return NotSaved(s, &txn, &held, kept, keptOp, st);
  held.Show();
  s->auditOp = kAuditInsert;
  s->written = s->begun = false;
  return Next(s);
}

int CashBegunRemove(CashScreen* s, int headerFile, int16_t headerHandle) {
  TxnScope txn(headerFile);
  int st = txn.Begin();
  if (st == 0) st = CashLinesDelete(s);
  CashTranKey key = CashTranKeyOf(s->cash);
  TagCashHeader onFile{};
  if (st == 0 &&
      (st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, headerHandle, &key, &onFile, sizeof onFile)) != nx::kOk)
    MsgDbError(st, 1, nx::kOpGetEqual, headerFile, 0);
  if (st == 0 && (st = NxWrite(nx::kOpDelete, headerHandle, nullptr, &onFile, sizeof onFile)) != nx::kOk)
    MsgDbError(st, 1, nx::kOpDelete, headerFile, 0);
  if (st == 0) st = txn.Commit();
  return st;
}

void CashUnsavedDrop(CashTranScreen* s) {
  if (!s->begun || s->Recurring() || s->Posted() || !SysPrefStoredIsYes(kSysOptGLOnLine)) return;
  HeldNotices held;
  if (CashBegunRemove(s, s->HeaderFile(), s->HeaderHandle()) == 0) {
    CashSlipHook(nx::kOpDelete, s->slipCreate, &s->slip, &s->cash);
    s->written = s->begun = false;
  }
  held.Show();
}

void CashDepositNumberAdvance(CashTranScreen* s) {
  if (!s->depositNumberTaken) return;
  const int16_t h = s->form.handles[kCashSlotAccounts];
  char key[kAccountNumberSize] = {};
  std::memcpy(key, s->state.cashAccount, sizeof key - 1);
  TagAccount a{};
  int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, key, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(69, kMsgOwnHelp);
    return;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return;
  }
  ++a.nextTransNumber;
  st = NxWrite(nx::kOpUpdate, h, nullptr, &a, sizeof a);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kAcctFile, 0);
  NxUnlock(nx::kOpUnlockAll, h, 0);
}
