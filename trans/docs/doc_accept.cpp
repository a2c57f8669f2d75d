// Accepting the document header: the header checked as a whole, a new one
// inserted under its number and held locked for its entry, a stored one
// updated together with everything its changes reach.
#include "docs/doc_accept.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "docs/doc_delete.h"
#include "docs/doc_header.h"
#include "docs/doc_header_text.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_tax.h"
#include "docs/doc_transfer.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "posting/documents/salesterms.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/histkeeping.h"
#include "posting/postresult.h"
#include "records/acctnumber.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"

namespace {

// Checks an entered document header and puts it on file. DocHeaderAccept tests the form, copies it
// into the session header and calls DocHeaderStore, which either updates a stored document in one
// transaction or numbers, inserts and locks a new one. The DocSession carries the header, the file
// handles and the working period between the steps, and its existingLoaded picks the path. Results
// steer the form: kPkStay keeps the entry, kPkStartOver clears it for a new one and kPkEnd accepts
// it.
constexpr int kMsgBadDate = 13;
constexpr int kMsgPartyNeededCustomer = 31;
constexpr int kMsgPartyNeededVendor = 33;

using Page = DocHeaderRefs;

bool PaysAtOnceKind(int kind) { return kind == kDocReceiving || kind == kDocPurchaseReturn; }
// Relies on the order of the kind numbers: 2 to 5 are inside, so orders (1), recurring invoices
// (7) and quotes (18) fall outside.
bool PeriodKind(int kind) { return kind >= kDocReceiving && kind <= kDocSalesReturn; }

// The result tells the form that the cursor already stands on the field to correct.
int32_t Refuse(const Page& p, int message, int field) {
  MsgShow(message, 0);
  PkFieldCursor(p.t, field);
  return kPkCursorPlaced;
}

// The vendor's pay-at-once account, or the interface default.
bool PayAccountAccepted(const Page& p) {
  bool accepted = false;
  int16_t status = 0;
  const std::string own = MemberText(p.st->party.secondAccount);
  const std::string fallback = MemberText(p.s->interface.accounts[kIfaceSecondVendorAccount]);
  // Two answers count: the call itself can fail, and when it succeeds the account may still not be
  // accepted.
  if (!AcctEntryValidateEither(own.c_str(), fallback.c_str(), &accepted, &status, p.s->files[kDocSlotAccounts],
                               &p.s->interface, false, false))
    return false;
  return accepted;
}

// An open item by record id on the session's open-items handle (its key 3).
int ItemRead(int16_t handle, int32_t id, TagOpenInvoice* item) {
  // The id comes by value, so the key buffer handed to the read is a copy and not the caller's
  // header field.
  return NxRead(nx::kOpGetEqual, handle, &id, item, sizeof *item);
}

void CodePad(char (&code)[11]) {
  // Copied out first, because the next line writes over the array the text comes from.
  const std::string text = MemberText(code);
  CustVendCodeForm(code, text);
}

int PartyRead(int16_t handle, const char (&code)[11], TagCustVend* party) {
  char key[nx::kMaxKeyLength] = {};
  char padded[11];
  // Pads a copy, so a code inside a record just read from file stays as it was stored.
  std::memcpy(padded, code, sizeof padded);
  CodePad(padded);
  std::memcpy(key, padded, sizeof padded);
  return NxRead(nx::kOpGetEqual, handle, key, party, sizeof *party);
}

// The salesperson of a stored invoice changed: the document's amounts leave
// the old salesperson's totals and join the new one's.
int SalesPersonMove(DocSession& s, const TagBiPoHeader& stored, DocWriteFailure* failure) {
  // Without an open item there are no totals to move, and that counts as success.
  if (!SalesPersonApplies(s.kind) || stored.openItemId == 0) return 0;
  if (std::memcmp(stored.salesPerson, s.header.salesPerson, sizeof stored.salesPerson) == 0) return 0;
  TagOpenInvoice item{};
  int st = ItemRead(s.files[kDocSlotOpenItems], stored.openItemId, &item);
  if (st != 0) return failure->Note(st, nx::kOpGetEqual, DocKindInfoOf(s.kind)->openItemsFile);
  const int16_t people = s.files[kDocSlotSalesPerson];
  st = SalesPersonPeriodUpdate(people, kSalesPersonTakeOut, &s.periods, &item, &stored);
  // A missing period at the take-out does not stop the add.
  if (st == 0 || st == kSalesPersonNoPeriod) {
    // The copy keeps the stored amounts and changes only the salesperson, so what left one
    // person's totals is exactly what joins the other's.
    TagBiPoHeader moved = stored;
    std::memcpy(moved.salesPerson, s.header.salesPerson, sizeof moved.salesPerson);
    st = SalesPersonPeriodUpdate(people, kSalesPersonAdd, &s.periods, &item, &moved);
  }
  // Here the missing period ends the move as a success, before the open item gets its new
  // salesperson.
  if (st == kSalesPersonNoPeriod) return 0;
  if (st != 0) return failure->Note(st, nx::kOpUpdate, kSalesPersonFile);
  std::memcpy(item.salesperson, s.header.salesPerson, sizeof item.salesperson);
  st = NxWrite(nx::kOpUpdate, s.files[kDocSlotOpenItems], nullptr, &item, sizeof item);
  return failure->Note(st, nx::kOpUpdate, DocKindInfoOf(s.kind)->openItemsFile);
}

// The period of the document's date marked active (kinds 2 to 5).
bool PeriodActivate(DocSession& s) {
  if (!PeriodKind(s.kind)) return true;
  PeriodInfo info{};
  // A date without a period gives number 0, which means there is nothing to mark and is no
  // failure.
  int number = DocPeriodInfo(s, 0, s.header.docDate, &info) == 0 ? info.number : 0;
  return number <= 0 || PeriodActiveUpdate(s.files[kDocSlotGnrl], kPeriodOpActivate, &number);
}

// A stored document's changes, all or nothing. 1 stored, 32 refused (shown
// once, after the transaction ended).
int32_t StoredUpdate(DocSession& s) {
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  DocWriteFailure failure;
  TagBiPoHeader stored{};
  BiPoHeaderKey key = DocHeaderKeyOf(s.header);
  // The steps below get the session header by pointer and may change it; a refused update puts
  // this copy back.
  const TagBiPoHeader before = s.header;
  {
    // The inner block ends the transaction before a failure is shown, so no files are held while
    // the user reads the message.
    TxnScope txn(info->headerFile);
    if (txn.Begin() != 0) return kPkStay;
    // Read again because the session header already has the new values; the old salesperson and
    // the old date are found only here.
    int st = NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], &key, &stored, sizeof stored);
    failure.Note(st, nx::kOpGetEqual, info->headerFile);
    if (st == 0) {
      PostResult result{};
      // Must run before the header is written, since it reads the stored header to learn the old
      // party. After the write it would find the new code and see no change.
      st = DocPartyChangeApply(&s, &result);
      // The step names the operation and file that failed; the fallbacks serve where it left them
      // at 0.
      if (st != 0) failure.Note(st, result.operation ? result.operation : nx::kOpUpdate,
                                result.fileId ? result.fileId : info->headerFile);
    }
    if (st == 0) {
      const DocChangeFiles files{s.files[kDocSlotHeader], s.files[kDocSlotDetail], s.files[kDocSlotProducts]};
      st = DocHeaderChangeApply(s.kind, files, &s.header, &failure);
      if (st != 0) failure.Note(st, nx::kOpUpdate, info->lineFile);
    }
    if (st == 0) st = SalesPersonMove(s, stored, &failure);
    if (st == 0) {
      st = DocHeaderWrite(s.files[kDocSlotHeader], &s.header);
      failure.Note(st, nx::kOpUpdate, info->headerFile);
    }
    // PeriodActivate gives no status of its own, so its failure is noted as kInvalidOperation.
    if (st == 0 && !PeriodActivate(s)) st = failure.Note(nx::kInvalidOperation, nx::kOpUpdate, kFileGnrl);
    if (st == 0 && PeriodKind(s.kind)) {
      // The period the document left goes inactive when nothing unposted
      // remains in it.
      PeriodInfo old{};
      // Applies when the date moved to another period, say from index 3 to 4. It follows the
      // header write, so this document no longer counts in the period it left.
      if (DocPeriodInfo(s, 0, stored.docDate, &old) == 0 && old.index >= 0 && old.index != s.periodIndex) {
        st = DocDeletePeriodCheck(s.kind, s.files[kDocSlotHeader], s.files[kDocSlotGnrl], old.start, old.end);
        failure.Note(st, nx::kOpUpdate, kFileGnrl);
      }
    }
    if (st == 0) {
      st = txn.Commit();
      failure.Note(st, nx::kOpUpdate, info->headerFile);
    } else {
      txn.Abort();
    }
  }
  // The noted failure decides here, which also covers a commit that did not go through.
  if (failure.status != 0) {
    s.header = before;
    failure.Report();
    return kPkStay;
  }
  // A document inserted in this session keeps its insert mark; the update is recorded only where
  // nothing was before.
  if (s.auditOp == -1) s.auditOp = nx::kOpUpdate;
  return kPkEnd;
}

}  // namespace

