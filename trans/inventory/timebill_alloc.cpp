/*
 * Splits the amount of an accounts payable or cash payment slip into time-billing rows by client,
 * activity and user. The header section finds and locks a slip, its details are read into a list
 * in memory, and the grid routines edit one row at a time through a working copy. Row edits stay
 * in memory until F10 replaces the stored details in one transaction. The link's current slip
 * header is shared state that most routines reach through Slip(), so a slip must be loaded before
 * the grid is used. Two small forms over the main one edit descriptions and create codes.
 */
#include "inventory/timebill_alloc.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "inventory/timebill_link.h"
#include "inventory/timebill_lookup.h"
#include "links/chrolink_calls.h"
#include "links/chrolink_load.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"

namespace {

// Field numbers start at 1 and follow the order of the binding tables below; a field added to one
// must be added at the same place in the other.
enum HeaderField { kSource = 1, kNumber, kReference, kDate, kCode, kName, kAmount, kAllocated, kRest };
enum RowField { kType = 1, kClient, kActivity, kUser, kRowDate, kRowAmount };
enum DescField { kDesc1 = 1, kDesc2, kDesc3 };
enum IdField { kIdCode = 1, kIdShort, kIdName };
// Indexes into form.handles, in the order in which CtAllocateScreen lists the files to FilesOpen.
// Changing either order alone would send reads to the wrong file.
enum Slot { kSlotJournals, kSlotCustomers, kSlotVendors, kSlotPayLines, kSlotCashLines };

constexpr int kSession = 3;
constexpr int kHelpAlloc = 1034, kHelpId = 1035, kHelpDesc = 1036;
// Split after \x01 because the A that follows is a hexadecimal digit and would be taken into the
// escape; the same holds for the E in the type choices.
constexpr char kSourceChoices[] = "\x01" "AP Accounts Payable,CH Cash Payments";
constexpr char kTypeChoices[] = "\x01" "E,W";
constexpr char kProgress[] = "RSMsgUpdatingCTAlloc";
constexpr int kRightUsers = 21, kRightClients = 22, kRightActivities = 23;
constexpr int kNumberChars = 10;
// Matches the %-17s width of the three code columns in the grid.
constexpr int kShownCode = 17;

std::string Trimmed(const char* text, size_t size) {
  // The length is bounded by size, so a fixed record field that is full and has no terminator can
  // be passed directly.
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  // Clears the whole field first, so no remains of a longer old value are stored, and keeps the
  // last byte as terminator: ABCDE put into a four-byte field becomes ABC.
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

// Asks the link for its current header each time instead of keeping a pointer, so callers see the
// slip last read or set.
CtSlipHeader* Slip() { return static_cast<CtSlipHeader*>(CLDbGetSlipHeader()); }

// The state of one allocation form. rows is the list as it would be saved, and current is the row
// being edited; RowLeave is the step that moves an edited row from current into rows.
struct AllocScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf(CtAllocHeaderTable());
  std::vector<FieldTableEntry> grid = FieldTableOf(CtAllocRowTable());
  // 'A' stands for accounts payable and 'C' for cash payments; Journal() turns it into the
  // two-letter code used in slip keys.
  char source = 'A';
  char rowType = 'E';
  char entryType = 'E';  // the row's type when it was entered
  CtSlipDetail current{};
  double allocated = 0;
  // Detail numbers go up in steps of 5 from 10: an empty slip gets 10, 15, 20.
  int16_t nextDetail = 10;
  // Set when RowLeave refuses a row and cleared by the next save key or by a row that is stored;
  // it keeps F10 from saving past a refused row.
  bool rowRefused = false;
  std::vector<CtSlipDetail> rows;  // grid row N is rows[N - 1]

  FieldTableEntry* H() { return header.data(); }
  FieldTableEntry* G() { return grid.data(); }
  const char* Journal() const { return source == 'C' ? "CH" : "AP"; }
  // The stored row under the cursor, null on the entry row.
  CtSlipDetail* Row() {
    // Grid positions count from 1 and the vector from 0. The pointer is good only until rows
    // grows, shrinks or is reloaded.
    const uint32_t at = PkGridRowPosition(G());
    return at >= 1 && at <= rows.size() ? &rows[at - 1] : nullptr;
  }
  bool InGrid() const { return form.mode == 2; }
  void KeysLoaded(bool loaded) {
    for (int32_t key : {kPkKeyF7, kPkKeyShiftF7, kPkKeyF10, kPkKeyShiftF6, kPkKeyAltD})
      PkKeyEnable(&form.keys, key, loaded);
    // Once a slip is loaded the company can no longer be changed with F3, and F6 can delete the
    // allocation.
    if (loaded) {
      PkKeyEnable(&form.keys, kPkKeyF3, false);
      PkKeyEnable(&form.keys, kPkKeyF6, true);
    }
  }
  std::string Text(FieldTableEntry* t, int f) { return Trimmed(PkFieldText(t, f).c_str(), 256); }
  int32_t Cursor(FieldTableEntry* t, int f, int32_t result = kPkCursorPlaced) {
    PkFieldCursor(t, f);
    return result;
  }
  void Totals();
  void HeaderShow();
  int32_t LoadDetails();
  int32_t NumberCheck(bool changed);
  int32_t ClientCheck();
  int32_t ActivityCheck();
  int32_t UserCheck();
  int32_t AmountCheck();
};

AllocScreen* Of(TagForm* form) { return PkController<AllocScreen>(form); }

int32_t Refuse(int message, int32_t result = kPkStay) {
  MsgShow(message, kMsgOwnHelp);
  return result;
}

// Field 8: the rows' amounts, the row under the cursor as typed; 9 the rest.
void AllocScreen::Totals() {
  // With a slip of 100, stored rows of 30 and 40, and the cursor on the second row typed as 50,
  // the sum is 30 + 50 = 80 and the rest 20. On the entry row no stored row is left out, and the
  // typed amount is added to all of them.
  double sum = 0;
  const CtSlipDetail* here = InGrid() ? Row() : nullptr;
  for (const CtSlipDetail& d : rows) sum += &d == here ? 0 : d.amount;
  if (InGrid()) sum += PkFieldNumber(G(), kRowAmount);
  // Kept for FillKey, which depends on this sum including the typed amount.
  allocated = PkRound(sum);
  // Without a slip the amount counts as 0, so the fields can be refreshed before one is loaded.
  const double amount = Slip() ? Slip()->amount : 0;
  PkFieldSetNumber(H(), kAmount, amount);
  PkFieldSetNumber(H(), kAllocated, allocated);
  PkFieldSetNumber(H(), kRest, PkRound(amount - allocated));
  for (int f : {kAmount, kAllocated, kRest}) PkFieldRedisplay(H(), f);
}

// The slip's party: a vendor first, else a customer; blank when neither.
void AllocScreen::HeaderShow() {
  const CtSlipHeader* h = Slip();
  PkFieldSet(H(), kNumber, Trimmed(h->number, sizeof h->number).c_str());
  const std::string code = Trimmed(h->code, sizeof h->code);
  PkFieldSet(H(), kCode, code.c_str());
  std::string name;
  if (!code.empty()) {
    TagCustVend party{};
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, h->code, sizeof h->code);
    // The vendor file is tried first, and the customer file only when the vendor key is not found;
    // another error is reported instead of being taken for a missing vendor.
    int st = NxRead(nx::kOpGetEqual, form.handles[kSlotVendors], key, &party, sizeof party);
    int file = kVendorFile;
    if (st == nx::kKeyNotFound) {
      // The key is built afresh because the first read was given the same buffer to work with.
      std::memset(key, 0, sizeof key);
      std::memcpy(key, h->code, sizeof h->code);
      st = NxRead(nx::kOpGetEqual, form.handles[kSlotCustomers], key, &party, sizeof party);
      file = kCustomerFile;
    }
    if (st == 0)
      name = Trimmed(party.address.name, sizeof party.address.name);
    else if (st != nx::kKeyNotFound)
      MsgDbError(st, 1, nx::kOpGetEqual, h->vendor == 'V' ? kVendorFile : file, 0);
  }
  PkFieldSet(H(), kName, name.c_str());
  PkFieldSet(H(), kReference, Trimmed(h->reference, sizeof h->reference).c_str());
  PkFieldSetDate(H(), kDate, h->date);
  PkFieldRedisplay(H(), 0);
  Totals();
}

