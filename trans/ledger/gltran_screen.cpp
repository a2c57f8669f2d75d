#include "ledger/gltran_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/auditlog.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "maint/notes/notes.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "ledger/ledger_engine.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "lookups/flytrans.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"

namespace {

enum HeaderField { kJournal = 1, kNumber = 2, kReference = 3, kReverse = 4, kDate = 5, kPosted = 6, kDebits = 7,
                   kCredits = 8 };
constexpr int kMsgJournalBlank = 51;
constexpr int kMsgNumberUnknown = 85;
constexpr int kMsgSystemJournal = 253;
constexpr int kMsgDeletedEntry = 255;
constexpr int kMsgPostedEntry = 257;
constexpr int kMsgNotEditable = 1833;
constexpr int kMsgPostingSetting = 1547;
constexpr int kMsgNoteEdit = 1885;
constexpr int kMsgNoteDelete = 1887;
constexpr int kMsgNoteNoName = 1889;
constexpr int kMsgLeaveDropsNote = 18891;
constexpr int kMsgKeys = 340;
constexpr int kRightVoucher = 188;
constexpr int kEntityGLTran = 18;
constexpr int kPostingBad = 10;
constexpr int kLinesNotWritten = -1;  // reported as it was met
constexpr int kAuditInsert = 2;
constexpr int kAuditUpdate = 3;
constexpr int kAuditDelete = 4;
constexpr char kReverseChoices[] = "\x01No,Yes";

class GLTranScreen : public LedgerScreen {
 public:
  std::vector<FieldTableEntry> headerFields = FieldTableOf(GLTranFieldTable());
  FieldTableEntry gridFields[6]{};
  TagGLHeader glHeader{};
  bool newTran = true;
  // The key of the number a new entry took on its way to the lines, and of
  // the entry whose lines the grid holds (zero: none).
  GLTranKey taken{};
  GLTranKey linesOf{};
  bool systemJournal = false;
  int auditType = kAuditInsert;
  char journalBuf[kJournalCodeSize] = {};
  char numberBuf[kTransNumberSize] = {};
  AuditLog audit;
  // The header and audit type as they were when a save began.
  TagGLHeader headerKept{};
  int auditKept = kAuditInsert;
  // The system settings as this save read them: one read serves the posting,
  // the register and the voucher.
  TagSystemPref saveSettings{};
  bool saveSettingsRead = false;
  SecurityMemo securityMemo;
  // The settings and the periods as last read, kept while ZORGNRL's change
  // stamp stands: each entry's date check and save would read them again.
  PrefKept<TagSystemPref> settingsKept;
  PrefKept<PeriodsPref> periodsKept;
  // The check register, opened at the first save that writes to it and kept
  // while the screen is open; 0 when it cannot be opened (the posting then
  // opens it itself and reports what it meets).
  FileHandle checkRegister;
  int16_t CheckRegister() {
    if (!checkRegister.IsOpen() && checkRegister.Open(kCheckRegFile) != 0) return 0;
    return checkRegister.get();
  }
  // More handles on the chart, opened at the first save that posts and kept
  // while the screen is open: the posting locks the accounts of an entry
  // through them and writes each where its lock left it.
  static constexpr int kAccountSpares = 8;
  FileHandle accountSpares[kAccountSpares];
  int16_t spareHandles[kAccountSpares] = {};
  int spareCount = -1;  // -1: not opened yet
  int AccountSpares() {
    if (spareCount >= 0) return spareCount;
    spareCount = 0;
    for (FileHandle& f : accountSpares) {
      if (f.Open(kAcctFile, nx::kModeNormal, OpenReport::kNone) != 0) break;
      spareHandles[spareCount++] = f.get();
    }
    return spareCount;
  }

  int HeaderSave(bool remove) override;
  bool HeaderIsTheRows() override;
  void OtherEntryShown();
  void LineStart(TagLedgerDetail* blank) override {
    std::memcpy(blank->journalCode, glHeader.journalCode, kJournalCodeSize);
    std::memcpy(blank->transNumber, glHeader.transNumber, kTransNumberSize);
    blank->date = glHeader.transDate;
  }
  int32_t HeaderDate() const override { return glHeader.transDate; }
  bool Posted() const override { return glHeader.postedFlag == kGLPosted; }
  bool SourceBlank() const override {
    return PkTextIsBlank(FieldTrimmedOf(glHeader.sourceNumber, sizeof glHeader.sourceNumber).c_str());
  }
  bool RegisterUpdate() override;
  bool LinesLater() const override { return newTran && state.mode != kLedgerRecurring; }
  bool VoucherAfterSave() override;
  bool VoucherPrint(ns_LEDGERS_PRINT::CLedgersPrint& printers) override;
  bool Saved() const override { return !newTran; }
  void SaveBegin() override {
    saveSettingsRead = false;
    headerKept = glHeader;
    auditKept = auditType;
  }
  void SaveUndo() override {
    glHeader = headerKept;
    auditType = auditKept;
  }

