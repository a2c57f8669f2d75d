#include "docs/doc_serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/product/product_screen.h"
#include "maint/serial/serial_routines.h"
#include "maint/service/service_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/prodtran_record.h"

namespace {

enum Field { kRowNumber = 1, kSerial = 2, kCode = 3 };
enum Slot { kSlotSerials, kSlotMoves, kSlotProducts, kSlotServices };

constexpr int kMsgRequired = 21;
constexpr int kMsgCodeRequired = 35;
constexpr int kMsgLookupWhich = 1077;
constexpr int kMsgLeave = 1053;
constexpr int kMsgNotOnFile = 1337;
constexpr int kMsgNotSerialised = 1339;
constexpr int kMsgProductNotSerialised = 1340;

// The window's place: below the document's lines, as high as the rows need
// and never over the key line.
constexpr int kTop = 13, kLeft = 20, kRight = 63;

bool Ended(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }
bool UpAway(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }
bool SameKey(const void* a, const void* b) { return std::memcmp(a, b, kSerialKeySize) == 0; }
bool Serialised(char flag) { return flag != 'N' && flag != 'n' && flag != 0; }

int32_t SerialCheck(TagForm* form);
int32_t CodeCheck(TagForm* form);
int32_t ToRows(TagForm* form);

FieldBindings Bindings() {
  using K = FieldKind;
  using M = SerialNumMove;
  return {
      FieldUnbound(kRowNumber, "%2d").Display().At(0, 2),
      FieldBind(kSerial, K::kCode, FIELD_AT(M, serialNumber), "%-20s", 502, 0x80).At(0, 6).OnExit(&SerialCheck),
      FieldBind(kCode, K::kCode, FIELD_AT(M, itemCode), "%-14sC", 503, 0x80).At(0, 28).OnExit(&CodeCheck),
  };
}

// One row of the list: where its movement is stored (0 not yet) and the
// number it shows.
struct ListEntry {
  uint32_t position = 0;
  int32_t row = 0;
};

struct SerialList : PkFormController {
  TagForm form{};
  // The frame holds one hidden field that hands the cursor to the rows.
  std::vector<FieldTableEntry> frame{FieldMake(1, 1, 1, "%1s", 1, 0, kPkModeHidden), FieldTableEntry{}};
  std::vector<FieldTableEntry> grid = FieldTableOf(SerialEntryFieldTable());
  TagBiPoDetail* line = nullptr;
  const TagBiPoHeader* header = nullptr;
  const ProdTranRec* inventory = nullptr;
  int source = 0, kind = 0;
  std::list<ListEntry> entries;
  SerialNumMove row{};       // the row under the cursor
  SerialNumMove previous{};  // the last row accepted, for F3 and new rows
  SerialNumRec cached{};     // the serial record read or written last
  int32_t nextRow = 1;
  bool rowSaved = false;
  // The link is carried by stored movements (or was made here and not yet
  // written: then it is claimed with the first insert).
  bool linkClaimed = false;

