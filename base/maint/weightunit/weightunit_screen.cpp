/*
 * Edits weight units on a form run by MaintFrame, with rules for the code's lower case, the factor
 * and the default flag. CodeExit turns the typed code into its stored form and then opens or
 * protects the factor through BuiltInState, while lookupRunning_ tells it whether it was reached
 * from a lookup. Collect repeats the factor check at save time and DeleteChecks refuses units
 * still in use.
 */
#include "maint/weightunit/weightunit_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "lookups/flymaster.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr ENTITY_TYPE kEntityWeightUnits = 17;
constexpr char kYesNo[] = "\x01Yes,No";

WeightUnitScreen* Of(TagForm* form) { return PkController<WeightUnitScreen>(form); }
// A form without a controller keeps the cursor in the field instead of calling through a null
// pointer.
int32_t FactorExitRoutine(TagForm* form) { return Of(form) ? Of(form)->FactorExit() : kPkStay; }

// Codes are kept in lower case: the save makes the code its key.
FieldBindings WeightUnitBindings() {
  using K = FieldKind;
  return {
      FieldBind(kWUnitFieldCode, K::kCode, FIELD_AT(TagWeightUnit, code), "%-6s", 1222, 128).Dict(1),
      FieldBind(kWUnitFieldDescription, K::kText, FIELD_AT(TagWeightUnit, description), "%-30s", 1223, 144).Dict(2),
      FieldBind(kWUnitFieldFactor, K::kAmount, FIELD_AT(TagWeightUnit, factor), "%12.4f", 1224, 144)
          .Dict(3)
          .OnExit(&FactorExitRoutine),
      FieldBind(kWUnitFieldDefault, K::kYesNo, FIELD_AT(TagWeightUnit, defaultFlag), "%-10sm", 1225, 144)
          .Choices(kYesNo)
          .Dict(4),
  };
}

MaintFrame::Settings WeightUnitSettings() {
  MaintFrame::Settings s;
  s.file = kWeightUnitFile;
  s.recordLength = kWeightUnitRecordSize;
  s.codeLength = kWeightUnitCodeSize;
  s.padCode = true;
  s.menuCommand = kEditWeightUnitsCommand;
  s.deleteQuestion = kMsgWUnitDeleteQuestion;
  s.emptyCodeMessage = kMsgWUnitCodeMissing;
  s.entity = kEntityWeightUnits;
  s.top = 3;
  s.left = 10;
  s.bottom = 12;
  s.right = 69;
  s.resource = "RSEditWeight";
  s.bindings = &WeightUnitFieldTable();
  return s;
}

}  // namespace

const FieldBindings& WeightUnitFieldTable() {
  static const FieldBindings table = WeightUnitBindings();
  return table;
}

WeightUnitScreen::WeightUnitScreen() : MaintFrame(WeightUnitSettings()) {}

void WeightUnitScreen::Defaults(uint8_t* record) {
  // The base fills the record first, so that its values cannot overwrite the 'N' set afterwards.
  MaintFrame::Defaults(record);
  reinterpret_cast<TagWeightUnit*>(record)->defaultFlag = 'N';
}

// A built-in unit has its factor protected and F6 switched off. The other branch reopens the
// factor but does not switch F6 on again.
void WeightUnitScreen::BuiltInState() {
  const bool builtIn = WUnitIsDefault(&Unit(), 0, 0) != 0;
  factorProtected_ = builtIn;
  PkFieldState(Fields(), kWUnitFieldFactor, builtIn ? kPkStateProtected : kPkStateOpen);
  if (builtIn) PkKeyEnable(&form.keys, kPkKeyF6, false);
}

int32_t WeightUnitScreen::Start() {
  const int32_t r = MaintFrame::Start();
  BuiltInState();
  return r;
}

