// The header page of the document window: its field layouts by kind and the
// state the page keeps beside the session while a document is in entry.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"
#include "records/altaddress_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/terms_record.h"

inline constexpr int kDocHeaderFields = 26;       // the shared layout
inline constexpr int kDocRecurringFields = 17;    // the recurring invoice's
inline constexpr int kDocRightDeleteBilling = 195;
inline constexpr int kDocRightDeletePurchase = 241;
inline constexpr int kDocRightTaxBilling = 234;
inline constexpr int kDocRightTaxPurchase = 240;

// Field numbers of the shared layout.
enum DocHeaderField : int {
  kHfNumber = 1, kHfReceipt, kHfDate, kHfStatus, kHfParty, kHfName, kHfContact, kHfAddress1, kHfAddress2,
  kHfCity, kHfState, kHfZip, kHfCountry, kHfShipToMode, kHfOnAccount, kHfTaxCode, kHfTaxRate, kHfTerms,
  kHfTermsDesc, kHfDiscountDate, kHfDueDate, kHfYourRef, kHfShipVia, kHfOurRef, kHfFob, kHfSalesPerson
};
// The recurring layout's own fields past 13.
enum DocRecurringField : int { kRfYourRef = 14, kRfShipVia, kRfOurRef, kRfFob };

// What the header page keeps for the document in entry.
struct DocHeaderState {
  FieldTableEntry fields[kDocHeaderFields + 1]{};
  bool firstEntry = true;
  bool receiptChosen = false;
  char textOnEntry[256] = {};
  int32_t receiptOnEntry = 0;
  int32_t workingDate = 0;
  bool deleteRight = false;
  char priceLevel = 'N';
  char onAccountCopy = 'Y';
  char viewOnly = 'N';
  TagCustVend party{};        // the customer or vendor last read for field 5
  TermsRec terms{};           // the terms last read for field 18
  AltAddressRec partyAddress{};    // the customer's or vendor's alternate address last read
  AltAddressRec companyAddress{};  // the company's
};

// The kind's field table (the recurring one for kind 7) with help ids, flags
// and modes, ended by an empty entry; the purchase order's ends after 25 and
// the receiving's and purchase return's hold 1 to 25. Routines are left for
// the page to attach. The number of fields.
int DocHeaderLayout(int kind, FieldTableEntry* out);
// The field on which Enter completes the header.
int DocHeaderLastField(int kind);

// The header page of the window's form: the key that ended it (F10 on to the
// lines page, Esc, F6, F7, Alt+Q), Esc when it cannot be set up.
int32_t DocHeaderPage(TagForm* form);
