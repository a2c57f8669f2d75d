// Removing the GL transaction of a source, and the passes that build the GL
// transactions of every unposted source when the ledger goes on line (Verify)
// or take them away when it goes off line (Undo).
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/heldnotices.h"
#include "core/progress.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "posting/runs/tran_remove.h"
#include "posting/trankind.h"

namespace {

constexpr int kVerifySteps = 10;
constexpr int kUndoSteps = 5;
constexpr char kProgressTitle[] = "Operation Status";
constexpr char kTextUpdating[] = "RSMsgUpdatingOnlineGL";
constexpr char kTextRemoving[] = "RSMsgRemovingOnlineGL";

// Posted and removed sources have no GL transaction to build or take away;
// a cash adjustment builds none of its own.
bool Skipped(const TranKindDesc& k, const void* h, bool verify) {
  if (TranClosed(k, h)) return true;
  return verify && k.kind == TranKind::kCash && static_cast<const TagCashHeader*>(h)->kind == kCashKindAdjustment;
}

// The sources' passes, in their order.
constexpr TranKind kSources[] = {TranKind::kCash, TranKind::kInvoice, TranKind::kReceiving, TranKind::kReceivables,
                                 TranKind::kPayables};

// A source's header read again by the bytes of its key 0 that name the
// transaction: the rest of the key (the cash recurring code) stays zero.
static_assert(offsetof(TagCashHeader, transNumber) == sizeof(TagCashHeader::recurCode));
static_assert(offsetof(TagRecPayHeader, transNumber) == 0);
static_assert(sizeof(TagCashHeader::transNumber) == sizeof(TagCashDetail::transNumber));
static_assert(sizeof(TagRecPayHeader::transNumber) == sizeof(TagLedgerDetail::transNumber));

}  // namespace

// ---------------------------------------------------------------- removal

bool CBaseGL::DeleteTran(const char* journal, const char* number, int op) {
  if (!OpenTables()) return false;
  char kb[nx::kMaxKeyLength] = {};
  if (journal) std::memcpy(kb, journal, strnlen(journal, kJournalCodeSize));
  if (number) std::memcpy(kb + kJournalCodeSize, number, strnlen(number, kTransNumberSize));
  const int16_t h = GLHdrHdl();
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(h, &keyPath, &lock);
  NxSetDefaults(h, kGLHeaderKeyJournalNumber, -1);
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, kb, &header_, sizeof header_);
  NxSetDefaults(h, keyPath, -1);
  result_ = st;
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
    SetError(kGLErrRemove, kGLHeaderFile, nx::kOpGetEqual);
    SetRemoveText(kb, kb + kJournalCodeSize, "could not be read", st);
    return false;
  }
  // Posted amounts are in the accounts: the entry that explains them stays.
  if (header_.postedFlag != kGLNotPosted) {
    NxUnlock(nx::kOpUnlockAll, h, 0);
    SetPostedError(header_.journalCode, header_.transNumber);
    return false;
  }
  PostResult r{};
  int32_t removed = GLTranRemove(static_cast<int16_t>(op), h, GLDtlHdl(), &header_, &r);
  NxUnlock(nx::kOpUnlockAll, h, 0);
  if (removed != nx::kOk) {
    result_ = static_cast<int16_t>(removed);
    SetError(kGLErrRemove, r.fileId ? r.fileId : kGLHeaderFile, nx::kOpUpdate);
    SetRemoveText(header_.journalCode, header_.transNumber, "could not be removed", removed);
    return false;
  }
  return true;
}

bool CBaseGL::DeleteTran(int32_t key) {
  if (key < 1) return !onLine_;
  if (!OpenTables()) return false;
  const int16_t h = GLHdrHdl();
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(h, &keyPath, &lock);
  NxSetDefaults(h, kGLHeaderKeyTranKey, 0);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, &key, sizeof key);
  TagGLHeader found{};
  int16_t st = NxRead(nx::kOpGetEqual, h, kb, &found, sizeof found);
  NxSetDefaults(h, keyPath, lock);
  result_ = st;
  if (st != nx::kOk) return false;
  return DeleteTran(found.journalCode, found.transNumber, nx::kOpUpdate);
}

