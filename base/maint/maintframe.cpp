/*
 * Runs a maintenance screen for one record of a data file. Run checks the user's rights, builds
 * the field list, opens files and window, binds the keys and hands control to the form loop, whose
 * plain routines reach the frame through the form's controller and call its virtual methods. These
 * share record_ (the own buffer or the caller's), newRecord_, position_ and saved_. Start,
 * CodeExit and Lookup set that state; Save and Delete act on it through Write, inside a
 * transaction. Purge walks the file apart from this and borrows record_ for its rows. RunLaunch
 * turns a code given as text into a caller for Run.
 */
#include "maint/maintframe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/paramstring.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kCodeField = 1;
constexpr unsigned kMaintKeyGroups = 35;
// Put in the caller's key cell at the start of a run, so Run returns 0 unless a save or delete
// replaces it.
constexpr int32_t kNoKey = 0;

// The form takes plain functions as routines, so each one below finds its frame here. Without a
// frame the keys and the code field stay put, while the start goes on.
MaintFrame* Of(TagForm* form) { return PkController<MaintFrame>(form); }

int32_t CodeExitRoutine(TagForm* form) { return Of(form) ? Of(form)->CodeExit() : kPkStay; }
int32_t LookupKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->Lookup() : kPkStay; }
int32_t SaveRoutine(TagForm* form) { return Of(form) ? Of(form)->Save() : kPkStay; }
int32_t DeleteRoutine(TagForm* form) { return Of(form) ? Of(form)->Delete() : kPkStay; }
int32_t PurgeRoutine(TagForm* form) { return Of(form) ? Of(form)->Purge() : kPkStay; }
int32_t StartRoutine(TagForm* form) { return Of(form) ? Of(form)->Start() : kPkGoOn; }

}  // namespace

// Both buffers get the full record length here, and the copies and compares of recordLength bytes
// below rely on it. record_ points at own_ except while Run edits a caller's record.
MaintFrame::MaintFrame(const Settings& settings) : s_(settings) {
  own_.assign(s_.recordLength, 0);
  saved_.assign(s_.recordLength, 0);
  record_ = own_.data();
}

MaintFrame::~MaintFrame() = default;

void MaintFrame::InitKeys() { ScreenKeysInit(&form.keys, kMaintKeyGroups, s_.keyMessage); }

void MaintFrame::Defaults(uint8_t* record) { std::memset(record, 0, s_.recordLength); }

bool MaintFrame::PickList(const char*) { return false; }

void MaintFrame::Show() {
  if (s_.bindings) ShowFields(Fields(), *s_.bindings, record_);
  PkFieldRedisplay(Fields(), 0);
}

// A result other than 0 stops Save before its transaction begins and goes back to the form as
// Save's own answer. This base version accepts whatever was typed.
int32_t MaintFrame::Collect() {
  if (s_.bindings) CollectFields(Fields(), *s_.bindings, record_);
  return 0;
}

// Null without a caller or without its work cell, which makes SetKeyCell do nothing and Run return
// 0.
int32_t* MaintFrame::KeyCell() const {
  return caller_ && caller_->work ? static_cast<int32_t*>(caller_->work) : nullptr;
}

void MaintFrame::SetKeyCell(int32_t key) {
  if (int32_t* cell = KeyCell()) *cell = key;
}

std::string MaintFrame::CodeText() const { return PkFieldText(fields_.data(), kCodeField); }

// Writes codeLength bytes, at least one, so out needs that much room. With a codeLength of 9 the
// width is 8: a code of 10 characters is cut to 8 and the ninth byte stays zero. Padded codes get
// their form from CodeKeyForm instead.
void MaintFrame::PutCode(uint8_t* out, const std::string& code) const {
  const size_t width = s_.codeLength > 0 ? size_t(s_.codeLength - 1) : 0;
  std::memset(out, 0, width + 1);
  if (s_.padCode) {
    CodeKeyForm(reinterpret_cast<char*>(out), code, int(width));
    return;
  }
  std::memcpy(out, code.data(), std::min(code.size(), width));
}

// Callers say whether a stored record is on the form; the user's right is added here, so no path
// can switch F6 on without it.
void MaintFrame::EnableDelete(bool on) { PkKeyEnable(&form.keys, kPkKeyF6, on && deleteRight_.Holds()); }

