/*
 * Runs a pop-up that shows a header's total weight converted into a weight unit and lets the user
 * change that unit. Start loads the header's unit, or the default when it has none; leaving the
 * unit field or picking from the list replaces the working unit and redraws the weight. The header
 * is touched only by Accept, which looks the code on the screen up once more before copying it.
 * All state sits in a WeightScreen local to TotalWeightScreen and is reached through the form's
 * controller pointer.
 */
#include "docs/doc_weight.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/weightunit_table.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

enum WeightField { kFieldWeight = 1, kFieldUnit = 2 };
constexpr char kScreenName[] = "RSTotalWeight";
constexpr int kHelpUnit = 1228;
constexpr int kColorsPopup = 3;

// Declared ahead because the field table binds it before its definition.
int32_t UnitExit(TagForm* form);

const FieldBindings& WeightFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kFieldWeight, "%12.4f").Display(),
      FieldUnbound(kFieldUnit, "%-6s", kHelpUnit).OnExit(&UnitExit),
  };
  return table;
}

// The header belongs to the caller and must outlive the run; unit is a working copy, so leaving
// without Accept changes nothing.
struct WeightScreen : PkFormController {
  std::vector<FieldTableEntry> fields = FieldTableOf(WeightFieldTable());
  TagForm form{};
  TagBiPoHeader* header = nullptr;
  TagWeightUnit unit{};
  int16_t units = 0;
};

WeightScreen* Of(TagForm* form) { return PkController<WeightScreen>(form); }

// A cleared unit has factor 0 and no code, which Show turns into weight 0 and an empty unit field.
void Clear(TagWeightUnit* unit) {
  std::memset(unit, 0, sizeof *unit);
  unit->defaultFlag = 'N';
}

void Show(WeightScreen* s) {
  PkFieldSetNumber(s->fields.data(), kFieldWeight, WeightInUnit(*s->header, s->unit));
  // One byte longer than the stored code, so a code filling its whole field is still terminated
  // before the trim.
  char code[sizeof s->unit.code + 1] = {};
  std::memcpy(code, s->unit.code, sizeof s->unit.code);
  PkTextTrim(code);
  PkFieldSet(s->fields.data(), kFieldUnit, code);
  PkFieldRedisplay(s->fields.data(), 0);
}

std::string UnitText(WeightScreen* s) {
  std::string text = PkFieldText(s->fields.data(), kFieldUnit);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A unit that cannot be read does not stop the screen; it opens with a cleared unit and the user
// can type or pick another.
int32_t Start(TagForm* form) {
  WeightScreen* s = Of(form);
  if (!s) return kPkEnd;
  Clear(&s->unit);
  char code[sizeof s->header->weightUnit + 1] = {};
  std::memcpy(code, s->header->weightUnit, sizeof s->header->weightUnit);
  const bool read = PkTextIsBlank(code) ? WeightUnitDefaultRead(&s->unit, s->units)
                                        : WeightUnitRead(code, &s->unit, s->units);
  if (!read) Clear(&s->unit);
  Show(s);
  return kPkGoOn;
}

// Reads the unit typed; 0 found, else the status (the unit is cleared).
int16_t UnitLookUp(WeightScreen* s, const std::string& code) {
  int16_t st = 0;
  if (!GetWUnitRecord(code.c_str(), &s->unit, s->units, &st)) {
    Clear(&s->unit);
    // A failed lookup with status 0 is turned into not found, so a return of 0 keeps the single
    // meaning that the unit was read.
    return st != 0 ? st : nx::kKeyNotFound;
  }
  return 0;
}

// The cursor stays until the code is found. After a failed lookup the unit is cleared but not
// redrawn, so the typed text remains for correction.
int32_t UnitExit(TagForm* form) {
  WeightScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string code = UnitText(s);
  if (PkTextIsBlank(code.c_str())) {
    MsgShow(kMsgWUnitCodeMissing, 0);
    return kPkStay;
  }
  const int16_t st = UnitLookUp(s, code);
  if (st == 0) {
    Show(s);
    return kPkGoOn;
  }
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) MsgShow(kMsgWeightUnitNotFound, 0);
  else MsgDbError(st, 1, nx::kOpGetEqual, kWeightUnitFile, 0);
  return kPkStay;
}

// The list fills a local record, so cancelling it leaves the current unit alone.
int32_t UnitList(TagForm* form) {
  WeightScreen* s = Of(form);
  if (!s) return kPkStay;
  TagWeightUnit chosen{};
  if (!FlyWUCodes(PkFieldText(s->fields.data(), kFieldUnit).c_str(), kWeightUnitFile, 0, s->units, &chosen, 5, 21,
                  10, 53))
    return kPkStay;
  s->unit = chosen;
  Show(s);
  return kPkAccepted;
}

// Works from the field's text, not the working unit, so the code saved is the one on the screen.
int32_t Accept(TagForm* form) {
  WeightScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->lastKey == kPkKeyUp) return kPkStay;
  const std::string shown = PkFieldText(s->fields.data(), kFieldUnit);
  if (PkTextIsBlank(shown.c_str())) {
    MsgShow(kMsgWUnitCodeMissing, 0);
    return kPkStay;
  }
  TagWeightUnit unit{};
  int16_t st = 0;
  if (GetWUnitRecord(shown.c_str(), &unit, s->units, &st)) {
    // Cleared and then copied one byte short, which keeps the last byte zero after a shorter code
    // too.
    std::memset(s->header->weightUnit, 0, sizeof s->header->weightUnit);
    std::memcpy(s->header->weightUnit, unit.code, sizeof s->header->weightUnit - 1);
    return kPkEnd;
  }
  // A unit not on file leaves the header as it was.
  if (st == 0 || st == nx::kKeyNotFound || st == nx::kEndOfFile) return kPkEnd;
  MsgDbError(st, 1, nx::kOpGetEqual, kWeightUnitFile, 0);
  return kPkStay;
}

}  // namespace

bool WeightUnitDefaultRead(TagWeightUnit* unit, int16_t units) {
  return GetWUnitDefault(unit, units, 0) == 1;
}

bool WeightUnitRead(const char* code, TagWeightUnit* unit, int16_t units) {
  return GetWUnitRecord(code, unit, units, nullptr) == 1;
}

// A total of 500 with factor 1000 gives 0.5. The test keeps a factor of zero out of the division.
double WeightInUnit(const TagBiPoHeader& header, const TagWeightUnit& unit) {
  return unit.factor > 0 ? header.totalWeight / unit.factor : 0.0;
}

// Returns 0 whether the unit was accepted, the screen was left or the window failed to open, so
// the result tells the caller nothing. Each early return ends the session it started.
int TotalWeightScreen(int16_t units, int16_t headers, TagBiPoHeader* header) {
  WeightScreen s;
  s.header = header;
  s.units = units;
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, s.fields.data(), kFieldUnit)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsPopup);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kScreenName);
  if (PkWindowOpen(&form.window, 9, 20, 11, 59, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 35, 0);
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  ScreenKeyBind(&form.keys, kPkKeyF5, &UnitList);
  ScreenKeyBind(&form.keys, kPkKeyF10, &Accept);
  PkKeyFinish(&form.keys);
  form.handles[0] = units;
  form.handles[1] = headers;
  form.startRoutine = &Start;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}