  void HeaderInit(const char* number);
  void HeaderShow();
  void HeaderFromScreen();
  int32_t EnterLines();
  int HeaderTake();
  void Release();
  void KeysEnable(bool on);
};

GLTranScreen* Of(TagForm* form) { return PkController<GLTranScreen>(form); }

bool NotPosted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

void GLTranScreen::HeaderInit(const char* number) {
  glHeader = TagGLHeader{};
  std::memcpy(glHeader.journalCode, journalBuf, kJournalCodeSize);
  if (number) std::memcpy(glHeader.transNumber, number, kTransNumberSize);
  glHeader.transDate = SessionWorkingDate();
  glHeader.postedFlag = kGLNotPosted;
  glHeader.deletedFlag = 'N';
  glHeader.reversingFlag = 'N';
}

void GLTranScreen::HeaderShow() {
  ShowFields(header, GLTranFieldTable(), &glHeader);
  PkFieldSet(header, kNumber, FieldTrimmedOf(glHeader.transNumber, kTransNumberChars).c_str());
  // The receivables and payables entries keep their right-aligned numbers
  // as the reference: shown without the lead blanks.
  PkFieldSet(header, kReference, FieldTrimmedOf(glHeader.reference, sizeof glHeader.reference - 1).c_str());
  char amount[32];
  PkNumberFormat(glHeader.total, 2, 0, amount, sizeof amount);
  PkFieldSet(header, kDebits, amount);
  PkFieldSet(header, kCredits, amount);
  PkFieldSet(header, kPosted, glHeader.postedFlag == kGLPosted ? "Posted" : "Not Posted");
  PkFieldRedisplay(header, 0);
}

void GLTranScreen::HeaderFromScreen() {
  CollectFields(header, GLTranFieldTable(), &glHeader);
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, PkFieldText(header, kNumber).c_str());
  PkTextRightJustify(number, kTransNumberChars);
  std::memcpy(glHeader.transNumber, number, kTransNumberSize);
}

void GLTranScreen::KeysEnable(bool on) {
  for (int32_t key : {kPkKeyF6, kPkKeyShiftF6, kPkKeyF8, kPkKeyF7, kPkKeyF3, kPkKeyShiftF7})
    PkKeyEnable(&form.keys, key, on);
}

