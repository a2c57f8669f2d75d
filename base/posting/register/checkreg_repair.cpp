/*
 * Finds unposted check register entries, and unposted general ledger headers, whose source record
 * is gone, and removes them; a register entry also goes when its source names another bank
 * account. Both FixIntegrity runs open the tables exclusively, build supplemental indexes and walk
 * the main file with work_ as the current record. Each check looks up the source by transaction
 * key and hands a removal to a RepairGroup, which commits in batches and holds back the log lines
 * until then. repairs_ points to the run's group only during the walk; a check called outside it
 * makes its own.
 */
#include "posting/register/checkreg_repair.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/entrygroup.h"
#include "core/filesets.h"
#include "core/msglog.h"
#include "core/progress.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/register/checkreg_steps.h"
#include "posting/postresult.h"
#include "posting/runs/tran_remove.h"
#include "reports/msglog_report.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/recpay_record.h"

namespace {

constexpr int16_t kModeRepair = nx::kModeExclusive;
constexpr char kProgressTitle[] = "Operation Status";

// Flags may hold a letter or the byte 1. Anything else, including blank, zero and the digit '1',
// counts as no.
bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// A check of a cash header (computer-printed with a number, or manual) is
// voided; every other entry is deleted.
bool IsVoidable(const TagCheckRegister& e) {
  return e.sourceLetter == kCheckRegSourceCashHeader &&
         ((e.typeLetter == kCheckRegTypeComputer && !PkTextIsBlank(e.checkNumber)) ||
          e.typeLetter == kCheckRegTypeManual);
}
// Must name the operation that RemoveEntry really performs, since it is used only to report a
// failure.
int RemovalOperation(bool voidable) { return voidable ? nx::kOpUpdate : nx::kOpDelete; }

// Where a source keeps the register entry's key and its bank account.
struct Source {
  int file;
  int field;          // the dictionary field of the key, for the index
  size_t keyOffset;
  size_t accountOffset;
  int recordSize;
};

// The register's sources in the order of the repair's tables, then the
// register itself.
Source RegSource(int table) {
  // The order must match the table constants used to index files_ and indexed_. The assertion
  // below checks only the count, so two swapped rows would compile and search the wrong file.
  constexpr struct {
    TranKind kind;
    bool lines;
  } kTables[] = {{TranKind::kCash, false}, {TranKind::kCash, true},        {TranKind::kGL, true},
                 {TranKind::kReceivables, true}, {TranKind::kPayables, true}, {TranKind::kInvoice, false}};
  static_assert(std::size(kTables) + 1 == CBaseCheckRegExt::kTableCount);
  // Index 6, just past the six sources, is the register itself. Its account offset of 0 is a
  // filler, because CheckSource is called only for the source tables.
  if (table >= static_cast<int>(std::size(kTables)))
    return {kCheckRegFile, 13, offsetof(TagCheckRegister, tranKey), 0, sizeof(TagCheckRegister)};
  const checkreg::RegisterSource& s = checkreg::RegisterSourceOf(kTables[table].kind, kTables[table].lines);
  return {s.File(), s.keyField, static_cast<size_t>(s.Key().offset), static_cast<size_t>(s.BankAccount().offset),
          s.Size()};
}

// Record fields may lack a terminator, so at most 11 bytes go into the zeroed 12-byte buffer and
// the last byte stays zero. A longer field is cut.
std::string Clean(const char* text, size_t size) {
  char buf[12] = {};
  std::memcpy(buf, text, std::min(size, sizeof buf - 1));
  PkTextNormalize(buf, 5);
  return buf;
}

std::string Format(const char* format, const std::string& first, const std::string& second) {
  // Text beyond 299 characters is cut; the result always ends with a zero.
  char text[300];
  std::snprintf(text, sizeof text, format, first.c_str(), second.c_str());
  return text;
}

// One line to the log file (with CR LF) and to the Message Log.
void Log(std::FILE* file, int32_t* lines, const std::string& text) {
  // The line count grows only when there is a log file, while the Message Log gets the text either
  // way. The flush makes the line reach the file even if the run ends early.
  if (file) {
    ++*lines;
    std::fprintf(file, "%s%s", text.c_str(), "\r\n");
    std::fflush(file);
  }
  MsgLogWrite(text.c_str(), 1, 1);
}

// Reads the record whose 4-byte key at keyOffset equals key: through the
// supplemental index when there is one, else by a walk, so that a missing
// index never passes for a missing source.
int SourceByKey(int16_t handle, bool indexed, size_t keyOffset, int32_t key, char* record, int size) {
  // Both ways report an absent source as kKeyNotFound and a found one as 0. Callers rely on this,
  // since only kKeyNotFound counts as proof that the source is gone.
  char kb[nx::kMaxKeyLength] = {};
  if (indexed) {
    std::memcpy(kb, &key, sizeof key);
    return NxRead(nx::kOpGetEqual, handle, kb, record, static_cast<int16_t>(size));
  }
  // The walk may read the whole file for each entry checked: 1,000 entries against 5,000 source
  // records can take five million reads.
  NxSetDefaults(handle, 0, -1);
  int st = NxRead(nx::kOpGetFirst, handle, kb, record, static_cast<int16_t>(size));
  for (; st == 0; st = NxRead(nx::kOpGetNext, handle, kb, record, static_cast<int16_t>(size))) {
    int32_t k = 0;
    // Copied byte by byte because the key's offset in the raw record need not be aligned for an
    // integer.
    std::memcpy(&k, record + keyOffset, sizeof k);
    if (k == key) return 0;
  }
  // Reaching the end means every record was seen without a match. Other statuses pass through
  // unchanged, so a read error is not taken for a missing source.
  return st == nx::kEndOfFile ? nx::kKeyNotFound : st;
}

// The run's Message Log, through the report writer to the preview and to
// the log file; opened here when the caller has not.
struct MsgLogScope {
  // Being a member, the report scope starts before the constructor body opens the log and ends
  // after the destructor body has closed it.
  MsgLogReportScope report;
  // Stays false when the log was already open or could not be opened, so a log opened by the
  // caller is left open.
  bool opened = false;
  MsgLogScope() {
    if (!MsgLogIsOpen()) opened = MsgLogOpen() == 0;
  }
  ~MsgLogScope() {
    if (opened) MsgLogClose();
  }
};

}  // namespace

