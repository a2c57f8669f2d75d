// The frame of the on-line GL updater: files, the batch of lines, line checks,
// writing a whole transaction, and the update steps every source shares.
#include "posting/ledger/basegl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/boxes.h>
#include <panelkit/text.h>
#include <panelkit/util.h>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/prefread.h"
#include "core/syspref.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/journal.h"
#include "posting/trankind.h"
#include "records/acctnumber.h"

namespace {


// Copies at most n characters of src into a field of n + 1 bytes (NUL-ended).
void CopyField(char* dst, const char* src, size_t n) {
  // The whole field is cleared before the copy, so dst must have n + 1 writable bytes. A null src
  // leaves an empty field. Clearing also removes leftovers of a longer earlier text, which matters
  // because these fields are compared and used as keys at their full size.
  std::memset(dst, 0, n + 1);
  if (src) std::memcpy(dst, src, strnlen(src, n));
}

// Deletes the lines and then the header of one GL transaction, inside the
// caller's record-manager transaction. The header is read (and locked) first:
// a posted one sets *posted and nothing is deleted. Key paths of both handles
// are given back. 0, or the failing status with the file and operation that
// failed in *failedFile and *failedOp.
int GLTranDeleteWhole(int16_t hdrHandle, int16_t lineHandle, const char* journal, const char* number,
                      bool* posted, int* failedFile, int* failedOp) {
  *posted = false;
  *failedFile = kGLHeaderFile;
  *failedOp = nx::kOpGetEqual;
  // Journal code and number are copied at their full field sizes, bytes after the text included,
  // so both arguments must be complete fields filled the way the file keeps them. A shorter string
  // would be read past its end.
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, journal, kJournalCodeSize);
  std::memcpy(key + kJournalCodeSize, number, kTransNumberSize);
  char kb[nx::kMaxKeyLength];

  int16_t hdrKeyPath = 0, hdrLock = 0;
  NxGetDefaults(hdrHandle, &hdrKeyPath, &hdrLock);
  NxSetDefaults(hdrHandle, kGLHeaderKeyJournalNumber, -1);
  TagGLHeader header{};
  // Reads get a scratch copy of the key, so key itself stays intact for the prefix test in the
  // line loop and for the second search.
  std::memcpy(kb, key, sizeof kb);
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, hdrHandle, kb, &header, sizeof header);
  // Posted amounts are in the accounts: taking the entry away would leave
  // them there with nothing to show for them.
  if (st == nx::kOk && header.postedFlag != kGLNotPosted) *posted = true;
  // A posted header returns here with status 0, so the caller has to look at *posted before it
  // takes the status for success.
  if (st != nx::kOk || *posted) {
    NxSetDefaults(hdrHandle, hdrKeyPath, -1);
    return st;
  }

  int16_t lineKeyPath = 0, lineLock = 0;
  NxGetDefaults(lineHandle, &lineKeyPath, &lineLock);
  NxSetDefaults(lineHandle, kGLLineKeyJournalNumber, -1);
  TagLedgerDetail line{};
  std::memcpy(kb, key, sizeof kb);
  // Line numbers run on past 32767 into negative ones: start below them all.
  const int16_t lowest = INT16_MIN;
  std::memcpy(kb + kGLTranKeySize, &lowest, sizeof lowest);
  *failedFile = kGLLineFile;
  *failedOp = nx::kOpGetGreaterOrEqual;
  st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, kb, &line, sizeof line);
  // One memcmp covers journal code and number together, which relies on the two fields lying side
  // by side in the line record. The first line of another transaction ends the loop with status 0.
  while (st == nx::kOk && std::memcmp(line.journalCode, key, kGLTranKeySize) == 0) {
    *failedOp = nx::kOpDelete;
    st = NxWrite(nx::kOpDelete, lineHandle, nullptr, &line, sizeof line);
    if (st != nx::kOk) break;
    *failedOp = nx::kOpGetNext;
    // The next line is fetched from the place the deleted one held, so the search key is not
    // needed again.
    st = NxRead(nx::kOpGetNext, lineHandle, kb, &line, sizeof line);
  }
  NxSetDefaults(lineHandle, lineKeyPath, -1);
  // Three statuses mean that the lines ran out: 0 when another transaction follows, end of file
  // when this was the last one, key not found when no line was there. With any other status the
  // header stays, and lines may already be deleted, so the caller must abort its transaction.
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) {
    *failedFile = kGLHeaderFile;
    *failedOp = nx::kOpDelete;
    // The header handle has not moved since the locked read, because the lines went through their
    // own handle. The delete therefore hits the header that was checked for posting.
    st = NxWrite(nx::kOpDelete, hdrHandle, nullptr, &header, sizeof header);
  }
  NxSetDefaults(hdrHandle, hdrKeyPath, -1);
  return st;
}

// A fixed text field without its leading and trailing blanks, for messages
// (numbers are kept right-aligned).
std::string Trimmed(const char* field, size_t size) {
  // The field need not end in NUL. For "   123" the first character kept is at 3 and the last at
  // 5, so 5 - 3 + 1 = 3 characters remain; a field of blanks gives an empty string.
  std::string s(field, strnlen(field, size));
  size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

}  // namespace

