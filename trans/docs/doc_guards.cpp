#include "docs/doc_guards.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "records/assembly_record.h"
#include "records/doc_record.h"
#include "records/physcount_record.h"

namespace {

// Only these two statuses say a file has nothing (more) to give; anything
// else is a failure that must not pass for "nothing pending".
bool Exhausted(int status) { return status == nx::kEndOfFile || status == nx::kKeyNotFound; }

bool AssemblyPending(const TagAssmHeader& h) {
  return std::strncmp(h.Reference, kAssmDeletedReference, sizeof h.Reference) != 0 && h.PostedFlag == 'N';
}

// Any count at all means a count is in progress.
bool CountHeld(const TagPhysCount&) { return true; }

// An order, a posted or a deleted document changes no stock.
bool DocumentPending(const TagBiPoHeader& d) {
  const bool deleted = d.deleted == 'Y' || d.deleted == 'y' || d.deleted == 1;
  return !deleted && d.docType != kDocTypeOrder && d.posted != 'Y';
}

// Walks the file from its first record: true, with the message, at the
// first record found pending; true as well when the file cannot be opened
// or walked to its end (the error box), so that a failure never passes for
// "nothing pending".
template <typename Record>
bool AnyPending(int file, int message, bool (*pending)(const Record&)) {
  FileHandle h;
  if (h.Open(file, nx::kModeNormal, OpenReport::kAll) != 0) return true;
  char key[nx::kMaxKeyLength] = {};
  Record r{};
  int16_t op = nx::kOpGetFirst;
  int st;
  while ((st = NxRead(op, h.get(), key, &r, sizeof r)) == 0) {
    if (pending(r)) {
      h.Close();
      MsgShow(message, kMsgOwnHelp);
      return true;
    }
    op = nx::kOpGetNext;
  }
  h.Close();
  if (Exhausted(st)) return false;
  MsgDbError(st, 1, op, file, 0);
  return true;
}

}  // namespace

bool PhysCountInProgress(int message) {
  return AnyPending<TagPhysCount>(kPhysicalCountFile, message, &CountHeld);
}

bool AssemblyTranPending() {
  return AnyPending<TagAssmHeader>(kAssemblyHeaderFile, kMsgAssemblyPending, &AssemblyPending);
}

bool UnpostedDocumentPending(int file, int message) {
  return AnyPending<TagBiPoHeader>(file, message, &DocumentPending);
}

int DocNextInvoiceNo(int16_t headerHandle, bool /*wide*/, char* number) {
  double next = 1;
  int failure = 0;
  BiPoHeaderKey key = DocHeaderKeyBuild(kDocInvoice, "9999999999", 0);
  TagBiPoHeader h{};
  int16_t op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, headerHandle, &key, &h, sizeof h);
  // An invoice at or above the highest number leaves no next one: start again at 1.
  if (st == 0 && h.docType != kDocTypeInvoice) {
    op = nx::kOpGetPrevious;
    st = NxRead(op, headerHandle, &key, &h, sizeof h);
    if (st == 0 && h.docType == kDocTypeInvoice) next = std::strtod(h.docNumber, nullptr) + 1;
  } else if (st == nx::kEndOfFile) {
    op = nx::kOpGetLast;
    st = NxRead(op, headerHandle, &key, &h, sizeof h);
    if (st == 0 && h.docType == kDocTypeInvoice) next = std::strtod(h.docNumber, nullptr) + 1;
  }
  // Before the first record is not a failure; anything else means the
  // number may already be taken.
  if (st != 0 && !Exhausted(st)) {
    MsgDbError(st, 1, op, kDocInvoiceHeaderFile, 0);
    failure = st;
  }
  if (!(next >= 1 && next <= 9999999999.0)) next = 1;
  char text[32];
  std::snprintf(text, sizeof text, "%10.0f", next);
  char out[11];
  DocNumberPut(out, text);
  std::memcpy(number, out, sizeof out);
  return failure;
}

namespace {

// The key buffer of a read by a code text.
struct TextKey {
  explicit TextKey(const char* text) {
    if (text != nullptr) std::memcpy(bytes, text, strnlen(text, sizeof bytes - 1));
  }
  char bytes[nx::kMaxKeyLength] = {};
};

// The outcome of a read by code: 1 read; not found shows the caller's
// message, any other status the error box on the file.
int ReadOutcome(int status, int fileNumber, int notFoundMsg) {
  if (status == 0) return 1;
  if (status == nx::kKeyNotFound) {
    // Inside a write transaction the box waits for its end where notices are held.
    if (notFoundMsg != 0) AfterTransaction([notFoundMsg] { MsgShow(notFoundMsg, kMsgOwnHelp); });
  } else {
    MsgDbError(status, 1, nx::kOpGetEqual, fileNumber, 0);
  }
  return 0;
}

}  // namespace

int DbReadByKey(int lockBias, int16_t handle, int fileNumber, int notFoundMsg, const char* key, void* record) {
  TextKey k(key);
  const int st = NxRead(static_cast<int16_t>(nx::kOpGetEqual + lockBias), handle, k.bytes, record, 0);
  return ReadOutcome(st, fileNumber, notFoundMsg);
}

bool CustVendReadActive(int lockBias, int16_t handle, int customerOrVendorFile, int notFoundMsg, const char* code,
                        void* record) {
  TextKey k(code);
  CDbTblActiveCustVend table(handle);
  const int st = table.Read(static_cast<int16_t>(nx::kOpGetEqual + lockBias), k.bytes, record, 0);
  return ReadOutcome(st, customerOrVendorFile, notFoundMsg) == 1;
}

bool ProdReadActive(int lockBias, int16_t handle, int notFoundMsg, const char* code, void* record) {
  char k[nx::kMaxKeyLength] = {};
  ItemCodeForm(k, CodeView(code, kItemCodeChars));
  CDbTblActiveProd table(handle);
  const int st = table.Read(static_cast<int16_t>(nx::kOpGetEqual + lockBias), k, record, 0);
  return ReadOutcome(st, kProductFile, notFoundMsg) == 1;
}

int TermsCodeCopy(char* target, const char* source) {
  std::memset(target, 0, 6);
  if (source != nullptr) std::memcpy(target, source, strnlen(source, 5));
  return 0;
}
