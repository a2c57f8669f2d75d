// The selection screen of the automatic purchase orders and the choice
// fields the list and the selection build from option tables.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "inventory/autopo_internal.h"
#include "inventory/autopo_screen.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "panelkit/text.h"
#include "records/product_record.h"

// ---- Choice fields ------------------------------------------------------------------

struct OptionField {
  // Together with number this names the field the choices belong to. The table is not owned and
  // must outlive the OptionField.
  FieldTableEntry* table = nullptr;
  int number = 0;
  // Kept in the order of the choices: entry i is choice i + 1.
  std::vector<OptionEntry> entries;
  std::string choices;  // byte 1, then the texts joined by commas
  std::string codes;    // the letters in order
  char picture[16] = {};
};

// Turns an option table into a choice field: finds the entry by number, joins the texts, collects
// the letters and sets the field's width. Null comes back for a missing table, an empty option
// list or an unknown number. The caller owns the result and must keep it while the table is in
// use, because the entry points into it.
OptionField* OptionFieldBuild(FieldTableEntry* table, int number, const OptionEntry* options) {
  if (!table || !options || !options[0].code) return nullptr;
  FieldTableEntry* entry = nullptr;
  // The table ends at the entry with number 0, which is why the tables are declared one entry
  // longer than their fields.
  for (FieldTableEntry* e = table; e->number; ++e)
    if (e->number == number) entry = e;
  if (!entry) return nullptr;
  auto* f = new OptionField;
  f->table = table;
  f->number = number;
  f->choices.assign(1, '\x01');
  size_t widest = 0;
  for (const OptionEntry* o = options; o->code; ++o) {
    f->entries.push_back(*o);
    if (f->entries.size() > 1) f->choices.push_back(',');
    f->choices.append(o->text);
    f->codes.push_back(o->code);
    widest = std::max(widest, std::strlen(o->text));
  }
  // The picture is as wide as the longest text: "Product Code" has 12 letters and "Vendor Code"
  // 11, which gives "%-12s". It replaces the format FieldMake was given.
  std::snprintf(f->picture, sizeof f->picture, "%%-%zus", widest);
  std::snprintf(entry->format, sizeof entry->format, "%s", f->picture);
  // Taken after the last append, since a growing string may move its text and leave the pointer
  // behind.
  entry->choices = f->choices.c_str();
  return f;
}

// Called from the start routines of the forms. A null field is passed over, as in the other
// functions here.
void OptionFieldKeys(OptionField* field) {
  if (field) PkFieldChoiceKeys(field->table, field->number, field->codes.c_str());
}

// Returns the position of the value, counted from 1, or 0 if no option has it; the field then
// keeps the choice it had. In kSortOptions, kAutoPoSortVendor gives 2.
int OptionFieldSetValue(OptionField* field, int32_t value) {
  if (!field) return 0;
  for (size_t i = 0; i < field->entries.size(); ++i) {
    if (field->entries[i].value != value) continue;
    PkChoiceSet(field->table, field->number, static_cast<int>(i) + 1);
    return static_cast<int>(i) + 1;
  }
  return 0;
}

// The reverse of OptionFieldSetValue. A choice outside the list counts as the first option, so
// callers get a value from the table unless the field is null or has no entries, which gives 0.
int32_t OptionFieldValue(const OptionField* field) {
  if (!field || field->entries.empty()) return 0;
  const int choice = PkChoiceGet(field->table, field->number);
  return choice >= 1 && choice <= static_cast<int>(field->entries.size()) ? field->entries[choice - 1].value
                                                                          : field->entries[0].value;
}

void OptionFieldFree(OptionField* field) { delete field; }