// Must follow the operation that put the file on this record, with record_ already filled: the
// position comes from the handle and the copy from record_. A position of 0 means none is known,
// and then Delete does nothing and Recheck answers key not found.
void MaintFrame::Remember() {
  if (NxPosition(nx::kOpGetPosition, FileHandle(), &position_) != 0) position_ = 0;
  std::memcpy(saved_.data(), record_, s_.recordLength);
}

// Compares the row now at the remembered position with saved_ over the whole record. One byte
// changed by another station, or a row that is gone, gives kMaintResultStatusChanged, so an update
// or delete does not run over somebody else's change.
int16_t MaintFrame::Recheck() {
  if (position_ == 0) return nx::kKeyNotFound;
  std::vector<uint8_t> now(s_.recordLength, 0);
  uint32_t at = position_;
  int16_t st = NxRead(nx::kOpGetDirect, FileHandle(), &at, now.data(), static_cast<uint16_t>(s_.recordLength));
  if (st == nx::kDataBufferLength) st = 0;
  if (st == nx::kInvalidRecordAddress || st == nx::kKeyNotFound) return kMaintResultStatusChanged;
  if (st != 0) return st;
  return std::memcmp(now.data(), saved_.data(), s_.recordLength) == 0 ? 0 : kMaintResultStatusChanged;
}

// The result is what the caller's key cell holds at the end: F10 after a save, F6 after a delete,
// else 0. Every early return below gives 0 as well.
int32_t MaintFrame::Run(TagLookUp* caller) {
  // 1-4: rights and the new-record flag.
  deleteRight_ = DeleteRight();
  const std::string user = SignedOnUserId();
  if (s_.menuRight && !UserMenuAllowed(s_.menuCommand, user.c_str(), 1)) return 0;
  if (s_.deleteRight) deleteRight_.Set(UserHasRight(s_.deleteRight, 0, user.c_str(), kRightNoMessage));
  newRecord_ = false;
  position_ = 0;
  if (caller && s_.commandRightWithCaller && !UserCanRunCommand(s_.menuCommand, 1)) return 0;
  // A caller without a data block counts as no caller: the screen then edits its own buffer.
  caller_ = caller && caller->data ? caller : nullptr;
  if (!Prepare()) {
    caller_ = nullptr;
    return 0;
  }

  // 5: the field list, copied; a numbered definition gets room for its
  // entries and the end entry.
  fields_.clear();
  // The list is a copy because exit routines are filled in below, and the shared tables must not
  // change. It comes from the bindings, from a table ended by field number 0, or from a numbered
  // definition.
  if (s_.bindings) {
    fields_ = FieldTableOf(*s_.bindings);
  } else if (s_.fields) {
    for (const FieldTableEntry* f = s_.fields; f->number; ++f) fields_.push_back(*f);
    // The loop stops before the end entry, so the copy needs one of its own.
    fields_.push_back(FieldTableEntry{});
  } else {
    fields_.assign(s_.fieldRoom + 1, FieldTableEntry{});
    int count = 0;
    if (PkFieldTableSetup(fields_.data(), s_.fieldDefinition, int(fields_.size() * sizeof(FieldTableEntry)),
                          &count) != 0)
      return 0;
  }
  // Gives the code field CodeExit as its exit, unless its table already names a routine.
  // SetRoutines comes after this and can still replace it.
  for (FieldTableEntry& f : fields_)
    if (f.number == kCodeField && !f.exitRoutine) f.exitRoutine = &CodeExitRoutine;
  SetRoutines(fields_);

  // 6-11: session, files, field list, window.
  form = TagForm{};
  form.controller = this;
  PkSessionStart(&form);
  const int ownFile[] = {s_.file, 0};
  if (FilesOpenList(form.handles, s_.fileList ? s_.fileList : ownFile) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // Undoes the opening steps in reverse: window, session, files. The flag is false on the paths
  // where no window was opened yet.
  auto close = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
  };
  if (!PkTemplateLoad(&form, fields_.data(), kCodeField)) {
    close(false);
    return 0;
  }
  ScreenColorsGet(form.window.colors, s_.colorsKind);
  if (PkWindowOpen(&form.window, s_.top, s_.left, s_.bottom, s_.right, kPkFrameDouble, 1, 32, nullptr) != 0) {
    close(false);
    return 0;
  }
  const char* layout = caller_ && s_.callerResource ? s_.callerResource : s_.resource;
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", layout ? layout : "");
  PkWindowPrepare(&form.window);

  // 12: keys.
  InitKeys();
  PkKeyBind(&form.keys, kPkKeyF5, &LookupKeyRoutine);
  PkKeyBind(&form.keys, kPkKeyF6, &DeleteRoutine);
  PkKeyBind(&form.keys, kPkKeyF10, &SaveRoutine);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  // Purge is offered only without a caller, and only to users who hold its right; the question
  // about the right shows no message, so others simply lack the key.
  if (s_.purgeRight && s_.purgeKey && !caller_ &&
      UserHasRight(s_.purgeRight, 0, user.c_str(), kRightNoMessage))
    PkKeyBind(&form.keys, s_.purgeKey, &PurgeRoutine);
  // Comes after the standard bindings and before PkKeyFinish, so a screen can add keys or replace
  // those above.
  MoreKeys();
  PkKeyFinish(&form.keys);

  // 13: the caller's record, edited in place.
  int16_t callerPath = -1, callerLock = -1;
  if (caller_) {
    record_ = static_cast<uint8_t*>(caller_->data->record);
    if (caller_->data->handle) {
      // The caller's handle works on key 0 during the run and gets its own path and lock back at
      // the end. callerPath stays -1 when there was no handle, and then nothing is restored.
      NxGetDefaults(caller_->data->handle, &callerPath, &callerLock);
      NxSetDefaults(caller_->data->handle, 0, -1);
    }
    // F8 in the cell on entry asks for a new record. It has to be looked at before the next line
    // clears the cell for this run's result.
    if (KeyCell() && *KeyCell() == kPkKeyF8) Defaults(record_);
    SetKeyCell(kNoKey);
  } else {
    record_ = own_.data();
    Defaults(record_);
  }

  // 14-17.
  AuditLog audit;
  audit.SetUser(user.c_str());
  // audit_ points at a local of this call, so it is set just for the form's run and cleared
  // afterwards. Without it Write and Purge answer kFileNotOpen rather than write a record with no
  // audit entry.
  audit_ = &audit;
  form.startRoutine = &StartRoutine;
  form.leaveRoutine = &ScreenLeaveRoutine;
  Opened();
  PkFormRun(&form);
  Closing();

  // 18-19.
  audit_ = nullptr;
  close(true);
  int32_t result = 0;
  if (caller_) {
    if (caller_->data->handle && callerPath >= 0) NxSetDefaults(caller_->data->handle, callerPath, callerLock);
    result = KeyCell() ? *KeyCell() : 0;
  }
  caller_ = nullptr;
  record_ = own_.data();
  return result;
}

