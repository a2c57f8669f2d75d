/*
 * Keeps the patterns of recurring journal entries on file: a header is keyed first, then its lines
 * in a grid. Exit routines check the header fields one by one, and going forward from the limit
 * writes and locks the header before the grid opens. Saving and deleting run in the shared ledger
 * engine, which calls back into GLRecurScreen for the header record. The routines share that one
 * object: recur is the header being worked on, exists tells whether it is on file, and linesOf
 * whose lines are loaded. Release gives up the lock and the loaded lines together.
 */
#include "ledger/recurjournal_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "ledger/ledger_engine.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "lookups/flytrans.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/journal.h"
#include "records/acctnumber.h"

namespace {

// Numbers start at 1, so the table entry of a field is at its number less one, as in h[kJournal -
// 1] in GLRecurEntry.
enum HeaderField {
  kCode = 1, kNumber = 2, kJournal = 3, kKind = 4, kBase = 5, kLimit = 6, kTimes = 7, kGenerated = 8,
  kEndDate = 9, kLastDate = 10, kDebits = 11, kCredits = 12
};
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgBaseBlank = 27;
constexpr int kMsgNumberBlank = 49;
constexpr int kMsgJournalBlank = 51;
constexpr int kMsgCodeBlank = 55;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgSystemJournal = 253;
constexpr int kMsgKeys = 340;
constexpr int kEntityGLTran = 18;
constexpr int kAuditUpdate = 3;
constexpr int kAuditDelete = 4;
// Position matters in both lists: KindApply takes choice 2 as percentage, LimitApply takes choice
// 1 as times, and the bindings pair the words in order with the stored letters "FP" and "TD".
constexpr char kKindChoices[] = "\x01" "Flat,Percentage";
constexpr char kLimitChoices[] = "\x01" "Times,Date";

// Keys that move back. Checks of required fields let a blank pass on these, so that the user can
// return to an earlier field without filling in this one.
bool BackKey(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }

// The header side of the recurring entry screen. The overrides tell the ledger engine how to save
// this kind of header, how to key a new line and how to restore the header when a save is undone.
class GLRecurScreen : public LedgerScreen {
 public:
  std::vector<FieldTableEntry> headerFields = FieldTableOf(GLRecurFieldTable());
  FieldTableEntry gridFields[6]{};
  TagGLRecurHeader recur{};
  // The copy of recur taken by SaveBegin. GLRecurHeaderSave changes recur from the screen before
  // it writes, so SaveUndo needs this to go back.
  TagGLRecurHeader recurKept{};
  // Chooses between update and insert in HeaderWrite, so it must be reset whenever another code or
  // number comes on the screen.
  bool exists = false;
  GLTranKey linesOf{};  // of the pattern whose lines the grid holds (zero: none)
  // The last code accepted, in key form. It outlives an entry, so that GLRecurFormStart and
  // CodeAgain can offer the same code for the next one.
  char codeBuf[kJournalCodeSize] = {};
  AuditLog audit;

  int HeaderSave(bool remove) override { return GLRecurHeaderSave(remove); }
  int GLRecurHeaderSave(bool remove);
  void LineStart(TagLedgerDetail* blank) override {
    // Copies code and number in one go, which needs recurNumber to follow recurCode directly, in
    // the layout of the line's own key.
    std::memcpy(blank->journalCode, recur.recurCode, kGLTranKeySize);
    blank->date = 0;
  }
  int32_t HeaderDate() const override { return 0; }
  bool Posted() const override { return false; }
  void SaveBegin() override { recurKept = recur; }
  void SaveUndo() override { recur = recurKept; }

