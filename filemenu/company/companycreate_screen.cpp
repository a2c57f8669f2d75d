// The screen "RSFileCreate": the company's name, folder, type, business form
// and interface kind, the space it needs and the space free.
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "company/companyopen.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/userfolder.h"
#include "core/utilities.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "zormenu.h"

// Takes the two choices CompanyCreateFiles does not get in full: the company type is also passed
// to it, the business form only goes this way. FileCreateAccept must therefore call this before it
// starts the creation.
void CompanyCreateChoicesSet(int companyType, int businessForm);

namespace {

// The numbers count from 1 and stand in the same order as the entries of FileCreateBindings; a
// field added to one has to be added at the same place in the other.
enum Field : int {
  kFieldName = 1,
  kFieldFolder,
  kFieldWizard,
  kFieldType,
  kFieldForm,
  kFieldKind,
  kFieldNeeded,
  kFieldFree,
};

constexpr int kMsgOlderData = 1221;
constexpr int kMsgCurrentCompany = 1219;
constexpr int kMsgOlderGeneration = 1223;
constexpr int kMsgIncompleteCompany = 353;
constexpr int kResultCancelled = 27;
// Tells the caller that nothing was created or listed here: CompanyListNew reacts to it by
// entering the older company through CompanyListTake.
constexpr int kResultTakeOlder = -1;
// First and last version, both inclusive, of older data that can be taken into the list. Versions
// 1 to 9 lie below it and are refused.
constexpr int kFirstConvertible = 10;
constexpr int kLastConvertible = 15;
constexpr int kSpaceWidth = 13;
// Position in kKindChoices counted from 1: None is 1, Customer 2, Inventory 3. FileCreateAccept
// turns these positions into 'N', 'C' and 'I'.
constexpr int kKindInventory = 3;
constexpr const char* kWizardChoices = "\x01No,Yes";
constexpr const char* kTypeChoices =
    "\x01"
    "Accounting Company,Construction Company,Distribution Company,Manufacturing Company,"
    "Medical Practice Company,Non-Profit Organization,Professional Practice Company,Restaurant Company,"
    "Retail Company,Sales and Services Company,Custom (Blank)";
constexpr const char* kFormChoices = "\x01Sole Proprietorship,Corporation,Partnership";
constexpr const char* kKindChoices = "\x03None,Customer,Inventory";
constexpr const char* kFolderPromptText = "Choose the folder of an existing company, or where the new one goes.";


// State of one run of the screen; the form's routines reach it through form.controller. The
// pointer fields aims into table's storage, so neither may table grow nor the struct be copied
// while the form runs. The result stays 0 until FileCreateAccept sets it, which is why an escaped
// form needs its own test afterwards.
struct FileCreateForm : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(FileCreateFieldTable());
  FieldTableEntry* fields = table.data();
  int16_t listHandle = 0;
  std::string start;  // where F5's folder choice starts
  std::string offered;
  int64_t freeBytes = 0;
  int companyType = 1;
  int result = 0;
};

// Groups the digits and right-aligns them in 13 characters, so that the needed and the free amount
// stand under each other. A negative amount, the failed answer of a disk query, is shown as 0.
std::string SpaceText(int64_t bytes) {
  char plain[32], grouped[48];
  std::snprintf(plain, sizeof plain, "%lld", static_cast<long long>(bytes < 0 ? 0 : bytes));
  PkNumberGroup(plain, grouped, sizeof grouped);
  char out[48];
  std::snprintf(out, sizeof out, "%*s", kSpaceWidth, grouped);
  return out;
}

void ShowSpace(FileCreateForm* s, int field, int64_t bytes) {
  PkFieldSet(s->fields, field, SpaceText(bytes).c_str());
  PkFieldRedisplay(s->fields, field);
}

