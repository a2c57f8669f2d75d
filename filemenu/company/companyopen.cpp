/*
 * Decides which company becomes the open one and maintains the list of known companies.
 * CompanyOpenSelect leads: it tries the folder given at start or the default entry through
 * DefaultCompanyPick, and runs the list when neither settles the matter. The list's routines share
 * a LookupDataBlock whose record is altered for display, so opening, deleting and copying first
 * fetch the stored record through FindEntry. CompanySelect checks the folder's version before
 * CompanyOpen puts the record into the shared state and sets g_companyOpened, which
 * CompanyOpenSelect clears at its start. The same row routines serve CopySourcePick, which picks a
 * company without opening it.
 */
#include "company/companyopen.h"

#include "company/companycreate.h"
#include "convert/convert_run.h"
#include "convert/upgrade.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "core/userfolder.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/launch.h"
#include "panelkit/panelkit.h"
#include "panelkit/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/systempref_record.h"
#include "reports/companystatus.h"

namespace {

constexpr int kListFile = kCompanyListFile;
// In bytes; divided by kLookUpFieldSize it gives the number of column rows in both lists.
constexpr int kColumnBufferSize = 618;
constexpr int kListKeysMessage = 317;
constexpr unsigned kListKeyFlags = 35;
constexpr int16_t kListRunMode = 14;
constexpr int32_t kKeyOpen = kPkKeyF10;    // 0x4400
constexpr int32_t kKeyNew = kPkKeyF8;      // 0x4200
constexpr int32_t kKeyLeave = kPkKeyEsc;   // 27
constexpr int32_t kKeyShowList = kPkKeyEnter;  // 13
constexpr int kMsgDefaultFolderEmpty = 1197;
constexpr int kMsgOlderGeneration = 1223;
constexpr int kMsgNoCompany = 365;
constexpr int kMsgDeleteDefault = 101;
constexpr int kMsgDeleteAsk = 1225;
constexpr int kMsgMissingFiles = 364;
constexpr int kHelpSampleMissing = 1171;
constexpr int kRightDelete = 2;
constexpr int kRightCreate = 3;
constexpr int kCmdHandOver602 = 602;
// Offset from 0 into the system preference record; 'Y' there means that security is on.
constexpr int kSecurityByte = 320;
constexpr const char* kSampleName = "Sample Company";
constexpr const char* kSampleFolder = "SAMPDATA";

// Between calls: only this.
bool g_companyOpened = false;

// The company list's run: F8 opens the creation screen in its first-run form
// once, when start found no company and the first-run screen was left.
struct CompanyListRun {
  // Set by CompanyOpenSelect before the list runs and cleared by CompanyListNew at its first use,
  // so a second F8 in the same run gets the ordinary form.
  bool firstRun = false;
};

SharedState* State() { return SharedStateGet(); }

// The stored id may fill its field without a closing zero, so the length is bounded by the field's
// size.
std::string UserId() {
  const SharedState* st = State();
  return std::string(st->userId, strnlen(st->userId, sizeof st->userId));
}

void Message(const char* text, int help, int kind = kPkBoxPlain) {
  PkMessageBox({text}, nullptr, help, kind, nullptr);
}

// Names are stored filled with blanks to 18 characters, and longer ones are cut. A search key has
// to be built in the same way, or the stored name is not found: "Acme" is searched as Acme with 14
// blanks. The out buffer must have the size of CompanyRecord::id.
void Padded(const char* name, char* out) {
  std::memset(out, 0, sizeof CompanyRecord::id);
  std::snprintf(out, sizeof CompanyRecord::id, "%-18.18s", name ? name : "");
}

// Both forms count, because ShownFlag replaces the stored flag by 'Y' in the row on the screen.
bool IsDefault(char flag) { return flag == kCompanyDefault || flag == 'Y'; }

LookupDataBlock* Data(TagLookUp* lookup) { return lookup ? lookup->data : nullptr; }

CompanyRecord* Record(TagLookUp* lookup) {
  LookupDataBlock* d = Data(lookup);
  return d ? static_cast<CompanyRecord*>(d->record) : nullptr;
}

// A company whose database is damaged is named as such, with the way to
// find out what is damaged; buttons as PkMessageBox takes them.
int DamagedCompanyShow(const std::string& folder, const char* buttons, const char* question) {
  const std::string shown = PkUtf8ToCp437(folder);
  std::vector<std::string> lines = {"The company data in this folder is damaged:", shown,
                                    "Check it with: nxdump --verify " + shown};
  if (question) lines.push_back(question);
  return PkMessageBox(lines, buttons, 1, kPkBoxPlain, nullptr);
}

// The data files of a company whose tables are damaged are named when it
// opens: everything else of it is used as ever, and File Utilities' Recover
// rebuilds them from what can be read.
void DamagedFilesShow(const std::string& folder) {
  // The first call tries with 4096 bytes. If these are too few, the count it returned sizes the
  // buffer at 256 bytes a name and the call is repeated.
  std::vector<char> names(4096);
  int32_t count = 0;
  if (NxDamagedFiles(folder.c_str(), names.data(), int32_t(names.size()), &count) == nx::kDataBufferLength) {
    names.resize(size_t(count) * 256);
    NxDamagedFiles(folder.c_str(), names.data(), int32_t(names.size()), &count);
  }
  if (count <= 0) return;
  std::vector<std::string> lines = {"Data files of this company are damaged:"};
  // The names lie one behind the other, each with its closing zero, so the loop steps on by the
  // length plus one.
  const char* name = names.data();
  for (int32_t i = 0; i < count; ++i, name += std::strlen(name) + 1) {
    int number = 0;
    std::string line = std::string("  ") + name;
    // The file's code on the File Utilities screen: 1-86 the data files, 87-92 the others.
    const std::string bare = std::string(name).substr(0, std::string(name).rfind('.'));
    // The name is looked up as it stands and then without its extension.
    const bool known = DataFileByName(name, false, &number) || DataFileByName(bare.c_str(), false, &number);
    // Negative numbers continue the codes after 86: -1 gives 87 and -6 gives 92. Zero and numbers
    // outside this range get no code.
    if (known && number != 0 && number >= -6 && number <= 86)
      line += "  (file " + std::to_string(number > 0 ? number : 86 - number) + ")";
    lines.push_back(line);
  }
  lines.push_back("They cannot be used until File > File Utilities, Recover,");
  lines.push_back("rebuilds them from the records that can still be read.");
  PkMessageBox(lines, nullptr, 1, kPkBoxPlain, nullptr);
}

// Its text points to the message before, so it may be called only after CompanyVersionDetect has
// returned kVersionUnreadable and shown the failure. The returned button number matters only where
// buttons are passed.
int UnreadableCompanyShow(const std::string& folder, const char* buttons, const char* question) {
  std::vector<std::string> lines = {"The company data in this folder could not be read:", PkUtf8ToCp437(folder),
                                    "The message before says why."};
  if (question) lines.push_back(question);
  return PkMessageBox(lines, buttons, 1, kPkBoxPlain, nullptr);
}

std::string FolderOf(const CompanyRecord& r) { return std::string(r.folder, strnlen(r.folder, sizeof r.folder)); }

// The row as the list shows it: the default flagged, the folder (UTF-8 on
// file) as the screen holds text.
void ShownFlag(CompanyRecord* r) {
  // Changes the record in memory, not the one on file. After this the folder is no longer a usable
  // path and the flag no longer the stored one, so such a row must not be opened or written back;
  // RowOnFile fetches the real record.
  if (!r) return;
  if (IsDefault(r->flag)) r->flag = 'Y';
  const std::string shown = PkUtf8ToCp437(FolderOf(*r));
  std::memset(r->folder, 0, sizeof r->folder);
  // At most the field's size less one is copied, which keeps the closing zero from the clearing
  // before.
  std::memcpy(r->folder, shown.data(), std::min(shown.size(), sizeof r->folder - 1));
}

// The shown entry's record on file, made current on the handle: the same
// name, and the folder the row shows.
int FindEntry(int16_t handle, const CompanyRecord& shown, CompanyRecord* onFile) {
  // Selects the name key on the handle and moves its position, which is why the callers hold a
  // LookScope around it.
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, shown.id, sizeof shown.id);
  NxSetDefaults(handle, kCompanyKeyId, -1);
  int st = NxRead(nx::kOpGetEqual, handle, key, onFile, sizeof *onFile);
  while (st == 0) {
    // Both sides are compared as screen text, since the shown folder has already been converted
    // and cannot be turned back with certainty.
    if (strcasecmp(PkUtf8ToCp437(FolderOf(*onFile)).c_str(), FolderOf(shown).c_str()) == 0) return 0;
    st = NxRead(nx::kOpGetNext, handle, key, onFile, sizeof *onFile);
    // Entries with the same name follow each other in this key. Once another name comes up the
    // entry is gone, and the result must be not found rather than the neighbour's record.
    if (st == 0 && std::strncmp(onFile->id, shown.id, sizeof shown.id) != 0) st = nx::kKeyNotFound;
  }
  return st;
}

