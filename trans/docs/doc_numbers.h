// The document-number field of the header page: a stored document opened,
// for change or (posted) for viewing, or a new one started with a number the
// system proposes or the user types.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"

inline constexpr int kMsgNumberLocked = 337;      // the number no longer changes once the lines were entered
inline constexpr int kMsgNumberNotFound = 339;
inline constexpr int kMsgNumberNeeded = 8903;
inline constexpr int kMsgWrongDocument = 597;     // a document of another kind chosen from the list
inline constexpr int kMsgReceiveOrder = 1487;
inline constexpr int kMsgWarehouseDocument = 1689;
inline constexpr int kMsgLaunchNotFound = 1717;
inline constexpr int kMsgOrderReceived = 8901;    // a purchase order already received

// Results of the checks beside kPkGoOn, kPkStay, kPkCursorPlaced.
inline constexpr int32_t kDocNumberViewOnly = kPkEnd;  // a posted document opened for viewing

// The type letter is not one the kind's page opens.
bool DocLetterForeign(int kind, char letter);

// A new document: the per-document marks cleared, the header and line set
// to their starting values, the empty header, grid and strip shown.
void DocNumberNew(TagForm* form);
// A header read with a lock (in the session) opened on the page. kPkGoOn,
// kDocNumberViewOnly, or kPkStay with field 1 blanked.
int32_t DocOpenStored(TagForm* form, bool launchedForParty);
// Automatic numbering: a blank number proposes the counter's next one
// without reserving it; a typed number must be on file.
int32_t DocNumberCheckAutomatic(TagForm* form);
// Free numbering: a typed number on file opens it, a new one starts a
// document under it.
int32_t DocNumberCheckFree(TagForm* form);
// The receiving page: a receiving found by its order's number and receipt
// number; with none, the order may be received now. Automatic numbering.
int32_t DocReceivingCheck(TagForm* form);
// The same under free numbering: a number neither received nor ordered
// starts a new receiving.
int32_t DocReceivingCheckFree(TagForm* form);
// Entry of field 1 (and of the last field): redraws the document once after
// the lines page, then remembers the field's text.
int32_t DocNumberEntry(TagForm* form);
// Asks whether to receive the order; true for Yes.
bool DocNumberQuestion();
