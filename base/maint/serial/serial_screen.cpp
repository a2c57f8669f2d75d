/*
 * Runs the screen on which a serial number and its movements are entered, corrected, looked up and
 * deleted. EditSerialNumbers opens the files, wires the callbacks and runs the form; the callbacks
 * reach the shared SerialScreen through the form's controller. Leaving the header's last field
 * saves the serial and loads its movements into the grid, where each row holds just a record
 * position and is read when drawn or entered. Leaving a changed row writes it through
 * SerialMoveSave, which also updates the serial's flag and date. The callbacks steer the form by
 * their return codes, some of which combine as bits.
 */
#include "maint/serial/serial_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytranp.h"
#include "lookups/flytrans.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/product/product_screen.h"
#include "maint/serial/serial_routines.h"
#include "maint/service/service_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"

namespace {

enum HeaderField { kItem = 1, kWarehouse = 3, kSerial = 4, kInStock = 5 };
enum Column { kSource = 1, kDocument = 2, kParty = 3, kDate = 4, kMovement = 5 };
// Indexes into form.handles; the order must match the file list given to FilesOpen in
// EditSerialNumbers.
enum Slot { kSlotSerials, kSlotMoves, kSlotProducts, kSlotServices, kSlotCustomers, kSlotVendors };

constexpr int kMsgRequired = 21;
constexpr int kMsgBadDate = 13;
constexpr int kMsgItemNotOnFile = 1337;
constexpr int kMsgItemNotSerialised = 1339;
constexpr int kMsgWhichList = 1331;

// The order of the choices is shared with kSourceTable and SourcePosition, so all three must
// change together.
constexpr char kSources[] =
    "\x01MR Merchandise Received,PR Purchase Return,IN Invoice,SR Sales Return,II Inventory In,IO Inventory Out";
// The literal is split because 'A' and 'd' are hex digits and would otherwise be read as part of
// the \x01 escape.
constexpr char kMovements[] = "\x01" "Add,Remove";
constexpr char kYesNo[] = "\x01Yes,No";

// Source and kind of each position of the source column, and the movement a
// fresh choice of it suggests.
struct SourceEntry {
  char source, kind, movement;
};
// Indexed by choice position less one: position 4, Sales Return, is entry 3, source 'B' and kind
// 'R', and suggests an inward movement.
constexpr SourceEntry kSourceTable[] = {
    {'P', 'I', kSerialMoveIn}, {'P', 'R', kSerialMoveOut}, {'B', 'I', kSerialMoveOut},
    {'B', 'R', kSerialMoveIn}, {'I', '1', kSerialMoveIn},  {'O', '5', kSerialMoveOut},
};

// The way back from a stored movement to its choice position. For 'P' and 'B' a kind other than
// 'I' counts as a return, for 'I' and 'O' the kind is not looked at, and an unknown source shows
// as position 1.
int SourcePosition(const SerialNumMove& m) {
  switch (m.source) {
    case 'P': return m.docType == 'I' ? 1 : 2;
    case 'B': return m.docType == 'I' ? 3 : 4;
    case 'I': return 5;
    case 'O': return 6;
    default: return 1;
  }
}

bool Ended(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }
// Keys that leave a field or row upward. The checks that test for them let the user go back
// without completing the entry.
bool UpAway(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }

int32_t ItemCheck(TagForm* form);
int32_t KeyRemember(TagForm* form);
int32_t SerialCheck(TagForm* form);
int32_t InStockCheck(TagForm* form);
int32_t SourceCheck(TagForm* form);
int32_t DateCheck(TagForm* form);

// The warehouse is display only and unbound because it comes from the product, not from the serial
// record; ItemCheck fills it in.
FieldBindings HeaderBindings() {
  using K = FieldKind;
  using R = SerialNumRec;
  return {
      FieldBind(kItem, K::kCode, FIELD_AT(R, itemCode), "%-14sC", 503, 0x80).OnEntry(&KeyRemember).OnExit(&ItemCheck),
      FieldUnbound(kWarehouse, "%-3sC").Display(),
      FieldBind(kSerial, K::kCode, FIELD_AT(R, serialNumber), "%-20s", 502, 0x80)
          .OnEntry(&KeyRemember)
          .OnExit(&SerialCheck),
      FieldBind(kInStock, K::kYesNo, FIELD_AT(R, inStock), "%-10sm", 916, 0x90).Choices(kYesNo).OnExit(&InStockCheck),
  };
}

// The picture of a choice column one wider than its longest choice.
std::string ChoiceFormat(const char* list) {
  // The scan starts after the leading control byte. The longest source, "MR Merchandise Received",
  // has 23 characters and gives "%-24sm"; "Remove" has 6 and gives "%-7sm".
  size_t longest = 0;
  for (const char* at = list + 1; *at;) {
    const size_t length = std::strcspn(at, ",");
    longest = std::max(longest, length);
    // Steps over the comma but not over the terminating zero, which ends the loop.
    at += length + (at[length] ? 1 : 0);
  }
  char format[16];
  std::snprintf(format, sizeof format, "%%-%zusm", longest + 1);
  return format;
}

FieldBindings MoveBindings() {
  using K = FieldKind;
  using M = SerialNumMove;
  // Static because the bindings receive bare pointers into these strings, which must stay valid
  // after this function returns.
  static const std::string sourceFormat = ChoiceFormat(kSources), movementFormat = ChoiceFormat(kMovements);
  // The source column is unbound because one choice stands for two record fields, source and
  // docType. SourceTake and MoveShow convert between them.
  return {
      FieldUnbound(kSource, sourceFormat.c_str(), 504, 0x90).Choices(kSources).At(0, 1).OnExit(&SourceCheck),
      FieldBind(kDocument, K::kText, FIELD_AT(M, docNumber), "%-10sC", 505, 0x80).At(0, 27),
      FieldBind(kParty, K::kText, FIELD_AT(M, custVendCode), "%-10sC", 507, 0x80).At(0, 39),
      FieldBind(kDate, K::kDate, FIELD_AT(M, date), "nn/nn/nn", 506, 0x90).At(0, 51).OnExit(&DateCheck),
      FieldBind(kMovement, K::kOption, FIELD_AT(M, movement), movementFormat.c_str(), 915, 0x90)
          .Choices(kMovements, "AR")
          .At(0, 61),
  };
}

// The state that the callbacks share for one run of the screen. EditSerialNumbers keeps it on its
// stack, so nothing may hold on to it after the form ends.
struct SerialScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf(SerialHeaderFieldTable());
  std::vector<FieldTableEntry> grid = FieldTableOf(SerialMoveFieldTable());
  SerialNumRec serial{};
  // The current row's movement. Most typed values reach it only after a successful save, as
  // RowLeave collects them into a copy first; SourceCheck updates its source and kind earlier.
  SerialNumMove move{};
  SerialNumMove shown{};  // the stored row's movement as read when the row was entered
  char remembered[kSerialKeySize] = {};  // item code and serial number as the user entered their fields
  bool loaded = false;                   // the grid holds the movements of the header's serial
  bool fresh = false;                    // the header's key names no stored serial