// ---------------------------------------------------------------- CBtrPos

bool CBtrPos::Save() {
  position_ = 0;
  status_ = NxPosition(nx::kOpGetPosition, handle_, &position_);
  // A handle without a current record has no position to give. Key path and lock default are still
  // stored then, and Restore leaves out the position step.
  saved_ = status_ == nx::kOk;
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(handle_, &keyPath, &lock);
  keyPath_ = keyPath;
  lockDefault_ = lock;
  return saved_;
}

bool CBtrPos::Save(int keyPath) {
  bool stored = Save();
  // The switch happens even when no position could be stored; the return value speaks of the
  // position alone.
  NxSetDefaults(handle_, static_cast<int16_t>(keyPath), -1);
  return stored;
}

bool CBtrPos::Restore() {
  // The key path goes back first, so that the saved record becomes current on the path it was
  // saved under.
  NxSetDefaults(handle_, static_cast<int16_t>(keyPath_), -1);
  if (saved_) {
    // A local copy is handed over, which leaves the saved position unchanged for another Restore.
    uint32_t position = position_;
    NxPosition(nx::kOpRestorePosition, handle_, &position);
  }
  return true;
}

// ---------------------------------------------------------------- source parts

CBaseGLBiPo::CBaseGLBiPo() = default;
// Only the message is taken here; the journal code stays empty until SetMsg or SetJrnl fills it.
CBaseGLBiPo::CBaseGLBiPo(int msg) : msg_(msg) {}

void CBaseGLBiPo::SetHeader(const TagBiPoHeader* header) {
  if (header) std::memcpy(&header_, header, sizeof header_);
}

void CBaseGLBiPo::SetMsg(int msg) {
  msg_ = msg;
  SetJrnl(nullptr);
}

void CBaseGLBiPo::SetJrnl(const char* code) {
  if (!code) code = msg_ == 0 ? "BI" : "PO";
  CopyField(journal_, code, kJournalCodeChars);
}

CBaseGLArAp::CBaseGLArAp() = default;
CBaseGLArAp::CBaseGLArAp(int msg) : msg_(msg) {}

void CBaseGLArAp::SetHeader(const TagRecPayHeader* header) {
  if (header) std::memcpy(&header_, header, sizeof header_);
}

void CBaseGLArAp::SetMsg(int msg) {
  msg_ = msg;
  SetJrnl();
}

void CBaseGLArAp::SetJrnl() { CopyField(journal_, msg_ == 0 ? "AR" : "AP", kJournalCodeChars); }

// ---------------------------------------------------------------- life and files

CBaseGL::CBaseGL() { SetOnLine(); }

// Members start from their defaults and the assignment fills them. The on-line switch is taken
// from the original instead of being read again.
CBaseGL::CBaseGL(const CBaseGL& other) { *this = other; }

// The opening defaults in openDefaults_ are not taken over: they belong to the object that opened
// the files, so LetGo on a fresh copy does not disturb its original's locks and key paths.
CBaseGL& CBaseGL::operator=(const CBaseGL& other) {
  if (this == &other) return *this;
  set_ = other.set_;
  hdr_ = other.hdr_;
  dtl_ = other.dtl_;
  cust_ = other.cust_;
  vend_ = other.vend_;
  cvFile_ = other.cvFile_;
  hdrFile_ = other.hdrFile_;
  result_ = other.result_;
  nextLine_ = other.nextLine_;
  batch_ = other.batch_;
  std::memcpy(errorText_, other.errorText_, sizeof errorText_);
  partyAccountBlank_ = other.partyAccountBlank_;
  error_ = other.error_;
  lastFile_ = other.lastFile_;
  lastOp_ = other.lastOp_;
  onLine_ = other.onLine_;
  std::memcpy(postRef_, other.postRef_, sizeof postRef_);
  verify_ = other.verify_;
  header_ = other.header_;
  line_ = other.line_;
  // Copying the lines can run out of memory. The copy then has no lines and no open batch, and the
  // remaining members are still copied.
  try {
    lines_ = other.lines_;
  } catch (...) {
    lines_.clear();
    batch_.Off();
  }
  docTotals_ = other.docTotals_;
  interface_ = other.interface_;
  biPo_ = other.biPo_;
  arAp_ = other.arAp_;
  return *this;
}

// EndTran ends only the batch of lines in memory. A record-manager transaction belongs to the
// LedgerTxn that began it and is not touched here.
CBaseGL::~CBaseGL() { EndTran(); }

int16_t CBaseGL::GetHandle(int slot) const {
  // A slot outside the set gives 0, a set that is not open gives -1, so a usable handle is one
  // above 0.
  if (slot < 0 || slot >= kGLSetSlots) return 0;
  return set_.IsOpen() ? set_[slot] : int16_t(-1);
}

