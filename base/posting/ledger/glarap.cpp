// GL transactions of receivables ("AR") and payables ("AP") transactions: a
// copy of the transaction's own ledger lines under one GL header.
#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/text.h>

#include "core/dberror.h"
#include "posting/ledger/basegl.h"

// Books a receivables or payables transaction in the general ledger by copying its own ledger
// lines under a GL header. The two entry points differ in message number and files and meet in
// UpdateFromArApTran, which hands the work to UpdateFrame as a set of callbacks. The build
// callback runs ArApTransaction, which must fill the header before RPDetail runs, because each
// copied line takes its journal code, number and date from it. With the ledger off line the
// updates return true and do nothing.
bool CBaseGL::UpdateFromArTran(TagRecPayHeader& h) {
  if (!IsOnLine()) return true;
  GetArApPtr()->SetMsg(0);
  if (!OpenTables(kRecHeaderFile, kRecLineFile, kCustomerFile, kVendorFile) || !BeginTran()) return false;
  return UpdateFromArApTran(h, 0, kRecHeaderFile, kRecLineFile);
}

bool CBaseGL::UpdateFromApTran(TagRecPayHeader& h) {
  if (!IsOnLine()) return true;
  GetArApPtr()->SetMsg(1);
  return UpdateFromArApTran(h, 1, kPayHeaderFile, kPayLineFile);
}

bool CBaseGL::UpdateFromArApTran(TagRecPayHeader& h, int msg, int hdrFile, int dtlFile) {
  if (!IsOnLine()) return true;
  // A posted transaction keeps its GL transaction.
  if (h.posted == 'Y') return true;
  CBaseGLArAp* part = GetArApPtr();
  part->SetMsg(msg);
  TagRecPayHeader copy{};
  GLUpdateSource src;
  src.hdrFile = hdrFile;
  src.dtlFile = dtlFile;
  src.detailKeyPath0 = true;
  src.copy = &copy;
  src.copySize = sizeof copy;
  src.key = h.transNumber;
  src.keySize = sizeof h.transNumber;
  src.glKeyOffset = offsetof(TagRecPayHeader, glTranKey);
  // RPDetail finds the transaction number through the part's header pointer, so the part must
  // point at the copy before build runs. The callbacks hold copy by reference and are valid only
  // during this call.
  src.afterRead = [&] { part->SetHeader(&copy); };
  src.build = [&] { return ArApTransaction(copy); };
  src.journal = [part] { return part->GetJrnlCode(); };
  src.number.assign(h.transNumber, strnlen(h.transNumber, sizeof h.transNumber));
  return UpdateFrame(src);
}

bool CBaseGL::ArApTransaction(TagRecPayHeader& h) {
  InitHeader();
  char number[sizeof h.transNumber + 1] = {};
  std::memcpy(number, h.transNumber, sizeof h.transNumber);
  return RPInitGLHeader(number, h.transDate) && RPDetail();
}

bool CBaseGL::RPInitGLHeader(const char* number, int32_t date) {
  InitHeader();
  TagGLHeader* header = GetHdrPtr();
  PkTextPadCopy(header->journalCode, GetArApPtr()->GetJrnlCode(), kJournalCodeChars);
  header->transDate = date;
  header->secondDate = date;
  header->postedFlag = kGLNotPosted;
  header->deletedFlag = 'N';
  header->reversingFlag = 'N';
  if (number) {
    // The header is cleared: the number is laid in, cut to its width.
    std::memcpy(header->reference, number, strnlen(number, kTransNumberChars));
    std::memcpy(header->sourceNumber, number, strnlen(number, kTransNumberChars));
  }
  InsertHeader();
  return true;
}

// Walks the source lines in key order from the first with this journal code and number. Only the
// journal code, number and date are replaced; account, side and amount go to InsertDetail as read.
bool CBaseGL::RPDetail() {
  CBaseGLArAp* part = GetArApPtr();
  const TagRecPayHeader* source = part->GetHdrPtr();
  char kb[nx::kMaxKeyLength] = {};
  PkTextPadCopy(kb, part->GetJrnlCode(), kJournalCodeChars);
  std::memcpy(kb + kJournalCodeSize, source->transNumber, sizeof source->transNumber);
  // Kept apart from kb, which is handed to every read, and from line, whose journal code is
  // overwritten inside the loop.
  char journal[kJournalCodeSize];
  std::memcpy(journal, kb, sizeof journal);

  TagGLHeader* header = GetHdrPtr();
  TagLedgerDetail line{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, DtlHdl(), kb, &line, sizeof line);
  while (st == nx::kOk && std::memcmp(line.journalCode, journal, sizeof journal) == 0 &&
         std::strncmp(line.transNumber, source->transNumber, sizeof source->transNumber) == 0) {
    std::memcpy(line.journalCode, header->journalCode, sizeof line.journalCode);
    std::memcpy(line.transNumber, header->transNumber, sizeof line.transNumber);
    line.date = header->transDate;
    if (!InsertDetail(&line)) return false;
    st = NxRead(nx::kOpGetNext, DtlHdl(), kb, &line, sizeof line);
  }
  // Status kOk here means the walk met a line of another transaction. A transaction without lines
  // also ends normally and returns true.
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) return true;
  // A half-read transaction must not reach the ledger as if it were whole.
  MsgDbError(st, 1, nx::kOpGetNext, part->GetMsg() == 0 ? kRecLineFile : kPayLineFile, 0);
  return false;
}
