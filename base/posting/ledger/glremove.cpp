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

namespace {

constexpr int kVerifySteps = 10;
constexpr int kUndoSteps = 5;
constexpr char kProgressTitle[] = "Operation Status";
constexpr char kTextUpdating[] = "RSMsgUpdatingOnlineGL";
constexpr char kTextRemoving[] = "RSMsgRemovingOnlineGL";

bool IsSet(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

bool Skipped(const TagCashHeader& h, bool verify) {
  return IsSet(h.posted) || IsSet(h.deleted) || (verify && h.kind == kCashKindAdjustment);
}
bool Skipped(const TagBiPoHeader& h, bool) { return IsSet(h.posted) || IsSet(h.deleted); }
bool Skipped(const TagRecPayHeader& h, bool) { return IsSet(h.posted) || IsSet(h.deleted); }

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
namespace {

template <class Header>
struct SourceForm {
  int16_t handle;
  int file;             // named in reports
  const char* key;      // key 0 of the source header
  int keySize;
  size_t glKeyOffset;
};

}  // namespace

template <class Header>
static bool DeleteSourceTran(CBaseGL& gl, Header& h, const SourceForm<Header>& form) {
  CBtrPos pos(form.handle);
  pos.Save(0);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, form.key, static_cast<size_t>(form.keySize));
  Header copy{};
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, form.handle, kb, &copy, sizeof copy);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, form.file, 0);
    pos.Restore();
    return false;
  }
  auto* keyField = reinterpret_cast<unsigned char*>(&copy) + form.glKeyOffset;
  int32_t glKey = 0;
  std::memcpy(&glKey, keyField, sizeof glKey);

  bool ok = false;
  LedgerTxn txn(form.file);
  if (txn.Begin() == 0 && gl.DeleteTran(glKey)) {
    const int32_t none = 0;
    std::memcpy(keyField, &none, sizeof none);
    st = NxWrite(nx::kOpUpdate, form.handle, nullptr, &copy, sizeof copy);
    if (st != nx::kOk)
      MsgDbError(st, 1, nx::kOpUpdate, form.file, 0);
    else
      ok = txn.Commit() == 0;
  }
  if (!ok) txn.Abort();
  if (ok) std::memcpy(reinterpret_cast<unsigned char*>(&h) + form.glKeyOffset, keyField, sizeof glKey);
  NxUnlock(nx::kOpUnlockAll, form.handle, 0);
  pos.Restore();
  return ok;
}

bool CBaseGL::DeleteTran(TagCashHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  // Source files of another kind left open would be read as cash files.
  if (HdrHdl() > 0 && GetHdrTblId() != kCashHeaderFile) CloseTables();
  if (!OpenTables(kCashHeaderFile, kCashLineFile)) return false;
  char key[kCashKeySize] = {};
  std::memcpy(key + sizeof h.recurCode, h.transNumber, sizeof h.transNumber);
  return DeleteSourceTran(*this, h,
                          SourceForm<TagCashHeader>{HdrHdl(), kCashHeaderFile, key, kCashKeySize,
                                                    offsetof(TagCashHeader, glTranKey)});
}

bool CBaseGL::DeleteTran(TagBiPoHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  if (HdrHdl() <= 0) return false;
  return DeleteSourceTran(*this, h,
                          SourceForm<TagBiPoHeader>{HdrHdl(), GetHdrTblId(), reinterpret_cast<const char*>(&h),
                                                    kBiPoHeaderKeySize, offsetof(TagBiPoHeader, glTranKey)});
}

bool CBaseGL::DeleteTran(TagRecPayHeader& h) {
  if (h.glTranKey < 1) return !onLine_;
  if (HdrHdl() <= 0) return false;
  return DeleteSourceTran(*this, h,
                          SourceForm<TagRecPayHeader>{HdrHdl(), GetHdrTblId(), h.transNumber,
                                                      static_cast<int>(sizeof h.transNumber),
                                                      offsetof(TagRecPayHeader, glTranKey)});
}

// ---------------------------------------------------------------- the walks