  int16_t Serials() const { return form.handles[kSlotSerials]; }
  int16_t Moves() const { return form.handles[kSlotMoves]; }
  FieldTableEntry* H() { return header.data(); }
  FieldTableEntry* G() { return grid.data(); }
};

// The result can be null. The form's callbacks test it, while helpers such as StoredShow and
// ItemChosen rely on their caller having done so.
SerialScreen* Of(TagForm* form) { return PkController<SerialScreen>(form); }

// A zeroed record would have neither 'Y' nor 'N' in the flag, so it is set here.
void Reset(SerialScreen* s) {
  s->serial = SerialNumRec{};
  s->serial.inStock = 'N';
}

void HeaderShow(SerialScreen* s) {
  ShowFields(s->H(), SerialHeaderFieldTable(), &s->serial);
  PkFieldRedisplay(s->H(), 0);
}

void InStockShow(SerialScreen* s) {
  FieldSetYN(s->H(), kInStock, s->serial.inStock == 'Y' ? 'Y' : 'N');
  PkFieldRedisplay(s->H(), kInStock);
}

// The item code and serial number on screen in their key form.
void TypedKey(SerialScreen* s, SerialNumRec* r) {
  // Writes the two key fields only; HeaderSave relies on the rest of the record staying as it is.
  ItemCodeForm(r->itemCode, PkFieldText(s->H(), kItem));
  CodeKeyForm(r->serialNumber, PkFieldText(s->H(), kSerial));
}

bool RememberedEmpty(const SerialScreen* s) {
  return std::all_of(std::begin(s->remembered), std::end(s->remembered), [](char c) { return c == 0; });
}

// Runs on entry to either key field and keeps both values, so that the exit check can tell whether
// the serial number was changed.
int32_t KeyRemember(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  SerialNumRec r{};
  TypedKey(s, &r);
  std::memcpy(s->remembered, &r, kSerialKeySize);
  return kPkGoOn;
}