int32_t WeightUnitScreen::CodeExit() {
  // Codes are kept in lower case: the field shows what will be stored.
  char code[kWeightUnitCodeSize] = {};
  WUnitCodeKey(code, PkFieldText(Fields(), kWUnitFieldCode).c_str());
  const std::string typed = FieldTextOf(code, sizeof code);
  PkFieldSet(Fields(), kWUnitFieldCode, typed.c_str());
  // Back on the code of the unit on the form: what was typed stays.
  if (!lookupRunning_ && !typed.empty() && typed == FieldTextOf(Unit().code, sizeof Unit().code) &&
      (NewRecord() || ReadPosition() != 0))
    return kPkGoOn;
  int32_t r = MaintFrame::CodeExit();
  if (r != kPkGoOn) return r;
  // A unit not on file takes its factor, "gm" too: a company whose "gm" was
  // lost can add it again.
  if (NewRecord()) {
    factorProtected_ = false;
    PkFieldState(Fields(), kWUnitFieldFactor, kPkStateOpen);
  } else {
    BuiltInState();
  }
  // A lookup expects kPkAccepted for a record taken over, whereas leaving the field by hand just
  // goes on.
  return lookupRunning_ ? kPkAccepted : kPkGoOn;
}

bool WeightUnitScreen::PickList(const char* text) {
  return FlyWUCodes(text, kWeightUnitFile, 0, FileHandle(), Record(), 5, 21, 10, 53);
}

int32_t WeightUnitScreen::Lookup() {
  if (PkFieldCurrent(&form) != kWUnitFieldCode) return kPkStay;
  // The flag is set only around the base call, so a later exit from the code field is not mistaken
  // for part of a lookup.
  lookupRunning_ = true;
  const int32_t r = MaintFrame::Lookup();
  lookupRunning_ = false;
  if (r == kPkAccepted) BuiltInState();
  return r;
}

int32_t WeightUnitScreen::FactorExit() {
  if (PkIsPositive(PkFieldNumber(Fields(), kWUnitFieldFactor), 4)) return kPkGoOn;
  MsgShow(kMsgWUnitFactor, 1);
  return kPkStay;
}

int32_t WeightUnitScreen::Collect() {
  FieldTableEntry* f = Fields();
  TagWeightUnit& u = Unit();
  // The base collects first because the code, factor and flag are then checked and corrected in
  // the record itself.
  MaintFrame::Collect();
  WUnitCodeKey(u.code, PkFieldText(f, kWUnitFieldCode).c_str());
  // Rounding comes before the test: a factor of 0.00004 becomes 0 at four decimals and is refused
  // instead of being stored as zero.
  u.factor = PkRound(u.factor, 4);
  if (!PkIsPositive(u.factor, 4)) {
    MsgShow(kMsgWUnitFactor, 1);
    PkFieldCursor(f, kWUnitFieldFactor);
    // The cursor was moved to the factor, and this result says so; plain kPkStay is used where it
    // was not moved.
    return kPkCursorPlaced;
  }
  if (u.defaultFlag == 'Y' && WeightDefaultExist(&u, FileHandle())) {
    MsgShow(kMsgWUnitDefaultExists, 1);
    return kPkStay;
  }
  return 0;
}

int32_t WeightUnitScreen::Delete() {
  if (PkFieldText(Fields(), kWUnitFieldCode).empty()) {
    MsgShow(kMsgWUnitDeleteEmpty, 1);
    return kPkStay;
  }
  return MaintFrame::Delete();
}

int32_t WeightUnitScreen::DeleteChecks() {
  const TagWeightUnit& u = Unit();
  // This refusal shows no message here, unlike the two below. The product and invoice searches run
  // only for units that pass it.
  if (WUnitIsDefault(&u, 0, 1)) return kPkStay;
  if (WUnitUsedInProduct(&u, 0)) {
    MsgShow(kMsgWUnitProductUses, 1);
    return kPkStay;
  }
  if (WUnitUsedInInvHeader(&u, 0)) {
    MsgShow(kMsgWUnitInvoiceUses, 1);
    return kPkStay;
  }
  return 0;
}

int32_t EditWUCode(TagLookUp* caller) {
  WeightUnitScreen screen;
  return screen.Run(caller);
}
