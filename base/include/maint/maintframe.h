// The frame every maintenance screen runs in: one master record of one data
// file on a full-screen form, its code field reading the record, F5 the
// file's pick list, F10 save, F6 delete, a purge of inactive records, and the
// caller's lookup block through which a pick list or another screen hands
// over one record (the key cell: F8 add, F9 change, 0 show in; F10 saved,
// F6 deleted, 0 out).
//
// A screen derives from MaintFrame, gives its numbers in Settings and fills
// in the record-specific parts (defaults, show, collect, pick list).
// Writes go through the audit log, and a save or delete acts on the record
// the code field read: it is made current again just before the write and
// compared with the copy read then (a difference is status 80).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "panelkit/panelkit.h"

// One byte: may the user delete records of the screen's file.
class DeleteRight {
 public:
  DeleteRight() = default;
  void Set(bool allowed) { allowed_ = allowed ? 1 : 0; }
  bool Holds() const { return allowed_ != 0; }

 private:
  uint8_t allowed_ = 1;
};

inline constexpr int32_t kMaintResultStatusChanged = 80;

// A form routine calling a member of the form's screen: kPkStay when the form
// runs no screen of that type.
template <class Screen, auto Member, auto... Args>
int32_t ScreenRoutine(TagForm* form) {
  Screen* screen = PkController<Screen>(form);
  return screen ? (screen->*Member)(Args...) : kPkStay;
}

class MaintFrame : public PkFormController {
 public:
  struct Settings {
    int file = 0;             // data file
    // The whole file set, the screen's file first, ended by 0; null: the
    // screen's file alone.
    const int* fileList = nullptr;
    int recordLength = 0;
    int codeLength = 0;       // the code at record offset 0, NUL included
    bool padCode = false;     // codes are blank-padded to codeLength - 1 on file
    int menuCommand = 0;      // the Edit-menu command
    bool menuRight = false;   // UserMenuAllowed before anything
    bool commandRightWithCaller = false;  // UserCanRunCommand with a caller's block
    int deleteRight = 0;      // 0: not checked
    int addRight = 0;         // 0: not checked (UserHasRight mode 3)
    int changeRight = 0;      // 0: not checked (UserHasRight mode 2)
    int purgeRight = 0;       // 0: no purge key
    int32_t purgeKey = 0;
    int statusOffset = -1;    // the status byte the purge reads
    int purgeQuestion = 0;
    int deleteQuestion = 0;
    int emptyCodeMessage = 0;
    int conflictField = 1;    // the cursor's field after a save meets 80 or 5
    ENTITY_TYPE entity = kEntityNone;
    int keyMessage = 0;       // message listing the screen's own keys
    int colorsKind = 2;
    int top = 3, left = 5, bottom = 17, right = 75;
    const char* resource = "";
    // The layout with a caller's block, when it differs (null: resource).
    const char* callerResource = nullptr;
    // A numbered field definition with room for this many entries (the end
    // entry not counted), when the screen has no table of its own.
    int fieldDefinition = 0;
    int fieldRoom = 0;
    const FieldTableEntry* fields = nullptr;  // ended by number 0
    // The screen's field table of member bindings: the form's fields, their
    // routines and the plain copying of Show and Collect come from it.
    const FieldBindings* bindings = nullptr;
  };

  explicit MaintFrame(const Settings& settings);
  ~MaintFrame() override;
  MaintFrame(const MaintFrame&) = delete;
  MaintFrame& operator=(const MaintFrame&) = delete;

  // The screen's entry. With a caller's block the final key cell, else the
  // form's last key; 0 when the screen cannot start or a right is refused.
  int32_t Run(TagLookUp* caller);

  // Launch-string entry: "cdno='code'" reads that record and runs the screen
  // for it with a block of its own; no text or a blank one runs it plainly.
  // 0 after a run or a failed read.
  int32_t RunLaunch(const char* params);