// Start routine of the form. The values set here have to agree with the initial state of
// FileCreateForm: type 1 is a template company, hence kSpaceNeededTemplate, and companyType also
// starts at 1.
int32_t FileCreateScreenInit(TagForm* form) {
  FileCreateForm* s = PkController<FileCreateForm>(form);
  if (!s) return kPkStay;
  PkFieldFolderPrompt(s->fields, kFieldFolder, s->start.c_str(), kFolderPromptText);
  ShowSpace(s, kFieldFree, s->freeBytes);
  ShowSpace(s, kFieldNeeded, kSpaceNeededTemplate);
  PkFieldSet(s->fields, kFieldFolder, PkUtf8ToCp437(s->offered).c_str());
  PkChoiceSet(s->fields, kFieldWizard, 1);
  PkChoiceSet(s->fields, kFieldType, 1);
  PkChoiceSet(s->fields, kFieldForm, 1);
  PkChoiceSet(s->fields, kFieldKind, kKindInventory);
  PkFieldState(s->fields, kFieldNeeded, kPkStateProtected);
  PkFieldState(s->fields, kFieldFree, kPkStateProtected);
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

// The folder of the field, as the file system names it (the field holds
// screen text); one typed relative is taken from the current folder, as on a
// command line, and shown as it was taken.
void FolderOfField(FileCreateForm* s, char* folder, size_t size) {
  // The buffer first receives the field's screen text and at the end the file system path, so the
  // caller's size must serve for both.
  PkFieldGet(s->fields, kFieldFolder, folder, size);
  PkTextNormalize(folder, kPkTrimSpace);
  std::string path = PkScreenPath(folder);
  // A text such as "C:data" counts as having a drive and is not joined to the current folder.
  const bool driveLetter = std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
  if (!PkTextIsBlank(folder) && folder[0] != '/' && !driveLetter) {
    std::error_code ec;
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    // The closing slash goes, except for the root itself. With /home/x as current folder, "data/"
    // becomes "/home/x/data/" and then "/home/x/data".
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    // When the absolute path cannot be formed or would not fit the buffer, the path stays as typed
    // and the field is not rewritten.
    if (!ec && full.size() < size) {
      path = full;
      PkFieldSet(s->fields, kFieldFolder, PkUtf8ToCp437(path).c_str());
      PkFieldRedisplay(s->fields, kFieldFolder);
    }
  }
  if (path.size() < size) std::snprintf(folder, size, "%s", path.c_str());
}

// Exit routine of the folder field: an unusable folder keeps the cursor in the field, a usable one
// brings the free space up to date, against which FileCreateAccept later measures the need.
int32_t FileCreateFolderCheck(TagForm* form) {
  FileCreateForm* s = PkController<FileCreateForm>(form);
  if (!s) return kPkStay;
  char folder[kFolderSize] = {};
  FolderOfField(s, folder, sizeof folder);
  if (!PathValidate(folder) || IsProgramFolder(folder)) {
    PkFieldRedisplay(s->fields, kFieldFolder);
    return kPkStay;
  }
  int64_t free = PkDiskFree(folder);
  // A new company's folder usually does not exist yet, so a failed query is repeated for the
  // parent: "/data/Company1" asks for "/data", and "/new" asks for "/". One level is tried; if
  // that fails too, the negative value stays and counts as too little space.
  if (free < 0) {
    std::string parent = folder;
    const size_t slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? std::string() : parent.substr(0, slash == 0 ? 1 : slash);
    free = PkDiskFree(parent.c_str());
  }
  s->freeBytes = free;
  ShowSpace(s, kFieldFree, free);
  return kPkGoOn;
}

// Exit routine of the type field. It keeps companyType, the needed space and the state of the
// business form field in step with the choice; with no choice made, type 1 is assumed.
int32_t CompanyTypeChanged(TagForm* form) {
  FileCreateForm* s = PkController<FileCreateForm>(form);
  if (!s) return kPkStay;
  s->companyType = PkChoiceGet(s->fields, kFieldType);
  if (s->companyType < 1) s->companyType = 1;
  ShowSpace(s, kFieldNeeded, CompanySpaceNeeded(s->companyType));
  // These two types take no business form, so the field is closed and the cursor jumps over it to
  // the interface kind. The return value tells the form that the cursor has already been placed.
  if (s->companyType == kCompanyTypeNonProfit || s->companyType == kCompanyTypeBlank) {
    PkFieldState(s->fields, kFieldForm, kPkStateProtected);
    PkFieldCursor(s->fields, kFieldKind);
    return kPkCursorPlaced;
  }
  // An earlier choice in the same run may have closed the field, so it is opened again for the
  // other types.
  PkFieldState(s->fields, kFieldForm, kPkStateOpen);
  return kPkGoOn;
}

// The folder offered to a new company: the default data folder at the first
// run, as ever; otherwise a folder that is not there yet beside the others,
// which the creation makes. Never the program folder itself, which no
// company may take.
std::string FolderToOffer(const std::string& home, int firstRun) {
  if (firstRun) return home + "/ZORFILES";
  // Takes the lowest free number: with Company1 and Company2 present, Company3 is offered.
  for (int n = 1; n < 1000; ++n) {
    const std::string folder = home + "/Company" + std::to_string(n);
    std::error_code ec;
    // An error from the query is not taken for a free name; the loop then goes on to the next
    // number.
    if (!std::filesystem::exists(folder, ec) && !ec) return folder;
  }
  // With all 999 names used up, the bare folder with its slash is left for the user to complete.
  return home + "/";
}

constexpr const char* kNameFullText = "18 characters at most: the full name goes in the company information.";

// A letter typed into a full name field is not taken: the key bar's row
// says why instead of a bare beep.
int32_t NameRefuse(TagForm* form) {
  const int32_t key = form->lastKey;
  // Codes 32 to 255 are typed characters; function keys lie above and control keys below, and they
  // bring no hint.
  if (PkFieldCurrent(form) == kFieldName && key >= 32 && key < 256) PkStatusText(kNameFullText);
  return kPkStay;
}

int32_t NameExit(TagForm*) {
  PkStatusText(nullptr);
  return kPkGoOn;
}

int Ask(int number, const char* buttons) {
  int choice = 1;
  MsgAsk(number, kMsgOwnHelp, &choice, buttons);
  return choice;
}

// F10: checks the name, then the folder, then what the folder already holds, then the space, and
// only after that creates. A return of kPkStay or kPkCursorPlaced leaves the screen open for a
// correction; kPkEnd closes it with the outcome in s->result.
int32_t FileCreateAccept(TagForm* form) {
  FileCreateForm* s = PkController<FileCreateForm>(form);
  if (!s) return kPkStay;
  char name[32] = {};
  PkFieldGet(s->fields, kFieldName, name, sizeof name);
  // The blank test comes first, so the list is not searched for an empty name. CompanyNameExists
  // shows its own message for a duplicate.
  if (PkTextIsBlank(name) || CompanyNameExists(name, s->listHandle)) {
    PkFieldCursor(s->fields, kFieldName);
    return kPkCursorPlaced;
  }
  char folder[kFolderSize] = {};
  // The field is read and checked afresh instead of relying on its exit routine having run for the
  // present text.
  FolderOfField(s, folder, sizeof folder);
  if (!PathValidate(folder) || IsProgramFolder(folder)) {
    PkFieldRedisplay(s->fields, kFieldFolder);
    PkFieldCursor(s->fields, kFieldFolder);
    return kPkCursorPlaced;
  }
  int result = 0;
  // What the folder already holds decides the branch. An empty folder, kVersionNone, passes all
  // the version tests and reaches the space check and the creation.
  const int version = CompanyVersionDetect(folder, nullptr);
  if (version >= kFirstConvertible && version <= kLastConvertible) {
    if (Ask(kMsgOlderData, kButtonsYesNo) != 1) return kPkStay;
    result = kResultTakeOlder;
  } else if (version == kVersionNewest) {
    // Yes makes the status of CompanyListAdd the screen's result, so a listed company ends with 0
    // just as a created one does. No ends with 27.
    result = Ask(kMsgCurrentCompany, kButtonsYesNo) == 1 ? CompanyListAdd(s->listHandle, name, folder)
                                                         : kResultCancelled;
  } else if (version >= 1 && version <= 9) {
    Ask(kMsgOlderGeneration, "\x01 Continue");
    result = kResultCancelled;
  } else if (version == kVersionUnreadable) {
    // Never written over: what it holds could not be read (the failure was shown).
    PkFieldCursor(s->fields, kFieldFolder);
    return kPkCursorPlaced;
  } else if (version == kVersionUnknown || version == kVersionDamaged) {
    // Part of a company: never written over.
    MsgShow(kMsgIncompleteCompany, kMsgOwnHelp);
    PkFieldCursor(s->fields, kFieldFolder);
    return kPkCursorPlaced;
  } else if (s->freeBytes < CompanySpaceNeeded(s->companyType)) {
    char text[128];
    if (PkResourceTextGet("ZrMsgDiskSpace", text, sizeof text) != 0)
      std::snprintf(text, sizeof text, "There is not enough free disk space for the new company.");
    PkMessageBox({text}, nullptr, 1, kPkBoxPlain, nullptr);
    result = kResultCancelled;
  } else {
    const char kind = FieldGetOption(s->fields, kFieldKind, 'N', 'C', 'I', 0);
    int businessForm = PkChoiceGet(s->fields, kFieldForm);
    if (businessForm < 1) businessForm = 1;
    // Must come before CompanyCreateFiles, whose parameters have no place for the business form.
    CompanyCreateChoicesSet(s->companyType, businessForm);
    int status = 0;
    const int rc = CompanyCreateFiles(s->listHandle, s->companyType, kind ? kind : 'I', folder, name, 0, &status,
                                      0, 0, 0);
    // A failure with status 0 means that a settings change failed; it becomes 1 so that the caller
    // does not take it for success. For example, rc 1 with status 0 gives 1, and rc 1 with status
    // 5 gives 5.
    result = rc == 0 ? status : (status != 0 ? status : kCreateSettingsFailed);
    // The wizard runs only on a company that was made.
    if (result == 0 && PkChoiceGet(s->fields, kFieldWizard) == 2 && s->companyType != kCompanyTypeBlank)
      SharedStateGet()->command = kCmdSetupWizard;
  }
  s->result = result;
  return kPkEnd;
}

// Nothing here is a record's: the screen's routines fill and read every
// field. A choice field is as wide as its longest choice: the whole list
// would run past the window.
FieldBindings FileCreateBindings() {
  return {
      FieldUnbound(kFieldName, "%-18s", 716).OnExit(&NameExit),
      FieldUnbound(kFieldFolder, "%-57s", 717).OnExit(&FileCreateFolderCheck),
      FieldUnbound(kFieldWizard, "%-10sm", 455).Choices(kWizardChoices),
      FieldUnbound(kFieldType, "%-30sm", 16).Choices(kTypeChoices).OnExit(&CompanyTypeChanged),
      FieldUnbound(kFieldForm, "%-20sm", 17).Choices(kFormChoices),
      FieldUnbound(kFieldKind, "%-10sm", 718).Choices(kKindChoices),
      FieldUnbound(kFieldNeeded, "%-15s"),
      FieldUnbound(kFieldFree, "%-15s"),
  };
}

}  // namespace

