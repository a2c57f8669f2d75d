// Command 244: date, code range, bank account and whether to post; F10
// turns the range's recurring checks into checks and the form stays.
#include "ledger/recurring_check_gen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "ledger/gen_screen.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/recurcheck_gen.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"

namespace {

// The values are the field numbers that the bindings below and the PkField calls use, so a changed
// number must be changed in the bindings' order too.
enum GenField { kDate = 1, kFrom = 2, kTo = 3, kBank = 4, kPost = 5 };
enum NoField { kNoBank = 1, kNoCheck = 2, kNoDate = 3, kNoPayee = 4, kNoAmount = 5 };
// The slots index form.handles and follow the order of the file names given to FilesOpen in
// RecurCheckGenRun. Patterns come first as 0 and kFileGnrl last as 13; a file added or moved in
// one list must move in the other, or a handle would reach the wrong file.
enum Slot {
  kSlotPatterns, kSlotPatternLines, kSlotHeaders, kSlotLines, kSlotAccounts, kSlotReceivables, kSlotPayables,
  kSlotRegister, kSlotGLHeaders, kSlotGLLines, kSlotCustomers, kSlotVendors, kSlotJournals, kSlotGnrl
};
constexpr int kMsgAccountRequired = 27;
constexpr int kMsgCheckNumberRequired = 57;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgNothingDue = 197;
constexpr int kMsgNotBank = 571;
// The checks were made (1227 says so of the journal entries).
constexpr int kMsgGenerated = 12271;
// The choices count from 1: Yes is 1 and No is 2, which GenFormStart sets and GenRun tests.
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kButtonContinueOnly[] = "\x01 Continue";
constexpr char kStatusName[] = "RSMsgCashRecurringGeneration";

// Works on a copy of at most 63 characters, so longer text is cut; the codes and account numbers
// passed here are far shorter.
std::string Trim(const std::string& text) {
  char buffer[64] = {};
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  PkTextTrim(buffer);
  return buffer;
}

// A bank account as typed: on file, a detail account, a bank account.
bool BankRead(int16_t accounts, const std::string& text, TagAccount* out) {
  // Blank text is refused before the read, so it gets the message about a required account and not
  // the one about a missing account.
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgAccountRequired, kMsgOwnHelp);
    return false;
  }
  // The key is the trimmed text laid out by PkTextPadCopy over the whole number field, with the
  // last byte left zero. Typed blanks around the number therefore do not spoil the exact match
  // below.
  char number[kAccountNumberSize] = {};
  PkTextPadCopy(number, Trim(text).c_str(), sizeof number - 1);
  CDbTblActiveAcct table(accounts);
  const int st = table.Read(nx::kOpGetEqual, number, out, sizeof *out);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    return false;
  }
  // Not found is an answer to the user's typing and was handled above; any other status is a file
  // error and is shown with its number.
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return false;
  }
  if (out->accountClass != kAcctClassDetail) {
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return false;
  }
  // Only 'N' refuses the account; any other flag value passes as a bank account.
  if (out->bankFlag == 'N') {
    MsgShow(kMsgNotBank, kMsgOwnHelp);
    return false;
  }
  return true;
}

// The length is bounded by the field's size, so a number filling the field without a closing zero
// is still read correctly.
std::string AccountText(const TagAccount& a) { return Trim(std::string(a.accountNumber, strnlen(a.accountNumber, sizeof a.accountNumber))); }

// The interface cash account, the first account of the forms.
std::string CashAccount(const InterfacePref& iface) {
  return Trim(std::string(iface.accounts[0], strnlen(iface.accounts[0], sizeof iface.accounts[0])));
}

// ---- The manual-check pop-up ---------------------------------------------------------

class CheckNoScreen : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(RecurCheckNoFieldTable());
  TagForm form{};
  int16_t accounts = 0;
  // Filled by NoBankCheck and by the F5 pick, and read by RecurCheckNoAsk once the form has ended.
  // It starts zeroed, which there means that no account was read.
  TagAccount account{};
  // Set by NoDone alone, so it tells a pop-up finished with F10 from one that was left.
  bool done = false;
  FieldTableEntry* Fields() { return fields.data(); }
};

