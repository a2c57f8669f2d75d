/*
 * Runs a window that assembles a product in two steps: a header with product, reference and
 * quantity, then a grid of component lines. Going forward from the quantity takes a transaction
 * number and puts header and lines on file; from then on the header fields are protected and the
 * keys work on stored records. A grid row carries just the file position of its line, which is
 * read again when the row is entered or drawn. Edits wait in FlyScreen until RowLeave stores them,
 * and posting or deleting ends the grid. The product and service files are the caller's and get
 * their state back at the end.
 */
#include "inventory/assembly_fly_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "inventory/assembly_screen.h"
#include "ledger/ledger_engine.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/assembly/assembly_fly.h"
#include "records/periodspref_record.h"
#include "reports/bomprint.h"
#include "zormenu.h"

namespace {

enum HeaderField { kProduct = 1, kDescription = 2, kReference = 3, kQuantity = 4 };
enum RowColumn { kColCode = 1, kColAvailable = 2, kColNeeded = 3, kColShort = 4, kColNewOnHand = 5, kColOverride = 6 };
// These index form.handles and must keep the order in which AssemblyFlyTranEntry names the files
// to FilesOpen.
enum Slot {
  kSlotBills,
  kSlotHeaders,
  kSlotLines,
  kSlotGnrl,
  kSlotAccounts,
  kSlotGLHeaders,
  kSlotGLLines,
  kSlotJournals
};
// Characters of a product code without a terminator, the same width as the code fields on the
// screen.
constexpr int kCodeChars = 14;

// Keys that go back to an earlier field or row; the checks use it to let the user retreat from
// unfinished input.
bool UpAway(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }

// A lent handle: its key path, lock bias and current record, given back.
class LentHandle {
 public:
  // Notes the state at once, so it has to be built before the handle's defaults are changed or
  // another record is read.
  explicit LentHandle(int16_t handle) : handle_(handle) {
    NxGetDefaults(handle_, &path_, &bias_);
    Remember();
  }
  // Position 0 stands for no current record; Restore then puts back just the key path and bias.
  void Remember() {
    if (NxPosition(nx::kOpGetPosition, handle_, &position_) != 0) position_ = 0;
  }
  // Nothing is put back when the object goes out of scope; the state returns only through this
  // call.
  void Restore() {
    NxSetDefaults(handle_, path_, bias_);
    if (position_) NxPosition(nx::kOpRestorePosition, handle_, &position_);
  }

 private:
  int16_t handle_;
  int16_t path_ = 0, bias_ = 0;
  uint32_t position_ = 0;
};

// The row under the cursor is held twice: row takes the edits, entry keeps the line as stored, and
// RowChanged compares them. built and posted go from false to true once and steer the keys and the
// number handed to the caller.
struct FlyScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf(AssemblyFlyFieldTable());
  std::vector<FieldTableEntry> grid = FieldTableOf(AssemblyFlyRowTable());
  AssmFlyFiles files;
  PeriodsPref periods{};
  TagAssmHeader head{};
  TagProduct product{};  // the assembled product once checked
  bool built = false;    // the header is on file
  bool posted = false;
  AssmTranRow row;        // the row under the cursor
  TagAssmDetail entry{};  // its stored line as it was when the cursor came
  bool entryStored = false;
  int16_t nextSequence = 0;

  FieldTableEntry* H() { return header.data(); }
  FieldTableEntry* G() { return grid.data(); }
  // These keys need a transaction on file, so they are off until Build has succeeded.
  void ListKeys(bool on) {
    for (int32_t key : {kPkKeyF6, kPkKeyF10, kPkKeyShiftF6, kPkKeyShiftF7}) PkKeyEnable(&form.keys, key, on);
  }
  std::string Assembly() { return FieldTextOf(head.AssemblyCode, sizeof head.AssemblyCode); }
  int32_t ProductTake(const TagProduct& p);
  int32_t ProductCheck(const std::string& code);
  int32_t Build();
  void RowShow();
  int32_t CodeTake(const std::string& code, int32_t key);
  bool RowChanged();
  int32_t Post(bool print);
};

