// The verification of the transaction families: headers without lines and
// lines without a live header go, each removal landing whole or not at all.
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/keypath.h"
#include "core/prefread.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/openitems/oiheader.h"
#include "posting/runs/tran_remove.h"
#include "posting/runs/verify.h"
#include "posting/runs/verify_internal.h"
#include "posting/runs/verify_run.h"
#include "records/interfacepref_record.h"

using namespace verify;

namespace {

constexpr int kEntryHeader = 1;  // a header without lines
constexpr int kEntryLine = 2;    // lines without a header

int Exclusive(int file) { return FileSetEntry(file, nx::kModeExclusive); }

// Deletes the handle's current record together with what remove takes out
// first, as one transaction. 0 or the failing status (shown).
template <class Remove>
int RemoveWhole(int16_t handle, int fileId, void* record, int16_t size, Remove remove) {
  TxnScope txn(fileId);
  if (int st = txn.Begin()) return st;
  PostResult r{};
  int st = remove(&r);
  if (!Done(st)) {
    txn.Abort();
    return DbError(r);
  }
  st = NxWrite(nx::kOpDelete, handle, nullptr, record, size);
  if (st != nx::kOk) {
    txn.Abort();
    return DbError(st, nx::kOpDelete, fileId);
  }
  return txn.Commit();
}

int NothingFirst(PostResult*) { return 0; }

// A check's answer: kNext to keep going, or the status that ends the pass.
int CheckFailed(const PostResult& r, int status) {
  PostResult shown = r;
  if (shown.status == 0) shown.status = status;
  DbError(shown);
  return status;
}

// A service's answer after a removal: go on from the key, or end the pass.
int AfterRemoval(const PostResult& r, int status) {
  if (Done(status)) return kFromKey;
  DbError(r);
  return status;
}

}  // namespace

int VerifyJournal(const VerifyCancel& run, int fileId) {
  const Log log(kVerifyListJournal);
  FileSet files;
  if (int st = files.Open({Exclusive(kGLHeaderFile), Exclusive(kGLLineFile)})) return st;
  const int16_t hdr = files[0], line = files[1];
  (void)fileId;
  ShowFile(kGLHeaderFile);
  int st = Pass<TagGLHeader>(run, hdr, kGLHeaderFile, [&](TagGLHeader& h, char* kb) {
    ShowKey(h.transNumber, sizeof h.transNumber);
    if (MarkedDeleted(h.reference)) return kNext;
    TagLedgerDetail d{};
    PostResult r{};
    const int c = GLTranDetailCheck(line, h.journalCode, h.transNumber, &d, &r);
    if (c == 0) return kNext;
    if (!Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryHeader, {Trimmed(h.journalCode, sizeof h.journalCode), Trimmed(h.transNumber, kTransNumberSize)});
    KeyFrom(kb, &h, kGLTranKeySize);
    if (int w = RemoveWhole(hdr, kGLHeaderFile, &h, sizeof h, NothingFirst)) return w;
    return kFromKey;
  });
  if (st != 0 || Stopped(run)) return st;
  ShowFile(kGLLineFile);
  return Pass<TagLedgerDetail>(run, line, kGLLineFile, [&](TagLedgerDetail& l, char* kb) {
    ShowKey(l.transNumber, sizeof l.transNumber);
    TagGLHeader h{};
    PostResult r{};
    const int c = GLTranHeaderCheck(hdr, l.journalCode, l.transNumber, &h, &r);
    if (c == 0 && !MarkedDeleted(h.reference)) return kNext;
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryLine, {Trimmed(l.journalCode, sizeof l.journalCode), Trimmed(l.transNumber, kTransNumberSize)});
    KeyFrom(kb, &l, kGLTranKeySize);
    return AfterRemoval(r, GLTranDetailsDelete(line, l.journalCode, l.transNumber, &r));
  });
}