// The slip's stored details into the list.
int32_t AllocScreen::LoadDetails() {
  // Starts from an empty list, so whatever was edited but not saved is dropped. Both the first
  // load and the reload key use it.
  rows.clear();
  PkGridClear(G());
  allocated = 0;
  nextDetail = 10;
  CtSlipDetail d{};
  int32_t st = CLDbReadSlipDetail(nx::kOpGetFirst, Slip(), &d);
  for (; st == 0; st = CLDbReadSlipDetail(nx::kOpGetNext, Slip(), &d)) {
    // The record kept is the link's own current detail, copied over the one passed to the read.
    std::memcpy(&d, CLDbGetSlipDetail(), sizeof d);
    // Ends up as the number of the last detail read; after the loop 5 is added, so a slip whose
    // last detail is 20 continues with 25. A slip without details keeps the starting 10.
    nextDetail = d.detail;
    allocated += d.amount;
    rows.push_back(d);
    PkGridRowAttach(G(), PkGridRowCreate(static_cast<uint32_t>(rows.size())), kPkAttachEnd);
  }
  if (!rows.empty()) nextDetail = static_cast<int16_t>(nextDetail + 5);
  // The loop stops on the first nonzero status, and 9 is the one accepted as the normal end of the
  // list; others make NumberCheck end the form.
  return st == 0 || st == 9 ? 0 : 1;
}

// Works in two steps: find and show the slip, then lock it and load its details. The first step is
// skipped when changed is false, as after a lookup, because the header is then already the link's
// current one.
int32_t AllocScreen::NumberCheck(bool changed) {
  const std::string text = Text(H(), kNumber);
  if (text.empty()) return Refuse(kMsgCtBlank);
  if (changed) {
    char number[kNumberChars + 1] = {};
    PkTextCopy(number, sizeof number, text.c_str());
    // Stored numbers are right-justified in 10 characters, so 123 is searched for as seven spaces
    // and 123.
    PkTextRightJustify(number, kNumberChars);
    char key[18] = {};
    CLDbCreatePrimaryIndex(key, Journal(), number);
    CLDbInitSlipHeader();
    if (CLDbReadSlip(kSession, nx::kOpGetEqual, nullptr, key) != 0) return Refuse(kMsgCtSlipNotFound);
    HeaderShow();
  }
  // Loading holds the slip: another station cannot load it meanwhile.
  char key[18];
  // The first 18 bytes of the header serve as its primary key, so the second read fetches the same
  // slip again, this time with a lock.
  std::memcpy(key, Slip(), sizeof key);
  // The no-wait lock returns at once when the slip is held elsewhere. That case puts the cursor
  // back on the source field without loading any rows, while other errors stay on the number.
  const int32_t st = CLDbReadSlip(kSession, nx::kOpGetEqual + nx::kLockSingleNoWait, nullptr, key);
  if (st == 80 || st == nx::kDuplicateKey || st == nx::kRecordLocked || st == nx::kFileLocked)
    return Cursor(H(), kSource);
  if (st != 0) return kPkStay;
  if (LoadDetails() != 0) return kPkEnd;
  // Entering the grid draws only its first row; the rest are drawn here.
  PkGridRedraw(G());
  Totals();
  KeysLoaded(true);
  return kPkGridEnter;
}