  // ---- the screen's parts ----
  virtual void Defaults(uint8_t* record);     // all zero unless overridden
  // Record into the fields: the bound members, then every field redrawn.
  virtual void Show();
  // Fields into the record, with the screen's checks: 0, or a routine result
  // (the check has shown its message and placed the cursor). The bound
  // fields alone unless overridden.
  virtual int32_t Collect();
  // F5 on the code field: the file's pick list at the text; true when a
  // record was chosen into the record buffer (the screen's handle on it).
  virtual bool PickList(const char* text);
  // F5 on another field: that field's own list. A list read on the screen's
  // handle may move it; the save still acts on the record the code read.
  virtual int32_t FieldLookup(int field) { return kPkStay; }
  // Checks that forbid deleting a record in use: 0, or 32 after a message.
  virtual int32_t DeleteChecks() { return 0; }
  // Rows of other files that go with the deleted record, in the delete's
  // transaction: 0, or the failing status (the delete is then undone).
  virtual int16_t DeleteRelated() { return 0; }
  // Rows of other files that go with the saved record, in the save's
  // transaction: 0, or the failing status (the save is then undone).
  virtual int16_t SaveRelated() { return 0; }
  // The purge's steps, each with the inactive record in the record buffer:
  // true keeps it (a record still in use); its rows of other files, in the
  // transaction that deletes it (0, or the failing status, reported); what
  // follows its commit (a note file, for one). Last, the codes kept.
  virtual bool PurgeKeeps() { return false; }
  virtual int16_t PurgeRelated() { return 0; }
  virtual void PurgeDone() {}
  virtual void PurgeKept(const std::vector<std::string>& codes) {}
  // Routines of the screen's own fields on the loaded copy.
  virtual void SetRoutines(std::vector<FieldTableEntry>& fields) {}

  // The key table: the standard keys with the screen's key message, then
  // the frame's keys; MoreKeys adds or takes out the screen's own before
  // the table is finished.
  virtual void InitKeys();
  virtual void MoreKeys() {}
  // After the rights and before anything is opened: false stops the screen
  // (it returns 0).
  virtual bool Prepare() { return true; }
  // After the files, the field list and the record are ready and before the
  // form loop; Closing after it, before anything is closed.
  virtual void Opened() {}
  virtual void Closing() {}

  // ---- the frame's routines ----
  virtual int32_t CodeExit();
  virtual int32_t Lookup();
  virtual int32_t Save();
  virtual int32_t Delete();
  virtual int32_t Purge();
  virtual int32_t Start();

  uint8_t* Record() { return record_; }
  const uint8_t* SavedCopy() const { return saved_.data(); }
  int16_t FileHandle() const { return form.handles[0]; }
  bool NewRecord() const { return newRecord_; }
  TagLookUp* Caller() const { return caller_; }
  FieldTableEntry* Fields() { return fields_.data(); }
  TagForm form{};

 protected:
  AuditLog* Audit() const { return audit_; }
  // The record in the buffer, as the handle's current record, becomes the
  // copy a later save compares with.
  void Remember();
  uint32_t ReadPosition() const { return position_; }
  // F6, when on and the user holds the delete right.
  void EnableDelete(bool on);

  const Settings s_;
  DeleteRight deleteRight_;
  bool newRecord_ = false;

 private:
  int32_t* KeyCell() const;
  void SetKeyCell(int32_t key);
  std::string CodeText() const;
  // The code into a cleared key or record of codeLength bytes.
  void PutCode(uint8_t* out, const std::string& code) const;
  // The record read by the code field current again and unchanged: 0, 80
  // when it differs from the copy read then, or the read's status.
  int16_t Recheck();
  // shown: the failure was the audit entry's, already reported.
  int32_t Write(int16_t operation, bool* shown);

  std::vector<FieldTableEntry> fields_;
  std::vector<uint8_t> own_;
  uint8_t* record_ = nullptr;
  std::vector<uint8_t> saved_;
  uint32_t position_ = 0;  // of the record the code field read
  TagLookUp* caller_ = nullptr;
  AuditLog* audit_ = nullptr;
};