int VerifyAssemblies(const VerifyCancel& run, int fileId) {
  const Log log(kVerifyListAssembly);
  FileSet files;
  if (int st = files.Open({Exclusive(kAssemblyHeaderFile), Exclusive(kAssemblyLineFile)})) return st;
  const int16_t hdr = files[0], line = files[1];
  (void)fileId;
  ShowFile(kAssemblyHeaderFile);
  int st = Pass<TagAssmHeader>(run, hdr, kAssemblyHeaderFile, [&](TagAssmHeader& h, char* kb) {
    ShowKey(h.TranNumber, sizeof h.TranNumber);
    if (MarkedDeleted(h.Reference)) return kNext;
    TagAssmDetail d{};
    PostResult r{};
    const int c = AssmTranDetailCheck(line, h.TranNumber, &d, &r);
    if (c == 0) return kNext;
    if (!Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryHeader, {Trimmed(h.TranNumber, sizeof h.TranNumber)});
    KeyFrom(kb, &h, kAssmTranNumberSize);
    if (int w = RemoveWhole(hdr, kAssemblyHeaderFile, &h, sizeof h, NothingFirst)) return w;
    return kFromKey;
  });
  if (st != 0 || Stopped(run)) return st;
  ShowFile(kAssemblyLineFile);
  return Pass<TagAssmDetail>(run, line, kAssemblyLineFile, [&](TagAssmDetail& l, char* kb) {
    ShowKey(l.TranNumber, sizeof l.TranNumber);
    TagAssmHeader h{};
    PostResult r{};
    const int c = AssmTranHeaderCheck(hdr, l.TranNumber, &h, &r);
    if (c == 0 && !MarkedDeleted(h.Reference)) return kNext;
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryLine, {Trimmed(l.TranNumber, sizeof l.TranNumber)});
    KeyFrom(kb, &l, kAssmTranNumberSize);
    return AfterRemoval(r, AssmTranDetailsDelete(line, l.TranNumber, &r));
  });
}

int VerifyCash(const VerifyCancel& run, int fileId) {
  const Log log(kVerifyListCash);
  FileSet files;
  if (int st = files.Open({Exclusive(kCashHeaderFile), Exclusive(kCashLineFile), Exclusive(kOIFileReceivables),
                           Exclusive(kOIFilePayables), Exclusive(kOIHdrFilePayables),
                           Exclusive(kOIHdrFileReceivables)}))
    return st;
  (void)fileId;
  const int16_t hdr = files[0], line = files[1], arOi = files[2], apOi = files[3];
  const KeyPath arPath(arOi, kOIKeyRecordId), apPath(apOi, kOIKeyRecordId);
  KyOIHeader ap(kOIHdrFilePayables, files[4], apOi), ar(kOIHdrFileReceivables, files[5], arOi);
  if (!ap.Init() || !ar.Init()) return kVerifyNoOIHeader;
  ShowFile(kCashHeaderFile);
  int st = Pass<TagCashHeader>(run, hdr, kCashHeaderFile, [&](TagCashHeader& h, char* kb) {
    ShowKey(h.transNumber, sizeof h.transNumber);
    if (MarkedDeleted(h.reference)) return kNext;
    TagCashDetail d{};
    PostResult r{};
    const int c = CashTranDetailCheck(line, h.transNumber, &d, &r);
    if (c == 0) return kNext;
    if (!Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryHeader, {Trimmed(h.transNumber, sizeof h.transNumber)});
    KeyFrom(kb, &h, kCashKeySize);
    if (int w = RemoveWhole(hdr, kCashHeaderFile, &h, sizeof h, NothingFirst)) return w;
    return kFromKey;
  });
  if (st != 0 || Stopped(run)) return st;
  ShowFile(kCashLineFile);
  return Pass<TagCashDetail>(run, line, kCashLineFile, [&](TagCashDetail& l, char* kb) {
    ShowKey(l.transNumber, sizeof l.transNumber);
    TagCashHeader h{};
    PostResult r{};
    const int c = CashTranHeaderCheck(hdr, l.transNumber, &h, &r);
    if (c == 0 && !MarkedDeleted(h.reference)) return kNext;
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryLine, {Trimmed(l.transNumber, sizeof l.transNumber)});
    std::memset(kb, 0, nx::kMaxKeyLength);
    std::memcpy(kb + kJournalCodeSize, l.transNumber, sizeof l.transNumber);
    return AfterRemoval(r, CashTranDetailsDelete(line, arOi, apOi, l.transNumber, &r, &ap, &ar));
  });
}

