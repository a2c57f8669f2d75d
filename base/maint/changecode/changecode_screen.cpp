/*
 * Runs the form that shows a customer, vendor, product or service and takes its new code.
 * SearchReplaceCode sets up one ChangeCodeScreen as the form's controller, and the routines the
 * form calls get it back through Of; they share its record buffer, its fields and the caller's
 * file handle. ChangeRoutine checks the typed code, asks, and hands the work to CodeChangeApply,
 * with StatusProgress showing how far it is. The handle is borrowed, so its key path, lock and
 * position are noted before the form starts and put back when it ends.
 */
#include "maint/changecode/changecode_screen.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "maint/changecode/changecode_rewrite.h"
#include "nexdb/nexdb.h"
#include "panelkit/memory.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

namespace {

// Field numbers run from 1 in the order of ChangeCodeBindings; ChangeCodeProductFieldTable relies
// on this when it takes the name's binding at kNameField - 1.
constexpr int kCodeField = 1;
constexpr int kNameField = 2;
constexpr int kNewCodeField = 3;
constexpr int kStatusId = 560;
constexpr int kMsgNoMemory = 1;
constexpr unsigned kKeyGroups = 35;

bool CustVend(int file) { return file == kCustomerFile || file == kVendorFile; }

// The status window while the files are read: the file, then the record.
class StatusProgress : public CodeChangeProgress {
 public:
  // When the window cannot be opened, open_ stays false and the other calls do nothing, so the
  // change runs on without a display.
  void Begin() override {
    open_ = StatusWindowOpen(kColorsSubEntry, -1, -1, 4, 75, nullptr) == 0;
    if (!open_) return;
    StatusWindowSelect(kStatusId);
    const FieldTableEntry slots[] = {FieldMake(1, 1, 2, "%-12s", 0, 0, kPkModeDisplay),
                                     FieldMake(2, 2, 2, "%-14s", 0, 0, kPkModeDisplay)};
    StatusWindowSetFields(slots, sizeof slots);
    StatusWindowShow(1);
  }
  void File(const char* name) override {
    if (open_) StatusWindowSetText(0, 0, name);
  }
  void Record(const char* text) override {
    if (open_) StatusWindowSetText(1, 0, text);
  }
  // May be called more than once: clearing open_ makes a second call do nothing. ChangeRoutine
  // calls it before its closing message, and the destructor calls it again.
  void End() override {
    if (open_) StatusWindowClose();
    open_ = false;
  }
  // Closes the window on the ways out of ChangeRoutine that do not call End themselves.
  ~StatusProgress() override { End(); }

 private:
  bool open_ = false;
};

// State of one run of the form. The form's slots point into record and key, so neither may be
// resized once SearchReplaceCode has set the slots.
struct ChangeCodeScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  int file = 0;
  std::vector<uint8_t> record;   // the master record shown
  std::string key;               // the code the caller gave
  // Taken and freed by SearchReplaceCode; CodeChangeApply just borrows it.
  void* work = nullptr;          // the work area the change reads into
  // Set after a committed change, and tells the clean-up to leave the file's position alone.
  bool changed = false;

  int16_t Handle() const { return form.handles[0]; }
  int NameOffset() const {
    return CustVend(file) ? int(offsetof(TagCustVend, address.name)) : int(offsetof(TagProduct, description));
  }
  const FieldBindings& Table() const {
    return CustVend(file) ? ChangeCodeCustVendFieldTable() : ChangeCodeProductFieldTable();
  }
  void ShowRecord() {
    ShowFields(fields.data(), Table(), record.data());
    PkFieldRedisplay(fields.data(), 0);
  }
};

ChangeCodeScreen* Of(TagForm* form) { return PkController<ChangeCodeScreen>(form); }

// A failed read is shown, but the form still starts.
int32_t LoadRoutine(TagForm* form) {
  ChangeCodeScreen* s = Of(form);
  if (!s) return kPkGoOn;
  int st = CodeChangeReadMaster(s->file, s->Handle(), s->key, s->record.data());
  if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, s->file, 0);
  s->ShowRecord();
  return kPkGoOn;
}

