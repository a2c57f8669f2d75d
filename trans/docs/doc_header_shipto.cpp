// The header's bill-to and ship-to blocks: filled from the customer or
// vendor, the ship-to choice of the page, and the sub-screen on which the
// ship-to address or the remarks are typed or picked from the stored
// alternate addresses.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "docs/doc_accept.h"
#include "docs/doc_guards.h"
#include "docs/doc_header.h"
#include "docs/doc_header_text.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_transfer.h"
#include "maint/altaddress/altaddress_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"

namespace {

using Page = DocHeaderRefs;

// These are the sub-screen's field numbers, counted from 1. kSfHidden holds number 5 so that the
// city stays 6 and the phone 10; taking it out would shift every field after it and the format
// list that is indexed by them.
enum ShipToField : int {
  kSfName = 1, kSfContact, kSfAddress1, kSfAddress2, kSfHidden, kSfCity, kSfState, kSfZip, kSfCountry, kSfPhone
};
constexpr int16_t kShipToHelp = 1312;
// Numbered as MsgAsk numbers its choices in AddressList, so the order here and the order of the
// captions there must change together.
enum AddressSource : int { kFromCustomers = 1, kFromVendors, kFromCompany, kFromNone };

// Whose default address the kind ships to: the customer or vendor, or the
// company. A recurring invoice ships to its customer as an invoice does.
bool SourceIsParty(int kind) {
  // Purchase orders, receivings and sales returns give false: their goods come to the company, so
  // its address is the default.
  return kind == kDocPurchaseReturn || kind == kDocInvoice || kind == kDocQuote || kind == kDocRecurringInvoice;
}

// Clears the target first, so a shorter source leaves zeros after it. All M bytes are copied, with
// or without a NUL among them; a source larger than the target does not compile.
template <size_t N, size_t M>
void Copy(char (&to)[N], const char (&from)[M]) {
  static_assert(N >= M);
  std::memset(to, 0, N);
  std::memcpy(to, from, M);
}

// State of one run of the sub-screen. page is the header form it was opened from, form is the
// sub-screen's own, and taken turns true only in ScreenTake.
struct ShipToScreen : PkFormController {
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  TagForm* page = nullptr;
  bool taken = false;
};
ShipToScreen* ScreenOf(TagForm* form) { return PkController<ShipToScreen>(form); }

// Sets each field except the hidden one, then redisplays them. It runs when the screen starts and
// again after F5 has put a stored address into the block.
void BlockShow(ShipToScreen& sc, const AddressBlock& a) {
  FieldTableEntry* t = sc.fields.data();
  PkFieldSet(t, kSfName, MemberText(a.name).c_str());
  PkFieldSet(t, kSfContact, MemberText(a.contact).c_str());
  PkFieldSet(t, kSfAddress1, MemberText(a.addressLine1).c_str());
  PkFieldSet(t, kSfAddress2, MemberText(a.addressLine2).c_str());
  PkFieldSet(t, kSfCity, MemberText(a.city).c_str());
  PkFieldSet(t, kSfState, MemberText(a.state).c_str());
  PkFieldSet(t, kSfZip, MemberText(a.zipCode).c_str());
  PkFieldSet(t, kSfCountry, MemberText(a.country).c_str());
  PkFieldSet(t, kSfPhone, MemberText(a.phone).c_str());
  PkFieldRedisplay(t, 0);
}

// The fields back into the block; the hidden line keeps what it held.
void BlockTake(const ShipToScreen& sc, AddressBlock* a) {
  const FieldTableEntry* t = sc.fields.data();
  MemberPut(a->name, PkFieldText(t, kSfName));
  MemberPut(a->contact, PkFieldText(t, kSfContact));
  MemberPut(a->addressLine1, PkFieldText(t, kSfAddress1));
  MemberPut(a->addressLine2, PkFieldText(t, kSfAddress2));
  MemberPut(a->city, PkFieldText(t, kSfCity));
  MemberPut(a->state, PkFieldText(t, kSfState));
  MemberPut(a->zipCode, PkFieldText(t, kSfZip));
  MemberPut(a->country, PkFieldText(t, kSfCountry));
  MemberPut(a->phone, PkFieldText(t, kSfPhone));
}

int32_t ScreenStart(TagForm* form) {
  ShipToScreen* sc = ScreenOf(form);
  DocWindow* w = sc ? DocWindowOf(sc->page) : nullptr;
  if (!w) return kPkEnd;
  BlockShow(*sc, w->session.header.shipTo);
  return kPkGoOn;
}

// F10, and leaving the phone field forwards, end here. The typed text goes straight into the
// session's header, and taken tells DocShipToScreen to return 1. Without a document window the
// screen stays open and nothing is written.
int32_t ScreenTake(TagForm* form) {
  ShipToScreen* sc = ScreenOf(form);
  DocWindow* w = sc ? DocWindowOf(sc->page) : nullptr;
  if (!w) return kPkStay;
  BlockTake(*sc, &w->session.header.shipTo);
  sc->taken = true;
  return kPkEnd;
}

// Enter or Down on the last field accepts the whole block as F10 does; other keys just leave the
// field.
int32_t LastFieldExit(TagForm* form) {
  return form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown ? ScreenTake(form) : kPkGoOn;
}

// Typed text is dropped because BlockTake is not run. An address picked with F5 is already in the
// header by then and stays there.
int32_t CloseWithoutTaking(TagForm*) { return kPkEnd; }

// F5: the stored addresses of the customers, the vendors or the company.
// Only the document's own side and the company's may be added to or
// changed there, and only their owner's addresses are listed.
int32_t AddressList(TagForm* form) {
  ShipToScreen* sc = ScreenOf(form);
  Page p;
  if (!sc || !DocHeaderRefsOf(sc->page, &p)) return kPkStay;
  DocSession& s = *p.s;
  int answer = 1;
  // The literal is split after \x01 because a hex escape swallows every hex digit that follows,
  // and the C of "Customer" is one.
  MsgAsk(kMsgAddressSource, 0, &answer, "\x01" "Customer,Vendor,Company,Cancel");
  if (answer == kFromNone || answer == 0) return kPkStay;
  const std::string party = PkFieldText(p.t, kHfParty);
  const bool purchase = DocKindIsPurchase(s.kind);
  // The company's file and owner are set up front and stay for the third answer; the two branches
  // below replace them for customers and vendors.
  int16_t handle = s.files[kDocSlotCustAddressAlt];
  int file = kAltAddressFile;
  std::string owner = kAltAddressCompanyOwner;
  bool ownSide = true;
  if (answer == kFromCustomers) {
    handle = s.files[kDocSlotCustAddress];
    file = kCustAddressFile;
    owner = party;
    ownSide = !purchase;
  } else if (answer == kFromVendors) {
    handle = s.files[kDocSlotVendAddress];
    file = kVendAddressFile;
    owner = party;
    // A purchase document may edit vendor addresses and a sales document customer addresses. On
    // the other side ownSide is false, and the call below gets no owner key and zeros for its
    // flags.
    ownSide = purchase;
  }
  char ownerKey[sizeof(AltAddressRec::ownerCode)] = {};
  CustVendCodeForm(ownerKey, owner);
  AltAddressRec picked{};
  if (!EditAlternative(ownSide ? 1 : 0, ownSide ? ownerKey : nullptr, handle, &picked, 5, 10, 10, 60, file, 1,
                       ownSide ? 1 : 0))
    return kPkStay;
  // The page's fields are read into the header before the picked address goes in, because
  // DocHeaderToScreen below fills the page from the header again.
  DocHeaderFromScreen(sc->page);
  // DocShipToTake sets the mode to 'S', so a document on remarks has its 'R' put back afterwards.
  // With 'N' or 'S' before, the mode ends as 'S'.
  const char mode = s.header.shipToMode;
  DocShipToTake(picked, &s.header);
  if (mode == 'R') s.header.shipToMode = 'R';
  PkChoiceSet(p.t, kHfShipToMode, s.header.shipToMode == 'R' ? 2 : 1);
  DocHeaderToScreen(sc->page);
  PkFieldRedisplay(p.t, 0);
  BlockShow(*sc, s.header.shipTo);
  return kPkAccepted;
}

}  // namespace

