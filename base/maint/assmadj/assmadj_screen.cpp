/*
 * Inserts, deletes or replaces one component in the bills of a range of assemblies. Process checks
 * the fields and builds an Adjustment, AssembliesInRange collects the assemblies, and Walk locks
 * them one at a time and hands each to AdjustOne. That reads the bill, asks the user where the
 * component is already there, and writes through a BillChange. Each assembly has its own
 * transaction, so a failure that stops the walk leaves the assemblies before it changed.
 * EditAssmAdj does not open the form while an assembly transaction is pending.
 */
#include "maint/assmadj/assmadj_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/product_record.h"

namespace {

// The number of the choice is used directly as the action, so the words must stay in the order of
// kAssmAdjInsert, kAssmAdjDelete and kAssmAdjReplace.
constexpr char kActions[] =
    "\x01"
    "Insert,Delete,Replace";
// Yes must stay first: QuestionAccept takes choice 1 as consent.
constexpr char kYesNoChoices[] =
    "\x01"
    "Yes,No";
constexpr int kHelpComponent = 382, kHelpAction = 383, kHelpRange = 384, kHelpReplacement = 385, kHelpQuantity = 386;
enum QuestionField { kAskAssembly = 1, kAskComponent = 2, kAskAnswer = 3 };

int32_t CodeExit(TagForm* form);
int32_t ActionExit(TagForm* form);

FieldBindings Bindings() {
  return {
      FieldUnbound(kAssmAdjComponent, "%-14sC", kHelpComponent).OnExit(&CodeExit),
      FieldUnbound(kAssmAdjComponentName, "%-30s").Display(),
      FieldUnbound(kAssmAdjAction, "%-24sm", kHelpAction).Choices(kActions).OnExit(&ActionExit),
      FieldUnbound(kAssmAdjFrom, "%-14sC", kHelpRange).OnExit(&CodeExit),
      FieldUnbound(kAssmAdjTo, "%-14sC", kHelpRange).OnExit(&CodeExit),
      FieldUnbound(kAssmAdjReplacement, "%-14sC", kHelpReplacement).OnExit(&CodeExit),
      FieldUnbound(kAssmAdjReplacementName, "%-30s").Display(),
      FieldUnbound(kAssmAdjQuantity, "%11.4fF", kHelpQuantity),
  };
}

FieldBindings QuestionBindings() {
  return {
      FieldUnbound(kAskAssembly, "%-14sC").Display(),
      FieldUnbound(kAskComponent, "%-14sC").Display(),
      FieldUnbound(kAskAnswer, "%-10sm").Choices(kYesNoChoices),
  };
}

bool Missing(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The cast matters because toupper is undefined for negative values, which a plain char can hold
// for letters beyond ASCII.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Zeroing the full key length keeps the remains of a longer code out of the search.
void KeyOf(char* key, const std::string& code) {
  std::memset(key, 0, nx::kMaxKeyLength);
  ItemCodeForm(key, code);
}

// A product or service as the adjustment uses it.
struct Item {
  std::string code;  // as the record holds it
  std::string description;
  // Passed to PkFieldQuantity when the quantity is read; kept at 1 or more.
  int16_t factor = 1;
  bool nonInventory = false;
};

// One line of a bill with its place in the file.
struct BillLine {
  // The line as it stood when the bill was read. BillChange reads it again by position before
  // changing it, so this copy serves for finding and numbering lines.
  BomComponentRec rec;
  uint32_t position;
};

// Holds the form and the file handles for one run of the screen; the form's routines get at it
// through form.controller.
struct AssmAdjScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(AssmAdjFieldTable());
  FileHandle bills, headers, lines, products, services;
};

AssmAdjScreen* Of(TagForm* form) { return PkController<AssmAdjScreen>(form); }

// 0 with the item, 4 on neither file, else the failing status (shown).
int ItemRead(AssmAdjScreen* s, const std::string& code, Item* item) {
  char key[nx::kMaxKeyLength];
  KeyOf(key, code);
  TagProduct p{};
  int st = NxRead(nx::kOpGetEqual, s->products.get(), key, &p, sizeof p);
  if (st == nx::kOk) {
    item->code = FieldTextOf(p.code, sizeof p.code);
    item->description = FieldTextOf(p.description, sizeof p.description);
    // A zero or negative value on file becomes 1: a buyFraction of 12 gives factor 12, a
    // buyFraction of 0 gives 1.
    item->factor = p.buyFraction > 0 ? p.buyFraction : 1;
    item->nonInventory = p.productType == kProdTypeNonInventory;
    return 0;
  }
  if (!Missing(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return st;
  }
  // The key is built again so that the service search starts from the code, whatever the failed
  // product read left in the buffer.
  KeyOf(key, code);
  ServiceRec v{};
  st = NxRead(nx::kOpGetEqual, s->services.get(), key, &v, sizeof v);
  if (st == nx::kOk) {
    item->code = FieldTextOf(v.code, sizeof v.code);
    item->description = FieldTextOf(v.description, sizeof v.description);
    item->factor = v.unitsCount > 0 ? v.unitsCount : 1;
    // Only products can be non-inventory, so a service is not refused on that ground.
    item->nonInventory = false;
    return 0;
  }
  // End of file is turned into kKeyNotFound too, which leaves callers a single status to test for
  // a missing item.
  if (Missing(st)) return nx::kKeyNotFound;
  MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0);
  return st;
}

// The check of a code field: true when it may be left. A blank range end
// stands for the open end; the component and the replacement are needed.
bool CodeFieldCheck(AssmAdjScreen* s, int field, Item* item) {
  FieldTableEntry* f = s->fields.data();
  const std::string code = PkFieldText(f, field);
  const bool named = field == kAssmAdjComponent || field == kAssmAdjReplacement;
  if (code.empty()) {
    if (!named) return true;
    MsgShow(kMsgAssmAdjCodeBlank, kMsgOwnHelp);
    return false;
  }
  Item found;
  const int st = ItemRead(s, code, &found);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAssmAdjNotOnFile, kMsgOwnHelp);
    // An unknown code is cleared from the field, while a non-inventory one below stays there to be
    // corrected.
    PkFieldSet(f, field, "");
    PkFieldRedisplay(f, field);
    return false;
  }
  if (st != 0) return false;
  if (found.nonInventory) {
    MsgShow(kMsgAssmAdjNonInventory, kMsgOwnHelp);
    return false;
  }
  if (named) {
    // Relies on the numbering of the fields: the name of the component and of the replacement must
    // each be numbered one above its code.
    PkFieldSet(f, field + 1, found.description.c_str());
    PkFieldRedisplay(f, field + 1);
  }
  // The caller gets the code as the record holds it and not as typed. AdjustOne needs this,
  // because it compares codes with those in the bills letter for letter.
  if (item) *item = found;
  return true;
}

