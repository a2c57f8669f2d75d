/*
 * Asks for the sort key and the rank key of the promotion price report, each with a from-to range,
 * and prints with the answers. PromoPriceReportTo opens the files, runs the form and hands the
 * filled run to PromoReportPrint. The screen's kinds are the shared state: KeyChanged sets them,
 * KeyRangeShow shows the matching pair, and Accept reads that pair into the run. Field numbers
 * carry meaning, since the helpers work out key, kind and end of range from them.
 */
#include "maint/promo/promo_report_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "lookups/flymaster.h"
#include "maint/subform.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "settings/systemdate.h"

namespace {

constexpr int kFieldSort = 1;
// Equals kFieldSort + kRangeFields + 1: the sort key's range fields are 2 to 9, the rank key's 11
// to 18. A change to one constant has to keep the two blocks apart.
constexpr int kFieldRank = 10;
constexpr int kRangeFields = 8;  // after each key field: number, begin, end, product pairs
constexpr char kChoiceList[] = "\x01Transaction Number,Begin Date,End Date,Product Code";

// The first field of a key kind's pair, counted from the key's field.
int PairOffset(int kind) {
  // The pairs sit at offsets 1-2 for number, 3-4 begin, 5-6 end and 7-8 product, so a product
  // range under the rank key is fields 17 and 18.
  switch (kind) {
    case kPromoKeyProduct: return 7;
    case kPromoKeyBegin: return 3;
    case kPromoKeyEnd: return 5;
    default: return 1;
  }
}
// The key field a range field belongs to, and the kind its pair shows.
int KeyFieldOf(int field) { return field < kFieldRank ? kFieldSort : kFieldRank; }
// Field 14 gives offset 4, the second field of the begin date pair at 3. Offsets outside 1 to 8
// fall back to the number kind, so the caller must rule out a key field itself (offset 0).
int KindOfOffset(int offset) {
  for (int kind : {kPromoKeyNumber, kPromoKeyProduct, kPromoKeyBegin, kPromoKeyEnd})
    if (offset == PairOffset(kind) || offset == PairOffset(kind) + 1) return kind;
  return kPromoKeyNumber;
}
// Holds because each pair starts at an odd offset; PairOffset has to keep it so.
bool IsFrom(int field) { return (field - KeyFieldOf(field)) % 2 == 1; }

// Declared ahead because the screen's constructor needs the table, while the table's handlers need
// the screen type.
const FieldBindings& Table();

struct PromoRepScreen : SubForm {
  PromoRepScreen() : SubForm(Table()) {}
  FileSet files;  // ZORPPDD, ZORPPHD, ZORPROD, ZORPPCU, ZORCUST
  int kinds[2] = {kPromoKeyNumber, kPromoKeyNumber};  // sort, rank
  PromoReportRun run;
};

// A reference, so that KeyChanged can assign through it. Anything but kFieldSort selects the rank
// entry.
int& KindOf(PromoRepScreen* s, int keyField) { return s->kinds[keyField == kFieldSort ? 0 : 1]; }

// Redraws a range field, with its marker when it is empty.
void RangeShow(TagForm* form, int field) {
  if (PkFieldText(form->fields, field).empty())
    FieldShowText(form, IsFrom(field) ? "FIRST" : "LAST ", field);
  else
    PkFieldRedisplay(form->fields, field);
}

// Only the pair of the key's kind is shown of its eight range fields.
void KeyRangeShow(TagForm* form, int keyField, int kind) {
  for (int n = keyField + 1; n <= keyField + kRangeFields; ++n) PkFieldShow(form->fields, n, false);
  const int from = keyField + PairOffset(kind);
  for (int n : {from, from + 1}) {
    PkFieldShow(form->fields, n, true);
    RangeShow(form, n);
  }
}

int32_t KeyChanged(TagForm* form) {
  PromoRepScreen* s = PkController<PromoRepScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const int kind = PromoKeyKindOfChoice(PkChoiceGet(form->fields, field) - 1);
  if (kind != KindOf(s, field)) {
    KindOf(s, field) = kind;
    KeyRangeShow(form, field, kind);
  }
  return kPkGoOn;
}

void NumberAlign(FieldTableEntry* fields, int field) {
  char aligned[16] = {};
  // Typing 42 leaves eight blanks and 42, the ten-character key form of a promotion number.
  std::snprintf(aligned, sizeof aligned, "%10s", PkFieldText(fields, field).c_str());
  PkFieldSet(fields, field, aligned);
  PkFieldRedisplay(fields, field);
}

int32_t NumberRange(TagForm* form) {
  const int field = PkFieldCurrent(form);
  if (PkFieldText(form->fields, field).empty())
    RangeShow(form, field);
  else
    NumberAlign(form->fields, field);
  return kPkGoOn;
}

int32_t DateRange(TagForm* form) {
  const int field = PkFieldCurrent(form);
  if (PkFieldText(form->fields, field).empty()) {
    RangeShow(form, field);
    return kPkGoOn;
  }
  // A zero date is taken as invalid and keeps the user in the field; an empty field has already
  // passed above.
  if (PkFieldDate(form->fields, field) == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t Lookup(TagForm* form) {
  PromoRepScreen* s = PkController<PromoRepScreen>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  // KindOfOffset would take a key field for a number field, so both are turned away first.
  if (field == kFieldSort || field == kFieldRank) return kPkStay;
  const int kind = KindOfOffset(field - KeyFieldOf(field));
  const std::string start = PkFieldText(form->fields, field);
  if (kind == kPromoKeyNumber) {
    PromoHeaderRec chosen{};
    if (!FlyPromotions(start.c_str(), 1, s->files[kPromoRepHeaders], &chosen, 4, 9, 13, 62, nullptr)) return kPkStay;
    PkFieldSet(form->fields, field, FieldTextOf(chosen.number, sizeof chosen.number).c_str());
    NumberAlign(form->fields, field);
    return kPkAccepted;
  }
  if (kind == kPromoKeyProduct) {
    TagProduct chosen{};
    if (!FlyProducts(start.c_str(), 1, s->files[kPromoRepProducts], &chosen, 4, 9, 13, 62, nullptr, 0)) return kPkStay;
    PkFieldSet(form->fields, field, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
    PkFieldRedisplay(form->fields, field);
    return kPkAccepted;
  }
  return kPkStay;
}

// Reads just the pair of the key's current kind, so text left in a hidden range does not reach the
// selection. False when PromoSelectionSet turns the pair down.
bool SelectionOf(PromoRepScreen* s, int keyField, PromoReportSelection* out) {
  const int kind = KindOf(s, keyField);
  const int from = keyField + PairOffset(kind);
  return PromoSelectionSet(out, kind, PkFieldText(s->Fields(), from).c_str(),
                           PkFieldText(s->Fields(), from + 1).c_str());
}

int32_t Accept(TagForm* form) {
  PromoRepScreen* s = PkController<PromoRepScreen>(form);
  if (!s) return kPkStay;
  // Both selections must be accepted before the form ends; if the sort range is refused, the rank
  // range is not tried until the next attempt.
  if (!SelectionOf(s, kFieldSort, &s->run.sort) || !SelectionOf(s, kFieldRank, &s->run.rank)) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkEnd;
}

int32_t Start(TagForm* form) {
  PromoRepScreen* s = PkController<PromoRepScreen>(form);
  if (!s) return kPkEnd;
  KeyRangeShow(form, kFieldSort, s->kinds[0]);
  KeyRangeShow(form, kFieldRank, s->kinds[1]);
  return kPkGoOn;
}

// The two key fields are as wide as their choice list with its marker.
const char* KeyFormat() {
  static char format[8] = {};
  // The list is 52 characters with its leading marker, so the format becomes %52sm, which fits the
  // 8 bytes. The buffer is static because the pointer outlives the call.
  if (!format[0]) std::snprintf(format, sizeof format, "%%%dsm", static_cast<int>(std::strlen(kChoiceList)));
  return format;
}

FieldBindings Bindings() {
  FieldBindings t;
  for (int key : {kFieldSort, kFieldRank}) {
    t.push_back(FieldUnbound(key, KeyFormat()).Choices(kChoiceList).OnExit(&KeyChanged));
    for (int offset = 1; offset <= kRangeFields; ++offset) {
      const int kind = KindOfOffset(offset);
      FieldBinding b = FieldUnbound(key + offset, kind == kPromoKeyNumber    ? "%-10sC"
                                                  : kind == kPromoKeyProduct ? "%-14sC"
                                                                             : "nn/nn/nn");
      if (kind == kPromoKeyNumber) b.OnExit(&NumberRange);
      else if (kind == kPromoKeyProduct) b.OnExit(offset % 2 ? &FieldShowFirst : &FieldShowLast);
      else b.OnExit(&DateRange);
      // Number ranges show first; the others wait for their key.
      if (kind != kPromoKeyNumber) b.mode = kPkModeHidden;
      t.push_back(b);
    }
  }
  return t;
}

const FieldBindings& Table() {
  static const FieldBindings table = Bindings();
  return table;
}

}  // namespace

const FieldBindings& PromoReportFieldTable() { return Table(); }

int PromoPriceReportTo(int (*starter)(TagRepInfo*, void*), void* argument) {
  PromoRepScreen screen;
  // The order of this list has to match the slots the handles are fetched by, such as
  // kPromoRepHeaders for the second entry.
  if (screen.files.Open({FileSetEntry(kPromoDetailFile, 0), FileSetEntry(kPromoHeaderFile, 0),
                         FileSetEntry(kProductFile, 0), FileSetEntry(kPromoCustomerFile, 0),
                         FileSetEntry(kCustomerFile, 0)}) != 0)
    return 0;
  // 14 rows by 66 columns from row 6, column 14.
  if (!screen.Open(kFieldSort, kColorsEntry, 6, 14, 19, 79, kPromoReportScreenName)) return 0;
  ScreenKeysInit(&screen.form.keys, kKeysLookup, 0);
  ScreenKeyBind(&screen.form.keys, kPkKeyF5, &Lookup);
  ScreenKeyBind(&screen.form.keys, kPkKeyF10, &Accept);
  PkKeyFinish(&screen.form.keys);
  screen.form.startRoutine = &Start;
  screen.form.leaveRoutine = &ScreenLeaveRoutine;
  // A nonzero result skips the print but still returns 1: the return value tells whether the
  // screen opened, not whether a report was made.
  if (screen.RunAndClose()) return 1;
  screen.run.starter = starter;
  screen.run.starterArgument = argument;
  int16_t handles[kPromoRepFiles];
  // PromoReportPrint takes a plain handle array; the screen that holds the files stays alive until
  // after that call.
  for (int i = 0; i < kPromoRepFiles; ++i) handles[i] = screen.files[i];
  PromoReportPrint(&screen.run, handles);
  return 1;
}

int PromoPriceReport(int) { return PromoPriceReportTo(nullptr, nullptr); }