// Copies the typed code into current before testing it. ActivityCheck relies on this for
// withdrawals, where the account is looked up under current.client.
int32_t AllocScreen::ClientCheck() {
  const std::string code = Text(G(), kClient);
  if (code.empty()) return Refuse(kMsgCtBlank);
  Put(current.client, code);
  if (!ChrolinkClientExists(current.client)) return Refuse(kMsgCtUnknownClient, Cursor(G(), kClient));
  return kPkGoOn;
}

int32_t AllocScreen::ActivityCheck() {
  const std::string code = Text(G(), kActivity);
  if (code.empty()) return Refuse(kMsgCtBlank);
  Put(current.activity, code);
  // A 'W' row names a fund account, which must exist for the row's client; an 'E' row names an
  // activity, which is checked without the client.
  const bool known = rowType == 'W' ? ChrolinkFundAcctExists(current.client, current.activity) != 0
                                    : ChrolinkActivityExists(current.activity) != 0;
  if (!known)
    return Refuse(rowType == 'W' ? kMsgCtUnknownFund : kMsgCtUnknownActivity, Cursor(G(), kActivity));
  return kPkGoOn;
}

int32_t AllocScreen::UserCheck() {
  // Withdrawals have no user, so an empty or protected field must not block the row.
  if (rowType == 'W') return kPkGoOn;
  const std::string code = Text(G(), kUser);
  if (code.empty()) return Refuse(kMsgCtBlank);
  Put(current.user, code);
  if (!ChrolinkUserExists(current.user)) return Refuse(kMsgCtUnknownUser, Cursor(G(), kUser));
  return kPkGoOn;
}

int32_t AllocScreen::AmountCheck() {
  // Zero and negative amounts are refused; the totals are refreshed only once the amount is
  // acceptable.
  if (PkFieldNumber(G(), kRowAmount) > 0) {
    Totals();
    return kPkGoOn;
  }
  MsgShow(kMsgCtAmountNotAbove0, kMsgOwnHelp);
  PkFieldCursor(G(), kRowAmount);
  return kPkStay;
}

// ---- the header ----

int32_t FormStart(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkEnd;
  // Slip, list and totals are cleared together, so nothing from an earlier slip remains when the
  // header is shown again.
  s->KeysLoaded(false);
  CLDbInitSlipHeader();
  s->rows.clear();
  PkGridClear(s->G());
  s->allocated = 0;
  s->rowRefused = false;
  for (int f : {kNumber, kReference, kCode, kName}) PkFieldSet(s->H(), f, "");
  PkFieldSetDate(s->H(), kDate, 0);
  PkFieldRedisplay(s->H(), 0);
  s->Totals();
  // Zero means a company is already chosen. Otherwise one has to be selected and its database
  // opened; note that CTDbOpen reports failure with 0, unlike the CLDb calls here, where 0 is
  // success.
  if (CLDbIsEmptyCID() == 0) return kPkGoOn;
  if (!CtCompanySelect(1)) return kPkEnd;
  return CTDbOpen(CLDbGetCIDPath(), nullptr) == 0 ? kPkEnd : kPkGoOn;
}

int32_t SourceExit(TagForm* form) {
  AllocScreen* s = Of(form);
  if (s) s->source = PkChoiceGet(s->H(), kSource) == 2 ? 'C' : 'A';
  return kPkGoOn;
}

int32_t NumberExit(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  // Keys that move backwards leave the number without searching for or locking a slip.
  if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome) return kPkGoOn;
  // A search is needed when the number was edited or no slip is held yet; otherwise the current
  // slip is locked and its rows are loaded again.
  return s->NumberCheck(form->sections[0].fieldChanged != 0 || Trimmed(Slip()->number, 11).empty());
}

// ---- the rows ----

int32_t RowShow(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // The entry row has no stored detail, so a zeroed one stands in: type E, empty codes, amount 0
  // and the slip's date. This routine only fills the fields; RowEnter sets the working copy.
  const CtSlipDetail* r = s->Row();
  CtSlipDetail blank{};
  if (!r) r = &blank;
  const char type = r->type == 'W' ? 'W' : 'E';
  PkChoiceSet(s->G(), kType, type == 'E' ? 1 : 2);
  PkFieldSet(s->G(), kClient, Trimmed(r->client, sizeof r->client).c_str());
  PkFieldSet(s->G(), kActivity, Trimmed(r->activity, sizeof r->activity).c_str());
  PkFieldSet(s->G(), kUser, Trimmed(r->user, sizeof r->user).c_str());
  PkFieldSetDate(s->G(), kRowDate, r->date != 0 ? r->date : Slip()->date);
  PkFieldSetNumber(s->G(), kRowAmount, r->amount);
  return kPkGoOn;
}