namespace checkreg {

// The repairs of a walk, committed in groups, each whole. A repair's line
// is logged once its group is committed; a group whose commit failed logs
// each of its repairs as failed.
class RepairGroup {
 public:
  RepairGroup(int file, std::FILE* log, int32_t* lines) : group_(file), log_(log), lines_(lines) {}
  // Leaving the scope commits what is still pending, so the group must be destroyed while its
  // files are open.
  ~RepairGroup() { Commit(); }
  RepairGroup(const RepairGroup&) = delete;
  RepairGroup& operator=(const RepairGroup&) = delete;

  // One repair: write's 0 keeps it. The status.
  int Repair(const std::function<int()>& write, std::string done, std::string failed) {
    const int st = group_.Entry(write, [this] {
      for (const std::string& line : lost_) Log(log_, lines_, line);
      lost_.clear();
    });
    // The line is handed over as finished text, because by the time the group commits the walk has
    // moved on and work_ holds another record. The failed text is copied here, not moved, as it is
    // needed again below.
    group_.Then([this, line = st == 0 ? std::move(done) : failed] { Log(log_, lines_, line); });
    // While the group is open, a later commit can still take this repair back, so its failure line
    // is kept ready for that case.
    if (group_.IsOpen()) lost_.push_back(std::move(failed));
    return st;
  }
  bool Full() const { return group_.Full(); }
  bool Commit() {
    const bool ok = group_.Commit();
    // Cleared after success and failure alike, so the next group can't log these repairs again.
    lost_.clear();
    return ok;
  }

 private:
  EntryGroup group_;
  std::FILE* log_;
  int32_t* lines_;
  std::vector<std::string> lost_;  // logged when the group's commit fails
};

}  // namespace checkreg

using checkreg::RepairGroup;

// ---------------------------------------------------------------- register

