// F7 in the document window: the current document printed on its form and
// marked printed. The mark is set only when every copy printed, so a
// cancelled or failed print leaves the document among those not printed.
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "nexdb/nexdb.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"

namespace {

// The form printer is not built yet: its open says so and refuses.
class FormEngineNotBuilt : public DocFormEngine {
 public:
  bool Open(int, const char*, int16_t, const TransInfoEntry&, FormPrintState*) override {
    ScreenNotAvailableShow("Printing documents on their forms");
    return false;
  }
  bool LayoutScan(FormPrintState*) override { return false; }
  bool TemplateLoad(FormPrintState*) override { return false; }
  int DocPrint(int, const FormDocFiles&, const TransInfoEntry&, const TagBiPoHeader&, FormPrintState*) override {
    return 27;
  }
  void Finish(bool) override {}
  void Close() override {}
};

// The print command of each kind; 0 for kinds printed by no command.
int PrintCommandOf(int kind) {
  if (kind == 0) return DocKindInfoOf(kDocInvoice)->printCommand;
  const DocKindInfo* info = DocKindInfoOf(kind);
  return info ? info->printCommand : 0;
}

// Writes the printed mark without a lock. true when written.
bool PrintedMarkWrite(DocSession* s) {
  const char was = s->header.printed;
  s->header.printed = 'Y';
  const int16_t st = DocHeaderWrite(s->files[kDocSlotHeader], &s->header);
  if (st != 0) s->header.printed = was;
  if (st == nx::kConflict || st == nx::kRecordLocked) {
    MsgShow(kMsgPrintedMarkBusy, 0);
  } else if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, DocKindInfoOf(s->kind)->headerFile, 0);
  }
  return st == 0;
}

}  // namespace

DocFormEngine& DocFormEngineBuilt() {
  static FormEngineNotBuilt engine;
  return engine;
}

bool DocPrintCurrent(DocWindow* w) {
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
  if (PrefRead(gnrl, &state.company) != 0) return false;
  // The kind's form: its name from the company's form names, in the
  // company folder.
  char formats[kFormatPrefSize] = {};
  char name[kFormPathSize] = {}, path[kFormPathSize] = {};
  if (FormFormatsGet(gnrl, formats) != 0 || FormFileName(s.kind, name, formats) != 0 ||
      !FormFilePathOf(name, path, sizeof path))
    return false;
  if (!engine.Open(s.kind, path, gnrl, entry, &state)) return false;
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
    engine.Finish(SharedStateGet()->skipReportFinish != 0);
    if (printed) printed = PrintedMarkWrite(&s);
  }
  engine.Close();
  return printed;
}