CheckNoScreen* NoOf(TagForm* form) { return PkController<CheckNoScreen>(form); }

// Reads the account straight into the screen's record, so passing the check also keeps the account
// for the caller.
int32_t NoBankCheck(TagForm* form) {
  CheckNoScreen* s = NoOf(form);
  if (!s) return kPkGoOn;
  return BankRead(s->accounts, PkFieldText(s->Fields(), kNoBank), &s->account) ? kPkGoOn : kPkStay;
}

// A number of digits is right-aligned in 8; one holding a letter stays as typed.
bool CheckNumberTake(FieldTableEntry* fields) {
  // For example "1234" becomes four blanks and 1234, while "A12" is not rewritten. Running it
  // twice is harmless, because the text is trimmed before it is aligned again; that matters as
  // both the field's exit and F10 call it.
  std::string n = Trim(PkFieldText(fields, kNoCheck));
  if (n.empty()) {
    MsgShow(kMsgCheckNumberRequired, kMsgOwnHelp);
    return false;
  }
  bool letter = false;
  // The cast keeps characters above 127 from reaching isalpha as negative values, for which its
  // result is undefined.
  for (char c : n) letter = letter || std::isalpha(static_cast<unsigned char>(c));
  if (!letter) {
    char aligned[16];
    std::snprintf(aligned, sizeof aligned, "%8s", n.c_str());
    PkFieldSet(fields, kNoCheck, aligned);
    PkFieldRedisplay(fields, kNoCheck);
  }
  return true;
}

int32_t NoCheckNumber(TagForm* form) {
  CheckNoScreen* s = NoOf(form);
  return s && !CheckNumberTake(s->Fields()) ? kPkStay : kPkGoOn;
}

int32_t NoDateCheck(TagForm* form) {
  CheckNoScreen* s = NoOf(form);
  return s && !PostingDateFieldCheck(s->Fields(), kNoDate) ? kPkStay : kPkGoOn;
}

int32_t NoLookupKey(TagForm* form) {
  CheckNoScreen* s = NoOf(form);
  if (!s) return kPkStay;
  TagAccount picked{};
  if (!FlyBankAccounts(Trim(PkFieldText(s->Fields(), kNoBank)).c_str(), s->accounts, &picked, 6, 20, 12, 40, nullptr))
    return kPkStay;
  PkFieldSet(s->Fields(), kNoBank, AccountText(picked).c_str());
  PkFieldRedisplay(s->Fields(), kNoBank);
  // The picked record replaces the one from an earlier check, so the number shown and the account
  // handed back agree.
  s->account = picked;
  return kPkAccepted;
}

// The number is checked again here, so F10 cannot end the pop-up with an empty one. On failure the
// cursor goes to that field and done stays false.
int32_t NoDone(TagForm* form) {
  CheckNoScreen* s = NoOf(form);
  if (!s) return kPkStay;
  if (!CheckNumberTake(s->Fields())) {
    PkFieldCursor(s->Fields(), kNoCheck);
    return kPkCursorPlaced;
  }
  s->done = true;
  return kPkEnd;
}

int32_t Refuse(TagForm*) { return kPkStay; }

// ---- The generation screen -------------------------------------------------------------

class GenScreen : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(RecurCheckGenFieldTable());
  TagForm form{};
  // Read by RecurCheckGenRun before the form starts; it supplies the default bank account and is
  // needed by GenBankCheck.
  InterfacePref iface{};
  bool postDefault = false;
  FieldTableEntry* Fields() { return fields.data(); }
  std::string Code(int field) { return Trim(PkFieldText(Fields(), field)); }
};

GenScreen* Of(TagForm* form) { return PkController<GenScreen>(form); }

