/*
 * Starts and ends a form print job: it sets up the report from the stored preferences, opens the
 * output and switches on the laser form or download that the job needs. FormPrintStart comes
 * first, as it clears the flags in g_job and arms the laser form. The start functions record in
 * those flags what really began, and the end functions undo only that. The flags exist once for
 * the whole program, so two jobs must not overlap.
 */
#include "reports/forms/formjob.h"

#include <cstring>
#include <string>

#include "core/gnrl.h"
#include "records/formatpref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/outside.h"
#include "reports/writer/writer.h"

namespace {

FormJobFlags g_job;

const char* TitleOf(int type) {
  switch (type) {
    case kDocumentTypePackingList: return "Billing Packing List";
    case kDocumentTypePurchaseOrder: return "Purchase Order";
    case kDocumentTypeMerchReceived: return "Merchandise Received";
    case kDocumentTypePurchaseReturn: return "Purchase Return";
    case kDocumentTypeInvoice: return "Invoices";
    case kDocumentTypeSalesReturn: return "Sales Returns";
    case kDocumentTypeStatement: return "Statements";
    case kDocumentTypeCheckList: return "Purchasing Check List";
    case kDocumentTypeBillOfMaterials: return "Assembly Bill of Materials";
    default: return "Forms";
  }
}

}  // namespace

// Check lists, bills of materials and cash receipts get numbers of their own, the listed types
// keep theirs, and the rest give 0.
int FormTypeMap(int type) {
  switch (type) {
    case kDocumentTypeCashReceipt: return 16;
    case kDocumentTypeCheckList: return 14;
    case kDocumentTypeBillOfMaterials: return 15;
    case 1: case 2: case 3: case 4: case 5: case 6: case kDocumentTypeCheck: case kDocumentTypeQuote: return type;
    default: return 0;
  }
}

// Besides building the path, this rewrites the name inside the caller's record, without its outer
// blanks and padded with nulls. For "  PO  " the first non-blank is at 2 and the last at 3, so two
// characters are kept. The record is changed even when the name is then refused.
int FormFilePath(int slot, char* out, size_t size, void* record) {
  if (out && size) out[0] = 0;
  if (!out || !record || slot < 0 || slot >= kFormSlots) return -1;
  char* name = static_cast<FormatPref*>(record)->formNames[slot];
  const size_t room = sizeof static_cast<FormatPref*>(record)->formNames[slot];
  std::string text(name, strnlen(name, room));
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::memset(name, 0, room);
  std::memcpy(name, text.data(), text.size());
  return FormNamePath(text.c_str(), ".FMT", out, size) ? 0 : -1;
}

FormJobFlags FormJobFlagsGet() { return g_job; }

// True means the output is open and printing may go on. The report is zeroed here, so a caller's
// own settings must be made afterwards. The report also keeps the formFile pointer for the
// alignment test, so that text must outlive the test's last use.
bool FormPrintStart(int16_t gnrlHandle, int type, int quiet, const char* formFile, const void* transInfo,
                    TagRepInfo* report) {
  g_job.download = g_job.laserArmed = g_job.laserActive = false;
  if (!report) return false;
  std::memset(static_cast<void*>(report), 0, sizeof *report);
  const bool known = type >= 0 && type < kTransKinds;
  TransInfoExtPref ext{};
  // After a failed read the counts are zeroed, which leads to one copy below.
  if (TransInfoExtRead(gnrlHandle, &ext) != 0) std::memset(&ext, 0, sizeof ext);
  // A stored 0 would print nothing and still report success: one copy.
  const int copies = known && ext.copies[type] > 0 ? ext.copies[type] : 1;
  report->copyCount = copies;
  rp::TagRepSetup setup = ReportSetupOf(*report);
  setup.copies = copies;
  ReportSetupPut(report, setup);

  TransInfoEntry entry{};
  if (transInfo && known) entry = static_cast<const TransInfoPref*>(transInfo)->entries[type];
  // Only an explicit N gives 80 columns. A zeroed entry, from a missing transInfo or an unknown
  // type, therefore prints 136 wide.
  g_job.wide = entry.width != 'N';
  report->lineWidth = g_job.wide ? 136 : 80;
  report->wide = g_job.wide ? 1 : 0;
  report->startPage = 1;
  report->linesPerPage = 0;
  report->lineSpacing = 6;
  // Static because the report keeps the pointer after this function returns.
  static const int32_t kFonts[] = {kRepFontBody136, kRepFontBody80, -1};
  report->layoutFonts = kFonts;
  report->quiet = quiet ? 1 : 0;
  report->testPrintHook = &FormAlignTestPrint;
  report->testPrintArgument = const_cast<char*>(formFile);

  if (ReportOutputStart(report, TitleOf(type)) != 1) return false;
  // Other outputs, such as a text file, skip the print method, so even P, S or T does not stop
  // them.
  if (report->outputKind != kRepPreview && report->outputKind != kRepPrinter) return true;
  bool goOn = true;
  switch (entry.printMethod) {
    case 'C':
      g_job.laserArmed = true;
      goOn = FormLaserPrintStart(report, formFile);
      break;
    case 'P': case 'S': case 'T': goOn = false; break;
    default: break;
  }
  if (goOn) return true;
  // The job never printed: no empty page comes out of it.
  report->failed = 1;
  ReportCancel(report);
  return false;
}

// False also when the laser form was not armed, so FormPrintStart arms it before calling.
bool FormLaserPrintStart(TagRepInfo* report, const char* formFile) {
  g_job.laserActive = false;
  if (g_job.laserArmed) g_job.laserActive = LaserFormStart(report, formFile);
  return g_job.laserActive;
}

// Clearing both flags makes a second call harmless: LaserFormEnd runs once for each successful
// start.
bool FormLaserPrintEnd(TagRepInfo* report, const char* formFile) {
  if (g_job.laserActive) LaserFormEnd(report, formFile);
  g_job.laserActive = g_job.laserArmed = false;
  return true;
}

// ExtFormsRemove runs whether the forms were not located or the download failed; after a success
// the download stays open until FormExtPrintEnd.
bool FormExtPrintStart(int type, const void* entry) {
  char marker[kFormPathSize];
  char name[16];
  if (ExtFormsLocate(marker, sizeof marker)) {
    ExtFormsFormName(type, name, sizeof name, entry);
    ExtFormsDownloadStart();
    if (ExtFormsDownload(name)) {
      g_job.download = true;
      return true;
    }
  }
  ExtFormsRemove();
  return false;
}

// The download is ended before the laser form, and each only if it was started.
bool FormExtPrintEnd(TagRepInfo* report, const char* formFile) {
  if (g_job.download) ExtFormsDownloadEnd(formFile);
  g_job.download = false;
  FormLaserPrintEnd(report, formFile);
  return true;
}

// Called through the report's testPrintHook. It prints with a separate TagRepInfo that borrows
// only the printer setup, so the waiting job's line and page counters are not touched.
int FormAlignTestPrint(TagRepInfo* report, void* formFile) {
  TagRepInfo test;
  std::memset(static_cast<void*>(&test), 0, sizeof test);
  test.direct = 1;
  test.outputKind = kRepPrinter;
  test.quiet = 1;
  test.ejectAtEnd = 1;
  test.wide = g_job.wide ? 1 : 0;
  test.lineSpacing = 6;
  if (report) std::memcpy(test.setup, report->setup, sizeof test.setup);
  return FormPatternPrint(&test, 0, static_cast<const char*>(formFile));
}