// Built once, on the first call, and shared by every later opening of the sub-screen.
const FieldBindings& DocShipToFieldTable() {
  static const FieldBindings table = [] {
    static constexpr const char* kFormats[] = {"%-40s", "%-40s", "%-40s", "%-40s", "%-40s",
                                               "%-15s", "%-3sC",  "ccccc-cccc", "%-13s", "(nnn) nnn-nnnn"};
    FieldBindings bindings;
    // Field 5 is a hidden line of the block that no one types: left out.
    for (int f = kSfName; f <= kSfPhone; ++f) {
      if (f == kSfHidden) continue;
      // Fields count from 1 and formats from 0: the city, field 6, takes kFormats[5], "%-15s". The
      // fifth format is skipped with the hidden field but keeps the later ones in step.
      FieldBinding b = FieldUnbound(f, kFormats[f - 1], kShipToHelp);
      if (f == kSfPhone) b.OnExit(&LastFieldExit);
      bindings.push_back(b);
    }
    return bindings;
  }();
  return table;
}

// Brings the carrier and FOB along with the address and always leaves mode 'S'. A caller that
// wants another mode or carrier must set it after this call.
void DocShipToTake(const AltAddressRec& record, TagBiPoHeader* header) {
  header->shipTo = record.address;
  header->shipToMode = 'S';
  Copy(header->shipVia, record.shipVia);
  Copy(header->fob, record.fob);
}