// The open company becomes the record's.
void CompanyOpen(const CompanyRecord& record) {
  // One byte more than the field, so the path ends with a zero even when the folder fills its
  // field. Callers check the company's version first; nothing is checked here.
  char folder[sizeof record.folder + 1] = {};
  std::memcpy(folder, record.folder, sizeof record.folder);
  SharedState* st = State();
  std::memcpy(st->companyRecord, &record, sizeof record);
  ZORCSetFilesPath(folder);
  g_companyOpened = true;
}

// Prepares the key for the callers that then return kFdShowKey, so that the list comes back on the
// row of this name.
void NameToKeyBuffer(TagLookUp* lookup, const char* name) {
  LookupDataBlock* d = Data(lookup);
  if (!d) return;
  std::memset(d->keyBuffer, 0, sizeof d->keyBuffer);
  Padded(name, d->keyBuffer);
}

// The company the user chose to take from a folder of older data goes into
// the list; Enter opens it only when it is listed.
int CompanyListTake(TagLookUp* lookup, const char* name, const char* folder) {
  // Returns 0, which leaves the list as it was, when the entry could not be added.
  LookupDataBlock* d = Data(lookup);
  if (!d || CompanyListAdd(d->handle, name, folder) != 0) return 0;
  // CompanyListRead switches F6 off when the list is empty; with an entry added, deleting is
  // possible again.
  PkKeyEnable(lookup->keys, kPkKeyF6, true);
  NameToKeyBuffer(lookup, name);
  // Sent after the entry is stored and its key is in place, because choosing looks up the record
  // on file.
  LookupSendMsg(lookup, kFdMsgChoose);
  return kFdShowKey;
}

