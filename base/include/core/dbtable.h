// Table classes: CDbTable wraps one record-manager handle; CDbTblActiveRecs
// skips master records whose status byte marks them inactive, with one small
// class per master file. LookState saves and restores a handle's key path,
// lock default and record position.
//
// A handle given to a constructor stays the caller's and is never closed by
// the object; a handle the object's own Open obtained is closed by Close or
// by the destructor. A copy works on its original's handle and never closes
// it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

// The status a read gives for an inactive master record.
inline constexpr int kStatusInactiveRecord = 10000;

class ZORBASE_API CDbTable {
 public:
  CDbTable() = default;
  explicit CDbTable(int16_t handle) : file_(FileHandle::Borrow(handle)) {}
  CDbTable(const CDbTable&) = default;
  CDbTable& operator=(const CDbTable&) = default;
  virtual ~CDbTable();

  // Opens data file N unless a handle is held (then 0 and nothing done).
  // Errors are not shown here.
  int Open(int fileNumber, int16_t openMode = 0, int reserved = 0);
  // Closes the handle Open obtained and forgets any held one. The close
  // status, or 0.
  int Close() { return file_.Close(); }
  // Forgets the handle without closing it: the file stays open.
  void Release() { file_.Release(); }

  // -1 when no handle is held, else the record manager's status.
  int GetDefaults(int* keyPath, int* lockBias);
  int OverRideDef(int keyPath, int lockBias);
  int SelectIndex(int keyPath) { return OverRideDef(keyPath, -1); }
  virtual int Read(int16_t operation, void* key, void* data, int16_t length);
  virtual int Modify(int16_t operation, void* key, void* data, int16_t length);
  // 23 stores the current record's position, 0 makes it current again.
  virtual int Position(int16_t operation, uint32_t* position);
  // A supplemental index over up to three dictionary fields of data file N
  // (-1 for none); it becomes the key path.
  int CreateSupIndex(int16_t fileNumber, int16_t field1, int16_t field2 = -1, int16_t field3 = -1);
  int DropSupIndex();
  int32_t GetNumRecs();
  int Unlock(int how, uint32_t* position);

  int16_t Handle() const { return file_.get(); }
  bool Opened() const { return file_.Owns(); }

 private:
  SharedOnCopy<FileHandle> file_;
};

class ZORBASE_API CDbTblActiveRecs : public CDbTable {
 public:
  // Called after each deletion with the record buffer and the cookie; a
  // non-zero result stops the purge and is returned.
  using DeleteCallback = int (*)(void* record, long cookie);

  CDbTblActiveRecs(int statusOffset, char marker) : statusOffset_(statusOffset), marker_(marker) {}
  CDbTblActiveRecs(int16_t handle, int statusOffset, char marker)
      : CDbTable(handle), statusOffset_(statusOffset), marker_(marker) {}
  CDbTblActiveRecs(const CDbTblActiveRecs&) = default;
  CDbTblActiveRecs& operator=(const CDbTblActiveRecs&) = default;
  ~CDbTblActiveRecs() override;

  // Reads like CDbTable::Read and steps over inactive records: a get-equal
  // on one gives kStatusInactiveRecord, walks go on in their direction, a read
  // by position delivers it. The status byte counts as active when it is the
  // marker, NUL or a blank.
  ZORBASE_API int Read(int16_t operation, void* key, void* data, int16_t length) override;

  // Deletes every record of data file N whose status field (dictionary field
  // statusField) equals marker, through a supplemental index on that field
  // that stays on the file (the caller drops it). 4 and 9 count as success.
  static int DeleteInactiveRecords(int fileNumber, int16_t handle, int statusField, char marker, void* record,
                                   DeleteCallback callback, long cookie);

  int StatusOffset() const { return statusOffset_; }
  char Marker() const { return marker_; }

 protected:
  int statusOffset_;
  char marker_;
};

class ZORBASE_API CDbTblActiveAcct : public CDbTblActiveRecs {
 public:
  CDbTblActiveAcct() : CDbTblActiveRecs(offsetof(TagAccount, activeFlag), kAcctActive) {}
  explicit CDbTblActiveAcct(int16_t handle)
      : CDbTblActiveRecs(handle, offsetof(TagAccount, activeFlag), kAcctActive) {}
  ~CDbTblActiveAcct() override;
};

class ZORBASE_API CDbTblActiveCustVend : public CDbTblActiveRecs {
 public:
  CDbTblActiveCustVend() : CDbTblActiveRecs(offsetof(TagCustVend, activeFlag), kCustVendActive) {}
  explicit CDbTblActiveCustVend(int16_t handle)
      : CDbTblActiveRecs(handle, offsetof(TagCustVend, activeFlag), kCustVendActive) {}
  ~CDbTblActiveCustVend() override;
};

