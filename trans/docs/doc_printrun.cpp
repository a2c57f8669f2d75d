// The print runs of the print documents and print invoices commands.
#include "docs/doc_printrun.h"

#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "core/dberror.h"
#include "core/messages.h"
#include "core/dictionary.h"
#include "core/sharedstate.h"
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "records/formatpref_record.h"
#include "records/serial_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"

namespace {

constexpr char kInvoiceIndexBox[] = "RSMsgCreateIndex";  // shown while the index is made

std::string TrimmedText(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One form job over the documents of a walk: the form opened and the job
// started at the walk's first document that qualifies, then each document
// printed per copy and marked. A walk that prints nothing starts no job, so
// no empty page or file comes out of it.
class FormRun {
 public:
  FormRun(DocFormEngine& engine, int kind, const DocPrintChoice& choice, const TransInfoPref* info,
          const FileSet& files)
      : engine_(engine), kind_(kind), choice_(choice), files_(files) {
    formType_ = DocPrintFormType(kind, choice.list);
    if (info) entry_ = info->entries[formType_];
  }

  // Every copy of the document, then its mark. False when the walk stops:
  // printing was cancelled, or the job could not start (refused is then set).
  bool Print(TagBiPoHeader* header) {
    if (choice_.copies <= 0) return true;
    if (!open_ && !Start()) return false;
    const FormDocFiles docFiles{files_[kPrintSlotLines], files_[kPrintSlotProducts], files_[kPrintSlotSerials]};
    bool whole = true;
    int last = 0;
    for (int copy = 0; copy < choice_.copies; ++copy) {
      last = engine_.DocPrint(formType_, docFiles, entry_, *header, &state_);
      if (last != 0) whole = false;
      if (last == kFormPrintCancelled) break;
    }
    printed_ = true;
    if (whole && !choice_.list) Mark(header);
    return last != kFormPrintCancelled;
  }

  // The form could not be opened or its job not started (already shown).
  bool Refused() const { return refused_; }

  // Ends the job and says what it did: 553 after a header left unmarked;
  // with no document printed the nothing message and no output. A job the
  // engine could not put out gives its documents their marks back.
  void End() {
    if (!open_) {
      if (!refused_ && !failed_) MsgShow(kMsgDocPrintNothing, kMsgOwnHelp);
      return;
    }
    if (!printed_) {
      engine_.Drop();
      engine_.Close();
      open_ = false;
      MsgShow(kMsgDocPrintNothing, kMsgOwnHelp);
      return;
    }
    const bool out = engine_.Finish(SharedStateGet()->skipReportFinish != 0);
    engine_.Close();
    open_ = false;
    if (!out) {
      MarksUndo();
      PkMessageBox({"The documents were not printed: they stay among those not printed."}, nullptr, 0,
                   kPkBoxPlain, nullptr);
      return;
    }
    if (unmarked_) MsgShow(kMsgDocPrintUnmarked, kMsgOwnHelp);
  }
  ~FormRun() {
    if (open_) {
      engine_.Drop();
      engine_.Close();
    }
  }

 private:
  // The form opened, its job started, the layout scanned and the template
  // loaded. A job that cannot go on is dropped.
  bool Start() {
    const int16_t gnrl = files_[kPrintSlotGnrl];
    state_.termsHandle = files_[kPrintSlotTerms];
    FormPrintCompanyRead(gnrl, &state_);
    char formats[kFormatPrefSize] = {};
    char path[kFormPathSize] = {};
    if (FormFormatsGet(gnrl, formats) != 0 || FormFilePath(FormTypeMap(formType_), path, sizeof path, formats) != 0 ||
        !engine_.Open(formType_, path, gnrl, entry_, &state_)) {
      refused_ = true;
      return false;
    }
    open_ = true;
    state_.templateLines = entry_.linesPerItem;
    state_.lineFileNumber = DocKindInfoOf(kind_)->lineFile;
    // The printer goes on with the template whatever the scan found.
    engine_.LayoutScan(&state_);
    if (engine_.TemplateLoad(&state_)) return true;
    engine_.Drop();
    engine_.Close();
    open_ = false;
    failed_ = true;
    return false;
  }

  // Marked without a lock: a header in use elsewhere keeps its mark.
  void Mark(TagBiPoHeader* header) {
    const char was = header->printed;
    header->printed = 'Y';
    const int16_t handle = files_[kPrintSlotHeader];
    const int16_t st = NxWrite(nx::kOpUpdate, handle, nullptr, header, sizeof *header);
    if (st == 0) {
      uint32_t position = 0;
      if (NxPosition(nx::kOpGetPosition, handle, &position) == 0) marked_.push_back({position, was});
      return;
    }
    header->printed = was;
    if (st == nx::kConflict || st == nx::kRecordLocked)
      unmarked_ = true;
    else
      MsgDbError(st, 0, nx::kOpUpdate, DocKindInfoOf(kind_)->headerFile, 0);
  }

  // The marks of this job taken back, each header read again by its place.
  void MarksUndo() {
    const int16_t handle = files_[kPrintSlotHeader];
    for (const auto& [position, was] : marked_) {
      TagBiPoHeader h{};
      uint32_t at = position;
      int16_t st = NxRead(nx::kOpGetDirect, handle, &at, &h, sizeof h);
      if (st == 0 && h.printed == 'Y') {
        h.printed = was;
        st = NxWrite(nx::kOpUpdate, handle, nullptr, &h, sizeof h);
      }
      if (st != 0) MsgDbError(st, 0, nx::kOpUpdate, DocKindInfoOf(kind_)->headerFile, 0);
    }
    marked_.clear();
  }

  DocFormEngine& engine_;
  int kind_;
  int formType_ = 0;
  DocPrintChoice choice_;
  const FileSet& files_;
  TransInfoEntry entry_{};
  FormPrintState state_;
  std::vector<std::pair<uint32_t, char>> marked_;  // position, mark before
  bool open_ = false;
  bool refused_ = false;
  bool failed_ = false;
  bool printed_ = false;
  bool unmarked_ = false;
};

// The first document of a walk not found: nothing to print, or the read's
// error. No job was started for it.
void FirstReadFailed(int status, int operation, int headerFile) {
  if (status == nx::kEndOfFile || status == nx::kKeyNotFound)
    MsgShow(kMsgDocPrintNothing, kMsgOwnHelp);
  else
    MsgDbError(status, 0, operation, headerFile, 0);
}

// A range key's text of the header.
std::string HeaderText(const TagBiPoHeader& h, int32_t key) {
  switch (key) {
    case kInvoiceKeyNumber: return TrimmedText(h.docNumber, sizeof h.docNumber);
    case kInvoiceKeyCode: return TrimmedText(h.custVendCode, sizeof h.custVendCode);
    default: return TrimmedText(h.billTo.name, sizeof h.billTo.name);
  }
}

int TextCompare(const std::string& a, const std::string& b, int32_t key) {
  if (key == kInvoiceKeyNumber) return a.compare(b);
  return strcasecmp(a.c_str(), b.c_str());
}

}  // namespace

int DocPrintFilesOpen(int kind, FileSet* files) {
  const DocKindInfo* k = DocKindInfoOf(kind);
  if (!k) return -1;
  const int entries[] = {k->headerFile, k->lineFile,     kProductFile, kTermsFile, kSerialDetailFile,
                         kCustomerFile,  kFileGnrl, 0};
  const int st = files->OpenList(entries);
  if (st == 0) NxSetDefaults((*files)[kPrintSlotSerials], kSerialMoveKeyLink, -1);
  return st;
}

int DocPrintFormType(int kind, bool list) {
  if (!list) return kind;
  return DocKindIsPurchase(kind) ? kDocumentTypeCheckList : kDocumentTypePackingList;
}

std::string DocPrintNumberAlign(const std::string& typed) {
  char out[11];
  DocNumberPut(out, typed.c_str());
  return std::string(out, strnlen(out, sizeof out));
}

bool DocPrintMarksQualify(const TagBiPoHeader& header, bool reprint) {
  if (header.deleted == 'Y') return false;
  return reprint ? header.printed != 'N' : header.printed != 'Y';
}

// ---- Print documents ---------------------------------------------------------------

int DocFormsPrint(const DocRangeJob& job, const FileSet& files, DocFormEngine& engine) {
  const DocKindInfo* k = DocKindInfoOf(job.kind);
  if (!k) return 1;
  const int16_t handle = files[kPrintSlotHeader];
  NxSetDefaults(handle, kBiPoHeaderKeyNumber, -1);
  char key[nx::kMaxKeyLength] = {};
  key[0] = k->typeLetter;
  std::memcpy(key + 1, job.from.data(), std::min<size_t>(job.from.size(), kDocPrintNumberWidth));
  TagBiPoHeader h{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &h, sizeof h);
  if (st == 0 && h.docType != k->typeLetter) st = nx::kEndOfFile;
  if (st != 0) {
    FirstReadFailed(st, nx::kOpGetGreaterOrEqual, k->headerFile);
    return 1;
  }
  FormRun run(engine, job.kind, job.choice, job.info, files);
  for (; st == 0; st = NxRead(nx::kOpGetNext, handle, key, &h, sizeof h)) {
    const std::string number = TrimmedText(h.docNumber, sizeof h.docNumber);
    if (h.docType != k->typeLetter || (!job.to.empty() && number > job.to)) break;
    if (!job.from.empty() && number < job.from) continue;
    if (!DocPrintMarksQualify(h, job.choice.reprint)) continue;
    if (!run.Print(&h)) break;
  }
  if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 0, nx::kOpGetNext, k->headerFile, 0);
  run.End();
  return run.Refused() ? 0 : 1;
}