// Without a caller every start begins with an empty record. A caller's record whose first byte is
// zero has no code yet: it is shown as it is, and CodeExit settles later whether the code is new.
int32_t MaintFrame::Start() {
  if (!caller_) {
    Defaults(record_);
    newRecord_ = false;
    position_ = 0;
  } else if (record_[0]) {
    // The caller's record as given; the file's copy decides whether a save
    // inserts or updates.
    std::vector<uint8_t> key(std::max(s_.codeLength, 1), 0), found(s_.recordLength, 0);
    const char* given = reinterpret_cast<const char*>(record_);
    PutCode(key.data(), std::string(given, strnlen(given, key.size() - 1)));
    // The caller may hand the code as typed: the record takes the key's form.
    std::memcpy(record_, key.data(), key.size());
    int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key.data(), found.data(), static_cast<uint16_t>(s_.recordLength));
    if (st == 0 || st == nx::kDataBufferLength) {
      if (NxPosition(nx::kOpGetPosition, FileHandle(), &position_) != 0) position_ = 0;
      // saved_ takes the file's copy and not record_, which may already hold the caller's changes.
      // Recheck can then tell those changes from another station's.
      saved_ = found;
      newRecord_ = false;
    } else {
      newRecord_ = true;
      position_ = 0;
    }
  }
  Show();
  PkFieldRedisplay(fields_.data(), 0);
  // Without a caller F6 stays off until CodeExit or Lookup has a stored record on the form.
  EnableDelete(caller_ && !newRecord_ && position_ != 0);
  return kPkGoOn;
}