int32_t RowEnter(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkGoOn;
  RowShow(form);
  const CtSlipDetail* r = s->Row();
  // Edits go to this copy, so a refused or abandoned row leaves the list unchanged.
  s->current = r ? *r : CtSlipDetail{};
  // Both types start equal, which lets TypeExit tell a real change from merely passing through the
  // field.
  s->entryType = s->rowType = s->current.type == 'W' ? 'W' : 'E';
  PkFieldState(s->G(), kUser, s->rowType == 'W' ? kPkStateProtected : kPkStateOpen);
  PkFieldRedisplay(s->G(), 0);
  s->Totals();
  return kPkGoOn;
}

int32_t TypeExit(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->rowType = PkChoiceGet(s->G(), kType) == 2 ? 'W' : 'E';
  // The codes of one type do not apply to the other, so a change clears client, activity, user and
  // amount. entryType then takes the new type: after E becomes W, leaving the field again as W
  // keeps the codes typed since.
  if (s->rowType != s->entryType) {
    // The single space is trimmed away by Text(), so the checks still treat these fields as blank.
    for (int f : {kClient, kActivity, kUser}) PkFieldSet(s->G(), f, " ");
    std::memset(s->current.client, 0, sizeof s->current.client);
    std::memset(s->current.activity, 0, sizeof s->current.activity);
    std::memset(s->current.user, 0, sizeof s->current.user);
    PkFieldSetNumber(s->G(), kRowAmount, 0);
    s->entryType = s->rowType;
    PkFieldRedisplay(s->G(), 0);
    s->Totals();
  }
  // A withdrawal has no user.
  PkFieldState(s->G(), kUser, s->rowType == 'W' ? kPkStateProtected : kPkStateOpen);
  s->current.type = s->rowType;
  return kPkGoOn;
}

int32_t ClientExit(TagForm* form) {
  AllocScreen* s = Of(form);
  return s ? s->ClientCheck() : kPkGoOn;
}
int32_t ActivityExit(TagForm* form) {
  AllocScreen* s = Of(form);
  return s ? s->ActivityCheck() : kPkGoOn;
}
int32_t UserExit(TagForm* form) {
  AllocScreen* s = Of(form);
  return s ? s->UserCheck() : kPkGoOn;
}
int32_t RowDateExit(TagForm* form) {
  AllocScreen* s = Of(form);
  if (s && !PkDateTextValid(PkFieldText(s->G(), kRowDate).c_str())) return Refuse(kMsgCtBadDate);
  return kPkGoOn;
}
int32_t AmountExit(TagForm* form) {
  AllocScreen* s = Of(form);
  return s ? s->AmountCheck() : kPkGoOn;
}

// Decides whether the row goes into the list. Changed rows are checked first, then the delete keys
// are handled, and only a changed row that passed is written to rows; unchanged rows are left
// alone.
int32_t RowLeave(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkStartOver;
  const bool changed = form->sections[1].sectionChanged != 0;
  if (changed) {
    // The order matters: ClientCheck fills the client that ActivityCheck uses for a withdrawal.
    // The first failure stops the row, with the cursor left where the check put it.
    for (auto check : {&AllocScreen::ClientCheck, &AllocScreen::ActivityCheck, &AllocScreen::UserCheck,
                       &AllocScreen::AmountCheck}) {
      if ((s->*check)() != kPkGoOn) {
        s->rowRefused = true;
        return kPkCursorPlaced;
      }
    }
  }
  CtSlipDetail* r = s->Row();
  if (form->lastKey == kPkKeyShiftF6 && !r) return Refuse(kMsgCtLineNotStored);
  // F6 deletes the whole allocation, so the row is not stored on the way out.
  if (form->lastKey == kPkKeyF6 || !changed) return kPkStartOver;
  // Starting from current keeps what has no grid field, such as the description lines; slip key,
  // type, date and amount are then set from the header and the grid.
  CtSlipDetail d = s->current;
  std::memcpy(d.journal, Slip()->journal, sizeof d.journal);
  std::memcpy(d.number, Slip()->number, sizeof d.number);
  d.type = PkChoiceGet(s->G(), kType) == 2 ? 'W' : 'E';
  if (d.type == 'W') std::memset(d.user, 0, sizeof d.user);
  d.date = PkFieldDate(s->G(), kRowDate);
  d.amount = PkRound(PkFieldNumber(s->G(), kRowAmount));
  if (r) {
    // An edited row keeps its detail number; only a new row takes nextDetail and moves it on by 5.
    d.detail = r->detail;
    *r = d;
  } else {
    d.detail = s->nextDetail;
    s->nextDetail = static_cast<int16_t>(s->nextDetail + 5);
    s->rows.push_back(d);
    // The row was just appended, so the list size is its 1-based position.
    PkGridRowAttach(s->G(), PkGridRowCreate(static_cast<uint32_t>(s->rows.size())), kPkAttachHere);
  }
  s->current = CtSlipDetail{};
  s->rowRefused = false;
  return kPkStartOver;
}

int32_t ListLeave(TagForm*) {
  int choice = 1;
  MsgAsk(kMsgCtLeaveList, kMsgOwnHelp, &choice, kButtonsYesNo);
  return choice == 1 ? kPkEnd : kPkStay;
}

// ---- keys ----

int32_t CompanyKey(TagForm* form) {
  // Cancelling the selection leaves the open database alone. Once it has been closed, failing to
  // open the new one ends the form, since no company database would be open.
  if (!CtCompanySelect(0)) return kPkStay;
  CTDbClose();
  return CTDbOpen(CLDbGetCIDPath(), nullptr) == 0 ? kPkEnd : kPkStay;
}

