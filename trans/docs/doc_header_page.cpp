// The header page of the document window: the field table of the kind laid
// over the window, the routines of its fields and keys, and the key that
// ends the page handed back to the page loop.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "docs/doc_accept.h"
#include "docs/doc_delete.h"
#include "docs/doc_footer.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_quote.h"
#include "docs/doc_session.h"
#include "docs/doc_tax.h"
#include "docs/doc_transfer.h"
#include "findery/findery.h"
#include "lookups/autolookup.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "lookups/flyopenitems.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/salesterms.h"
#include "panelkit/text.h"
#include "records/salesperson_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

// Runs one pass of the header page as a form session: the field table is laid out, routines are
// hung on its fields and keys, the form runs, and the key that ended it is returned. Entry
// routines save the field's text so that exit checks can tell a changed code from an untouched
// one; lists and maintenance screens put a code into the field and, for most fields, run the same
// check. The page state is a local of HeaderPage that the window points at only while the page
// runs. Afterwards promotion prices are taken back before the stored header replaces the page's,
// and the ending key decides whether either step happens.
constexpr int kMsgBadDate = 13;
constexpr int kMsgPartyNeededCustomer = 31;
constexpr int kMsgPartyNeededVendor = 33;
constexpr int kMsgLinesPending = 275;
constexpr int kMsgReceivingUnsaved = 8904;
constexpr int kKeyGroupHeader = 35;
constexpr int kDelChar = 127;

using Page = DocHeaderRefs;
// The routines here test the result before they touch the refs, and each picks its own answer when
// it is false: Remember goes on, NumberExit stays, PageLeave ends the page.
bool PageOf(TagForm* form, Page* p) { return DocHeaderRefsOf(form, p); }

// Relies on the numeric order of the kinds: those from kDocInvoice up use the billing rights,
// those below it the purchase rights, both for the tax field and for deletion.
bool BillingRights(int kind) { return kind >= kDocInvoice; }

// Entry routine that saves the current field's text. DocPartyCheck, DocTermsCheck and DocTaxCheck
// compare with it to skip an unchanged code. There is one buffer for the whole page, so it speaks
// only for the field entered last.
int32_t Remember(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  PkFieldGet(p.t, PkFieldCurrent(form), p.st->textOnEntry, sizeof p.st->textOnEntry);
  // FieldLookup compares a chosen document's receipt number with this one to decide whether the
  // receipt field must be shown again.
  if (p.s->kind == kDocReceiving) p.st->receiptOnEntry = static_cast<int32_t>(PkFieldNumber(p.t, kHfReceipt));
  return kPkGoOn;
}

// Picks the number check by kind and numbering flag. Receiving has its own pair of checks, while a
// recurring invoice takes the automatic check even when the flag is 'Y'.
int32_t NumberExit(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  if (p.s->kind == kDocReceiving)
    return p.s->numberingFlag == 'Y' ? DocReceivingCheckFree(form) : DocReceivingCheck(form);
  if (p.s->kind != kDocRecurringInvoice && p.s->numberingFlag == 'Y') return DocNumberCheckFree(form);
  return DocNumberCheckAutomatic(form);
}

int32_t WorkingPeriodCheck(const Page& p, int32_t date) { return DocWorkingPeriodCheck(p.s, date); }

// An empty date gets the working date before the text is remembered. In the other order DateCheck
// would take the default for a change and apply the terms again.
int32_t DateEntry(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  if (p.s->kind != kDocRecurringInvoice && PkFieldDate(p.t, kHfDate) == 0) {
    PkFieldSetDate(p.t, kHfDate, SessionWorkingDate());
    PkFieldRedisplay(p.t, kHfDate);
  }
  return Remember(form);
}