// Built at the first call and shared from then on; each form works on its own table made from it
// by FieldTableOf.
const FieldBindings& FileCreateFieldTable() {
  static const FieldBindings table = FileCreateBindings();
  return table;
}

int FileCreateScreen(int16_t listHandle, int firstRun, char* name, char* folder) {
  // Back to type 1 and form 1, so that the choices of an earlier run do not carry over.
  CompanyCreateChoicesSet(1, 1);
  FileCreateForm s;
  s.form.controller = &s;
  s.listHandle = listHandle;
  const SharedState* st = SharedStateGet();
  const char* program = st->programFolder[0] ? st->programFolder : ProgramPath();
  s.start = FolderOffered(false, program);
  const std::string home = FolderOffered(true, program);
  s.freeBytes = PkDiskFree(home.c_str());
  TagForm& form = s.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, s.fields, kFieldName)) {
    PkSessionEnd(&form);
    return 0;
  }
  s.offered = FolderToOffer(home, firstRun);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSFileCreate");
  if (PkWindowOpen(&form.window, 5, 0, 18, 79, kPkFrameSingle, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, -1);
  PkKeyBind(&form.keys, kPkKeyF10, FileCreateAccept);
  PkKeyFinish(&form.keys);
  form.startRoutine = FileCreateScreenInit;
  form.leaveRoutine = ScreenConfirmLeave;
  form.refuseRoutine = NameRefuse;
  PkFormRun(&form);
  // The form may end while the cursor is still in the name field; the hint of NameRefuse must not
  // outlive the screen.
  PkStatusText(nullptr);
  if (name) {
    // The caller's buffer needs 19 bytes: 18 characters and the closing zero.
    std::memset(name, 0, 19);
    PkFieldGet(s.fields, kFieldName, name, 19);
  }
  // Read while the form still stands, and also after a cancel; the caller's buffer must have
  // kFolderSize bytes.
  if (folder) FolderOfField(&s, folder, kFolderSize);
  int result = s.result;
  // Without this an escaped screen would return the initial 0, which means a created company.
  if (PkFormEscaped(&form)) result = kResultCancelled;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return result;
}