// A failed read clears the result, so callers do not go on with values from an earlier call.
int DocPeriodInfo(const DocSession& s, unsigned flags, int32_t date, PeriodInfo* info) {
  PeriodsPref record;
  if (int rs = PrefRead(s.files[kDocSlotGnrl], &record)) {
    *info = PeriodInfo{};
    return rs;
  }
  return PeriodInfoOf(flags, date, &record, info);
}

int32_t DocWorkingPeriodCheck(DocSession* session, int32_t date) {
  DocSession& s = *session;
  const int kind = s.kind;
  // Orders, recurring invoices, quotes and undated documents are tied to no period: the range
  // shrinks to the working date, with index 0.
  if (kind == kDocPurchaseOrder || kind == kDocRecurringInvoice || kind == kDocQuote || date == 0) {
    s.periodStart = s.periodEnd = SessionWorkingDate();
    s.periodIndex = 0;
    return kPkGoOn;
  }
  PeriodInfo info{};
  if (DocPeriodInfo(s, kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, date, &info) != 0)
    return kPkStay;
  // Set after the check has passed, so a refused date leaves the session's earlier period in
  // place. StoredUpdate later compares this index with that of the stored date.
  s.periodIndex = info.index;
  s.periodStart = info.start;
  s.periodEnd = info.end;
  s.yearSlot = info.nextYear ? 4 : 2;
  return kPkGoOn;
}

