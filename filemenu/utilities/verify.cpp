/*
 * Routes a header or open-item file id to the verification of its family, or runs the families one
 * after another. The caller's cancel flag is carried by pointer into each run, so a stop recorded
 * there ends the loop between families. The support check, the dispatch switch and the order list
 * name the same ten files, so a new family has to enter all three.
 */
#include "utilities/verify.h"

#include "core/datafiletable.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "posting/runs/verify.h"
#include "utilities/utility_screen.h"

namespace {

bool IsLineFile(int fileId) {
  switch (fileId) {
    case kPayLineFile:
    case kRecLineFile:
    case kAssemblyLineFile:
    case kCashLineFile:
    case kGLLineFile:
    case kDocInvoiceLineFile:
    case kDocOrderLineFile:
    case kDocReceivingLineFile: return true;
    default: return false;
  }
}

// Keeps the pointer itself, so the flag has to outlive the returned run.
VerifyCancel RunOf(TagForm* form, int* cancel) {
  VerifyCancel run;
  run.form = form;
  run.flag = cancel;
  run.poll = &UtilityCancelPoll;
  return run;
}

}  // namespace

int VerifyFileSupported(int fileId, int show) {
  switch (fileId) {
    case kOIFilePayables:
    case kPayHeaderFile:
    case kOIFileReceivables:
    case kRecHeaderFile:
    case kAssemblyHeaderFile:
    case kCashHeaderFile:
    case kGLHeaderFile:
    case kDocInvoiceHeaderFile:
    case kDocOrderHeaderFile:
    case kDocReceivingHeaderFile: return 1;
    default: break;
  }
  if (show) MsgShow(IsLineFile(fileId) ? kMsgVerifyLineFile : kMsgVerifyNone, kMsgOwnHelp);
  return 0;
}

int VerifyFileDispatch(TagForm* form, int fileId, int* cancel) {
  int none = 0;
  // With a null cancel the run points at a local flag, which lives as long as this call.
  const VerifyCancel run = RunOf(form, cancel ? cancel : &none);
  switch (fileId) {
    case kOIFilePayables:
    case kOIFileReceivables: return OpenItemsRebuild(run, fileId);
    case kPayHeaderFile:
    case kRecHeaderFile: return VerifyRecPay(run, fileId);
    case kAssemblyHeaderFile: return VerifyAssemblies(run, fileId);
    case kCashHeaderFile: return VerifyCash(run, fileId);
    case kGLHeaderFile: return VerifyJournal(run, fileId);
    case kDocInvoiceHeaderFile:
    case kDocOrderHeaderFile:
    case kDocReceivingHeaderFile: return VerifyDocuments(run, fileId);
    default: VerifyFileSupported(fileId, 1); return -1;
  }
}

int VerifyAllFiles(TagForm* form, int* cancel) {
  int none = 0;
  if (!cancel) cancel = &none;
  static constexpr int kOrder[] = {kGLHeaderFile,       kDocInvoiceHeaderFile, kDocReceivingHeaderFile,
                                   kDocOrderHeaderFile, kCashHeaderFile,       kAssemblyHeaderFile,
                                   kRecHeaderFile,      kPayHeaderFile,        kOIFileReceivables,
                                   kOIFilePayables};
  int result = 0;
  for (int fileId : kOrder) {
    result = VerifyFileDispatch(form, fileId, cancel);
    // Status 4 or 9 lets the next family run; after the last family it becomes 0.
    if (result != 0 && result != nx::kKeyNotFound && result != nx::kEndOfFile) return result;
    // Tested after the dispatch, so a flag already set on entry still lets the journal run.
    if (*cancel) return result;
  }
  return 0;
}
