#include "maint/altaddress/altaddress_screen.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "maint/shipvia/shipvia_screen.h"
#include "settings/companyinfo.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/altaddress_record.h"

namespace {

// Shift+F5 of the company screen: the company's own addresses, all of them.
void CompanyAddresses(int16_t handle) {
  AltAddressRec chosen{};
  EditAlternative(0, kAltAddressCompanyOwner, handle, &chosen, 6, 10, 13, 60, kAltAddressFile, 1, 1);
}

[[maybe_unused]] const CompanyAddressesRoutine kCompanyAddressesSet = CompanyAddressesEditorSet(&CompanyAddresses);

constexpr int kOwnerSize = sizeof(AltAddressRec::ownerCode);
constexpr int kOwnerChars = kOwnerSize - 1;
constexpr int kTitleMax = 64;
constexpr char kNotDefault = 'N';
constexpr char kYesNo[] = "\x01Yes,No";
constexpr int kColorsQuestion = 5;

enum AddressField {
  kFieldName = 1,
  kFieldContact,
  kFieldLine1,
  kFieldLine2,
  kFieldEmail,
  kFieldCity,
  kFieldState,
  kFieldZip,
  kFieldPhone,
  kFieldPhone2,
  kFieldFax,
  kFieldCountry,
  kFieldShipVia,
  kFieldText2,
  kFieldDefault,
};

// The ship-via field alone offers F5.
FieldBindings AddressBindings() {
  using K = FieldKind;
  using R = AltAddressRec;
  auto text = [](int n, FieldMember m, const char* format, int16_t help, int dict) {
    // The ship-via code is kept in its key form.
    return FieldBind(n, n == kFieldShipVia ? K::kCode : K::kText, m, format, help,
                     n == kFieldShipVia ? 0 : kPkOptNoLookup)
        .Dict(dict);
  };
  return {
      text(kFieldName, FIELD_AT(R, address.name), "%-40s", 69, 5),
      text(kFieldContact, FIELD_AT(R, address.contact), "%-40s", 69, 6),
      text(kFieldLine1, FIELD_AT(R, address.addressLine1), "%-40s", 69, 7),
      text(kFieldLine2, FIELD_AT(R, address.addressLine2), "%-40s", 69, 8),
      text(kFieldEmail, FIELD_AT(R, address.email), "%-40s", 69, 16),
      text(kFieldCity, FIELD_AT(R, address.city), "%-15s", 70, 10),
      text(kFieldState, FIELD_AT(R, address.state), "%-3sC", 70, 11),
      text(kFieldZip, FIELD_AT(R, address.zipCode), "ccccc-cccc", 70, 12),
      text(kFieldPhone, FIELD_AT(R, address.phone), "(nnn) nnn-nnnn", 71, 13),
      text(kFieldPhone2, FIELD_AT(R, address.phone2), "(nnn) nnn-nnnn", 71, 14),
      text(kFieldFax, FIELD_AT(R, address.fax), "(nnn) nnn-nnnn", 72, 15),
      text(kFieldCountry, FIELD_AT(R, address.country), "%-13s", 73, 17),
      text(kFieldShipVia, FIELD_AT(R, shipVia), "%-15s", 74, 3),
      text(kFieldText2, FIELD_AT(R, fob), "%-15s", 75, 4),
      FieldBind(kFieldDefault, K::kYesNo, FIELD_AT(R, defaultFlag), "%-10sm", 76, kPkOptNoLookup)
          .Choices(kYesNo)
          .Dict(2),
  };
}

// One running list: what its key routines share, reached through the
// descriptor's routineData.
struct AddressList {
  char owner[kOwnerSize] = {};  // as the records hold it
  int file = 0;
  int16_t handle = 0;
  AltAddressRec* record = nullptr;  // the list's record area
};

AddressList* ListOf(TagLookUp* lookup) {
  return lookup && lookup->data ? static_cast<AddressList*>(lookup->routineData) : nullptr;
}

// Owners are keyed in the codes' stored form, the company's "Company" too.
// None: an empty owner.
void OwnerKey(const char* owner, char out[kOwnerSize]) {
  std::memset(out, 0, kOwnerSize);
  if (!owner || PkTextIsBlank(owner)) return;
  CodeStoredForm(out, std::string_view(owner, strnlen(owner, kOwnerChars)), kOwnerChars);
}

bool Owned(const void* record, const char* owner) { return std::memcmp(record, owner, kOwnerSize) == 0; }

void Report(int status, int operation, const AddressList& list) { MsgDbError(status, 1, operation, list.file, 0); }

// The rows whose owner is the list's: key 1 begins with the owner code.
int32_t OwnerRangeRead(TagLookUp* lookup) {
  AddressList* list = ListOf(lookup);
  if (!list) return nx::kEndOfFile;
  LookupDataBlock* db = lookup->data;
  const int16_t h = db->handle;
  auto read = [&](int16_t op) -> int16_t {
    int16_t st = NxRead(op, h, db->keyBuffer, db->record, db->dataLength);
    if (st != 0 && st != nx::kEndOfFile) Report(st, op, *list);
    return st;
  };
  auto key = [&](bool past) {
    std::memset(db->keyBuffer, 0, sizeof db->keyBuffer);
    std::memcpy(db->keyBuffer, list->owner, kOwnerSize);
    // The byte after the code's characters is its NUL: raised, the key
    // lies past every record of the owner.
    if (past) ++db->keyBuffer[kOwnerChars];
  };
  switch (db->operation) {
    case kFdOpFirst: {
      key(false);
      int16_t st = read(nx::kOpGetGreaterOrEqual);
      if (st != 0) return st;
      if (Owned(db->record, list->owner)) return 0;
      read(nx::kOpGetLast);
      read(nx::kOpGetNext);
      return nx::kEndOfFile;
    }
    case kFdOpLast: {
      key(true);
      int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, db->keyBuffer, db->record, db->dataLength);
      if (st != 0 && st != nx::kEndOfFile) {
        Report(st, nx::kOpGetGreaterOrEqual, *list);
        return st;
      }
      st = read(st == 0 ? nx::kOpGetPrevious : nx::kOpGetLast);
      if (st != 0) return st;
      return Owned(db->record, list->owner) ? 0 : nx::kEndOfFile;
    }
    case kFdOpNext:
    case kFdOpPrevious: {
      const int16_t op = static_cast<int16_t>(db->operation);
      int16_t st = read(op);
      if (st != 0) return st;
      if (Owned(db->record, list->owner)) return 0;
      read(op == nx::kOpGetNext ? nx::kOpGetPrevious : nx::kOpGetNext);
      return nx::kEndOfFile;
    }
    default:
      return 0;
  }
}

