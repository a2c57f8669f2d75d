// ZORRECD.DB and ZORRECA.DB: what a reconciliation left before its update
// keeps until the account is loaded again. Neither has a data-file number;
// their failures are reported on the register's.
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "ledger/bank_recon.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

constexpr int kAuxReconAdjust = -3;
constexpr int kAuxReconStatus = -4;
constexpr int16_t kWorkPageSize = 2048;

// Both statuses mean that no record lies where the read looked, which is an ordinary answer here
// and not a failure.
bool Missing(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// Hands the status back unchanged, so a caller can return it in the same statement; a missing
// record passes through without a message.
int Report(int st) {
  if (st != 0 && !Missing(st)) MsgDbError(st, 1, 0, kCheckRegFile, 0);
  return st;
}

// The fields are 11 bytes with no promised terminator, so they are copied into zeroed 12-byte
// buffers before being compared as text.
bool SameAccount(const char* a, const char* b) {
  char x[12] = {}, y[12] = {};
  PkTextFromField(x, a, 11);
  PkTextFromField(y, b, 11);
  return std::strcmp(x, y) == 0;
}

// Zeros follow the 11 account bytes, so a greater-or-equal read with this key starts at the
// account's first record.
void AccountKey(char* key, const char* account) {
  std::memset(key, 0, nx::kMaxKeyLength);
  std::memcpy(key, account, 11);
}

int OpenWork(FileHandle* file, int id, const char* name, int16_t recordLength) {
  char path[kAuxPathSize] = {};
  AuxFilePath(id, path, sizeof path);
  if (NxExists(path) == nx::kFileNotFound) {
    FileCreateSpec spec{};
    int keys = 0, segments = 0;
    if (int st = FileKeySpecsRead(name, 0, &keys, spec.segments, kMaxKeySegments, &segments); st != 0) return st;
    spec.file.recordLength = recordLength;
    spec.file.pageSize = kWorkPageSize;
    spec.file.keyCount = static_cast<int16_t>(keys);
    // The last argument is a length in bytes, not a count: three segments pass three times the
    // size of one NxKeySpec.
    const int st = NxCreate(path, &spec.file, spec.segments, static_cast<int16_t>(segments * sizeof(nx::NxKeySpec)));
    // Another station may have made it a moment ago.
    if (st != 0 && st != nx::kFileExists) return Report(st);
  }
  return Report(file->OpenPath(path, nx::kModeNormal));
}

// Deletes the account's records of one file.
int ClearFile(int16_t handle, const char* account, void* record, int size) {
  char key[nx::kMaxKeyLength];
  AccountKey(key, account);
  NxSetDefaults(handle, 0, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, record, size);
  while (st == 0 && SameAccount(static_cast<const char*>(record), account)) {
    if ((st = NxWrite(nx::kOpDelete, handle, nullptr, record, size)) != 0) break;
    // The record just read is gone, so the search starts again from the key and finds the one that
    // now follows. The loop ends at another account's record or at the end of the file.
    st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, record, size);
  }
  if (Missing(st)) return 0;
  return Report(st);
}

}  // namespace

int ReconWorkFiles::Open() {
  // Save numbers its adjustment records from here, so the count starts again at 1 with each
  // opening.
  sequence_ = 1;
  if (int st = OpenWork(&status_, kAuxReconStatus, kReconStatusFileName, kReconStatusSize); st != 0) return st;
  if (int st = OpenWork(&adjust_, kAuxReconAdjust, kReconAdjustFileName, kReconAdjustFileSize); st != 0) {
    // The two files are open together or not at all; a caller told of a failure has nothing to
    // close.
    status_.Close();
    return st;
  }
  return 0;
}

void ReconWorkFiles::Close() {
  status_.Close();
  adjust_.Close();
}

bool ReconWorkFiles::HasSavedRows(const char* account) {
  char key[nx::kMaxKeyLength];
  AccountKey(key, account);
  ReconStatusRec rec{};
  NxSetDefaults(status_.get(), 0, -1);
  // A read failure is reported and then answers false, the same as an account with nothing saved.
  const int st = NxRead(nx::kOpGetGreaterOrEqual, status_.get(), key, &rec, sizeof rec);
  Report(st);
  return st == 0 && SameAccount(rec.bankAccount, account);
}