class ZORBASE_API CDbTblActiveProd : public CDbTblActiveRecs {
 public:
  CDbTblActiveProd() : CDbTblActiveRecs(offsetof(TagProduct, activeFlag), kItemActive) {}
  explicit CDbTblActiveProd(int16_t handle) : CDbTblActiveRecs(handle, offsetof(TagProduct, activeFlag), kItemActive) {}
  ~CDbTblActiveProd() override;
};

class ZORBASE_API CDbTblActiveServ : public CDbTblActiveRecs {
 public:
  CDbTblActiveServ() : CDbTblActiveRecs(offsetof(ServiceRec, activeFlag), kItemActive) {}
  explicit CDbTblActiveServ(int16_t handle) : CDbTblActiveRecs(handle, offsetof(ServiceRec, activeFlag), kItemActive) {}
  ~CDbTblActiveServ() override;
};

// The saved read state of one handle: key path and lock default (-1 when not
// saved) and the record position (0 when none).
class ZORBASE_API LookState {
 public:
  LookState() = default;
  explicit LookState(int16_t handle) : handle_(handle) {}
  LookState(const LookState&) = default;
  LookState& operator=(const LookState&) = default;
  virtual ~LookState();

  // Saves the key path and lock default, and with position the current
  // record's position. Returns the record manager's status.
  int Save(bool position = true);
  // Puts back what Save kept: the key path and lock default, then the record
  // at the saved position made current. Returns the first failing status.
  int Restore();

  int32_t handle() const { return handle_; }
  int32_t keyPath() const { return keyPath_; }
  int32_t lockBias() const { return lockBias_; }
  uint32_t position() const { return position_; }

 private:
  int32_t handle_ = 0;
  int32_t keyPath_ = -1;
  int32_t lockBias_ = -1;
  uint32_t position_ = 0;
};

// A handle's key path, lock default and (with position) record position
// saved now and put back when the scope ends, on every way out.
class LookScope {
 public:
  explicit LookScope(int16_t handle, bool position = true) : state_(handle) { state_.Save(position); }
  ~LookScope() { state_.Restore(); }
  LookScope(const LookScope&) = delete;
  LookScope& operator=(const LookScope&) = delete;

 private:
  LookState state_;
};

// A small file whose records hang off a master record by the master's key:
// one key buffer and the subclass's data buffer, the file opened on demand.
// The file Open opened, or the handle SetHandle handed over, is closed by
// Close or when the object goes; a copy works on its original's handle and
// never closes it.
class CKyRelatedTable {
 public:
  CKyRelatedTable(const CKyRelatedTable&) = default;
  CKyRelatedTable& operator=(const CKyRelatedTable&) = default;

  int GetResult() const { return result_; }
  // -1 when no file is open.
  int16_t GetHandle() const { return file_.IsOpen() ? file_.get() : int16_t(-1); }
  void SetHandle(int16_t handle) { file_ = FileHandle::Adopt(handle); }
  // Clears the data buffer and puts the key (when given) at its start.
  void InitDataBuffer(const void* key);
  void SetDataInfo(const void* data);

  bool Open();
  void Close();
  bool ReadFirst();
  bool ReadNext();
  bool Find(const void* key);
  bool Insert();
  bool Delete();
  bool Update(bool reread);
  // Deletes the record when the data is empty, else updates or inserts it.
  bool Save();

  virtual int GetKeySize() const = 0;
  virtual int GetDataSize() const = 0;
  virtual bool IsDataEmpty(const void* data) const = 0;

 protected:
  CKyRelatedTable(int masterFileNumber, int fileNumber, void* data);
  virtual ~CKyRelatedTable();

  int TableWrite(bool insert);
  int TableRead(const void* key, int16_t operation, bool scratch);

  void* data_;
  uint8_t key_[255] = {};
  int32_t masterFileNumber_;
  int32_t fileNumber_;
  SharedOnCopy<FileHandle> file_;
  int32_t result_ = 0;
};

// The purge of inactive records as the maintenance screens run it.
inline int DeleteInactiveRecords(int fileNumber, int16_t handle, int statusField, char marker, void* record,
                                 CDbTblActiveRecs::DeleteCallback callback = nullptr, long cookie = 0) {
  return CDbTblActiveRecs::DeleteInactiveRecords(fileNumber, handle, statusField, marker, record, callback,
                                                 cookie);
}