int GLTranScreen::HeaderSave(bool remove) {
  int16_t h = form.handles[kLedgerSlotHeader];
  if (!GLTranIsEditable(&glHeader)) {
    uint32_t position = 0;
    NxPosition(nx::kOpGetPosition, h, &position);
    NxUnlock(nx::kOpUnlockAll, h, 0);
    return 0;
  }
  const int before = auditType;
  if (remove) {
    PkTextPadCopy(glHeader.reference, kGLDeletedReference, sizeof glHeader.reference - 1);
    glHeader.deletedFlag = 'Y';
    auditType = kAuditDelete;
  } else {
    HeaderFromScreen();
    glHeader.secondDate = 0;
    glHeader.total = PkRound(PkFieldNumber(header, kDebits));
  }
  const std::string keyText = FieldTrimmedOf(glHeader.journalCode, kJournalCodeChars) + "-" +
                              FieldTrimmedOf(glHeader.transNumber, kTransNumberChars);
  GLTranKey key{};
  std::memcpy(&key, &glHeader, sizeof key);
  // A new entry reaches the file here; an entry on file is still ours (its
  // lock) and is made the handle's record again for the update.
  const int16_t op = newTran ? nx::kOpInsert : nx::kOpUpdate;
  int16_t st = nx::kOk;
  if (!newTran) {
    TagGLHeader onFile{};
    st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, &key, &onFile, sizeof onFile);
    if (st != nx::kOk) {
      Report(st, nx::kOpGetEqual, kGLHeaderFile);
      auditType = before;
      return st;
    }
  }
  // The settings of the save, read once: the audit's security switch, the
  // posting, the register and the voucher.
  int status = 0;
  const int16_t prefs = remove ? int16_t(0) : Preferences();
  saveSettingsRead = false;
  if (prefs > 0) {
    // A failed read leaves the settings cache as it was.
    status = PrefRead(prefs, &saveSettings, &settingsKept);
    saveSettingsRead = status == 0;
    if (saveSettingsRead) {
      const auto* bytes = reinterpret_cast<const char*>(&saveSettings) + kSysPrefCacheStart;
      for (int i = 0; i < kSysPrefCacheSize; ++i) SysPrefSetChar(i, bytes[i]);
      audit.SecurityKnown(SecurityIsOnWith(saveSettings, prefs, &securityMemo));
    }
  }
  st = audit.ADbModify(kEntityGLTran, keyText.c_str(), op, h, &key, &glHeader, sizeof glHeader, auditType);
  if (st != nx::kOk) {
    if (!audit.EntryFailureShown()) Report(st, op, kGLHeaderFile);
    auditType = before;
    return st;
  }
  if (!remove) {
    bool postNow = false;
    if (prefs > 0) {
      postNow = saveSettingsRead && saveSettings.options[kSysOptGLPostAtOnce] == 'Y';
    } else {
      postNow = SysPrefReadFlag18(prefs, &status);
    }
    if (status != 0) {
      ReportMessage(kMsgPostingSetting);
      auditType = before;
      return status;
    }
    const int16_t reg = saveSettingsRead && SysPrefIsYes(kSysOptCheckRegisterOnLine) ? CheckRegister() : int16_t(0);
    uint32_t insertedAt = 0;
    if (op == nx::kOpInsert && NxPosition(nx::kOpGetPosition, h, &insertedAt) != nx::kOk) insertedAt = 0;
    const int spares = postNow ? AccountSpares() : 0;
    // A new entry's lines go in after its posting, which takes them as they
    // are: a bank line then goes in once, with its register key. A
    // reversing entry is made from the lines on file.
    const bool later =
        postNow && newTran && op == nx::kOpInsert && linesInsertedWhole && !linesPending.empty() && !GLReverses(glHeader);
    if (postNow && !later && !LedgerLinesPendingWrite(&form, nullptr, true)) {
      auditType = before;
      return kLinesNotWritten;
    }
    // A new entry's lines were all inserted by this save: the posting takes them.
    const bool whole = newTran && op == nx::kOpInsert && linesInsertedWhole;
    linesInsertedWhole = false;  // for this save only
    std::vector<int32_t> registerKeys;
    PeriodsPref periods;
    // Unread, the posting reads them itself and reports what it meets.
    const bool periodsRead =
        postNow && prefs > 0 && PrefRead(prefs, &periods, &periodsKept, PrefReadMode{.report = false}) == 0;
    if (postNow && PostGLTransaction(h, form.handles[kLedgerSlotLines], form.handles[kLedgerSlotAccounts],
                                     form.handles[kLedgerSlotJournals], &glHeader, prefs, saveSettingsRead, reg,
                                     insertedAt, spareHandles, spares, periodsRead ? &periods : nullptr,
                                     whole ? &linesInserted : nullptr, whole ? &linesInsertedAt : nullptr,
                                     later ? &registerKeys : nullptr) != 1) {
      auditType = before;
      return kPostingBad;
    }
    if (later && !LedgerLinesPendingWrite(&form, &registerKeys, false)) {
      auditType = before;
      return kLinesNotWritten;
    }
  }
  auditType = kAuditInsert;
  return 0;
}

bool GLTranScreen::RegisterUpdate() {
  if (!NotPosted(glHeader.postedFlag) || !SourceBlank()) return true;
  CBaseCheckReg reg(Preferences(), saveSettingsRead);
  return reg.UpdateFromGLTran(glHeader);
}

bool GLTranScreen::VoucherAfterSave() {
  if (!saveSettingsRead) return VoucherWanted(kVoucherLedgerGeneral, Preferences());
  saveSettingsRead = false;
  return saveSettings.voucherFlags[kVoucherLedgerGeneral][kSysVoucherPrint] == 'Y';
}

