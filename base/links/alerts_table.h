// The alerts database of the outside alerts program: one table class per
// record-manager file of a company folder (alerts, rules, history, e-mail
// definitions) over a common base, and the small preferences file. The
// alerts session writes alerts through AlertsAlertTable on a handle the
// alerts program opened and lends it; the other classes fix the files'
// formats for that program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "nexdb/nexdb.h"
#include "records/alerts_record.h"

inline constexpr int kAlertsKeyBufferSize = 255;
inline constexpr int kAlertsPageSize = 4096;
inline constexpr int kAlertsNumberedCopies = 10;
inline constexpr int kAlertsMaxSegments = 24;
inline constexpr int kAlertsPrefsSize = 19;
inline constexpr const char* kAlertsAlertFile = "KYBCALRT.DB";
inline constexpr const char* kAlertsRuleFile = "KYBCARUL.DB";
inline constexpr const char* kAlertsHistoryFile = "KYBCAHST.DB";
inline constexpr const char* kAlertsEmailFile = "KYBCAEML.DB";
inline constexpr const char* kAlertsPrefsFile = "KYBCAPRF.DB";
inline constexpr const char* kAlertsCopyName = "alerts";

// One key segment of a file's definition.
struct AlertsSegmentDef {
  int16_t key;
  int16_t position;  // from 1
  int16_t length;
  int16_t flags;     // duplicates, modifiable, case-insensitive; the segmented flag is added
  uint8_t type;
};

// A file's definition: name, record (fixed part) length, file flags, keys.
struct AlertsFileDef {
  const char* name;
  int16_t recordLength;
  int16_t flags;
  int16_t keyCount;
  const AlertsSegmentDef* segments;
  int segmentCount;
};

class AlertsTable {
 public:
  AlertsTable() = default;
  // Closes a handle the table owns, and removes its numbered copy.
  virtual ~AlertsTable();
  AlertsTable(const AlertsTable&) = delete;
  AlertsTable& operator=(const AlertsTable&) = delete;

  // The record manager's specification for creating the file: the file part
  // and kAlertsMaxSegments key segments at most. The bytes of key segments
  // written, or 0 when keys has no room.
  virtual int GetFileSpec(nx::NxFileSpec* spec, nx::NxKeySpec* keys, int maxSegments) const;
  // The file's name, cut to size - 1 characters.
  virtual void GetFileName(char* buffer, size_t size) const;
  // A slot every table leaves empty.
  virtual void Notify(int32_t, int32_t) {}

  // Opens folder/name unless a handle is held (then 0). A missing file (12)
  // is created first when createIfMissing is set.
  int16_t Open(const char* folder, bool createIfMissing);
  // Closes a handle the table owns; a lent handle is only forgotten.
  int16_t Close();
  int16_t Create(const char* path);
  // A working copy of the file of this process alone: folder/alerts.001 to
  // .010, the first name that is free or whose owner is gone (a copy another
  // process holds is never touched). Opened exclusive and removed when the
  // table goes. The status of the last attempt.
  int16_t OpenNumberedCopy(const char* folder);
  const std::string& CopyPath() const { return copyPath_; }
  // A handle the caller opened and keeps: the table uses it and leaves its
  // key path and current record as they were after each alert write.
  void SetHandle(int16_t handle);
  void ClearHandle();
  int16_t Handle() const { return handle_; }

  // The key of keyNumber from one field per key segment, in segment order
  // (text segments up to their NUL, others whole), made the key path.
  int16_t BuildKey(int16_t keyNumber, std::initializer_list<const void*> fields);
  const uint8_t* KeyBuffer() const { return key_; }

  int16_t GetEqual(void* data, int32_t length);
  int16_t GetGreaterOrEqual(void* data, int32_t length);
  int16_t GetFirst(void* data, int32_t length);
  int16_t GetNext(void* data, int32_t length);
  int16_t Insert(void* data, int32_t length);
  int16_t Update(void* data, int32_t length);
  // Deletes the current record; without data the key buffer is not given.
  int16_t Delete(void* data = nullptr, int32_t length = 0);
  int32_t RecordCount() const;

 protected:
  virtual const AlertsFileDef& Def() const = 0;
  bool Lent() const { return handle_ > 0 && !owned_; }