  int16_t Serials() const { return form.handles[kSlotSerials]; }
  int16_t Moves() const { return form.handles[kSlotMoves]; }
  int16_t Products() const { return form.handles[kSlotProducts]; }
  int16_t Services() const { return form.handles[kSlotServices]; }
  FieldTableEntry* G() { return grid.data(); }
  ListEntry* Current() { return static_cast<ListEntry*>(PkGridRowPayload(G())); }
};

SerialList* Of(TagForm* form) { return PkController<SerialList>(form); }

// A new movement of the line: everything but the serial number.
int MovePreset(SerialList* s, SerialNumMove* m) {
  const int32_t link = s->row.link;
  *m = SerialNumMove{};
  if (s->source == kSerialSourceInventory) {
    const ProdTranRec& t = *s->inventory;
    std::memcpy(m->itemCode, t.ProductCode, sizeof m->itemCode);
    const bool in = s->kind == '1' || s->kind == '2';
    m->docType = in ? '1' : '5';
    std::memcpy(m->docNumber, t.TranNumber, sizeof m->docNumber);
    std::memcpy(m->custVendCode, t.Reference, sizeof m->custVendCode);
    m->date = t.TranDate;
  } else {
    std::memcpy(m->itemCode, s->line->ItemCode, sizeof m->itemCode);
    m->docType = s->line->DocType;
    std::memcpy(m->docNumber, s->header->docNumber, sizeof m->docNumber);
    std::memcpy(m->custVendCode, s->header->custVendCode, sizeof m->custVendCode);
    m->date = s->header->docDate;
  }
  m->itemCode[sizeof m->itemCode - 1] = 0;
  m->docNumber[sizeof m->docNumber - 1] = 0;
  m->custVendCode[sizeof m->custVendCode - 1] = 0;
  m->source = SerialSourceLetter(s->source, s->kind);
  const double qty = s->source == kSerialSourceDocument ? s->line->QtyShipped : 0;
  m->movement = SerialMoveLetter(s->source, s->kind, qty);
  m->link = link;
  if (m->link != 0) return 0;
  const int st = SerialNumNewLink(s->Moves(), &m->link);
  s->row.link = m->link;
  return st;
}

// The list's rows: the line's stored movements in link order.
int SerialNumListLoad(SerialList* s) {
  int32_t link = s->row.link;
  SerialNumMove m{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, s->Moves(), &link, &m, sizeof m);
  while (st == nx::kOk && m.link == s->row.link) {
    uint32_t at = 0;
    op = nx::kOpGetPosition;
    if ((st = NxPosition(op, s->Moves(), &at)) != nx::kOk) break;
    s->entries.push_back({at, s->nextRow++});
    PkGridRowAttach(s->G(), PkGridRowCreate(at, &s->entries.back()), kPkAttachEnd);
    op = nx::kOpGetNext;
    st = NxRead(op, s->Moves(), &link, &m, sizeof m);
  }
  if (st == nx::kOk || Ended(st)) return 0;
  MsgDbError(st, 1, op, kSerialDetailFile, 0);
  return st;
}

void RowFieldsShow(SerialList* s, const SerialNumMove& m, int32_t number) {
  ShowFields(s->G(), SerialEntryFieldTable(), &m);
  PkFieldSetNumber(s->G(), kRowNumber, number);
  PkFieldRedisplay(s->G(), 0);
}

// The row's movement as stored; false (a fresh preset) when it is not.
bool StoredRead(SerialList* s, const ListEntry* e, SerialNumMove* m) {
  if (!e || e->position == 0) return false;
  uint32_t at = e->position;
  const int st = NxRead(nx::kOpGetDirect, s->Moves(), &at, m, sizeof *m);
  if (st == nx::kOk) return true;
  MsgDbError(st, 1, nx::kOpGetDirect, kSerialDetailFile, 0);
  return false;
}

// The entry row as drawn among the others: the line's code, no number yet.
SerialNumMove Blanked(SerialNumMove m) {
  std::memset(m.serialNumber, 0, sizeof m.serialNumber);
  return m;
}

int32_t RowShow(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkGoOn;
  const ListEntry* e = static_cast<const ListEntry*>(PkGridRowPayload(s->G()));
  SerialNumMove m{};
  if (StoredRead(s, e, &m)) RowFieldsShow(s, m, e->row);
  else if (!e) RowFieldsShow(s, s->previous.itemCode[0] ? Blanked(s->previous) : m, s->nextRow);
  return kPkGoOn;
}

int32_t RowEnter(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkGoOn;
  s->rowSaved = false;
  const ListEntry* e = s->Current();
  if (!StoredRead(s, e, &s->row)) MovePreset(s, &s->row);
  RowFieldsShow(s, s->row, e ? e->row : s->nextRow);
  return kPkGoOn;
}

// The hidden field of the frame: the cursor belongs in the rows.
int32_t ToRows(TagForm*) { return kPkToGrid; }

int32_t Start(TagForm* form) {
  if (SerialList* s = Of(form)) PkGridRedraw(s->G());
  return kPkGoOn;
}

// Makes sure no other line's movements carry the link this list made: when
// another station took the same number first, a fresh one is taken. Runs
// inside the write transaction of the first insert, so that the check and
// the insert are one step for every other station.
int LinkClaim(SerialList* s) {
  if (s->linkClaimed) return 0;
  int32_t key = s->row.link;
  SerialNumMove other{};
  int st = NxRead(nx::kOpGetEqual, s->Moves(), &key, &other, sizeof other);
  if (Ended(st)) return 0;
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpGetEqual, kSerialDetailFile, 0), st;
  int32_t link = 0;
  if ((st = SerialNumNewLink(s->Moves(), &link)) != 0) return st;
  s->row.link = s->previous.link = link;
  if (s->source == kSerialSourceDocument) s->line->SerialLink = link;
  return 0;
}