// The source forms: the source header is read again under lock, its GL
// transaction removed and its GL key cleared, all in one record-manager
// transaction, so a source never keeps the key of a removed transaction.
// The kind gives the header's key and GL key; file is the one reports name.
// A source without a GL transaction has nothing to remove.
template <class Header>
bool CBaseGL::DeleteSource(Header& h, const TranKindDesc& k, int16_t handle, int file) {
  error_ = 0;
  errorText_[0] = '\0';
  CBtrPos pos(handle);
  pos.Save(0);
  char kb[nx::kMaxKeyLength] = {};
  TranKeyOfHeader(k, &h, kb, sizeof kb);
  Header copy{};
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, handle, kb, &copy, sizeof copy);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    result_ = st;
    SetError(kGLErrRecord, file, nx::kOpGetEqual);
    std::snprintf(errorText_, sizeof errorText_, "%s could not be read (status %d)", FileName(file), st);
    pos.Restore();
    return false;
  }
  const int32_t glKey = k.glKey.Int(&copy);
  if (glKey < 1) {
    // Taken away meanwhile: nothing left to remove.
    k.glKey.SetInt(&h, glKey);
    NxUnlock(nx::kOpUnlockAll, handle, 0);
    pos.Restore();
    return true;
  }

  bool ok = false;
  LedgerTxn txn(file);
  if (txn.Begin() == 0) {
    if (!DeleteTran(glKey)) {
      if (error_ == 0) {
        SetError(kGLErrRecord, kGLHeaderFile, nx::kOpGetEqual);
        std::snprintf(errorText_, sizeof errorText_, "GL transaction with key %d is not on file (status %d)",
                      glKey, result_);
      }
    } else {
      k.glKey.SetInt(&copy, 0);
      st = NxWrite(nx::kOpUpdate, handle, nullptr, &copy, sizeof copy);
      result_ = st;
      if (st != nx::kOk) {
        MsgDbError(st, 1, nx::kOpUpdate, file, 0);
        SetError(kGLErrSourceWrite, file, nx::kOpUpdate);
        std::snprintf(errorText_, sizeof errorText_, "%s could not be updated (status %d)", FileName(file), st);
      } else if (int cst = txn.Commit()) {
        result_ = static_cast<int16_t>(cst);
        SetError(kGLErrRemove, kGLHeaderFile, nx::kOpUpdate);
        std::snprintf(errorText_, sizeof errorText_, "the removal could not be saved (status %d)", cst);
      } else {
        ok = true;
      }
    }
  }
  if (!ok) txn.Abort();
  if (ok) k.glKey.SetInt(&h, 0);
  NxUnlock(nx::kOpUnlockAll, handle, 0);
  pos.Restore();
  return ok;
}

bool CBaseGL::DeleteTran(TagCashHeader& h) {
  if (h.glTranKey < 1) return true;
  // Source files of another kind left open would be read as cash files.
  if (HdrHdl() > 0 && GetHdrTblId() != kCashHeaderFile) CloseTables();
  if (!OpenTables(kCashHeaderFile, kCashLineFile)) return false;
  return DeleteSource(h, TranKindOf(TranKind::kCash), HdrHdl(), kCashHeaderFile);
}

bool CBaseGL::DeleteTran(TagBiPoHeader& h) {
  if (h.glTranKey < 1) return true;
  if (HdrHdl() <= 0) return false;
  // Every document kind keeps its header alike.
  return DeleteSource(h, TranKindOf(TranKind::kInvoice), HdrHdl(), GetHdrTblId());
}

bool CBaseGL::DeleteTran(TagRecPayHeader& h) {
  if (h.glTranKey < 1) return true;
  if (HdrHdl() <= 0) return false;
  return DeleteSource(h, TranKindOf(TranKind::kReceivables), HdrHdl(), GetHdrTblId());
}

// ---------------------------------------------------------------- the walks