int32_t LookupKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  // In the header only the number field has a lookup. The chosen slip may set the source, and it
  // is loaded as if it had been typed.
  if (!s->InGrid()) {
    if (field != kNumber) return kPkStay;
    CtSlipHeader chosen{};
    if (!CtSlipHeaderLookup(s->Journal(), 1, &chosen)) return kPkStay;
    CLDbSetSlipHeader(&chosen);
    s->source = std::strncmp(chosen.journal, "CH", 2) == 0 ? 'C' : 'A';
    PkChoiceSet(s->H(), kSource, s->source == 'C' ? 2 : 1);
    s->HeaderShow();
    return s->NumberCheck(false);
  }
  auto take = [&](int f, const char* code, int32_t (AllocScreen::*check)()) {
    PkFieldSet(s->G(), f, Trimmed(code, 31).substr(0, kShownCode).c_str());
    PkFieldRedisplay(s->G(), f);
    // A value set by the program has to mark the row as changed itself, because RowLeave stores
    // only changed rows.
    form->sections[1].sectionChanged = 1;
    return (s->*check)() == kPkGoOn ? kPkAccepted : kPkStay;
  };
  CtSlipDetail& d = s->current;
  switch (field) {
    case kClient:
      if (!CtClientLookup(s->Text(s->G(), kClient).c_str(), &d)) return kPkStay;
      return take(kClient, d.client, &AllocScreen::ClientCheck);
    case kActivity:
      // The fund account list is limited to the client already in the row; activities are searched
      // from the typed text.
      if (s->rowType == 'W' ? !CtFundAcctLookup(d.client, &d) : !CtActivityLookup(s->Text(s->G(), kActivity).c_str(), &d))
        return kPkStay;
      return take(kActivity, d.activity, &AllocScreen::ActivityCheck);
    case kUser:
      if (!CtUserLookup(s->Text(s->G(), kUser).c_str(), &d)) return kPkStay;
      return take(kUser, d.user, &AllocScreen::UserCheck);
    case kRowAmount: {
      const bool payables = s->source != 'C';
      char line[112] = {};
      // Payables take the amount from the payment line file and cash payments from the cash line
      // file, both by the slip's number.
      if (!CtTranDetailLookup(s->Journal(), form->handles[payables ? kSlotPayLines : kSlotCashLines],
                              Slip()->number, line))
        return kPkStay;
      PkFieldSetNumber(s->G(), kRowAmount, PkRound(CtTranDetailAmount(s->Journal(), line)));
      PkFieldRedisplay(s->G(), kRowAmount);
      form->sections[1].sectionChanged = 1;
      return s->AmountCheck() == kPkGoOn ? kPkAccepted : kPkStay;
    }
    default: return kPkStay;
  }
}

// F7: the rest not yet allocated by the other rows into the row's amount.
int32_t FillKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s || !s->InGrid()) return kPkStay;
  if (PkFieldCurrent(form) == kRowAmount) return Refuse(kMsgCtFillInAmount);
  const double typed = PkFieldNumber(s->G(), kRowAmount);
  s->Totals();
  // The typed amount is part of allocated, so it is taken out again first. With a slip of 100,
  // other rows of 30 and 10 typed, allocated is 40 and the result 100 - (40 - 10) = 70. If the
  // other rows already cover the slip, the result is 0 or less, and AmountCheck refuses it when
  // the row is left.
  PkFieldSetNumber(s->G(), kRowAmount, PkRound(Slip()->amount - (s->allocated - typed)));
  PkFieldRedisplay(s->G(), kRowAmount);
  s->Totals();
  form->sections[1].sectionChanged = 1;
  return kPkStay;
}

int32_t ReloadKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkStay;
  // Unsaved changes to the list are lost here, as the stored details replace it.
  s->LoadDetails();
  s->Totals();
  return kPkGridReload;
}

int32_t RowDeleteKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s || !s->InGrid()) return kPkStay;
  const uint32_t at = PkGridRowPosition(s->G());
  if (at < 1 || at > s->rows.size()) return Refuse(kMsgCtLineNotStored);
  // Removes the row from the list in memory only; the stored detail goes when the allocation is
  // saved.
  s->rows.erase(s->rows.begin() + (at - 1));
  // Positions follow the rows' places in the list.
  PkGridClear(s->G());
  // Deleting row 2 of 3 moves the old row 3 to place 2, so the grid rows are rebuilt with
  // positions 1 and 2 to keep Row() pointing at the right detail.
  for (size_t i = 0; i < s->rows.size(); ++i)
    PkGridRowAttach(s->G(), PkGridRowCreate(static_cast<uint32_t>(i + 1)), kPkAttachEnd);
  s->current = CtSlipDetail{};
  // Without clearing the mark and the working copy, leaving the row could write the deleted row's
  // data over the one that took its place.
  form->sections[1].sectionChanged = 0;
  s->Totals();
  return kPkGridRedraw;
}

// A small screen over the allocation: plain keys with F10, its fields from
// the first; the window is given as top, left, bottom, right.
struct WindowAt {
  int top, left, bottom, right;
};
void SubScreenRun(PkFormController* controller, TagForm* form, FieldTableEntry* fields, const char* layout,
                  WindowAt at, PkRoutine start, PkRoutine save) {
  form->controller = controller;
  PkSessionStart(form);
  // A template or window that fails skips the form but still ends the session. Nothing is
  // returned, so callers judge the result by what the controller holds afterwards.
  if (PkTemplateLoad(form, fields, 1)) {
    ScreenColorsGet(form->window.colors, kColorsEntry);
    std::snprintf(form->window.resource, sizeof form->window.resource, "%s", layout);
    if (PkWindowOpen(&form->window, at.top, at.left, at.bottom, at.right, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form->window);
      ScreenKeysInit(&form->keys, 0, 0);
      ScreenKeyBind(&form->keys, kPkKeyF10, save);
      PkKeyFinish(&form->keys);
      form->startRoutine = start;
      PkFormRun(form);
      PkWindowClose(&form->window);
    }
  }
  PkSessionEnd(form);
}