int ReconWorkFiles::SavedStatus(const char* account, const char* reference, char kind, ReconStatusRec* rec) {
  char key[nx::kMaxKeyLength] = {};
  ReconStatusRec k{};
  std::memcpy(k.bankAccount, account, sizeof k.bankAccount);
  std::memcpy(k.reference, reference, sizeof k.reference);
  k.kind = kind;
  // The key is the leading part of the record itself, so account, reference and kind are set in a
  // blank record and its first bytes are copied out.
  std::memcpy(key, &k, kReconStatusKeySize);
  NxSetDefaults(status_.get(), 0, -1);
  return Report(NxRead(nx::kOpGetEqual, status_.get(), key, rec, sizeof *rec));
}

bool ReconWorkFiles::SavedAdjustments(const char* account, Reconciliation* recon) {
  char key[nx::kMaxKeyLength];
  AccountKey(key, account);
  ReconAdjustRec rec{};
  NxSetDefaults(adjust_.get(), 0, -1);
  bool any = false;
  int st = NxRead(nx::kOpGetGreaterOrEqual, adjust_.get(), key, &rec, sizeof rec);
  while (st == 0 && SameAccount(rec.bankAccount, account)) {
    any = true;
    auto adj = std::make_unique<ReconAdjustment>();
    adj->side = rec.side;
    // Save does not store the reference, so a restored adjustment gets the fixed text again.
    PkTextCopy(adj->reference, sizeof adj->reference, kReconAdjustReference);
    std::memcpy(adj->account, rec.account, sizeof adj->account);
    std::memcpy(adj->description, rec.description, sizeof adj->description);
    adj->date = rec.date;
    adj->amount = rec.amount;
    ReconRow row;
    row.status = kReconAdjustmentRow;
    // Any side other than 'D' comes back as a credit.
    row.kind = rec.side == 'D' ? kReconAdjustDebit : kReconAdjustCredit;
    row.amount = rec.amount;
    row.adjustment = std::move(adj);
    // When the reconciliation takes no more rows, the rest is noted as left out and reading stops;
    // the answer is already true by then.
    if (!recon->Append(std::move(row))) {
      recon->NoteLeftOut();
      return any;
    }
    st = NxRead(nx::kOpGetNext, adjust_.get(), key, &rec, sizeof rec);
  }
  Report(st);
  return any;
}

// Adjustments are stored whole because they exist nowhere else yet, while a register row stores
// just its status under the account, check number and kind. The first failure stops the loop, and
// the rows written before it stay on file.
int ReconWorkFiles::Save(const Reconciliation& recon, int16_t reg) {
  if (!recon.state.loaded) return 0;
  for (const ReconRow& row : recon.rows) {
    int st = 0;
    if (row.IsAdjustment()) {
      const ReconAdjustment& a = *row.adjustment;
      ReconAdjustRec rec{};
      std::memcpy(rec.bankAccount, recon.state.account, sizeof rec.bankAccount);
      rec.sequence = sequence_++;
      std::memcpy(rec.account, a.account, sizeof rec.account);
      std::memcpy(rec.description, a.description, sizeof rec.description);
      rec.side = a.side;
      rec.date = a.date;
      rec.amount = a.amount;
      st = NxWrite(nx::kOpInsert, adjust_.get(), nullptr, &rec, sizeof rec);
    } else {
      TagCheckRegister e{};
      // The row knows its register entry by position, so the check number for the key has to be
      // read from the register.
      if ((st = ReconEntryRead(reg, row.position, &e)) != 0) {
        MsgDbError(st, 1, nx::kOpGetDirect, kCheckRegFile, 0);
        return st;
      }
      ReconStatusRec rec{};
      std::memcpy(rec.bankAccount, recon.state.account, sizeof rec.bankAccount);
      std::memcpy(rec.reference, e.checkNumber, sizeof rec.reference);
      rec.kind = row.kind;
      rec.status = row.status;
      st = NxWrite(nx::kOpInsert, status_.get(), nullptr, &rec, sizeof rec);
    }
    if (st != 0) return Report(st);
  }
  return 0;
}

int ReconWorkFiles::Clear(const char* account) {
  ReconAdjustRec adj{};
  ReconStatusRec status{};
  const int a = ClearFile(adjust_.get(), account, &adj, sizeof adj);
  const int d = ClearFile(status_.get(), account, &status, sizeof status);
  // Both files are cleared even when the first fails. The adjustments' status wins: 0 and 5 return
  // 5, 3 and 5 return 3.
  return a != 0 ? a : d;
}