bool GLTranScreen::VoucherPrint(ns_LEDGERS_PRINT::CLedgersPrint& printers) {
  // An entry without its number is not on file: it has no voucher yet.
  if (PkTextIsBlank(std::string(glHeader.transNumber, strnlen(glHeader.transNumber, sizeof glHeader.transNumber)).c_str()))
    return false;
  ns_LEDGERS_PRINT::CLedgersPrintVouchersGL& v = printers.VoucherGL();
  v.SetFeedPage(VoucherPerPage(kVoucherLedgerGeneral));
  v.SetHandles(form.handles[kLedgerSlotHeader], form.handles[kLedgerSlotLines], form.handles[kLedgerSlotAccounts], 0);
  v.SetHeader(&glHeader);
  return v.LedgerPrint();
}

// The header names another entry than the one whose lines the grid holds:
// the save and the entry keys wait, as at the screen's start, until that
// entry's lines are entered, so no line goes on file under a header not its
// own.
void GLTranScreen::OtherEntryShown() {
  GLTranKey shown{};
  std::memcpy(&shown, &glHeader, sizeof shown);
  if (std::memcmp(&shown, &linesOf, sizeof shown) == 0) {
    // The same entry shown again: its totals are those of its rows.
    if (!rows.empty()) LedgerTotalsFromRows(this);
    return;
  }
  KeysEnable(false);
  PkKeyEnable(&form.keys, kPkKeyF10, false);
}

// The journal and number typed on the header, their fields' checks run or
// not (F10 may come before a field is left), against the entry whose lines
// the grid holds.
bool GLTranScreen::HeaderIsTheRows() {
  if (!GLTranIsEditable(&glHeader)) return true;
  GLTranKey shown{};
  CodeKeyForm(shown.journalCode, PkFieldText(header, kJournal));
  PkTextCopy(shown.transNumber, sizeof shown.transNumber, PkFieldText(header, kNumber).c_str());
  PkTextRightJustify(shown.transNumber, kTransNumberChars);
  return std::memcmp(&shown, &linesOf, sizeof linesOf) == 0;
}

// Before the lines: a new entry takes its number for good (the header is
// written at the save); an entry on file is locked against other stations
// for as long as it is shown. No transaction stays open. 0, or 32 after the
// failure was shown.
int GLTranScreen::HeaderTake() {
  const int16_t h = form.handles[kLedgerSlotHeader];
  if (newTran) {
    // Back from its lines, a new entry keeps the number it took.
    HeaderFromScreen();
    GLTranKey shown{};
    std::memcpy(&shown, &glHeader, sizeof shown);
    if (std::memcmp(&shown, &taken, sizeof shown) != 0) {
      char code[kJournalCodeSize] = {};
      std::memcpy(code, journalBuf, kJournalCodeSize);
      char number[kTransNumberSize] = {};
      if (JournalNextNumber(kJournalReserve, form.handles[kLedgerSlotJournals], code, number) != 0) return kPkStay;
      PkFieldSet(header, kNumber, FieldTrimmedOf(number, kTransNumberChars).c_str());
      PkFieldRedisplay(header, kNumber);
      HeaderFromScreen();
      std::memcpy(&taken, &glHeader, sizeof taken);
    }
    auditType = kAuditInsert;
    return 0;
  }
  // Another station that holds the entry keeps it: nothing is taken here.
  HeaderFromScreen();
  GLTranKey key{};
  std::memcpy(&key, &glHeader, sizeof key);
  TagGLHeader onFile{};
  const int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, &key, &onFile, sizeof onFile);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
    return kPkStay;
  }
  // Posted or deleted at another station since it was shown: not opened.
  const bool deleted = FieldTrimmedOf(onFile.reference, sizeof onFile.reference - 1) == kGLDeletedReference;
  if (deleted || !GLTranIsEditable(&onFile)) {
    NxUnlock(nx::kOpUnlockAll, h, 0);
    MsgShow(deleted ? kMsgDeletedEntry : onFile.postedFlag == kGLPosted ? kMsgPostedEntry : kMsgNotEditable,
            kMsgOwnHelp);
    return kPkStay;
  }
  std::memcpy(onFile.reference, glHeader.reference, sizeof onFile.reference);
  onFile.reversingFlag = glHeader.reversingFlag;
  onFile.transDate = glHeader.transDate;
  glHeader = onFile;
  auditType = kAuditUpdate;
  return 0;
}

// The entry's lock and rows let go.
void GLTranScreen::Release() {
  NxUnlock(nx::kOpUnlockAll, form.handles[kLedgerSlotHeader], 0);
  RowsClear();
}