// The item as a product, else as a service: its serial flag and the
// product's warehouse; 0, 4 when on neither file, or the failing status.
int ItemRead(SerialScreen* s, const std::string& code, char* flag, std::string* warehouse) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  TagProduct p{};
  CDbTblActiveProd products(s->form.handles[kSlotProducts]);
  int st = products.Read(nx::kOpGetEqual, key, &p, sizeof p);
  if (st == nx::kOk) {
    *flag = p.serialFlag;
    *warehouse = FieldTextOf(p.warehouseCode, sizeof p.warehouseCode);
    return 0;
  }
  if (!Ended(st)) return st;
  ServiceRec v{};
  // The key is built again so that the service lookup does not depend on what the product read
  // left in the buffer.
  std::memset(key, 0, sizeof key);
  ItemCodeForm(key, code);
  st = NxRead(nx::kOpGetEqual, s->form.handles[kSlotServices], key, &v, sizeof v);
  // Both end statuses become kKeyNotFound, so ItemCheck has a single value to test for an item on
  // neither file.
  if (st != nx::kOk) return Ended(st) ? nx::kKeyNotFound : st;
  *flag = v.serialFlag;
  warehouse->clear();
  return 0;
}

// Accepts only an item on file whose serial flag is 'Y'. F6 passes unchecked because DeleteKey
// works from the serial record held, not from what is typed here.
int32_t ItemCheck(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s || form->lastKey == kPkKeyF6) return kPkGoOn;
  const std::string code = PkFieldText(s->H(), kItem);
  char flag = 0;
  std::string warehouse;
  int32_t result = kPkGoOn;
  const int st = ItemRead(s, code, &flag, &warehouse);
  if (st == 0 && flag != 'Y') {
    MsgShow(kMsgItemNotSerialised, kMsgOwnHelp);
    return kPkStay;
  }
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgItemNotOnFile, kMsgOwnHelp);
    result = kPkStay;
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    result = kPkStay;
  }
  // Also reached when the item was not found; the empty text then clears the warehouse of the
  // previous item.
  PkFieldSet(s->H(), kWarehouse, warehouse.c_str());
  PkFieldRedisplay(s->H(), kWarehouse);
  SerialNumRec typed{};
  TypedKey(s, &typed);
  if (!RememberedEmpty(s) && std::memcmp(s->remembered, s->serial.itemCode, sizeof s->serial.itemCode) != 0) {
    std::memcpy(s->serial.itemCode, typed.itemCode, sizeof s->serial.itemCode);
    if (s->loaded) {
      s->loaded = false;
      result |= kPkGridEmpty;
    }
  }
  if (RememberedEmpty(s)) std::memcpy(s->remembered, s->serial.itemCode, sizeof s->serial.itemCode);
  return result;
}

// Decides whether the header names a stored serial or a new one and sets fresh and the F6 key to
// match. A found serial replaces the header from file; an unknown one starts a blank record under
// the typed key.
int32_t SerialCheck(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s || UpAway(form->lastKey)) return kPkGoOn;
  SerialNumRec typed{};
  TypedKey(s, &typed);
  int32_t result = kPkGoOn;
  // remembered holds the item code followed by the serial number, so the serial part starts after
  // the item code.
  const char* rememberedSerial = s->remembered + sizeof typed.itemCode;
  if (rememberedSerial[0] && std::memcmp(rememberedSerial, typed.serialNumber, sizeof typed.serialNumber) != 0 &&
      s->loaded) {
    s->loaded = false;
    // Combined into each later return, so the old serial's rows go even when the new entry is
    // refused.
    result = kPkGridEmpty;
  }
  if (typed.itemCode[0] == 0) {
    MsgShow(kMsgRequired, kMsgOwnHelp);
    PkFieldCursor(s->H(), kItem);
    return result | kPkCursorPlaced;
  }
  if (typed.serialNumber[0] == 0) {
    MsgShow(kMsgRequired, kMsgOwnHelp);
    return result | kPkStay;
  }
  SerialNumRec found{};
  // The record itself serves as the key buffer, since item code and serial number are its first
  // bytes.
  const int16_t st = NxRead(nx::kOpGetEqual, s->Serials(), &typed, &found, sizeof found);
  if (st == nx::kOk) {
    s->fresh = false;
    s->serial = found;
    HeaderShow(s);
    PkKeyEnable(&form->keys, kPkKeyF6, true);
  } else if (Ended(st)) {
    // When the serial was already new the record is not reset, so an in-stock choice survives a
    // second pass. HeaderSave takes the key from the screen again anyway.
    if (!s->fresh) {
      Reset(s);
      std::memcpy(&s->serial, &typed, kSerialKeySize);
      PkKeyEnable(&form->keys, kPkKeyF6, false);
      HeaderShow(s);
    }
    s->fresh = true;
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kSerialNumberFile, 0);
    return result | kPkStay;
  }
  return result;
}

