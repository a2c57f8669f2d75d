// The audit trail ZORAULG (data file 75): one entry per change of a master
// record or a transaction, numbered from the "0TransInfo" counter.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAuditRecordSize = 71;
inline constexpr int kAuditKeyTextSize = 26;

#pragma pack(push, 1)
struct AuditEntry {
  int32_t number;        // key 0
  char user[15];
  int32_t date;          // the machine's date, stored as every date is
  int32_t time;          // hour * 100 + minute, local time
  int32_t entity;
  int32_t changeType;    // 2 insert, 3 update, 4 delete
  int32_t zero;
  char timeText[6];      // "hh:mm"
  char keyText[kAuditKeyTextSize];
};
#pragma pack(pop)
static_assert(sizeof(AuditEntry) == kAuditRecordSize);
static_assert(offsetof(AuditEntry, user) == 4 && offsetof(AuditEntry, date) == 19 &&
              offsetof(AuditEntry, time) == 23 && offsetof(AuditEntry, entity) == 27 &&
              offsetof(AuditEntry, changeType) == 31 && offsetof(AuditEntry, zero) == 35 &&
              offsetof(AuditEntry, timeText) == 39 && offsetof(AuditEntry, keyText) == 45);