  bool Percent() const { return recur.kind == kGLRecurKindPercent; }
  void HeaderInit(const char* code, const char* number);
  void HeaderShow();
  void HeaderFromScreen();
  void KindApply();
  void LimitApply();
  void TotalsShow(double debits, double credits);
  int32_t CodeAgain();
  int32_t GLRecurEnterLines();
  int HeaderWrite();
  void Release();
  void KeysEnable(bool on);
};

GLRecurScreen* Of(TagForm* form) { return PkController<GLRecurScreen>(form); }

// Starts a blank header under a code, flat and limited by times. With a null number the number
// stays zero bytes; otherwise the number is stored in its key form.
void GLRecurScreen::HeaderInit(const char* code, const char* number) {
  recur = TagGLRecurHeader{};
  const GLTranKey key = GLRecurKeyMake(code, number ? number : "");
  std::memcpy(recur.recurCode, key.journalCode, kJournalCodeSize);
  if (number) std::memcpy(recur.recurNumber, key.transNumber, kTransNumberSize);
  recur.alwaysN = 'N';
  recur.kind = kGLRecurKindFlat;
  recur.limitKind = kGLRecurLimitTimes;
}

void GLRecurScreen::TotalsShow(double debits, double credits) {
  // Percentages show three decimals and amounts two, so 12.5 is shown as 12.500 or 12.50.
  const int decimals = Percent() ? 3 : 2;
  for (auto [field, amount] : {std::pair{kDebits, debits}, std::pair{kCredits, credits}}) {
    char text[32];
    PkNumberFormat(amount, decimals, 0, text, sizeof text);
    PkFieldSet(header, field, text);
  }
}

// The base account counts for percentages only.
void GLRecurScreen::KindApply() {
  // Reads the choice on the screen, not recur.kind, so in HeaderShow the fields must be filled
  // before this is called.
  const bool percent = PkChoiceGet(header, kKind) == 2;
  if (!percent) PkFieldSet(header, kBase, "");
  PkFieldState(header, kBase, percent ? kPkStateOpen : kPkStateProtected);
  for (int f : {kDebits, kCredits}) PkFieldFormatSet(header, f, percent ? "%12.3f" : "%12.2f");
}

// Leaves just one of the two limits open and blanks the other. A blank number of times becomes 1
// when that limit is chosen, while a number already typed stays.
void GLRecurScreen::LimitApply() {
  const bool times = PkChoiceGet(header, kLimit) == 1;
  if (times) {
    if (PkTextIsBlank(PkFieldText(header, kTimes).c_str())) PkFieldSet(header, kTimes, "1");
    PkFieldSet(header, kEndDate, "");
  } else {
    PkFieldSet(header, kTimes, "");
  }
  PkFieldState(header, kTimes, times ? kPkStateOpen : kPkStateProtected);
  PkFieldState(header, kEndDate, times ? kPkStateProtected : kPkStateOpen);
}

void GLRecurScreen::HeaderShow() {
  ShowFields(header, GLRecurFieldTable(), &recur);
  PkFieldSet(header, kCode, FieldTrimmedOf(recur.recurCode, kGLRecurCodeChars).c_str());
  PkFieldSet(header, kNumber, FieldTrimmedOf(recur.recurNumber, kTransNumberChars).c_str());
  KindApply();
  if (recur.limitKind == kGLRecurLimitTimes) PkFieldSet(header, kEndDate, "");
  else PkFieldSet(header, kTimes, "");
  LimitApply();
  // The record holds a single total, so both sides show it until the lines are loaded and their
  // own sums replace it.
  TotalsShow(recur.total, recur.total);
  PkFieldRedisplay(header, 0);
}

void GLRecurScreen::HeaderFromScreen() {
  CollectFields(header, GLRecurFieldTable(), &recur);
  const GLTranKey key = GLRecurKeyMake(PkFieldText(header, kCode).c_str(), PkFieldText(header, kNumber).c_str());
  // The key is laid over the start of the record, so code and number must remain its first
  // members.
  std::memcpy(&recur, &key, sizeof key);
  recur.alwaysN = 'N';
  // What the chosen kind and limit do not use is zeroed, so that no earlier base account, end date
  // or number of times goes on file with the entry.
  if (recur.kind != kGLRecurKindPercent) std::memset(recur.baseAccount, 0, sizeof recur.baseAccount);
  if (recur.limitKind == kGLRecurLimitTimes) recur.endDate = 0;
  else recur.timesLimit = 0;
}

// Switches the keys that work on an entry's lines or save and delete it. They are off until
// GLRecurEnterLines has a locked header and loaded lines; the F5 lookup is not among them, as the
// header fields need it.
void GLRecurScreen::KeysEnable(bool on) {
  for (int32_t key : {kPkKeyF6, kPkKeyShiftF6, kPkKeyF10, kPkKeyF8, kPkKeyF7, kPkKeyF3, kPkKeyShiftF7})
    PkKeyEnable(&form.keys, key, on);
}

// Lock, rows and linesOf go together: if linesOf stayed, GLRecurEnterLines could match the same
// key again after the lock had been given up.
void GLRecurScreen::Release() {
  NxUnlock(nx::kOpUnlockAll, form.handles[kLedgerSlotHeader], 0);
  RowsClear();
  linesOf = GLTranKey{};
}

// Back to field 1 with the code typed and every other field new.
int32_t GLRecurScreen::CodeAgain() {
  Release();
  exists = false;
  HeaderInit(codeBuf, nullptr);
  HeaderShow();
  PkFieldCursor(header, kCode);
  return kPkCursorPlaced;
}

// The header goes on file before its lines are entered, and stays locked
// while they are: another station then meets it as an entry on file. 0, or
// a failure shown.
int GLRecurScreen::HeaderWrite() {
  const int16_t h = form.handles[kLedgerSlotHeader];
  HeaderFromScreen();
  GLTranKey key = GLTranKeyOf(&recur);
  TagGLRecurHeader onFile{};
  int16_t op = nx::kOpUpdate;
  if (exists) {
    // The no-wait lock returns a status at once when another station holds the record. The update
    // below works on the record this read has made current.
    const int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, &key, &onFile, sizeof onFile);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kRecurGLHeaderFile, 0);
      return st;
    }
    // What the screen does not show stays as on file.
    std::memcpy(recur.reference, onFile.reference, sizeof recur.reference);
    recur.timesGenerated = onFile.timesGenerated;
    recur.lastDate = onFile.lastDate;
  } else {
    // Written at another station since the number was checked.
    if (NxRead(nx::kOpGetEqual, h, &key, &onFile, sizeof onFile) == nx::kOk) {
      // This status is chosen here, not returned by a call. It is nonzero, so GLRecurEnterLines
      // goes back to the code and the other station's entry is not overwritten.
      MsgDbError(nx::kRecordLocked, 1, nx::kOpInsert, kRecurGLHeaderFile, 0);
      return nx::kRecordLocked;
    }
    op = nx::kOpInsert;
  }
  TagGLRecurHeader record = recur;
  int16_t st = NxWrite(op, h, nullptr, &record, sizeof record);
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, kRecurGLHeaderFile, 0);
    return st;
  }
  exists = true;
  // Read back with the lock, which the insert path has not taken so far; recur then holds the
  // record as it is on file.
  st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, &key, &recur, sizeof recur);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kRecurGLHeaderFile, 0);
    return st;
  }
  return 0;
}

