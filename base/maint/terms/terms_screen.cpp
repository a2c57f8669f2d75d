/*
 * Edits one terms code, whose kind, net days or day of month, decides which day texts are accepted
 * and which fields are open. Days are text on the screen and numbers in the record: Show turns
 * them into text through DayText, and Collect turns them back. DayCheck runs both when a day field
 * is left and again in Collect, so a field that was never visited is checked too.
 */
#include "maint/terms/terms_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "lookups/flymaster.h"
#include "panelkit/text.h"

namespace {

constexpr int kEntityTerms = 14;
constexpr int kChoiceNetDays = 1;
// The highest day kept as a number in day-of-month terms. Collect's own test for 30 and up has to
// agree with it.
constexpr int kLastValidDay = 29;

// The codes stand in the order of the choices in the field table, so Net Days is choice 1, as
// kChoiceNetDays expects.
constexpr char kKindCodes[] = {kTermsNetDays, kTermsDayOfMonth, 0};

TermsScreen* Of(TagForm* form) { return PkController<TermsScreen>(form); }
int32_t SwitchRoutine(TagForm* form) { return Of(form) ? Of(form)->FieldSwitch() : kPkStay; }
int32_t DayRoutine(TagForm* form) { return Of(form) ? Of(form)->DayExit() : kPkStay; }

// Days are text ("L" the last day of the month): the screen shows and takes
// them itself.
FieldBindings TermsBindings() {
  using K = FieldKind;
  return {
      FieldBind(kTermsFieldCode, K::kCode, FIELD_AT(TermsRec, code), "%-5sC", 1, 128).Dict(1),
      FieldBind(kTermsFieldDescription, K::kText, FIELD_AT(TermsRec, description), "%-17s").Dict(2),
      FieldBind(kTermsFieldKind, K::kOption, FIELD_AT(TermsRec, kind), "%-14sm")
          .Choices("\x01Net Days,Day of Month", kKindCodes)
          .Dict(3)
          .OnExit(&SwitchRoutine),
      FieldBind(kTermsFieldPercent, K::kFloat, FIELD_AT(TermsRec, discountPercent), "%6.3fu").Dict(5),
      FieldUnbound(kTermsFieldDiscountDay, "%-3sC").OnExit(&DayRoutine),
      FieldUnbound(kTermsFieldNetDay, "%-3sC").OnExit(&DayRoutine),
      FieldUnbound(kTermsFieldCutOff, "%-3sC").OnExit(&DayRoutine),
      FieldBind(kTermsFieldNextMonth, K::kYesNo, FIELD_AT(TermsRec, nextMonth), "%-3sm")
          .Choices("\x01Yes,No")
          .Dict(4),
  };
}

MaintFrame::Settings TermsSettings() {
  MaintFrame::Settings s;
  s.file = kTermsFile;
  s.recordLength = sizeof(TermsRec);
  s.codeLength = sizeof(TermsRec::code);
  s.padCode = true;
  s.menuCommand = 133;
  s.menuRight = true;
  s.commandRightWithCaller = true;
  s.deleteRight = kRightDeleteTerms;
  s.addRight = kRightAddTerms;
  s.changeRight = kRightChangeTerms;
  s.deleteQuestion = kMsgTermsDeleteQuestion;
  s.emptyCodeMessage = kMsgTermsCodeMissing;
  s.conflictField = kTermsFieldNetDay;
  s.entity = kEntityTerms;
  s.colorsKind = 2;
  s.top = 3;
  s.left = 15;
  s.bottom = 13;
  s.right = 64;
  s.resource = "RSEditTermsCode";
  s.bindings = &TermsFieldTable();
  return s;
}

// The inverse of the conversion in Collect: kTermsLastDay becomes "L", 10 becomes "10" and 0
// becomes "0".
std::string DayText(int16_t day) { return day == kTermsLastDay ? std::string("L") : std::to_string(day); }

}  // namespace

TermsScreen::TermsScreen() : MaintFrame(TermsSettings()) {}

void TermsScreen::Defaults(uint8_t* record) {
  MaintFrame::Defaults(record);
  auto* r = reinterpret_cast<TermsRec*>(record);
  r->kind = kTermsNetDays;
  r->nextMonth = 'N';
}

void TermsScreen::Show() {
  TermsRec& r = Rec();
  // A caller's new record (F8 on a terms field) comes with its code only: it
  // starts as the screen's own new records do, in net days, rather than in
  // no kind at all, whose day fields nothing could fill.
  if (r.kind != kTermsNetDays && r.kind != kTermsDayOfMonth) {
    r.kind = kTermsNetDays;
    if (r.nextMonth != 'Y') r.nextMonth = 'N';
  }
  FieldTableEntry* f = Fields();
  ShowFields(f, TermsFieldTable(), &r);
  PkFieldSet(f, kTermsFieldDiscountDay, DayText(r.discountDays).c_str());
  PkFieldSet(f, kTermsFieldNetDay, DayText(r.netDays).c_str());
  PkFieldSet(f, kTermsFieldCutOff, DayText(r.cutOffDay).c_str());
  PkFieldRedisplay(f, 0);
  // Comes after the fields are filled, because it reads the kind from the screen and not from the
  // record.
  FieldSwitch();
}

