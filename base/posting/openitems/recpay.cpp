/*
 * Turns the header of a receivables or payables transaction into the records that go with it: one
 * open item and the ledger lines it starts out with. Each record is built in a zeroed structure
 * and handed back, so storing it is left to the caller. The control line and the default line
 * share one builder, which takes its key and description from the functions further down, and they
 * differ in line number and account. Text from fixed-width fields is measured with a limit
 * throughout, because such a field may be full and have no terminator.
 */
#include "posting/openitems/recpay.h"

#include <cstdio>
#include <cstring>

#include "posting/openitems/oiheader.h"

namespace {

// Looks no further than the terminator or the field's end, so an empty field counts as blank and a
// full field without a terminator is read within its bounds.
bool Blank(const char* field, size_t size) {
  for (size_t i = 0; i < size && field[i]; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// Copies a fixed-width text field, at most size - 1 characters, zero after.
template <size_t To, size_t From>
void CopyField(char (&to)[To], const char (&from)[From]) {
  // Clearing first leaves no stray bytes behind a short text, which matters for records compared
  // or stored whole. The length is limited by the smaller field, and the last byte of the target
  // stays zero.
  std::memset(to, 0, To);
  const size_t n = strnlen(from, From < To ? From : To - 1);
  std::memcpy(to, from, n < To - 1 ? n : To - 1);
}

TagLedgerDetail CreatedLine(bool receivables, const TagRecPayHeader& header, const TagCustVend& party,
                            int16_t number, const char (&account)[11]) {
  TagLedgerDetail line{};
  const GLTranKey key = RecPayLineKey(receivables, header);
  // The journal code and transaction number sit at the front of a ledger line in the same layout
  // as the key, so one copy fills both. Moving fields in either record breaks this.
  std::memcpy(&line, &key, sizeof key);
  line.lineNumber = number;
  CopyField(line.account, account);
  RecPayLineDescription(party, header, line.description);
  line.side = kGLSideDebit;
  // The line starts at zero, and the amount is filled in later by whoever holds the line.
  line.amount = 0;
  line.date = header.transDate;
  return line;
}

}  // namespace

char RecPayOpenItemType(char transType) {
  if (transType == kRecPayCreditMemo) return kOITypeCreditMemo;
  if (transType == kRecPayDebitMemo) return kOITypeDebitMemo;
  return kOITypeInvoice;
}

char RecPayOpenItemKind(char transType) {
  if (transType == kRecPayCreditMemo) return kOIKindCreditMemo;
  if (transType == kRecPayDebitMemo) return kOIKindDebitMemo;
  return kOIKindInvoice;
}

// Built from nothing each time, so fields not set here are zero, and an item already stored loses
// whatever else it held if this one replaces it. The id comes from the header, which ties the new
// contents to the same stored item.
TagOpenInvoice RecPayOpenItem(const TagRecPayHeader& header, int file, double controlAmount) {
  TagOpenInvoice item{};
  CopyField(item.code, header.custVendCode);
  CopyField(item.invoiceNumber, header.invoiceNumber);
  CopyField(item.salesperson, header.salesOrType);
  CopyField(item.reference2, header.reference);
  item.type = RecPayOpenItemType(header.transType);
  item.source = kOISourceArAp;
  item.kind = RecPayOpenItemKind(header.transType);
  item.recordId = header.openItemId;
  item.dueDate = header.dueDate;
  item.discountDate = header.discountDate;
  item.documentDate = header.originalDate;
  // The rate's four bytes as they stand.
  static_assert(sizeof item.otherDate == sizeof header.discountRate);
  std::memcpy(&item.otherDate, &header.discountRate, sizeof item.otherDate);
  item.amount = controlAmount;
  item.discountAvailable = header.discountAvailable;
  CopyField(item.reference, header.transNumber);
  item.origin = kRecPayOpenItemStatus;
  // Comes after the kind is set, because the precedence is looked up from it.
  item.precedence = KyOIHeader::GetPrecedence(file, item.kind);
  return item;
}

GLTranKey RecPayLineKey(bool receivables, const TagRecPayHeader& header) {
  GLTranKey key{};
  std::snprintf(key.journalCode, sizeof key.journalCode, "%-*s", kJournalCodeChars, receivables ? "AR" : "AP");
  CopyField(key.transNumber, header.transNumber);
  return key;
}

void RecPayLineDescription(const TagCustVend& party, const TagRecPayHeader& header, char (&out)[25]) {
  char name[14] = {};
  // At most 13 characters of name, a dash and 10 of the invoice number make 24, which with the
  // terminator fills the 25 bytes exactly. "Riverside Garden" with invoice 1001 gives "Riverside
  // Gar-1001".
  std::memcpy(name, party.address.name, strnlen(party.address.name, 13));
  char invoice[11] = {};
  std::memcpy(invoice, header.invoiceNumber, strnlen(header.invoiceNumber, 10));
  std::memset(out, 0, sizeof out);
  std::snprintf(out, sizeof out, "%s-%s", name, invoice);
}

TagLedgerDetail RecPayControlLine(bool receivables, const TagRecPayHeader& header, const TagCustVend& party,
                                  const InterfacePref& iface) {
  // The reference is bound to the account chosen, not to a copy, so both sources must be 11-byte
  // arrays. The party's own account wins, and the interface account steps in only when that one is
  // blank.
  const char(&account)[11] = Blank(party.controlAccount, sizeof party.controlAccount)
                                 ? iface.accounts[receivables ? kIfaceReceivables : kIfacePayables]
                                 : party.controlAccount;
  return CreatedLine(receivables, header, party, kRecPayControlLine, account);
}

bool RecPayDefaultLine(bool receivables, const TagRecPayHeader& header, const TagCustVend& party,
                       TagLedgerDetail* line) {
  if (Blank(party.defaultAccount, sizeof party.defaultAccount)) return false;
  *line = CreatedLine(receivables, header, party, kRecPayDefaultLine, party.defaultAccount);
  return true;
}

void RecPaySourceDescription(bool receiving, const char* docNumber, int sequence, char (&out)[25]) {
  const char* kind = receiving ? "MR" : "PR";
  char text[64];
  // The sequence is used for a receiving only; a purchase return ignores it even when one is
  // passed.
  if (receiving && sequence >= 0) {
    char seq[16];
    std::snprintf(seq, sizeof seq, "%3d", sequence);
    std::snprintf(text, sizeof text, "%2.2s %10.10s-%3.3s", kind, docNumber ? docNumber : "", seq);
  } else {
    // A short document number is pushed to the right of its 10 places, so "AB12" gets six blanks
    // in front. This keeps the columns in line, and a null number leaves all ten blank.
    std::snprintf(text, sizeof text, "%2.2s %10.10s", kind, docNumber ? docNumber : "");
  }
  std::snprintf(out, sizeof out, "%-24.24s", text);
}
