// The lines page of the document window: a grid of the document's lines in
// which each visit of a row is one run of the row editor, a form of nine
// fields placed over that row. The item field decides what the line is; the
// quantity, price, discount and amount fields keep the line, the product's
// stock and the header's totals current as they are typed.
#pragma once
#include <cstdint>
#include <vector>

#include "docs/doc_session.h"
#include "panelkit/panelkit.h"
#include "records/bipocode_record.h"
#include "records/doc_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"

inline constexpr int kMsgItemBlank = 21;              // an item is needed on the row
inline constexpr int kMsgPurchaseNonInventory = 8922;  // a non-inventory product on a purchase document
inline constexpr int kMsgChoiceNotService = 179;      // the list chose a service where a product fits, or back
inline constexpr int kMsgChoiceWrongKind = 181;       // a maintenance choice that does not fit the line
inline constexpr int kMsgPurchaseService = 8923;      // a service on a purchase document
inline constexpr int kMsgQtyUnitsTooMany = 8924;      // the units after the point are not below the fraction
inline constexpr int kMsgFirstRowEmpty = 8925;        // F10 on the first row of a document without lines
inline constexpr int kMsgPostedNoChange = 585;        // a change on a posted document
inline constexpr int kMsgLookupPurchase = 8926;       // F5: which list (purchase kinds)
inline constexpr int kMsgLookupBilling = 8927;        // F5: which list (billing kinds)
inline constexpr int kMsgEditPurchase = 8928;         // F8: which maintenance screen (purchase kinds)
inline constexpr int kMsgEditBilling = 1257;          // F8: which maintenance screen (billing kinds)
inline constexpr int kMsgLineWarehouse = 1687;        // the product's warehouse is closed to the user

// The fields of a row. Row 0 of a line holds the item and its description,
// row 1 the numbers.
enum DocLineField : int {
  kLfItem = 1,
  kLfDescription,  // products and services: 30 characters
  kLfText,         // code, text, message and hidden lines: 40 characters
  kLfOrdered,
  kLfShipped,
  kLfBackOrdered,
  kLfPrice,
  kLfDiscount,
  kLfAmount,
  kLfCount = kLfAmount
};

// The key a row editor ends with to start again on the current row (the
// row moved under it).
inline constexpr int32_t kDocKeyRowRestart = 0x7F01;

// The buffers of one run of the row editor.
struct DocRowEdit {
  std::vector<FieldTableEntry> fields;  // the nine fields placed on the current row
  TagBiPoDetail line{};                 // the line being edited
  TagBiPoDetail before{};               // the line as it was before the current change
  TagProduct product{};                 // the item (a service in product form); empty until checked
  // The stock product as its item check read it under the row's lock, so
  // what the file holds until a lock is let go or another screen runs;
  // empty otherwise. Lines are weighed by it instead of reading it again.
  TagProduct held{};
  TagBiPoDetail orderLine{};            // the purchase-order line a receiving line receives
  BiPoCodeRec code{};                   // the code of a code line
  MessageCodeRec message{};             // the message of a message line
  uint8_t savedModes[kLfCount + 1] = {};  // the field modes when the row was started
  bool protectedField[kLfCount + 1] = {};  // closed by the line's kind
};

// The page: the key that ends it (F10 on to the footer, Up back to the
// header, F6 the document was deleted, F7 quotes print, Esc quotes and posted
// documents leave), or 1 when a receiving's opening recomputation fails.
int32_t DocLinesPage(TagForm* form, int32_t entryKey);
// One visit of the current row: its last key, 0 when the form could not start.
int32_t DocLinesRowEdit(DocWindow* w, int32_t entryKey);
// The header's totals taken again from the document's lines on file (freight
// and advance kept, a taxable freight in the first tax's base). 0, or the
// failure's status (reported).
int DocTotalsFromLines(DocSession& s);
// A stored document's header whose totals no longer follow its lines on
// file (a run that ended after a row was written and before the save) takes
// them from the lines. true when it changed; one that agrees is left whole.
bool DocStoredTotalsRetake(DocSession& s);

