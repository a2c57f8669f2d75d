/*
 * Keeps the list of companies that a folder holds in ZORCID.DB: tells which form of list is there,
 * opens it, and changes a company's default flag or id. CompanyListOpen first asks
 * CompanyListKind, then opens the list as it stands, widens a short-record one through
 * CompanyListConvert, or creates a new one, which CompanyListCopy fills when an older list exists.
 * Renaming and reading work on the handle it gives. Writes that belong together run in a TxnScope,
 * which may sit inside a caller's transaction; CompanyListOpen and CompanyListSetDefault then undo
 * a failure by hand.
 */
#include "core/companylist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/filespec.h"
#include "core/sharedstate.h"
#include "core/userfolder.h"
#include "core/fileswap.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"

namespace {

constexpr const char* kListName = "ZORCID.DB";
constexpr const char* kZor4ListName = "ZOR4CID.DB";
constexpr const char* kWorkName = "CID10.TMP";

// Trailing blanks of the folder are dropped and a slash is added only where it is lacking, so
// "data  " gives "data/ZORCID.DB". A null or blank folder gives the bare name.
std::string InFolder(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// A plain file of that name that is not ours counts as there: it is never
// created over.
bool Present(const std::string& path) { return NxExists(path.c_str()) != nx::kFileNotFound; }

void Report(int status, int operation, const std::string& path) {
  MsgDbErrorPath(status, 1, operation, path.c_str(), 0);
}

// Every 60-byte record of from inserted into to in the 168-byte form.
int CopyWidened(int16_t from, int16_t to, const std::string& fromPath, const std::string& toPath) {
  CompanyRecordOld old{};
  // Stepping follows the place in the file and not a key, so no key buffer is passed and a record
  // is met whatever its key fields hold.
  int st = NxRead(nx::kOpStepFirst, from, nullptr, &old, sizeof old);
  for (; st == 0; st = NxRead(nx::kOpStepNext, from, nullptr, &old, sizeof old)) {
    // Starting from zeros matters: only the bytes of the short fields are copied, and the rest of
    // the wider record must not carry leftovers into the new list.
    CompanyRecord wide{};
    wide.flag = old.flag;
    std::memcpy(wide.id, old.id, sizeof old.id);
    std::memcpy(wide.folder, old.folder, sizeof old.folder);
    wide.entered = old.entered;
    if (int w = NxWrite(nx::kOpInsert, to, nullptr, &wide, sizeof wide)) {
      Report(w, nx::kOpInsert, toPath);
      return w;
    }
    old = {};
  }
  // End of file is the normal way out, for an empty list too; another status means that the copy
  // is incomplete and must not replace the list.
  if (st == nx::kEndOfFile) return 0;
  Report(st, nx::kOpStepNext, fromPath);
  return st;
}

// Reads the record at pos on key 0 and writes it back with flag.
int SetFlagAt(int16_t handle, uint32_t pos, char flag) {
  CompanyRecord record{};
  char key[nx::kMaxKeyLength + 1] = {};
  // A direct read takes the record's position from the first bytes of the key buffer.
  std::memcpy(key, &pos, sizeof pos);
  NxSetDefaults(handle, kCompanyKeyDefault, -1);
  int st = NxRead(nx::kOpGetDirect, handle, key, &record, sizeof record);
  if (st) return st;
  record.flag = flag;
  // The update goes to the record the direct read has just made current, so no other call on this
  // handle may come between. The status is returned without a message; CompanyListSetDefault
  // decides whether to show it.
  return NxWrite(nx::kOpUpdate, handle, nullptr, &record, sizeof record);
}

}  // namespace

// Judges ZORCID.DB by its record length and looks for other lists only when it is absent. Check
// status before the kind: a list whose file description cannot be read gives kCompanyListNone with
// a status set, which must not be taken for an empty folder. Open and description failures are
// shown here; a strange record length is only returned.
int CompanyListKind(const char* folder, int* status) {
  if (status) *status = 0;
  const std::string list = InFolder(folder, kListName);
  if (Present(list)) {
    FileHandle file;
    if (int st = file.OpenPath(list.c_str(), nx::kModeNormal)) {
      Report(st, -100, list);
      if (status) *status = st;
      return kCompanyListUnknown;
    }
    nx::NxFileSpec spec{};
    if (int st = FileSpecRead(file.get(), &spec)) {
      Report(st, -100, list);
      if (status) *status = st;
      return kCompanyListNone;
    }
    if (spec.recordLength == kCompanyRecordOldSize) return kCompanyListShort;
    if (spec.recordLength == kCompanyRecordSize) return kCompanyListCurrent;
    if (status) *status = nx::kInvalidRecordLength;
    return kCompanyListUnknown;
  }
  // Reached only without a ZORCID.DB, so an older list that stayed beside the new one is not
  // copied a second time.
  if (Present(InFolder(folder, FileNameOld(kCompanyListFile)))) return kCompanyListOlder;
  if (Present(InFolder(folder, kZor4ListName))) return kCompanyListZor4;
  return kCompanyListNone;
}

// On success the caller owns the handle and must close it; on failure it is 0. The call can change
// the folder: it widens a short list and creates a missing one, and created is set to 1 in both
// cases.
int CompanyListOpen(int16_t* handle, const char* folder, int16_t mode, int* created) {
  if (!handle) return nx::kInvalidOperation;
  *handle = 0;
  if (created) *created = 0;
  int st = 0;
  const int kind = CompanyListKind(folder, &st);
  const std::string list = InFolder(folder, kListName);
  // This has to come before the kind is used, since a failed check can also answer
  // kCompanyListNone and a new list would then be created over one that exists.
  if (st) {
    // A list of another length was not reported by the kind check.
    if (st == nx::kInvalidRecordLength) Report(st, -100, list);
    return st;
  }
  FileHandle file;
  if (kind == kCompanyListCurrent) {
    if ((st = file.OpenPath(list.c_str(), mode))) return st;
    *handle = file.Release();
    return 0;
  }
  if (kind == kCompanyListShort) {
    if ((st = CompanyListConvert(folder))) return st;
    if ((st = file.OpenPath(list.c_str(), mode))) return st;
    if (created) *created = 1;
    *handle = file.Release();
    return 0;
  }
  // A new list, filled from the older version's when there is one: the new
  // list and the removal of the old one land together or not at all.
  TxnScope txn(kCompanyListFile);
  if ((st = txn.Begin())) return st;
  // Reached for an older list, a ZOR4CID.DB and no list at all. Only the older one is copied
  // below; otherwise the new list starts empty.
  st = FileCreate(kCompanyListFile, 0, folder, nullptr, nullptr);
  if (st == 0) st = file.OpenPath(list.c_str(), mode);
  const std::string older = InFolder(folder, FileNameOld(kCompanyListFile));
  if (st == 0 && kind == kCompanyListOlder) st = CompanyListCopy(file.get(), older.c_str());
  file.Close();  // the list is opened again once it is committed
  if (st == 0) st = txn.Commit();
  // Inside a caller's transaction this scope does not roll the new file back. If it stayed, the
  // next CompanyListKind would find a ZORCID.DB and the older list's records would no longer be
  // fetched.
  if (st) {
    if (!txn.Own()) NxDelete(list.c_str());  // the caller's transaction goes on
    return st;
  }
  // The older list goes only once its records are safe in the new one; one
  // that cannot be removed is shown and stays, unread, beside it.
  if (kind == kCompanyListOlder && (st = NxDelete(older.c_str()))) Report(st, nx::kOpDelete, older);
  if ((st = file.OpenPath(list.c_str(), mode))) return st;
  if (created) *created = 1;
  *handle = file.Release();
  return 0;
}

// Builds the widened copy in a work file and swaps it in at the end, so the short list stays
// untouched and readable until the copy is committed.
int CompanyListConvert(const char* folder) {
  const std::string list = InFolder(folder, kListName);
  const std::string work = InFolder(folder, kWorkName);
  const std::string created = InFolder(folder, "ZORCID.TMP");
  // The work file is only ever a copy: one left behind is made again.
  int st = 0;
  if (Present(work) && (st = NxDelete(work.c_str()))) {
    Report(st, nx::kOpDelete, work);
    return st;
  }
  if ((st = FileCreate(kCompanyListFile, 0, folder, "TMP", nullptr))) return st;
  // FileCreate makes the file under the list's own name with the extension TMP; it is moved to the
  // work name before anything is written, and deleted if that fails.
  if ((st = NxRename(created.c_str(), work.c_str()))) {
    Report(st, 0, work);
    NxDelete(created.c_str());
    return st;
  }
  {
    // The outer block ends the transaction before FileSwap starts, and the inner one closes both
    // files before the commit.
    TxnScope txn(kCompanyListFile);
    if ((st = txn.Begin()) == 0) {
      {
        FileHandle from, to;
        if ((st = from.OpenPath(list.c_str(), nx::kModeNormal))) Report(st, -100, list);
        else if ((st = to.OpenPath(work.c_str(), nx::kModeNormal))) Report(st, -100, work);
        else st = CopyWidened(from.get(), to.get(), list, work);
      }
      if (st == 0) st = txn.Commit();
    }
  }
  // Only a whole copy takes the old list's place, and both changes land together.
  if (st == 0) st = FileSwap(list, work, kCompanyListFile);
  // A failed copy, commit or swap leaves no work file behind. The result of this delete is ignored
  // so that the first failure is the one returned.
  if (st) NxDelete(work.c_str());
  return st;
}

// Copies records unchanged, so both lists must have the 168-byte form. It begins no transaction:
// CompanyListOpen's covers the inserts, and a failure midway leaves those already made for the
// caller to undo.
int CompanyListCopy(int16_t newHandle, const char* oldPath) {
  const std::string from = oldPath ? oldPath : "";
  FileHandle old;
  if (int st = old.OpenPath(from.c_str(), nx::kModeNormal)) {
    Report(st, -100, from);
    return st;
  }
  CompanyRecord record{};
  int st = NxRead(nx::kOpStepFirst, old.get(), nullptr, &record, sizeof record);
  for (; st == 0; st = NxRead(nx::kOpStepNext, old.get(), nullptr, &record, sizeof record)) {
    if (int w = NxWrite(nx::kOpInsert, newHandle, nullptr, &record, sizeof record)) {
      MsgDbError(w, 1, nx::kOpInsert, kCompanyListFile, 0);
      return w;
    }
    record = {};
  }
  if (st == nx::kEndOfFile) return 0;
  Report(st, nx::kOpStepNext, from);
  return st;
}

// Moves the default flag from the present holder to the company with record's id. Only the id of
// record is used; the rest is read from the list, so a stale copy held by the caller cannot
// overwrite it.
int CompanyListSetDefault(int16_t handle, const CompanyRecord* record) {
  if (!record) return nx::kInvalidOperation;
  LookScope keep(handle);
  CompanyRecord current{};
  char key[nx::kMaxKeyLength + 1] = {};
  NxSetDefaults(handle, kCompanyKeyDefault, -1);
  // The first record on the default key is the holder if there is one. Its lock is kept while the
  // chosen record is read, so each return after this read succeeds has to unlock.
  int st = NxRead(nx::kOpGetFirst + nx::kLockMultipleNoWait, handle, key, &current, sizeof current);
  if (st) return st;
  // A list without a default has none to give up its flag.
  const bool hadDefault = current.flag == kCompanyDefault;
  uint32_t formerPos = 0;
  if ((st = NxPosition(nx::kOpGetPosition, handle, &formerPos))) {
    NxUnlock(nx::kOpUnlockAll, handle, 0);
    return st;
  }

  CompanyRecord chosen{};
  std::memset(key, 0, sizeof key);
  // The search is for an id that carries the other flag. A company that is already the default is
  // therefore not found, and the call ends with the read's status and nothing written.
  key[0] = kCompanyOther;
  std::memcpy(key + 1, record->id, sizeof record->id);
  NxSetDefaults(handle, kCompanyKeyFlagId, -1);
  uint32_t chosenPos = 0;
  st = NxRead(nx::kOpGetEqual, handle, key, &chosen, sizeof chosen);
  if (st == 0) st = NxPosition(nx::kOpGetPosition, handle, &chosenPos);
  if (st) {
    NxUnlock(nx::kOpUnlockAll, handle, 0);
    return st;
  }

  // Both flags or neither: never two defaults, never none.
  TxnScope txn(kCompanyListFile);
  bool chosenWritten = false;
  if ((st = txn.Begin()) == 0) {
    chosen.flag = kCompanyDefault;
    // The chosen record is still the current one here, so it is written first; SetFlagAt moves the
    // handle to the former default and would make this update hit the wrong record.
    st = NxWrite(nx::kOpUpdate, handle, nullptr, &chosen, sizeof chosen);
    if (st) MsgDbError(st, 1, nx::kOpUpdate, kCompanyListFile, 0);
    chosenWritten = st == 0;
  }
  if (st == 0 && hadDefault && formerPos != chosenPos) {
    st = SetFlagAt(handle, formerPos, kCompanyOther);
    if (st) MsgDbError(st, 1, nx::kOpUpdate, kCompanyListFile, 0);
  }
  // If the former default cannot be changed inside a caller's transaction, the flag just written
  // is taken back by position, because that transaction may still be committed.
  if (st == 0) st = txn.Commit();
  else if (chosenWritten && !txn.Own()) SetFlagAt(handle, chosenPos, kCompanyOther);  // the caller's transaction goes on
  txn.Abort();
  NxUnlock(nx::kOpUnlockAll, handle, 0);
  return st;
}

namespace {
// Puts a name in the form ids are compared in: cut or blank-filled to 18 characters, with zeros
// after it. "Acme" gets 14 blanks; a null name becomes all blanks.
void IdOf(const char* name, char* out) {
  std::memset(out, 0, sizeof CompanyRecord::id);
  std::snprintf(out, sizeof CompanyRecord::id, "%-18.18s", name ? name : "");
}

// Lets folders be compared however they were stored: "data/acme/ " and "data/acme" come out the
// same. The length is bounded by size, so a field filled to its end needs no closing zero.
std::string FolderText(const char* folder, size_t size) {
  std::string f(folder, strnlen(folder, size));
  while (!f.empty() && (f.back() == ' ' || f.back() == '/')) f.pop_back();
  return f;
}
}  // namespace

// Returns 0 without touching the list when both names give the same id, as names differing only
// after 18 characters do, or when companyFolder is null. Otherwise the entry must match both the
// old id and the folder.
int CompanyListRename(const char* folder, const char* companyFolder, const char* from, const char* to) {
  char fromId[sizeof CompanyRecord::id], toId[sizeof CompanyRecord::id];
  IdOf(from, fromId);
  IdOf(to, toId);
  if (std::strcmp(fromId, toId) == 0 || !companyFolder) return 0;
  // A list is only read here, never made or brought forward.
  if (CompanyListKind(folder) != kCompanyListCurrent) return nx::kKeyNotFound;
  int16_t h = 0;
  if (const int st = CompanyListOpen(&h, folder, nx::kModeNormal, nullptr)) return st;
  FileHandle list = FileHandle::Adopt(h);
  NxSetDefaults(h, kCompanyKeyId, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  CompanyRecord r{};
  std::memcpy(key, toId, sizeof toId);
  int st = NxRead(nx::kOpGetEqual, h, key, &r, sizeof r);
  // The new id is looked up first, so an id already in the list is refused before anything is
  // changed.
  if (st == 0) return nx::kDuplicateKey;
  std::memset(key, 0, sizeof key);
  std::memcpy(key, fromId, sizeof fromId);
  st = NxRead(nx::kOpGetEqual, h, key, &r, sizeof r);
  if (st == nx::kEndOfFile) st = nx::kKeyNotFound;
  if (st) return st;
  // The same id may stand for a company in another folder; that entry is not this company's and
  // keeps its name.
  if (FolderText(r.folder, sizeof r.folder) != FolderText(companyFolder, std::strlen(companyFolder)))
    return nx::kKeyNotFound;
  std::memcpy(r.id, toId, sizeof r.id);
  st = NxWrite(nx::kOpUpdate, h, nullptr, &r, sizeof r);
  if (st) MsgDbError(st, 1, nx::kOpUpdate, kCompanyListFile, 0);
  return st;
}

void CompanyListFollowName(const char* oldName, const char* newName) {
  auto trimmed = [](const char* text) {
    std::string t = text ? text : "";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  const std::string from = trimmed(oldName);
  std::string to = trimmed(newName);
  if (from == to || to.empty()) return;
  // A name longer than the list holds ends at a word where it can.
  constexpr size_t kRoom = sizeof CompanyRecord::id - 1;
  // The search includes the position just past the room, so a word that fits exactly is kept
  // whole. With room for 18, "Northern Wholesale Supplies" has a blank at 18 and becomes "Northern
  // Wholesale". Without a usable blank the name is cut at the room.
  if (to.size() > kRoom) {
    const size_t blank = to.find_last_of(' ', kRoom);
    to = trimmed(to.substr(0, blank != std::string::npos && blank > 0 ? blank : kRoom).c_str());
  }
  const SharedState* st = SharedStateGet();
  const std::string company(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  if (company.empty()) return;
  CompanyListRename(UserFolder(st->baseFolder), company.c_str(), from.c_str(), to.c_str());
}

// Without a buffer, or with wanted at 0 or less, only the number of records is given, which lets a
// caller size its buffer. Opening may create or widen the list.
int CompanyIdListRead(const char* folder, CompanyRecord* records, int wanted, int* count) {
  if (count) *count = 0;
  int16_t h = 0;
  int st = CompanyListOpen(&h, folder, nx::kModeNormal, nullptr);
  if (st) return st;
  FileHandle list = FileHandle::Adopt(h);
  int n = 0;
  if (records && wanted > 0) {
    // With three records and wanted 5, count is 3 and the status is kEndOfFile; with wanted 2,
    // count is 2 and the status 0. Callers must accept end of file as a short but good result.
    st = NxRead(nx::kOpStepFirst, list.get(), nullptr, &records[0], sizeof records[0]);
    while (st == 0 && ++n < wanted) st = NxRead(nx::kOpStepNext, list.get(), nullptr, &records[n], sizeof records[n]);
  } else {
    nx::NxFileSpec spec{};
    st = FileSpecRead(list.get(), &spec);
    if (st) MsgDbError(st, 1, -100, kCompanyListFile, 0);
    else n = spec.recordCount;
  }
  if (count) *count = n;
  return st;
}