int RecPayLinesRenumber(int16_t lineHandle, bool receivables, const char* number, const char* control) {
  char tran[kGLTranKeySize] = {};
  PkTextPadCopy(tran, receivables ? "AR" : "AP", kJournalCodeChars);
  std::memcpy(tran + kJournalCodeSize, number, kTransNumberSize);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, tran, sizeof tran);
  // Just after the transaction's last line.
  ++kb[kJournalCodeSize + kTransNumberSize - 2];
  const int lineFile = receivables ? kRecLineFile : kPayLineFile;
  const KeyPath path(lineHandle, 0);
  TxnScope txn(lineFile);
  if (int st = txn.Begin()) return st;
  TagLedgerDetail l{};
  int16_t op = nx::kOpGetGreaterOrEqual;
  int16_t st = NxRead(op, lineHandle, kb, &l, sizeof l);
  if (st == nx::kOk) {
    op = nx::kOpGetPrevious;
    st = NxRead(op, lineHandle, kb, &l, sizeof l);
  } else if (Missing(st)) {
    op = nx::kOpGetLast;
    st = NxRead(op, lineHandle, kb, &l, sizeof l);
  }
  const auto belongs = [&] { return std::memcmp(&l, tran, sizeof tran) == 0; };
  // The lines are gathered first and numbered after: a line given 0 would
  // otherwise sort before the lines still to be walked.
  struct Found {
    uint32_t position;
    TagLedgerDetail line;
  };
  std::vector<Found> found;
  while (st == nx::kOk && belongs()) {
    Found f{0, l};
    op = nx::kOpGetPosition;
    st = NxPosition(nx::kOpGetPosition, lineHandle, &f.position);
    if (st != nx::kOk) break;
    found.push_back(f);
    op = nx::kOpGetPrevious;
    st = NxRead(op, lineHandle, kb, &l, sizeof l);
  }
  if (Missing(st)) st = nx::kOk;
  int16_t counter = found.empty() ? 0 : int16_t(found.front().line.lineNumber + 5);
  for (size_t i = 0; st == nx::kOk && i < found.size(); ++i, --counter) {
    Found& f = found[i];
    f.line.lineNumber = std::strncmp(f.line.account, control, sizeof f.line.account - 1) == 0 ? int16_t(0) : counter;
    op = nx::kOpRestorePosition;
    st = NxPosition(op, lineHandle, &f.position);
    if (st == nx::kOk) {
      op = nx::kOpUpdate;
      st = NxWrite(op, lineHandle, nullptr, &f.line, sizeof f.line);
    }
    if (st != nx::kOk) break;
  }
  if (st != nx::kOk) {
    txn.Abort();
    return DbError(st, op, lineFile);
  }
  return txn.Commit();
}

int VerifyRecPay(const VerifyCancel& run, int fileId) {
  const bool receivables = fileId == kRecHeaderFile;
  const int hdrFile = receivables ? kRecHeaderFile : kPayHeaderFile;
  const int lineFile = receivables ? kRecLineFile : kPayLineFile;
  const int oiFile = receivables ? kOIFileReceivables : kOIFilePayables;
  const Log log(kVerifyListRecPay);
  FileSet files;
  if (int st = files.Open({Exclusive(hdrFile), Exclusive(lineFile), FileSetEntry(oiFile, 0)})) return st;
  const int16_t hdr = files[0], line = files[1], oi = files[2];
  const KeyPath oiPath(oi, kOIKeyRecordId);
  KyOIHeader oih(KyOIHeader::GetHdrFileId(oiFile), -1, oi);
  InterfacePref iface{};
  PrefReadMode quiet;
  quiet.report = false;
  const bool headerPass = oih.Init() && PrefRead(0, &iface, quiet) == 0;
  const char* control = iface.accounts[receivables ? kIfaceReceivables : kIfacePayables];
  int st = 0;
  if (headerPass) {
    ShowFile(hdrFile);
    st = Pass<TagRecPayHeader>(run, hdr, hdrFile, [&](TagRecPayHeader& h, char* kb) {
      ShowKey(h.transNumber, sizeof h.transNumber);
      if (MarkedDeleted(h.reference)) return kNext;
      TagLedgerDetail d{};
      PostResult r{};
      const int c = RecPayTranDetailCheck(line, lineFile, h.transNumber, &d, &r);
      if (c == 0) {
        const int n = RecPayLinesRenumber(line, receivables, h.transNumber, control);
        return n == 0 ? kNext : n;
      }
      if (!Missing(c)) return CheckFailed(r, c);
      log.Write(kEntryHeader, {Trimmed(h.transNumber, sizeof h.transNumber)});
      KeyFrom(kb, &h, kTransNumberSize);
      const bool unposted = NotPosted(h.posted);
      if (int w = RemoveWhole(hdr, hdrFile, &h, sizeof h, [&](PostResult* pr) {
            return unposted ? RecPayTranOpenInvRemove(oi, oiFile, &h, pr, &oih) : 0;
          }))
        return w;
      return kFromKey;
    });
    if (st != 0 || Stopped(run)) return st;
  }
  ShowFile(lineFile);
  return Pass<TagLedgerDetail>(run, line, lineFile, [&](TagLedgerDetail& l, char* kb) {
    ShowKey(l.transNumber, sizeof l.transNumber);
    TagRecPayHeader h{};
    PostResult r{};
    const int c = RecPayTranHeaderCheck(hdr, hdrFile, l.transNumber, &h, &r);
    if (c == 0 && !MarkedDeleted(h.reference)) return kNext;
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryLine, {Trimmed(l.transNumber, sizeof l.transNumber)});
    KeyFrom(kb, &l, kGLTranKeySize);
    TagRecPayHeader key{};
    std::memcpy(key.transNumber, l.transNumber, sizeof key.transNumber);
    return AfterRemoval(r, RecPayTranDetailsDelete(line, lineFile, &key, &r));
  });
}