// ---- The first-run screen --------------------------------------------------------

constexpr int kFieldChoice = 1;
constexpr const char* kChoices = "\x01Open the sample company data,Add new company data";


// The record belongs to the caller of NewUserScreen. It is filled when the sample is taken and
// otherwise left alone; that is how the caller learns the choice.
struct NewUserForm : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(NewUserFieldTable());
  FieldTableEntry* fields = table.data();
  int16_t handle = 0;
  CompanyRecord* record = nullptr;
};

// F10 on the first-run screen. Choice 2 ends the form with the record untouched; choice 1 must
// find a sample of the newest version and enter it in the list before the form may end.
int32_t NewUserChoice(TagForm* form) {
  NewUserForm* screen = PkController<NewUserForm>(form);
  if (!screen) return kPkStay;
  if (PkChoiceGet(screen->fields, kFieldChoice) == 2) return kPkEnd;
  const SharedState* st = State();
  const std::string program = st->programFolder[0] ? st->programFolder : ProgramPath();
  const std::string folder = program + "/" + kSampleFolder;
  const int version = CompanyVersionDetect(folder.c_str(), nullptr);
  if (version != kVersionNewest) {
    // The installation has no choice of parts: a missing sample is put back by installing again.
    PkMessageBox({"The sample company cannot be opened from", PkUtf8ToCp437(folder) + ".",
                  version == kVersionUnreadable ? "Its data could not be read: the message before says why."
                                                : "Its files are missing: install the program again to put them back."},
                 nullptr, kHelpSampleMissing, kPkBoxPlain, nullptr);
    return kPkStay;
  }
  // Listed first, then handed to the caller: if the entry fails, the record stays empty and the
  // screen stays open.
  if (CompanyListAdd(screen->handle, kSampleName, folder.c_str()) != 0) return kPkStay;
  std::snprintf(screen->record->folder, sizeof screen->record->folder, "%s", folder.c_str());
  Padded(kSampleName, screen->record->id);
  return kPkEnd;
}

// The choices stand one under the other: Up and Down move between them as
// Space does.
int32_t NewUserMove(TagForm* form) {
  NewUserForm* screen = PkController<NewUserForm>(form);
  if (!screen) return kPkStay;
  const int choice = PkChoiceGet(screen->fields, kFieldChoice);
  // With two choices both keys wrap round: Up turns 2 into 1 and 1 into 2, and Down does the same
  // from the other side.
  PkChoiceSet(screen->fields, kFieldChoice, form->lastKey == kPkKeyUp ? (choice == 2 ? 1 : 2) : (choice == 1 ? 2 : 1));
  PkFieldRedisplay(screen->fields, kFieldChoice);
  return kPkStay;
}

int32_t HelpQuickTour(TagForm*) {
  PkHelpCall(MsgHelpContext(kMsgDefaultFolderEmpty));
  return kPkStay;
}

// One choice field as wide as its choices together.

}  // namespace

const FieldBindings& NewUserFieldTable() {
  static const FieldBindings table = {FieldUnbound(kFieldChoice, "%-50sm").Choices(kChoices)};
  return table;
}

// Returns true when the sample was taken, judged by the record's folder alone. The caller must
// therefore pass a cleared record; a folder left in it would read as a choice.
bool NewUserScreen(int16_t handle, CompanyRecord* record) {
  if (!record) return false;
  NewUserForm screen;
  screen.form.controller = &screen;
  screen.handle = handle;
  screen.record = record;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, kFieldChoice)) {
    PkSessionEnd(&form);
    return false;
  }
  ScreenColorsGet(form.window.colors, kColorsPickList);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSNewUserCID");
  if (PkWindowOpen(&form.window, 8, 9, 14, 70, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return false;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, -1);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyBind(&form.keys, kPkKeyF10, NewUserChoice);
  PkKeyBind(&form.keys, kPkKeyF7, HelpQuickTour);
  PkKeyBind(&form.keys, kPkKeyF8, HelpQuickTour);
  PkKeyBind(&form.keys, kPkKeyUp, NewUserMove);
  PkKeyBind(&form.keys, kPkKeyDown, NewUserMove);
  PkKeyFinish(&form.keys);
  // Open the sample stands chosen at first, so F10 alone takes it.
  PkChoiceSet(screen.fields, kFieldChoice, 1);
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return !PkTextIsBlank(std::string(record->folder, strnlen(record->folder, sizeof record->folder)).c_str());
}