FlyScreen* Of(TagForm* form) { return PkController<FlyScreen>(form); }

// Gives the stay code back, so a check can show its message and refuse in one return.
int32_t Refuse(int message) {
  MsgShow(message, kMsgOwnHelp);
  return kPkStay;
}

int32_t Beep() {
  PkBeep();
  return kPkStay;
}

// ---- the header ----

int32_t FlyScreen::ProductTake(const TagProduct& p) {
  if (int message = AssemblyProductRefusal(p)) return Refuse(message);
  product = p;
  std::memset(head.AssemblyCode, 0, sizeof head.AssemblyCode);
  // strnlen stops after 14 characters, so a code that fills its field without a terminator is not
  // read past. The clearing above removes the tail of a longer earlier code.
  std::memcpy(head.AssemblyCode, p.code, strnlen(p.code, kCodeChars));
  head.BuyFraction = p.buyFraction;
  AssemblyProductShow(H(), kProduct, kDescription, p);
  return kPkGoOn;
}

int32_t FlyScreen::ProductCheck(const std::string& code) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  TagProduct p{};
  NxSetDefaults(files.products, 0, -1);
  // The read asks for a multiple-record lock without waiting; locks gathered on this handle are
  // released by the unlock-all in AssemblyFlyTranEntry.
  const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, files.products, key, &p, sizeof p);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return Refuse(kMsgAssmProductMissing);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  return ProductTake(p);
}

int32_t ProductExit(TagForm* form) {
  FlyScreen* s = Of(form);
  // Once built the assembly is fixed, so the code is not checked again.
  if (!s || s->built) return kPkGoOn;
  const std::string code = FieldTextOf(PkFieldText(s->H(), kProduct).c_str(), 64);
  if (code.empty()) return Refuse(kMsgAssmProductBlank);
  return s->ProductCheck(code);
}

// Leaving the quantity forward is what starts the build. F10 only beeps, since there is nothing to
// post yet, and keys outside the forward set move on without building.
int32_t QuantityExit(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s || s->built) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyF10) return Beep();
  // Only whole assemblies are made: 2.75 becomes 2, while 0.5 becomes 0 and is refused unless the
  // user is going back.
  const int units = int(std::floor(PkFieldNumber(s->H(), kQuantity)));
  s->head.Quantity = units;
  if (units <= 0) return UpAway(key) ? kPkGoOn : Refuse(kMsgAssmQuantityZero);
  const bool build = key == kPkKeyDown || key == kPkKeyPgDn || key == kPkKeyCtrlEnd || key == kPkKeyEnter;
  return build ? s->Build() : kPkGoOn;
}

int32_t FlyScreen::Build() {
  // The product is still empty when its field was never checked, for instance with the code
  // AssemblyFlyTranEntry fills in, so the check is made up for here.
  if (FieldTextOf(product.code, sizeof product.code).empty() &&
      ProductCheck(FieldTextOf(PkFieldText(H(), kProduct).c_str(), 64)) != kPkGoOn)
    return kPkStay;
  const std::string reference = PkFieldText(H(), kReference);
  std::memset(head.Reference, 0, sizeof head.Reference);
  std::snprintf(head.Reference, sizeof head.Reference, "%s", FieldTextOf(reference.c_str(), 64).c_str());
  // Taken for good now: a build that fails loses it.
  char number[kAssmTranNumberSize] = {};
  if (!AssmTranNumberNext(files.gnrl, true, number)) return Refuse(kMsgAssmNumberUnavailable);
  // Replaces the number AssemblyFlyTranEntry merely looked up when the screen opened.
  std::memcpy(head.TranNumber, number, sizeof head.TranNumber);
  std::vector<uint32_t> positions;
  // On failure built stays false, so the user can try the quantity again and gets a new number.
  if (AssmFlyBuild(files, &head, &positions, &nextSequence) != 0) return kPkStay;
  built = true;
  PkGridClear(G());
  // Each row gets the file position of its line. A position other than 0 is how the other routines
  // tell a stored row from a new one.
  for (uint32_t at : positions) PkGridRowAttach(G(), PkGridRowCreate(at), kPkAttachEnd);
  // Entering the grid draws only its first row; the rest are drawn here.
  PkGridRedraw(G());
  // The stored lines were made from these values, so they may not change any more.
  for (int f : {kProduct, kReference, kQuantity}) PkFieldState(H(), f, kPkStateProtected);
  ListKeys(true);
  PkFieldRedisplay(H(), 0);
  return kPkGridEnter;
}