int32_t CodeExit(TagForm* form) {
  AssmAdjScreen* s = Of(form);
  // Up leaves the field unchecked so that the user can always go back. Process checks the
  // component and the replacement again before using them.
  if (!s || form->lastKey == kPkKeyUp) return kPkGoOn;
  return CodeFieldCheck(s, PkFieldCurrent(form), nullptr) ? kPkGoOn : kPkStay;
}

// The fields the action uses are open, the others shown only; the quantity
// and the replacement start blank.
void ActionSet(AssmAdjScreen* s, int action) {
  FieldTableEntry* f = s->fields.data();
  // Insert opens the quantity alone, Replace opens both the replacement and the quantity, and
  // Delete opens neither.
  PkFieldMode(f, kAssmAdjReplacement, action == kAssmAdjReplace ? kPkModeInput : kPkModeDisplay);
  PkFieldMode(f, kAssmAdjQuantity, action == kAssmAdjDelete ? kPkModeDisplay : kPkModeInput);
  PkFieldSetQuantity(f, kAssmAdjQuantity, 0, 1);
  PkFieldSet(f, kAssmAdjReplacement, "");
  PkFieldSet(f, kAssmAdjReplacementName, "");
  PkFieldRedisplay(f, 0);
}

int32_t ActionExit(TagForm* form) {
  AssmAdjScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int action = PkChoiceGet(s->fields.data(), kAssmAdjAction);
  // Leaving the action field clears the replacement and the quantity even if the action stayed the
  // same.
  ActionSet(s, action > 0 ? action : kAssmAdjInsert);
  return kPkGoOn;
}

