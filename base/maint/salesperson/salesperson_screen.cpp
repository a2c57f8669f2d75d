/*
 * Edits salesperson records on one screen and their amounts per period on a second one. The main
 * screen rests on MaintFrame and adds its defaults, two hand-converted numbers and the Shift+F3
 * key. That key saves the main record first, then opens the history on the same record buffer and
 * file handle, and afterwards refreshes the copy used to detect changes. Form callbacks are plain
 * functions that find their screen object through the form's controller.
 */
#include "maint/salesperson/salesperson_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kHistoryRoom = 64;

MaintFrame::Settings SalesPersonSettings() {
  MaintFrame::Settings s;
  s.file = kSalesPersonFile;
  s.recordLength = kSalesPersonRecordSize;
  s.codeLength = kSalesPersonCodeSize;
  s.padCode = true;
  s.menuCommand = kEditSalesPersonsCommand;
  s.commandRightWithCaller = true;
  s.deleteQuestion = kMsgSalesPersonDeleteQuestion;
  s.emptyCodeMessage = kMsgSalesPersonCodeMissing;
  s.entity = kEntitySalesPersons;
  s.keyMessage = kMsgSalesPersonKeys;
  s.top = 3;
  s.left = 10;
  s.bottom = 11;
  s.right = 69;
  s.resource = "RSEditSalesPerson";
  // Points at a function-local static, so the table outlives the settings and the screen.
  s.bindings = &SalesPersonFieldTable();
  return s;
}

// The code, name, three texts; the two numbers are rounded to what they show.
FieldBindings SalesPersonBindings() {
  using K = FieldKind;
  // Fields 6 and 7 are bound to no record member; Show and Collect move number99 and number107
  // themselves.
  return {
      FieldBind(1, K::kCode, FIELD_AT(SalesPersonRec, code), "%-5sC", 1, 128).Dict(1),
      FieldBind(2, K::kText, FIELD_AT(SalesPersonRec, name), "%-40s", 1, 144).Dict(2),
      FieldBind(3, K::kText, FIELD_AT(SalesPersonRec, text531), "%-40s", 1, 144),
      FieldBind(4, K::kText, FIELD_AT(SalesPersonRec, text47), "%-11s", 1, 144).Dict(3),
      FieldBind(5, K::kText, FIELD_AT(SalesPersonRec, text59), "%-36s", 1, 144).Dict(4),
      FieldUnbound(6, "%12.3f", 1, 144),
      FieldUnbound(7, "%12.2f", 1, 144),
  };
}

// Rounds before printing, with the same routine that rounds values for storage: 12.3456 at 3
// decimals is shown as 12.346.
void SetDecimals(FieldTableEntry* fields, int number, double value, int decimals) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, PkRound(value, decimals));
  PkFieldSet(fields, number, text);
}

SalesPersonScreen* Of(TagForm* form) { return PkController<SalesPersonScreen>(form); }
int32_t HistoryKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->HistoryKey() : kPkStay; }

// A form without a controller lets the field routines go on, while a save request stays on the
// form.
SalesPersonHistoryScreen* History(TagForm* form) { return PkController<SalesPersonHistoryScreen>(form); }
int32_t HistoryStart(TagForm* form) { return History(form) ? History(form)->Start() : kPkGoOn; }
int32_t HistoryEntry(TagForm* form) { return History(form) ? History(form)->AmountEntry() : kPkGoOn; }
int32_t HistoryExit(TagForm* form) { return History(form) ? History(form)->AmountExit() : kPkGoOn; }
int32_t HistorySave(TagForm* form) { return History(form) ? History(form)->Save() : kPkStay; }

// Missing shared state counts as not being in a transaction command, which leaves the history key
// available.
bool InTransactionCommand() {
  const SharedState* st = SharedStateGet();
  return st && st->inTransactionCommand != 0;
}

}  // namespace

const FieldBindings& SalesPersonFieldTable() {
  static const FieldBindings table = SalesPersonBindings();
  return table;
}

SalesPersonScreen::SalesPersonScreen() : MaintFrame(SalesPersonSettings()) {}

// The base runs first, so the three flags set here survive whatever it writes.
void SalesPersonScreen::Defaults(uint8_t* record) {
  MaintFrame::Defaults(record);
  auto* p = reinterpret_cast<SalesPersonRec*>(record);
  p->flag1 = p->flag2 = p->flag3 = 'Y';
}

// Clearing first keeps an earlier opening's period count from surviving a read that fills nothing;
// failures are not reported.
void SalesPersonScreen::Opened() {
  periods_ = PeriodsRec{};
  PrefReadMode quiet;
  quiet.report = false;
  PrefRead(0, &periods_, quiet);
}

void SalesPersonScreen::MoreKeys() {
  if (InTransactionCommand())
    PkKeyUnbind(&form.keys, kPkKeyShiftF3);
  else
    PkKeyBind(&form.keys, kPkKeyShiftF3, &HistoryKeyRoutine);
}