// ---- the component list ----

void FlyScreen::RowShow() {
  FieldTableEntry* g = G();
  const std::string code = FieldTextOf(row.code, sizeof row.code);
  PkFieldSet(g, kColCode, code.c_str());
  const std::pair<int, double> figures[] = {{kColAvailable, row.available},
                                            {kColNeeded, row.needed},
                                            {kColShort, row.shortQty},
                                            {kColNewOnHand, row.newOnHand}};
  // A row without a component shows no figures.
  for (const auto& [column, units] : figures)
    if (code.empty())
      PkFieldSet(g, column, "");
    else
      PkFieldSetQuantity(g, column, units, row.fraction);
  // Anything but 'Y' or 'N' shows as a space; the second byte ends the text.
  const char override[2] = {row.override == 'Y' || row.override == 'N' ? row.override : ' ', 0};
  PkFieldSet(g, kColOverride, override);
  // Relies on the column constants being consecutive.
  for (int c = kColCode; c <= kColOverride; ++c) PkFieldRedisplay(g, c);
}

// Position 0 is a new row: it starts empty, with override 'N' and no stored line. A line that
// cannot be read is reported and leaves the row in the same empty state.
int32_t RowEnter(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const uint32_t at = PkGridRowPosition(s->G());
  s->row = AssmTranRow{};
  s->row.override = 'N';
  s->entry = TagAssmDetail{};
  s->entryStored = false;
  if (at != 0) {
    TagAssmDetail line{};
    if (int st = AssmFlyLineAt(s->files.lines, at, &line)) {
      MsgDbError(st, 1, nx::kOpGetDirect, kAssemblyLineFile, 0);
    } else {
      AssmFlyRowOf(line, &s->row);
      // Its component again, for the cost and kind; the stored figures stay.
      AssmTranRow fresh;
      fresh.needed = line.Needed;
      if (AssmFlyRowMake(s->files, s->row.code, line.Needed, &fresh) == 0) {
        s->row.cost = fresh.cost;
        s->row.service = fresh.service;
        s->row.fraction = fresh.fraction;
      }
      // The baseline for RowChanged; without edits the row is left with no write.
      s->entry = line;
      s->entryStored = true;
    }
  }
  s->RowShow();
  return kPkGoOn;
}

// RowShow draws from s->row, so the drawn line is put there for the moment and the cursor's row is
// put back afterwards. Without that, drawing another row would lose edits not yet stored.
int32_t RowShowRoutine(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const uint32_t at = PkGridRowPosition(s->G());
  AssmTranRow shown;
  shown.override = 'N';
  TagAssmDetail line{};
  if (at != 0 && AssmFlyLineAt(s->files.lines, at, &line) == 0) AssmFlyRowOf(line, &shown);
  const AssmTranRow keep = s->row;
  s->row = shown;
  s->RowShow();
  s->row = keep;
  return kPkGoOn;
}

// Takes a component code typed or picked. The assembly itself is refused first, then an unchanged
// code returns early, so passing through the field does not reset the quantity needed. A blank
// code is accepted only with keys that go back, post or delete.
int32_t FlyScreen::CodeTake(const std::string& code, int32_t key) {
  if (code == Assembly()) {
    PkFieldSet(G(), kColCode, "");
    return Refuse(kMsgAssmFlySelf);
  }
  if (code == FieldTextOf(row.code, sizeof row.code)) return kPkGoOn;
  if (code.empty()) {
    const bool away = UpAway(key) || key == kPkKeyF10 || key == kPkKeyF6 || key == kPkKeyShiftF7;
    return away ? kPkGoOn : Refuse(kMsgAssmProductBlank);
  }
  // A new component keeps the row's sequence and stored mark but not the needed quantity entered
  // for the old one. The row is replaced only after AssmFlyRowMake succeeds.
  AssmTranRow fresh;
  fresh.sequence = row.sequence;
  fresh.override = 'N';
  fresh.stored = row.stored;
  // What the stored line holds on this product counts as available to it.
  const bool held = entryStored && code == FieldTextOf(entry.ComponentCode, sizeof entry.ComponentCode);
  // With a stored line needing 5 of product A, typing A again after another code passes 5, while
  // any other code passes 0.
  if (AssmFlyRowMake(files, code.c_str(), held ? entry.Needed : 0, &fresh) != 0) {
    PkFieldSet(G(), kColCode, "");
    PkFieldRedisplay(G(), kColCode);
    return kPkStay;
  }
  row = fresh;
  RowShow();
  return kPkGoOn;
}

