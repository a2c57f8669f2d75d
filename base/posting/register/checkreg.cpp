// The check register updater: opening its files and the single-entry
// operations (insert, replace by transaction key, post, check-number change,
// delete).
#include "posting/register/checkreg.h"

#include <cstring>

#include "core/datafiles.h"
#include "core/dbtable.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

// Returns the digit stored beside the type letter. Computer and manual checks share '3', so the
// digit alone can't tell them apart. An unlisted letter gives a zero byte, not the character '0'.
char CheckRegTypeDigit(char typeLetter) {
  switch (typeLetter) {
    case kCheckRegTypeDeposit: return '1';
    case kCheckRegTypeAdjustIn: return '2';
    case kCheckRegTypeComputer:
    case kCheckRegTypeManual: return '3';
    case kCheckRegTypeAdjustOut: return '4';
    case kCheckRegTypeVoid: return '5';
    default: return 0;
  }
}

CBaseCheckReg::CBaseCheckReg() {
  std::memset(&reg_, 0, sizeof reg_);
  SetOnLine();
}

CBaseCheckReg::CBaseCheckReg(int16_t preferences) : CBaseCheckReg(preferences, false) {}

// A positive value is an open file handle, borrowed as the general file. Zero or a negative one
// leaves genFile_ closed and loads the setting through SetOnLine. With settingsLoaded true the
// load is skipped, so the on-line flag comes from the preferences already in memory.
CBaseCheckReg::CBaseCheckReg(int16_t preferences, bool settingsLoaded) {
  std::memset(&reg_, 0, sizeof reg_);
  if (preferences <= 0) {
    SetOnLine();
    return;
  }
  genFile_ = FileHandle::Borrow(preferences);
  if (!settingsLoaded) SysPrefLoad(preferences, nullptr);
  onLine_ = SysPrefIsYes(kSysOptCheckRegisterOnLine);
}

CBaseCheckReg::~CBaseCheckReg() = default;

bool CBaseCheckReg::TableOpen() {
  if (TablesOpen()) return true;
  result_ = static_cast<int16_t>(regFile_.Open(kCheckRegFile));
  if (result_ == 0 && !genFile_.IsOpen()) result_ = static_cast<int16_t>(genFile_.Open(kFileGnrl));
  // A failure of the second open also closes the first, so the register file never stays open
  // without the general file.
  if (result_ != 0) regFile_.Close();
  return result_ == 0;
}

bool CBaseCheckReg::SourceOpen(int fileNumber, FileHandle* file) {
  if (file->IsOpen()) return true;
  // One more try after a failure.
  result_ = static_cast<int16_t>(file->Open(fileNumber));
  if (result_ != 0) result_ = static_cast<int16_t>(file->Open(fileNumber));
  return result_ == 0;
}

bool CBaseCheckReg::TableOpen(int headerFile, int detailFile) {
  // The chain stops at the first failure, and TableClose then drops whatever had been opened,
  // including source files that were open before the call.
  if (SourceOpen(headerFile, &hdrFile_) && SourceOpen(detailFile, &dtlFile_) && TableOpen()) return true;
  TableClose();
  return false;
}

void CBaseCheckReg::TableClose() {
  regFile_.Close();
  genFile_.Close();
  hdrFile_.Close();
  dtlFile_.Close();
  // The posted pointers are only cleared, not freed: they must not outlive the files of the
  // posting they were set for.
  acctGiven_ = 0;
  postedAccounts_ = nullptr;
  postedHeader_ = nullptr;
  postedLines_ = nullptr;
  postedPositions_ = nullptr;
  postedKeys_ = nullptr;
}

void CBaseCheckReg::SourceFilesGiven(int16_t header, int16_t lines, int16_t accounts) {
  hdrFile_ = FileHandle::Borrow(header);
  dtlFile_ = FileHandle::Borrow(lines);
  acctGiven_ = accounts;
}

// Lets each operation run inside a batch or on its own. With the tables open it shares their
// handles; otherwise it opens both files into the caller's local handles and leaves the members
// closed.
bool CBaseCheckReg::CallFiles(FileHandle* reg, FileHandle* gen) {
  if (TablesOpen()) {
    *reg = regFile_.Share();
    *gen = genFile_.Share();
    return true;
  }
  result_ = static_cast<int16_t>(reg->Open(kCheckRegFile));
  if (result_ == 0) result_ = static_cast<int16_t>(gen->Open(kFileGnrl));
  return result_ == 0;
}

void CBaseCheckReg::SetOnLine() {
  SysPrefLoad(0, nullptr);
  onLine_ = SysPrefIsYes(kSysOptCheckRegisterOnLine);
}

void CBaseCheckReg::SetReg(const TagCheckRegister& reg) { std::memcpy(&reg_, &reg, sizeof reg_); }

void CBaseCheckReg::SetPurgeAcct(const char* account) {
  PkTextCopy(purgeAcct_, sizeof purgeAcct_, account ? account : "");
}

// With the register off line nothing is written, yet the call succeeds with key 0. On line, the
// key is cleared before the write and again after a failure, so a nonzero tranKey is left only by
// a successful insert.
bool CBaseCheckReg::Insert(int16_t reg) {
  if (!onLine_) {
    reg_.tranKey = 0;
    return true;
  }
  if (reg_.typeLetter == kCheckRegTypeVoid) reg_.amount = 0.0;
  reg_.tranKey = 0;
  result_ = NxWrite(nx::kOpInsert, reg, nullptr, &reg_, sizeof reg_);
  if (result_ != 0) reg_.tranKey = 0;
  return result_ == 0;
}