 private:
  int16_t Read(int16_t op, void* data, int32_t length);
  int16_t Write(int16_t op, void* data, int32_t length, bool withKey = true);

  int16_t handle_ = 0;
  bool owned_ = false;
  uint8_t key_[kAlertsKeyBufferSize] = {};
  std::string copyPath_;
};

// KYBCALRT.DB.
class AlertsAlertTable : public AlertsTable {
 public:
  // Inserts with a new id; 5 when the same condition, entity type and entity
  // key are stored already.
  int16_t AlertInsert(AlertRec* rec);
  // One alert for a rule's hit on an entity (entityKey: 64 bytes) with its
  // data block; a stored alert of the same condition and entity is updated
  // instead (AlertUpdateExisting). The failing status, else 0.
  int16_t AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertAcctBlock& block);
  int16_t AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertCustBlock& block);
  int16_t AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertVendBlock& block);
  int16_t AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertProdBlock& block);
  // Any other block of up to kAlertDataSize bytes (22 when longer).
  int16_t AlertWriteData(const AlertRuleRec& rule, const void* entityKey, const void* data, size_t size);
  // The stored alert of rec's condition and entity takes rec's rule when that
  // is more severe, and rec's data when it then belongs to rec's rule. 0 when
  // none is stored; else the status of the read or the update.
  int16_t AlertUpdateExisting(const AlertRec& rec);
  // Whether the new hit's threshold is stricter than the stored one's: never
  // for different condition codes.
  static bool AlertMoreSevere(const AlertRec& newer, const AlertRec& existing);

  const AlertRec& Record() const { return rec_; }

 protected:
  const AlertsFileDef& Def() const override;

 private:
  int16_t InsertOrUpdate(AlertRec* rec);
  int16_t UpdateExisting(const AlertRec& rec);

  AlertRec rec_{};
};

// KYBCARUL.DB.
class AlertsRuleTable : public AlertsTable {
 public:
  int16_t RuleInsert(AlertRuleRec* rec);

 protected:
  const AlertsFileDef& Def() const override;

 private:
  AlertRuleRec rec_{};
};

// KYBCAHST.DB.
class AlertsHistoryTable : public AlertsTable {
 public:
  int16_t HistoryInsert(AlertHistoryRec* rec);
  // The entries of one alert in entry order; 9 past its last.
  int16_t HistoryFirst(int32_t alertId, AlertHistoryRec* out);
  int16_t HistoryNext(int32_t alertId, AlertHistoryRec* out);

 protected:
  const AlertsFileDef& Def() const override;

 private:
  int16_t Check(int16_t status, int32_t alertId, AlertHistoryRec* out);

  AlertHistoryRec rec_{};
};

// KYBCAEML.DB: definitions stored packed, exchanged unpacked.
class AlertsEmailTable : public AlertsTable {
 public:
  int16_t EmailRead(const char* name, AlertEmailEntry* out);
  // Replaces the definition of that name, keeping its id, or adds it. 22 and
  // nothing written when it packs to more than the longest record read.
  int16_t EmailSave(const AlertEmailEntry& entry);
  // 0 also when there is no such definition.
  int16_t EmailDelete(const char* name);

  // The record and its length; 22 when the texts do not fit the text area.
  static int16_t EmailPack(const AlertEmailEntry& entry, AlertEmailRec* rec, int32_t* length);
  // A record of length bytes back into its fields; no text runs past the
  // record or its field.
  static void EmailUnpack(const AlertEmailRec& rec, int32_t length, AlertEmailEntry* out);

 protected:
  const AlertsFileDef& Def() const override;

 private:
  AlertEmailRec rec_{};
};

// KYBCAPRF.DB: 19 bytes of the alerts program, read and written whole.
class AlertsPrefsFile {
 public:
  explicit AlertsPrefsFile(const char* folder);
  // A missing or empty file reads as zeros. False when the file cannot be
  // read or is shorter than 19 bytes (the buffer is then zeros).
  bool PrefsRead(uint8_t* buffer);
  // A new file renamed over the old: false, with the old file as it was,
  // unless all 19 bytes were written.
  bool PrefsWrite(const uint8_t* buffer);

 private:
  std::string Path() const;

  std::string folder_;
};