CBaseCheckRegExt::CBaseCheckRegExt() = default;
CBaseCheckRegExt::~CBaseCheckRegExt() { CloseAllTables(); }

// Hands back the earlier file so that the caller can restore it. Neither file is closed here.
std::FILE* CBaseCheckRegExt::SetFileHandle(std::FILE* file) {
  std::FILE* previous = log_;
  log_ = file;
  return previous;
}

// May be called again on a partly opened set: open files and existing indexes are kept. A failed
// open closes everything, so the caller sees either all tables or none.
bool CBaseCheckRegExt::OpenAllTables() {
  for (int t = 0; t < kTableCount; ++t) {
    if (!files_[t].IsOpen()) {
      if (files_[t].Open(RegSource(t).file, kModeRepair) != 0) {
        CloseAllTables();
        return false;
      }
    }
    // A failed index is not an error. The flag stays false, and SourceByKey walks the file
    // instead.
    if (!indexed_[t] && SupIndexCreate(RegSource(t).file, files_[t].get(), RegSource(t).field, -1, -1) == 0)
      indexed_[t] = true;
  }
  if (!gnrl_.IsOpen() && gnrl_.Open(kFileGnrl, nx::kModeNormal) != 0) {
    CloseAllTables();
    return false;
  }
  return true;
}

void CBaseCheckRegExt::CloseAllTables() {
  for (int t = 0; t < kTableCount; ++t) {
    if (!files_[t].IsOpen()) continue;
    // The index is dropped through the file's handle, so this has to come before the close.
    if (indexed_[t]) SupIndexDrop(RegSource(t).file, files_[t].get());
    indexed_[t] = false;
    files_[t].Close();
  }
  gnrl_.Close();
}

bool CBaseCheckRegExt::FixIntegrity() {
  SetOnLine();
  // False here means that no check was made because the register is off line; an empty register
  // below returns true.
  if (!IsOnLine()) return false;
  if (!OpenAllTables()) {
    CloseAllTables();
    return false;
  }
  const int16_t reg = files_[kReg].get();
  const int32_t n = NxRecordCount(reg);
  if (n < 1) {
    CloseAllTables();
    return true;
  }
  MsgLogScope messages;
  ProgDlg dialog(0, n, 1, false, true, true, kProgressTitle);
  dialog.SetText(0, "Checking integrity of unposted check register transactions");
  RepairGroup repairs(kCheckRegFile, log_, &lines_);
  // From here on the check methods add their repairs to this group instead of committing one by
  // one.
  repairs_ = &repairs;
  bool failed = false;
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetFirst, reg, key, &work_, sizeof work_);
  dialog.StepIt();
  while (st == 0) {
    // A full group is committed between two entries, never inside a repair. A failed commit or
    // check marks the run as failed but does not stop it, so the remaining entries are still
    // examined.
    if (repairs.Full() && !repairs.Commit()) failed = true;
    // Posted entries are out of scope. Since VoidEntry sets the posted flag, a check voided by one
    // run is passed over by the next.
    if (!IsYes(work_.postedFlag)) {
      bool ok = true;
      switch (work_.sourceLetter) {
        case kCheckRegSourceCashHeader: ok = FixIntegrityOfCashHeadTran(); break;
        case kCheckRegSourceCashLine: ok = FixIntegrityOfCashDtlTran(); break;
        case kCheckRegSourceDocument: ok = FixIntegrityOfBillingTran(); break;
        case kCheckRegSourceLedger: ok = FixIntegrityOfLedgerDtl(kGLLineFile); break;
        case kCheckRegSourceReceivables: ok = FixIntegrityOfLedgerDtl(kRecLineFile); break;
        case kCheckRegSourcePayables: ok = FixIntegrityOfLedgerDtl(kPayLineFile); break;
        // An entry with an unlisted source letter has no table to check against and is left alone.
        default: break;
      }
      if (!ok) failed = true;
    }
    dialog.StepIt();
    st = NxRead(nx::kOpGetNext, reg, key, &work_, sizeof work_);
  }
  // Running out of records is the normal end of the walk, and any other status means that part of
  // the register went unchecked.
  const bool walked = st == nx::kEndOfFile || st == nx::kKeyNotFound;
  if (!walked) MsgDbError(st, 1, nx::kOpGetNext, kCheckRegFile, 0);
  // The last, partly filled group has to be committed before the files close. The pointer is
  // cleared next, because the group is a local that dies with this call.
  if (!repairs.Commit()) failed = true;
  repairs_ = nullptr;
  CloseAllTables();
  dialog.Destroy();
  return walked && !failed;
}