bool CBaseGL::OpenTables() {
  if (set_.IsOpen()) return true;
  // The order must be that of GLSetSlot, since GetHandle finds a file by its place in this list;
  // the closing 0 ends it.
  static constexpr int kSet[] = {kGLHeaderFile, kGLLineFile,  kJournalFile,     kAcctFile, kTaxFile,
                                 kProductFile,  kServiceFile, kBillingCodeFile, kFileGnrl, kPurchaseCodeFile, 0};
  // Ten files and the closing 0 make 11 entries, which is kGLSlotPoCodes (9) + 2. This catches a
  // missing or extra file but not two that changed places.
  static_assert(std::size(kSet) == kGLSlotPoCodes + 2);
  int st = set_.OpenList(kSet);
  result_ = static_cast<int16_t>(st);
  if (st != nx::kOk) SetOpenError(set_.Failed(), st);
  if (st == nx::kOk)
    for (int slot = 0; slot <= kGLSlotPoCodes; ++slot) DefaultsRecord(set_[slot]);
  return st == nx::kOk;
}

// A failed first open is tried once more; only status 0 gives a handle.
bool CBaseGL::OpenSource(int fileNumber, FileHandle* file) {
  // An open handle is kept without a look at fileNumber, so an object that moves on to other
  // source files needs CloseTables first.
  if (file->IsOpen()) return true;
  int st = file->Open(fileNumber);
  if (st != nx::kOk) st = file->Open(fileNumber, nx::kModeNormal, OpenReport::kAll);
  result_ = static_cast<int16_t>(st);
  if (st != nx::kOk) SetOpenError(fileNumber, st);
  if (st == nx::kOk) DefaultsRecord(file->get());
  return st == nx::kOk;
}

bool CBaseGL::OpenTables(int hdrFile, int dtlFile) {
  if (!OpenSource(hdrFile, &hdr_) || !OpenSource(dtlFile, &dtl_) || !OpenTables()) {
    // Files opened before the failing one are closed too. The error set by the failing open
    // survives, because CloseTables does not touch the error fields.
    CloseTables();
    return false;
  }
  hdrFile_ = hdrFile;
  return true;
}

bool CBaseGL::OpenTables(int hdrFile, int dtlFile, int custFile, int vendFile) {
  if (!OpenSource(hdrFile, &hdr_) || !OpenSource(dtlFile, &dtl_) || !OpenSource(custFile, &cust_) ||
      !OpenSource(vendFile, &vend_) || !OpenTables()) {
    CloseTables();
    return false;
  }
  // Both party files are open either way; this only decides which of them CVHdl and CVFile answer
  // with. A header file that is none of these three counts as a vendor's.
  bool customer = hdrFile == kDocInvoiceHeaderFile || hdrFile == kRecHeaderFile || hdrFile == kCashHeaderFile;
  cvFile_ = customer ? kCustomerFile : kVendorFile;
  hdrFile_ = hdrFile;
  return true;
}

bool CBaseGL::CloseTables() {
  // The recorded defaults name handles that are about to close; LetGo must not use them
  // afterwards.
  openDefaults_.clear();
  set_.Close();
  hdr_.Close();
  dtl_.Close();
  cust_.Close();
  vend_.Close();
  return true;
}

// ---------------------------------------------------------------- batch and lines

bool CBaseGL::BeginTran() {
  // The batch is the list of lines in memory, not a record-manager transaction. A batch still
  // running is dropped with its lines.
  if (batch_.Get()) EndTran();
  // The interface preferences are read anew for each batch, so a change to them counts from the
  // next transaction on. Without them no batch starts.
  int st = PrefRead(set_.IsOpen() ? GnrlHdl() : int16_t(0), &interface_);
  if (st != 0) {
    result_ = static_cast<int16_t>(st);
    SetRecordError(kFileGnrl, "Preference record", kPrefKeyInterface, st);
    return false;
  }
  lines_.clear();
  batch_.On();
  return true;
}

bool CBaseGL::EndTran() {
  // Header fields are left alone, which lets UpdateFrame still ask for the new GL key after the
  // batch has ended. The lines are gone, so whatever needs them must come before this call.
  if (batch_.Get()) {
    lines_.clear();
    lines_.shrink_to_fit();
  }
  batch_.Off();
  return true;
}

bool CBaseGL::InitHeader() {
  // Clearing sets the transaction key to 0 and empties the number as well, so a header written
  // from this state gets a new key and, unless one is filled in, a new number.
  std::memset(&header_, 0, sizeof header_);
  return true;
}

bool CBaseGL::InitDetail() {
  std::memset(&line_, 0, sizeof line_);
  return true;
}

void CBaseGL::SetError(int error, int file, int op) {
  error_ = error;
  // SetError takes back the party mark and leaves the error text alone, so callers set the mark
  // and compose the text after this call. A file or operation of 0 keeps the one named before.
  partyAccountBlank_ = false;
  if (file) lastFile_ = file;
  if (op) lastOp_ = op;
}

void CBaseGL::SetOpenError(int file, int status) {
  SetError(kGLErrFileOpen, file, -100);
  std::snprintf(errorText_, sizeof errorText_, "%s could not be opened (status %d)", FileName(file), status);
}