// Reads the owner's default address into the page state, partyAddress or companyAddress by kind.
// When it returns false that record keeps its former content, so callers use it only after true.
bool DocShipToDefaultFind(TagForm* form, const char* ownerCode) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return false;
  DocSession& s = *p.s;
  const bool company = !SourceIsParty(s.kind);
  int16_t handle = s.files[kDocSlotCustAddressAlt];
  int file = kAltAddressFile;
  if (!company) {
    const bool vendor = s.kind == kDocPurchaseReturn;
    handle = s.files[vendor ? kDocSlotVendAddress : kDocSlotCustAddress];
    file = vendor ? kVendAddressFile : kCustAddressFile;
  }
  AltAddressRec& into = company ? p.st->companyAddress : p.st->partyAddress;
  char key[nx::kMaxKeyLength] = {};
  CodeStoredForm(key, ownerCode, kCustVendCodeChars);
  // The default flag follows directly after the owner code in this key, so its position is the
  // size of the code member.
  key[sizeof into.ownerCode] = kAltAddressDefault;
  int16_t path = 0, lock = 0;
  // The handle is shared by the session, so its key path is switched for this one read and put
  // back before the status is looked at; every way out leaves it as it was.
  NxGetDefaults(handle, &path, &lock);
  NxSetDefaults(handle, kAltAddressKeyOwnerDefault, lock);
  AltAddressRec found{};
  const int16_t st = NxRead(nx::kOpGetEqual, handle, key, &found, sizeof found);
  NxSetDefaults(handle, path, lock);
  // An owner without a default is an ordinary case and raises no message; other failures are
  // shown, and both return false.
  if (st != 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  if (st != 0) return false;
  into = found;
  return true;
}

// Fills the header from the party held in the page state. The order matters for the carrier:
// DocShipToTake first writes the address's, then the party's own replaces it, except on a sales
// return.
void DocPartyDefaults(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return;
  DocSession& s = *p.s;
  TagBiPoHeader& h = s.header;
  const TagCustVend& party = p.st->party;
  Copy(h.custVendCode, party.code);
  if (!DocKindIsPurchase(s.kind))
    SalesPersonCodeForm(h.salesPerson, FieldTextOf(party.salesPersonCode, sizeof party.salesPersonCode));
  h.billTo = party.address;
  const bool fromParty = SourceIsParty(s.kind);
  // One byte longer than the code, so the owner ends in a NUL even when the code fills its member.
  char owner[sizeof party.code + 1] = {};
  std::memcpy(owner, party.code, sizeof party.code);
  if (DocShipToDefaultFind(form, fromParty ? owner : kAltAddressCompanyOwner)) {
    DocShipToTake(fromParty ? p.st->partyAddress : p.st->companyAddress, &h);
  } else {
    // Without a default the block still holds the party's own address, for
    // "Ship To" to show; the company has none of its own to offer.
    if (fromParty) h.shipTo = party.address;
    else std::memset(&h.shipTo, 0, sizeof h.shipTo);
    h.shipToMode = 'N';
  }
  Copy(h.tax1.code, party.taxCode);
  TermsCodeCopy(h.termsCode, party.termsCode);
  // A sales return ships with the company address's carrier.
  if (s.kind != kDocSalesReturn) MemberPut(h.shipVia, MemberText(party.shipViaCode));
  Copy(h.taxId, party.taxId);
  TermsCodeCopy(h.department, party.departmentCode);
}

