// The audit trail ZORAULG: who changed which master record or transaction,
// when, and how. Written only while user security is on. A record change
// made through ADbModify and its audit entry are one record-manager
// transaction: when the entry cannot be written the change is undone.
//
// Use: construct on the stack (opens ZORAULG and ZORGNRL), SetUser, any
// number of ADbModify / RegTransactionLog calls, destroy (closes both). A
// copy works on the file handles of its original and never closes them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"
#include "records/audit_record.h"

// Entity = module base + code; codes 1 to 17 are master records.
using ENTITY_TYPE = int32_t;
inline constexpr ENTITY_TYPE kEntityNone = -1;  // ADbModify writes the record only
inline constexpr ENTITY_TYPE kEntityMasterFirst = 1;
inline constexpr ENTITY_TYPE kEntityMasterLast = 17;
inline constexpr int32_t kModuleBasePos = 100;
inline constexpr int32_t kModuleBaseOrders = 200;
inline constexpr int32_t kModuleBasePayroll = 300;

inline constexpr int kAuditCounter = 20;  // "0TransInfo" counter of audit numbers
inline constexpr int kAuditLongNameSize = 48;
inline constexpr int kAuditShortNameSize = 24;
inline constexpr int kAuditChangeTypeSize = 8;

#pragma pack(push, 1)
class AuditLog {
 public:
  ZORBASE_API AuditLog();
  ZORBASE_API ~AuditLog();

  // At most 14 characters; written into later entries.
  ZORBASE_API void SetUser(const char* name);

  // Writes the record (operation 2 insert, 3 update, 4 delete; dataLength 0:
  // the file's record length) and, with security on and an entity other than
  // -1, its entry with the change type loggedOperation (-1: the operation).
  // Returns the write's status, or the entry's when it failed, in which case
  // the record is as it was.
  ZORBASE_API int16_t ADbModify(ENTITY_TYPE entity, const char* keyText, int16_t operation, int16_t handle, void* keyBuffer,
                    void* data, int16_t dataLength, int16_t loggedOperation);
  // The last ADbModify failed on its entry, not on the record's own write,
  // and that failure has been shown naming the audit trail: a caller's own
  // report would blame its file for it.
  bool EntryFailureShown() const { return entryFailureShown_ != 0; }
  // For the next ADbModify only: whether security is on, as the caller has
  // just found it from the settings its save read (SecurityIsOnWith).
  void SecurityKnown(bool on) { securityGiven_ = on ? kSecurityGivenOn : kSecurityGivenOff; }

  // Entries of changes written in other ways (kind 0 and 1).
  int16_t RegMasterTableLog(ENTITY_TYPE entity, int operation, const char* keyText);
  ZORBASE_API int16_t RegTransactionLog(ENTITY_TYPE entity, int operation, const char* keyText);

  // shortName holds kAuditShortNameSize bytes, longName kAuditLongNameSize.
  static void GetEntityStringNames(ENTITY_TYPE entity, char* shortName, char* longName);
  // "Insert", "Update", "Delete" or empty; out holds kAuditChangeTypeSize bytes.
  static void GetChangeType(int16_t operation, char* out);

 private:
  void InitAuditLog();
  void FinalizeAuditLog();
  // Takes the next audit number from counter 20 (reserve: under the record
  // lock, written back) as "%14.0f". The number is at least floor + 1. 0, or
  // the failing status (reported).
  int16_t ReadAuditLogLastNumbers(int16_t handle, int16_t reserve, char* text, uint32_t floor = 0);
  int32_t GetLastLogKey();
  int16_t RegAuditLog();
  int16_t FillAndRegister(int32_t kind, ENTITY_TYPE entity, int operation, const char* keyText);

  SharedOnCopy<FileHandle> audit_;
  SharedOnCopy<FileHandle> gnrl_;
  char user_[15];
  int32_t kind_;
  AuditEntry entry_;
  int16_t openStatus_;  // of the failed open of ZORAULG or ZORGNRL, else 0
  uint8_t entryFailureShown_;
  static constexpr uint8_t kSecurityGivenOff = 1;
  static constexpr uint8_t kSecurityGivenOn = 2;
  uint8_t securityGiven_;  // 0: the next ADbModify reads the settings itself
  uint8_t unused_[20];
  int32_t moduleBase_;
};
#pragma pack(pop)
static_assert(sizeof(AuditLog) == 126);
