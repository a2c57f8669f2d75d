/* The alerts session for the outside alerts program: AlertsCreateSession
   (export 6270) hands out a session, a table of five entries that each take
   the session first. The caller lends the session the handle of its open
   alerts file (KYBCALRT.DB) and an as-of date, hands it rules one at a time,
   and reads the alerts the session writes into that file.

   Calling order: create, SetContext, any number of CheckRule, Close
   (optional: destruction closes too), Release.

   The small file entries below let a caller without a record manager of its
   own open the alerts and rules files and read them.

   Accepted by a C compiler as well as C++. */
#ifndef VANTREL_INC_ALERTS_H
#define VANTREL_INC_ALERTS_H

#include <stdint.h>

#if defined(__GNUC__)
#define ALERTS_API __attribute__((visibility("default")))
#else
#define ALERTS_API
#endif

#define ALERTS_CREATE_SESSION_EXPORT 6270

#ifdef __cplusplus
#include "records/alerts_record.h"
#else
/* The records as C sees them; the library's own layouts are the same bytes. */
#pragma pack(push, 1)
typedef struct AlertRuleRec {
  char name[128];
  int32_t condition; /* byte 0 condition, byte 1 entity type, byte 2 flags */
  int32_t ruleId;
  uint8_t program;
  int32_t rangeSelector;
  char rangeFrom[128];
  char rangeTo[128];
  char threshold[129];
} AlertRuleRec;

typedef struct AlertRec {
  int32_t alertId;
  char ruleName[128];
  char threshold[128];
  uint8_t condition[4];
  char entityKey[64];
  int32_t program1;
  int32_t carried;
  uint8_t program2[8];
  uint8_t data[512];
} AlertRec;
#pragma pack(pop)
#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(AlertRuleRec) == 526, "rule record");
_Static_assert(sizeof(AlertRec) == 856, "alert record");
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IAlertsSession IAlertsSession;

/* The entries in slot order. Results: 1 true, 0 false. */
typedef struct IAlertsSessionEntries {
  /* Slot 0: ends the session; flags bit 0 also frees it. */
  void (*Destroy)(IAlertsSession* self, int32_t flags);
  /* Slot 1: ends and frees the session. */
  void (*Release)(IAlertsSession* self);
  /* Slot 2: the caller's open alerts file (kept open by the caller) and the
     as-of date (yyyymmdd). 1. */
  int32_t (*SetContext)(IAlertsSession* self, int16_t alertsHandle, int32_t asOfDate);
  /* Slot 3: closes the data files the session opened and drops its balance
     projection; the alerts file is only forgotten. 1. */
  int32_t (*Close)(IAlertsSession* self);
  /* Slot 4: checks one rule and writes an alert for each hit. 1 when checked
     without error; 0 for a rule not checked here, an unknown entity or range,
     a file that does not open, a failed read or alert write, or a projection
     that could not be built. The second argument is not used. */
  int32_t (*CheckRule)(IAlertsSession* self, AlertRuleRec* rule, int32_t unused);
} IAlertsSessionEntries;

struct IAlertsSession {
  const IAlertsSessionEntries* entries;
};

/* A new session in *out (null when memory runs out): no file open, as-of
   date 0. 0, or 1 without a session. */
ALERTS_API int32_t AlertsCreateSession(IAlertsSession** out);

/* Opens folder/name, "KYBCALRT.DB" or "KYBCARUL.DB", into *handle; a missing
   file is created first when create is not 0. The record manager's status. */
ALERTS_API int32_t AlertsFileOpen(const char* folder, const char* name, int32_t create, int16_t* handle);
/* The first (first not 0) or next record of the file in the order of its
   key 0 into record (size bytes). The record manager's status: 9 past the
   last. */
ALERTS_API int32_t AlertsFileRead(int16_t handle, int32_t first, void* record, int32_t size);
ALERTS_API int32_t AlertsFileClose(int16_t handle);

#ifdef __cplusplus
}
#endif

#endif