bool CBaseCheckReg::Update() {
  FileHandle reg, gen;
  return CallFiles(&reg, &gen) && Insert(reg.get());
}

// Switches the register to the transaction key and leaves it there. Update and Post set the bank
// and check key back afterwards.
bool CBaseCheckReg::ReadByKey(int16_t reg, int32_t key, TagCheckRegister* out) {
  NxSetDefaults(reg, kCheckRegKeyTranKey, -1);
  char keyBuf[nx::kMaxKeyLength + 1] = {};
  std::memcpy(keyBuf, &key, sizeof key);
  result_ = NxRead(nx::kOpGetEqual, reg, keyBuf, out, sizeof *out);
  return result_ == 0;
}

// Key 0 means that no entry exists yet: it is inserted, except that updateOnly makes this a
// failure when on line. For another key the stored entry is read first, because its status and
// amount decide what gets written.
bool CBaseCheckReg::Update(int32_t key, bool updateOnly) {
  FileHandle reg, gen;
  if (!CallFiles(&reg, &gen)) return false;
  if (key == 0) {
    if (updateOnly && onLine_) return false;
    return Insert(reg.get());
  }
  TagCheckRegister stored;
  bool ok = ReadByKey(reg.get(), key, &stored);
  if (ok) {
    reg_.tranKey = stored.tranKey;
    // The stored status survives only if the amount does. A stored 100.00 replaced by 100.00 keeps
    // its status, while 120.00 makes the entry outstanding; a void keeps its status at amount
    // zero.
    reg_.status = stored.status;
    if (reg_.typeLetter == kCheckRegTypeVoid)
      reg_.amount = 0.0;
    else if (!PkEqual(reg_.amount, stored.amount))
      reg_.status = kCheckRegOutstanding;  // a changed amount must be cleared again
    result_ = NxWrite(nx::kOpUpdate, reg.get(), nullptr, &reg_, sizeof reg_);
    ok = result_ == 0;
  }
  NxSetDefaults(reg.get(), kCheckRegKeyBankCheck, -1);
  // A failed read or write falls back to a new entry unless the caller asked for an update only.
  if (!ok && !updateOnly) return Insert(reg.get());
  return ok;
}

bool CBaseCheckReg::Update(const TagCheckRegister& reg) {
  SetReg(reg);
  return Update();
}

bool CBaseCheckReg::Update(const TagCheckRegister& reg, int32_t key) {
  SetReg(reg);
  return Update(key, false);
}

bool CBaseCheckReg::InsertReg() {
  // Forces the on-line flag for this one call, so the entry is written even where the preference
  // is off, then puts the old value back.
  bool saved = onLine_;
  onLine_ = true;
  bool ok = Update();
  onLine_ = saved;
  return ok;
}

bool CBaseCheckReg::InsertReg(const TagCheckRegister& reg) {
  SetReg(reg);
  return InsertReg();
}

bool CBaseCheckReg::Post(int32_t key, const char* reference) {
  FileHandle reg, gen;
  if (!CallFiles(&reg, &gen)) return false;
  if (key == 0) return false;
  // Works on the stored entry, not on reg_, so the caller's pending record stays as it was.
  TagCheckRegister stored;
  if (ReadByKey(reg.get(), key, &stored)) {
    stored.postedFlag = kCheckRegPosted;
    // An empty text is no reference: it would only blank the stored one.
    if (reference && *reference) PkTextCopy(stored.tranReference, sizeof stored.tranReference, reference);
    result_ = NxWrite(nx::kOpUpdate, reg.get(), nullptr, &stored, sizeof stored);
  }
  NxSetDefaults(reg.get(), kCheckRegKeyBankCheck, -1);
  return result_ == 0;
}

bool CBaseCheckReg::Update(int32_t key, const char* checkNumber) {
  FileHandle reg, gen;
  if (!CallFiles(&reg, &gen)) return false;
  // Off line, key 0 is the normal result of Insert and there is nothing to change. On line it
  // means the entry is absent, which is a failure.
  if (key == 0) return !onLine_;
  TagCheckRegister stored;
  if (ReadByKey(reg.get(), key, &stored)) {
    PkTextCopy(stored.checkNumber, sizeof stored.checkNumber, checkNumber ? checkNumber : "");
    if (stored.typeLetter == kCheckRegTypeVoid) stored.amount = 0.0;
    result_ = NxWrite(nx::kOpUpdate, reg.get(), nullptr, &stored, sizeof stored);
  }
  NxSetDefaults(reg.get(), kCheckRegKeyBankCheck, -1);
  return result_ == 0;
}

bool CBaseCheckReg::Delete(int32_t key) {
  if (key == 0 && !onLine_) return true;
  FileHandle reg, gen;
  if (!CallFiles(&reg, &gen)) return false;
  LookScope look(reg.get(), false);
  TagCheckRegister stored;
  // ReadByKey leaves its status in result_, so a failed read skips the delete and is reported by
  // the return below.
  if (ReadByKey(reg.get(), key, &stored)) result_ = NxWrite(nx::kOpDelete, reg.get(), nullptr, &stored, sizeof stored);
  return result_ == 0;
}
