/*
 * Maintains price break records, each holding either a ladder of quantity levels or a single
 * amount read according to its kind. The field table ties the form's fields to record members and
 * to the entry and exit routines, and MaintFrame runs the form from the settings built here. The
 * kind drives the rest: it decides which fields are open, which checks apply and what is stored.
 * Show fills the form from the record, the exit routines check it field by field, and Collect
 * checks it again before copying it back.
 */
#include "maint/pricebreak/pricebreak_screen.h"

#include <cstddef>
#include <cstring>

#include "core/datafiletable.h"
#include "core/messages.h"
#include "lookups/flymaster.h"
#include "panelkit/keys.h"
#include "zormenu.h"

namespace {

constexpr ENTITY_TYPE kEntityPriceBreaks = 12;
constexpr char kKinds[] = "\x01Quantity,Percentage,Dollar,Flat Price";
// The codes stand in the order of the names in kKinds, because KindOnForm turns choice n into
// kKindCodes[n - 1]: choice 2 gives kBreakPercent. A further kind needs both lists changed and the
// limit of 4 in KindOnForm raised.
constexpr char kKindCodes[] = {kBreakQuantity, kBreakPercent, kBreakDollar, kBreakFlat, 0};
constexpr char kRoundings[] = "\x01None,Penny,Nickel,Dime,Dollar";
constexpr char kRoundingCodes[] = {kRoundNone, kRoundPenny, kRoundNickel, kRoundDime, kRoundDollar, 0};

PriceBreakScreen* Of(TagForm* form) { return PkController<PriceBreakScreen>(form); }
int32_t KindEntryRoutine(TagForm* form) { return Of(form) ? Of(form)->KindEntry() : kPkGoOn; }
int32_t KindExitRoutine(TagForm* form) { return Of(form) ? Of(form)->KindExit() : kPkStay; }
int32_t QuantityExitRoutine(TagForm* form) { return Of(form) ? Of(form)->QuantityExit() : kPkStay; }
int32_t AmountExitRoutine(TagForm* form) { return Of(form) ? Of(form)->AmountExit() : kPkStay; }

// Up, PgUp and Ctrl+Home go back to an earlier field unchecked.
bool GoingBack(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }
bool AmountKind(char kind) { return kind == kBreakDollar || kind == kBreakFlat; }

// Places a member of one level within the whole record: the start of the array, plus the levels
// before it, plus the member's offset inside a level.
FieldMember Level(int level, FieldMember part) {
  return {uint16_t(offsetof(PriceBreakRec, levels) + level * sizeof(PriceBreakLevel) + part.offset), part.size};
}

FieldBindings PriceBreakBindings() {
  using K = FieldKind;
  using R = PriceBreakRec;
  FieldBindings t = {
      FieldBind(kBreakFieldCode, K::kCode, FIELD_AT(R, code), "%-5sC", 119).Dict(1),
      FieldBind(kBreakFieldDescription, K::kText, FIELD_AT(R, description), "%-30s", 120).Dict(2),
      FieldBind(kBreakFieldKind, K::kOption, FIELD_AT(R, kind), "%-30sm", 557)
          .Choices(kKinds, kKindCodes, 1)
          .Dict(14)
          .OnEntry(&KindEntryRoutine)
          .OnExit(&KindExitRoutine),
      FieldBind(kBreakFieldRounding, K::kOption, FIELD_AT(R, rounding), "%-30sm", 121)
          .Choices(kRoundings, kRoundingCodes, 2)
          .Dict(3),
  };
  const FieldMember quantity = FIELD_AT(PriceBreakLevel, quantity), value = FIELD_AT(PriceBreakLevel, value);
  // Level 0 takes dictionary numbers 4 and 5, level 1 takes 6 and 7. Kind and amount hold 14 and
  // 15, so a sixth level would collide with them.
  for (int i = 0; i < kPriceBreakLevels; ++i) {
    t.push_back(FieldBind(BreakQuantityField(i), K::kInt32, Level(i, quantity), "%6lu", 122)
                    .Dict(4 + 2 * i)
                    .OnExit(&QuantityExitRoutine));
    t.push_back(FieldBind(BreakValueField(i), K::kFloat, Level(i, value), "%6.3fu", 123).Dict(5 + 2 * i));
  }
  t.push_back(FieldBind(kBreakFieldAmount, K::kAmount, FIELD_AT(R, amount), "%11.4f", 558)
                  .Dict(15)
                  .OnExit(&AmountExitRoutine));
  return t;
}

MaintFrame::Settings PriceBreakSettings() {
  MaintFrame::Settings s;
  s.file = kPriceBreakFile;
  s.recordLength = kPriceBreakRecordSize;
  s.codeLength = sizeof(PriceBreakRec::code);
  s.padCode = true;
  s.menuCommand = kCmdPriceBreaks;
  s.commandRightWithCaller = true;
  s.deleteQuestion = kMsgBreakDeleteQuestion;
  s.emptyCodeMessage = kMsgBreakCodeMissing;
  s.entity = kEntityPriceBreaks;
  s.colorsKind = 2;
  s.top = 3;
  s.left = 10;
  s.bottom = 16;
  s.right = 70;  // room for the widest kind
  s.resource = "RSEditPriceBreaks";
  s.bindings = &PriceBreakFieldTable();
  return s;
}

}  // namespace

