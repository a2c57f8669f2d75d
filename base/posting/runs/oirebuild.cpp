// The open items of one side made again: the items of unposted transactions,
// documents and cash lines from their sources, the posted ones carried over,
// into work files that take the old files' place. Everything, the sources'
// links included, is one record-manager transaction, so a failure, a stop or
// a kill leaves the old items, their headers and every source as they were.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/keypath.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "posting/openitems/aging.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/recpay.h"
#include "posting/runs/verify.h"
#include "posting/runs/verify_internal.h"
#include "posting/runs/verify_run.h"
#include "posting/openitems/oihelpers.h"

using namespace verify;

namespace {

// Reported as the failing operation when a work file cannot be opened, and also when
// WorkFilesInstall cannot delete or rename a file.
constexpr int kOpOpen = -100;
constexpr int kOpCreate = 12;
constexpr int kKeyWaits = -2000;  // an attempt given up for a key: asked once it is rolled back
// Entries of the rebuild's text list.
constexpr int kEntryHeading = 0, kEntrySource = 1, kEntryItem = 2;
constexpr int kLabelCashPayment = 3, kLabelCashReceipt = 4, kLabelCashOther = 5;

// Text copied as zero-terminated text into a field of size bytes.
void CopyText(char* field, size_t size, const char* text, size_t textSize) {
  // The field is cleared first and at most size - 1 bytes are copied, so it ends in a zero even
  // when the text is cut. textSize bounds the search for the end, so a source that fills its field
  // without a zero is not read past.
  std::memset(field, 0, size);
  std::memcpy(field, text, std::min(strnlen(text, textSize), size - 1));
}
template <size_t N, size_t M>
void CopyText(char (&field)[N], const char (&text)[M]) {
  CopyText(field, N, text, M);
}

// Derives an item's kind from its type. Any type not named here, the invoice type included,
// becomes an invoice.
char SortOf(char type) {
  switch (type) {
    case kOITypeDebitMemo: return kOIKindDebitMemo;
    case kOITypeCreditMemo: return kOIKindCreditMemo;
    case kOITypePayment: return kOIKindPayment;
    default: return kOIKindInvoice;
  }
}

// Everything that differs between payables and receivables, so the walks below can be written
// once.
struct Side {
  int oiFile, hdrFile, recPayFile, docFile;
  char cashSource;
  int recPayLabel, docLabel;
};

// Any file other than the payables one is taken as receivables.
Side SideOf(int oiFile) {
  if (oiFile == kOIFilePayables)
    return {kOIFilePayables, kOIHdrFilePayables, kPayHeaderFile, kDocReceivingHeaderFile, kCashSourcePayables, 7, 9};
  return {kOIFileReceivables, kOIHdrFileReceivables, kRecHeaderFile, kDocInvoiceHeaderFile, kCashSourceReceivables, 6,
          8};
}

std::string WorkPath(int fileId) {
  std::string path = FilePath(fileId);
  // Only a dot after the last slash starts an extension: "x/items.dat" gives "x/items.NEW", while
  // "a.b/items" keeps its folder and gives "a.b/items.NEW". The result must match the name
  // FileCreate makes with "NEW", because the work files are opened by it.
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".NEW";
}

// A failure met inside the transaction, shown once it has ended.
struct Failure {
  int status = 0, operation = 0, file = 0;
  // The first failure is kept, so a later one cannot hide the cause. The status comes back
  // unchanged, which lets callers record and return in one statement.
  int Set(int st, int op, int f) {
    if (status == 0) status = st, operation = op, file = f;
    return st;
  }
};

// Holds the state of one rebuild over as many attempts as it takes. The run, sources and log are
// kept as references, so the caller's objects must outlive it.
class Rebuild {
 public:
  Rebuild(const VerifyCancel& run, const Side& side, FileSet& sources, const Log& log)
      : run_(run), side_(side), src_(sources), log_(log) {}