// Runs on leaving the ship-to choice. It brings the block and mode in line with the choice and
// then, for address or remarks, opens the sub-screen. Leaving with Up or Ctrl+Home changes
// nothing.
int32_t DocShipToChoice(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp || key == kPkKeyCtrlHome) return kPkGoOn;
  DocSession& s = *p.s;
  TagBiPoHeader& h = s.header;
  const char before = h.shipToMode;
  DocHeaderFromScreen(form);
  const int choice = PkChoiceGet(p.t, kHfShipToMode);
  if (choice == 1) {
    // The default is loaded only on a change to 'S', so passing the field again keeps an address
    // already typed. With no default, a party kind falls back to the party's own address and a
    // company kind keeps what the block held.
    if (before != 'S') {
      char owner[sizeof p.st->party.code + 1] = {};
      std::memcpy(owner, p.st->party.code, sizeof p.st->party.code);
      const bool fromParty = SourceIsParty(s.kind);
      if (DocShipToDefaultFind(form, fromParty ? owner : kAltAddressCompanyOwner))
        DocShipToTake(fromParty ? p.st->partyAddress : p.st->companyAddress, &h);
      else if (fromParty)
        h.shipTo = p.st->party.address;
    }
    h.shipToMode = 'S';
  } else if (choice == 2) {
    // Address and remarks share one block, so the address is cleared when remarks begin; remarks
    // already there are kept.
    if (before != 'R') std::memset(&h.shipTo, 0, sizeof h.shipTo);
    h.shipToMode = 'R';
  } else {
    std::memset(&h.shipTo, 0, sizeof h.shipTo);
    h.shipToMode = 'N';
    DocHeaderToScreen(form);
    return kPkGoOn;
  }
  DocHeaderToScreen(form);
  PkFieldRedisplay(p.t, 0);
  // F10 and F6 take over the choice without stopping at the sub-screen.
  if (key != kPkKeyF10 && key != kPkKeyF6) DocShipToScreen(form);
  return kPkGoOn;
}

// Returns 1 when the block was taken, and 0 when it was left or the screen could not be opened.
// shipToMode must be set before the call, since it picks the address or the remarks layout.
int DocShipToScreen(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return 0;
  // Lives on this stack frame while the form's controller points at it, so the form must finish
  // running before the function returns.
  ShipToScreen sc;
  sc.page = form;
  sc.fields = FieldTableOf(DocShipToFieldTable());
  TagForm& f = sc.form;
  f.controller = &sc;
  PkSessionStart(&f);
  if (!PkTemplateLoad(&f, sc.fields.data(), kSfName)) {
    PkSessionEnd(&f);
    return 0;
  }
  ScreenColorsGet(f.window.colors, 2);
  std::snprintf(f.window.resource, sizeof f.window.resource, "%s",
                p.s->header.shipToMode == 'S' ? "RSEditShipTo" : "RSEditRemarks");
  if (PkWindowOpen(&f.window, 10, 1, 17, 55, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&f);
    return 0;
  }
  PkWindowPrepare(&f.window);
  // The standard keys come first, then the ones this screen drops or replaces, and PkKeyFinish
  // closes the set.
  ScreenKeysInit(&f.keys, 35, 0);
  PkKeyUnbind(&f.keys, kPkKeyF6);
  PkKeyUnbind(&f.keys, kPkKeyF8);
  PkKeyUnbind(&f.keys, kPkKeyF9);
  ScreenKeyBind(&f.keys, kPkKeyF5, &AddressList);
  ScreenKeyBind(&f.keys, kPkKeyF10, &ScreenTake);
  PkKeyFinish(&f.keys);
  f.startRoutine = &ScreenStart;
  f.leaveRoutine = &CloseWithoutTaking;
  PkFormRun(&f);
  PkWindowClose(&f.window);
  PkSessionEnd(&f);
  return sc.taken ? 1 : 0;
}