bool CBaseCheckRegExt::FixIntegrityOfCashHeadTran() { return CheckSource(kCashHdr); }
bool CBaseCheckRegExt::FixIntegrityOfCashDtlTran() { return CheckSource(kCashDtl); }
bool CBaseCheckRegExt::FixIntegrityOfBillingTran() { return CheckSource(kBIHdr); }
bool CBaseCheckRegExt::FixIntegrityOfLedgerDtl(int detailFile) {
  // Any file other than the general ledger and receivables line files is taken as payables.
  return CheckSource(detailFile == kGLLineFile ? kGLDtl : detailFile == kRecLineFile ? kARDtl : kAPDtl);
}

// Returns true when the entry is sound or was repaired, and false when the source could not be
// read or the repair failed. An entry is sound if its source exists and carries the same bank
// account.
bool CBaseCheckRegExt::CheckSource(int table) {
  if (!files_[table].IsOpen() || !files_[kReg].IsOpen()) return false;
  const Source s = RegSource(table);
  const int16_t src = files_[table].get();
  std::string record(static_cast<size_t>(s.recordSize), '\0');
  const int st = SourceByKey(src, indexed_[table], s.keyOffset, work_.tranKey, record.data(), s.recordSize);
  if (st != 0 && st != nx::kKeyNotFound) {
    // Not reason enough to touch the entry.
    MsgDbError(st, 1, nx::kOpGetEqual, s.file, 0);
    return false;
  }
  const bool missing = st == nx::kKeyNotFound;
  // Compares the raw bytes of the account except the last one, so a difference in padding counts
  // as another account.
  if (!missing && std::memcmp(work_.bankAccount, record.data() + s.accountOffset, sizeof work_.bankAccount - 1) == 0)
    return true;
  // The entry and its source's key go together. A failure is shown once
  // the transaction is over, and the line logged once the repair's group
  // is: a repair taken back is never logged as done, and no box waits for
  // a key with the files held.
  const bool voidable = IsVoidable(work_);
  auto write = [&] {
    int file = kCheckRegFile;
    int operation = RemovalOperation(voidable);
    int16_t ws = RemoveEntry(voidable);
    // The source exists but belongs to another account. Its key is zeroed so that it no longer
    // points to the removed entry, and a cash header loses its print date as well. A missing
    // source leaves nothing to rewrite.
    if (ws == 0 && !missing) {
      int32_t zero = 0;
      std::memcpy(record.data() + s.keyOffset, &zero, sizeof zero);
      if (table == kCashHdr) std::memcpy(record.data() + offsetof(TagCashHeader, printDate), &zero, sizeof zero);
      ws = NxWrite(nx::kOpUpdate, src, nullptr, record.data(), static_cast<int16_t>(s.recordSize));
      file = s.file;
      operation = nx::kOpUpdate;
    }
    if (ws != 0) MsgDbError(ws, 1, operation, file, 0);
    return int(ws);
  };
  // Used only when no walk is running. Its commit at the end then decides the result; during a
  // walk the run's group commits later.
  RepairGroup single(kCheckRegFile, log_, &lines_);
  RepairGroup* repairs = repairs_ ? repairs_ : &single;
  // VoidEntry changes work_ before its write is known to have succeeded, so a copy is needed to
  // undo that.
  const TagCheckRegister entry = work_;
  const bool ok = repairs->Repair(write, RemovalText(voidable, true), RemovalText(voidable, false)) == 0;
  // A void changed the work entry: the walk goes on from the stored one.
  if (!ok) work_ = entry;
  return ok && single.Commit();
}