int32_t GLRecurScreen::GLRecurEnterLines() {
  if (HeaderWrite() != 0) return CodeAgain();
  const GLTranKey key = GLTranKeyOf(&recur);
  // Back from the header: the lines typed live only on the screen until the
  // save, so they stay as they are instead of being read again.
  const bool kept = std::memcmp(&key, &linesOf, sizeof key) == 0 && (!rows.empty() || !dropped.empty());
  // Only lines that must be read start with an empty grid and a fresh engine state; for kept
  // lines, the state they were typed under has to survive.
  if (!kept) {
    PkGridClear(grid);
    state = LedgerEngineState{};
    state.mode = kLedgerRecurring;
    state.lineFile = kRecurGLLineFile;
    state.debitTotalField = kDebits;
    state.creditTotalField = kCredits;
    state.viewOnly = 'N';
  }
  // Set for kept lines too, since the kind may have been changed in the header while the lines
  // stayed on the screen.
  state.decimals = Percent() ? 3 : 2;
  for (int f : {4, 5}) PkFieldFormatSet(grid, f, Percent() ? "%12.3f" : "%12.2f");
  if (kept) {
    PkFieldRedisplay(header, 0);
    KeysEnable(true);
    form.lastKey = kPkKeyHome;
    return kPkGridEnter;
  }
  double debits = 0, credits = 0;
  // When the lines cannot be read, the header's lock is given up and the form ends.
  if (!LedgerLinesLoad(&form, recur.recurCode, recur.recurNumber, &debits, &credits)) {
    Release();
    return kPkEnd;
  }
  // Set only after a complete load, so that a failed one is not later taken for lines already on
  // the screen.
  linesOf = key;
  // Entering the grid draws only its first row; the rest read are drawn here.
  PkGridRedraw(grid);
  recur.total = debits;
  HeaderShow();
  // HeaderShow has just put the debit sum on both sides. With debits of 100.00 and credits of
  // 90.00 it shows 100.00 twice, and this call puts the credits right at 90.00.
  TotalsShow(debits, credits);
  PkFieldRedisplay(header, 0);
  KeysEnable(true);
  form.lastKey = kPkKeyHome;
  return kPkGridEnter;
}

