// F7 in the document window: the current document printed on its form and
// marked printed. The mark is set only when every copy printed, so a
// cancelled or failed print leaves the document among those not printed.
#include <cstring>
#include <memory>

#include "core/dberror.h"
#include "core/messages.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "nexdb/nexdb.h"
#include "records/formatpref_record.h"
#include "reports/forms/docform.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"

namespace {

// The form printer of the engine in ZorBase, on a report of its own.
class FormEngineBuilt : public DocFormEngine {
 public:
  bool Open(int kind, const char* formPath, int16_t gnrl, const TransInfoEntry& entry, FormPrintState*) override {
    if (!FormPrintOpen(kFormPrintLineWidth, kFormPrintReadBuffer, formPath, &form_)) return false;
    // The job reads the kind's entry from the whole record.
    TransInfoPref info{};
    if (kind >= 0 && kind < kTransKinds) info.entries[kind] = entry;
    report_ = std::make_unique<TagRepInfo>();
    if (!FormPrintStart(gnrl, kind, 0, form_.name.c_str(), &info, report_.get())) {
      report_.reset();
      FormPrintClose(&form_);
      return false;
    }
    return true;
  }
  bool LayoutScan(FormPrintState* state) override { return FormLayoutScan(state, &form_); }
  bool TemplateLoad(FormPrintState* state) override { return FormTemplateLoad(kFormTemplateWidth, state, &form_); }
  int DocPrint(int kind, const FormDocFiles& files, const TransInfoEntry& entry, const TagBiPoHeader& header,
               FormPrintState* state) override {
    if (!report_) return kFormPrintCancelled;
    return FormDocPrint(kind, files, entry, header, &form_, state, report_.get());
  }
  bool Finish(bool keepPrinter) override {
    if (!report_) return false;
    const bool out = FormPrintJobEnd(report_.get(), form_.name.c_str(), keepPrinter);
    report_.reset();
    return out;
  }
  void Drop() override {
    if (!report_) return;
    FormPrintJobDrop(report_.get(), form_.name.c_str());
    report_.reset();
  }
  void Close() override {
    report_.reset();
    FormPrintClose(&form_);
  }

 private:
  FormFileBlock form_;
  std::unique_ptr<TagRepInfo> report_;
};

// The print command of each kind; 0 for kinds printed by no command.
int PrintCommandOf(int kind) {
  if (kind == 0) return DocKindInfoOf(kDocInvoice)->printCommand;
  const DocKindInfo* info = DocKindInfoOf(kind);
  return info ? info->printCommand : 0;
}

// Writes the printed mark without a lock, on the record as it stands on
// file: the window let the document go before printing, and another station
// may have written it since (its ledger and register keys among them, when
// the ledger went on line). A change between the read and the write is met
// once more. true when written.
bool PrintedMarkWrite(DocSession* s) {
  const int16_t handle = s->files[kDocSlotHeader];
  int16_t st = nx::kOk;
  for (int tries = 0; tries < 2; ++tries) {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &s->header, kBiPoHeaderKeySize);
    TagBiPoHeader onFile{};
    st = NxRead(nx::kOpGetEqual, handle, key, &onFile, sizeof onFile);
    if (st != nx::kOk) break;
    onFile.printed = 'Y';
    st = NxWrite(nx::kOpUpdate, handle, nullptr, &onFile, sizeof onFile);
    if (st != nx::kConflict) break;
  }
  if (st == nx::kOk) s->header.printed = 'Y';
  if (st == nx::kConflict || st == nx::kRecordLocked) {
    MsgShow(kMsgPrintedMarkBusy, 0);
  } else if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, DocKindInfoOf(s->kind)->headerFile, 0);
  }
  return st == 0;
}

}  // namespace

DocFormEngine& DocFormEngineBuilt() {
  static FormEngineBuilt engine;
  return engine;
}

bool DocPrintCurrent(DocWindow* w, bool* notStarted) {
  if (notStarted) *notStarted = false;
  DocSession& s = w->session;
  const int command = PrintCommandOf(s.kind);
  if (!UserCanRunCommand(command, 1)) return false;
  DocFormEngine& engine = *w->engine;
  const TransInfoEntry& entry = s.TransEntry();
  FormPrintState state;
  state.templateLines = entry.linesPerItem;
  state.lineFileNumber = DocKindInfoOf(s.kind)->lineFile;
  state.termsHandle = s.files[kDocSlotTerms];
  const int16_t gnrl = s.files[kDocSlotGnrl];
  if (FormPrintCompanyRead(gnrl, &state) != 0) return false;
  // The kind's form: its slot's name from the company's form names, in the
  // company folder, under the form-name rule.
  char formats[kFormatPrefSize] = {};
  char path[kFormPathSize] = {};
  if (FormFormatsGet(gnrl, formats) != 0 || FormFilePath(FormTypeMap(s.kind), path, sizeof path, formats) != 0)
    return false;
  if (!engine.Open(s.kind, path, gnrl, entry, &state)) {
    if (notStarted) *notStarted = true;
    return false;
  }
  // The printer goes on with the template whatever the scan found.
  engine.LayoutScan(&state);
  bool printed = engine.TemplateLoad(&state);
  if (printed) {
    const FormDocFiles files{s.files[kDocSlotDetail], s.files[kDocSlotProducts], s.files[kDocSlotSerialMoves]};
    // With copies on, the first part, the rest, then the first part again.
    const int copies[] = {1, 2, 1};
    const int passes = s.printCopies ? 3 : 1;
    for (int i = 0; i < passes; ++i) {
      const int pass = s.printCopies ? copies[i] : 0;
      s.printCopies = s.printCopies ? pass : 0;
      state.printPass = pass;
      if (engine.DocPrint(s.kind, files, entry, s.header, &state) != 0) printed = false;
    }
    // A document whose output was not made stays among those not printed.
    const bool out = engine.Finish(SharedStateGet()->skipReportFinish != 0);
    printed = printed && out;
    if (printed) printed = PrintedMarkWrite(&s);
  }
  engine.Close();
  return printed;
}