void CBaseGL::SetRecordError(int file, const char* what, const char* key, int status) {
  SetError(kGLErrRecord, file, nx::kOpGetEqual);
  // The key is trimmed for reading: "Product" with the key "   A12" starts the text as "Product
  // A12". End of file counts as missing, like key not found; other statuses are worded as a failed
  // read.
  std::string k = key ? Trimmed(key, kGLErrorTextSize) : std::string();
  const bool missing = status == nx::kKeyNotFound || status == nx::kEndOfFile;
  std::snprintf(errorText_, sizeof errorText_, "%s %s %s %s (status %d)", what, k.c_str(),
                missing ? "is not on file in" : "could not be read from", FileName(file), status);
}

void CBaseGL::SetPostedError(const char* journal, const char* number) {
  SetError(kGLErrPosted, kGLHeaderFile, 0);
  std::snprintf(errorText_, sizeof errorText_, "GL transaction %s %s is posted and cannot be changed",
                Trimmed(journal, kJournalCodeChars).c_str(), Trimmed(number, kTransNumberChars).c_str());
}

void CBaseGL::SetRemoveText(const char* journal, const char* number, const char* what, int status) {
  std::snprintf(errorText_, sizeof errorText_, "GL transaction %s %s %s (status %d)",
                Trimmed(journal, kJournalCodeChars).c_str(), Trimmed(number, kTransNumberChars).c_str(), what,
                status);
}

bool CBaseGL::RefuseBlankPartyAccount(bool customer, const char* code) {
  SetError(kGLErrAccount);
  // This must follow SetError, which clears it. DisplayError then prints the text as it stands
  // instead of putting it after "Account not found:".
  partyAccountBlank_ = true;
  std::string c = code ? Trimmed(code, sizeof(TagCustVend::code)) : std::string();
  std::snprintf(errorText_, sizeof errorText_, "%s %s has a blank account", customer ? "Customer" : "Vendor",
                c.c_str());
  return false;
}

void CBaseGL::ShowBlankPartyAccount(bool customer, const char* code, const char* journal, const char* number) {
  // A passing object carries the error and the journal code. DisplayError hands copies of its text
  // on, so the object may be gone before a held message appears.
  CBaseGL gl;
  gl.RefuseBlankPartyAccount(customer, code);
  PkTextPadCopy(gl.header_.journalCode, journal ? journal : "", kJournalCodeChars);
  gl.DisplayError(number ? number : "");
}

bool CBaseGL::ValidDetail() {
  // The field in the line has no room for a closing NUL when it is full, hence a copy one byte
  // longer.
  char account[sizeof line_.account + 1] = {};
  std::memcpy(account, line_.account, sizeof line_.account);
  if (account[0] == kGLCommentLead) {
    // A comment's text is kept as the journal screen keeps it.
    AcctNumberPut(line_.account, account);
    return true;
  }
  bool valid = false;
  if (OpenTables()) {
    TagAccount record{};
    // Only an account of class 'D' takes amounts; one that is on file with another class is
    // refused like a missing one.
    valid = AcctRead(AcctHdl(), account, &record) && record.accountClass == 'D';
  }
  if (!valid) {
    SetError(kGLErrAccount);
    // The text is the bare account number, and DisplayError puts the words around it.
    CopyField(errorText_, account, kGLErrorTextSize - 1);
    return false;
  }
  // Writers hand the account typed or stored: the line keeps it as keyed.
  AcctNumberPut(line_.account, account);
  return true;
}

bool CBaseGL::InsertHeader() {
  bool valid = ValidHeader();
  // InsertDetail adds debits to this total, so the header has to be inserted before the first
  // line.
  header_.total = 0;
  return valid;
}

bool CBaseGL::InsertHeader(const TagGLHeader* header) {
  if (header) std::memcpy(&header_, header, sizeof header_);
  return InsertHeader();
}

bool CBaseGL::InsertDetail() {
  if (!ValidDetail()) return false;
  // Amounts are kept without a sign. A debit of -25.00 becomes a credit of 25.00, and as this
  // comes before the total is raised, it adds nothing to the debits.
  if (line_.amount < 0) {
    line_.amount = -line_.amount;
    line_.side = line_.side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
  }
  if (line_.side == kGLSideDebit) header_.total = PkRound(header_.total + line_.amount);
  try {
    // The list takes a copy and line_ stays filled, so a builder must clear or overwrite every
    // field that should differ in the next line.
    lines_.push_back(line_);
  } catch (...) {
    SetError(kGLErrLineList);
    return false;
  }
  return true;
}

bool CBaseGL::InsertDetail(const TagLedgerDetail* line) {
  if (line) std::memcpy(&line_, line, sizeof line_);
  return InsertDetail();
}

bool CBaseGL::UpdateTotal() {
  double total = 0;
  // The total is the debit side alone: debits of 10.10 and 5.20 against a credit of 15.30 give
  // 15.30. Here it is summed afresh and rounded once, replacing the running figure of
  // InsertDetail.
  for (const TagLedgerDetail& l : lines_)
    if (l.side == kGLSideDebit) total += l.amount;
  header_.total = PkRound(total);
  return true;
}