// The header into the serial record and the record onto file.
int32_t HeaderSave(SerialScreen* s) {
  // Returns kPkGoOn once the record is on file; other results tell the form where to stay. A new
  // serial is inserted, and a known one is read by key and then updated.
  TypedKey(s, &s->serial);
  s->serial.inStock = FieldGetYN(s->H(), kInStock) == 'Y' ? 'Y' : 'N';
  if (s->serial.serialNumber[0] == 0) {
    MsgShow(kMsgRequired, kMsgOwnHelp);
    PkFieldCursor(s->H(), kSerial);
    return kPkCursorPlaced;
  }
  const int op = s->fresh ? nx::kOpInsert : nx::kOpUpdate;
  if (!s->fresh) {
    // The handle may have moved on since the serial was read.
    SerialNumRec scratch{};
    char key[kSerialKeySize];
    std::memcpy(key, &s->serial, sizeof key);
    // The read only positions the handle for the update. It goes into scratch so that the values
    // taken from the screen are not overwritten.
    const int16_t st = NxRead(nx::kOpGetEqual, s->Serials(), key, &scratch, sizeof scratch);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kSerialNumberFile, 0);
      return kPkStay;
    }
  }
  const int16_t st = NxWrite(op, s->Serials(), nullptr, &s->serial, sizeof s->serial);
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, kSerialNumberFile, 0);
    return kPkStay;
  }
  // The record now exists, so the next save must update it; a second insert would use the same key
  // again.
  s->fresh = false;
  return kPkGoOn;
}

// Adds one grid row for each movement of the serial, keeping only the record's position. Returns
// false on a read fault or when a row cannot be created.
bool MovesLoad(SerialScreen* s) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &s->serial, kSerialKeySize);
  NxSetDefaults(s->Moves(), kSerialMoveKeySerial, -1);
  SerialNumMove m{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, s->Moves(), key, &m, sizeof m);
  while (st == nx::kOk && std::memcmp(&m, &s->serial, kSerialKeySize) == 0) {
    uint32_t at = 0;
    if ((st = NxPosition(nx::kOpGetPosition, s->Moves(), &at)) != nx::kOk) break;
    PkGridRow* row = PkGridRowCreate(at);
    if (!row) return false;
    PkGridRowAttach(s->G(), row, kPkAttachEnd);
    st = NxRead(nx::kOpGetNext, s->Moves(), key, &m, sizeof m);
  }
  // kOk here means that the loop stopped at another serial's movement, which is as normal an end
  // as running out of records.
  if (st == nx::kOk || Ended(st)) return true;
  MsgDbError(st, 1, nx::kOpGetNext, kSerialDetailFile, 0);
  return false;
}

// The way from the header into the grid. The header is saved first because SerialMoveSave reads
// the serial back from file and fails if it is not there. F10 passes through since SaveKey does
// its own saving.
int32_t InStockCheck(TagForm* form) {
  SerialScreen* s = Of(form);
  const int32_t key = form->lastKey;
  if (!s || UpAway(key) || key == kPkKeyF6 || key == kPkKeyF10) return kPkGoOn;
  if (const int32_t r = HeaderSave(s); r != kPkGoOn) return r;
  if (!s->loaded) {
    if (!MovesLoad(s)) return kPkEnd;
    // Entering the grid draws only its first row; the rest are drawn here.
    PkGridRedraw(s->G());
  }
  // Keeps a return to the grid from loading the same rows a second time.
  s->loaded = true;
  return kPkGridEnter;
}

// The defaults match source position 1 and its suggested movement. The document number stays
// empty, by which RowLeave recognises a new row that has not been filled in.
void MoveInit(SerialScreen* s) {
  s->move = SerialNumMove{};
  std::memcpy(&s->move, &s->serial, kSerialKeySize);
  s->move.source = 'P';
  s->move.docType = 'I';
  s->move.movement = kSerialMoveIn;
  s->move.date = SessionWorkingDate();
}

void MoveShow(SerialScreen* s) {
  ShowFields(s->G(), SerialMoveFieldTable(), &s->move);
  PkChoiceSet(s->G(), kSource, SourcePosition(s->move));
}

// Prepares the row for editing: a stored one is read afresh by its position, a new one gets the
// defaults. Deleting a movement is enabled only on a stored row.
int32_t RowEnter(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool stored = PkGridRowStored(s->G());
  PkKeyEnable(&form->keys, kPkKeyShiftF6, stored);
  if (!stored) {
    MoveInit(s);
  } else {
    uint32_t at = PkGridRowPosition(s->G());
    const int16_t st = NxRead(nx::kOpGetDirect, s->Moves(), &at, &s->move, sizeof s->move);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetDirect, kSerialDetailFile, 0);
      MoveInit(s);
    }
  }
  // RowLeave compares the file with this copy to notice a change made elsewhere, so it has to be
  // the whole record exactly as read.
  s->shown = stored ? s->move : SerialNumMove{};
  MoveShow(s);
  return kPkGoOn;
}