// Moves the history of a stored document from its old customer or vendor to the new one. It does
// nothing for new documents, for kinds outside 2 to 5 or when the history option is off. On
// failure the result names the operation and file for the caller's message.
int DocPartyChangeApply(DocSession* session, PostResult* result) {
  DocSession& s = *session;
  if (!s.existingLoaded || s.kind < kDocReceiving || s.kind > kDocSalesReturn) return 0;
  if (!SysPrefIsYes(DocKindIsPurchase(s.kind) ? kSysOptVendorHistory : kSysOptCustomerHistory)) return 0;
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  const auto fail = [&](int st, int op, int file) {
    result->status = st;
    result->operation = op;
    result->fileId = file;
    return st;
  };
  TagBiPoHeader stored{};
  BiPoHeaderKey key = DocHeaderKeyOf(s.header);
  int st = NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], &key, &stored, sizeof stored);
  // A receiving document not found under its own type is looked for once more under the order's
  // type letter, with the rest of the key unchanged.
  if (st != 0 && s.kind == kDocReceiving) {
    key.docType = kDocTypeOrder;
    st = NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], &key, &stored, sizeof stored);
  }
  if (st != 0) return fail(st, nx::kOpGetEqual, info->headerFile);
  const int partyFile = DocKindIsPurchase(s.kind) ? kVendorFile : kCustomerFile;
  TagCustVend oldParty{}, newParty{};
  st = PartyRead(s.files[kDocSlotCustVend], stored.custVendCode, &oldParty);
  if (st != 0) return fail(st, nx::kOpGetEqual, partyFile);
  // The codes are compared byte for byte, so both must be padded alike; DocHeaderAccept pads the
  // new one before it gets here.
  if (std::memcmp(stored.custVendCode, s.header.custVendCode, sizeof stored.custVendCode) == 0) return 0;
  st = PartyRead(s.files[kDocSlotCustVend], s.header.custVendCode, &newParty);
  if (st != 0) return fail(st, nx::kOpGetEqual, partyFile);
  const int16_t items = s.files[kDocSlotOpenItems];
  TagOpenInvoice oldItem{}, newItem{};
  const bool oldExists = stored.openItemId != 0;
  const bool newExists = s.header.openItemId != 0;
  if (oldExists && (st = ItemRead(items, stored.openItemId, &oldItem)) != 0)
    return fail(st, nx::kOpGetEqual, info->openItemsFile);
  if (newExists && (st = ItemRead(items, s.header.openItemId, &newItem)) != 0)
    return fail(st, nx::kOpGetEqual, info->openItemsFile);
  if (oldExists || newExists) {
    // The stored item goes first when both exist. With a stored id of 120 and none in the new
    // header, the old item is passed with newExists false and oldExists true.
    TagOpenInvoice& item = oldExists ? oldItem : newItem;
    // Fills the result itself, so its failures return without the fail helper.
    st = HistReplace(&item, &oldParty, &newParty, &stored, result, newExists, oldExists);
    if (st != 0) return st;
  }
  if (s.header.advOpenItemId != 0) {
    TagOpenInvoice advance{};
    if ((st = ItemRead(items, s.header.advOpenItemId, &advance)) != 0)
      return fail(st, nx::kOpGetEqual, info->openItemsFile);
    // The advance is one item for both parties, so both flags are true.
    st = HistReplace(&advance, &oldParty, &newParty, &stored, result, true, true);
  }
  return st;
}

