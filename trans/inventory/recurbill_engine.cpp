/*
 * Bills customers from stored recurring invoices. RecurringInvoicesRun picks one customer or walks
 * the customer file for a billing group, and passes each pick to RecurringInvoiceForCustomer,
 * which finds the recurring invoice, asks the credit check, reads terms and tax, then takes a
 * number and writes the invoice as one entry of the run's EntryGroup. A single Run object carries
 * the outcome, number counter, price context and open group from customer to customer. Because
 * several invoices may share one commit, the group is committed before anything that may ask the
 * user, and once more before the outcome is returned.
 */
#include "inventory/recurbill_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/heldnotices.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/transnumber.h"
#include "docs/doc_gencopy.h"
#include "docs/doc_genheader.h"
#include "docs/doc_guards.h"
#include "docs/doc_price.h"
#include "inventory/backorder_invoice.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/invoice_close.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

constexpr int kMsgRecurTermsMissing = 77;
constexpr int kMsgRecurTaxMissing = 79;
constexpr int kMsgRecurItemMissing = 75;
constexpr int kMsgRecurNoLines = 8503;

// Fields may fill their whole array without a terminator, so the length is bounded by size. Blanks
// go from both ends, so a padded code such as "AB   " compares equal to "AB".
std::string Text(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Hands the status back so that a caller can report and return its own result in one statement, as
// in "return Failed(...), false".
int Failed(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return st;
}

bool Blank(const char* text, size_t size) { return Text(text, size).empty(); }

BiPoHeaderKey RecurKey(const char* number) { return DocHeaderKeyBuild(kDocRecurringInvoice, number, 0); }

struct Party {
  TagCustVend customer{};
  TagTax tax{};
  TermsRec terms{};
};

// The recurring invoice the customer is billed from into *recurring. 1 read;
// 0 the customer has none of its own (text set); -1 failure (reported).
int RecurringRead(int16_t headers, const RecurBillRequest& r, const TagCustVend& customer,
                  TagBiPoHeader* recurring) {
  *recurring = TagBiPoHeader{};
  // A number typed in the request takes precedence over the lookup by customer, and here a number
  // that is not on file is a reported failure, not the "has none" result.
  if (!Blank(r.number, sizeof r.number)) {
    BiPoHeaderKey key = RecurKey(r.number);
    const int st = NxRead(nx::kOpGetEqual, headers, &key, recurring, sizeof *recurring);
    if (st != 0) return Failed(st, nx::kOpGetEqual, kDocRecurringHeaderFile), -1;
    // One of another customer is not billed to this one.
    if (!Blank(recurring->custVendCode, sizeof recurring->custVendCode) &&
        Text(recurring->custVendCode, sizeof recurring->custVendCode) != Text(customer.code, sizeof customer.code))
      return -1;
    return 1;
  }
  KeyPath byCustomer(headers, kBiPoHeaderKeyCustVend);
  // The key is one document type byte followed by the customer code, with the rest zero. It is
  // filled by position, so it has to match the layout of the customer key.
  char key[nx::kMaxKeyLength] = {};
  key[0] = kDocTypeInvoice;
  std::memcpy(key + 1, customer.code, sizeof customer.code);
  const int st = NxRead(nx::kOpGetEqual, headers, key, recurring, sizeof *recurring);
  // Having no recurring invoice is a normal result that the caller reports as a text line; other
  // statuses are failures that stop the run.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return 0;
  if (st != 0) return Failed(st, nx::kOpGetEqual, kDocRecurringHeaderFile), -1;
  return 1;
}

// quiet: a missing code shows nothing.
bool PartyRead(const int16_t* handles, const TagCustVend& customer, Party* p, bool quiet = false) {
  p->customer = customer;
  const int termsMsg = quiet ? 0 : kMsgRecurTermsMissing, taxMsg = quiet ? 0 : kMsgRecurTaxMissing;
  // Terms are read before tax and a miss returns at once, so a customer lacking both codes gets
  // only the terms message. In quiet mode both message numbers are 0.
  if (DbReadByKey(0, handles[kRbTerms], kTermsFile, termsMsg, customer.termsCode, &p->terms) != 1) return false;
  return DbReadByKey(0, handles[kRbTax], kTaxFile, taxMsg, customer.taxCode, &p->tax) == 1;
}

// The lines of the recurring invoice onto the new one. false on a failure
// (reported) or when the recurring invoice has no line.
bool RecurringLinesCopy(const int16_t* handles, const RecurBillRequest& r, const Party& party,
                        const TagBiPoHeader& recurring, PriceCtx* price, const std::vector<std::string>& texts,
                        TagBiPoHeader* h, std::vector<RecurReportLine>* reported) {
  GenLinesFiles files;
  files.sourceLines = handles[kRbRecurLines];
  files.lines = handles[kRbLines];
  files.products = handles[kRbProducts];
  files.services = handles[kRbServices];
  GenLinesOptions options;
  options.interfaceType = r.interfaceType;
  options.serviceLayout = r.serviceLayout;
  options.itemMissingMsg = kMsgRecurItemMissing;
  // The callback captures by reference, so it is valid only during the GenLinesCopy call below.
  // The invoice number in its text is already set, as NumberTake runs before any line is copied.
  options.backOrderDropped = [&](const TagBiPoDetail& l) {
    RecurReportLine line;
    if (texts.size() > kRecurTextBackOrderDropped)
      line.text = RecurTextFill(texts[kRecurTextBackOrderDropped], {{"item", Text(l.ItemCode, sizeof l.ItemCode)},
                                                                   {"invoice", Text(h->docNumber, sizeof h->docNumber)}});
    reported->push_back(line);
  };
  const int copied = GenLinesCopy(files, {kDocRecurringInvoice, kDocRecurringLineFile, &recurring}, options,
                                  party.customer, party.tax, price, h);
  // This runs inside the caller's open transaction, so the message is handed to AfterTransaction
  // and not shown here. An empty recurring invoice still returns false, which fails the whole
  // entry.
  if (copied == kGenLinesNone) AfterTransaction([] { MsgShow(kMsgRecurNoLines, kMsgOwnHelp); });
  return copied == kGenLinesCopied;
}

// The invoice number; false when the counter failed or the number is on file.
bool NumberTake(const int16_t* handles, const RecurBillRequest& r, int32_t* counter, TagBiPoHeader* h,
                bool* taken) {
  // The counter holds the last number used and is raised before use: with a first number of 500 it
  // starts at 499 and the first invoice gets 500.
  if (r.numbering == 'Y') {
    ++*counter;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(*counter));
    DocNumberPut(h->docNumber, text);
  } else if (!DocNumberNext(kDocInvoice, handles[kRbGnrl], 1, h->docNumber)) {
    // Here taken stays as it was; it is set only when the number is found on file. The caller uses
    // it to tell a number to skip from a failure that ends the run.
    return false;
  }
  BiPoHeaderKey key = DocHeaderKeyOf(*h);
  TagBiPoHeader onFile{};
  if (NxRead(nx::kOpGetEqual, handles[kRbHeaders], &key, &onFile, sizeof onFile) == 0) {
    *taken = true;
    return false;
  }
  return true;
}