// Reads the record again for the code now in the field, so that name and code on the screen belong
// together. A blank code or a failed read keeps the cursor in the field.
int32_t CodeCheckRoutine(TagForm* form) {
  ChangeCodeScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string code = PkFieldText(s->fields.data(), kCodeField);
  if (PkTextIsBlank(code.c_str())) {
    MsgShow(kMsgCodeBlank, 1);
    return kPkStay;
  }
  int st = CodeChangeReadMaster(s->file, s->Handle(), code, s->record.data());
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, s->file, 0);
    return kPkStay;
  }
  s->ShowRecord();
  return kPkGoOn;
}

// Hands the field's text to the lookup of the file at hand, which gets the screen's own handle and
// record buffer. Leaving the list without a choice changes nothing on the screen.
int32_t PickRoutine(TagForm* form) {
  ChangeCodeScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string text = PkFieldText(s->fields.data(), kCodeField);
  bool chosen = false;
  switch (s->file) {
    case kCustomerFile:
      chosen = FlyCustomers(text.c_str(), 1, s->Handle(), s->record.data(), 4, 5, 13, 68, nullptr, 0);
      break;
    case kVendorFile:
      chosen = FlyVendors(text.c_str(), 1, s->Handle(), s->record.data(), 4, 5, 13, 68, nullptr, 0);
      break;
    case kProductFile:
      chosen = FlyProducts(text.c_str(), 1, s->Handle(), s->record.data(), 4, 5, 13, 68, nullptr, 0);
      break;
    // Services: SearchReplaceCode turns away files other than the four known ones.
    default:
      chosen = FlyServices(text.c_str(), 1, s->Handle(), s->record.data(), 4, 5, 13, 68, nullptr, 0);
      break;
  }
  if (!chosen) return kPkStay;
  s->ShowRecord();
  return kPkAccepted;
}

// Serves both as the routine for F10 and as the exit of the new-code field. The cheap refusals
// come first (blank, then taken), then the question, and the files are touched last.
int32_t ChangeRoutine(TagForm* form) {
  ChangeCodeScreen* s = Of(form);
  if (!s) return kPkStay;
  // Up leaves the field without a check, so the user can go back without having to type a code.
  if (form->lastKey == kPkKeyUp) return kPkGoOn;
  std::string fresh = PkFieldText(s->fields.data(), kNewCodeField);
  if (PkTextIsBlank(fresh.c_str())) {
    MsgShow(kMsgCodeBlank, 1);
    return kPkStay;
  }
  int message = 0;
  // A nonzero status has already been shown by the call, so there is no second message here.
  if (CodeChangeNewCodeFree(s->file, s->Handle(), fresh, &message) != 0) return kPkStay;
  if (message) {
    MsgShow(message, 1);
    return kPkStay;
  }
  // The question's first button keeps everything as it is.
  int choice = 1;
  // Choice starts at 1, the button that changes nothing; a failed question or an answer other than
  // 2 leaves the code as it is.
  if (MsgAsk(kMsgCodeChangeQuestion, 1, &choice) != 0 || choice != 2) return kPkStay;

  // Taken from the field and not from key, because another record than the caller's may have been
  // read since the form started.
  const std::string old = PkFieldText(s->fields.data(), kCodeField);
  StatusProgress progress;
  switch (CodeChangeApply(s->file, s->Handle(), old, fresh, &progress, s->work)) {
    case CodeChangeResult::kDone: {
      // The status window has to go before the message is put on the screen.
      progress.End();
      s->changed = true;
      int ok = 1;
      MsgAsk(kMsgCodeChanged, 1, &ok, "\x01 Continue");
      return kPkEnd;
    }
    case CodeChangeResult::kOpenFailed:
      return kPkStartOver;
    // The new code was free before the question, but it can be taken while the question waits, so
    // a refusal is still possible here. The user stays in the field and can type another.
    case CodeChangeResult::kRefused:
    case CodeChangeResult::kNotRead:
      return kPkStay;
    case CodeChangeResult::kFailed:
      break;
  }
  // After a failed change the form ends with changed still false, so the caller's position is
  // restored.
  return kPkEnd;
}

}  // namespace