int32_t GLTranScreen::EnterLines() {
  const bool editable = GLTranIsEditable(&glHeader);
  if (editable) {
    if (HeaderTake() != 0) return kPkStay;
  }
  GLTranKey key{};
  std::memcpy(&key, &glHeader, sizeof key);
  // Back from the header: the lines typed live only on the screen until the
  // save, so they stay as they are instead of being read again.
  if (editable && std::memcmp(&key, &linesOf, sizeof key) == 0 && (!rows.empty() || !dropped.empty())) {
    PkFieldRedisplay(header, 0);
    KeysEnable(true);
    PkKeyEnable(&form.keys, kPkKeyF10, true);
    form.lastKey = kPkKeyHome;
    return kPkGridEnter;
  }
  PkGridClear(grid);
  double debits = 0, credits = 0;
  state = LedgerEngineState{};
  state.viewOnly = editable ? 'N' : 'Y';
  if (!LedgerLinesLoad(&form, glHeader.journalCode, glHeader.transNumber, &debits, &credits)) {
    Release();
    return kPkEnd;
  }
  linesOf = key;
  // Entering the grid draws only its first row; the rest read are drawn here.
  PkGridRedraw(grid);
  glHeader.total = debits;
  HeaderShow();
  if (!PkEqual(debits, credits)) {
    PkFieldSetNumber(header, kDebits, debits);
    PkFieldSetNumber(header, kCredits, credits);
  }
  KeysEnable(editable);
  PkKeyEnable(&form.keys, kPkKeyF10, true);
  form.lastKey = kPkKeyHome;
  return kPkGridEnter;
}

// ---- routines ----

int32_t GLTranFormStart(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->Release();
  s->newTran = true;
  s->taken = s->linesOf = GLTranKey{};
  s->systemJournal = false;
  s->auditType = kAuditInsert;
  s->state = LedgerEngineState{};
  s->HeaderInit(nullptr);
  s->HeaderShow();
  std::memset(s->defaultDescription, 0, sizeof s->defaultDescription);
  std::memset(s->journalBuf, ' ', kJournalCodeChars);
  s->KeysEnable(false);
  PkKeyEnable(&form->keys, kPkKeyF10, false);
  return kPkGoOn;
}

int32_t GLJournalCheck(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kJournal);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgJournalBlank, kMsgOwnHelp);
    return kPkStay;
  }
  s->systemJournal = false;
  char code[kJournalCodeSize] = {};
  PkTextPadCopy(code, text.c_str(), kJournalCodeChars);
  if (std::memcmp(code, s->journalBuf, kJournalCodeChars) != 0) {
    std::memcpy(s->journalBuf, code, kJournalCodeSize);
    char number[kTransNumberSize] = {};
    if (JournalNextNumber(kJournalPeek, form->handles[kLedgerSlotJournals], code, number) != 0) return kPkStay;
    std::memcpy(s->numberBuf, number, kTransNumberSize);
    s->HeaderInit(nullptr);
    s->HeaderShow();
    s->OtherEntryShown();
  }
  s->systemJournal = JournalIsSystem(code);
  return kPkGoOn;
}

int32_t GLTranNumberCheck(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome) return kPkGoOn;
  PkSection& sec = form->sections[0];
  std::string text = PkFieldText(s->header, kNumber);
  bool peekShown = false;  // the header of the peeked number, shown just now
  if (PkTextIsBlank(text.c_str())) {
    if (s->systemJournal) {
      MsgShow(kMsgSystemJournal, kMsgOwnHelp);
      PkFieldSet(s->header, kNumber, "");
      PkFieldRedisplay(s->header, 0);
      return kPkStay;
    }
    s->HeaderInit(s->numberBuf);
    s->HeaderShow();
    peekShown = true;
    text = PkFieldText(s->header, kNumber);
    sec.fieldChanged = 1;
  }
  if (!sec.fieldChanged) return kPkGoOn;
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, text.c_str());
  PkTextRightJustify(number, kTransNumberChars);
  GLTranKey k{};
  std::memcpy(k.journalCode, s->journalBuf, kJournalCodeSize);
  std::memcpy(k.transNumber, number, kTransNumberSize);
  TagGLHeader found{};
  const int16_t st = NxRead(nx::kOpGetEqual, form->handles[kLedgerSlotHeader], &k, &found, sizeof found);
  if (st != nx::kOk) {
    s->newTran = true;
    const bool peeked = std::memcmp(number, s->numberBuf, kTransNumberChars) == 0;
    if (!peeked || s->systemJournal) {
      MsgShow(peeked ? kMsgSystemJournal : kMsgNumberUnknown, kMsgOwnHelp);
      PkFieldSet(s->header, kNumber, "");
      PkFieldRedisplay(s->header, 0);
      return kPkStay;
    }
    if (!peekShown) {
      s->HeaderInit(number);
      s->HeaderShow();
    }
    s->OtherEntryShown();
    return kPkGoOn;
  }
  if (FieldTrimmedOf(found.reference, sizeof found.reference - 1) == kGLDeletedReference) {
    MsgShow(kMsgDeletedEntry, kMsgOwnHelp);
    PkFieldSet(s->header, kNumber, "");
    PkFieldRedisplay(s->header, kNumber);
    return kPkStay;
  }
  s->newTran = false;
  s->glHeader = found;
  s->HeaderShow();
  if (GLTranIsEditable(&found)) {
    s->OtherEntryShown();
    return kPkGoOn;
  }
  return s->EnterLines();
}