// The two keys are disabled after the base start, so its own key setup cannot turn them on again.
int32_t SalesPersonScreen::Start() {
  const int32_t r = MaintFrame::Start();
  PkKeyEnable(&form.keys, kPkKeyF8, false);
  PkKeyEnable(&form.keys, kPkKeyF9, false);
  return r;
}

void SalesPersonScreen::Show() {
  const SalesPersonRec& p = Person();
  FieldTableEntry* f = Fields();
  ShowFields(f, SalesPersonFieldTable(), &p);
  SetDecimals(f, 6, p.number99, 3);
  SetDecimals(f, 7, p.number107, 2);
  PkFieldRedisplay(f, 0);
}

int32_t SalesPersonScreen::Collect() {
  SalesPersonRec& p = Person();
  const FieldTableEntry* f = Fields();
  CollectFields(f, SalesPersonFieldTable(), &p);
  // Stores the value at display precision, so the record holds what the field shows.
  p.number99 = PkRound(PkFieldNumber(f, 6), 3);
  p.number107 = PkRound(PkFieldNumber(f, 7), 2);
  return 0;
}

bool SalesPersonScreen::PickList(const char* text) {
  return FlySalesPersons(text, 0, FileHandle(), Record(), 6, 9, 8, 62, nullptr);
}

int32_t SalesPersonScreen::HistoryKey() {
  const int32_t saved = Save();
  // Any other result means the save did not finish, and the history is not opened over an unsaved
  // record.
  if (saved != kPkEnd && saved != kPkStartOver) return saved;
  const int32_t r = EditSalesPersonHistory(FileHandle(), &Person(), &periods_);
  // The history wrote the amounts itself: the copy a later save compares
  // with is the record as now on file, the form keeps what is in memory.
  std::vector<uint8_t> mine(Record(), Record() + kSalesPersonRecordSize);
  // The last byte stays zero, so the code is terminated whatever its length.
  char key[kSalesPersonCodeSize] = {};
  std::memcpy(key, Person().code, sizeof key - 1);
  // The file's version passes through the record buffer just long enough for Remember to take it;
  // the next line restores the edited record. If the read fails, the earlier comparison copy
  // stays.
  if (NxRead(nx::kOpGetEqual, FileHandle(), key, Record(), kSalesPersonRecordSize) == 0) Remember();
  std::memcpy(Record(), mine.data(), mine.size());
  return r;
}

// Keeps the pointers without owning them, so record and periods must outlive the screen. A null
// record makes Run return at once; null periods leave all periods open.
SalesPersonHistoryScreen::SalesPersonHistoryScreen(int16_t handle, SalesPersonRec* record, const PeriodsRec* periods)
    : handle_(handle), record_(record), periods_(periods) {}

// Amount fields are numbered column by column: the first amount field plus kSalesPersonPeriods
// plus 2 is column 1, row 2, which is second[2]. Numbers outside the amount range give null, so
// only callers that keep to the range may dereference the result.
double* SalesPersonHistoryScreen::Amount(int field) {
  if (field < kSPHistoryFirstAmount || field > kSPHistoryLastAmount) return nullptr;
  const int column = (field - kSPHistoryFirstAmount) / kSalesPersonPeriods;
  const int row = (field - kSPHistoryFirstAmount) % kSalesPersonPeriods;
  double* columns[4] = {record_->sales, record_->second, record_->salesNextYear, record_->secondNextYear};
  return &columns[column][row];
}