// Exit check shared by the document, discount and due dates. Keys that leave backward pass without
// a check, a zero date is refused, and only the document date goes on to the period test and the
// terms.
int32_t DateCheck(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp || key == kPkKeyCtrlHome || key == kDelChar) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const int32_t date = PkFieldDate(p.t, field);
  if (date == 0) {
    MsgShow(kMsgBadDate, 0);
    return kPkStay;
  }
  if (field != kHfDate) return kPkAccepted;
  // The period is tested before the terms are applied, so a refused date leaves the discount and
  // due dates where they were.
  if (WorkingPeriodCheck(p, date) != kPkGoOn) return kPkStay;
  // Discount and due dates follow a new date under the same terms.
  if (PkFieldText(p.t, kHfDate) != p.st->textOnEntry && DocTermsApply(form) != 0) return kPkStay;
  return kPkGoOn;
}

int32_t PartyExit(TagForm* form) { return DocPartyCheck(form); }

int32_t TaxExit(TagForm* form) { return DocTaxCheck(form); }

int32_t HeaderAccept(TagForm* form) { return DocHeaderAccept(form); }

// Exit routine of the fields that can come last on the page. Which one is last depends on the
// kind, so the routine sits on several fields and compares the current one with
// DocHeaderLastField; Enter there accepts the whole header, and elsewhere it just moves on.
int32_t LastFieldExit(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  // The salesperson typed must be on file. Its totals follow the document
  // when the header is stored, inside that transaction; nothing moves here.
  if (PkFieldCurrent(form) == kHfSalesPerson && SalesPersonApplies(p.s->kind)) {
    SalesPersonRec person{};
    const std::string code = PkFieldText(p.t, kHfSalesPerson);
    if (SalesPersonRead(p.s->files[kDocSlotSalesPerson], code.c_str(), &person) != 0) return kPkStay;
  }
  if (form->lastKey == kPkKeyF10) return kPkGoOn;
  if (form->lastKey == kPkKeyEnter && PkFieldCurrent(form) == DocHeaderLastField(p.s->kind))
    return DocHeaderAccept(form);
  return kPkGoOn;
}

// The document's header as stored takes the place of the page's: what the
// page changed and never stored goes with the page. Once the lines page ran,
// the totals of the lines on file stay as the window holds them.
void StoredHeaderTaken(DocSession& s) {
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  char key[nx::kMaxKeyLength] = {};
  // The header record begins with its key, so its first kBiPoHeaderKeySize bytes serve as the
  // search key.
  std::memcpy(key, &s.header, kBiPoHeaderKeySize);
  TagBiPoHeader stored{};
  const int16_t st = NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], key, &stored, sizeof stored);
  // Without a stored header to take, the page's header stays as it is. A missing key is passed
  // over in silence; other errors are reported.
  if (st != 0) {
    if (st != nx::kKeyNotFound) MsgDbError(st, 0, nx::kOpGetEqual, info->headerFile, 0);
    return;
  }
  if (s.docFlag2) {
    const TagBiPoHeader& page = s.header;
    // Copies the run of totals from costTotal on as one block, so the header's members there must
    // match BillingTotals in order and size. HeaderPage calls DocPromoTakeBack first because that
    // corrects these same totals for the line prices put back.
    std::memcpy(&stored.costTotal, &page.costTotal, sizeof(BillingTotals));
    stored.totalWeight = page.totalWeight;
    // Each tax slot is settled by itself. With code and rate unchanged the page's whole slot is
    // kept, amounts included. Otherwise the stored code and rate stay and only the taxable base
    // comes from the page: stored rate 5, page rate 7 and base 200 give a slot with rate 5 and
    // base 200, computed anew.
    for (auto [kept, held] : {std::pair{&stored.tax1, &page.tax1}, std::pair{&stored.tax2, &page.tax2}}) {
      // A tax code the page changed reached no line: the stored rate holds.
      if (std::memcmp(kept->code, held->code, sizeof kept->code) == 0 && kept->rate == held->rate) {
        *kept = *held;
      } else {
        kept->taxable = held->taxable;
        BillingHdrTaxCompute(kept, true);
      }
    }
    // Comes after both slots, since either tax may just have been recomputed while the totals
    // block was copied from the page.
    BillingTotalCompute(&stored);
  }
  s.header = stored;
}