// The row's movement applied to its serial record: the cached one when it
// is the same serial, else the one on file, else a new one. Another
// station's change of the cached record since it was read (80) is taken in
// by reading it again and applying the movement to what it holds now.
int SerialApply(SerialList* s) {
  const SerialNumMove& m = s->row;
  if (SameKey(&s->cached, &m)) {
    SerialNumRec changed = s->cached;
    SerialNumApplyMove(&changed, m);
    const int st = NxWrite(nx::kOpUpdate, s->Serials(), nullptr, &changed, sizeof changed);
    if (st == nx::kOk) return s->cached = changed, 0;
    if (st != nx::kConflict) return MsgDbError(st, 1, nx::kOpUpdate, kSerialNumberFile, 0), st;
  }
  char key[kSerialKeySize];
  std::memcpy(key, &m, sizeof key);
  SerialNumRec onFile{};
  int op = nx::kOpGetEqual;
  int st = NxRead(op, s->Serials(), key, &onFile, sizeof onFile);
  if (st == nx::kOk) {
    SerialNumApplyMove(&onFile, m);
    op = nx::kOpUpdate;
  } else if (Ended(st)) {
    onFile = SerialNumRec{};
    std::memcpy(&onFile, &m, kSerialKeySize);
    onFile.inStock = m.movement == kSerialMoveIn ? 'Y' : 'N';
    onFile.lastDate = m.date;
    op = nx::kOpInsert;
  }
  if (op != nx::kOpGetEqual) st = NxWrite(op, s->Serials(), nullptr, &onFile, sizeof onFile);
  if (st != nx::kOk) return MsgDbError(st, 1, op, kSerialNumberFile, 0), st;
  s->cached = onFile;
  return 0;
}

// The row buffer inserted into ZORSNDT and applied to its serial record,
// inside the caller's transaction. 0 or the status.
int SerialNumMoveWrite(SerialList* s, uint32_t* position) {
  int st = LinkClaim(s);
  if (st != 0) return st;
  st = NxWrite(nx::kOpInsert, s->Moves(), nullptr, &s->row, sizeof s->row);
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpInsert, kSerialDetailFile, 0), st;
  st = NxPosition(nx::kOpGetPosition, s->Moves(), position);
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpGetPosition, kSerialDetailFile, 0), st;
  return SerialApply(s);
}

// Removes the stored movement of the row (its contents in stored) and
// undoes it on its serial record.
int MoveRemove(SerialList* s, ListEntry* e, const SerialNumMove& stored) {
  SerialNumMove onFile{};
  uint32_t at = e->position;
  int st = NxRead(nx::kOpGetDirect, s->Moves(), &at, &onFile, sizeof onFile);
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpGetDirect, kSerialDetailFile, 0), st;
  st = SerialNumDeleteMove(s->Serials(), s->Moves(), 1, &s->cached, &stored);
  // The serial record may be gone, or the handle stand on nothing: read it
  // afresh next time.
  s->cached = SerialNumRec{};
  return st;
}