  // One attempt as one transaction: 0 installed; kKeyWaits when a key came
  // (rolled back); else the failing status (rolled back). *noHeader: the
  // header object could not be prepared (nothing done).
  int Attempt(FileSet& olds, bool* noHeader);
  const Failure& failure() const { return failure_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  int Work(bool* noHeader);
  int WorkFilesCreate();
  int FromRecPay();
  int FromDocuments();
  int FromCash();
  int CarryOver();
  int Relink(TagOpenInvoice built, int32_t* link, int label, const std::string& key);
  int Insert(TagOpenInvoice& item);
  int WorkFilesInstall(FileSet& olds);
  // Handles are set back to 0, so a second call does nothing and the next attempt starts clean. A
  // work file that was never opened is passed over.
  void CloseWork() {
    for (int16_t* h : {&newOi_, &newHdr_}) {
      if (*h) NxClose(*h);
      *h = 0;
    }
  }

  const VerifyCancel& run_;
  Side side_;
  FileSet& src_;  // slots: 0 documents, 1 transactions, 2 cash headers, 3 cash lines, 4 ZORGNRL
  const Log& log_;
  int16_t oldOi_ = 0;
  int16_t newOi_ = 0, newHdr_ = 0;
  // Points at a local object of Work and is set only while the walks run; Insert may be called at
  // no other time.
  KyOIHeader* oih_ = nullptr;
  Failure failure_;
  // Log lines wait here until the commit, so an attempt that is rolled back reports nothing.
  std::vector<std::string> lines_;
};

int Rebuild::Attempt(FileSet& olds, bool* noHeader) {
  // An attempt starts from nothing: lines or a failure kept from one given up for a key would
  // otherwise show up in the next.
  failure_ = {};
  lines_.clear();
  oldOi_ = olds[0];
  TxnScope txn(side_.oiFile);
  // A failure here records nothing in failure_, so the caller falls back on the returned status.
  if (int st = txn.Begin()) return st;
  int st = Work(noHeader);
  // The work files must be closed before they are renamed, and they are closed after a failure as
  // well.
  CloseWork();
  if (st == 0 && !*noHeader) st = WorkFilesInstall(olds);
  // A missing header object comes with status 0, so it needs its own test: otherwise the empty
  // transaction would be committed.
  if (st != 0 || *noHeader) {
    txn.Abort();
    return st;
  }
  return txn.Commit();
}

// Both work files, made and opened inside the transaction: a failure or a
// kill leaves none of them.
int Rebuild::WorkFilesCreate() {
  // Both files are created before either is opened. If a later step fails, CloseWork in Attempt
  // closes whatever was opened.
  if (int st = FileCreate(side_.oiFile, 0, nullptr, "NEW", nullptr)) return failure_.Set(st, kOpCreate, side_.oiFile);
  if (int st = FileCreate(side_.hdrFile, 0, nullptr, "NEW", nullptr))
    return failure_.Set(st, kOpCreate, side_.hdrFile);
  if (int st = NxOpen(&newOi_, WorkPath(side_.oiFile).c_str(), nx::kModeAccelerated))
    return failure_.Set(st, kOpOpen, side_.oiFile);
  if (int st = NxOpen(&newHdr_, WorkPath(side_.hdrFile).c_str(), nx::kModeAccelerated))
    return failure_.Set(st, kOpOpen, side_.hdrFile);
  return 0;
}

int Rebuild::Work(bool* noHeader) {
  if (int st = WorkFilesCreate()) return st;
  // Relink finds old items by record id, so the old file must stand on that key while the sources
  // are walked.
  const KeyPath oldPath(oldOi_, kOIKeyRecordId), newPath(newOi_, kOIKeyRecordId);
  int st = 0;
  {
    // Works on the new files only, so headers are built up from the items inserted. The inner
    // block ends its life before Attempt closes the handles it uses.
    KyOIHeader oih(side_.hdrFile, newHdr_, newOi_);
    if (!oih.Init()) {
      *noHeader = true;
      return 0;
    }
    oih_ = &oih;
    // The three source walks rebuild the unposted items; CarryOver then adds the posted ones from
    // the old file. The first nonzero status, a waiting key included, skips the rest.
    st = FromRecPay();
    if (st == 0) st = FromDocuments();
    if (st == 0) st = FromCash();
    if (st == 0) st = CarryOver();
    oih_ = nullptr;
  }
  return st;
}

// Reads the source file from its first record; each record gets the stop
// test first. step returns 0 to go on.
template <class Rec, class Step>
int Walk(const VerifyCancel& run, int16_t handle, int fileId, Failure& failure, Step step) {
  Rec rec{};
  char kb[nx::kMaxKeyLength] = {};
  const KeyPath path(handle, 0);
  int16_t op = nx::kOpGetFirst;
  int16_t st = NxRead(op, handle, kb, &rec, sizeof rec);
  for (; st == nx::kOk; st = NxRead(op, handle, kb, &rec, sizeof rec)) {
    // Tested before the record is handled, so a key gives up the attempt between records. The
    // question itself waits for OpenItemsRebuild, after the rollback.
    if (KeyWaiting(run)) return kKeyWaits;
    if (int r = step(rec)) return r;
    // Set only after the first record was handled; the record is then cleared so nothing of it
    // remains under the next one.
    op = nx::kOpGetNext;
    rec = Rec{};
  }
  // Running out of records is the normal end, also for an empty file. Other statuses are recorded
  // with the read that met them.
  return Missing(st) ? 0 : failure.Set(st, op, fileId);
}

int Rebuild::FromRecPay() {
  ShowFile(side_.recPayFile);
  const int16_t handle = src_[1];
  return Walk<TagRecPayHeader>(run_, handle, side_.recPayFile, failure_, [&](TagRecPayHeader& h) {
    ShowKey(h.transNumber, sizeof h.transNumber);
    // Deleted transactions get no item, and those already posted are left to CarryOver.
    if (MarkedDeleted(h.reference) || !NotPosted(h.posted)) return 0;
    // Called even when the link is 0, in which case the transaction gets a new item. The update
    // below stores the link Relink may have changed.
    int st = Relink(OpenItemFromRecPay(h, side_.oiFile), &h.openItemId, side_.recPayLabel,
                    Trimmed(h.transNumber, sizeof h.transNumber));
    if (st) return st;
    st = NxWrite(nx::kOpUpdate, handle, nullptr, &h, sizeof h);
    return st ? failure_.Set(st, nx::kOpUpdate, side_.recPayFile) : 0;
  });
}

int Rebuild::FromDocuments() {
  ShowFile(side_.docFile);
  const int16_t handle = src_[0];
  const bool invoices = side_.docFile == kDocInvoiceHeaderFile;
  return Walk<TagBiPoHeader>(run_, handle, side_.docFile, failure_, [&](TagBiPoHeader& h) {
    ShowKey(h.docNumber, sizeof h.docNumber);
    // Orders, deleted documents and posted ones are passed over.
    if (h.docType == kDocTypeOrder || h.deleted == 'Y' || h.posted == 'Y') return 0;
    // The number tells OpenItemFromDocument both the file and the type: 4 and 5 are an invoice and
    // another document in the invoice file, 2 and 3 the same in the receiving file.
    const int kind = invoices ? (h.docType == kDocTypeInvoice ? 4 : 5) : (h.docType == kDocTypeInvoice ? 2 : 3);
    const std::string key = std::string(1, h.docType) + " " + Trimmed(h.docNumber, sizeof h.docNumber);
    // Unlike transactions, a document without a link is not given an item. Its own item and its
    // advance payment are linked separately, so either can be present alone.
    if (h.openItemId != 0) {
      if (int st = Relink(OpenItemFromDocument(h, kind, 0, side_.oiFile), &h.openItemId, side_.docLabel, key))
        return st;
    }
    if (h.advOpenItemId != 0) {
      if (int st = Relink(OpenItemFromDocument(h, kind, 1, side_.oiFile), &h.advOpenItemId, side_.docLabel, key))
        return st;
    }
    const int16_t st = NxWrite(nx::kOpUpdate, handle, nullptr, &h, sizeof h);
    return st ? failure_.Set(st, nx::kOpUpdate, side_.docFile) : 0;
  });
}

int Rebuild::FromCash() {
  ShowFile(kCashLineFile);
  const int16_t lines = src_[3];
  return Walk<TagCashHeader>(run_, src_[2], kCashHeaderFile, failure_, [&](TagCashHeader& h) {
    ShowKey(h.transNumber, sizeof h.transNumber);
    // Cash lines belong to one side through their header's source, so the other side's
    // transactions are left alone.
    if (MarkedDeleted(h.reference) || h.posted == 'Y' || h.source == kCashSourceGL || h.source != side_.cashSource)
      return 0;
    const int label = h.kind == kCashKindCheck     ? kLabelCashPayment
                      : h.kind == kCashKindDeposit ? kLabelCashReceipt
                                                   : kLabelCashOther;
    const KeyPath path(lines, 0);
    char kb[nx::kMaxKeyLength] = {};
    // The journal code part of the key stays zero and the transaction number follows it, so the
    // read lands on the first line at or after that point. The number has to be compared for each
    // line, since the read may land beyond the transaction.
    std::memcpy(kb + kJournalCodeSize, h.transNumber, sizeof h.transNumber);
    TagCashDetail l{};
    int16_t op = nx::kOpGetGreaterOrEqual;
    int16_t st = NxRead(op, lines, kb, &l, sizeof l);
    for (; st == nx::kOk && std::memcmp(l.transNumber, h.transNumber, sizeof h.transNumber) == 0;
         st = NxRead(op, lines, kb, &l, sizeof l)) {
      // Must come before the continue below: with the old operation the loop would read the same
      // line again and never end.
      op = nx::kOpGetNext;
      if (l.openItemId == 0) continue;
      if (int r = Relink(OpenItemFromCashLine(h, l, side_.oiFile), &l.openItemId, label,
                         Trimmed(h.transNumber, sizeof h.transNumber)))
        return r;
      st = NxWrite(nx::kOpUpdate, lines, nullptr, &l, sizeof l);
      if (st) return failure_.Set(st, nx::kOpUpdate, kCashLineFile);
    }
    // Reaching a line of another transaction leaves the status at ok, and reaching the end of the
    // file is Missing; both just mean that this header's lines are done.
    return st == nx::kOk || Missing(st) ? 0 : failure_.Set(st, op, kCashLineFile);
  });
}

int Rebuild::CarryOver() {
  ShowFile(side_.oiFile);
  return Walk<TagOpenInvoice>(run_, oldOi_, side_.oiFile, failure_, [&](TagOpenInvoice& item) {
    // Items of other sources return only through the source walks. An old unposted item that no
    // source links to is therefore dropped here.
    if (item.source != kOISourcePosted && item.source != kOISourcePostedF && item.source != 'O') return 0;
    return Insert(item);
  });
}

int Rebuild::Insert(TagOpenInvoice& item) {
  // Worked out again from the kind for every item, so carried ones do not keep an old value.
  item.precedence = KyOIHeader::GetPrecedence(side_.oiFile, item.kind);
  if (int st = NxWrite(nx::kOpInsert, newOi_, nullptr, &item, sizeof item))
    return failure_.Set(st, nx::kOpInsert, side_.oiFile);
  // Adds the item to its header in the new header file. Every item goes through here, so headers
  // and items are built together.
  if (!oih_->UpdateDtlInsertion(item))
    return failure_.Set(oih_->GetResultError(), nx::kOpUpdate, side_.hdrFile);
  return 0;
}

// Finds the old item a source links to and puts it in the new file; built is used only when there
// is none. An existing item thus keeps its own contents and is not replaced by values from the
// source. The link is changed only in memory: the caller must write the source record afterwards.
int Rebuild::Relink(TagOpenInvoice built, int32_t* link, int label, const std::string& key) {
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, link, sizeof *link);
  TagOpenInvoice item{};
  // A link of 0 means no item, so the read is skipped and the case is handled like a missing one.
  const int16_t st = *link ? NxRead(nx::kOpGetEqual, oldOi_, kb, &item, sizeof item) : nx::kKeyNotFound;
  if (Missing(st)) {
    // Only items that had to be made again are listed: a heading, the source with its number, then
    // the item's code and invoice number.
    lines_.push_back(log_.Line(kEntryHeading, {}));
    lines_.push_back(log_.Line(kEntrySource, {log_.Line(label, {}), key}));
    lines_.push_back(log_.Line(kEntryItem, {Trimmed(built.code, sizeof built.code),
                                            Trimmed(built.invoiceNumber, sizeof built.invoiceNumber)}));
    item = built;
    // The new item takes the id the source already holds, so the link stays valid.
    item.recordId = *link;
    // A source that never had an item gets a fresh id: two of them must not
    // share id 0.
    if (*link == 0) {
      if (int r = OpenInvInsert(0, src_[4], newOi_, side_.oiFile, &item, nullptr)) return failure_.Set(r, 0, kFileGnrl);
    }
  } else if (st != nx::kOk) {
    return failure_.Set(st, nx::kOpGetEqual, side_.oiFile);
  }
  if (int r = Insert(item)) return r;
  *link = item.recordId;
  return 0;
}

// The work files take the old files' place, inside the transaction.
int Rebuild::WorkFilesInstall(FileSet& olds) {
  // No handle may stay on the folder with a statement running while files go.
  src_.Close();
  // With these handles closed no further attempt is possible. That is no obstacle, because
  // kKeyWaits, the one status that leads to a retry, comes from Work, before this step.
  olds.Close();
  for (int file : {side_.oiFile, side_.hdrFile}) {
    // The old file must go before the new one can take its name. Both steps belong to the
    // transaction, so a failure between them, or after the first of the two files, is undone.
    int16_t st = NxDelete(FilePath(file));
    if (st == nx::kOk) st = NxRename(WorkPath(file).c_str(), FilePath(file));
    if (st) return failure_.Set(st, kOpOpen, file);
  }
  return 0;
}

}  // namespace