// One invoice inside the caller's transaction. true when whole.
bool InvoiceWrite(const int16_t* handles, const RecurBillRequest& r, const Party& party,
                  const TagBiPoHeader& recurring, int32_t periodDate, PriceCtx* price,
                  const std::vector<std::string>& texts, TagBiPoHeader* h, std::vector<RecurReportLine>* reported) {
  DocHeaderSetCustomer(handles[kRbAddresses], &party.customer, r.groupMode ? nullptr : &recurring, h);
  InvoiceDefaultMsgLines(handles[kRbMessages], h);
  h->docDate = r.invoiceDate;
  DocHeaderSetTerms(&party.terms, h);
  // The field is cleared first because the copy stops at the end of the code; a shorter code would
  // otherwise leave bytes of an earlier value behind it.
  std::memset(h->tax1.code, 0, sizeof h->tax1.code);
  std::memcpy(h->tax1.code, party.tax.code, strnlen(party.tax.code, sizeof party.tax.code));
  h->tax1.rate = party.tax.billingRate;
  h->period = periodDate;
  h->docType = kDocTypeInvoice;
  h->deleted = h->printed = h->flag386 = h->posted = h->flag388 = 'N';
  std::memcpy(h->shipVia, recurring.shipVia, sizeof h->shipVia);
  std::memcpy(h->fob, recurring.fob, sizeof h->fob);
  std::memcpy(h->yourRef, recurring.yourRef, sizeof h->yourRef);
  std::memcpy(h->ourRef, recurring.ourRef, sizeof h->ourRef);
  // The header goes in before its lines are copied. The steps that follow keep working on h in
  // memory, and the update further down stores the header again with what they put there.
  int st = NxWrite(nx::kOpInsert, handles[kRbHeaders], nullptr, h, sizeof *h);
  if (st != 0) return Failed(st, nx::kOpInsert, kDocInvoiceHeaderFile), false;
  // The price context is shared by the whole run, so the customer's price level must be set before
  // this invoice's lines are priced; otherwise the previous customer's level would still apply.
  PriceCtxSetCustomer(price, 'R', party.customer.priceLevel);
  if (!RecurringLinesCopy(handles, r, party, recurring, price, texts, h, reported)) return false;
  if (!DocInsertOpenItem(handles[kRbGnrl], handles[kRbOpenItems], r.invoiceDate, h->discountDate, h->dueDate, h,
                         kDocInvoice, party.terms.discountPercent))
    return false;
  // The read makes this header the current record for the update that follows. The contents of
  // stored are not used; h is what gets written, and its key must still be that of the inserted
  // record.
  BiPoHeaderKey key = DocHeaderKeyOf(*h);
  TagBiPoHeader stored{};
  st = NxRead(nx::kOpGetEqual, handles[kRbHeaders], &key, &stored, sizeof stored);
  if (st == 0) st = NxWrite(nx::kOpUpdate, handles[kRbHeaders], nullptr, h, sizeof *h);
  if (st != 0) return Failed(st, nx::kOpUpdate, kDocInvoiceHeaderFile), false;
  InvoiceLedgerFiles files;
  files.gnrl = handles[kRbGnrl];
  files.openItems = handles[kRbOpenItems];
  files.salesPersons = handles[kRbSalesPersons];
  if (InvoiceLedgerPost(files, &party.customer, h) != 0) return false;
  int period = r.periodNumber;
  return PeriodActiveUpdate(handles[kRbGnrl], kPeriodOpActivate, &period);
}

