// The check register updater: opening its files and the single-entry
// operations (insert, replace by transaction key, post, check-number change,
// delete).
#include "posting/checkreg.h"

#include <cstring>
#include <utility>

#include "core/datafiles.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// Writes, changes, posts and deletes single check register entries and manages the file handles
// this takes. Callers put an entry into reg_ and call Update or InsertReg, or pass a transaction
// key to work on a stored one, which ReadByKey fetches. result_ keeps the last record-manager
// status, onLine_ decides whether Update inserts anything, and owned_ notes which handles this
// object opened itself. Insert and ReadByKey need an open register, so the operations here call
// them under a Scope.
constexpr uint8_t kOwnTables = 1;
constexpr uint8_t kOwnHeader = 2;
constexpr uint8_t kOwnDetail = 4;

}  // namespace

// Computer and manual checks share digit '3'. An unknown letter gives a zero byte, not the
// character '0'.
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

// Every operation that finds the register closed opens it for itself and
// closes it again on every way out; a register that was open stays open.
class CBaseCheckReg::Scope {
 public:
  // opened_ must be set before TableOpen runs, because after a successful open tablesOpen_ is true
  // whoever opened the files. A nested scope therefore leaves the closing to the outer one.
  explicit Scope(CBaseCheckReg& reg) : reg_(reg), opened_(!reg.tablesOpen_) {
    ok_ = reg.TableOpen();
  }
  ~Scope() {
    if (opened_) reg_.TableClose();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  bool ok() const { return ok_; }

 private:
  CBaseCheckReg& reg_;
  bool opened_;
  bool ok_ = false;
};

CBaseCheckReg::CBaseCheckReg() {
  std::memset(&reg_, 0, sizeof reg_);
  SetOnLine();
}

CBaseCheckReg::~CBaseCheckReg() {
  // Close only what this object opened: a copy's handles belong to the
  // object it was copied from, and may by now be another file's.
  if ((owned_ & kOwnTables) && tablesOpen_) {
    NxClose(regHandle_);
    NxClose(genHandle_);
  }
  if ((owned_ & kOwnHeader) && hdrHandle_ >= 0) NxClose(hdrHandle_);
  if ((owned_ & kOwnDetail) && dtlHandle_ >= 0) NxClose(dtlHandle_);
}

CBaseCheckReg::CBaseCheckReg(const CBaseCheckReg& other) { *this = other; }

CBaseCheckReg& CBaseCheckReg::operator=(const CBaseCheckReg& other) {
  if (this == &other) return *this;
  reg_ = other.reg_;
  purgeDate_ = other.purgeDate_;
  std::memcpy(purgeAcct_, other.purgeAcct_, sizeof purgeAcct_);
  regHandle_ = other.regHandle_;
  genHandle_ = other.genHandle_;
  hdrHandle_ = other.hdrHandle_;
  dtlHandle_ = other.dtlHandle_;
  result_ = other.result_;
  tablesOpen_ = other.tablesOpen_;
  clearedDefault_ = other.clearedDefault_;
  onLine_ = other.onLine_;
  purgeCount_ = other.purgeCount_;
  // The copy only borrows the handles: with no bits set its destructor closes nothing, and it can
  // use them only while the owner keeps them open.
  owned_ = 0;
  return *this;
}

CBaseCheckReg::CBaseCheckReg(CBaseCheckReg&& other) noexcept { *this = std::move(other); }

CBaseCheckReg& CBaseCheckReg::operator=(CBaseCheckReg&& other) noexcept {
  if (this == &other) return *this;
  *this = static_cast<const CBaseCheckReg&>(other);
  // The copy above cleared owned_, so the bits are taken over after it. The source keeps none, and
  // its destructor closes nothing.
  owned_ = std::exchange(other.owned_, 0);
  return *this;
}

// Both files open or neither does: if the second fails, the first is closed again and result_
// keeps the status of the failed open.
bool CBaseCheckReg::TableOpen() {
  if (tablesOpen_) return true;
  result_ = NxOpen(&regHandle_, FilePath(kCheckRegFile), nx::kModeNormal);
  if (result_ == 0) {
    result_ = NxOpen(&genHandle_, FilePath(kFileGnrl), nx::kModeNormal);
    if (result_ != 0) {
      NxClose(regHandle_);
      regHandle_ = 0;
      genHandle_ = 0;
    }
  } else {
    regHandle_ = 0;
  }
  tablesOpen_ = result_ == 0;
  if (tablesOpen_) owned_ |= kOwnTables;
  return tablesOpen_;
}

bool CBaseCheckReg::SourceOpen(int fileNumber, int16_t* handle) {
  if (*handle >= 0) return true;
  const char* path = FilePath(fileNumber);
  int16_t h = -1;
  result_ = NxOpen(&h, path, nx::kModeNormal);
  // One more try after a failure; a file counts as open only when the open
  // itself succeeded, whatever the second status.
  if (result_ != 0) {
    h = -1;
    result_ = NxOpen(&h, path, nx::kModeNormal);
  }
  if (result_ != 0) return false;
  *handle = h;
  return true;
}

bool CBaseCheckReg::TableOpen(int headerFile, int detailFile) {
  // Noted before SourceOpen sets the handle, so that owned_ claims only a file opened here. A
  // failure at any of the three stages closes everything.
  bool headerWasOpen = hdrHandle_ >= 0;
  if (!SourceOpen(headerFile, &hdrHandle_)) {
    TableClose();
    return false;
  }
  if (!headerWasOpen) owned_ |= kOwnHeader;
  bool detailWasOpen = dtlHandle_ >= 0;
  if (!SourceOpen(detailFile, &dtlHandle_)) {
    TableClose();
    return false;
  }
  if (!detailWasOpen) owned_ |= kOwnDetail;
  if (!TableOpen()) {
    TableClose();
    return false;
  }
  return true;
}

void CBaseCheckReg::TableClose() {
  if (tablesOpen_) {
    NxClose(regHandle_);
    NxClose(genHandle_);
    regHandle_ = 0;
    genHandle_ = 0;
    tablesOpen_ = false;
  }
  if (hdrHandle_ >= 0) NxClose(hdrHandle_);
  if (dtlHandle_ >= 0) NxClose(dtlHandle_);
  hdrHandle_ = -1;
  dtlHandle_ = -1;
  owned_ = 0;
}

void CBaseCheckReg::SetOnLine() {
  SysPrefLoad(0, nullptr);
  onLine_ = SysPrefIsYes(kSysOptCheckRegisterOnLine);
}

void CBaseCheckReg::SetReg(const TagCheckRegister& reg) { std::memcpy(&reg_, &reg, sizeof reg_); }

void CBaseCheckReg::SetPurgeAcct(const char* account) {
  PkTextCopy(purgeAcct_, sizeof purgeAcct_, account ? account : "");
}

bool CBaseCheckReg::Insert() {
  if (reg_.typeLetter == kCheckRegTypeVoid) reg_.amount = 0.0;
  // The key is 0 before the write and again after a failed one, so no stale key is left for the
  // caller to store.
  reg_.tranKey = 0;
  result_ = NxWrite(nx::kOpInsert, regHandle_, nullptr, &reg_, sizeof reg_);
  if (result_ != 0) reg_.tranKey = 0;
  return result_ == 0;
}

bool CBaseCheckReg::Update() {
  Scope scope(*this);
  if (!scope.ok()) return false;
  // Off line, nothing is written but the call still succeeds; key 0 then stands for no entry.
  if (!onLine_) {
    reg_.tranKey = 0;
    return true;
  }
  return Insert();
}

bool CBaseCheckReg::ReadByKey(int32_t key, TagCheckRegister* out) {
  // Leaves the handle on the transaction key, so each caller here sets the key path again when it
  // is done.
  NxSetDefaults(regHandle_, kCheckRegKeyTranKey, -1);
  char keyBuf[nx::kMaxKeyLength + 1] = {};
  std::memcpy(keyBuf, &key, sizeof key);
  result_ = NxRead(nx::kOpGetEqual, regHandle_, keyBuf, out, sizeof *out);
  return result_ == 0;
}

bool CBaseCheckReg::Update(int32_t key, bool updateOnly) {
  Scope scope(*this);
  if (!scope.ok()) return false;
  if (key == 0) {
    // Key 0 names nothing to replace: update-only fails on line, and the other cases go to the
    // plain Update, which inserts or, off line, writes nothing.
    if (updateOnly && onLine_) return false;
    return Update();
  }
  TagCheckRegister stored;
  bool ok = ReadByKey(key, &stored);
  if (ok) {
    reg_.tranKey = stored.tranKey;
    // The stored status survives unless the amount differs: a cleared 100.00 rewritten as 100.00
    // stays cleared, but as 120.00 it becomes outstanding. A void entry keeps its status although
    // its amount drops to 0.
    reg_.status = stored.status;
    if (reg_.typeLetter == kCheckRegTypeVoid)
      reg_.amount = 0.0;
    else if (!PkEqual(reg_.amount, stored.amount))
      reg_.status = kCheckRegOutstanding;  // a changed amount must be cleared again
    result_ = NxWrite(nx::kOpUpdate, regHandle_, nullptr, &reg_, sizeof reg_);
    ok = result_ == 0;
  }
  NxSetDefaults(regHandle_, kCheckRegKeyBankCheck, -1);
  // A missing entry or a failed rewrite falls back to the plain Update, which on line inserts a
  // new entry. The valid key is then in reg_.tranKey, not in key.
  if (!ok && !updateOnly) return Update();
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
  bool saved = onLine_;
  // Switched on for this one call, so the entry is written even where the preference keeps the
  // register off line.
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
  Scope scope(*this);
  if (!scope.ok()) return false;
  if (key == 0) return false;
  TagCheckRegister stored;
  // Changes the stored record and leaves reg_ alone. A failed read skips the write, and its status
  // in result_ makes the call return false.
  if (ReadByKey(key, &stored)) {
    stored.postedFlag = kCheckRegPosted;
    // An empty text is no reference: it would only blank the stored one.
    if (reference && *reference) PkTextCopy(stored.tranReference, sizeof stored.tranReference, reference);
    result_ = NxWrite(nx::kOpUpdate, regHandle_, nullptr, &stored, sizeof stored);
  }
  NxSetDefaults(regHandle_, kCheckRegKeyBankCheck, -1);
  return result_ == 0;
}

bool CBaseCheckReg::Update(int32_t key, const char* checkNumber) {
  Scope scope(*this);
  if (!scope.ok()) return false;
  if (key == 0) return !onLine_;
  TagCheckRegister stored;
  if (ReadByKey(key, &stored)) {
    PkTextCopy(stored.checkNumber, sizeof stored.checkNumber, checkNumber ? checkNumber : "");
    if (stored.typeLetter == kCheckRegTypeVoid) stored.amount = 0.0;
    result_ = NxWrite(nx::kOpUpdate, regHandle_, nullptr, &stored, sizeof stored);
  }
  NxSetDefaults(regHandle_, kCheckRegKeyBankCheck, -1);
  return result_ == 0;
}

bool CBaseCheckReg::Delete(int32_t key) {
  if (key == 0 && !onLine_) return true;
  Scope scope(*this);
  if (!scope.ok()) return false;
  int16_t keyPath = 0;
  int16_t lockBias = 0;
  // ReadByKey changes the default key path, so the one in use is saved and put back, where Post
  // and the keyed updates set the bank and check key.
  NxGetDefaults(regHandle_, &keyPath, &lockBias);
  TagCheckRegister stored;
  if (ReadByKey(key, &stored)) result_ = NxWrite(nx::kOpDelete, regHandle_, nullptr, &stored, sizeof stored);
  NxSetDefaults(regHandle_, keyPath, -1);
  return result_ == 0;
}