int32_t RowLeave(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkStartOver;
  const int32_t key = form->lastKey;
  if (s->rowSaved) return kPkStartOver;
  if (key == kPkKeyF6) return kPkGoOn;
  if (!form->sections[1].sectionChanged) {
    if (s->previous.serialNumber[0] == 0 || s->previous.serialNumber[0] == ' ')
      std::memcpy(s->previous.serialNumber, s->row.serialNumber, sizeof s->row.serialNumber);
    return kPkStartOver;
  }
  const SerialNumMove before = s->row;
  CollectFields(s->G(), SerialEntryFieldTable(), &s->row);
  if (s->row.serialNumber[0] == 0) {
    // Nothing stored is touched by a row left blank.
    s->row = before;
    if (UpAway(key)) return kPkStartOver;
    MsgShow(kMsgRequired, kMsgOwnHelp);
    return kPkStay;
  }
  ListEntry* e = s->Current();
  uint32_t position = e ? e->position : 0;
  // A stored row that names the same item and serial again is as stored:
  // applying its movement once more could undo what came after it.
  if (position == 0 || !SameKey(&before, &s->row)) {
    // A changed serial number: the old movement goes and the new one comes
    // in one step, with both serial records.
    TxnScope txn(kSerialDetailFile);
    int st = txn.Begin();
    if (st == 0 && position != 0) st = MoveRemove(s, e, before);
    if (st == 0) st = SerialNumMoveWrite(s, &position);
    if (st == 0) st = txn.Commit();
    if (st != 0) {
      // Nothing of the row was kept: the next try starts from what is stored.
      s->cached = SerialNumRec{};
      s->row = before;
      return kPkStay;
    }
  }
  s->linkClaimed = true;
  if (e) {
    e->position = position;
    PkGridRowSetPosition(s->G(), position);
  } else {
    s->entries.push_back({position, s->nextRow++});
    PkGridRowAttach(s->G(), PkGridRowCreate(position, &s->entries.back()), kPkAttachHere);
  }
  if (key == kPkKeyF10) return kPkEnd;
  s->previous = s->row;
  s->rowSaved = true;
  return kPkStartOver;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

int32_t SerialCheck(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  const bool blank = Blank(PkFieldText(s->G(), kSerial));
  const bool forward = key == kPkKeyDown || key == kPkKeyEnter || key == kPkKeyTab;
  const ListEntry* e = s->Current();
  if (blank && (forward || (key == kPkKeyF10 && e && e->position != 0))) {
    MsgShow(kMsgRequired, kMsgOwnHelp);
    return kPkStay;
  }
  if (key != kPkKeyDown && key != kPkKeyEnter) return kPkGoOn;
  const int32_t r = RowLeave(form);
  if (r == kPkStartOver && key == kPkKeyEnter) {
    // Enter on the serial number takes the cursor to the next row.
    PkKeyQueue(kPkKeyDown);
    return kPkStay;
  }
  return r == kPkStartOver ? kPkGoOn : r;
}

int CodeRead(SerialList* s, const std::string& code, char* flag) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  TagProduct p{};
  int st = 0;
  {
    KeyPath path(s->Products(), 0);
    st = CDbTblActiveProd(s->Products()).Read(nx::kOpGetEqual, key, &p, sizeof p);
  }
  if (st == nx::kOk) return *flag = p.serialFlag, 0;
  if (!Ended(st)) return MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0), st;
  ServiceRec v{};
  std::memset(key, 0, sizeof key);
  ItemCodeForm(key, code);
  {
    KeyPath path(s->Services(), 0);
    st = CDbTblActiveServ(s->Services()).Read(nx::kOpGetEqual, key, &v, sizeof v);
  }
  if (st == nx::kOk) return *flag = v.serialFlag, 0;
  if (!Ended(st)) return MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0), st;
  return nx::kKeyNotFound;
}

int32_t CodeRefuse(SerialList* s, int message) {
  MsgShow(message, kMsgOwnHelp);
  PkFieldSet(s->G(), kCode, " ");
  PkFieldRedisplay(s->G(), kCode);
  return kPkStay;
}

int32_t CodeCheck(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string code = PkFieldText(s->G(), kCode);
  if (code == FieldTextOf(s->row.itemCode, sizeof s->row.itemCode)) return kPkGoOn;
  if (Blank(code)) {
    MsgShow(kMsgCodeRequired, kMsgOwnHelp);
    return kPkStay;
  }
  char flag = 0;
  const int st = CodeRead(s, code, &flag);
  if (st == nx::kKeyNotFound) return CodeRefuse(s, kMsgNotOnFile);
  if (st != 0) return kPkStay;
  if (!Serialised(flag)) return CodeRefuse(s, kMsgNotSerialised);
  return kPkAccepted;
}