int32_t SalesPersonHistoryScreen::Run() {
  if (!record_) return 0;
  // One entry more than the room, zeroed, so a full table still ends with field number 0.
  fields_.assign(kHistoryRoom + 1, FieldTableEntry{});
  int count = 0;
  if (PkFieldTableSetup(fields_.data(), kSalesPersonHistoryDefinition,
                        int(fields_.size() * sizeof(FieldTableEntry)), &count) != 0)
    return 0;
  // Only amounts get the entry and exit routines. The loop skips the first two entries and stops
  // at the first number above the last amount, so it relies on the table being in number order.
  for (size_t i = 2; i < fields_.size() && fields_[i].number; ++i) {
    if (fields_[i].number > kSPHistoryLastAmount) break;
    fields_[i].entryRoutine = &HistoryEntry;
    fields_[i].exitRoutine = &HistoryExit;
  }
  form = TagForm{};
  // Set after the form is cleared and before it runs, because the callbacks reach this object
  // through it.
  form.controller = this;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, fields_.data(), kSPHistoryFirstAmount)) {
    PkSessionEnd(&form);
    return 0;
  }
  const int periods = periods_ ? periods_->periodCount : kSalesPersonPeriods;
  disabled_.reset();
  for (int j = 0; j < kSalesPersonPeriods; ++j) {
    // With a period count of 12, rows 0 to 11 stay editable and later rows are protected in all
    // four columns.
    if (j < periods) continue;
    disabled_[j] = true;
    for (int column = 0; column < 4; ++column)
      PkFieldState(fields_.data(), kSPHistoryFirstAmount + column * kSalesPersonPeriods + j, kPkStateProtected);
  }
  ScreenColorsGet(form.window.colors, 5);
  if (PkWindowOpen(&form.window, 2, 1, 21, 78, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", "RSEditSPHistory");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &HistorySave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &HistoryStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  const bool escaped = PkFormEscaped(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  // Escape returns kPkStay; leaving any other way returns kPkStartOver. Results of 0 above mean
  // the form never ran.
  return escaped ? kPkStay : kPkStartOver;
}

int32_t SalesPersonHistoryScreen::Start() {
  FieldTableEntry* f = fields_.data();
  PkFieldSet(f, 1, FieldTextOf(record_->code, sizeof record_->code).c_str());
  PkFieldSet(f, 2, FieldTextOf(record_->name, sizeof record_->name).c_str());
  for (int column = 0; column < 4; ++column) {
    double total = 0;
    for (int j = 0; j < kSalesPersonPeriods; ++j) {
      const int field = kSPHistoryFirstAmount + column * kSalesPersonPeriods + j;
      const double value = *Amount(field);
      // Sums the stored values, protected periods included, and rounds only the shown total.
      total += value;
      SetDecimals(f, field, value, 2);
    }
    SetDecimals(f, kSPHistoryFirstTotal + column, total, 2);
  }
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

// Remembers the amount before editing, so AmountExit can work out the difference.
int32_t SalesPersonHistoryScreen::AmountEntry() {
  kept_ = PkFieldNumber(fields_.data(), PkFieldCurrent(&form));
  return kPkGoOn;
}

int32_t SalesPersonHistoryScreen::AmountExit() {
  FieldTableEntry* f = fields_.data();
  const int field = PkFieldCurrent(&form);
  if (field < kSPHistoryFirstAmount || field > kSPHistoryLastAmount) return kPkGoOn;
  const double now = PkFieldNumber(f, field);
  if (PkEqual(now, kept_)) return kPkGoOn;
  const int total = kSPHistoryFirstTotal + (field - kSPHistoryFirstAmount) / kSalesPersonPeriods;
  // Adjusts the column total by the change alone: total 500.00, old amount 100.00 and new amount
  // 120.00 give 520.00.
  SetDecimals(f, total, PkFieldNumber(f, total) - kept_ + now, 2);
  // Moves the base value along, so a second exit without a new entry does not add the same change
  // twice.
  kept_ = now;
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

// Takes all amounts from the form into the record, protected ones too, then updates the whole
// record on file. The amounts are therefore already in memory when the write is tried.
int32_t SalesPersonHistoryScreen::Save() {
  for (int field = kSPHistoryFirstAmount; field <= kSPHistoryLastAmount; ++field)
    *Amount(field) = PkRound(PkFieldNumber(fields_.data(), field), 2);
  // The record made current again before the write: the main screen's
  // handle may stand elsewhere.
  SalesPersonRec onFile{};
  char key[kSalesPersonCodeSize] = {};
  std::memcpy(key, record_->code, sizeof key - 1);
  int16_t st = NxRead(nx::kOpGetEqual, handle_, key, &onFile, sizeof onFile);
  // The read serves only to set the position and its data is dropped, so a record longer than the
  // buffer is acceptable.
  if (st == nx::kDataBufferLength) st = 0;
  if (st == 0) st = NxWrite(nx::kOpUpdate, handle_, nullptr, record_, sizeof *record_);
  if (st == 0) return kPkEnd;
  MsgDbError(st, 1, nx::kOpUpdate, kSalesPersonFile, 0);
  // A changed record or a duplicate key starts the form over; other failures stay on it with the
  // entries in place.
  return st == kMaintResultStatusChanged || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
}

int32_t EditSalesPerson(TagLookUp* caller) {
  SalesPersonScreen screen;
  return screen.Run(caller);
}

// Back on the code of the record on the form (Enter past the last field
// wraps to it): what was typed stays.
int32_t SalesPersonScreen::CodeExit() {
  const std::string typed = PkFieldText(Fields(), 1);
  // The base handler is skipped only for an unchanged, non-empty code whose record is new or has a
  // file position. A blank or different code still goes through it.
  if (!typed.empty() && typed == FieldTextOf(Person().code, sizeof Person().code) && (NewRecord() || ReadPosition() != 0)) return kPkGoOn;
  return MaintFrame::CodeExit();
}

// Edits the caller's record in place. The handle must be open on the salesperson file, because
// saving reads and updates through it.
int32_t EditSalesPersonHistory(int16_t handle, SalesPersonRec* record, const PeriodsRec* periods) {
  SalesPersonHistoryScreen screen(handle, record, periods);
  return screen.Run();
}