PriceBreakScreen::PriceBreakScreen() : MaintFrame(PriceBreakSettings()) {}

void PriceBreakScreen::Defaults(uint8_t* record) { PriceBreakClear(reinterpret_cast<PriceBreakRec*>(record)); }

char PriceBreakScreen::KindOnForm() {
  const int choice = PkChoiceGet(Fields(), kBreakFieldKind);
  // A choice outside 1 to 4 counts as Quantity, which also keeps the index inside kKindCodes.
  return choice >= 1 && choice <= 4 ? kKindCodes[choice - 1] : kBreakQuantity;
}

void PriceBreakScreen::FieldStates(char kind) {
  const bool levels = kind == kBreakQuantity;
  FieldTableEntry* f = Fields();
  // The loop relies on the level fields being numbered without a gap from the first quantity to
  // the last value.
  for (int n = BreakQuantityField(0); n <= BreakValueField(kPriceBreakLevels - 1); ++n)
    PkFieldState(f, n, levels ? kPkStateOpen : kPkStateProtected);
  PkFieldState(f, kBreakFieldAmount, levels ? kPkStateProtected : kPkStateOpen);
}

// An unused level shows blank.
void PriceBreakScreen::Show() {
  FieldTableEntry* f = Fields();
  const PriceBreakRec& b = Break();
  ShowFields(f, PriceBreakFieldTable(), &b);
  for (int i = 0; i < kPriceBreakLevels; ++i) {
    if (b.levels[i].quantity == 0) PkFieldSet(f, BreakQuantityField(i), "");
    if (b.levels[i].value == 0) PkFieldSet(f, BreakValueField(i), "");
  }
  // A kind byte of 0 counts as Quantity. KindExit compares with this value to tell whether the
  // kind was changed.
  enteredKind_ = b.kind ? b.kind : kBreakQuantity;
  FieldStates(enteredKind_);
  PkFieldRedisplay(f, 0);
}

// Returns the field of the first quantity that is not above the one before it, or 0 when the order
// holds. Quantities 10, 0, 50 give the second level's field, and so do 10, 10. Levels after the
// last one in use are not compared, so 10, 50, 0 passes, and so does an empty ladder.
int PriceBreakScreen::LevelsOutOfOrder() {
  FieldTableEntry* f = Fields();
  double quantity[kPriceBreakLevels] = {};
  int last = -1;
  for (int i = 0; i < kPriceBreakLevels; ++i) {
    quantity[i] = PkFieldNumber(f, BreakQuantityField(i));
    if (quantity[i] != 0) last = i;
  }
  // An unused level before one in use counts as out of order too.
  double before = 0;
  for (int i = 0; i <= last; ++i) {
    if (quantity[i] <= before) return BreakQuantityField(i);
    before = quantity[i];
  }
  return 0;
}

int32_t PriceBreakScreen::KindEntry() {
  enteredKind_ = KindOnForm();
  return kPkGoOn;
}