// Edits the description lines of the detail it points to. DescKey passes the working copy, so the
// text reaches the list only when the row is left and passes its checks.
struct DescScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(CtAllocDescTable());
  CtSlipDetail* detail = nullptr;
};

int32_t DescStart(TagForm* form) {
  DescScreen* s = PkController<DescScreen>(form);
  if (!s) return kPkEnd;
  for (int i = 0; i < 3; ++i)
    PkFieldSet(s->fields.data(), kDesc1 + i, Trimmed(s->detail->description[i], 41).c_str());
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t DescSave(TagForm* form) {
  DescScreen* s = PkController<DescScreen>(form);
  if (!s) return kPkEnd;
  // Put cuts each line to its field and clears the rest, so a shortened line leaves no old text
  // behind.
  for (int i = 0; i < 3; ++i) Put(s->detail->description[i], PkFieldText(s->fields.data(), kDesc1 + i));
  return kPkEnd;
}

// Alt+D: the row's three description lines.
int32_t DescKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s || !s->InGrid()) return kPkStay;
  DescScreen d;
  d.detail = &s->current;
  SubScreenRun(&d, &d.form, d.fields.data(), kCtDescLayout, {kCtDescTop, kCtDescLeft, kCtDescBottom, kCtDescRight},
               &DescStart, &DescSave);
  // Set even when the small form was left without saving, so leaving the row then runs the full
  // checks and stores it.
  form->sections[1].sectionChanged = 1;
  return kPkStay;
}

int32_t CreateKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s || !s->InGrid()) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  // kind stays 0 for fields that have no code to create, including the activity field of a
  // withdrawal, which holds a fund account. The values 1, 2 and 3 select client, activity and user
  // in IdSave.
  int kind = 0, right = 0;
  char* into = nullptr;
  if (field == kClient) kind = 1, right = kRightClients, into = s->current.client;
  if (field == kActivity && s->rowType != 'W') kind = 2, right = kRightActivities, into = s->current.activity;
  if (field == kUser) kind = 3, right = kRightUsers, into = s->current.user;
  if (!kind) return kPkGoOn;
  // The right is tested before the form opens, so a user without it never gets to type a code.
  if (!DB_CTTestSecurity(ChrolinkGetCurrentDatabase(), static_cast<int16_t>(right), 1)) {
    MsgShow(kMsgCtNoRight, kMsgOwnHelp);
    return kPkGoOn;
  }
  char code[31] = {};
  if (!CtCodeCreate(kind, "", code)) return kPkStay;
  // Copies all 31 bytes, terminator included; the client, activity and user fields must each be at
  // least that long.
  std::memcpy(into, code, sizeof code);
  PkFieldSet(s->G(), field, Trimmed(code, sizeof code).substr(0, kShownCode).c_str());
  PkFieldRedisplay(s->G(), field);
  form->sections[1].sectionChanged = 1;
  return kPkStay;
}

int32_t SaveKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkStay;
  // The row under the cursor failed its checks, so this press saves nothing and keeps the cursor
  // at the faulty field. The flag is cleared, so the next press is judged afresh.
  if (s->rowRefused) {
    s->rowRefused = false;
    return kPkCursorPlaced;
  }
  if (CtAllocationSave(s->rows) != 0) return Refuse(kMsgCtSaveFailed);
  return kPkGridEmptyLeave;
}

int32_t DeleteKey(TagForm* form) {
  AllocScreen* s = Of(form);
  if (!s) return kPkStay;
  // The second answer is preselected, so confirming without choosing deletes nothing.
  int choice = 2;
  MsgAsk(kMsgCtDeleteAllocation, kMsgOwnHelp, &choice, kButtonsYesNo);
  if (choice != 1) return kPkStay;
  if (CtAllocationDelete() != 0) return Refuse(kMsgCtDeleteFailed);
  return kPkGridEmptyLeave;
}

// ---- the code-creating screen ----

struct IdScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(CtAllocIdTable());
  int kind = 1;
  std::string initial;
  bool created = false;
  char code[31] = {};
};

