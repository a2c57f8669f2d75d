// What saving a billing or purchasing document makes outside its own files:
// its open item (and an invoice's advance-payment item) with their
// open-invoice headers and history, the salesperson's period totals, the
// check-register entry and the on-line GL transaction.
#pragma once
#include <cstdint>
#include <memory>

#include "core/export.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"

class KyOIHeader;

inline constexpr int kMsgDocRegisterFailed = 1803;
inline constexpr int kMsgDocLedgerFailed = 1809;

// The receiving decision: 1 insert, 2 nothing, 3 update, 4 nothing, 5
// remove, 6 insert. Kinds other than receivings and purchase returns: 0.
int DocReceivingDecision(int kind, char loadedChoice, char choiceNow, bool hasOpenItem);

// The document's item (advance false) or an invoice's advance-payment item
// from the header. The fields set only on insert are left alone.
// termsDiscount: the percent of the document's payment terms. Returns 1.
int DocOpenItemFill(int kind, bool advance, const TagBiPoHeader* header, TagOpenInvoice* item,
                    float termsDiscount = 0);

// Reads the item by record number (the handle is on key 3), deletes it and
// takes it out of its open-invoice header. 0 (record number 0 does nothing)
// or the failing status, shown.
int DocOpenItemDelete(int fileId, int16_t handle, int32_t recordNumber, KyOIHeader* oih);

// The session's handles and state the posting works with.
struct DocPostScope {
  int kind = 0;
  int16_t header = 0;      // the kind's header file
  int16_t openItems = 0;   // its open-items file, on key 3
  int16_t parties = 0;     // customers or vendors
  int16_t salesPeople = 0;
  int16_t gnrl = 0;
  int16_t terms = 0;
  const PeriodsPref* periods = nullptr;
  bool hasOpenItem = false;  // worked out by the caller from the kind
  bool fromOrder = false;    // a receiving started from a purchase order
  char receivingMark = 0;    // onAccount when the receiving was loaded
};

// The open items, their history and the salesperson totals of the document,
// inside the caller's record-manager transaction. header's item keys and
// payAccount come back as they must be written; item holds the document's
// item. 0, or the status of a failure that must end the save (shown). A
// history or salesperson failure of one entry is shown and the work goes on.
ZORBASE_API int DocOpenItemsPost(const DocPostScope& scope, TagBiPoHeader* header, TagOpenInvoice* item);

// The ledger of a window's postings, kept while the window is open so that
// each save does not open its files again. Every posting starts it afresh:
// no lock held, key paths as opened, the on-line switch and the interface
// preferences read again.
class ZORBASE_API DocPostLedger {
 public:
  DocPostLedger();
  ~DocPostLedger();
  DocPostLedger(const DocPostLedger&) = delete;
  DocPostLedger& operator=(const DocPostLedger&) = delete;
  struct Kept;
  Kept* For(bool billing);

 private:
  std::unique_ptr<Kept> kept_;
};

// The check-register entry of an invoice's advance payment and the GL
// transaction of kinds 2 to 5, inside the caller's record-manager transaction
// that wrote the header; their keys come back in header. 0, or the message to
// show once the caller has rolled its transaction back: kMsgDocRegisterFailed
// or kMsgDocLedgerFailed. ledger null: one made for the call.
ZORBASE_API int DocRegisterLedgerPost(int kind, TagBiPoHeader* header, DocPostLedger* ledger = nullptr);

