// The verification of the transaction families: headers without lines and
// lines without a live header go, each removal landing whole or not at all.
// The changes of a pass are committed in groups.
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/entrygroup.h"
#include "core/filesets.h"
#include "core/heldnotices.h"
#include "core/keypath.h"
#include "core/prefread.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/documents/doc_unpost.h"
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

using Texts = std::vector<std::string>;

// The database error box, once no write transaction is open.
int DbErrorAfter(int status, int operation, int fileId) {
  AfterTransaction([=] { DbError(status, operation, fileId); });
  return status;
}
int DbErrorAfter(const PostResult& r) { return DbErrorAfter(r.status, r.operation, r.fileId); }

// A failed commit of a pass's group (shown by the group).
constexpr int kGroupLost = -1;

// The changes of a pass, committed in groups, each whole. A removal's line
// in the Message Log waits for its group's commit, and a failure's box for
// the group's end. The group ends before the pass's stop test may ask.
class Changes {
 public:
  Changes(int file, const Log& log, const VerifyCancel& run) : group_(file), log_(log), run_(run) {}
  Changes(const Changes&) = delete;
  Changes& operator=(const Changes&) = delete;

  // One change, logged as the list's entry with values when they are
  // given: 0, or the status that took it back (shown).
  int Make(const std::function<int()>& change, int entry = -1, const Texts* values = nullptr) {
    const int st = group_.Entry(change);
    if (values) group_.Then([this, line = log_.Line(entry, *values)] { log_.WriteText(line); });
    return st;
  }
  // The answer of a step, after it: the group ends when it is full or a key
  // waits. A failed commit ends the pass.
  int After(int next) {
    if (group_.IsOpen() && (group_.Full() || KeyWaiting(run_)) && !group_.Commit()) return kGroupLost;
    return next;
  }
  // The pass's status once the group has ended.
  int End(int st) { return group_.Commit() ? st : st != 0 ? st : kGroupLost; }

 private:
  EntryGroup group_;
  const Log& log_;
  const VerifyCancel& run_;
};

// Deletes the handle's current record together with what remove takes out
// first. 0 or the failing status (shown once the transaction has ended).
template <class Remove>
int RemoveWhole(int16_t handle, int fileId, void* record, int16_t size, Remove remove) {
  PostResult r{};
  int st = remove(&r);
  if (!Done(st)) return DbErrorAfter(r);
  st = NxWrite(nx::kOpDelete, handle, nullptr, record, size);
  if (st != nx::kOk) return DbErrorAfter(st, nx::kOpDelete, fileId);
  return 0;
}

// A check's answer: kNext to keep going, or the status that ends the pass
// (shown once no write transaction is open).
int CheckFailed(const PostResult& r, int status) {
  PostResult shown = r;
  if (shown.status == 0) shown.status = status;
  DbErrorAfter(shown);
  return status;
}

const auto kNoMore = [](const auto&) { return 0; };

// The header pass of a family: headers carrying their deleted mark are passed
// over; check answers 0 for a header with lines, which withLines then sees
// (0 to go on); a header without lines is logged and removed together with
// what first takes out.
template <class Hdr, class Deleted, class Check, class Key, class WithLines, class First>
int HeaderPass(const VerifyCancel& run, const Log& log, int16_t handle, int file, size_t keySize, Deleted deleted,
               Check check, Key key, WithLines withLines, First first) {
  ShowFile(file);
  Changes changes(file, log, run);
  const int st = Pass<Hdr>(run, handle, file, [&](Hdr& h, char* kb) {
    const Texts texts = key(h);
    ShowKey(texts.back());
    if (deleted(h)) return changes.After(kNext);
    PostResult r{};
    const int c = check(h, &r);
    if (c == 0) {
      int w = 0;
      if constexpr (!std::is_same_v<std::decay_t<WithLines>, std::decay_t<decltype(kNoMore)>>)
        w = changes.Make([&] { return withLines(h); });
      return w == 0 ? changes.After(kNext) : w;
    }
    if (!Missing(c)) return CheckFailed(r, c);
    KeyFrom(kb, &h, keySize);
    if (int w = changes.Make([&] { return RemoveWhole(handle, file, &h, sizeof h, [&](PostResult* pr) {
                               return first(h, pr);
                             }); },
                             kEntryHeader, &texts))
      return w;
    return changes.After(kFromKey);
  });
  return changes.End(st);
}

// The line pass of a family: check answers 0 with *live set for a line whose
// header is on file without its deleted mark, which kept then sees (kNext to
// go on); any other line is logged and every line of its transaction goes
// through remove, the pass going on after them.
template <class Line, class Check, class Key, class Kept, class Remove>
int LinePass(const VerifyCancel& run, const Log& log, int16_t handle, int file, size_t keySize, Check check, Key key,
             Kept kept, Remove remove) {
  ShowFile(file);
  Changes changes(file, log, run);
  const int st = Pass<Line>(run, handle, file, [&](Line& l, char* kb) {
    const Texts texts = key(l);
    ShowKey(texts.back());
    PostResult r{};
    bool live = false;
    const int c = check(l, &r, &live);
    if (c == 0 && live) return changes.After(kept(l));
    if (c != 0 && !Missing(c)) return CheckFailed(r, c);
    KeyFrom(kb, &l, keySize);
    const int w = changes.Make(
        [&] {
          const int removed = remove(l, &r);
          return Done(removed) ? 0 : DbErrorAfter(r) != 0 ? removed : -1;
        },
        kEntryLine, &texts);
    return w == 0 ? changes.After(kFromKey) : w;
  });
  return changes.End(st);
}