int32_t LookupKey(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string code = PkFieldText(s->G(), kCode);
  if (field == kSerial) {
    SerialNumRec chosen{};
    // The list reads on a handle of its own: the cached serial keeps its
    // place on the list's.
    FileHandle serials;
    if (serials.Open(kSerialNumberFile, nx::kModeNormal, OpenReport::kAll) != nx::kOk) return kPkStay;
    char start[kSerialKeySize + 1] = {};
    CodeKeyForm(start, code, kItemCodeSize - 1);
    if (!FlySerialNumbers(start, 0, serials.get(), &chosen, SerialLookupStatus(s->source, s->kind), 4, 20, 13, 44,
                          nullptr))
      return kPkStay;
    PkFieldSet(s->G(), kSerial, FieldTextOf(chosen.serialNumber, sizeof chosen.serialNumber).c_str());
    PkFieldSet(s->G(), kCode, FieldTextOf(chosen.itemCode, sizeof chosen.itemCode).c_str());
    PkFieldRedisplay(s->G(), 0);
    form->sections[1].sectionChanged = 1;
    form->lastKey = kPkKeyEnter;
    const int32_t r = SerialCheck(form);
    return r == kPkGoOn ? kPkFilled : r;
  }
  if (field != kCode) return kPkGoOn;
  int choice = 1;
  if (MsgAsk(kMsgLookupWhich, 1, &choice, "\x01Product,Service,Cancel") != 0 || choice < 1 || choice > 2)
    return kPkStay;
  std::string picked;
  if (choice == 1) {
    TagProduct p{};
    LookScope keep(s->Products());
    if (!FlyProducts(code.c_str(), 0, s->Products(), &p, 4, 9, 13, 60, &EditProduct, 1)) return kPkStay;
    if (p.serialFlag != 'Y') return MsgShow(kMsgProductNotSerialised, kMsgOwnHelp), kPkStay;
    picked = FieldTextOf(p.code, sizeof p.code);
  } else {
    ServiceRec v{};
    LookScope keep(s->Services());
    if (!FlyServices(code.c_str(), 0, s->Services(), &v, 4, 9, 13, 60, &EditService, 0)) return kPkStay;
    if (v.serialFlag != 'Y') return MsgShow(kMsgNotSerialised, kMsgOwnHelp), kPkStay;
    picked = FieldTextOf(v.code, sizeof v.code);
  }
  PkFieldSet(s->G(), kCode, picked.c_str());
  PkFieldRedisplay(s->G(), kCode);
  form->sections[1].sectionChanged = 1;
  return kPkFilled;
}

int32_t DeleteKey(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkStay;
  ListEntry* e = s->Current();
  if (e && e->position != 0) {
    SerialNumMove stored{};
    if (!StoredRead(s, e, &stored)) return kPkStay;
    if (MoveRemove(s, e, stored) != 0) return kPkStay;
    for (auto it = std::next(std::find_if(s->entries.begin(), s->entries.end(),
                                          [e](const ListEntry& x) { return &x == e; }));
         it != s->entries.end(); ++it)
      --it->row;
    PkGridRowRemove(s->G());
    s->entries.remove_if([e](const ListEntry& x) { return &x == e; });
  }
  MovePreset(s, &s->row);
  return kPkGridRedraw;
}

int32_t RepeatKey(TagForm* form) {
  SerialList* s = Of(form);
  if (!s) return kPkStay;
  const ListEntry* e = s->Current();
  if (!e || e->position == 0) {
    PkFieldSet(s->G(), kSerial, FieldTextOf(s->previous.serialNumber, sizeof s->previous.serialNumber).c_str());
    PkFieldSet(s->G(), kCode, FieldTextOf(s->previous.itemCode, sizeof s->previous.itemCode).c_str());
    PkFieldRedisplay(s->G(), 0);
    form->sections[1].sectionChanged = 1;
  }
  return kPkFilled;
}

int32_t Refuse(TagForm*) { return kPkStay; }

int32_t FinishKey(TagForm*) { return kPkEnd; }

int32_t LeaveAsk(TagForm*) {
  int choice = 1;
  if (MsgAsk(kMsgLeave, 1, &choice, kButtonsYesNo) == 0 && choice == 2) return kPkStay;
  return kPkGoOn;
}

// A key the form reads without its field checks or the row leave.
void Plain(PkKeyTable* keys, int32_t key, PkRoutine routine) {
  if (const int at = ScreenKeyBind(keys, key, routine); at >= 0) keys->entries[at].flags[1] = keys->entries[at].flags[2] = 0;
}

void KeysBind(PkKeyTable* keys) {
  ScreenKeysInit(keys, kKeysLookup | kKeysDelete | kKeysAdd, 0);
  Plain(keys, kPkKeyF3, &RepeatKey);
  PkKeyCaption(keys, kPkKeyF3, "Repeat");
  Plain(keys, kPkKeyF5, &LookupKey);
  Plain(keys, kPkKeyF6, &DeleteKey);
  // F8 is held by the table and does nothing here.
  Plain(keys, kPkKeyF8, &Refuse);
  ScreenKeyBind(keys, kPkKeyF10, &FinishKey);
  PkKeyUnbind(keys, kPkKeyF9);
  PkKeyFinish(keys);
}