// Returns 0 when the entry is stored, else the failing status. The first entry of an empty list
// becomes the default company, later ones do not.
int CompanyListAdd(int16_t handle, const char* name, const char* folder) {
  CompanyRecord r{};
  Padded(name, r.id);
  std::snprintf(r.folder, sizeof r.folder, "%s", folder ? folder : "");
  r.entered = PkToday();
  // The count and the insert in one transaction: two stations adding their
  // first company never make two defaults.
  TxnScope txn(kListFile);
  int st = txn.Begin();
  if (st == 0) {
    const int32_t count = NxRecordCount(handle);
    // A negative count is a failure, not an empty list; it stops the insert, which would otherwise
    // get a wrong flag.
    if (count < 0) st = nx::kFileNotOpen;
    r.flag = count == 0 ? kCompanyDefault : kCompanyOther;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  if (st == 0 && (st = NxWrite(nx::kOpInsert, handle, key, &r, sizeof r)) != 0)
    MsgDbError(st, 1, nx::kOpInsert, kListFile, 0);
  // Reached with 0 only if the transaction began and the insert succeeded; otherwise the failing
  // status is returned and nothing is committed.
  if (st == 0) st = txn.Commit();
  return st;
}

// Compares the padded 18 characters, so names that differ only after the 18th count as equal. It
// shows the message for a duplicate itself, and the caller just returns to the name field.
bool CompanyNameExists(const char* name, int16_t handle) {
  LookScope keep(handle);
  char key[nx::kMaxKeyLength + 1] = {};
  Padded(name, key);
  CompanyRecord r{};
  NxSetDefaults(handle, kCompanyKeyId, -1);
  const int st = NxRead(nx::kOpGetEqual, handle, key, &r, sizeof r);
  if (st == 0) {
    Message("Company name already exist.", 1);
    return true;
  }
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) MsgDbError(st, 1, -100, kListFile, 0);
  return false;
}

// The return value is 0 on each path; the outcome is in the parameters. *key tells the next step:
// open, show the list, leave, the first-run form, or 0 when none of these was settled. *notSet is
// 1 when no default exists and the user was not asked.
int DefaultCompanyPick(int16_t handle, int* key, CompanyRecord* record, int* notSet) {
  *key = 0;
  *notSet = 0;
  std::memset(record, 0, sizeof *record);
  SharedState* st = State();
  std::string folder(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  // A folder given at start takes precedence over the list's default, and the record then stays
  // all zeros.
  if (folder.empty()) {
    char k[nx::kMaxKeyLength + 1] = {};
    NxSetDefaults(handle, kCompanyKeyDefault, -1);
    if (NxRead(nx::kOpGetFirst, handle, k, record, sizeof *record) != 0) {
      std::memset(record, 0, sizeof *record);
      // Without a launch text or flag the missing default is only reported back; with one of them
      // the first-run screen asks.
      if (!PkLaunchTextGiven() && !PkLaunchFlag()) {
        *notSet = 1;
        return 0;
      }
      if (!NewUserScreen(handle, record)) {
        *key = kKeyNew;  // the list's first F8 opens the first-run form
        return 0;
      }
    }
    // From here on the entry found and the sample just taken are treated alike.
    folder.assign(record->folder, strnlen(record->folder, sizeof record->folder));
  }
  switch (CompanyVersionDetect(folder.c_str(), nullptr)) {
    case kVersionNewest:
      *key = kKeyOpen;
      break;
    case kVersionDamaged:
      // Nothing of a damaged company is read: leave, or the list.
      if (DamagedCompanyShow(folder, "Leave,Choose Company", "Leave the program, or choose another company?") == 2) {
        *key = kKeyShowList;
      } else {
        // With both commands cleared, no command is left to run after the user has chosen to
        // leave.
        st->previousCommand = 0;
        st->command = 0;
        st->result = kKeyLeave;
        *key = kKeyLeave;
      }
      break;
    case kVersionUnreadable:
      // The failure was shown: the folder may well hold a company.
      if (UnreadableCompanyShow(folder, "Leave,Choose Company", "Leave the program, or choose another company?") == 2) {
        *key = kKeyShowList;
      } else {
        st->previousCommand = 0;
        st->command = 0;
        st->result = kKeyLeave;
        *key = kKeyLeave;
      }
      break;
    case kVersionNone:
    case kVersionUnknown: {
      int choice = 1;
      MsgAsk(kMsgDefaultFolderEmpty, kMsgOwnHelp, &choice);
      if (choice == 1) {
        st->previousCommand = 0;
        st->command = 0;
        st->result = kKeyLeave;
        *key = kKeyLeave;
      } else if (choice == 2) {
        // The hand-over command checks its own rights: no raised access level.
        st->previousCommand = st->command;
        // The command in progress was just saved in previousCommand; CompanyOpenSelect recognises
        // the hand-over by that field not being 0.
        st->command = kCmdHandOver602;
      }
      break;
    }
    // Older versions come here: the list is shown, and choosing the company there goes through
    // CompanySelect, which can convert it.
    default:
      *key = kKeyShowList;
      break;
  }
  return 0;
}

// Returns true only when the company has become the open one. The newest version opens directly,
// one that can be upgraded in place opens after its conversion, and the rest get a message and
// leave the open company as it was.
bool CompanySelect(const CompanyRecord* record, int showConversion, int conversionArg) {
  if (!record) return false;
  const std::string folder(record->folder, strnlen(record->folder, sizeof record->folder));
  const int version = CompanyVersionDetect(folder.c_str(), nullptr);
  if (version == kVersionNewest) {
    // Damaged data files do not prevent the opening; the user is told about them first.
    DamagedFilesShow(folder);
    CompanyOpen(*record);
    return true;
  }
  if (UpgradeCodeIsInPlace(version)) {
    // A result other than 0 means the conversion was not completed, and the company must not be
    // opened with data in the old form.
    if (FileConvertScreen(folder.c_str(), -1, showConversion, conversionArg) != 0) return false;
    CompanyOpen(*record);
    return true;
  }
  if ((version >= 1 && version <= 9) || version == kVersionChartOnly) {
    int choice = 1;
    MsgAsk(kMsgOlderGeneration, kMsgOwnHelp, &choice, "\x01 Continue");
    return false;
  }
  if (version == kVersionDamaged) DamagedCompanyShow(folder, nullptr, nullptr);
  if (version == kVersionUnreadable) UnreadableCompanyShow(folder, nullptr, nullptr);
  if (version == kVersionNone || version == kVersionUnknown) MsgShow(kMsgNoCompany, kMsgOwnHelp);
  return false;
}

// Carries out the list's operation on the file in the order of the handle's current key and
// converts the record for display. The returned status tells the list whether there is a row.
int CompanyListRead(TagLookUp* lookup) {
  LookupDataBlock* d = Data(lookup);
  if (!d) return nx::kInvalidOperation;
  int16_t op = 0;
  switch (d->operation) {
    case kFdOpNext: op = nx::kOpGetNext; break;
    case kFdOpPrevious: op = nx::kOpGetPrevious; break;
    case kFdOpFirst: op = nx::kOpGetFirst; break;
    case kFdOpLast: op = nx::kOpGetLast; break;
    default: break;
  }
  const int st = NxRead(op, d->handle, d->keyBuffer, d->record, sizeof(CompanyRecord));
  // If even the first entry cannot be read there is no row to delete, so F6 is switched off.
  if (st != 0 && d->operation == kFdOpFirst) PkKeyEnable(lookup->keys, kPkKeyF6, false);
  if (st == 0) ShownFlag(Record(lookup));
  return st;
}

// Remembers up to two rows by their position in the file and goes back to them. Apart from the
// status of the read, 1 is returned for an operation that cannot be carried out.
int CompanyListPosition(TagLookUp* lookup) {
  LookupDataBlock* d = Data(lookup);
  if (!d) return 1;
  switch (d->operation) {
    case kFdOpSave1: return NxPosition(nx::kOpGetPosition, d->handle, &d->position1);
    case kFdOpSave2: return NxPosition(nx::kOpGetPosition, d->handle, &d->position2);
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const uint32_t pos = d->operation == kFdOpGoto1 ? d->position1 : d->position2;
      // Zero means that no position was saved.
      if (pos == 0) return 1;
      char key[nx::kMaxKeyLength + 1] = {};
      // The direct read expects the position in the first four bytes of the key buffer.
      std::memcpy(key, &pos, sizeof pos);
      const int st = NxRead(nx::kOpGetDirect, d->handle, key, d->record, sizeof(CompanyRecord));
      if (st == 0) ShownFlag(Record(lookup));
      return st;
    }
    default: return 1;
  }
}

