/*
 * Fills invoice headers and creates open items from records the caller has already read. The
 * customer step sets party, addresses and codes, and the terms step derives dates from the
 * header's document date and discountable total, so both must be set before it. The open item is
 * built last from the header's party, references and final totals, and its record id is kept in
 * the header.
 */
#include "docs/doc_genheader.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "docs/doc_guards.h"
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "posting/documents/salesterms.h"
#include "posting/openitems/oihelpers.h"
#include "records/altaddress_record.h"
#include "records/openinvoice_record.h"

namespace {

template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  // A source longer than its target fails to compile. With a shorter one, the target's remaining
  // bytes are left as they were.
  static_assert(N >= M);
  std::memcpy(to, from, M);
}

// Leaves a text of one space rather than an empty one, with zeros behind it.
template <size_t N>
void SingleBlank(char (&to)[N]) {
  std::memset(to, 0, N);
  to[0] = ' ';
}

// The customer's default ship-to address; false when there is none.
bool DefaultShipTo(int16_t addressHandle, const char* code, AltAddressRec* address) {
  // A handle of 0 or less means there is no address file to read and counts as no default address.
  if (addressHandle <= 0) return false;
  // The key is the owner code at its full field width, then the default marker, so the marker's
  // place does not depend on the code's length.
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code, sizeof address->ownerCode);
  key[sizeof address->ownerCode] = kAltAddressDefault;
  const int st = NxRead(nx::kOpGetEqual, addressHandle, key, address, sizeof *address);
  if (st != 0 && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kCustAddressFile, 0);
  return st == 0;
}

}  // namespace

int DocHeaderSetCustomer(int16_t addressHandle, const TagCustVend* customer, const TagBiPoHeader* source,
                         TagBiPoHeader* header) {
  AltAddressRec address{};
  if (DefaultShipTo(addressHandle, customer->code, &address)) {
    header->shipTo = address.address;
    header->shipToMode = 'S';
  } else {
    // Only these five texts are set; whatever else shipTo holds stays as the caller passed it.
    SingleBlank(header->shipTo.contact);
    SingleBlank(header->shipTo.addressLine1);
    SingleBlank(header->shipTo.addressLine2);
    SingleBlank(header->shipTo.city);
    SingleBlank(header->shipTo.state);
    header->shipToMode = 'N';
  }
  CopyText(header->custVendCode, customer->code);
  SalesPersonCodeForm(header->salesPerson, FieldTextOf(customer->salesPersonCode, sizeof customer->salesPersonCode));
  header->billTo = source != nullptr ? source->billTo : customer->address;
  CopyText(header->tax1.code, customer->taxCode);
  TermsCodeCopy(header->termsCode, customer->termsCode);
  TermsCodeCopy(header->department, customer->departmentCode);
  return 1;
}

int DocHeaderSetTerms(const TermsRec* terms, TagBiPoHeader* header) {
  double discount = 0;
  // Only the two dates are kept; the discount amount that comes back is dropped.
  TermsDueDates(terms, header->docDate, header->taxableTotal2, &header->dueDate, &header->discountDate, &discount);
  CopyText(header->termsDesc, terms->description);
  return 0;
}

bool DocInsertOpenItem(int16_t gnrlHandle, int16_t openItemsHandle, int32_t docDate, int32_t discountDate,
                       int32_t dueDate, TagBiPoHeader* header, int kind, float discountPercent) {
  const DocKindInfo* info = DocKindInfoOf(kind);
  // An unknown kind is refused before anything is written, as it names no open-items file.
  if (info == nullptr) return false;
  TagOpenInvoice item{};
  CopyText(item.code, header->custVendCode);
  // The number as a user types it on a return's reference, as the window's save keeps it.
  OpenItemRefFromHeader(kind, item.invoiceNumber, header);
  CopyText(item.reference, header->docNumber);
  CopyText(item.salesperson, header->salesPerson);
  CopyText(item.reference2, header->yourRef);
  item.type = kOITypeInvoice;
  item.source = kOISourceBilling;
  item.kind = kOIKindInvoice;
  item.dueDate = dueDate;
  item.discountDate = discountDate;
  item.documentDate = docDate;
  item.amount2 = header->taxableTotal1;
  item.amount3 = header->costTotal;
  item.amount = header->netToPay;
  // A percentage of the discountable total: 2 percent of 150.00 gives 3.00.
  item.discountAvailable = discountPercent / 100.0 * header->taxableTotal2;
  item.origin = kOIOriginDocument;
  item.documentRecord = header->receiptNumber;
  if (OpenInvInsert(nx::kOpInsert, gnrlHandle, openItemsHandle, info->openItemsFile, &item, nullptr) != 0)
    return false;
  // Taken only after a successful insert; on failure the header keeps the id it had.
  header->openItemId = item.recordId;
  return true;
}