// Reads into a local record because it may draw rows other than the one being edited, whose
// movement in s->move must not be disturbed.
int32_t RowShow(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  SerialNumMove m{};
  uint32_t at = PkGridRowPosition(s->G());
  if (PkGridRowStored(s->G()) && NxRead(nx::kOpGetDirect, s->Moves(), &at, &m, sizeof m) == nx::kOk) {
    ShowFields(s->G(), SerialMoveFieldTable(), &m);
    PkChoiceSet(s->G(), kSource, SourcePosition(m));
  }
  return kPkGoOn;
}

// The row shows the movement as stored now and stays, nothing typed kept.
int32_t StoredShow(TagForm* form, const SerialNumMove& stored) {
  SerialScreen* s = Of(form);
  s->move = s->shown = stored;
  MoveShow(s);
  PkFieldRedisplay(s->G(), 0);
  // With the change mark cleared, leaving the row without typing again writes nothing.
  form->sections[1].sectionChanged = 0;
  return kPkStay;
}

// The clamp keeps the table index valid whatever the choice field returns. Choice 2 reads entry 1
// and gives source 'P', kind 'R'.
void SourceTake(SerialScreen* s, SerialNumMove* m) {
  const int at = std::clamp(PkChoiceGet(s->G(), kSource), 1, 6);
  m->source = kSourceTable[at - 1].source;
  m->docType = kSourceTable[at - 1].kind;
}

// Suggests a movement only when the source really changed, so one set by hand survives a pass
// through the column. Going from position 1 to 2 changes the kind from 'I' to 'R' and selects
// choice 2, Remove.
int32_t SourceCheck(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const char was = s->move.source, wasKind = s->move.docType;
  SourceTake(s, &s->move);
  if (s->move.source != was || s->move.docType != wasKind) {
    const int at = std::clamp(PkChoiceGet(s->G(), kSource), 1, 6);
    PkChoiceSet(s->G(), kMovement, kSourceTable[at - 1].movement == kSerialMoveIn ? 1 : 2);
    PkFieldRedisplay(s->G(), kMovement);
  }
  return kPkGoOn;
}

// A date field holding only blanks and slashes is allowed. Anything else that converts to 0 is
// refused. The conversion goes into a scratch record so that the row's movement is not touched.
int32_t DateCheck(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->G(), kDate);
  if (text.find_first_not_of(" /") == std::string::npos) return kPkGoOn;
  SerialNumMove m{};
  CollectFields(s->G(), SerialMoveFieldTable(), &m);
  if (m.date == 0) {
    MsgShow(kMsgBadDate, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

// Saves the row if it was changed and says where to go next: kPkToHeader when leaving the first
// row upward, kPkStartOver to let the key proceed, kPkStay when something is wrong. SaveKey calls
// it directly as well.
int32_t RowLeave(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkStartOver;
  const int32_t key = form->lastKey;
  if (key == kPkKeyF6) return kPkStartOver;
  const bool stored = PkGridRowStored(s->G());
  // Starting from the current movement keeps the fields that have no column on screen.
  SerialNumMove typed = s->move;
  CollectFields(s->G(), SerialMoveFieldTable(), &typed);
  SourceTake(s, &typed);
  {
    // A number typed by hand joins its document only in the documents' own
    // form, the one a picked number already has.
    const std::string number(typed.docNumber, strnlen(typed.docNumber, sizeof typed.docNumber));
    DocNumberPut(typed.docNumber, number.c_str());
  }
  const bool firstRow = PkGridCurrentIndex(s->G()) == 0;
  // A new row without a document number is dropped on F10 or an upward key; with other keys the
  // user is held until a number is entered.
  if (!stored && typed.docNumber[0] == 0) {
    if (key == kPkKeyF10 || UpAway(key)) return firstRow && UpAway(key) ? kPkToHeader : kPkStartOver;
    return kPkStay;
  }
  if (!form->sections[1].sectionChanged) return firstRow && UpAway(key) ? kPkToHeader : kPkStartOver;
  uint32_t at = 0;
  if (stored) {
    SerialNumMove onFile{};
    at = PkGridRowPosition(s->G());
    // Besides fetching the record for the comparison, this places the moves handle on it, which
    // the update in SerialMoveSave needs.
    int16_t st = NxRead(nx::kOpGetDirect, s->Moves(), &at, &onFile, sizeof onFile);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetDirect, kSerialDetailFile, 0);
      return kPkStay;
    }
    if (std::memcmp(&onFile, &s->shown, sizeof onFile) != 0) {
      // Another station changed the movement since it was shown: its
      // version is kept and shown, not overwritten.
      MsgDbError(nx::kConflict, 1, nx::kOpUpdate, kSerialDetailFile, 0);
      return StoredShow(form, onFile);
    }
    const int saved = SerialMoveSave(s->Serials(), s->Moves(), &s->serial, &typed, &onFile, nullptr);
    // On a conflict SerialMoveSave has refilled typed with the record on file, so that is what the
    // row shows.
    if (saved == nx::kConflict) return StoredShow(form, typed);
    if (saved != 0) return kPkStay;
  } else {
    if (SerialMoveSave(s->Serials(), s->Moves(), &s->serial, &typed, nullptr, &at) != 0) return kPkStay;
    // The new row gets the position of the inserted record, which makes it a stored row from now
    // on.
    PkGridRow* row = PkGridRowCreate(at);
    if (!row) return kPkStay;
    PkGridRowAttach(s->G(), row, kPkAttachHere);
  }
  s->move = s->shown = typed;
  // The save may have changed the in-stock flag. The header field must follow, because HeaderSave
  // later reads the flag from the screen.
  InStockShow(s);
  return firstRow && UpAway(key) ? kPkToHeader : kPkStartOver;
}