int32_t DocHeaderInsert(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const int file = DocKindInfoOf(s.kind)->headerFile;
  const int16_t handle = s.files[kDocSlotHeader];
  // The receipt number is part of the key; zero keeps the other kinds from being filed under a
  // leftover one.
  if (s.kind != kDocReceiving) s.header.receiptNumber = 0;
  // The key of the number as the header holds it (the field shows it
  // without its alignment).
  s.header.docType = DocTypeLetter(s.kind);
  BiPoHeaderKey probe = DocHeaderKeyOf(s.header);
  TagBiPoHeader found{};
  // A read that succeeds means the number is taken. Any other status goes on to the insert, which
  // then reports a real file error.
  if (NxRead(nx::kOpGetEqual, handle, &probe, &found, sizeof found) == 0) {
    MsgDbError(nx::kRecordLocked, 0, nx::kOpInsert, file, 0);
    return kPkStartOver;
  }
  int16_t st = NxWrite(nx::kOpInsert, handle, nullptr, &s.header, sizeof s.header);
  // Another station stored the number between the read and the insert.
  if (st == nx::kDuplicateKey) {
    MsgDbError(nx::kRecordLocked, 0, nx::kOpInsert, file, 0);
    return kPkStartOver;
  }
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpInsert, file, 0);
    return kPkStay;
  }
  // Kept now, because if the lock below fails the record is found again by its position.
  uint32_t position = 0;
  st = NxPosition(nx::kOpGetPosition, handle, &position);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetPosition, file, 0);
    return kPkStay;
  }
  probe = DocHeaderKeyOf(s.header);
  TagBiPoHeader locked{};
  // Does not wait for another station: a record in use comes back as kRecordLocked, which is
  // handled below.
  st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, handle, &probe, &locked, sizeof locked);
  if (st == 0) return kPkGoOn;
  MsgDbError(st, 0, nx::kOpGetEqual, file, 0);
  if (st == nx::kRecordLocked) {
    // Another station took it between the insert and the lock: it is theirs
    // to keep no longer; this one is taken back.
    uint32_t at = position;
    char buffer[nx::kMaxKeyLength] = {};
    // The direct read takes the position from the front of the key buffer. It makes the new record
    // current again, and the delete runs only if that read worked.
    std::memcpy(buffer, &at, sizeof at);
    st = NxRead(nx::kOpGetDirect, handle, buffer, &locked, sizeof locked);
    if (st != 0) MsgDbError(st, 0, nx::kOpGetDirect, file, 0);
    else if ((st = NxWrite(nx::kOpDelete, handle, nullptr, &locked, sizeof locked)) != 0)
      MsgDbError(st, 0, nx::kOpDelete, file, 0);
  }
  return kPkStartOver;
}

