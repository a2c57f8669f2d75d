/*
 * Runs the entry form for the system preferences and stores them together with the journals' last
 * used numbers. The start routine puts the two edited records into the controller twice, as read
 * and for editing. One journal area serves all nine journals by storing the one shown before the
 * next is chosen. Saving goes in fixed steps: collect, check, ask about the switches, compare with
 * what is stored now, run the conversions, write both records in one transaction. The copies as
 * read decide whether another station came between and which bytes get written.
 */
#include "settings/syspref_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/gnrl.h"
#include "core/prefread.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "core/userfolder.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/keys.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"
#include "posting/ledger/basegl.h"
#include "posting/register/checkreg.h"
#include "posting/documents/prodhist.h"
#include "records/interfacepref_record.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "settings/password_screen.h"

namespace {

// Fields of the screen.
constexpr int kFieldOption304 = 1;
// Numbers count from 1 in the order SysPrefBindings adds its bindings, some of which it looks up
// again as number - 1; a field put in between shifts the ones after it.
constexpr int kFieldProdHistory = 5;
constexpr int kFieldSecurity = 6;
constexpr int kFieldGLOnLine = 7;
constexpr int kFieldAnyAccount = 9;
constexpr int kFieldCheckReg = 10;
constexpr int kFieldCashOrCheck = 16;
constexpr int kFieldCosting = 17;
constexpr int kFieldFirstFolder = 24;
constexpr int kFieldJournal = 28;
constexpr int kFieldFirstJournalOption = 29;  // 29..33: letters g1, g0, g6, g2, g3
constexpr int kFieldG0 = 30;
constexpr int kFieldCounter = 34;
constexpr int kFieldCounterAlt = 35;   // Billing and Inventory Adjustments
constexpr int kFieldCounterLabel = 36;
constexpr int kFieldFirstVoucher = 37;  // 37..39: print, pause, one per page
constexpr int kFieldCreditCheck = 40;
constexpr int kFieldPastDueCheck = 41;
constexpr int kFieldPasswordRequired = 42;
constexpr int kFieldPassword = 43;
constexpr int kFieldConfirm = 44;
constexpr int kFieldFirstVoucherLabel = 45;

constexpr int kMsgOption304Old = 'N';
constexpr int kOpOpen = -100;
constexpr int kTypedMax = 64;
constexpr const char* kYesNo = "\x01Yes,No";

// Journals: code letter, name, which option letters and items each has.
struct JournalRow {
  char code;
  const char* name;
  bool g1, g0, g6, g2, g3, counter, vouchers;
  int transInfoCounter;
};
// A row's place is the journal number: it indexes journalFlags and voucherFlags in the record and
// is the screen choice less 1, so rows cannot change places. Rows with counter 0 have
// kSysJournalNoCounter; the others give an index into lastNumbers, such as 8 for Receivables.
constexpr JournalRow kJournals[kSysJournalCount] = {
    {'G', "General", 1, 0, 1, 1, 0, 0, 1, kSysJournalNoCounter},
    {'R', "Receivables", 1, 1, 1, 1, 0, 1, 1, 8},
    {'A', "Payables", 1, 1, 1, 1, 0, 1, 1, 9},
    {'C', "Cash", 1, 1, 1, 1, 0, 1, 0, 11},
    {'B', "Billing", 1, 0, 1, 1, 1, 1, 0, 7},
    {'P', "Purchasing", 1, 0, 1, 1, 1, 0, 0, kSysJournalNoCounter},
    {'S', "Assembly", 1, 0, 1, 1, 0, 1, 0, 10},
    {'H', "Physical Inventory", 0, 0, 1, 1, 0, 0, 0, kSysJournalNoCounter},
    {'I', "Inventory Adjustments", 0, 0, 1, 0, 0, 1, 0, 15},
};
constexpr int kJournalBilling = 4;
constexpr int kJournalInventoryAdjust = 8;

// Field 29 + i shows option letter kLetterOf[i] of the journal's group.
constexpr int kLetterOf[5] = {1, 0, 6, 2, 3};

// i is the place on the screen, not the letter: i 0 asks for g1 and i 1 for g0.
bool HasLetter(const JournalRow& j, int i) {
  switch (kLetterOf[i]) {
    case 0: return j.g0;
    case 1: return j.g1;
    case 2: return j.g2;
    case 3: return j.g3;
    default: return j.g6;
  }
}

// Folders of fields 24-27: the linked-program slots 0, 1, 2 and 4.
constexpr int kFolderSlot[4] = {0, 1, 2, 4};
constexpr int kFolderChars = 35;

// The letters that switch a conversion or a question, as read or as last saved.
struct OldLetters {
  char costing = 0, option304 = 0, prodHistory = 0, security = 0, glOnLine = 0, checkReg = 0;
};

struct SysPrefScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(SysPrefFieldTable());
  // Points into table, so table has to be declared before it, and a copied controller would still
  // point at the fields of the first one.
  FieldTableEntry* fields = table.data();
  FileSet files;               // ZORGNRL
  // Not touched by editing: SysPrefSave compares it with the stored record, and Merge takes a byte
  // as changed where edited differs from it.
  TagSystemPref system{};      // as read when the form started
  TransInfoPref transInfo{};
  InterfacePref interface{};   // read only
  TagSystemPref edited{};      // the screen's values
  TransInfoPref editedInfo{};
  OldLetters old;
  int journal = 0;
};

