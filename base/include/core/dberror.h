// The one report of record-manager failures: status, operation (-100 for an
// open), the file and, for a failed open, its mode. The report shows
// a first line naming the status, the file by its purpose and name and the
// company folder, over the message that explains the status. A hook may take
// the reports instead of the screen (tests, programs without a screen).
#pragma once
#include "core/export.h"

struct DbErrorReport {
  int status;
  int operation;
  int openMode;
  const char* path;
  const char* text;  // the first line, as DbErrorFirstLine gives it (core/dberrorline.h)
  int messageNo;     // the message shown under it (0: none)
  int help;          // help context of the report
};
using DbErrorHook = void (*)(const DbErrorReport& report);

// Installs hook (null: reports go to the screen again) and returns the
// previous one (null when the screen had them).
ZORBASE_API DbErrorHook DbErrorHookSet(DbErrorHook hook);

// flag is not used. MsgDbError reports on FilePath(fileNumber). Returns 0,
// or the status of opening the message file when the report fell back to a
// plain box.
ZORBASE_API int MsgDbError(int status, int flag, int operation, int fileNumber, int openMode);
ZORBASE_API int MsgDbErrorPath(int status, int flag, int operation, const char* path, int openMode);
// Reports the failure like MsgDbError and hands its status back.
int DbFailReported(int status, int operation, int fileNumber);
