// The document window: the seven document commands open one full-screen
// window per kind and run documents through it one after another, each
// document through its header, lines and footer pages. The session every
// page shares is one object reached from the window's form; nothing of it
// lives at file scope.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/auditlog.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/paramstring.h"
#include "core/prefread.h"
#include "core/users.h"
#include "docs/doc_formprint.h"
#include "docs/doc_price.h"
#include "panelkit/panelkit.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/doc_post.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"

inline constexpr int kMsgPrintedMarkBusy = 553;  // the printed mark met a lock or a change elsewhere

// Slots of the document file set.
enum DocSlot : int {
  kDocSlotHeader = 0,
  kDocSlotDetail,
  kDocSlotCustVend,
  kDocSlotOpenItems,
  kDocSlotCodes,
  kDocSlotMessages,
  kDocSlotProducts,
  kDocSlotServices,
  kDocSlotPriceBreaks,
  kDocSlotTerms,
  kDocSlotTax,
  kDocSlotCustAddressAlt,  // ZORGNRA
  kDocSlotVendAddress,
  kDocSlotCustAddress,
  kDocSlotGnrl,
  kDocSlotSalesPerson,
  kDocSlotSerialMoves,
  kDocSlotOrderLines,
  kDocSlotMasterItems,
  kDocSlotWeightUnits,
  kDocSlotAccounts,
  kDocSlotCount
};

// The grid of the window: area 1, from row 12, column 1, 8 rows by 78.
inline constexpr int kDocGridArea = 1;
inline constexpr int kDocGridRow = 12;
inline constexpr int kDocGridColumn = 1;
inline constexpr int kDocGridRows = 8;
inline constexpr int kDocGridColumns = 78;

// The lines page keeps a record-manager position for each grid row it shows;
// a taller grid than this shows no more rows.
inline constexpr int kDocRowTable = 200;

// The lines page's state over one document (cleared at every document).
struct DocLinesState {
  uint32_t rowPos[kDocRowTable + 1] = {};  // of the line in each grid row; 0 none
  int32_t visibleRows = 0;
  int32_t currentRow = 0;
  int32_t firstShown = 0;      // LineNo of the line in row 0; 0 from the first
  int32_t nextLineNo = 5;      // of the next appended line
  int32_t insertedLineNo = 0;  // a line put in and not yet filled; 0 none
  char kitPending = 0;         // a saved line's kit or messages still to put in
  char msgsPending = 0;
  char assemblyNo[11] = {};    // of the last on-the-fly assembly of the row
  char entryText[15] = {};     // a field's text when the cursor entered it
  char rowItem[15] = {};       // the row's item when the row editor started
  int32_t entered = 0;         // the page ran for this document
  int32_t firstRow = 0;        // the row editor ran once since the page started
};