// The page cannot be left while docFlag1 or fromOrder is set. docFlag1 is tested first, so with
// both set only its message appears.
int32_t PageLeave(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkEnd;
  if (p.s->docFlag1) {
    MsgShow(kMsgLinesPending, 0);
    return kPkStay;
  }
  if (p.s->fromOrder) {
    MsgShow(kMsgReceivingUnsaved, 0);
    return kPkStay;
  }
  return kPkEnd;
}

// Start routine of the form: sets field modes and states by kind, by docFlag1 and by the user's
// rights, and queues Enter where the launch already settles the document. The redisplay of field 0
// comes last so that the page is drawn with all of this in place.
int32_t PageStart(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  DocSession& s = *p.s;
  if (s.docFlag1) DocNumberEntry(form);
  if (s.kind != kDocReceiving) PkFieldMode(p.t, kHfReceipt, 2);
  if (s.kind == kDocPurchaseOrder) PkFieldMode(p.t, kHfStatus, 2);
  if (s.docFlag1) {
    PkFieldState(p.t, kHfNumber, 1);
  } else {
    PkFieldState(p.t, kHfNumber, 0);
    if (s.kind < kDocRecurringInvoice || s.kind == kDocQuote) PkFieldState(p.t, kHfDate, 0);
    if (s.kind != kDocRecurringInvoice) PkFieldSet(p.t, kHfTaxRate, "");
  }
  // A window launched for one document takes its number at once; one
  // launched for a customer or vendor does so under automatic numbering.
  if (!s.docFlag1 && (s.launch.tranNo[0] != '\0' || (s.launch.cvNo[0] != '\0' && s.numberingFlag != 'Y')))
    PkKeyQueue(kPkKeyEnter);
  const int right = BillingRights(s.kind) ? kDocRightTaxBilling : kDocRightTaxPurchase;
  // The recurring invoice has its own field numbers, so the field to restrict is chosen by kind
  // before the right is tested.
  const int taxField = s.kind == kDocRecurringInvoice ? static_cast<int>(kRfOurRef) : static_cast<int>(kHfTaxCode);
  if (!s.HasRight(right)) PkFieldState(p.t, taxField, 1);
  PkFieldRedisplay(p.t, 0);
  return kPkGoOn;
}

// The check a field runs once a code was put in from a screen or a list.
int32_t Accepted(int32_t check) { return check == kPkGoOn ? kPkAccepted : check; }