// Decides what the typed code stands for: a stored row is loaded and a save will update it; an
// unknown code starts a new record and a save will insert it; other failures are reported and keep
// the cursor in the field.
int32_t MaintFrame::CodeExit() {
  const std::string code = CodeText();
  if (code.empty()) {
    // The purge works on the whole file and needs no code, so its key may leave the field empty.
    if (s_.purgeKey && form.lastKey == s_.purgeKey) return kPkGoOn;
    if (s_.emptyCodeMessage) MsgShow(s_.emptyCodeMessage, 1);
    return kPkStay;
  }
  // Sized for the longer of the key and the typed text plus its end, so the copy below fits even
  // when more was typed than the key holds.
  std::vector<uint8_t> key(std::max<size_t>(s_.codeLength, code.size() + 1), 0), found(s_.recordLength, 0);
  std::memcpy(key.data(), code.data(), code.size());
  if (s_.padCode) PutCode(key.data(), code);
  // A caller's record stays as handed over while its code is kept: reading
  // the file's copy again (F10 leaves the code field first) would save that
  // copy instead, past the screen's checks of what the caller changed.
  if (caller_ && !newRecord_ && position_ != 0 && s_.codeLength > 0 &&
      std::memcmp(key.data(), record_, size_t(s_.codeLength)) == 0)
    return kPkGoOn;
  int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key.data(), found.data(), static_cast<uint16_t>(s_.recordLength));
  if (st == nx::kDataBufferLength) st = 0;
  if (st == 0) {
    // The row goes into record_ first because Remember copies saved_ from there.
    std::memcpy(record_, found.data(), s_.recordLength);
    Remember();
    newRecord_ = false;
    Show();
    EnableDelete(true);
    return kPkGoOn;
  }
  if (st == nx::kKeyNotFound) {
    // Only the first unknown code clears the form: later ones keep what was typed.
    if (!newRecord_) {
      Defaults(record_);
      PutCode(record_, code);
      Show();
    } else {
      // After an unknown code AB and some typing, changing the code to AC lands here: the code in
      // the record changes and the other fields keep their text.
      PutCode(record_, code);
    }
    EnableDelete(false);
    newRecord_ = true;
    position_ = 0;
    return kPkGoOn;
  }
  MsgDbError(st, 1, nx::kOpGetEqual, s_.file, 0);
  return kPkStay;
}

// On the code field F5 opens the screen's pick list; on other fields it goes to FieldLookup. When
// PickList returns true it must have put the chosen row in record_ and left the file on it, since
// Remember takes both from there.
int32_t MaintFrame::Lookup() {
  const int field = PkFieldCurrent(&form);
  if (field != kCodeField) return FieldLookup(field);
  if (!PickList(CodeText().c_str())) return kPkStay;
  Remember();
  newRecord_ = false;
  Show();
  EnableDelete(true);
  return kPkAccepted;
}

// Runs inside the transaction of Save or Delete. An insert has no stored row to compare; other
// operations go through Recheck first, and a changed row ends here unwritten. shown is true when
// the audit trail has already told the user, so the caller does not report the failure twice.
int32_t MaintFrame::Write(int16_t operation, bool* shown) {
  *shown = false;
  int16_t st = 0;
  if (operation != nx::kOpInsert) st = Recheck();
  const std::string code = CodeText();
  if (st == 0) {
    st = audit_ ? audit_->ADbModify(s_.entity, code.c_str(), operation, FileHandle(), nullptr, record_,
                                    static_cast<int16_t>(s_.recordLength), -1)
                : nx::kFileNotOpen;
    *shown = st != 0 && audit_ && audit_->EntryFailureShown();
  }
  return st;
}