int32_t CodeExit(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  return s->CodeTake(FieldTextOf(PkFieldText(s->G(), kColCode).c_str(), 64), form->lastKey);
}

// The row's fraction decides how the typed quantity is read; input that does not convert keeps the
// cursor here. The row's figures are then worked out again from the new quantity and redrawn.
int32_t NeededExit(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  double units = 0;
  if (PkFieldQuantity(s->G(), kColNeeded, s->row.fraction, &units) != 0) return kPkStay;
  s->row.needed = units;
  AssmFlyRowFigures(&s->row);
  s->RowShow();
  return kPkGoOn;
}

int32_t OverrideExit(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->G(), kColOverride);
  const char c = text.empty() ? ' ' : text[0];
  // A blank is accepted along with 'Y' and 'N'; any other letter holds the cursor without a
  // message.
  if (c != ' ' && c != 'N' && c != 'Y') return kPkStay;
  s->row.override = c;
  return kPkGoOn;
}

// A row with no stored line always counts as changed. Otherwise only code, needed quantity and
// override are compared; the available and on-hand figures do not cause a write.
bool FlyScreen::RowChanged() {
  if (!entryStored) return true;
  TagAssmDetail now{};
  AssmFlyLineOf(row, head, &now);
  return FieldTextOf(now.ComponentCode, sizeof now.ComponentCode) !=
             FieldTextOf(entry.ComponentCode, sizeof entry.ComponentCode) ||
         now.Needed != entry.Needed || now.ShortOverride != entry.ShortOverride;
}

// Decides whether the cursor may leave the row and stores it if it changed. Each refusal sets the
// section's accept to 0 and returns kPkStay; kPkStartOver lets the key go on. The tests run from
// the keys that need no valid row to those that do, so their order matters.
int32_t RowLeave(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkStartOver;
  PkSection& sec = form->sections[1];
  const int32_t key = form->lastKey;
  const bool stored = PkGridRowPosition(s->G()) != 0;
  const bool blank = FieldTextOf(s->row.code, sizeof s->row.code).empty();
  // Line delete works on stored rows only; a new row has no line on file to remove.
  if (key == kPkKeyShiftF6) {
    if (stored) return kPkStartOver;
    sec.accept = 0;
    return Refuse(kMsgAssmFlyNewRowDelete);
  }
  // The whole transaction is to be deleted, so the row need not be valid.
  if (key == kPkKeyF6) return kPkStartOver;
  // The list is left only by posting or deleting.
  if (key == kPkKeyUp && PkGridCurrentIndex(s->G()) == 0 && !blank) {
    sec.accept = 0;
    return kPkStay;
  }
  // A new row still empty may be given up by posting, printing, or going back from any row but the
  // first.
  if (!stored && blank) {
    if (key == kPkKeyF10 || key == kPkKeyShiftF7 || (UpAway(key) && PkGridCurrentIndex(s->G()) > 0))
      return kPkStartOver;
    sec.accept = 0;
    return Refuse(kMsgAssmProductBlank);
  }
  // A stored row is blank when, for instance, RowEnter could not read its line. Going back is
  // allowed and the test below then skips the write, so the line on file is not overwritten with
  // an empty one.
  if (stored && blank && !UpAway(key)) {
    sec.accept = 0;
    return Refuse(kMsgAssmProductBlank);
  }
  if (blank || !s->RowChanged()) return kPkStartOver;
  uint32_t at = PkGridRowPosition(s->G());
  // The old line goes along for a stored row and null for a new one. at is passed by address
  // because a new line's position is needed for the grid row attached next.
  if (AssmFlyRowStore(s->files, &s->head, s->row, stored ? &s->entry : nullptr, &at, &s->nextSequence) != 0) {
    sec.accept = 0;
    return kPkStay;
  }
  if (!stored) PkGridRowAttach(s->G(), PkGridRowCreate(at), kPkAttachHere);
  // Read back so that entry matches the file; leaving the row again without edits then writes
  // nothing.
  AssmFlyLineAt(s->files.lines, at, &s->entry);
  s->entryStored = true;
  sec.sectionChanged = 0;
  return kPkStartOver;
}