// Holds references to the caller's request, texts and callbacks, so it must not outlive
// RecurringInvoicesRun. It is filled by position there: a new field placed among the first nine
// shifts the initializers.
struct Run {
  const int16_t* handles;
  const RecurBillRequest& r;
  const std::vector<std::string>& texts;
  const RecurCreditFn& credit;
  const std::function<void(const char*)>& onInvoice;
  RecurBillOutcome out;
  int32_t counter = 0;
  int32_t periodDate = 0;
  PriceCtx price;
  // Invoices committed together; each one whole.
  EntryGroup group{kDocInvoiceHeaderFile};
};

// When the texts could not be loaded or are too few, the line falls back to the bare customer
// code, so the report still names the customer.
std::string TextLine(const Run& run, int index, const TagCustVend& c) {
  if (run.texts.size() <= static_cast<size_t>(index)) return Text(c.code, sizeof c.code);
  return RecurTextFill(run.texts[index], {{"customer", Text(c.code, sizeof c.code)}});
}

// What a failed commit of the group begun now puts back: the run's lines,
// counts and number counter as they stand, a failure line naming the
// group's first customer, and the run stops.
std::function<void()> GroupLost(Run* run, const std::string& customer) {
  // The counts are copied now, before the entry adds anything, while run stays a pointer to the
  // live object. If 4 lines and 2 invoices stood at this point and three more invoices followed, a
  // failed commit returns to 4 lines and 2 invoices, then adds the failure line as the fifth.
  return [run, customer, lines = run->out.lines.size(), invoices = run->out.invoices, counted = run->out.counted,
          counter = run->counter] {
    RecurBillOutcome& out = run->out;
    out.lines.resize(lines);
    out.invoices = invoices;
    out.counted = counted;
    run->counter = counter;
    RecurReportLine line;
    line.customer = customer;
    TagCustVend named{};
    std::memcpy(named.code, customer.data(), std::min(customer.size(), sizeof named.code - 1));
    line.text = TextLine(*run, kRecurTextFailed, named);
    out.lines.push_back(line);
    out.stopped = true;
  };
}