// Checks come in order: the code, the user's right, then Collect. Nothing is written until all
// three pass.
int32_t MaintFrame::Save() {
  if (CodeText().empty()) {
    if (s_.emptyCodeMessage) MsgShow(s_.emptyCodeMessage, 1);
    PkFieldCursor(fields_.data(), kCodeField);
    return kPkCursorPlaced;
  }
  // A refused right writes nothing and is no save.
  const int right = newRecord_ ? s_.addRight : s_.changeRight;
  if (right && !UserHasRight(right, 0, SignedOnUserId().c_str(), newRecord_ ? kRightMessageOpen : kRightMessageChange)) {
    SetKeyCell(kNoKey);
    return kPkStay;
  }
  if (int32_t r = Collect()) return r;
  const int16_t operation = newRecord_ ? nx::kOpInsert : nx::kOpUpdate;
  TxnScope txn(s_.file);
  int16_t st = static_cast<int16_t>(txn.Begin());
  // The transaction's begin and end report their own failures.
  bool shown = st != 0;
  // Each step runs only while the status is 0, so the record, its audit entry and the related rows
  // are stored together or not at all. A failure in SaveRelated leaves shown false and is reported
  // below.
  if (st == 0) st = static_cast<int16_t>(Write(operation, &shown));
  if (st == 0) st = SaveRelated();
  if (st == 0) shown = (st = static_cast<int16_t>(txn.Commit())) != 0;
  // Reached after a commit too. On a failure it ends the transaction before a message waits for
  // the user.
  txn.Abort();
  if (st == 0) {
    Remember();
    newRecord_ = false;
    SetKeyCell(kPkKeyF10);
    return caller_ ? kPkEnd : kPkStartOver;
  }
  // The audit trail refused the entry and said so; the record is as it was
  // and the form keeps what was typed.
  if (shown) return kPkStay;
  MsgDbError(st, 1, operation, s_.file, 0);
  // If two stations add the same code, the second gets a duplicate key here. CodeExit then loads
  // the stored row and clears newRecord_, so the next F10 is an update of what is now shown.
  if (st == kMaintResultStatusChanged || st == nx::kDuplicateKey) {
    CodeExit();
    PkFieldCursor(fields_.data(), s_.conflictField > 0 ? s_.conflictField : kCodeField);
    return kPkCursorPlaced;
  }
  return kPkStay;
}

int32_t MaintFrame::Delete() {
  if (CodeText().empty()) {
    if (s_.emptyCodeMessage) MsgShow(s_.emptyCodeMessage, 1);
    return kPkStay;
  }
  // A record that was never stored, or has no known position, has nothing to delete.
  if (newRecord_ || position_ == 0) return kPkStay;
  if (int32_t r = DeleteChecks()) return r;
  // No question set: the screen's checks asked it.
  int choice = 1;
  if (s_.deleteQuestion && (MsgAsk(s_.deleteQuestion, 1, &choice, kButtonsYesNo) != 0 || choice != 1))
    return kPkStay;
  TxnScope txn(s_.file);
  int16_t st = static_cast<int16_t>(txn.Begin());
  bool shown = st != 0;
  if (st == 0) st = static_cast<int16_t>(Write(nx::kOpDelete, &shown));
  if (st == 0) st = DeleteRelated();
  if (st == 0) shown = (st = static_cast<int16_t>(txn.Commit())) != 0;
  txn.Abort();
  if (st == 0) {
    // Drops the position so the deleted row cannot be rechecked or deleted again.
    position_ = 0;
    SetKeyCell(kPkKeyF6);
    // The caller's one record is gone: nothing more to show it.
    return caller_ ? kPkEnd : kPkStartOver;
  }
  if (shown) return kPkStay;
  MsgDbError(st, 1, nx::kOpDelete, s_.file, 0);
  if (st == kMaintResultStatusChanged) {
    CodeExit();
    PkFieldCursor(fields_.data(), kCodeField);
    return kPkCursorPlaced;
  }
  return kPkStay;
}