int32_t GLTranReferenceEnter(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!PkTextIsBlank(PkFieldText(s->header, kNumber).c_str())) return kPkGoOn;
  if (s->systemJournal) {
    MsgShow(kMsgSystemJournal, kMsgOwnHelp);
    PkFieldCursor(s->header, kJournal);
    return kPkCursorPlaced;
  }
  s->HeaderInit(s->numberBuf);
  s->HeaderShow();
  return kPkGoOn;
}

// The date's period checks, the periods read on the screen's open
// preferences: every date typed reads them as they stand.
bool PeriodCheck(GLTranScreen* s) {
  const int16_t prefs = s->Preferences();
  // An impossible date's message is the shared check's.
  if (prefs <= 0 || !PkDateTextValid(PkFieldText(s->header, kDate).c_str())) return PostingDateFieldCheck(s->header, kDate);
  PeriodsPref periods;
  PeriodInfo info{};
  return PrefRead(prefs, &periods, &s->periodsKept) == 0 &&
         PeriodInfoOf(kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, PkFieldDate(s->header, kDate),
                      &periods, &info) == 0;
}

int32_t GLTranDateCheck(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyShiftTab) return kPkGoOn;
  if (!PeriodCheck(s)) return kPkStay;
  // Any way forward leads into the lines: the grid is never entered
  // without its header on file.
  return s->EnterLines();
}

// The note of the journal code and number on screen; false when they cannot
// name one (message shown).
bool NoteOf(GLTranScreen* s, ns_BASETRANCOMMENTS::CBaseGLTranComments* note) {
  std::string code = PkFieldText(s->header, kJournal);
  std::string number = PkFieldText(s->header, kNumber);
  if (PkTextIsBlank(code.c_str()) || PkTextIsBlank(number.c_str())) {
    MsgShow(kMsgNoteNoName, kMsgOwnHelp);
    return false;
  }
  if (!GLTranNotePartSafe(code.c_str()) || !GLTranNotePartSafe(number.c_str())) {
    MsgShow(kMsgNoteEdit, kMsgOwnHelp);
    return false;
  }
  char c[kJournalCodeSize] = {};
  char n[kTransNumberSize] = {};
  PkTextPadCopy(c, code.c_str(), kJournalCodeChars);
  PkTextCopy(n, sizeof n, number.c_str());
  PkTextRightJustify(n, kTransNumberChars);
  if (!note->FormGLNoteName(c, n)) {
    MsgShow(kMsgNoteEdit, kMsgOwnHelp);
    return false;
  }
  return true;
}

