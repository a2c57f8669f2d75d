// Quotes on the invoice header page: Alt+Q leaves invoice entry for quote
// entry, or turns a stored quote into a new invoice that opens on the page.
// The converter writes the invoice whole or not at all (header, lines with
// their stock, open item, history and salesperson totals in one
// record-manager transaction) and posts it to the ledger after that.
#pragma once
#include <cstdint>

#include "core/filesets.h"
#include "panelkit/panelkit.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

inline constexpr int kMsgQuoteLinesEntered = 1875;  // Alt+Q once the lines page was entered
inline constexpr int kMsgQuoteChoice = 1877;        // enter quotes, or convert one; its last line the buttons
inline constexpr int kMsgQuoteNotDeleted = 1879;    // the converted quote stays on file
inline constexpr int kMsgQuoteShortStock = 1881;    // a line asks more than is available
inline constexpr int kMsgQuoteNoLines = 8513;       // a quote without a line
inline constexpr int kMsgQuoteItemMissing = 7502;
inline constexpr int kMsgQuoteTermsMissing = 7702;
inline constexpr int kMsgQuoteTaxMissing = 7902;

// The converter's file set, in this slot order.
enum QuoteSlot : int {
  kQsTerms,
  kQsTax,
  kQsHeaders,      // ZORINHD
  kQsLines,        // ZORINDT
  kQsQuotes,       // ZORINQH
  kQsQuoteLines,   // ZORINQD
  kQsServices,
  kQsProducts,
  kQsOpenItems,
  kQsGnrl,
  kQsAddresses,    // ZORCUSA
  kQsCustomers,
  kQsSalesPersons,
  kQsPriceBreaks,
  kQsMessages,
  kQsSlotCount
};

// One conversion: construct, Open, put the chosen quote into QuoteHeader(),
// SetDate, Convert, Close, take InvoiceHeader().
class QuoteConverter {
 public:
  QuoteConverter() = default;
  ~QuoteConverter() { Close(); }
  QuoteConverter(const QuoteConverter&) = delete;
  QuoteConverter& operator=(const QuoteConverter&) = delete;

  // True at once when open; otherwise opens the file set (a failure is
  // reported) and keeps its status.
  bool Open();
  void Close();
  bool IsOpen() const { return opened_; }
  int16_t OpenStatus() const { return openStatus_; }
  int16_t Handle(int slot) const { return files_[slot]; }
  // A valid date inside the fiscal periods (else message 13 or 19): kept
  // with its period's number.
  bool SetDate(int32_t date);
  int32_t Date() const { return date_; }
  int32_t PeriodNumber() const { return periodNumber_; }

  // Makes the invoice of the held quote with its GL transaction. True when
  // both are on file. False: nothing of the invoice is on file (a failed
  // ledger posting shows 1809 after the rollback); a number the invoice
  // counter gave stays used.
  bool Convert();

  TagBiPoHeader& QuoteHeader() { return quote_; }
  const TagBiPoHeader& InvoiceHeader() const { return invoice_; }

 private:
  // Every product line's quantity within what is available, or the user
  // says go on (1881). Nothing is written.
  bool StockCheck();
  // Inside the transaction: the header inserted and read back. False when
  // the number is on file (no message) or a write failed (reported).
  bool HeaderInsert();
  // Inside the transaction. 1 copied, 0 no line (shown), -1 failed.
  int LinesCopy(bool serviceLayout, char interfaceType);
  void DefaultMsgLines();
  // Everything written after the number: true when committed.
  bool InvoiceWrite(bool serviceLayout);

  TagBiPoHeader quote_{};
  TagBiPoDetail quoteLine_{};
  TagBiPoHeader invoice_{};
  InterfacePref interface_{};
  TagCustVend customer_{};
  PeriodsPref periods_{};
  TermsRec terms_{};
  TagTax tax_{};
  FileSet files_;
  int16_t openStatus_ = 0;
  bool opened_ = false;
  int32_t date_ = 0;
  int32_t periodNumber_ = 0;
};

// Alt+Q of the invoice header page: 1 the page ends for quote entry, 128 a
// quote was converted and opened, 32 it stays.
int32_t DocQuoteKey(TagForm* form);
// Chooses a quote, converts it with today's date, deletes it when the
// delete-quotes option is on, and opens the invoice with the cursor on its
// date: 128, or 32 when nothing was made.
int32_t DocQuoteConvert(TagForm* form);