TagOpenInvoice OpenItemFromRecPay(const TagRecPayHeader& header, int oiFile) {
  return RecPayOpenItem(header, oiFile, header.invoiceAmount);
}

// Part 0 is the document itself, part 1 its advance payment. The record id is left at 0 for Relink
// to fill.
TagOpenInvoice OpenItemFromDocument(const TagBiPoHeader& h, int docKind, int part, int oiFile) {
  TagOpenInvoice item{};
  CopyText(item.code, h.custVendCode);
  OpenItemRefFromHeader(docKind, item.invoiceNumber, &h);
  const bool sales = docKind == 4 || docKind == 5;
  if (sales) CopyText(item.salesperson, h.salesPerson);
  // An advance payment carries its own reference; otherwise a sales item takes yourRef and a
  // purchase item ourRef.
  if (part == 1) {
    CopyText(item.reference2, h.advRef);
  } else if (sales) {
    CopyText(item.reference2, h.yourRef);
  } else {
    CopyText(item.reference2, h.ourRef);
  }
  if (part == 1) {
    item.type = kOITypePayment;
  } else {
    // Kinds 2 and 4 are invoices, 3 is a debit memo and 5 a credit memo. SortOf then depends on
    // this type, so it has to be set first.
    item.type = docKind == 2 || docKind == 4 ? kOITypeInvoice : docKind == 3 ? kOITypeDebitMemo : kOITypeCreditMemo;
  }
  item.source = kOISourceBilling;
  item.kind = SortOf(item.type);
  item.dueDate = h.dueDate;
  item.discountDate = h.discountDate;
  item.documentDate = h.docDate;
  if (part == 0) {
    if (sales) {
      item.amount2 = h.taxableTotal1;
      item.amount3 = h.costTotal;
    }
    item.amount = h.total;
    // The percent is the item's own, still zero here: the discount comes out 0.
    float percent = 0;
    std::memcpy(&percent, &item.otherDate, sizeof percent);
    item.discountAvailable = std::round(double(percent) / 100.0 * h.taxableTotal2 * 100.0) / 100.0;
    item.discountTaken = 0;
  } else {
    // An advance payment has only its amount; the discount and the extra sales amounts stay 0.
    item.amount = h.advPayment;
  }
  item.precedence = KyOIHeader::GetPrecedence(oiFile, item.kind);
  return item;
}