// Header and lines are on file by the time the grid is open, so Esc may not simply walk away from
// them.
int32_t ListEsc(TagForm*) { return Refuse(kMsgAssmListEsc); }

// ---- keys ----

int32_t FlyScreen::Post(bool print) {
  if (PkGridRowCount(G()) == 0) return Beep();
  LentHandle productsAt(files.products), linesAt(files.lines);
  if (AssmFlyPost(files, &head) != kAssmFlyPosted) {
    productsAt.Restore();
    linesAt.Restore();
    return kPkStay;
  }
  posted = true;
  if (print) BomPrintAssembly(head.TranNumber, files.gnrl, &head);
  return kPkGridEmptyEnd;
}

int32_t PostKey(TagForm* form) {
  // Before the build there is nothing on file to post, so the key only beeps.
  FlyScreen* s = Of(form);
  return s && s->built ? s->Post(false) : Beep();
}

int32_t PrintKey(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s || !s->built) return kPkStay;
  if (PkTextIsBlank(s->head.TranNumber)) return Refuse(kMsgAssmNoBill);
  return s->Post(true);
}

// Only the answer Yes goes on. posted stays false, so the caller is handed an empty number.
int32_t DeleteKey(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgAssmDelete, kMsgOwnHelp, &choice, "\x01Yes,No") != 0 || choice != 1) return kPkStay;
  if (s->built) AssmFlyDelete(s->files, &s->head);
  return kPkGridEmptyEnd;
}

int32_t LineDeleteKey(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkStay;
  const uint32_t at = PkGridRowPosition(s->G());
  if (at == 0) return Beep();
  // The line on file goes first; if that fails, the grid row stays and still matches the file.
  if (AssmFlyRowDelete(s->files, &s->head, at) != 0) return kPkStay;
  PkGridRowRemove(s->G());
  return kPkGridRedraw;
}