int32_t GLTranNotesKey(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkStay;
  ns_BASETRANCOMMENTS::CBaseGLTranComments note;
  if (!NoteOf(s, &note)) return kPkStay;
  if (!note.NoteEdit()) {
    MsgShow(kMsgNoteEdit, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkStay;
}

int32_t GLTranDeleteKey(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkStay;
  const TagGLHeader h = s->glHeader;
  const int32_t r = LedgerDeleteTran(form);
  if (r == kPkStay) return r;
  const std::string code = FieldTrimmedOf(h.journalCode, kJournalCodeChars);
  const std::string number = FieldTrimmedOf(h.transNumber, kTransNumberChars);
  if (GLTranNotePartSafe(code.c_str()) && GLTranNotePartSafe(number.c_str())) {
    ns_BASETRANCOMMENTS::CBaseGLTranComments note;
    char c[kJournalCodeSize] = {};
    char n[kTransNumberSize] = {};
    std::memcpy(c, h.journalCode, kJournalCodeSize);
    std::memcpy(n, h.transNumber, kTransNumberSize);
    if (note.FormGLNoteName(c, n) && note.NoteExist() && !note.NoteDelete(true)) MsgShow(kMsgNoteDelete, kMsgOwnHelp);
  }
  return r;
}

int32_t GLTranLeave(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkEnd;
  const std::string code = PkFieldText(s->header, kJournal);
  const std::string number = PkFieldText(s->header, kNumber);
  if (!PkTextIsBlank(code.c_str()) && !PkTextIsBlank(number.c_str()) && GLTranNotePartSafe(code.c_str()) &&
      GLTranNotePartSafe(number.c_str())) {
    GLTranKey k{};
    PkTextPadCopy(k.journalCode, code.c_str(), kJournalCodeChars);
    PkTextCopy(k.transNumber, sizeof k.transNumber, number.c_str());
    PkTextRightJustify(k.transNumber, kTransNumberChars);
    TagGLHeader found{};
    ns_BASETRANCOMMENTS::CBaseGLTranComments note;
    // A note written for an entry that was never saved names nothing once the
    // screen is left: the user decides before it goes, and No keeps both the
    // form and the note.
    if (NxRead(nx::kOpGetEqual, form->handles[kLedgerSlotHeader], &k, &found, sizeof found) != nx::kOk &&
        note.FormGLNoteName(k.journalCode, k.transNumber) && note.NoteExist()) {
      int choice = 2;
      // A question that cannot be shown traps no one: the screen is left and the note kept.
      if (MsgAsk(kMsgLeaveDropsNote, kMsgOwnHelp, &choice, kButtonsYesNo) != 0) return kPkEnd;
      if (choice != 1) return kPkStay;
      if (!note.NoteDelete(false)) MsgShow(kMsgNoteDelete, kMsgOwnHelp);
      return kPkEnd;
    }
  }
  return ScreenConfirmLeave(form) == 1 ? kPkEnd : kPkStay;
}

int32_t GLTranRecordSlot(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldRedisplay(s->header, 0);
  PkGridRedraw(s->grid);
  return kPkGoOn;
}

int32_t GLTranLookupKey(TagForm* form) {
  GLTranScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->mode == 2) return LedgerAccountPick(form, form->handles[kLedgerSlotAccounts], 6, 1, 12, 65);
  if (PkFieldCurrent(form) == kJournal) {
    JournalRec picked{};
    if (!FlyJournals(PkFieldText(s->header, kJournal).c_str(), form->handles[kLedgerSlotJournals], &picked, 6, 20, 12,
                     30))
      return kPkStay;
    PkFieldSet(s->header, kJournal, FieldTrimmedOf(picked.code, kJournalCodeChars).c_str());
    std::memset(s->journalBuf, ' ', kJournalCodeChars);
    return GLJournalCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
  }
  char start[kGLTranKeySize + 1] = {};
  PkTextPadCopy(start, PkFieldText(s->header, kJournal).c_str(), kJournalCodeChars);
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, PkFieldText(s->header, kNumber).c_str());
  if (!PkTextIsBlank(number)) PkTextRightJustify(number, kTransNumberChars);
  std::memcpy(start + kJournalCodeSize, number, kTransNumberSize);
  TagGLHeader picked{};
  if (!FlyGLTrans(start, 0, form->handles[kLedgerSlotHeader], &picked, 4, 1, 14, 76)) return kPkStay;
  if (FieldTrimmedOf(picked.reference, sizeof picked.reference - 1) == kGLDeletedReference) {
    MsgShow(kMsgDeletedEntry, kMsgOwnHelp);
    PkFieldSet(s->header, kNumber, "");
    PkFieldRedisplay(s->header, kNumber);
    return kPkStay;
  }
  s->glHeader = picked;
  s->HeaderShow();
  std::memcpy(s->journalBuf, picked.journalCode, kJournalCodeSize);
  std::memcpy(s->numberBuf, picked.transNumber, kTransNumberSize);
  s->systemJournal = JournalIsSystem(picked.journalCode);
  s->newTran = false;
  if (GLTranIsEditable(&picked)) {
    s->OtherEntryShown();
    PkFieldCursor(s->header, kReference);
    return kPkCursorPlaced;
  }
  return s->EnterLines();
}

