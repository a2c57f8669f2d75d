// Check-register passes over whole files: the verification that builds the
// entries of every unposted transaction, the undo that removes them, and the
// purge of old cleared entries.
#include <cstring>
#include <functional>
#include <vector>

#include "core/dberror.h"
#include "core/progress.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/util.h"
#include "posting/checkreg.h"
#include "posting/checkreg_steps.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"

using namespace checkreg;

namespace {

// Walks whole files to create, remove or purge check register entries in bulk. Verify runs a pass
// per source file: unposted transactions get an entry, and the source record is saved with its
// register key. Undo visits the same files, deletes the entries those keys name, sets the keys to
// 0 and finally sweeps out the unposted entries that remain. Purge works on the register alone and
// removes posted, cleared entries of one bank account up to a date. result_ carries the status of
// the walk, with kEndOfFile as its normal end.
constexpr char kUnknownAccount[] = "Account No. %s does not exist in the Chart of Accounts";
constexpr char kUnknownAccountShort[] = "Account No. %s does not exist in Chart of Accounts";

// Closes the register again when the pass opened it.
class PassScope {
 public:
  PassScope(CBaseCheckReg* reg, bool opened) : reg_(reg), opened_(opened) {}
  ~PassScope() {
    if (opened_) reg_->TableClose();
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  CBaseCheckReg* reg_;
  bool opened_;
};

// Key 0 of the cash headers: no recurring code, then the number.
void CashHeaderKey(char* key, const char* transNumber) {
  // The key is raw field bytes of fixed length without a terminator, so it has to go to ReadEqual
  // together with its size.
  std::memset(key, 0, kCashKeySize);
  std::memcpy(key + sizeof(TagCashHeader::recurCode), transNumber, sizeof(TagCashHeader::transNumber));
}

// Returns its own status and leaves result_ alone, so a line without a header is passed over and
// the walk goes on. The key is copied into a zero-filled buffer of full key length for NxRead.
int16_t ReadEqual(int16_t handle, const void* keyBytes, size_t keySize, void* record, int size) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyBytes, keySize);
  return NxRead(nx::kOpGetEqual, handle, key, record, size);
}

bool Posted(char flag) { return flag == kCheckRegPosted; }

int HeaderFileOf(int detailFile) { return detailFile == kPayLineFile ? kPayHeaderFile : kRecHeaderFile; }

}  // namespace

// ---------------------------------------------------------------- verification

