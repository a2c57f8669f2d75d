/*
 * Prints a bill of materials on its form, either for a product selection or for one stored
 * assembly transaction. Both routes open the form, start the print job, explode the bill into work
 * files, then scan the form and print from those files. BomPrintSelection needs a job already
 * filled by BomJobRead and work files its caller has created; BomPrintAssembly reads the job and
 * makes and removes the files itself.
 */
#include "reports/bomprint.h"

#include <cstring>

#include "core/datafiles.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/utilities.h"
#include "panelkit/text.h"
#include "reports/forms/bomform.h"
#include "reports/forms/formjob.h"
#include "reports/writer/writer.h"

namespace {

// The form's file of the bill of materials; false when its name breaks the
// form-name rule (shown).
bool FormOf(BomPrintJob* job) {
  const int slot = FormTypeMap(kBomDocumentType);
  return FormFilePath(slot, job->formPath, sizeof job->formPath, job->formats) == 0 &&
         FormFileName(slot, job->formName, job->formats) == 0;
}

// Scans the open form and prints copies of the exploded bill, stopping when
// the user stops. False when the template could not be had.
bool PrintCopies(BomWorkFiles* work, const BomPrintJob& job, int reader, int copies, TagRepInfo* report) {
  const TransInfoEntry& entry = job.transInfo.entries[kBomDocumentType];
  BomPrintState state;
  state.company = job.company;
  // The address is compacted in the state's own copy, so the job's company record stays as read.
  CompanyAddressCompact(&state.company.address);
  state.linesPerComponent = entry.linesPerItem;
  state.mode = 0;
  // The scan sets firstDetailLine, which BomTemplateLoad needs to reach the detail lines.
  BomFormScan(&state, reader);
  if (!BomTemplateLoad(kBomTemplateLineLength, &state, reader)) return false;
  // A stop by the user ends the copies but still returns true, so EndJob does not mark the report
  // failed.
  for (int i = 0; i < copies; ++i)
    if (BomFormPrint(work, &entry, reader, &state, report) == kBomStopped) break;
  return true;
}

void EndJob(TagRepInfo* report, const BomPrintJob& job, bool printed) {
  FormExtPrintEnd(report, job.formName);
  if (!printed) report->failed = 1;
  ReportEnd(report);
}

}  // namespace

bool BomJobRead(int16_t gnrl, BomPrintJob* job) {
  PrefReadMode quiet;
  quiet.report = false;
  quiet.reportMissingRecord = false;
  // Only the transaction settings are essential: without a company record the job goes on with a
  // cleared one.
  if (PrefRead(0, &job->company, quiet) != 0) job->company = CompanyRec{};
  if (PrefRead(gnrl, &job->transInfo, quiet) != 0) {
    MsgShow(kMsgBomNoTransInfo, kMsgOwnHelp);
    return false;
  }
  FormFormatsGet(gnrl, job->formats);
  return true;
}

bool BomPrintSelection(BomWorkFiles* work, int16_t gnrl, BomPrintJob* job) {
  if (!FormOf(job)) return false;
  int reader = -1;
  if (!BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, job->formPath, &reader)) return false;
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  if (FormPrintStart(gnrl, kBomDocumentType, 0, job->formName, &job->transInfo, &report)) {
    const bool printed = BomExplodeProduct(work) && PrintCopies(work, *job, reader, work->copies, &report);
    EndJob(&report, *job, printed);
  }
  BomFormClose(&reader);
  return true;
}

int BomPrintAssembly(const char* number, int16_t gnrl, const TagAssmHeader* header) {
  if (!number || PkTextIsBlank(number)) {
    MsgShow(kMsgBomNoNumber, kMsgOwnHelp);
    return 0;
  }
  BomPrintJob job;
  if (!BomJobRead(gnrl, &job) || !FormOf(&job)) return 0;
  int reader = -1;
  if (!BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, job.formPath, &reader)) return 0;
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  if (!FormPrintStart(gnrl, kBomDocumentType, 0, job.formName, &job.transInfo, &report)) {
    BomFormClose(&reader);
    return 0;
  }
  BomWorkFiles work;
  if (BomWorkCreate(&work, DataPath()) != 1) {
    // The print has already started here, so it must be ended, as failed, before the form is
    // closed.
    EndJob(&report, job, false);
    BomFormClose(&reader);
    return 0;
  }
  if (header) work.header.header = *header;
  // The number passed in replaces the header's own; clearing first and copying at most
  // kAssmTranNumberSize - 1 characters keeps it terminated. With a null header the assembly code
  // stays blank, which makes BomExplodeTransaction read the header from file.
  std::memset(work.header.header.TranNumber, 0, sizeof work.header.header.TranNumber);
  std::memcpy(work.header.header.TranNumber, number, strnlen(number, kAssmTranNumberSize - 1));
  const bool printed = BomExplodeTransaction(&work) && PrintCopies(&work, job, reader, 1, &report);
  EndJob(&report, job, printed);
  BomFormClose(&reader);
  BomWorkRemove(&work);
  return printed ? 1 : 0;
}