// One customer. false ends the run.
bool RecurringInvoiceForCustomer(Run* run, const TagCustVend& customer) {
  RecurBillOutcome& out = run->out;
  TagBiPoHeader recurring{};
  const int found = RecurringRead(run->handles[kRbRecurHeaders], run->r, customer, &recurring);
  if (found < 0) return out.stopped = true, false;
  RecurReportLine line;
  line.customer = Text(customer.code, sizeof customer.code);
  if (found == 0) {
    line.text = TextLine(*run, kRecurTextNoRecurring, customer);
    out.lines.push_back(line);
    ++out.counted;
    return true;
  }
  line.recurring = Text(recurring.docNumber, sizeof recurring.docNumber);
  // Checked against the total this customer will be billed from.
  // The check may ask: the group ends first.
  if (run->credit && !run->group.Commit()) return false;
  // Without a check function the default verdict applies: no problem, go on, and an empty remark.
  const RecurCreditVerdict v = run->credit ? run->credit(customer, recurring.netToPay) : RecurCreditVerdict{};
  line.remark = RecurringCreditRemark(v);
  // Either refusal is enough to skip the customer. The line with its remark is reported, but
  // neither count rises, and the run goes on.
  if (!v.limitGoOn || !v.pastDueGoOn) {
    out.lines.push_back(line);
    return true;
  }
  Party party;
  // A missing code is shown with the group ended.
  const bool quiet = run->group.IsOpen();
  // With a group open the first read is quiet. If it fails, the group is committed and the read
  // repeated, this time showing the message. With no group open the first read has already shown
  // it, so there is no second try.
  bool read = PartyRead(run->handles, customer, &party, quiet);
  if (!read && quiet) read = run->group.Commit() && PartyRead(run->handles, customer, &party);
  if (!read) return out.stopped = true, false;

  const int32_t counterBefore = run->counter;
  // Notes from the line copy are kept apart and join the report only once the invoice is written,
  // so a failed invoice leaves none behind.
  std::vector<RecurReportLine> notes;
  TagBiPoHeader h{};
  DocHeaderInit(&h, kDocInvoice, 0, false);
  h.docType = kDocTypeInvoice;
  // Two different nonzero results, so that the code after Entry can tell a number already on file
  // from a failed write.
  constexpr int kNumberRefused = -101, kNotWritten = -102;
  const int st = run->group.Entry(
      [&] {
        if (!NumberTake(run->handles, run->r, &run->counter, &h, &out.numberTaken))
          return out.numberTaken ? kNumberRefused : kNotWritten;
        return InvoiceWrite(run->handles, run->r, party, recurring, run->periodDate, &run->price, run->texts, &h,
                            &notes)
                   ? 0
                   : kNotWritten;
      },
      GroupLost(run, line.customer));
  if (st == kNumberRefused) {
    // The refused number counts as used. If 500 is on file, the counter stays at 500 and the next
    // customer tries 501; going back to 499 would meet the same number again.
    run->counter = counterBefore + (run->r.numbering == 'Y' ? 1 : 0);
    return true;  // the customer is not invoiced; the run goes on
  }
  if (st != 0) {
    run->counter = counterBefore;
    line.text = TextLine(*run, kRecurTextFailed, customer);
    out.lines.push_back(line);
    return out.stopped = true, false;
  }
  line.invoice = Text(h.docNumber, sizeof h.docNumber);
  line.amount = h.netToPay;
  // The call is queued on the group instead of made here. The number is copied into the callback
  // because h ends with this function.
  if (run->onInvoice)
    run->group.Then([run, number = std::string(h.docNumber, strnlen(h.docNumber, sizeof h.docNumber))] {
      run->onInvoice(number.c_str());
    });
  out.lines.insert(out.lines.end(), notes.begin(), notes.end());
  out.lines.push_back(line);
  ++out.invoices;
  ++out.counted;
  return true;
}

}  // namespace

// "Overriden" needs both answers to be go on. With both problems present and only the overdue one
// refused, the result is "Skipped: Over credit limit & Overdue balance".
std::string RecurringCreditRemark(const RecurCreditVerdict& v) {
  if (!v.limitProblem && !v.pastDueProblem) return {};
  std::string s = v.limitGoOn && v.pastDueGoOn ? "Overriden: " : "Skipped: ";
  if (v.limitProblem) s += "Over credit limit";
  if (v.limitProblem && v.pastDueProblem) s += " & ";
  if (v.pastDueProblem) s += "Overdue balance";
  return s;
}

