// The values of the twelve user-defined fields of one customer, vendor,
// product or service, kept in the value file beside its master file, and
// moved between the record and a screen. A master record without values has
// no value record: saving empty values deletes it.
//
// Calling order for a maintenance screen: construct for the master file,
// Open (or SetHandle with a handle the screen holds), Find the code (or
// InitStruct with the code when there is none), StructToScreen; on saving
// ScreenToStruct and Save; on deleting the master record Find and Delete;
// Close.
//
// A handle Open opened is closed by Close or when the object goes; one
// handed over by SetHandle stays the caller's. A copy works on a record of
// its own and on its original's handle, which it never closes.
#pragma once
#include <cstdint>

#include "core/filehandle.h"
#include "records/udf_record.h"

struct TagForm;

class CKyUDFDBase {
 public:
  CKyUDFDBase(const CKyUDFDBase&) = default;
  CKyUDFDBase& operator=(const CKyUDFDBase&) = default;
  virtual ~CKyUDFDBase();

  virtual unsigned GetCodeSize() const = 0;
  virtual unsigned GetStructSize() const = 0;

  // False, with nothing opened, for a master file that has no value file.
  bool Open();
  void Close();

  // Zeroes the record; with a code, puts it in cut to its width.
  void InitStruct(const char* code);
  void SetStruct(const void* record);
  // values null: the object's own. True when the texts are blank, the
  // amounts zero to the cent and there are no dates.
  bool IsStructEmpty(const TagUDFData* values = nullptr) const;

  // False without a message when the code has no value record.
  bool Find(const char* code);
  // Delete, Update and Save work on the record whose code is in the buffer.
  bool Delete();
  bool Update(bool reread);
  bool Save();

  int GetResult() const { return result_; }
  // The status a failed Delete, Update or Save left (-1 when it set none),
  // for a caller that undoes its transaction; the failure is reported already.
  int16_t FailStatus() const { return static_cast<int16_t>(result_ ? result_ : -1); }
  int16_t GetHandle() const { return file_.IsOpen() ? file_.get() : int16_t(-1); }
  // Taken only while the object holds no handle.
  void SetHandle(int16_t handle);

  // Texts into fields first..first+5 of the form's main table, amounts with
  // 2 decimals into the next four, dates into the last two; and back.
  void StructToScreen(TagForm* form, int first) const;
  void ScreenToStruct(TagForm* form, int first);

  int MasterFile() const { return masterFile_; }
  int ValueFile() const { return valueFile_; }
  TagUDFData* Values() { return values_; }
  const TagUDFData* Values() const { return values_; }
  const char* Code() const { return static_cast<const char*>(record_); }

 protected:
  CKyUDFDBase(int masterFile, void* record, TagUDFData* values);
  // Subclass copies point the base at their own record.
  void Repoint(void* record, TagUDFData* values) {
    record_ = record;
    values_ = values;
  }

  // With a code, the key is the code cut to its width; without, the key of
  // the record last read.
  int TableRead(const char* code, int16_t operation, bool scratch);
  bool TableWrite(bool insert);
  bool ReadFirst();
  bool ReadNext();
  bool Insert();

  TagUDFData* values_;
  void* record_;
  int masterFile_;
  int valueFile_;  // -1: the master file has no value file
  SharedOnCopy<FileHandle> file_;
  char key_[255] = {};
  int result_ = 0;

 private:
  bool Judge(int status, int16_t operation);
  // Puts the record's own code in its key form and makes that record current
  // (a scratch read); its status.
  int PositionOnCode();
};

// Customers (master file 22) and vendors (66).
class CKyUDFDCV : public CKyUDFDBase {
 public:
  explicit CKyUDFDCV(int masterFile);
  CKyUDFDCV(const CKyUDFDCV& other);
  CKyUDFDCV& operator=(const CKyUDFDCV& other);
  ~CKyUDFDCV() override;
  unsigned GetCodeSize() const override { return kUDFCustVendCodeSize; }
  unsigned GetStructSize() const override { return kUDFCustVendRecordSize; }
  TagUDFCustVendRecord& Record() { return buffer_; }

 private:
  TagUDFCustVendRecord buffer_{};
};

// Products (master file 43) and services (52).
class CKyUDFDPS : public CKyUDFDBase {
 public:
  explicit CKyUDFDPS(int masterFile);
  CKyUDFDPS(const CKyUDFDPS& other);
  CKyUDFDPS& operator=(const CKyUDFDPS& other);
  ~CKyUDFDPS() override;
  unsigned GetCodeSize() const override { return kUDFProdServCodeSize; }
  unsigned GetStructSize() const override { return kUDFProdServRecordSize; }
  TagUDFProdServRecord& Record() { return buffer_; }

 private:
  TagUDFProdServRecord buffer_{};
};