// ---- Print invoices ----------------------------------------------------------------

int InvoiceRangesCheck(const InvoiceRangePair& pair) {
  for (int i = 0; i < 2; ++i) {
    const InvoiceRange& r = pair.range[i];
    if (r.fromOpen || r.toOpen) continue;
    const bool reversed =
        r.key == kInvoiceKeyDate ? r.fromDate > r.toDate : TextCompare(r.from, r.to, r.key) > 0;
    if (reversed) return i;
  }
  return -1;
}

bool InvoiceInRange(const InvoiceRange& r, const TagBiPoHeader& h) {
  if (r.key == kInvoiceKeyDate) {
    if (!r.fromOpen && h.docDate < r.fromDate) return false;
    return r.toOpen || h.docDate <= r.toDate;
  }
  const std::string value = HeaderText(h, r.key);
  if (!r.fromOpen && TextCompare(r.from, value, r.key) > 0) return false;
  return r.toOpen || TextCompare(r.to, value, r.key) >= 0;
}

InvoicePrintJob::InvoicePrintJob(int kind)
    : kind_(kind), typeLetter_(kind == kDocInvoice ? kDocTypeInvoice : kDocTypeReturn) {}

InvoicePrintJob::~InvoicePrintJob() { IndexDrop(); }

int InvoicePrintJob::FilesOpen() { return DocPrintFilesOpen(kind_, &files_); }