// Grid rows a grid of the height shows: a line takes two rows, and no more
// rows than the page keeps positions for.
int DocLinesVisibleOf(int gridRows);
// The document's lines from the first shown line on into the rows' positions.
// The record manager's status of a failure (reported), else 0.
int DocLinesLoad(DocSession& s);
// The last lines into the rows, the row after the last line current, the
// next line number after the last. 0, or the failure's status (reported).
int DocLinesGoToEnd(DocSession& s);
// The LineNo just below lineNo, or lineNo itself when none is.
int32_t DocLinePrevious(DocSession& s, int32_t lineNo);
// The line of a row: read by its position, or empty (false) when the row has
// none or the read failed (reported).
bool DocRowLineRead(DocSession& s, int row, TagBiPoDetail* line);
// Draws every visible row from the file.
void DocLinesDrawAll(DocWindow* w);

// The product a line of the row may be weighed by: null when none is held.
inline const TagProduct* DocRowHeld(const DocRowEdit& r) { return r.held.code[0] != '\0' ? &r.held : nullptr; }

// Field states of the row by the line's kind.
void DocRowFieldStates(DocWindow* w, uint8_t lineKind);
// The line into the row's fields and the grid; the fields into the line.
void DocRowShow(DocWindow* w, TagBiPoDetail* line);
void DocRowRead(DocWindow* w, TagBiPoDetail* line);
// Whether the row holds a stored line.
bool DocRowStored(const DocSession& s);
// The exit of the field under the cursor, run for a key that saves or
// deletes the row from it (the item field's own check is the key's to run):
// its result, 0 when it has none.
int32_t DocRowFieldFinish(TagForm* form);

// The item field's exit: 0 accept, 1 accept and leave the row, 32 refuse.
int32_t DocLineItemCheck(TagForm* form);
// The line filled by the kind the item resolved to: 0, or 32 refused.
int32_t DocLineFill(TagForm* form, int kindFound);
// F5, F8 and Alt+P: 64 when nothing was chosen, else the item check's result.
int32_t DocLineLookupMenu(TagForm* form);
int32_t DocLineEditItemMenu(TagForm* form);
int32_t DocLineSubstitute(TagForm* form);

// The row keys: saving, deletion, serial numbers, on-the-fly assemblies,
// line insertion and re-ordering from the history. DocLineSave: the row's line written with its product, order
// line and kit or message lines in one transaction (1 the row is done, leave
// it with the key), 32 the row stays as typed.
int32_t DocLineSave(TagForm* form);
int32_t DocLineDelete(TagForm* form);      // Shift+F6
int32_t DocDocumentDeleteKey(TagForm* form);  // F6
int32_t DocLineSerialKey(TagForm* form);      // F9
int32_t DocLineAssemblyKey(TagForm* form);    // Shift+F5
int32_t DocLineInsertKey(TagForm* form);      // Shift+F7
// An empty line (kind 0) put in before the current row, the row editor then
// starting again on it; on the empty row after the last line nothing is put
// in (typing there appends). kPkEnd, or kPkStay when nothing was put in.
int32_t DocLineInsert(DocWindow* w);
// The insertion itself, the row editor going on: the new line's number; 0
// when nothing was put in (no stored line on the row, or the move was
// refused), the grid as it was; -1 when writing the line failed (reported),
// the rows loaded again from the file.
int32_t DocLineInsertBefore(DocWindow* w);
// The number for a line between previous (-1: none) and current; when none
// is free the lines from current on move up by 5 and current is given. 0
// when the move was refused or failed (reported; no line moved).
int32_t DocLineNumberBetween(DocSession& s, int32_t previous, int32_t current);
// Moves the document's lines from current on up by 5, last first, in one
// transaction; the next line number becomes the old last + 10. 0, or the
// status (reported) when refused or failed, with no line moved.
int DocLinesShiftUp(DocSession& s, int32_t current);
// Alt+H on invoices and sales returns: a line of the customer's earlier
// invoices, chosen from a list, put in as a new line (above the current row
// when that holds an item) with the quantity, price and discount it had.
int32_t DocLinesReorder(TagForm* form);

// The exits of the ordered quantity (field 4) and of the price or discount
// field given (7 or 8), for keys that fill those fields themselves.
int32_t DocLineOrderedExit(TagForm* form);
int32_t DocLinePriceExit(TagForm* form, int field);