// Each inactive record the screen does not keep goes with its audit entry
// and its related rows in one transaction; the rows are walked on key 0, so
// nothing is added to the file's keys.
int32_t MaintFrame::Purge() {
  // Preset to the second button, Cancel; only the first one lets the purge go on.
  int choice = 2;
  if (MsgAsk(s_.purgeQuestion, 1, &choice, "\x01 Continue,Cancel") != 0 || choice != 1) return kPkStay;
  if (s_.statusOffset < 0 || s_.statusOffset >= s_.recordLength) return kPkStay;
  const int16_t h = FileHandle();
  const auto length = static_cast<uint16_t>(s_.recordLength);
  const size_t codeLength = size_t(std::clamp(s_.codeLength, 1, int(nx::kMaxKeyLength)));
  auto ok = [](int16_t st) { return st == 0 || st == nx::kDataBufferLength; };
  auto missing = [](int16_t st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; };
  std::vector<uint8_t> rec(s_.recordLength, 0);
  std::vector<char> key(nx::kMaxKeyLength + 1, 0);
  // The codes are gathered before anything is deleted, so the deletes and the reads they need
  // cannot disturb the walk through the file.
  std::vector<std::string> inactive;
  int16_t st = NxRead(nx::kOpGetFirst, h, key.data(), rec.data(), length);
  for (; ok(st); st = NxRead(nx::kOpGetNext, h, key.data(), rec.data(), length))
    if (rec[s_.statusOffset] == 'I')
      inactive.emplace_back(reinterpret_cast<const char*>(rec.data()),
                            strnlen(reinterpret_cast<const char*>(rec.data()), codeLength));
  if (!missing(st)) {
    MsgDbError(st, 1, nx::kOpGetNext, s_.file, 0);
    return kPkStay;
  }
  // The purge hooks take no record, so each row is read into record_ for them. What the form held
  // is kept here and put back after the loop, also when the loop stops on a failure.
  const std::vector<uint8_t> onForm(record_, record_ + s_.recordLength);
  auto read = [&](const std::string& code) {
    // Zeros first: after ABCDE, copying AB over the old key would otherwise leave ABCDE and read
    // the wrong row.
    std::fill(key.begin(), key.end(), 0);
    std::memcpy(key.data(), code.data(), std::min(code.size(), codeLength));
    return NxRead(nx::kOpGetEqual, h, key.data(), record_, length);
  };
  std::vector<std::string> kept;
  int16_t failure = 0;
  bool shown = false;
  for (const std::string& code : inactive) {
    st = read(code);
    // Gone since the list was made, so there is nothing left to do for it and it is no failure.
    if (missing(st)) continue;
    if (!ok(st)) {
      failure = st;
      break;
    }
    // The stored code keys the reads; the entry and the list name it as typed.
    const std::string text = FieldTextOf(code.data(), code.size());
    if (PurgeKeeps()) {
      kept.push_back(text);
      continue;
    }
    // One transaction for each record. A failure ends the purge, but the records committed before
    // it stay deleted.
    TxnScope txn(s_.file);
    st = static_cast<int16_t>(txn.Begin());
    shown = st != 0;
    // Read again inside the transaction: another station may have changed it.
    if (st == 0) st = read(code);
    if (missing(st)) continue;
    if (ok(st)) {
      st = audit_ ? audit_->ADbModify(s_.entity, text.c_str(), nx::kOpDelete, h, nullptr, record_,
                                      static_cast<int16_t>(s_.recordLength), -1)
                  : nx::kFileNotOpen;
      shown = st != 0 && audit_ && audit_->EntryFailureShown();
    }
    if (st == 0) st = PurgeRelated();
    if (st == 0) shown = (st = static_cast<int16_t>(txn.Commit())) != 0;
    if (st != 0) {
      failure = st;
      break;
    }
    // Called after the commit, while record_ still holds the deleted row.
    PurgeDone();
  }
  std::memcpy(record_, onForm.data(), onForm.size());
  if (failure != 0) {
    if (!shown) MsgDbError(failure, 1, nx::kOpDelete, s_.file, 0);
    return kPkStay;
  }
  PurgeKept(kept);
  return kPkStartOver;
}

// Blank parameters open the screen without a caller. Otherwise the first parameter is the code of
// a stored record, and a code that cannot be read ends here with the message and no screen.
int32_t MaintFrame::RunLaunch(const char* params) {
  if (PkTextIsBlank(params)) return Run(nullptr);
  int16_t handles[kFileSetSize] = {};
  if (FilesOpen(handles, s_.file, 0) != 0) return 0;
  std::string text(params);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  std::vector<char> code(std::max(s_.codeLength, 1) + 1, 0);
  ParamString parser(buffer.data(), int(buffer.size()));
  std::vector<uint8_t> record(s_.recordLength, 0);
  if (!parser.ParseInto(code.data(), s_.codeLength)) {
    FilesClose(handles);
    return 0;
  }
  PkTextTrimRight(code.data());
  PutCode(record.data(), std::string(code.data(), strnlen(code.data(), s_.codeLength > 0 ? s_.codeLength - 1 : 0)));
  // The code lies at the start of the record, so the same buffer serves as the key and then
  // receives the row.
  int16_t st = NxRead(nx::kOpGetEqual, handles[0], record.data(), record.data(), static_cast<uint16_t>(s_.recordLength));
  if (st != 0 && st != nx::kDataBufferLength) {
    MsgDbError(st, 1, nx::kOpGetEqual, s_.file, 0);
    FilesClose(handles);
    return 0;
  }
  // The screen edits the record it was given, as if opened off a list's row
  // with no key.
  FlyFrame caller(FlyList{.file = s_.file, .recordLength = s_.recordLength}, handles[0]);
  // The screen edits this vector directly, so it has to outlive Run.
  caller.RowBuffer(record.data());
  Run(&caller.lookup);
  FilesClose(handles);
  return 0;
}
