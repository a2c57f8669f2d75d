// Printing documents in a range on their forms: the walk of the print
// documents command (one kind, a range of numbers, header key 0) and of the
// print invoices command (two ranges over invoice number, date, customer
// code or name, walked through a supplemental index made for the run). Each
// qualifying document prints per copy through the form printer and is
// marked printed only when every copy printed; the packing list and the
// check list leave the marks alone.
#pragma once
#include <cstdint>
#include <string>

#include "core/filesets.h"
#include "docs/doc_formprint.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"

inline constexpr int kMsgDocPrintNothing = 2954;       // no document of the range to print
inline constexpr int kMsgDocPrintRangeReversed = 205;  // a from bound after its to bound
inline constexpr int kMsgDocPrintNoSettings = 829;     // "0TransInfo" missing
inline constexpr int kMsgDocPrintUnmarked = 553;       // a header in use elsewhere stayed unmarked
inline constexpr int kRightFormEdit = 41;
inline constexpr int kDocPrintNumberWidth = 10;

// The slots of a print run's file set.
enum DocPrintSlot {
  kPrintSlotHeader,
  kPrintSlotLines,
  kPrintSlotProducts,
  kPrintSlotTerms,
  kPrintSlotSerials,
  kPrintSlotCustomers,
  kPrintSlotGnrl,
};

// The kind's headers and lines, ZORPROD, ZORTERM, ZORSNDT (on its link key),
// ZORCUST and ZORGNRL. 0, or the failing status (shown).
int DocPrintFilesOpen(int kind, FileSet* files);
// The form printed: the kind's own, or the packing list (billing kinds) or
// the check list (purchase kinds).
int DocPrintFormType(int kind, bool list);
// A typed number as documents store it; blank gives "".
std::string DocPrintNumberAlign(const std::string& typed);
// Whether the printed and deleted marks let a header print: reprinting
// takes every header not marked 'N', printing new ones every header not
// marked 'Y'; a deleted header never prints.
bool DocPrintMarksQualify(const TagBiPoHeader& header, bool reprint);

// What the screen chose.
struct DocPrintChoice {
  bool list = false;     // packing list or check list in place of the form
  bool reprint = false;
  int copies = 1;
};

// ---- Print documents ---------------------------------------------------------------
// Bounds are number texts as stored (DocPrintNumberAlign); blank is open.
struct DocRangeJob {
  int kind = 0;
  std::string from, to;
  DocPrintChoice choice;
  const TransInfoPref* info = nullptr;  // the company's "0TransInfo"
};
// Prints the range. 0 when the form could not be opened (the screen stays),
// 1 when the run started and ended (printed, nothing to print, failed).
int DocFormsPrint(const DocRangeJob& job, const FileSet& files, DocFormEngine& engine);

// ---- Print invoices ----------------------------------------------------------------
// The keys a range runs over: the header's field numbers in the column
// dictionary.
enum InvoiceRangeKey : int32_t {
  kInvoiceKeyNumber = 2,
  kInvoiceKeyDate = 32,
  kInvoiceKeyCode = 4,
  kInvoiceKeyName = 55,
};
struct InvoiceRange {
  int32_t key = kInvoiceKeyNumber;
  std::string from, to;        // number (aligned), code or name
  int32_t fromDate = 0, toDate = 0;
  bool fromOpen = true, toOpen = true;
};
struct InvoiceRangePair {
  InvoiceRange range[2];
};
// The range whose from bound lies after its to bound (0 or 1), else -1.
int InvoiceRangesCheck(const InvoiceRangePair& pair);
// Whether the header's field of the range's key lies inside it. Codes and
// names compare without regard to case, as the index orders them.
bool InvoiceInRange(const InvoiceRange& range, const TagBiPoHeader& header);

// One run of the print invoices command: its files, its ranges and the
// supplemental index of the invoice headers it makes, dropped on every way
// out of the run and again when the job ends.
class InvoicePrintJob {
 public:
  explicit InvoicePrintJob(int kind = kDocInvoice);
  ~InvoicePrintJob();
  InvoicePrintJob(const InvoicePrintJob&) = delete;
  InvoicePrintJob& operator=(const InvoicePrintJob&) = delete;

  int FilesOpen();
  const FileSet& Files() const { return files_; }
  char TypeLetter() const { return typeLetter_; }
  bool IndexMade() const { return indexMade_; }

  InvoiceRangePair ranges;
  DocPrintChoice choice;
  const TransInfoPref* info = nullptr;

  // Prints the invoices of the ranges. Always ends the screen: 1.
  int Run(DocFormEngine& engine);
  // The key the walk starts at and its length.
  int StartKey(char* key) const;

 private:
  bool BothOnNumber() const;
  bool WalkEnds(const TagBiPoHeader& header) const;
  bool Qualifies(const TagBiPoHeader& header) const;
  int Read(int16_t op, char* key);
  void IndexDrop();

  int kind_;
  char typeLetter_;
  FileSet files_;
  bool indexMade_ = false;
  bool wholeFile_ = false;
  TagBiPoHeader header_{};
};