// Writes or deletes the header for the ledger engine and returns the status, having shown a
// failure itself. It relies on recur naming the locked entry and on the debit field holding the
// sum of the lines.
int GLRecurScreen::GLRecurHeaderSave(bool remove) {
  const int16_t h = form.handles[kLedgerSlotHeader];
  if (!remove) {
    // HeaderFromScreen collects from the fields, so the members the user cannot key are put back
    // from this copy.
    const TagGLRecurHeader kept = recur;
    HeaderFromScreen();
    std::memcpy(recur.reference, kept.reference, sizeof recur.reference);
    recur.timesGenerated = kept.timesGenerated;
    recur.lastDate = kept.lastDate;
    // Rounded to the decimals of the kind: three for percentages, two for amounts.
    recur.total = PkRound(PkFieldNumber(header, kDebits), state.decimals);
  }
  GLTranKey key = GLTranKeyOf(&recur);
  // The header is still ours (its lock); made the handle's record again.
  TagGLRecurHeader onFile{};
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, &key, &onFile, sizeof onFile);
  if (st != nx::kOk) {
    Report(st, nx::kOpGetEqual, kRecurGLHeaderFile);
    return st;
  }
  if (!remove) {
    // A generation meanwhile counted: its count stays.
    recur.timesGenerated = onFile.timesGenerated;
    recur.lastDate = onFile.lastDate;
  }
  const int16_t op = remove ? nx::kOpDelete : nx::kOpUpdate;
  const std::string keyText = FieldTrimmedOf(recur.recurNumber, kTransNumberChars);
  // A delete hands over the record as read from file and an update the new one. The audit log does
  // the file operation itself, so no separate write follows.
  st = audit.ADbModify(kEntityGLTran, keyText.c_str(), op, h, &key, remove ? &onFile : &recur,
                       sizeof recur, remove ? kAuditDelete : kAuditUpdate);
  // A failure of the audit entry has already been shown by the log and is not reported twice.
  if (st != nx::kOk && !audit.EntryFailureShown()) Report(st, op, kRecurGLHeaderFile);
  return st;
}

// ---- routines ----

int32_t GLRecurFormStart(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->Release();
  s->exists = false;
  s->state = LedgerEngineState{};
  s->state.mode = kLedgerRecurring;
  s->state.lineFile = kRecurGLLineFile;
  s->KeysEnable(false);
  s->HeaderInit(s->codeBuf, nullptr);
  s->HeaderShow();
  std::memset(s->defaultDescription, 0, sizeof s->defaultDescription);
  return kPkGoOn;
}

int32_t GLRecurCodeCheck(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kCode);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgCodeBlank, kMsgOwnHelp);
    return kPkStay;
  }
  const GLTranKey key = GLRecurKeyMake(text.c_str(), "");
  // The comparison is made on the key form, so the same code padded differently is no change. A
  // new code clears the rest of the header, which belonged to another entry.
  if (form->sections[0].fieldChanged || std::memcmp(key.journalCode, s->recur.recurCode, kJournalCodeSize) != 0) {
    std::memcpy(s->codeBuf, key.journalCode, kJournalCodeSize);
    s->exists = false;
    s->HeaderInit(s->codeBuf, nullptr);
    s->HeaderShow();
  }
  return kPkGoOn;
}