TagOpenInvoice OpenItemFromCashLine(const TagCashHeader& h, const TagCashDetail& l, int oiFile) {
  TagOpenInvoice item{};
  CopyText(item.code, h.custVendCode);
  CopyText(item.invoiceNumber, l.invoiceNumber);
  // At most ten characters of the line's description are used, however long it is.
  CopyText(item.reference2, sizeof item.reference2, l.description, 10);
  item.source = kOISourceCash;
  item.dueDate = item.discountDate = item.documentDate = h.transDate;
  item.amount = l.amount;
  if (h.kind == kCashKindAdjustment) {
    item.discountTaken = 0;
    // An adjustment becomes a memo whose type carries the sign. For a customer, 40 is a debit memo
    // and -40 a credit memo; for any other payee it is the reverse, -40 giving the debit memo.
    // Either way the stored amount is 40.
    if (h.payeeType == kCashPayeeCustomer) {
      item.type = item.amount >= 0 ? kOITypeDebitMemo : kOITypeCreditMemo;
      if (item.amount < 0) item.amount = -item.amount;
    } else if (item.amount <= 0) {
      item.type = kOITypeDebitMemo;
      item.amount = -item.amount;
    } else {
      item.type = kOITypeCreditMemo;
    }
  } else {
    item.discountTaken = l.discount;
    const bool depositFromVendor = h.checkMode == kCashModeDeposit && h.payeeType == kCashPayeeVendor;
    const bool checkToCustomer = h.checkMode != kCashModeDeposit && h.payeeType == kCashPayeeCustomer;
    // Money going against the usual direction counts as a negative payment: a check to a customer
    // of 100 with a discount of 2 becomes -100 and -2.
    if (depositFromVendor || checkToCustomer) {
      item.amount = -item.amount;
      item.discountTaken = -item.discountTaken;
    }
    item.type = kOITypePayment;
  }
  item.kind = SortOf(item.type);
  item.precedence = KyOIHeader::GetPrecedence(oiFile, item.kind);
  return item;
}

