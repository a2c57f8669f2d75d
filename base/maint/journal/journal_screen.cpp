#include "maint/journal/journal_screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "records/gltran_record.h"

namespace {

// F8 and F9 of the journal list open the journal codes.
[[maybe_unused]] const LookupRoutine kJournalEditorSet = FlyJournalEditorSet(&EditJournalCodes);

constexpr int32_t kLastMax = 2147483647;
constexpr int kCodeChars = kJournalCodeSize - 1;

JournalScreen* Of(TagForm* form) { return PkController<JournalScreen>(form); }
int32_t LastExitRoutine(TagForm* form) { return Of(form) ? Of(form)->LastExit() : kPkStay; }

// The journal code and its last transaction number, which is text checked
// and shown by the screen.
FieldBindings JournalBindings() {
  return {
      FieldBind(kJournalFieldCode, FieldKind::kCode, FIELD_AT(JournalRec, code), "%-6sC", 1, 128).Dict(1),
      FieldUnbound(kJournalFieldLast, "%-11s", 1, 144).OnExit(&LastExitRoutine),
  };
}

MaintFrame::Settings JournalSettings() {
  MaintFrame::Settings s;
  s.file = kJournalFile;
  s.recordLength = kJournalRecordSize;
  s.codeLength = kJournalCodeSize;
  s.padCode = true;
  s.deleteQuestion = kMsgJournalDeleteQuestion;
  s.emptyCodeMessage = kMsgJournalCodeMissing;
  s.entity = kEntityNone;  // written directly, no audit entry
  s.top = 10;
  s.left = 25;
  s.bottom = 13;
  s.right = 55;
  s.resource = "RSEditJournalCodes";
  s.bindings = &JournalFieldTable();
  return s;
}

std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

void Refuse(const std::vector<std::string>& lines) { PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr); }

// The field's text as a last number: false (the range text shown) when it is
// not a whole number from 0 to 2147483647.
bool LastNumber(const std::string& text, int32_t* value) {
  const std::string t = Trimmed(text.c_str(), text.size());
  errno = 0;
  char* end = nullptr;
  const long long n = t.empty() ? 0 : std::strtoll(t.c_str(), &end, 10);
  const bool whole = t.empty() || (end && *end == 0 && errno == 0);
  if (!whole || n < 0 || n > kLastMax) {
    Refuse({kJournalRangeText});
    return false;
  }
  *value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

int64_t JournalHighestOnFile(int16_t headerHandle, const char* code) {
  LookScope keep(headerHandle);
  NxSetDefaults(headerHandle, kGLHeaderKeyJournalNumber, -1);
  char want[kJournalCodeSize] = {};
  PkTextPadCopy(want, code ? Trimmed(code, kJournalCodeSize).c_str() : "", kCodeChars);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, want, kCodeChars);
  TagGLHeader header{};
  int64_t highest = 0;
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, headerHandle, key, &header, sizeof header);
  // Numbers are text: every header of the journal is read, whatever its
  // alignment, so none can sort past the highest.
  while (st == 0 || st == nx::kDataBufferLength) {
    if (strncasecmp(header.journalCode, want, kCodeChars) != 0) break;
    const std::string number = Trimmed(header.transNumber, sizeof header.transNumber);
    const long long n = std::strtoll(number.c_str(), nullptr, 10);
    if (n > highest) highest = n;
    st = NxRead(nx::kOpGetNext, headerHandle, key, &header, sizeof header);
  }
  if (st != 0 && st != nx::kDataBufferLength && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, kGLHeaderFile, 0);
    return -1;
  }
  return highest;
}

namespace {

// The highest number of the journal in the ledger: 0 when the ledger has no
// file yet, -1 when it cannot be told (reported).
int64_t HighestInLedger(const char* code) {
  FileHandle headers;
  const int st = headers.Open(kGLHeaderFile, nx::kModeNormal, OpenReport::kAllButMissing);
  if (st == nx::kFileNotFound) return 0;
  if (st != 0) return -1;
  return JournalHighestOnFile(headers.get(), code);
}

}  // namespace

const FieldBindings& JournalFieldTable() {
  static const FieldBindings table = JournalBindings();
  return table;
}

JournalScreen::JournalScreen() : MaintFrame(JournalSettings()) {}

void JournalScreen::MoreKeys() { PkKeyUnbind(&form.keys, kPkKeyF5); }

void JournalScreen::Show() {
  const JournalRec& j = Journal();
  FieldTableEntry* f = Fields();
  ShowFields(f, JournalFieldTable(), &j);
  char last[16];
  std::snprintf(last, sizeof last, "%10d", j.counter);
  PkFieldSet(f, kJournalFieldLast, last);
  PkFieldRedisplay(f, 0);
}

int32_t JournalScreen::LastExit() {
  int32_t value = 0;
  return LastNumber(PkFieldText(Fields(), kJournalFieldLast), &value) ? kPkGoOn : kPkStay;
}

int32_t JournalScreen::Collect() {
  FieldTableEntry* f = Fields();
  int32_t last = 0;
  if (!LastNumber(PkFieldText(f, kJournalFieldLast), &last)) {
    PkFieldCursor(f, kJournalFieldLast);
    return kPkCursorPlaced;
  }
  JournalRec& j = Journal();
  CollectFields(f, JournalFieldTable(), &j);
  // A counter set below a number already used would give that number out
  // again.
  const int64_t highest = HighestInLedger(j.code);
  if (highest < 0) return kPkStay;
  if (last < highest) {
    Refuse({"The Last Transaction cannot be below " + std::to_string(highest) + ":",
            "the journal has used that number."});
    PkFieldCursor(f, kJournalFieldLast);
    return kPkCursorPlaced;
  }
  j.counter = last;
  return 0;
}

int32_t JournalScreen::DeleteChecks() {
  const int64_t highest = HighestInLedger(Journal().code);
  if (highest < 0) return kPkStay;
  if (highest > 0) {
    Refuse({"This journal has transactions.", "It cannot be deleted."});
    return kPkStay;
  }
  return 0;
}

// Saved or deleted, the form starts over for the next code, with a caller's
// block as well.
int32_t JournalScreen::Save() {
  int32_t r = MaintFrame::Save();
  if (r == kPkEnd || r == kPkStartOver) {
    std::memset(Record(), 0, kJournalRecordSize);
    newRecord_ = false;
    return kPkStartOver;
  }
  return r;
}

int32_t JournalScreen::Delete() {
  int32_t r = MaintFrame::Delete();
  if (r == kPkEnd || r == kPkStartOver) {
    std::memset(Record(), 0, kJournalRecordSize);
    newRecord_ = false;
    return kPkStartOver;
  }
  return r;
}

// Back on the code of the record on the form (Enter past the last field
// wraps to it): what was typed stays.
int32_t JournalScreen::CodeExit() {
  const std::string typed = PkFieldText(Fields(), 1);
  if (!typed.empty() && typed == Trimmed(Journal().code, sizeof Journal().code) && (NewRecord() || ReadPosition() != 0)) return kPkGoOn;
  return MaintFrame::CodeExit();
}

int32_t EditJournalCodes(TagLookUp* caller) {
  JournalScreen screen;
  return screen.Run(caller);
}