int32_t SaveKey(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkStay;
  const bool inGrid = form->currentSlot == 1;
  if (inGrid) {
    // The row being typed goes first, as leaving it would write it.
    const int32_t r = RowLeave(form);
    // Both accepted results mean that the row is saved or had nothing to save; with any other the
    // header is not written either.
    if (r != kPkStartOver && r != kPkToHeader) return r;
  }
  if (const int32_t r = HeaderSave(s); r != kPkGoOn) return r;
  if (inGrid) return kPkGridEmptyLeave;
  return s->loaded ? kPkGridEmptyStartOver : kPkStartOver;
}

// Deletes the serial with all its movements after asking. The serial is read by key first, which
// also places the handle on the record to be deleted.
int32_t DeleteKey(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s || s->fresh) return kPkStay;
  char key[kSerialKeySize];
  std::memcpy(key, &s->serial, sizeof key);
  SerialNumRec onFile{};
  int16_t st = NxRead(nx::kOpGetEqual, s->Serials(), key, &onFile, sizeof onFile);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kSerialNumberFile, 0);
    return kPkStay;
  }
  SerialNumMove work{};
  PostResult result{};
  st = int16_t(SerialNumDelete(s->Serials(), s->Moves(), &onFile, &work, &result, 1));
  // Declining needs no message. For real failures, result supplies the file and operation to name.
  if (st == kSerialDeclined || st == nx::kEndOfFile) return kPkStay;
  if (st != nx::kOk) {
    MsgDbError(st, 1, result.operation, result.fileId, 0);
    return kPkStay;
  }
  return form->currentSlot == 1 ? kPkGridEmptyLeave : (s->loaded ? kPkGridEmptyStartOver : kPkStartOver);
}

// The direct read gives the movement as it is on file and places the handle for the delete.
int32_t DeleteMoveKey(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s || form->currentSlot != 1 || !PkGridRowStored(s->G())) return kPkStay;
  uint32_t at = PkGridRowPosition(s->G());
  SerialNumMove m{};
  const int16_t st = NxRead(nx::kOpGetDirect, s->Moves(), &at, &m, sizeof m);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, kSerialDetailFile, 0);
    return kPkStay;
  }
  // The 0 keeps the serial on file even when its last movement goes. The call refreshes s->serial
  // from file, hence the redisplay of the flag below.
  if (SerialNumDeleteMove(s->Serials(), s->Moves(), 0, &s->serial, &m) != 0) return kPkStay;
  InStockShow(s);
  PkGridRowRemove(s->G());
  return kPkGridRedraw;
}

// A serial chosen from the list becomes the header's serial.
void SerialChosen(TagForm* form, const SerialNumRec& chosen) {
  SerialScreen* s = Of(form);
  s->serial = chosen;
  // The serial came from the file's own list, so a later HeaderSave has to update it rather than
  // insert it.
  s->fresh = false;
  HeaderShow(s);
  PkKeyEnable(&form->keys, kPkKeyF6, true);
}