// F5 on the code fields: the chosen code into its field, then its check.
int32_t CodeLookup(TagForm* form, const Page& p, int field) {
  // Each list opens with the text already in the field, and a list left without a choice returns
  // kPkStay with the field untouched. Tax and terms run their check on the chosen code at once;
  // the other codes are simply accepted.
  DocSession& s = *p.s;
  const std::string start = PkFieldText(p.t, field);
  const bool recurring = s.kind == kDocRecurringInvoice;
  if ((recurring && field == kRfShipVia) || (!recurring && field == kHfShipVia)) {
    // The ship-via file is not taken from the session's files as the others are, so a handle is
    // opened here just for the list.
    FileHandle ships;
    const int st = ships.Open(kShipViaFile);
    if (st != 0) {
      MsgDbError(st, 0, -100, kShipViaFile, 0);
      return kPkStay;
    }
    ShipViaRec via{};
    if (!FlyShipVia(start.c_str(), 0, ships.get(), &via, 0, 0, 0, 0, nullptr)) return kPkStay;
    PkFieldSet(p.t, field, via.code);
    return kPkAccepted;
  }
  // The kHf numbers below describe the layout of the other kinds. Under a recurring invoice they
  // could match an unrelated field, so the search stops here.
  if (recurring) return kPkStay;
  if (field == kHfTaxCode) {
    TagTax tax{};
    if (!FlyTaxCodes(start.c_str(), 0, s.files[kDocSlotTax], &tax, 0, 0, 0, 0, &EditTaxCode)) return kPkStay;
    PkFieldSet(p.t, kHfTaxCode, tax.code);
    return Accepted(TaxExit(form));
  }
  if (field == kHfTerms) {
    TermsRec terms{};
    if (!FlyTerms(start.c_str(), 0, s.files[kDocSlotTerms], &terms, 0, 0, 0, 0, &EditTermsCode)) return kPkStay;
    // DocTermsShow reads the terms from the page state, so the record has to be stored there
    // first. DocTermsCheck then works from the code now in the field.
    p.st->terms = terms;
    DocTermsShow(form);
    return Accepted(DocTermsCheck(form));
  }
  if (field == kHfOurRef) {
    // The open items of the customer or vendor of field 5: the chosen
    // item's invoice number becomes our reference.
    const std::string party = PkFieldText(p.t, kHfParty);
    TagOpenInvoice item{};
    if (!FlyOpenItems(party.c_str(), start.c_str(), kOpenItemsEvery, s.files[kDocSlotOpenItems], &item,
                      DocKindInfoOf(s.kind)->openItemsFile, 4, 5, 10, 60))
      return kPkStay;
    // The record's number may fill its member with no closing zero, so it is copied into a zeroed
    // buffer one byte longer before it is used as text.
    char number[sizeof item.invoiceNumber + 1] = {};
    std::memcpy(number, item.invoiceNumber, sizeof item.invoiceNumber);
    PkFieldSet(p.t, kHfOurRef, number);
    return kPkAccepted;
  }
  if (field == kHfSalesPerson) {
    SalesPersonRec person{};
    if (!FlySalesPersons(start.c_str(), 0, s.files[kDocSlotSalesPerson], &person, 0, 0, 0, 0, &EditSalesPerson))
      return kPkStay;
    PkFieldSet(p.t, kHfSalesPerson, person.code);
    return kPkAccepted;
  }
  return kPkStay;
}

// F5: the document list on field 1, the customer or vendor list on field 5.
int32_t FieldLookup(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const int field = PkFieldCurrent(form);
  if (field == kHfNumber) {
    static constexpr struct {
      int kind, file;
    } kFiles[] = {{1, 41}, {2, 41}, {3, 41}, {4, 32}, {5, 32}, {7, 34}, {18, 81}};
    // Holds for kinds the table does not list; a listed kind replaces it. Kind 7, for example,
    // makes the list use 34, and a kind absent from the table keeps 32.
    int file = 32;
    for (const auto& f : kFiles)
      if (f.kind == s.kind) file = f.file;
    TagBiPoHeader chosen{};
    const std::string start = PkFieldText(p.t, kHfNumber);
    int fromOrders = 0;
    if (!FlyInvc(start.c_str(), 0, s.files[kDocSlotHeader], &chosen, 0, 0, 0, 0, file, s.kind, &fromOrders, 0))
      return kPkStay;
    // Tested before the session's header is overwritten, so that a document of the wrong letter
    // leaves the session as it was.
    if (DocLetterForeign(s.kind, chosen.docType)) {
      MsgShow(kMsgWrongDocument, 0);
      return kPkStay;
    }
    s.header = chosen;
    char number[sizeof chosen.docNumber + 1] = {};
    std::memcpy(number, chosen.docNumber, sizeof chosen.docNumber);
    PkFieldSet(p.t, kHfNumber, number);
    // A receipt number other than 0 is always shown. For a loaded receiving, 0 is shown too if it
    // differs from the number on entry: with 15 on entry and 0 chosen, the field changes to 0
    // instead of keeping the old 15.
    const bool receiptShown = chosen.receiptNumber != 0 ||
                              (s.kind == kDocReceiving && s.existingLoaded &&
                               chosen.receiptNumber != p.st->receiptOnEntry);
    if (receiptShown) {
      PkFieldSetNumber(p.t, kHfReceipt, chosen.receiptNumber);
      PkFieldRedisplay(p.t, kHfReceipt);
      // Choosing an order leaves the flag alone, even when the receipt field was refreshed for it.
      if (chosen.docType != kDocTypeOrder) p.st->receiptChosen = true;
    }
    // A number from the list goes straight to the free-number checks, without the numbering flag
    // that NumberExit consults.
    return Accepted(s.kind == kDocReceiving ? DocReceivingCheckFree(form) : DocNumberCheckFree(form));
  }
  if (field == kHfParty) {
    TagCustVend party{};
    const std::string start = PkFieldText(p.t, kHfParty);
    const bool picked = DocKindIsPurchase(s.kind)
                            ? FlyVendors(start.c_str(), 0, s.files[kDocSlotCustVend], &party, 0, 0, 0, 0, &EditVendor, 1)
                            : FlyCustomers(start.c_str(), 0, s.files[kDocSlotCustVend], &party, 0, 0, 0, 0, &EditCustomer, 1);
    if (!picked) return kPkStay;
    PkFieldSet(p.t, kHfParty, party.code);
    // DocPartyChosen takes the party from the page state, not from the field, so the record must
    // be there before the call.
    p.st->party = party;
    return DocPartyChosen(form);
  }
  return CodeLookup(form, p, field);
}