// Net days have no use for a cut-off day or the next-month flag, so both are protected;
// day-of-month terms open them again. It runs when the kind field is left and after each Show.
int32_t TermsScreen::FieldSwitch() {
  const bool netDays = PkChoiceGet(Fields(), kTermsFieldKind) == kChoiceNetDays;
  for (int n : {kTermsFieldCutOff, kTermsFieldNextMonth})
    PkFieldState(Fields(), n, netDays ? kPkStateProtected : kPkStateOpen);
  return kPkGoOn;
}

int32_t TermsScreen::DayExit() { return DayCheck(PkFieldCurrent(&form)); }

// A day is digits, or "L" for the last day of the month. A sign or other
// punctuation is refused as a letter is: the due-date rule takes no
// negative day.
int32_t TermsScreen::DayCheck(int field) {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  // An empty text has no character to fail the test, so it counts as digits and is dealt with by
  // kind below.
  bool digitsOnly = true;
  for (char c : text) digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(c));
  // Net days are a plain count: empty, 0 and 45 all pass, while "L" is refused because a count has
  // no last day.
  if (PkChoiceGet(f, kTermsFieldKind) == kChoiceNetDays) {
    if (!digitsOnly) {
      MsgShow(kMsgTermsDayNotNumber, 1);
      return kPkStay;
    }
    return kPkGoOn;
  }
  // Only the first character is looked at, here and in Collect, so a text that merely begins with
  // L also means the last day.
  if (!text.empty() && (text[0] == 'L' || text[0] == 'l')) return kPkGoOn;
  if (!digitsOnly) {
    MsgShow(kMsgTermsDayNotNumber, 1);
    return kPkStay;
  }
  const long day = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
  // Not all months have a day 30 or 31, so 31 is rewritten as "L" in the field, while 29 stays a
  // number.
  if (day > kLastValidDay) {
    PkFieldSet(f, field, "L");
    PkFieldRedisplay(f, field);
    return kPkGoOn;
  }
  // A day of the month must be given: 0 and an empty field both end up here as 0 and are refused.
  if (day != 0) return kPkGoOn;
  MsgShow(kMsgTermsDayMissing, 1);
  return kPkStay;
}

int32_t TermsScreen::Collect() {
  FieldTableEntry* f = Fields();
  // All three days are checked before anything is written, so a refusal leaves the record as it
  // was. The cut-off day is included even when net days protect it.
  for (int n : {kTermsFieldDiscountDay, kTermsFieldNetDay, kTermsFieldCutOff}) {
    if (DayCheck(n) != kPkGoOn) {
      PkFieldCursor(f, n);
      return kPkCursorPlaced;
    }
  }
  TermsRec& r = Rec();
  // Must come before the days are converted, since the conversion looks at r.kind.
  CollectFields(f, TermsFieldTable(), &r);
  auto day = [&](int field) -> int16_t {
    const std::string text = PkFieldText(f, field);
    if (!text.empty() && (text[0] == 'L' || text[0] == 'l')) return kTermsLastDay;
    // Digits only (checked above); a long run of them still fits.
    const long n = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
    if (r.kind == kTermsDayOfMonth && n >= 30) return kTermsLastDay;
    // A count of 40000 is stored as 32767 instead of wrapping to a negative number.
    return static_cast<int16_t>(std::min<long>(n, INT16_MAX));
  };
  r.discountDays = day(kTermsFieldDiscountDay);
  r.netDays = day(kTermsFieldNetDay);
  r.cutOffDay = day(kTermsFieldCutOff);
  return 0;
}

bool TermsScreen::PickList(const char* text) {
  return FlyTerms(text, 0, FileHandle(), Record(), 5, 10, 10, 58, nullptr);
}

// F5 on any field lists the terms at the code's text.
int32_t TermsScreen::FieldLookup(int) {
  if (!PickList(PkFieldText(Fields(), kTermsFieldCode).c_str())) return kPkStay;
  // The pick was read into the screen's own record, so the state around it has to follow: it is no
  // longer new, the fields are filled again, and F6 is on only if the right to delete is held.
  Remember();
  newRecord_ = false;
  Show();
  PkKeyEnable(&form.keys, kPkKeyF6, deleteRight_.Holds());
  return kPkAccepted;
}

const FieldBindings& TermsFieldTable() {
  static const FieldBindings table = TermsBindings();
  return table;
}

int32_t EditTermsCode(TagLookUp* caller) {
  TermsScreen screen;
  const int32_t result = screen.Run(caller);
  return caller && caller->data ? result : screen.form.lastKey;
}