// The header's fields. The number is right-aligned on file: the screen
// copies it itself.
FieldBindings GLTranBindings() {
  using K = FieldKind;
  return {
      FieldBind(kJournal, K::kCode, FIELD_AT(TagGLHeader, journalCode), "%-6sC", 168, 0x80)
          .Dict(1)
          .OnExit(&GLJournalCheck),
      FieldUnbound(kNumber, "%-10sC", 169, 0x80).OnExit(&GLTranNumberCheck),
      FieldBind(kReference, K::kText, FIELD_AT(TagGLHeader, reference), "%-10s", 170, 0x90)
          .Dict(4)
          .OnEntry(&GLTranReferenceEnter),
      FieldBind(kReverse, K::kYesNo, FIELD_AT(TagGLHeader, reversingFlag), "%-10sm", 171, 0x90)
          .Choices(kReverseChoices)
          .Dict(7),
      FieldBind(kDate, K::kDate, FIELD_AT(TagGLHeader, transDate), "nn/nn/nn", 172, 0x90)
          .Dict(3)
          .OnExit(&GLTranDateCheck),
      FieldUnbound(kPosted, "%-12s", 0).Display(),
      FieldUnbound(kDebits, "%13.2f", 0).Display(),
      FieldUnbound(kCredits, "%13.2f", 0).Display(),
  };
}

}  // namespace

const FieldBindings& GLTranFieldTable() {
  static const FieldBindings table = GLTranBindings();
  return table;
}

bool GLTranIsEditable(const TagGLHeader* header) {
  if (!header) return false;
  char code[kJournalCodeSize] = {};
  std::memcpy(code, header->journalCode, kJournalCodeSize - 1);
  return NotPosted(header->postedFlag) && !JournalIsSystem(code) &&
         PkTextIsBlank(FieldTrimmedOf(header->sourceNumber, sizeof header->sourceNumber).c_str());
}

bool GLTranNotePartSafe(const char* text) {
  if (!text) return false;
  if (std::strstr(text, "..")) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 32 || *p == 127 || *p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}

int GLTranEntry() {
  GLTranScreen screen;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  std::memset(screen.journalBuf, ' ', kJournalCodeChars);
  std::memset(screen.numberBuf, ' ', kTransNumberChars);

  FieldTableEntry* h = screen.headerFields.data();
  FieldTableEntry* g = screen.gridFields;
  LedgerGridFields(g, 173, 174, 175);
  screen.header = h;
  screen.grid = g;

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (FilesOpen(form.handles, kGLHeaderFile, kGLLineFile, kAcctFile, kJournalFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  auto finish = [&](bool window) {
    screen.Release();
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (const int refused = EntryGridWindowOpen(
          &form, {h, kJournal, g, 9, 0, 11, 77, 1, 1, 0, kPkLastWindowRow, 79, " General Journal ", "RSGLTran"}))
    return finish(refused == 2);

  ScreenKeysInit(&form.keys, 47, kMsgKeys);
  LedgerKeyBind(&form.keys, kPkKeyF5, &GLTranLookupKey, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF3, &LedgerDifferenceLine, false, false, "Diff.Line");
  LedgerKeyBind(&form.keys, kPkKeyF7, &LedgerBalanceLine, false, false, "Balance");
  LedgerKeyBind(&form.keys, kPkKeyF10, &LedgerSaveKey, true, true, "Save");
  LedgerLineKeysBind(&form.keys, &GLTranDeleteKey, &GLTranNotesKey, kRightVoucher);

  screen.audit.SetUser(SignedOnUserId().c_str());
  form.startRoutine = &GLTranFormStart;
  form.leaveRoutine = &GLTranLeave;
  form.redrawRoutine = &GLTranRecordSlot;
  form.sections[0].leaveCheck = &GLTranLeave;
  LedgerGridRoutines(&form);

  // Held through their base only: their vtables then stay in ZorBase.
  std::unique_ptr<AutoFill> journals(new AutoLookupJournalCode(form.handles[kLedgerSlotJournals]));
  std::unique_ptr<AutoFill> accounts(new AutoLookupActiveAcct(form.handles[kLedgerSlotAccounts]));
  h[0].lookup = journals.get();
  g[0].lookup = accounts.get();
  PkFormRun(&form);
  h[0].lookup = nullptr;
  g[0].lookup = nullptr;
  return finish(true);
}
