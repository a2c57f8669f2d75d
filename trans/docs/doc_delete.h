// Deleting a whole document: the stock check, its open items, salesperson
// totals, register entry and GL transaction taken back out, the header kept
// marked deleted (recurring invoices lose it), every line deleted with its
// stock effect undone, and the period let go inactive when no unposted
// document is left in it. Quotes are simply deleted with their lines.
#pragma once
#include <cstdint>

#include "core/auditlog.h"
#include "records/doc_record.h"

// The session's handles deletion works through (0: not open).
struct DocDeleteFiles {
  int16_t header = 0;
  int16_t detail = 0;
  int16_t services = 0;
  int16_t products = 0;
  int16_t openItems = 0;
  int16_t general = 0;
};

// The document of the session: its kind, the period and year slot it was
// loaded in, and how its header change is logged.
struct DocDeleteScope {
  int kind = 0;
  int yearSlot = 2;  // 2 this fiscal year, 4 next
  int32_t periodStart = 0;
  int32_t periodEnd = 0;
  AuditLog* log = nullptr;        // null: the header is written without an entry
  ENTITY_TYPE entity = kEntityNone;
  int* pendingAuditOp = nullptr;  // set to -1 once the header is written
};

// Deletes the document of *hdr as one record-manager transaction (joining
// the caller's): a refusal or any failure leaves every file as it was and is
// shown once. 0 when the document is gone (*hdr then holds the header as
// kept), 1 otherwise.
int DocDelete(const DocDeleteScope& scope, const DocDeleteFiles& files, TagBiPoHeader* hdr);

struct DocSession;
// The document in entry deleted through the window's files, working period
// and audit log. 0 when it is gone, else 1.
int DocDeleteCurrent(DocSession* session);
// The header and footer pages refuse Esc to a user while a new document with
// lines is unsaved; they end with it only when the input ends (a hang-up, a
// key script run dry). Such a document of a kind that posts holds its stock
// but has no ledger transaction or open item: with the on-line ledger on it
// is deleted, so the books never keep half a document (with the ledger off
// it stays, to be finished later). key: the key that ended the page.
void DocUnsavedDrop(DocSession* session, int32_t key);
// A quote's header and lines, together. 0 or 1.
int DocQuoteDelete(int16_t header, int16_t detail, const TagBiPoHeader* hdr);

// True when the document must stay: a stock line's product cannot be read,
// or a receiving or sales return takes more than is free of a normal
// product (message 347). The products read stay locked.
bool DocDeleteStockCheck(int kind, int16_t detail, int16_t products, const BiPoHeaderKey& key);
// Reverses the stored header's postings and writes it marked deleted (a
// recurring invoice's is deleted) into *kept. 0 or the failing status.
int DocHeaderRemove(const DocDeleteScope& scope, int16_t header, int16_t openItems, const BiPoHeaderKey& key,
                    TagBiPoHeader* kept);
// The document's open items and salesperson totals taken out. 0 or a status.
int DocOpenItemsReverse(int kind, int16_t openItems, const TagBiPoHeader* hdr);
// Kinds 2 to 5: when neither side's header file holds an unposted document
// dated in the period, the period goes inactive. 0 or the failing status.
int DocDeletePeriodCheck(int kind, int16_t header, int16_t general, int32_t periodStart, int32_t periodEnd);
// "DELETED" in the references, zero amounts and tax, no postings' keys.
void DocHeaderMarkDeleted(TagBiPoHeader* hdr);