// Removes the current entry without looking at its source. No group is involved, so the outcome is
// shown and logged at once.
bool CBaseCheckRegExt::DeleteCheckRecord() {
  const bool voidable = IsVoidable(work_);
  const int16_t st = RemoveEntry(voidable);
  if (st != 0) MsgDbError(st, 1, RemovalOperation(voidable), kCheckRegFile, 0);
  Log(log_, &lines_, RemovalText(voidable, st == 0));
  return st == 0;
}

int16_t CBaseCheckRegExt::RemoveEntry(bool voidable) {
  if (voidable) return VoidEntry();
  // The delete gets a copy, which keeps work_ intact for the log text and the rest of the walk.
  TagCheckRegister current = work_;
  return NxWrite(nx::kOpDelete, files_[kReg].get(), nullptr, &current, sizeof current);
}

// CheckSource asks for both the success and the failure text before the write, as the outcome is
// final only after the commit.
std::string CBaseCheckRegExt::RemovalText(bool voided, bool ok) const {
  const char* format =
      voided ? (ok ? "Voided check number %s from account %s. Invalid source transaction."
                   : "Failed to void check number %s from account %s. Invalid source transaction.")
             : (ok ? "Deleted check number %s from account %s. Invalid source transaction."
                   : "Failed to delete check number %s from account %s. Invalid source transaction.");
  return Format(format, Clean(work_.checkNumber, sizeof work_.checkNumber),
                Clean(work_.bankAccount, sizeof work_.bankAccount));
}

bool CBaseCheckRegExt::CashHdrVoidCheck() {
  const int16_t st = VoidEntry();
  if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kCheckRegFile, 0);
  return st == 0;
}

// Turns the entry into a void: type digit '5', amount zero, posted. work_ is changed even if the
// write fails, so a caller that goes on using it must restore it.
int16_t CBaseCheckRegExt::VoidEntry() {
  work_.typeLetter = kCheckRegTypeVoid;
  work_.typeDigit = CheckRegTypeDigit(kCheckRegTypeVoid);
  work_.amount = 0;
  // Clears the whole field first, so no bytes of the old reference remain behind the shorter word.
  std::memset(work_.reference, 0, sizeof work_.reference);
  std::strcpy(work_.reference, "VOID");
  work_.postedFlag = kCheckRegPosted;
  return NxWrite(nx::kOpUpdate, files_[kReg].get(), nullptr, &work_, sizeof work_);
}

void CBaseCheckRegExt::LogEvent(const char* format) {
  Log(log_, &lines_,
      Format(format, Clean(work_.checkNumber, sizeof work_.checkNumber),
             Clean(work_.bankAccount, sizeof work_.bankAccount)));
}

// ---------------------------------------------------------------- ledger

namespace {

struct GLSource {
  int file;
  int field;         // the dictionary field of the key; 0 for the line files
  size_t keyOffset;  // of the GL transaction key in the header
  int recordSize;
};
// A source kind's header file, then its line file.
constexpr GLSource Header(TranKind kind, int field) {
  const TranKindDesc& k = TranKindOf(kind);
  return {k.headerFile, field, static_cast<size_t>(k.glKey.offset), k.headerSize};
}
// Field 0 tells OpenAllTables to build no index. The zero offset and size are never used, since
// sources are looked up in the header files only.
constexpr GLSource Lines(TranKind kind) { return {TranKindOf(kind).lineFile, 0, 0, 0}; }
// Each header is followed by its line file, in the order of the class's table constants. As with
// the register's sources, the assertion guards the count of eight and not the order.
constexpr GLSource kGLSources[] = {
    Header(TranKind::kReceivables, 22), Lines(TranKind::kReceivables), Header(TranKind::kPayables, 22),
    Lines(TranKind::kPayables),         Header(TranKind::kInvoice, 91), Lines(TranKind::kInvoice),
    Header(TranKind::kReceiving, 91),   Lines(TranKind::kReceiving),
};
static_assert(sizeof kGLSources / sizeof kGLSources[0] == CBaseGLExt::kTableCount);
constexpr int kCashHeaderField = 38;

}  // namespace

CBaseGLExt::CBaseGLExt() = default;
CBaseGLExt::~CBaseGLExt() { CloseAllTables(); }

