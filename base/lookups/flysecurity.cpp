/*
 * Shows the security functions as a check list and turns the marks into rights bytes of a user
 * record held in memory. The marks are first derived from the user's rights by a pass over the
 * file, then changed in a map while the list runs, and written into the record by the accept
 * routine alone. The read routines lay the user's text and the mark over a row after it is read,
 * so neither comes from the file. One SecurityList on the caller's stack ties the routines
 * together.
 */
#include "lookups/flysecurity.h"

#include <cstring>
#include <map>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "records/secfunction_record.h"
#include "records/user_record.h"

namespace {

constexpr int kSecFile = kSecurityFile;
constexpr int kTitle = 591;
constexpr int kMsgAllMarks = 1493;
constexpr int kUserTextOffset = 33;
constexpr int kUserTextSize = 15;
// The text fills bytes 33 to 47 and the mark byte 48, the last of reserved34. The assertions below
// stop the build if the record layout moves away from this.
constexpr int kMarkOffset = 48;
static_assert(offsetof(SecFunctionRec, reserved34) + sizeof(SecFunctionRec::reserved34) - 1 == kMarkOffset);
static_assert(kUserTextOffset + kUserTextSize == kMarkOffset);
constexpr int kRightsOffset = offsetof(UserRec, rights);

// The state of one call, reached from the list's routine data.
struct SecurityList {
  // Borrowed, not owned; AcceptKey is the one routine here that writes through it.
  char* user = nullptr;                  // the caller's user record
  std::map<int16_t, uint8_t> marks;      // by function number
  bool accepted = false;
};

SecurityList* ListOf(TagLookUp* lookup) { return FlyStateOf<SecurityList>(lookup); }

// Zero counts as unmarked as well as a blank, because a map entry made on first access starts at
// zero.
bool Marked(uint8_t mark) { return mark != ' ' && mark != 0; }

// A right inside the user's 500; anything else belongs to no user right.
bool RightInRange(int16_t index) { return index >= 0 && index < kUserRightCount; }

// The row as the list shows it: the file's record with the user's text and
// the list's own mark.
void Overlay(TagLookUp* lookup) {
  SecurityList* list = ListOf(lookup);
  auto* bytes = static_cast<uint8_t*>(lookup->data->record);
  const auto* rec = static_cast<const SecFunctionRec*>(lookup->data->record);
  // A function without an entry, such as one added to the file after the marks were taken, shows
  // as unmarked.
  auto it = list->marks.find(rec->functionNumber);
  const uint8_t mark = it != list->marks.end() ? it->second : kSecMarkNone;
  std::memset(bytes + kUserTextOffset, 0, kUserTextSize);
  // At most 14 characters are copied into 15 zeroed bytes, so the text stays terminated.
  std::memcpy(bytes + kUserTextOffset, list->user, strnlen(list->user, kUserTextSize - 1));
  bytes[kMarkOffset] = mark;
}

int32_t SecRead(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (st == 0) Overlay(lookup);
  return st;
}

// The overlay follows just the two goto operations. The operation is noted before the call, so the
// test is on what was asked for.
int32_t SecPosition(TagLookUp* lookup) {
  const int32_t op = lookup->data->operation;
  int st = LookupReadPos(lookup);
  if (st == 0 && (op == kFdOpGoto1 || op == kFdOpGoto2)) Overlay(lookup);
  return st;
}

int32_t ToggleKey(TagLookUp* lookup) {
  if (!lookup->rowShown) {
    PkBeep();
    return 0;
  }
  SecurityList* list = ListOf(lookup);
  const auto* rec = static_cast<const SecFunctionRec*>(lookup->data->record);
  // The reference creates a missing entry with value 0, which counts as unmarked, so the first
  // toggle grants it.
  uint8_t& mark = list->marks[rec->functionNumber];
  mark = Marked(mark) ? kSecMarkNone : kSecMarkGranted;
  lookup->startMode = static_cast<int16_t>(kFdMsgRowsChanged);
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

int32_t AllMarksKey(TagLookUp* lookup) {
  int choice = 1;
  // Answers 0 and 3, or a failed question, change nothing; 1 marks the functions and another
  // answer clears them.
  if (MsgAsk(kMsgAllMarks, 1, &choice) != 0 || choice == 0 || choice == 3) return 0;
  const uint8_t wanted = choice == 1 ? kSecMarkGranted : kSecMarkNone;
  // Reaches the functions held in the map, whether or not their rows are on the screen.
  for (auto& [number, mark] : ListOf(lookup)->marks) mark = wanted;
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

// Every function of the file into the rights, on a copy first: a read error
// half-way leaves the caller's record as it was.
int32_t AcceptKey(TagLookUp* lookup) {
  SecurityList* list = ListOf(lookup);
  LookupDataBlock* db = lookup->data;
  std::vector<char> rights(list->user + kRightsOffset, list->user + kRightsOffset + kUserRightCount);
  SecFunctionRec rec{};
  char key[nx::kMaxKeyLength + 1] = {};
  int st = NxRead(nx::kOpGetFirst, db->handle, key, &rec, sizeof rec);
  int op = nx::kOpGetFirst;
  for (; st == 0; op = nx::kOpGetNext, st = NxRead(nx::kOpGetNext, db->handle, key, &rec, sizeof rec)) {
    // Keeps the index inside the copied rights; a function without a valid right can be marked but
    // writes nothing.
    if (!RightInRange(rec.rightIndex)) continue;
    auto it = list->marks.find(rec.functionNumber);
    if (it == list->marks.end()) continue;  // listed after the marks were taken: the user's right stays
    // A marked function with right index 7 sets the eighth right to 'Y'. If two functions share an
    // index, the later one in key order decides.
    rights[rec.rightIndex] = Marked(it->second) ? 'Y' : 'N';
  }
  // The loop ends on a nonzero status, and end of file is the one that means the whole file was
  // seen. Otherwise the copy is dropped and accepted stays false.
  if (st != nx::kEndOfFile) {
    MsgDbError(st, 1, op, kSecFile, 0);
    return 0;
  }
  std::memcpy(list->user + kRightsOffset, rights.data(), rights.size());
  list->accepted = true;
  return kFdEnd;
}

// The marks from the user's rights: 0, or the failing status (reported).
int MarksPrepare(int16_t handle, SecurityList* list) {
  SecFunctionRec rec{};
  char key[nx::kMaxKeyLength + 1] = {};
  int op = nx::kOpGetFirst;
  int st = NxRead(op, handle, key, &rec, sizeof rec);
  for (; st == 0; op = nx::kOpGetNext, st = NxRead(op, handle, key, &rec, sizeof rec)) {
    // The range check comes first and guards the access into the user record; a function with an
    // index outside it starts unmarked.
    const bool granted = RightInRange(rec.rightIndex) && list->user[kRightsOffset + rec.rightIndex] == 'Y';
    list->marks[rec.functionNumber] = granted ? kSecMarkGranted : kSecMarkNone;
  }
  if (st == nx::kEndOfFile) return 0;
  MsgDbError(st, 1, op, kSecFile, 0);
  return st;
}

}  // namespace

int FlySecurityFunctions(int, char* userRecord) {
  if (!userRecord) return 0;
  FileHandle file;
  if (int st = file.Open(kSecFile, nx::kModeReadOnly)) {
    MsgDbError(st, 1, -100, kSecFile, 0);
    return 0;
  }
  const int16_t h = file.get();
  SecurityList list;
  list.user = userRecord;
  NxSetDefaults(h, 0, -1);
  // The marks must be complete before the frame reads its first row, as the overlay looks them up.
  if (MarksPrepare(h, &list) != 0) return 0;

  FlyList declared = FlyCheckList(kSecFile, kSecFunctionRecordSize, kTitle, {1, 2, 4},
                                  {&SecRead, &SecPosition, &ToggleKey, &AllMarksKey, &AcceptKey});
  // Choosing a row therefore does the same as the accept key.
  declared.select = &AcceptKey;
  FlyFrame frame(declared, h, &list);
  if (!frame.Ok()) return 0;
  FlyCheckWindow(frame);
  frame.Run();
  // The result of the run is passed over: the flag tells whether the rights were really written,
  // which a failed accept leaves false.
  return list.accepted ? 1 : 0;
}