// One pass from left to right: "No {item} on {x}" with item = A1 gives "No A1 on {x}", as unknown
// tags are copied unchanged. Inserted values are not scanned again, so braces inside a value stay
// literal.
std::string RecurTextFill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '{') {
      for (const auto& [name, value] : values) {
        const std::string tag = "{" + name + "}";
        if (text.compare(i, tag.size(), tag) == 0) {
          out += value;
          i += tag.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::vector<std::string> RecurReportTextsLoad() {
  FileHandle messages;
  if (messages.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return {};
  char* list[kMsgListLines + 1] = {};
  int width = 0, count = 0;
  if (MsgReadLines(kMsgRecurReportTexts, messages.get(), list, &width, &count, sizeof list) != 0) return {};
  std::vector<std::string> texts;
  // The lines are copied into strings before MsgLinesFree releases the list.
  for (int i = 0; i < count && list[i] != nullptr; ++i) texts.emplace_back(list[i]);
  MsgLinesFree(list);
  return texts;
}

RecurBillOutcome RecurringInvoicesRun(const int16_t* handles, const RecurBillRequest& request,
                                      const std::vector<std::string>& texts, const RecurCreditFn& credit,
                                      const std::function<void(const char*)>& onInvoice,
                                      const std::function<bool()>& stop) {
  Run run{handles, request, texts, credit, onInvoice, {}, 0, 0, {}};
  run.periodDate = PeriodDateOfDate(request.invoiceDate, nullptr);
  PriceCtxInit(&run.price, kDocInvoice, handles[kRbTax], handles[kRbPriceBreaks]);
  // Starts one below the first number, since NumberTake raises the counter before using it.
  if (request.numbering == 'Y') run.counter = static_cast<int32_t>(std::strtol(request.firstNumber, nullptr, 10)) - 1;
  TagCustVend c{};
  if (!request.groupMode) {
    char key[nx::kMaxKeyLength] = {};
    // Codes are stored blank-padded, as typed on the screen.
    PkTextPadCopy(key, request.customer, 10);
    const int st = NxRead(nx::kOpGetEqual, handles[kRbCustomers], key, &c, sizeof c);
    if (st != 0) {
      if (st == nx::kKeyNotFound || st == nx::kEndOfFile) MsgShow(kMsgRecurCustomerMissing, kMsgOwnHelp);
      else Failed(st, nx::kOpGetEqual, kCustomerFile);
      run.out.stopped = true;
      return run.out;
    }
    // A customer with balance method kBalanceCash is passed over without a report line. The result
    // is not needed here, as there is no next customer and a failure is already recorded in
    // run.out.
    if (c.balanceMethod != kBalanceCash) RecurringInvoiceForCustomer(&run, c);
    // Must come before run.out is returned, because a failed commit changes the outcome through
    // GroupLost.
    run.group.Commit();
    return run.out;
  }
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetFirst, handles[kRbCustomers], key, &c, sizeof c);
  while (st == 0) {
    // A key waiting may make stop ask: the group ends before anything asks.
    if ((run.group.Full() || (stop && PkKeyPending())) && !run.group.Commit()) break;
    if (stop && stop()) {
      run.out.cancelled = true;
      break;
    }
    // Both codes are trimmed before comparing, so padding does not matter.
    if (c.balanceMethod != kBalanceCash &&
        Text(c.billingGroupCode, sizeof c.billingGroupCode) == Text(request.group, sizeof request.group)) {
      if (!RecurringInvoiceForCustomer(&run, c)) break;
      // The invoice's writes moved the customer file: back to this one.
      std::memset(key, 0, sizeof key);
      std::memcpy(key, c.code, sizeof c.code);
      // Read into a separate record so that only the file position is restored and c is left
      // alone.
      TagCustVend again{};
      st = NxRead(nx::kOpGetEqual, handles[kRbCustomers], key, &again, sizeof again);
      if (st != 0) break;
    }
    // The walk continues from the position restored above and ends on the first nonzero status,
    // which includes the end of the file.
    st = NxRead(nx::kOpGetNext, handles[kRbCustomers], key, &c, sizeof c);
  }
  run.group.Commit();
  return run.out;
}