int32_t IdStart(TagForm* form) {
  IdScreen* s = PkController<IdScreen>(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->fields.data(), kIdCode, s->initial.c_str());
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t IdCodeExit(TagForm* form) {
  IdScreen* s = PkController<IdScreen>(form);
  if (s && Trimmed(PkFieldText(s->fields.data(), kIdCode).c_str(), 64).empty()) return Refuse(kMsgCtBlank);
  return kPkGoOn;
}

// F10 of the code form. Code and name are required, the short name may be blank. A blank entry
// keeps the form open, but a refusal by the link shows a message and closes it with created still
// false.
int32_t IdSave(TagForm* form) {
  IdScreen* s = PkController<IdScreen>(form);
  if (!s) return kPkEnd;
  FieldTableEntry* f = s->fields.data();
  const std::string code = Trimmed(PkFieldText(f, kIdCode).c_str(), 64);
  if (code.empty()) {
    MsgShow(kMsgCtBlank, kMsgOwnHelp);
    PkFieldCursor(f, kIdCode);
    return kPkCursorPlaced;
  }
  const std::string name = Trimmed(PkFieldText(f, kIdName).c_str(), 128);
  if (name.empty()) {
    MsgShow(kMsgCtBlank, kMsgOwnHelp);
    PkFieldCursor(f, kIdName);
    return kPkStay;
  }
  // Three terminated texts at fixed offsets: code at 0 with up to 30 characters, short name at 31
  // with up to 15, and name at 47 with up to 60. That makes 47 + 60 + 1 = 108 bytes, and the zero
  // fill supplies the terminators.
  char record[108] = {};
  std::memcpy(record, code.data(), std::min<size_t>(code.size(), 30));
  const std::string brief = Trimmed(PkFieldText(f, kIdShort).c_str(), 64);
  std::memcpy(record + 31, brief.data(), std::min<size_t>(brief.size(), 15));
  std::memcpy(record + 47, name.data(), std::min<size_t>(name.size(), 60));
  const int32_t st = s->kind == 1 ? CTDbCreateClient(record)
                     : s->kind == 2 ? CTDbCreateActivity(record)
                                    : CTDbCreateUser(record);
  if (st != 0) {
    MsgShow(kMsgCtCodeNotCreated, kMsgOwnHelp);
  } else {
    s->created = true;
    std::memcpy(s->code, record, 30);
  }
  return kPkEnd;
}

// Only the source and the number take input; the rest are display fields filled by HeaderShow and
// Totals.
FieldBindings HeaderBindings() {
  return {
      FieldUnbound(kSource, "%-20sm", kHelpAlloc, kPkOptNoLookup).Choices(kSourceChoices).OnExit(&SourceExit),
      FieldUnbound(kNumber, "%-10sC", kHelpAlloc).OnExit(&NumberExit),
      FieldUnbound(kReference, "%-10s", kHelpAlloc).Display(),
      FieldUnbound(kDate, "nn/nn/nn", kHelpAlloc).Display(),
      FieldUnbound(kCode, "%-10sC", kHelpAlloc).Display(),
      FieldUnbound(kName, "%-40s", kHelpAlloc).Display(),
      FieldUnbound(kAmount, "%12.2f", kHelpAlloc).Display(),
      FieldUnbound(kAllocated, "%12.2f", kHelpAlloc).Display(),
      FieldUnbound(kRest, "%12.2f", kHelpAlloc).Display(),
  };
}

// Each column starts one place after the previous one ends: client at 5 plus 17 is 22, so activity
// starts at 23. The amount ends at 68 + 10 = 78, the figure passed to PkGridDefine; widening a
// column means moving those after it.
FieldBindings RowBindings() {
  return {
      FieldUnbound(kType, "%-2sm", kHelpAlloc, kPkOptNoLookup).At(0, 2).Choices(kTypeChoices).OnExit(&TypeExit),
      FieldUnbound(kClient, "%-17s", kHelpAlloc).At(0, 5).OnExit(&ClientExit),
      FieldUnbound(kActivity, "%-17s", kHelpAlloc).At(0, 23).OnExit(&ActivityExit),
      FieldUnbound(kUser, "%-17s", kHelpAlloc).At(0, 41).OnExit(&UserExit),
      FieldUnbound(kRowDate, "nn/nn/nn", kHelpAlloc, kPkOptNoLookup).At(0, 59).OnExit(&RowDateExit),
      FieldUnbound(kRowAmount, "%10.2f", kHelpAlloc).At(0, 68).OnExit(&AmountExit),
  };
}

}  // namespace

const FieldBindings& CtAllocHeaderTable() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid; the other three tables work the same way.
  static const FieldBindings table = HeaderBindings();
  return table;
}

const FieldBindings& CtAllocRowTable() {
  static const FieldBindings table = RowBindings();
  return table;
}

const FieldBindings& CtAllocDescTable() {
  static const FieldBindings table = {
      FieldUnbound(kDesc1, "%-40s", kHelpDesc),
      FieldUnbound(kDesc2, "%-40s", kHelpDesc),
      FieldUnbound(kDesc3, "%-40s", kHelpDesc),
  };
  return table;
}

const FieldBindings& CtAllocIdTable() {
  static const FieldBindings table = {
      FieldUnbound(kIdCode, "%-30s", kHelpId, kPkOptNoLookup).OnExit(&IdCodeExit),
      FieldUnbound(kIdShort, "%-15s", kHelpId, kPkOptNoLookup),
      FieldUnbound(kIdName, "%-60s", kHelpId, kPkOptNoLookup),
  };
  return table;
}

// Returns true only when the code was created. code must have room for 31 bytes and is left
// untouched otherwise; a null initial counts as empty.
bool CtCodeCreate(int kind, const char* initial, char* code) {
  IdScreen s;
  s.kind = kind;
  s.initial = initial ? initial : "";
  SubScreenRun(&s, &s.form, s.fields.data(), kCtIdLayout, {kCtIdTop, kCtIdLeft, kCtIdBottom, kCtIdRight}, &IdStart,
               &IdSave);
  if (s.created && code) std::memcpy(code, s.code, sizeof s.code);
  return s.created;
}