// F6: the document loaded is deleted, unless its date lies in a period
// entries may no longer change.
int32_t DeleteDocument(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  if (!s.existingLoaded) return kPkStay;
  int choice = 0;
  MsgAsk(kMsgFooterDeleteAsk, 0, &choice, "Yes,No");  // the footer asks the same
  if (choice != 1) return kPkStay;
  // The date tested is the one in the session's header, not the text of the date field. It is
  // tested after the user's answer and before anything is deleted.
  if (WorkingPeriodCheck(p, s.header.docDate) != kPkGoOn) return kPkStay;
  const int result = DocDeleteCurrent(&s);
  // The number field's state is reset whether or not the deletion worked, but only a zero result
  // ends the page.
  PkFieldState(p.t, kHfNumber, 0);
  return result == 0 ? kPkEnd : kPkStay;
}

}  // namespace

// Runs a maintenance screen without a list by building the lookup block and work area it expects,
// with F8 as the key that called it. The record is the caller's: it must have room for length
// bytes and last through the call, and the caller reads the saved code from it. False means the
// screen returned 0 or Esc, and the record is then not to be used.
bool DocMaintenanceRun(int32_t (*edit)(TagLookUp*), int file, int length, int16_t handle, void* record) {
  LookupDataBlock data{};
  data.fileNumber = static_cast<int16_t>(file);
  data.dataLength = static_cast<int16_t>(length);
  data.handle = handle;
  data.record = record;
  uint8_t work[kFdWorkSize] = {};
  const int32_t key = kPkKeyF8;
  // The key is copied bytewise because a byte array need not be aligned for an int32_t.
  std::memcpy(work, &key, sizeof key);
  TagLookUp caller{};
  caller.data = &data;
  caller.work = work;
  const int32_t result = edit(&caller);
  return result != 0 && result != kPkKeyEsc;
}