// Reads every header of the kind's open source file from the first on its
// default key path and hands each one not skipped to work between a save
// and a restore of its position. Stops at the first false when stopOnFalse.
template <class Header, class Work>
static bool WalkSources(CBaseGL& gl, const TranKindDesc& k, bool verify, bool stopOnFalse, Work work) {
  const int16_t h = gl.HdrHdl();
  char kb[nx::kMaxKeyLength] = {};
  Header rec{};
  int16_t op = nx::kOpGetFirst;
  int16_t st = NxRead(op, h, kb, &rec, sizeof rec);
  bool all = true;
  // Sources committed together, each whole with its GL transaction; a
  // failed commit keeps none of the group and ends the walk.
  EntryGroup group(kGLHeaderFile);
  // The updater reads each source again under its lock; one that another
  // station closed since this walk read it is left as it stands.
  if (verify) gl.WalkKindSet(&k);
  auto end = [&](bool ok) {
    ok = group.Commit() && ok;
    gl.WalkKindSet(nullptr);
    gl.CloseTables();
    return ok;
  };
  while (st == nx::kOk) {
    if (!Skipped(k, &rec, verify)) {
      CBtrPos pos(h);
      pos.Save();
      const bool ok = group.Entry([&] { return work(rec) ? 0 : -1; }) == 0;
      pos.Restore();
      if (!ok) {
        all = false;
        if (stopOnFalse) return end(false);
      }
      if (group.Full() && !group.Commit()) return end(false);
    }
    op = nx::kOpGetNext;
    st = NxRead(op, h, kb, &rec, sizeof rec);
  }
  if (st != nx::kEndOfFile) MsgDbError(st, 1, op, k.headerFile, 0);
  return end(st == nx::kEndOfFile && all);
}

// The source kind of a header file the passes walk; null for any other.
static const TranKindDesc* SourceKind(int hdrFile) {
  for (TranKind kind : kSources)
    if (TranKindOf(kind).headerFile == hdrFile) return &TranKindOf(kind);
  return nullptr;
}

// The first message of the passes names the sales side, the second the
// purchase side.
static int SideOf(const TranKindDesc& k) {
  return k.kind == TranKind::kReceiving || k.kind == TranKind::kPayables ? 1 : 0;
}

bool CBaseGL::VerifyWithCashTran() {
  const TranKindDesc& k = TranKindOf(TranKind::kCash);
  if (!OpenTables(k.headerFile, k.lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagCashHeader>(*this, k, true, true, [this](TagCashHeader& rec) {
    if (UpdateFromCashTran(rec)) return true;
    DisplayError(rec);
    return false;
  });
}

bool CBaseGL::VerifyWithBiPoTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k) return false;
  const int dtlFile = k->lineFile, msg = SideOf(*k);
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagBiPoHeader>(*this, *k, true, true, [&](TagBiPoHeader& rec) {
    if (UpdateFromBiPoTran(rec, msg, hdrFile, dtlFile)) return true;
    DisplayError(rec);
    return false;
  });
}

bool CBaseGL::VerifyWithArApTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k) return false;
  const int dtlFile = k->lineFile, msg = SideOf(*k);
  GetArApPtr()->SetMsg(msg);
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagRecPayHeader>(*this, *k, true, true, [&](TagRecPayHeader& rec) {
    if (UpdateFromArApTran(rec, msg, hdrFile, dtlFile)) return true;
    DisplayError(rec);
    return false;
  });
}

// One kind's pass of Verify or Undo.
static bool Pass(CBaseGL& gl, const TranKindDesc& k, bool verify) {
  switch (k.kind) {
    case TranKind::kCash: return verify ? gl.VerifyWithCashTran() : gl.UndoWithCashTran();
    case TranKind::kInvoice:
    case TranKind::kReceiving:
      return verify ? gl.VerifyWithBiPoTran(k.headerFile) : gl.UndoWithBiPoTran(k.headerFile);
    case TranKind::kReceivables:
    case TranKind::kPayables:
      return verify ? gl.VerifyWithArApTran(k.headerFile) : gl.UndoWithArApTran(k.headerFile);
    default: return false;
  }
}

// The first round only builds: a source whose GL transaction cannot be made
// stops the pass before anything is written or removed. The second round
// writes them, replacing the ones the sources hold.
bool CBaseGL::Verify() {
  ProgDlg dlg(0, kVerifySteps, 1, false, true, true, kProgressTitle);
  dlg.SetTextRes(0, kTextUpdating);
  const TranKindDesc& cash = TranKindOf(TranKind::kCash);
  if (!OpenTables(cash.headerFile, cash.lineFile, kCustomerFile, kVendorFile)) {
    dlg.Destroy();
    return false;
  }
  dlg.StepIt();
  bool ok = true;
  for (bool verifying : {true, false}) {
    SetVerify(verifying);
    for (TranKind kind : kSources) {
      ok = ok && Pass(*this, TranKindOf(kind), true);
      if (ok) dlg.StepIt();
    }
    if (!ok) break;
  }
  SetVerify(false);
  CloseTables();
  dlg.Destroy();
  return ok;
}