// The count goes on after a successful Committ, so a second transaction written by the same object
// continues the numbering; Restart sets it back to 1.
int CBaseGL::NextLine() { return nextLine_++; }

bool CBaseGL::Written(int st, int error, int file) {
  if (st == nx::kOk) return true;
  result_ = static_cast<int16_t>(st);
  // The operation is named as an insert even where Committ passes in the status of a begin or
  // commit.
  SetError(error, file, nx::kOpInsert);
  return false;
}

bool CBaseGL::WriteHeaderUpdate() {
  // With key 0 the insert assigns the next one and returns it in header_, where GetTranKey finds
  // it.
  header_.tranKey = 0;
  result_ = NxWrite(nx::kOpInsert, GLHdrHdl(), nullptr, &header_, sizeof header_);
  return Written(result_, kGLErrHeaderWrite, kGLHeaderFile);
}

bool CBaseGL::WriteHeader(bool newNumber) {
  if (newNumber) std::memset(header_.transNumber, 0, sizeof header_.transNumber);
  // A number already in the header is kept; only a blank one is drawn from the journal. That is
  // how a replaced transaction keeps its number while a new one gets the next.
  if (PkTextIsBlank(header_.transNumber)) {
    int st = JournalNextNumber(kJournalReserve, GLJrnlHdl(), header_.journalCode, header_.transNumber);
    if (st != 0) {
      result_ = static_cast<int16_t>(st);
      SetError(kGLErrNumber);
      return false;
    }
  }
  // Whatever the builder left there, an entry goes to file unposted, and a flag other than 'Y' or
  // 'N' becomes 'N'.
  header_.postedFlag = kGLNotPosted;
  header_.secondDate = 0;
  if (header_.deletedFlag != 'Y' && header_.deletedFlag != 'N') header_.deletedFlag = 'N';
  if (header_.reversingFlag != 'Y' && header_.reversingFlag != 'N') header_.reversingFlag = 'N';
  if (header_.tranKey <= 0) return WriteHeaderUpdate();
  result_ = NxWrite(nx::kOpInsert, GLHdrHdl(), nullptr, &header_, sizeof header_);
  return Written(result_, kGLErrHeaderWrite, kGLHeaderFile);
}

bool CBaseGL::WriteDetail() {
  // Journal, number and date come from the header, so WriteHeader must have run first: it may have
  // drawn the number only then.
  std::memcpy(line_.journalCode, header_.journalCode, sizeof line_.journalCode);
  std::memcpy(line_.transNumber, header_.transNumber, sizeof line_.transNumber);
  // The counter is wider than the field: after 32767 the number 32768 is stored as -32768, which
  // is why the removal starts its search at the lowest value.
  line_.lineNumber = static_cast<int16_t>(NextLine());
  line_.date = header_.transDate;
  result_ = NxWrite(nx::kOpInsert, GLDtlHdl(), nullptr, &line_, sizeof line_);
  return Written(result_, kGLErrLineWrite, kGLLineFile);
}

// Header and lines go in one record-manager transaction (the caller's when
// one is open): a failing line leaves no header and no part of the entry.
bool CBaseGL::Committ(bool newNumber) {
  if (verify_) return true;
  if (!OpenTables()) return false;
  UpdateTotal();
  // Taken before WriteHeader can draw a number or receive a key, so that a failure can put both
  // back.
  const TagGLHeader before = header_;
  const int32_t lineCounter = nextLine_;
  LedgerTxn txn;
  if (!Written(txn.Begin(), kGLErrHeaderWrite, kGLHeaderFile)) return false;
  bool ok = WriteHeader(newNumber);
  for (size_t i = 0; ok && i < lines_.size(); ++i) {
    line_ = lines_[i];
    if (!WriteDetail()) {
      AbortTran();
      SetError(kGLErrLineWrite, kGLLineFile, nx::kOpInsert);
      ok = false;
    }
  }
  // The commit is tried only when the header and every line went in; a commit that fails is undone
  // below like a failed insert.
  ok = ok && Written(txn.Commit(), kGLErrHeaderWrite, kGLHeaderFile);
  if (!ok) {
    txn.Abort();
    // Nothing was kept: the key and number given out are not ours.
    header_.tranKey = before.tranKey;
    std::memcpy(header_.transNumber, before.transNumber, sizeof header_.transNumber);
    nextLine_ = lineCounter;
  }
  return ok;
}

// ---------------------------------------------------------------- header and line fields

void CBaseGL::SetJrnlCode(const char* code) { CopyField(header_.journalCode, code, kJournalCodeChars); }
void CBaseGL::SetTranNo(const char* number) { CopyField(header_.transNumber, number, kTransNumberChars); }
void CBaseGL::SetReference(const char* reference) {
  CopyField(header_.reference, reference, sizeof header_.reference - 1);
}
void CBaseGL::SetTranDate(int32_t date) { header_.transDate = date; }
void CBaseGL::SetReverse(char flag) { header_.reversingFlag = flag; }
void CBaseGL::SetDetailAcct(const char* account) { AcctNumberPut(line_.account, account); }
void CBaseGL::SetDetailDesc(const char* description) {
  CopyField(line_.description, description, sizeof line_.description - 1);
}
void CBaseGL::SetDtlDbcr(char side) { line_.side = side; }
// A negative amount is allowed here; InsertDetail turns it into a positive one on the other side.
void CBaseGL::SetDetailAmt(double amount) { line_.amount = amount; }