const auto kNoFirst = [](const auto&, PostResult*) { return 0; };
const auto kKeep = [](const auto&) { return kNext; };

}  // namespace

int VerifyJournal(const VerifyCancel& run, int) {
  const Log log(kVerifyListJournal);
  FileSet files;
  if (int st = files.Open({Exclusive(kGLHeaderFile), Exclusive(kGLLineFile)})) return st;
  const int16_t hdr = files[0], line = files[1];
  const auto key = [](const auto& r) {
    return Texts{Trimmed(r.journalCode, sizeof r.journalCode), Trimmed(r.transNumber, sizeof r.transNumber)};
  };
  int st = HeaderPass<TagGLHeader>(
      run, log, hdr, kGLHeaderFile, kGLTranKeySize, [](const TagGLHeader& h) { return MarkedDeleted(h.reference); },
      [&](const TagGLHeader& h, PostResult* r) {
        TagLedgerDetail d{};
        return GLTranDetailCheck(line, h.journalCode, h.transNumber, &d, r);
      },
      key, kNoMore, kNoFirst);
  if (st != 0 || Stopped(run)) return st;
  return LinePass<TagLedgerDetail>(
      run, log, line, kGLLineFile, kGLTranKeySize,
      [&](const TagLedgerDetail& l, PostResult* r, bool* live) {
        TagGLHeader h{};
        const int c = GLTranHeaderCheck(hdr, l.journalCode, l.transNumber, &h, r);
        *live = c == 0 && !MarkedDeleted(h.reference);
        return c;
      },
      key, kKeep,
      [&](const TagLedgerDetail& l, PostResult* r) { return GLTranDetailsDelete(line, l.journalCode, l.transNumber, r); });
}

int VerifyAssemblies(const VerifyCancel& run, int) {
  const Log log(kVerifyListAssembly);
  FileSet files;
  if (int st = files.Open({Exclusive(kAssemblyHeaderFile), Exclusive(kAssemblyLineFile)})) return st;
  const int16_t hdr = files[0], line = files[1];
  const auto key = [](const auto& r) { return Texts{Trimmed(r.TranNumber, sizeof r.TranNumber)}; };
  int st = HeaderPass<TagAssmHeader>(
      run, log, hdr, kAssemblyHeaderFile, kAssmTranNumberSize,
      [](const TagAssmHeader& h) { return MarkedDeleted(h.Reference); },
      [&](const TagAssmHeader& h, PostResult* r) {
        TagAssmDetail d{};
        return AssmTranDetailCheck(line, h.TranNumber, &d, r);
      },
      key, kNoMore, kNoFirst);
  if (st != 0 || Stopped(run)) return st;
  return LinePass<TagAssmDetail>(
      run, log, line, kAssemblyLineFile, kAssmTranNumberSize,
      [&](const TagAssmDetail& l, PostResult* r, bool* live) {
        TagAssmHeader h{};
        const int c = AssmTranHeaderCheck(hdr, l.TranNumber, &h, r);
        *live = c == 0 && !MarkedDeleted(h.Reference);
        return c;
      },
      key, kKeep, [&](const TagAssmDetail& l, PostResult* r) { return AssmTranDetailsDelete(line, l.TranNumber, r); });
}