// Moves to the first entry at or after the typed key. 2 means a row was found, 3 that the key lies
// behind the last entry, and 1 any other failure.
int CompanyListSearch(TagLookUp* lookup) {
  LookupDataBlock* d = Data(lookup);
  if (!d) return 1;
  const int st = NxRead(nx::kOpGetGreaterOrEqual, d->handle, d->keyBuffer, d->record, sizeof(CompanyRecord));
  if (st == 0) {
    ShownFlag(Record(lookup));
    return 2;
  }
  return st == nx::kEndOfFile ? 3 : 1;
}

// The record on file of the row shown, with its folder as the file system
// names it; false when the row is gone.
bool RowOnFile(TagLookUp* lookup, CompanyRecord* onFile) {
  CompanyRecord* r = Record(lookup);
  LookupDataBlock* d = Data(lookup);
  if (!r || !d) return false;
  LookScope keep(d->handle);
  return FindEntry(d->handle, *r, onFile) == 0;
}

// Opens from the stored record, since the row's folder has been converted for the screen. The
// result is 1 only when CompanySelect opened the company.
int CompanyListChoose(TagLookUp* lookup) {
  CompanyRecord onFile{};
  return RowOnFile(lookup, &onFile) && CompanySelect(&onFile, 1, 0) ? 1 : 0;
}