bool CBaseGL::ReadGLHeader(int32_t key, TagGLHeader& out) {
  if (!OpenTables()) return false;
  int16_t h = GLHdrHdl();
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(h, &keyPath, &lock);
  // The search by GL key needs another key path than the other users of this handle; the former
  // path is set again whatever the read gives.
  NxSetDefaults(h, kGLHeaderKeyTranKey, -1);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, &key, sizeof key);
  int16_t st = NxRead(nx::kOpGetEqual, h, kb, &out, sizeof out);
  NxSetDefaults(h, keyPath, -1);
  // A miss sets the result but no error code, so the caller can take it to mean that there is no
  // such transaction.
  result_ = st;
  return st == nx::kOk;
}

// ---------------------------------------------------------------- switches and messages

bool CBaseGL::SetOnLine() {
  SysPrefLoad(set_.IsOpen() ? GnrlHdl() : int16_t(0), nullptr);
  onLine_ = SysPrefIsYes(kSysOptOnlineGL);
  return onLine_;
}

void CBaseGL::DefaultsRecord(int16_t handle) {
  int16_t path = 0, bias = 0;
  // A handle whose defaults cannot be read is left out, and LetGo then passes it by.
  if (handle > 0 && NxGetDefaults(handle, &path, &bias) == nx::kOk) openDefaults_.push_back({handle, path, bias});
}

void CBaseGL::LetGo() {
  // What closing and opening again would give: no lock, the first key path.
  for (const OpenDefaults& d : openDefaults_) {
    NxUnlock(nx::kOpUnlockAll, d.handle, 0);
    NxSetDefaults(d.handle, d.keyPath, d.lockBias);
  }
}

void CBaseGL::Restart() {
  LetGo();
  result_ = 0;
  nextLine_ = 1;
  batch_.Off();
  std::memset(errorText_, 0, sizeof errorText_);
  partyAccountBlank_ = false;
  error_ = lastFile_ = lastOp_ = 0;
  std::memset(postRef_, 0, sizeof postRef_);
  verify_ = false;
  header_ = TagGLHeader{};
  line_ = TagLedgerDetail{};
  lines_.clear();
  docTotals_ = DocAcctTotals{};
  interface_ = InterfacePref{};
  biPo_ = CBaseGLBiPo();
  arAp_ = CBaseGLArAp();
  // The switch is read last, through the preference file this object may still have open.
  SetOnLine();
}

void CBaseGL::SetPostRef(const char* reference) { CopyField(postRef_, reference, sizeof postRef_ - 1); }

bool CBaseGL::PostRefEmpty() const { return PkTextIsBlank(postRef_); }

bool CBaseGL::CompareJrnl(const char* code, const char* name) {
  // A null on either side matches nothing. Otherwise the code is trimmed before the comparison, so
  // a padded "POS   " equals "POS".
  if (!code || !name) return false;
  char text[32] = {};
  std::strncpy(text, code, 31);
  PkTextNormalize(text, kPkTrimBoth);
  return std::strcmp(text, name) == 0;
}