bool CBaseCheckReg::VerifyWithCashHeader() {
  FileHandle hdr;
  bool opened = false;
  if (!OpenAgain(kCashHeaderFile, &hdr) || !RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagCashHeader h{};
  result_ = NxRead(nx::kOpGetFirst, hdr.get(), key, &h, sizeof h);
  while (result_ == nx::kOk) {
    if (!Posted(h.posted)) {
      Populate(h);
      // The order matters: WriteEntry gets the address of the header's key, and the header is
      // saved after it to keep the link to the entry. A header saved first would hold the old key,
      // and the undo pass could not find the entry by it.
      if (!WriteEntry(&h.regTranKey) || !UpdateAgain(hdr.get(), &h, sizeof h)) return result_ == nx::kEndOfFile;
    }
    if (!NextAgain(hdr.get(), key, &h, sizeof h)) return result_ == nx::kEndOfFile;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::VerifyWithCashDetail() {
  FileHandle hdr, dtl, acct;
  bool opened = false;
  if (!OpenAgain(kCashHeaderFile, &hdr) || !OpenAgain(kCashLineFile, &dtl) || !OpenAgain(kAcctFile, &acct) ||
      !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagCashDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    // Comment lines have no account to look for.
    if (!IsComment(line.account)) {
      char hkey[kCashKeySize];
      CashHeaderKey(hkey, line.transNumber);
      TagCashHeader h{};
      if (ReadEqual(hdr.get(), hkey, sizeof hkey, &h, sizeof h) == nx::kOk) {
        // The account is looked up before the posted test, so a missing one is reported even on a
        // posted transaction's line. A blank account is passed over without a box.
        Account kind = Lookup(acct.get(), line.account);
        if (kind == Account::kMissing && !FieldBlank(line.account, sizeof line.account))
          UnknownAccountBox(kUnknownAccount, line.account, sizeof line.account);
        if (!Posted(h.posted) && kind == Account::kBank) {
          Populate(h, line);
          if (!WriteEntry(&line.regTranKey) || !UpdateAgain(dtl.get(), &line, sizeof line))
            return result_ == nx::kEndOfFile;
        }
      }
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return result_ == nx::kEndOfFile;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::VerifyWithBiHeader() {
  FileHandle hdr, acct;
  bool opened = false;
  if (!OpenAgain(kDocInvoiceHeaderFile, &hdr) || !OpenAgain(kAcctFile, &acct) || !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagBiPoHeader h{};
  result_ = NxRead(nx::kOpGetFirst, hdr.get(), key, &h, sizeof h);
  while (result_ == nx::kOk) {
    // Only an unposted header with a nonzero advPayment is considered; the accounts of other
    // headers are not looked up and raise no box.
    if (!Posted(h.posted) && !PkIsZero(h.advPayment)) {
      Account kind = Lookup(acct.get(), h.advBankAcct);
      if (kind == Account::kMissing) UnknownAccountBox(kUnknownAccount, h.advBankAcct, sizeof h.advBankAcct);
      if (kind == Account::kBank) {
        Populate(h, nullptr);
        if (!WriteEntry(&h.regTranKey) || !UpdateAgain(hdr.get(), &h, sizeof h)) return false;
      }
    }
    if (!NextAgain(hdr.get(), key, &h, sizeof h)) return false;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::VerifyWithGLDetail() {
  FileHandle hdr, dtl, acct;
  bool opened = false;
  if (!OpenAgain(kGLHeaderFile, &hdr) || !OpenAgain(kGLLineFile, &dtl) || !OpenAgain(kAcctFile, &acct) ||
      !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagLedgerDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    TagGLHeader h{};
    // The header key is taken from the first kGLTranKeySize bytes of the line, so the line record
    // must begin with the same fields as that key. Lines whose header is posted, deleted or has a
    // source number are left out, and their accounts are not checked either.
    if (!IsComment(line.account) && ReadEqual(hdr.get(), &line, kGLTranKeySize, &h, sizeof h) == nx::kOk &&
        !Posted(h.postedFlag) && h.deletedFlag != 'Y' && FieldBlank(h.sourceNumber, sizeof h.sourceNumber)) {
      Account kind = Lookup(acct.get(), line.account);
      if (kind == Account::kMissing) UnknownAccountBox(kUnknownAccountShort, line.account, sizeof line.account);
      if (kind == Account::kBank) {
        Populate(h, line, nullptr);
        if (!WriteEntry(&line.registerKey) || !UpdateAgain(dtl.get(), &line, sizeof line)) return false;
      }
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return false;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::VerifyWithRPDetail(int detailFile) {
  // Any other file number is refused before a file is opened, with result_ set to give the reason.
  // HeaderFileOf would otherwise pair it with kRecHeaderFile.
  if (detailFile != kRecLineFile && detailFile != kPayLineFile) {
    result_ = nx::kInvalidOperation;
    return false;
  }
  FileHandle hdr, dtl, acct;
  bool opened = false;
  if (!OpenAgain(HeaderFileOf(detailFile), &hdr) || !OpenAgain(detailFile, &dtl) || !OpenAgain(kAcctFile, &acct) ||
      !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagLedgerDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    TagRecPayHeader h{};
    if (!IsComment(line.account) &&
        ReadEqual(hdr.get(), line.transNumber, sizeof line.transNumber, &h, sizeof h) == nx::kOk) {
      Account kind = Lookup(acct.get(), line.account);
      if (kind == Account::kMissing) UnknownAccountBox(kUnknownAccountShort, line.account, sizeof line.account);
      if (!Posted(h.posted) && kind == Account::kBank) {
        Populate(h, line, detailFile, nullptr);
        if (!WriteEntry(&line.registerKey) || !UpdateAgain(dtl.get(), &line, sizeof line)) return false;
      }
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return false;
  }
  return result_ == nx::kEndOfFile;
}

namespace {

// The steps of Verify and Undo under the progress dialog: the bar moves after
// each success, the first failure ends the run.
bool RunSteps(CBaseCheckReg* reg, int high, const char* text, const std::vector<std::function<bool()>>& steps) {
  // high has to match the number of steps, counting the first TableOpen: 7 for Verify and 8 for
  // Undo, so that the last StepIt fills the bar.
  ProgDlg dialog(0, high, 1, false, true, true, "Operation Status");
  dialog.SetTextRes(0, text);
  bool ok = true;
  for (const auto& step : steps) {
    if (!step()) {
      ok = false;
      break;
    }
    dialog.StepIt();
  }
  // The register is closed after success and failure alike, even if it was open before Verify or
  // Undo was called. RunSteps rolls nothing back, so what earlier steps wrote stays.
  reg->TableClose();
  dialog.Destroy();
  return ok;
}

}  // namespace

bool CBaseCheckReg::Verify() {
  return RunSteps(this, 7, "RSMsgUpdatingRecon",
                  {[this] { return TableOpen(); }, [this] { return VerifyWithCashHeader(); },
                   [this] { return VerifyWithCashDetail(); }, [this] { return VerifyWithBiHeader(); },
                   [this] { return VerifyWithGLDetail(); }, [this] { return VerifyWithRPDetail(kRecLineFile); },
                   [this] { return VerifyWithRPDetail(kPayLineFile); }});
}

// ---------------------------------------------------------------- undo

bool CBaseCheckReg::UndoWithCashHeader() {
  FileHandle hdr;
  bool opened = false;
  if (!OpenAgain(kCashHeaderFile, &hdr) || !RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagCashHeader h{};
  result_ = NxRead(nx::kOpGetFirst, hdr.get(), key, &h, sizeof h);
  while (result_ == nx::kOk) {
    // Key 0 stands for no entry. A posted transaction keeps both its entry and its key.
    if (h.regTranKey > 0 && !Posted(h.posted)) {
      Delete(h.regTranKey);  // an entry already gone leaves only the key to clear
      h.regTranKey = 0;
      if (!UpdateAgain(hdr.get(), &h, sizeof h)) return result_ == nx::kEndOfFile;
    }
    if (!NextAgain(hdr.get(), key, &h, sizeof h)) return result_ == nx::kEndOfFile;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::UndoWithCashDetail() {
  FileHandle hdr, dtl;
  bool opened = false;
  if (!OpenAgain(kCashHeaderFile, &hdr) || !OpenAgain(kCashLineFile, &dtl) || !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagCashDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    char hkey[kCashKeySize];
    CashHeaderKey(hkey, line.transNumber);
    TagCashHeader h{};
    if (line.regTranKey > 0 && ReadEqual(hdr.get(), hkey, sizeof hkey, &h, sizeof h) == nx::kOk &&
        !Posted(h.posted)) {
      // A failed delete ends the pass before the key is cleared, so the line still holds its key.
      // The header pass goes on in that case.
      if (!Delete(line.regTranKey)) return result_ == nx::kEndOfFile;
      line.regTranKey = 0;
      if (!UpdateAgain(dtl.get(), &line, sizeof line)) return result_ == nx::kEndOfFile;
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return result_ == nx::kEndOfFile;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::UndoWithBiHeader() {
  FileHandle hdr;
  bool opened = false;
  if (!OpenAgain(kDocInvoiceHeaderFile, &hdr) || !RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagBiPoHeader h{};
  result_ = NxRead(nx::kOpGetFirst, hdr.get(), key, &h, sizeof h);
  while (result_ == nx::kOk) {
    // The key alone decides, not advPayment: if advPayment was set to 0 after the entry was
    // written, the entry is still removed.
    if (h.regTranKey > 0 && !Posted(h.posted)) {
      Delete(h.regTranKey);
      h.regTranKey = 0;
      if (!UpdateAgain(hdr.get(), &h, sizeof h)) return false;
    }
    if (!NextAgain(hdr.get(), key, &h, sizeof h)) return false;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::UndoWithGLDetail() {
  FileHandle hdr, dtl;
  bool opened = false;
  if (!OpenAgain(kGLHeaderFile, &hdr) || !OpenAgain(kGLLineFile, &dtl) || !RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagLedgerDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    TagGLHeader h{};
    // The header is read only for lines that hold a key. Its deleted flag and source number are
    // not tested, so a line whose header was marked deleted after the entry was written still
    // gives the entry up.
    if (line.registerKey > 0 && ReadEqual(hdr.get(), &line, kGLTranKeySize, &h, sizeof h) == nx::kOk &&
        !Posted(h.postedFlag)) {
      Delete(line.registerKey);
      line.registerKey = 0;
      if (!UpdateAgain(dtl.get(), &line, sizeof line)) return false;
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return false;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::UndoWithRPDetail(int detailFile) {
  if (detailFile != kRecLineFile && detailFile != kPayLineFile) {
    result_ = nx::kInvalidOperation;
    return false;
  }
  FileHandle hdr, dtl;
  bool opened = false;
  if (!OpenAgain(HeaderFileOf(detailFile), &hdr) || !OpenAgain(detailFile, &dtl) || !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  char key[nx::kMaxKeyLength + 1] = {};
  TagLedgerDetail line{};
  result_ = NxRead(nx::kOpGetFirst, dtl.get(), key, &line, sizeof line);
  while (result_ == nx::kOk) {
    TagRecPayHeader h{};
    if (line.registerKey > 0 &&
        ReadEqual(hdr.get(), line.transNumber, sizeof line.transNumber, &h, sizeof h) == nx::kOk &&
        !Posted(h.posted)) {
      // Delete works on the register's handle and the header read on hdr, so neither moves dtl,
      // and the update below still meets the line just read.
      Delete(line.registerKey);
      line.registerKey = 0;
      if (!UpdateAgain(dtl.get(), &line, sizeof line)) return false;
    }
    if (!NextAgain(dtl.get(), key, &line, sizeof line)) return false;
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::UndoAll() {
  bool opened = false;
  if (!RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  const int16_t reg = regFile_.get();
  char key[nx::kMaxKeyLength + 1] = {};
  // The walk reads into reg_, so an entry placed there by SetReg is overwritten.
  result_ = NxRead(nx::kOpGetFirst, reg, key, &reg_, sizeof reg_);
  while (result_ == nx::kOk) {
    if (!Posted(reg_.postedFlag)) {
      // The delete status is kept apart and reaches result_ only on failure; otherwise result_
      // belongs to the reads that drive the loop.
      int16_t st = NxWrite(nx::kOpDelete, reg, nullptr, &reg_, sizeof reg_);
      if (st != nx::kOk) {
        result_ = st;
        MsgDbError(st, 1, nx::kOpDelete, kCheckRegFile, 0);
        return false;
      }
    }
    result_ = NxRead(nx::kOpGetNext, reg, key, &reg_, sizeof reg_);
  }
  return result_ == nx::kEndOfFile;
}

bool CBaseCheckReg::Undo() {
  // UndoAll has to come last. If it removed the unposted entries first, the cash line pass would
  // find nothing to delete and stop at the first line with a key to clear.
  return RunSteps(this, 8, "RSMsgUndoingCheckReg",
                  {[this] { return TableOpen(); }, [this] { return UndoWithCashHeader(); },
                   [this] { return UndoWithCashDetail(); }, [this] { return UndoWithBiHeader(); },
                   [this] { return UndoWithGLDetail(); }, [this] { return UndoWithRPDetail(kRecLineFile); },
                   [this] { return UndoWithRPDetail(kPayLineFile); }, [this] { return UndoAll(); }});
}

// ---------------------------------------------------------------- purge

bool CBaseCheckReg::Purge(int32_t date, const char* bankAccount) {
  SetPurgeDate(date);
  SetPurgeAcct(bankAccount);
  return Purge();
}

bool CBaseCheckReg::Purge() {
  bool opened = false;
  if (!RegisterForPass(&opened)) return false;
  purgeCount_ = 0;
  const int16_t reg = regFile_.get();
  int16_t keyPath = 0, lock = 0;
  // The walk changes the default key and the position, so both are saved for a caller that has the
  // register open and put back at the end. The position is restored only if there was one to save.
  NxGetDefaults(reg, &keyPath, &lock);
  uint32_t position = 0;
  const bool positioned = NxPosition(nx::kOpGetPosition, reg, &position) == nx::kOk;
  NxSetDefaults(reg, kCheckRegKeyBankStatus, -1);

  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, purgeAcct_, sizeof purgeAcct_);
  // The search key is the account, then the cleared status, then zeros, so the read lands on the
  // account's first cleared entry, or on whatever follows if it has none.
  key[sizeof purgeAcct_] = kCheckRegCleared;
  TagCheckRegister entry{};
  result_ = NxRead(nx::kOpGetGreaterOrEqual, reg, key, &entry, sizeof entry);
  // Key order keeps the account's cleared entries together, so the first entry with another
  // account or status ends the walk.
  while (result_ == nx::kOk && std::strncmp(entry.bankAccount, purgeAcct_, sizeof purgeAcct_) == 0 &&
         entry.status == kCheckRegCleared) {
    char check[sizeof entry.checkNumber + 1] = {};
    FieldCopy(check, sizeof check, entry.checkNumber, sizeof entry.checkNumber);
    StatusWindowWriteAt(2, 0, 0, check);
    PkMessagePump();
    // The date limit is inclusive: with a purge date of 500 an entry dated 500 goes and one dated
    // 501 stays. An unposted entry is kept whatever its date, and the walk continues because later
    // entries may still qualify.
    if (entry.date <= purgeDate_ && Posted(entry.postedFlag)) {
      int16_t st = NxWrite(nx::kOpDelete, reg, nullptr, &entry, sizeof entry);
      if (st != nx::kOk) {
        result_ = st;
        MsgDbError(st, 1, nx::kOpDelete, kCheckRegFile, 0);
        // Leaves the loop instead of returning, so the key path, the position and the status
        // window are still dealt with. purgeCount_ then holds the entries deleted before the
        // failure.
        break;
      }
      ++purgeCount_;
    }
    result_ = NxRead(nx::kOpGetNext, reg, key, &entry, sizeof entry);
  }
  NxSetDefaults(reg, keyPath, -1);
  if (positioned) NxPosition(nx::kOpRestorePosition, reg, &position);
  if (opened) TableClose();
  StatusWindowClose();
  // kOk means the walk stopped at another account or status, kEndOfFile that the register ran out.
  // Both count as a complete purge, even with nothing deleted; a failed delete has left its own
  // status in result_.
  return result_ == nx::kOk || result_ == nx::kEndOfFile;
}