SysPrefScreen* Screen(TagForm* form) { return PkController<SysPrefScreen>(form); }

int16_t Gnrl(const SysPrefScreen* s) { return s->files[0]; }


// Takes a byte of 1 as yes besides the letters; everything else is no. Product history, check
// register, ledger and security are compared through it, so going from 'y' to 'Y' is no change for
// them.
bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// The volatile pointer keeps the compiler from dropping the writes to a buffer that is not read
// again.
void Wipe(void* p, size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

// Holds typed text for one scope and clears it on the way out, so a pointer to text must not
// outlive the object.
struct Typed {
  char text[kTypedMax] = {};
  Typed(const FieldTableEntry* table, int field) {
    PkFieldGet(table, field, text, sizeof text);
    PkTextTrimRight(text);
  }
  ~Typed() { Wipe(text, sizeof text); }
  bool Blank() const { return PkTextIsBlank(text); }
};

// Callers hand the result straight back. It has to differ from 0, which the checks and
// SysPrefSwitches use for passed.
int32_t CursorTo(SysPrefScreen* s, int field) {
  PkFieldCursor(s->fields, field);
  return kPkCursorPlaced;
}

// The stored password is turned to clear text just to see whether it is blank; the copy is wiped
// before the answer goes back.
bool OverridePasswordStored(const TagSystemPref& r) {
  char text[sizeof r.overridePassword + 1] = {};
  for (size_t i = 0; i < sizeof r.overridePassword; ++i)
    text[i] = static_cast<char>(PkSysCharToClear(static_cast<unsigned char>(r.overridePassword[i])));
  const bool stored = !PkTextIsBlank(text);
  Wipe(text, sizeof text);
  return stored;
}

// ---- The journal area ------------------------------------------------------------

int CounterField(int journal) {
  return journal == kJournalBilling || journal == kJournalInventoryAdjust ? kFieldCounterAlt : kFieldCounter;
}

// Shows the fields the chosen journal has. The ledger switch is taken from the screen, not the
// record, so that field has to be filled first. Cash with the ledger on line shows 29, 31, 32 and
// counter 34, and hides 30, 33 and the vouchers.
void JournalFieldStates(SysPrefScreen* s) {
  FieldTableEntry* f = s->fields;
  const JournalRow& j = kJournals[s->journal];
  const bool glOnLine = FieldGetYN(f, kFieldGLOnLine) == 'Y';
  for (int i = 0; i < 5; ++i) {
    bool shown = HasLetter(j, i);
    if (kFieldFirstJournalOption + i == kFieldG0) shown = shown && !glOnLine;
    PkFieldShow(f, kFieldFirstJournalOption + i, shown);
  }
  for (int i = 0; i < 3; ++i) {
    PkFieldShow(f, kFieldFirstVoucher + i, j.vouchers);
    PkFieldShow(f, kFieldFirstVoucherLabel + i, j.vouchers);
  }
  const int counterField = CounterField(s->journal);
  PkFieldShow(f, counterField == kFieldCounter ? kFieldCounterAlt : kFieldCounter, false);
  PkFieldShow(f, counterField, j.counter);
}

void JournalSelect(SysPrefScreen* s, int journal) {
  // A number outside the table falls back to 0, General, as the index is used unchecked from here
  // on.
  s->journal = journal >= 0 && journal < kSysJournalCount ? journal : 0;
  JournalFieldStates(s);
}

void JournalAreaShow(SysPrefScreen* s) {
  FieldTableEntry* f = s->fields;
  const JournalRow& j = kJournals[s->journal];
  const char* group = s->edited.journalFlags[s->journal];
  for (int i = 0; i < 5; ++i) FieldSetYN(f, kFieldFirstJournalOption + i, IsYes(group[kLetterOf[i]]) ? 'Y' : 'N');
  const char* vouchers = s->edited.voucherFlags[s->journal];
  for (int i = 0; i < 3; ++i) FieldSetYN(f, kFieldFirstVoucher + i, IsYes(vouchers[1 + i]) ? 'Y' : 'N');
  PkFieldSet(f, kFieldFirstVoucherLabel, "Print Voucher: ");
  PkFieldSet(f, kFieldFirstVoucherLabel + 1, "Pause before Printing: ");
  PkFieldSet(f, kFieldFirstVoucherLabel + 2, "One Trans. per page: ");
  const char* label = !j.counter ? ""
                      : s->journal == kJournalBilling ? "Last used recurring invoice number:"
                                                      : "Last used transaction number:";
  PkFieldSet(f, kFieldCounterLabel, label);
  // Both counter fields are emptied first so that the hidden one keeps no number of the journal
  // shown before.
  PkFieldSet(f, kFieldCounter, "");
  PkFieldSet(f, kFieldCounterAlt, "");
  if (j.counter) {
    char text[16];
    // Ten places hold the largest value, 4294967295; shorter numbers get leading blanks, which
    // CounterRead skips.
    std::snprintf(text, sizeof text, "%10lu",
                  static_cast<unsigned long>(s->editedInfo.lastNumbers[j.transInfoCounter]));
    PkFieldSet(f, CounterField(s->journal), text);
  }
  PkFieldRedisplay(f, 0);
}

// The counter field as a number; false when it is not one of 0 to 4294967295.
bool CounterRead(const FieldTableEntry* f, int field, uint32_t* out) {
  const std::string text = PkFieldText(f, field);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    *out = 0;
    return true;
  }
  const std::string digits = text.substr(first);
  // Checked before strtoull, which would take a minus sign and wrap the value round. Ten digits
  // can still be too much: 4294967295 passes, 4294967296 is refused below.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) return false;
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
  if (errno != 0 || v > 4294967295ULL) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Copies the area back for the journal in s->journal. Letters the journal lacks, and g0 while the
// ledger is on line, are skipped so that their bytes stay as they are; a counter that cannot be
// read as a number leaves the old value.
void JournalAreaStore(SysPrefScreen* s) {
  FieldTableEntry* f = s->fields;
  const JournalRow& j = kJournals[s->journal];
  char* group = s->edited.journalFlags[s->journal];
  const bool g0Active = FieldGetYN(f, kFieldGLOnLine) != 'Y';
  for (int i = 0; i < 5; ++i) {
    if (!HasLetter(j, i)) continue;
    if (kFieldFirstJournalOption + i == kFieldG0 && !g0Active) continue;
    group[kLetterOf[i]] = FieldGetYN(f, kFieldFirstJournalOption + i);
  }
  if (j.vouchers)
    for (int i = 0; i < 3; ++i) s->edited.voucherFlags[s->journal][1 + i] = FieldGetYN(f, kFieldFirstVoucher + i);
  uint32_t value = 0;
  if (j.counter && CounterRead(f, CounterField(s->journal), &value))
    s->editedInfo.lastNumbers[j.transInfoCounter] = value;
}

// Runs on entry to the journal field, while s->journal still names the journal on the screen.
// JournalLeave then takes the new choice and refills the area; storing after that would put one
// journal's values into another.
int32_t JournalEnter(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  JournalAreaStore(s);
  return kPkGoOn;
}

int32_t JournalLeave(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  JournalSelect(s, PkChoiceGet(s->fields, kFieldJournal) - 1);
  JournalAreaShow(s);
  return kPkGoOn;
}

// ---- Record and screen ----------------------------------------------------------

void SysPrefToScreen(SysPrefScreen* s) {
  FieldTableEntry* f = s->fields;
  ShowFields(f, SysPrefFieldTable(), &s->edited);
  PkFieldSet(f, kFieldPassword, "");
  PkFieldSet(f, kFieldConfirm, "");
  PkChoiceSet(f, kFieldJournal, s->journal + 1);
}

void PasswordFieldsOpen(SysPrefScreen* s, bool open) {
  PkFieldState(s->fields, kFieldPassword, open ? kPkStateOpen : kPkStateProtected);
  PkFieldState(s->fields, kFieldConfirm, open ? kPkStateOpen : kPkStateProtected);
}

// The three records are read into locals first, so a failed read ends the form with the
// controller's records unchanged.
int32_t SysPrefScreenInit(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkEnd;
  const int16_t gnrl = Gnrl(s);
  TagSystemPref system{};
  TransInfoPref transInfo{};
  InterfacePref interface{};
  if (GnrlRecordGet(0, gnrl, sizeof system, kPrefKeySystem, &system) != 0) return kPkEnd;
  if (PrefRead(gnrl, &transInfo, {.lockBias = nx::kLockMultipleNoWait}) != 0)
    return kPkEnd;
  if (GnrlRecordGet(nx::kLockMultipleNoWait, gnrl, sizeof interface, kPrefKeyInterface, &interface) != 0)
    return kPkEnd;
  s->system = system;
  s->transInfo = transInfo;
  s->interface = interface;
  s->edited = system;
  s->editedInfo = transInfo;
  // Corrected in edited alone. The copy as read keeps its byte, so the check for changes by others
  // still compares equal, and Merge sees the new letter as a change.
  char& option324 = s->edited.options[20];
  if (option324 != 'Y' && option324 != 'N') option324 = 'N';
  const char* o = s->system.options;
  s->old = {o[kSysOptCostingMethod], o[0], o[kSysOptProductHistory], o[kSysOptUserSecurity], o[kSysOptGLOnLine],
            o[kSysOptCheckRegisterOnLine]};
  s->journal = 0;
  SysPrefToScreen(s);
  // Comes after SysPrefToScreen, because the field states depend on the ledger switch on the
  // screen.
  JournalSelect(s, 0);
  JournalAreaShow(s);
  PasswordFieldsOpen(s, FieldGetYN(s->fields, kFieldPasswordRequired) == 'Y');
  return kPkGoOn;
}

// ---- Checks ---------------------------------------------------------------------

// 0 passes, else the cursor stays (32).
int32_t SecurityPasswordCheck(SysPrefScreen* s) {
  // Turning security on, or leaving it on, needs a supervisor password; with the switch at no
  // there is nothing to check.
  if (FieldGetYN(s->fields, kFieldSecurity) != 'Y') return kPkGoOn;
  int status = 0;
  if (!PasswordsLoad(&status)) {
    MsgDbError(status, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return kPkStay;
  }
  const char* entry = PasswordEntryGet(kSupervisorPasswordEntry);
  char text[16] = {};
  // Fifteen bytes copied into a cleared sixteen leave a closing NUL; without an entry the text
  // stays blank and the check refuses.
  if (entry) std::memcpy(text, entry, 15);
  const bool blank = PkTextIsBlank(text);
  Wipe(text, sizeof text);
  if (!blank) return kPkGoOn;
  PkMessageBox({"A supervisor password must be assigned", "before the security feature is activated."}, nullptr, 0,
               kPkBoxPlain, " Security ");
  return kPkStay;
}

int32_t SecurityFieldExit(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  return s ? SecurityPasswordCheck(s) : kPkGoOn;
}

// With entry to any account allowed, the link is not needed. Otherwise the account in the
// interface record has to be filled, and since this screen only reads that record, the way out
// here is the switch.
bool InterfaceLinkOk(SysPrefScreen* s) {
  if (FieldGetYN(s->fields, kFieldAnyAccount) == 'Y') return true;
  const char* last = s->interface.accounts[kIfaceSecondVendorAccount];
  return !PkTextIsBlank(std::string(last, strnlen(last, 11)).c_str());
}

int32_t InterfaceLinkCheck(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  // F10 passes because SysPrefSave makes the same check itself.
  if (!s || form->lastKey == kPkKeyF10) return kPkGoOn;
  if (InterfaceLinkOk(s)) return kPkGoOn;
  MsgShow(kMsgInterfaceLinkMissing, kMsgOwnHelp);
  return CursorTo(s, kFieldAnyAccount);
}

// target 0: the cursor stays where it is.
int32_t PasswordPairCheck(SysPrefScreen* s, int target) {
  // A blank password and a blank confirmation match, so leaving both empty keeps the stored
  // password; that is refused only when a password is required and the record as read has none. A
  // mismatch empties the confirmation so that it must be typed again.
  FieldTableEntry* f = s->fields;
  Typed password(f, kFieldPassword);
  Typed confirm(f, kFieldConfirm);
  if (FieldGetYN(f, kFieldPasswordRequired) == 'Y' && password.Blank() && !OverridePasswordStored(s->system)) {
    MsgShow(kMsgSysPasswordMissing, kMsgOwnHelp);
    return target ? CursorTo(s, kFieldPassword) : kPkStay;
  }
  if (std::strcmp(password.text, confirm.text) == 0) return kPkGoOn;
  PkFieldSet(f, kFieldConfirm, "");
  MsgShow(kMsgSysPasswordDiffers, kMsgOwnHelp);
  return target ? CursorTo(s, target) : kPkStay;
}

int32_t PasswordConfirmExit(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  const int32_t key = form->lastKey;
  // Going back with Up or Shift+Tab has to work while the two differ, or the password could not be
  // corrected; F10 leaves the check to the save.
  if (!s || key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyShiftTab) return kPkGoOn;
  return PasswordPairCheck(s, 0);
}

// When the requirement is turned off, the pair is checked before the two fields are protected,
// since a mismatch could not be corrected in them afterwards.
int32_t PasswordFieldsProtect(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  const bool required = FieldGetYN(s->fields, kFieldPasswordRequired) == 'Y';
  if (!required && form->lastKey != kPkKeyF10) {
    if (int32_t r = PasswordPairCheck(s, kFieldPasswordRequired)) return r;
  }
  PasswordFieldsOpen(s, required);
  return kPkGoOn;
}

// Serves both counter fields by asking the form which one the cursor is in.
int32_t CounterRangeCheck(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  uint32_t value = 0;
  if (CounterRead(s->fields, PkFieldCurrent(form), &value)) return kPkGoOn;
  MsgShow(kMsgCounterRange, kMsgOwnHelp);
  return kPkStay;
}

// ---- Switches -------------------------------------------------------------------

enum class Conversion { kProdHistory, kCheckRegOn, kCheckRegOff, kGLOn, kGLOff };

// 0: no records or no file; 1: records; -1: refused after a report.
int ProdTransExist() {
  FileHandle history;
  // Opened without a report, since a missing file just means no records; other failures are
  // reported below.
  const int st = history.Open(kProductHistoryFile, nx::kModeNormal, OpenReport::kNone);
  if (st == nx::kFileNotFound) return 0;
  if (st != 0) {
    MsgDbError(st, 0, kOpOpen, kProductHistoryFile, 0);
    return -1;
  }
  return NxRecordCount(history.get()) > 0 ? 1 : 0;
}

// The questions of the switches, in order; the conversions to run go to
// *todo. 0, or the routine's result when one refused.
int32_t SysPrefSwitches(SysPrefScreen* s, std::vector<Conversion>* todo) {
  const char* o = s->edited.options;
  const OldLetters& old = s->old;
  if (o[kSysOptCostingMethod] != old.costing) {
    int choice = 1;
    MsgAsk(kMsgCostingMethodChange, kMsgOwnHelp, &choice, kButtonsYesNo);
    if (choice != 1) return CursorTo(s, kFieldCosting);
  }
  if (old.option304 == kMsgOption304Old && o[0] != old.option304) {
    int choice = 1;
    MsgAsk(kMsgOption304On, kMsgOwnHelp, &choice, kButtonsYesNo);
    if (choice == 2) return CursorTo(s, kFieldOption304);
  }
  const bool prodOn = IsYes(o[kSysOptProductHistory]);
  if (prodOn && !IsYes(old.prodHistory)) {
    const int exist = ProdTransExist();
    if (exist < 0) return CursorTo(s, kFieldProdHistory);
    if (exist > 0 && SwitchQuestion("RSASKPRODTRANSEXIST", 1) == 2) return CursorTo(s, kFieldProdHistory);
    if (SwitchQuestion("RSASKPRODTRANSCONVERT", 1) == 2) return CursorTo(s, kFieldProdHistory);
    todo->push_back(Conversion::kProdHistory);
  } else if (!prodOn && IsYes(old.prodHistory)) {
    if (SwitchQuestion("RSASKPRODTRANSOFF", 1) == 2) return CursorTo(s, kFieldProdHistory);
  }
  const bool regOn = IsYes(o[kSysOptCheckRegisterOnLine]);
  if (regOn != IsYes(old.checkReg)) {
    if (SwitchQuestion(regOn ? "RSASKChkRegOnLine" : "RSASKChkRegUndo", 1) == 2) return CursorTo(s, kFieldCheckReg);
    todo->push_back(regOn ? Conversion::kCheckRegOn : Conversion::kCheckRegOff);
  }
  const bool glOn = IsYes(o[kSysOptGLOnLine]);
  if (glOn != IsYes(old.glOnLine)) {
    if (SwitchQuestion(glOn ? "RSASKChkGLOnLine" : "RSASKChkGLOLUndo", 1) == 2) return CursorTo(s, kFieldGLOnLine);
    todo->push_back(glOn ? Conversion::kGLOn : Conversion::kGLOff);
  }
  return 0;
}

// The message of a removal of the on-line ledger that removed nothing, with
// the reason below it (the source and what failed), wrapped to the box.
void GLUndoFailedShow(const char* reason) {
  FileHandle file;
  if (file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (MsgReadLines(kMsgGLUndoFailed, file.get(), list, &width, &count, sizeof list) != 0) return;
  constexpr size_t kWrap = 70;
  std::string rest = reason ? reason : "";
  std::vector<std::string> lines{""};
  while (!rest.empty()) {
    // Cuts at the last blank up to place 70, or hard at 70 when a word is longer. Blanks after the
    // cut are dropped, so the next line starts with a word. At least one character goes per pass,
    // which ends the loop.
    size_t cut = rest.size() <= kWrap ? rest.size() : rest.rfind(' ', kWrap);
    if (cut == std::string::npos || cut == 0) cut = std::min(rest.size(), kWrap);
    lines.push_back(rest.substr(0, cut));
    const size_t next = rest.find_first_not_of(' ', cut);
    rest.erase(0, next == std::string::npos ? rest.size() : next);
  }
  for (const std::string& l : lines) {
    if (count >= kMsgListLines) break;
    // MsgLinesFree releases these together with the lines MsgReadLines put in the list, so they
    // are allocated blocks and not pointers into lines.
    auto* line = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
    if (!line) break;
    std::snprintf(line, kMsgLineBlock, "%s", l.c_str());
    list[count++] = line;
    width = std::max(width, static_cast<int>(l.size()));
  }
  MsgBoxShow(list, count, width, MsgHelpContext(kMsgGLUndoFailed), kMsgBoxPlain);
  MsgLinesFree(list);
}

// Runs one conversion, or (reverse) takes back what it did.
bool ConversionRun(Conversion c, bool reverse) {
  switch (c) {
    case Conversion::kProdHistory:
      // The rebuild only restates the base figures from the files; nothing
      // to take back.
      return reverse || ProdHistBaseRebuild() == 0;
    case Conversion::kCheckRegOn:
    case Conversion::kCheckRegOff: {
      CBaseCheckReg reg;
      reg.SetOnLine(true);
      // The comparison picks the direction: switching on, or taking back a switch off, runs
      // Verify; switching off, or taking back a switch on, runs Undo.
      return (c == Conversion::kCheckRegOn) != reverse ? reg.Verify() : reg.Undo();
    }
    case Conversion::kGLOn:
    case Conversion::kGLOff: {
      CBaseGL gl;
      gl.SetOnLine(true);
      if ((c == Conversion::kGLOn) != reverse) return gl.Verify();
      // A failed Undo of the ledger shows its reason here, while gl still holds the error text.
      if (gl.Undo()) return true;
      GLUndoFailedShow(gl.GetErrorStr());
      return false;
    }
  }
  return false;
}

int FieldOf(Conversion c) {
  switch (c) {
    case Conversion::kProdHistory: return kFieldProdHistory;
    case Conversion::kCheckRegOn:
    case Conversion::kCheckRegOff: return kFieldCheckReg;
    default: return kFieldGLOnLine;
  }
}

// Goes from the last one back to the first. The conversion that failed is not in done, so it is
// not reversed.
void ConversionsUndo(const std::vector<Conversion>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) ConversionRun(*it, true);
}

// The bytes the screen changed laid over the record as stored now, so that a
// conversion's own changes to other bytes are kept.
template <class Record>
void Merge(const Record& read, const Record& edited, Record* stored) {
  // Read "YN", edited "YY" and stored "NN" give "NY": the first byte was not edited and keeps the
  // stored N, the second was and gets the Y. Record has to be a plain block of bytes for this to
  // work.
  const char* r = reinterpret_cast<const char*>(&read);
  const char* e = reinterpret_cast<const char*>(&edited);
  char* out = reinterpret_cast<char*>(stored);
  for (size_t i = 0; i < sizeof(Record); ++i)
    if (r[i] != e[i]) out[i] = e[i];
}

// Both records in one transaction, with the system password when one was
// typed. 0, or the failing status (reported).
int RecordsWrite(SysPrefScreen* s, const char* password) {
  const int16_t gnrl = Gnrl(s);
  // The Commit at the end is what makes the changes count; the returns before it leave the
  // transaction uncommitted.
  TxnScope txn(kFileGnrl);
  if (int st = txn.Begin()) return st;
  TagSystemPref system{};
  // Read again inside the transaction, because the conversions have run since the comparison in
  // SysPrefSave and may have changed bytes of the record.
  int st = GnrlRecordGet(0, gnrl, sizeof system, kPrefKeySystem, &system);
  if (st != 0) return st;
  TagSystemPref edited = s->edited;
  // Puts the password bytes back to those read, so Merge leaves the stored ones alone; a new
  // password goes in through OverridePasswordSet instead.
  std::memcpy(edited.overridePassword, s->system.overridePassword, sizeof edited.overridePassword);
  Merge(s->system, edited, &system);
  st = NxWrite(nx::kOpUpdate, gnrl, nullptr, &system, sizeof system);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return st;
  }
  if (password && *password) {
    st = OverridePasswordSet(password);
    if (st != 0) return st;
  }
  TransInfoPref info{};
  st = PrefRead(gnrl, &info, {.lockBias = nx::kLockMultipleNoWait});
  if (st != 0) return st;
  Merge(s->transInfo, s->editedInfo, &info);
  st = NxWrite(nx::kOpUpdate, gnrl, nullptr, &info, sizeof info);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return st;
  }
  return txn.Commit();
}