// Sets the opening values each time the form starts. The range fields are left empty and FIRST and
// LAST are only laid over them, so an untouched range reaches the generation as two empty strings
// and not as those words.
int32_t GenFormStart(TagForm* form) {
  GenScreen* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldSetDate(s->Fields(), kDate, SessionWorkingDate());
  PkFieldSet(s->Fields(), kFrom, "");
  PkFieldSet(s->Fields(), kTo, "");
  PkFieldSet(s->Fields(), kBank, CashAccount(s->iface).c_str());
  PkChoiceSet(s->Fields(), kPost, s->postDefault ? 1 : 2);
  PkFieldOverlay(s->Fields(), kFrom, "FIRST");
  PkFieldOverlay(s->Fields(), kTo, "LAST ");
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t GenDateCheck(TagForm* form) {
  GenScreen* s = Of(form);
  return s && !PostingDateFieldCheck(s->Fields(), kDate) ? kPkStay : kPkGoOn;
}

// Entering a bound takes its marker away; leaving it blank shows it again.
int32_t GenRangeEnter(TagForm* form) {
  GenScreen* s = Of(form);
  if (s) PkFieldOverlay(s->Fields(), PkFieldCurrent(form), "");
  return kPkGoOn;
}

int32_t GenRangeShow(TagForm* form) {
  GenScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  // The marker comes back only while the field is empty; a typed code stays visible as it is.
  if (s->Code(field).empty()) PkFieldOverlay(s->Fields(), field, field == kFrom ? "FIRST" : "LAST ");
  return kPkGoOn;
}

// Used by the field's exit, the F5 pick and F10, so all three apply the same rule. An account that
// AcctUsedByCustVend reports is refused first; blank text skips that test and gets its message
// from BankRead.
bool GenBankCheck(GenScreen* s) {
  const std::string text = PkFieldText(s->Fields(), kBank);
  char number[kAccountNumberSize] = {};
  PkTextPadCopy(number, Trim(text).c_str(), sizeof number - 1);
  if (!PkTextIsBlank(number) && AcctUsedByCustVend(number, &s->iface)) return false;
  TagAccount a{};
  return BankRead(s->form.handles[kSlotAccounts], text, &a);
}

int32_t GenBankExit(TagForm* form) {
  GenScreen* s = Of(form);
  return s && !GenBankCheck(s) ? kPkStay : kPkGoOn;
}

// The current field decides the list: bank accounts for the bank field, recurring checks for
// either end of the range, nothing for the date and the choice.
int32_t GenLookupKey(TagForm* form) {
  GenScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kBank) {
    TagAccount picked{};
    if (!FlyBankAccounts(s->Code(kBank).c_str(), s->form.handles[kSlotAccounts], &picked, 6, 20, 12, 40, nullptr))
      return kPkStay;
    PkFieldSet(s->Fields(), kBank, AccountText(picked).c_str());
    PkFieldRedisplay(s->Fields(), kBank);
    // A picked account passes the same check as a typed one, since being on the list does not rule
    // out use by customers or vendors.
    return GenBankCheck(s) ? kPkAccepted : kPkStay;
  }
  if (field != kFrom && field != kTo) return kPkStay;
  TagCashHeader picked{};
  if (!FlyRecurringCash(s->Code(field).c_str(), s->form.handles[kSlotPatterns], &picked, 6, 20, 12, 40))
    return kPkStay;
  PkFieldSet(s->Fields(), field, std::string(picked.recurCode, strnlen(picked.recurCode, kCashRecurCodeSize)).c_str());
  PkFieldRedisplay(s->Fields(), field);
  return kPkAccepted;
}

// Joins the generation's callback to the pop-up. The context is the address of the accounts handle
// set in GenRun, and false means that the user left the pop-up, in which case the fields of out
// are not written.
bool AskManual(void* context, const TagCashHeader& pattern, RecurCheckManual* out) {
  const int16_t accounts = *static_cast<const int16_t*>(context);
  return RecurCheckNoAsk(accounts, out->bankAccount, out->checkNumber, &out->date, pattern) == 1;
}

