// Removing the GL transaction of a source, and the passes that build the GL
// transactions of every unposted source when the ledger goes on line (Verify)
// or take them away when it goes off line (Undo).
#include <cstddef>
#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>

#include "core/dberror.h"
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

bool IsSet(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

// Posted and removed sources have no GL transaction to build or take away;
// a cash adjustment builds none of its own.
bool Skipped(const TranKindDesc& k, const void* h, bool verify) {
  if (IsSet(k.posted.Flag(h)) || IsSet(k.deleted.Flag(h))) return true;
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
  if (st != nx::kOk) return false;
  return DeleteTran(found.journalCode, found.transNumber, nx::kOpUpdate);
}

// The source forms: the source header is read again under lock, its GL
// transaction removed and its GL key cleared, all in one record-manager
// transaction, so a source never keeps the key of a removed transaction.
// The kind gives the header's key and GL key; file is the one reports name.
template <class Header>
static bool DeleteSourceTran(CBaseGL& gl, Header& h, const TranKindDesc& k, int16_t handle, int file) {
  CBtrPos pos(handle);
  pos.Save(0);
  char kb[nx::kMaxKeyLength] = {};
  TranKeyOfHeader(k, &h, kb, sizeof kb);
  Header copy{};
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, handle, kb, &copy, sizeof copy);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    pos.Restore();
    return false;
  }
  const int32_t glKey = k.glKey.Int(&copy);

  bool ok = false;
  LedgerTxn txn(file);
  if (txn.Begin() == 0 && gl.DeleteTran(glKey)) {
    k.glKey.SetInt(&copy, 0);
    st = NxWrite(nx::kOpUpdate, handle, nullptr, &copy, sizeof copy);
    if (st != nx::kOk)
      MsgDbError(st, 1, nx::kOpUpdate, file, 0);
    else
      ok = txn.Commit() == 0;
  }
  if (!ok) txn.Abort();
  if (ok) k.glKey.SetInt(&h, 0);
  NxUnlock(nx::kOpUnlockAll, handle, 0);
  pos.Restore();
  return ok;
}

bool CBaseGL::DeleteTran(TagCashHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  // Source files of another kind left open would be read as cash files.
  if (HdrHdl() > 0 && GetHdrTblId() != kCashHeaderFile) CloseTables();
  if (!OpenTables(kCashHeaderFile, kCashLineFile)) return false;
  return DeleteSourceTran(*this, h, TranKindOf(TranKind::kCash), HdrHdl(), kCashHeaderFile);
}

bool CBaseGL::DeleteTran(TagBiPoHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  if (HdrHdl() <= 0) return false;
  // Every document kind keeps its header alike.
  return DeleteSourceTran(*this, h, TranKindOf(TranKind::kInvoice), HdrHdl(), GetHdrTblId());
}

bool CBaseGL::DeleteTran(TagRecPayHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  if (HdrHdl() <= 0) return false;
  return DeleteSourceTran(*this, h, TranKindOf(TranKind::kReceivables), HdrHdl(), GetHdrTblId());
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
  while (st == nx::kOk) {
    if (!Skipped(k, &rec, verify)) {
      CBtrPos pos(h);
      pos.Save();
      bool ok = work(rec);
      pos.Restore();
      if (!ok) {
        all = false;
        if (stopOnFalse) {
          gl.CloseTables();
          return false;
        }
      }
    }
    op = nx::kOpGetNext;
    st = NxRead(op, h, kb, &rec, sizeof rec);
  }
  if (st != nx::kEndOfFile) MsgDbError(st, 1, op, k.headerFile, 0);
  gl.CloseTables();
  return st == nx::kEndOfFile && all;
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

bool CBaseGL::UndoWithCashTran() {
  const TranKindDesc& k = TranKindOf(TranKind::kCash);
  if (!OpenTables(k.headerFile, k.lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagCashHeader>(*this, k, false, false, [this](TagCashHeader& rec) { return DeleteTran(rec); });
}

bool CBaseGL::UndoWithBiPoTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k || !OpenTables(hdrFile, k->lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagBiPoHeader>(*this, *k, false, false, [this](TagBiPoHeader& rec) { return DeleteTran(rec); });
}

bool CBaseGL::UndoWithArApTran(int hdrFile) {
  const TranKindDesc* k = SourceKind(hdrFile);
  if (!k || !OpenTables(hdrFile, k->lineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagRecPayHeader>(*this, *k, false, false,
                                      [this](TagRecPayHeader& rec) { return DeleteTran(rec); });
}

// Every walk runs even when one fails, but a failure anywhere gives false:
// the option must not go off over GL transactions left behind.
bool CBaseGL::Undo() {
  ProgDlg dlg(0, kUndoSteps, 1, false, true, true, kProgressTitle);
  dlg.SetTextRes(0, kTextRemoving);
  const TranKindDesc& cash = TranKindOf(TranKind::kCash);
  if (!OpenTables(cash.headerFile, cash.lineFile, kCustomerFile, kVendorFile)) {
    dlg.Destroy();
    return false;
  }
  bool ok = true;
  for (TranKind kind : kSources) {
    dlg.StepIt();
    ok = Pass(*this, TranKindOf(kind), false) && ok;
  }
  CloseTables();
  dlg.Destroy();
  return ok;
}