void CBaseGL::DisplayError(const char* number, char* out, bool show) {
  char journal[kJournalCodeSize] = {};
  std::memcpy(journal, header_.journalCode, kJournalCodeChars);
  PkTextNormalize(journal, kPkTrimTrailing);
  char text[kGLDisplayErrorSize] = {};
  const char* num = number ? number : "";
  // There are three wordings. A missing account is named after its own label; a blank party
  // account and codes from 1006 up show the error text as it is; codes 1001 to 1005 name only the
  // transaction, so a text left from an earlier failure does not appear.
  if (error_ == kGLErrAccount && !partyAccountBlank_)
    std::snprintf(text, sizeof text,
                  "An error occurred creating General Ledger transaction.\n\nAccount not found: %s\n\n"
                  "Transaction: %s %s",
                  errorText_, journal, num);
  else if (error_ == kGLErrAccount || error_ >= kGLErrFileOpen)
    // The error text says it all in words.
    std::snprintf(text, sizeof text,
                  "An error occurred creating General Ledger transaction.\n\n%s\n\nTransaction: %s %s", errorText_,
                  journal, num);
  else
    std::snprintf(text, sizeof text,
                  "An error occurred creating General Ledger transaction.\n\nTransaction: %s %s", journal, num);
  // The full kGLDisplayErrorSize bytes are copied, not just the text, so a smaller buffer would be
  // overrun.
  if (out) std::memcpy(out, text, sizeof text);
  if (!show || text[0] == 0) return;
  try {
    std::vector<std::string> lines;
    std::string all(text);
    size_t from = 0;
    // Two line ends in a row give an empty line in the box: "A\n\nB" becomes "A", "" and "B".
    for (size_t at; (at = all.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(all.substr(from, at - from));
    lines.push_back(all.substr(from));
    // Met inside a posting's transaction (cash posting, AutoPay): shown once it has ended.
    AfterTransaction([lines = std::move(lines)] {
      // The notice may run long after this method has returned, so it owns its lines and lets no
      // exception out into the code that ends the transaction.
      try {
        PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr);
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

void CBaseGL::DisplayError(const TagCashHeader& h) {
  // The number fills its field without a closing NUL, so it is copied into a buffer one byte
  // longer; the two overloads below do the same.
  char number[sizeof h.transNumber + 1] = {};
  std::memcpy(number, h.transNumber, sizeof h.transNumber);
  DisplayError(number);
}

void CBaseGL::DisplayError(const TagBiPoHeader& h) {
  char number[sizeof h.docNumber + 1] = {};
  std::memcpy(number, h.docNumber, sizeof h.docNumber);
  DisplayError(number);
}

void CBaseGL::DisplayError(const TagRecPayHeader& h) {
  char number[sizeof h.transNumber + 1] = {};
  std::memcpy(number, h.transNumber, sizeof h.transNumber);
  DisplayError(number);
}

// ---------------------------------------------------------------- replacing

bool CBaseGL::RemoveGLTran(const char* journal, const char* number) {
  bool posted = false;
  int failedFile = kGLHeaderFile, failedOp = nx::kOpUpdate;
  int st = GLTranDeleteWhole(GLHdrHdl(), GLDtlHdl(), journal, number, &posted, &failedFile, &failedOp);
  // The header was read under a lock, which is let go whether the removal worked, failed or was
  // refused.
  NxUnlock(nx::kOpUnlockAll, GLHdrHdl(), 0);
  // This test comes before the status because a posted header is reported with status 0. Nothing
  // is rolled back here: the caller that began the transaction aborts it.
  if (posted) {
    SetPostedError(journal, number);
    return false;
  }
  if (st != nx::kOk) {
    result_ = static_cast<int16_t>(st);
    SetError(kGLErrRemove, failedFile, failedOp);
    return false;
  }
  return true;
}

// Replaces the GL transaction named by journal and number with the one built
// in the object: the old lines and header go, the new one is written under
// the same journal code and number with a new key. Inside the caller's
// record-manager transaction when one is open, so a failure keeps the old one.
bool CBaseGL::UpdateTran(const char* journal, const char* number) {
  if (!OpenTables()) return false;
  // Null arguments keep the journal and number already in header_, which is how UpdateFrame calls
  // this after filling in the old number.
  TagGLHeader kept = header_;
  if (journal) CopyField(kept.journalCode, journal, kJournalCodeChars);
  if (number) CopyField(kept.transNumber, number, kTransNumberChars);
  LedgerTxn txn;
  int st = txn.Begin();
  if (st != 0) {
    result_ = static_cast<int16_t>(st);
    SetError(kGLErrRemove, kGLHeaderFile, nx::kOpUpdate);
    return false;
  }
  if (!RemoveGLTran(kept.journalCode, kept.transNumber)) {
    txn.Abort();
    return false;
  }
  header_ = kept;
  header_.tranKey = 0;
  // Passing false together with a number that is not blank keeps WriteHeader from drawing a new
  // one.
  if (!Committ(false)) {
    txn.Abort();
    return false;
  }
  st = txn.Commit();
  if (st != 0) {
    result_ = static_cast<int16_t>(st);
    SetError(kGLErrRemove, kGLHeaderFile, nx::kOpUpdate);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the update frame

bool CBaseGL::UpdateFrame(GLUpdateSource& src) {
  if (!onLine_) return true;
  if (!OpenTables(src.hdrFile, src.dtlFile, kCustomerFile, kVendorFile) || !BeginTran()) return false;

  // The caller may be walking through these same handles, so their places are kept and given back
  // on the ways out below.
  CBtrPos hdrPos(HdrHdl()), dtlPos(DtlHdl());
  // Key path 0 is the one src.key belongs to, so the switch must come before the read.
  hdrPos.Save(0);
  if (src.detailKeyPath0)
    dtlPos.Save(0);
  else
    dtlPos.Save();
  auto restore = [&] {
    hdrPos.Restore();
    dtlPos.Restore();
  };
  auto fail = [&] {
    restore();
    EndTran();
    NxUnlock(nx::kOpUnlockAll, HdrHdl(), 0);
    return false;
  };

  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, src.key, static_cast<size_t>(src.keySize));
  // The header is read again under a lock because another station may have changed it since the
  // caller's read. The lock stays on until the new key is stored, so the update cannot overwrite
  // someone else's change.
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, HdrHdl(), kb, src.copy, src.copySize);
  result_ = st;
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, src.hdrFile, 0);
    SetRecordError(src.hdrFile, src.what, src.number.c_str(), st);
    // No lock is let go here, since the failed read gave none.
    restore();
    EndTran();
    return false;
  }
  if (src.afterRead) src.afterRead();
  // Met by a verification's walk before another station posted or removed it.
  if (walkKind_ && TranClosed(*walkKind_, src.copy)) {
    // A source closed in the meantime is no failure: it is passed over, and the walk can go on.
    EndTran();
    NxUnlock(nx::kOpUnlockAll, HdrHdl(), 0);
    restore();
    return true;
  }

  auto* glKey = reinterpret_cast<unsigned char*>(src.copy) + src.glKeyOffset;
  int32_t oldKey = 0;
  // The key sits at a byte offset that need not be aligned for an int32, hence memcpy here and
  // wherever it is stored.
  std::memcpy(&oldKey, glKey, sizeof oldKey);
  TagGLHeader existing{};
  bool replace = false;
  if (oldKey > 0) {
    if (ReadGLHeader(oldKey, existing)) {
      // A posted transaction is in the accounts already: replacing it would
      // count its amounts twice. It stays as it is, and so does the source.
      if (existing.postedFlag != kGLNotPosted) {
        SetPostedError(existing.journalCode, existing.transNumber);
        return fail();
      }
      replace = true;
      if (src.onReplace) src.onReplace(existing);
    } else {
      std::memset(&existing, 0, sizeof existing);
      // The key points to no GL transaction that can be read, so the source is treated as having
      // none. oldKey keeps its value: if the build has no lines, the cleared key is still written
      // to the source.
      int32_t none = 0;
      std::memcpy(glKey, &none, sizeof none);
    }
  }

  InitHeader();
  InitDetail();
  // A source without a builder counts as a failed build.
  bool ok = src.build ? src.build() : false;
  if (verify_) {
    // Verification only builds: the old GL transaction and the source's key
    // stay as they are until the writing round.
    if (src.afterBuild) src.afterBuild();
    if (!ok) return fail();
    EndTran();
    NxUnlock(nx::kOpUnlockAll, HdrHdl(), 0);
    restore();
    return true;
  }
  const bool nothing = ok && src.emptyBooksNothing && lines_.empty();
  LedgerTxn txn;
  if (ok) {
    // The journal code is set after the build and before any write, because it is part of the key
    // of the header and of each line.
    PkTextPadCopy(header_.journalCode, src.journal ? src.journal() : "", kJournalCodeChars);
    if (!PostRefEmpty()) CopyField(header_.reference, postRef_, kTransNumberChars);
    // This outer transaction spans the GL entry and the source's new key; those begun in
    // UpdateTran and Committ work inside it.
    int tst = txn.Begin();
    if (tst != 0) {
      result_ = static_cast<int16_t>(tst);
      SetError(kGLErrHeaderWrite, kGLHeaderFile, 0);
      ok = false;
    }
  }
  if (ok) {
    if (nothing) {
      // Nothing to book now: what was booked before goes.
      ok = !replace || RemoveGLTran(existing.journalCode, existing.transNumber);
    } else if (replace) {
      // The new entry takes over the old number, by which UpdateTran finds the entry to remove.
      std::memcpy(header_.transNumber, existing.transNumber, sizeof header_.transNumber);
      ok = UpdateTran(nullptr, nullptr);
    } else {
      // A blank number makes WriteHeader draw the next one from the journal, although Committ is
      // told false.
      std::memset(header_.transNumber, 0, sizeof header_.transNumber);
      ok = Committ(false);
    }
  }
  if (src.afterBuild) src.afterBuild();
  if (!ok) {
    // The abort comes before fail lets the source's lock go, so no other station can take the
    // header while part of the entry is still pending.
    txn.Abort();
    return fail();
  }

  EndTran();
  int32_t newKey = nothing ? 0 : GetTranKey();
  if (nothing && oldKey == 0) {
    // Nothing written and no key to take back: the source stays untouched.
    txn.Abort();
    NxUnlock(nx::kOpUnlockAll, HdrHdl(), 0);
    restore();
    return true;
  }
  std::memcpy(glKey, &newKey, sizeof newKey);
  // From here the entry and the source's key stand or fall together: with the old key 57 and a new
  // entry keyed 90, the file ends up with either 57 and the old entry or 90 and the new one.
  st = NxWrite(nx::kOpUpdate, HdrHdl(), nullptr, src.copy, src.copySize);
  result_ = st;
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, src.hdrFile, 0);
    SetError(kGLErrSourceWrite, src.hdrFile, nx::kOpUpdate);
    std::snprintf(errorText_, sizeof errorText_, "%s could not be updated (status %d)", FileName(src.hdrFile), st);
    txn.Abort();
    // The abort brought the old state back on file, so the copy gets its old key again and does
    // not name an entry that was never kept.
    std::memcpy(glKey, &oldKey, sizeof oldKey);
  } else {
    int cst = txn.Commit();
    if (cst != 0) {
      result_ = static_cast<int16_t>(cst);
      // A failed commit is carried into st, so the method returns false although the update itself
      // had succeeded.
      st = static_cast<int16_t>(cst);
      SetError(kGLErrHeaderWrite, kGLHeaderFile, 0);
      std::memcpy(glKey, &oldKey, sizeof oldKey);
    }
  }
  NxUnlock(nx::kOpUnlockAll, HdrHdl(), 0);
  restore();
  return st == nx::kOk;
}