namespace {

// F8: the maintenance screen of the field's list; the record saved there
// comes into the field and its check runs.
int32_t MaintenanceScreen(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const int field = PkFieldCurrent(form);
  if (field == kHfParty) {
    TagCustVend party{};
    // A new party is offered as open item; with the cash method DocPartyStatusCheck would turn it
    // away as soon as the check runs.
    party.balanceMethod = kBalanceOpenItem;
    const bool purchase = DocKindIsPurchase(s.kind);
    if (!DocMaintenanceRun(purchase ? &EditVendor : &EditCustomer, purchase ? kVendorFile : kCustomerFile,
                        kCustVendRecordSize, s.files[kDocSlotCustVend], &party))
      return kPkStay;
    PkFieldSet(p.t, kHfParty, party.code);
    PkFieldRedisplay(p.t, kHfParty);
    // Only the code is passed on. For a code other than the one on entry, the check reads the
    // record from the file into the page state, so the local party can be dropped.
    return Accepted(PartyExit(form));
  }
  // The field numbers below are those of the other kinds' layout, so a recurring invoice offers
  // maintenance for its party only.
  if (s.kind == kDocRecurringInvoice) return kPkStay;
  if (field == kHfTaxCode) {
    TagTax tax{};
    if (!DocMaintenanceRun(&EditTaxCode, kTaxFile, kTaxRecordSize, s.files[kDocSlotTax], &tax)) return kPkStay;
    PkFieldSet(p.t, kHfTaxCode, tax.code);
    return Accepted(TaxExit(form));
  }
  if (field == kHfTerms) {
    TermsRec terms{};
    if (!DocMaintenanceRun(&EditTermsCode, kTermsFile, sizeof terms, s.files[kDocSlotTerms], &terms)) return kPkStay;
    PkFieldSet(p.t, kHfTerms, terms.code);
    return Accepted(DocTermsCheck(form));
  }
  if (field == kHfSalesPerson) {
    SalesPersonRec person{};
    if (!DocMaintenanceRun(&EditSalesPerson, kSalesPersonFile, kSalesPersonRecordSize, s.files[kDocSlotSalesPerson],
                        &person))
      return kPkStay;
    PkFieldSet(p.t, kHfSalesPerson, person.code);
    return kPkAccepted;
  }
  return kPkStay;
}

// The grid shows its lines again after the window was drawn over.
int32_t Redraw(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  // The line count is taken again from the window before the lines are shown, so that the grid is
  // drawn to the window's present measure.
  if (w) w->session.visibleLines = DocVisibleLines(&w->form.window);
  DocLinesShow(form);
  return kPkGoOn;
}

// Walks the table up to the entry numbered 0. The first switch serves both layouts, though a
// recurring invoice gets no date routines. The recurring layout then takes only kRfFob and skips
// the second switch, whose numbers mean other fields there. A check that compares with the text on
// entry needs Remember on the same field.
void AttachRoutines(int kind, FieldTableEntry* t) {
  for (FieldTableEntry* f = t; f->number; ++f) {
    switch (f->number) {
      case kHfNumber:
        f->entryRoutine = DocNumberEntry;
        f->exitRoutine = NumberExit;
        break;
      case kHfDate:
        if (kind != kDocRecurringInvoice) {
          f->entryRoutine = DateEntry;
          f->exitRoutine = DateCheck;
        }
        break;
      case kHfParty:
        f->exitRoutine = PartyExit;
        f->entryRoutine = Remember;
        break;
      case kHfState:
        f->entryRoutine = Remember;
        break;
      default:
        break;
    }
    if (kind == kDocRecurringInvoice) {
      if (f->number == kRfFob) {
        f->entryRoutine = DocNumberEntry;
        f->exitRoutine = LastFieldExit;
      }
      continue;
    }
    switch (f->number) {
      case kHfTaxCode:
        f->entryRoutine = Remember;
        f->exitRoutine = TaxExit;
        break;
      case kHfTaxRate:
        f->entryRoutine = Remember;
        break;
      case kHfShipToMode:
        f->exitRoutine = DocShipToChoice;
        break;
      case kHfTerms:
        f->entryRoutine = Remember;
        f->exitRoutine = DocTermsCheck;
        break;
      case kHfDiscountDate:
      case kHfDueDate:
        f->entryRoutine = Remember;
        f->exitRoutine = DateCheck;
        break;
      case kHfFob:
        f->exitRoutine = LastFieldExit;
        break;
      case kHfSalesPerson:
        f->entryRoutine = DocNumberEntry;
        f->exitRoutine = LastFieldExit;
        break;
      default:
        break;
    }
  }
}

}  // namespace

// A window's type-ahead lookups together with the kind and the file handles they were built on,
// which decide whether they can be used again. The handles stand in the order party, tax, terms,
// salesperson; the shipping lookup takes none, so it plays no part in the comparison.
struct DocHeaderLookups {
  int kind = 0;
  int16_t handles[4] = {};
  std::unique_ptr<AutoFill> party, taxes, terms, shipping, salespeople;
};