// Returns a placed cursor or a stay for a refusal, kPkStartOver for a conflict and kPkEnd after a
// save or a failed read. The records and conversions are not touched until the checks and
// questions have passed, so the returns before that have nothing to take back.
int32_t SysPrefSave(TagForm* form) {
  SysPrefScreen* s = Screen(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields;
  // A counter that cannot be stored is refused before anything is taken.
  const JournalRow& j = kJournals[s->journal];
  uint32_t counter = 0;
  if (j.counter && !CounterRead(f, CounterField(s->journal), &counter)) {
    MsgShow(kMsgCounterRange, kMsgOwnHelp);
    return CursorTo(s, CounterField(s->journal));
  }
  // The journal fields are not bound to the record, so CollectFields passes them by and
  // JournalAreaStore has to follow. The other journals were stored by JournalEnter when the choice
  // moved.
  CollectFields(f, SysPrefFieldTable(), &s->edited);
  JournalAreaStore(s);
  if (SecurityPasswordCheck(s) != kPkGoOn) return CursorTo(s, kFieldSecurity);
  const char* o = s->edited.options;
  const bool securityOn = IsYes(o[kSysOptUserSecurity]);
  const bool securityWasOn = IsYes(s->old.security);
  // Security is switched by the supervisor only.
  if (securityOn != securityWasOn && SharedStateGet()->accessLevel != kAccessSupervisor) {
    if (!SupervisorPasswordAsk()) {
      MsgShow(kMsgSecuritySupervisorOnly, kMsgOwnHelp);
      return CursorTo(s, kFieldSecurity);
    }
  }
  if (!InterfaceLinkOk(s)) {
    MsgShow(kMsgInterfaceLinkMissing, kMsgOwnHelp);
    return CursorTo(s, kFieldAnyAccount);
  }
  // Tells the pair check where to put the cursor on a mismatch. With the requirement at no the
  // password fields may be protected, so a cursor on the requirement stays there instead of going
  // to the confirmation.
  const int target = PkFieldCurrent(form) == kFieldPasswordRequired && FieldGetYN(f, kFieldPasswordRequired) != 'Y'
                         ? kFieldPasswordRequired
                         : kFieldConfirm;
  if (int32_t r = PasswordPairCheck(s, target)) return r;
  std::vector<Conversion> todo;
  if (int32_t r = SysPrefSwitches(s, &todo)) return r;

  // A change another station made since the form read the records is shown,
  // never overwritten.
  const int16_t gnrl = Gnrl(s);
  TagSystemPref storedSystem{};
  TransInfoPref storedInfo{};
  if (GnrlRecordGet(0, gnrl, sizeof storedSystem, kPrefKeySystem, &storedSystem) != 0) return kPkEnd;
  if (PrefRead(gnrl, &storedInfo, {.lockBias = nx::kLockMultipleNoWait}) != 0)
    return kPkEnd;
  // Whole records are compared, and before the conversions, so a conflict found here needs nothing
  // taken back.
  if (std::memcmp(&storedSystem, &s->system, sizeof storedSystem) != 0 ||
      std::memcmp(&storedInfo, &s->transInfo, sizeof storedInfo) != 0) {
    MsgDbError(nx::kConflict, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStartOver;
  }

  // The conversions last; one that fails takes back those before it.
  std::vector<Conversion> done;
  for (Conversion c : todo) {
    if (!ConversionRun(c, false)) {
      ConversionsUndo(done);
      return CursorTo(s, FieldOf(c));
    }
    done.push_back(c);
  }
  Typed password(f, kFieldPassword);
  // Null tells RecordsWrite to keep the stored password, so a blank field does not clear it.
  const int st = RecordsWrite(s, password.Blank() ? nullptr : password.text);
  if (st != 0) {
    // The new switches were not stored, so the files have to go back to the old setting too.
    ConversionsUndo(done);
    return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
  }
  // What another station saved after a conversion had passed its kind, and
  // before the switch was stored, followed the old switch: the conversion
  // run again, with the switch stored, takes it in. Saves from here on
  // follow the new switch themselves.
  for (Conversion c : done)
    if (c != Conversion::kProdHistory) ConversionRun(c, false);
  PkFieldSet(f, kFieldPassword, "");
  PkFieldSet(f, kFieldConfirm, "");
  SysPrefLoad(gnrl, nullptr);
  // The level becomes supervisor when security is off or has just been turned on; when it was on
  // and stays on, the level is left as it is.
  if (!securityOn || (!securityWasOn && securityOn)) SharedStateGet()->accessLevel = kAccessSupervisor;
  ModuleLinkMenusEnable();
  s->old = {o[kSysOptCostingMethod], o[0], o[kSysOptProductHistory], o[kSysOptUserSecurity], o[kSysOptGLOnLine],
            o[kSysOptCheckRegisterOnLine]};
  return kPkEnd;
}

// ---- The field table ------------------------------------------------------------

// The option byte i of the record (byte 304 + i).
FieldMember Option(int i) {
  const FieldMember all = FIELD_AT(TagSystemPref, options);
  return {uint16_t(all.offset + i), 1};
}

FieldBinding YesNo(int number, FieldMember member, int16_t help) {
  return FieldBind(number, FieldKind::kYesNo, member, "%-3sm", help).Choices(kYesNo);
}
FieldBinding Letters(int number, int option, const char* format, int16_t help, const char* choices,
                     const char* codes) {
  return FieldBind(number, FieldKind::kOption, Option(option), format, help).Choices(choices, codes).UnknownFirst();
}
FieldBinding Display(int number, const char* format) { return FieldUnbound(number, format, 0, kPkOptNoLookup).Display(); }

// "\x01" and the journals' names.
const char* JournalChoices() {
  // Static, so the returned pointer stays valid after the call. The names follow kJournals, which
  // makes choice n journal n - 1.
  static const std::string text = [] {
    std::string t = "\x01";
    for (const JournalRow& j : kJournals) t += std::string(t.size() > 1 ? "," : "") + j.name;
    return t;
  }();
  return text.c_str();
}

// The options and folders are the record's; the journal area shows the
// journal chosen and is filled by the screen, and no password is shown.
FieldBindings SysPrefBindings() {
  // Options and help numbers go by place with fields 1 to 12: field 5 gets kSysOptProductHistory
  // and help 565.
  constexpr int kLeftOption[12] = {0, 1, 2, 3, kSysOptProductHistory, kSysOptUserSecurity, kSysOptGLOnLine,
                                   kSysOptGLPostAtOnce, kSysOptAnyAccountEntry, kSysOptCheckRegisterOnLine,
                                   kSysOptCashPostAtOnce, 5};
  constexpr int kLeftHelp[12] = {139, 140, 513, 514, 565, 569, 1255, 579, 1212, 1256, 580, 141};
  constexpr int kRightOption[5] = {20, 9, kSysOptSalesPersonTotals, 10, 12};
  constexpr int kRightHelp[6] = {1142, 147, 515, 146, 454, 1279};
  FieldBindings t;
  for (int i = 0; i < 12; ++i) t.push_back(YesNo(1 + i, Option(kLeftOption[i]), kLeftHelp[i]));
  t[kFieldSecurity - 1].OnExit(SecurityFieldExit);
  t[kFieldAnyAccount - 1].OnExit(InterfaceLinkCheck);
  t.push_back(Letters(13, 6, "%-18sm", 142, "\x01Transaction Number,Code", "TC"));
  t.push_back(Letters(14, 7, "%-18sm", 143, "\x01Invoice Number,Due Date", "ID"));
  t.push_back(Letters(15, 17, "%-18sm", 570, "\x01Manual,Computer", "MC"));
  // The literal is split because the C and a of Cash are hex digits and would otherwise become
  // part of the \x01 escape; Average below needs the same.
  t.push_back(Letters(kFieldCashOrCheck, kSysOptCashOrCheck, "%-5sm", 1187, "\x01" "Cash,Check", "CK"));
  // Hidden, but its binding keeps the later fields at their numbers.
  t.back().mode = kPkModeHidden;
  t.push_back(Letters(kFieldCosting, kSysOptCostingMethod, "%-19sm", 144,
                      "\x01" "Average,Standard,Last Purchase Price", "ASL"));
  for (int i = 0; i < 5; ++i) t.push_back(YesNo(18 + i, Option(kRightOption[i]), kRightHelp[i]));
  t.push_back(YesNo(23, FIELD_AT(TagSystemPref, deleteQuotes), kRightHelp[5]));
  const FieldMember folders = FIELD_AT(TagSystemPref, linkedFolders[0]);
  // Slot 3 has no field: field 27 goes to slot 4, at the offset of the first folder plus 4 folder
  // sizes.
  for (int i = 0; i < 4; ++i)
    t.push_back(FieldBind(kFieldFirstFolder + i, FieldKind::kText,
                          {uint16_t(folders.offset + kFolderSlot[i] * folders.size), folders.size}, "%-35sC", 480));
  t.push_back(FieldUnbound(kFieldJournal, "%-21sm", 516).Choices(JournalChoices()).OnEntry(JournalEnter).OnExit(JournalLeave));
  for (int i = 0; i < 5; ++i)
    t.push_back(FieldUnbound(kFieldFirstJournalOption + i, "%-3sm", int16_t(517 + i)).Choices(kYesNo));
  t.push_back(FieldUnbound(kFieldCounter, "%10lu", 522).OnExit(CounterRangeCheck));
  t.push_back(FieldUnbound(kFieldCounterAlt, "%10lu", 522).OnExit(CounterRangeCheck));
  t.push_back(Display(kFieldCounterLabel, "%-36s"));
  for (int i = 0; i < 3; ++i)
    t.push_back(FieldUnbound(kFieldFirstVoucher + i, "%-3sm", int16_t(1280 + i)).Choices(kYesNo));
  t.push_back(Letters(kFieldCreditCheck, kSysOptCreditLimitCheck, "%-7sm", 1213, "\x01No,Warn,Enforce", "NWE"));
  t.push_back(Letters(kFieldPastDueCheck, kSysOptPastDueCheck, "%-7sm", 1214, "\x01No,Warn,Enforce", "NWE"));
  t.push_back(YesNo(kFieldPasswordRequired, Option(kSysOptPasswordRequired), 1215).OnExit(PasswordFieldsProtect));
  // Typed text shows as '*'.
  t.push_back(FieldUnbound(kFieldPassword, "%-8sP", 1216, kPkOptNoLookup));
  t.push_back(FieldUnbound(kFieldConfirm, "%-8sP", 1217, kPkOptNoLookup).OnExit(PasswordConfirmExit));
  t.push_back(Display(kFieldFirstVoucherLabel, "%-15s"));
  t.push_back(Display(kFieldFirstVoucherLabel + 1, "%-23s"));
  t.push_back(Display(kFieldFirstVoucherLabel + 2, "%-21s"));
  return t;
}

constexpr const char* kFolderPrompt[4] = {"Folder of the payroll program", "Folder of the point-of-sale program",
                                          "Folder of the order-entry program", "Folder of the job-cost program"};

}  // namespace

const FieldBindings& SysPrefFieldTable() {
  // Built on the first call and shared by the form, ShowFields and CollectFields, which therefore
  // agree on the fields.
  static const FieldBindings table = SysPrefBindings();
  return table;
}

int JournalCounterOf(int journal) {
  // The range check comes before the index, so an unknown journal gives kSysJournalNoCounter.
  return journal >= 0 && journal < kSysJournalCount ? kJournals[journal].transInfoCounter : kSysJournalNoCounter;
}

// Returns 1 to continue or 2 to exit. A window that does not open counts as exit, so no switch
// goes through without its question having been shown.
int SwitchQuestion(const char* resource, int defaultButton) {
  PkWindowBlock window{};
  ScreenColorsGet(window.colors, kColorsEntry);
  std::snprintf(window.resource, sizeof window.resource, "%s", resource);
  if (PkWindowOpen(&window, 4, 5, 10, 73, kPkFrameDouble, 1, 32, nullptr) != 0) return 2;
  PkWindowPrepare(&window);
  int button = defaultButton == 2 ? 2 : 1;
  int chosen = 0;
  constexpr int kToggleAccept = 4369;
  constexpr int kAcceptCode = 257;
  while (chosen == 0) {
    PkWindowWrite(&window, 5, 20, button == 1 ? window.colors[kPkColorCurrent] : -1, " Continue ");
    PkWindowWrite(&window, 5, 40, button == 2 ? window.colors[kPkColorCurrent] : -1, " Exit ");
    PkScreenFlush();
    const int32_t key = PkKeyRead();
    if (key == kPkKeyTab || key == kPkKeyShiftTab) {
      button = 3 - button;
    } else if (key == kPkKeyAltC) {
      chosen = 1;
    } else if (key == kPkKeyAltE) {
      chosen = 2;
    } else if (key == kToggleAccept) {
      chosen = 3 - button;
    } else if (key == kPkKeyEnter || key == 'C' || key == 'c' || key == 'E' || key == kAcceptCode) {
      chosen = button;
    } else if (key == kPkKeyEsc || key == kPkKeyNone) {
      // A read that returns no key counts as exit too, so the loop does not go round without
      // input.
      chosen = 2;
    }
  }
  PkWindowClose(&window);
  return chosen;
}

int EditSystemPref() {
  SysPrefScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) == 0 && PkTemplateLoad(&form, screen.fields, 1)) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSEDITSYSTEMPREF");
    if (PkWindowOpen(&form.window, 0, 3, kPkLastWindowRow, 77, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      ScreenKeysInit(&form.keys, kKeysF10Save, 0);
      PkKeyUnbind(&form.keys, kPkKeyF5);
      PkKeyUnbind(&form.keys, kPkKeyF6);
      PkKeyUnbind(&form.keys, kPkKeyF8);
      // Bound after ScreenKeysInit has set up the usual keys, so that F10 ends up with this
      // screen's own save.
      PkKeyBind(&form.keys, kPkKeyF10, SysPrefSave);
      PkKeyFinish(&form.keys);
      const char* start = FolderOffered(false, SharedStateGet()->programFolder);
      for (int i = 0; i < 4; ++i) PkFieldFolderPrompt(screen.fields, kFieldFirstFolder + i, start, kFolderPrompt[i]);
      form.startRoutine = SysPrefScreenInit;
      form.leaveRoutine = ScreenLeaveRoutine;
      PkFormRun(&form);
      PkWindowClose(&form.window);
    }
    // Releases the file's locks before it is closed, also when the window did not open.
    NxUnlock(nx::kOpUnlockAll, Gnrl(&screen), 0);
  }
  PkSessionEnd(&form);
  screen.files.Close();
  return 0;
}