int32_t Start(TagForm* form) {
  AssmAdjScreen* s = Of(form);
  if (!s) return kPkEnd;
  FieldTableEntry* f = s->fields.data();
  for (int field : {kAssmAdjComponent, kAssmAdjComponentName, kAssmAdjFrom, kAssmAdjTo}) PkFieldSet(f, field, "");
  // The choice and ActionSet go together: without the call, the open fields would not match the
  // action shown.
  PkChoiceSet(f, kAssmAdjAction, kAssmAdjInsert);
  ActionSet(s, kAssmAdjInsert);
  return kPkGoOn;
}

int32_t Lookup(TagForm* form) {
  AssmAdjScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field != kAssmAdjComponent && field != kAssmAdjFrom && field != kAssmAdjTo && field != kAssmAdjReplacement)
    return kPkStay;
  int choice = 1;
  // Choice 1 reads products and 2 services; Cancel is the third and falls out of the range, as
  // does a prompt that fails.
  if (MsgAsk(kMsgAssmAdjWhichList, kMsgOwnHelp, &choice, "\x01Product,Service,Cancel") != 0 || choice < 1 || choice > 2)
    return kPkStay;
  FieldTableEntry* f = s->fields.data();
  const std::string typed = PkFieldText(f, field);
  std::string chosen;
  if (choice == 1) {
    TagProduct p{};
    if (!FlyProducts(typed.c_str(), 0, s->products.get(), &p, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    chosen = FieldTextOf(p.code, sizeof p.code);
  } else {
    ServiceRec v{};
    if (!FlyServices(typed.c_str(), 0, s->services.get(), &v, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    chosen = FieldTextOf(v.code, sizeof v.code);
  }
  PkFieldSet(f, field, chosen.c_str());
  PkFieldRedisplay(f, field);
  // A picked code goes through the same check as a typed one, so a non-inventory product is
  // refused here as well.
  return CodeFieldCheck(s, field, nullptr) ? kPkAccepted : kPkStay;
}

// ---- the question

struct QuestionScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(AssmAdjQuestionFieldTable());
  std::string assembly, component;
  // Set only by QuestionAccept, so leaving the form by another way counts as No.
  bool yes = false;
};

int32_t QuestionStart(TagForm* form) {
  auto* q = PkController<QuestionScreen>(form);
  if (!q) return kPkEnd;
  FieldTableEntry* f = q->fields.data();
  PkFieldSet(f, kAskAssembly, q->assembly.c_str());
  PkFieldSet(f, kAskComponent, q->component.c_str());
  // Yes is preset, so F10 pressed straight away agrees to the change.
  PkChoiceSet(f, kAskAnswer, 1);
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

int32_t QuestionAccept(TagForm* form) {
  auto* q = PkController<QuestionScreen>(form);
  if (q) q->yes = PkChoiceGet(q->fields.data(), kAskAnswer) == 1;
  return kPkEnd;
}

// Whether to change the assembly's line of the component; Esc answers No.
bool AskExists(const std::string& assembly, const std::string& component) {
  QuestionScreen q;
  q.assembly = assembly;
  q.component = component;
  TagForm& form = q.form;
  form.controller = &q;
  PkSessionStart(&form);
  // If the template or the window fails, the form does not run and the answer stays No; the caller
  // then skips the assembly. The session is ended in either case.
  bool shown = false;
  if (PkTemplateLoad(&form, q.fields.data(), kAskAnswer)) {
    ScreenColorsGet(form.window.colors, kColorsMessage);
    shown = PkWindowOpen(&form.window, 8, 16, 16, 62, kPkFrameSingle, 0, 32, nullptr) == 0;
  }
  if (shown) {
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSErrAssemblyExists");
    PkWindowPrepare(&form.window);
    PkFieldChoiceKeys(q.fields.data(), kAskAnswer, "YN");
    ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
    ScreenKeyBind(&form.keys, kPkKeyF10, &QuestionAccept);
    PkKeyFinish(&form.keys);
    form.startRoutine = &QuestionStart;
    PkFormRun(&form);
    PkWindowClose(&form.window);
  }
  PkSessionEnd(&form);
  return q.yes;
}

// ---- the walk

struct Assembly {
  std::string code;
  // Lets Walk read the product directly, and lock it, after the whole range has been collected.
  uint32_t position;
};

// The assembly products from `from` (blank: the first) through `to` (blank:
// the last), in code order. 0, or the failing status (shown).
int AssembliesInRange(AssmAdjScreen* s, const std::string& from, const std::string& to, std::vector<Assembly>* out) {
  const int16_t h = s->products.get();
  // The code order promised above depends on the key chosen here, and the early stop at the end of
  // the range depends on that order.
  NxSetDefaults(h, 0, -1);
  char key[nx::kMaxKeyLength];
  KeyOf(key, from);
  TagProduct p{};
  // With a starting code that is not on file, the read begins at the next code after it.
  int op = from.empty() ? nx::kOpGetFirst : nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, h, key, &p, sizeof p);
  const std::string last = Upper(to);
  // Setting op inside the loop header lets the message after the loop name the read that failed.
  for (; st == nx::kOk; st = NxRead(op = nx::kOpGetNext, h, key, &p, sizeof p)) {
    const std::string code = FieldTextOf(p.code, sizeof p.code);
    // Both sides are compared in capitals: with an end of b20, the code B20 is still taken and B21
    // ends the range.
    if (!to.empty() && Upper(code) > last) return 0;
    if (p.assemblyFlag != 'Y') continue;
    uint32_t at = 0;
    if ((st = NxPosition(nx::kOpGetPosition, h, &at)) != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetPosition, kProductFile, 0);
      return st;
    }
    out->push_back({code, at});
  }
  if (Missing(st)) return 0;
  MsgDbError(st, 1, op, kProductFile, 0);
  return st;
}

// The assembly's bill in line order. 0, or the failing status (shown).
int BillRead(AssmAdjScreen* s, const std::string& assembly, std::vector<BillLine>* out) {
  const int16_t h = s->bills.get();
  NxSetDefaults(h, kBomKeyAssembly, -1);
  char key[nx::kMaxKeyLength];
  KeyOf(key, assembly);
  BomComponentRec line{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, h, key, &line, sizeof line);
  // The loop ends at the first line of another assembly, so an assembly without lines gives an
  // empty bill and 0.
  for (; st == nx::kOk && FieldTextOf(line.assemblyCode, sizeof line.assemblyCode) == assembly;
       st = NxRead(op = nx::kOpGetNext, h, key, &line, sizeof line)) {
    uint32_t at = 0;
    if ((st = NxPosition(nx::kOpGetPosition, h, &at)) != nx::kOk) break;
    out->push_back({line, at});
  }
  if (st == nx::kOk || Missing(st)) return 0;
  MsgDbError(st, 1, op, kAssemblyFile, 0);
  return st;
}

// Returns the first match in bill order, or null. The pointer leads into the vector passed in,
// which must stay unchanged while it is used.
const BillLine* FirstOf(const std::vector<BillLine>& bill, const std::string& component) {
  for (const BillLine& l : bill)
    if (FieldTextOf(l.rec.componentCode, sizeof l.rec.componentCode) == component) return &l;
  return nullptr;
}

// The writes of one assembly, all or none. Every step names its failure.
class BillChange {
 public:
  // If the transaction cannot begin, failed_ is set at once: the steps that follow do nothing and
  // Commit returns false. status_ is still 0 then, so Commit shows no database message.
  explicit BillChange(AssmAdjScreen* s) : s_(s), txn_(kAssemblyFile) { failed_ = txn_.Begin() != 0; }

  // The quantity is set on a fresh copy of the record, so its other fields keep what is on file
  // now, even if that changed after BillRead.
  void SetQuantity(const BillLine& line, double quantity) {
    BomComponentRec rec{};
    if (!Reread(line, &rec)) return;
    rec.quantity = quantity;
    Write(nx::kOpUpdate, &rec);
  }
  // The line keeps its place and number in the bill; the component and the quantity are what
  // change.
  void Replace(const BillLine& line, const std::string& component, double quantity) {
    BomComponentRec rec{};
    if (!Reread(line, &rec)) return;
    ItemCodeForm(rec.componentCode, component);
    rec.quantity = quantity;
    Write(nx::kOpUpdate, &rec);
  }
  void Remove(const BillLine& line) {
    BomComponentRec rec{};
    // The reread comes first because the delete works on the record just read.
    if (Reread(line, &rec)) Write(nx::kOpDelete, &rec);
  }
  void Add(BomComponentRec rec) { Write(nx::kOpInsert, &rec); }
  // The assembly, read and locked on the product handle, has no line left.
  void NoBill(TagProduct* product) {
    if (failed_) return;
    product->assemblyFlag = 'N';
    product->kitFlag = 'N';
    // Updates the record that Walk read last on the product handle. Between that read and this
    // write, nothing may move the handle, or another product would be overwritten.
    if (int st = NxWrite(nx::kOpUpdate, s_->products.get(), nullptr, product, sizeof *product))
      Fail(st, nx::kOpUpdate, kProductFile);
  }
  bool Commit() {
    if (failed_) {
      // Undone before the message is shown, so the transaction does not stay open while the user
      // reads it.
      txn_.Abort();
      if (status_) MsgDbError(status_, 1, op_, file_, 0);
      return false;
    }
    return txn_.Commit() == 0;
  }

 private:
  // Makes the line the current record for the update or delete that follows. After an earlier
  // failure it reads nothing and returns false.
  bool Reread(const BillLine& line, BomComponentRec* rec) {
    if (failed_) return false;
    uint32_t at = line.position;
    if (int st = NxRead(nx::kOpGetDirect, s_->bills.get(), &at, rec, sizeof *rec)) {
      Fail(st, nx::kOpGetDirect, kAssemblyFile);
      return false;
    }
    return true;
  }
  void Write(int op, BomComponentRec* rec) {
    if (failed_) return;
    if (int st = NxWrite(int16_t(op), s_->bills.get(), nullptr, rec, sizeof *rec)) Fail(st, op, kAssemblyFile);
  }
  // Keeps the first failure: once failed_ is set, later steps return before they can reach this.
  void Fail(int st, int op, int file) {
    failed_ = true;
    status_ = st;
    op_ = op;
    file_ = file;
  }

  AssmAdjScreen* s_;
  TxnScope txn_;
  bool failed_ = false;
  int status_ = 0, op_ = 0, file_ = 0;
};

// The replacement is filled for Replace alone, and the quantity stays 0 for Delete.
struct Adjustment {
  int action;
  Item component, replacement;
  double quantity;
};

// One assembly, locked on the product handle as *product. False when a
// failure (shown) stops the walk.
bool AdjustOne(AssmAdjScreen* s, const Adjustment& a, const std::string& assembly, TagProduct* product) {
  std::vector<BillLine> bill;
  if (BillRead(s, assembly, &bill) != 0) return false;
  const BillLine* line = FirstOf(bill, a.component.code);
  switch (a.action) {
    case kAssmAdjInsert: {
      // An assembly must not become a component of itself, so it is passed over and the walk goes
      // on. Replace does the same for the replacement.
      if (assembly == a.component.code) return true;
      if (line) {
        // Asked before anything begins: no question waits inside a transaction.
        if (!AskExists(assembly, a.component.code)) return true;
        BillChange change(s);
        change.SetQuantity(*line, a.quantity);
        return change.Commit();
      }
      BomComponentRec rec{};
      ItemCodeForm(rec.assemblyCode, assembly);
      rec.lineNumber = bill.empty() ? int16_t(0) : int16_t(bill.back().rec.lineNumber + 1);
      ItemCodeForm(rec.componentCode, a.component.code);
      rec.quantity = a.quantity;
      BillChange change(s);
      change.Add(rec);
      return change.Commit();
    }
    case kAssmAdjDelete: {
      if (!line) return true;
      BillChange change(s);
      change.Remove(*line);
      // An empty bill is no assembly.
      if (bill.size() == 1) change.NoBill(product);
      return change.Commit();
    }
    case kAssmAdjReplace: {
      if (!line || assembly == a.replacement.code) return true;
      // If the replacement is already in the bill, its own line takes the quantity and the old
      // line goes. Replacing A by B with quantity 3 in a bill holding both sets B to 3 and removes
      // A, so B does not appear twice.
      const BillLine* present = FirstOf(bill, a.replacement.code);
      if (!present) {
        BillChange change(s);
        change.Replace(*line, a.replacement.code, a.quantity);
        return change.Commit();
      }
      if (!AskExists(assembly, a.replacement.code)) return true;
      BillChange change(s);
      change.SetQuantity(*present, a.quantity);
      // Both pointers are the same when the replacement is the component itself; then the quantity
      // alone changes and the line must not be removed.
      if (present != line) change.Remove(*line);
      return change.Commit();
    }
    default:
      return true;
  }
}

void Walk(AssmAdjScreen* s, const Adjustment& a, const std::vector<Assembly>& assemblies, StatusCounter* notice) {
  const int16_t h = s->products.get();
  for (const Assembly& assembly : assemblies) {
    notice->Advance();
    TagProduct p{};
    uint32_t at = assembly.position;
    // The lock does not wait, so a product whose lock cannot be had ends the walk with a message.
    if (int st = NxRead(nx::kOpGetDirect + nx::kLockMultipleNoWait, h, &at, &p, sizeof p)) {
      MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
      return;
    }
    // Changed by another station since the range was read.
    const bool ok = p.assemblyFlag != 'Y' || AdjustOne(s, a, assembly.code, &p);
    // Released after each assembly, also when the adjustment failed, so no more than one product
    // is held by the walk.
    if (int st = NxUnlock(nx::kOpUnlockAll, h, 0)) MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
    if (!ok) return;
  }
}

int32_t Process(TagForm* form) {
  AssmAdjScreen* s = Of(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields.data();
  Adjustment a{};
  a.action = PkChoiceGet(f, kAssmAdjAction);
  // Falls back to Insert as ActionExit does, so the action matches the fields that are open.
  if (a.action < kAssmAdjInsert || a.action > kAssmAdjReplace) a.action = kAssmAdjInsert;
  // Checked again here because Up leaves a code field unchecked. The call also fills the item with
  // the record's own code and factor.
  if (!CodeFieldCheck(s, kAssmAdjComponent, &a.component)) {
    PkFieldCursor(f, kAssmAdjComponent);
    return kPkCursorPlaced;
  }
  if (a.action == kAssmAdjReplace && !CodeFieldCheck(s, kAssmAdjReplacement, &a.replacement)) {
    PkFieldCursor(f, kAssmAdjReplacement);
    return kPkCursorPlaced;
  }
  if (a.action != kAssmAdjDelete) {
    // The quantity belongs to the item that ends up in the bill: the component for Insert, the
    // replacement for Replace.
    const int factor = a.action == kAssmAdjInsert ? a.component.factor : a.replacement.factor;
    const bool read = PkFieldQuantity(f, kAssmAdjQuantity, factor, &a.quantity) == kPkQtyOk;
    if (!read || a.quantity == 0) {
      MsgShow(read ? kMsgAssmAdjQuantityZero : kMsgAssmAdjQuantityInvalid, kMsgOwnHelp);
      PkFieldCursor(f, kAssmAdjQuantity);
      return kPkCursorPlaced;
    }
  }
  const std::string from = PkFieldText(f, kAssmAdjFrom), to = PkFieldText(f, kAssmAdjTo);
  StatusCounter notice(a.action == kAssmAdjDelete ? "Deleting from assemblies" : "Writing assemblies");
  std::vector<Assembly> assemblies;
  if (AssembliesInRange(s, from, to, &assemblies) != 0) return kPkStay;
  if (assemblies.empty()) {
    // The progress window is closed before the message is put up.
    notice.Close();
    MsgShow(kMsgAssmAdjNoAssembly, kMsgOwnHelp);
    return kPkStay;
  }
  Walk(s, a, assemblies, &notice);
  return kPkStartOver;
}

// An assembly transaction neither posted nor deleted holds every bill.
// True when one exists or the headers cannot be read (shown).
bool TransactionPending(AssmAdjScreen* s) {
  TagAssmHeader t{};
  char key[nx::kMaxKeyLength] = {};
  int op = nx::kOpGetFirst;
  int st = NxRead(op, s->headers.get(), key, &t, sizeof t);
  for (; st == nx::kOk; st = NxRead(op = nx::kOpGetNext, s->headers.get(), key, &t, sizeof t)) {
    // A deleted transaction is known by its reference, which begins with kAssmDeletedReference;
    // whatever follows that is ignored.
    const bool deleted = std::strncmp(t.Reference, kAssmDeletedReference, std::strlen(kAssmDeletedReference)) == 0;
    if (t.PostedFlag != 'Y' && !deleted) {
      MsgShow(kMsgAssmAdjPending, kMsgOwnHelp);
      return true;
    }
  }
  if (Missing(st)) return false;
  MsgDbError(st, 1, op, kAssemblyHeaderFile, 0);
  // Unreadable headers count as pending, because it cannot be ruled out that a transaction is
  // open.
  return true;
}

}  // namespace

// The table is built on the first call and kept, so the reference stays valid for later callers.
const FieldBindings& AssmAdjFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

const FieldBindings& AssmAdjQuestionFieldTable() {
  static const FieldBindings table = QuestionBindings();
  return table;
}

// Permission comes first, then the files, then the pending check, which needs the header file
// open. Each failure returns 0 before any form exists.
int32_t EditAssmAdj() {
  if (!UserCanRunCommand(kAssmAdjCommand, 1)) return 0;
  AssmAdjScreen screen;
  for (auto [file, number] : {std::pair{&screen.bills, kAssemblyFile}, std::pair{&screen.headers, kAssemblyHeaderFile},
                              std::pair{&screen.lines, kAssemblyLineFile}, std::pair{&screen.products, kProductFile},
                              std::pair{&screen.services, kServiceFile}})
    if (file->Open(number, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  if (TransactionPending(&screen)) return 0;

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), kAssmAdjComponent)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 4, 3, 14, 76, kPkFrameDouble, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditAssmAdj");
  PkWindowPrepare(&form.window);
  // The letters follow the order of the words in kActions and must change with them.
  PkFieldChoiceKeys(screen.fields.data(), kAssmAdjAction, "IDR");
  // The standard table, without the keys of a record screen it has no use for.
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Process, 0);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  ScreenKeyBind(&form.keys, kPkKeyF10, &Process);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  form.sections[0].leaveCheck = &ScreenLeaveRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}