namespace {

// The record's code and name are shown only.
FieldBindings ChangeCodeBindings(FieldMember code, const char* codeFormat, FieldMember name, const char* nameFormat,
                                 int16_t help, int nameDict) {
  // The new code uses the old one's format and so gets the same width. It is bound to no record
  // member, which keeps typing from altering the record shown; ChangeRoutine reads it from the
  // field.
  return {
      FieldBind(kCodeField, FieldKind::kText, code, codeFormat, help, 128).Display().Dict(1).OnExit(&CodeCheckRoutine),
      FieldBind(kNameField, FieldKind::kText, name, nameFormat, help, 144).Display().Dict(nameDict),
      FieldUnbound(kNewCodeField, codeFormat, help, 144).OnExit(&ChangeRoutine),
  };
}

}  // namespace

const FieldBindings& ChangeCodeCustVendFieldTable() {
  static const FieldBindings table = ChangeCodeBindings(FIELD_AT(TagCustVend, code), "%-10sC",
                                                        FIELD_AT(TagCustVend, address.name), "%-40s", 542, 53);
  return table;
}

// The layout places the customer's and vendor's name; a product's or
// service's longer code puts it further right.
const FieldBindings& ChangeCodeProductFieldTable() {
  // The lambda moves the name while the static is being built, so the table is complete before its
  // first use and is built once.
  static const FieldBindings table = [] {
    FieldBindings t = ChangeCodeBindings(FIELD_AT(TagProduct, code), "%-14sC", FIELD_AT(TagProduct, description),
                                         "%-30s", 543, 2);
    t[kNameField - 1].At(1, 30);
    return t;
  }();
  return table;
}

// An unknown file or a handle of 0 or less returns 0 without showing anything.
int SearchReplaceCode(int fileNumber, int16_t handle, const char* code) {
  if (!CodeChangeKnownFile(fileNumber) || handle <= 0) return 0;
  uint32_t callerPos = 0;
  // Noted before the form reads through the same handle and moves it.
  int16_t st = NxPosition(nx::kOpGetPosition, handle, &callerPos);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetPosition, fileNumber, 0);
    return 0;
  }
  int16_t callerPath = -1, callerLock = -1;
  NxGetDefaults(handle, &callerPath, &callerLock);

  ChangeCodeScreen screen;
  screen.file = fileNumber;
  screen.fields = FieldTableOf(screen.Table());
  screen.record.assign(kDataFiles[fileNumber].recordLength, 0);
  screen.key = code ? code : "";

  screen.work = PkMemGet(kCodeChangeWorkSize, 1);
  if (!screen.work) {
    MsgShow(kMsgNoMemory, 1);
    // Nothing has to be undone yet: the handle's defaults are changed further down.
    return -1;
  }
  TagForm& form = screen.form;
  form.controller = &screen;
  form.handles[0] = handle;
  // The form's first slots, as the routines of this screen find them.
  form.slots[0] = screen.record.data();
  form.slots[1] = screen.record.data();
  form.slots[2] = screen.record.data() + screen.NameOffset();
  form.slots[3] = screen.key.data();
  // The reads by code and the check of the new code need key 0.
  NxSetDefaults(handle, 0, -1);
  // The one way out once the defaults are changed. The flags tell how far the set-up got, so that
  // a window that did not open is not closed.
  auto finish = [&](bool window, bool session) {
    if (window) PkWindowClose(&form.window);
    if (session) PkSessionEnd(&form);
    PkMemFree(screen.work);
    screen.work = nullptr;
    NxSetDefaults(handle, callerPath, callerLock);
    // Back on the caller's record, or on the record under its new code.
    if (!screen.changed) {
      uint32_t at = callerPos;
      NxPosition(nx::kOpRestorePosition, handle, &at);
    }
  };
  PkSessionStart(&form);
  // The cursor starts in the new-code field, since the caller has already given the old code.
  if (!PkTemplateLoad(&form, screen.fields.data(), kNewCodeField)) {
    finish(false, true);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsPickList);
  if (PkWindowOpen(&form.window, 4, 7, 15, 72, kPkFrameDouble, 1, 32, nullptr) != 0) {
    finish(false, true);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSSearchReplaceCode");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeyGroups, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &PickRoutine);
  PkKeyBind(&form.keys, kPkKeyF10, &ChangeRoutine);
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF8}) PkKeyUnbind(&form.keys, key);
  PkKeyFinish(&form.keys);
  form.startRoutine = &LoadRoutine;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  finish(true, true);
  return 0;
}