// Checks date and bank again before anything is generated, so the run does not rely on their exit
// checks having been passed. A failed check puts the cursor on its field and generates nothing.
int32_t GenRun(TagForm* form) {
  GenScreen* s = Of(form);
  if (!s) return kPkStay;
  if (!PostingDateFieldCheck(s->Fields(), kDate)) {
    PkFieldCursor(s->Fields(), kDate);
    return kPkCursorPlaced;
  }
  if (!GenBankCheck(s)) {
    PkFieldCursor(s->Fields(), kBank);
    return kPkCursorPlaced;
  }
  const int16_t* h = s->form.handles;
  RecurCheckFiles f;
  f.patterns = h[kSlotPatterns];
  f.patternLines = h[kSlotPatternLines];
  f.gnrl = h[kSlotGnrl];
  // These handles are given by position and in another order than Slot's: journals come first here
  // although their slot is 12. Keep the order in step with the structure's members.
  f.post = {h[kSlotJournals], h[kSlotReceivables], h[kSlotPayables], h[kSlotHeaders],  h[kSlotLines],   h[kSlotRegister],
            h[kSlotGLHeaders], h[kSlotGLLines],   h[kSlotCustomers], h[kSlotVendors], h[kSlotAccounts]};
  // The request keeps only pointers to these texts, so they must be named variables that live
  // until RecurCheckGenerate has returned; pointers into the temporaries from Code would dangle.
  const std::string from = s->Code(kFrom);
  const std::string to = s->Code(kTo);
  const std::string bank = s->Code(kBank);
  // A local copy of the handle, because the context is a plain pointer that AskManual reads back
  // during the run.
  int16_t accounts = h[kSlotAccounts];
  RecurCheckRequest request;
  request.date = PkFieldDate(s->Fields(), kDate);
  request.from = from.c_str();
  request.to = to.c_str();
  request.bankAccount = bank.c_str();
  request.post = PkChoiceGet(s->Fields(), kPost) == 1;
  request.ask = &AskManual;
  request.context = &accounts;
  RecurCheckEnd end;
  {
    const int box = PkWorkingOpen(kStatusName);
    end = RecurCheckGenerate(f, request, nullptr);
    PkWorkingClose(box);
  }
  // Only these two ends are reported here; any other end returns to the form without a message
  // from this routine.
  if (end == RecurCheckEnd::kNothingDue) {
    MsgShow(kMsgNothingDue, kMsgOwnHelp);
  } else if (end == RecurCheckEnd::kDone) {
    int choice = 1;
    MsgAsk(kMsgGenerated, kMsgOwnHelp, &choice, kButtonContinueOnly);
  }
  return kPkStay;
}

// Both range fields share one pair of routines, which tell them apart by the current field. The
// choice needs no exit check, as it can only hold Yes or No.
FieldBindings GenBindings() {
  return {
      FieldUnbound(kDate, "nn/nn/nn", 286, 0x10).OnExit(&GenDateCheck),
      FieldUnbound(kFrom, "%-4sC", 287).OnEntry(&GenRangeEnter).OnExit(&GenRangeShow),
      FieldUnbound(kTo, "%-4sC", 287).OnEntry(&GenRangeEnter).OnExit(&GenRangeShow),
      FieldUnbound(kBank, "%-10sC", 488).OnExit(&GenBankExit),
      FieldUnbound(kPost, "%-10sm", 593).Choices(kYesNo),
  };
}