// What the user knows a source by, for the reason of a failed Undo.
static const char* SourceName(const TranKindDesc& k) {
  switch (k.kind) {
    case TranKind::kCash: return "Cash transaction";
    case TranKind::kInvoice: return "Invoice";
    case TranKind::kReceiving: return "Purchasing document";
    case TranKind::kReceivables: return "Receivables transaction";
    case TranKind::kPayables: return "Payables transaction";
    default: return "Transaction";
  }
}

void CBaseGL::NameFailedSource(const TranKindDesc& k, const void* header) {
  std::string number(k.number.In(header), strnlen(k.number.In(header), static_cast<size_t>(k.number.size)));
  number.erase(0, number.find_first_not_of(' '));
  number.erase(number.find_last_not_of(' ') + 1);
  const std::string reason = errorText_[0] ? errorText_ : "its GL transaction could not be removed";
  std::snprintf(errorText_, sizeof errorText_, "%s %s: %s", SourceName(k), number.c_str(), reason.c_str());
}

// The undo walks stop at the first source whose GL transaction cannot be
// removed: Undo takes nothing away unless it can take everything.
bool CBaseGL::UndoWithCashTran() {
  const TranKindDesc& k = TranKindOf(TranKind::kCash);
  if (!OpenTables(k.headerFile, k.lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagCashHeader>(*this, k, false, true, [&](TagCashHeader& rec) {
    if (DeleteTran(rec)) return true;
    NameFailedSource(k, &rec);
    return false;
  });
}

bool CBaseGL::UndoWithBiPoTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k || !OpenTables(hdrFile, k->lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagBiPoHeader>(*this, *k, false, true, [&](TagBiPoHeader& rec) {
    if (DeleteTran(rec)) return true;
    NameFailedSource(*k, &rec);
    return false;
  });
}

bool CBaseGL::UndoWithArApTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k || !OpenTables(hdrFile, k->lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagRecPayHeader>(*this, *k, false, true, [&](TagRecPayHeader& rec) {
    if (DeleteTran(rec)) return true;
    NameFailedSource(*k, &rec);
    return false;
  });
}

// Whole or nothing, in one record-manager transaction: the option must
// neither go off over GL transactions left behind nor leave the ledger short
// of some. On false the error text names the source and why.
bool CBaseGL::Undo() {
  ProgDlg dlg(0, kUndoSteps, 1, false, true, true, kProgressTitle);
  dlg.SetTextRes(0, kTextRemoving);
  error_ = 0;
  errorText_[0] = '\0';
  const TranKindDesc& cash = TranKindOf(TranKind::kCash);
  if (!OpenTables(cash.headerFile, cash.lineFile, kCustomerFile, kVendorFile)) {
    dlg.Destroy();
    return false;
  }
  bool ok = false;
  {
    HeldNotices reports;
    LedgerTxn txn(kGLHeaderFile);
    if (int st = txn.Begin()) {
      SetError(kGLErrRemove, kGLHeaderFile, 0);
      std::snprintf(errorText_, sizeof errorText_, "the removal could not be begun (status %d)", st);
    } else {
      ok = true;
      for (TranKind kind : kSources) {
        dlg.StepIt();
        if (!(ok = Pass(*this, TranKindOf(kind), false))) break;
      }
      if (ok) {
        if (int st = txn.Commit()) {
          ok = false;
          SetError(kGLErrRemove, kGLHeaderFile, 0);
          std::snprintf(errorText_, sizeof errorText_, "the removal could not be saved (status %d)", st);
        }
      }
      if (!ok) txn.Abort();
    }
    reports.Show();
  }
  if (!ok && !errorText_[0]) std::snprintf(errorText_, sizeof errorText_, "the transactions could not be read");
  CloseTables();
  dlg.Destroy();
  return ok;
}