// Replaces the slip's stored details with the given list: the old ones are deleted, the new ones
// inserted and the slip marked allocated, all in one transaction. A failure at any step leaves the
// stored data as it was and returns the status; without a slip it returns 1.
int CtAllocationSave(const std::vector<CtSlipDetail>& details) {
  CtSlipHeader* slip = Slip();
  if (!slip) return 1;
  const int box = PkWorkingOpen(kProgress);
  // Aborting undoes the files but not the header in memory, so the old mark is kept to be put back
  // by hand.
  const char wasAllocated = slip->allocated;
  int st = 0;
  {
    TxnScope txn;
    st = txn.Begin();
    if (st == 0) st = CLDbDeleteSlipDetail(slip);
    for (const CtSlipDetail& d : details) {
      if (st != 0) break;
      // Rows with a zero amount are not stored.
      if (d.amount == 0) continue;
      // The link takes a non-const pointer, so it gets a copy and the caller's list stays
      // unchanged.
      CtSlipDetail copy = d;
      st = CLDbModifySlipDetail(nx::kOpInsert, slip, &copy);
    }
    if (st == 0) {
      slip->allocated = 'Y';
      st = CLDbModifySlip(kSession, nx::kOpUpdate, nullptr);
    }
    if (st == 0) st = txn.Commit();
    if (st != 0) txn.Abort();
  }
  if (st != 0) slip->allocated = wasAllocated;
  PkWorkingClose(box);
  return st;
}

// Deletes the slip record itself as well as its details. Both go in one transaction, so a failure
// on the slip brings the details back.
int CtAllocationDelete() {
  CtSlipHeader* slip = Slip();
  if (!slip) return 1;
  TxnScope txn;
  int st = txn.Begin();
  if (st == 0) st = CLDbDeleteSlipDetail(slip);
  if (st == 0) st = CLDbModifySlip(kSession, nx::kOpDelete, nullptr);
  if (st == 0) st = txn.Commit();
  if (st != 0) txn.Abort();
  return st;
}

// Sets up in stages: link, slip connection, data files, then window and keys. Each stage that
// fails undoes the ones before it, and the result is 0 in each case.
int CtAllocateScreen() {
  if (ChrolinkLoadFailureShown()) return 0;
  if (ChrolinkInit() == 0) return 0;
  const SharedState* shared = SharedStateGet();
  if (CLDbConnect(kSession, shared->companyFolder, shared->baseFolder, 0) != 0) {
    PkMessageBox({kCtNoSlipsText}, nullptr, 0, kPkBoxPlain, nullptr);
    ChrolinkRelease();
    return 0;
  }
  // Disconnects before releasing the link, the reverse of the setup; finish calls it last, after
  // the window, files and session are closed.
  auto end = [] {
    CLDbDisconnect(kSession, 0);
    ChrolinkRelease();
    return 0;
  };
  // With no slips there is nothing to allocate, so a message is shown and the form never opens.
  if (DB_HeaderRecords() == 0) {
    PkMessageBox({kCtNoSlipsText}, nullptr, 0, kPkBoxPlain, nullptr);
    return end();
  }
  AllocScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // Keep this order in step with the Slot enumeration, which indexes the handles.
  if (FilesOpen(form.handles, kJournalFile, kCustomerFile, kVendorFile, kPayLineFile, kCashLineFile, 0) != 0) {
    PkSessionEnd(&form);
    return end();
  }
  bool window = false;
  auto finish = [&] {
    if (window) PkWindowClose(&form.window);
    FilesClose(form.handles);
    PkSessionEnd(&form);
    return end();
  };
  if (!PkTemplateLoad(&form, screen.H(), kSource)) return finish();
  if (PkGridDefine(&form, 1, screen.G(), kCtAllocGridTop, 0, kCtAllocGridRows, 78, 1) != 0) return finish();
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kCtAllocLayout);
  if (PkWindowOpen(&form.window, kCtAllocTop, kCtAllocLeft, kCtAllocBottom, kCtAllocRight, kPkFrameSingle, 0, 32,
                   " Time-Billing Allocation ") != 0)
    return finish();
  window = true;
  if (PkWindowPrepare(&form.window) != 0) return finish();

  // Sets up the standard keys first; the bindings after it attach this screen's routines, and
  // PkKeyFinish has to follow the last of them.
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysLineDelete | kKeysAdd | kKeysF10Save, 0);
  ScreenKeyBind(&form.keys, kPkKeyF3, &CompanyKey);
  PkKeyCaption(&form.keys, kPkKeyF3, "Company");
  ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteKey);
  ScreenKeyBind(&form.keys, kPkKeyF7, &FillKey);
  PkKeyCaption(&form.keys, kPkKeyF7, "Fill");
  ScreenKeyBind(&form.keys, kPkKeyF8, &CreateKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &SaveKey);
  ScreenKeyBind(&form.keys, kPkKeyShiftF6, &RowDeleteKey);
  ScreenKeyBind(&form.keys, kPkKeyShiftF7, &ReloadKey);
  PkKeyCaption(&form.keys, kPkKeyShiftF7, "Reload");
  PkKeyOption(&form.keys, kPkKeyShiftF7, 1, false);
  PkKeyOption(&form.keys, kPkKeyShiftF7, 2, false);
  ScreenKeyBind(&form.keys, kPkKeyAltD, &DescKey);
  PkKeyCaption(&form.keys, kPkKeyAltD, "Description");
  PkKeyFinish(&form.keys);

  form.startRoutine = &FormStart;
  // Section 0 is the header and section 1 the grid. Leaving the header asks the general
  // confirmation, while leaving the grid asks ListLeave's own question, since unsaved rows would
  // be lost.
  form.sections[0].leaveCheck = &ScreenConfirmLeave;
  form.sections[0].refuse = &ScreenRefuse;
  form.sections[1].rowEnter = &RowEnter;
  form.sections[1].rowLeave = &RowLeave;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].leaveCheck = &ListLeave;
  form.sections[1].refuse = &ScreenRefuse;
  PkFormRun(&form);
  return finish();
}