std::FILE* CBaseGLExt::SetFileHandle(std::FILE* file) {
  std::FILE* previous = log_;
  log_ = file;
  return previous;
}

bool CBaseGLExt::OpenAllTables() {
  for (int t = 0; t < kTableCount; ++t) {
    if (!files_[t].IsOpen() && files_[t].Open(kGLSources[t].file, kModeRepair) != 0) {
      CloseAllTables();
      return false;
    }
    if (kGLSources[t].field && !indexed_[t] &&
        SupIndexCreate(kGLSources[t].file, files_[t].get(), kGLSources[t].field, -1, -1) == 0)
      indexed_[t] = true;
  }
  // The cash, customer and vendor files are opened through OpenTables and not held in files_, so a
  // flag of their own records whether CloseTables is due.
  if (!tablesOpen_) {
    if (!OpenTables(kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile)) {
      CloseAllTables();
      return false;
    }
    tablesOpen_ = true;
  }
  // The cash header lies outside files_, so its index has a separate flag. Without the index, cash
  // sources are found by a walk.
  if (!cashIndexed_ && HdrHdl() > 0 && SupIndexCreate(kCashHeaderFile, HdrHdl(), kCashHeaderField, -1, -1) == 0)
    cashIndexed_ = true;
  return true;
}

void CBaseGLExt::CloseAllTables() {
  for (int t = 0; t < kTableCount; ++t) {
    if (!files_[t].IsOpen()) continue;
    if (indexed_[t]) SupIndexDrop(kGLSources[t].file, files_[t].get());
    indexed_[t] = false;
    files_[t].Close();
  }
  // HdrHdl() is needed to drop the index, so this comes before CloseTables.
  if (cashIndexed_ && HdrHdl() > 0) SupIndexDrop(kCashHeaderFile, HdrHdl());
  cashIndexed_ = false;
  if (tablesOpen_) CloseTables();
  tablesOpen_ = false;
}

bool CBaseGLExt::FixIntegrity() {
  SetOnLine();
  if (!IsOnLine()) return false;
  if (!OpenAllTables()) {
    CloseAllTables();
    return false;
  }
  const int16_t hdr = GLHdrHdl();
  const int32_t n = NxRecordCount(hdr);
  if (n < 1) {
    CloseAllTables();
    return true;
  }
  MsgLogScope messages;
  ProgDlg dialog(0, n, 1, false, true, true, kProgressTitle);
  dialog.SetText(0, "Checking integrity of unposted general ledger transactions");
  // The stored code is compared at full field width, so a short code such as "CH" is padded to
  // that width first.
  auto code = [this](const char* c) {
    char padded[kJournalCodeSize] = {};
    PkTextPadCopy(padded, c, kJournalCodeSize - 1);
    return std::memcmp(work_.journalCode, padded, kJournalCodeSize - 1) == 0;
  };
  RepairGroup repairs(kGLHeaderFile, log_, &lines_);
  repairs_ = &repairs;
  bool failed = false;
  char key[nx::kMaxKeyLength] = {};
  NxSetDefaults(hdr, 0, -1);
  int st = NxRead(nx::kOpGetFirst, hdr, key, &work_, sizeof work_);
  dialog.StepIt();
  // Unlike the register's walk, this one stops at the first failed repair or commit.
  while (st == 0 && !failed) {
    if (repairs.Full() && !repairs.Commit()) {
      failed = true;
      break;
    }
    // Posted and already deleted headers are skipped, and so are those with a blank source number,
    // which name no source to look for.
    if (IsYes(work_.postedFlag) || IsYes(work_.deletedFlag) || PkTextIsBlank(work_.sourceNumber)) {
      dialog.StepIt();
    } else {
      // Three outcomes: -1 for a journal code with no check, whose header stays untouched, 0 for a
      // failed repair, and 1 for a header that is sound or was repaired.
      int checked = -1;
      if (code("CH")) checked = FixIntegrityOfCashTran();
      else if (code("BI")) checked = FixIntegrityOfBiPoTran(kDocInvoiceHeaderFile);
      else if (code("PO")) checked = FixIntegrityOfBiPoTran(kDocReceivingHeaderFile);
      else if (code("AR")) checked = FixIntegrityOfArApTran(kRecHeaderFile);
      else if (code("AP")) checked = FixIntegrityOfArApTran(kPayHeaderFile);
      if (checked == 0) failed = true;
      else if (checked == 1) dialog.StepIt();
    }
    if (!failed) st = NxRead(nx::kOpGetNext, hdr, key, &work_, sizeof work_);
  }
  // After a failed repair st is still 0, which is no end-of-file status. Testing failed first
  // avoids reporting a read error that never happened.
  const bool walked = failed || st == nx::kEndOfFile || st == nx::kKeyNotFound;
  if (!walked) MsgDbError(st, 1, nx::kOpGetNext, kGLHeaderFile, 0);
  if (!repairs.Commit()) failed = true;
  repairs_ = nullptr;
  CloseAllTables();
  dialog.Destroy();
  return walked && !failed;
}

