// Shipping back orders: each run of listed back orders of one customer
// becomes one new invoice with a line per shipped quantity, written whole
// or not at all (header, lines, committed stock, the back orders lowered,
// open item, history, salesperson totals, GL and the active period in one
// record-manager transaction). The header routines are shared by the other
// invoices made without the document window.
#pragma once
#include <cstdint>
#include <vector>

#include "records/backorder_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"

// The command's file set, in this slot order.
enum BackOrderSlot {
  kBoProducts,
  kBoCustomers,
  kBoHeaders,
  kBoLines,
  kBoTerms,
  kBoTax,
  kBoBackOrders,
  kBoOpenItems,
  kBoAddresses,
  kBoPriceBreaks,
  kBoGnrl,
  kBoMessages,
  kBoSalesPersons,
  kBoServices,
  kBoSlotCount
};

inline constexpr int kMsgNothingToShip = 647;
inline constexpr int kMsgInvoiceNumberUsed = 587;
inline constexpr int kMsgBackOrderTaxMissing = 7902;
inline constexpr int kMsgBackOrderTermsMissing = 7702;
inline constexpr int kMsgBackOrderProductMissing = 7502;
inline constexpr int kMsgBackOrderCustomerMissing = 71;
// Numbers typed for the invoices of one run go round after this.
inline constexpr int32_t kBackOrderNumberWrap = 99999999;

// One listed back order: where it is on file and what the user ships now.
struct BackOrderPick {
  uint32_t position = 0;
  double qtyToShip = 0;  // single units
  double qtyLeft = 0;    // still owed after this shipment
  int32_t sellFraction = 1;
};

// What one generation needs beside the list.
struct BackOrderRequest {
  int32_t invoiceDate = 0;
  int32_t periodNumber = 0;   // of the invoice date's period
  char numbering = 'N';       // 'Y': numbers from firstNumber on, else the invoice counter
  char firstNumber[11] = {};  // as typed
  char interfaceType = 0;     // 'C': departments from the customer
  char costing = 'A';         // 'A' average, 'L' last, else standard cost
};

// How a generation ended: every invoice written, or stopped (a refusal or a
// failure, reported) after `invoices` whole invoices.
struct BackOrderOutcome {
  int invoices = 0;
  bool stopped = false;
};

// The invoice number of a typed run: the first typed, right-aligned; later
// ones the counter, which goes round to 1 at kBackOrderNumberWrap.
// *counter is the number the next invoice takes.
void BackOrderNumberTake(int index, const char* typed, int32_t* counter, char* number);

// Empty footer lines take the default message ('Y' on key 2 of ZORMSGS);
// nothing is read when one of the first three holds text. 0, or 1 after a
// read error (reported).
int InvoiceDefaultMsgLines(int16_t messages, TagBiPoHeader* header);

// 'I', "BACK ORDER" and the date as the references, the default message,
// inserted and read back. Refused (message 587) when the number is on file.
bool BackOrderInvoiceHeaderInsert(int16_t messages, int16_t invoices, TagBiPoHeader* header);

// One invoice line of quantity from the back order, numbered *nextLine
// (which goes up by one), computed and inserted into *line. True when
// inserted.
bool BackOrderInvoiceLineInsert(int16_t lines, const char* department, double quantity, double unitCost,
                                const TagBiPoHeader& header, TagBiPoDetail* line, const TagProduct& product,
                                const TagCustVend& customer, const BackOrderRec& backOrder, const TagTax& tax,
                                int32_t* nextLine);

// Writes the invoices of the picks with a quantity to ship, in list order,
// one per run of equal customers. *nextLine runs on across the invoices.
BackOrderOutcome BackOrderInvoicesWrite(const int16_t* handles, const BackOrderRequest& request,
                                        const std::vector<BackOrderPick>& picks, int32_t* nextLine);