int32_t DocHeaderStore(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  TagBiPoHeader& h = s.header;
  const int kind = s.kind;
  const DocKindInfo* info = DocKindInfoOf(kind);
  // Takes in the kinds below the recurring invoice, and quotes, whose number lies above it.
  // Recurring invoices do not take these two dates from the form.
  if (kind < kDocRecurringInvoice || kind == kDocQuote) {
    h.discountDate = PkFieldDate(p.t, kHfDiscountDate);
    h.dueDate = PkFieldDate(p.t, kHfDueDate);
  }
  if (PaysAtOnceKind(kind) && h.onAccount == 'N') {
    const std::string own = MemberText(p.st->party.secondAccount);
    const std::string fallback = MemberText(s.interface.accounts[kIfaceSecondVendorAccount]);
    char account[sizeof h.payAccount] = {};
    // The vendor's own account goes before the interface default; if neither gives one, the
    // document is refused before anything is written.
    if (!AcctPickDefault(own.c_str(), fallback.c_str(), account) || PkTextIsBlank(account)) {
      MsgShow(kMsgPayAccountMissing, 0);
      return kPkStay;
    }
    AcctNumberPut(h.payAccount, account);
  }
  if (s.existingLoaded) {
    if (StoredUpdate(s) != kPkEnd) return kPkStay;
    s.promoKept.clear();  // the header on file now holds the re-priced totals
  } else {
    // Comes before the numbering, so a period that cannot be marked refuses the document before a
    // number is taken for it.
    if (!PeriodActivate(s)) return kPkStay;
    char stored[sizeof h.docNumber] = {};
    // Numbers typed by hand only under 'Y': any other mark numbered the
    // field from the counter, so the counter's number is taken here too.
    if (s.numberingFlag != 'Y' || kind == kDocRecurringInvoice) {
      if (!DocNumberNext(static_cast<int16_t>(info->numberingEntry), s.files[kDocSlotGnrl], 1, stored))
        return kPkStay;
    } else {
      char typed[sizeof h.docNumber] = {};
      // The typed text goes through DocNumberPut, so it is compared and stored in the same form as
      // a counter number.
      PkFieldGet(p.t, kHfNumber, typed, sizeof typed);
      DocNumberPut(stored, typed);
    }
    // The counter may give another number than the field shows, so the form and the header both
    // take the one to be stored.
    if (std::memcmp(stored, h.docNumber, sizeof h.docNumber) != 0) {
      PkFieldSet(p.t, kHfNumber, stored);
      std::memcpy(h.docNumber, stored, sizeof h.docNumber);
    }
    if (const int32_t r = DocHeaderInsert(form); r != kPkGoOn) return r;
    s.auditOp = nx::kOpInsert;
    // Set once the insert and the lock have both worked. If the position read below fails, the
    // next accept then updates the record instead of inserting it again.
    s.existingLoaded = 1;
  }
  const int16_t st = NxPosition(nx::kOpGetPosition, s.files[kDocSlotHeader], &s.headerPosition);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetPosition, info->headerFile, 0);
    return kPkStay;
  }
  return kPkEnd;
}