// A product or service chosen for the item code: one without serial numbers
// is refused; another item than the one entered starts a new serial.
int32_t ItemChosen(TagForm* form, const char* code, char serialFlag, const std::string& warehouse) {
  SerialScreen* s = Of(form);
  if (serialFlag != 'Y') {
    MsgShow(kMsgItemNotSerialised, kMsgOwnHelp);
    return kPkStay;
  }
  char key[sizeof s->serial.itemCode];
  ItemCodeForm(key, code);
  // Choosing the item that was already in the field keeps the current serial; the comparison is
  // with the value remembered on entry.
  if (std::memcmp(key, s->remembered, sizeof key) != 0) {
    Reset(s);
    std::memcpy(s->serial.itemCode, key, sizeof key);
    // With fresh cleared, SerialCheck resets the record again when the serial number entered next
    // is not on file. F6 is off until a stored serial is found.
    s->fresh = false;
    PkKeyEnable(&form->keys, kPkKeyF6, false);
    HeaderShow(s);
  }
  PkFieldSet(s->H(), kItem, code);
  PkFieldSet(s->H(), kWarehouse, warehouse.c_str());
  PkFieldRedisplay(s->H(), 0);
  return kPkAccepted;
}

int32_t HeaderLookup(TagForm* form) {
  SerialScreen* s = Of(form);
  const int field = PkFieldCurrent(form);
  SerialNumRec typed{};
  TypedKey(s, &typed);
  const std::string item = FieldTextOf(typed.itemCode, sizeof typed.itemCode);
  if (field == kSerial) {
    SerialNumRec chosen{};
    if (!FlySerialNumbers(typed.itemCode, 0, s->Serials(), &chosen, 'L', 4, 9, 13, 60, nullptr)) return kPkStay;
    SerialChosen(form, chosen);
    // Runs the normal exit check on the chosen serial, so rows of a previous serial are dropped
    // just as if the number had been typed.
    const int32_t r = SerialCheck(form);
    return r != kPkGoOn ? r : kPkAccepted;
  }
  if (field != kItem) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgWhichList, 1, &choice, "\x01Serial Numbers,Products,Services") != 0) return kPkStay;
  int32_t r = kPkStay;
  if (choice == 1) {
    SerialNumRec chosen{};
    if (!FlySerialNumbers(typed.itemCode, 0, s->Serials(), &chosen, 'L', 4, 9, 13, 60, nullptr)) return kPkStay;
    SerialChosen(form, chosen);
    r = kPkAccepted;
  } else if (choice == 2) {
    TagProduct p{};
    if (!FlyProducts(item.c_str(), 0, form->handles[kSlotProducts], &p, 4, 9, 13, 60, &EditProduct, 1))
      return kPkStay;
    r = ItemChosen(form, FieldTextOf(p.code, sizeof p.code).c_str(), p.serialFlag,
                   FieldTextOf(p.warehouseCode, sizeof p.warehouseCode));
  } else if (choice == 3) {
    ServiceRec v{};
    if (!FlyServices(item.c_str(), 0, form->handles[kSlotServices], &v, 4, 9, 13, 60, &EditService, 1))
      return kPkStay;
    r = ItemChosen(form, FieldTextOf(v.code, sizeof v.code).c_str(), v.serialFlag, "");
  }
  // Only an accepted choice goes through ItemCheck, which also fills in the warehouse for a serial
  // picked from the list.
  if (r != kPkAccepted) return r;
  const int32_t checked = ItemCheck(form);
  return checked != kPkGoOn ? checked : kPkAccepted;
}

// The document of the row's source: a purchase or billing document line,
// else a product transaction. The file is opened for the list only.
int32_t DocumentLookup(TagForm* form) {
  SerialScreen* s = Of(form);
  // The source on screen goes into a copy, leaving s->move with the old one for SourceCheck to
  // compare against.
  SerialNumMove row = s->move;
  SourceTake(s, &row);
  const int file = row.source == 'B' ? kDocInvoiceLineFile
                   : row.source == 'P' ? kDocReceivingLineFile
                                       : kProductHistoryFile;
  FileHandle h;
  if (h.Open(file, nx::kModeNormal, OpenReport::kAll) != nx::kOk) return kPkStay;
  const std::string typed = PkFieldText(s->G(), kDocument);
  std::string number;
  if (file == kProductHistoryFile) {
    ProdTranRec t{};
    if (!FlyTranP(typed.c_str(), 0, h.get(), &t, 4, 9, 13, 75)) return kPkStay;
    // As stored, right-aligned: the transaction's own serial list writes it so.
    number = FieldTextOf(t.TranNumber, sizeof t.TranNumber);
  } else {
    // The list starts at the kind letter followed by the typed number: kind 'I' and "1234" give
    // "I1234".
    const std::string start = std::string(1, row.docType) + typed;
    TagBiPoDetail line{};
    if (!FlyInvcDetail(start.c_str(), 0, h.get(), &line, file, 3, 7, 15, 68, 0)) return kPkStay;
    number = FieldTextOf(line.DocNumber, sizeof line.DocNumber);
    // The line's document kind decides between the source's two positions.
    const int at = row.source == 'B' ? (line.DocType == kDocTypeReturn ? 4 : 3)
                                     : (line.DocType == kDocTypeReturn ? 2 : 1);
    // A line of the other kind switches the source, and SourceCheck then suggests the matching
    // movement. Picking a return while the source is Invoice moves position 3 to 4 and suggests
    // Add.
    if (at != PkChoiceGet(s->G(), kSource)) {
      PkChoiceSet(s->G(), kSource, at);
      SourceCheck(form);
    }
  }
  PkFieldSet(s->G(), kDocument, number.c_str());
  PkFieldRedisplay(s->G(), 0);
  // The number was set by code rather than typed, so the change is marked here; otherwise RowLeave
  // could take the row as unchanged and not save it.
  form->sections[1].sectionChanged = 1;
  return kPkStay;
}

