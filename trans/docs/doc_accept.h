// The header page's checks of the customer or vendor, terms and tax code,
// the ship-to block and its sub-screen, and accepting the header: the header
// stored (a new one inserted and held locked, a stored one updated with its
// lines, open items' history, salesperson totals and periods together).
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"
#include "records/altaddress_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"

// Messages of the checks (the account check's by side: no account, an
// account not on file, a heading account).
inline constexpr int kMsgEntryNeeded = 21;
inline constexpr int kMsgCustomerUnknown = 71;
inline constexpr int kMsgVendorUnknown = 73;
inline constexpr int kMsgCashCustomer = 307;
inline constexpr int kMsgCashVendor = 309;
inline constexpr int kMsgRecurringTaken = 973;
inline constexpr int kMsgTermsUnknown = 8911;
inline constexpr int kMsgAddressSource = 8912;
inline constexpr int kMsgPayAccountMissing = 1761;
inline constexpr int kMsgTaxCodeNeeded = 43;
inline constexpr int kMsgTermsNeeded = 41;
inline constexpr int kMsgCustomerNoAccount = 1693;
inline constexpr int kMsgCustomerAccountUnknown = 1695;
inline constexpr int kMsgCustomerAccountHeading = 1697;
inline constexpr int kMsgVendorNoAccount = 1699;
inline constexpr int kMsgVendorAccountUnknown = 1701;
inline constexpr int kMsgVendorAccountHeading = 1703;
inline constexpr const char* kTextPromoRecalculated = "Promotional prices were recalculated.";

// Results of accepting the header beside kPkStay and kPkCursorPlaced.
inline constexpr int32_t kDocHeaderStored = kPkEnd;         // the page ends with F10
inline constexpr int32_t kDocHeaderRefused = kPkStartOver;  // the page shows a fresh header

// Exit check of field 5: 0, 32 or 128 (the cursor placed past the defaults).
int32_t DocPartyCheck(TagForm* form);
// F5 on field 5 after a record was chosen from the list (in the page's
// customer or vendor record): the defaults, then DocPartyCheck (0 → 64).
int32_t DocPartyChosen(TagForm* form);
// The record's ledger account is on file and no heading account; otherwise
// the side's message and false. Read through accounts when it is an open
// handle of the chart, else the chart is opened here.
bool DocPartyAccountCheck(const TagCustVend& record, bool customerSide, int16_t accounts = 0);
// A cash-only record is refused (307, 309); otherwise its message code is
// shown. true to go on.
bool DocPartyStatusCheck(TagForm* form);
// Exit check of field 18.
int32_t DocTermsCheck(TagForm* form);
// The terms of field 18 read and the dates recomputed: 0, or 32 when the
// code is not on file.
int32_t DocTermsApply(TagForm* form);
// The page's terms record shown; the dates recomputed when the date or code
// changed.
void DocTermsShow(TagForm* form);
// Exit check of field 16.
int32_t DocTaxCheck(TagForm* form);
// The header's first tax code and rate shown (not on the recurring page).
void DocTaxShow(TagForm* form);
// Every line of the stored document re-priced from the promotions of its
// customer, in one record-manager transaction, the header totals following.
// The number of lines whose price changed; -1 when a write failed (shown,
// nothing changed).
int DocPromoRecalc(TagForm* form);
struct DocSession;
// The lines re-priced since the header was last stored put back as they
// were, in one transaction, and the header totals in memory with them: the
// stored header still holds the totals of those lines. 0, or the failing
// status (shown; the lines stay re-priced).
int DocPromoTakeBack(DocSession* session);

// The header filled from the customer or vendor just read.
void DocPartyDefaults(TagForm* form);
// The owner's default address, read into the page's record of its side
// (the company's for the company key). true when found.
bool DocShipToDefaultFind(TagForm* form, const char* ownerCode);
// An alternate address into the header's ship-to block ('S').
void DocShipToTake(const AltAddressRec& record, TagBiPoHeader* header);
// Exit check of field 14.
int32_t DocShipToChoice(TagForm* form);
// The sub-screen's fields: the block's lines as plain text.
const FieldBindings& DocShipToFieldTable();
// The ship-to ('S') or remarks sub-screen over the page. 1 when its fields
// were taken, else 0.
int DocShipToScreen(TagForm* form);

// F10 of the header page: 1 stored, 128 a check placed the cursor, 2 a new
// header could not be inserted (the page shows an empty header), 32 stays.
int32_t DocHeaderAccept(TagForm* form);
// Stores the header: 1, 2 or 32.
int32_t DocHeaderStore(TagForm* form);
// Inserts a new header and holds it locked: 0, 2 or 32.
int32_t DocHeaderInsert(TagForm* form);

struct DocSession;
struct PostResult;
// The period of the date made the session's working period (orders, quotes
// and recurring invoices work in the working date's), or the periods'
// refusal shown: kPkGoOn or kPkStay.
int32_t DocWorkingPeriodCheck(DocSession* session, int32_t date);
struct PeriodInfo;
// PeriodInfoGet read through the session's open preferences file (an open
// and close of the file less, several times a document).
int DocPeriodInfo(const DocSession& session, unsigned flags, int32_t date, PeriodInfo* info);
// Inside the caller's transaction: a stored document's change of customer
// or vendor moves its open items' history to the new one. The status (0
// when there was nothing to move); the failing step in *result.
int DocPartyChangeApply(DocSession* session, PostResult* result);