// F6. The highlighted row is made current by its position right before the
// delete: the question may be answered long after the list last read.
int32_t DeleteKey(TagLookUp* lookup) {
  AddressList* list = ListOf(lookup);
  uint32_t at = 0;
  if (!list || !lookup->rowShown || NxPosition(nx::kOpGetPosition, list->handle, &at) != 0) {
    PkBeep();
    return 0;
  }
  int choice = 1;
  if (MsgAsk(kMsgAltAddressDeleteQuestion, 1, &choice, kButtonsYesNo, nullptr, 0, 0, 0, kColorsQuestion, nullptr) !=
          0 ||
      choice != 1)
    return 0;
  int16_t st = NxRead(nx::kOpGetDirect, list->handle, &at, list->record, kAltAddressRecordSize);
  if (st != 0) {
    Report(st, nx::kOpGetDirect, *list);
    return 0;
  }
  st = NxWrite(nx::kOpDelete, list->handle, nullptr, list->record, kAltAddressRecordSize);
  if (st != 0) {
    Report(st, nx::kOpDelete, *list);
    return 0;
  }
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

// The add and change editor of one address, over the list's record area and
// handle.
class AddressEditor : public PkFormController {
 public:
  explicit AddressEditor(AddressList* list) : list_(list), fields_(FieldTableOf(AltAddressFieldTable())) {}

  // An existing address, by its position.
  void Change(uint32_t position) {
    position_ = position;
    existing_ = true;
  }

  // Runs the form; false when it could not be shown.
  bool Run() {
    form.controller = this;
    PkSessionStart(&form);
    if (!PkTemplateLoad(&form, fields_.data(), 1)) {
      PkSessionEnd(&form);
      return false;
    }
    ScreenColorsGet(form.window.colors, kColorsEntry);
    if (PkWindowOpen(&form.window, 6, 1, 14, 78, kPkFrameSingle, 1, 32, nullptr) != 0) {
      PkSessionEnd(&form);
      return false;
    }
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditAlternative");
    PkWindowPrepare(&form.window);
    ScreenKeysInit(&form.keys, kKeysLookup, 0);
    PkKeyBind(&form.keys, kPkKeyF10, &SaveKey);
    PkKeyBind(&form.keys, kPkKeyF5, &ShipViaKey);
    PkKeyFinish(&form.keys);
    form.handles[0] = list_->handle;
    form.slots[0] = list_->record;
    form.startRoutine = &StartRoutine;
    form.leaveRoutine = &ScreenLeaveRoutine;
    PkFormRun(&form);
    // The lock of a changed address goes whether or not it was saved.
    if (const int16_t st = NxUnlock(nx::kOpUnlockAll, list_->handle, 0); st != 0)
      Report(st, nx::kOpUnlockAll, *list_);
    PkWindowClose(&form.window);
    PkSessionEnd(&form);
    return true;
  }

  bool Saved() const { return saved_; }

  TagForm form{};

 private:
  static AddressEditor* Of(TagForm* form) { return PkController<AddressEditor>(form); }
  AltAddressRec& Rec() { return *list_->record; }

  static int32_t StartRoutine(TagForm* form) {
    AddressEditor* e = Of(form);
    if (!e) return kPkEnd;
    if (e->existing_) {
      uint32_t at = e->position_;
      const int16_t st = NxRead(nx::kOpGetDirect + nx::kLockMultipleNoWait, e->list_->handle, &at, e->list_->record,
                                kAltAddressRecordSize);
      if (st != 0) {
        Report(st, nx::kOpGetDirect, *e->list_);
        return kPkEnd;
      }
    }
    e->Show();
    PkKeyEnable(&form->keys, kPkKeyF6, false);
    return kPkGoOn;
  }

  void Show() {
    ShowFields(fields_.data(), AltAddressFieldTable(), &Rec());
    PkFieldRedisplay(fields_.data(), 0);
  }

  void Collect() {
    std::memcpy(Rec().ownerCode, list_->owner, kOwnerSize);
    CollectFields(fields_.data(), AltAddressFieldTable(), &Rec());
  }

  // Whether the owner has a default address; the handle goes back to the
  // record it stood on.
  bool OwnerHasDefault() {
    const int16_t h = list_->handle;
    uint32_t at = 0;
    if (NxPosition(nx::kOpGetPosition, h, &at) != 0) at = 0;
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, list_->owner, kOwnerSize);
    key[kOwnerSize] = kAltAddressDefault;
    AltAddressRec found{};
    NxSetDefaults(h, kAltAddressKeyOwnerDefault, -1);
    const int16_t st = NxRead(nx::kOpGetEqual, h, key, &found, sizeof found);
    NxSetDefaults(h, kAltAddressKeyOwnerName, -1);
    if (at) NxRead(nx::kOpGetDirect, h, &at, &found, sizeof found);
    return st == 0;
  }

  static int32_t SaveKey(TagForm* form) {
    AddressEditor* e = Of(form);
    if (!e) return kPkStay;
    const AddressList& list = *e->list_;
    // Only an address becoming the default meets the rule; the default
    // itself saves again.
    const bool becomesDefault = FieldGetYN(e->fields_.data(), kFieldDefault) == kAltAddressDefault;
    if (becomesDefault && e->Rec().defaultFlag != kAltAddressDefault && e->OwnerHasDefault()) {
      MsgShow(kMsgAltAddressSecondDefault, 1);
      return kPkStay;
    }
    // The update acts on the handle's current record: make it the address
    // read at the start, whatever was read on the handle since.
    if (e->existing_) {
      uint32_t at = e->position_;
      const int16_t st = NxRead(nx::kOpGetDirect, list.handle, &at, list.record, kAltAddressRecordSize);
      if (st != 0) {
        Report(st, nx::kOpGetDirect, list);
        return kPkStay;
      }
    }
    e->Collect();
    const int16_t st = NxWrite(e->existing_ ? nx::kOpUpdate : nx::kOpInsert, list.handle, nullptr, list.record,
                               kAltAddressRecordSize);
    if (st == 0) {
      e->saved_ = true;
      return kPkEnd;
    }
    Report(st, nx::kOpUpdate, list);
    if (st != nx::kDuplicateKey) return kPkStay;
    e->Show();
    PkFieldCursor(e->fields_.data(), kFieldContact);
    return kPkCursorPlaced;
  }

  static int32_t ShipViaKey(TagForm* form) {
    AddressEditor* e = Of(form);
    if (!e) return kPkStay;
    FileHandle shipVia;
    if (shipVia.Open(kShipViaFile, nx::kModeNormal, OpenReport::kAll) != 0) return kPkStay;
    if (PkFieldCurrent(form) != kFieldShipVia) return kPkStay;
    ShipViaRec chosen{};
    const std::string text = PkFieldText(e->fields_.data(), kFieldShipVia);
    if (!FlyShipVia(text.c_str(), 0, shipVia.get(), &chosen, 5, 6, 13, 67, &EditShipVia)) return kPkStay;
    PkFieldSet(e->fields_.data(), kFieldShipVia, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
    return kPkAccepted;
  }

  AddressList* list_;
  std::vector<FieldTableEntry> fields_;
  uint32_t position_ = 0;
  bool existing_ = false;
  bool saved_ = false;
};

// F8 adds; F9 changes the highlighted address when it is the owner's, else
// adds one too. The key that opened the editor.
int32_t EditorKey(TagLookUp* lookup) {
  AddressList* list = ListOf(lookup);
  if (!list) return 0;
  int32_t key = 0;
  if (lookup->work) std::memcpy(&key, lookup->work, sizeof key);
  AddressEditor editor(list);
  uint32_t at = 0;
  if (key == kPkKeyF9 && lookup->rowShown && Owned(list->record, list->owner) &&
      NxPosition(nx::kOpGetPosition, list->handle, &at) == 0) {
    editor.Change(at);
  } else {
    std::memset(list->record, 0, kAltAddressRecordSize);
    list->record->defaultFlag = kNotDefault;
  }
  if (!editor.Run()) return 0;
  if (editor.Saved()) LookupSendMsg(lookup, kFdMsgRowsChanged);
  return key;
}

// F6 as the call allows it, F8 and F9 the same.
const FlyList kAddresses{
    .recordLength = kAltAddressRecordSize,
    .columnsFile = kCustAddressFile, .columnRows = 6, .fields = {1, 5, 2, 6},
    .keyGroups = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit,
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyF6)},
    .keyNumber = kAltAddressKeyOwnerName,
    .rowPosition = &LookupReadPos,
};

}  // namespace