// Shift+F8: moves the default mark to the row. A row that is already the default only beeps, and a
// folder that is damaged or holds no complete company is refused, since the next start would fail
// on it.
int CompanyMakeDefault(TagLookUp* lookup) {
  CompanyRecord* r = Record(lookup);
  LookupDataBlock* d = Data(lookup);
  if (!r || !d || !lookup->rowShown) return 0;
  if (IsDefault(r->flag)) {
    PkBeep();
    return 0;
  }
  CompanyRecord chosen{};
  if (!RowOnFile(lookup, &chosen)) chosen = *r;
  const std::string folder = FolderOf(chosen);
  const int version = CompanyVersionDetect(folder.c_str(), nullptr);
  if (version == kVersionDamaged) {
    DamagedCompanyShow(folder, nullptr, nullptr);
    return 0;
  }
  if (version == kVersionNone || version == kVersionUnknown) {
    Message("The program is unable to locate all of your data files.", MsgHelpContext(kMsgMissingFiles) - 1);
    return 0;
  }
  if (int st = CompanyListSetDefault(d->handle, &chosen)) {
    MsgDbError(st, 1, nx::kOpUpdate, kListFile, 0);
    return 0;
  }
  char name[sizeof chosen.id + 1] = {};
  std::memcpy(name, chosen.id, sizeof chosen.id);
  // The mark changes the entry's place in the default order, so the list is shown again from this
  // name.
  NameToKeyBuffer(lookup, name);
  return kFdShowKey;
}

// F6: removes the entry from the list; the company's own files are not touched. The default entry
// cannot be deleted, so a default company remains. The right is checked before the question is
// asked.
int CompanyListDelete(TagLookUp* lookup) {
  CompanyRecord* r = Record(lookup);
  LookupDataBlock* d = Data(lookup);
  if (!r || !d || !lookup->rowShown) return 0;
  if (IsDefault(r->flag)) {
    MsgShow(kMsgDeleteDefault, kMsgOwnHelp);
    return 0;
  }
  if (!UserHasRight(kRightDelete, 0, UserId().c_str(), 1)) return 0;
  int choice = 1;
  MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo);
  if (choice != 1) return 0;
  // A copy of the row, so that the search compares against what the user saw and not against a
  // buffer that may change.
  const CompanyRecord shown = *r;
  CompanyRecord onFile{};
  int st = 0;
  {
    LookScope keep(d->handle, false);
    // The search also makes the entry current on the handle, and it is the current record that the
    // delete removes. If the entry is gone, nothing is deleted and the status is shown.
    st = FindEntry(d->handle, shown, &onFile);
    if (st == 0) st = NxWrite(nx::kOpDelete, d->handle, nullptr, &onFile, sizeof onFile);
  }
  if (st) {
    MsgDbError(st, 1, nx::kOpDelete, kListFile, 0);
    return 0;
  }
  // After the last entry F6 has nothing left to work on.
  if (NxRecordCount(d->handle) <= 0) PkKeyEnable(lookup->keys, kPkKeyF6, false);
  // The deleted row leaves the list.
  return kFdReload;
}

int CompanyListNew(TagLookUp* lookup) {
  (void)lookup;
  // An unreadable "0System" counts as security on: creating then needs the right.
  bool security = true;
  // The defaults supply the key for the read below and also the values used when the file does not
  // exist.
  TagSystemPref system;
  SysPrefDefault(reinterpret_cast<char*>(&system));
  FileHandle gnrl;
  int st = gnrl.Open(kFileGnrl, nx::kModeNormal);
  if (st == 0) {
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, system.key, sizeof system.key);
    st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &system, sizeof system);
    // A stored record of another length than the structure is accepted as read.
    if (st == nx::kDataBufferLength) st = 0;
  } else if (st != nx::kFileNotFound) {
    MsgDbError(st, 1, -100, kFileGnrl, 0);
  }
  // Security is taken from the record, or from the defaults when the file is missing. Any other
  // failure, a missing record included, leaves it on.
  if (st == 0 || st == nx::kFileNotFound) {
    if (st != 0) SysPrefDefault(reinterpret_cast<char*>(&system));
    security = reinterpret_cast<const char*>(&system)[kSecurityByte] == 'Y';
  }
  if (security && !UserHasRight(kRightCreate, 0, UserId().c_str(), 1)) return 0;
  CompanyListRun* run = lookup ? FlyStateOf<CompanyListRun>(lookup) : nullptr;
  const int firstRun = run && run->firstRun ? 1 : 0;
  // Cleared before the screen opens, so the first-run form comes once even if it is cancelled.
  if (run) run->firstRun = false;
  char name[sizeof CompanyRecord::id + 1] = {};
  char folder[kFolderSize] = {};
  LookupDataBlock* d = Data(lookup);
  const int result = FileCreateScreen(d ? d->handle : 0, firstRun, name, folder);
  // Created or listed: F6 has an entry to work on again, and the list returns on the new name.
  if (result == 0) {
    PkKeyEnable(lookup->keys, kPkKeyF6, true);
    NameToKeyBuffer(lookup, name);
    return kFdShowKey;
  }
  // Older data the user agreed to take: nothing has been listed so far, so it is entered here. All
  // other results leave the list as it was.
  if (result == -1) return CompanyListTake(lookup, name, folder);
  return 0;
}