int32_t PriceBreakScreen::KindExit() {
  FieldTableEntry* f = Fields();
  const char kind = KindOnForm();
  // Only a real change clears the amount, so passing through the field keeps what was typed. The
  // number means something else under another kind: 15 percent must not become 15 dollars.
  if (kind != enteredKind_) {
    FieldStates(kind);
    if (kind != kBreakQuantity) {
      PkFieldSetNumber(f, kBreakFieldAmount, 0);
      if (AmountKind(kind)) PkChoiceSet(f, kBreakFieldRounding, 1);
    }
    enteredKind_ = kind;
    PkFieldRedisplay(f, 0);
  }
  // Enter and Down skip the rounding for Dollar and Flat Price and land on the amount. AmountExit
  // makes the matching jump back on Up.
  if (AmountKind(kind) && (form.lastKey == kPkKeyEnter || form.lastKey == kPkKeyDown)) {
    PkFieldCursor(f, kBreakFieldAmount);
    return kPkCursorPlaced;
  }
  return kPkGoOn;
}

int32_t PriceBreakScreen::QuantityExit() {
  const int32_t key = form.lastKey;
  if (GoingBack(key)) return kPkGoOn;
  // Enter and Down do not leave a zero quantity. Other forward keys may, but the order of the
  // whole ladder is still checked below.
  if (PkFieldNumber(Fields(), PkFieldCurrent(&form)) == 0 && (key == kPkKeyEnter || key == kPkKeyDown)) {
    MsgShow(kMsgBreakQuantityZero, 1);
    return kPkStay;
  }
  if (LevelsOutOfOrder()) {
    MsgShow(kMsgBreakLevelsOrder, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t PriceBreakScreen::AmountExit() {
  const int32_t key = form.lastKey;
  const char kind = KindOnForm();
  // This has to come before GoingBack, which also accepts Up and would let it move in the ordinary
  // way.
  if (key == kPkKeyUp && AmountKind(kind)) {
    PkFieldCursor(Fields(), kBreakFieldKind);
    return kPkCursorPlaced;
  }
  if (GoingBack(key)) return kPkGoOn;
  if (kind == kBreakPercent && PkFieldNumber(Fields(), kBreakFieldAmount) > kBreakPercentLimit) {
    MsgShow(kMsgBreakPercentLimit, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

// The amount and every level are checked here too: F10 may come from any
// field, so levels typed out of order would otherwise be stored.
int32_t PriceBreakScreen::Collect() {
  // The checks run before CollectFields, so a refusal leaves the record as it was and puts the
  // cursor on the field at fault. A return of 0 means the record is filled.
  FieldTableEntry* f = Fields();
  const char kind = KindOnForm();
  if (kind == kBreakPercent && PkFieldNumber(f, kBreakFieldAmount) > kBreakPercentLimit) {
    MsgShow(kMsgBreakPercentLimit, 1);
    PkFieldCursor(f, kBreakFieldAmount);
    return kPkCursorPlaced;
  }
  if (kind == kBreakQuantity) {
    if (const int field = LevelsOutOfOrder()) {
      MsgShow(kMsgBreakLevelsOrder, 1);
      PkFieldCursor(f, field);
      return kPkCursorPlaced;
    }
  }
  PriceBreakRec& b = Break();
  CollectFields(f, PriceBreakFieldTable(), &b);
  // A change to Quantity leaves the old amount on the form, so it is dropped here instead of being
  // stored.
  if (kind == kBreakQuantity) b.amount = 0;
  return 0;
}

bool PriceBreakScreen::PickList(const char* text) {
  return FlyPriceBreaks(text, 0, FileHandle(), Record(), 5, 12, 10, 54, nullptr);
}

void PriceBreakScreen::MoreKeys() {
  // A caller hands over one record: no delete then.
  if (Caller()) PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyEnable(&form.keys, kPkKeyF9, false);
}

const FieldBindings& PriceBreakFieldTable() {
  static const FieldBindings table = PriceBreakBindings();
  return table;
}

int32_t EditPriceBreaks(TagLookUp* caller) {
  PriceBreakScreen screen;
  const int32_t result = screen.Run(caller);
  // The result goes back only to a caller that brings a data buffer; otherwise the return is 0.
  return caller && caller->data ? result : 0;
}
