/*
 * Converts a data file to a new record length by copying it record by record into a new file that
 * then replaces it. The file id, both lengths and the location must be set before Convert is
 * called. Convert compares the length stored in the file with the new one, CopyInto runs the copy
 * in a transaction, and the derived class's Move builds one new record from one old record in the
 * two shared buffers. CConvertCOA is the conversion of the account file.
 */
#include "core/qvconvert.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filespec.h"
#include "core/fileswap.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "records/account_record.h"

namespace ns_QVConvert {

namespace {

// The older account record is today's without the active flag at its end.
constexpr int kAcctOldLength = int(offsetof(TagAccount, activeFlag));
constexpr int kAcctNewLength = kAccountRecordSize;
// Stops the build if the account record changes shape: Move copies the old length and then fills
// in a single byte.
static_assert(kAcctOldLength + 1 == kAcctNewLength);

std::string WithSlash(const char* folder) {
  std::string s = folder ? folder : "";
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// Cuts a path that is too long and still ends it with a NUL; a null pointer gives an empty text.
void CopyText(char* to, const char* from) { std::snprintf(to, kConvertPathSize, "%s", from ? from : ""); }

uint8_t* Duplicate(const uint8_t* block, int32_t length) {
  if (!block || length <= 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(PkMemGet(1, size_t(length)));
  if (copy) std::memcpy(copy, block, size_t(length));
  return copy;
}

}  // namespace

CBaseQvConvert::CBaseQvConvert() = default;

CBaseQvConvert::CBaseQvConvert(const CBaseQvConvert& other) { CopyFrom(other); }

CBaseQvConvert& CBaseQvConvert::operator=(const CBaseQvConvert& other) {
  if (this != &other) {
    // The own buffers go first, because CopyFrom overwrites the pointers without freeing them.
    Free();
    CopyFrom(other);
  }
  return *this;
}

// Member by member, but with buffers of its own: two objects never free one block.
void CBaseQvConvert::CopyFrom(const CBaseQvConvert& other) {
  // The lengths must be copied before the buffers, since Duplicate is called with them.
  oldLength_ = other.oldLength_;
  newLength_ = other.newLength_;
  fileId_ = other.fileId_;
  fullPathSet_ = other.fullPathSet_;
  std::memcpy(path_, other.path_, sizeof path_);
  std::memcpy(fullPath_, other.fullPath_, sizeof fullPath_);
  if (other.allocated_) {
    oldRecord_ = Duplicate(other.oldRecord_, oldLength_);
    newRecord_ = Duplicate(other.newRecord_, newLength_);
    allocated_ = oldRecord_ && newRecord_;
    // If one of the two copies fails, the other is released; the object is then simply without
    // buffers, and Alloc can get them later.
    if (!allocated_) Free();
  }
}

CBaseQvConvert::~CBaseQvConvert() { Free(); }

void CBaseQvConvert::Free() {
  PkMemFree(oldRecord_);
  PkMemFree(newRecord_);
  // Clearing the pointers keeps a later Free, such as the destructor's, from releasing the blocks
  // a second time.
  oldRecord_ = newRecord_ = nullptr;
  allocated_ = false;
}

// Gets both buffers or none, and keeps existing ones. They fit the lengths in force at the time,
// which is why the setters free them when a length changes.
bool CBaseQvConvert::Alloc() {
  if (allocated_) return true;
  oldRecord_ = static_cast<uint8_t*>(PkMemGet(1, size_t(oldLength_ > 0 ? oldLength_ : 0)));
  newRecord_ = oldRecord_ ? static_cast<uint8_t*>(PkMemGet(1, size_t(newLength_ > 0 ? newLength_ : 0))) : nullptr;
  if (!oldRecord_ || !newRecord_) {
    Free();
    return false;
  }
  allocated_ = true;
  return true;
}

// Fixes the file's exact path and derives the folder from it, keeping the final slash:
// "/data/x.dat" gives "/data/". A path without a slash gives an empty folder. From here on
// FullPathFileName returns this path whatever file id it is passed.
void CBaseQvConvert::SetPathFileName(const char* fullPath) {
  CopyText(fullPath_, fullPath);
  std::string folder = fullPath_;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  CopyText(path_, folder.c_str());
  fullPathSet_ = true;
}

// The pointer leads into this object and its text is rebuilt by later calls, so a caller that
// needs it for longer takes a copy, as Convert does.
const char* CBaseQvConvert::FullPathFileName(int fileId) {
  if (fullPathSet_) return fullPath_;
  CopyText(fullPath_, (WithSlash(path_) + FileName(fileId)).c_str());
  return fullPath_;
}

void CBaseQvConvert::SetParams(int fileId, int oldLength, int newLength) {
  // Buffers of another size would be overrun or read short by the copy, so they are dropped here
  // and Alloc makes new ones.
  if (oldLength != oldLength_ || newLength != newLength_) Free();
  fileId_ = fileId;
  oldLength_ = oldLength;
  newLength_ = newLength;
}

void CBaseQvConvert::SetFileId(int fileId, int newLength) {
  if (newLength != newLength_) Free();
  fileId_ = fileId;
  newLength_ = newLength;
}

void CBaseQvConvert::SetPath(const char* folder) { CopyText(path_, folder); }

// True when the file's record length already equals the new length. False can also mean that the
// file could not be opened or read, which has then been reported.
bool CBaseQvConvert::CurrentVersion() {
  FileHandle file;
  int st = file.OpenPath(FullPathFileName(fileId_), nx::kModeNormal);
  nx::NxFileSpec spec{};
  if (st == 0) st = FileSpecRead(file.get(), &spec);
  if (st) {
    MsgDbError(st, 1, -100, fileId_, 0);
    return false;
  }
  return spec.recordLength == newLength_;
}

// Returns true when the file is already in the new form or has been converted. The buffers are
// obtained first and the new file is made after that, so running out of memory leaves nothing on
// disk.
bool CBaseQvConvert::Convert() {
  if (CurrentVersion()) return true;
  if (!Alloc()) {
    MsgShow(1, kMsgOwnHelp);
    return false;
  }
  const std::string target = FullPathFileName(fileId_);
  const std::string temp = WithSlash(path_) + kConvertWorkName;
  // Any status but "not found" stops the conversion, so a work file that is already there is not
  // overwritten.
  if (NxExists(temp.c_str()) != nx::kFileNotFound) {
    MsgDbErrorPath(nx::kFileExists, 1, 0, temp.c_str(), 0);
    return false;
  }
  // The new file is filled under the .TMP extension of the file's own name;
  // the file itself is not touched until the copy is whole, and then gives
  // way to it in one step.
  char created[kPathBufferSize];
  std::snprintf(created, sizeof created, "%s%s", WithSlash(path_).c_str(), FileName(fileId_));
  // Replaces the extension, giving the same name that FileCreate is told to use with "TMP" below.
  if (char* dot = std::strrchr(created, '.')) std::snprintf(dot, sizeof created - size_t(dot - created), ".TMP");
  if (FileCreate(fileId_, 0, path_, "TMP", nullptr) != 0) return false;
  // Swapped in only when the copy has committed; a failed copy leaves st set and skips the swap.
  int st = CopyInto(target.c_str(), created);
  if (st == 0 && (st = FileSwap(target, created, fileId_)))
    PkMessageBox({"Error Renaming Files"}, nullptr, 0, kPkBoxPlain, "Error");
  // Reached with both copy handles closed, as CopyInto closes them on each way out. The unfinished
  // file is removed, so it is not left in the folder.
  if (st) NxDelete(created);
  return st == 0;
}

// Every record of from, through Move, into to. 0 or the failing status
// (reported).
int CBaseQvConvert::CopyInto(const char* from, const char* to) {
  // Declared outside the inner block so that it outlives the two handles: both files are closed
  // before Commit, and on an early return they close before the transaction object goes.
  TxnScope txn(fileId_);
  int st = txn.Begin();
  if (st) return st;
  {
    FileHandle source, copy;
    st = source.OpenPath(from, nx::kModeNormal);
    if (st == 0) st = copy.OpenPath(to, nx::kModeNormal);
    if (st) {
      MsgDbError(st, 1, -100, fileId_, 0);
      return st;
    }
    st = NxRead(nx::kOpGetFirst, source.get(), nullptr, oldRecord_, oldLength_);
    while (st == 0) {
      Move();
      if ((st = NxWrite(nx::kOpInsert, copy.get(), nullptr, newRecord_, newLength_))) {
        MsgDbError(st, 1, nx::kOpInsert, fileId_, 0);
        return st;
      }
      // Cleared between reads, so that a read that fills less than the buffer shows no bytes of
      // the record before it.
      std::memset(oldRecord_, 0, size_t(oldLength_));
      st = NxRead(nx::kOpGetNext, source.get(), nullptr, oldRecord_, oldLength_);
    }
    // End of file is the one good way out of the loop; another status means records are missing
    // from the copy, and it must not be committed.
    if (st != nx::kEndOfFile) {
      MsgDbError(st, 1, nx::kOpGetNext, fileId_, 0);
      return st;
    }
  }
  return txn.Commit();
}

CConvertCOA::CConvertCOA() { SetParams(kAcctFile, kAcctOldLength, kAcctNewLength); }

CConvertCOA::~CConvertCOA() = default;

// Opens the account file once; later calls return true until Convert closes it. On failure the
// status stays in lastStatus_ and acct_ is left unchanged.
bool CConvertCOA::OpenTables() {
  if (open_) return true;
  FileHandle file;
  lastStatus_ = int16_t(file.OpenPath(FullPathFileName(kAcctFile), nx::kModeNormalAlt));
  open_ = lastStatus_ == 0;
  if (open_) acct_ = std::move(file);
  return open_;
}

bool CConvertCOA::Convert() {
  // The file is renamed: a handle of this object may not keep it open.
  if (open_) {
    acct_.Close();
    open_ = false;
  }
  return CBaseQvConvert::Convert();
}

// Copies the old bytes to the front of the cleared new record and sets the added flag, so each
// account from the older file becomes an active one.
void CConvertCOA::Move() {
  std::memset(newRecord_, 0, size_t(newLength_));
  std::memcpy(newRecord_, oldRecord_, size_t(kAcctOldLength));
  // The flag is set in a local copy, since the raw byte buffer is not itself a TagAccount object.
  TagAccount account;
  std::memcpy(&account, newRecord_, sizeof account);
  account.activeFlag = kAcctActive;
  std::memcpy(newRecord_, &account, sizeof account);
}

}  // namespace ns_QVConvert