// Ties the row routines to the list window. Reading, searching and positioning must all convert
// the row through ShownFlag, or the same entry would look different depending on how it was
// reached.
const FlyList kCompanyList{
    .file = kListFile, .recordLength = sizeof(CompanyRecord),
    .titleText = " Open Company ",
    .columnsFile = kListFile, .columnRows = kColumnBufferSize / kLookUpFieldSize, .fields = {2, 3, 4, 1},
    .keyGroups = kListKeyFlags, .keyLines = kListKeysMessage,
    .keys = {FlyUnbind(kPkKeyF5), {kPkKeyF6, &CompanyListDelete}, {kPkKeyF8, &CompanyListNew},
             {kPkKeyShiftF8, &CompanyMakeDefault}},
    .readRecord = &CompanyListRead,
    .readSearch = &CompanyListSearch,
    .rowPosition = &CompanyListPosition,
    .select = &CompanyListChoose,
    .runMode = kListRunMode,
    .colors = kColorsEntry,
};

// Returns true when the program may go on, not only when the list opened a company: a default or
// given folder, a hand-over and an empty list also give true. *listCreated tells whether the list
// file was new; *defaultSet becomes 0 when no default company could be used.
bool CompanyOpenSelect(int offerDefault, int* listCreated, int* defaultSet) {
  int createdLocal = 0, setLocal = 0;
  // Either pointer may be null; the local variables then take the values, and the code below need
  // not test.
  if (!listCreated) listCreated = &createdLocal;
  if (!defaultSet) defaultSet = &setLocal;
  g_companyOpened = false;
  *listCreated = 0;
  *defaultSet = 1;
  SharedState* st = State();

  // A folder given at start needs no list: a user who cannot write the
  // program folder still opens it.
  const bool folderGiven = offerDefault && st->companyFolder[0] != 0;
  CompanyListRun run;
  std::optional<FlyFrame> frame;
  int16_t h = 0;
  FileHandle list;
  // The columns are read before the list file is opened.
  auto listOpen = [&]() {
    if (!frame.emplace(kCompanyList, 0, &run).Ok()) return false;
    if (CompanyListOpen(&h, UserFolder(st->baseFolder), nx::kModeNormal, listCreated) != 0) return false;
    // The handle now belongs to list, which closes it on the early returns; h remains a plain copy
    // for the reads.
    list = FileHandle::Adopt(h);
    frame->data.handle = h;
    return true;
  };
  // With a folder given, h stays 0 for now; the list is opened further down if that folder does
  // not settle the matter.
  if (!folderGiven && !listOpen()) return false;

  if (offerDefault && *listCreated && !PkLaunchTextGiven() && !PkLaunchFlag()) {
    Message("Cannot open default company. Please try again.", 1);
    *defaultSet = 0;
    return false;
  }
  NxSetDefaults(h, kCompanyKeyDefault, -1);

  int key = 0;
  if (offerDefault) {
    CompanyRecord record{};
    int notSet = 0;
    DefaultCompanyPick(h, &key, &record, &notSet);
    *defaultSet = notSet ? 0 : 1;
    if (notSet) {
      Message("Default company is not set. Please try again.", 1);
      return false;
    }
    // A waiting hand-over comes before opening: the folder is set, but the company record in the
    // shared state is not filled.
    if (st->previousCommand != 0 && key != kKeyLeave) {
      if (st->companyFolder[0] == 0)
        std::snprintf(st->companyFolder, sizeof st->companyFolder, "%s", record.folder);
      // What the hand-over reads or reports is of the folder the user chose,
      // never of the program's default one.
      char folder[sizeof st->companyFolder];
      std::memcpy(folder, st->companyFolder, sizeof folder);
      ZORCSetFilesPath(folder);
      return true;
    }
    if (key == kKeyOpen) {
      // A folder given at start stays; otherwise the default entry's folder is taken over.
      if (st->companyFolder[0] == 0)
        std::snprintf(st->companyFolder, sizeof st->companyFolder, "%s", record.folder);
      char folder[sizeof st->companyFolder];
      std::memcpy(folder, st->companyFolder, sizeof folder);
      DamagedFilesShow(folder);
      ZORCSetFilesPath(folder);
      PkOpenFolderSet(folder);
      // For a folder given at start the record is all zeros, so no name or date of an earlier
      // company remains.
      std::memcpy(st->companyRecord, &record, sizeof record);
      return true;
    }
    if (key == kKeyLeave) return false;
  }
  // Reached with h 0 when the given folder could not simply be opened; now the list is needed
  // after all.
  if (h == 0 && !listOpen()) return false;

  DesktopFillChar();
  if (!frame->KeysOk()) return false;
  run.firstRun = key == kKeyNew;
  frame->Window(3, 0, 10, 78);
  // A key from DefaultCompanyPick is passed on to the list as its start, in the default order.
  // Without one the list runs by name and starts on the company that was open before.
  if (key != 0) {
    frame->lookup.startRow = static_cast<int16_t>(key);
    frame->KeyNumber(kCompanyKeyDefault);
  } else {
    frame->KeyNumber(kCompanyKeyId);
    NxSetDefaults(h, kCompanyKeyId, -1);
    frame->StartOnKey(st->companyRecord + offsetof(CompanyRecord, id), sizeof CompanyRecord::id);
  }
  frame->Run();

  CompanyRecord first{};
  char k[nx::kMaxKeyLength + 1] = {};
  NxSetDefaults(h, kCompanyKeyDefault, -1);
  // Tells whether the list still has an entry after the run, for the user may have deleted or
  // added some.
  const int read = NxRead(nx::kOpGetFirst, h, k, &first, sizeof first);
  list.Close();
  int32_t openDate = 0;
  // Copied byte by byte because the shared state keeps the record as plain bytes.
  std::memcpy(&openDate, st->companyRecord + offsetof(CompanyRecord, entered), sizeof openDate);
  // An empty list, or a record without a date, means there was no listed company to go back to;
  // the caller goes on. Otherwise the result depends on whether this run opened a company.
  if (read != 0 || openDate == 0) return true;
  PkOpenFolderSet(st->companyFolder);
  return g_companyOpened;
}