int VerifyCash(const VerifyCancel& run, int) {
  const Log log(kVerifyListCash);
  FileSet files;
  if (int st = files.Open({Exclusive(kCashHeaderFile), Exclusive(kCashLineFile), Exclusive(kOIFileReceivables),
                           Exclusive(kOIFilePayables), Exclusive(kOIHdrFilePayables),
                           Exclusive(kOIHdrFileReceivables)}))
    return st;
  const int16_t hdr = files[0], line = files[1], arOi = files[2], apOi = files[3];
  const KeyPath arPath(arOi, kOIKeyRecordId), apPath(apOi, kOIKeyRecordId);
  KyOIHeader ap(kOIHdrFilePayables, files[4], apOi), ar(kOIHdrFileReceivables, files[5], arOi);
  if (!ap.Init() || !ar.Init()) return kVerifyNoOIHeader;
  const auto key = [](const auto& r) { return Texts{Trimmed(r.transNumber, sizeof r.transNumber)}; };
  int st = HeaderPass<TagCashHeader>(
      run, log, hdr, kCashHeaderFile, kCashKeySize, [](const TagCashHeader& h) { return MarkedDeleted(h.reference); },
      [&](const TagCashHeader& h, PostResult* r) {
        TagCashDetail d{};
        return CashTranDetailCheck(line, h.transNumber, &d, r);
      },
      key, kNoMore, kNoFirst);
  if (st != 0 || Stopped(run)) return st;
  return LinePass<TagCashDetail>(
      run, log, line, kCashLineFile, kCashKeySize,
      [&](const TagCashDetail& l, PostResult* r, bool* live) {
        TagCashHeader h{};
        const int c = CashTranHeaderCheck(hdr, l.transNumber, &h, r);
        *live = c == 0 && !MarkedDeleted(h.reference);
        return c;
      },
      key, kKeep,
      [&](const TagCashDetail& l, PostResult* r) {
        return CashTranDetailsDelete(line, arOi, apOi, l.transNumber, r, &ap, &ar);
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
    return DbErrorAfter(st, op, lineFile);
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
  const char* control = iface.accounts[receivables ? kIfaceReceivables : kIfacePayables];
  const auto key = [](const auto& r) { return Texts{Trimmed(r.transNumber, sizeof r.transNumber)}; };
  // Without the header object or the control account the headers are left alone.
  if (oih.Init() && PrefRead(0, &iface, quiet) == 0) {
    const int st = HeaderPass<TagRecPayHeader>(
        run, log, hdr, hdrFile, kTransNumberSize, [](const TagRecPayHeader& h) { return MarkedDeleted(h.reference); },
        [&](const TagRecPayHeader& h, PostResult* r) {
          TagLedgerDetail d{};
          return RecPayTranDetailCheck(line, lineFile, h.transNumber, &d, r);
        },
        key, [&](const TagRecPayHeader& h) { return RecPayLinesRenumber(line, receivables, h.transNumber, control); },
        [&](const TagRecPayHeader& h, PostResult* r) {
          return NotPosted(h.posted) ? RecPayTranOpenInvRemove(oi, oiFile, &h, r, &oih) : 0;
        });
    if (st != 0 || Stopped(run)) return st;
  }
  return LinePass<TagLedgerDetail>(
      run, log, line, lineFile, kGLTranKeySize,
      [&](const TagLedgerDetail& l, PostResult* r, bool* live) {
        TagRecPayHeader h{};
        const int c = RecPayTranHeaderCheck(hdr, hdrFile, l.transNumber, &h, r);
        *live = c == 0 && !MarkedDeleted(h.reference);
        return c;
      },
      key, kKeep,
      [&](const TagLedgerDetail& l, PostResult* r) {
        TagRecPayHeader tran{};
        std::memcpy(tran.transNumber, l.transNumber, sizeof tran.transNumber);
        return RecPayTranDetailsDelete(line, lineFile, &tran, r);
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
  const auto docKey = [](char type, const char* number) { return Texts{std::string(1, type), Trimmed(number, 11)}; };
  int st = HeaderPass<TagBiPoHeader>(
      run, log, hdr, hdrFile, kBiPoHeaderKeySize, [](const TagBiPoHeader& h) { return h.deleted == 'Y'; },
      [&](const TagBiPoHeader& h, PostResult* r) {
        TagBiPoDetail d{};
        return DocDetailCheck(line, int16_t(lineFile), h.docType, h.docNumber, h.receiptNumber, &d, r);
      },
      [&](const TagBiPoHeader& h) { return docKey(h.docType, h.docNumber); }, kNoMore,
      [&](const TagBiPoHeader& h, PostResult* r) {
        if (!NotPosted(h.posted)) return 0;
        if (const int st = DocOpenInvRemove(oi, int16_t(oiFile), &h, r, &oih); !Done(st)) return st;
        // The ledger and register entries its save wrote with them on line
        // go with it: a live entry keeps no source otherwise.
        TagBiPoHeader copy = h;
        const int st = DocRegisterLedgerUnpost(&copy);
        if (st != 0) {
          r->fileId = kGLHeaderFile;
          r->operation = nx::kOpDelete;
          r->status = st;
        }
        return st;
      });
  if (st != 0 || Stopped(run)) return st;
  TagBiPoHeader h{};
  return LinePass<TagBiPoDetail>(
      run, log, line, lineFile, kBiPoHeaderKeySize,
      [&](const TagBiPoDetail& l, PostResult* r, bool* live) {
        h = TagBiPoHeader{};
        const int c = DocHeaderCheck(hdr, int16_t(hdrFile), l.DocType, l.DocNumber, l.ReceiptNo, &h, r);
        *live = c == 0 && h.deleted != 'Y';
        return c;
      },
      [&](const TagBiPoDetail& l) { return docKey(l.DocType, l.DocNumber); },
      // A line takes the customer or vendor of its document.
      [&](TagBiPoDetail& l) {
        if (std::memcmp(l.CustVendCode, h.custVendCode, sizeof l.CustVendCode) == 0) return kNext;
        std::memcpy(l.CustVendCode, h.custVendCode, sizeof l.CustVendCode);
        const int16_t w = NxWrite(nx::kOpUpdate, line, nullptr, &l, sizeof l);
        return w == nx::kOk ? kNext : DbError(w, nx::kOpUpdate, lineFile);
      },
      [&](const TagBiPoDetail& l, PostResult* r) {
        return DocTranDetailsDelete(line, product, lineFile, l.DocType, l.DocNumber, l.ReceiptNo, 0, nullptr, r);
      });
}
