// The one report of record-manager failures: status, operation (-100 for an
// open) and the file. Until the message file and its screens exist the
// report is a line of text handed to a replaceable hook (stderr by default).
#pragma once

struct DbErrorReport {
  int status;
  int operation;
  int openMode;
  const char* path;
  const char* text;  // "Btrieve Error # ... on file ...." and the operation
};
using DbErrorHook = void (*)(const DbErrorReport& report);

// Installs hook (null: back to stderr) and returns the previous one.
DbErrorHook DbErrorHookSet(DbErrorHook hook);

// flag is not used. Return 0.
int MsgDbError(int status, int flag, int operation, int fileNumber, int openMode);
int MsgDbErrorPath(int status, int flag, int operation, const char* path, int openMode);