// Reads every header of the open source file from the first on its default
// key path and hands each one not skipped to work between a save and a
// restore of its position. Stops at the first false when stopOnFalse.
template <class Header, class Work>
static bool WalkSources(CBaseGL& gl, int hdrFile, bool verify, bool stopOnFalse, Work work) {
  const int16_t h = gl.HdrHdl();
  char kb[nx::kMaxKeyLength] = {};
  Header rec{};
  int16_t op = nx::kOpGetFirst;
  int16_t st = NxRead(op, h, kb, &rec, sizeof rec);
  bool all = true;
  while (st == nx::kOk) {
    if (!Skipped(rec, verify)) {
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
  if (st != nx::kEndOfFile) MsgDbError(st, 1, op, hdrFile, 0);
  gl.CloseTables();
  return st == nx::kEndOfFile && all;
}

bool CBaseGL::VerifyWithCashTran() {
  if (!OpenTables(kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagCashHeader>(*this, kCashHeaderFile, true, true, [this](TagCashHeader& rec) {
    if (UpdateFromCashTran(rec)) return true;
    DisplayError(rec);
    return false;
  });
}

bool CBaseGL::VerifyWithBiPoTran(int hdrFile) {
  const int dtlFile = hdrFile == kDocInvoiceHeaderFile ? kDocInvoiceLineFile : kDocReceivingLineFile;
  const int msg = hdrFile == kDocInvoiceHeaderFile ? 0 : 1;
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagBiPoHeader>(*this, hdrFile, true, true, [&](TagBiPoHeader& rec) {
    if (UpdateFromBiPoTran(rec, msg, hdrFile, dtlFile)) return true;
    DisplayError(rec);
    return false;
  });
}

bool CBaseGL::VerifyWithArApTran(int hdrFile) {
  const int dtlFile = hdrFile == kRecHeaderFile ? kRecLineFile : kPayLineFile;
  const int msg = hdrFile == kRecHeaderFile ? 0 : 1;
  GetArApPtr()->SetMsg(msg);
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagRecPayHeader>(*this, hdrFile, true, true, [&](TagRecPayHeader& rec) {
    if (UpdateFromArApTran(rec, msg, hdrFile, dtlFile)) return true;
    DisplayError(rec);
    return false;
  });
}

// The first round only builds: a source whose GL transaction cannot be made
// stops the pass before anything is written or removed. The second round
// writes them, replacing the ones the sources hold.
bool CBaseGL::Verify() {
  ProgDlg dlg(0, kVerifySteps, 1, false, true, true, kProgressTitle);
  dlg.SetTextRes(0, kTextUpdating);
  if (!OpenTables(kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile)) {
    dlg.Destroy();
    return false;
  }
  dlg.StepIt();
  bool ok = true;
  for (bool verifying : {true, false}) {
    SetVerify(verifying);
    ok = VerifyWithCashTran();
    if (ok) dlg.StepIt();
    ok = ok && VerifyWithBiPoTran(kDocInvoiceHeaderFile);
    if (ok) dlg.StepIt();
    ok = ok && VerifyWithBiPoTran(kDocReceivingHeaderFile);
    if (ok) dlg.StepIt();
    ok = ok && VerifyWithArApTran(kRecHeaderFile);
    if (ok) dlg.StepIt();
    ok = ok && VerifyWithArApTran(kPayHeaderFile);
    if (ok) dlg.StepIt();
    if (!ok) break;
  }
  SetVerify(false);
  CloseTables();
  dlg.Destroy();
  return ok;
}

bool CBaseGL::UndoWithCashTran() {
  if (!OpenTables(kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagCashHeader>(*this, kCashHeaderFile, false, false,
                                    [this](TagCashHeader& rec) { return DeleteTran(rec); });
}

bool CBaseGL::UndoWithBiPoTran(int hdrFile) {
  const int dtlFile = hdrFile == kDocInvoiceHeaderFile ? kDocInvoiceLineFile : kDocReceivingLineFile;
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagBiPoHeader>(*this, hdrFile, false, false,
                                    [this](TagBiPoHeader& rec) { return DeleteTran(rec); });
}

bool CBaseGL::UndoWithArApTran(int hdrFile) {
  const int dtlFile = hdrFile == kRecHeaderFile ? kRecLineFile : kPayLineFile;
  if (!OpenTables(hdrFile, dtlFile, kCustomerFile, kVendorFile)) return false;
  return WalkSources<TagRecPayHeader>(*this, hdrFile, false, false,
                                      [this](TagRecPayHeader& rec) { return DeleteTran(rec); });
}

// Every walk runs even when one fails, but a failure anywhere gives false:
// the option must not go off over GL transactions left behind.
bool CBaseGL::Undo() {
  ProgDlg dlg(0, kUndoSteps, 1, false, true, true, kProgressTitle);
  dlg.SetTextRes(0, kTextRemoving);
  if (!OpenTables(kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile)) {
    dlg.Destroy();
    return false;
  }
  dlg.StepIt();
  bool ok = UndoWithCashTran();
  dlg.StepIt();
  ok = UndoWithBiPoTran(kDocInvoiceHeaderFile) && ok;
  dlg.StepIt();
  ok = UndoWithBiPoTran(kDocReceivingHeaderFile) && ok;
  dlg.StepIt();
  ok = UndoWithArApTran(kRecHeaderFile) && ok;
  dlg.StepIt();
  ok = UndoWithArApTran(kPayHeaderFile) && ok;
  CloseTables();
  dlg.Destroy();
  return ok;
}
