// The header's tax code and the changes of a stored document's header that
// its lines follow: the tax-code check of the header page, a header tax
// block into a line's, and a changed date or first tax code carried to the
// lines, the products' period totals and the serial-number movements.
#pragma once
#include <cstdint>

#include "records/doc_record.h"
#include "records/serial_record.h"

inline constexpr int kMsgUnknownTaxCode = 8501;

// The document in entry's first tax code counts the freight in its base
// (1) or not (0). The header page sets it when it loads a document; the
// tax-code lookup keeps it current.
struct DocTaxState {
  int freightInBase = 0;
};

// The tax code on the tax-file handle into the header's first tax block:
// its code, the purchasing rate for kinds 1 to 3, the billing rate for the
// others; the freight goes into or out of the first tax base as the code's
// flag differs from the remembered one. Not found: kMsgUnknownTaxCode; another
// failure reported. The read's status; nothing changes unless it is 0.
int TaxCodeLookup(const char* code, int16_t taxHandle, int kind, TagBiPoHeader* header, DocTaxState* state);

// The check of the header page's tax-code field: 0 accepted (a recurring
// invoice takes any text, a blank field is accepted), 32 the cursor stays.
int DocTaxCodeCheck(const char* text, int16_t taxHandle, int kind, TagBiPoHeader* header, DocTaxState* state);

// A header tax block into a line's: code and rate, taxable as the item's
// flag ('Y', 'y' or 1). Returns 0.
int LineTaxBlockFill(char itemTaxable, const TagBiPoHeaderTax& from, TagBiPoDetailTax* to);

// The first record-manager failure of work done inside the caller's write
// transaction, kept to be shown once the transaction has ended.
struct DocWriteFailure {
  int status = 0;
  int operation = 0;
  int file = 0;
  // Keeps the first failure; returns status.
  int Note(int st, int op, int fileNumber);
  // Shows the failure kept, if any; returns its status.
  int Report() const;
};

// The handles of the document's files a header change writes through.
struct DocChangeFiles {
  int16_t header;
  int16_t lines;
  int16_t products;
};

// A stored document's changed header (in memory, not yet written) carried
// to its lines: a changed date moves the lines' period dates, their serial
// movements' dates and (receivings and purchase returns) the products'
// period totals; a changed first tax code retaxes the lines and the header's
// totals. Writes inside the caller's transaction, so that the header, lines,
// products and movements change together; nothing is shown there: a failure
// is kept in *failure for the caller to show after it ended the transaction
// (a failed first read of the stored header is only returned). 0, or the
// failing status.
int DocHeaderChangeApply(int kind, const DocChangeFiles& files, TagBiPoHeader* header, DocWriteFailure* failure);

// Moves a stock line's quantity and amount from one period slot of its
// product to another (receivings and purchase returns only). 0 or the
// failing status (kept in *failure).
int ProductPeriodShift(int kind, int oldSlot, int newSlot, int16_t productHandle, const TagBiPoDetail& line,
                       DocWriteFailure* failure);

// The line's serial movements take the header's date; their serial records'
// latest dates are raised to it, never lowered. 0, the end-of-walk status,
// or a failure (kept in *failure).
int SerialMoveDatesUpdate(const TagBiPoDetail& line, const TagBiPoHeader& header, DocWriteFailure* failure);
// The serial record of the movement takes the movement's date when that is
// later. 0, 4 or 9 when there is none, or a failure (kept in *failure).
int SerialNumDateRaise(int16_t serialHandle, const SerialNumMove& move, DocWriteFailure* failure);