int VerifyDocuments(const VerifyCancel& run, int fileId) {
  const int hdrFile = fileId;
  const int lineFile = fileId == kDocInvoiceHeaderFile     ? kDocInvoiceLineFile
                       : fileId == kDocReceivingHeaderFile ? kDocReceivingLineFile
                                                           : kDocOrderLineFile;
  const int oiFile = fileId == kDocInvoiceHeaderFile ? kOIFileReceivables : kOIFilePayables;
  const int oiHdrFile = KyOIHeader::GetHdrFileId(oiFile);
  const Log log(kVerifyListDocuments);
  FileSet files;
  if (int st = files.Open({Exclusive(hdrFile), Exclusive(lineFile), Exclusive(oiFile), Exclusive(kProductFile),
                           Exclusive(oiHdrFile)}))
    return st;
  const int16_t hdr = files[0], line = files[1], oi = files[2], product = files[3];
  const KeyPath oiPath(oi, kOIKeyRecordId);
  KyOIHeader oih(oiHdrFile, files[4], oi);
  if (!oih.Init()) return kVerifyNoOIHeader;
  ShowFile(hdrFile);
  int st = Pass<TagBiPoHeader>(run, hdr, hdrFile, [&](TagBiPoHeader& h, char* kb) {
    ShowKey(h.docNumber, sizeof h.docNumber);
    if (h.deleted == 'Y') return kNext;
    TagBiPoDetail d{};
    PostResult r{};
    const int c = DocDetailCheck(line, int16_t(lineFile), h.docType, h.docNumber, h.receiptNumber, &d, &r);
    if (c == 0) return kNext;
    if (!Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryHeader, {std::string(1, h.docType), Trimmed(h.docNumber, sizeof h.docNumber)});
    KeyFrom(kb, &h, kBiPoHeaderKeySize);
    const bool unposted = NotPosted(h.posted);
    if (int w = RemoveWhole(hdr, hdrFile, &h, sizeof h, [&](PostResult* pr) {
          return unposted ? DocOpenInvRemove(oi, int16_t(oiFile), &h, pr, &oih) : 0;
        }))
      return w;
    return kFromKey;
  });
  if (st != 0 || Stopped(run)) return st;
  ShowFile(lineFile);
  return Pass<TagBiPoDetail>(run, line, lineFile, [&](TagBiPoDetail& l, char* kb) {
    ShowKey(l.DocNumber, sizeof l.DocNumber);
    TagBiPoHeader h{};
    PostResult r{};
    const int c = DocHeaderCheck(hdr, int16_t(hdrFile), l.DocType, l.DocNumber, l.ReceiptNo, &h, &r);
    if (c == 0 && h.deleted != 'Y') {
      if (std::memcmp(l.CustVendCode, h.custVendCode, sizeof l.CustVendCode) == 0) return kNext;
      std::memcpy(l.CustVendCode, h.custVendCode, sizeof l.CustVendCode);
      const int16_t w = NxWrite(nx::kOpUpdate, line, nullptr, &l, sizeof l);
      return w == nx::kOk ? kNext : DbError(w, nx::kOpUpdate, lineFile);
    }
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    log.Write(kEntryLine, {std::string(1, l.DocType), Trimmed(l.DocNumber, sizeof l.DocNumber)});
    KeyFrom(kb, &l, kBiPoHeaderKeySize);
    return AfterRemoval(r, DocTranDetailsDelete(line, product, lineFile, l.DocType, l.DocNumber, l.ReceiptNo, 0,
                                                nullptr, &r));
  });
}
