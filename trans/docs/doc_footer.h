// The footer page of a document: the totals strip turned into input fields
// (tax and freight, an invoice's advance payment and its reference), saving
// with F10 and F7, deleting with F6, and the pop-ups of the advance
// payment's bank account, the footer text and the shipment weight.
#pragma once
#include <cstdint>

#include "docs/doc_session.h"
#include "panelkit/panelkit.h"

inline constexpr int kMsgFreightNegative = 1771;
inline constexpr int kMsgFreightAccountMissing = 1773;
inline constexpr int kMsgFooterSaveOrDelete = 27501;
inline constexpr int kMsgFooterDeleteAsk = 12471;

// Rights of the footer's keys.
inline constexpr int kRightDeleteBilling = 195;
inline constexpr int kRightDeletePurchasing = 241;
inline constexpr int kRightTaxChange = 235;
inline constexpr int kRightAdvanceBank = 236;
inline constexpr int kRightAdvanceCheck = 237;

// The page on the window's form: the key that ended it (F10, F7, Esc, F6
// after a deletion, or Up); 0 when the page could not be built.
int32_t DocFooterPage(TagForm* form);

// Routines of the page; each receives the footer's form.
int32_t DocFooterShow(TagForm* form);
void DocFooterDisplay(TagForm* form);
void DocFooterRead(TagForm* form);
int32_t DocFooterTotals(TagForm* form);
int32_t DocFooterTaxExit(TagForm* form);
int32_t DocFooterFreightExit(TagForm* form);
int32_t DocFooterEscape(TagForm* form);
int32_t DocFooterDelete(TagForm* form);

// The advance payment's bank account and check number ("RSEditBank") and the
// footer text ("RSEditFooter"). Both change only the session's header.
int DocBankScreen(DocWindow* window);
int DocFooterTextScreen(DocWindow* window);

// A check number of digits right-aligned in 8; one holding a letter stays.
void DocCheckNumberAlign(char* number);