void InvoicePrintJob::IndexDrop() {
  if (!indexMade_) return;
  SupIndexDrop(DocKindInfoOf(kind_)->headerFile, files_[kPrintSlotHeader]);
  indexMade_ = false;
}

bool InvoicePrintJob::BothOnNumber() const {
  return ranges.range[0].key == kInvoiceKeyNumber && ranges.range[1].key == kInvoiceKeyNumber;
}

namespace {
// The key part of a range's from bound: the text in the field's width with
// its terminator, or the date. Its width.
int KeyPart(const InvoiceRange& r, char* out) {
  if (r.key == kInvoiceKeyDate) {
    if (!r.fromOpen) std::memcpy(out, &r.fromDate, sizeof r.fromDate);
    return sizeof r.fromDate;
  }
  const int width = r.key == kInvoiceKeyName ? 40 : kDocPrintNumberWidth;
  // Padded with zeros, not blanks: the lowest key of the bound, whether
  // the records pad their texts with blanks or zeros.
  if (!r.fromOpen) std::memcpy(out, r.from.data(), std::min<size_t>(r.from.size(), width));
  return width + 1;
}
}  // namespace

int InvoicePrintJob::StartKey(char* key) const {
  std::memset(key, 0, nx::kMaxKeyLength);
  int at = 0;
  if (BothOnNumber()) key[at++] = typeLetter_;
  at += KeyPart(ranges.range[0], key + at);
  if (ranges.range[1].fromOpen || BothOnNumber()) return at;
  return at + KeyPart(ranges.range[1], key + at);
}

bool InvoicePrintJob::WalkEnds(const TagBiPoHeader& h) const {
  if (wholeFile_) return false;
  if (BothOnNumber() && h.docType != typeLetter_) return true;
  return !InvoiceInRange(ranges.range[0], h);
}

bool InvoicePrintJob::Qualifies(const TagBiPoHeader& h) const {
  return h.docType == typeLetter_ && InvoiceInRange(ranges.range[0], h) && InvoiceInRange(ranges.range[1], h) &&
         DocPrintMarksQualify(h, choice.reprint);
}

// A read of the walk; a header beyond the walk reads as the end.
int InvoicePrintJob::Read(int16_t op, char* key) {
  const int st = NxRead(op, files_[kPrintSlotHeader], key, &header_, sizeof header_);
  if (st == 0 && WalkEnds(header_)) return nx::kEndOfFile;
  return st;
}

int InvoicePrintJob::Run(DocFormEngine& engine) {
  const int headerFile = DocKindInfoOf(kind_)->headerFile;
  char key[nx::kMaxKeyLength];
  StartKey(key);
  const int16_t handle = files_[kPrintSlotHeader];
  NxSetDefaults(handle, kBiPoHeaderKeyNumber, -1);
  if (!BothOnNumber()) {
    const int box = PkWorkingOpen(kInvoiceIndexBox);
    indexMade_ = SupIndexCreate(headerFile, handle, ranges.range[0].key, ranges.range[1].key, -1) == 0;
    if (box > 0) PkWorkingClose(box);
  }
  // Whatever way the run ends, the index goes with it.
  struct IndexScope {
    InvoicePrintJob* job;
    ~IndexScope() { job->IndexDrop(); }
  } scope{this};
  // Without the index (its failure has been shown) every header is read
  // on key 0 and only the ranges decide.
  wholeFile_ = !BothOnNumber() && !indexMade_;
  if (wholeFile_) std::memset(key, 0, nx::kMaxKeyLength);
  int op = nx::kOpGetGreaterOrEqual;
  int st = Read(nx::kOpGetGreaterOrEqual, key);
  if (st != 0) {
    FirstReadFailed(st, op, headerFile);
    return 1;
  }
  FormRun run(engine, kind_, choice, info, files_);
  while (st == 0) {
    if (Qualifies(header_) && !run.Print(&header_)) break;
    op = nx::kOpGetNext;
    st = Read(nx::kOpGetNext, key);
  }
  if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 0, op, headerFile, 0);
  run.End();
  return 1;
}