int32_t GLRecurNumberCheck(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (BackKey(form->lastKey)) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kNumber);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgNumberBlank, kMsgOwnHelp);
    return kPkStay;
  }
  const GLTranKey typed = GLRecurKeyMake(PkFieldText(s->header, kCode).c_str(), text.c_str());
  // Passing over an unchanged number must not read the record again, as that would replace header
  // changes not yet written.
  if (!form->sections[0].fieldChanged && std::memcmp(&typed, &s->recur, sizeof typed) == 0) return kPkGoOn;
  GLTranKey key = typed;
  TagGLRecurHeader found{};
  const int16_t st = NxRead(nx::kOpGetEqual, form->handles[kLedgerSlotHeader], &key, &found, sizeof found);
  // An unknown number is no error: it starts a new entry under this code. This read takes no lock;
  // HeaderWrite takes it when the lines are entered.
  if (st == nx::kKeyNotFound) {
    s->exists = false;
    s->HeaderInit(typed.journalCode, typed.transNumber);
  } else if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kRecurGLHeaderFile, 0);
    return kPkStay;
  } else {
    s->exists = true;
    s->recur = found;
  }
  s->HeaderShow();
  return kPkGoOn;
}

int32_t GLRecurJournalCheck(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kJournal);
  if (PkTextIsBlank(text.c_str())) {
    if (BackKey(form->lastKey)) return kPkGoOn;
    MsgShow(kMsgJournalBlank, kMsgOwnHelp);
    return kPkStay;
  }
  // System journals are refused for recurring entries, and the field is emptied so that the code
  // does not stay behind.
  if (JournalIsSystem(text.c_str())) {
    MsgShow(kMsgSystemJournal, kMsgOwnHelp);
    PkFieldSet(s->header, kJournal, "");
    PkFieldRedisplay(s->header, kJournal);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t GLRecurKindChange(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // The sums of the lines typed stay: the saved amount would hide lines
  // entered since, and the save's balance check with them.
  const double debits = PkFieldNumber(s->header, kDebits);
  const double credits = PkFieldNumber(s->header, kCredits);
  // Must be set before TotalsShow, which takes its decimals from recur.kind, whereas KindApply
  // looks at the choice on the screen.
  s->recur.kind = PkChoiceGet(s->header, kKind) == 2 ? kGLRecurKindPercent : kGLRecurKindFlat;
  s->KindApply();
  s->TotalsShow(debits, credits);
  PkFieldRedisplay(s->header, 0);
  return kPkGoOn;
}

// A base account must be on file and must not be a group account. The typed text is first put into
// the key form of the account file, since the lookup compares whole keys.
int32_t GLRecurAccountCheck(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kBase);
  if (PkTextIsBlank(text.c_str())) {
    if (BackKey(form->lastKey)) return kPkGoOn;
    MsgShow(kMsgBaseBlank, kMsgOwnHelp);
    return kPkStay;
  }
  TagAccount a{};
  char number[sizeof a.accountNumber] = {};
  AcctNumberPut(number, text.c_str());
  const int st = NxRead(nx::kOpGetEqual, form->handles[kLedgerSlotAccounts], number, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (a.accountClass == kAcctClassGroup) {
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t GLRecurLimitKindChange(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->LimitApply();
  PkFieldRedisplay(s->header, 0);
  return kPkGoOn;
}

// Exit check of both the number of times and the end date, since only one of them is open at a
// time. Enter, Down or Tab goes on to the lines; other keys just leave the field, after a date
// limit has been checked.
int32_t GLRecurLimitCheck(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (BackKey(key)) return kPkGoOn;
  if (PkChoiceGet(s->header, kLimit) == 2 && !PkDateTextValid(PkFieldText(s->header, kEndDate).c_str())) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    PkFieldCursor(s->header, kEndDate);
    return kPkCursorPlaced;
  }
  if (key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) return s->GLRecurEnterLines();
  return kPkGoOn;
}

// Lets the account list opened from the base account field call up account maintenance; the list
// opened from the grid is given no such routine.
int32_t AccountListKey(TagLookUp* lookup) { return EditAccount(lookup); }

// A pick list's choice put into a header field, then that field's check.
int32_t Chosen(TagForm* form, int field, const std::string& text, PkRoutine check) {
  GLRecurScreen* s = Of(form);
  PkFieldSet(s->header, field, text.c_str());
  PkFieldRedisplay(s->header, field);
  // Marks the field as changed, because the code and number checks skip their work on a field that
  // looks untouched.
  form->sections[0].fieldChanged = 1;
  form->sections[0].sectionChanged = 1;
  return check(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

int32_t GLRecurLookupKey(TagForm* form) {
  GLRecurScreen* s = Of(form);
  if (!s) return kPkStay;
  // Mode 2 is the grid, where the lookup serves the account of the current line. The picked
  // account goes through the same check as a typed one.
  if (form->mode == 2) {
    TagAccount picked{};
    const std::string text = PkFieldText(s->grid, kLedgerFieldAccount);
    if (!FlyAccounts(text.c_str(), 0, form->handles[kLedgerSlotAccounts], &picked, 6, 1, 12, 65, nullptr, 1))
      return kPkStay;
    PkFieldSet(s->grid, kLedgerFieldAccount,
               FieldTrimmedOf(picked.accountNumber, sizeof picked.accountNumber - 1).c_str());
    form->sections[form->currentSlot].fieldChanged = 1;
    form->sections[form->currentSlot].sectionChanged = 1;
    PkFieldCursor(s->grid, kLedgerFieldAccount);
    return LedgerAccountCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
  }
  const int field = PkFieldCurrent(form);
  if (field == kCode || field == kNumber) {
    char start[kGLTranKeySize + 1] = {};
    const GLTranKey typed =
        GLRecurKeyMake(PkFieldText(s->header, kCode).c_str(), PkFieldText(s->header, kNumber).c_str());
    // The list opens at what has been typed so far, put into key form.
    std::memcpy(start, &typed, sizeof typed);
    TagGLRecurHeader picked{};
    if (!FlyRecurringGL(start, form->handles[kLedgerSlotHeader], &picked, 4, 10, 14, 60)) return kPkStay;
    const std::string code = FieldTrimmedOf(picked.recurCode, kGLRecurCodeChars);
    if (field == kCode) return Chosen(form, kCode, code, &GLRecurCodeCheck);
    // The number picked may belong to another code, so both are taken. The code is set without its
    // own check, which would clear the header; codeBuf is therefore brought up to date here.
    PkFieldSet(s->header, kCode, code.c_str());
    std::memcpy(s->codeBuf, picked.recurCode, kJournalCodeSize);
    return Chosen(form, kNumber, FieldTrimmedOf(picked.recurNumber, kTransNumberChars), &GLRecurNumberCheck);
  }
  if (field == kJournal) {
    JournalRec picked{};
    if (!FlyJournals(PkFieldText(s->header, kJournal).c_str(), form->handles[kLedgerSlotJournals], &picked, 6, 20,
                     12, 30))
      return kPkStay;
    return Chosen(form, kJournal, FieldTrimmedOf(picked.code, kJournalCodeChars), &GLRecurJournalCheck);
  }
  if (field == kBase) {
    TagAccount picked{};
    if (!FlyAccounts(PkFieldText(s->header, kBase).c_str(), 0, form->handles[kLedgerSlotAccounts], &picked, 6, 1,
                     12, 65, &AccountListKey, 1))
      return kPkStay;
    return Chosen(form, kBase, FieldTrimmedOf(picked.accountNumber, sizeof picked.accountNumber - 1),
                  &GLRecurAccountCheck);
  }
  return kPkStay;
}

// The header's fields. Code and number are keyed zero-filled and
// right-aligned: the screen copies them itself.
FieldBindings GLRecurBindings() {
  using K = FieldKind;
  using R = TagGLRecurHeader;
  // The two sums are unbound because the record has only one total, which GLRecurHeaderSave takes
  // from the debits.
  return {
      FieldUnbound(kCode, "%-4sC", 271, 0x80).OnExit(&GLRecurCodeCheck),
      FieldUnbound(kNumber, "%-10sC", 272, 0x80).OnExit(&GLRecurNumberCheck),
      FieldBind(kJournal, K::kCode, FIELD_AT(R, journalCode), "%-6sC", 273, 0x80).Dict(3).OnExit(&GLRecurJournalCheck),
      FieldBind(kKind, K::kOption, FIELD_AT(R, kind), "%-16sm", 274, 0x90)
          .Choices(kKindChoices, "FP", 1)
          .Dict(7)
          .OnExit(&GLRecurKindChange),
      FieldBind(kBase, K::kCode, FIELD_AT(R, baseAccount), "%-10sC", 275, 0x80).Dict(5).OnExit(&GLRecurAccountCheck),
      FieldBind(kLimit, K::kOption, FIELD_AT(R, limitKind), "%-11sm", 276, 0x90)
          .Choices(kLimitChoices, "TD", 1)
          .Dict(8)
          .OnExit(&GLRecurLimitKindChange),
      FieldBind(kTimes, K::kInt32, FIELD_AT(R, timesLimit), "%4lu", 277, 0x90).Dict(9).OnExit(&GLRecurLimitCheck),
      FieldBind(kGenerated, K::kInt32, FIELD_AT(R, timesGenerated), "%4lu", 0).Dict(10).Display(),
      FieldBind(kEndDate, K::kDate, FIELD_AT(R, endDate), "nn/nn/nn", 278, 0x90).Dict(12).OnExit(&GLRecurLimitCheck),
      FieldBind(kLastDate, K::kDate, FIELD_AT(R, lastDate), "nn/nn/nn", 0).Dict(11).Display(),
      FieldUnbound(kDebits, "%12.2f", 0).Display(),
      FieldUnbound(kCredits, "%12.2f", 0).Display(),
  };
}

}  // namespace

const FieldBindings& GLRecurFieldTable() {
  static const FieldBindings table = GLRecurBindings();
  return table;
}

int GLRecurEntry() {
  GLRecurScreen screen;
  // Without the preferences nothing is opened, so there is nothing to close on this exit.
  if (PrefRead(0, &screen.iface) != 0) return 0;

  FieldTableEntry* h = screen.headerFields.data();
  FieldTableEntry* g = screen.gridFields;
  LedgerGridFields(g, 838, 839, 840);
  screen.header = h;
  screen.grid = g;

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // The order gives each file its handle slot, which the routines here and the ledger engine use
  // by number.
  if (FilesOpen(form.handles, kRecurGLHeaderFile, kRecurGLLineFile, kAcctFile, kJournalFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // Release comes first, since it unlocks through a handle that FilesClose then shuts. The flag
  // tells whether there is a window to close.
  auto finish = [&](bool window) {
    screen.Release();
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (const int refused = EntryGridWindowOpen(&form, {h, kCode, g, 9, 0, 11, 77, 1, 1, 0, kPkLastWindowRow, 79,
                                                      " Recurring Journal Entries ", "RSGLRecurTran"}))
    return finish(refused == 2);

  ScreenKeysInit(&form.keys, 47, kMsgKeys);
  // Keys are bound here once and finished by PkKeyFinish; GLRecurFormStart then turns off all of
  // them but F5 until lines are entered.
  LedgerKeyBind(&form.keys, kPkKeyF5, &GLRecurLookupKey, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF3, &LedgerDifferenceLine, false, false, "Diff.Line");
  LedgerKeyBind(&form.keys, kPkKeyF7, &LedgerBalanceLine, false, false, "Balance");
  LedgerKeyBind(&form.keys, kPkKeyF10, &LedgerSaveKey, true, true, "Save");
  LedgerKeyBind(&form.keys, kPkKeyF6, &LedgerDeleteTran, true, true, "Delete");
  LedgerKeyBind(&form.keys, kPkKeyShiftF6, &LedgerLineDelete, true, true, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF8, &LedgerNewAccount, false, false, "New Acct");
  LedgerKeyBind(&form.keys, kPkKeyShiftF7, &LedgerLineInsert, false, false, nullptr);
  PkKeyFinish(&form.keys);

  screen.audit.SetUser(SignedOnUserId().c_str());
  form.startRoutine = &GLRecurFormStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  form.refuseRoutine = &LedgerFormSlotRefuse;
  LedgerGridRoutines(&form);

  // Held through their base only: their vtables then stay in ZorBase.
  std::unique_ptr<AutoFill> journals(new AutoLookupJournalCode(form.handles[kLedgerSlotJournals]));
  std::unique_ptr<AutoFill> accounts(new AutoLookupActiveAcct(form.handles[kLedgerSlotAccounts]));
  // The field tables hold bare pointers to the lookups, and one account lookup serves both the
  // base account and the grid.
  h[kJournal - 1].lookup = journals.get();
  h[kBase - 1].lookup = accounts.get();
  g[0].lookup = accounts.get();
  PkFormRun(&form);
  // Cleared before returning, because the tables belong to screen, which is destroyed after the
  // lookups.
  h[kJournal - 1].lookup = nullptr;
  h[kBase - 1].lookup = nullptr;
  g[0].lookup = nullptr;
  return finish(true);
}