// Payee and amount are display fields, set from the pattern so that the user sees which check is
// being asked about.
FieldBindings NoBindings() {
  return {
      FieldUnbound(kNoBank, "%-10sC", 488).OnExit(&NoBankCheck),
      FieldUnbound(kNoCheck, "%-8sC", 57).OnExit(&NoCheckNumber),
      FieldUnbound(kNoDate, "nn/nn/nn", 286, 0x10).OnExit(&NoDateCheck),
      FieldUnbound(kNoPayee, "%-40s").Display(),
      FieldUnbound(kNoAmount, "%12.2f").Display(),
  };
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid; each screen makes its own row vector from it.
const FieldBindings& RecurCheckGenFieldTable() {
  static const FieldBindings table = GenBindings();
  return table;
}

const FieldBindings& RecurCheckNoFieldTable() {
  static const FieldBindings table = NoBindings();
  return table;
}

// Fills the three outputs only when F10 ended the form. If the template or window cannot be
// opened, or the user leaves, they stay untouched and the result is 0. The caller's buffers must
// hold kAccountNumberSize and 9 bytes.
int RecurCheckNoAsk(int16_t accounts, char* bankAccount, char* checkNumber, int32_t* date,
                    const TagCashHeader& pattern) {
  CheckNoScreen screen;
  screen.accounts = accounts;
  TagForm& form = screen.form;
  form.controller = &screen;
  InterfacePref iface{};
  PrefRead(0, &iface);
  PkSessionStart(&form);
  int result = 0;
  if (PkTemplateLoad(&form, screen.Fields(), kNoBank)) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kRecurCheckNoLayout);
    if (PkWindowOpen(&form.window, 5, 10, 16, 79, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      PkFieldSet(screen.Fields(), kNoBank, CashAccount(iface).c_str());
      PkFieldSet(screen.Fields(), kNoPayee,
                 std::string(pattern.payee.name, strnlen(pattern.payee.name, sizeof pattern.payee.name)).c_str());
      PkFieldSetNumber(screen.Fields(), kNoAmount, pattern.amount);
      PkFieldSetDate(screen.Fields(), kNoDate, SessionWorkingDate());
      PkFieldRedisplay(screen.Fields(), 0);
      // The common lookup keys are set up first and then adjusted, so the unbinding and the two
      // bindings must follow this call and precede PkKeyFinish.
      ScreenKeysInit(&form.keys, kKeysLookup, 0);
      PkKeyUnbind(&form.keys, kPkKeyF6);
      PkKeyUnbind(&form.keys, kPkKeyF8);
      PkKeyBind(&form.keys, kPkKeyF5, &NoLookupKey);
      PkKeyBind(&form.keys, kPkKeyF10, &NoDone);
      PkKeyCaption(&form.keys, kPkKeyF10, "Done");
      PkKeyFinish(&form.keys);
      form.refuseRoutine = &Refuse;
      PkFormRun(&form);
      PkWindowClose(&form.window);
      if (screen.done) {
        // The account last read by field 1's check or picked with F5.
        std::memset(bankAccount, 0, kAccountNumberSize);
        // An account number starting with zero means that no record was read, so the cash account
        // the field was filled with is taken.
        const std::string account =
            screen.account.accountNumber[0] ? AccountText(screen.account) : CashAccount(iface);
        std::snprintf(bankAccount, kAccountNumberSize, "%s", account.c_str());
        // Nine bytes hold the eight characters of the aligned number and the closing zero.
        std::memset(checkNumber, 0, 9);
        PkFieldGet(screen.Fields(), kNoCheck, checkNumber, 9);
        *date = PkFieldDate(screen.Fields(), kNoDate);
        result = 1;
      }
    }
  }
  PkSessionEnd(&form);
  return result;
}

// Reads the interface accounts, opens the files, loads the template and the posting default, then
// runs the form. Each failure ends the command early, still with 0.
int RecurCheckGenRun() {
  GenScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  PkSessionStart(&form);
  // The names must stay in the order of Slot; the 0 ends the list.
  if (FilesOpen(form.handles, kRecurCashHeaderFile, kRecurCashLineFile, kCashHeaderFile, kCashLineFile, kAcctFile,
                kOIFileReceivables, kOIFilePayables, kCheckRegFile, kGLHeaderFile, kGLLineFile, kCustomerFile,
                kVendorFile, kJournalFile, kFileGnrl, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  NxSetDefaults(form.handles[kSlotReceivables], kCashOpenItemKeyPath, -1);
  NxSetDefaults(form.handles[kSlotPayables], kCashOpenItemKeyPath, -1);
  // The way out once the files are open: it ends the session and closes them. The earlier returns
  // must not use it, as they have no open set to close.
  auto finish = [&] {
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (!PkTemplateLoad(&form, screen.Fields(), kDate)) return finish();
  int status = 0;
  // Must come before GenScreenRun, because GenFormStart turns this value into the opening choice
  // of the post field.
  screen.postDefault = SysPrefReadFlag19(-1, &status);
  if (status != 0) {
    MsgDbError(status, 1, 5, kFileGnrl, 0);
    return finish();
  }
  GenScreenRun(&form, {5, 21, 15, 77, kRecurCheckGenLayout, &GenLookupKey, &GenRun, &GenFormStart, &Refuse});
  return finish();
}
