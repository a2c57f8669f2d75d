// The document form printer as the document window and the print commands
// call it: open a form, start the job, scan the layout and load the detail
// template, print each copy of a document, finish and close. Until the
// printer is built its open refuses and says so; the window then prints
// nothing and marks nothing.
#pragma once
#include <cstdint>

#include "records/companypref_record.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"

// One print run's state, cleared by the caller, who fills the company record,
// the terms handle, the line file and the template lines.
struct FormPrintState {
  bool cityLineUsed = false;
  bool countryUsed = false;
  bool contactUsed = false;
  bool itemPrinted = false;
  bool suppressLine = false;
  bool suppressLineFeed = false;
  int16_t quantityFlag = 0;
  int16_t termsHandle = 0;
  int32_t printPass = 0;       // 0 the whole form, 1 its first part, 2 the rest
  int32_t lineFileNumber = 0;  // for the printer's error reports
  int32_t templateLines = 1;
  int32_t skipCount = 0;
  int32_t lineStatus = 0;
  int32_t formWrapped = 0;
  int32_t abortStatus = 0;
  int32_t firstGroup = 0;
  int32_t firstDetailLine = -1;
  int32_t lastDetailLine = -1;
  int32_t formLineCount = -1;
  CompanyRec company{};
};

// The handles a copy prints through.
struct FormDocFiles {
  int16_t lines = 0;
  int16_t products = 0;
  int16_t serialMoves = 0;
};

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
  // outside form output ended, the report ended.
  virtual void Finish(bool keepPrinter) = 0;
  virtual void Close() = 0;
};

// The built printer (its open refuses while it is not built).
DocFormEngine& DocFormEngineBuilt();