const FieldBindings& AltAddressFieldTable() {
  static const FieldBindings table = AddressBindings();
  return table;
}

bool EditAlternative(int ownerOnly, const char* owner, int16_t handle, void* record, int top, int left, int rows,
                     int width, int file, int allowDelete, int allowAddChange) {
  if (!record || handle <= 0) return false;
  FlyKeyPath keyPath(handle);
  NxSetDefaults(handle, kAltAddressKeyOwnerName, -1);

  AddressList list;
  OwnerKey(owner, list.owner);
  list.file = file;
  list.handle = handle;

  char title[kTitleMax + 1] = {};
  PkTextGet(kTextAltAddressTitle, title, sizeof title);

  // The three files share one layout and ZORCUSA's dictionary; errors name
  // the caller's file.
  FlyList declared = kAddresses;
  declared.file = file;
  declared.keys[1] = allowDelete ? FlyKey{kPkKeyF6, &DeleteKey} : FlyUnbind(kPkKeyF6);
  if (ownerOnly) {
    declared.filterFile = kCustAddressFile;
    declared.filterRows = 2;
    declared.filterFields[0] = 1;
    declared.readRecord = &OwnerRangeRead;
  } else {
    declared.fileReaders = true;
  }
  FlyFrame frame(declared, handle, &list);
  if (!frame.Ok()) return false;
  list.record = reinterpret_cast<AltAddressRec*>(frame.Row());
  frame.Title(title);
  frame.AddEdit(allowAddChange ? &EditorKey : nullptr);
  frame.Window(top, left, rows, width);

  int chosen = 0;
  if (ownerOnly) {
    void* values[1] = {list.owner};
    chosen = frame.FilterRun(values);
  } else {
    chosen = frame.Run();
  }
  if (chosen) std::memcpy(record, frame.Row(), kAltAddressRecordSize);
  keyPath.Restore();
  return chosen != 0;
}