// Before the build it picks the assembly for the header; afterwards it works in the grid's code
// column alone and asks for products or services first.
int32_t LookupKey(TagForm* form) {
  FlyScreen* s = Of(form);
  if (!s) return kPkStay;
  if (!s->built) {
    TagProduct picked{};
    LentHandle keep(s->files.products);
    if (!FlyProducts(PkFieldText(s->H(), kProduct).c_str(), 1, s->files.products, &picked, 4, 9, 13, 60, nullptr, 1))
      return kPkStay;
    if (s->ProductTake(picked) != kPkGoOn) return kPkStay;
    PkFieldCursor(s->H(), kProduct);
    // The text was set by the program and not typed, so the section is told that its field
    // changed.
    form->sections[0].fieldChanged = 1;
    return kPkAccepted;
  }
  if (form->mode != 2 || PkFieldCurrent(form) != kColCode) return kPkStay;
  int choice = 1;
  // Choices 1 and 2 are the lists; Cancel is 3 and falls out of the range.
  if (MsgAsk(kMsgAssmFlyWhichList, kMsgOwnHelp, &choice, "\x01Product,Service,Cancel") != 0 || choice < 1 || choice > 2)
    return kPkStay;
  const std::string start = PkFieldText(s->G(), kColCode);
  std::string code;
  if (choice == 1) {
    TagProduct p{};
    LentHandle keep(s->files.products);
    if (!FlyProducts(start.c_str(), 0, s->files.products, &p, 4, 9, 13, 60, nullptr, 1)) {
      keep.Restore();
      return kPkStay;
    }
    code = FieldTextOf(p.code, sizeof p.code);
  } else {
    ServiceRec v{};
    if (!FlyServices(start.c_str(), 0, s->files.services, &v, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    code = FieldTextOf(v.code, sizeof v.code);
  }
  PkFieldSet(s->G(), kColCode, code.c_str());
  PkFieldRedisplay(s->G(), kColCode);
  form->sections[1].fieldChanged = 1;
  form->sections[1].sectionChanged = 1;
  // A picked code goes through the same checks as a typed one. Enter is passed as the key, so a
  // blank code is refused and not taken for moving away.
  return s->CodeTake(code, kPkKeyEnter) == kPkGoOn ? kPkAccepted : kPkStay;
}

// The fields are not bound to a record, which is why the routines above move each value with
// PkFieldSet and PkFieldText.
FieldBindings HeaderBindings() {
  return {
      FieldUnbound(kProduct, "%-14sC", 266).OnExit(&ProductExit),
      FieldUnbound(kDescription, "%-30s", 0).Display(),
      FieldUnbound(kReference, "%-10s", 999),
      FieldUnbound(kQuantity, "%4u", 267).OnExit(&QuantityExit),
  };
}

// At gives each column its place within the row. The display columns hold figures derived from
// component and quantity and have no exit routine.
FieldBindings RowBindings() {
  return {
      FieldUnbound(kColCode, "%-14sC", 917).At(0, 2).OnExit(&CodeExit),
      FieldUnbound(kColAvailable, "%11.4fF", 0).At(0, 17).Display(),
      FieldUnbound(kColNeeded, "%11.4fF", 918).At(0, 29).OnExit(&NeededExit),
      FieldUnbound(kColShort, "%11.4fF", 0).At(0, 42).Display(),
      FieldUnbound(kColNewOnHand, "%11.4fF", 0).At(0, 55).Display(),
      FieldUnbound(kColOverride, "%-1sC", 268).At(0, 71).OnExit(&OverrideExit),
  };
}

}  // namespace

// Built on the first call and shared; each FlyScreen makes its own field entries from it.
const FieldBindings& AssemblyFlyFieldTable() {
  static const FieldBindings table = HeaderBindings();
  return table;
}

const FieldBindings& AssemblyFlyRowTable() {
  static const FieldBindings table = RowBindings();
  return table;
}

// Returns 0 on every path, so results come only through product and tranNumberOut. The three early
// returns, for no permission, unreadable preferences or files that do not open, leave both
// untouched.
int AssemblyFlyTranEntry(TagProduct* product, int16_t productHandle, int16_t serviceHandle, int32_t date,
                         char* tranNumberOut) {
  if (!UserCanRunCommand(kCmdAssemblyTransactions, 1)) return 0;
  FlyScreen screen;
  if (PrefRead(0, &screen.periods) != 0) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kFileGnrl, kAcctFile,
                kGLHeaderFile, kGLLineFile, kJournalFile, 0) != 0)
    return 0;
  AssmFlyFiles& f = screen.files;
  f.bills = form.handles[kSlotBills];
  f.headers = form.handles[kSlotHeaders];
  f.lines = form.handles[kSlotLines];
  f.gnrl = form.handles[kSlotGnrl];
  f.accounts = form.handles[kSlotAccounts];
  f.glHeaders = form.handles[kSlotGLHeaders];
  f.glLines = form.handles[kSlotGLLines];
  f.journals = form.handles[kSlotJournals];
  f.products = productHandle;
  f.services = serviceHandle;
  // The caller's files are lent: kept apart from the set closed here.
  LentHandle productsLent(productHandle), servicesLent(serviceHandle);
  NxSetDefaults(productHandle, 0, 0);
  NxSetDefaults(serviceHandle, 0, 0);

  TagAssmHeader& h = screen.head;
  // With false the number is only looked up for now; Build takes one for good. Failing here gives
  // a message and the screen still opens.
  if (!AssmTranNumberNext(f.gnrl, false, h.TranNumber)) MsgShow(kMsgAssmNumberUnavailable, kMsgOwnHelp);
  if (product) std::memcpy(h.AssemblyCode, product->code, strnlen(product->code, kCodeChars));
  h.TranDate = date;
  h.PeriodDate = PeriodDateOfDate(date, &screen.periods);
  h.PostedFlag = 'N';
  h.DeletedFlag = 'N';
  // Without a product passed in, the fraction starts at 1 until ProductTake sets the real one.
  h.BuyFraction = product ? product->buyFraction : int16_t{1};
  h.Direction = kAssmDirectionAssemble;

  PkSessionStart(&form);
  // Remembers whether the window opened, because the clean-up below runs after a failed step as
  // well and may close only an open window.
  bool window = false;
  if (PkTemplateLoad(&form, screen.H(), kProduct) && PkGridDefine(&form, 1, screen.G(), 4, 0, 6, 77, 1) == 0) {
    ScreenColorsGet(form.window.colors, kColorsSubEntry);
    if (PkWindowOpen(&form.window, 10, 0, 20, 79, kPkFrameSingle, 0, 32, " Assemble on the Fly ") == 0) {
      window = true;
      std::snprintf(form.window.resource, sizeof form.window.resource, "RSAMFlyTran");
      if (PkWindowPrepare(&form.window) == 0) {
        ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysLineDelete, 0);
        LedgerKeyBind(&form.keys, kPkKeyF5, &LookupKey, false, false, nullptr);
        LedgerKeyBind(&form.keys, kPkKeyF6, &DeleteKey, false, true, "Delete");
        LedgerKeyBind(&form.keys, kPkKeyShiftF6, &LineDeleteKey, false, true, "Line Delete");
        LedgerKeyBind(&form.keys, kPkKeyF10, &PostKey, true, true, "Post");
        LedgerKeyBind(&form.keys, kPkKeyShiftF7, &PrintKey, true, true, "Print");
        PkKeyFinish(&form.keys);
        // Leaves the lookup key working for the header while the others wait for Build.
        screen.ListKeys(false);
        form.leaveRoutine = &ScreenLeaveRoutine;
        form.sections[1].leaveCheck = &ListEsc;
        form.sections[1].rowEnter = &RowEnter;
        form.sections[1].rowShow = &RowShowRoutine;
        form.sections[1].rowLeave = &RowLeave;
        PkFieldSet(screen.H(), kProduct, FieldTextOf(h.AssemblyCode, sizeof h.AssemblyCode).c_str());
        PkFieldSet(screen.H(), kQuantity, "0");
        PkFormRun(&form);
      }
    }
  }
  if (window) PkWindowClose(&form.window);
  // Locks are released before the caller's position is restored, on every way out of the form.
  if (int st = NxUnlock(nx::kOpUnlockAll, productHandle, 0)) MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
  productsLent.Restore();
  servicesLent.Restore();
  FilesClose(form.handles);
  // The caller's copy is read again only if that same product was the assembly, since posting may
  // have changed its record. If the user chose another product, the copy stays as it was.
  if (product && !FieldTextOf(product->code, sizeof product->code).empty() &&
      FieldTextOf(product->code, sizeof product->code) == screen.Assembly()) {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, product->code, strnlen(product->code, kCodeChars));
    int16_t path = 0, bias = 0;
    NxGetDefaults(productHandle, &path, &bias);
    NxSetDefaults(productHandle, 0, -1);
    TagProduct again{};
    const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, productHandle, key, &again, sizeof again);
    if (st == 0)
      *product = again;
    else
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    NxSetDefaults(productHandle, path, -1);
  }
  PkSessionEnd(&form);
  // The number is given out only after posting; otherwise the caller gets an empty one. The copy
  // stops one byte short, so the text is terminated.
  if (tranNumberOut) {
    std::memset(tranNumberOut, 0, kAssmTranNumberSize);
    if (screen.posted) std::memcpy(tranNumberOut, h.TranNumber, kAssmTranNumberSize - 1);
  }
  return 0;
}