// Returns 0 when the new files are installed, but also after a stop or when the header object
// could not be prepared. A stop is told apart by run.flag.
int OpenItemsRebuild(const VerifyCancel& run, int fileId) {
  const Side side = SideOf(fileId);
  const auto own = [](int file) { return FileSetEntry(file, nx::kModeExclusive); };
  // The old files are replaced and the sources' links rewritten: nobody else
  // may have them open.
  FileSet olds;
  if (int st = olds.Open({own(side.oiFile), own(side.hdrFile)})) return st;
  FileSet sources;
  // The order here fixes the slot numbers used as src_[0] to src_[4] in Rebuild, so the two must
  // change together.
  if (int st = sources.Open({own(side.docFile), own(side.recPayFile), own(kCashHeaderFile), own(kCashLineFile),
                             kFileGnrl}))
    return st;
  const Log log(kVerifyListOpenItems);
  Rebuild rebuild(run, side, sources, log);
  // Each pass is a complete attempt from the first record. Only a key that turns out not to mean
  // stop leads to another pass.
  for (;;) {
    bool noHeader = false;
    const int st = rebuild.Attempt(olds, &noHeader);
    if (noHeader) return 0;
    if (st == kKeyWaits) {
      // Rolled back: only now may the question be asked. Without anyone to
      // ask, a key stops the run.
      if (!run.poll || Stop(run)) {
        // Lets the caller tell a stopped run from a finished one, as both return 0.
        if (run.flag) *run.flag = 1;
        return 0;
      }
      continue;
    }
    if (st != 0) {
      const Failure& f = rebuild.failure();
      // A failed Begin or Commit leaves no Failure behind, so the returned status and the file
      // asked for stand in.
      return DbError(f.status ? f.status : st, f.operation, f.file ? f.file : fileId);
    }
    // Reached only after the commit, so the log lists items that really are in the installed
    // files.
    for (const std::string& line : rebuild.lines()) log.WriteText(line);
    return 0;
  }
}