namespace {

// The window's lookups, made again when its kind or files are not those they
// were made for.
const DocHeaderLookups& HeaderLookupsOf(DocWindow* w) {
  const DocSession& s = w->session;
  const int16_t handles[4] = {s.files[kDocSlotCustVend], s.files[kDocSlotTax], s.files[kDocSlotTerms],
                              s.files[kDocSlotSalesPerson]};
  std::shared_ptr<DocHeaderLookups>& l = w->headerLookups;
  // The kind has to match as well as the handles, because customers and vendors share one slot and
  // differ only in the lookup class built on it.
  if (l && l->kind == s.kind && std::equal(std::begin(handles), std::end(handles), std::begin(l->handles))) return *l;
  l = std::make_shared<DocHeaderLookups>();
  l->kind = s.kind;
  std::copy(std::begin(handles), std::end(handles), std::begin(l->handles));
  if (DocKindIsPurchase(s.kind)) l->party = std::make_unique<AutoLookupActiveVend>(handles[0]);
  else l->party = std::make_unique<AutoLookupActiveCust>(handles[0]);
  l->taxes = std::make_unique<AutoLookupTax>(handles[1]);
  l->terms = std::make_unique<AutoLookupTerms>(handles[2]);
  l->shipping = std::make_unique<AutoLookupShipping>();
  l->salespeople = std::make_unique<AutoLookupSalesperson>(handles[3]);
  return *l;
}

// Sets the page up, runs it and takes it down. The window and the form hold pointers into the
// local state while it runs, so every way out after headerPage is set must clear that pointer, end
// a started session and give the form its former keys back.
int32_t HeaderPage(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return kPkKeyEsc;
  DocSession& s = w->session;
  DocHeaderState state;
  w->headerPage = &state;
  const int kind = s.kind;
  DocHeaderLayout(kind, state.fields);
  // Routines go in once the layout has filled the table and before PkTemplateLoad receives it.
  AttachRoutines(kind, state.fields);
  // Kept as a copy, since the form's own table is rebuilt in place for this page.
  const PkKeyTable parentKeys = form->keys;
  ScreenKeysInit(&form->keys, kKeysLookup | kKeysDelete | kKeysPrint | kKeysAdd | kKeysEdit | kKeysF10Continue,
                 0);
  (void)kKeyGroupHeader;
  ScreenKeyBind(&form->keys, kPkKeyF5, FieldLookup);
  ScreenKeyBind(&form->keys, kPkKeyF6, DeleteDocument);
  // F6 is bound but starts switched off. It is enabled below only if docFlag1 is set and the user
  // holds the delete right for this kind.
  PkKeyEnable(&form->keys, kPkKeyF6, false);
  ScreenKeyBind(&form->keys, kPkKeyF7, nullptr);
  ScreenKeyBind(&form->keys, kPkKeyF8, MaintenanceScreen);
  ScreenKeyBind(&form->keys, kPkKeyF9, nullptr);
  ScreenKeyBind(&form->keys, kPkKeyF10, HeaderAccept);
  if (kind == kDocInvoice) {
    const int f2 = PkKeyLookup(&form->keys, kPkKeyF2);
    // Alt+Q goes in at the position of F2, or at the front when F2 is not in the table: F2 at 3
    // gives 3, a negative lookup gives 0.
    PkKeyInsertAt(&form->keys, f2 < 0 ? 0 : f2, kPkKeyAltQ, "AltQ", "Quotes", "Quotes", 0);
    PkKeyBind(&form->keys, kPkKeyAltQ, DocQuoteKey);
  }
  PkKeyFinish(&form->keys);
  state.deleteRight = s.HasRight(BillingRights(kind) ? kDocRightDeleteBilling : kDocRightDeletePurchase);
  int first = kHfNumber;
  if (s.docFlag1) {
    // With docFlag1 set the cursor starts on the kind's last field instead of the number; it is
    // the same field on which LastFieldExit takes Enter as accepting the header.
    first = DocHeaderLastField(kind);
    if (state.deleteRight) PkKeyEnable(&form->keys, kPkKeyF6, true);
  }
  PkSessionStart(form);
  // A result of 0 means the page could not be set up. Everything done so far is undone, above all
  // the pointer to the local state, and the page loop gets Esc.
  if (PkTemplateLoad(form, state.fields, first) == 0) {
    PkSessionEnd(form);
    form->keys = parentKeys;
    w->headerPage = nullptr;
    return kPkKeyEsc;
  }
  state.textOnEntry[0] = '\0';
  state.receiptOnEntry = 0;
  state.firstEntry = true;
  if (s.serviceLayout) {
    for (int f : {kHfShipVia, kHfFob}) {
      PkFieldState(state.fields, f, 1);
      PkFieldMode(state.fields, f, 2);
    }
  }
  form->startRoutine = PageStart;
  form->leaveRoutine = PageLeave;
  form->redrawRoutine = Redraw;
  // With docFlag1 set the header is left as it stands and counts as loaded, with both rechecks
  // marked. Otherwise the header is zeroed and given its three starting letters before it is
  // copied to the screen, so nothing of an earlier document shows.
  s.creditRecheck = s.pastDueRecheck = 0;
  if (s.docFlag1) {
    s.existingLoaded = s.creditRecheck = s.pastDueRecheck = 1;
  } else {
    std::memset(&s.header, 0, sizeof s.header);
    s.header.onAccount = 'Y';
    s.header.shipToMode = 'N';
    s.header.posted = 'N';
    DocHeaderToScreen(form);
  }
  // Type-ahead lookups of the codes typed on the page.
  const DocHeaderLookups& lookups = HeaderLookupsOf(w);
  AutoFill* party = lookups.party.get();
  AutoFill* taxes = lookups.taxes.get();
  AutoFill* terms = lookups.terms.get();
  AutoFill* shipping = lookups.shipping.get();
  AutoFill* salespeople = lookups.salespeople.get();
  for (FieldTableEntry* f = state.fields; f->number; ++f) {
    const int n = f->number;
    if (n == kHfParty) f->lookup = party;
    if (kind == kDocRecurringInvoice) {
      if (n == kRfShipVia) f->lookup = shipping;
      continue;
    }
    // A quote gets type-ahead on the party and ship-via fields only.
    if (kind == kDocQuote && n != kHfShipVia) continue;
    if (n == kHfTaxCode) f->lookup = taxes;
    else if (n == kHfTerms) f->lookup = terms;
    else if (n == kHfShipVia) f->lookup = shipping;
    else if (n == kHfSalesPerson) f->lookup = salespeople;
  }
  PkKeyBarShow(&form->keys);
  int32_t key = PkFormRun(form);
  // The entries only borrow the lookups, which stay with the window for its next header page, so
  // the pointers are dropped before the session ends.
  for (FieldTableEntry* f = state.fields; f->number; ++f) f->lookup = nullptr;
  PkSessionEnd(form);
  form->startRoutine = form->leaveRoutine = form->redrawRoutine = nullptr;
  form->keys = parentKeys;
  // The price level found by the party check lives in the page state, which ends with this call,
  // so it is handed to the session's price context here.
  PriceCtxSetCustomer(&s.price, 'R', state.priceLevel);
  w->headerPage = nullptr;
  // Turned into Esc before the tests below, so that they and the page loop see a single key for
  // both cases.
  if (key == 0x1111) key = kPkKeyEsc;
  // Left without the header stored (a deletion takes the lines with it).
  if (key != kPkKeyF6) DocPromoTakeBack(&s);
  // F7 prints the header on file and marks it, not the page's changes.
  if (key != kPkKeyF6 && key != kPkKeyF10 && s.existingLoaded) StoredHeaderTaken(s);
  // Runs last, when the promotion prices and the header have already been settled for the key that
  // ended the page.
  DocUnsavedDrop(&s, key);
  return key;
}

}  // namespace

int32_t DocHeaderPage(TagForm* form) { return HeaderPage(form); }
