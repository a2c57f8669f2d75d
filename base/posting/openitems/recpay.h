// What a receivables or payables transaction makes of its header: the open
// item it owns, and the lines it is created with (the control line on the
// customer's or vendor's ledger account, the line on its default account,
// the lines taken from a receiving or purchase return).
#pragma once
#include <cstdint>

#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"

// The open item's status byte of a receivables or payables transaction.
inline constexpr char kRecPayOpenItemStatus = 'A';

// The open item's type letter and kind digit of a transaction type: 'C' and
// '3' for a credit memo, 'D' and '2' for a debit memo, 'I' and '1' otherwise.
char RecPayOpenItemType(char transType);
char RecPayOpenItemKind(char transType);
// The open item built afresh from the header. file: 5 (ZORAROP) or 2
// (ZORAPOP), which gives the precedence; controlAmount: the amount of the
// control line (0 when the item is first inserted). The record id is the
// header's (0 until the insert gives one).
TagOpenInvoice RecPayOpenItem(const TagRecPayHeader& header, int file, double controlAmount);

// The journal code of the lines: "AR" or "AP" blank-filled to 6.
GLTranKey RecPayLineKey(bool receivables, const TagRecPayHeader& header);
// The description of the created lines: the first 13 characters of the
// name, '-' and the invoice number (24 characters at most).
void RecPayLineDescription(const TagCustVend& party, const TagRecPayHeader& header, char (&out)[25]);
// Line 0 on the party's ledger account (offset 707), or when that is blank
// on the receivables (payables) interface account; side 'D', amount 0, the
// transaction date.
TagLedgerDetail RecPayControlLine(bool receivables, const TagRecPayHeader& header,
                                              const TagCustVend& party, const InterfacePref& iface);
// Line 5 on the party's default account (offset 29), side 'D', amount 0.
// False (and nothing built) when that account is blank.
bool RecPayDefaultLine(bool receivables, const TagRecPayHeader& header, const TagCustVend& party,
                                   TagLedgerDetail* line);
// Description of a line taken from a source document: "MR 1234567890-  3"
// for receipt 3 of a receiving, "PR 1234567890" for a purchase return
// (sequence < 0: none); blank-padded to 24.
void RecPaySourceDescription(bool receiving, const char* docNumber, int sequence, char (&out)[25]);
