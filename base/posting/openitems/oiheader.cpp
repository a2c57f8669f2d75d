/*
 * Keeps one header record per invoice in step with its details, for payables and receivables. The
 * update methods read the header under a lock into hdr_, rank the detail against the header's main
 * one, add or take out its amounts and write or delete the header. isNew_ decides between insert
 * and update, mainInfo_ tells whether main data was taken, and result_ carries the last status to
 * the caller. Rebuild walks the details in key order and makes headers anew with the same copy and
 * totals steps. Init must have succeeded first, because the record methods work on both handles.
 */
#include "posting/openitems/oiheader.h"

#include <cstring>
#include <initializer_list>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/progress.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"

const int32_t KyOIHeader::m_iINVALID_FILE_ID = -1;
const int32_t KyOIHeader::m_iINVALID_FILE_HDL = -1;
const int32_t KyOIHeader::m_iDTL_PRECEDENCE_LT_HDR = -1;
const int32_t KyOIHeader::m_iDTL_PRECEDENCE_GT_HDR = 1;
const int32_t KyOIHeader::m_iDTL_PRECEDENCE_EQ_HDR = 0;

namespace {

// An empty text counts as blank too: the loop ends at the NUL before it has seen a character other
// than a space.
bool Blank(const char* text, size_t width) {
  for (size_t i = 0; i < width && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// A code or invoice number as the 11 bytes of its key field: the text up to
// its NUL, zeros after.
void KeyField(char* out, const char* text) {
  std::memset(out, 0, kOICodeSize);
  // A null text leaves the field all zeros, the lowest key value, which gives Rebuild its open
  // start. A text that fills the whole field without a NUL is taken in full.
  if (text) std::memcpy(out, text, strnlen(text, kOICodeSize));
}

// The comparison stops at the NUL, so leftover bytes after a shorter code or number do not make
// two invoices differ.
bool SameInvoice(const char* codeA, const char* invA, const char* codeB, const char* invB) {
  return std::strncmp(codeA, codeB, kOICodeSize) == 0 && std::strncmp(invA, invB, kOICodeSize) == 0;
}

// Both statuses mean that no record was there, as opposed to a failure: callers show no message
// for them and often treat them as a normal end.
bool NotFound(int status) { return status == nx::kKeyNotFound || status == nx::kEndOfFile; }

}  // namespace

// ---- File numbers and record tests ------------------------------------------------

bool KyOIHeader::IsValidFileId(int file) { return IsHdrFileId(file) || IsDtlFileId(file); }
bool KyOIHeader::IsHdrFileId(int file) { return file == kOIHdrFilePayables || file == kOIHdrFileReceivables; }
bool KyOIHeader::IsDtlFileId(int file) { return file == kOIFilePayables || file == kOIFileReceivables; }

// Takes either number of a side, so callers can pass the detail or the header file and get the
// matching header file.
int KyOIHeader::GetHdrFileId(int file) {
  if (file == kOIFilePayables || file == kOIHdrFilePayables) return kOIHdrFilePayables;
  if (file == kOIFileReceivables || file == kOIHdrFileReceivables) return kOIHdrFileReceivables;
  return m_iINVALID_FILE_ID;
}

int KyOIHeader::GetDtlFileId(int file) {
  if (file == kOIFilePayables || file == kOIHdrFilePayables) return kOIFilePayables;
  if (file == kOIFileReceivables || file == kOIHdrFileReceivables) return kOIFileReceivables;
  return m_iINVALID_FILE_ID;
}

bool KyOIHeader::IsValidTranStruct(const TagOpenInvoice& d) {
  return !Blank(d.code, kOICodeSize) && !Blank(d.invoiceNumber, kOICodeSize);
}

bool KyOIHeader::IsValidTranStruct(const TagOpenInvoiceHdr& h) {
  return !Blank(h.code, kOICodeSize) && !Blank(h.invoiceNumber, kOICodeSize);
}

// The code decides first and the invoice number counts only within the end code. With the end at
// ("C2", "100"), ("C1", "999") is in range because C1 sorts before C2, while ("C2", "101") is not.
bool KyOIHeader::IsInRange(const char* endCode, const char* endInvoice, const char* code, const char* invoice) {
  int c = std::strncmp(code, endCode, kOICodeSize);
  if (c != 0) return c < 0;
  return std::strncmp(invoice, endInvoice, kOICodeSize) <= 0;
}

bool KyOIHeader::IsInRange(const char* endCode, const char* endInvoice, const TagOpenInvoice& d) {
  return IsInRange(endCode, endInvoice, d.code, d.invoiceNumber);
}

bool KyOIHeader::IsDtlFromThisHdr(const char* code, const char* invoice, const TagOpenInvoiceHdr& h) {
  return SameInvoice(code, invoice, h.code, h.invoiceNumber);
}

bool KyOIHeader::IsDtlFromThisHdr(const TagOpenInvoice& d, const TagOpenInvoiceHdr& h) {
  return SameInvoice(d.code, d.invoiceNumber, h.code, h.invoiceNumber);
}

// Matches ApplyTotalsFromDtl, where the two memo types also trade sides: in payables the debit
// memo lowers the balance and the credit memo raises it.
char KyOIHeader::GetPrecedence(int detailFile, char kind) {
  if (detailFile == kOIFilePayables) {
    if (kind == kOIKindDebitMemo) return kOIKindCreditMemo;
    if (kind == kOIKindCreditMemo) return kOIKindDebitMemo;
  }
  return kind;
}

// ---- Construction and files -------------------------------------------------------

KyOIHeader::KyOIHeader(int file, short hdrHandle, short dtlHandle)
    : hdrHandle_(FileHandle::Borrow(hdrHandle)), dtlHandle_(FileHandle::Borrow(dtlHandle)) {
  // The file may be given by its header or detail number. It is brought to the detail number first
  // and the header number follows from that, so both belong to one side. An unknown number makes
  // both -1, and Init then refuses.
  dtlFile_ = GetDtlFileId(file);
  hdrFile_ = GetHdrFileId(dtlFile_);
  ResetAllButHandles();
}

KyOIHeader::~KyOIHeader() {
  CloseTableHdr();
  CloseTableDtl();
}

bool KyOIHeader::Init() {
  if (!IsHdrFileId(hdrFile_) || !IsDtlFileId(dtlFile_)) return false;
  auto record = [](short handle, int32_t& path, int32_t& bias, bool& recorded) {
    int16_t p = 0, b = 0;
    if (NxGetDefaults(handle, &p, &b) == 0) {
      path = p;
      bias = b;
      recorded = true;
    }
  };
  if (hdrHandle_.IsOpen()) {
    // The path is recorded only once. On a second Init the header handle already stands on the
    // path set below, and recording that would lose the one the caller had.
    if (!keyRecordedHdr_) record(hdrHandle_.get(), oldKeyHdr_, oldLockHdr_, keyRecordedHdr_);
  } else if (!OpenTableHdr()) {
    return false;
  }
  if (dtlHandle_.IsOpen()) {
    if (!keyRecordedDtl_) record(dtlHandle_.get(), oldKeyDtl_, oldLockDtl_, keyRecordedDtl_);
  } else if (!OpenTableDtl()) {
    // Without the detail file the object is of no use, so the header file is closed again or, if
    // handed in, gets its key path back.
    CloseTableHdr();
    return false;
  }
  // NxRead is given no key number, so the searches by code and invoice depend on the handle's
  // default path. It is set last, after the path found on the handle has been recorded.
  NxSetDefaults(hdrHandle_.get(), kOIHdrKeyInvoice, -1);
  return true;
}

void KyOIHeader::ResetAll(int file, short hdrHandle, short dtlHandle) {
  // The handles are replaced: what this object opened or locked must not
  // outlive them.
  CloseTableHdr();
  CloseTableDtl();
  // With these flags left set, Init would skip recording the paths of the new handles, and
  // CloseTable would later put the old files' paths on them.
  keyRecordedHdr_ = keyRecordedDtl_ = false;
  // The file numbers change only after the closing above, since CloseTable finds its handle
  // through them.
  dtlFile_ = GetDtlFileId(file);
  hdrFile_ = GetHdrFileId(dtlFile_);
  hdrHandle_ = FileHandle::Borrow(hdrHandle);
  dtlHandle_ = FileHandle::Borrow(dtlHandle);
  ResetAllButHandles();
}

void KyOIHeader::Reset(short hdrHandle, short dtlHandle) { ResetAll(dtlFile_, hdrHandle, dtlHandle); }

void KyOIHeader::ResetAllButHandles() {
  // Must come before the state is cleared: the release needs locked_ and lockPos_ to find the
  // record. File numbers and recorded key paths are left as they are.
  ReleaseHdrLock();
  result_ = 0;
  std::memset(keyBuf_, 0, sizeof keyBuf_);
  std::memset(searchKey_, 0, sizeof searchKey_);
  std::memset(&hdr_, 0, sizeof hdr_);
  std::memset(&saved_, 0, sizeof saved_);
  locked_ = false;
  mainInfo_ = false;
  isNew_ = true;
}

void KyOIHeader::SetHdrFileId(int file) {
  // A number that is not a header file is ignored. The detail file number does not follow, so a
  // change of side needs both setters or ResetAll.
  if (IsHdrFileId(file)) hdrFile_ = file;
}

void KyOIHeader::SetDtlFileId(int file) {
  if (IsDtlFileId(file)) dtlFile_ = file;
}

FileHandle* KyOIHeader::HandleOf(int file) {
  if (IsHdrFileId(file)) return &hdrHandle_;
  if (IsDtlFileId(file)) return &dtlHandle_;
  return nullptr;
}

short KyOIHeader::HandleOrNone(const FileHandle& handle) { return handle.IsOpen() ? handle.get() : short(-1); }

bool KyOIHeader::GetNeedToClose(int file) const {
  if (IsHdrFileId(file)) return hdrHandle_.Owns();
  if (IsDtlFileId(file)) return dtlHandle_.Owns();
  return false;
}

void KyOIHeader::SetNeedToClose(int file, bool value) {
  FileHandle* handle = HandleOf(file);
  if (!handle || handle->Owns() == value) return;
  *handle = value ? FileHandle::Adopt(handle->Release()) : FileHandle::Borrow(handle->Release());
}

void KyOIHeader::SetHdrHdl(short handle) { hdrHandle_ = FileHandle::Borrow(handle); }
void KyOIHeader::SetDtlHdl(short handle) { dtlHandle_ = FileHandle::Borrow(handle); }

int KyOIHeader::GetOldKey(int file) const {
  if (IsHdrFileId(file)) return oldKeyHdr_;
  if (IsDtlFileId(file)) return oldKeyDtl_;
  return 0;
}

int KyOIHeader::GetTypeDateKey(int) const { return 0; }

int KyOIHeader::GetInvKey(int file) const {
  if (IsDtlFileId(file)) return kOIKeyRecordId;
  if (IsHdrFileId(file)) return kOIHdrKeyByInvoice;
  return 0;
}

bool KyOIHeader::OpenTable(int file) {
  FileHandle* handle = HandleOf(file);
  if (!handle) return false;
  if (handle->IsOpen()) return true;
  result_ = static_cast<short>(handle->Open(file, nx::kModeNormal, OpenReport::kAll));
  if (result_ != 0) return false;
  // A file opened here has nothing to give back but its starting key path.
  int16_t path = 0, bias = 0;
  NxGetDefaults(handle->get(), &path, &bias);
  if (IsHdrFileId(file)) {
    oldKeyHdr_ = path;
    oldLockHdr_ = bias;
    keyRecordedHdr_ = true;
  } else {
    oldKeyDtl_ = path;
    oldLockDtl_ = bias;
    keyRecordedDtl_ = true;
  }
  return true;
}

bool KyOIHeader::CloseTable(int file) {
  FileHandle* handle = HandleOf(file);
  if (!handle) return false;
  if (!handle->IsOpen()) return true;
  bool recorded = IsHdrFileId(file) ? keyRecordedHdr_ : keyRecordedDtl_;
  // Done before the ownership test, so that a borrowed handle, which stays open, also returns to
  // its caller on the path it came with.
  if (recorded) NxSetDefaults(handle->get(), static_cast<int16_t>(GetOldKey(file)), -1);
  // A handle given by the caller stays open.
  if (!handle->Owns()) return true;
  int st = handle->Close();
  if (IsHdrFileId(file)) keyRecordedHdr_ = false;
  else keyRecordedDtl_ = false;
  return st != -1;
}

bool KyOIHeader::CloseTableHdr() {
  // The lock goes while the handle is still open, as ReleaseHdrLock does nothing but clear its
  // marks on a closed one.
  ReleaseHdrLock();
  return CloseTable(hdrFile_);
}

// Only the lock this object took: a handed-in handle may carry locks of
// its caller, which stay.
void KyOIHeader::ReleaseHdrLock() {
  if (hdrHandle_.IsOpen()) {
    // On a handle this object owns, all locks are its own and can go at once. On a borrowed one
    // only the record at lockPos_ is unlocked.
    if (hdrHandle_.Owns()) NxUnlock(nx::kOpUnlockAll, hdrHandle_.get(), 0);
    else if (locked_ && lockPos_ != 0) NxUnlock(nx::kOpUnlockOne, hdrHandle_.get(), lockPos_);
  }
  locked_ = false;
  lockPos_ = 0;
}

// ---- Header records ---------------------------------------------------------------

int KyOIHeader::PrecedenceCompare(const TagOpenInvoice& d) const {
  // The smaller precedence value ranks higher, and between equal values the earlier document date
  // does. A header with '2' and a detail with '1' give 1, the detail ranks higher; with '1' on
  // both and a detail dated three days later the result is -1.
  auto hp = static_cast<unsigned char>(hdr_.precedence);
  auto dp = static_cast<unsigned char>(d.precedence);
  if (hp < dp) return m_iDTL_PRECEDENCE_LT_HDR;
  if (dp < hp) return m_iDTL_PRECEDENCE_GT_HDR;
  if (d.documentDate > hdr_.documentDate) return m_iDTL_PRECEDENCE_LT_HDR;
  if (d.documentDate < hdr_.documentDate) return m_iDTL_PRECEDENCE_GT_HDR;
  return m_iDTL_PRECEDENCE_EQ_HDR;
}

bool KyOIHeader::Read(short operation, const char* code, const char* invoice, bool lock) {
  std::memset(searchKey_, 0, sizeof searchKey_);
  KeyField(searchKey_, code);
  KeyField(searchKey_ + kOICodeSize, invoice);
  std::memset(keyBuf_, 0, sizeof keyBuf_);
  std::memcpy(keyBuf_, searchKey_, sizeof searchKey_);
  // The object keeps one header at a time: a lock on an earlier one goes.
  if (lock && locked_) ReleaseHdrLock();
  const int16_t op = static_cast<int16_t>(operation + (lock ? nx::kLockMultipleWait : 0));
  // The record is read into a work copy, so hdr_ keeps its former contents when the read fails. A
  // caller that goes on to build a new header must clear it first.
  TagOpenInvoiceHdr work{};
  int16_t st = NxRead(op, hdrHandle_.get(), keyBuf_, &work, sizeof work);
  result_ = st;
  if (st == 0) {
    hdr_ = work;
    if (lock) {
      locked_ = true;
      // The position names this one record for a later unlock on a borrowed handle, where the
      // caller's own locks must stay.
      if (NxPosition(nx::kOpGetPosition, hdrHandle_.get(), &lockPos_) != 0) lockPos_ = 0;
    }
    return true;
  }
  if (!NotFound(st)) MsgDbError(st, 0, op, hdrFile_, 0);
  ReleaseHdrLock();
  // A failed read sets isNew_, but a successful one does not clear it; HdrExists does that. After
  // a bare Read, Save still goes by the earlier value.
  isNew_ = true;
  return false;
}

bool KyOIHeader::HdrExists(const char* code, const char* invoice, bool lock) {
  if (!Read(nx::kOpGetEqual, code, invoice, lock)) return false;
  isNew_ = false;
  return true;
}

bool KyOIHeader::HdrExists(const TagOpenInvoice& d, bool lock) { return HdrExists(d.code, d.invoiceNumber, lock); }

bool KyOIHeader::SaveHeader(bool reportDuplicate) {
  DoDataCorrections();
  // isNew_ alone makes the choice, so it must match the file: a header found there needs it false,
  // or the insert meets a duplicate key.
  const int16_t op = isNew_ ? nx::kOpInsert : nx::kOpUpdate;
  TagOpenInvoiceHdr rec = hdr_;
  int16_t st = NxWrite(op, hdrHandle_.get(), keyBuf_, &rec, sizeof rec);
  result_ = st;
  // Released whether or not the write worked, so that a failure does not keep other stations
  // waiting for this header.
  ReleaseHdrLock();
  if (st == 0 || NotFound(st)) {
    isNew_ = false;
    return true;
  }
  // A duplicate key can be left unreported, as UpdateDtlInsertion answers it with a second try.
  // result_ still holds the status, and that is how it finds out.
  if (reportDuplicate || st != nx::kDuplicateKey) MsgDbError(st, 0, op, hdrFile_, 0);
  return false;
}

bool KyOIHeader::Save() { return SaveHeader(true); }

bool KyOIHeader::Delete() {
  int16_t st = NxWrite(nx::kOpDelete, hdrHandle_.get(), keyBuf_, &hdr_, sizeof hdr_);
  result_ = st;
  ReleaseHdrLock();
  isNew_ = false;
  if (st == 0 || NotFound(st)) return true;
  MsgDbError(st, 0, nx::kOpDelete, hdrFile_, 0);
  return false;
}

bool KyOIHeader::DoDataCorrections() {
  // Field by field: a pointer into the packed record may be misaligned.
  hdr_.balance = PkRound(hdr_.balance);
  hdr_.discountAvailable = PkRound(hdr_.discountAvailable);
  hdr_.discountsTaken = PkRound(hdr_.discountsTaken);
  hdr_.charges = PkRound(hdr_.charges);
  hdr_.balanceLessDiscounts = PkRound(hdr_.balanceLessDiscounts);
  hdr_.payments = PkRound(hdr_.payments);
  hdr_.credits = PkRound(hdr_.credits);
  return true;
}

bool KyOIHeader::InitializeData() {
  std::memset(&hdr_, 0, sizeof hdr_);
  return true;
}

// InitializeData only clears the record. This also resets the two flags, so the next detail
// supplies the main data and the next Save inserts.
bool KyOIHeader::InitNewHdr() {
  isNew_ = true;
  mainInfo_ = false;
  return InitializeData();
}

bool KyOIHeader::InitializeFromDtl(const TagOpenInvoice& d) {
  std::memcpy(hdr_.code, d.code, sizeof hdr_.code);
  std::memcpy(hdr_.invoiceNumber, d.invoiceNumber, sizeof hdr_.invoiceNumber);
  return true;
}

bool KyOIHeader::SetTypesFromDtl(const TagOpenInvoice& d) {
  hdr_.precedence = d.precedence;
  hdr_.kind = d.kind;
  hdr_.type = d.type;
  return true;
}

// Of the amounts only discountAvailable is copied. Balance, charges, payments and credits stay
// untouched, so the main detail can be replaced without disturbing the totals. mainRecordId is the
// link that IsMainDtl tests.
bool KyOIHeader::CopyButTypeFromDtl(const TagOpenInvoice& d) {
  std::memcpy(hdr_.reference, d.reference, sizeof hdr_.reference);
  std::memcpy(hdr_.reference2, d.reference2, sizeof hdr_.reference2);
  hdr_.origin = d.origin;
  hdr_.mainRecordId = d.recordId;
  hdr_.dueDate = d.dueDate;
  hdr_.discountDate = d.discountDate;
  hdr_.documentDate = d.documentDate;
  hdr_.otherDate = d.otherDate;
  hdr_.discountAvailable = d.discountAvailable;
  return true;
}

bool KyOIHeader::CopyFromDtl(const TagOpenInvoice& d) {
  SetTypesFromDtl(d);
  return CopyButTypeFromDtl(d);
}

bool KyOIHeader::CopyInfoFromDtl(const TagOpenInvoice& d) {
  InitializeFromDtl(d);
  return CopyFromDtl(d);
}

// For a detail of equal rank: the dates and the available discount are refreshed, while
// mainRecordId and the references stay with the present main detail.
void KyOIHeader::TakeDates(const TagOpenInvoice& d) {
  hdr_.otherDate = d.otherDate;
  hdr_.dueDate = d.dueDate;
  hdr_.discountDate = d.discountDate;
  hdr_.discountAvailable = d.discountAvailable;
}

// ---- Details and totals -----------------------------------------------------------

bool KyOIHeader::ApplyTotalsFromDtl(const TagOpenInvoice& d, bool subtract) {
  // Discounts taken do not lower balance, only balanceLessDiscounts. In receivables an invoice of
  // 100 gives charges 100 and balance 100; a payment of 40 with discount 2 makes payments 40,
  // balance 60 and balanceLessDiscounts 58; a credit memo of 10 then leaves 50 and 48. With
  // subtract the same steps run backwards, so a detail must be taken out with the values it was
  // added with.
  const double s = subtract ? -1.0 : 1.0;
  const double a = d.amount;
  const bool credit = (d.type == kOITypeCreditMemo && hdrFile_ == kOIHdrFileReceivables) ||
                      (d.type == kOITypeDebitMemo && hdrFile_ == kOIHdrFilePayables);
  if (credit) {
    hdr_.credits += s * a;
    hdr_.balance -= s * a;
  } else if (d.type == kOITypePayment) {
    hdr_.payments += s * a;
    hdr_.discountsTaken += s * d.discountTaken;
    hdr_.balance -= s * a;
  } else {
    hdr_.charges += s * a;
    hdr_.balance += s * a;
  }
  hdr_.balanceLessDiscounts = hdr_.balance - hdr_.discountsTaken;
  return true;
}

bool KyOIHeader::UpdateDtlInsertion(const TagOpenInvoice& d) {
  // A header that another station inserted between our read and our insert
  // is read again and updated, so no detail is lost to it.
  for (int attempt = 0;; ++attempt) {
    bool found = HdrExists(d, true);
    if (found) {
      int pc = PrecedenceCompare(d);
      if (pc == m_iDTL_PRECEDENCE_GT_HDR) {
        CopyInfoFromDtl(d);
        mainInfo_ = true;
      } else if (pc == m_iDTL_PRECEDENCE_EQ_HDR) {
        TakeDates(d);
      }
    } else {
      // The record may still hold another invoice or the totals of the first try, so it is cleared
      // before the new detail is copied in.
      InitializeData();
      CopyInfoFromDtl(d);
    }
    ApplyTotalsFromDtl(d, false);
    // At most two passes run. The first tries a quiet insert; if that meets a duplicate key, the
    // second normally finds the header and updates it, and whatever it meets is reported. Totals
    // are not counted twice, because hdr_ is read or cleared again at the start of the pass.
    if (found || attempt > 0) return Save();
    if (SaveHeader(false)) return true;
    if (result_ != nx::kDuplicateKey) return false;
  }
}

bool KyOIHeader::SaveDtlBeforeModification(const TagOpenInvoice& d, bool reread) {
  if (!reread) {
    // The caller's copy must be the detail as it was stored, because UpdateDtlModification takes
    // its amounts out of the totals.
    saved_ = d;
    return true;
  }
  TagOpenInvoice work{};
  int16_t st;
  {
    LookScope place(dtlHandle_.get());
    NxSetDefaults(dtlHandle_.get(), kOIKeyRecordId, -1);
    char key[255] = {};
    std::memcpy(key, &d.recordId, sizeof d.recordId);
    st = NxRead(nx::kOpGetEqual, dtlHandle_.get(), key, &work, sizeof work);
  }
  result_ = st;
  if (st != 0) {
    if (!NotFound(st)) MsgDbError(st, 0, nx::kOpGetEqual, dtlFile_, 0);
    return false;
  }
  // Rereading needs the invoice's header in hdr_ already, since a detail of another invoice is
  // refused. result_ is 0 in that case and GetResultError then gives 4.
  if (!IsDtlFromThisHdr(work)) return false;
  saved_ = work;
  return true;
}

bool KyOIHeader::UpdateDtlModification(const TagOpenInvoice& d) {
  if (!HdrExists(saved_, true)) return false;
  // Nothing changed, so the header is not rewritten; the lock taken by the read above still has to
  // go.
  if (std::memcmp(&d, &saved_, sizeof d) == 0) {
    ReleaseHdrLock();
    return true;
  }
  if (IsDtlFromThisHdr(d)) {
    int pc = PrecedenceCompare(d);
    if (pc == m_iDTL_PRECEDENCE_GT_HDR) {
      CopyInfoFromDtl(d);
      mainInfo_ = true;
    } else if (pc == m_iDTL_PRECEDENCE_EQ_HDR) {
      TakeDates(d);
    }
    // The old amounts go out and the new ones come in under one lock and one write. With charges
    // of 500, an invoice changed from 100 to 120 gives 500 - 100 + 120 = 520.
    ApplyTotalsFromDtl(saved_, true);
    ApplyTotalsFromDtl(d, false);
    return Save();
  }
  // The detail moved to another invoice, so it leaves one header and enters the other. If the
  // first step fails, the second is not tried.
  const TagOpenInvoice old = saved_;
  if (!UpdateDtlDeletion(old, false)) return false;
  return UpdateDtlInsertion(d);
}

bool KyOIHeader::UpdateDtlDeletion(const TagOpenInvoice& d, bool skipFirst) {
  if (!HdrExists(d, true)) return false;
  // Only the loss of the main detail calls for a search; for others it is enough to take the
  // amounts out.
  if (IsMainDtl(d)) {
    TagOpenInvoice next{};
    if (!GetMainDtl(next, skipFirst)) {
      // A search that failed is no proof that the invoice has no details.
      if (result_ != 0 && !NotFound(result_)) {
        ReleaseHdrLock();
        return false;
      }
      // No detail is left, so the whole header goes and its totals need no correction. The search
      // moved only the detail handle; the header handle still stands on the locked record.
      return Delete();
    }
    CopyInfoFromDtl(next);
  }
  ApplyTotalsFromDtl(d, true);
  return Save();
}

bool KyOIHeader::GetMainDtl(TagOpenInvoice& out, bool skipFirst) {
  TagOpenInvoice work{};
  int16_t st;
  int16_t op = nx::kOpGetGreaterOrEqual;
  {
    LookScope place(dtlHandle_.get());
    NxSetDefaults(dtlHandle_.get(), kOIKeyInvoice, -1);
    char key[255] = {};
    // Only code and invoice number are filled in and the rest of the key is zero, so the search
    // lands on the invoice's first detail in key order, which becomes the main one.
    std::memcpy(key, hdr_.code, kOICodeSize);
    std::memcpy(key + kOICodeSize, hdr_.invoiceNumber, kOICodeSize);
    st = NxRead(op, dtlHandle_.get(), key, &work, sizeof work);
    // For a detail that is about to go but is still on file as the first of its invoice. Once it
    // has been deleted, skipping would pass over a valid successor.
    if (skipFirst && st == 0) {
      op = nx::kOpGetNext;
      st = NxRead(op, dtlHandle_.get(), key, &work, sizeof work);
    }
  }
  result_ = st;
  if (st != 0) {
    if (!NotFound(st)) MsgDbError(st, 0, op, dtlFile_, 0);
    return false;
  }
  // The search ran into the next invoice. result_ is 0 here, which UpdateDtlDeletion takes, like
  // not found, as proof that no detail remains.
  if (!IsDtlFromThisHdr(work)) return false;
  out = work;
  return true;
}

bool KyOIHeader::CreateNewFromExistingDtl(const TagOpenInvoice& d) {
  // Only the first detail after InitNewHdr gives the main data; later ones just add their amounts.
  // Details must therefore arrive in key order, one invoice at a time.
  if (!mainInfo_ && isNew_) {
    InitializeData();
    CopyInfoFromDtl(d);
    mainInfo_ = true;
  }
  return ApplyTotalsFromDtl(d, false);
}

bool KyOIHeader::CreateNewFromExistingDtlEx(const TagOpenInvoice& d) {
  // An empty record that is not marked new means no header has been loaded yet, so it is looked
  // up. Not found leads to a new header; other failures end the call with the status in result_.
  if (!IsValidTranStruct() && !isNew_) {
    if (!HdrExists(d, true)) {
      if (!NotFound(result_)) return false;
      isNew_ = true;
    }
  }
  if (!mainInfo_ && isNew_) {
    InitializeData();
    CopyInfoFromDtl(d);
    mainInfo_ = true;
  } else if (!mainInfo_ && !ApplyDtlModification(d)) {
    return false;
  }
  return ApplyTotalsFromDtl(d, false);
}

bool KyOIHeader::ApplyDtlModification(const TagOpenInvoice& d) {
  if (!IsDtlFromThisHdr(d)) return false;
  mainInfo_ = true;
  // Within one type the earlier document date wins, and the types need no copying. Otherwise only
  // an invoice can displace the main data: in payables from a credit memo, in receivables from a
  // debit memo, and on both sides from types that are neither memo nor invoice, such as a payment.
  if (d.type == hdr_.type && d.documentDate < hdr_.documentDate) {
    CopyButTypeFromDtl(d);
  } else if (d.type == kOITypeInvoice) {
    const char t = hdr_.type;
    const bool ranksBelow = (hdrFile_ == kOIHdrFilePayables && t == kOITypeCreditMemo) ||
                            (hdrFile_ == kOIHdrFileReceivables && t == kOITypeDebitMemo) ||
                            (t != kOITypeCreditMemo && t != kOITypeDebitMemo && t != kOITypeInvoice);
    if (ranksBelow) CopyFromDtl(d);
  }
  return true;
}

bool KyOIHeader::Rebuild(const char* startCode, const char* startInvoice, const char* endCode,
                         const char* endInvoice, CProgress* progress, bool ex) {
  char key[255] = {};
  KeyField(key, startCode);
  KeyField(key + kOICodeSize, startInvoice);
  char endC[kOICodeSize], endI[kOICodeSize];
  auto bound = [](char* out, const char* text) {
    if (text && *text) {
      KeyField(out, text);
    } else {
      // An open end becomes a field of 0xFF bytes closed by a NUL. strncmp compares bytes as
      // unsigned, so ordinary codes and numbers sort before it.
      std::memset(out, 0xFF, kOICodeSize - 1);
      out[kOICodeSize - 1] = 0;
    }
  };
  bound(endC, endCode);
  bound(endI, endInvoice);

  LookScope place(dtlHandle_.get());
  NxSetDefaults(dtlHandle_.get(), kOIKeyInvoice, -1);
  TagOpenInvoice d{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, dtlHandle_.get(), key, &d, sizeof d);
  result_ = st;
  if (st != 0) {
    // No details from the start on means nothing to rebuild, which is a success; the same holds
    // below when the first one lies past the end.
    if (NotFound(st)) return true;
    MsgDbError(st, 0, nx::kOpGetGreaterOrEqual, dtlFile_, 0);
    return false;
  }
  if (!IsInRange(endC, endI, d)) return true;

  TagOpenInvoice previous{};
  bool first = true;
  while (st == 0) {
    if (progress) progress->Step();
    // The key order keeps the details of an invoice together, so a change of code or number means
    // the previous header is complete and can be saved.
    if (first || !SameInvoice(d.code, d.invoiceNumber, previous.code, previous.invoiceNumber)) {
      if (!first && !Save()) {
        // A step can fail with result_ at 0; the substitute keeps st nonzero so that the run is
        // not taken for a success.
        st = result_ ? result_ : nx::kKeyNotFound;
        break;
      }
      InitNewHdr();
      first = false;
    }
    if (ex ? !CreateNewFromExistingDtlEx(d) : !CreateNewFromExistingDtl(d)) {
      st = result_ ? result_ : nx::kKeyNotFound;
      break;
    }
    previous = d;
    st = NxRead(nx::kOpGetNext, dtlHandle_.get(), key, &d, sizeof d);
    if (NotFound(st)) {
      st = 0;
      break;
    }
    if (st != 0) {
      MsgDbError(st, 0, nx::kOpGetNext, dtlFile_, 0);
      break;
    }
    if (!IsInRange(endC, endI, d)) break;
  }
  // The loop saves a header only when the next invoice begins, so the last one is written here.
  // After an error it is left out, as its totals may be incomplete.
  if (st == 0 && !Save()) st = result_ ? result_ : nx::kKeyNotFound;
  result_ = st;
  return st == 0;
}

bool KyOIHeader::CompressFromExistingDtl(const char* startCode, const char* startInvoice, const char* endCode,
                                         const char* endInvoice, CProgress* progress) {
  return Rebuild(startCode, startInvoice, endCode, endInvoice, progress, false);
}

bool KyOIHeader::CompressDtl(const char* startCode, const char* startInvoice, const char* endCode,
                             const char* endInvoice, CProgress* progress) {
  return Rebuild(startCode, startInvoice, endCode, endInvoice, progress, true);
}
