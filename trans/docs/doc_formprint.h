// The document form printer as the document window calls it: open a form,
// start the job, scan the layout and load the detail template, print each
// copy of a document, finish and close. The built one prints through
// reports/forms/docform.h; tests hand the window one of their own.
#pragma once
#include <cstdint>

#include "records/doc_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/docform.h"

class DocFormEngine {
 public:
  virtual ~DocFormEngine() = default;
  // The form file at formPath opened and the kind's print job started
  // (gnrl and the kind's "0TransInfo" entry). false when refused; the
  // refusal has been shown.
  virtual bool Open(int kind, const char* formPath, int16_t gnrl, const TransInfoEntry& entry,
                    FormPrintState* state) = 0;
  virtual bool LayoutScan(FormPrintState* state) = 0;
  virtual bool TemplateLoad(FormPrintState* state) = 0;
  // One copy: 0 printed, 9 no line, 27 cancelled or refused, else the
  // status of a failed read.
  virtual int DocPrint(int kind, const FormDocFiles& files, const TransInfoEntry& entry,
                       const TagBiPoHeader& header, FormPrintState* state) = 0;
  // The printer finished (unless the shared state keeps it), laser and
  // outside form output ended, the report ended. False when the report was
  // not put out (the engine has said why).
  virtual bool Finish(bool keepPrinter) = 0;
  // The job ended with nothing shown, printed or written.
  virtual void Drop() = 0;
  virtual void Close() = 0;
};

// The built printer.
DocFormEngine& DocFormEngineBuilt();