// The link back into the line once the list is over: 0 when no movement
// carries it.
void LinkSettle(SerialList* s) {
  if (s->source != kSerialSourceDocument) return;
  int32_t key = s->line->SerialLink;
  if (key == 0) return;
  SerialNumMove m{};
  const int st = NxRead(nx::kOpGetEqual, s->Moves(), &key, &m, sizeof m);
  if (Ended(st)) s->line->SerialLink = 0;
  else if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, kSerialDetailFile, 0);
}

}  // namespace

const FieldBindings& SerialEntryFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

int SerialNumNewLink(int16_t moves, int32_t* link) {
  LookScope keep(moves);
  NxSetDefaults(moves, kSerialMoveKeyLink, -1);
  SerialNumMove last{};
  int32_t key = 0;
  const int st = NxRead(nx::kOpGetLast, moves, &key, &last, sizeof last);
  if (st == nx::kOk) {
    *link = last.link + 1;
    return 0;
  }
  if (Ended(st)) {
    *link = 1;
    return 0;
  }
  MsgDbError(st, 1, nx::kOpGetLast, kSerialDetailFile, 0);
  return st;
}

int SerialNumEntry(TagBiPoDetail* line, const TagBiPoHeader* header, const ProdTranRec* inventory, int source,
                   int kind, int16_t productHandle, int16_t serviceHandle) {
  if (!line) return 0;
  if (source == kSerialSourceInventory ? inventory == nullptr : header == nullptr) return 0;
  SerialList screen;
  screen.line = line;
  screen.header = header;
  screen.inventory = inventory;
  screen.source = source;
  screen.kind = kind;
  // Inventory transactions tie their movements by a new link alone.
  screen.row.link = source == kSerialSourceDocument ? line->SerialLink : 0;
  const double quantity =
      source == kSerialSourceInventory ? inventory->Quantity : std::max(0.0, line->QtyShipped);
  const int rows = SerialListRows(quantity);

  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kSerialNumberFile, kSerialDetailFile, 0) != 0) return 0;
  form.handles[kSlotProducts] = productHandle;
  form.handles[kSlotServices] = serviceHandle;
  LookState products(productHandle), services(serviceHandle);
  products.Save();
  services.Save();
  int16_t movesPath = 0, movesLock = 0;
  NxGetDefaults(screen.Moves(), &movesPath, &movesLock);
  NxSetDefaults(screen.Moves(), kSerialMoveKeyLink, -1);
  bool window = false;
  auto finish = [&](int result) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    NxSetDefaults(screen.Moves(), movesPath, -1);
    // The borrowed handles stay open.
    form.handles[kSlotProducts] = form.handles[kSlotServices] = 0;
    FilesClose(form.handles);
    products.Restore();
    services.Restore();
    return result;
  };

  screen.frame[0].entryRoutine = &ToRows;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.frame.data(), 1) || PkGridDefine(&form, 1, screen.G(), 1, 0, rows, 42, 1) != 0)
    return finish(0);
  // A line without a link gets one now: movements typed on the serial
  // screen carry 0 and belong to no line.
  if (screen.row.link == 0 && SerialNumNewLink(screen.Moves(), &screen.row.link) != 0) return finish(0);
  if (SerialNumListLoad(&screen) != 0) return finish(0);
  screen.linkClaimed = !screen.entries.empty();
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  const int top = std::min(kTop, kPkLastWindowRow - rows - 1);
  if (PkWindowOpen(&form.window, top, kLeft, top + rows + 1, kRight, kPkFrameSingle, 0, 32, nullptr) != 0)
    return finish(0);
  window = true;
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSSerialNumEntry");
  if (PkWindowPrepare(&form.window) != 0) return finish(0);
  KeysBind(&form.keys);
  form.sections[0].leaveCheck = &LeaveAsk;
  form.sections[1].leaveCheck = &LeaveAsk;
  form.sections[1].rowEnter = &RowEnter;
  form.sections[1].rowLeave = &RowLeave;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].refuse = &Refuse;

  if (MovePreset(&screen, &screen.row) != 0) return finish(0);
  screen.previous = screen.row;
  if (source == kSerialSourceDocument) line->SerialLink = screen.row.link;
  // The list opens on its first row.
  PkGridCursorMove(screen.G(), 0, kSerial);
  form.startRoutine = &Start;
  PkFormRun(&form);
  // Rows written stay written whichever way the list was left: the line
  // keeps the link they carry, or 0 when none does.
  LinkSettle(&screen);
  return finish(1);
}
