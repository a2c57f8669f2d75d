// Alt+Q of the invoice header page.
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "docs/doc_delete.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_quote.h"
#include "docs/doc_session.h"
#include "docs/doc_transfer.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"

namespace {

constexpr int kQuoteListFile = 81;  // the quote headers' list columns
constexpr int kAnswerQuoteEntry = 1;
constexpr int kAnswerConvert = 2;

// The converted quote gone when the company says so; the invoice stands
// whatever happens here.
void QuoteDeleteAsOption(QuoteConverter& converter) {
  ns_BASESYSP::CGnrlPreferences prefs;
  if (!prefs.OpenTable() || !prefs.Read()) {
    MsgDbError(prefs.GetResult(), 1, nx::kOpGetEqual, kFileGnrl, 0);
    prefs.Close();
  }
  // Reached after a failed read too: the failure is reported above, and the option is still asked
  // of prefs.
  if (!prefs.DeleteQuotes(true)) return;
  // A non-zero result only brings up a message; nothing is returned, so the caller goes on to open
  // the invoice either way.
  if (DocQuoteDelete(converter.Handle(kQsQuotes), converter.Handle(kQsQuoteLines), &converter.QuoteHeader()) != 0)
    MsgShow(kMsgQuoteNotDeleted, kMsgOwnHelp);
}

}  // namespace

int32_t DocQuoteConvert(TagForm* form) {
  DocHeaderRefs p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  TagBiPoHeader invoice{};
  {
    // The converter lives in this inner block, so each early return closes its files through the
    // destructor.
    QuoteConverter converter;
    if (!converter.Open()) return kPkStay;
    int fromOrders = 0;
    if (!FlyInvc("", 0, converter.Handle(kQsQuotes), &converter.QuoteHeader(), 0, 0, 0, 0, kQuoteListFile,
                 kDocQuote, &fromOrders, 0))
      return kPkStay;
    // The picked header is kept aside over SetDate and put back, so Convert starts from exactly
    // what the list returned.
    const TagBiPoHeader chosen = converter.QuoteHeader();
    if (!converter.SetDate(SessionWorkingDate())) return kPkStay;
    converter.QuoteHeader() = chosen;
    if (!converter.Convert()) return kPkStay;
    // Must come after Convert has succeeded and before Close, because it deletes through the
    // converter's open handles.
    QuoteDeleteAsOption(converter);
    converter.Close();
    invoice = converter.InvoiceHeader();
  }
  // The stored invoice opened as if its number had been typed.
  p.s->header = invoice;
  // One byte longer than the field and zeroed, so a number that fills docNumber still ends in a
  // null.
  char number[sizeof invoice.docNumber + 1] = {};
  std::memcpy(number, invoice.docNumber, sizeof invoice.docNumber);
  p.st->textOnEntry[0] = '\0';
  PkFieldSet(p.t, kHfNumber, number);
  PkFieldRedisplay(p.t, kHfNumber);
  const int32_t opened = DocNumberCheckFree(form);
  // On any other result the page stays, but the invoice is already committed and remains on file.
  if (opened != kPkGoOn && opened != kPkAccepted) return kPkStay;
  PkFieldCursor(p.t, kHfDate);
  return kPkCursorPlaced;
}

int32_t DocQuoteKey(TagForm* form) {
  DocHeaderRefs p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  if (p.s->docFlag1) {
    MsgShow(kMsgQuoteLinesEntered, kMsgOwnHelp);
    return kPkStay;
  }
  // If MsgAsk leaves this preset untouched, the page ends for quote entry.
  int answer = kAnswerQuoteEntry;
  MsgAsk(kMsgQuoteChoice, kMsgOwnHelp, &answer);
  if (answer == kAnswerQuoteEntry) return kPkEnd;
  if (answer == kAnswerConvert) return DocQuoteConvert(form);
  return kPkStay;
}