// Only a definite not-found deletes the header. Without a usable handle, or after another read
// status, the header stays and the result is true.
bool CBaseGLExt::CheckSource(int16_t handle, bool indexed, size_t keyOffset, int recordSize) {
  if (handle <= 0) return true;
  std::string record(static_cast<size_t>(recordSize), '\0');
  const int st = SourceByKey(handle, indexed, keyOffset, work_.tranKey, record.data(), recordSize);
  return st == nx::kKeyNotFound ? DeleteGLRecord() : true;
}

bool CBaseGLExt::FixIntegrityOfCashTran() {
  const TranKindDesc& k = TranKindOf(TranKind::kCash);
  return CheckSource(HdrHdl(), cashIndexed_, static_cast<size_t>(k.glKey.offset), k.headerSize);
}
bool CBaseGLExt::FixIntegrityOfBiPoTran(int headerFile) {
  // Any file other than the invoice header is taken as receiving.
  const int t = headerFile == kDocInvoiceHeaderFile ? kBIHdr : kPOHdr;
  return CheckSource(Hdl(t), indexed_[t], kGLSources[t].keyOffset, kGLSources[t].recordSize);
}
bool CBaseGLExt::FixIntegrityOfArApTran(int headerFile) {
  const int t = headerFile == kRecHeaderFile ? kARHdr : kAPHdr;
  return CheckSource(Hdl(t), indexed_[t], kGLSources[t].keyOffset, kGLSources[t].recordSize);
}

bool CBaseGLExt::DeleteGLRecord() {
  // The header kept and marked deleted, its lines gone, together or not at
  // all; a failure shown with the transaction gone, not while it holds the
  // files.
  auto write = [this] {
    PostResult r{};
    // The removal works on a copy, so work_ still describes the original header.
    TagGLHeader header = work_;
    GLTranRemove(3, GLHdrHdl(), GLDtlHdl(), &header, &r);
    // Running out of records during the removal is not a failure. These statuses are turned into
    // 0, because RepairGroup keeps a repair only when its write returns 0.
    const bool removed = r.status == 0 || r.status == nx::kKeyNotFound || r.status == nx::kEndOfFile;
    if (removed) return 0;
    MsgDbError(r.status, 1, r.operation, r.fileId, 0);
    return r.status;
  };
  RepairGroup single(kGLHeaderFile, log_, &lines_);
  RepairGroup* repairs = repairs_ ? repairs_ : &single;
  const bool ok =
      repairs->Repair(write,
                      EventText("Deleted GL transaction number %s, journal code %s. Invalid source transaction."),
                      EventText("Failed to delete GL transaction number %s, journal code %s. Invalid source "
                                "transaction.")) == 0;
  return ok && single.Commit();
}

// Logs the current header at once, outside any group, so it suits only events that no later commit
// can undo.
void CBaseGLExt::LogEvent(const char* format) {
  Log(log_, &lines_, EventText(format));
}

// Builds the text from work_ at the time of the call, which keeps a line logged after the commit
// tied to the right transaction.
std::string CBaseGLExt::EventText(const char* format) const {
  return Format(format, Clean(work_.transNumber, sizeof work_.transNumber),
                Clean(work_.journalCode, sizeof work_.journalCode));
}