// Makes a string of a fixed-width record field. The width bounds the search for the end, as a full
// field need not have a zero byte; blanks at the end are dropped, so "AB10  " becomes "AB10" and
// an all-blank field is empty.
std::string PoAutoText(const char* field, int width) {
  std::string out(field, strnlen(field, width));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// The six from/to pairs must stay together and in the order of kSelectBy, because First works out
// their numbers and PoAutoSelPick tests them as one range.
enum SelField {
  kSBasis = 1, kSBy, kSProductFrom, kSProductTo, kSDescFrom, kSDescTo, kSDeptFrom, kSDeptTo, kSBinFrom, kSBinTo,
  kSVendorFrom, kSVendorTo, kSWarehouseFrom, kSWarehouseTo, kSDemand, kSOnOrder, kSGroup
};
// Pairs of range fields, one for each way to select in kSelectBy.
constexpr int kPairs = 6;

constexpr OptionEntry kBasis[] = {{'A', "Advised", kAutoPoAdvised}, {'R', "Reorder Units", kAutoPoReorderUnits}, {}};
// The values double as pair numbers: they index kPairRow and go into First.
constexpr OptionEntry kSelectBy[] = {{'N', "Product Number", kAutoPoByProduct},
                                     {'D', "Description", kAutoPoByDescription},
                                     {'G', "G/L Department", kAutoPoByDepartment},
                                     {'B', "Bin", kAutoPoByBin},
                                     {'V', "Vendor", kAutoPoByVendor},
                                     {'W', "Warehouse", kAutoPoByWarehouse},
                                     {}};
constexpr OptionEntry kYesNo[] = {{'Y', "Yes", 1}, {'N', "No", 0}, {}};
constexpr OptionEntry kGroupBy[] = {{'V', "Vendor", kAutoPoOrderPerVendor}, {'P', "Product", kAutoPoOrderPerProduct}, {}};

// Where the label of each pair goes: its "from" row (its "to" row follows).
constexpr int kPairRow[kPairs] = {4, 4, 4, 4, 6, 6};
constexpr int kLabelColumn = 2;

// The state of one run of the selection screen. The routines write into the session's own
// selection as fields are left, so nothing has to be copied back at the end.
struct SelScreen : PkFormController {
  PoAutoBlock* block = nullptr;
  TagForm form{};
  FieldTableEntry fields[kSGroup + 1]{};
  OptionField* basis = nullptr;
  OptionField* by = nullptr;
  OptionField* demand = nullptr;
  OptionField* onOrder = nullptr;
  OptionField* group = nullptr;
  std::unique_ptr<AutoLookupActiveProd> products;
  bool accepted = false;

  ~SelScreen() override { Free(); }
  AutoPoSelection& S() { return block->session->selection; }
  // Sets each pointer to null after freeing it, so that the call at the end of PoAutoSelScreen and
  // the one from the destructor do not free twice.
  void Free() {
    for (OptionField** f : {&basis, &by, &demand, &onOrder, &group}) {
      OptionFieldFree(*f);
      *f = nullptr;
    }
  }
  // Anything outside 0 to 5 becomes 0, the product pair, which keeps First and kPairRow within
  // their bounds.
  int32_t By() const {
    const int32_t v = OptionFieldValue(by);
    return v >= 0 && v < kPairs ? v : 0;
  }
  // The number of a pair's "from" field; "to" is the next one. For the vendor pair, 4, it gives 3
  // + 2 * 4 = 11, which is kSVendorFrom.
  static int First(int32_t selectBy) { return kSProductFrom + 2 * selectBy; }

  // Only the chosen pair is shown, with the labels beside it.
  void PairShow(int32_t selectBy) {
    for (int p = 0; p < kPairs; ++p) {
      PkFieldShow(fields, First(p), p == selectBy);
      PkFieldShow(fields, First(p) + 1, p == selectBy);
    }
    // The labels move between rows 4 and 6 with the pair, so all four places are blanked before
    // the new ones are written. The vendor pair gets "From:" on row 6 and "To:" on row 7.
    for (int row : {4, 5, 6, 7}) PkWindowWrite(&form.window, row, kLabelColumn, -1, "     ");
    PkWindowWrite(&form.window, kPairRow[selectBy], kLabelColumn, -1, "From:");
    PkWindowWrite(&form.window, kPairRow[selectBy] + 1, kLabelColumn, -1, "To:  ");
  }
  // With reorder units the switches mean nothing: No, and protected.
  void SwitchesShow() {
    const bool advised = S().orderBasis != kAutoPoReorderUnits;
    OptionFieldSetValue(demand, advised ? S().countBackOrders : 0);
    OptionFieldSetValue(onOrder, advised ? S().countOnOrder : 0);
    PkFieldState(fields, kSDemand, advised ? kPkStateOpen : kPkStateProtected);
    PkFieldState(fields, kSOnOrder, advised ? kPkStateOpen : kPkStateProtected);
  }
  // Takes the chosen pair alone, each end cut to 40 characters. Text in the other pairs does not
  // reach the selection.
  void FiltersTake() {
    const int first = First(By());
    PkTextCopy(S().filterFrom, sizeof S().filterFrom, PkFieldText(fields, first).substr(0, 40).c_str());
    PkTextCopy(S().filterTo, sizeof S().filterTo, PkFieldText(fields, first + 1).substr(0, 40).c_str());
  }
};

SelScreen* Of(TagForm* form) { return PkController<SelScreen>(form); }

// Fills the screen from the selection. The way to select must be set before By is called, because
// By reads it back from the field and decides which pair gets the filters.
void PoAutoSelShow(SelScreen* s) {
  const AutoPoSelection& a = s->S();
  OptionFieldSetValue(s->basis, a.orderBasis);
  OptionFieldSetValue(s->by, a.selectBy);
  const int32_t by = s->By();
  s->PairShow(by);
  PkFieldSet(s->fields, SelScreen::First(by), a.filterFrom);
  PkFieldSet(s->fields, SelScreen::First(by) + 1, a.filterTo);
  s->SwitchesShow();
  OptionFieldSetValue(s->group, a.groupBy);
  PkFieldRedisplay(s->fields, 0);
}

// The choice keys are set here, when the form starts, and then the fields are filled.
int32_t SelStart(TagForm* form) {
  SelScreen* s = Of(form);
  if (!s) return kPkEnd;
  for (OptionField* f : {s->basis, s->by, s->demand, s->onOrder, s->group}) OptionFieldKeys(f);
  PoAutoSelShow(s);
  return kPkGoOn;
}

// The basis decides whether the two switches are open, so they are shown again at once.
int32_t BasisExit(TagForm* form) {
  SelScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->S().orderBasis = OptionFieldValue(s->basis);
  s->SwitchesShow();
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

// Another way to select changes the pair, and the filters are taken over again from the fields now
// shown; otherwise the selection would hold, say, a product range for vendors.
int32_t ByExit(TagForm* form) {
  SelScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->S().selectBy = s->By();
  s->PairShow(s->By());
  s->FiltersTake();
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

int32_t RangeExit(TagForm* form) {
  SelScreen* s = Of(form);
  if (s) s->FiltersTake();
  return kPkGoOn;
}

int32_t SwitchExit(TagForm* form) {
  SelScreen* s = Of(form);
  // With reorder units the fields show a No that was not chosen, and storing it would lose the
  // real switches.
  if (!s || s->S().orderBasis == kAutoPoReorderUnits) return kPkGoOn;
  s->S().countBackOrders = OptionFieldValue(s->demand) != 0 ? 1 : 0;
  s->S().countOnOrder = OptionFieldValue(s->onOrder) != 0 ? 1 : 0;
  return kPkGoOn;
}

int32_t GroupExit(TagForm* form) {
  SelScreen* s = Of(form);
  if (s) s->S().groupBy = OptionFieldValue(s->group);
  return kPkGoOn;
}

// F5 lists products whatever the pair is: AutoPoGetFilterByValue takes from the picked product the
// value that fits the way of selecting, so a vendor range can be filled by pointing at a product.
int32_t PoAutoSelPick(TagForm* form) {
  SelScreen* s = Of(form);
  const int field = s ? PkFieldCurrent(form) : 0;
  // From kSProductFrom to kSWarehouseTo, 3 to 14, are the range fields; elsewhere, and with no
  // screen, where field is 0, the key does nothing.
  if (field < kSProductFrom || field > kSWarehouseTo) return kPkStay;
  TagProduct product{};
  const std::string start = PkFieldText(s->fields, field);
  if (!FlyProducts(start.c_str(), 0, s->block->session->handles[kAutoPoProduct], &product, 4, 20, 10, 58, nullptr, 1))
    return kPkStay;
  char value[kAutoPoFilterSize] = {};
  AutoPoGetFilterByValue(s->S(), product, value, sizeof value);
  PkFieldSet(s->fields, field, value);
  PkFieldRedisplay(s->fields, field);
  // A value set by the program is stored as a typed one would be, through RangeExit.
  return RangeExit(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

// F10: reads all the choices and the range again, because the field under the cursor may not have
// gone through its exit routine yet. Only a range in order ends the screen with accepted set.
int32_t PoAutoSelAccept(TagForm* form) {
  SelScreen* s = Of(form);
  if (!s) return kPkStay;
  AutoPoSelection& a = s->S();
  a.orderBasis = OptionFieldValue(s->basis);
  a.selectBy = s->By();
  s->FiltersTake();
  // The switches are read only for the advised basis, for the same reason as in SwitchExit.
  if (a.orderBasis == kAutoPoAdvised) {
    a.countBackOrders = OptionFieldValue(s->demand) != 0 ? 1 : 0;
    a.countOnOrder = OptionFieldValue(s->onOrder) != 0 ? 1 : 0;
  }
  a.groupBy = OptionFieldValue(s->group);
  // The ends are compared as text, and only if both are filled: from "M200" to "C100" is refused,
  // while "M200" with no end passes.
  if (a.filterFrom[0] && a.filterTo[0] && std::strcmp(a.filterFrom, a.filterTo) > 0) {
    MsgShow(kMsgPoAutoRange, kMsgOwnHelp);
    // The cursor goes to the "from" field of the pair in use, and the return value tells the form
    // that it has been placed.
    PkFieldCursor(s->fields, SelScreen::First(a.selectBy));
    return kPkCursorPlaced;
  }
  s->accepted = true;
  return kPkEnd;
}

void SelTable(FieldTableEntry* f) {
  f[0] = FieldMake(kSBasis, 0, 0, "%-13s", 1257, kPkOptNoLookup);
  f[0].exitRoutine = &BasisExit;
  f[1] = FieldMake(kSBy, 0, 0, "%-14s", 1258, kPkOptNoLookup);
  f[1].exitRoutine = &ByExit;
  // One picture per pair, in the order of the pairs.
  static const char* const kRangePictures[kPairs] = {"%-14sC", "%-30s", "%-5s", "%-8s", "%-10sC", "%-3sC"};
  for (int p = 0; p < kPairs; ++p) {
    for (int side = 0; side < 2; ++side) {
      // The index is the field number minus one: for p = 4 and side 1 it is f[11], and the number
      // is 3 + 8 + 1 = 12, kSVendorTo.
      FieldTableEntry& e = f[2 + 2 * p + side];
      e = FieldMake(kSProductFrom + 2 * p + side, 0, 0, kRangePictures[p], side ? 1260 : 1259);
      e.exitRoutine = &RangeExit;
    }
  }
  // The twelve range fields take f[2] to f[13], so the remaining ones go on at 14.
  f[14] = FieldMake(kSDemand, 0, 0, "%-3s", 1261, kPkOptNoLookup);
  f[14].exitRoutine = &SwitchExit;
  f[15] = FieldMake(kSOnOrder, 0, 0, "%-3s", 1262, kPkOptNoLookup);
  f[15].exitRoutine = &SwitchExit;
  f[16] = FieldMake(kSGroup, 0, 0, "%-7s", 1263, kPkOptNoLookup);
  f[16].exitRoutine = &GroupExit;
}

}  // namespace

// One entry more than there are fields; it stays zeroed and ends the table.
std::vector<FieldTableEntry> PoAutoSelFields() {
  std::vector<FieldTableEntry> t(kSGroup + 1);
  SelTable(t.data());
  return t;
}

// Runs the selection screen over the block's session and returns 1 only if F10 accepted it.
// PoAutoSelect takes 0 as leaving with Esc, and a window that could not be set up gives 0 as well.
int PoAutoSelScreen(PoAutoBlock* block) {
  SelScreen s;
  s.block = block;
  SelTable(s.fields);
  s.basis = OptionFieldBuild(s.fields, kSBasis, kBasis);
  s.by = OptionFieldBuild(s.fields, kSBy, kSelectBy);
  s.demand = OptionFieldBuild(s.fields, kSDemand, kYesNo);
  s.onOrder = OptionFieldBuild(s.fields, kSOnOrder, kYesNo);
  s.group = OptionFieldBuild(s.fields, kSGroup, kGroupBy);
  // A choice field that cannot be had ends the screen as Esc would.
  if (!s.basis || !s.by || !s.demand || !s.onOrder || !s.group) return 0;
  // One lookup serves both ends of the product range. It belongs to the screen state, so it is
  // still there while the form runs.
  s.products = std::make_unique<AutoLookupActiveProd>(block->session->handles[kAutoPoProduct]);
  s.fields[kSProductFrom - 1].lookup = s.products.get();
  s.fields[kSProductTo - 1].lookup = s.products.get();
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  bool shown = false;
  const int* w = kPoAutoSelWindow;
  if (PkTemplateLoad(&form, s.fields, kSBasis)) {
    ScreenColorsGet(form.window.colors, kColorsSubEntry);
    if (PkWindowOpen(&form.window, w[0], w[1], w[2], w[3], kPkFrameDouble, 1, 32,
                     " Automatic Purchase Order Selection ") == 0) {
      shown = true;
      std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kPoAutoSelLayout);
      if (PkWindowPrepare(&form.window) == 0) {
        ScreenKeysInit(&form.keys, kKeysLookup, 0);
        ScreenKeyBindChecked(&form.keys, kPkKeyF5, &PoAutoSelPick, false, false, nullptr);
        ScreenKeyBindChecked(&form.keys, kPkKeyF10, &PoAutoSelAccept, true, false, "Select");
        PkKeyFinish(&form.keys);
        form.startRoutine = &SelStart;
        PkFormRun(&form);
      }
    }
  }
  // Closes the window whenever it was opened, even if it could not be prepared.
  if (shown) PkWindowClose(&form.window);
  PkSessionEnd(&form);
  // The choices are freed only after the session has ended, as the field table points into them
  // until then.
  s.Free();
  return s.accepted ? 1 : 0;
}