// Customers for a billing movement, vendors for the others.
int32_t PartyLookup(TagForm* form) {
  SerialScreen* s = Of(form);
  SerialNumMove row = s->move;
  SourceTake(s, &row);
  const std::string typed = PkFieldText(s->G(), kParty);
  TagCustVend party{};
  const bool chosen =
      row.source == 'B'
          ? FlyCustomers(typed.c_str(), 0, form->handles[kSlotCustomers], &party, 4, 14, 13, 50, &EditCustomer, 1)
          : FlyVendors(typed.c_str(), 0, form->handles[kSlotVendors], &party, 4, 14, 13, 50, &EditVendor, 1);
  if (!chosen) return kPkStay;
  PkFieldSet(s->G(), kParty, FieldTextOf(party.code, sizeof party.code).c_str());
  PkFieldRedisplay(s->G(), kParty);
  return kPkAccepted;
}

int32_t LookupKey(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkStay;
  // Slot 0 is the header and slot 1 the grid, where only the document and party columns have a
  // list.
  if (form->currentSlot == 0) return HeaderLookup(form);
  switch (PkFieldCurrent(form)) {
    case kDocument: return DocumentLookup(form);
    case kParty: return PartyLookup(form);
    default: return kPkStay;
  }
}

// Brings the form back to an empty header with both delete keys off. It does not touch the grid
// rows, so SaveKey and DeleteKey ask for an emptied grid in their result when rows are loaded.
int32_t Start(TagForm* form) {
  SerialScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->loaded = false;
  s->fresh = false;
  std::memset(s->remembered, 0, sizeof s->remembered);
  Reset(s);
  PkKeyEnable(&form->keys, kPkKeyF6, false);
  PkKeyEnable(&form->keys, kPkKeyShiftF6, false);
  PkFieldSet(s->H(), kWarehouse, "");
  HeaderShow(s);
  return kPkGoOn;
}

}  // namespace

// Built on the first call and shared from then on, so references to the table stay valid for the
// rest of the program.
const FieldBindings& SerialHeaderFieldTable() {
  static const FieldBindings table = HeaderBindings();
  return table;
}

const FieldBindings& SerialMoveFieldTable() {
  static const FieldBindings table = MoveBindings();
  return table;
}

// Sets the screen up step by step, and a failing step undoes the earlier ones through finish. It
// returns 0 in every case, so the caller cannot tell a failed start from a normal end.
int32_t EditSerialNumbers() {
  SerialScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kSerialNumberFile, kSerialDetailFile, kProductFile, kServiceFile, kCustomerFile,
                kVendorFile, 0) != 0)
    return 0;
  // Releases in the reverse order of setup. window is false when the window was never opened and
  // so must not be closed.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.H(), kItem) || PkGridDefine(&form, 1, screen.G(), 5, 1, 8, 76, 1) != 0)
    return finish(false);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 3, 0, 17, 79, kPkFrameSingle, 0, 32, nullptr) != 0) return finish(false);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditSerialNumbers");
  PkWindowPrepare(&form.window);

  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete, 0);
  ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &SaveKey);
  // A negative result means that there is no entry for the key, so the flags are touched only for
  // a valid index.
  if (const int f6 = ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteKey); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  ScreenKeyBind(&form.keys, kPkKeyShiftF6, &DeleteMoveKey);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyUnbind(&form.keys, kPkKeyF9);
  PkKeyFinish(&form.keys);
  // The callbacks must be in place before PkFormRun, which uses them until the user leaves the
  // screen.
  form.startRoutine = &Start;
  form.sections[0].leaveCheck = &ScreenLeaveRoutine;
  form.sections[1].leaveCheck = &ScreenLeaveRoutine;
  form.sections[1].rowEnter = &RowEnter;
  form.sections[1].rowLeave = &RowLeave;
  form.sections[1].rowShow = &RowShow;
  PkFormRun(&form);
  return finish(true);
}