// What one document window shares with its pages. Reset from the launch
// block at every window start; the per-document fields again at every
// document.
struct DocSession {
  TranKeyBlock launch{};       // tranno, mrno, cvno of the launch string
  char interfaceType = 0;      // byte 16 of "0Interface"
  char posted = 'N';           // 'Y': the footer is read-only and saving only checks
  char lastCheckNo[9] = {};    // advance-payment check number last used in the window
  uint8_t lastLineKind = 0;    // line kind of the last item resolved
  int32_t kind = 0;
  int32_t serviceLayout = 0;   // invoices under system option 12
  int32_t docFlag1 = 0;        // per-document flags of the header and lines pages
  int32_t docFlag2 = 0;        // the lines page ran for the document
  int32_t fromOrder = 0;       // a receiving started from a purchase order
  int32_t docFlag4 = 0;
  int32_t existingLoaded = 0;  // the header page loaded a stored document
  int32_t openedStored = 0;    // this document was opened from file, not begun here
  int32_t periodIndex = -1;    // of the loaded document, for deletion
  int32_t yearSlot = 2;        // 2 this fiscal year, 4 next
  int32_t freightTaxable = 0;
  int32_t creditRecheck = 0;
  int32_t pastDueRecheck = 0;
  double storedBalance = 0;    // netToPay of the document as it was read
  FileSet files;               // the document file set, opened once per window
  int32_t docWord = 0;         // per-document word cleared by the page loop
  int32_t periodStart = 0;
  int32_t periodEnd = 0;
  PeriodsRec periods{};
  BillingSettings billing{};
  int32_t printCopies = 0;     // -1 under system option 13; the pass while printing, then 1
  char numberingFlag = 0;      // byte 6 of the kind's "0TransInfo" entry
  InterfacePref interface{};
  TagBiPoHeader header{};
  TagCustVend historyWork{};   // handed to the customer and vendor history writer
  TagBiPoDetail line{};
  TagOpenInvoice openItem{};
  char receivingOpenItem = 0;
  AuditLog* log = nullptr;
  ENTITY_TYPE auditEntity = kEntityNone;
  int16_t auditOp = -1;        // -1: no change pending
  PriceCtx price;
  int visibleLines = 0;        // document lines the grid shows
  uint32_t headerPosition = 0; // of the header stored by the header page
  DocLinesState lines;
  // What the footer hands to saving: the key, the field the cursor is on and
  // the tax as the field shows it.
  int32_t footerKey = 0;
  int32_t footerField = 0;
  double footerTax = 0;
  // Opened on first need and kept while the window is open: the item
  // message rows, and products of their own for line weights (the set's
  // handle keeps the row's place and lock).
  FileHandle itemMsgs;
  FileHandle weightProducts;
  // The ledger the window's saves post through, its files kept open.
  DocPostLedger ledger;
  // Stored lines as they were before the header page re-priced them for a
  // new customer; taken back unless the header is stored.
  std::vector<TagBiPoDetail> promoKept;
  // The signed-on user's rights as read for this document: 0 not read, 1
  // held, 2 not held; slot 0 whether security is off (1) or on (2).
  std::vector<uint8_t> rights;
  // Whether security is on, kept from one document to the next while the
  // settings file's change stamp stands (read afresh once it moves).
  PrefKept<TagSystemPref> securitySettings;
  SecurityMemo securityMemo;

  // Clears every per-document field and the posted mark.
  void DocumentReset();
  // Whether the signed-on user holds the right; read once a document, as
  // rights change only from the security screens, never within an entry.
  bool HasRight(int right);
  bool SecurityOn();
  // The kept handles, 0 when the file cannot be opened (the callers then
  // open it themselves and say why).
  int16_t ItemMsgsHandle();
  int16_t WeightProductsHandle();
  // The kind's entry of "0TransInfo" (recurring invoices use the invoices').
  const TransInfoEntry& TransEntry() const;
};

// The pages of one document. Each gets the window's form; the lines page
// also the key that ended the header page. A page returns the key that
// ended it. A page not built yet says so and returns Esc.
struct DocPages {
  int32_t (*header)(TagForm* form);
  int32_t (*lines)(TagForm* form, int32_t headerKey);
  int32_t (*footer)(TagForm* form);
};
const DocPages& DocPagesBuilt();

struct DocHeaderState;
struct DocRowEdit;

// The window's controller: its form (window, keys) and the session.
struct DocWindow : PkFormController {
  TagForm form{};
  DocSession session;
  const DocPages* pages = nullptr;
  DocFormEngine* engine = nullptr;
  bool switchedFromInvoices = false;
  DocHeaderState* headerPage = nullptr;  // while the header page runs
  std::vector<FieldTableEntry>* footerFields = nullptr;  // the footer page's table while it runs
  DocRowEdit* rowEdit = nullptr;                          // while the lines page edits a row
  // The header page's type-ahead lookups, made once a window: their columns
  // come from the dictionary.
  std::shared_ptr<struct DocHeaderLookups> headerLookups;
  // The row editor's keys as first bound, for the kind and the delete right
  // they were bound with: every row of the window binds the same.
  std::shared_ptr<PkKeyTable> rowKeys;
  int rowKeysKind = -1;
  int rowKeysDelete = -1;
  // The footer page's keys the same way, for what they were bound with.
  std::shared_ptr<PkKeyTable> footerKeys;
  int footerKeysFor = -1;
};