// True when CompanyOpen ran since CompanyOpenSelect last started. A default company opened
// directly at start does not set it, as that path bypasses CompanyOpen.
bool CompanyOpenedLast() { return g_companyOpened; }

// For another program: opens the named folder without showing the list. The window context of the
// call is put back on each return by the destructor of ContextScope.
int ZORCFileOpenSelect(const char* name, const char* folder, int32_t date, int conversionArg, int32_t window,
                       int32_t owner, int32_t instance, StatusTextHook hook) {
  struct ContextScope {
    PkWindowContext previous;
    explicit ContextScope(const PkWindowContext& c) : previous(PkWindowContextSet(c)) {}
    ~ContextScope() { PkWindowContextSet(previous); }
  } context(PkWindowContext{window, owner, instance});
  StatusWindowSetHook(hook);
  int16_t h = 0;
  if (CompanyListOpen(&h, UserFolder(State()->baseFolder), nx::kModeNormal, nullptr) != 0) return 0;
  // The list is opened only to see that it can be; the company comes from the parameters and is
  // not looked up or entered.
  NxClose(h);
  CompanyRecord record{};
  record.flag = kCompanyOther;
  std::snprintf(record.id, sizeof record.id, "%.18s", name ? name : "");
  std::snprintf(record.folder, sizeof record.folder, "%.143s", folder ? folder : "");
  record.entered = date;
  return CompanySelect(&record, 0, conversionArg) ? 1 : 0;
}

namespace {

// The run of the copy's source list: the row chosen, nothing opened.
struct CopySourceRun {
  bool chosen = false;
  CompanyRecord record{};
};

// Hands the stored record over to the run and returns 1; unlike CompanyListChoose it leaves the
// open company alone. With the row gone it returns 0 and nothing is chosen.
int CopySourceChoose(TagLookUp* lookup) {
  CopySourceRun* run = FlyStateOf<CopySourceRun>(lookup);
  CompanyRecord onFile{};
  if (!run || !RowOnFile(lookup, &onFile)) return 0;
  run->record = onFile;
  run->chosen = true;
  return 1;
}

// Shares the row routines of the company list but binds none of its keys for deleting, creating or
// setting the default.
const FlyList kCopySourceList{
    .file = kListFile, .recordLength = sizeof(CompanyRecord),
    .titleText = " File Copy ",
    .columnsFile = kListFile, .columnRows = kColumnBufferSize / kLookUpFieldSize, .fields = {2, 3, 4, 1},
    .keyGroups = 0,
    .keys = {FlyUnbind(kPkKeyF5)},
    .readRecord = &CompanyListRead,
    .readSearch = &CompanyListSearch,
    .rowPosition = &CompanyListPosition,
    .select = &CopySourceChoose,
    .runMode = 18,
    .colors = kColorsEntry,
};

}  // namespace

// On 0 the list stays open and *handle belongs to the caller, who has to close it. On any other
// result the list is closed and neither parameter is set; 27 stands for no choice or for a source
// without its chart.
int CopySourcePick(int16_t* handle, CompanyRecord* source) {
  SharedState* st = State();
  CopySourceRun run;
  FlyFrame frame(kCopySourceList, 0, &run);
  // Tested before the list file is opened, so this return has no handle to close.
  if (!frame.Ok()) return 1;
  int16_t h = 0;
  if (int rc = CompanyListOpen(&h, UserFolder(st->baseFolder), nx::kModeNormal, nullptr)) {
    MsgDbError(rc, 1, -100, kListFile, 0);
    return rc;
  }
  frame.data.handle = h;
  frame.Window(3, 0, 10, 78);
  frame.KeyNumber(kCompanyKeyId);
  NxSetDefaults(h, kCompanyKeyId, -1);
  frame.StartOnKey(st->companyRecord + offsetof(CompanyRecord, id), sizeof CompanyRecord::id);
  frame.Run();
  if (!run.chosen) {
    NxClose(h);
    return 27;
  }
  // The folder is used as the list keeps it: another letter case names
  // another folder here.
  const std::string chart = std::string(run.record.folder) + "/" + FileName(1);
  // The chart stands for the whole company: without it the folder cannot serve as a source, and
  // the message names the path that was tried.
  if (NxExists(chart.c_str()) != 0) {
    MsgDbErrorPath(12, 1, -100, chart.c_str(), 0);
    NxClose(h);
    return 27;
  }
  *source = run.record;
  *handle = h;
  return 0;
}
