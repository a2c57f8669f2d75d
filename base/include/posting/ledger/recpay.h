// Receivables and payables transactions as their entry screen writes them:
// the open item a header stands for, the first write of a header with its
// number, open item, history and lines, the rewrite at each save and the
// deletion, the payables lines taken from receivings and returns, and the
// ledger and register updates after a save.
//
// Every write here lands whole or not at all: the first write is one
// record-manager transaction of its own; the save and the deletion run inside
// the caller's. Failures are reported through MsgDbError, which holds them
// until the transaction has ended; nothing here waits on a key.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "records/terms_record.h"

class AuditLog;

// Handle slots of the entry screen's file set.
inline constexpr int kRecPaySlotHeader = 0;
inline constexpr int kRecPaySlotLines = 1;
inline constexpr int kRecPaySlotAccounts = 2;
inline constexpr int kRecPaySlotJournals = 3;
inline constexpr int kRecPaySlotOpenItems = 4;
inline constexpr int kRecPaySlotCustVend = 5;
inline constexpr int kRecPaySlotTerms = 6;
inline constexpr int kRecPaySlotSalesPersons = 7;
inline constexpr int kRecPaySlotGnrl = 8;
inline constexpr int kRecPaySlotOIHeaders = 9;
inline constexpr int kRecPaySlotDocs = 10;
inline constexpr int kRecPaySlotCount = 11;

// Answers of the writers beside record-manager statuses.
inline constexpr int kRecPayNoNumber = -271;     // no next transaction number (message 271 shown)
inline constexpr int kRecPayNoDocument = -1785;  // no eligible receiving or return (message 1785 shown)
inline constexpr int kRecPayLedgerKept = -1817;  // the ledger entry of a deletion could not be removed

// The files of one ledger, all open.
struct RecPayFiles {
  bool receivables = true;
  int16_t header = -1, lines = -1, openItems = -1, custVend = -1, gnrl = -1, docs = -1;
  int headerFile = 0, lineFile = 0, openItemFile = 0;
};

// The data files of the ledger in slot order (kRecPaySlot...).
ZORBASE_API void RecPayFileNumbers(bool receivables, int out[kRecPaySlotCount]);
ZORBASE_API RecPayFiles RecPayFilesOf(bool receivables, const int16_t* handles);

// "AR" or "AP" blank-filled to the journal code's width.
ZORBASE_API void RecPayJournalCode(bool receivables, char out[kJournalCodeSize]);

// The open item a header stands for (amount 0; the caller sets it).
TagOpenInvoice RecPayOpenItemOf(const TagRecPayHeader& h, int openItemFile);

// The next number of counter 8 (receivables) or 9 (payables), 10 characters
// right-aligned; reserve 0 only peeks. False when there is none.
ZORBASE_API bool RecPayNumberNext(bool receivables, int16_t gnrl, bool reserve, char number[kTransNumberSize]);

// The control account of the customer or vendor: its own account, or the
// receivables or payables interface account when that is blank.
ZORBASE_API void RecPayControlAccount(bool receivables, const TagCustVend& cv, const char* interfaceAccount,
                                      char out[11]);

// The receiving (isReturn false) or purchase return of that number that
// lines may be taken from: accrual flag 'N', not deleted; the first of them
// must be the vendor's. 0 with it in *doc; kKeyNotFound when there is none
// (nothing shown); another status is reported on the documents file.
ZORBASE_API int RecPayDocumentFind(int16_t docs, bool isReturn, const char* number, const char* vendor,
                                   TagBiPoHeader* doc);

// Where the lines of a new header come from.
struct RecPayLinesSource {
  const char* controlAccount = nullptr;  // 10 characters
  const char* defaultAccount = nullptr;  // the customer's or vendor's default account; blank: no line 5
  const char* name = nullptr;            // the customer's or vendor's name
  bool fromDocuments = false;            // payables: from the receivings or returns named
  bool isReturn = false;
  const char* docNumber = nullptr;       // 10 characters as searched
};

// The first write of a new header, in one transaction: the number reserved,
// the open item (amount 0) with its invoice header and history, the header,
// and the control and default lines or the lines of the documents. On
// success h carries the number, the open item's id (and, from documents, the
// total) and description the control line's text (25 bytes); on failure
// nothing is kept, the counter included. 0, kRecPayNoNumber,
// kRecPayNoDocument or a status (reported).
ZORBASE_API int RecPayHeaderCreate(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv,
                                   const RecPayLinesSource& source, char* description);

// A header on file accepted again: its open item rewritten from it (with the
// history moved along) and the header updated, in one transaction. 0 or a
// status (reported). h->invoiceAmount takes the item's amount.
ZORBASE_API int RecPayHeaderRewrite(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv);

// Inside the caller's transaction: the save (remove false) rewrites the open
// item with the control line's amount, its history and the audited header;
// the deletion removes the open item and its history, the ledger entry made
// from the transaction, and writes the header marked deleted. The ledger key
// and the open item's id come from the header on file. 0, kRecPayLedgerKept
// or a status (reported). h is left as written.
ZORBASE_API int RecPayHeaderSave(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv, bool remove,
                                 AuditLog* audit, int auditType);

// Register entries and the on-line ledger entry of a saved transaction.
ZORBASE_API bool RecPayRegisterUpdate(TagRecPayHeader* h, bool receivables);
ZORBASE_API bool RecPayLedgerUpdate(TagRecPayHeader* h, bool receivables);

// Customer (receivables) or vendor history kept open for the screen's run.
ZORBASE_API int RecPayHistoryOpen(bool receivables);
ZORBASE_API void RecPayHistoryClose();

// The time-billing link of the entry screen: its slips (kind 1) follow the
// transactions while the link is active.
struct RecPaySlipLink {
  bool active = false;  // the link is active for the company and connected
  bool slip = false;    // a slip exists for the transaction on screen
};

// Resets the link and, for payables, initialises it (false: the command
// ends); an active link is connected (false when it cannot be, with nothing
// left open).
ZORBASE_API bool RecPayLinkOpen(bool receivables, RecPaySlipLink* link);
ZORBASE_API void RecPayLinkClose(RecPaySlipLink* link);
// Whether the transaction has a slip (noted in link->slip).
ZORBASE_API void RecPayLinkRead(RecPaySlipLink* link, const TagRecPayHeader& h);
// The slip after a write of the header: create asks for one, remove is the
// deletion of the transaction. Nothing while the link is not active.
ZORBASE_API void RecPayLinkWrite(RecPaySlipLink* link, TagRecPayHeader* h, bool create, bool remove);

// Due and discount dates and the discount of the terms for an invoice of
// date and amount.
ZORBASE_API void RecPayTermsDates(const TermsRec& terms, int32_t date, double amount, int32_t* due,
                                  int32_t* discountDate, double* discount);