// What a session runs with beside the built pages and form printer (tests
// hand their own).
struct DocEntryParts {
  const DocPages* pages = nullptr;  // null: DocPagesBuilt()
  DocFormEngine* engine = nullptr;  // null: the built form printer
};

// Commands 220, 221, 222, 230, 233, 234 and 238: a window of documents of
// the kind. params (may be null) is a launch string of "tranno", "mrno" and
// "cvno"; a blank one is not read. The session's result.
int DocEntryRun(int kind, const char* params);
// The document window's launch block: the transaction block of the launch
// string's "tranno", "mrno" and "cvno".
using DocParamBlock = TranKeyBlock;
// The launch block of a launch string (zero when it is null or blank).
DocParamBlock DocLaunchParse(const char* params);
// 1, or 0 when the window could not be opened.
int DocEntrySession(int kind, const DocParamBlock& launch, const DocEntryParts& parts = {});
// The 21 files of the kind in slot order; true when all are open.
bool DocFileSetOpen(int kind, FileSet* files);
// "0Interface", the billing settings, "0Periods" and "0TransInfo", the
// numbering flag, print copies and the service layout. true when all were read.
bool DocPrefsLoad(DocSession* session);
// One document through its pages; the key that ended it.
int32_t DocPageLoop(DocWindow* window);
// F7: prints the current document and marks it printed. true when printed
// and marked; notStarted, when given, tells a job that never began (left in
// the layout box, or its output refused).
bool DocPrintCurrent(DocWindow* window, bool* notStarted = nullptr);

// The header written over the one the handle read, without a lock; one
// changed elsewhere since is read again by its key with a no-wait lock and
// written once more. The record manager's status; nothing is shown.
int16_t DocHeaderWrite(int16_t headerHandle, TagBiPoHeader* header);
// DocHeaderWrite with a failure shown on the kind's header file. true when
// written.
bool DocHeaderUpdate(int16_t headerHandle, TagBiPoHeader* header, int headerFile);

// Footer fields the saving reads the cursor's place from.
inline constexpr int kFooterFieldFreight = 2;
inline constexpr int kFooterFieldTax = 3;
inline constexpr int kFooterFieldAdvance = 6;
inline constexpr int kMsgPostedTaxChanged = 577;

// F10 and F7 of the footer, and its exits with other keys (only the totals
// are taken then): 1 the footer closes with its key, 32 it stays.
int32_t DocSavePost(TagForm* form);
// The credit check of the session's invoice for the customer of its header,
// by the company's "0System" settings: 1 it may go on, 0 refused, -1 the
// settings could not be read.
int DocSessionCreditCheck(DocSession* session, bool onSave);
// The footer's totals: total and net to pay from the header's parts.
void DocFooterTotalsCompute(TagBiPoHeader* header);

// Document lines the window's grid shows: half its rows, an odd row left over.
int DocVisibleLines(const PkWindowBlock* window);

// What a page changes of the window's form while it runs (key table and
// routines), put back when the page ends.
class DocFormKept {
 public:
  explicit DocFormKept(TagForm* form)
      : form_(form),
        keys_(form->keys),
        leave_(form->leaveRoutine),
        start_(form->startRoutine),
        refuse_(form->refuseRoutine),
        redraw_(form->redrawRoutine) {}
  DocFormKept(const DocFormKept&) = delete;
  DocFormKept& operator=(const DocFormKept&) = delete;
  // The window's keys and routines back, its key bar shown again.
  void Restore() {
    form_->keys = keys_;
    form_->leaveRoutine = leave_;
    form_->startRoutine = start_;
    form_->refuseRoutine = refuse_;
    form_->redrawRoutine = redraw_;
    PkKeyBarShow(&form_->keys);
  }

 private:
  TagForm* form_;
  PkKeyTable keys_;
  PkRoutine leave_, start_, refuse_, redraw_;
};

// The document window of a page's form; null when the form is none.
inline DocWindow* DocWindowOf(const TagForm* form) { return PkController<DocWindow>(form); }