int32_t DocHeaderAccept(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const int kind = s.kind;
  if (kind != kDocRecurringInvoice) {
    // An empty date becomes the working date and is shown at once, so the period check below and
    // the user see the same date.
    if (PkFieldDate(p.t, kHfDate) == 0) {
      PkFieldSetDate(p.t, kHfDate, SessionWorkingDate());
      PkFieldRedisplay(p.t, kHfDate);
    }
    // Besides checking, this sets the session's period fields, which the update of a stored
    // document relies on.
    if (DocWorkingPeriodCheck(&s, PkFieldDate(p.t, kHfDate)) != kPkGoOn) {
      PkFieldCursor(p.t, kHfDate);
      return kPkCursorPlaced;
    }
    if (PkTextIsBlank(PkFieldText(p.t, kHfParty).c_str()))
      return Refuse(p, DocKindIsPurchase(kind) ? kMsgPartyNeededVendor : kMsgPartyNeededCustomer, kHfParty);
    // Choice 2 is the answer that needs a pay account; DocHeaderStore later fills it in from the
    // same two sources.
    if (PaysAtOnceKind(kind) && PkChoiceGet(p.t, kHfOnAccount) == 2 && !PayAccountAccepted(p))
      return Refuse(p, kMsgPayAccountMissing, kHfParty);
    if (PkTextIsBlank(PkFieldText(p.t, kHfTaxCode).c_str())) return Refuse(p, kMsgTaxCodeNeeded, kHfTaxCode);
    if (PkTextIsBlank(PkFieldText(p.t, kHfTerms).c_str())) return Refuse(p, kMsgTermsNeeded, kHfTerms);
    if (PkFieldDate(p.t, kHfDiscountDate) == 0) return Refuse(p, kMsgBadDate, kHfDiscountDate);
    if (PkFieldDate(p.t, kHfDueDate) == 0) return Refuse(p, kMsgBadDate, kHfDueDate);
  }
  // A stored document keeps the key it was read by (the field shows the
  // number without its alignment).
  const BiPoHeaderKey key = DocHeaderKeyOf(s.header);
  DocHeaderFromScreen(form);
  // Done after the form is copied in, which would overwrite it, and before the store, which
  // compares this code with the stored one as bytes.
  CodePad(s.header.custVendCode);
  if (s.existingLoaded) {
    s.header.docType = key.docType;
    std::memcpy(s.header.docNumber, key.docNumber, sizeof s.header.docNumber);
    s.header.receiptNumber = key.receiptNumber;
  }
  const int32_t r = DocHeaderStore(form);
  // The other results leave the entry as it stands; only a start-over clears it below.
  if (r != kPkStartOver) return r;
  std::memset(&s.header, 0, sizeof s.header);
  s.header.onAccount = 'Y';
  // For these two kinds the 'Y' just set is replaced: it stays 'Y' where the option is on and
  // becomes 'N' otherwise.
  if (PaysAtOnceKind(kind)) s.header.onAccount = SysPrefIsYes(kSysOptAnyAccountEntry) ? 'Y' : 'N';
  s.header.shipToMode = 'N';
  s.header.posted = 'N';
  DocHeaderToScreen(form);
  // Blanked after the header has been shown, so that the display step does not fill the number in
  // again.
  PkFieldSet(p.t, kHfNumber, " ");
  return kPkStartOver;
}
